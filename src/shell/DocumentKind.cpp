#include "shell/DocumentKind.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowScene.h"
#include "shell/WindowHost.h"
#include "shell/support/SharedFlags.h"

namespace shell::DocumentKind {

namespace {

WindowHost *sceneHostOf(const QWidget *view) {
    return dynamic_cast<WindowHost *>(view ? platform::WindowScene::delegateOf(view) : nullptr);
}

} // namespace

QString markerSeenFrom(const QWidget *view) {
    if (!platform::Application::scenesInUse())
        return flags::CurrentDocumentURL;
    if (WindowHost *host = sceneHostOf(view))
        return host->documentKindMarker();
    return {};
}

bool isLocalDocument(const QWidget *view) {
    return markerSeenFrom(view) == LocalDocumentMarker;
}

bool isNewCloudDocument(const QWidget *view) {
    return markerSeenFrom(view) == NewCloudDocumentMarker;
}

void markLocalDocument(const QWidget *view) {
    if (!platform::Application::scenesInUse()) {
        if (flags::CurrentDocumentURL != LocalDocumentMarker)
            flags::CurrentDocumentURL = LocalDocumentMarker;
        return;
    }
    if (WindowHost *host = sceneHostOf(view))
        host->markLocalDocument();
}

} // namespace shell::DocumentKind
