#include "components/snippets/SnippetClient.h"

#include "components/snippets/CompanionAppProbe.h"
#include "components/snippets/SnippetCallback.h"
#include "components/snippets/SnippetKeys.h"
#include "platform/ui/desktop/DesktopServices.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringList>

namespace snippets {

namespace {

enum ErrorCode { CompanionUnavailable = 20, CompanionFailed = 21 };

constexpr qint64 RequestLifetimeSecs = 30 * 60;
constexpr qsizetype MaximumPendingRequests = 16;

// The states of requests still waiting for their answer, with the time each was made.
struct PendingRequests {
    QMutex mutex;
    QHash<QString, QDateTime> made;

    void dropExpired() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (auto it = made.begin(); it != made.end();) {
            if (it.value().secsTo(now) > RequestLifetimeSecs)
                it = made.erase(it);
            else
                ++it;
        }
    }
    void add(const QString &state) {
        QMutexLocker locker(&mutex);
        dropExpired();
        while (made.size() >= MaximumPendingRequests) {
            auto oldest = made.begin();
            for (auto it = made.begin(); it != made.end(); ++it) {
                if (it.value() < oldest.value())
                    oldest = it;
            }
            made.erase(oldest);
        }
        made.insert(state, QDateTime::currentDateTimeUtc());
    }
    bool take(const QString &state) {
        QMutexLocker locker(&mutex);
        dropExpired();
        return made.remove(state) > 0;
    }
};

PendingRequests &pending() {
    static PendingRequests requests;
    return requests;
}

QString newState() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

QString sanitizedFailureMessage(const QString &message) {
    QString text;
    for (const QChar c : message) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            text.append(c);
    }
    text = text.simplified();
    if (text.size() > SnippetClient::MaximumFailureMessageLength)
        text = text.left(SnippetClient::MaximumFailureMessageLength - 1) + QChar(0x2026);
    return text;
}

} // namespace

SnippetClient::SnippetClient(const QString &clientAppName, const QString &callbackScheme)
    : m_clientAppName(clientAppName)
    , m_callbackScheme(callbackScheme) {}

bool SnippetClient::isCompanionAppInstalled() {
    return CompanionAppProbe::isInstalled();
}

SnippetLoadStatus SnippetClient::loadStatus() {
    return SnippetStore::loadStatus();
}

QString SnippetClient::callbackURL(const QString &action, const QString &state) const {
    return m_callbackScheme + QStringLiteral("://x-callback-url/") + action +
           QStringLiteral("?state=") + state;
}

QUrl SnippetClient::getSnippetsURL(const QString &state) const {
    const auto parameter = [](const char *name, const QString &value) {
        return QString::fromLatin1(name) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QStringList query = {
        parameter("x-source", m_clientAppName),
        parameter("x-success", callbackURL(QStringLiteral("snippets"), state)),
        parameter("x-error", callbackURL(QStringLiteral("error"), state)),
        parameter("x-cancel", callbackURL(QStringLiteral("cancel"), state)),
    };
    return QUrl(SnippetCompanionURLScheme + QStringLiteral("://x-callback-url/getSnippets?") +
                    query.join(QLatin1Char('&')),
                QUrl::StrictMode);
}

bool SnippetClient::getSnippets(platform::Error *error) {
    const QString state = newState();
    pending().add(state);
    if (platform::DesktopServices::shared().openUrl(getSnippetsURL(state)))
        return true;
    pending().take(state);
    const platform::Error failure(SnippetErrorDomain, CompanionUnavailable,
                                  QStringLiteral("TextExpander could not be opened."));
    SnippetStore::recordLoadError(failure);
    platform::Error::assign(error, failure);
    return false;
}

bool SnippetClient::handleGetSnippetsURL(const QUrl &url, platform::Error *error) {
    platform::Error malformed;
    const SnippetCallback callback = SnippetCallback::parse(url, m_callbackScheme, &malformed);
    if (callback.kind() == SnippetCallback::Kind::NotACallback)
        return false;
    if (callback.state().isEmpty() || !pending().take(callback.state())) {
        qWarning("Snippet callback ignored: it answers no request of this application");
        return false;
    }
    if (malformed) {
        SnippetStore::recordLoadError(malformed);
        platform::Error::assign(error, malformed);
        return true;
    }
    switch (callback.kind()) {
    case SnippetCallback::Kind::Snippets:
        SnippetStore::storeSnippets(callback.snippets(), QDateTime::currentDateTime(), error);
        break;
    case SnippetCallback::Kind::Failure: {
        const QString message = sanitizedFailureMessage(callback.failureMessage());
        const platform::Error failure(
            SnippetErrorDomain, CompanionFailed,
            message.isEmpty() ? QStringLiteral("TextExpander could not send the snippets.")
                              : message);
        SnippetStore::recordLoadError(failure);
        platform::Error::assign(error, failure);
        break;
    }
    case SnippetCallback::Kind::Cancel:
    case SnippetCallback::Kind::NotACallback:
        break;
    }
    return true;
}

bool SnippetClient::openStorePage() {
    return platform::DesktopServices::shared().openUrl(SnippetStore::storePageURL());
}

} // namespace snippets
