#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Window;
}

namespace shell {

// The title of every application window, which the desktop's window list, the window's X
// properties and a screen reader (the window's accessible name) show, is decided here alone.
// While a window is locked it names nothing, so that no document or folder is told past the
// lock; otherwise it names the document the window shows, else the folder it shows, else nothing
// (the document browser, the Documents folder itself). A document of the same name as one another
// window shows, from another folder, carries its folder's name.
namespace WindowTitles {

// What decides one window's title.
struct Shown {
    bool locked = false;
    // The document the window shows, and else the folder (paths; empty for none).
    QString document;
    QString folder;
    // The Documents folder, which is no folder of its own in the title.
    QString localRoot;
    // The documents the other windows show.
    QStringList documentsElsewhere;
};

QString titleFor(const Shown &shown);

// Names window now, and again whenever what it shows changes; it starts as "Kelvora".
void follow(platform::Window *window);
// Names every window again at the next turn of the event loop (once, however often asked).
void refreshSoon();

} // namespace WindowTitles

} // namespace shell
