#pragma once

#include <QString>

#include <functional>

namespace snippets {

// Whether the companion app is on this machine: the desktop has a handler for its URL scheme
// (asked of xdg-mime). Tests install their own answer.
class CompanionAppProbe {
public:
    static bool isInstalled();

    // Replaces the probe; an empty function goes back to asking the desktop.
    static void setProbeForTesting(std::function<bool()> probe);

    // The desktop's default handler of scheme, empty when there is none or it cannot be asked.
    static QString defaultHandlerForScheme(const QString &scheme);
};

} // namespace snippets
