#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

namespace dropbox {

// Every failure of a request that is not the route's own error: the network, the server's
// status, an authorisation that could not be renewed, a reply that does not hold what it should,
// or a local file the request needed.
inline const QString RequestErrorDomain = QStringLiteral("DropboxRequestErrorDomain");

enum class RequestErrorCode {
    Network = 1,      // no connection, connection dropped, timeout, TLS failure
    Unauthorized,     // 401 that a token refresh could not cure, or no usable token
    RateLimited,      // 429; userInfo "retryAfter" holds the seconds to wait
    ServerError,      // 5xx
    BadRequest,       // 400
    UnexpectedStatus, // any other status
    MalformedReply,   // a reply whose body or headers do not hold what the route promises
    NotLinked,        // no account is linked
    Configuration,    // no app key, or a refused server address
    LocalFile,        // the download destination or upload source could not be used
    Cancelled,        // the client was reset while the request was in flight
    RefusedDownload,  // a download body longer than its entry or the client's limit, or whose
                      // bytes do not match its size or content hash: asking again gets no better
};

// userInfo keys
inline const QString HttpStatusKey = QStringLiteral("status");
inline const QString RetryAfterKey = QStringLiteral("retryAfter");

platform::Error requestError(RequestErrorCode code, const QString &description,
                             QVariantMap userInfo = {});

bool isRequestError(const platform::Error &error, RequestErrorCode code);

// The HTTP status of the reply behind error, or 0.
int httpStatus(const platform::Error &error);

// Seconds the server asked to wait (429 Retry-After), or -1 when it named none.
int retryAfterSeconds(const platform::Error &error);

} // namespace dropbox
