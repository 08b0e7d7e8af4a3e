#pragma once

#include "platform/Error.h"

#include <QString>

namespace lock {

inline const QString PasscodeHashErrorDomain = QStringLiteral("KelvoraPasscodeHashErrorDomain");

// Passcodes are never kept in the clear: what is stored is a salted Argon2id hash in libsodium's
// self-describing text form, and a typed passcode is checked against it.
namespace PasscodeHash {

// The hash of passcode, or a null string (with error) when hashing failed.
QString hash(const QString &passcode, platform::Error *error = nullptr);

// Whether passcode is the one that made storedHash; false for anything that is not a hash.
bool verify(const QString &storedHash, const QString &passcode);

// Whether text has the form of a stored hash (so that nothing else is ever compared).
bool looksLikeHash(const QString &text);

} // namespace PasscodeHash

} // namespace lock
