#include "platform/Device.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QSysInfo>

#include <optional>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcDevice, "kelvora.device")

constexpr double DesktopSystemVersion = 17.0;
constexpr int PortalTimeoutMilliseconds = 250;

QString setting(const char *name) {
    return qEnvironmentVariable(name).trimmed().toLower();
}

void warnUnknown(const char *name, const QString &value) {
    qCWarning(lcDevice) << "Ignoring" << name << "=" << value;
}

// The portal hands its answer back wrapped in one variant (ReadOne) or two (Read).
uint unwrappedUnsigned(QVariant value, bool *ok) {
    for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                        value.typeId() == qMetaTypeId<QDBusVariant>();
         ++depth) {
        value = value.value<QDBusVariant>().variant();
    }
    if (value.typeId() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            argument >> inner;
            return unwrappedUnsigned(inner.variant(), ok);
        }
    }
    return value.toUInt(ok);
}

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
std::optional<uint> portalColorScheme() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    const QVariantList arguments = {QStringLiteral("org.freedesktop.appearance"),
                                    QStringLiteral("color-scheme")};
    for (const QString &method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), method);
        call.setArguments(arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, PortalTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bool ok = false;
            const uint scheme = unwrappedUnsigned(reply.arguments().constFirst(), &ok);
            return ok ? std::optional<uint>(scheme) : std::nullopt;
        }
        // Older portals know only Read; anything but an unknown method ends the search.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

Device::Idiom Device::idiom() {
    const QString value = setting("KELVORA_DEVICE");
    if (value == QLatin1String("phone")) {
        return Idiom::Phone;
    }
    if (!value.isEmpty() && value != QLatin1String("pad")) {
        warnUnknown("KELVORA_DEVICE", value);
    }
    return Idiom::Pad;
}

double Device::systemVersion() {
    const QString value = setting("KELVORA_SYSTEM_VERSION");
    if (value.isEmpty()) {
        return DesktopSystemVersion;
    }
    bool ok = false;
    const double version = value.toDouble(&ok);
    if (!ok || !(version > 0.0) || version > 1000.0) {
        warnUnknown("KELVORA_SYSTEM_VERSION", value);
        return DesktopSystemVersion;
    }
    return version;
}

bool Device::hasDarkAppearance() {
    return systemVersion() >= 13.0;
}

bool Device::supportsMultipleWindows() {
    return systemVersion() >= 13.0;
}

bool Device::browserShowsFileExtensions() {
    return systemVersion() >= 13.0;
}

bool Device::launchShowsDocumentBrowser() {
    return systemVersion() < 14.0;
}

bool Device::hasNotch() {
    const QString value = setting("KELVORA_NOTCH");
    if (value == QLatin1String("1") || value == QLatin1String("true") ||
        value == QLatin1String("yes")) {
        return true;
    }
    if (!value.isEmpty() && value != QLatin1String("0") && value != QLatin1String("false") &&
        value != QLatin1String("no")) {
        warnUnknown("KELVORA_NOTCH", value);
    }
    return false;
}

QString Device::name() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Linux") : host;
}

Device::Biometrics Device::biometrics() {
    const QString value = setting("KELVORA_BIOMETRICS");
    if (value == QLatin1String("touchid")) {
        return Biometrics::TouchID;
    }
    if (value == QLatin1String("faceid")) {
        return Biometrics::FaceID;
    }
    if (!value.isEmpty() && value != QLatin1String("none")) {
        warnUnknown("KELVORA_BIOMETRICS", value);
    }
    return Biometrics::None;
}

Device::Appearance Device::systemAppearance() {
    const QString value = setting("KELVORA_APPEARANCE");
    if (value == QLatin1String("dark")) {
        return Appearance::Dark;
    }
    if (value == QLatin1String("light")) {
        return Appearance::Light;
    }
    if (!value.isEmpty()) {
        warnUnknown("KELVORA_APPEARANCE", value);
    }
    return portalColorScheme() == 1u ? Appearance::Dark : Appearance::Light;
}

} // namespace platform
