#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "app/KelvoraApplication.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/ui/Alert.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

using namespace JourneySteps;

namespace {

// The roads by which a document or folder comes into the Documents folder under a name.
enum class Road {
    HandedOver,  // another program hands a file over (a later launch with its path)
    Import,      // the folder list's import from cloud storage
    Link,        // a link that writes to a named document
    LinkFolder,  // a link that writes to a document in a named folder
    Rename,      // the document title's rename
    NewDocument, // the folder list's new-document button
    NewFolder,   // the folder list's new-folder button
    Sample,      // the first launch's sample documents
};

// Two names are one for Dropbox when they differ only in letter case or Unicode composition:
// the key a test compares them by, written apart from Kelvora's own.
QString sameNameKey(const QString &name) {
    return name.toLower().normalized(QString::NormalizationForm_C);
}

// The entries of the Documents folder that hold name, as they are written on disk.
QStringList holdersOf(RunningKelvora &kelvora, const QString &name) {
    QStringList holders;
    const QStringList entries = QDir(kelvora.documentsPath())
                                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (sameNameKey(entry) == sameNameKey(name))
            holders.append(entry);
    }
    return holders;
}

// The alert shown once one shows (its title and message), empty when none does.
QStringList alertShown() {
    if (!RunningKelvora::waitFor([] { return platform::Alert::visibleAlerts().size() == 1; }))
        return {};
    const platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
    return {alert->alertTitle(), alert->message()};
}

const QString Composed = QStringLiteral("Caf\u00e9 Notes");
const QString Decomposed = QStringLiteral("Cafe\u0301 Notes");

} // namespace

Q_DECLARE_METATYPE(Road)

// Dropbox keeps one item for names that differ only in letter case or Unicode composition
// ("Notes.txt", "notes.txt"; "é" as one character or as "e" and an accent). Whatever road brings
// a document into the Documents folder under a name, a document holding that name in another
// case or composition holds it as surely as one of exactly that name: the question whether to
// replace it is asked, the text goes into it, or the new item takes another name, and never does
// a second item of the same name come beside it.
class SameNamesJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aNameInAnotherCaseOrCompositionIsTheSameName_data();
    void aNameInAnotherCaseOrCompositionIsTheSameName();
    void keepingBothNumbersTheCopyPastNamesInAnotherCase_data();
    void keepingBothNumbersTheCopyPastNamesInAnotherCase();

private:
    // Takes the road with the incoming name; false when a step finds nothing to press.
    bool bringIn(Road road, const QString &incoming);
    bool renameShownDocument(const QString &name);

    std::unique_ptr<RunningKelvora> m_kelvora;
    std::unique_ptr<OwnTrash> m_trash;
};

void SameNamesJourney::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    m_trash = std::make_unique<OwnTrash>(m_kelvora->sandbox());
}

void SameNamesJourney::cleanup() {
    m_kelvora.reset();
    m_trash.reset();
}

void SameNamesJourney::aNameInAnotherCaseOrCompositionIsTheSameName_data() {
    QTest::addColumn<Road>("road");
    // The name the Documents folder holds already, and the name the road brings in.
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("incoming");
    const struct {
        const char *tag;
        Road road;
        QString incoming;
    } roads[] = {
        {"handed over", Road::HandedOver, Composed + QStringLiteral(".txt")},
        {"imported", Road::Import, Composed + QStringLiteral(".txt")},
        {"link", Road::Link, Composed + QStringLiteral(".txt")},
        {"link into a folder", Road::LinkFolder, Composed},
        {"rename", Road::Rename, Composed + QStringLiteral(".txt")},
        {"new document", Road::NewDocument, QStringLiteral("Untitled.txt")},
        {"new folder", Road::NewFolder, QStringLiteral("Untitled Folder")},
        {"sample", Road::Sample, QStringLiteral("Hello.txt")},
    };
    for (const auto &each : roads) {
        QTest::addRow("%s, exact name", each.tag) << each.road << each.incoming << each.incoming;
        QTest::addRow("%s, other case", each.tag)
            << each.road << each.incoming.toUpper() << each.incoming;
        // The names Kelvora gives new items and samples have no letter that composes.
        if (each.incoming.startsWith(Composed))
            QTest::addRow("%s, decomposed", each.tag)
                << each.road << QString(each.incoming).replace(Composed, Decomposed)
                << each.incoming;
    }
}

