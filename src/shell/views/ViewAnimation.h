#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

namespace shell {

// Runs the views' property animations (alpha fades, frames moving with the keyboard or focus
// mode). With animations switched off (platform::Animation: KELVORA_ANIMATIONS=0, or a stretch
// of code run without animation) the value is set at once and the completion runs on the next turn
// of the event loop, so callers see the same order of events either way.
namespace ViewAnimation {

bool enabled();

// Animates target's property to value over durationMs, starting from its current value; a
// running animation of the same property is replaced. done runs when it ends (not when it is
// replaced).
void animate(QObject *target, const char *property, const QVariant &value, int durationMs,
             std::function<void()> done = {});

// Runs done after durationMs (at once, on the next turn, with animations off).
void after(QObject *context, int durationMs, std::function<void()> done);

} // namespace ViewAnimation

} // namespace shell
