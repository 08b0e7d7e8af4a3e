#pragma once

#include <QAccessibleWidget>

namespace platform {

class Window;

// What a screen reader finds of a window: a window named by its title, whose children are its
// views, except those out of reach: under the lock, or under the sheet or alert the window
// presents on top, which covers them. Covered (or hidden by the lock) as they are, their controls
// would still read as shown; so only what is on top, and what lies over everything, is in the
// tree.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(Window *window);

    // Makes every window answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    // The children a screen reader may reach now.
    QList<QAccessibleInterface *> reachable() const;
};

} // namespace platform