void SameNamesJourney::aNameInAnotherCaseOrCompositionIsTheSameName() {
    QFETCH(Road, road);
    QFETCH(QString, existing);
    QFETCH(QString, incoming);
    RunningKelvora &kelvora = *m_kelvora;
    const QString existingPath = kelvora.documentsPath() + QLatin1Char('/') + existing;
    const bool folder = road == Road::NewFolder || road == Road::LinkFolder;
    QVERIFY(folder ? QDir().mkpath(existingPath) : writeText(existingPath, "Kept words.\n"));
    QVERIFY(writeText(kelvora.documentsPath() + QStringLiteral("/Draft.txt"), "A draft.\n"));
    QVERIFY(kelvora.launch());

    QVERIFY2(bringIn(road, incoming), qPrintable(kelvora.describe()));
    const QString incomingStem = QFileInfo(incoming).completeBaseName();
    switch (road) {
    case Road::HandedOver:
    case Road::Import: {
        // Asked, as for the name exactly; Replace puts the words into the document that holds
        // the name.
        const QString asked = road == Road::HandedOver ? incomingStem : incoming;
        QCOMPARE(alertShown().value(0), asked + QStringLiteral(" already exist"));
        QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Replace"))));
        QTRY_COMPARE(readText(existingPath), QStringLiteral("Brought in.\n"));
        QTRY_COMPARE(editorText(kelvora), QStringLiteral("Brought in.\n"));
        break;
    }
    case Road::Link:
        QTRY_COMPARE(readText(existingPath), QStringLiteral("Kept words.\nMore"));
        break;
    case Road::LinkFolder:
        QTRY_COMPARE(readText(existingPath + QStringLiteral("/Scene.txt")), QStringLiteral("More"));
        break;
    case Road::Rename:
        QCOMPARE(alertShown().value(1),
                 QStringLiteral("The name “%1” is already taken or invalid. Please choose a "
                                "different name.")
                     .arg(incomingStem));
        QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("OK"))));
        QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
        QCOMPARE(readText(kelvora.documentsPath() + QStringLiteral("/Draft.txt")),
                 QStringLiteral("A draft.\n"));
        break;
    case Road::NewDocument:
        QTRY_VERIFY(
            QFileInfo(kelvora.documentsPath() + QStringLiteral("/Untitled 1.txt")).isFile());
        break;
    case Road::NewFolder:
        QTRY_VERIFY(
            QFileInfo(kelvora.documentsPath() + QStringLiteral("/Untitled Folder 1")).isDir());
        break;
    case Road::Sample:
        // The other sample came in; this one stayed out.
        QVERIFY(QFileInfo::exists(kelvora.documentsPath() + QStringLiteral("/Tips & Tricks.txt")));
        break;
    }
    QCOMPARE(holdersOf(kelvora, incoming), QStringList{existing});
    if (road != Road::HandedOver && road != Road::Import && road != Road::Link && !folder)
        QCOMPARE(readText(existingPath), QStringLiteral("Kept words.\n"));
}

