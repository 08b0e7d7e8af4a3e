#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/gestures/GestureClassifier.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/keyboard/KeyboardTracker.h"
#include "platform/ui/scroll/ScrollModel.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/transitions/SlideTransition.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace platform;

namespace {

// Records the calls a scroll model makes, in order.
class RecordingDelegate : public ScrollModelDelegate {
public:
    QStringList calls;
    void scrollViewDidScroll(ScrollModel *) override { calls << QStringLiteral("scroll"); }
    void scrollViewWillBeginDragging(ScrollModel *) override { calls << QStringLiteral("drag"); }
    void scrollViewDidEndDragging(ScrollModel *, bool) override {
        calls << QStringLiteral("enddrag");
    }
    void scrollViewWillBeginScrollingAnimation(ScrollModel *) override {
        calls << QStringLiteral("begin");
    }
    void scrollViewDidEndScrollingAnimation(ScrollModel *) override {
        calls << QStringLiteral("end");
    }
};

// A screen of two buttons.
class ButtonsScreen : public ViewController {
public:
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;

protected:
    void loadView() override {
        auto *view = new QWidget();
        auto *layout = new QVBoxLayout(view);
        first = new QPushButton(QStringLiteral("First"), view);
        second = new QPushButton(QStringLiteral("Second"), view);
        layout->addWidget(first);
        layout->addWidget(second);
        setView(view);
    }
};

// A screen of one field.
class FieldScreen : public ViewController {
public:
    using ViewController::ViewController;
    QLineEdit *field = nullptr;

protected:
    void loadView() override {
        auto *view = new QWidget();
        auto *layout = new QVBoxLayout(view);
        field = new QLineEdit(view);
        layout->addWidget(field);
        setView(view);
    }
};

void setUpModel(ScrollModel &model) {
    model.setViewportSize(QSizeF(300, 500));
    model.setContentSize(QSizeF(300, 1000));
    model.setContentInset(QMarginsF(0, 60, 0, 80));
}

} // namespace

class ViewSupportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The executable runs with KELVORA_ANIMATIONS=1 so that animated cases can switch
    // animations on; every other case runs with them off.
    void init() { Animation::setAnimationsEnabled(false); }

    void scrollModelKeepsOffsetsBeyondTheRange();
    void programmaticScrollsAreAnnouncedAndEnd_data();
    void programmaticScrollsAreAnnouncedAndEnd();
    void draggingBeyondAnEndMovesAtHalfSpeedAndSettles();
    void wheelScrollsWithinTheRangeAsOneDrag();
    void gestureClassification_data();
    void gestureClassification();
    void recognizerReportsTapsAndSwipesFromMouseAndTouch();
    void slideTransitionRunsOncePerKey();
    void shakeSwingsBothWaysAndComesBackToRest();
    void keyboardCoveredHeight();
    void aScreenFadingOutTakesNoTab();
};

void ViewSupportTest::scrollModelKeepsOffsetsBeyondTheRange() {
    ScrollModel model;
    setUpModel(model);
    QCOMPARE(model.minimumOffsetY(), -60.0);
    QCOMPARE(model.maximumOffsetY(), 580.0);
    model.setContentOffset(QPointF(0, -250));
    QCOMPARE(model.contentOffset().y(), -250.0);
    QCOMPARE(model.clampedOffsetY(-250), -60.0);
    model.setContentSize(QSizeF(300, 100));
    QCOMPARE(model.maximumOffsetY(), -60.0); // never above the minimum
}

void ViewSupportTest::programmaticScrollsAreAnnouncedAndEnd_data() {
    QTest::addColumn<bool>("animations");
    QTest::addColumn<bool>("animated");
    QTest::newRow("unanimated") << true << false;
    QTest::newRow("animated") << true << true;
    QTest::newRow("animated with animations off") << false << true;
}

void ViewSupportTest::programmaticScrollsAreAnnouncedAndEnd() {
    QFETCH(bool, animations);
    QFETCH(bool, animated);
    Animation::setAnimationsEnabled(animations);
    ScrollModel model;
    setUpModel(model);
    RecordingDelegate delegate;
    model.setDelegate(&delegate);
    model.setContentOffset(QPointF(0, 200), animated);
    QTRY_VERIFY(!model.isAnimatingScroll());
    QCOMPARE(model.contentOffset().y(), 200.0);
    QCOMPARE(delegate.calls.first(), QStringLiteral("begin"));
    QCOMPARE(delegate.calls.last(), QStringLiteral("end"));
    QVERIFY(delegate.calls.contains(QStringLiteral("scroll")));

    // The plain setter is not announced.
    delegate.calls.clear();
    model.setContentOffset(QPointF(0, 10));
    QCOMPARE(delegate.calls, QStringList{QStringLiteral("scroll")});
}

