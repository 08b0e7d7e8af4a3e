#pragma once

#include <QString>

// The change report of the document store, which the panes of every window read.
// PathsChangedNotification: sender the path controller; the user info maps each change key that
// has entries to a QStringList of local paths (each listed once), except MovedPathsKey, which maps
// to a QVariantList of QVariantMaps with FromPathKey and ToPathKey. A post made while nothing was
// pending carries an empty user info.
inline const QString PathsChangedNotification = QStringLiteral("PathsChangedNotification");
inline const QString CreatedPathsKey = QStringLiteral("CreatedPathsKey");
inline const QString ModifiedPathsKey = QStringLiteral("ModifiedPathsKey");
inline const QString RemovedPathsKey = QStringLiteral("RemovedPathsKey");
inline const QString StateChangedPathsKey = QStringLiteral("StateChangedPathsKey");
inline const QString ActivityChangedPathsKey = QStringLiteral("ActivityChangedPathsKey");
inline const QString MovedPathsKey = QStringLiteral("MovedPathsKey");
inline const QString FromPathKey = QStringLiteral("FromPathKey");
inline const QString ToPathKey = QStringLiteral("ToPathKey");
