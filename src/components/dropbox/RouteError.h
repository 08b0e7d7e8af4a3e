#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace dropbox {

// The route's own error (HTTP 409): its union read as the path of tags from the outside in, such
// as "path/not_found", "path/conflict/file", "path_lookup/not_found" or, for an upload whose
// write failed, "path/conflict/file" from the failure's reason.
class RouteError {
public:
    // Reads a 409 body; a body without an error union gives nothing and sets error.
    static std::optional<RouteError> fromReplyBody(const QByteArray &body,
                                                   platform::Error *error = nullptr);

    const QStringList &tags() const { return m_tags; }
    QString tagPath() const { return m_tags.join(QLatin1Char('/')); }
    const QString &summary() const { return m_summary; }
    const QJsonObject &errorUnion() const { return m_union; }

    // Whether the tag path begins with the given tags, compared whole: is("path/conflict") holds
    // for "path/conflict/file" but is("path/conf") does not.
    bool is(const QString &tagPathPrefix) const;

    // As an error value, for callers that keep or show it.
    platform::Error toError() const;

private:
    QStringList m_tags;
    QString m_summary;
    QJsonObject m_union;
};

inline const QString RouteErrorDomain = QStringLiteral("DropboxRouteErrorDomain");

} // namespace dropbox
