#pragma once

#include "platform/Error.h"
#include "platform/ui/documents/BrowserListView.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QFileSystemModel;
class QHBoxLayout;
class QLabel;
class QListView;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace platform {

class DocumentBrowserView;
class FolderRowsModel;

// How a new document's file is brought into the folder being browsed.
enum class DocumentImportMode { None, Copy, Move };
using DocumentImportHandler = std::function<void(const QUrl &url, DocumentImportMode mode)>;

// An entry of the folder being browsed whose name is not text (not valid UTF-8): decoded, its
// name may be another entry's, or none, so no URL reaches it.
struct DocumentBrowserEntry {
    QByteArray encodedPath; // the path as the file system holds it
    QString name;           // the name decoded, for the rules of the listed types
    QString shownName;      // what its row shows
    bool isFolder = false;

    bool operator==(const DocumentBrowserEntry &other) const = default;
};

// What the user does in a document browser, told to its delegate.
class DocumentBrowserViewDelegate {
public:
    virtual ~DocumentBrowserViewDelegate() = default;
    // The user asks for a new document: call handler once, with the new file and how to bring it
    // in, or with no URL and DocumentImportMode::None to make nothing.
    virtual void documentBrowserDidRequestDocumentCreation(DocumentBrowserView *browser,
                                                           DocumentImportHandler handler) = 0;
    virtual void documentBrowserDidPickDocumentURLs(DocumentBrowserView *browser,
                                                    const QList<QUrl> &urls) = 0;
    virtual void documentBrowserDidImportDocument(DocumentBrowserView *browser, const QUrl &source,
                                                  const QUrl &destination) = 0;
    virtual void documentBrowserFailedToImportDocument(DocumentBrowserView *browser,
                                                       const QUrl &url, const Error &error) = 0;
    // The entries of folder whose names are not text, each listed as a row of its own: the
    // file-system model drops them, or shows another entry under the name they decode to.
    virtual QList<DocumentBrowserEntry>
    documentBrowserEntriesWithoutTextNames(DocumentBrowserView *browser, const QString &folder) {
        Q_UNUSED(browser);
        Q_UNUSED(folder);
        return {};
    }
    // The user opened the row of such an entry.
    virtual void documentBrowserDidPickEntryWithoutTextName(DocumentBrowserView *browser,
                                                            const DocumentBrowserEntry &entry) {
        Q_UNUSED(browser);
        Q_UNUSED(entry);
    }
    // The place the user chose cannot be browsed: error says why.
    virtual void documentBrowserFailedToOpenPlace(DocumentBrowserView *browser,
                                                  const Error &error) = 0;
};

// An action offered in the menu of a document.
struct DocumentBrowserAction {
    QString identifier;
    QString localizedTitle;
    // The action is offered for documents conforming to one of these types.
    QStringList supportedContentTypes;
    bool supportsMultipleItems = false;
    std::function<void(const QList<QUrl> &urls)> handler;
};

// A browser of the documents on the machine: places (home, the application's documents, the
// whole file system) beside the folder being browsed, whose subfolders and documents of the
// accepted content types are listed. Opening a document picks it; a button makes a new one in
// the folder being browsed. A document's menu (from the mouse or the keyboard) opens it or runs
// one of the custom actions. Every choice goes to the delegate.
class DocumentBrowserView : public QWidget {
    Q_OBJECT

public:
    enum class UserInterfaceStyle { White, Light, Dark };

    // The places listed beside the folders; the application's documents folder is one of them.
    explicit DocumentBrowserView(const QString &applicationDocumentsPath,
                                 QWidget *parent = nullptr);
    ~DocumentBrowserView() override;

    DocumentBrowserViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(DocumentBrowserViewDelegate *delegate);

    bool allowsDocumentCreation() const { return m_allowsDocumentCreation; }
    void setAllowsDocumentCreation(bool allows);
    bool allowsPickingMultipleItems() const { return m_allowsPickingMultipleItems; }
    void setAllowsPickingMultipleItems(bool allows);

    UserInterfaceStyle browserUserInterfaceStyle() const { return m_style; }
    void setBrowserUserInterfaceStyle(UserInterfaceStyle style);
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    bool shouldShowFileExtensions() const { return m_showFileExtensions; }
    void setShouldShowFileExtensions(bool show);

