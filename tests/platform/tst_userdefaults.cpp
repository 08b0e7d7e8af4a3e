#include "platform/DamagedFile.h"
#include "platform/UserDefaults.h"

#include "TestSandbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

using platform::UserDefaults;

class UserDefaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesComeBackWithTheirType_data();
    void valuesComeBackWithTheirType();
    void keysWithSeparatorsComeBackAsGiven();
    void registeredValuesAreFallbacksNeverWritten();
    void typedGettersConvertLikeTheirCallersExpect_data();
    void typedGettersConvertLikeTheirCallersExpect();
    void changesReachTheFileOnTheNextTurn();
    void changeSignalFollowsRealChanges();
    void writersOfOneFileKeepEachOthersKeys();
    void handEditedAndMalformedValues();
    void unsupportedTypesAreRefused();
    void standardFollowsTheSandbox();
    void changesMadeAfterTheEventLoopReachTheFileAtExit_data();
    void changesMadeAfterTheEventLoopReachTheFileAtExit();
    void aDamagedFileIsKeptAndWrittenAnew_data();
    void aDamagedFileIsKeptAndWrittenAnew();
};

namespace {

const char *ExitChildVariable = "KELVORA_DEFAULTS_EXIT_CHILD";

// The child process: a program that changes its settings as it ends, after its event loop (in its
// aboutToQuit handlers, or in the teardown after exec() returned, as the application's does), and
// then returns from main. Its exit status is the parent's verdict.
int runExitChild(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QByteArray when = qgetenv(ExitChildVariable);
    if (when == "aboutToQuit") {
        QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [] {
            UserDefaults::standard().setString(QStringLiteral("written"), QStringLiteral("late"));
        });
    }
    // The defaults are in use before the application quits, as the program's are.
    UserDefaults::standard().setString(QStringLiteral("early"), QStringLiteral("yes"));
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    const int result = QCoreApplication::exec();
    if (when == "teardown")
        UserDefaults::standard().setString(QStringLiteral("written"), QStringLiteral("late"));
    return result;
}

} // namespace

void UserDefaultsTest::valuesComeBackWithTheirType_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("bool true") << QVariant(true);
    QTest::newRow("bool false") << QVariant(false);
    QTest::newRow("int") << QVariant(-42);
    QTest::newRow("uint") << QVariant(4000000000u);
    QTest::newRow("size") << QVariant::fromValue(QStringList().size() - 7);
    QTest::newRow("unsigned long") << QVariant::fromValue(ulong(7));
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("uint64 max") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("double fraction") << QVariant(0.1);
    QTest::newRow("double whole") << QVariant(20.0);
    QTest::newRow("double tiny") << QVariant(5e-324);
    QTest::newRow("float") << QVariant(10.3f);
    QTest::newRow("empty string") << QVariant(QString());
    QTest::newRow("string of digits") << QVariant(QStringLiteral("42"));
    QTest::newRow("string true") << QVariant(QStringLiteral("true"));
    QTest::newRow("string like a tag") << QVariant(QStringLiteral("@int:5"));
    QTest::newRow("string with ini syntax")
        << QVariant(QStringLiteral(" [General]\nkey = a, b; #c\\\"d\" "));
    QTest::newRow("string with commas") << QVariant(QStringLiteral(":-@()&\""));
    QTest::newRow("unicode string") << QVariant(QStringLiteral("Ünïcödé ✓ 日本"));
    QTest::newRow("one-element list") << QVariant(QStringList{QStringLiteral("txt")});
    QTest::newRow("empty list") << QVariant(QStringList());
    QTest::newRow("list with commas")
        << QVariant(QStringList{QStringLiteral("a,b"), QString(), QStringLiteral("@x")});
    QTest::newRow("binary data") << QVariant(QByteArray("\0\x01\xff=\n", 5));
    QTest::newRow("empty data") << QVariant(QByteArray());
    QTest::newRow("date") << QVariant(
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC));
    QTest::newRow("nested dictionary") << QVariant(
        QVariantMap{{QStringLiteral("n"), 3},
                    {QStringLiteral("flag"), false},
                    {QStringLiteral("list"), QStringList{QStringLiteral("one")}},
                    {QStringLiteral("inner"), QVariantMap{{QStringLiteral("x"), 1.5}}}});
    QTest::newRow("mixed list") << QVariant(
        QVariantList{1, QStringLiteral("1"), true, QByteArray("z")});
}

