#pragma once

#include <QObject>

#include <functional>

namespace platform {

// Work that what the user sees first does not need waits for the application's first frame: it
// runs in a later turn of the event loop, once a window of the application has been exposed for
// the first time (the window draws its first frame as it handles that exposure).
namespace FirstFrame {

// Runs action after the first frame (in the next turn of the event loop when it has been shown
// already), unless context is gone by then. Actions run in the order given. In an application
// without windows (no QGuiApplication), action runs in the next turn.
void perform(QObject *context, std::function<void()> action);

// Whether a window of the application has been exposed.
bool shown();

} // namespace FirstFrame

} // namespace platform
