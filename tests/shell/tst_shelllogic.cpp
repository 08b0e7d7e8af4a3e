#include "platform/UserDefaults.h"
#include "shell/ColorBlend.h"
#include "shell/LaunchDecision.h"
#include "shell/NavigationPlanner.h"
#include "shell/ScrollOffsets.h"
#include "shell/SettingsDefaults.h"
#include "shell/ShellKeys.h"

#include "TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <cmath>
#include <limits>

using namespace shell;
using NavigationPlanner::PathKind;
using Target = NavigationPlanner::Plan::Target;

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(std::optional<QPointF>)

namespace {

const QString Root = QStringLiteral("/home/u/Documents");

// Folders and files that exist, for the planner's probe.
NavigationPlanner::Probe probeOf(const QSet<QString> &folders, const QSet<QString> &files) {
    return [folders, files](const QString &path) {
        if (folders.contains(path))
            return PathKind::Folder;
        if (files.contains(path))
            return PathKind::File;
        return PathKind::Missing;
    };
}

QStringList under(const QStringList &tails) {
    QStringList paths;
    for (const QString &tail : tails)
        paths.append(tail.isEmpty() ? Root : Root + QLatin1Char('/') + tail);
    return paths;
}

} // namespace

class ShellLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void navigationPlans_data();
    void navigationPlans();
    void resolvingFollowsLinksAndStaysInTheRoot();
    void firstLaunchDecision_data();
    void firstLaunchDecision();
    void blends_data();
    void blends();
    void blendKeysShareSinglePrecision();
    void statusBarFallbackFollowsTheScreenShape_data();
    void statusBarFallbackFollowsTheScreenShape();
    void deviceDependentDefaults();
    void storedColoursReadBack_data();
    void storedColoursReadBack();
    void scrollOffsetEntriesParse_data();
    void scrollOffsetEntriesParse();
    void scrollOffsetsKeepOtherEntries();
    void scrollOffsetsAreClamped();
};

void ShellLogicTest::navigationPlans_data() {
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Target>("kind");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("pops");
    QTest::addColumn<QStringList>("pushes");

    const QString notes = Root + "/Notes";
    QTest::newRow("empty stack opens the root")
        << QStringList{} << Root << Target::Folder << Root << 0 << under({""});
    QTest::newRow("empty stack, deep folder")
        << QStringList{} << Root + "/Notes/a" << Target::Folder << Root + "/Notes/a" << 0
        << under({"", "Notes", "Notes/a"});
    QTest::newRow("folder on top again")
        << under({"", "Notes"}) << notes << Target::Folder << notes << 0 << QStringList{};
    QTest::newRow("sibling sharing a prefix")
        << under({"", "Notes"}) << Root + "/Notes2" << Target::Folder << Root + "/Notes2" << 1
        << under({"Notes2"});
    QTest::newRow("deeper") << under({"", "Notes"}) << Root + "/Notes/a/b" << Target::Folder
                            << Root + "/Notes/a/b" << 0 << under({"Notes/a", "Notes/a/b"});
    QTest::newRow("file on top, its folder") << under({"", "Notes", "Notes/f.txt"}) << notes
                                             << Target::Folder << notes << 1 << QStringList{};
    QTest::newRow("two files stacked, the root")
        << under({"", "Notes", "Notes/f.txt", "Other/g.txt"}) << Root << Target::Folder << Root << 3
        << QStringList{};
    QTest::newRow("trailing slash and dot segments")
        << under({""}) << Root + "/Notes/./a/../" << Target::Folder << notes << 0
        << under({"Notes"});
    QTest::newRow("missing file falls back to its folder")
        << under({""}) << Root + "/Notes/gone.txt" << Target::Folder << notes << 0
        << under({"Notes"});
    QTest::newRow("missing chain falls back to the root")
        << under({"", "Notes"}) << Root + "/x/y/z" << Target::Folder << Root << 1 << QStringList{};
    QTest::newRow("file") << under({""}) << Root + "/Notes/f.txt" << Target::File
                          << Root + "/Notes/f.txt" << 0 << QStringList{};
    QTest::newRow("outside the root") << under({""}) << QStringLiteral("/etc") << Target::Refused
                                      << QString() << 0 << QStringList{};
    QTest::newRow("climbing out with dot-dot")
        << under({""}) << Root + "/../../../etc" << Target::Refused << QString() << 0
        << QStringList{};
    QTest::newRow("name extending the root")
        << under({""}) << Root + "2/a" << Target::Refused << QString() << 0 << QStringList{};
    QTest::newRow("relative") << under({""}) << QStringLiteral("Notes") << Target::Refused
                              << QString() << 0 << QStringList{};
    QTest::newRow("missing root") << QStringList{} << Root + "/gone" << Target::Refused << QString()
                                  << 0 << QStringList{};
}

