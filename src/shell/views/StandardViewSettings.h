#pragma once

#include "shell/views/ViewSettings.h"

#include <QHash>
#include <optional>

namespace shell {

// ViewSettings over plain values, starting from the registered settings of the application
// (black ink on white paper, green ink on near-black paper in the dark, a margin multiple of 50
// on a pad and 10 on a phone). The device facts come from the view's window unless set.
class StandardViewSettings : public ViewSettings {
public:
    StandardViewSettings();

    double leading() const override;
    QFont font() const override { return m_font; }
    QColor inkColor() const override { return m_ink; }
    QColor darkInkColor() const override { return m_darkInk; }
    QColor paperColor() const override { return m_paper; }
    QColor darkPaperColor() const override { return m_darkPaper; }
    QColor inkColorByPercent(double percent) const override;
    QColor darkInkColorByPercent(double percent) const override;
    bool isDarkAppearance() const override { return m_dark; }
    double spaceMarginMultiple() const override;
    bool draggableScroller() const override { return m_draggableScroller; }
    bool readingTimeEnabled() const override { return m_readingTime; }
    bool liveWordCountEnabled() const override { return m_liveWordCount; }
    bool documentFocusMode() const override { return m_focusMode; }
    void setDocumentFocusMode(bool on) override { m_focusMode = on; }
    WindowHost::DocumentKind documentKind(const QWidget *) const override { return m_documentKind; }
    DeviceTraits deviceTraits(const QWidget *view) const override;
    KeyboardState &keyboardState() override { return m_keyboard; }
    void hideKeyboard() override;

    void setFont(const QFont &font) { m_font = font; }
    void setLeading(std::optional<double> leading) { m_leading = leading; }
    void setColors(const QColor &ink, const QColor &paper, const QColor &darkInk,
                   const QColor &darkPaper);
    void setDarkAppearance(bool dark) { m_dark = dark; }
    void setSecondaryBrightness(double brightness);
    void setSpaceMarginMultiple(std::optional<double> margin) { m_margin = margin; }
    void setDraggableScroller(bool on) { m_draggableScroller = on; }
    void setReadingTimeEnabled(bool on) { m_readingTime = on; }
    void setLiveWordCountEnabled(bool on) { m_liveWordCount = on; }
    void setDocumentKind(WindowHost::DocumentKind kind) { m_documentKind = kind; }
    void setDeviceTraits(std::optional<DeviceTraits> traits) { m_traits = traits; }

    // The blend of base towards top by brightness x percent, clamped to [0, 1].
    static QColor blend(const QColor &base, const QColor &top, double fraction);

private:
    QColor cachedBlend(QHash<float, QColor> &cache, const QColor &base, const QColor &top,
                       double percent) const;

    QFont m_font;
    std::optional<double> m_leading;
    QColor m_ink{0, 0, 0};
    QColor m_darkInk{0, 255, 0};
    QColor m_paper{255, 255, 255};
    QColor m_darkPaper{24, 25, 26};
    bool m_dark = false;
    double m_secondaryBrightness = 1.0;
    std::optional<double> m_margin;
    bool m_draggableScroller = true;
    bool m_readingTime = false;
    bool m_liveWordCount = false;
    bool m_focusMode = false;
    WindowHost::DocumentKind m_documentKind = WindowHost::DocumentKind::Local;
    std::optional<DeviceTraits> m_traits;
    KeyboardState m_keyboard;
    mutable QHash<float, QColor> m_inkBlends;
    mutable QHash<float, QColor> m_darkInkBlends;
};

} // namespace shell
