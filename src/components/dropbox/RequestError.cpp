#include "components/dropbox/RequestError.h"

#include "components/dropbox/Logging.h"

#include <utility>

namespace dropbox {

Q_LOGGING_CATEGORY(lcDropbox, "kelvora.dropbox")

platform::Error requestError(RequestErrorCode code, const QString &description,
                             QVariantMap userInfo) {
    return platform::Error(RequestErrorDomain, int(code), description, std::move(userInfo));
}

bool isRequestError(const platform::Error &error, RequestErrorCode code) {
    return error.domain() == RequestErrorDomain && error.code() == int(code);
}

int httpStatus(const platform::Error &error) {
    return error.userInfo().value(HttpStatusKey, 0).toInt();
}

int retryAfterSeconds(const platform::Error &error) {
    return error.userInfo().value(RetryAfterKey, -1).toInt();
}

} // namespace dropbox
