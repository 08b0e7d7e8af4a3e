#include "shell/support/Logger.h"

#include "platform/UserDefaults.h"

#include <QDebug>

#include <array>

namespace {

const std::array<QString, 4> LevelNames = {QStringLiteral("DEBUG"), QStringLiteral("INFO"),
                                           QStringLiteral("WARN"), QStringLiteral("ERROR")};

} // namespace

Logger &Logger::sharedInstance() {
    static Logger instance;
    return instance;
}

void Logger::registerDefaults(platform::UserDefaults &defaults) {
    defaults.registerDefaults(
        {{LogLevelDefaultsKey, qint64(LevelWarn)}, {LogLocationDefaultsKey, true}});
}

Logger::Logger(platform::UserDefaults *defaults)
    : m_defaults(defaults) {
    registerDefaults(this->defaults());
    m_logLevel = quint64(this->defaults().integerForKey(LogLevelDefaultsKey));
    m_logLocation = this->defaults().boolForKey(LogLocationDefaultsKey);
}

platform::UserDefaults &Logger::defaults() const {
    return m_defaults ? *m_defaults : platform::UserDefaults::standard();
}

void Logger::setLogLevel(quint64 level) {
    m_logLevel = level;
    defaults().setInteger(LogLevelDefaultsKey, qint64(level));
}

void Logger::setLogLocation(bool logLocation) {
    m_logLocation = logLocation;
    defaults().setBool(LogLocationDefaultsKey, logLocation);
}

QString Logger::levelName(quint64 level) {
    return level < LevelNames.size() ? LevelNames[level] : QStringLiteral("(null)");
}

QString Logger::formattedLine(const QString &message, quint64 level, const char *prettyFunction,
                              quint64 line) const {
    QString text = QLatin1Char('[') + levelName(level) + QStringLiteral("] ");
    if (logLocation()) {
        text += QString::fromUtf8(prettyFunction ? prettyFunction : "(null)") + QLatin1Char('(') +
                QString::number(line) + QStringLiteral(") ");
    }
    return text + message;
}

void Logger::log(const QString &message, quint64 level, const char *prettyFunction, quint64 line) {
    if (!shouldLog(level)) {
        return;
    }
    const QString text = formattedLine(message, level, prettyFunction, line);
    switch (level) {
    case LevelDebug:
        qDebug().noquote() << text;
        break;
    case LevelInfo:
        qInfo().noquote() << text;
        break;
    case LevelWarn:
        qWarning().noquote() << text;
        break;
    default:
        qCritical().noquote() << text;
        break;
    }
}
