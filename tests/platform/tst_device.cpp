#include "platform/Device.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>
#include <QTest>

using platform::Device;

namespace {

// Stands in for the freedesktop settings portal on a private session bus.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    uint colorScheme = 0;
    bool knowsReadOne = true;
    int calls = 0;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key) {
        ++calls;
        if (!knowsReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return QDBusVariant(answer(nameSpace, key));
    }

    QDBusVariant Read(const QString &nameSpace, const QString &key) {
        ++calls;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(answer(nameSpace, key))));
    }

private:
    QVariant answer(const QString &nameSpace, const QString &key) {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") ||
            key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return uint(0);
        }
        return colorScheme;
    }
};

QVariant answerOf(const QString &getter) {
    if (getter == QLatin1String("idiom")) {
        return int(Device::idiom());
    }
    if (getter == QLatin1String("version")) {
        return Device::systemVersion();
    }
    if (getter == QLatin1String("notch")) {
        return Device::hasNotch();
    }
    if (getter == QLatin1String("biometrics")) {
        return int(Device::biometrics());
    }
    return int(Device::systemAppearance());
}

} // namespace

class DeviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void environmentOverridesEachAnswer_data();
    void environmentOverridesEachAnswer();
    void nameIsTheHostName();
    void appearanceFollowsTheSettingsPortal_data();
    void appearanceFollowsTheSettingsPortal();
};

void DeviceTest::environmentOverridesEachAnswer_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("expected");

    const auto pad = QVariant(int(Device::Idiom::Pad));
    const auto phone = QVariant(int(Device::Idiom::Phone));
    QTest::newRow("desktop is a pad")
        << QByteArray("KELVORA_DEVICE") << QByteArray() << "idiom" << pad;
    QTest::newRow("phone") << QByteArray("KELVORA_DEVICE") << QByteArray("phone") << "idiom"
                           << phone;
    QTest::newRow("Phone") << QByteArray("KELVORA_DEVICE") << QByteArray(" Phone ") << "idiom"
                           << phone;
    QTest::newRow("unknown idiom")
        << QByteArray("KELVORA_DEVICE") << QByteArray("watch") << "idiom" << pad;

    QTest::newRow("current system")
        << QByteArray("KELVORA_SYSTEM_VERSION") << QByteArray() << "version" << QVariant(17.0);
    QTest::newRow("older system") << QByteArray("KELVORA_SYSTEM_VERSION") << QByteArray("13.7")
                                  << "version" << QVariant(13.7);
    QTest::newRow("bad version") << QByteArray("KELVORA_SYSTEM_VERSION") << QByteArray("14.x")
                                 << "version" << QVariant(17.0);
    QTest::newRow("negative version")
        << QByteArray("KELVORA_SYSTEM_VERSION") << QByteArray("-3") << "version" << QVariant(17.0);

    QTest::newRow("no notch") << QByteArray("KELVORA_NOTCH") << QByteArray() << "notch"
                              << QVariant(false);
    QTest::newRow("notch") << QByteArray("KELVORA_NOTCH") << QByteArray("1") << "notch"
                           << QVariant(true);
    QTest::newRow("notch off") << QByteArray("KELVORA_NOTCH") << QByteArray("0") << "notch"
                               << QVariant(false);

    QTest::newRow("no biometrics") << QByteArray("KELVORA_BIOMETRICS") << QByteArray()
                                   << "biometrics" << QVariant(int(Device::Biometrics::None));
    QTest::newRow("touch") << QByteArray("KELVORA_BIOMETRICS") << QByteArray("touchid")
                           << "biometrics" << QVariant(int(Device::Biometrics::TouchID));
    QTest::newRow("face") << QByteArray("KELVORA_BIOMETRICS") << QByteArray("FaceID")
                          << "biometrics" << QVariant(int(Device::Biometrics::FaceID));

    QTest::newRow("forced dark") << QByteArray("KELVORA_APPEARANCE") << QByteArray("dark")
                                 << "appearance" << QVariant(int(Device::Appearance::Dark));
    QTest::newRow("forced light") << QByteArray("KELVORA_APPEARANCE") << QByteArray("light")
                                  << "appearance" << QVariant(int(Device::Appearance::Light));
}

void DeviceTest::environmentOverridesEachAnswer() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(QString, getter);
    QFETCH(QVariant, expected);
    const QByteArray previous = qgetenv(variable.constData());
    if (value.isEmpty()) {
        qunsetenv(variable.constData());
    } else {
        qputenv(variable.constData(), value);
    }
    const QVariant answer = answerOf(getter);
    qputenv(variable.constData(), previous);
    QCOMPARE(answer, expected);
}

void DeviceTest::nameIsTheHostName() {
    QVERIFY(!Device::name().isEmpty());
    if (!QSysInfo::machineHostName().isEmpty()) {
        QCOMPARE(Device::name(), QSysInfo::machineHostName());
    }
}

void DeviceTest::appearanceFollowsTheSettingsPortal_data() {
    QTest::addColumn<bool>("portalRuns");
    QTest::addColumn<bool>("knowsReadOne");
    QTest::addColumn<uint>("colorScheme");
    QTest::addColumn<QByteArray>("forced");
    QTest::addColumn<int>("expected");
    const int dark = int(Device::Appearance::Dark);
    const int light = int(Device::Appearance::Light);
    QTest::newRow("no portal") << false << true << 0u << QByteArray() << light;
    QTest::newRow("prefers dark") << true << true << 1u << QByteArray() << dark;
    QTest::newRow("prefers light") << true << true << 2u << QByteArray() << light;
    QTest::newRow("no preference") << true << true << 0u << QByteArray() << light;
    QTest::newRow("older portal, dark") << true << false << 1u << QByteArray() << dark;
    QTest::newRow("forced over the portal") << true << true << 1u << QByteArray("light") << light;
}

void DeviceTest::appearanceFollowsTheSettingsPortal() {
    QFETCH(bool, portalRuns);
    QFETCH(bool, knowsReadOne);
    QFETCH(uint, colorScheme);
    QFETCH(QByteArray, forced);
    QFETCH(int, expected);
    if (!qEnvironmentVariableIsSet("KELVORA_PRIVATE_SESSION_BUS")) {
        QSKIP("needs a private session bus (test_device_portal)");
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.isConnected());
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    FakeSettingsPortal portal;
    portal.colorScheme = colorScheme;
    portal.knowsReadOne = knowsReadOne;
    if (portalRuns) {
        QVERIFY(bus.registerObject(path, QStringLiteral("org.freedesktop.portal.Settings"), &portal,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(service));
    }
    forced.isEmpty() ? qunsetenv("KELVORA_APPEARANCE") : qputenv("KELVORA_APPEARANCE", forced);
    const int answer = int(Device::systemAppearance());
    qunsetenv("KELVORA_APPEARANCE");
    bus.unregisterService(service);
    bus.unregisterObject(path);
    QCOMPARE(answer, expected);
    if (portalRuns && forced.isEmpty()) {
        QCOMPARE(portal.calls, knowsReadOne ? 1 : 2);
    }
}

QTEST_GUILESS_MAIN(DeviceTest)
#include "tst_device.moc"
