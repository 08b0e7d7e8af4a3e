#pragma once

#include "platform/ui/documents/Document.h"

#include <QString>

#include <functional>

// A plain text document kept outside the Documents folder (another application's folder, a
// mounted cloud drive), edited through the editor. Its content is one text stored as UTF-8 with
// nothing added. A file that is not valid UTF-8 fails to open, and a document that has not been
// read is never saved over its file.
class Document : public platform::Document {
    Q_OBJECT

public:
    using platform::Document::Document;

    // Null until the document has been read.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // The name format of new documents: "yyyyMMdd-HHmmss" in local time.
    static QString yyyyMMddHHmmssFormatter(const QDateTime &dateTime);

    // Makes the empty file of a new document in the temporary folder, named after the current
    // date and time and the new-document extension, on a worker thread; completion receives a
    // document over that file (not opened) on the main thread. Returns at once.
    static void createDocumentWithCompletionBlock(std::function<void(Document *)> completion);
    // Removes the file of a new document that could not be placed in the browsed folder, when it
    // is still the empty file made in the temporary folder.
    static void removeUnplacedNewDocument(const QUrl &url);

protected:
    std::optional<QByteArray> contentsForType(const QString &typeName,
                                              platform::Error *error) override;
    bool loadFromContents(const QByteArray &contents, const QString &typeName,
                          platform::Error *error) override;

private:
    QString m_text;
    bool m_read = false;
};
