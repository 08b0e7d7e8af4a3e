#include "shell/ApplicationViewController.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/BrowserViewController.h"
#include "shell/ColorBlend.h"
#include "shell/DocumentKind.h"
#include "shell/LiveSettings.h"
#include "shell/SettingsDefaults.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/drawing/FontNames.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/ViewAdditions.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace shell {

namespace {

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

// Sends refreshFromDefaults to view and every view below it, as they are at the call.
void refreshSelfAndSubviews(QWidget *view) {
    QList<QPointer<QWidget>> views{view};
    for (QWidget *child : view->findChildren<QWidget *>())
        views.append(child);
    for (const QPointer<QWidget> &each : views) {
        if (auto *refreshable = dynamic_cast<Refreshable *>(each.data()))
            refreshable->refreshFromDefaults();
    }
}

QString &cachedDefaultExtension() {
    static QString extension;
    return extension;
}

// The defaults file changes with the sandbox (each test has its own), so registration is done
// once per defaults file.
QString &registeredFile() {
    static QString file;
    return file;
}

} // namespace

void ApplicationViewController::registerDefaults() {
    platform::UserDefaults &store = defaults();
    if (registeredFile() == store.filePath())
        return;
    registeredFile() = store.filePath();
    store.registerDefaults(
        SettingsDefaults::registeredDefaults(SettingsDefaults::currentDeviceFacts()));
}

ApplicationViewController::ApplicationViewController(QObject *parent)
    : platform::ViewController(parent) {
    registerDefaults();
    m_primaryBrowser = new BrowserViewController(this);
    m_secondaryBrowser = new BrowserViewController(this);

    loadCachedSwitches();
    // Every window shows the settings as they are stored, whichever window changed them.
    LiveSettings &live = LiveSettings::shared();
    connect(&live, &LiveSettings::settingChanged, this, &ApplicationViewController::settingChanged);
    connect(&live, &LiveSettings::appearanceRefreshed, this, [this] {
        if (isViewLoaded() && !platform::Window::windowOf(view()))
            refreshSelfAndSubviews(view());
    });
}

void ApplicationViewController::loadCachedSwitches() {
    platform::UserDefaults &store = defaults();
    m_tintCursor = store.boolForKey(TintCursorDefaultsKey);
    m_showFileExtensions = store.boolForKey(ShowFileExtensionsDefaultsKey);
    m_scrollsHeadings = store.boolForKey(ScrollsHeadingsDefaultsKey);
    m_allCapsHeadings = store.boolForKey(AllCapsHeadingsDefaultsKey);
    m_detectLinks = store.boolForKey(DetectLinksDefaultsKey);
    m_showStatusBar = store.boolForKey(ShowStatusBarDefaultsKey);
    m_textExpanderEnabled = store.boolForKey(TextExpanderEnabledDefaultsKey);
    m_iconBadgeNumberEnabled = store.boolForKey(ShowIconBadgeNumberDefaultsKey);
    m_autocorrectionType = store.integerForKey(AutocorrectionTypeDefaultsKey);
    m_sortBy = store.integerForKey(SortByDefaultsKey);
    m_sortFolders = store.integerForKey(SortFoldersDefaultsKey);
    m_secondaryBrightness = double(float(store.doubleForKey(SecondaryBrightnessDefaultsKey)));
    m_textRightToLeft = store.boolForKey(TextRightToLeftDefaultsKey);
}

void ApplicationViewController::settingChanged(const QString &key) {
    const bool statusBarWasShown = m_showStatusBar;
    loadCachedSwitches();
    if (LiveSettings::isAppearanceKey(key))
        clearDefaultsCaches(false);
    if (m_showStatusBar != statusBarWasShown && isViewLoaded()) {
        view()->updateGeometry();
        if (view()->layout())
            view()->layout()->activate();
    }
}

ApplicationViewController::~ApplicationViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The panes' views live inside the root view; take the panes down while it still exists.
    delete m_primaryBrowser.data();
    delete m_secondaryBrowser.data();
}

