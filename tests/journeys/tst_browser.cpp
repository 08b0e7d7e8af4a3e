#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "ScreenPixels.h"
#include "platform/ui/Window.h"
#include "shell/views/ViewSettings.h"

#include <QAbstractItemView>
#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace JourneySteps;

namespace {

const QString LetterText = QStringLiteral("Dear reader,\nthis letter lives outside Kelvora.\n");

} // namespace

// The document browser a window starts on, as a user works it: a selected row, a new document
// made in a folder of the user's home, edited and closed with Done, and a document opened in a
// new window.
class BrowserJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aSelectedRowKeepsItsIcon();
    void aNewDocumentIsEditedAndClosedWithDone();
    void aNewDocumentInKelvoraTakesTheTypingAtOnce();
    void aDocumentOpensInANewWindow();
    void aNameThatIsNotUtf8OpensItsOwnFile_data();
    void aNameThatIsNotUtf8OpensItsOwnFile();

private:
    // The browser's list of documents in window.
    QAbstractItemView *documentList(platform::Window *window = nullptr) const;
    // Shows the Writing folder of the home folder in the first window's browser.
    bool browseToWriting();

    std::unique_ptr<RunningKelvora> m_kelvora;
    QByteArray m_home;
    QString m_writing;
};

// The home folder is the sandbox's own, so that the browser's "Home" place shows only what the
// journey puts there.
void BrowserJourney::initTestCase() {
    m_home = qgetenv("HOME");
}

void BrowserJourney::cleanupTestCase() {
    qputenv("HOME", m_home);
}

void BrowserJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    const QString home = m_kelvora->sandbox().path() + QStringLiteral("/Home");
    m_writing = home + QStringLiteral("/Writing");
    QVERIFY(QDir().mkpath(m_writing));
    m_kelvora->sandbox().writeFile(QStringLiteral("Home/Writing/Letter.txt"), LetterText.toUtf8());
    qputenv("HOME", home.toUtf8());
    QVERIFY(m_kelvora->launch());
}

void BrowserJourney::cleanup() {
    m_kelvora.reset();
}

QAbstractItemView *BrowserJourney::documentList(platform::Window *window) const {
    return qobject_cast<QAbstractItemView *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::List, QStringLiteral("Documents"), window)));
}

bool BrowserJourney::browseToWriting() {
    RunningKelvora &kelvora = *m_kelvora;
    return kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Home"))) &&
           kelvora.doubleClick(
               kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Writing"))) &&
           kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Letter"));
}

void BrowserJourney::aSelectedRowKeepsItsIcon() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(kelvora.waitForControl(QAccessible::ListItem,
                                                  QCoreApplication::applicationName())),
             qPrintable(kelvora.describe()));
    QAccessibleInterface *hello =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello"));
    QVERIFY2(hello, qPrintable(kelvora.describe()));
    // One click selects the row, which is drawn in the tint.
    QVERIFY(kelvora.click(hello));
    QAbstractItemView *list = documentList();
    QVERIFY(list);
    QTRY_COMPARE(list->selectionModel()->selectedIndexes().size(), 1);
    const QModelIndex selected = list->selectionModel()->selectedIndexes().first();
    QCOMPARE(selected.data().toString(), QStringLiteral("Hello"));

    const QImage shot = kelvora.screenshot(QStringLiteral("journey6-selected-row"));
    const QRect row = list->visualRect(selected);
    const QRect icon(row.left(), row.top(), list->iconSize().width() + 8, row.height());
    const QColor tint = list->palette().color(QPalette::Highlight);
    const QRect inWindow = RunningKelvora::placeInWindow(list->viewport(), row);
    // The row is tinted; the icon and the name stand out from the tint.
    QVERIFY(ScreenPixels::distance(shot.pixelColor(inWindow.right() - 2, inWindow.center().y()),
                                   tint) <= 6);
    QVERIFY(RunningKelvora::inkPixels(shot, RunningKelvora::placeInWindow(list->viewport(), icon),
                                      tint) > 20);
    QVERIFY(RunningKelvora::inkPixels(
                shot,
                RunningKelvora::placeInWindow(list->viewport(),
                                              row.adjusted(icon.width(), 0, -row.width() / 2, 0)),
                tint) > 20);
}

