#include "shell/urls/URLCommand.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace shell {

const QString URLCommand::ErrorDomain = QStringLiteral("KelvoraURLCommandErrorDomain");

namespace {

constexpr qsizetype MaximumNameBytes = 255;

const QString BodyPrefix = QStringLiteral("body=");
const QString AppendPrefix = QStringLiteral("append=");

QString tr(const char *text) {
    return QCoreApplication::translate("URLCommand", text);
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool hasControlCharacter(const QString &name) {
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString URLCommand::percentDecoded(QStringView encoded, bool *ok) {
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != QLatin1Char('%')) {
            qsizetype next = encoded.indexOf(QLatin1Char('%'), i);
            if (next < 0)
                next = encoded.size();
            bytes += encoded.mid(i, next - i).toUtf8();
            i = next - 1;
            continue;
        }
        const int high = i + 2 < encoded.size() ? hexValue(encoded.at(i + 1)) : -1;
        const int low = high >= 0 ? hexValue(encoded.at(i + 2)) : -1;
        if (low < 0) {
            *ok = false;
            return {};
        }
        bytes += char(high * 16 + low);
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return *ok ? decoded : QString();
}

URLCommand::Kind URLCommand::kindOf(const QUrl &url) {
    const QString scheme = url.scheme();
    const QString whole = url.toString(QUrl::FullyEncoded);
    const auto prefix = [&scheme](const char *rest) {
        return scheme + QStringLiteral("://") + QLatin1String(rest);
    };
    if (scheme.isEmpty())
        return Kind::NotACommand;
    if (whole == prefix("new") || whole == prefix("new/"))
        return Kind::NewFile;
    if (whole.startsWith(prefix("create")))
        return Kind::Create;
    if (whole.startsWith(prefix("search/")))
        return Kind::Search;
    if (whole.startsWith(prefix("open")))
        return Kind::Open;
    if (whole.startsWith(prefix("new/")))
        return Kind::NewAtPath;
    return Kind::NotACommand;
}

URLCommand URLCommand::parse(const QUrl &url) {
    URLCommand command;
    command.m_kind = kindOf(url);
    if (command.m_kind == Kind::NotACommand || !command.takePath(url))
        return command;
    switch (command.m_kind) {
    case Kind::Create:
    case Kind::NewAtPath:
        command.takeText(url, BodyPrefix);
        break;
    case Kind::Open:
        command.takeText(url, AppendPrefix);
        break;
    default:
        break;
    }
    return command;
}

bool URLCommand::refuse(ErrorCode code, const QString &why) {
    m_error = platform::Error(ErrorDomain, code, why);
    return false;
}

bool URLCommand::takePath(const QUrl &url) {
    const QString path = url.path(QUrl::FullyEncoded);
    QStringList names;
    for (QStringView encoded : QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const QString name = percentDecoded(encoded, &ok).normalized(QString::NormalizationForm_C);
        if (!ok)
            return refuse(MalformedEncoding,
                          tr("The link cannot be opened: a name in it is not valid UTF-8."));
        if (name == QStringLiteral(".") || name == QStringLiteral(".."))
            return refuse(ForbiddenName,
                          tr("The link cannot be opened: it leads outside the Documents folder."));
        if (name.contains(QLatin1Char('/')) || hasControlCharacter(name))
            return refuse(ForbiddenName,
                          tr("The link cannot be opened: the name \"%1\" is not allowed.")
                              .arg(name.simplified()));
        if (name.toUtf8().size() > MaximumNameBytes)
            return refuse(NameTooLong, tr("The link cannot be opened: a name in it is too long."));
        names << name;
    }
    if (!names.isEmpty())
        m_name = names.takeLast();
    m_folderComponents = names;
    return true;
}

bool URLCommand::takeText(const QUrl &url, const QString &prefix) {
    const QString query = url.query(QUrl::FullyEncoded);
    if (!query.startsWith(prefix))
        return true;
    bool ok = false;
    m_text = percentDecoded(QStringView(query).mid(prefix.size()), &ok);
    if (!ok)
        return refuse(
            MalformedEncoding,
            tr("The link cannot be opened: its text is not valid percent-encoded UTF-8."));
    m_hasText = true;
    return true;
}

} // namespace shell