void ApplicationViewController::postChange(const QString &notification) {
    platform::NotificationCenter::defaultCenter().post(notification, this);
}

void ApplicationViewController::writeBool(const QString &key, bool value) {
    defaults().setBool(key, value);
}

void ApplicationViewController::setShowFileExtensions(bool show) {
    m_showFileExtensions = show;
    writeBool(ShowFileExtensionsDefaultsKey, show);
    postChange(ShowFileExtensionsChangedNotification);
}

void ApplicationViewController::setScrollsHeadings(bool scrolls) {
    m_scrollsHeadings = scrolls;
    writeBool(ScrollsHeadingsDefaultsKey, scrolls);
    postChange(ScrollsHeadingsChangedNotification);
}

void ApplicationViewController::setIconBadgeNumberEnabled(bool enabled) {
    m_iconBadgeNumberEnabled = enabled;
    writeBool(ShowIconBadgeNumberDefaultsKey, enabled);
    if (!enabled) {
        if (platform::Application *application = platform::Application::shared())
            application->setApplicationIconBadgeNumber(0);
    }
    postChange(ShowIconBadgeNumberChangedNotification);
}

void ApplicationViewController::setAllCapsHeadings(bool allCaps) {
    m_allCapsHeadings = allCaps;
    writeBool(AllCapsHeadingsDefaultsKey, allCaps);
    postChange(AllCapsHeadingsChangedNotification);
}

void ApplicationViewController::setDetectLinks(bool detect) {
    m_detectLinks = detect;
    writeBool(DetectLinksDefaultsKey, detect);
    postChange(DetectLinksChangedNotification);
}

void ApplicationViewController::setTextRightToLeft(bool rightToLeft) {
    m_textRightToLeft = rightToLeft;
    writeBool(TextRightToLeftDefaultsKey, rightToLeft);
    postChange(TextRightToLeftChangedNotification);
}

void ApplicationViewController::setTextExpanderEnabled(bool enabled) {
    m_textExpanderEnabled = enabled;
    writeBool(TextExpanderEnabledDefaultsKey, enabled);
    postChange(TextExpanderEnabledChangedNotification);
}

void ApplicationViewController::setSortBy(qint64 sortBy) {
    m_sortBy = sortBy;
    defaults().setInteger(SortByDefaultsKey, sortBy);
    postChange(SortByChangedNotification);
}

void ApplicationViewController::setSortFolders(qint64 sortFolders) {
    m_sortFolders = sortFolders;
    defaults().setInteger(SortFoldersDefaultsKey, sortFolders);
    postChange(SortFoldersChangedNotification);
}

void ApplicationViewController::setAutocorrectionType(qint64 type) {
    m_autocorrectionType = type;
    defaults().setInteger(AutocorrectionTypeDefaultsKey, type);
    clearDefaultsCaches(true);
}

bool ApplicationViewController::tintCursor() const {
    return m_tintCursor && !presentedViewController();
}

void ApplicationViewController::setTintCursor(bool tint) {
    m_tintCursor = tint;
    writeBool(TintCursorDefaultsKey, tint);
    clearDefaultsCaches(true);
}

void ApplicationViewController::setShowStatusBar(bool show) {
    const auto apply = [this, show]() {
        m_showStatusBar = show;
        writeBool(ShowStatusBarDefaultsKey, show);
        if (platform::Application *application = platform::Application::shared())
            application->setStatusBarHidden(!show);
        if (isViewLoaded()) {
            view()->updateGeometry();
            if (view()->layout())
                view()->layout()->activate();
        }
    };
    apply();
}

int ApplicationViewController::keyboardAppearance() const {
    return defaults().boolForKey(DarkNightKeyboard) ? 1 : 0;
}

QColor ApplicationViewController::highlightColor() const {
    return QColor(255, 59, 48);
}

