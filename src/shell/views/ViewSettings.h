#pragma once

#include "shell/WindowHost.h"
#include "shell/views/DeviceTraits.h"

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace shell {

// The state the root view publishes for the views that lay themselves out around the keyboard
// and for the rows that look at the focus-mode animation.
struct KeyboardState {
    double keyboardHeight = 0;
    bool isHardwareKeyboard = false;
    bool isClosingKeyboard = false;
    bool animatingKeyboardOrDocumentFocusMode = false;
};

// What the views read from the root controller: the live settings, the device and window facts,
// the document kind, and the keyboard state they share. The root controller implements it;
// StandardViewSettings is a self-contained implementation over plain values.
class ViewSettings {
public:
    virtual ~ViewSettings() = default;

    // Line step of bars and rows, in points.
    virtual double leading() const = 0;
    virtual QFont font() const = 0;

    virtual QColor inkColor() const = 0;
    virtual QColor darkInkColor() const = 0;
    virtual QColor paperColor() const = 0;
    virtual QColor darkPaperColor() const = 0;
    virtual QColor inkColorByPercent(double percent) const = 0;
    virtual QColor darkInkColorByPercent(double percent) const = 0;
    // Whether the dark palette is in use now.
    virtual bool isDarkAppearance() const = 0;

    virtual double spaceMarginMultiple() const = 0;
    virtual bool draggableScroller() const = 0;
    virtual bool readingTimeEnabled() const = 0;
    // The live word count is on: the root view keeps its place in the corner.
    virtual bool liveWordCountEnabled() const = 0;

    // The stored document focus mode.
    virtual bool documentFocusMode() const = 0;
    virtual void setDocumentFocusMode(bool on) = 0;

    // Height of the status bar and whether it is hidden; a desktop window has none.
    virtual double statusBarHeight() const { return 0; }
    virtual bool statusBarHidden() const { return true; }

    // The kind of document the window of view shows.
    virtual WindowHost::DocumentKind documentKind(const QWidget *view) const = 0;
    virtual DeviceTraits deviceTraits(const QWidget *view) const = 0;

    virtual KeyboardState &keyboardState() = 0;

    // Takes the keyboard away from whatever text view or field holds it.
    virtual void hideKeyboard() = 0;

    // Convenience: pick the colour of the current appearance.
    QColor pair(const QColor &light, const QColor &dark) const {
        return isDarkAppearance() ? dark : light;
    }
    QColor ink() const { return pair(inkColor(), darkInkColor()); }
    QColor paper() const { return pair(paperColor(), darkPaperColor()); }
    QColor inkByPercent(double percent) const {
        return pair(inkColorByPercent(percent), darkInkColorByPercent(percent));
    }
    bool isNewCloud(const QWidget *view) const {
        return documentKind(view) == WindowHost::DocumentKind::Outside;
    }
    bool isLocalDocument(const QWidget *view) const {
        return documentKind(view) == WindowHost::DocumentKind::Local;
    }

    // The settings every view reads: those of the application's root controller once it has
    // installed itself, else a StandardViewSettings with the registered values.
    static ViewSettings &shared();
    // Installs settings (not owned; nullptr goes back to the built-in ones).
    static void install(ViewSettings *settings);

    // The settings of the window that shows view: its own root controller, which keeps the
    // window's keyboard state, document kind and layout facts; shared() when the resolver knows
    // none (a view in no window).
    static ViewSettings &of(const QWidget *view);
    using Resolver = ViewSettings *(*)(const QWidget *view);
    static void installResolver(Resolver resolver);
};

} // namespace shell
