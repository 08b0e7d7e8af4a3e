#pragma once

#include <QString>

namespace shell {

// The document-kind marker's two values: a document below the Documents folder, or one held
// elsewhere (an outside document).
inline const QString LocalDocumentMarker = QStringLiteral("LOCALDOC");
inline const QString NewCloudDocumentMarker = QStringLiteral("NEWCLOUD");

// Process-wide flag strings through which the shell, the sync controller, the folder list and the
// editor signal each other (the spinner flag, BringSyncSpinnerView, is a property of the sync
// engine with a change signal; its two values are here). Each starts as its own name and is
// compared by equality only; all are read and written on the main thread.
namespace flags {
extern QString CurrentDocumentURL;
extern QString SplitViewFilePath;
extern QString GoingToFullView;
extern QString SplitViewFilePathSC;
extern QString GoingToFullViewSC;

// Puts every flag back to its initial value (for tests).
void resetAll();
} // namespace flags

inline const QString BringSyncSpinnerViewValue = QStringLiteral("BringSyncSpinnerView");
inline const QString WentFromSplitViewValue = QStringLiteral("WentFromSplitView");
inline const QString DoNotSyncSpinnerViewValue = QStringLiteral("DoNotSyncSpinnerView");

} // namespace shell
