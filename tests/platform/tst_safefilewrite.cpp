#include "platform/SafeFileWrite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using platform::SafeFileWrite;

namespace {

QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t modeOf(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Every entry of the folder but the ones named.
QStringList othersIn(const QString &folder, const QStringList &expected) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    for (const QString &name : expected) {
        names.removeAll(name);
    }
    return names;
}

// Sets the umask for the life of the object.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask)
        : previous(::umask(mask)) {}
    ~Umask() { ::umask(previous); }
};

} // namespace

class SafeFileWriteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void refusals_data();
    void refusals();
    void newFilesFollowTheUmaskReplacedFilesKeepTheirMode();
    void longestNameFits();
    void finishedTemporaryFileTakesItsPlace();
    void modificationDateIsGiven();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void SafeFileWriteTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SafeFileWriteTest::refusals_data() {
    QTest::addColumn<QString>("standing"); // what stands at the path: file, link, dangling, folder
    QTest::addColumn<bool>("create");      // create rather than replace
    QTest::addColumn<int>("code");         // 0: written
    QTest::newRow("replace a file") << "file" << false << 0;
    QTest::newRow("replace nothing") << "" << false << 0;
    QTest::newRow("replace through a link") << "link" << false << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("replace a dangling link")
        << "dangling" << false << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("replace a folder") << "folder" << false << int(SafeFileWrite::NotAFile);
    QTest::newRow("replace in a missing folder")
        << "no folder" << false << int(SafeFileWrite::NoFolder);
    QTest::newRow("create new") << "" << true << 0;
    QTest::newRow("create over a file") << "file" << true << int(SafeFileWrite::AlreadyExists);
    QTest::newRow("create over a link") << "link" << true << int(SafeFileWrite::SymbolicLink);
    QTest::newRow("create over a dangling link")
        << "dangling" << true << int(SafeFileWrite::SymbolicLink);
}

void SafeFileWriteTest::refusals() {
    QFETCH(QString, standing);
    QFETCH(bool, create);
    QFETCH(int, code);
    const QString target = path(QStringLiteral("target.txt"));
    QFile targetFile(target);
    QVERIFY(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("the target's own text");
    targetFile.close();
    QString written = path(QStringLiteral("written.txt"));
    if (standing == u"file") {
        QVERIFY(QFile::copy(target, written));
    } else if (standing == u"link") {
        QVERIFY(QFile::link(target, written));
    } else if (standing == u"dangling") {
        QVERIFY(QFile::link(path(QStringLiteral("nowhere.txt")), written));
    } else if (standing == u"folder") {
        QVERIFY(QDir().mkpath(written));
    } else if (standing == u"no folder") {
        written = path(QStringLiteral("missing/written.txt"));
    }

    platform::Error error;
    const bool ok = create ? SafeFileWrite::create(written, "new text", &error)
                           : SafeFileWrite::replace(written, "new text", &error);
    QCOMPARE(ok, code == 0);
    QCOMPARE(error.code(), code);
    if (code != 0) {
        QCOMPARE(error.domain(), platform::SafeFileWriteErrorDomain);
        QVERIFY(!error.description().isEmpty());
    } else {
        QCOMPARE(contentsOf(written), QByteArray("new text"));
    }
    // The target of a link is never written, and no temporary file is left behind.
    QCOMPARE(contentsOf(target), QByteArray("the target's own text"));
    QCOMPARE(othersIn(m_dir->path(), {"target.txt", "written.txt"}), QStringList());
}

void SafeFileWriteTest::newFilesFollowTheUmaskReplacedFilesKeepTheirMode() {
    const Umask umask(077);
    const QString created = path(QStringLiteral("private.txt"));
    QVERIFY(SafeFileWrite::create(created, "a"));
    QCOMPARE(modeOf(created), mode_t(0600));

    const QString shared = path(QStringLiteral("shared.txt"));
    QVERIFY(SafeFileWrite::create(shared, "a"));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0644) == 0);
    QVERIFY(SafeFileWrite::replace(shared, "b"));
    QCOMPARE(modeOf(shared), mode_t(0644));
    QCOMPARE(contentsOf(shared), QByteArray("b"));
}

void SafeFileWriteTest::longestNameFits() {
    // 255 bytes: the most a name may have. The temporary name must not grow with it.
    const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".text");
    QCOMPARE(QFile::encodeName(name).size(), 255);
    QVERIFY(SafeFileWrite::create(path(name), "first"));
    QVERIFY(SafeFileWrite::replace(path(name), "second"));
    QCOMPARE(contentsOf(path(name)), QByteArray("second"));
    QVERIFY(QFile::encodeName(QFileInfo(SafeFileWrite::temporaryPathFor(path(name))).fileName())
                .size() < 40);
}

void SafeFileWriteTest::finishedTemporaryFileTakesItsPlace() {
    const QString target = path(QStringLiteral("a.txt"));
    const QString temporary = SafeFileWrite::temporaryPathFor(target);
    QVERIFY(SafeFileWrite::isTemporaryName(QFileInfo(temporary).fileName()));
    QVERIFY(!SafeFileWrite::isTemporaryName(QStringLiteral("a.txt")));
    QFile file(temporary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("downloaded");
    file.close();

    QVERIFY(SafeFileWrite::createFrom(temporary, target));
    QVERIFY(!QFile::exists(temporary));
    QCOMPARE(contentsOf(target), QByteArray("downloaded"));

    // Creating refuses to replace; the caller keeps its temporary file.
    QVERIFY(QFile::copy(target, temporary));
    platform::Error error;
    QVERIFY(!SafeFileWrite::createFrom(temporary, target, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::AlreadyExists));
    QVERIFY(QFile::exists(temporary));
    QVERIFY(SafeFileWrite::replaceWith(temporary, target));
    QVERIFY(!QFile::exists(temporary));
    QVERIFY(!SafeFileWrite::replaceWith(temporary, target, &error));
    QCOMPARE(error.code(), int(SafeFileWrite::NoSource));
}

void SafeFileWriteTest::modificationDateIsGiven() {
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    const QString target = path(QStringLiteral("dated.txt"));
    QVERIFY(SafeFileWrite::replace(target, "x", nullptr, {date}));
    QCOMPARE(QFileInfo(target).lastModified().toSecsSinceEpoch(), date.toSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(SafeFileWriteTest)
#include "tst_safefilewrite.moc"