QFont ApplicationViewController::font() const {
    if (!m_font) {
        const QString name = defaults().stringForKey(FontNameDefaultsKey);
        const double size = double(float(defaults().doubleForKey(FontSizeDefaultsKey)));
        QFont font = FontNames::fontWithName(name, size)
                         .value_or(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        if (size > 0)
            font.setPointSizeF(size);
        m_font = font;
    }
    return *m_font;
}

void ApplicationViewController::setFont(const QFont &font) {
    m_font = font;
}

double ApplicationViewController::lineHeightMultiple() const {
    if (m_lineHeightMultiple == 0)
        m_lineHeightMultiple =
            double(float(defaults().doubleForKey(LineHeightMultipleDefaultsKey)));
    return m_lineHeightMultiple;
}

double ApplicationViewController::leading() const {
    const double height = QFontMetricsF(font()).lineSpacing();
    platform::Application *application = platform::Application::shared();
    const bool landscape = application && (application->statusBarOrientation() ==
                                               platform::Application::Orientation::LandscapeRight ||
                                           application->statusBarOrientation() ==
                                               platform::Application::Orientation::LandscapeLeft);
    const bool fullScreenPad = platform::Device::isPad() && fillsScreen();
    if (lineHeightMultiple() > 1 && landscape && !fullScreenPad)
        return height;
    return height * 1.1;
}

double ApplicationViewController::unadjustedLeading() const {
    return QFontMetricsF(font()).lineSpacing() * 1.1;
}

bool ApplicationViewController::fillsScreen() const {
    return platform::Window::viewFillsScreen(
        isViewLoaded() ? const_cast<ApplicationViewController *>(this)->view() : nullptr);
}

QColor ApplicationViewController::cachedColor(std::optional<QColor> &cache, const QString &key,
                                              const QColor &fallback) const {
    if (!cache) {
        const QColor stored = SettingsDefaults::decodeColor(defaults().object(key));
        cache = stored.isValid() ? stored : fallback;
    }
    return *cache;
}

QColor ApplicationViewController::inkColor() const {
    return cachedColor(m_inkColor, InkColorDefaultsKey, QColor(0, 0, 0));
}
QColor ApplicationViewController::darkInkColor() const {
    return cachedColor(m_darkInkColor, DarkInkColorDefaultsKey, QColor(0, 255, 0));
}
QColor ApplicationViewController::paperColor() const {
    return cachedColor(m_paperColor, PaperColorDefaultsKey, QColor(255, 255, 255));
}
QColor ApplicationViewController::darkPaperColor() const {
    return cachedColor(m_darkPaperColor, DarkPaperColorDefaultsKey, QColor(24, 25, 26));
}
QColor ApplicationViewController::linedPaperColor() const {
    return cachedColor(m_linedPaperColor, LinedPaperColorDefaultsKey, QColor(93, 108, 121));
}
QColor ApplicationViewController::darkLinedPaperColor() const {
    return cachedColor(m_darkLinedPaperColor, DarkLinedPaperColorDefaultsKey, QColor(1, 121, 111));
}
QColor ApplicationViewController::cursorTintColor() const {
    return cachedColor(m_cursorTintColor, CursorTintColorDefaultsKey, QColor(0, 0, 0));
}
QColor ApplicationViewController::darkCursorTintColor() const {
    return cachedColor(m_darkCursorTintColor, DarkCursorTintColorDefaultsKey, QColor(0, 255, 0));
}

QColor ApplicationViewController::blended(QHash<float, QColor> &cache, const QColor &base,
                                          const QColor &top, double percent) const {
    const double fraction = ColorBlend::clampedFraction(m_secondaryBrightness, percent);
    const float key = ColorBlend::cacheKey(fraction);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return found.value();
    const QColor color = ColorBlend::blend(base, top, fraction);
    cache.insert(key, color);
    return color;
}

QColor ApplicationViewController::inkColorByPercent(double percent) const {
    return blended(m_inkByPercent, paperColor(), inkColor(), percent);
}
QColor ApplicationViewController::darkInkColorByPercent(double percent) const {
    return blended(m_darkInkByPercent, darkPaperColor(), darkInkColor(), percent);
}
QColor ApplicationViewController::cursorTintColorByPercent(double percent) const {
    return blended(m_cursorTintByPercent, paperColor(), cursorTintColor(), percent);
}
QColor ApplicationViewController::darkCursorTintColorByPercent(double percent) const {
    return blended(m_darkCursorTintByPercent, darkPaperColor(), darkCursorTintColor(), percent);
}

bool ApplicationViewController::isDarkAppearance() const {
    return CurrentAppearance::isDark();
}

double ApplicationViewController::spaceMarginMultiple() const {
    return double(float(defaults().doubleForKey(SpaceMarginMultipleDefaultsKey)));
}

bool ApplicationViewController::draggableScroller() const {
    return defaults().boolForKey(DraggableScrollerDefaultsKey);
}

bool ApplicationViewController::readingTimeEnabled() const {
    return defaults().boolForKey(ReadingTimeEnabled);
}

bool ApplicationViewController::documentFocusMode() const {
    return defaults().boolForKey(DocumentFocusModeDefaultsKey);
}

void ApplicationViewController::setDocumentFocusMode(bool on) {
    defaults().setBool(DocumentFocusModeDefaultsKey, on);
}

QString ApplicationViewController::documentKind(const QWidget *view) const {
    return DocumentKind::markerSeenFrom(view);
}

DeviceTraits ApplicationViewController::deviceTraits(const QWidget *view) const {
    DeviceTraits traits;
    traits.isPad = platform::Device::isPad();
    traits.notchedPhone = !traits.isPad && platform::Device::hasNotch();
    traits.windowFillsScreen = platform::Window::viewFillsScreen(view);
    const QWidget *window = view ? view->window() : nullptr;
    traits.landscape = !window || window->width() >= window->height();
    return traits;
}

QString ApplicationViewController::displayNameForPath(const QString &path, bool isDirectory) const {
    const QString clean = QDir::cleanPath(path);
    QString name = QFileInfo(clean).fileName();
    if (!isDirectory && !m_showFileExtensions) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            name = name.left(dot);
    }
    const QString inbox = FileManagerAdditions::readOnlyInboxDirectory();
    if (!inbox.isEmpty() && clean == QDir::cleanPath(inbox))
        name = name + QLatin1Char(' ') + tr(" (Read only)");
    return name;
}

