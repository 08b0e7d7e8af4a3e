// What waits for the application's first frame: nothing of it runs before a window has been
// exposed, then all of it in the order given, after the exposure has been handled; later work runs
// in the next turn. Each case depends on the one before it: the application's first frame comes
// once.

#include "platform/ui/FirstFrame.h"

#include "NextTurn.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

class FirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workWaitsForTheFirstFrameThenRunsInOrder();
    void workAfterTheFirstFrameRunsInTheNextTurn();
};

void FirstFrameTest::workWaitsForTheFirstFrameThenRunsInOrder() {
    QStringList ran;
    bool exposedWhenRun = false;
    QWidget window;
    window.resize(300, 200);
    QObject owner;
    auto gone = std::make_unique<QObject>();
    platform::FirstFrame::perform(&owner, [&] {
        ran << QStringLiteral("first");
        exposedWhenRun = window.windowHandle() && window.windowHandle()->isExposed();
    });
    platform::FirstFrame::perform(gone.get(), [&] { ran << QStringLiteral("of a context gone"); });
    platform::FirstFrame::perform(&owner, [&] { ran << QStringLiteral("second"); });
    gone.reset();

    // Turns of the loop without a window drawn run none of it.
    QVERIFY(waitForNextTurn());
    QVERIFY(waitForNextTurn());
    QVERIFY(!platform::FirstFrame::shown());
    QCOMPARE(ran, QStringList());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(platform::FirstFrame::shown());
    QTRY_COMPARE(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QVERIFY(exposedWhenRun);
}

void FirstFrameTest::workAfterTheFirstFrameRunsInTheNextTurn() {
    QVERIFY(platform::FirstFrame::shown());
    QObject owner;
    int runs = 0;
    platform::FirstFrame::perform(&owner, [&] { ++runs; });
    QCOMPARE(runs, 0);
    QVERIFY(waitForNextTurn());
    QCOMPARE(runs, 1);
}

QTEST_MAIN(FirstFrameTest)
#include "tst_firstframe.moc"
