#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

class TextView;

// Posted (sender: the dock's host view) when an accessory shows, goes, or takes another size or
// place in its text view: what stands in the window's corner must make room for its keys, as for
// an on-screen keyboard's.
inline const QString InputAccessoryFrameDidChangeNotification =
    QStringLiteral("InputAccessoryFrameDidChangeNotification");

// The input accessory view of a text view: a view shown along the text view's bottom edge for
// as long as the text view is being edited, where an on-screen keyboard's extra row would be.
// The accessory keeps its own height and is stretched to the text view's width. It lives in a
// host view of its own, which it may make transparent (as over a hardware keyboard).
class InputAccessoryDock : public QObject {
    Q_OBJECT

public:
    explicit InputAccessoryDock(TextView *textView);
    ~InputAccessoryDock() override;

    QWidget *accessoryView() const { return m_view; }
    // Takes the view over (the previous one is deleted); nullptr removes the accessory.
    void setAccessoryView(QWidget *view);

    // The host the accessory is placed in; shown only while the accessory is.
    QWidget *hostView() const { return m_host; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    // Tells of the host's frame (empty while hidden) when it is not the one told last.
    void tell(const QRect &frame);

    TextView *m_textView;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_view;
    QRect m_toldFrame;
};

} // namespace platform
