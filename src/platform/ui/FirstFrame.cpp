#include "platform/ui/FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace platform::FirstFrame {

namespace {

// Lives as long as the application object it watches: every event of the application passes it
// until a window is first exposed.
class Watch : public QObject {
public:
    explicit Watch(QGuiApplication *application)
        : QObject(application) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        m_shown = std::any_of(windows.cbegin(), windows.cend(),
                              [](const QWindow *window) { return window->isExposed(); });
        if (!m_shown)
            application->installEventFilter(this);
    }

    bool shown() const { return m_shown; }

    void add(QObject *context, std::function<void()> action) {
        m_waiting.append({context, std::move(action)});
        if (m_shown && m_waiting.size() == 1)
            runLater();
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_shown && event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow *>(watched)->isExposed()) {
            m_shown = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // After the exposure's handling, which draws the frame.
            if (!m_waiting.isEmpty())
                runLater();
        }
        return false;
    }

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> action;
    };

    void runLater() {
        QTimer::singleShot(0, this, [this] {
            while (!m_waiting.isEmpty()) {
                const Waiting next = m_waiting.takeFirst();
                if (next.context)
                    next.action();
            }
        });
    }

    bool m_shown = false;
    QList<Waiting> m_waiting;
};

Watch *watch() {
    static QPointer<Watch> current;
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()); gui && !current)
        current = new Watch(gui);
    return current;
}

} // namespace

void perform(QObject *context, std::function<void()> action) {
    if (!context || !action)
        return;
    if (Watch *first = watch())
        first->add(context, std::move(action));
    else
        QTimer::singleShot(0, context, std::move(action));
}

bool shown() {
    const Watch *first = watch();
    return first && first->shown();
}

} // namespace platform::FirstFrame
