#pragma once

#include "shell/urls/DelegateContext.h"

#include <QString>

namespace shell {

// The return of a tablet window from split view to the full screen. Resigning while the window
// is narrower than the screen records the primary pane's path and arms a latch; the next
// activation in a window that fills the screen disarms it and rebuilds the window's root around
// that path: a folder opens in a fresh root controller, a file reopens through the document
// browser screen with its folders. Each window has its own latch and path (WindowHost).
class SplitViewReturn {
public:
    static void recordOnResign(const DelegateContext &context);
    // True when the latch was armed and the return ran.
    static bool returnIfArmed(const DelegateContext &context);

private:
    static ApplicationViewController *makeRootController(const DelegateContext &context);
    static void returnWithFolder(const DelegateContext &context);
    static void returnWithFile(const DelegateContext &context, const QString &path);
};

} // namespace shell