bool ApplicationViewController::isFaceIDSupported() const {
    return platform::Device::biometrics() == platform::Device::Biometrics::FaceID;
}

bool ApplicationViewController::isTouchIDSupported() const {
    return platform::Device::biometrics() == platform::Device::Biometrics::TouchID;
}

QString ApplicationViewController::defaultTextFileTypeA() {
    QString &cached = cachedDefaultExtension();
    if (cached.isEmpty()) {
        registerDefaults();
        cached = defaults().stringForKey(TextFileDefaultExtensionDefaultsAKey);
    }
    return cached;
}

void ApplicationViewController::setDefaultTextFileTypeA(const QString &extension) {
    QString &cached = cachedDefaultExtension();
    if (cached == extension)
        return;
    cached = extension;
    defaults().setString(TextFileDefaultExtensionDefaultsAKey, extension);
}

void ApplicationViewController::clearDefaultsCaches(bool reTheme) {
    m_inkByPercent.clear();
    m_darkInkByPercent.clear();
    m_cursorTintByPercent.clear();
    m_darkCursorTintByPercent.clear();
    m_font.reset();
    for (std::optional<QColor> *color :
         {&m_inkColor, &m_darkInkColor, &m_paperColor, &m_darkPaperColor, &m_linedPaperColor,
          &m_darkLinedPaperColor, &m_cursorTintColor, &m_darkCursorTintColor})
        color->reset();
    m_lineHeightMultiple = 0;
    m_tintCursor = defaults().boolForKey(TintCursorDefaultsKey);
    m_secondaryBrightness = double(float(defaults().doubleForKey(SecondaryBrightnessDefaultsKey)));
    if (!reTheme)
        return;
    if (platform::Application *application = platform::Application::shared()) {
        for (platform::Window *window : application->windows())
            refreshSelfAndSubviews(window);
    }
    if (isViewLoaded() && !platform::Window::windowOf(view()))
        refreshSelfAndSubviews(view());
}

} // namespace shell
