#include "settings/AdvancedSettingsViewController.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/Switch.h"
#include "settings/MyADNavigationController.h"
#include "settings/SettingsServices.h"
#include "settings/kit/IFChoiceCellController.h"
#include "settings/kit/IFLinkCellController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFSwitchCellController.h"
#include "settings/kit/IFTextCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "store/PathController.h"

#include <QLineEdit>
#include <QPointer>

namespace {

const QString OpenADSettingsActivityType = QStringLiteral("com.zt.Corvane.openADSettings");

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

bool switchState(QObject *sender) {
    auto *control = qobject_cast<platform::Switch *>(sender);
    return control && control->isOn();
}

} // namespace

AdvancedSettingsViewController::AdvancedSettingsViewController(QObject *parent)
    : IFGenericTableViewController(parent) {}

MyADNavigationController *AdvancedSettingsViewController::viewControllerForDisplayingADSettings() {
    auto *navigation = new MyADNavigationController();
    navigation->setEscapePressesRightButton(true);
    auto *screen = new AdvancedSettingsViewController();
    screen->setModel(std::make_shared<IFPreferencesModel>());
    navigation->pushViewController(screen, false);
    return navigation;
}

bool AdvancedSettingsViewController::isUsableFileExtension(const QString &extension) {
    if (extension.isEmpty() || extension.size() > 16)
        return false;
    for (const QChar c : extension) {
        if (!c.isLetterOrNumber())
            return false;
    }
    return true;
}

void AdvancedSettingsViewController::viewWillAppear(bool animated) {
    // Before the rows are drawn, so that the switch shows the lock as it is: on whenever a
    // passcode is stored, whatever the settings file says.
    const SettingsServices &services = SettingsServices::shared();
    defaults().setBool(shell::PasscodeEnableDefaultsKey,
                       services.hasPasscode && services.hasPasscode());
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
    setUserActivity(platform::UserActivity::offered(
        OpenADSettingsActivityType, QStringLiteral("Kelvora Advanced Settings"),
        {{QStringLiteral("advancedKey"), QStringLiteral("advancedValue")}}));
}

bool AdvancedSettingsViewController::windowFillsScreenOnPad() const {
    platform::Window *window = screenWindow();
    return platform::Device::isPad() && window && window->fillsScreen();
}

QList<IFCellController *> AdvancedSettingsViewController::lockRows() {
    const bool biometrics = platform::Device::biometrics() != platform::Device::Biometrics::None;
    shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    const SettingsServices &services = SettingsServices::shared();
    if (biometrics && root && services.makeTouchIDSettings) {
        const QString label = root->isFaceIDSupported()    ? tr("Passcode & Face ID")
                              : root->isTouchIDSupported() ? tr("Passcode & Touch ID")
                                                           : QString();
        if (!label.isEmpty()) {
            if (platform::ViewController *screen = services.makeTouchIDSettings())
                return {new IFLinkCellController(label, screen, model())};
        }
    }
    auto *passcode =
        new IFSwitchCellController(tr("Passcode"), shell::PasscodeEnableDefaultsKey, model());
    passcode->setUpdateTarget(this);
    passcode->setUpdateAction(&AdvancedSettingsViewController::passcodeCellChanged);
    auto *timeout = new IFChoiceCellController(
        tr("Passcode Timeout"),
        {tr("Immediately"), tr("1 minute"), tr("5 minutes"), tr("15 minutes")}, std::nullopt,
        shell::PasscodeTimeoutDefaultsKey, model());
    return {passcode, timeout};
}

