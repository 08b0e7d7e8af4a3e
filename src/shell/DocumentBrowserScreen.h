#pragma once

#include "platform/ui/ViewController.h"

#include <QUrl>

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

} // namespace shell
