#pragma once

#include "platform/Error.h"
#include "shell/support/StringAdditions.h"

#include <QByteArray>
#include <QString>

// Turns a text back into the bytes of the encoding its file was read in (the editor's saves, a
// merged download).
namespace TextEncoder {

inline const QString TextEncoderErrorDomain = QStringLiteral("KelvoraTextEncoderErrorDomain");
enum TextEncoderError { UnrepresentableCharacter = 1 };

// The bytes of text in encoding, or a null array with *error when some character cannot be
// written in it (a character outside Windows-1252, an unpaired surrogate). Nothing is ever
// replaced by a stand-in character. UTF-16 and UTF-32 always begin with their byte-order mark
// (the reader knows them by it); UTF-8 does when byteOrderMark is set.
QByteArray encode(const QString &text, StringAdditions::TextEncoding encoding, bool byteOrderMark,
                  platform::Error *error = nullptr);

// Whether bytes begin with the UTF-8 byte-order mark.
bool hasUtf8ByteOrderMark(const QByteArray &bytes);

} // namespace TextEncoder