void UserDefaultsTest::valuesComeBackWithTheirType() {
    QFETCH(QVariant, value);
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    {
        UserDefaults writer(file);
        writer.setObject(QStringLiteral("key"), value);
        QCOMPARE(writer.object(QStringLiteral("key")), value);
        QVERIFY(writer.synchronize());
    }
    UserDefaults reader(file);
    const QVariant read = reader.object(QStringLiteral("key"));
    QCOMPARE(read.typeId(), value.typeId());
    QCOMPARE(read, value);
}

void UserDefaultsTest::keysWithSeparatorsComeBackAsGiven() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    const QStringList keys = {QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("%2F"),
                              QStringLiteral("General"), QStringLiteral("with space=and;")};
    {
        UserDefaults writer(file);
        for (const QString &key : keys) {
            writer.setString(key, key);
        }
        QVERIFY(writer.synchronize());
    }
    UserDefaults reader(file);
    QStringList stored = reader.dictionaryRepresentation().keys();
    QStringList expected = keys;
    stored.sort();
    expected.sort();
    QCOMPARE(stored, expected);
    for (const QString &key : keys) {
        QCOMPARE(reader.stringForKey(key), key);
    }
}

void UserDefaultsTest::registeredValuesAreFallbacksNeverWritten() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    UserDefaults defaults(file);
    defaults.registerDefaults({{QStringLiteral("Size"), 18}, {QStringLiteral("Auto"), true}});
    defaults.registerDefaults({{QStringLiteral("Size"), 20}});
    QCOMPARE(defaults.integerForKey(QStringLiteral("Size")), 20);
    QVERIFY(defaults.boolForKey(QStringLiteral("Auto")));
    QVERIFY(!defaults.hasStoredValue(QStringLiteral("Size")));

    defaults.setInteger(QStringLiteral("Size"), 12);
    defaults.setBool(QStringLiteral("Auto"), false);
    QCOMPARE(defaults.integerForKey(QStringLiteral("Size")), 12);
    QVERIFY(!defaults.boolForKey(QStringLiteral("Auto")));
    defaults.removeObject(QStringLiteral("Size"));
    QCOMPARE(defaults.integerForKey(QStringLiteral("Size")), 20);
    QVERIFY(defaults.synchronize());

    UserDefaults reader(file);
    QCOMPARE(reader.dictionaryRepresentation(), QVariantMap({{QStringLiteral("Auto"), false}}));
    QVERIFY(!reader.object(QStringLiteral("Size")).isValid());
}