void ViewSupportTest::draggingBeyondAnEndMovesAtHalfSpeedAndSettles() {
    ScrollModel model;
    setUpModel(model);
    RecordingDelegate delegate;
    model.setDelegate(&delegate);
    model.setContentOffset(QPointF(0, -60));
    delegate.calls.clear();
    model.beginTracking();
    model.dragBy(-40);
    QCOMPARE(model.contentOffset().y(), -80.0);
    QVERIFY(model.isDragging());
    model.endTracking();
    QCOMPARE(model.contentOffset().y(), -60.0);
    QVERIFY(!model.isTracking());
    QCOMPARE(delegate.calls.first(), QStringLiteral("drag"));
    QVERIFY(delegate.calls.contains(QStringLiteral("enddrag")));

    model.setBounces(false);
    model.beginTracking();
    model.dragBy(-40);
    QCOMPARE(model.contentOffset().y(), -60.0);
    model.endTracking();
}

void ViewSupportTest::wheelScrollsWithinTheRangeAsOneDrag() {
    ScrollView view;
    view.resize(300, 500);
    auto *document = new QWidget;
    document->resize(300, 1000);
    view.setDocumentWidget(document);
    view.model()->setContentInset(QMarginsF(0, 60, 0, 80));
    view.model()->setContentOffset(QPointF(0, -60));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QWheelEvent down(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                     QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &down);
    QCOMPARE(view.model()->contentOffset().y(), -60.0 + 3 * ScrollView::wheelStep);
    QVERIFY(view.model()->isTracking());
    QCOMPARE(document->y(), int(-view.model()->contentOffset().y()));
    QTRY_VERIFY(!view.model()->isTracking());

    QWheelEvent up(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                   QPoint(0, 120 * 20), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &up);
    QCOMPARE(view.model()->contentOffset().y(), -60.0);
}

void ViewSupportTest::gestureClassification_data() {
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("travel");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("kind");

    using K = GestureClassifier::Kind;
    QTest::newRow("quick press in place: tap") << QPointF(3, 2) << 4.0 << 120 << int(K::Tap);
    QTest::newRow("press held too long: nothing") << QPointF(0, 0) << 0.0 << 1500 << int(K::None);
    QTest::newRow("wandered and came back: nothing")
        << QPointF(2, 0) << 40.0 << 200 << int(K::None);
    QTest::newRow("vertical drag: nothing") << QPointF(5, 120) << 120.0 << 200 << int(K::None);
    QTest::newRow("swipe right") << QPointF(120, 10) << 120.0 << 200 << int(K::SwipeRight);
    QTest::newRow("swipe left") << QPointF(-90, -20) << 92.0 << 300 << int(K::SwipeLeft);
    QTest::newRow("slow sideways drag: nothing")
        << QPointF(120, 0) << 120.0 << 2000 << int(K::None);
}

void ViewSupportTest::gestureClassification() {
    QFETCH(QPointF, end);
    QFETCH(double, travel);
    QFETCH(int, ms);
    const auto kind = GestureClassifier::classify(QPointF(0, 0), end, travel, ms);
    QTEST(int(kind), "kind");
}

void ViewSupportTest::recognizerReportsTapsAndSwipesFromMouseAndTouch() {
    // A scroll view takes touches itself; the recognizer sees them on their way.
    ScrollView widget;
    widget.resize(300, 300);
    GestureRecognizer recognizer(&widget);
    QSignalSpy taps(&recognizer, &GestureRecognizer::tapped);
    QSignalSpy rights(&recognizer, &GestureRecognizer::swipedRight);
    QSignalSpy lefts(&recognizer, &GestureRecognizer::swipedLeft);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(50, 120));
    QCOMPARE(taps.size(), 1);
    QCOMPARE(taps.first().at(0).toPointF(), QPointF(50, 120));
    QCOMPARE(taps.first().at(1).toInt(), 1);

    // A press that is dragged away is no tap, even when it lifts.
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseMove(&widget, QPoint(50, 90));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(50, 90));
    QCOMPARE(taps.size(), 1);

    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(40, 100));
    QTest::mouseMove(&widget, QPoint(120, 105));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(200, 108));
    QCOMPARE(rights.size(), 1);
    QCOMPARE(lefts.size(), 0);

    std::unique_ptr<QPointingDevice> touchScreen(QTest::createTouchDevice());
    QTest::touchEvent(&widget, touchScreen.get()).press(0, QPoint(10, 60)).press(1, QPoint(20, 60));
    QTest::touchEvent(&widget, touchScreen.get())
        .release(0, QPoint(10, 60))
        .release(1, QPoint(20, 60));
    QCOMPARE(taps.size(), 2);
    QCOMPARE(taps.last().at(1).toInt(), 2);

    QTest::touchEvent(&widget, touchScreen.get()).press(0, QPoint(250, 150));
    QTest::touchEvent(&widget, touchScreen.get()).move(0, QPoint(180, 150));
    QTest::touchEvent(&widget, touchScreen.get()).release(0, QPoint(120, 155));
    QCOMPARE(lefts.size(), 1);
}

