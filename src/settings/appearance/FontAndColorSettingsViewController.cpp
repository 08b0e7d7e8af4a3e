#include "settings/appearance/FontAndColorSettingsViewController.h"

#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "settings/appearance/ColorRowHandlers.h"
#include "settings/appearance/DarkModeSettingsViewController.h"
#include "settings/appearance/MyFCNavigationController.h"
#include "settings/appearance/NormalModeSettingsViewController.h"
#include "settings/kit/IFColorCellController.h"
#include "settings/kit/IFLinkCellController.h"
#include "settings/kit/IFPreferencesModel.h"
#include "settings/kit/IFSliderCellController.h"
#include "settings/kit/IFSwitchCellController.h"
#include "settings/kit/IFUpDownCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/DocumentBrowserScreen.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/drawing/FontNames.h"

#include <QLocale>

#include <cmath>

using ColorRowHandlers::PreviewPart;

namespace {

const QString OpenFCSettingsActivityType = QStringLiteral("com.zt.Corvane.openFCSettings");

platform::UserDefaults &defaults() {
    return platform::UserDefaults::standard();
}

// The stored font as the "Font" row shows it: by the family's name as the user knows it; a font
// this computer does not have says so, since the editor then writes in the system font.
QString fontChoice(const QString &storedName) {
    if (storedName.isEmpty() || FontNames::fontWithName(storedName, 0))
        return FontNames::displayName(storedName);
    return FontAndColorSettingsViewController::tr("%1 (not installed)").arg(storedName);
}

QString plainNumber(double value) {
    return QLocale().toString(value, 'g', 12);
}

// As a decimal number formatter writes it: the locale's grouping and at most three decimals,
// without trailing zeros ("10.3" for the 10.3 the stepper stored in single precision).
QString decimalNumber(double value) {
    const double thousandths = std::round(value * 1000) / 1000;
    return QLocale().toString(thousandths, 'f', QLocale::FloatingPointShortest);
}

QColor rootColor(QColor (shell::ApplicationViewController::*getter)() const) {
    const shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    return root ? (root->*getter)() : QColor();
}

} // namespace

FontAndColorSettingsViewController::FontAndColorSettingsViewController(QObject *parent)
    : IFGenericTableViewController(parent) {}

MyFCNavigationController *
FontAndColorSettingsViewController::viewControllerForDisplayingFCSettings() {
    auto *navigation = new MyFCNavigationController();
    navigation->setEscapePressesRightButton(true);
    auto *screen = new FontAndColorSettingsViewController();
    screen->setModel(std::make_shared<IFPreferencesModel>());
    navigation->pushViewController(screen, false);
    return navigation;
}

void FontAndColorSettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
    setUserActivity(platform::UserActivity::offered(
        OpenFCSettingsActivityType, QStringLiteral("Kelvora Font Settings"),
        {{QStringLiteral("fontKey"), QStringLiteral("fontValue")}}));
}

QList<IFCellController *> FontAndColorSettingsViewController::fontRows() {
    using Self = FontAndColorSettingsViewController;
    auto *families = new settings::FontFamilyListController();
    families->setDelegate(this);
    if (const shell::ApplicationViewController *root = SettingsEnvironment::rootController())
        families->setSelectedFont(root->font());
    auto *font = new IFLinkCellController(tr("Font"), families, model());
    font->setChoice(fontChoice(model()->objectForKey(shell::FontNameDefaultsKey).toString()));
    m_linkCell = font;

    auto upDown = [this](const QString &label, double step, double min, double max,
                         UpDownControl::ValueFormatter formatter, const QString &units,
                         const QString &key) {
        auto *row = new IFUpDownCellController(label, step, min, max, std::move(formatter), units,
                                               key, model());
        row->setUpdateTarget(this);
        row->setUpdateAction(&Self::refreshViewFromDefaults);
        return row;
    };
    return {font,
            upDown(tr("Font Size"), 1, 8, 40, plainNumber, tr("pt"), shell::FontSizeDefaultsKey),
            upDown(tr("Line Spacing"), 1, 1, 50, decimalNumber, QString(),
                   shell::LineHeightMultipleDefaultsKey),
            upDown(tr("Margin"), 2, 4, 200, decimalNumber, QString(),
                   shell::SpaceMarginMultipleDefaultsKey)};
}

