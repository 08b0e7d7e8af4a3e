#include "folders/EncodedNames.h"

#include "platform/SafeFileWrite.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/StringAdditions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace EncodedNames {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("EncodedNames", text);
}

// The UTF-8 sequence at the start of bytes, decoded; null when it is not one.
QString utf8Character(QByteArrayView bytes) {
    const auto lead = static_cast<unsigned char>(bytes.front());
    const qsizetype length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
    if (length == 0 || length > bytes.size())
        return QString();
    const QByteArrayView piece = bytes.first(length);
    const QString decoded = QString::fromUtf8(piece);
    // Overlong forms and surrogates decode to replacement characters, or to other bytes.
    if (decoded.contains(QChar::ReplacementCharacter) || decoded.toUtf8() != piece)
        return QString();
    return decoded;
}

} // namespace

QString shownName(const QString &decodedName) {
    return tr("%1 (invalid encoding)").arg(decodedName);
}

QString textNameFor(const QByteArray &encodedName) {
    QString name;
    for (qsizetype index = 0; index < encodedName.size();) {
        const QString character = utf8Character(QByteArrayView(encodedName).sliced(index));
        if (!character.isNull()) {
            name += character;
            index += character.toUtf8().size();
            continue;
        }
        const QString read = StringAdditions::decodeWindows1252(encodedName.sliced(index, 1));
        const bool isCharacter = read.size() == 1 && read.at(0).category() != QChar::Other_Control;
        name += isCharacter ? read : QStringLiteral("_");
        ++index;
    }
    return name;
}

QString renameToText(const QByteArray &encodedPath, platform::Error *error) {
    const qsizetype slash = encodedPath.lastIndexOf('/');
    const QByteArray encodedFolder = encodedPath.left(slash);
    const QString folder = QFile::decodeName(encodedFolder);
    const QString name = textNameFor(encodedPath.mid(slash + 1));
    if (slash < 0 || QFile::encodeName(folder) != encodedFolder) {
        platform::Error::assign(
            error, platform::Error::posix(EILSEQ, tr("“%1” lies in a folder whose name is not "
                                                     "valid UTF-8 either. Give that folder a "
                                                     "name Kelvora can use first.")
                                                      .arg(name)));
        return QString();
    }
    const QString target =
        FileManagerAdditions::conflictPathForPath(folder + QLatin1Char('/') + name, false, error);
    if (target.isNull())
        return QString();
    if (const int code = platform::renameWithoutReplacing(encodedPath, QFile::encodeName(target));
        code != 0) {
        platform::Error::assign(
            error,
            platform::Error::posix(code, tr("It could not be renamed “%1”: %2")
                                             .arg(QFileInfo(target).fileName(),
                                                  QString::fromLocal8Bit(std::strerror(code)))));
        return QString();
    }
    return target;
}

} // namespace EncodedNames