void AdvancedSettingsViewController::constructTableGroups() {
    using Self = AdvancedSettingsViewController;
    auto choice = [this](const QString &label, const QStringList &choices, bool withValues,
                         const QString &key, IFAction handler) {
        std::optional<QVariantList> values;
        if (withValues) {
            values = QVariantList();
            for (int i = 0; i < choices.size(); ++i)
                values->append(qint64(i));
        }
        auto *row = new IFChoiceCellController(label, choices, values, key, model());
        if (handler.isSet()) {
            row->setUpdateTarget(this);
            row->setUpdateAction(std::move(handler));
        }
        return row;
    };
    auto toggle = [this](const QString &label, const QString &key, IFAction handler = {}) {
        auto *row = new IFSwitchCellController(label, key, model());
        if (handler.isSet()) {
            row->setUpdateTarget(this);
            row->setUpdateAction(std::move(handler));
        }
        return row;
    };
    const SettingsServices &services = SettingsServices::shared();

    QList<IFCellController *> sorting{
        choice(tr("Sort By"),
               {tr("Name \u2191"), tr("Name \u2193"), tr("Modified \u2191"), tr("Modified \u2193")},
               false, shell::SortByDefaultsKey, {}),
        choice(tr("Sort Folders"), {tr("To Top \u2191"), tr("To Bottom \u2193"), tr("With Files")},
               false, shell::SortFoldersDefaultsKey, {}),
        choice(tr("Browser Style"), {tr("White"), tr("Light"), tr("Dark")}, true,
               shell::DocumentBrowserStyleDefaultsKey, {}),
    };
    sorting.append(lockRows());

    const bool phone = platform::Device::idiom() == platform::Device::Idiom::Phone;
    QList<IFCellController *> display;
    if (!(phone && platform::Device::hasNotch()))
        display.append(
            toggle(tr("Status Bar"), shell::ShowStatusBarDefaultsKey, &Self::showStatusBarChanged));
    display.append(toggle(tr("Night Mode Status Bar"), shell::NightModeStatusBar));
    display.append(toggle(tr("Typewriter Mode"), shell::EnableTypewriterMode));
    display.append(toggle(tr("Live Word Count"), shell::EnableLiveWordCountMode));
    if (services.makeExtendedKeyboardSettings) {
        if (platform::ViewController *screen = services.makeExtendedKeyboardSettings())
            display.append(new IFLinkCellController(tr("Extended Keyboard"), screen, model()));
    }
    display.append(toggle(tr("Night Mode Keyboard"), shell::DarkNightKeyboard));
    display.append(toggle(tr("Detect Links"), shell::DetectLinksDefaultsKey));
    display.append(toggle(tr("Scroll Headings"), shell::ScrollsHeadingsDefaultsKey));
    if (platform::Device::hasDarkAppearance())
        display.append(toggle(tr("System Dark Mode"), shell::SystemDarkModeOption,
                              &Self::changeUserInterfaceMode));

    QList<IFCellController *> writing{
        toggle(tr("Reading Time"), shell::ReadingTimeEnabled),
        toggle(tr("Lined Paper"), shell::EnableLinedPaperKey),
        toggle(tr("Paragraph Number"), shell::EnableParagraphNumberKey),
        toggle(tr("Synonyms/Antonyms/Rhymes"), shell::EnableSynAntRhysKey),
        toggle(tr("Text Right to Left"), shell::TextRightToLeftDefaultsKey),
        toggle(tr("Draggable Scroller"), shell::DraggableScrollerDefaultsKey),
    };
    if (!windowFillsScreenOnPad())
        writing.append(toggle(tr("Lock Orientation"), shell::LockOrientationDefaultsKey,
                              &Self::lockOrientationChanged));
    writing.append(toggle(tr("ALL-CAPS Headings"), shell::AllCapsHeadingsDefaultsKey));
    writing.append(toggle(tr("Show File Extensions"), shell::ShowFileExtensionsDefaultsKey));
    auto *extension = new IFTextCellController(
        tr("New File Extension"), QString(), shell::TextFileDefaultExtensionDefaultsAKey, model());
    extension->setAutocorrectionType(IFTextCellController::AutocorrectionType::No);
    extension->setAutocapitalizationType(IFTextCellController::AutocapitalizationType::None);
    extension->setUpdateTarget(this);
    extension->setUpdateAction(&Self::defaultFileExtensionFieldUpdated);
    writing.append(extension);

    QList<IFCellController *> debug;
    if (services.makeDebugSettings) {
        if (platform::ViewController *screen = services.makeDebugSettings())
            debug.append(new IFLinkCellController(tr("Debug"), screen, model()));
    }

    tableGroups = {sorting, display, writing};
    if (!debug.isEmpty())
        tableGroups.append(debug);
    tableHeaders = QStringList(tableGroups.size(), QString());
    tableFooters = QStringList(tableGroups.size(), QString());
}

