#pragma once

#include <QString>

// The addresses the root settings screen opens; each key's value is its own name. They are
// settings of the application, registered with the addresses of this build.
inline const QString SupportEmailAddressDefaultsKey =
    QStringLiteral("SupportEmailAddressDefaultsKey");
inline const QString VideoPageURLDefaultsKey = QStringLiteral("VideoPageURLDefaultsKey");
inline const QString SocialPageURLDefaultsKey = QStringLiteral("SocialPageURLDefaultsKey");
inline const QString DropboxStatusPageURLDefaultsKey =
    QStringLiteral("DropboxStatusPageURLDefaultsKey");
inline const QString DropboxHomePageURLDefaultsKey =
    QStringLiteral("DropboxHomePageURLDefaultsKey");