void ShellLogicTest::navigationPlans() {
    QFETCH(QStringList, stack);
    QFETCH(QString, target);
    QFETCH(Target, kind);
    QFETCH(QString, opened);
    QFETCH(int, pops);
    QFETCH(QStringList, pushes);
    QSet<QString> folders{Root,
                          Root + "/Notes",
                          Root + "/Notes/a",
                          Root + "/Notes/a/b",
                          Root + "/Notes2",
                          Root + "/Other",
                          QStringLiteral("/etc")};
    QSet<QString> files{Root + "/Notes/f.txt", Root + "/Other/g.txt"};
    if (QTest::currentDataTag() == QByteArray("missing root")) {
        folders.clear();
        files.clear();
    }
    const NavigationPlanner::Plan plan =
        NavigationPlanner::plan(stack, target, Root, probeOf(folders, files));
    QCOMPARE(plan.target, kind);
    QCOMPARE(plan.path, opened);
    QCOMPARE(plan.pops, pops);
    QCOMPARE(plan.pushes, pushes);
    // Popping and pushing leaves a stack that is the chain of folders down to the opened one.
    if (kind == Target::Folder) {
        QStringList after = stack.mid(0, stack.size() - pops) + pushes;
        QCOMPARE(after.last(), opened);
    }
}

void ShellLogicTest::resolvingFollowsLinksAndStaysInTheRoot() {
    TestSandbox sandbox;
    const QString root = sandbox.path() + "/Documents";
    QVERIFY(QDir().mkpath(root + "/Notes"));
    QVERIFY(QDir().mkpath(sandbox.path() + "/secret"));
    // A link to the root itself, and a link inside the root pointing out of it.
    QVERIFY(QFile::link(root, sandbox.path() + "/docs-link"));
    QVERIFY(QFile::link(sandbox.path() + "/secret", root + "/escape"));

    QCOMPARE(
        NavigationPlanner::resolveAgainstRoot(sandbox.path() + "/docs-link/Notes/new.txt", root),
        root + "/Notes/new.txt");
    const QString escaped = NavigationPlanner::resolveAgainstRoot(root + "/escape", root);
    QCOMPARE(escaped, QFileInfo(sandbox.path() + "/secret").canonicalFilePath());
    const auto plan =
        NavigationPlanner::plan({}, escaped, root, NavigationPlanner::probeFileSystem);
    QCOMPARE(plan.target, Target::Refused);
}

void ShellLogicTest::firstLaunchDecision_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("padFilling");
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("remember");
    QTest::newRow("first launch on a wide pad")
        << QString() << false << true << true << true << true;
    QTest::newRow("first launch, narrow") << QString() << false << false << true << true << false;
    QTest::newRow("first launch, account restored")
        << QString() << true << true << true << false << false;
    QTest::newRow("update") << QStringLiteral("0.0.9") << false << true << true << false << false;
    QTest::newRow("same version") << QStringLiteral("1.0") << false << true << false << false
                                  << false;
    QTest::newRow("empty stored version is a launch on record")
        << QStringLiteral("") << false << true << true << false << false;
}

void ShellLogicTest::firstLaunchDecision() {
    QFETCH(QString, stored);
    QFETCH(bool, linked);
    QFETCH(bool, padFilling);
    QFETCH(bool, record);
    QFETCH(bool, copy);
    QFETCH(bool, remember);
    const LaunchDecision decision =
        LaunchDecision::decide(stored, QStringLiteral("1.0"), linked, padFilling);
    QCOMPARE(decision.recordVersion, record);
    QCOMPARE(decision.copySamples, copy);
    QCOMPARE(decision.rememberCopiedHello, remember);
}

