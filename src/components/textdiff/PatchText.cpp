#include "components/textdiff/PatchText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace textdiff {

namespace {

enum class ParseError { BadHeader = 1, BadLine, BadEncoding, BadLength };

bool keptAsIs(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    static const QByteArray punctuation("_.-~!*'();/?:@&=+$,# ");
    return punctuation.contains(static_cast<char>(c));
}

QString encode(TextView text) {
    const QByteArray utf8 = toQString(text).toUtf8();
    QString encoded;
    encoded.reserve(utf8.size());
    static const char hex[] = "0123456789ABCDEF";
    for (char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if (keptAsIs(c)) {
            encoded.append(QLatin1Char(static_cast<char>(c)));
        } else {
            encoded.append(QLatin1Char('%'));
            encoded.append(QLatin1Char(hex[c >> 4]));
            encoded.append(QLatin1Char(hex[c & 0xF]));
        }
    }
    return encoded;
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Decodes %XX escapes (as UTF-8) and keeps every other character; nullopt when an escape is
// cut short or the bytes are not UTF-8.
std::optional<Text> decode(QStringView line) {
    QByteArray bytes;
    bytes.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != QLatin1Char('%')) {
            // Characters outside ASCII stand for themselves.
            const qsizetype start = i;
            while (i + 1 < line.size() && line[i + 1] != QLatin1Char('%'))
                ++i;
            bytes.append(line.mid(start, i - start + 1).toUtf8());
            continue;
        }
        if (i + 2 >= line.size())
            return std::nullopt;
        const int high = hexValue(line[i + 1]);
        const int low = hexValue(line[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return toText(decoded);
}

QString coordinates(Index start, Index length) {
    if (length == 0)
        return QStringLiteral("%1,0").arg(start);
    if (length == 1)
        return QString::number(start + 1);
    return QStringLiteral("%1,%2").arg(start + 1).arg(length);
}

bool parseCoordinates(const QString &start, const QString &length, Index *position, Index *size) {
    bool ok = false;
    const qlonglong first = start.toLongLong(&ok);
    if (!ok)
        return false;
    if (length.isEmpty()) {
        *position = first - 1;
        *size = 1;
    } else {
        const qlonglong count = length.toLongLong(&ok);
        if (!ok)
            return false;
        *size = count;
        *position = count == 0 ? first : first - 1;
    }
    return *position >= 0;
}

Patches fail(platform::Error *error, ParseError code, const QString &description) {
    platform::Error::assign(
        error, platform::Error(TextDiffErrorDomain, static_cast<int>(code), description));
    return {};
}

bool lengthsAgree(const Patch &patch) {
    Index oldLength = 0;
    Index newLength = 0;
    for (const Diff &diff : patch.diffs) {
        if (diff.operation != Operation::Insert)
            oldLength += length(diff.text);
        if (diff.operation != Operation::Delete)
            newLength += length(diff.text);
    }
    return oldLength == patch.length1 && newLength == patch.length2;
}

} // namespace

QString PatchText::toText(const Patches &patches) {
    QString text;
    for (const Patch &patch : patches) {
        text += QStringLiteral("@@ -") + coordinates(patch.start1, patch.length1) +
                QStringLiteral(" +") + coordinates(patch.start2, patch.length2) +
                QStringLiteral(" @@\n");
        for (const Diff &diff : patch.diffs) {
            switch (diff.operation) {
            case Operation::Insert:
                text += QLatin1Char('+');
                break;
            case Operation::Delete:
                text += QLatin1Char('-');
                break;
            case Operation::Equal:
                text += QLatin1Char(' ');
                break;
            }
            text += encode(diff.text);
            text += QLatin1Char('\n');
        }
    }
    return text;
}

Patches PatchText::fromText(const QString &text, platform::Error *error) {
    static const QRegularExpression header(
        QStringLiteral("^@@ -([0-9]+),?([0-9]*) \\+([0-9]+),?([0-9]*) @@$"));
    Patches patches;
    if (text.isEmpty())
        return patches;
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < lines.size()) {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break;
        const QRegularExpressionMatch match = header.match(lines[i]);
        Patch patch;
        if (!match.hasMatch() ||
            !parseCoordinates(match.captured(1), match.captured(2), &patch.start1,
                              &patch.length1) ||
            !parseCoordinates(match.captured(3), match.captured(4), &patch.start2, &patch.length2))
            return fail(error, ParseError::BadHeader,
                        QStringLiteral("Invalid patch header on line %1.").arg(i + 1));
        for (++i; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.isEmpty())
                continue;
            const QChar sign = line.front();
            if (sign == QLatin1Char('@'))
                break;
            Operation operation;
            if (sign == QLatin1Char('+'))
                operation = Operation::Insert;
            else if (sign == QLatin1Char('-'))
                operation = Operation::Delete;
            else if (sign == QLatin1Char(' '))
                operation = Operation::Equal;
            else
                return fail(error, ParseError::BadLine,
                            QStringLiteral("Invalid patch line %1.").arg(i + 1));
            std::optional<Text> decoded = decode(QStringView(line).mid(1));
            if (!decoded)
                return fail(error, ParseError::BadEncoding,
                            QStringLiteral("Invalid encoding on patch line %1.").arg(i + 1));
            patch.diffs.push_back(Diff{operation, std::move(*decoded)});
        }
        if (!lengthsAgree(patch))
            return fail(error, ParseError::BadLength,
                        QStringLiteral("A patch's lengths do not match its lines."));
        patches.push_back(std::move(patch));
    }
    return patches;
}

} // namespace textdiff
