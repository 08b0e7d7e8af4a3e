#pragma once

#include "settings/appearance/FontFamilyListController.h"
#include "settings/kit/IFGenericTableViewController.h"
#include "settings/kit/IFLinkCellController.h"

#include <QPointer>

class MyFCNavigationController;

// The editor's font, size, line spacing and margin, its colours (directly below system version
// 13, through the light and dark colour screens from 13), the interface tint, the tint of the
// document browser and the block caret. Every row stores its setting at once; the screen then
// marks itself so that closing the settings re-themes every window.
class FontAndColorSettingsViewController : public IFGenericTableViewController,
                                           public settings::FontFamilyListControllerDelegate {
    Q_OBJECT

public:
    explicit FontAndColorSettingsViewController(QObject *parent = nullptr);

    // The screen with the user defaults as its model, in a navigation controller of its own.
    static MyFCNavigationController *viewControllerForDisplayingFCSettings();

    IFLinkCellController *linkCell() const { return m_linkCell; }

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;

    void refreshViewFromDefaults(QObject *sender);
    void secondaryBrightnessChanged(QObject *sender);
    void textColorChangedHex(QObject *sender);
    void backgroundColorChangedHex(QObject *sender);
    void linedColorChangedHex(QObject *sender);
    void cursorColorChangedHex(QObject *sender);
    void tintCursorChangedDB(QObject *sender);

    void fontFamilyListController(settings::FontFamilyListController *list,
                                  const std::optional<QFont> &font) override;

private:
    QList<IFCellController *> fontRows();

    QPointer<IFLinkCellController> m_linkCell;
};
