#include "components/dropbox/ArgCoding.h"

#include "components/dropbox/RequestError.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace dropbox::ArgCoding {

QByteArray headerValue(const QJsonObject &object) {
    const QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QByteArray ascii;
    ascii.reserve(json.size());
    // Non-ASCII characters only occur inside JSON strings, where \uXXXX means the same code
    // unit; iterating over UTF-16 code units yields the surrogate pairs by itself.
    for (const QChar unit : json) {
        const char16_t code = unit.unicode();
        if (code > 0x7E) {
            ascii += "\\u";
            ascii += QByteArray::number(code, 16).rightJustified(4, '0');
        } else {
            ascii += char(code);
        }
    }
    return ascii;
}

QJsonObject objectFromHeader(const QByteArray &value, platform::Error *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(value, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        platform::Error::assign(
            error,
            requestError(RequestErrorCode::MalformedReply,
                         QStringLiteral("Dropbox sent a result header that is not valid JSON.")));
        return {};
    }
    return document.object();
}

} // namespace dropbox::ArgCoding
