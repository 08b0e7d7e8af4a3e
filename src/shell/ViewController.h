#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace shell {

class BrowserViewController;

// The program's own light controller: a lazily made view, a title and a weak parent. Base of the
// panes, the items they stack and the single-field controllers.
class ViewController : public QObject {
    Q_OBJECT

public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(QWidget *view);

    QString title() const { return m_title; }
    // A new title (a missing one is never equal) is stored and handed to the enclosing pane.
    virtual void setTitle(const QString &title);

    // Fresh toolbar buttons; none by default.
    virtual QList<QWidget *> toolbarItems();

    // The nearest enclosing pane, starting with the parent.
    BrowserViewController *browserViewController() const;

    ViewController *parentViewController() const { return m_parent; }
    void setParentViewController(ViewController *parent) { m_parent = parent; }

    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidLoad() {}

Q_SIGNALS:
    void titleChanged(const QString &title);

protected:
    virtual void loadView();

private:
    QPointer<QWidget> m_view;
    QString m_title;
    QPointer<ViewController> m_parent;
};

} // namespace shell
