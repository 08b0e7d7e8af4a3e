#include "components/dropbox/RouteError.h"

#include "components/dropbox/RequestError.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace dropbox {

namespace {

QStringList tagsOf(const QJsonValue &errorValue) {
    QStringList tags;
    QJsonValue value = errorValue;
    while (true) {
        if (value.isString()) {
            tags << value.toString();
            break;
        }
        if (!value.isObject()) {
            break;
        }
        const QJsonObject object = value.toObject();
        const QString tag = object.value(QLatin1String(".tag")).toString();
        if (tag.isEmpty()) {
            break;
        }
        tags << tag;
        const QJsonValue inner = object.value(tag);
        if (inner.isObject() && inner.toObject().contains(QLatin1String(".tag"))) {
            value = inner;
        } else if (object.value(QLatin1String("reason")).isObject()) {
            // A member whose value is a struct with the union under "reason" (upload's path).
            value = object.value(QLatin1String("reason"));
        } else {
            break;
        }
    }
    return tags;
}

} // namespace

std::optional<RouteError> RouteError::fromReplyBody(const QByteArray &body,
                                                    platform::Error *error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    const QJsonObject root = document.object();
    RouteError routeError;
    routeError.m_tags = tagsOf(root.value(QLatin1String("error")));
    if (parseError.error != QJsonParseError::NoError || routeError.m_tags.isEmpty()) {
        platform::Error::assign(
            error, requestError(RequestErrorCode::MalformedReply,
                                QStringLiteral("Dropbox sent a route error that cannot be read."),
                                {{HttpStatusKey, 409}}));
        return std::nullopt;
    }
    routeError.m_summary = root.value(QLatin1String("error_summary")).toString();
    routeError.m_union = root.value(QLatin1String("error")).toObject();
    return routeError;
}

bool RouteError::is(const QString &tagPathPrefix) const {
    const QStringList wanted = tagPathPrefix.split(QLatin1Char('/'));
    if (wanted.size() > m_tags.size()) {
        return false;
    }
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i) != m_tags.at(i)) {
            return false;
        }
    }
    return true;
}

platform::Error RouteError::toError() const {
    const QString text = m_summary.isEmpty() ? tagPath() : m_summary;
    return platform::Error(RouteErrorDomain, 409,
                           QStringLiteral("Dropbox could not do this: %1").arg(text),
                           {{QStringLiteral("tagPath"), tagPath()}});
}

} // namespace dropbox