// A file handed over under a taken name and kept beside it: its numbered name passes over a
// number that another case or composition of the name holds.
void SameNamesJourney::keepingBothNumbersTheCopyPastNamesInAnotherCase_data() {
    QTest::addColumn<QString>("existing");  // the document that holds the name
    QTest::addColumn<QString>("firstCopy"); // a copy already numbered, if any
    QTest::addColumn<QString>("incoming");  // the stem of the file handed over
    QTest::addColumn<QString>("kept");      // the name Keep Both gives it
    QTest::newRow("names in another case")
        << Composed.toLower() + QStringLiteral(".txt") << QStringLiteral("CAFE\u0301 NOTES-1.txt")
        << Composed << Composed + QStringLiteral("-2.txt");
    // The stem gives way to the number: a name longer than 255 bytes cannot be made.
    const QString longest(251, u'L');
    QTest::newRow("a name as long as a name may be")
        << longest + QStringLiteral(".txt") << QString() << longest
        << longest.left(249) + QStringLiteral("-1.txt");
}

void SameNamesJourney::keepingBothNumbersTheCopyPastNamesInAnotherCase() {
    QFETCH(QString, existing);
    QFETCH(QString, firstCopy);
    QFETCH(QString, incoming);
    QFETCH(QString, kept);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath() + QLatin1Char('/');
    QVERIFY(writeText(documents + existing, "Kept words.\n"));
    if (!firstCopy.isEmpty())
        QVERIFY(writeText(documents + firstCopy, "First copy.\n"));
    QVERIFY(kelvora.launch());

    QVERIFY2(bringIn(Road::HandedOver, incoming + QStringLiteral(".txt")),
             qPrintable(kelvora.describe()));
    QCOMPARE(alertShown().value(0), incoming + QStringLiteral(" already exist"));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Keep Both"))));
    QTRY_COMPARE(readText(documents + kept), QStringLiteral("Brought in.\n"));
    if (!firstCopy.isEmpty()) {
        QCOMPARE(holdersOf(kelvora, firstCopy), QStringList{firstCopy});
        QCOMPARE(readText(documents + firstCopy), QStringLiteral("First copy.\n"));
    }
    QCOMPARE(readText(documents + existing), QStringLiteral("Kept words.\n"));
}

bool SameNamesJourney::bringIn(Road road, const QString &incoming) {
    RunningKelvora &kelvora = *m_kelvora;
    const auto later = [&kelvora](const QString &argument) {
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {argument}});
        return reply.errors.isEmpty();
    };
    const QString elsewhere = kelvora.sandbox().path() + QStringLiteral("/Downloads/") + incoming;
    switch (road) {
    case Road::HandedOver:
        return writeText(elsewhere, "Brought in.\n") && later(elsewhere);
    case Road::Import:
        return writeText(elsewhere, "Brought in.\n") &&
               kelvora.openFromDocumentBrowser(QStringLiteral("Draft.txt")) &&
               importThroughThePicker(kelvora, elsewhere);
    case Road::Link:
    case Road::LinkFolder:
        return later(QStringLiteral("kelvora://new/") +
                     QString::fromLatin1(QUrl::toPercentEncoding(incoming)) +
                     (road == Road::LinkFolder ? QStringLiteral("/Scene") : QString()) +
                     QStringLiteral("?body=More"));
    case Road::Rename:
        return kelvora.openFromDocumentBrowser(QStringLiteral("Draft.txt")) &&
               renameShownDocument(QFileInfo(incoming).completeBaseName());
    case Road::NewDocument:
    case Road::NewFolder:
        return kelvora.openFromDocumentBrowser(QStringLiteral("Draft.txt")) &&
               kelvora.click(kelvora.find(QAccessible::Button, road == Road::NewDocument
                                                                   ? QStringLiteral("New document")
                                                                   : QStringLiteral("New folder")));
    case Road::Sample:
        // The launch has taken it.
        return true;
    }
    return false;
}

bool SameNamesJourney::renameShownDocument(const QString &name) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(titleOf(kelvora, QStringLiteral("Document title"))) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Rename"))) ||
        !RunningKelvora::waitFor(
            [] { return qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()) != nullptr; }))
        return false;
    kelvora.type(name + QLatin1Char('\n'));
    return true;
}

QTEST_MAIN(SameNamesJourney)
#include "tst_samenames.moc"
