#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QJsonObject>

namespace dropbox::ArgCoding {

// The JSON of object as an ASCII-only header value: every character above U+007E is written as
// \uXXXX (a surrogate pair for characters beyond the Basic Multilingual Plane).
QByteArray headerValue(const QJsonObject &object);

// The JSON object carried in a header such as Dropbox-API-Result (escaped the same way). A value
// that is not a JSON object gives an empty object and sets error.
QJsonObject objectFromHeader(const QByteArray &value, platform::Error *error = nullptr);

} // namespace dropbox::ArgCoding
