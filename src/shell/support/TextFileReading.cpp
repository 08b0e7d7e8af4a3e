#include "shell/support/StringAdditions.h"

#include "platform/CocoaErrors.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

using platform::Error;

namespace StringAdditions {

namespace {

// Windows-1252 at 0x80...0x9F; the five bytes the code page leaves undefined keep their C1 value.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct ByteOrderMark {
    QByteArrayView bytes;
    TextEncoding encoding;
    QStringConverter::Encoding converter;
};

// UTF-32 little endian first: its mark begins with the UTF-16 little-endian one.
const std::array<ByteOrderMark, 5> ByteOrderMarks = {{
    {QByteArrayView("\xFF\xFE\x00\x00", 4), TextEncoding::UTF32LittleEndian,
     QStringConverter::Utf32LE},
    {QByteArrayView("\x00\x00\xFE\xFF", 4), TextEncoding::UTF32BigEndian,
     QStringConverter::Utf32BE},
    {QByteArrayView("\xEF\xBB\xBF", 3), TextEncoding::UTF8, QStringConverter::Utf8},
    {QByteArrayView("\xFF\xFE", 2), TextEncoding::UTF16LittleEndian, QStringConverter::Utf16LE},
    {QByteArrayView("\xFE\xFF", 2), TextEncoding::UTF16BigEndian, QStringConverter::Utf16BE},
}};

// Whether text holds a surrogate at all. Most texts hold none: a look at a run of units at a time
// without a branch for each, which the compiler turns into a few vector steps, spares them the
// walk that pairs surrogates.
bool hasSurrogate(QStringView text) {
    constexpr qsizetype Run = 32;
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
    for (; at + Run <= size; at += Run) {
        unsigned found = 0;
        for (qsizetype i = at; i < at + Run; ++i)
            found |= unsigned(char16_t(units[i] - 0xD800) < 0x800);
        if (found)
            return true;
    }
    for (; at < size; ++at) {
        if (char16_t(units[at] - 0xD800) < 0x800)
            return true;
    }
    return false;
}

// The UTF-16 and UTF-32 decoders let lone surrogates through.
bool hasUnpairedSurrogate(const QString &text) {
    if (!hasSurrogate(text))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            return true;
        }
    }
    return false;
}

// Decodes strictly; a null string when the bytes are not valid in the encoding.
QString decodeStrictlyWith(QByteArrayView bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || hasUnpairedSurrogate(text)) {
        return QString();
    }
    return text.isNull() ? QString(QLatin1String("")) : text;
}

qsizetype codeUnitSize(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::UTF16LittleEndian:
    case TextEncoding::UTF16BigEndian:
        return 2;
    case TextEncoding::UTF32LittleEndian:
    case TextEncoding::UTF32BigEndian:
        return 4;
    default:
        return 1;
    }
}

QStringConverter::Encoding converterOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::UTF16LittleEndian:
        return QStringConverter::Utf16LE;
    case TextEncoding::UTF16BigEndian:
        return QStringConverter::Utf16BE;
    case TextEncoding::UTF32LittleEndian:
        return QStringConverter::Utf32LE;
    case TextEncoding::UTF32BigEndian:
        return QStringConverter::Utf32BE;
    default:
        return QStringConverter::Utf8;
    }
}

Error readError(int code, const QString &name, const QString &reason) {
    const QString subject = name.isEmpty()
                                ? QStringLiteral("The text couldn’t be read")
                                : QStringLiteral("The file “%1” couldn’t be opened").arg(name);
    return Error(platform::CocoaErrorDomain, code, subject + QLatin1Char(' ') + reason + '.');
}

QString decodeNamed(const QByteArray &bytes, const QString &name, TextEncoding *usedEncoding,
                    Error *error);

} // namespace

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::UTF8:
        return QStringLiteral("UTF-8");
    case TextEncoding::UTF16LittleEndian:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::UTF16BigEndian:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::UTF32LittleEndian:
        return QStringLiteral("UTF-32LE");
    case TextEncoding::UTF32BigEndian:
        return QStringLiteral("UTF-32BE");
    case TextEncoding::Windows1252:
        return QStringLiteral("windows-1252");
    }
    return QString();
}