void ShellLogicTest::blends_data() {
    QTest::addColumn<double>("brightness");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QColor>("expected");
    const QColor paper(255, 255, 255);
    const QColor ink(0, 0, 0);
    QTest::newRow("none is paper") << 1.0 << 0.0 << paper;
    QTest::newRow("full is ink") << 1.0 << 1.0 << ink;
    QTest::newRow("above one is clamped") << 1.0 << 2.0 << ink;
    QTest::newRow("product above one") << 4.0 << 0.5 << ink;
    QTest::newRow("negative product") << 1.0 << -0.5 << paper;
    QTest::newRow("half") << 1.0 << 0.5 << QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    QTest::newRow("brightness scales") << 0.5 << 0.5 << QColor::fromRgbF(0.75f, 0.75f, 0.75f);
    QTest::newRow("not a number") << 1.0 << std::nan("") << paper;
}

void ShellLogicTest::blends() {
    QFETCH(double, brightness);
    QFETCH(double, percent);
    QFETCH(QColor, expected);
    const double fraction = ColorBlend::clampedFraction(brightness, percent);
    const QColor color = ColorBlend::blend(QColor(255, 255, 255), QColor(0, 0, 0), fraction);
    QCOMPARE(color.rgba(), expected.rgba());
}

void ShellLogicTest::blendKeysShareSinglePrecision() {
    QCOMPARE(ColorBlend::cacheKey(0.3), ColorBlend::cacheKey(0.3 + 1e-12));
    QVERIFY(ColorBlend::cacheKey(0.3) != ColorBlend::cacheKey(0.31));
}

void ShellLogicTest::statusBarFallbackFollowsTheScreenShape_data() {
    QTest::addColumn<bool>("isPad");
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QSizeF>("pixels");
    QTest::addColumn<bool>("shown");
    QTest::newRow("phone 375x812") << false << QSizeF(375, 812) << QSizeF(1125, 2436) << true;
    QTest::newRow("phone landscape 812x375") << false << QSizeF(812, 375) << QSizeF() << true;
    QTest::newRow("phone native 2778") << false << QSizeF(428, 926) << QSizeF(1284, 2778) << true;
    QTest::newRow("phone native 2340") << false << QSizeF(375, 780) << QSizeF(1080, 2340) << false;
    QTest::newRow("pad with a phone's size")
        << true << QSizeF(375, 812) << QSizeF(1125, 2436) << false;
}

void ShellLogicTest::statusBarFallbackFollowsTheScreenShape() {
    QFETCH(bool, isPad);
    QFETCH(QSizeF, points);
    QFETCH(QSizeF, pixels);
    QFETCH(bool, shown);
    const SettingsDefaults::DeviceFacts facts{isPad, !isPad, points, pixels};
    QCOMPARE(SettingsDefaults::registeredDefaults(facts).value(ShowStatusBarDefaultsKey).toBool(),
             shown);
}

void ShellLogicTest::deviceDependentDefaults() {
    const QVariantMap pad = SettingsDefaults::registeredDefaults({true, false, {}, {}});
    const QVariantMap phone = SettingsDefaults::registeredDefaults({false, true, {}, {}});
    QCOMPARE(pad.keys(), phone.keys());
    // Only the text's size, its spacing and the margin depend on the device: a tablet's are
    // larger.
    QStringList differing;
    for (auto it = pad.cbegin(); it != pad.cend(); ++it) {
        if (it.value() != phone.value(it.key()))
            differing.append(it.key());
    }
    differing.sort();
    QCOMPARE(differing, (QStringList{FontSizeDefaultsKey, LineHeightMultipleDefaultsKey,
                                     SpaceMarginMultipleDefaultsKey}));
    for (const QString &key : std::as_const(differing))
        QVERIFY2(pad.value(key).toDouble() > phone.value(key).toDouble(), qPrintable(key));
    // Every colour registered reads back as a colour.
    for (auto it = pad.cbegin(); it != pad.cend(); ++it) {
        if (it.key().contains(QLatin1String("Color")))
            QVERIFY2(SettingsDefaults::decodeColor(it.value()).isValid(), qPrintable(it.key()));
    }
}

