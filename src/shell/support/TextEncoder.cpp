#include "shell/support/TextEncoder.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <array>

namespace TextEncoder {

namespace {

// Windows-1252 at 0x80...0x9F; the five undefined bytes stand for the C1 control of their value,
// as the reader maps them.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int windows1252Byte(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (size_t i = 0; i < Windows1252High.size(); ++i) {
        if (Windows1252High[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

qsizetype firstUnpairedSurrogate(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (unit.isSurrogate())
            return i;
    }
    return -1;
}

platform::Error unrepresentable(const QString &text, qsizetype index,
                                StringAdditions::TextEncoding encoding) {
    const char32_t code = text.at(index).unicode();
    return platform::Error(
        TextEncoderErrorDomain, UnrepresentableCharacter,
        QCoreApplication::translate("TextEncoder",
                                    "The document can't be saved in its encoding (%1): the "
                                    "character U+%2 at position %3 has no place in it.")
            .arg(StringAdditions::encodingName(encoding),
                 QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                 QString::number(index + 1)));
}

QStringConverter::Encoding converterEncoding(StringAdditions::TextEncoding encoding) {
    switch (encoding) {
    case StringAdditions::TextEncoding::UTF16LittleEndian:
        return QStringConverter::Utf16LE;
    case StringAdditions::TextEncoding::UTF16BigEndian:
        return QStringConverter::Utf16BE;
    case StringAdditions::TextEncoding::UTF32LittleEndian:
        return QStringConverter::Utf32LE;
    case StringAdditions::TextEncoding::UTF32BigEndian:
        return QStringConverter::Utf32BE;
    default:
        return QStringConverter::Utf8;
    }
}

} // namespace

bool hasUtf8ByteOrderMark(const QByteArray &bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

QByteArray encode(const QString &text, StringAdditions::TextEncoding encoding, bool byteOrderMark,
                  platform::Error *error) {
    const qsizetype surrogate = firstUnpairedSurrogate(text);
    if (surrogate >= 0) {
        if (error)
            *error = unrepresentable(text, surrogate, encoding);
        return QByteArray();
    }
    if (encoding == StringAdditions::TextEncoding::Windows1252) {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const int byte = windows1252Byte(text.at(i).unicode());
            if (byte < 0) {
                if (error)
                    *error = unrepresentable(text, i, encoding);
                return QByteArray();
            }
            bytes[i] = char(byte);
        }
        return bytes;
    }
    const bool utf8 = encoding == StringAdditions::TextEncoding::UTF8;
    const bool mark = (byteOrderMark || !utf8) && !text.startsWith(QChar(0xFEFF));
    QStringEncoder encoder(converterEncoding(encoding), QStringConverter::Flag::Stateless);
    // The mark is U+FEFF in the file's own encoding.
    QByteArray bytes = mark ? encoder.encode(QString(QChar(0xFEFF))) : QByteArray("");
    bytes += encoder.encode(text);
    return bytes;
}

} // namespace TextEncoder
