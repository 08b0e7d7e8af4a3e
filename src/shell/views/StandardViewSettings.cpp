#include "shell/views/StandardViewSettings.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>

namespace shell {

namespace {

ViewSettings *&installedSettings() {
    static ViewSettings *settings = nullptr;
    return settings;
}

} // namespace

ViewSettings &ViewSettings::shared() {
    if (ViewSettings *settings = installedSettings()) {
        return *settings;
    }
    static StandardViewSettings builtIn;
    return builtIn;
}

void ViewSettings::install(ViewSettings *settings) {
    installedSettings() = settings;
}

namespace {

ViewSettings::Resolver &installedResolver() {
    static ViewSettings::Resolver resolver = nullptr;
    return resolver;
}

} // namespace

ViewSettings &ViewSettings::of(const QWidget *view) {
    if (const Resolver resolver = installedResolver()) {
        if (ViewSettings *settings = resolver(view))
            return *settings;
    }
    return shared();
}

void ViewSettings::installResolver(Resolver resolver) {
    installedResolver() = resolver;
}

StandardViewSettings::StandardViewSettings() {
    m_font = QFont(QStringLiteral("DejaVu Serif"));
    m_font.setPixelSize(20);
}

double StandardViewSettings::leading() const {
    if (m_leading) {
        return *m_leading;
    }
    return QFontMetricsF(m_font).lineSpacing() * 1.1;
}

void StandardViewSettings::setColors(const QColor &ink, const QColor &paper, const QColor &darkInk,
                                     const QColor &darkPaper) {
    m_ink = ink;
    m_paper = paper;
    m_darkInk = darkInk;
    m_darkPaper = darkPaper;
    m_inkBlends.clear();
    m_darkInkBlends.clear();
}

void StandardViewSettings::setSecondaryBrightness(double brightness) {
    m_secondaryBrightness = brightness;
    m_inkBlends.clear();
    m_darkInkBlends.clear();
}

QColor StandardViewSettings::blend(const QColor &base, const QColor &top, double fraction) {
    const double b = std::clamp(fraction, 0.0, 1.0);
    return QColor::fromRgbF(float(base.redF() + b * (top.redF() - base.redF())),
                            float(base.greenF() + b * (top.greenF() - base.greenF())),
                            float(base.blueF() + b * (top.blueF() - base.blueF())), 1.0f);
}

QColor StandardViewSettings::cachedBlend(QHash<float, QColor> &cache, const QColor &base,
                                         const QColor &top, double percent) const {
    const double fraction = std::clamp(m_secondaryBrightness * percent, 0.0, 1.0);
    const float key = float(fraction);
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const QColor colour = blend(base, top, fraction);
    cache.insert(key, colour);
    return colour;
}

QColor StandardViewSettings::inkColorByPercent(double percent) const {
    return cachedBlend(m_inkBlends, m_paper, m_ink, percent);
}

QColor StandardViewSettings::darkInkColorByPercent(double percent) const {
    return cachedBlend(m_darkInkBlends, m_darkPaper, m_darkInk, percent);
}

double StandardViewSettings::spaceMarginMultiple() const {
    if (m_margin) {
        return *m_margin;
    }
    return deviceTraits(nullptr).isPad ? 50 : 10;
}

DeviceTraits StandardViewSettings::deviceTraits(const QWidget *view) const {
    if (m_traits) {
        return *m_traits;
    }
    DeviceTraits traits;
    const QWidget *window = view ? view->window() : nullptr;
    if (window) {
        traits.windowFillsScreen = window->width() >= 768;
        traits.landscape = window->width() >= window->height();
    }
    return traits;
}

void StandardViewSettings::hideKeyboard() {
    if (QWidget *focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
}

} // namespace shell
