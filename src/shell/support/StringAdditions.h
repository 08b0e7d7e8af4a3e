#pragma once

#include "platform/Error.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// Helpers over QString shared by the store, the folder list and the editor. Positions and lengths
// are UTF-16 code units, as QString counts them.
namespace StringAdditions {

// The one form used for name and path keys and comparisons: lower case (full Unicode mapping,
// locale-independent), then canonical composition (NFC). Never used to open a file.
QString normalizedDropboxPath(const QString &path);

// True when both normalised forms are equal.
bool isEqualToDropboxPath(const QString &path, const QString &other);

// How path components are compared: exactly as written, or in the normalised form.
enum class PathMatch { Exact, Normalized };

// The components of a path after resolving "." and ".." lexically and dropping empty ones
// ("/a//b/" gives a, b). A relative path that climbs above its start keeps its leading "..".
QStringList pathComponents(const QString &path);

// True when path is folder itself or lies below it, judged by whole components, never by text
// prefix: "/Notes2" is not inside "/Notes", "/Notes/../Other" is not inside "/Notes". An absolute
// path is never inside a relative folder, nor the other way round; nothing is inside an empty
// path.
bool isPathEqualOrInsideFolder(const QString &path, const QString &folder,
                               PathMatch match = PathMatch::Exact);

// The same, without equality: path lies strictly below folder.
bool isPathInsideFolder(const QString &path, const QString &folder,
                        PathMatch match = PathMatch::Exact);

// The part of path below folder as "/a/b", "/" for the folder itself, or a null string when path
// is not at or below folder. The tail keeps the path's own spelling.
QString pathTailBelowFolder(const QString &path, const QString &folder,
                            PathMatch match = PathMatch::Exact);

// Where path is once the item at from has moved to to: to itself, or below it with path's tail
// below from; a null string when path lies neither at nor below from.
QString pathAfterMove(const QString &path, const QString &from, const QString &to);

// Encodings the text reader recognises and reports.
enum class TextEncoding {
    UTF8,
    UTF16LittleEndian,
    UTF16BigEndian,
    UTF32LittleEndian,
    UTF32BigEndian,
    Windows1252
};

QString encodingName(TextEncoding encoding);

// Reads a text file whose encoding is not known: a byte-order mark decides first (UTF-8, UTF-16
// or UTF-32), else the bytes must be valid UTF-8, else they are read as Windows-1252 (bytes that
// code page leaves undefined become the C1 control of the same value). Bytes that are neither
// valid UTF-8 nor free of NUL bytes are taken for a binary file and refused. On success
// *usedEncoding (when given) always receives the encoding actually used; on failure it is left
// alone and the result is a null string with *error set.
QString myStringWithContentsOfFile(const QString &path, TextEncoding *usedEncoding = nullptr,
                                   platform::Error *error = nullptr);

// Decodes bytes by the same rules (what the reader does after reading the file).
QString decodeText(const QByteArray &bytes, TextEncoding *usedEncoding = nullptr,
                   platform::Error *error = nullptr);

// The byte-order mark that bytes begin with (its length and the encoding it names), if any.
struct ByteOrderMarkFound {
    qsizetype size = 0;
    TextEncoding encoding = TextEncoding::UTF8;
};
std::optional<ByteOrderMarkFound> byteOrderMarkOf(QByteArrayView bytes);

// Decodes bytes (without a mark) in encoding; a null string when they are not valid in it (a lone
// surrogate included; a NUL byte for Windows-1252, which marks a binary file).
QString decodeStrictly(QByteArrayView bytes, TextEncoding encoding);

// Windows-1252, the bytes that code page leaves undefined as the C1 control of the same value.
QString decodeWindows1252(QByteArrayView bytes);

// Files larger than this are refused by the reader rather than loaded whole.
inline constexpr qint64 MaximumTextFileSize = qint64(256) * 1024 * 1024;

// Word stepping. Word-break characters are white space and line ends, punctuation, control and
// format characters, non-characters and unassigned code points, except the straight apostrophe;
// all others are word characters. Forward: the start of the next word (or the length); backward:
// the start of the word that holds the character before index, or of the last word before it
// (or 0). An index outside 0...length is clamped.
qsizetype nextWordFromIndex(const QString &text, qsizetype index, bool forward);

// Paragraph, word and character counts as the editor shows them. Paragraphs end at LF, CR, CR LF
// or U+2029 (every line counts, empty ones too); a word is a segment between word starts that
// holds a letter, mark or digit; characters are UTF-16 code units. Linear in the text's length.
void statistics(const QString &text, quint64 *paragraphs, quint64 *words, quint64 *characters);

// Markdown to HTML through Discount; a null string when the library fails. A NUL character is
// replaced by U+FFFD before conversion, so the rest of the text is kept.
QString markdownToHTML(const QString &markdown);

} // namespace StringAdditions

// The Markdown glue's entry point; the same as StringAdditions::markdownToHTML.
QString discountToHTML(const QString &markdown);
