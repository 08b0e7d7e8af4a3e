#pragma once

#include "settings/kit/IFGenericTableViewController.h"

#include <QColor>

// The colour rows of one appearance, light or dark: text, background, tint and, while lined paper
// is on when the rows are built, line colour. Every colour the wheel reports is stored at once;
// the screen then recolours the wheel's preview and marks itself for a re-theme.
class ColorModeSettingsViewController : public IFGenericTableViewController {
    Q_OBJECT

public:
    struct Keys {
        QString ink;
        QString paper;
        QString cursorTint;
        QString linedPaper;
    };

    ColorModeSettingsViewController(Keys keys, bool dark, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;

    void textColorChanged(QObject *sender);
    void backgroundColorChanged(QObject *sender);
    void cursorColorChanged(QObject *sender);
    void linedColorChangedHex(QObject *sender);

private:
    QColor paper() const;
    QColor ink() const;

    Keys m_keys;
    bool m_dark;
};
