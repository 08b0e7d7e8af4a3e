#pragma once

#include <QAccessibleWidget>

namespace platform {

class Window;

// What a screen reader finds of a window: a window named by its title, whose children are its
// views, except those a lock keeps out of reach. Hidden as they are, their rows (drawn by item
// views, which judge their own visibility by their place alone) would still read as shown; so
// while the window is locked, only the lock and what it presents are in the tree.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(Window *window);

    // Makes every window answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    static QAccessibleInterface *factory(const QString &className, QObject *object);
    // The children a screen reader may reach now.
    QList<QAccessibleInterface *> reachable() const;
};

} // namespace platform
