#include "platform/Error.h"

#include <utility>

namespace platform {

Error::Error(QString domain, int code, QString description, QVariantMap userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_description(std::move(description))
    , m_userInfo(std::move(userInfo)) {}

void Error::assign(Error *error, const Error &value) {
    if (error) {
        *error = value;
    }
}

Error Error::posix(int code, const QString &description) {
    return Error(PosixErrorDomain, code, description);
}

} // namespace platform
