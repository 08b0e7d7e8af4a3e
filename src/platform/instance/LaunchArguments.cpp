#include "platform/instance/LaunchArguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace platform {

namespace {

const QString ActivityOption = QStringLiteral("--activity");

bool beginsWithScheme(const QString &operand) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(operand).hasMatch();
}

QString tr(const char *text) {
    return QCoreApplication::translate("LaunchArguments", text);
}

} // namespace

bool LaunchArguments::isValidActivityType(const QString &type) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._-]{1,200}$"));
    return valid.match(type).hasMatch();
}

LaunchArguments::Result LaunchArguments::parse(const QStringList &arguments,
                                               const QString &workingDirectory) {
    Result result;
    bool operandsOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.size() > MaximumArgumentLength) {
            result.errors << tr("An argument longer than %1 characters was ignored.")
                                 .arg(MaximumArgumentLength);
            continue;
        }
        if (!operandsOnly && argument == QStringLiteral("--")) {
            operandsOnly = true;
            continue;
        }
        if (!operandsOnly && (argument == ActivityOption ||
                              argument.startsWith(ActivityOption + QLatin1Char('=')))) {
            QString type;
            if (argument == ActivityOption) {
                if (i + 1 >= arguments.size()) {
                    result.errors << tr("--activity needs an activity type.");
                    continue;
                }
                type = arguments.at(++i);
            } else {
                type = argument.mid(ActivityOption.size() + 1);
            }
            if (!isValidActivityType(type)) {
                result.errors << tr("\"%1\" is not an activity type.").arg(type);
                continue;
            }
            LaunchRequest request;
            request.kind = LaunchRequest::Kind::Activity;
            request.activityType = type;
            result.requests << request;
            continue;
        }
        if (!operandsOnly && argument.startsWith(QLatin1Char('-'))) {
            result.errors << tr("Unknown option \"%1\".").arg(argument);
            continue;
        }
        addOperand(argument, workingDirectory, result);
    }
    return result;
}

bool LaunchArguments::addOperand(const QString &operand, const QString &workingDirectory,
                                 Result &result) {
    if (operand.isEmpty() || operand.contains(QChar(0))) {
        result.errors << tr("An empty or unreadable argument was ignored.");
        return false;
    }
    LaunchRequest request;
    if (beginsWithScheme(operand)) {
        const QUrl url(operand, QUrl::StrictMode);
        if (!url.isValid()) {
            // The query may carry text; it is not repeated in the message.
            result.errors
                << tr("\"%1\" is not a valid URL.").arg(operand.section(QLatin1Char('?'), 0, 0));
            return false;
        }
        if (url.scheme() != QStringLiteral("file")) {
            request.kind = LaunchRequest::Kind::URL;
            request.url = url;
            result.requests << request;
            return true;
        }
        const QString host = url.host();
        if (!url.isLocalFile() || !(host.isEmpty() || host == QStringLiteral("localhost")) ||
            url.hasQuery() || url.hasFragment()) {
            result.errors << tr("\"%1\" does not name a file on this computer.").arg(operand);
            return false;
        }
        request.filePath = QDir::cleanPath(url.toLocalFile());
    } else {
        if (QDir::isRelativePath(operand) && QDir::isRelativePath(workingDirectory)) {
            result.errors
                << tr("\"%1\" cannot be found: no working folder was given.").arg(operand);
            return false;
        }
        request.filePath = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(operand));
    }
    request.kind = LaunchRequest::Kind::File;
    result.requests << request;
    return true;
}

} // namespace platform
