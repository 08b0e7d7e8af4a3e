#pragma once

#include "platform/Error.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QFileDialog;

namespace platform {

class DocumentPickerViewController;

class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    // In import mode the URL is the import copy, which the receiver may move or remove.
    virtual void documentPickerDidPickDocumentAtURL(DocumentPickerViewController *picker,
                                                    const QUrl &url) = 0;
    virtual void documentPickerWasCancelled(DocumentPickerViewController *picker) = 0;
};

// A chooser of one document of the given content types anywhere on the machine, presented over
// a window like any controller (it blocks nothing). In import mode the chosen file is copied into
// the application's Inbox first and the copy is handed over, so the original is never touched.
// Answering dismisses the picker; tests answer through pickDocumentAtURL() and cancel().
class DocumentPickerViewController : public ViewController {
    Q_OBJECT

public:
    enum class Mode { Import, Open };
    enum class PresentationStyle { FullScreen, FormSheet };

    DocumentPickerViewController(const QStringList &documentTypes, Mode mode,
                                 QObject *parent = nullptr);
    ~DocumentPickerViewController() override;

    QStringList documentTypes() const { return m_documentTypes; }
    Mode documentPickerMode() const { return m_mode; }
    DocumentPickerDelegate *delegate() const { return m_delegate; }
    void setDelegate(DocumentPickerDelegate *delegate) { m_delegate = delegate; }
    PresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(PresentationStyle style) { m_presentationStyle = style; }
    // Where the chooser starts.
    void setDirectory(const QString &folder);

    // The user chose url (a local file) or gave up.
    void pickDocumentAtURL(const QUrl &url);
    void cancel();
    // The last failure to make an import copy (the delegate then hears nothing but a cancel).
    Error lastError() const { return m_lastError; }

    // Pickers presented now, oldest first.
    static QList<DocumentPickerViewController *> visiblePickers();

protected:
    void loadView() override;

private:
    QUrl importCopy(const QUrl &url, Error *error) const;
    void finish();

    QStringList m_documentTypes;
    Mode m_mode;
    PresentationStyle m_presentationStyle = PresentationStyle::FullScreen;
    DocumentPickerDelegate *m_delegate = nullptr;
    QString m_directory;
    QPointer<QFileDialog> m_dialog;
    Error m_lastError;
    bool m_answered = false;
};

} // namespace platform
