#include "shell/support/Logger.h"

#include "platform/UserDefaults.h"

#include "TestSandbox.h"

#include <QTest>

#include <limits>

namespace {

QStringList capturedLines;

void captureMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    capturedLines << QString::number(int(type)) + QLatin1Char(' ') + message;
}

// Collects what the logger writes to the console while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() {
        capturedLines.clear();
        m_previous = qInstallMessageHandler(captureMessage);
    }
    ~ConsoleCapture() { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous;
};

} // namespace

class LoggerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void levelsAndFormat_data();
    void levelsAndFormat();
    void settingsSurviveARestart();
    void macroBuildsNoMessageForDroppedLines();
};

void LoggerTest::levelsAndFormat_data() {
    QTest::addColumn<quint64>("logLevel");
    QTest::addColumn<bool>("location");
    QTest::addColumn<quint64>("level");
    QTest::addColumn<QString>("expected"); // type and line, empty when dropped

    const QString function = QStringLiteral("void PathController::saveState()");
    const quint64 huge = std::numeric_limits<quint64>::max();
    QTest::newRow("registered level drops debug") << 2ull << true << 0ull << QString();
    QTest::newRow("registered level drops info") << 2ull << true << 1ull << QString();
    QTest::newRow("warn at warn") << 2ull << true << 2ull << "1 [WARN] " + function + "(42) x";
    QTest::newRow("error with location")
        << 2ull << true << 3ull << "2 [ERROR] " + function + "(42) x";
    QTest::newRow("error without location") << 2ull << false << 3ull << "2 [ERROR] x";
    QTest::newRow("debug at level 0") << 0ull << true << 0ull << "0 [DEBUG] " + function + "(42) x";
    QTest::newRow("info at level 0") << 0ull << false << 1ull << "4 [INFO] x";
    QTest::newRow("level without a name") << 2ull << false << 7ull << "2 [(null)] x";
    QTest::newRow("largest level") << 0ull << false << huge << "2 [(null)] x";
    QTest::newRow("logger level above every name") << 9ull << false << 3ull << QString();
    QTest::newRow("logger level at the top") << huge << false << (huge - 1) << QString();
}

void LoggerTest::levelsAndFormat() {
    QFETCH(quint64, logLevel);
    QFETCH(bool, location);
    QFETCH(quint64, level);
    QFETCH(QString, expected);

    TestSandbox sandbox;
    Logger logger;
    logger.setLogLevel(logLevel);
    logger.setLogLocation(location);
    ConsoleCapture capture;
    logger.log(QStringLiteral("x"), level, "void PathController::saveState()", 42);
    QCOMPARE(capturedLines, expected.isEmpty() ? QStringList() : QStringList{expected});
}

void LoggerTest::settingsSurviveARestart() {
    TestSandbox sandbox;
    {
        Logger fresh;
        QCOMPARE(fresh.logLevel(), 2ull);
        QVERIFY(fresh.logLocation());
        fresh.setLogLevel(0);
        fresh.setLogLocation(false);
        QVERIFY(platform::UserDefaults::standard().synchronize());
    }
    platform::UserDefaults reopened(platform::UserDefaults::standard().filePath());
    Logger restarted(&reopened);
    QCOMPARE(restarted.logLevel(), 0ull);
    QVERIFY(!restarted.logLocation());

    // A negative level written by hand reads as a huge one: nothing is written, nothing breaks.
    reopened.setInteger(LogLevelDefaultsKey, -1);
    Logger odd(&reopened);
    ConsoleCapture capture;
    odd.log(QStringLiteral("x"), Logger::LevelError, "f", 1);
    QVERIFY(capturedLines.isEmpty());
}

void LoggerTest::macroBuildsNoMessageForDroppedLines() {
    TestSandbox sandbox;
    Logger &shared = Logger::sharedInstance();
    const quint64 savedLevel = shared.logLevel();
    const bool savedLocation = shared.logLocation();
    shared.setLogLevel(Logger::LevelError);
    shared.setLogLocation(false);

    int built = 0;
    auto message = [&built] {
        ++built;
        return QStringLiteral("built");
    };
    ConsoleCapture capture;
    KELVORA_LOG(Logger::LevelInfo, message());
    QCOMPARE(built, 0);
    KELVORA_LOG(Logger::LevelError, message());
    QCOMPARE(built, 1);
    QCOMPARE(capturedLines, QStringList{QStringLiteral("2 [ERROR] built")});

    shared.setLogLevel(savedLevel);
    shared.setLogLocation(savedLocation);
}

QTEST_GUILESS_MAIN(LoggerTest)
#include "tst_logger.moc"
