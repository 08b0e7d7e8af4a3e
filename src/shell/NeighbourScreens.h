#pragma once

#include "platform/ui/ViewController.h"

#include <QUrl>

class QWidget;

namespace shell {

// The system document browser screen, as the shell uses it.
class DocumentBrowserScreen : public platform::ViewController {
    Q_OBJECT

public:
    using platform::ViewController::ViewController;

    virtual bool showStatusBarD() const = 0;
    virtual void setShowStatusBarD(bool show) = 0;
    virtual void presentDocumentAtURL(const QUrl &url) = 0;
};

// The application's own passcode screen.
class PasscodeScreen : public platform::ViewController {
    Q_OBJECT

public:
    using platform::ViewController::ViewController;

    // 0 asks for the passcode.
    virtual void setViewState(int state) = 0;
    // The field that takes the typed characters; it needs the keyboard focus.
    virtual QWidget *hiddenTextField() = 0;
};

} // namespace shell
