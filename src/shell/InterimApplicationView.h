#pragma once

#include <QPointer>
#include <QWidget>

namespace shell {

// The root view until the full root view (keyboard tracking, focus mode, root buttons) takes its
// place: the primary pane, and beside it the secondary pane while the window is wide enough.
class InterimApplicationView : public QWidget {
    Q_OBJECT

public:
    explicit InterimApplicationView(QWidget *parent = nullptr);

    QWidget *primaryView() const { return m_primary; }
    void setPrimaryView(QWidget *view);
    QWidget *secondaryView() const { return m_secondary; }
    void setSecondaryView(QWidget *view);

    void setIgnoreNextkeyboardHideShowIfKeyboardIsShowing(bool ignore) {
        m_ignoreNextKeyboardChange = ignore;
    }
    bool ignoresNextKeyboardChange() const { return m_ignoreNextKeyboardChange; }

    // Whether the secondary pane is shown beside the primary one.
    bool showsSplit() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutPanes();

    QPointer<QWidget> m_primary;
    QPointer<QWidget> m_secondary;
    bool m_ignoreNextKeyboardChange = false;
};

} // namespace shell
