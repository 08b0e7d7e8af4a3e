// Where the keyboard lands, in the running application: a document opened by any road takes the
// words typed next, with its caret in sight; the editor's search steps through the matches and
// leaves the one found selected in the text; and a second window is reached with the keys alone.

#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "app/KelvoraApplication.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace JourneySteps;

namespace {

// Where the document is opened from.
enum class Road {
    BrowserReturn,      // the document browser's documents, Return on the row
    BrowserDoubleClick, // the same, a double-click on the row
    FolderListReturn,   // the folder list beside the editor, Return on the row
    FolderListClick,    // the same, a click on the row
    HandedOver,         // a later launch hands the file over
};

// The document browser's place the document is reached from.
enum class Place { Kelvora, Home, Computer };

const QString Typed = QStringLiteral("Typed at once");

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Place)

class KeyboardLandsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void aDocumentOpenedByAnyRoadTakesTheWordsTypedNext_data();
    void aDocumentOpenedByAnyRoadTakesTheWordsTypedNext();

private:
    QTextEdit *text(platform::Window *window = nullptr) const;
    // Whether the caret of the text is drawn inside its visible part.
    static bool caretInSight(QTextEdit *text);
    // In the document browser's place, down the folders of relative (each opened with Return
    // or a double-click) to the document at its end, which is opened the same way.
    bool openInBrowser(Place place, const QString &relative, bool withReturn);
    // Makes the row named shown the current one of the documents, then opens it as the road
    // says.
    bool openRow(const QString &shown, bool withReturn);

    std::unique_ptr<RunningKelvora> m_kelvora;
    QByteArray m_home;
};

// The home folder is the sandbox's own, so that the browser's "Home" place shows only what the
// journey puts there.
void KeyboardLandsJourney::initTestCase() {
    m_home = qgetenv("HOME");
}

void KeyboardLandsJourney::cleanupTestCase() {
    qputenv("HOME", m_home);
}

void KeyboardLandsJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    const QString home = m_kelvora->sandbox().path() + QStringLiteral("/Home");
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    QVERIFY(m_kelvora->launch());
}

void KeyboardLandsJourney::cleanup() {
    m_kelvora.reset();
}

QTextEdit *KeyboardLandsJourney::text(platform::Window *window) const {
    return qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(
        m_kelvora->find(QAccessible::EditableText, QStringLiteral("Document contents"), window)));
}

bool KeyboardLandsJourney::caretInSight(QTextEdit *text) {
    const QRect caret = text->cursorRect();
    return text->viewport()->rect().contains(caret.center()) && caret.height() > 0;
}

bool KeyboardLandsJourney::openRow(const QString &shown, bool withReturn) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *row = kelvora.waitForControl(QAccessible::ListItem, shown);
    if (!withReturn)
        return kelvora.doubleClick(row);
    // One click makes the row the current one; the keys do the rest.
    if (!kelvora.click(row))
        return false;
    kelvora.press(Qt::Key_Return);
    return true;
}

bool KeyboardLandsJourney::openInBrowser(Place place, const QString &relative, bool withReturn) {
    RunningKelvora &kelvora = *m_kelvora;
    const QString name = place == Place::Kelvora ? QCoreApplication::applicationName()
                         : place == Place::Home  ? QStringLiteral("Home")
                                                 : QStringLiteral("Computer");
    if (!kelvora.click(kelvora.waitForControl(QAccessible::ListItem, name)))
        return false;
    const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype step = 0; step < names.size(); ++step) {
        const bool document = step == names.size() - 1;
        if (!openRow(document ? QFileInfo(names[step]).completeBaseName() : names[step],
                     withReturn))
            return false;
    }
    return true;
}