void BrowserJourney::aNewDocumentIsEditedAndClosedWithDone() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(browseToWriting(), qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Create Document"))));
    // The new empty document lies in the folder browsed, and no editor opens on it.
    QStringList made;
    QTRY_COMPARE((made = QDir(m_writing).entryList(QDir::Files)).size(), 2);
    made.removeAll(QStringLiteral("Letter.txt"));
    const QString created = m_writing + QLatin1Char('/') + made.constFirst();
    QVERIFY(created.endsWith(QStringLiteral(".txt")));
    QCOMPARE(readText(created), QString());
    const QString shown = QFileInfo(created).completeBaseName();
    QAccessibleInterface *row = kelvora.waitForControl(QAccessible::ListItem, shown);
    QVERIFY2(row, qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));

    // Opened, typed into and closed with Done: the text is on disk, the browser is back.
    QVERIFY(kelvora.doubleClick(row));
    QAccessibleInterface *contents =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY2(contents, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(contents));
    QTRY_VERIFY(RunningKelvora::widgetOf(contents)->hasFocus());
    kelvora.type(QStringLiteral("A new beginning"));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("A new beginning"));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Done"))));
    QTRY_VERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QTRY_COMPARE(readText(created), QStringLiteral("A new beginning"));
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, shown));

    // On screen: the browser's paper, and the new document's name in ink on its row.
    QAbstractItemView *list = documentList();
    QVERIFY(list);
    const QImage shot = kelvora.screenshot(QStringLiteral("journey6-new-document-done"));
    const QColor paper = list->palette().color(QPalette::Base);
    const QRect listPlace =
        RunningKelvora::placeInWindow(list->viewport(), list->viewport()->rect());
    QCOMPARE(shot.pixelColor(listPlace.bottomRight() - QPoint(4, 4)), paper);
    QAccessibleInterface *newRow = kelvora.find(QAccessible::ListItem, shown);
    const QRect rowPlace = newRow->rect().translated(-kelvora.window()->mapToGlobal(QPoint(0, 0)));
    QVERIFY(RunningKelvora::inkPixels(shot, rowPlace, paper) > 20);
}

// Made in Kelvora's own folder, the new document opens in the editor with the keyboard in its
// text: what the user types goes straight into it.
void BrowserJourney::aNewDocumentInKelvoraTakesTheTypingAtOnce() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(kelvora.waitForControl(QAccessible::ListItem,
                                                  QCoreApplication::applicationName())),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")));
    const QDir documents(kelvora.documentsPath());
    const QStringList before = documents.entryList(QDir::Files);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Create Document"))));

    QAccessibleInterface *contents =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY2(contents, qPrintable(kelvora.describe()));
    QTRY_VERIFY(RunningKelvora::widgetOf(contents)->hasFocus());
    kelvora.type(QStringLiteral("Straight in"));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("Straight in"));
    QStringList made = documents.entryList(QDir::Files);
    for (const QString &name : before)
        made.removeAll(name);
    QCOMPARE(made.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(readText(documents.filePath(made.constFirst())),
                              QStringLiteral("Straight in"), 6000);
}

void BrowserJourney::aDocumentOpensInANewWindow() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(browseToWriting(), qPrintable(kelvora.describe()));
    platform::Window *first = kelvora.window();
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, QStringLiteral("Letter")),
                          Qt::RightButton));
    QAccessibleInterface *newWindow =
        kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Open in a New Window"));
    QVERIFY2(newWindow, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(newWindow));

    // A second window opens with the letter in its editor; the first still shows its browser.
    QTRY_COMPARE(kelvora.windows().size(), 2);
    platform::Window *second = kelvora.windows().at(1);
    QVERIFY(second != first);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QTRY_COMPARE(editorText(kelvora, second), LetterText);
    QVERIFY(kelvora.find(QAccessible::Button, QStringLiteral("Done"), second));
    QVERIFY2(kelvora.find(QAccessible::ListItem, QStringLiteral("Letter"), first),
             qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), first));

    // On screen: the letter's ink on the editor's paper in the new window.
    QWidget *text = RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), second));
    QVERIFY(text);
    const QImage shot = kelvora.screenshot(QStringLiteral("journey6-new-window"), second);
    const QColor paper = shell::ViewSettings::shared().paper();
    const QRect textPlace =
        RunningKelvora::placeInWindow(text, text->rect()).intersected(shot.rect());
    QCOMPARE(ScreenPixels::commonest(shot, textPlace), paper);
    QVERIFY(RunningKelvora::inkPixels(shot, textPlace, paper) > 100);
    QCOMPARE(readText(m_writing + QStringLiteral("/Letter.txt")), LetterText);
}

