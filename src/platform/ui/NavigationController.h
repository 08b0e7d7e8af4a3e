#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace platform {

// A stack of controllers under a bar with the top controller's title and a Back button. The
// navigation controller owns the controllers on its stack.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    explicit NavigationController(ViewController *rootViewController = nullptr,
                                  QObject *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated);
    // Removes the top controller (never the root one) and returns it; the caller owns it.
    ViewController *popViewController(bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

protected:
    void loadView() override;

private:
    void showTop(bool animated);

    QList<QPointer<ViewController>> m_stack;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_backButton = nullptr;
};

} // namespace platform
