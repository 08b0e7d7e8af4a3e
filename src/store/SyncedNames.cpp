#include "store/SyncedNames.h"

#include "platform/SafeFileWrite.h"

#include <QRegularExpression>

#include <algorithm>

namespace SyncedNames {

namespace {

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether text is ascii (ASCII) in lower case.
bool isAsciiLowerCaseOf(QStringView text, QStringView ascii) {
    if (text.size() != ascii.size()) {
        return false;
    }
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        const char16_t c = ascii[i].unicode();
        const char16_t lower = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        if (text[i].unicode() != lower) {
            return false;
        }
    }
    return true;
}

} // namespace

QString writtenExtensionOfName(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString extensionOfName(const QString &name) {
    return writtenExtensionOfName(name).toLower();
}

bool isTemporaryName(const QString &name) {
    // Every temporary name starts with a dot; the test below runs for each entry of a listing.
    if (!name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    // Older runs and the Dropbox client's own partial files left these names too.
    static const QRegularExpression leftovers(
        QStringLiteral("^(\\.(\\.kelvora-write-[0-9a-f]{16}|.+\\.[0-9a-z]+\\.kelvora-download)"
                       "\\.[A-Za-z0-9]{6}\\.part|\\..+\\.[0-9a-z]+\\.kelvora-download)$"));
    return platform::SafeFileWrite::isTemporaryName(name) || leftovers.match(name).hasMatch();
}

bool isSyncedName(const QString &name, bool isFolder, const QSet<QString> &types) {
    if (isTemporaryName(name)) {
        return false;
    }
    if (isFolder) {
        return true;
    }
    // Asked for every entry of a listing: an extension in ASCII, nearly every one, is compared
    // with the types as it stands rather than through a lower-case copy and its hash.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView written = dot > 0 ? QStringView(name).sliced(dot + 1) : QStringView();
    if (!isAscii(written)) {
        return types.contains(extensionOfName(name));
    }
    return std::any_of(types.begin(), types.end(), [written](const QString &type) {
        return isAsciiLowerCaseOf(type, written);
    });
}

} // namespace SyncedNames