void KeyboardLandsJourney::aDocumentOpenedByAnyRoadTakesTheWordsTypedNext_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<Place>("place");
    for (const Place place : {Place::Kelvora, Place::Home, Place::Computer}) {
        const char *where = place == Place::Kelvora ? "Kelvora"
                            : place == Place::Home  ? "Home"
                                                    : "Computer";
        QTest::addRow("browser, %s, Return", where) << Road::BrowserReturn << place;
        QTest::addRow("browser, %s, double-click", where) << Road::BrowserDoubleClick << place;
    }
    QTest::newRow("folder list, Return") << Road::FolderListReturn << Place::Kelvora;
    QTest::newRow("folder list, click") << Road::FolderListClick << Place::Kelvora;
    QTest::newRow("handed over") << Road::HandedOver << Place::Kelvora;
}

// The user opens a document and types at once, without a click in the text: the words go into
// that document, where the caret shows them.
void KeyboardLandsJourney::aDocumentOpenedByAnyRoadTakesTheWordsTypedNext() {
    QFETCH(Road, road);
    QFETCH(Place, place);
    RunningKelvora &kelvora = *m_kelvora;
    const QString home = QString::fromUtf8(qgetenv("HOME"));
    const QString letter = kelvora.sandbox().writeFile(QStringLiteral("Home/Writing/Letter.txt"),
                                                       QByteArrayLiteral("Dear reader, "));
    QVERIFY(QDir(kelvora.documentsPath()).mkpath(QStringLiteral("Drafts")));
    QString document = kelvora.documentsPath() + QStringLiteral("/Drafts/Scene.txt");
    {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("The scene begins. ");
    }
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));

    switch (road) {
    case Road::BrowserReturn:
    case Road::BrowserDoubleClick: {
        const bool withReturn = road == Road::BrowserReturn;
        QString relative = QStringLiteral("Drafts/Scene.txt");
        if (place != Place::Kelvora) {
            document = letter;
            relative = place == Place::Home ? QStringLiteral("Writing/Letter.txt")
                                            : QDir::cleanPath(letter).mid(1);
        }
        QVERIFY2(openInBrowser(place, relative, withReturn), qPrintable(kelvora.describe()));
        break;
    }
    case Road::FolderListReturn:
    case Road::FolderListClick: {
        // Hello is open; the folder list beside it shows Drafts.
        QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Hello.txt")));
        QVERIFY(clickFolderRow(kelvora, QStringLiteral("Drafts")));
        QTRY_VERIFY(folderRow(kelvora, QStringLiteral("Scene")));
        if (road == Road::FolderListClick) {
            QVERIFY(clickFolderRow(kelvora, QStringLiteral("Scene")));
        } else {
            // The keyboard in the list, on the row: Return.
            QVERIFY(RunningKelvora::focusWidget() == RunningKelvora::widgetOf(folderList(kelvora)));
            kelvora.press(Qt::Key_Down);
            kelvora.press(Qt::Key_Return);
        }
        break;
    }
    case Road::HandedOver: {
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {letter}});
        QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
        // A copy in Documents is what opens.
        document = kelvora.documentsPath() + QStringLiteral("/Letter.txt");
        break;
    }
    }
    const QString before = readText(document);
    QVERIFY(!before.isEmpty());
    // The user waits until the document's words show.
    QTRY_VERIFY2(text() && text()->toPlainText() == before, qPrintable(kelvora.describe()));
    QTRY_VERIFY2(text()->hasFocus(),
                 RunningKelvora::focusWidget()
                     ? qPrintable(RunningKelvora::focusWidget()->metaObject()->className())
                     : "nothing has the keyboard");
    QVERIFY(caretInSight(text()));
    RunningKelvora::type(Typed);
    QVERIFY(caretInSight(text()));
    QVERIFY2(RunningKelvora::waitFor([&] { return readText(document).contains(Typed); }, 15000),
             qPrintable(readText(document)));
    QCOMPARE(readText(document).remove(Typed), before);
}

QTEST_MAIN(KeyboardLandsJourney)
#include "tst_keyboardlands.moc"
