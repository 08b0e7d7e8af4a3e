#include "platform/ui/desktop/MailMessage.h"

#include <QUrlQuery>

namespace platform {

QStringList MailMessage::xdgEmailArguments() const {
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject};
    const bool bodyFits = body.toUtf8().size() <= MaximumArgumentBodyBytes;
    if (!bodyFits && attachmentPath.isEmpty())
        return {};
    if (bodyFits)
        arguments << QStringLiteral("--body") << body;
    if (!attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << attachmentPath;
    return arguments;
}

QUrl MailMessage::mailtoUrl() const {
    QUrlQuery query;
    // Encoded here so that no character of the text can end a field or start another one.
    query.addQueryItem(QStringLiteral("subject"),
                       QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (url.toEncoded().size() > MaximumMailtoLength)
        return QUrl();
    return url;
}

} // namespace platform
