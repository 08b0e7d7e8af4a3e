#pragma once

#include "shell/views/BrowserView.h"
#include "shell/views/HUDBackgroundView.h"
#include "shell/views/KeyboardCoverage.h"
#include "shell/views/RootViewLayout.h"
#include "shell/views/ViewAdditions.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

namespace platform {
class KeyboardTracker;
struct KeyboardEvent;
} // namespace platform

namespace shell {

class Button;
class LiveWordCountDisplay;
class ViewSettings;

// The root view: places the one or two browser panes (split with a divider on a pad whose
// window fills the screen), carries the hide-keyboard and focus-mode buttons and the live word
// count in its lower right corner (above an on-screen keyboard, and above the keyboard row docked
// at the foot of the text), hosts the popup being shown, tracks the on-screen keyboard and runs
// document focus mode. While the live word count is on, the pane below it shows no text in
// its place.
class ApplicationView : public QWidget, public Refreshable {
    Q_OBJECT

public:
    explicit ApplicationView(QWidget *parent = nullptr);
    ~ApplicationView() override;

    // The root view that view lies in, or nullptr.
    static ApplicationView *rootViewOf(const QWidget *view);

    BrowserView *primaryView() const { return m_primary; }
    BrowserView *secondaryView() const { return m_secondary; }
    // The pane views are not owned (their pane controllers keep them); they become children.
    void setPrimaryView(BrowserView *view);
    void setSecondaryView(BrowserView *view);
    HUDBackgroundView *hudBackgroundView() const { return m_hud; }
    // Holds the popup being shown, sized to this view; the previous one is taken out.
    void setHUDBackgroundView(HUDBackgroundView *hud);

    QWidget *dividerView() const { return m_divider; }
    // Null until an on-screen keyboard has shown.
    Button *hideKeyboardButton() const { return m_hideKeyboardButton; }
    Button *toggleDocumentFocusButton() const { return m_focusButton; }
    LiveWordCountDisplay *liveWordCountDisplay() const { return m_wordCount; }

    QString currentWord() const { return m_currentWord; }
    void setCurrentWord(const QString &word) { m_currentWord = word; }

    double keyboardHeight() const { return m_keyboardHeight; }
    void keyboardWillShow(const platform::KeyboardEvent &event);
    void keyboardWillHide(const platform::KeyboardEvent &event);
    // With the keyboard up, the next two keyboard events (a hide and a show) are swallowed.
    void setIgnoreNextKeyboardHideShowIfKeyboardIsShowing();
    bool ignoreNextKeyboardHideShowIfKeyboardIsShowing() const;

    void toggleDocumentFocusMode();
    void removeToggleDocumentFocusButton();
    void addForLocalToggleDocumentFocusButton();
    // Shows the count: text as drawn, reading as a screen reader says it.
    void callLiveWordCountStatistics(const QString &text, const QString &reading);
    void liveWordCountStatistics();
    void removeLiveWordCountButton();
    // The live word count was turned on or off: its place is kept or given back to the text.
    void liveWordCountSwitched();

    void refreshFromDefaults() override;
    void layoutNow();
    // The controls Tab reaches, in order: each pane's (the folders', then the document's), then
    // the buttons in the corner.
    QList<QWidget *> tabOrder() const;
    // Moves the keyboard focus to the next (or previous) control of tabOrder().
    bool moveFocus(bool next);
    const RootViewLayout &lastLayout() const { return m_lastLayout; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The system's input panel is one for all windows: it belongs to the window with the input
    // focus, whose view alone makes room for it; a window that loses it lays out without it.
    void inputPanelWillShow(const platform::KeyboardEvent &event);
    void inputPanelWillHide(const platform::KeyboardEvent &event);
    bool hasInputFocus() const;
    // The button that puts the on-screen keyboard away, made when such a keyboard first shows:
    // a desktop keyboard has none to hide, so there neither Tab nor a screen reader finds it.
    void makeHideKeyboardButton();

    // Runs a layout pass whose frame changes animate over durationMs.
    void layoutAnimated(int durationMs);
    // Puts the corner buttons where layout has them, lifted clear of a docked accessory.
    void placeCornerButtons(RootViewLayout layout);
    // Where the input accessories docked in the panes shown here stand (the keyboard row at the
    // foot of the text being edited), in this view's coordinates; empty when none shows.
    QRectF dockedAccessory() const;
    void inputAccessoryFrameChanged(QWidget *host);
    void place(QWidget *widget, const QRectF &frame);
    // Read at every use: the settings of this view's window, whose root controller may come
    // after this view is made.
    ViewSettings &settings() const;

    QPointer<BrowserView> m_primary;
    QPointer<BrowserView> m_secondary;
    QPointer<HUDBackgroundView> m_hud;
    QWidget *m_divider;
    Button *m_hideKeyboardButton = nullptr;
    Button *m_focusButton = nullptr;
    LiveWordCountDisplay *m_wordCount = nullptr;
    platform::KeyboardTracker *m_keyboard;
    KeyboardEventSkipper m_skipper;
    QElapsedTimer m_clock;
    QString m_currentWord;
    QString m_currentWordReading;
    double m_keyboardHeight = 0;
    // The input panel shown belongs to this view's window.
    bool m_hasInputPanel = false;
    int m_animationMs = 0;
    RootViewLayout m_lastLayout;
    // The hosts of the input accessories docked below this view that have told of their frame.
    QList<QPointer<QWidget>> m_accessoryHosts;
};

} // namespace shell
