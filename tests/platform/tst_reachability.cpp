#include "platform/Reachability.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using platform::Reachability;

class ReachabilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void portComesFromTheBaseUrl_data();
    void portComesFromTheBaseUrl();
    void followsAServerThatStopsAndStartsAgain();
    void hostsThatDoNotAnswerAreNotReachable_data();
    void hostsThatDoNotAnswerAreNotReachable();
    void stoppedWatchReportsNothing();
};

void ReachabilityTest::portComesFromTheBaseUrl_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("api") << QUrl(QStringLiteral("https://api.dropboxapi.com/2/"))
                         << QStringLiteral("api.dropboxapi.com") << 443;
    QTest::newRow("content") << QUrl(QStringLiteral("https://content.dropboxapi.com/2/"))
                             << QStringLiteral("content.dropboxapi.com") << 443;
    QTest::newRow("emulator") << QUrl(QStringLiteral("http://127.0.0.1:8123/2/"))
                              << QStringLiteral("127.0.0.1") << 8123;
    QTest::newRow("plain http") << QUrl(QStringLiteral("http://localhost/"))
                                << QStringLiteral("localhost") << 80;
}

void ReachabilityTest::portComesFromTheBaseUrl() {
    QFETCH(QUrl, url);
    QFETCH(QString, host);
    QFETCH(int, port);
    Reachability reachability(url);
    QCOMPARE(reachability.host(), host);
    QCOMPARE(int(reachability.port()), port);
    QCOMPARE(reachability.status(), Reachability::Status::Unknown);
}

void ReachabilityTest::followsAServerThatStopsAndStartsAgain() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    Reachability reachability(QStringLiteral("127.0.0.1"), port);
    reachability.setIntervals(40, 10, 1000);
    QSignalSpy changes(&reachability, &Reachability::reachabilityChanged);

    reachability.start();
    QVERIFY(changes.wait(2000));
    QCOMPARE(changes.takeFirst().at(0).toBool(), true);
    QVERIFY(reachability.isReachable());
    QTest::qWait(150); // several probes, no change
    QCOMPARE(changes.count(), 0);

    server.close();
    QVERIFY(changes.wait(2000));
    QCOMPARE(changes.takeFirst().at(0).toBool(), false);
    QCOMPARE(reachability.status(), Reachability::Status::NotReachable);

    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QVERIFY(changes.wait(2000));
    QCOMPARE(changes.takeFirst().at(0).toBool(), true);
    QVERIFY(reachability.isReachable());
}

void ReachabilityTest::hostsThatDoNotAnswerAreNotReachable_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("closedPort");
    QTest::newRow("closed port") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("unknown host") << QStringLiteral("no-such-host.invalid") << false;
}

void ReachabilityTest::hostsThatDoNotAnswerAreNotReachable() {
    QFETCH(QString, host);
    QFETCH(bool, closedPort);
    quint16 port = 443;
    if (closedPort) {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    Reachability reachability(host, port);
    reachability.setIntervals(1000, 1000, 3000);
    QSignalSpy changes(&reachability, &Reachability::reachabilityChanged);
    reachability.start();
    QVERIFY(changes.wait(5000));
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QCOMPARE(reachability.status(), Reachability::Status::NotReachable);
}

void ReachabilityTest::stoppedWatchReportsNothing() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Reachability reachability(QStringLiteral("127.0.0.1"), server.serverPort());
    reachability.setIntervals(20, 10, 1000);
    QSignalSpy changes(&reachability, &Reachability::reachabilityChanged);
    reachability.start();
    QVERIFY(changes.wait(2000));
    reachability.stop();
    server.close();
    QTest::qWait(100);
    QCOMPARE(changes.count(), 1);
    QVERIFY(reachability.isReachable());
}

QTEST_GUILESS_MAIN(ReachabilityTest)
#include "tst_reachability.moc"
