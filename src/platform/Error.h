#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// A failure handed back as a value: where it comes from (domain), what it is (code) and the text
// shown to the user (description). A default-constructed Error means "no error".
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString description, QVariantMap userInfo = {});

    bool isNull() const { return m_domain.isEmpty() && m_code == 0 && m_description.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &description() const { return m_description; }
    const QVariantMap &userInfo() const { return m_userInfo; }

    bool operator==(const Error &other) const = default;

    // Sets *error when error is not null; the usual way to fill an out-parameter.
    static void assign(Error *error, const Error &value);

    // An error of the POSIX domain from errno-style codes.
    static Error posix(int code, const QString &description);

private:
    QString m_domain;
    int m_code = 0;
    QString m_description;
    QVariantMap m_userInfo;
};

inline const QString PosixErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
inline const QString CocoaErrorDomain = QStringLiteral("NSCocoaErrorDomain");

} // namespace platform
