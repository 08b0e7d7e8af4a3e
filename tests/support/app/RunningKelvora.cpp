#include "RunningKelvora.h"

#include "app/KelvoraApplication.h"
#include "platform/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "platform/ui/transitions/SlideTransition.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

bool isShown(QAccessibleInterface *control) {
    if (!control || !control->isValid())
        return false;
    const QAccessible::State state = control->state();
    return !state.invisible && !state.offscreen;
}

// Depth first, in reading order; children of a hidden control are not shown either.
void collect(QAccessibleInterface *control,
             const std::function<bool(QAccessibleInterface *)> &visit, bool *stop) {
    if (*stop || !isShown(control))
        return;
    if (visit(control)) {
        *stop = true;
        return;
    }
    const int count = control->childCount();
    for (int index = 0; index < count && !*stop; ++index)
        collect(control->child(index), visit, stop);
}

Qt::Key keyFor(QChar character) {
    if (character == QLatin1Char('\n'))
        return Qt::Key_Return;
    if (character == QLatin1Char('\t'))
        return Qt::Key_Tab;
    if (character.unicode() < 0x80 && character.isLetter())
        return Qt::Key(character.toUpper().unicode());
    if (character.unicode() >= 0x20 && character.unicode() < 0x80)
        return Qt::Key(character.unicode());
    return Qt::Key_unknown;
}

} // namespace

// Item views tell the accessibility layer of their model's changes only while a screen reader
// listens; otherwise they keep describing the rows they had. This passes each change on as the
// listening screen reader's bridge would: a view whose rows changed since the last search is
// described afresh (which lets go of the rows found before that change).
class RunningKelvora::ItemViewRows : public QObject {
public:
    void refresh(const QList<QWidget *> &windows) {
        for (QWidget *window : windows) {
            for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
                refresh(view);
        }
    }

private:
    struct Seen {
        QPointer<QAbstractItemModel> model;
        QPersistentModelIndex root;
        bool changed = false;
    };

    void refresh(QAbstractItemView *view) {
        Seen &seen = m_seen[view];
        if (seen.model != view->model()) {
            watch(view);
            seen.changed = true;
        }
        if (seen.root != view->rootIndex())
            seen.changed = true;
        seen.model = view->model();
        seen.root = view->rootIndex();
        if (!seen.changed)
            return;
        seen.changed = false;
        QAccessibleInterface *described = QAccessible::queryAccessibleInterface(view);
        if (QAccessibleTableInterface *table = described ? described->tableInterface() : nullptr) {
            QAccessibleTableModelChangeEvent reset(view,
                                                   QAccessibleTableModelChangeEvent::ModelReset);
            table->modelChange(&reset);
        }
    }

    void watch(QAbstractItemView *view) {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const QPointer<QAbstractItemView> guarded(view);
        const auto changed = [this, guarded] {
            if (guarded)
                m_seen[guarded.data()].changed = true;
        };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::columnsInserted, this, changed);
        connect(model, &QAbstractItemModel::columnsRemoved, this, changed);
        connect(view, &QObject::destroyed, this, [this, view] { m_seen.remove(view); });
    }

    QHash<QAbstractItemView *, Seen> m_seen;
};

RunningKelvora::RunningKelvora()
    : m_itemViewRows(std::make_unique<ItemViewRows>()) {}

RunningKelvora::~RunningKelvora() {
    terminate();
}

bool RunningKelvora::launch() {
    if (!m_sandbox.isValid())
        return false;
    m_kelvora = std::make_unique<KelvoraApplication>();
    if (!m_kelvora->launch())
        return false;
    m_kelvora->dispatch(platform::LaunchMessage{QDir::currentPath(), {}});
    platform::Window *first = window();
    if (!first || !QTest::qWaitForWindowExposed(first))
        return false;
    first->activateWindow();
    return QTest::qWaitForWindowActive(first);
}

void RunningKelvora::terminate() {
    if (!m_kelvora)
        return;
    m_kelvora->terminate();
    m_kelvora.reset();
    // Windows and controllers the program let go of are deleted on the next turns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString RunningKelvora::documentsPath() const {
    return platform::Sandbox::documentsPath();
}

QList<platform::Window *> RunningKelvora::windows() const {
    QList<platform::Window *> result;
    if (!m_kelvora)
        return result;
    for (platform::WindowScene *scene : m_kelvora->application().connectedScenes()) {
        if (platform::Window *sceneWindow = scene->window();
            sceneWindow && sceneWindow->isVisible())
            result.append(sceneWindow);
    }
    return result;
}

platform::Window *RunningKelvora::window() const {
    const QList<platform::Window *> shown = windows();
    return shown.isEmpty() ? nullptr : shown.first();
}

