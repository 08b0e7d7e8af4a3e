#pragma once

#include "shell/TitleFieldController.h"
#include "shell/ViewController.h"
#include "shell/views/PaneItem.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

class QUndoStack;

namespace shell {

class ApplicationViewController;
class PathServices;
class WindowHost;

// Base of everything a pane can show: an item standing for one path. The path lives in the item's
// title-field controller; the item answers that controller, remembers the open folder or file,
// keeps a scroll position per path and carries the item-level sync commands.
class ItemViewController : public ViewController,
                           public PathViewControllerDelegate,
                           public PaneItem {
    Q_OBJECT

public:
    enum class Kind { Plain, Folder, File };

    // The kind is fixed at construction; it decides the title controller's directory flag.
    ItemViewController(Kind kind, const QString &path, QObject *parent = nullptr);
    ~ItemViewController() override;

    Kind kind() const { return m_kind; }
    bool isFolderViewController() const { return m_kind == Kind::Folder; }
    bool isFileViewController() const { return m_kind == Kind::File; }

    QString path() const;
    // Gives the keyboard to what the item shows: a document's text, made editable.
    void moveKeyboardIntoContent();
    // The root controller whose pane shows the item, so that the item's commands act in its own
    // window; none while the item is in no pane.
    ApplicationViewController *applicationViewController() const;
    // Re-points the item without telling it (no will/did-change calls); a local document's new
    // path is remembered as the open folder or file.
    void setPath(const QString &path);

    void saveOpenPathsState() override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLoad() override { ViewController::viewDidLoad(); }

    // PaneItem: what the pane shows of the item.
    platform::ScrollView *paneContentView() override { return scrollView(); }
    QWidget *paneTitleView() override;
    QWidget *paneSearchView() override;
    QString paneSearchText() const override;
    QList<QWidget *> paneToolbarItems() override { return toolbarItems(); }
    // Brings the item in step with the disk; the base records the path's modification date.
    virtual void syncViewWithDisk(bool animated);
    // After setPath: what the item showed below oldPath now lies below its new path.
    virtual void itemMoved(const QString &oldPath) { Q_UNUSED(oldPath); }
    // Keeps what the item holds before it goes (the application ends, its window closes): the
    // editor saves its text or puts it in a recovery copy; the base does nothing.
    virtual void saveBeforeLeaving() {}
    QDateTime lastModificationDate() const { return m_lastModificationDate; }

    void rename(QObject *sender = nullptr);
    void sync(QObject *sender = nullptr);
    void syncDirectory(QObject *sender = nullptr);

    virtual QUndoStack *undoManager() const { return nullptr; }
    // Closes the outside document the item edits, if any (an editing screen overrides it).
    virtual void dismissAVC() {}
    // The item's view when it scrolls.
    virtual platform::ScrollView *scrollView();
    void saveContentOffset();
    void restoreContentOffset();

    TitleFieldController *pathViewController() const { return m_pathViewController.get(); }
    SearchFieldController *searchViewController() const { return m_searchViewController; }
    QWidget *searchTextField() const { return m_searchTextField; }
    void setSearchTextField(QWidget *field) { m_searchTextField = field; }

    // PathViewControllerDelegate
    void pathViewReturnKeypressed(TitleFieldController *controller) override;
    void pathViewChangedTitle(TitleFieldController *controller) override;
    void pathViewPopupMenuView(TitleFieldController *controller) override;
    void pathViewWillChangePath(TitleFieldController *controller, const QString &from,
                                const QString &to) override;
    void pathViewDidChangePath(TitleFieldController *controller, const QString &from,
                               const QString &to) override;

protected:
    // An empty scrolling surface; the folder list and the editor make their own.
    void loadView() override;

    // Subclasses keep their search-field controller here (not owned).
    void setSearchViewController(SearchFieldController *controller) {
        m_searchViewController = controller;
    }

private:
    static PathServices *pathServices();
    // The host of the window that shows the item (see WindowHost::of).
    WindowHost *windowHost();

    const Kind m_kind;
    std::unique_ptr<TitleFieldController> m_pathViewController;
    SearchFieldController *m_searchViewController = nullptr;
    QPointer<QWidget> m_searchTextField;
    QDateTime m_lastModificationDate;
};

} // namespace shell
