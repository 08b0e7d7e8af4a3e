#pragma once

#include "platform/Error.h"

#include <QString>

namespace dropbox {

// The outcome of an authorisation redirect.
struct OAuthResult {
    enum class Kind { Success, Cancel, Error };

    Kind kind = Kind::Error;
    platform::Error error; // why, for Cancel and Error
    QString accountId;     // for Success

    bool succeeded() const { return kind == Kind::Success; }
};

} // namespace dropbox
