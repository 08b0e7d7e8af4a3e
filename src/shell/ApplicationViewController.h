#pragma once

#include "platform/Error.h"
#include "platform/ui/ViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/views/ViewSettings.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

class QUndoStack;

namespace shell {

class ApplicationView;
class PathServices;

// The root view controller of the application window. It answers for the live settings (the
// registered defaults, the colours, font and blends of LiveSettings, the re-theming of every
// window) and is the single navigator: every folder and file shown in a pane is opened by path
// through openItem(). The views read their settings through the ViewSettings side of the root
// controller of their window; every root controller answers the same, from the defaults.
class ApplicationViewController : public platform::ViewController, public ViewSettings {
    Q_OBJECT

public:
    explicit ApplicationViewController(QObject *parent = nullptr);
    ~ApplicationViewController() override;

    // Registers the settings' fallbacks in the standard defaults (done once, at first use).
    static void registerDefaults();

    // ---- Live settings ----
    // Each read is of the defaults (through LiveSettings, which keeps the one cache of what drawing
    // asks for); nothing here stores a setting: whoever changes one writes the defaults, and every
    // window follows their change signal.
    bool showFileExtensions() const;
    bool scrollsHeadings() const;
    bool iconBadgeNumberEnabled() const;
    bool allCapsHeadings() const;
    bool detectLinks() const;
    bool textRightToLeft() const;
    bool textExpanderEnabled() const;
    qint64 sortBy() const;
    qint64 sortFolders() const;
    qint64 autocorrectionType() const;
    // The stored flag, and only while nothing is presented over the controller.
    bool tintCursor() const;

    // The stored status-bar switch (true: shown); applyStatusBar() gives it to the application
    // and lays the root view out for it.
    bool showStatusBar() const;
    void applyStatusBar();
    bool statusBarHidden() const override { return !showStatusBar(); }

    int keyboardAppearance() const;
    QColor highlightColor() const;

    QFont font() const override;
    double lineHeightMultiple() const;
    double leading() const override;
    double unadjustedLeading() const;

    // ViewSettings: the rest of what the views read.
    bool isDarkAppearance() const override;
    double spaceMarginMultiple() const override;
    bool draggableScroller() const override;
    bool readingTimeEnabled() const override;
    bool liveWordCountEnabled() const override;
    bool documentFocusMode() const override;
    void setDocumentFocusMode(bool on) override;
    WindowHost::DocumentKind documentKind(const QWidget *view) const override;
    DeviceTraits deviceTraits(const QWidget *view) const override;
    KeyboardState &keyboardState() override { return m_keyboard; }

    QColor inkColor() const override;
    QColor darkInkColor() const override;
    QColor paperColor() const override;
    QColor darkPaperColor() const override;
    QColor linedPaperColor() const;
    QColor darkLinedPaperColor() const;
    QColor cursorTintColor() const;
    QColor darkCursorTintColor() const;

    QColor inkColorByPercent(double percent) const override;
    QColor darkInkColorByPercent(double percent) const override;
    QColor cursorTintColorByPercent(double percent) const;
    QColor darkCursorTintColorByPercent(double percent) const;
    double secondaryBrightness() const;

    QString displayNameForPath(const QString &path, bool isDirectory) const;

    bool isFaceIDSupported() const;
    bool isTouchIDSupported() const;

    // The extension of new documents made in the document browser, as stored.
    static QString defaultTextFileTypeA();

    // Drops every cached colour, blend, the font and the line-height multiple; with reTheme every
    // window's views re-read their appearance.
    void clearDefaultsCaches(bool reTheme);

    // ---- Navigation and commands ----
    BrowserViewController *primaryBrowser() const { return m_primaryBrowser; }
    void setPrimaryBrowser(BrowserViewController *browser);
    BrowserViewController *secondaryBrowser() const { return m_secondaryBrowser; }
    void setSecondaryBrowser(BrowserViewController *browser);
    ApplicationView *applicationView();

    bool openItem(const QString &path, bool animated);
    bool openItem(const QString &path, bool editingPath, bool allowAutosync, bool animated);
    bool disableOpenItems() const { return m_disableOpenItems; }
    // Gives the keyboard to the text of the document at path where a pane shows it, so that the
    // words typed next go into it. False where no pane shows that document.
    bool moveKeyboardIntoDocument(const QString &path);
    // The editor of a pane that shows the document at path, or null.
    ItemViewController *documentShown(const QString &path) const;

    void newFile(QObject *sender = nullptr);
    void newFolder(QObject *sender = nullptr);
    void search(const QString &text);
    void searchPad(const QString &text);
    void showSettings(QObject *sender = nullptr);
    void presentError(const platform::Error &error);
    void saveState();
    void reloadData();
    void hideKeyboard() override;
    void hideKeyboardDarnIt();
    QUndoStack *undoManager() const;

    bool lockOrientation() const;
    int lockedOrientation() const;
    int supportedInterfaceOrientations() const;

    bool canBecomeFirstResponder() const override { return true; }

    bool isHardwareKeyboard() const { return m_keyboard.isHardwareKeyboard; }
    void setIsHardwareKeyboard(bool hardware) { m_keyboard.isHardwareKeyboard = hardware; }
    bool isClosingKeyboard() const { return m_keyboard.isClosingKeyboard; }
    void setIsClosingKeyboard(bool closing) { m_keyboard.isClosingKeyboard = closing; }
    bool animatingKeyboardOrDocumentFocusMode() const {
        return m_keyboard.animatingKeyboardOrDocumentFocusMode;
    }
    void setAnimatingKeyboardOrDocumentFocusMode(bool animating) {
        m_keyboard.animatingKeyboardOrDocumentFocusMode = animating;
    }
    double keyboardHeight() const { return m_keyboard.keyboardHeight; }
    void setKeyboardHeight(double height) { m_keyboard.keyboardHeight = height; }

protected:
    void loadView() override;

private:
    // A stored setting changed, here or in another window.
    void settingChanged(const QString &key);
    void layOutView();
    bool fillsScreen() const;
    void createItem(bool folder);
    // Remembers the folder this window shows as the open folder, where new items go.
    void rememberShownFolder();
    void queueSync(const QString &folder, bool animated);
    static PathServices *pathServices();

    // Navigation
    QPointer<BrowserViewController> m_primaryBrowser;
    QPointer<BrowserViewController> m_secondaryBrowser;
    bool m_disableOpenItems = false;
    KeyboardState m_keyboard;
};

} // namespace shell