QList<QWidget *> RunningKelvora::searchedWindows(platform::Window *window) const {
    const QList<platform::Window *> scenes = windows();
    QList<QWidget *> popups;
    QList<QWidget *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = top->windowType();
        if (!top->isVisible() || (type != Qt::Popup && type != Qt::Dialog && type != Qt::Sheet))
            continue;
        QWidget *owner = top->parentWidget() ? top->parentWidget()->window() : nullptr;
        if (window && owner != window)
            continue;
        (type == Qt::Popup ? popups : dialogs).append(top);
    }
    QList<QWidget *> searched = popups + dialogs;
    for (platform::Window *scene : scenes) {
        if (!window || scene == window)
            searched.append(scene);
    }
    m_itemViewRows->refresh(searched);
    return searched;
}

QAccessibleInterface *RunningKelvora::find(QAccessible::Role role, const QString &name,
                                           platform::Window *inWindow) const {
    QAccessibleInterface *found = nullptr;
    const QList<QWidget *> searched = searchedWindows(inWindow);
    for (QWidget *each : searched) {
        bool stop = false;
        collect(
            QAccessible::queryAccessibleInterface(each),
            [&](QAccessibleInterface *control) {
                if (control->role() != role || control->text(QAccessible::Name) != name)
                    return false;
                found = control;
                return true;
            },
            &stop);
        if (found)
            break;
    }
    return found;
}

QAccessibleInterface *RunningKelvora::findInside(QAccessibleInterface *container,
                                                 QAccessible::Role role, const QString &name) {
    QAccessibleInterface *found = nullptr;
    bool stop = false;
    collect(
        container,
        [&](QAccessibleInterface *control) {
            if (control == container || control->role() != role ||
                control->text(QAccessible::Name) != name)
                return false;
            found = control;
            return true;
        },
        &stop);
    return found;
}

QList<QAccessibleInterface *> RunningKelvora::findAll(QAccessible::Role role,
                                                      platform::Window *inWindow) const {
    QList<QAccessibleInterface *> found;
    const QList<QWidget *> searched = searchedWindows(inWindow);
    for (QWidget *each : searched) {
        bool stop = false;
        collect(
            QAccessible::queryAccessibleInterface(each),
            [&](QAccessibleInterface *control) {
                if (control->role() == role)
                    found.append(control);
                return false;
            },
            &stop);
    }
    return found;
}

QAccessibleInterface *RunningKelvora::waitForControl(QAccessible::Role role, const QString &name,
                                                     int timeoutMs,
                                                     platform::Window *inWindow) const {
    QAccessibleInterface *found = nullptr;
    waitFor(
        [&]() {
            found = find(role, name, inWindow);
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

QString RunningKelvora::describe() const {
    QString lines;
    for (QWidget *each : searchedWindows(nullptr)) {
        bool stop = false;
        collect(
            QAccessible::queryAccessibleInterface(each),
            [&](QAccessibleInterface *control) {
                int depth = 0;
                for (QAccessibleInterface *up = control->parent(); up; up = up->parent())
                    ++depth;
                const QRect place = control->rect();
                lines += QStringLiteral("%1%2 \"%3\" (%4,%5 %6x%7)\n")
                             .arg(QString(depth * 2, QLatin1Char(' ')))
                             .arg(QAccessible::Role(control->role()))
                             .arg(control->text(QAccessible::Name))
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height());
                return false;
            },
            &stop);
    }
    return lines;
}

QWidget *RunningKelvora::widgetOf(QAccessibleInterface *control) {
    if (!control || !control->isValid())
        return nullptr;
    return qobject_cast<QWidget *>(control->object());
}

QWindow *RunningKelvora::windowShowing(QAccessibleInterface *control, QPoint *middle) {
    if (!isShown(control))
        return nullptr;
    QAccessibleInterface *holder = control;
    while (holder && !widgetOf(holder))
        holder = holder->parent();
    QWidget *widget = widgetOf(holder);
    QWindow *window = widget ? widget->window()->windowHandle() : nullptr;
    if (!window)
        return nullptr;
    const QRect onScreen = control->rect();
    *middle = window->mapFromGlobal(onScreen.center());
    if (onScreen.isEmpty() || !QRect(QPoint(0, 0), window->size()).contains(*middle))
        return nullptr;
    return window;
}

bool RunningKelvora::click(QAccessibleInterface *control, Qt::MouseButton button) {
    QPoint middle;
    QWindow *target = windowShowing(control, &middle);
    if (!target)
        return false;
    QTest::mouseClick(target, button, Qt::NoModifier, middle);
    return true;
}

bool RunningKelvora::doubleClick(QAccessibleInterface *control) {
    QPoint middle;
    QWindow *target = windowShowing(control, &middle);
    if (!target)
        return false;
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, middle);
    return true;
}

void RunningKelvora::doubleClickAt(QWidget *topLevel, QPoint point,
                                   const std::function<void()> &betweenClicks) {
    QWindow *window = topLevel->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
    // A click moves the events' clock past the double-click time, so that the next is a click of
    // its own; this one is the first of two.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    betweenClicks();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
}

void RunningKelvora::clickAt(QWidget *topLevel, QPoint point, Qt::MouseButton button) {
    QTest::mouseClick(topLevel->window()->windowHandle(), button, Qt::NoModifier, point);
}

bool RunningKelvora::openFromDocumentBrowser(const QString &relativePath,
                                             platform::Window *inWindow) {
    QAccessibleInterface *place =
        waitForControl(QAccessible::ListItem, QCoreApplication::applicationName(), 5000, inWindow);
    if (!click(place))
        return false;
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype step = 0; step < names.size(); ++step) {
        const bool document = step == names.size() - 1;
        const QString shown = document ? QFileInfo(names[step]).completeBaseName() : names[step];
        if (!doubleClick(waitForControl(QAccessible::ListItem, shown, 5000, inWindow)))
            return false;
    }
    return waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"), 5000,
                          inWindow) != nullptr;
}

