#pragma once

#include <QObject>
#include <QUrl>

class QWidget;

namespace editor {

class DocumentSession;
class FileView;
class FileViewController;

// The ways a document leaves the editor: printed, written as a PDF, sent by mail, exported to a
// place the user chooses, opened in another application. Each works on the text shown; those that
// hand over the document's file save the text first, through the document's session.
class DocumentExporter : public QObject {
    Q_OBJECT

public:
    DocumentExporter(FileViewController *editor, DocumentSession *session);

    // Prints the text after the print dialog.
    void print();
    // Writes the text as a PDF where the user chooses.
    void exportAsPDF();
    // Opens a new message in the mail program with the text and the document attached.
    void emailD();
    // Saves a copy of the document where the user chooses.
    void exportDocument();
    // Opens the document with the desktop's application for it.
    void openIn();
    // The last PDF written.
    QUrl exportFileUrl() const { return m_exportFileUrl; }

    // Shows a message with "OK" over what the window of view shows topmost (an outside
    // document's editor is presented over the document browser), else over its root controller.
    static void presentAlert(QWidget *view, const QString &title, const QString &message);

private:
    // The text view, once the editor has one.
    FileView *shownView() const;
    void presentAlert(const QString &title, const QString &message);
    void chooseExportPlace(const QString &source);

    FileViewController *m_editor;
    DocumentSession *m_session;
    QUrl m_exportFileUrl;
};

} // namespace editor
