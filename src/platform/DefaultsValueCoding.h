#pragma once

#include "platform/Error.h"

#include <QString>
#include <QVariant>

namespace platform {

// The text form of one stored defaults value: "@<type>:<payload>", so that every value read back
// has the type it was written with (an INI file or a JSON file alone would turn numbers and bools
// into strings, or a one-element list into a plain string).
//
//   @bool:true      @int:-3      @uint:3      @long:-3      @ulong:3      @longlong:-3
//   @ulonglong:3
//   @double:0.1           @float:0.5     @string:any text
//   @datetime:2024-05-01T10:00:00.000Z   @data:<base64>
//   @stringlist:["a","b"]                (a JSON array of strings)
//   @list:["@int:1","@string:x"]         (a JSON array of encoded values)
//   @dict:{"k":"@bool:false"}            (a JSON object of encoded values)
//
// Text without a known "@<type>:" prefix decodes as a plain string, so a value typed into the
// file by hand still reads as text.
class DefaultsValueCoding {
public:
    // Whether encode() can store a value of this type.
    static bool canEncode(const QVariant &value);

    // The text form, or a null QString for an invalid value or a type that cannot be stored.
    static QString encode(const QVariant &value);

    // The value, or an invalid QVariant (error says why) for a malformed payload.
    static QVariant decode(const QString &text, Error *error = nullptr);
};

} // namespace platform
