#pragma once

#include "components/dropbox/Metadata.h"
#include "components/dropbox/RouteError.h"
#include "platform/Error.h"

#include <QList>
#include <QString>

#include <optional>

namespace dropbox {

// What a route hands back: exactly one of a result, the route's own error, or a request error
// (any other failure; see RequestError.h).
template <typename Result>
struct Reply {
    std::optional<Result> result;
    std::optional<RouteError> routeError;
    platform::Error requestError;

    bool succeeded() const { return result.has_value(); }
};

struct ListFolderResult {
    QList<Metadata> entries;
    QString cursor;
    bool hasMore = false;
};

struct DownloadResult {
    Metadata metadata;   // the downloaded file's entry
    QString destination; // the local file now holding it
};

} // namespace dropbox
