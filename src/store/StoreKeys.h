#pragma once

#include "shell/support/PathChangeKeys.h"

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
