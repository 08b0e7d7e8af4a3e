#pragma once

#include <QIcon>
#include <QString>

// The row images of the settings screens, by their resource names ("dropbox.png",
// "fonts_small.png", ...): small rounded squares in their own colours with a white mark.
namespace SettingsImages {
QIcon image(const QString &name);
}
