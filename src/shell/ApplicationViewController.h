#pragma once

#include "platform/Error.h"
#include "platform/ui/ViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/views/ViewSettings.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>

class QUndoStack;

namespace shell {

class ApplicationView;
class PathServices;

// The root view controller of the application window. It is the live settings object (registered
// defaults, cached colours and font, blended colours, setters that store a setting and announce
// the change, the re-theming of every window) and the single navigator: every folder and file
// shown in a pane is opened by path through openItem(). The views read their settings through
// the ViewSettings side of the application delegate's root controller.
class ApplicationViewController : public platform::ViewController, public ViewSettings {
    Q_OBJECT

public:
    explicit ApplicationViewController(QObject *parent = nullptr);
    ~ApplicationViewController() override;

    // Registers the settings' fallbacks in the standard defaults (done once, at first use).
    static void registerDefaults();

    // ---- Live settings ----
    bool showFileExtensions() const { return m_showFileExtensions; }
    void setShowFileExtensions(bool show);
    bool scrollsHeadings() const { return m_scrollsHeadings; }
    void setScrollsHeadings(bool scrolls);
    bool iconBadgeNumberEnabled() const { return m_iconBadgeNumberEnabled; }
    void setIconBadgeNumberEnabled(bool enabled);
    bool allCapsHeadings() const { return m_allCapsHeadings; }
    void setAllCapsHeadings(bool allCaps);
    bool detectLinks() const { return m_detectLinks; }
    void setDetectLinks(bool detect);
    bool textRightToLeft() const { return m_textRightToLeft; }
    void setTextRightToLeft(bool rightToLeft);
    bool textExpanderEnabled() const { return m_textExpanderEnabled; }
    void setTextExpanderEnabled(bool enabled);
    qint64 sortBy() const { return m_sortBy; }
    void setSortBy(qint64 sortBy);
    qint64 sortFolders() const { return m_sortFolders; }
    void setSortFolders(qint64 sortFolders);
    qint64 autocorrectionType() const { return m_autocorrectionType; }
    void setAutocorrectionType(qint64 type);
    // The cached flag, and only while nothing is presented over the controller.
    bool tintCursor() const;
    void setTintCursor(bool tint);

    // The stored status-bar switch (true: shown). setShowStatusBar() stores and applies it;
    // applying the same value again changes nothing.
    bool showStatusBar() const { return m_showStatusBar; }
    void setShowStatusBar(bool show);
    bool statusBarHidden() const override { return !m_showStatusBar; }

    int keyboardAppearance() const;
    QColor highlightColor() const;

    QFont font() const override;
    void setFont(const QFont &font);
    double lineHeightMultiple() const;
    double leading() const override;
    double unadjustedLeading() const;

    // ViewSettings: the rest of what the views read.
    bool isDarkAppearance() const override;
    double spaceMarginMultiple() const override;
    bool draggableScroller() const override;
    bool readingTimeEnabled() const override;
    bool documentFocusMode() const override;
    void setDocumentFocusMode(bool on) override;
    QString documentKind(const QWidget *view) const override;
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
    double secondaryBrightness() const { return m_secondaryBrightness; }

    QString displayNameForPath(const QString &path, bool isDirectory) const;

    bool isFaceIDSupported() const;
    bool isTouchIDSupported() const;

    static QString defaultTextFileTypeA();
    static void setDefaultTextFileTypeA(const QString &extension);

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
    // Reads the switches the controller caches from the defaults.
    void loadCachedSwitches();
    // A stored setting changed, here or in another window: the caches follow the defaults.
    void settingChanged(const QString &key);
    void postChange(const QString &notification);
    void writeBool(const QString &key, bool value);
    QColor cachedColor(std::optional<QColor> &cache, const QString &key,
                       const QColor &fallback) const;
    QColor blended(QHash<float, QColor> &cache, const QColor &base, const QColor &top,
                   double percent) const;
    bool fillsScreen() const;
    void createItem(bool folder);
    // Remembers the folder this window shows as the open folder, where new items go.
    void rememberShownFolder();
    void queueSync(const QString &folder, bool animated);
    static PathServices *pathServices();

    // Settings (the caches fill on first use)
    mutable std::optional<QFont> m_font;
    mutable std::optional<QColor> m_inkColor, m_darkInkColor, m_paperColor, m_darkPaperColor,
        m_linedPaperColor, m_darkLinedPaperColor, m_cursorTintColor, m_darkCursorTintColor;
    bool m_tintCursor = false;
    bool m_showFileExtensions = false;
    bool m_scrollsHeadings = true;
    bool m_allCapsHeadings = true;
    bool m_detectLinks = false;
    bool m_showStatusBar = false;
    bool m_textExpanderEnabled = false;
    bool m_iconBadgeNumberEnabled = false;
    qint64 m_autocorrectionType = 0;
    qint64 m_sortBy = 0;
    qint64 m_sortFolders = 0;
    mutable QHash<float, QColor> m_inkByPercent, m_darkInkByPercent, m_cursorTintByPercent,
        m_darkCursorTintByPercent;
    mutable double m_lineHeightMultiple = 0;
    double m_secondaryBrightness = 1;
    bool m_textRightToLeft = false;

    // Navigation
    QPointer<BrowserViewController> m_primaryBrowser;
    QPointer<BrowserViewController> m_secondaryBrowser;
    bool m_disableOpenItems = false;
    KeyboardState m_keyboard;
};

} // namespace shell
