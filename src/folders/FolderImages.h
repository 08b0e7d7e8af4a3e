#pragma once

#include <QImage>
#include <QString>

// The images of the folder list, its title and its search field, drawn as shapes (only their
// alpha counts: they are tinted before display). Names: "showSettings.png", "search_small.png",
// "search_small_active.png", "newFolder.png", "newDocument.png", "clear.png", "pulldown.png",
// "directoryAccessoryImage.png", "fileBrowser.png" and "spinner0.png" to "spinner8.png".
namespace FolderImages {
// The named image, in points with a device pixel ratio of 2; a null image for an unknown name.
QImage image(const QString &name);
} // namespace FolderImages
