#pragma once

#include <QString>

namespace shell {

// Notifications the root view posts (object: the root view, no user info).
inline const QString KeyboardWillShowNotification = QStringLiteral("KeyboardWillShowNotification");
inline const QString KeyboardWillHideNotification = QStringLiteral("KeyboardWillHideNotification");
inline const QString DocumentFocusModeAnimationWillStart =
    QStringLiteral("DocumentFocusModeAnimationWillStart");
inline const QString DocumentFocusModeAnimationDidStop =
    QStringLiteral("DocumentFocusModeAnimationDidStop");

} // namespace shell
