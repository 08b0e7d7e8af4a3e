#include "settings/appearance/ColorModeSettingsViewController.h"

#include "platform/UserDefaults.h"
#include "settings/appearance/ColorRowHandlers.h"
#include "settings/kit/IFColorCellController.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"

using ColorRowHandlers::PreviewPart;

ColorModeSettingsViewController::ColorModeSettingsViewController(Keys keys, bool dark,
                                                                 QObject *parent)
    : IFGenericTableViewController(parent)
    , m_keys(std::move(keys))
    , m_dark(dark) {}

void ColorModeSettingsViewController::viewWillAppear(bool animated) {
    IFGenericTableViewController::viewWillAppear(animated);
    setRightBarButtonItem(
        makeBarButtonItem(tr("Close"), true, [this]() { dismissModalViewControllerAction(this); }));
}

void ColorModeSettingsViewController::constructTableGroups() {
    using Self = ColorModeSettingsViewController;
    auto colorRow = [this](const QString &label, const QString &key, IFAction action) {
        auto *row = new IFColorCellController(label, key, model());
        row->setUpdateTarget(this);
        row->setUpdateAction(std::move(action));
        return row;
    };
    QList<IFCellController *> text{colorRow(tr("Text Color"), m_keys.ink, &Self::textColorChanged)};
    QList<IFCellController *> others{
        colorRow(tr("Background Color"), m_keys.paper, &Self::backgroundColorChanged),
        colorRow(tr("Tint Color"), m_keys.cursorTint, &Self::cursorColorChanged)};
    if (platform::UserDefaults::standard().boolForKey(shell::EnableLinedPaperKey))
        others.append(colorRow(tr("Line Color"), m_keys.linedPaper, &Self::linedColorChangedHex));
    tableGroups = {text, others};
    tableHeaders.reset();
    tableFooters = QStringList{QString(), tr("Tint Color == Cursor, Text Selection Color")};
}

QColor ColorModeSettingsViewController::paper() const {
    const shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    if (!root)
        return {};
    return m_dark ? root->darkPaperColor() : root->paperColor();
}

QColor ColorModeSettingsViewController::ink() const {
    const shell::ApplicationViewController *root = SettingsEnvironment::rootController();
    if (!root)
        return {};
    return m_dark ? root->darkInkColor() : root->inkColor();
}

void ColorModeSettingsViewController::textColorChanged(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Text, [this]() { return paper(); });
}

void ColorModeSettingsViewController::backgroundColorChanged(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background,
                                   [this]() { return ink(); });
}

void ColorModeSettingsViewController::cursorColorChanged(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background,
                                   [this]() { return ink(); });
}

void ColorModeSettingsViewController::linedColorChangedHex(QObject *sender) {
    ColorRowHandlers::colorChanged(this, sender, PreviewPart::Background,
                                   [this]() { return ink(); });
}
