#pragma once

#include <QString>

// User-defaults keys of the document store.
inline const QString SyncAutomaticallyDefaultsKey = QStringLiteral("SyncAutomaticallyDefaultsKey");
inline const QString TextFileDefaultExtensionDefaultsKey =
    QStringLiteral("TextFileDefaultExtensionDefaultsKey");
inline const QString TextFileExtensionsDefaultsKey =
    QStringLiteral("TextFileExtensionsDefaultsKey");
inline const QString ServerRootDefaultsKey = QStringLiteral("ServerRootDefaultsKey");
inline const QString OpenDirectoryPathKey = QStringLiteral("OpenDirectoryPathKey");
inline const QString OpenFilePathKey = QStringLiteral("OpenFilePathKey");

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
