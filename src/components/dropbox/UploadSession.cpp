#include "components/dropbox/UploadSession.h"

#include "components/dropbox/RequestError.h"
#include "components/dropbox/UserClient.h"

#include <QJsonObject>

namespace dropbox {

namespace {

// How often one session follows the server's correct_offset before it gives up.
constexpr int MaximumResumes = 3;

} // namespace

UploadSession::UploadSession(UserClient *client, QString path, QString source, qint64 size,
                             WriteMode mode, qint64 chunkBytes, QObject *context, Handler handler)
    : QObject(client)
    , m_client(client)
    , m_path(std::move(path))
    , m_source(std::move(source))
    , m_size(size)
    , m_mode(std::move(mode))
    , m_chunkBytes(qMax<qint64>(1, chunkBytes))
    , m_context(context)
    , m_handler(std::move(handler)) {
    if (context != nullptr) {
        // The requester went away: so does its upload, quietly.
        connect(context, &QObject::destroyed, this, &QObject::deleteLater);
    }
}

void UploadSession::start() {
    sendStart();
}

qint64 UploadSession::chunkAt(qint64 offset) const {
    return qMin(m_chunkBytes, m_size - offset);
}

void UploadSession::sendStart() {
    const qint64 length = chunkAt(0);
    m_client->uploadSessionStart(
        m_source, length, this, [this, length](const Reply<QString> &reply) {
            if (!reply.result) {
                conclude({std::nullopt, reply.routeError, reply.requestError});
                return;
            }
            m_sessionId = *reply.result;
            m_offset = length;
            if (m_size - m_offset > m_chunkBytes) {
                sendAppend();
            } else {
                sendFinish();
            }
        });
}

void UploadSession::sendAppend() {
    const qint64 length = chunkAt(m_offset);
    m_client->uploadSessionAppend(
        m_sessionId, m_offset, m_source, length, this, [this, length](const Reply<bool> &reply) {
            if (reply.routeError && resumeAt(*reply.routeError)) {
                return;
            }
            if (!reply.result) {
                conclude({std::nullopt, reply.routeError, reply.requestError});
                return;
            }
            m_offset += length;
            if (m_size - m_offset > m_chunkBytes) {
                sendAppend();
            } else {
                sendFinish();
            }
        });
}

void UploadSession::sendFinish() {
    m_client->uploadSessionFinish(
        m_sessionId, m_offset, m_source, m_size - m_offset, m_path, m_mode, this,
        [this](const Reply<Metadata> &reply) {
            if (reply.routeError &&
                reply.routeError->is(QStringLiteral("lookup_failed/incorrect_offset")) &&
                resumeAt(*reply.routeError)) {
                return;
            }
            conclude(reply);
        });
}

bool UploadSession::resumeAt(const RouteError &error) {
    QJsonObject inner = error.errorUnion();
    if (error.is(QStringLiteral("lookup_failed"))) {
        inner = inner.value(QLatin1String("lookup_failed")).toObject();
    }
    if (inner.value(QLatin1String(".tag")).toString() != u"incorrect_offset") {
        return false;
    }
    const qint64 correct = inner.value(QLatin1String("correct_offset")).toInteger(-1);
    if (correct < 0 || correct > m_size || ++m_resumes > MaximumResumes) {
        return false;
    }
    m_offset = correct;
    if (m_size - m_offset > m_chunkBytes) {
        sendAppend();
    } else {
        sendFinish();
    }
    return true;
}

void UploadSession::conclude(const Reply<Metadata> &reply) {
    if (m_context) {
        QMetaObject::invokeMethod(
            m_context.data(), [handler = m_handler, reply] { handler(reply); },
            Qt::QueuedConnection);
    }
    deleteLater();
}

} // namespace dropbox