void AdvancedSettingsViewController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::Application *application = platform::Application::shared()) {
        const bool night = defaults().boolForKey(shell::NightModeStatusBar);
        application->setStatusBarStyle(night ? preferredStatusBarStyle() : 0);
    }
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

void AdvancedSettingsViewController::showStatusBarChanged(QObject *sender) {
    Q_UNUSED(sender);
    // The row has stored the switch, which every window follows; the settings' own bar is laid
    // out again for the status bar's new room.
    if (windowFillsScreenOnPad())
        return;
    if (platform::NavigationController *navigation = navigationController()) {
        const bool hidden = navigation->isNavigationBarHidden();
        navigation->setNavigationBarHidden(!hidden, false);
        navigation->setNavigationBarHidden(hidden, false);
    }
}

void AdvancedSettingsViewController::changeUserInterfaceMode(QObject *sender) {
    CurrentAppearance::setAppearance(switchState(sender) ? platform::Device::systemAppearance()
                                                         : platform::Device::Appearance::Light);
}

void AdvancedSettingsViewController::lockOrientationChanged(QObject *sender) {
    Q_UNUSED(sender);
    setClearDefaultsCaches(true);
    platform::Application *application = platform::Application::shared();
    if (application)
        defaults().setInteger(shell::LockedOrientationDefaultsKey,
                              int(application->statusBarOrientation()));
    shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    if (platform::Window *window = root ? root->window() : nullptr) {
        window->updateGeometry();
        for (QWidget *child : window->findChildren<QWidget *>())
            child->updateGeometry();
        window->update();
    }
}

void AdvancedSettingsViewController::passcodeCellChanged(QObject *sender) {
    Q_UNUSED(sender);
    const SettingsServices &services = SettingsServices::shared();
    // The row has stored the new state.
    const bool turnedOn = defaults().boolForKey(shell::PasscodeEnableDefaultsKey);
    if (services.hasPasscode && services.hasPasscode()) {
        // A stored passcode is cleared or replaced only by whoever types it: until then the
        // switch stays as it was.
        defaults().setBool(shell::PasscodeEnableDefaultsKey, !turnedOn);
        askForPasscodeThenSwitch(turnedOn);
    } else if (turnedOn) {
        pushNewPasscodeScreen();
    }
    updateAndReload();
}

void AdvancedSettingsViewController::askForPasscodeThenSwitch(bool on) {
    const SettingsServices &services = SettingsServices::shared();
    platform::NavigationController *navigation = navigationController();
    if (!navigation || !services.makePasscodeCheckViewController)
        return;
    QPointer<AdvancedSettingsViewController> self(this);
    platform::ViewController *check = services.makePasscodeCheckViewController([self, on]() {
        if (!self)
            return;
        const SettingsServices &services = SettingsServices::shared();
        if (services.clearPasscode)
            services.clearPasscode();
        defaults().setBool(shell::PasscodeEnableDefaultsKey, on);
        if (on)
            self->pushNewPasscodeScreen();
        self->updateAndReload();
    });
    if (check)
        navigation->pushViewController(check, true);
}

void AdvancedSettingsViewController::pushNewPasscodeScreen() {
    const SettingsServices &services = SettingsServices::shared();
    platform::NavigationController *navigation = navigationController();
    platform::ViewController *passcode =
        services.makeNewPasscodeViewController ? services.makeNewPasscodeViewController() : nullptr;
    if (navigation && passcode)
        navigation->pushViewController(passcode, true);
}

void AdvancedSettingsViewController::defaultFileExtensionFieldUpdated(QObject *sender) {
    auto *field = qobject_cast<QLineEdit *>(sender);
    if (!field)
        return;
    const QString extension = field->text();
    // Only a name that can end a file name: a slash or a dot would put new files elsewhere.
    const bool usable = isUsableFileExtension(extension);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, usable ? SettingsEnvironment::valueColor() : QColor(Qt::red));
    field->setPalette(palette);
    // The row has stored what was typed; an unusable name gives way to the last usable one, which
    // the path controller keeps under its own key.
    if (!usable) {
        defaults().setString(shell::TextFileDefaultExtensionDefaultsAKey,
                             PathController::defaultTextFileType());
        return;
    }
    PathController::setDefaultTextFileType(extension);
}
