#pragma once

#include "platform/ui/table/TableView.h"

#include <QColor>
#include <QFont>

namespace platform {
class NavigationController;
class ViewController;
class Window;
} // namespace platform

namespace shell {
class ApplicationViewController;
}

// What every settings screen and row takes from the running application: its root controller
// (the live settings), the editor font the row labels are written in, the colours of the tables
// and the status-bar style the settings leave behind.
namespace SettingsEnvironment {

// The application delegate's root controller; null when the application has none yet.
shell::ApplicationViewController *rootController();
// The root controller of window, the window a settings screen shows in: its scene's on the
// window-scene road, the application delegate's without scenes; null for no window of a scene.
shell::ApplicationViewController *rootControllerOf(const platform::Window *window);
// The root controller's editor font, else the application font.
QFont editorFont();
// The colour of the values shown at the right of the rows (lighter in the dark appearance, so
// that it stays legible).
QColor valueColor();
// The table colours of the current light or dark appearance.
platform::TableView::Colors tableColors();
// Gives the navigation bar and toolbar of the settings the current appearance's colours.
void applyBarColors(platform::NavigationController *navigation);
// Names table (a list of rows) after its screen's title, as the title changes: what a screen reader
// reads when it enters the rows.
void nameTableByTitle(QWidget *table, platform::ViewController *screen);
// Light content (1) when NightModeStatusBar is on, else the default style (0).
void applyClosingStatusBarStyle();

} // namespace SettingsEnvironment