    // Buttons placed at the leading end of the browser's bar (the view takes them).
    void setAdditionalLeadingNavigationBarButtons(const QList<QAbstractButton *> &buttons);
    QList<QAbstractButton *> additionalLeadingNavigationBarButtons() const;

    void setCustomActions(const QList<DocumentBrowserAction> &actions);
    QList<DocumentBrowserAction> customActions() const { return m_customActions; }
    // The custom actions offered for these documents, in order.
    QList<DocumentBrowserAction> actionsForURLs(const QList<QUrl> &urls) const;

    // The documents listed: folders and files conforming to one of these types.
    void setAllowedContentTypes(const QStringList &contentTypes);

    // The folder being browsed: at first the application's documents folder, later the folder
    // the user browsed last (remembered in the user defaults across launches).
    QString currentFolder() const { return m_currentFolder; }
    // Browses folder; false (nothing changes) when it is not a readable folder.
    bool setCurrentFolder(const QString &folder);
    // The name shown over the folder being browsed: a place's own name for a place ("Home",
    // the application's name for its documents), else the folder's name.
    QString title() const;
    // The names shown for the folder being browsed, in order, once it has been read.
    QStringList displayedNames() const;
    BrowserListView *documentList() const { return m_list; }
    // Lists again the entries of the folder being browsed whose names are not text (one was
    // renamed, say).
    void reloadEntriesWithoutTextNames();

    // What the user does; tests drive the browser through these too.
    void pickDocuments(const QList<QUrl> &urls);
    void requestDocumentCreation();
    bool performAction(const QString &identifier, const QList<QUrl> &urls);
    void goUp();

Q_SIGNALS:
    void currentFolderChanged(const QString &folder);
    // The folder being browsed has been read.
    void directoryLoaded(const QString &folder);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildBar();
    void buildPlaces(const QString &applicationDocumentsPath);
    void applyStyle();
    // Tab and a screen reader go over the bar from left to right, then to the places, then to
    // the documents.
    void orderControls();
    void activate(const QModelIndex &index);
    // The entry whose name is not text that a row of the list shows; none for other rows.
    std::optional<DocumentBrowserEntry> entryWithoutTextName(const QModelIndex &index) const;
    void pickEntryWithoutTextName(const DocumentBrowserEntry &entry);
    // The menu of the document at index of the list: Open, then the custom actions offered.
    void showDocumentMenu(const QModelIndex &index, const QPoint &globalPosition);
    void openPlace(const QModelIndex &index);
    // The application's documents folder, missing: browsed as an empty place, which says so
    // when the user asks anything of it, and not remembered.
    void browseMissingDocumentsFolder();
    // Tells the delegate, when the folder browsed is gone with the application's documents
    // folder, that it is missing; true then.
    bool tellDocumentsFolderIsMissing();
    // The place browsed is the selected one, if a place is browsed.
    void selectBrowsedPlace();
    // Makes the first document the current row while there is none.
    void ensureCurrentRow();
    // The file-system model's index of a row of the list.
    QModelIndex sourceIndex(const QModelIndex &listIndex) const;
    QString titleForFolder(const QString &folder) const;
    void importCreatedDocument(const QUrl &url, DocumentImportMode mode);
    static QString freeDestination(const QString &folder, const QString &name);

    DocumentBrowserViewDelegate *m_delegate = nullptr;
    bool m_allowsDocumentCreation = false;
    bool m_allowsPickingMultipleItems = false;
    bool m_showFileExtensions = false;
    bool m_creationPending = false;
    UserInterfaceStyle m_style = UserInterfaceStyle::Light;
    QColor m_tintColor;
    QList<DocumentBrowserAction> m_customActions;
    QStringList m_allowedContentTypes;
    QString m_currentFolder;
    // The entries of the current folder whose names are not text, as its extra rows show them.
    QList<DocumentBrowserEntry> m_entriesWithoutTextNames;
    QString m_applicationDocumentsPath;

    QWidget *m_bar = nullptr;
    QHBoxLayout *m_leadingButtons = nullptr;
    QAbstractButton *m_upButton = nullptr;
    QLabel *m_locationLabel = nullptr;
    QPushButton *m_createButton = nullptr;
    QStandardItemModel *m_placesModel = nullptr;
    BrowserListView *m_places = nullptr;
    BrowserListView *m_list = nullptr;
    QFileSystemModel *m_model = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    FolderRowsModel *m_rows = nullptr;
};

} // namespace platform
