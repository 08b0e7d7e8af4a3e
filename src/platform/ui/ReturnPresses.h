#pragma once

#include <QObject>

class QAbstractButton;

namespace platform {

// Makes Return and Enter press a bar's button that has the keyboard, as Space does: a desktop
// user presses the focused button of a bar with either.
class ReturnPresses : public QObject {
public:
    static void install(QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace platform