void BrowserJourney::aNameThatIsNotUtf8OpensItsOwnFile_data() {
    QTest::addColumn<QByteArray>("name");  // as the file system holds it
    QTest::addColumn<QString>("textName"); // the name it is given to be opened
    QTest::addColumn<bool>("twin");        // a UTF-8 name lies beside it that it decodes to
    QTest::addColumn<bool>("inKelvora");   // in Kelvora's own folder, else in the home folder
    const QByteArray latin1("caf\xe9.txt");
    const QString cafe = QStringLiteral("caf\u00e9.txt");
    QTest::newRow("Latin-1, alone") << latin1 << cafe << false << false;
    QTest::newRow("Latin-1, beside its twin") << latin1 << cafe << true << false;
    QTest::newRow("a lone continuation byte, beside its twin")
        << QByteArray("\x80note.txt") << QStringLiteral("\u20acnote.txt") << true << false;
    QTest::newRow("Latin-1 in Kelvora, beside its twin") << latin1 << cafe << true << true;
}

// A document whose name is not UTF-8 (written on a system in another encoding), alone or beside
// one whose UTF-8 name is what the first decodes to. The browser lists it on a row of its own,
// marked, and opens its own file, once it has a name Kelvora can use, which it asks to give it;
// the twin's row opens the twin.
void BrowserJourney::aNameThatIsNotUtf8OpensItsOwnFile() {
    QFETCH(QByteArray, name);
    QFETCH(QString, textName);
    QFETCH(bool, twin);
    QFETCH(bool, inKelvora);
    RunningKelvora &kelvora = *m_kelvora;
    const QString folder = inKelvora ? kelvora.documentsPath() : m_writing;
    const QString decoded = QFile::decodeName(name);
    const QByteArray twinPath = QFile::encodeName(folder + QLatin1Char('/') + decoded);
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    QVERIFY(twinPath != path);
    QList<std::pair<QByteArray, QByteArray>> files{{path, "Words of another system.\n"}};
    if (twin)
        files.append({twinPath, "The twin's own words.\n"});
    for (const auto &[at, text] : files) {
        const int fd = ::open(at.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);
    }
    // Removed by its bytes when the rename did not happen: the sandbox's removal decodes names.
    const auto removeOdd = qScopeGuard([&path] { ::unlink(path.constData()); });
    const QString twinRow = QFileInfo(decoded).completeBaseName();
    const QString row = twinRow + QStringLiteral(" (invalid encoding)");
    if (inKelvora) {
        QVERIFY2(kelvora.click(kelvora.waitForControl(QAccessible::ListItem,
                                                      QCoreApplication::applicationName())),
                 qPrintable(kelvora.describe()));
    } else {
        QVERIFY2(browseToWriting(), qPrintable(kelvora.describe()));
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, row), qPrintable(kelvora.describe()));
    if (twin)
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, twinRow),
                 qPrintable(kelvora.describe()));
    else
        QVERIFY(!kelvora.find(QAccessible::ListItem, twinRow));
    // Found again: rows listed since may have taken the place of those found before.
    QAccessibleInterface *odd = kelvora.find(QAccessible::ListItem, row);
    QVERIFY(odd);

    QVERIFY(kelvora.doubleClick(odd));
    QAccessibleInterface *rename =
        kelvora.waitForControl(QAccessible::Button, QStringLiteral("Rename and Open"));
    QVERIFY2(rename, qPrintable(kelvora.describe()));
    const QStringList shown = alertShownWhole(rename);
    QVERIFY2(shown.join(u' ').contains(QStringLiteral("not valid UTF-8")),
             qPrintable(shown.join(u'|')));
    QVERIFY2(shown.join(u' ').contains(textName), qPrintable(shown.join(u'|')));
    // Until it is answered, nothing is renamed or opened.
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QVERIFY(::access(path.constData(), F_OK) == 0);
    QVERIFY(kelvora.click(rename));
    QTRY_COMPARE(editorText(kelvora), QStringLiteral("Words of another system.\n"));
    QCOMPARE(readText(folder + QLatin1Char('/') + textName),
             QStringLiteral("Words of another system.\n"));
    QVERIFY(::access(path.constData(), F_OK) != 0);
    if (twin)
        QCOMPARE(readText(QFile::decodeName(twinPath)), QStringLiteral("The twin's own words.\n"));
}

QTEST_MAIN(BrowserJourney)
#include "tst_browser.moc"
