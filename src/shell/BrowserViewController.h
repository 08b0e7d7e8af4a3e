#pragma once

#include "shell/DocumentBrowserScreen.h"
#include "shell/ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {
struct Notification;
}

namespace shell {

class ApplicationViewController;
class BrowserView;
class ItemViewController;

// One browser pane: a stack of items of which the top one is shown. Pushes and pops are grouped
// into update batches, so that a whole path change reaches the screen as one transition. The pane
// owns the items on its stack.
class BrowserViewController : public ViewController {
    Q_OBJECT

public:
    explicit BrowserViewController(QObject *parent = nullptr);
    ~BrowserViewController() override;

    BrowserView *browserView();
    ItemViewController *currentItemViewController() const;
    QList<ItemViewController *> itemViewControllers() const;

    void beginUpdates();
    // Closes a batch; the outermost one hands the top item to the view. An unmatched call is
    // ignored.
    void endUpdates(bool editingPath);
    quint64 updateDepth() const { return m_updating; }

    void push(ItemViewController *item, bool animated);
    // Removes the top item and hands it to the caller (nothing when the stack is empty).
    ItemViewController *pop(bool animated);

    void back(QObject *sender = nullptr);
    void goFilesBrowser(QObject *sender = nullptr);

    DocumentBrowserScreen *documentBrowserViewController() const { return m_documentBrowser; }
    void setDocumentBrowserViewController(DocumentBrowserScreen *screen);

    void pathsChangedNotification(const platform::Notification &notification);
    void scrollsHeadingsChanged();

protected:
    void loadView() override;

private:
    ApplicationViewController *windowRootController() const;
    void updateTitlebarButtons(bool fillsScreen);
    bool refreshNeeded(const QVariantMap &userInfo);

    QList<QPointer<ItemViewController>> m_items;
    bool m_updatingIsPush = false;
    bool m_updatingIsAnimated = false;
    quint64 m_updating = 0;
    QPointer<DocumentBrowserScreen> m_documentBrowser;
};

} // namespace shell