std::optional<ByteOrderMarkFound> byteOrderMarkOf(QByteArrayView bytes) {
    for (const ByteOrderMark &mark : ByteOrderMarks) {
        if (bytes.startsWith(mark.bytes)) {
            return ByteOrderMarkFound{mark.bytes.size(), mark.encoding};
        }
    }
    return std::nullopt;
}

QString decodeStrictly(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252) {
        return bytes.contains('\0') ? QString() : decodeWindows1252(bytes);
    }
    return decodeStrictlyWith(bytes, converterOf(encoding));
}

QString decodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ =
            QChar(value >= 0x80 && value <= 0x9F ? Windows1252High[value - 0x80] : char16_t(value));
    }
    return text;
}

QString decodeText(const QByteArray &bytes, TextEncoding *usedEncoding, Error *error) {
    return decodeNamed(bytes, QString(), usedEncoding, error);
}

namespace {

QString decodeNamed(const QByteArray &bytes, const QString &name, TextEncoding *usedEncoding,
                    Error *error) {
    for (const ByteOrderMark &mark : ByteOrderMarks) {
        if (!QByteArrayView(bytes).startsWith(mark.bytes)) {
            continue;
        }
        const QByteArrayView rest = QByteArrayView(bytes).sliced(mark.bytes.size());
        const qsizetype unit = codeUnitSize(mark.encoding);
        const QString text =
            rest.size() % unit == 0 ? decodeStrictlyWith(rest, mark.converter) : QString();
        if (text.isNull()) {
            Error::assign(error, readError(platform::FileReadInapplicableStringEncodingError, name,
                                           QStringLiteral("because its text is not valid ") +
                                               encodingName(mark.encoding)));
            return QString();
        }
        if (usedEncoding) {
            *usedEncoding = mark.encoding;
        }
        return text;
    }
    const QString utf8 = decodeStrictlyWith(bytes, QStringConverter::Utf8);
    if (!utf8.isNull()) {
        if (usedEncoding) {
            *usedEncoding = TextEncoding::UTF8;
        }
        return utf8;
    }
    if (bytes.contains('\0')) {
        Error::assign(error, readError(platform::FileReadUnknownStringEncodingError, name,
                                       QStringLiteral("because it isn’t text")));
        return QString();
    }
    if (usedEncoding) {
        *usedEncoding = TextEncoding::Windows1252;
    }
    return decodeWindows1252(bytes);
}

} // namespace

QString myStringWithContentsOfFile(const QString &path, TextEncoding *usedEncoding, Error *error) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists()) {
        Error::assign(error, readError(platform::FileReadNoSuchFileError, name,
                                       QStringLiteral("because there is no such file")));
        return QString();
    }
    if (info.isDir()) {
        Error::assign(error, readError(platform::FileReadUnknownError, name,
                                       QStringLiteral("because it is a folder")));
        return QString();
    }
    // Opened as a file from elsewhere: a pipe or a device could block the reader or never end.
    platform::Error unread;
    platform::RegularFile file =
        platform::RegularFile::openForReading(path, platform::RegularFile::Links::Follow, &unread);
    const auto couldNotRead = [&](int code) {
        if (unread.code() == platform::RegularFile::NotRegular) {
            Error::assign(error, Error(platform::CocoaErrorDomain, platform::FileReadUnknownError,
                                       unread.description()));
            return QString();
        }
        const int systemError = unread.userInfo().value(QStringLiteral("errno")).toInt();
        Error::assign(error,
                      readError(code, name,
                                QStringLiteral("because it couldn’t be read (%1)")
                                    .arg(QString::fromLocal8Bit(std::strerror(systemError)))));
        return QString();
    };
    const auto tooLarge = [&] {
        Error::assign(error, Error::posix(EFBIG, QStringLiteral("The file “%1” couldn’t be opened "
                                                                "because it is too large.")
                                                     .arg(name)));
        return QString();
    };
    if (!file.isOpen())
        return couldNotRead(platform::FileReadNoPermissionError);
    if (file.size() > MaximumTextFileSize)
        return tooLarge();
    const std::optional<QByteArray> bytes = file.read(MaximumTextFileSize + 1, &unread);
    if (!bytes)
        return couldNotRead(platform::FileReadUnknownError);
    if (bytes->size() > MaximumTextFileSize)
        return tooLarge();
    return decodeNamed(*bytes, name, usedEncoding, error);
}

} // namespace StringAdditions
