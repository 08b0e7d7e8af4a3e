#pragma once

#include <QString>

// What the path controller asks of the window scene it was handed (setCurrentScene): whether its
// window fills the screen and which kind of document it shows ("LOCALDOC" or "NEWCLOUD"). The
// scene object must be a QObject, so that the controller notices when it goes away.
class PathControllerScene {
public:
    virtual ~PathControllerScene() = default;
    virtual bool windowFillsScreen() const = 0;
    virtual QString documentKindMarker() const = 0;
};
