#include "shell/support/SetAdditions.h"

#include "platform/Device.h"
#include "shell/support/StringAdditions.h"

namespace SetAdditions {

namespace {

constexpr qsizetype MaximumNameBytes = 255;

struct NameParts {
    QString stem;
    QString extension;
};

NameParts splitName(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return {name, QString()};
    }
    return {name.left(dot), name.mid(dot + 1)};
}

qsizetype utf8Length(const QString &text) {
    return text.toUtf8().size();
}

// Drops whole code points (and any marks left dangling) from the end of stem until it takes at
// most maximumBytes in UTF-8.
QString shortenedStem(QString stem, qsizetype maximumBytes) {
    while (!stem.isEmpty() && utf8Length(stem) > maximumBytes) {
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        while (!stem.isEmpty() && stem.back().isMark()) {
            stem.chop(1);
        }
    }
    return stem;
}

QString candidate(const QString &stem, const QString &message, const QString &number,
                  const QString &extension) {
    QString suffix = message + number;
    if (!extension.isEmpty()) {
        suffix += QLatin1Char('.') + extension;
    }
    return nameFitting(stem, suffix);
}

} // namespace

QString nameFitting(const QString &stem, const QString &suffix) {
    if (utf8Length(stem) + utf8Length(suffix) <= MaximumNameBytes) {
        return stem + suffix;
    }
    return shortenedStem(stem, qMax<qsizetype>(1, MaximumNameBytes - utf8Length(suffix))) + suffix;
}

ConflictMessage ConflictMessage::current() {
    return {platform::Device::name(), QDate::currentDate()};
}

QString neutralizedDeviceName(const QString &deviceName) {
    QString result;
    result.reserve(deviceName.size());
    for (const QChar character : deviceName) {
        if (character == QLatin1Char('/')) {
            result += QLatin1Char('-');
        } else if (character.category() != QChar::Other_Control) {
            result += character;
        }
    }
    qsizetype leadingDots = 0;
    while (leadingDots < result.size() && result.at(leadingDots) == QLatin1Char('.')) {
        ++leadingDots;
    }
    return result.mid(leadingDots);
}

QString conflictNameForNameInNormalizedSet(const QSet<QString> &normalizedNames,
                                           const QString &name, bool includeMessage) {
    if (!includeMessage) {
        return conflictNameForNameInNormalizedSet(normalizedNames, name, nullptr);
    }
    const ConflictMessage message = ConflictMessage::current();
    return conflictNameForNameInNormalizedSet(normalizedNames, name, &message);
}

QString conflictNameForNameInNormalizedSet(const QSet<QString> &normalizedNames,
                                           const QString &name, const ConflictMessage *message) {
    const NameParts parts = splitName(name);
    QString messagePart;
    if (message) {
        messagePart = QStringLiteral(" (%1's conflicted copy %2)")
                          .arg(neutralizedDeviceName(message->deviceName),
                               message->date.toString(QStringLiteral("yyyy-MM-dd")));
    }
    QString result = candidate(parts.stem, messagePart, QString(), parts.extension);
    for (quint64 number = 1;
         normalizedNames.contains(StringAdditions::normalizedDropboxPath(result)); ++number) {
        result =
            candidate(parts.stem, messagePart, QStringLiteral(" %1").arg(number), parts.extension);
    }
    return result;
}

} // namespace SetAdditions