void ShellLogicTest::storedColoursReadBack_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("argb") << QVariant(QStringLiteral("#ff182a3b")) << QColor(0x18, 0x2a, 0x3b);
    QTest::newRow("rgb") << QVariant(QStringLiteral("#00ff00")) << QColor(0, 255, 0);
    QTest::newRow("colour name") << QVariant(QStringLiteral("red")) << QColor();
    QTest::newRow("garbage") << QVariant(QStringLiteral("#zzzzzz")) << QColor();
    QTest::newRow("number") << QVariant(12) << QColor();
    QTest::newRow("nothing") << QVariant() << QColor();
}

void ShellLogicTest::storedColoursReadBack() {
    QFETCH(QVariant, stored);
    QFETCH(QColor, expected);
    QCOMPARE(SettingsDefaults::decodeColor(stored), expected);
}

void ShellLogicTest::scrollOffsetEntriesParse_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<std::optional<QPointF>>("expected");
    QTest::newRow("plain") << QVariant(QStringLiteral("0,120.5"))
                           << std::optional<QPointF>(QPointF(0, 120.5));
    QTest::newRow("spaces") << QVariant(QStringLiteral(" 3 , 4 "))
                            << std::optional<QPointF>(QPointF(3, 4));
    QTest::newRow("infinite") << QVariant(QStringLiteral("0,inf")) << std::optional<QPointF>();
    QTest::newRow("not a number") << QVariant(QStringLiteral("nan,0")) << std::optional<QPointF>();
    QTest::newRow("one number") << QVariant(QStringLiteral("12")) << std::optional<QPointF>();
    QTest::newRow("three numbers") << QVariant(QStringLiteral("1,2,3")) << std::optional<QPointF>();
    QTest::newRow("words") << QVariant(QStringLiteral("a,b")) << std::optional<QPointF>();
    QTest::newRow("not text") << QVariant(QVariantList{1, 2}) << std::optional<QPointF>();
}

void ShellLogicTest::scrollOffsetEntriesParse() {
    QFETCH(QVariant, stored);
    QFETCH(std::optional<QPointF>, expected);
    QCOMPARE(ScrollOffsets::parse(stored), expected);
}

void ShellLogicTest::scrollOffsetsKeepOtherEntries() {
    TestSandbox sandbox;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(
        OpenDocumentContentOffsetDefaultsKey,
        QVariantMap{{"/d/bad", QStringLiteral("x,y")}, {"/d/a", QStringLiteral("0,10")}});
    ScrollOffsets offsets(defaults);
    QCOMPARE(offsets.offsetForPath("/d/bad"), std::optional<QPointF>());
    QCOMPARE(offsets.offsetForPath("/d/a"), std::optional<QPointF>(QPointF(0, 10)));

    offsets.save("/d/b", QPointF(0, 20));
    offsets.save("/d/a", QPointF(0, 30));
    offsets.save("/d/c", QPointF(0, std::numeric_limits<double>::infinity()));
    QCOMPARE(offsets.offsetForPath("/d/a"), std::optional<QPointF>(QPointF(0, 30)));
    QCOMPARE(offsets.offsetForPath("/d/b"), std::optional<QPointF>(QPointF(0, 20)));
    QCOMPARE(offsets.offsetForPath("/d/c"), std::optional<QPointF>());

    // A store of another type is replaced by the first save and ignored before it.
    defaults.setObject(OpenDocumentContentOffsetDefaultsKey, QStringLiteral("garbage"));
    QCOMPARE(offsets.offsetForPath("/d/a"), std::optional<QPointF>());
    offsets.save("/d/a", QPointF(0, 5));
    QCOMPARE(offsets.offsetForPath("/d/a"), std::optional<QPointF>(QPointF(0, 5)));
}

void ShellLogicTest::scrollOffsetsAreClamped() {
    QCOMPARE(ScrollOffsets::clamped(QPointF(-5, 900), QPointF(0, 0), QPointF(0, 400)),
             QPointF(0, 400));
    QCOMPARE(ScrollOffsets::clamped(QPointF(0, 50), QPointF(0, 0), QPointF(0, 400)),
             QPointF(0, 50));
    // Content shorter than the view: nothing to scroll.
    QCOMPARE(ScrollOffsets::clamped(QPointF(0, 50), QPointF(0, 0), QPointF(0, -10)), QPointF(0, 0));
}

QTEST_MAIN(ShellLogicTest)
#include "tst_shelllogic.moc"