void FontAndColorSettingsViewController::constructTableGroups() {
    using Self = FontAndColorSettingsViewController;
    auto colorRow = [this](const QString &label, const QString &key, IFAction action) {
        auto *row = new IFColorCellController(label, key, model());
        row->setUpdateTarget(this);
        row->setUpdateAction(std::move(action));
        return row;
    };
    auto *tint = new IFSliderCellController(tr("Interface Tint"), 0.5, 3.0,
                                            shell::SecondaryBrightnessDefaultsKey, model());
    tint->setUpdateTarget(this);
    tint->setUpdateAction(&Self::secondaryBrightnessChanged);
    auto *tintBrowser = new IFSwitchCellController(tr("Tint Document Browser"),
                                                   shell::TintDocumentBrowserDefaultsKey, model());
    auto *blockCursor =
        new IFSwitchCellController(tr("Block Cursor"), shell::BlockCursorEnabled, model());

    const QList<IFCellController *> first = fontRows();
    tableHeaders.reset();
    if (!platform::Device::hasDarkAppearance()) {
        QList<IFCellController *> colors{
            colorRow(tr("Text Color"), shell::InkColorDefaultsKey, &Self::textColorChangedHex),
            colorRow(tr("Background Color"), shell::PaperColorDefaultsKey,
                     &Self::backgroundColorChangedHex)};
        if (defaults().boolForKey(shell::EnableLinedPaperKey))
            colors.append(colorRow(tr("Line Color"), shell::LinedPaperColorDefaultsKey,
                                   &Self::linedColorChangedHex));
        colors.append(colorRow(tr("Tint Color"), shell::CursorTintColorDefaultsKey,
                               &Self::cursorColorChangedHex));
        tableGroups = {first, colors, {tint, tintBrowser, blockCursor}};
        tableFooters =
            QStringList{QString(), tr("Tint Color = Cursor, Text Selection Color"), QString()};
        return;
    }
    const bool followsDarkMode = defaults().boolForKey(shell::SystemDarkModeOption);
    QList<IFCellController *> dark;
    if (followsDarkMode)
        dark.append(new IFLinkCellController(tr("Dark Mode Colors"),
                                             new DarkModeSettingsViewController(), model()));
    QList<IFCellController *> light{new IFLinkCellController(
        tr("Normal/ Light Mode Colors"), new NormalModeSettingsViewController(), model())};
    tintBrowser->setUpdateTarget(this);
    tintBrowser->setUpdateAction(&Self::tintCursorChangedDB);
    tableGroups = {first, dark, light, {tint, tintBrowser, blockCursor}};
    tableFooters =
        QStringList{QString(), followsDarkMode ? tr("Colors for System Dark Mode") : QString(),
                    tr("Colors for Normal/ Light Mode"), QString()};
}

void FontAndColorSettingsViewController::refreshViewFromDefaults(QObject *sender) {
    Q_UNUSED(sender);
    setClearDefaultsCaches(true);
}

void FontAndColorSettingsViewController::secondaryBrightnessChanged(QObject *sender) {
    Q_UNUSED(sender);
    setClearDefaultsCaches(true);
}

void FontAndColorSettingsViewController::textColorChangedHex(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Text, []() {
        return rootColor(&shell::ApplicationViewController::paperColor);
    });
}

void FontAndColorSettingsViewController::backgroundColorChangedHex(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background, []() {
        return rootColor(&shell::ApplicationViewController::inkColor);
    });
}

void FontAndColorSettingsViewController::linedColorChangedHex(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background, []() {
        return rootColor(&shell::ApplicationViewController::inkColor);
    });
}

void FontAndColorSettingsViewController::cursorColorChangedHex(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background, []() {
        return rootColor(&shell::ApplicationViewController::inkColor);
    });
}

void FontAndColorSettingsViewController::tintCursorChangedDB(QObject *sender) {
    Q_UNUSED(sender);
    // The document browser of this screen's own window takes the new tint at once.
    shell::WindowHost *host = shell::WindowHost::of(isViewLoaded() ? view() : nullptr);
    if (shell::DocumentBrowserScreen *browser =
            host ? host->documentBrowserViewController() : nullptr)
        browser->updateTintColor();
}

void FontAndColorSettingsViewController::fontFamilyListController(
    settings::FontFamilyListController *list, const std::optional<QFont> &font) {
    Q_UNUSED(list);
    const QString name = font ? FontNames::fontName(*font) : QString();
    model()->setObject(font ? QVariant(name) : QVariant(), shell::FontNameDefaultsKey);
    if (m_linkCell)
        m_linkCell->setChoice(fontChoice(name));
    refreshViewFromDefaults(nullptr);
}