// A shake moves the view to either side of where it was, then leaves it there again; with
// animations off nothing moves at all.
void ViewSupportTest::shakeSwingsBothWaysAndComesBackToRest() {
    QWidget parent;
    parent.resize(200, 100);
    auto *target = new QWidget(&parent);
    target->setGeometry(40, 10, 100, 50);
    const QPoint rest = target->pos();
    QList<int> offsets;
    const auto record = [&offsets, target, rest] { offsets << target->x() - rest.x(); };

    Animation::shake(target);
    QCOMPARE(target->pos(), rest);

    Animation::setAnimationsEnabled(true);
    Animation::shake(target, 0.3);
    QVERIFY(QTest::qWaitFor(
        [&] {
            record();
            return *std::min_element(offsets.cbegin(), offsets.cend()) <= -3 &&
                   *std::max_element(offsets.cbegin(), offsets.cend()) >= 3;
        },
        2000));
    QTRY_COMPARE(target->pos(), rest);
}

void ViewSupportTest::slideTransitionRunsOncePerKey() {
    QWidget parent;
    parent.resize(200, 100);
    auto *target = new QWidget(&parent);
    target->setGeometry(0, 0, 200, 50);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    QVERIFY(!SlideTransition::prepare(target, QStringLiteral("Switch")));

    Animation::setAnimationsEnabled(true);
    SlideTransition *first = SlideTransition::prepare(target, QStringLiteral("Switch"));
    QVERIFY(first);
    first->commit(SlideTransition::Kind::PushFromRight, 400);
    QCOMPARE(SlideTransition::running(target, QStringLiteral("Switch")), first);
    QCOMPARE(first->geometry(), target->geometry());
    QPointer<SlideTransition> replaced = first;
    SlideTransition *second = SlideTransition::prepare(target, QStringLiteral("Switch"));
    second->commit(SlideTransition::Kind::PushFromLeft, 50);
    QVERIFY(replaced.isNull());
    QCOMPARE(SlideTransition::running(target, QStringLiteral("Switch"))->kind(),
             SlideTransition::Kind::PushFromLeft);
    QTRY_VERIFY(!SlideTransition::running(target, QStringLiteral("Switch")));
    QTRY_COMPARE(parent.findChildren<SlideTransition *>().size(), 0);
}

void ViewSupportTest::keyboardCoveredHeight() {
    const QRectF view(0, 0, 375, 667);
    QCOMPARE(KeyboardTracker::coveredHeight(view, QRectF(0, 376, 375, 291)), 291.0);
    QCOMPARE(KeyboardTracker::coveredHeight(view, QRectF(0, 700, 375, 291)), 0.0);
    QCOMPARE(KeyboardTracker::coveredHeight(view, QRectF()), 0.0);
    // On a desktop without an on-screen keyboard nothing is covered.
    KeyboardTracker tracker;
    QVERIFY(!tracker.isVisible());
}

// A screen dismissed with animation fades out over the one below: meanwhile the keyboard is back
// where it was and Tab goes round the screen below, not into the closing one; once gone, the
// screen takes the keyboard again when it is shown anew.
void ViewSupportTest::aScreenFadingOutTakesNoTab() {
    Animation::setAnimationsEnabled(true);
    Application application;
    Window window;
    ButtonsScreen root;
    window.setRootViewController(&root);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    root.view();
    root.first->setFocus(Qt::OtherFocusReason);
    QObject keeper;
    QPointer<FieldScreen> sheet = new FieldScreen(&keeper);
    root.presentViewController(sheet, false);
    sheet->field->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), sheet->field);

    root.dismissViewController(true);
    QVERIFY(sheet->view()->isVisible());
    QCOMPARE(QApplication::focusWidget(), root.first);
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), root.second);
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), root.first);

    QTRY_VERIFY(!sheet->view()->isVisible());
    root.presentViewController(sheet, false);
    QVERIFY(sheet->view()->isEnabled());
    QTest::keyClick(&window, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), sheet->field);
}

QTEST_MAIN(ViewSupportTest)
#include "tst_viewsupport.moc"