void UserDefaultsTest::typedGettersConvertLikeTheirCallersExpect_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<qint64>("asInteger");
    QTest::addColumn<double>("asDouble");
    QTest::addColumn<QString>("asString");

    QTest::newRow("absent") << QVariant() << false << qint64(0) << 0.0 << QString();
    QTest::newRow("true") << QVariant(true) << true << qint64(1) << 1.0 << QString();
    QTest::newRow("integer") << QVariant(7) << true << qint64(7) << 7.0 << QStringLiteral("7");
    QTest::newRow("zero") << QVariant(0) << false << qint64(0) << 0.0 << QStringLiteral("0");
    QTest::newRow("fraction") << QVariant(10.75) << true << qint64(10) << 10.75
                              << QStringLiteral("10.75");
    QTest::newRow("negative fraction")
        << QVariant(-2.5) << true << qint64(-2) << -2.5 << QStringLiteral("-2.5");
    QTest::newRow("huge double") << QVariant(1e300) << true << std::numeric_limits<qint64>::max()
                                 << 1e300 << QStringLiteral("1e+300");
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << true
                                  << qint64(0) << std::numeric_limits<double>::quiet_NaN()
                                  << QStringLiteral("nan");
    QTest::newRow("huge unsigned") << QVariant(std::numeric_limits<qulonglong>::max()) << true
                                   << std::numeric_limits<qint64>::max() << 1.8446744073709552e19
                                   << QStringLiteral("18446744073709551615");
    QTest::newRow("text YES") << QVariant(QStringLiteral("YES")) << true << qint64(0) << 0.0
                              << QStringLiteral("YES");
    QTest::newRow("numeric text") << QVariant(QStringLiteral(" 12.5 ")) << true << qint64(12)
                                  << 12.5 << QStringLiteral(" 12.5 ");
    QTest::newRow("other text") << QVariant(QStringLiteral("no")) << false << qint64(0) << 0.0
                                << QStringLiteral("no");
    QTest::newRow("list") << QVariant(QStringList{QStringLiteral("1")}) << false << qint64(0) << 0.0
                          << QString();
}

void UserDefaultsTest::typedGettersConvertLikeTheirCallersExpect() {
    QFETCH(QVariant, stored);
    QFETCH(bool, asBool);
    QFETCH(qint64, asInteger);
    QFETCH(double, asDouble);
    QFETCH(QString, asString);
    TestSandbox sandbox;
    UserDefaults defaults(sandbox.path() + QStringLiteral("/defaults.ini"));
    const QString key = QStringLiteral("k");
    defaults.setObject(key, stored);
    QCOMPARE(defaults.boolForKey(key), asBool);
    QCOMPARE(defaults.integerForKey(key), asInteger);
    if (std::isnan(asDouble)) {
        QVERIFY(std::isnan(defaults.doubleForKey(key)));
    } else {
        QCOMPARE(defaults.doubleForKey(key), asDouble);
    }
    QCOMPARE(defaults.stringForKey(key), asString);
    QCOMPARE(defaults.stringForKey(key).isNull(), asString.isNull());
    QCOMPARE(defaults.dataForKey(key).isNull(), stored.typeId() != QMetaType::QByteArray);
}

void UserDefaultsTest::changesReachTheFileOnTheNextTurn() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    UserDefaults defaults(file);
    defaults.setString(QStringLiteral("a"), QStringLiteral("1"));
    defaults.setString(QStringLiteral("b"), QStringLiteral("2"));
    QTRY_VERIFY(QFile::exists(file));
    UserDefaults reader(file);
    QCOMPARE(reader.stringForKey(QStringLiteral("a")), QStringLiteral("1"));
    QCOMPARE(reader.stringForKey(QStringLiteral("b")), QStringLiteral("2"));
}

void UserDefaultsTest::changeSignalFollowsRealChanges() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    UserDefaults defaults(file);
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setInteger(QStringLiteral("n"), 1);
    defaults.setInteger(QStringLiteral("n"), 1);
    defaults.setDouble(QStringLiteral("n"), 1.0); // same number, another type: a change
    defaults.removeObject(QStringLiteral("n"));
    defaults.removeObject(QStringLiteral("n"));
    QCOMPARE(spy.count(), 3);
    QVERIFY(defaults.synchronize());

    UserDefaults other(file);
    other.setString(QStringLiteral("outside"), QStringLiteral("x"));
    QVERIFY(other.synchronize());
    spy.clear();
    QVERIFY(defaults.synchronize());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("outside"));
    QCOMPARE(defaults.stringForKey(QStringLiteral("outside")), QStringLiteral("x"));
}

void UserDefaultsTest::writersOfOneFileKeepEachOthersKeys() {
    TestSandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/defaults.ini");
    UserDefaults first(file);
    UserDefaults second(file);
    first.setString(QStringLiteral("first"), QStringLiteral("1"));
    second.setString(QStringLiteral("second"), QStringLiteral("2"));
    QVERIFY(first.synchronize());
    QVERIFY(second.synchronize());
    QVERIFY(first.synchronize());
    for (const UserDefaults *each : {&first, &second}) {
        QCOMPARE(each->stringForKey(QStringLiteral("first")), QStringLiteral("1"));
        QCOMPARE(each->stringForKey(QStringLiteral("second")), QStringLiteral("2"));
    }
}

