#include "editor/wordtools/WordHTTPRequest.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace editor {

namespace {

const QString DefaultServiceAddress = QStringLiteral("https://api.datamuse.com");

QString relationParameter(WordHTTPRequest::Relation relation) {
    switch (relation) {
    case WordHTTPRequest::Relation::Synonyms:
        return QStringLiteral("rel_syn");
    case WordHTTPRequest::Relation::Antonyms:
        return QStringLiteral("rel_ant");
    case WordHTTPRequest::Relation::Rhymes:
        return QStringLiteral("rel_rhy");
    }
    return QString();
}

} // namespace

WordHTTPRequest::WordHTTPRequest(QObject *parent)
    : QObject(parent) {
    platform::UserDefaults::standard().registerDefaults(
        {{WordServiceURLDefaultsKey, DefaultServiceAddress}});
}

WordHTTPRequest::~WordHTTPRequest() {
    // A lookup that goes away unanswered (its editor closed) tells no one: aborting the reply
    // would otherwise answer the delegate, which may be going away itself.
    m_delegate = nullptr;
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

QString WordHTTPRequest::offlineMessage() {
    return QStringLiteral("The Internet connection appears to be offline. Either connect to an "
                          "internet connection or retry");
}

QString WordHTTPRequest::unreadableReplyMessage() {
    return tr("The word service sent a reply that could not be read. Please try again later.");
}

QUrl WordHTTPRequest::serviceUrl() {
    return QUrl(platform::UserDefaults::standard().stringForKey(WordServiceURLDefaultsKey),
                QUrl::StrictMode);
}

QUrl WordHTTPRequest::requestUrl(const QUrl &base, Relation relation, const QString &word) {
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    QUrl url = base;
    QString path = base.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/words"));
    url.setFragment(QString());
    // The word is encoded whole, so that none of its characters can end the value or start
    // another parameter.
    QUrlQuery query;
    query.addQueryItem(relationParameter(relation),
                       QString::fromLatin1(QUrl::toPercentEncoding(word)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<QStringList> WordHTTPRequest::parseJSON(const QByteArray &data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "Word service reply is not JSON:" << error.errorString();
        return std::nullopt;
    }
    if (!document.isArray()) {
        qWarning().noquote() << "Word service reply is not a list of words";
        return std::nullopt;
    }
    QStringList words;
    for (const QJsonValue &entry : document.array()) {
        const QJsonValue word = entry.toObject().value(QLatin1String("word"));
        if (word.isString() && !word.toString().isEmpty())
            words << word.toString();
    }
    return words;
}

void WordHTTPRequest::start(Relation relation, const QString &word) {
    const QUrl url = requestUrl(serviceUrl(), relation, word);
    if (!url.isValid()) {
        fail(tr("The word service address in the settings is not a web address."));
        return;
    }
    postHttpRequest(url);
}

void WordHTTPRequest::postHttpRequest(const QUrl &url) {
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_data.clear();
    m_tooLarge = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        if (!m_reply)
            return;
        m_data += m_reply->readAll();
        if (m_data.size() > MaximumReplyBytes) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &WordHTTPRequest::replyFinished);
}

void WordHTTPRequest::replyFinished() {
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    m_reply = nullptr;
    if (m_tooLarge) {
        qWarning().noquote() << "Word service reply is larger than" << MaximumReplyBytes << "bytes";
        fail(unreadableReplyMessage());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        qWarning().noquote() << "Word lookup failed:" << reply->errorString();
        fail(offlineMessage());
        return;
    }
    if (status < 200 || status > 299) {
        qWarning().noquote() << "Word service answered with HTTP status" << status;
        fail(tr("The word service could not answer (HTTP status %1). Please try again later.")
                 .arg(status));
        return;
    }
    m_data += reply->readAll();
    if (m_data.size() > MaximumReplyBytes) {
        fail(unreadableReplyMessage());
        return;
    }
    if (m_data.isEmpty()) {
        finish();
        return;
    }
    const std::optional<QStringList> words = parseJSON(m_data);
    if (!words) {
        fail(unreadableReplyMessage());
        return;
    }
    if (m_delegate)
        m_delegate->updateArrayOfWords(*words);
    finish();
}

void WordHTTPRequest::fail(const QString &message) {
    if (m_delegate)
        m_delegate->bringUIAlertController(message);
    finish();
}

void WordHTTPRequest::finish() {
    m_finished = true;
    Q_EMIT finished();
}

} // namespace editor
