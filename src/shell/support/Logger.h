#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>

namespace platform {
class UserDefaults;
}

inline const QString LogLevelDefaultsKey = QStringLiteral("LogLevelDefaultsKey");
inline const QString LogLocationDefaultsKey = QStringLiteral("LogLocationDefaultsKey");

// The levelled diagnostic logger. A message below logLevel() is dropped; the others go to the
// console as "[LEVEL] function(line) message", or "[LEVEL] message" with the location switch off.
// Both settings live in the user defaults. Never log document text, tokens or passcodes.
//
// Build messages only for lines that will be written:
//     KELVORA_LOG(Logger::LevelError, QStringLiteral("Could not save %1").arg(path));
class Logger {
public:
    enum Level : quint64 { LevelDebug = 0, LevelInfo = 1, LevelWarn = 2, LevelError = 3 };

    // The process-wide logger over the standard user defaults.
    static Logger &sharedInstance();

    // Registers the two settings (level 2, locations on) in defaults.
    static void registerDefaults(platform::UserDefaults &defaults);

    // A logger over the given defaults (the standard ones when null), reading both settings.
    explicit Logger(platform::UserDefaults *defaults = nullptr);

    quint64 logLevel() const { return m_logLevel.load(std::memory_order_relaxed); }
    bool logLocation() const { return m_logLocation.load(std::memory_order_relaxed); }
    void setLogLevel(quint64 level);
    void setLogLocation(bool logLocation);

    bool shouldLog(quint64 level) const { return level >= logLevel(); }

    void log(const QString &message, quint64 level, const char *prettyFunction, quint64 line);

    // The console line for a message, without the filter.
    QString formattedLine(const QString &message, quint64 level, const char *prettyFunction,
                          quint64 line) const;

    // "DEBUG", "INFO", "WARN" or "ERROR"; "(null)" for a level without a name.
    static QString levelName(quint64 level);

private:
    platform::UserDefaults &defaults() const;

    platform::UserDefaults *m_defaults;
    std::atomic<quint64> m_logLevel;
    std::atomic<bool> m_logLocation;
};

#define KELVORA_LOG(level, message)                                                                \
    do {                                                                                           \
        Logger &kelvoraLogger_ = Logger::sharedInstance();                                         \
        if (kelvoraLogger_.shouldLog(level)) {                                                     \
            kelvoraLogger_.log((message), (level), Q_FUNC_INFO, __LINE__);                         \
        }                                                                                          \
    } while (false)
