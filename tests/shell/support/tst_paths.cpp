#include "shell/support/StringAdditions.h"

#include <QTest>

using StringAdditions::PathMatch;

class PathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void normalizedForm_data();
    void normalizedForm();
    void insideFolderByComponents_data();
    void insideFolderByComponents();
};

void PathsTest::normalizedForm_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("normalized");

    const QString decomposedE = QStringLiteral("e\u0301");
    QTest::newRow("case and decomposed accent")
        << QStringLiteral("Notes/Caf") + decomposedE + QStringLiteral(".TXT")
        << QStringLiteral("notes/caf\u00e9.txt");
    QTest::newRow("already normal") << QStringLiteral("/a/b.txt") << QStringLiteral("/a/b.txt");
    QTest::newRow("upper umlaut") << QStringLiteral("/Notes/\u00c4.TXT")
                                  << QStringLiteral("/notes/\u00e4.txt");
    QTest::newRow("decomposed upper umlaut")
        << QStringLiteral("A\u0308") << QStringLiteral("\u00e4");
    QTest::newRow("dotted capital I, full mapping")
        << QStringLiteral("\u0130") << QStringLiteral("i\u0307");
    QTest::newRow("non-BMP capital")
        << QStringLiteral("\U00010400") << QStringLiteral("\U00010428");
    QTest::newRow("empty") << QString() << QString();
}

void PathsTest::normalizedForm() {
    QFETCH(QString, path);
    QFETCH(QString, normalized);
    QCOMPARE(StringAdditions::normalizedDropboxPath(path), normalized);
    QVERIFY(StringAdditions::isEqualToDropboxPath(path, normalized));
    QVERIFY(StringAdditions::isEqualToDropboxPath(normalized.toUpper(), path));
}

void PathsTest::insideFolderByComponents_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("normalized");
    QTest::addColumn<bool>("equalOrInside");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("tail");

    QTest::newRow("child") << "/Notes/a.txt"
                           << "/Notes" << false << true << true << "/a.txt";
    QTest::newRow("grandchild") << "/Notes/x/a.txt"
                                << "/Notes" << false << true << true << "/x/a.txt";
    QTest::newRow("itself") << "/Notes"
                            << "/Notes" << false << true << false << "/";
    QTest::newRow("itself, trailing slash") << "/Notes/"
                                            << "/Notes" << false << true << false << "/";
    QTest::newRow("text prefix is not inside") << "/Notes2"
                                               << "/Notes" << false << false << false << QString();
    QTest::newRow("text prefix below") << "/Notes2/a"
                                       << "/Notes" << false << false << false << QString();
    QTest::newRow("folder with trailing slash") << "/Notes/a"
                                                << "/Notes/" << false << true << true << "/a";
    QTest::newRow("double slashes") << "//Notes//a"
                                    << "/Notes" << false << true << true << "/a";
    QTest::newRow("dot-dot climbs out") << "/Notes/../Other/a"
                                        << "/Notes" << false << false << false << QString();
    QTest::newRow("dot-dot stays in") << "/Notes/x/../a"
                                      << "/Notes" << false << true << true << "/a";
    QTest::newRow("dot component") << "/Notes/./a"
                                   << "/Notes" << false << true << true << "/a";
    QTest::newRow("parent is not inside") << "/"
                                          << "/Notes" << false << false << false << QString();
    QTest::newRow("everything is inside root") << "/Notes/a"
                                               << "/" << false << true << true << "/Notes/a";
    QTest::newRow("case differs, exact") << "/notes/a"
                                         << "/Notes" << false << false << false << QString();
    QTest::newRow("case differs, normalized") << "/notes/a"
                                              << "/Notes" << true << true << true << "/a";
    QTest::newRow("decomposed folder, normalized")
        << QStringLiteral("/Caf\u00e9/a") << QStringLiteral("/CAFE\u0301") << true << true << true
        << "/a";
    QTest::newRow("relative against absolute") << "Notes/a"
                                               << "/Notes" << false << false << false << QString();
    QTest::newRow("relative inside relative") << "Notes/a"
                                              << "Notes" << false << true << true << "/a";
    QTest::newRow("empty folder") << "/Notes"
                                  << "" << false << false << false << QString();
    QTest::newRow("empty path") << ""
                                << "/Notes" << false << false << false << QString();
}

void PathsTest::insideFolderByComponents() {
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, normalized);
    QFETCH(bool, equalOrInside);
    QFETCH(bool, inside);
    QFETCH(QString, tail);
    const PathMatch match = normalized ? PathMatch::Normalized : PathMatch::Exact;
    QCOMPARE(StringAdditions::isPathEqualOrInsideFolder(path, folder, match), equalOrInside);
    QCOMPARE(StringAdditions::isPathInsideFolder(path, folder, match), inside);
    const QString actualTail = StringAdditions::pathTailBelowFolder(path, folder, match);
    QCOMPARE(actualTail, tail);
    QCOMPARE(actualTail.isNull(), tail.isNull());
}

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