void UserDefaultsTest::handEditedAndMalformedValues() {
    TestSandbox sandbox;
    const QString file = sandbox.writeFile(
        QStringLiteral("defaults.ini"),
        "[General]\nplain=hello\nbroken=@int:abc\nbadlist=@stringlist:[1]\n"
        "good=@bool:true\ntypes=css,txt\nlist=\"@stringlist:[\\\"a\\\",\\\"b\\\"]\"\n");
    UserDefaults defaults(file);
    QCOMPARE(defaults.object(QStringLiteral("plain")), QVariant(QStringLiteral("hello")));
    QVERIFY(!defaults.object(QStringLiteral("broken")).isValid());
    QVERIFY(!defaults.object(QStringLiteral("badlist")).isValid());
    QCOMPARE(defaults.object(QStringLiteral("good")), QVariant(true));
    QCOMPARE(defaults.object(QStringLiteral("types")), QVariant(QStringLiteral("css,txt")));
    QCOMPARE(defaults.object(QStringLiteral("list")),
             QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

void UserDefaultsTest::unsupportedTypesAreRefused() {
    TestSandbox sandbox;
    UserDefaults defaults(sandbox.path() + QStringLiteral("/defaults.ini"));
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setObject(QStringLiteral("k"), QVariant::fromValue(QPoint(1, 2)));
    defaults.setObject(QStringLiteral("m"),
                       QVariantMap{{QStringLiteral("p"), QVariant::fromValue(QPoint())}});
    QVERIFY(defaults.dictionaryRepresentation().isEmpty());
    QCOMPARE(spy.count(), 0);
}

void UserDefaultsTest::standardFollowsTheSandbox() {
    QString firstFile;
    {
        TestSandbox sandbox;
        UserDefaults &defaults = UserDefaults::standard();
        firstFile = defaults.filePath();
        QVERIFY(firstFile.startsWith(sandbox.path() + QLatin1Char('/')));
        QVERIFY(firstFile.endsWith(QStringLiteral("/kelvora.ini")));
        defaults.setString(QStringLiteral("left"), QStringLiteral("behind"));
        QVERIFY(defaults.synchronize());
        QCOMPARE(&UserDefaults::standard(), &defaults);
    }
    TestSandbox sandbox;
    UserDefaults &defaults = UserDefaults::standard();
    QVERIFY(defaults.filePath() != firstFile);
    QVERIFY(!defaults.hasStoredValue(QStringLiteral("left")));
    defaults.setString(QStringLiteral("late"), QStringLiteral("x"));
    QVERIFY(defaults.synchronize());
}

void UserDefaultsTest::changesMadeAfterTheEventLoopReachTheFileAtExit_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("in an aboutToQuit handler") << QStringLiteral("aboutToQuit");
    QTest::newRow("after exec() returned") << QStringLiteral("teardown");
}

// The last changes are written while the application object still exists, and the process ends
// cleanly (under the sanitizers a write from the static teardown, after Qt's own statics are gone,
// ends it with an error).
void UserDefaultsTest::changesMadeAfterTheEventLoopReachTheFileAtExit() {
    QFETCH(QString, when);
    TestSandbox sandbox;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ExitChildVariable), when);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    UserDefaults written(UserDefaults::standardFilePath());
    QCOMPARE(written.stringForKey(QStringLiteral("early")), QStringLiteral("yes"));
    QCOMPARE(written.stringForKey(QStringLiteral("written")), QStringLiteral("late"));
}

