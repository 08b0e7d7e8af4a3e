#include "platform/NotificationCenter.h"

#include <QTest>

#include <memory>

using platform::Notification;
using platform::NotificationCenter;

class NotificationCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deliversByNameAndSenderInPostingOrder();
    void observationEndsWithWhatItIsBoundTo_data();
    void observationEndsWithWhatItIsBoundTo();
    void removalDuringDeliverySkipsTheRemoved();
};

void NotificationCenterTest::deliversByNameAndSenderInPostingOrder() {
    NotificationCenter center;
    QObject observer;
    QObject senderA;
    QObject senderB;
    QStringList seen;
    center.addObserver(&observer, QStringLiteral("Changed"), [&](const Notification &n) {
        seen << QStringLiteral("any:") + n.userInfo.value(QStringLiteral("k")).toString();
    });
    center.addObserver(&observer, QStringLiteral("Changed"), &senderA, [&](const Notification &n) {
        seen << QStringLiteral("A:") + n.userInfo.value(QStringLiteral("k")).toString();
    });
    center.addObserver(&observer, QString(), &senderB,
                       [&](const Notification &n) { seen << QStringLiteral("B:") + n.name; });

    center.post(QStringLiteral("Changed"), &senderA, {{QStringLiteral("k"), 1}});
    center.post(QStringLiteral("Other"), &senderB);
    center.post(QStringLiteral("Changed"), &senderB, {{QStringLiteral("k"), 2}});

    QCOMPARE(seen,
             QStringList({QStringLiteral("any:1"), QStringLiteral("A:1"), QStringLiteral("B:Other"),
                          QStringLiteral("any:2"), QStringLiteral("B:Changed")}));
}

void NotificationCenterTest::observationEndsWithWhatItIsBoundTo_data() {
    QTest::addColumn<bool>("observerGoes");
    QTest::newRow("its observer goes") << true;
    QTest::newRow("the sender it listens to goes") << false;
}

void NotificationCenterTest::observationEndsWithWhatItIsBoundTo() {
    QFETCH(bool, observerGoes);
    NotificationCenter center;
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    auto sender = std::make_unique<QObject>();
    center.addObserver(observer.get(), QStringLiteral("N"), sender.get(),
                       [&](const Notification &) { ++calls; });
    center.post(QStringLiteral("N"), sender.get());
    QCOMPARE(calls, 1);
    (observerGoes ? observer : sender).reset();
    // Nothing reaches it any more, whoever posts (a new sender may have the old one's address).
    QObject other;
    center.post(QStringLiteral("N"), sender ? sender.get() : &other);
    center.post(QStringLiteral("N"));
    QCOMPARE(calls, 1);
    QCOMPARE(center.observationCount(), 0);
}

void NotificationCenterTest::removalDuringDeliverySkipsTheRemoved() {
    NotificationCenter center;
    QObject first;
    QObject second;
    int secondCalls = 0;
    center.addObserver(&first, QStringLiteral("N"),
                       [&](const Notification &) { center.removeObserver(&second); });
    center.addObserver(&second, QStringLiteral("N"), [&](const Notification &) { ++secondCalls; });
    center.post(QStringLiteral("N"));
    QCOMPARE(secondCalls, 0);
}

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "tst_notificationcenter.moc"
