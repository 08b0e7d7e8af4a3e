#pragma once

#include <QString>

class QWidget;

namespace shell {

// The document-kind marker as code sees it from a view: without window scenes the process-wide
// flags::CurrentDocumentURL; on the scene road the marker of the scene delegate of the view's
// window, and nothing for a view in no window (or in a window of no scene).
namespace DocumentKind {

QString markerSeenFrom(const QWidget *view);
bool isLocalDocument(const QWidget *view);
bool isNewCloudDocument(const QWidget *view);

// Marks a document of the Documents folder as shown before a path of it is opened: writes
// "LOCALDOC" where the marker lives for view, unless it holds that already.
void markLocalDocument(const QWidget *view);

} // namespace DocumentKind

} // namespace shell
