#pragma once

#include <QString>

class QWidget;

namespace shell {

// A per-window holder of the document-kind marker: the delegate of the window's scene.
class DocumentKindHolder {
public:
    virtual ~DocumentKindHolder() = default;
    virtual QString NewCloudFilePathURL() const = 0;
    virtual void setNewCloudFilePathURL(const QString &marker) = 0;
};

// The document-kind marker as code sees it from a view: below system version 13 the process-wide
// flags::CurrentDocumentURL; from 13 the marker of the scene delegate of the view's window, and
// nothing for a view in no window (or in a window of no scene).
namespace DocumentKind {

bool usesWindowMarkers();
QString markerSeenFrom(const QWidget *view);
bool isLocalDocument(const QWidget *view);
bool isNewCloudDocument(const QWidget *view);

// Marks a document of the Documents folder as shown before a path of it is opened: writes
// "LOCALDOC" where the marker lives for view, unless it holds that already.
void markLocalDocument(const QWidget *view);

} // namespace DocumentKind

} // namespace shell
