#include "shell/ApplicationViewController.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/BrowserViewController.h"
#include "shell/LiveSettings.h"
#include "shell/SettingsDefaults.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/support/FileManagerAdditions.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/ViewAdditions.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace shell {

namespace {

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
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

    // Every window shows the settings as they are stored, whichever window changed them.
    LiveSettings &live = LiveSettings::shared();
    connect(&live, &LiveSettings::settingChanged, this, &ApplicationViewController::settingChanged);
    connect(&live, &LiveSettings::appearanceRefreshed, this, [this] {
        if (isViewLoaded() && !platform::Window::windowOf(view()))
            ViewAdditions::refreshSelfAndSubviewsFromDefaults(view());
    });
}

ApplicationViewController::~ApplicationViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The panes' views live in the root view; take the panes down while it still exists.
    delete m_primaryBrowser.data();
    delete m_secondaryBrowser.data();
}

void ApplicationViewController::settingChanged(const QString &key) {
    if (key == ShowStatusBarDefaultsKey)
        layOutView();
    else if (key == EnableLiveWordCountMode && isViewLoaded())
        applicationView()->liveWordCountSwitched();
}

void ApplicationViewController::layOutView() {
    if (!isViewLoaded())
        return;
    view()->updateGeometry();
    if (view()->layout())
        view()->layout()->activate();
}

bool ApplicationViewController::showFileExtensions() const {
    return defaults().boolForKey(ShowFileExtensionsDefaultsKey);
}
bool ApplicationViewController::scrollsHeadings() const {
    return defaults().boolForKey(ScrollsHeadingsDefaultsKey);
}
bool ApplicationViewController::iconBadgeNumberEnabled() const {
    return defaults().boolForKey(ShowIconBadgeNumberDefaultsKey);
}
bool ApplicationViewController::allCapsHeadings() const {
    return defaults().boolForKey(AllCapsHeadingsDefaultsKey);
}
bool ApplicationViewController::detectLinks() const {
    return defaults().boolForKey(DetectLinksDefaultsKey);
}
bool ApplicationViewController::textRightToLeft() const {
    return defaults().boolForKey(TextRightToLeftDefaultsKey);
}
bool ApplicationViewController::textExpanderEnabled() const {
    return defaults().boolForKey(TextExpanderEnabledDefaultsKey);
}
qint64 ApplicationViewController::sortBy() const {
    return defaults().integerForKey(SortByDefaultsKey);
}
qint64 ApplicationViewController::sortFolders() const {
    return defaults().integerForKey(SortFoldersDefaultsKey);
}
qint64 ApplicationViewController::autocorrectionType() const {
    return defaults().integerForKey(AutocorrectionTypeDefaultsKey);
}

bool ApplicationViewController::tintCursor() const {
    return defaults().boolForKey(TintCursorDefaultsKey) && !presentedViewController();
}

bool ApplicationViewController::showStatusBar() const {
    return defaults().boolForKey(ShowStatusBarDefaultsKey);
}

void ApplicationViewController::applyStatusBar() {
    if (platform::Application *application = platform::Application::shared())
        application->setStatusBarHidden(!showStatusBar());
    layOutView();
}

int ApplicationViewController::keyboardAppearance() const {
    return defaults().boolForKey(DarkNightKeyboard) ? 1 : 0;
}

QColor ApplicationViewController::highlightColor() const {
    return QColor(255, 59, 48);
}

QFont ApplicationViewController::font() const {
    return LiveSettings::shared().font();
}

double ApplicationViewController::lineHeightMultiple() const {
    return LiveSettings::shared().lineHeightMultiple();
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

QColor ApplicationViewController::inkColor() const {
    return LiveSettings::shared().color(InkColorDefaultsKey);
}
QColor ApplicationViewController::darkInkColor() const {
    return LiveSettings::shared().color(DarkInkColorDefaultsKey);
}
QColor ApplicationViewController::paperColor() const {
    return LiveSettings::shared().color(PaperColorDefaultsKey);
}
QColor ApplicationViewController::darkPaperColor() const {
    return LiveSettings::shared().color(DarkPaperColorDefaultsKey);
}
QColor ApplicationViewController::linedPaperColor() const {
    return LiveSettings::shared().color(LinedPaperColorDefaultsKey);
}
QColor ApplicationViewController::darkLinedPaperColor() const {
    return LiveSettings::shared().color(DarkLinedPaperColorDefaultsKey);
}
QColor ApplicationViewController::cursorTintColor() const {
    return LiveSettings::shared().color(CursorTintColorDefaultsKey);
}
QColor ApplicationViewController::darkCursorTintColor() const {
    return LiveSettings::shared().color(DarkCursorTintColorDefaultsKey);
}

QColor ApplicationViewController::inkColorByPercent(double percent) const {
    return LiveSettings::shared().blended(LiveSettings::Blend::Ink, percent);
}
QColor ApplicationViewController::darkInkColorByPercent(double percent) const {
    return LiveSettings::shared().blended(LiveSettings::Blend::DarkInk, percent);
}
QColor ApplicationViewController::cursorTintColorByPercent(double percent) const {
    return LiveSettings::shared().blended(LiveSettings::Blend::CursorTint, percent);
}
QColor ApplicationViewController::darkCursorTintColorByPercent(double percent) const {
    return LiveSettings::shared().blended(LiveSettings::Blend::DarkCursorTint, percent);
}
double ApplicationViewController::secondaryBrightness() const {
    return LiveSettings::shared().secondaryBrightness();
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

bool ApplicationViewController::liveWordCountEnabled() const {
    return defaults().boolForKey(EnableLiveWordCountMode);
}

bool ApplicationViewController::documentFocusMode() const {
    return defaults().boolForKey(DocumentFocusModeDefaultsKey);
}

void ApplicationViewController::setDocumentFocusMode(bool on) {
    defaults().setBool(DocumentFocusModeDefaultsKey, on);
}

WindowHost::DocumentKind ApplicationViewController::documentKind(const QWidget *view) const {
    return WindowHost::documentKindSeenFrom(view);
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
    if (!isDirectory && !showFileExtensions()) {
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
    registerDefaults();
    return defaults().stringForKey(TextFileDefaultExtensionDefaultsAKey);
}

void ApplicationViewController::clearDefaultsCaches(bool reTheme) {
    LiveSettings &live = LiveSettings::shared();
    live.clearCaches();
    if (reTheme)
        live.reThemeEveryWindow();
}

} // namespace shell
