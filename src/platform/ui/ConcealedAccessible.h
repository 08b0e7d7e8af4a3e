#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace platform {

// What an accessibility client reaches of a view kept out of reach by a window's lock: nothing.
//
// Hiding a view from the tree (WindowAccessible) is not enough: Qt answers a client that asks for
// an object by its path (AT-SPI) from its cache of interfaces, whatever the tree says, and the
// interface of a hidden editor still reads out its text and takes new text (SetTextContents). So
// while any window is locked, every view that is not to be reached answers with this interface,
// which is no valid object: the bridge refuses every call made to it (name, text, actions,
// children, edits) and sends none of its events. The views behind the lock of a locked window
// are not to be reached, and neither are views in no window at all (a root's view set aside
// while another one shows): nobody can tell whose they are. What the lock presents, everything
// of an unlocked window and the menus and dialogs over it stay as they are.
//
// Window calls conceal() as it locks, which drops the interfaces those views had, so that an
// object found by its earlier path is gone, and reveal() as it unlocks, after which each view
// answers with its own interface again (made afresh, under a new path).
class ConcealedAccessible : public QAccessibleInterface {
public:
    explicit ConcealedAccessible(QWidget *widget);
    ~ConcealedAccessible() override;

    // Whether widget is to be kept from accessibility clients now.
    static bool conceals(const QWidget *widget);
    // Drops the interfaces of every view that is to be kept from clients now; from then on they
    // answer with this one. Installs the interface first in line for every widget class.
    static void conceal();
    // Drops this interface where it no longer applies (a window unlocked), so that those views
    // answer with their own again.
    static void reveal();
    // Puts this interface before every factory installed so far; a factory installed later
    // (installAccessibleInterface) calls it again.
    static void takePrecedence();

    bool isValid() const override { return false; }
    QObject *object() const override { return m_widget.data(); }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override { return nullptr; }
    QAccessibleInterface *child(int index) const override;
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override;

private:
    QPointer<QWidget> m_widget;
};

} // namespace platform
