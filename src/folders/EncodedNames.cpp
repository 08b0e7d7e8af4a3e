#include "folders/EncodedNames.h"

#include "folders/FolderServices.h"
#include "platform/SafeFileWrite.h"
#include "platform/ui/Alert.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/support/StringAdditions.h"
#include "store/PathController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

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

void offerTextName(platform::ViewController *presenter, const QString &name,
                   const QByteArray &encodedPath, bool thenOpen,
                   std::function<void(const QString &renamed)> renamed) {
    if (!presenter)
        return;
    const QString application = QCoreApplication::applicationName();
    const QString textName = textNameFor(encodedPath.mid(encodedPath.lastIndexOf('/') + 1));
    const QString why = tr("Its name is not valid UTF-8 text, as every name in %1 is, so it "
                           "could be taken for another item.")
                            .arg(application);
    auto *alert = new platform::Alert(
        tr("“%1” Has a Name %2 Can’t Use").arg(name, application),
        why + QLatin1Char(' ') +
            (thenOpen ? tr("Rename it “%1” to open it.").arg(textName)
                      : tr("Rename it “%1” to delete it here, or delete it in your file manager.")
                            .arg(textName)));
    alert->addAction(tr("Cancel"), platform::Alert::ActionStyle::Cancel);
    const QPointer<platform::ViewController> over(presenter);
    alert->addAction(thenOpen ? tr("Rename and Open") : tr("Rename"),
                     platform::Alert::ActionStyle::Default,
                     [over, encodedPath, renamed = std::move(renamed)] {
                         platform::Error error;
                         const QString path = renameToText(encodedPath, &error);
                         if (path.isNull()) {
                             if (over && error) {
                                 auto *failed = new platform::Alert(QString(), error.description());
                                 failed->addAction(QStringLiteral("OK"));
                                 over->presentViewController(failed, true);
                             }
                             return;
                         }
                         if (PathController *store = FolderServices::currentPathController())
                             store->enqueuePathChangedNotification(path, CreatedPathsKey);
                         if (renamed)
                             renamed(path);
                     });
    presenter->presentViewController(alert, true);
}

} // namespace EncodedNames