namespace {

QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The copies kept of the damaged file at path, oldest first.
QStringList damagedCopiesOf(const QString &path) {
    const QFileInfo file(path);
    QStringList copies;
    for (const QString &name :
         QDir(file.absolutePath())
             .entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name))
        copies.append(file.absolutePath() + QLatin1Char('/') + name);
    return copies;
}

} // namespace

void UserDefaultsTest::aDamagedFileIsKeptAndWrittenAnew_data() {
    QTest::addColumn<QByteArray>("garbled");
    QTest::addColumn<bool>("whileRunning");
    const QList<std::pair<const char *, QByteArray>> damages{
        {"bytes that are not UTF-8", QByteArray("\xff\xfe\x01J\xe9nk=\"@string:x\"\n")},
        {"a run of NULs", QByteArray(64, '\0')},
        {"a line cut short", QByteArray("[Gen")},
    };
    for (const auto &[name, garbled] : damages) {
        QTest::addRow("at start, %s", name) << garbled << false;
        QTest::addRow("while running, %s", name) << garbled << true;
    }
}

// A settings file garbled on the disk (by a crash, a failing disk, another program): what Kelvora
// wrote in it is read, a copy of the whole file is kept (each damage its own copy, an earlier one
// never replaced), the application is told once, and the file is written anew. Nothing of the
// garbled part becomes a setting.
void UserDefaultsTest::aDamagedFileIsKeptAndWrittenAnew() {
    QFETCH(QByteArray, garbled);
    QFETCH(bool, whileRunning);
    TestSandbox sandbox;
    platform::DamagedFile::takeReports();
    const QString path = sandbox.path() + QStringLiteral("/defaults.ini");
    const QByteArray sound = "[General]\nFontSize=\"@double:18.5\"\nTheme=\"@string:night\"\n";
    const QByteArray damaged = sound + garbled + "\nLast=\"@int:3\"\n";
    const QVariantMap kept{{QStringLiteral("FontSize"), 18.5},
                           {QStringLiteral("Theme"), QStringLiteral("night")}};
    std::unique_ptr<UserDefaults> defaults;
    if (whileRunning) {
        QVERIFY(writeBytes(path, sound));
        defaults = std::make_unique<UserDefaults>(path);
        QCOMPARE(defaults->dictionaryRepresentation(), kept);
        // An earlier damage's copy stays.
        QVERIFY(writeBytes(path + QStringLiteral(".damaged-20200101-000000"), "earlier"));
        QVERIFY(writeBytes(path, damaged));
        QVERIFY(defaults->synchronize());
    } else {
        QVERIFY(writeBytes(path + QStringLiteral(".damaged-20200101-000000"), "earlier"));
        QVERIFY(writeBytes(path, damaged));
        defaults = std::make_unique<UserDefaults>(path);
    }

    // Only what Kelvora wrote is taken; a line after the damage may be lost with it.
    QVariantMap read = defaults->dictionaryRepresentation();
    read.remove(QStringLiteral("Last"));
    QCOMPARE(read, kept);
    const QStringList copies = damagedCopiesOf(path);
    QCOMPARE(copies.size(), 2);
    QCOMPARE(readBytes(copies.constFirst()), QByteArray("earlier"));
    QCOMPARE(readBytes(copies.constLast()), damaged);
    const QList<platform::DamagedFile::Kept> reports = platform::DamagedFile::takeReports();
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.constFirst().file, path);
    QCOMPARE(reports.constFirst().copy, copies.constLast());
    // Written anew: read again, here or by another program, it is whole and told of no more.
    UserDefaults again(path);
    QVERIFY(defaults->synchronize());
    QCOMPARE(again.dictionaryRepresentation(), defaults->dictionaryRepresentation());
    QVERIFY(readBytes(path).startsWith("[General]\n"));
    QCOMPARE(damagedCopiesOf(path).size(), 2);
    QVERIFY(platform::DamagedFile::takeReports().isEmpty());
}

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsSet(ExitChildVariable))
        return runExitChild(argc, argv);
    QCoreApplication application(argc, argv);
    UserDefaultsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_userdefaults.moc"
