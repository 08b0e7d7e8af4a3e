#include "components/snippets/SnippetCallback.h"

#include "components/snippets/SnippetKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace snippets {

namespace {

enum ErrorCode { MalformedCallback = 1, TooLarge = 2, BadSnippets = 3 };

platform::Error malformed(const QString &why) {
    return platform::Error(
        SnippetErrorDomain, MalformedCallback,
        QStringLiteral("TextExpander sent an answer that cannot be read (%1).").arg(why));
}

platform::Error badSnippets(const QString &why) {
    return platform::Error(
        SnippetErrorDomain, BadSnippets,
        QStringLiteral("TextExpander sent snippets that cannot be used (%1).").arg(why));
}

bool decodeUtf8(const QByteArray &bytes, QString *text) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

bool SnippetCallback::isUsableAbbreviation(const QString &abbreviation) {
    if (abbreviation.isEmpty() || abbreviation.size() > MaximumAbbreviationLength)
        return false;
    for (const QChar c : abbreviation) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

SnippetCallback SnippetCallback::parse(const QUrl &url, const QString &callbackScheme,
                                       platform::Error *error) {
    SnippetCallback callback;
    if (!url.isValid() || url.scheme().compare(callbackScheme, Qt::CaseInsensitive) != 0 ||
        url.host() != QLatin1String("x-callback-url"))
        return callback;
    const QString action = url.path();
    if (action == QLatin1String("/snippets"))
        callback.m_kind = Kind::Snippets;
    else if (action == QLatin1String("/error"))
        callback.m_kind = Kind::Failure;
    else if (action == QLatin1String("/cancel"))
        callback.m_kind = Kind::Cancel;
    else
        return callback;

    const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    QMap<QString, QString> parameters;
    platform::Error unreadable;
    callback.readParameters(query, &parameters, &unreadable);
    // Read first, so that even a malformed answer can be matched to its request.
    callback.m_state = parameters.value(QStringLiteral("state"));
    if (query.size() > MaximumURLLength) {
        platform::Error::assign(error, platform::Error(SnippetErrorDomain, TooLarge,
                                                       QStringLiteral("TextExpander sent more "
                                                                      "snippets than Kelvora can "
                                                                      "take at once.")));
        return callback;
    }
    if (unreadable) {
        platform::Error::assign(error, unreadable);
        return callback;
    }
    if (callback.m_state.isEmpty()) {
        platform::Error::assign(error, malformed(QStringLiteral("no request state")));
        return callback;
    }
    if (callback.m_kind == Kind::Failure) {
        callback.m_failureMessage = parameters.value(QStringLiteral("errorMessage")).trimmed();
    } else if (callback.m_kind == Kind::Snippets) {
        if (!parameters.contains(QStringLiteral("snippets"))) {
            platform::Error::assign(error, malformed(QStringLiteral("no snippets")));
            return callback;
        }
        callback.readSnippets(parameters.value(QStringLiteral("snippets")), error);
    }
    return callback;
}

bool SnippetCallback::readParameters(const QByteArray &query, QMap<QString, QString> *parameters,
                                     platform::Error *error) {
    // Items that cannot be read are left out; the first problem is reported.
    bool readable = true;
    const auto fail = [&](const QString &why) {
        if (readable)
            platform::Error::assign(error, malformed(why));
        readable = false;
    };
    for (const QByteArray &item : query.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray rawKey = equals < 0 ? item : item.left(equals);
        const QByteArray rawValue = equals < 0 ? QByteArray() : item.mid(equals + 1);
        QString key;
        QString value;
        if (!decodeUtf8(QByteArray::fromPercentEncoding(rawKey), &key) ||
            !decodeUtf8(QByteArray::fromPercentEncoding(rawValue), &value)) {
            fail(QStringLiteral("text that is not UTF-8"));
            continue;
        }
        if (parameters->contains(key)) {
            fail(QStringLiteral("a repeated parameter"));
            continue;
        }
        parameters->insert(key, value);
    }
    return readable;
}

bool SnippetCallback::readSnippets(const QString &json, platform::Error *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        platform::Error::assign(error, badSnippets(QStringLiteral("not a list of snippets")));
        return false;
    }
    const QJsonObject object = document.object();
    QMap<QString, Snippet> snippets;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString abbreviation = it.key().normalized(QString::NormalizationForm_C);
        if (!isUsableAbbreviation(abbreviation)) {
            platform::Error::assign(error, badSnippets(QStringLiteral("an unusable abbreviation")));
            return false;
        }
        const std::optional<Snippet> snippet = Snippet::fromJson(it.value());
        if (!snippet) {
            platform::Error::assign(error,
                                    badSnippets(QStringLiteral("an expansion that is not text")));
            return false;
        }
        if (snippets.contains(abbreviation)) {
            platform::Error::assign(error, badSnippets(QStringLiteral("a repeated abbreviation")));
            return false;
        }
        snippets.insert(abbreviation, *snippet);
    }
    m_snippets = snippets;
    return true;
}

} // namespace snippets
