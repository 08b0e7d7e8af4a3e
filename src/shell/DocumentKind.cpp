#include "shell/DocumentKind.h"

#include "platform/Device.h"
#include "platform/ui/WindowScene.h"
#include "shell/support/SharedFlags.h"

namespace shell::DocumentKind {

namespace {

DocumentKindHolder *holderFor(const QWidget *view) {
    return dynamic_cast<DocumentKindHolder *>(platform::WindowScene::delegateOf(view));
}

} // namespace

bool usesWindowMarkers() {
    return platform::Device::systemVersion() >= 13.0;
}

QString markerSeenFrom(const QWidget *view) {
    if (!usesWindowMarkers())
        return flags::CurrentDocumentURL;
    if (DocumentKindHolder *holder = holderFor(view))
        return holder->NewCloudFilePathURL();
    return {};
}

bool isLocalDocument(const QWidget *view) {
    return markerSeenFrom(view) == LocalDocumentMarker;
}

bool isNewCloudDocument(const QWidget *view) {
    return markerSeenFrom(view) == NewCloudDocumentMarker;
}

void markLocalDocument(const QWidget *view) {
    if (!usesWindowMarkers()) {
        if (flags::CurrentDocumentURL != LocalDocumentMarker)
            flags::CurrentDocumentURL = LocalDocumentMarker;
        return;
    }
    if (DocumentKindHolder *holder = holderFor(view)) {
        if (holder->NewCloudFilePathURL() != LocalDocumentMarker)
            holder->setNewCloudFilePathURL(LocalDocumentMarker);
    }
}

} // namespace shell::DocumentKind
