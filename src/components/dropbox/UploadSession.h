#pragma once

#include "components/dropbox/Metadata.h"
#include "components/dropbox/Reply.h"
#include "components/dropbox/WriteMode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace dropbox {

class UserClient;

// The upload of a file too large for one request: it goes up in chunks through an upload session
// (upload_session/start with the first chunk, append_v2 with each further one, finish with the
// last), each streamed from the file, and finish commits it with the upload's own write mode, so
// an update of a revision that is no longer current is the same conflict as for a single upload.
// A chunk the server says it holds at another offset (incorrect_offset) is sent again from
// there. The handler gets the file's entry, the route's error or a request error, once, through
// the event loop, while the context lives. The session deletes itself when it is over.
class UploadSession : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const Reply<Metadata> &)>;

    UploadSession(UserClient *client, QString path, QString source, qint64 size, WriteMode mode,
                  qint64 chunkBytes, QObject *context, Handler handler);

    void start();

private:
    qint64 chunkAt(qint64 offset) const;
    void sendStart();
    void sendAppend();
    void sendFinish();
    // The server holds another amount than sent: carry on from there, when that makes sense.
    bool resumeAt(const RouteError &error);
    void conclude(const Reply<Metadata> &reply);

    QPointer<UserClient> m_client;
    QString m_path;
    QString m_source;
    qint64 m_size;
    WriteMode m_mode;
    qint64 m_chunkBytes;
    QPointer<QObject> m_context;
    Handler m_handler;

    QString m_sessionId;
    qint64 m_offset = 0; // the bytes the server holds
    int m_resumes = 0;
};

} // namespace dropbox