void RunningKelvora::type(const QString &text) {
    for (const QChar character : text) {
        const Qt::Key key = keyFor(character);
        const QString typed = key == Qt::Key_Return ? QStringLiteral("\r") : QString(character);
        QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(), key, typed,
                            Qt::NoModifier);
    }
}

void RunningKelvora::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
}

QWidget *RunningKelvora::focusWidget() {
    return QApplication::focusWidget();
}

QString RunningKelvora::focusedReading() {
    QWidget *focused = focusWidget();
    QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(focused);
    if (!focused || !focused->isVisible() || !reading)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 %2").arg(int(reading->role())).arg(reading->text(QAccessible::Name));
}

bool RunningKelvora::tabTo(QAccessible::Role role, const QString &name) {
    const QString wanted = QStringLiteral("%1 %2").arg(int(role)).arg(name);
    for (int step = 0; step < 40; ++step) {
        if (focusedReading() == wanted)
            return true;
        press(Qt::Key_Tab);
    }
    return false;
}

bool RunningKelvora::pressWithKeys(QAccessible::Role role, const QString &name) {
    if (!waitForControl(role, name) || !tabTo(role, name))
        return false;
    press(Qt::Key_Return);
    return true;
}

bool RunningKelvora::waitFor(const std::function<bool()> &condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

QString RunningKelvora::screenshotFolder() {
    QString folder = qEnvironmentVariable("KELVORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        const QString build = qEnvironmentVariable("KELVORA_BUILD_DIR");
        folder =
            (build.isEmpty() ? QDir::tempPath() : build) + QStringLiteral("/journey-screenshots");
    }
    QDir().mkpath(folder);
    return folder;
}

QImage RunningKelvora::screenshot(const QString &name, QWidget *topLevel) const {
    if (!topLevel)
        topLevel = window();
    if (!topLevel)
        return {};
    topLevel = topLevel->window();
    // The screen at rest: the panes have finished sliding, nothing is half faded in or out, and
    // no timed change of a view is under way or waiting out its delay (the new root's cross-fade
    // at launch shows the old one's picture, wholly opaque, until it begins). Endless animations
    // (a spinner) never come to rest and are not waited for.
    waitFor([topLevel] {
        const auto slides = topLevel->findChildren<platform::SlideTransition *>();
        const auto fades = topLevel->findChildren<QGraphicsOpacityEffect *>();
        const auto moving = topLevel->findChildren<QVariantAnimation *>();
        const auto timed = QCoreApplication::instance()->findChildren<QVariantAnimation *>(
            Qt::FindDirectChildrenOnly);
        return timed.isEmpty() &&
               std::none_of(slides.cbegin(), slides.cend(),
                            [](const QWidget *slide) { return slide->isVisible(); }) &&
               std::none_of(fades.cbegin(), fades.cend(),
                            [](const QGraphicsOpacityEffect *fade) {
                                return fade->opacity() > 0.0 && fade->opacity() < 1.0;
                            }) &&
               std::none_of(moving.cbegin(), moving.cend(), [](const QVariantAnimation *change) {
                   return change->state() == QAbstractAnimation::Running &&
                          change->loopCount() >= 0;
               });
    });
    QCoreApplication::processEvents();
    QPixmap pixels;
    if (QScreen *screen = topLevel->screen())
        pixels = screen->grabWindow(topLevel->winId());
    if (pixels.isNull())
        pixels = topLevel->grab();
    QImage image = pixels.toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png")));
    return image;
}

int RunningKelvora::inkPixels(const QImage &image, const QRect &area, const QColor &paper) {
    constexpr int Distance = 96;
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int distance = qAbs(pixel.red() - paper.red()) +
                                 qAbs(pixel.green() - paper.green()) +
                                 qAbs(pixel.blue() - paper.blue());
            if (distance > Distance)
                ++count;
        }
    }
    return count;
}

QRect RunningKelvora::placeInWindow(const QWidget *widget, const QRect &area) {
    return QRect(widget->mapTo(widget->window(), area.topLeft()), area.size());
}
