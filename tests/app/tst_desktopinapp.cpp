// Kelvora as a desktop application, launched as main launches it and driven through its windows:
// where its first window starts, the typeface it writes in, what a double-click opens, and what
// screen readers find in its windows.

#include "NextTurn.h"
#include "NotARegularFile.h"
#include "Notices.h"
#include "RunningKelvora.h"
#include "Watchdog.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "folders/FolderView.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/instance/InstanceMessage.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "settings/extras/AlternateIcons.h"
#include "shell/ApplicationController.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/BundledTypeface.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &contents = "words\n") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Every file of one folder copied into another: what a later launch finds on disk.
void copyFolder(const QString &from, const QString &to) {
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = to + path.mid(from.size());
        if (entries.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (entries.fileInfo().isFile()) {
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(path, target);
        }
    }
}

// Whether a control below parent has this role and name.
bool holds(QAccessibleInterface *parent, QAccessible::Role role, const QString &name) {
    for (int index = 0; parent && index < parent->childCount(); ++index) {
        QAccessibleInterface *child = parent->child(index);
        if ((child->role() == role && child->text(QAccessible::Name) == name) ||
            holds(child, role, name))
            return true;
    }
    return false;
}

// The top-level window, as the application's accessibility tree lists it, that holds control;
// null when the tree does not reach control from the application (a window of its own that is
// not listed, as a popup is not).
QAccessibleInterface *listedWindowOf(QAccessibleInterface *control) {
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface *below = control;
    while (below && below->parent() && below->parent() != application)
        below = below->parent();
    return below && application->indexOfChild(below) >= 0 ? below : nullptr;
}

int countNamed(const QList<QAccessibleInterface *> &controls, const QString &name) {
    return int(std::count_if(controls.cbegin(), controls.cend(), [&name](auto *control) {
        return control->text(QAccessible::Name) == name;
    }));
}

QStringList childNames(QAccessibleInterface *list) {
    QStringList names;
    for (int index = 0; index < list->childCount(); ++index)
        names << list->child(index)->text(QAccessible::Name);
    return names;
}

// The control that a click at a point of the screen acts on (a row, a button), as the window's
// tree places it: the innermost there that offers an action. Null when there is none.
QAccessibleInterface *controlAt(QWidget *window, QPoint global) {
    QList<QAccessibleInterface *> below{QAccessible::queryAccessibleInterface(window)};
    while (QAccessibleInterface *inner = below.last()->childAt(global.x(), global.y()))
        below << inner;
    for (auto each = below.crbegin(); each != below.crend(); ++each) {
        if ((*each)->actionInterface() && !(*each)->actionInterface()->actionNames().isEmpty())
            return *each;
    }
    return nullptr;
}

// What a double-click opens.
enum class Opener {
    SettingsRow,
    FontFamilyDetails,
    Back,
    FolderListRow,
    DocumentBrowserRow,
    DocumentBrowserFolderOnOneClick
};

// A desktop whose lists open an item on one click (a setting of some desktops).
class OneClickStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override {
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// What another program hands over that Kelvora refuses, or that the user answers "Stop".
enum class Refused {
    FileNotText,
    Pipe,
    TakenNameStopped,
    LinkLeadingOutside,
    UnknownLink,
    LinkToMissingDocument,
    LinkToPipe
};

// The text a text editor shows, its caret marked "|".
QString withCaret(const QTextEdit *text) {
    if (!text)
        return QStringLiteral("(the editor is gone)");
    QString marked = text->toPlainText();
    return marked.insert(text->textCursor().position(), QLatin1Char('|'));
}

// Every file below folder that holds words.
QStringList filesHolding(const QString &folder, const QByteArray &words) {
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (files.fileInfo().isFile() && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains(words))
            holding << file.fileName();
    }
    return holding;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Refused)

class DesktopInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void browserStartsInTheDocumentsThenWhereTheUserLeftIt();
    void defaultFontIsTheBundledTypeface();
    void windowCarriesTheIconChosen();
    void fontListsAnswerTheMouse();
    void aDoubleClickOpensOnceAndChoosesNothingOnWhatItOpens_data();
    void aDoubleClickOpensOnceAndChoosesNothingOnWhatItOpens();
    void storedFontThatIsMissingShowsAsSuch();
    void folderRowsAreListItemsForScreenReaders();
    void eachControlHasOneMeaningfulName();
    void aDocumentOpenedFromOutsideTakesTheWordsTypedNext_data();
    void aDocumentOpenedFromOutsideTakesTheWordsTypedNext();
    void noSingleKeyReplacesTheDocumentBeingWritten();
    void whatIsNotARegularFileIsRefusedAtOnce_data();
    void whatIsNotARegularFileIsRefusedAtOnce();
    void aLinkThatAppendsMergesIntoTheDocumentBeingWritten_data();
    void aLinkThatAppendsMergesIntoTheDocumentBeingWritten();
    void whatIsRefusedLeavesTheDocumentBeingWritten_data();
    void whatIsRefusedLeavesTheDocumentBeingWritten();
    void aRefusedLinkLeavesTheDocumentBrowserAsItWas_data();
    void aRefusedLinkLeavesTheDocumentBrowserAsItWas();

private:
    PathController *store() const;
    // Opens a document as the user does: double-clicks in the document browser.
    void openInBrowser(const QStringList &folders, const QString &document);
    // Opens the settings' list of font families, as the user does; null when it does not show.
    QAccessibleInterface *openFontFamilies();
    // Presses the arrows in list until its row is whole in sight; false when it never is.
    bool bringIntoSight(QAccessibleInterface *list, int row);

    std::unique_ptr<RunningKelvora> m_kelvora;
};

void DesktopInAppTest::init() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
}

void DesktopInAppTest::cleanup() {
    m_kelvora.reset();
}

PathController *DesktopInAppTest::store() const {
    auto *services =
        dynamic_cast<StorePathServices *>(m_kelvora->kelvora().delegate().pathController());
    return services ? services->pathController() : nullptr;
}

void DesktopInAppTest::openInBrowser(const QStringList &folders, const QString &document) {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *place =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"));
    QVERIFY2(place, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(place));
    for (const QString &name : folders + QStringList{document}) {
        QAccessibleInterface *row = kelvora.waitForControl(QAccessible::ListItem, name);
        QVERIFY2(row, qPrintable(kelvora.describe()));
        QVERIFY(kelvora.doubleClick(row));
    }
}

void DesktopInAppTest::browserStartsInTheDocumentsThenWhereTheUserLeftIt() {
    RunningKelvora &kelvora = *m_kelvora;
    // The first window shows the documents, titled with the folder's name.
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")),
             qPrintable(kelvora.describe()));
    QVERIFY(kelvora.find(QAccessible::ListItem, QStringLiteral("Tips & Tricks")));
    QVERIFY(kelvora.find(QAccessible::StaticText, QStringLiteral("Kelvora")));

    // The home folder is called Home, never by the login name that names it.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, QStringLiteral("Home"))));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Home")),
             qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::StaticText, QFileInfo(QDir::homePath()).fileName()));

    // Back in the documents, the user opens a folder of them.
    writeFile(kelvora.documentsPath() + QStringLiteral("/Work/Plan.txt"));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, QStringLiteral("Kelvora"))));
    QAccessibleInterface *work = kelvora.waitForControl(QAccessible::ListItem, "Work");
    QVERIFY2(work, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.doubleClick(work));
    QVERIFY2(kelvora.waitForControl(QAccessible::StaticText, QStringLiteral("Work")),
             qPrintable(kelvora.describe()));
    kelvora.terminate();

    // A later launch knows only what the first left on disk, and starts where the user was.
    auto later = std::make_unique<RunningKelvora>();
    copyFolder(kelvora.sandbox().path(), later->sandbox().path());
    QVERIFY(later->launch());
    QVERIFY2(later->waitForControl(QAccessible::StaticText, QStringLiteral("Work")),
             qPrintable(later->describe()));
    QVERIFY(later->waitForControl(QAccessible::ListItem, QStringLiteral("Plan")));
    QVERIFY(!later->find(QAccessible::ListItem, QStringLiteral("Hello")));
}

void DesktopInAppTest::defaultFontIsTheBundledTypeface() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString family = BundledTypeface::familyName();
    QCOMPARE(QFontDatabase::styles(family).size(), 4);

    // The settings' font list shows it as an installed family, and as the one chosen.
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))));
    QAccessibleInterface *fonts = kelvora.waitForControl(QAccessible::ListItem, "Fonts & Colors");
    QVERIFY2(fonts, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(fonts));
    QAccessibleInterface *fontRow = kelvora.waitForControl(QAccessible::ListItem, "Font");
    QVERIFY2(fontRow, qPrintable(kelvora.describe()));
    // By the family's name as the user knows it, not the name it is stored under.
    QVERIFY(holds(fontRow, QAccessible::StaticText, family));
    QVERIFY(kelvora.click(fontRow));
    QAccessibleInterface *familyRow = kelvora.waitForControl(QAccessible::ListItem, family);
    QVERIFY2(familyRow, qPrintable(kelvora.describe()));
    QVERIFY(familyRow->state().checked);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Back"))));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Close"))));

    // The editor writes in it.
    writeFile(kelvora.documentsPath() + QStringLiteral("/Draft.txt"));
    QAccessibleInterface *draft = kelvora.waitForControl(QAccessible::ListItem, "Draft");
    QVERIFY2(draft, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.doubleClick(draft));
    QAccessibleInterface *text =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents"));
    QVERIFY2(text, qPrintable(kelvora.describe()));
    auto *editor = qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(text));
    QVERIFY(editor);
    const QFont font = editor->document()->defaultFont();
    QCOMPARE(QFontInfo(font).family(), family);
    QCOMPARE(QFontInfo(font).styleName(), QStringLiteral("Regular"));
    QCOMPARE(QRawFont::fromFont(font).familyName(), family);
}

// The icon chosen in the settings is the window's, as the desktop shows it, at the next launch.
void DesktopInAppTest::windowCarriesTheIconChosen() {
    RunningKelvora &kelvora = *m_kelvora;
    kelvora.terminate();
    platform::UserDefaults::standard().setString(AlternateIcons::AlternateIconNameKey,
                                                 QStringLiteral("Icon1"));
    QVERIFY(platform::UserDefaults::standard().synchronize());
    QApplication::setWindowIcon(QIcon());
    QVERIFY(kelvora.launch());
    const auto corner = [](const QIcon &icon) { return icon.pixmap(29).toImage().pixel(14, 3); };
    const QRgb chosen = corner(AlternateIcons::icon(QStringLiteral("Icon1")));
    QVERIFY(chosen != corner(AlternateIcons::icon(QString())));
    QWindow *window = kelvora.window()->windowHandle();
    QVERIFY(window);
    QTRY_COMPARE(corner(window->icon()), chosen);
}

QAccessibleInterface *DesktopInAppTest::openFontFamilies() {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::ListItem, "Fonts & Colors")) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::ListItem, "Font")))
        return nullptr;
    return kelvora.waitForControl(QAccessible::List, "Font");
}

bool DesktopInAppTest::bringIntoSight(QAccessibleInterface *list, int row) {
    RunningKelvora &kelvora = *m_kelvora;
    if (!kelvora.tabTo(QAccessible::List, list->text(QAccessible::Name)))
        return false;
    for (int step = 0; step <= list->childCount(); ++step) {
        const QRect place = list->child(row)->rect();
        if (list->rect().contains(place))
            return true;
        kelvora.press(place.top() < list->rect().top() ? Qt::Key_Up : Qt::Key_Down);
    }
    return false;
}

// The font lists with the mouse: a click on a family chooses it; a click on a family's detail
// button opens its faces and chooses nothing.
void DesktopInAppTest::fontListsAnswerTheMouse() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString bundled = BundledTypeface::familyName();
    QAccessibleInterface *families = openFontFamilies();
    QVERIFY2(families, qPrintable(kelvora.describe()));
    int single = -1;
    int bundledRow = -1;
    for (int index = 0; index < families->childCount(); ++index) {
        QAccessibleInterface *row = families->child(index);
        if (row->text(QAccessible::Name) == bundled)
            bundledRow = index;
        else if (single < 0 && row->actionInterface()->actionNames().size() == 1)
            single = index;
    }
    // scripts/bootstrap installs one (Noto Mono).
    QVERIFY2(single >= 0, "no installed font family has a single face");
    QVERIFY(bundledRow >= 0 && families->child(bundledRow)->state().checked);

    // The family may lie out of sight among the others: the user brings it into sight first.
    QVERIFY(bringIntoSight(families, single));
    const QString family = families->child(single)->text(QAccessible::Name);
    QVERIFY(kelvora.click(families->child(single)));
    QTRY_COMPARE(platform::UserDefaults::standard().stringForKey(shell::FontNameDefaultsKey),
                 family);
    QVERIFY(families->child(single)->state().checked && families->child(single)->state().selected);
    QVERIFY(!families->child(bundledRow)->state().checked);

    // The detail button stands at the right end of the row.
    QVERIFY(bringIntoSight(families, bundledRow));
    QWidget *window = RunningKelvora::widgetOf(families)->window();
    const QRect row = families->child(bundledRow)->rect();
    kelvora.clickAt(window, window->mapFromGlobal(QPoint(row.right() - 20, row.center().y())));
    QAccessibleInterface *faces =
        kelvora.waitForControl(QAccessible::List, bundled + QStringLiteral(" Faces"));
    QVERIFY2(faces, qPrintable(kelvora.describe()));
    QCOMPARE(faces->childCount(), 4);
    // Titled by the family, as a screen reader reads the screen first.
    QCOMPARE(kelvora.findAll(QAccessible::StaticText).value(0)->text(QAccessible::Name), bundled);
    QCOMPARE(platform::UserDefaults::standard().stringForKey(shell::FontNameDefaultsKey), family);
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Back"))));
    QVERIFY2(kelvora.waitForControl(QAccessible::List, QStringLiteral("Font")),
             qPrintable(kelvora.describe()));
    QCOMPARE(platform::UserDefaults::standard().stringForKey(shell::FontNameDefaultsKey), family);
}

void DesktopInAppTest::aDoubleClickOpensOnceAndChoosesNothingOnWhatItOpens_data() {
    QTest::addColumn<Opener>("opener");
    // The control that shows what the double-click opened, by role and name (for a family's
    // faces, after the family's name).
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("opened");
    // The user defaults that opening it writes by itself: the window's open folder and document,
    // the passcode switch as the lock stands.
    QTest::addColumn<QStringList>("written");
    // The second click lands on a row of the screen opened (Passcode Timeout, which opens one
    // more).
    QTest::newRow("settings row") << Opener::SettingsRow << QAccessible::Client
                                  << QStringLiteral("Advanced")
                                  << QStringList{shell::PasscodeEnableDefaultsKey};
    // On a face, which it would choose.
    QTest::newRow("font family's detail button") << Opener::FontFamilyDetails << QAccessible::List
                                                 << QStringLiteral(" Faces") << QStringList();
    // On Back again, which would leave Fonts & Colors too.
    QTest::newRow("Back") << Opener::Back << QAccessible::Client << QStringLiteral("Fonts & Colors")
                          << QStringList();
    // On a document of the folder opened, which it would open.
    QTest::newRow("folder list row")
        << Opener::FolderListRow << QAccessible::ListItem << QStringLiteral("Outline, document")
        << QStringList{OpenDirectoryPathKey};
    // A document opens on the double-click itself.
    QTest::newRow("document browser row") << Opener::DocumentBrowserRow << QAccessible::EditableText
                                          << QStringLiteral("Document contents")
                                          << QStringList{OpenDirectoryPathKey, OpenFilePathKey};
    // The folder opens in the same list, and the second click lands on a document of it, which
    // it would open. The browser remembers the folder it shows.
    QTest::newRow("document browser folder, where a click opens")
        << Opener::DocumentBrowserFolderOnOneClick << QAccessible::ListItem
        << QStringLiteral("Song") << QStringList{QStringLiteral("DocumentBrowserLastFolder")};
}

// A double-click on a row or button that opens another screen opens it once; the second click,
// which comes once that screen shows and lands on a control of it, chooses nothing there. Where
// the double-click itself is what opens (a document of the document browser), it still opens.
void DesktopInAppTest::aDoubleClickOpensOnceAndChoosesNothingOnWhatItOpens() {
    QFETCH(Opener, opener);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, opened);
    QFETCH(QStringList, written);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    writeFile(documents + QStringLiteral("/Work/Chapter 1.txt"));
    writeFile(documents + QStringLiteral("/Work/Drafts/Outline.txt"));
    writeFile(documents + QStringLiteral("/Draft.txt"));
    writeFile(documents + QStringLiteral("/Album/Song.txt"));
    const QString style = QApplication::style()->name();
    const auto styleBack = qScopeGuard([&style] {
        if (QApplication::style()->name() != style)
            QApplication::setStyle(QStyleFactory::create(style));
    });

    QAccessibleInterface *control = nullptr;
    QPoint point;
    switch (opener) {
    case Opener::SettingsRow:
        QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, "Settings")));
        control = kelvora.waitForControl(QAccessible::ListItem, "Advanced");
        break;
    case Opener::FontFamilyDetails: {
        QAccessibleInterface *families = openFontFamilies();
        QVERIFY2(families, qPrintable(kelvora.describe()));
        // A family in sight with faces enough to reach down to its row.
        const QRect list = families->rect();
        for (int index = 0; !control && index < families->childCount(); ++index) {
            QAccessibleInterface *row = families->child(index);
            const QRect place = row->rect();
            if (list.contains(place) && row->actionInterface()->actionNames().size() > 1 &&
                QFontDatabase::styles(row->text(QAccessible::Name)).size() >
                    (place.top() - list.top()) / place.height())
                control = row;
        }
        QVERIFY2(control, qPrintable(kelvora.describe()));
        opened.prepend(control->text(QAccessible::Name));
        // Its detail button, at the right end.
        point = QPoint(control->rect().right() - 20, control->rect().center().y());
        break;
    }
    case Opener::Back:
        QVERIFY(openFontFamilies());
        control = kelvora.find(QAccessible::Button, QStringLiteral("Back"));
        break;
    case Opener::FolderListRow:
        QVERIFY(kelvora.openFromDocumentBrowser(QStringLiteral("Work/Chapter 1.txt")));
        control = kelvora.waitForControl(QAccessible::ListItem, "Drafts, folder");
        break;
    case Opener::DocumentBrowserRow:
        QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::ListItem, "Kelvora")));
        control = kelvora.waitForControl(QAccessible::ListItem, "Draft");
        break;
    case Opener::DocumentBrowserFolderOnOneClick:
        QApplication::setStyle(new OneClickStyle);
        QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::ListItem, "Kelvora")));
        control = kelvora.waitForControl(QAccessible::ListItem, "Album");
        break;
    }
    QVERIFY2(control, qPrintable(kelvora.describe()));
    if (point.isNull())
        point = control->rect().center();
    QWidget *window = kelvora.window();
    QVariantMap before = platform::UserDefaults::standard().dictionaryRepresentation();

    const bool opensOnTheFirstClick = opener != Opener::DocumentBrowserRow;
    kelvora.doubleClickAt(window, window->mapFromGlobal(point), [&] {
        if (!opensOnTheFirstClick)
            return;
        QVERIFY2(kelvora.waitForControl(role, opened), qPrintable(kelvora.describe()));
        // The second click lands on a control of it.
        QAccessibleInterface *landed = controlAt(window, point);
        QVERIFY2(landed, qPrintable(kelvora.describe()));
    });
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(kelvora.waitForControl(role, opened), qPrintable(kelvora.describe()));
    QVERIFY(waitForNextTurn());
    QVERIFY2(kelvora.find(role, opened), qPrintable(kelvora.describe()));
    QVariantMap after = platform::UserDefaults::standard().dictionaryRepresentation();
    for (const QString &key : std::as_const(written)) {
        before.remove(key);
        after.remove(key);
    }
    QCOMPARE(after, before);
}

void DesktopInAppTest::storedFontThatIsMissingShowsAsSuch() {
    RunningKelvora &kelvora = *m_kelvora;
    platform::UserDefaults::standard().setString(shell::FontNameDefaultsKey,
                                                 QStringLiteral("Missing Sans"));
    QVERIFY(kelvora.click(kelvora.waitForControl(QAccessible::Button, QStringLiteral("Settings"))));
    QAccessibleInterface *fonts = kelvora.waitForControl(QAccessible::ListItem, "Fonts & Colors");
    QVERIFY2(fonts, qPrintable(kelvora.describe()));
    QVERIFY(kelvora.click(fonts));
    QAccessibleInterface *fontRow = kelvora.waitForControl(QAccessible::ListItem, "Font");
    QVERIFY2(fontRow, qPrintable(kelvora.describe()));
    QVERIFY(
        holds(fontRow, QAccessible::StaticText, QStringLiteral("Missing Sans (not installed)")));
}

void DesktopInAppTest::folderRowsAreListItemsForScreenReaders() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString work = kelvora.documentsPath() + QStringLiteral("/Work");
    writeFile(work + QStringLiteral("/Chapter 1.txt"));
    writeFile(work + QStringLiteral("/Notes.txt"));
    writeFile(work + QStringLiteral("/Drafts/Outline.txt"));
    openInBrowser({QStringLiteral("Work")}, QStringLiteral("Chapter 1"));

    // A screen reader finds the list by its name and reads every row.
    QAccessibleInterface *list =
        kelvora.waitForControl(QAccessible::List, QStringLiteral("Folder contents"));
    QVERIFY2(list, qPrintable(kelvora.describe()));
    QTRY_COMPARE(list->childCount(), 3);
    QCOMPARE(childNames(list),
             (QStringList{QStringLiteral("Drafts, folder"), QStringLiteral("Chapter 1, document"),
                          QStringLiteral("Notes, document")}));
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface *row = list->child(index);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), list);
        QCOMPARE(list->indexOfChild(row), index);
        QVERIFY(!row->state().invisible);
        QVERIFY(list->rect().contains(row->rect().center()));
        QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
    }

    // Moving through the rows with the keyboard moves the screen reader's focus with it.
    auto *table = qobject_cast<FolderView *>(list->object());
    QVERIFY(table);
    QVERIFY(kelvora.click(list->child(1)));
    QTRY_VERIFY(table->hasFocus());
    kelvora.press(Qt::Key_Down);
    QCOMPARE(list->focusChild(), list->child(2));
    QVERIFY(list->child(2)->state().focused && list->child(2)->state().selected);
    QVERIFY(!list->child(0)->state().selected && !list->child(1)->state().selected);

    // A document being sent reads as a document that is busy, not as a folder.
    const QString notes = work + QStringLiteral("/Notes.txt");
    store()->setPathActivity(PathActivitySending, notes);
    QTRY_VERIFY(list->child(2)->state().busy);
    QCOMPARE(list->child(2)->text(QAccessible::Name), QStringLiteral("Notes, document"));
    store()->setPathActivity(PathActivityIdle, notes);

    // A new entry shows up as a new item, and the items follow the rows.
    writeFile(work + QStringLiteral("/Appendix.txt"));
    store()->enqueuePathChangedNotification(work + QStringLiteral("/Appendix.txt"),
                                            CreatedPathsKey);
    QTRY_COMPARE(list->childCount(), 4);
    QCOMPARE(childNames(list).at(1), QStringLiteral("Appendix, document"));

    // Pressing a row opens it, as a click does.
    QAccessibleInterface *drafts =
        kelvora.find(QAccessible::ListItem, QStringLiteral("Drafts, folder"));
    QVERIFY(drafts && drafts->actionInterface());
    QVERIFY(drafts->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    drafts->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Outline, document")),
             qPrintable(kelvora.describe()));

    // The title's menu is a menu of items named by their text, its separator a separator; a
    // screen reader presses an item to choose it.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Folder Menu"))));
    QAccessibleInterface *menu =
        kelvora.waitForControl(QAccessible::PopupMenu, QStringLiteral("Menu"));
    QVERIFY2(menu, qPrintable(kelvora.describe()));
    QCOMPARE(childNames(menu),
             (QStringList{QStringLiteral("Rename"), QStringLiteral("Import From Cloud Storage"),
                          QString(), QStringLiteral("Sync All Now"),
                          QStringLiteral("Sync This Folder")}));
    QList<QAccessible::Role> roles;
    for (int index = 0; index < menu->childCount(); ++index)
        roles << menu->child(index)->role();
    QCOMPARE(roles, (QList<QAccessible::Role>{QAccessible::MenuItem, QAccessible::MenuItem,
                                              QAccessible::Separator, QAccessible::MenuItem,
                                              QAccessible::MenuItem}));
    QCOMPARE(menu->child(2)->actionInterface(), nullptr);
    QAccessibleInterface *rename = menu->child(0);
    QCOMPARE(rename->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::pressAction()});
    rename->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!kelvora.find(QAccessible::PopupMenu, QStringLiteral("Menu")));
    QTRY_VERIFY(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Folder title"))->state().focused);
}

// What a screen reader finds in the windows: one item per document of the browser, its size, kind
// and date said after its name; buttons that each say what they do, none twice; no touch-only
// control; and the row's menu in the window's own tree.
void DesktopInAppTest::eachControlHasOneMeaningfulName() {
    RunningKelvora &kelvora = *m_kelvora;
    // Its Delete moves a document to the trash: the test's own.
    const OwnTrash trash(kelvora.sandbox());
    const QString work = kelvora.documentsPath() + QStringLiteral("/Work");
    writeFile(work + QStringLiteral("/Chapter 1.txt"), "five\n");
    writeFile(work + QStringLiteral("/Notes.txt"));
    QVERIFY(
        kelvora.click(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Kelvora"))));
    QVERIFY(kelvora.doubleClick(kelvora.waitForControl(QAccessible::ListItem, "Work")));
    QAccessibleInterface *chapter =
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Chapter 1"));
    QVERIFY2(chapter, qPrintable(kelvora.describe()));
    QAccessibleInterface *documents = chapter->parent();
    QTRY_COMPARE(childNames(documents),
                 (QStringList{QStringLiteral("Chapter 1"), QStringLiteral("Notes")}));
    const QStringList told = chapter->text(QAccessible::Description).split(QStringLiteral(", "));
    QCOMPARE(told.size(), 3);
    QCOMPARE(told.first(), QStringLiteral("5 bytes"));
    QVERIFY2(told.last().contains(QString::number(QDate::currentDate().year())),
             qPrintable(told.last()));
    QVERIFY(kelvora.doubleClick(chapter));
    QVERIFY(kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("Document contents")));

    // In a subfolder: Back to the folder above, and the folder icon that leaves for the
    // document browser, each named for what it does.
    const QList<QAccessibleInterface *> buttons = kelvora.findAll(QAccessible::Button);
    QCOMPARE(countNamed(buttons, QStringLiteral("Back")), 1);
    QCOMPARE(countNamed(buttons, QStringLiteral("Close Document")), 1);
    // A desktop keyboard has no on-screen keyboard to hide: the button is not there at all,
    // shown or hidden, for Tab or a screen reader to find.
    QCOMPARE(countNamed(buttons, QStringLiteral("Hide Keyboard")), 0);
    const QList<QWidget *> everything = kelvora.window()->findChildren<QWidget *>();
    QVERIFY(std::none_of(everything.cbegin(), everything.cend(), [](const QWidget *widget) {
        return widget->accessibleName() == QStringLiteral("Hide Keyboard");
    }));

    // The row's menu is in the window, where a screen reader reads it, and its item deletes.
    QVERIFY(kelvora.click(
        kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Notes, document")),
        Qt::RightButton));
    QAccessibleInterface *remove =
        kelvora.waitForControl(QAccessible::MenuItem, QStringLiteral("Delete"));
    QVERIFY2(remove, qPrintable(kelvora.describe()));
    QCOMPARE(remove->parent()->role(), QAccessible::PopupMenu);
    QAccessibleInterface *window = listedWindowOf(remove);
    QVERIFY(window);
    QCOMPARE(window->object(), kelvora.window());
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!QFileInfo::exists(work + QStringLiteral("/Notes.txt")));
    QVERIFY(QFileInfo::exists(work + QStringLiteral("/Chapter 1.txt")));
}

void DesktopInAppTest::aDocumentOpenedFromOutsideTakesTheWordsTypedNext_data() {
    // What a later launch hands over: a file from elsewhere (empty), a link.
    QTest::addColumn<QString>("argument");
    // The document of the Documents folder that shows, as a name pattern, and the text it shows.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("shown");
    QTest::newRow("file handed over")
        << QString() << QStringLiteral("Handed.txt") << QStringLiteral("Handed over");
    QTest::newRow("link that opens a document")
        << QStringLiteral("kelvora://open/Letter") << QStringLiteral("Letter.txt")
        << QStringLiteral("Dear reader");
    QTest::newRow("link that opens a document and appends")
        << QStringLiteral("kelvora://open/Letter?append=PS") << QStringLiteral("Letter.txt")
        << QStringLiteral("PS");
    QTest::newRow("link that creates a document")
        << QStringLiteral("kelvora://create?body=Begun") << QStringLiteral("Untitled-*.txt")
        << QStringLiteral("Begun");
    QTest::newRow("link that makes a document in a folder")
        << QStringLiteral("kelvora://new/Drafts/Scene?body=Begun")
        << QStringLiteral("Drafts/Scene.txt") << QStringLiteral("Begun");
}

void DesktopInAppTest::aDocumentOpenedFromOutsideTakesTheWordsTypedNext() {
    QFETCH(QString, argument);
    QFETCH(QString, document);
    QFETCH(QString, shown);
    RunningKelvora &kelvora = *m_kelvora;
    writeFile(kelvora.documentsPath() + QStringLiteral("/Letter.txt"), "Dear reader\n");
    QDir(kelvora.documentsPath()).mkpath(QStringLiteral("Drafts"));
    if (argument.isEmpty())
        argument =
            kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Handed.txt"), "Handed over\n");
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")));

    const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
        platform::LaunchMessage{QDir::currentPath(), {argument}});
    QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
    // The user waits until the document's words show.
    QVERIFY2(RunningKelvora::waitFor([&kelvora, &shown] {
                 QAccessibleInterface *text =
                     kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"));
                 auto *editor = qobject_cast<QTextEdit *>(RunningKelvora::widgetOf(text));
                 return editor && editor->toPlainText().contains(shown);
             }),
             qPrintable(kelvora.describe()));

    // Then types at once, without a click: the words go into the document shown.
    RunningKelvora::type(QStringLiteral("Typed at once"));
    const auto documentText = [&kelvora, &document]() {
        const QFileInfo pattern(kelvora.documentsPath() + QLatin1Char('/') + document);
        const QStringList matches = pattern.dir().entryList({pattern.fileName()}, QDir::Files);
        if (matches.size() != 1)
            return QByteArray();
        QFile file(pattern.dir().filePath(matches.constFirst()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY2(
        RunningKelvora::waitFor([&] { return documentText().contains("Typed at once"); }, 15000),
        documentText().constData());
}

// Another program hands over a file named as the document being written in: the alert that asks
// whether to replace it starts on the choice that keeps everything, Return and Escape keep
// everything, and Replace puts the document in the desktop's trash, typing included.
void DesktopInAppTest::noSingleKeyReplacesTheDocumentBeingWritten() {
    RunningKelvora &kelvora = *m_kelvora;
    const OwnTrash trash(kelvora.sandbox());
    const QString story = kelvora.documentsPath() + QStringLiteral("/Story.txt");
    writeFile(story, "Once upon a time.\n");
    openInBrowser({}, QStringLiteral("Story"));
    QTRY_VERIFY(qobject_cast<QTextEdit *>(RunningKelvora::focusWidget()));
    RunningKelvora::type(QStringLiteral("Fresh words. "));
    const auto storyText = [&story] {
        QFile file(story);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto handOver = [&kelvora] {
        const QString elsewhere = kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Story.txt"),
                                                              "From another program.\n");
        const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {elsewhere}});
        return reply.errors.isEmpty() &&
               RunningKelvora::waitFor([] { return platform::Alert::visibleAlerts().size() == 1; });
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QVERIFY(handOver());
        QCOMPARE(platform::Alert::visibleAlerts().constFirst()->alertTitle(),
                 QStringLiteral("Story already exist"));
        auto *focused = qobject_cast<QPushButton *>(RunningKelvora::focusWidget());
        QVERIFY(focused);
        QCOMPARE(focused->text(), QStringLiteral("Stop"));
        kelvora.press(key);
        QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(storyText(), QByteArray("Fresh words. Once upon a time.\n"),
                                  6000);
    }
    // The editor stayed through the questions: words typed now, not saved yet as the user
    // replaces the document, go into the trash with it.
    QTRY_VERIFY(qobject_cast<QTextEdit *>(RunningKelvora::focusWidget()));
    RunningKelvora::type(QStringLiteral("Last words. "));
    QVERIFY(handOver());
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Replace"))));
    QTRY_COMPARE(storyText(), QByteArray("From another program.\n"));
    QFile trashed(kelvora.sandbox().trashPath() + QStringLiteral("/files/Story.txt"));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("Fresh words. Last words. Once upon a time.\n"));
    QFile info(kelvora.sandbox().trashPath() + QStringLiteral("/info/Story.txt.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    QVERIFY(info.readAll().contains(QFile::encodeName(story)));
}

void DesktopInAppTest::whatIsNotARegularFileIsRefusedAtOnce_data() {
    QTest::addColumn<NotARegularFile::Standing>("standing"); // what is handed over
    QTest::newRow("a pipe") << NotARegularFile::Pipe;
    QTest::newRow("a device") << NotARegularFile::Device;
    QTest::newRow("a socket") << NotARegularFile::Socket;
    QTest::newRow("a pipe put in a file's place as it is opened") << NotARegularFile::LatePipe;
}

// Another program hands over (as `kelvora PATH` does) what is not a regular file: it is refused
// at once, saying what it is, nothing comes into Documents, and the window goes on working. Read
// as a file, a pipe with no writer would hold the window for good.
void DesktopInAppTest::whatIsNotARegularFileIsRefusedAtOnce() {
    QFETCH(NotARegularFile::Standing, standing);
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Hello")));
    const QStringList documents = QDir(kelvora.documentsPath()).entryList(QDir::AllEntries);
    const NotARegularFile handed(standing,
                                 kelvora.sandbox().path() + QStringLiteral("/Elsewhere/pipe.txt"));
    QVERIFY(handed.isMade());

    platform::LaunchReply reply;
    {
        const Watchdog refusedAtOnce(30000, "Kelvora waits on what was handed over");
        reply = kelvora.kelvora().dispatchLaterLaunch(
            platform::LaunchMessage{QDir::currentPath(), {handed.path()}});
    }
    // Said where the later launch was asked for it.
    QVERIFY2(reply.errors.join(QLatin1Char('\n'))
                 .contains(QStringLiteral("“%1” is not a regular file but %2")
                               .arg(QFileInfo(handed.path()).fileName(),
                                    NotARegularFile::kind(standing))),
             qPrintable(reply.errors.join(QLatin1Char('\n'))));
    QCOMPARE(QDir(kelvora.documentsPath()).entryList(QDir::AllEntries), documents);
    QVERIFY(!QFileInfo::exists(platform::Sandbox::inboxPath()));
    // The window goes on working: the user opens a document and writes in it.
    openInBrowser({}, QStringLiteral("Hello"));
    QTRY_VERIFY(qobject_cast<QTextEdit *>(RunningKelvora::focusWidget()));
}

void DesktopInAppTest::aLinkThatAppendsMergesIntoTheDocumentBeingWritten_data() {
    QTest::addColumn<bool>("atTheEnd");
    // The text the editor shows once the link's words are in, its caret marked "|".
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("conflicts");
    QTest::newRow("typed at the start")
        << false << QStringLiteral("Hello. |Dear reader\n\nPS") << false;
    QTest::newRow("typed at the end, where the link appends")
        << true << QStringLiteral("Dear reader\nYours truly|") << true;
}

// A link appends to the document being written: what it appends is a change from elsewhere,
// merged into the text shown with the caret where the user left it and their unsaved words in
// place; only where the two cannot be merged does the text go on in a conflict copy, and the user
// is told so, as of any conflict.
void DesktopInAppTest::aLinkThatAppendsMergesIntoTheDocumentBeingWritten() {
    QFETCH(bool, atTheEnd);
    QFETCH(QString, shown);
    QFETCH(bool, conflicts);
    RunningKelvora &kelvora = *m_kelvora;
    const QString letter = kelvora.documentsPath() + QStringLiteral("/Letter.txt");
    writeFile(letter, "Dear reader\n");
    openInBrowser({}, QStringLiteral("Letter"));
    QPointer<QTextEdit> text;
    QTRY_VERIFY((text = qobject_cast<QTextEdit *>(RunningKelvora::focusWidget())) &&
                text->toPlainText() == QStringLiteral("Dear reader\n"));
    kelvora.press(atTheEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    RunningKelvora::type(atTheEnd ? QStringLiteral("Yours truly") : QStringLiteral("Hello. "));
    const auto letterText = [&letter] {
        QFile file(letter);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The words typed are not saved yet as the link comes.
    QCOMPARE(letterText(), QByteArray("Dear reader\n"));

    const platform::LaunchReply reply =
        kelvora.kelvora().dispatchLaterLaunch(platform::LaunchMessage{
            QDir::currentPath(), {QStringLiteral("kelvora://open/Letter?append=PS")}});
    QVERIFY2(reply.errors.isEmpty(), qPrintable(reply.errors.join(QLatin1Char('\n'))));
    // The editor the user writes in stays, with its text and caret.
    QTRY_COMPARE(withCaret(text), shown);
    QCOMPARE(RunningKelvora::focusWidget(), text.data());
    const QStringList copies =
        QDir(kelvora.documentsPath()).entryList({QStringLiteral("Letter (*")}, QDir::Files);
    QCOMPARE(copies.size(), conflicts ? 1 : 0);
    if (conflicts) {
        // Told as any conflict; the file keeps what the link appended, the copy the user's text.
        const Notices::Shown notice =
            Notices::waitFor(QStringLiteral("“Letter.txt” Has a Conflict"));
        QVERIFY2(notice.row, qPrintable(Notices::titles().join(u'|')));
        QVERIFY2(notice.message.contains(copies.constFirst()), qPrintable(notice.message));
        QCOMPARE(letterText(), QByteArray("Dear reader\n\nPS"));
    } else {
        QVERIFY(Notices::shown().isEmpty());
    }

    // The next words land at the caret, and are saved with the rest.
    RunningKelvora::type(QStringLiteral(" More"));
    QString expected = shown;
    expected.replace(QLatin1Char('|'), QStringLiteral(" More"));
    QCOMPARE(text->toPlainText(), expected);
    const QString saved =
        conflicts ? kelvora.documentsPath() + QLatin1Char('/') + copies.constFirst() : letter;
    QTRY_COMPARE_WITH_TIMEOUT(
        [&saved] {
            QFile file(saved);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }(),
        expected, 8000);
}

void DesktopInAppTest::whatIsRefusedLeavesTheDocumentBeingWritten_data() {
    QTest::addColumn<Refused>("refused");
    // What the alert that says why shows (title or message); empty: the later launch says it.
    QTest::addColumn<QString>("said");
    QTest::newRow("a file that is not text")
        << Refused::FileNotText << QStringLiteral("\"Noise.txt\" cannot be opened");
    QTest::newRow("a pipe") << Refused::Pipe << QString();
    QTest::newRow("a file named as the document, answered Stop")
        << Refused::TakenNameStopped << QStringLiteral("Story already exist");
    QTest::newRow("a link leading outside the Documents folder")
        << Refused::LinkLeadingOutside << QStringLiteral("The link cannot be opened");
    QTest::newRow("a link that is no command")
        << Refused::UnknownLink << QStringLiteral("not a command Kelvora knows");
    QTest::newRow("a link that appends to a document that is not there")
        << Refused::LinkToMissingDocument
        << QStringLiteral("There is no document “NoSuchDoc” to open.");
    QTest::newRow("a link that appends to a pipe")
        << Refused::LinkToPipe << QStringLiteral("Pipe.txt");
}

// While the user writes, another program hands over a file or a link that is refused (or whose
// name question the user answers "Stop"): the alert that says why is all that changes. The
// editor stays on its document with its text and caret, the keyboard goes back into the text once
// the alert is answered, and nothing is written anywhere.
void DesktopInAppTest::whatIsRefusedLeavesTheDocumentBeingWritten() {
    QFETCH(Refused, refused);
    QFETCH(QString, said);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    writeFile(documents + QStringLiteral("/Story.txt"), "Once upon a time.\n");
    std::unique_ptr<NotARegularFile> pipe;
    QString argument;
    switch (refused) {
    case Refused::FileNotText:
        argument = kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Noise.txt"),
                                               QByteArray("\x00\xff\xfe\x81IMPORTANT NOTE", 18));
        break;
    case Refused::Pipe:
        pipe = std::make_unique<NotARegularFile>(NotARegularFile::Pipe,
                                                 kelvora.sandbox().path() +
                                                     QStringLiteral("/Elsewhere/pipe.txt"));
        argument = pipe->path();
        break;
    case Refused::TakenNameStopped:
        argument =
            kelvora.sandbox().writeFile(QStringLiteral("Elsewhere/Story.txt"), "IMPORTANT NOTE\n");
        break;
    case Refused::LinkLeadingOutside:
        argument = QStringLiteral("kelvora://open/..%2FStory?append=IMPORTANT%20NOTE");
        break;
    case Refused::UnknownLink:
        argument = QStringLiteral("kelvora://new?title=IMPORTANT%20NOTE");
        break;
    case Refused::LinkToMissingDocument:
        argument = QStringLiteral("kelvora://open/NoSuchDoc?append=IMPORTANT%20NOTE");
        break;
    case Refused::LinkToPipe:
        pipe = std::make_unique<NotARegularFile>(NotARegularFile::Pipe,
                                                 documents + QStringLiteral("/Pipe.txt"));
        argument = QStringLiteral("kelvora://open/Pipe?append=IMPORTANT%20NOTE");
        break;
    }
    QVERIFY(!pipe || pipe->isMade());
    openInBrowser({}, QStringLiteral("Story"));
    QPointer<QTextEdit> text;
    QTRY_VERIFY((text = qobject_cast<QTextEdit *>(RunningKelvora::focusWidget())) &&
                text->toPlainText() == QStringLiteral("Once upon a time.\n"));
    RunningKelvora::type(QStringLiteral("Fresh words. "));
    const QString before = withCaret(text);
    const QStringList entries =
        QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    const platform::LaunchReply reply = kelvora.kelvora().dispatchLaterLaunch(
        platform::LaunchMessage{QDir::currentPath(), {argument}});
    if (said.isEmpty()) {
        QVERIFY(!reply.errors.isEmpty());
        QVERIFY(platform::Alert::visibleAlerts().isEmpty());
    } else {
        QVERIFY(
            RunningKelvora::waitFor([] { return !platform::Alert::visibleAlerts().isEmpty(); }));
        QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
        const platform::Alert *alert = platform::Alert::visibleAlerts().constFirst();
        QVERIFY2((alert->alertTitle() + u'\n' + alert->message()).contains(said),
                 qPrintable(alert->alertTitle() + u'\n' + alert->message()));
        // Behind the alert the editor shows as it was.
        QVERIFY(text && text->isVisible());
        QCOMPARE(withCaret(text), before);
        kelvora.press(Qt::Key_Escape);
        QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());
    }
    QCOMPARE(withCaret(text), before);
    QVERIFY(text->isVisible());
    QTRY_COMPARE(RunningKelvora::focusWidget(), text.data());
    RunningKelvora::type(QStringLiteral("More. "));
    QCOMPARE(text->toPlainText(), QStringLiteral("Fresh words. More. Once upon a time.\n"));
    QCOMPARE(QDir(documents).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             entries);
    QCOMPARE(filesHolding(documents, "IMPORTANT NOTE"), QStringList());
}

void DesktopInAppTest::aRefusedLinkLeavesTheDocumentBrowserAsItWas_data() {
    QTest::addColumn<bool>("documentsMissing");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("said");
    QTest::newRow("the Documents folder missing")
        << true << QStringLiteral("kelvora://new/Fresh?body=hi") << QString();
    QTest::newRow("a link leading outside, a document closed before")
        << false << QStringLiteral("kelvora://open/..%2Fx?append=zz")
        << QStringLiteral("The link cannot be opened: the name \"../x\" is not allowed.");
    QTest::newRow("a link to a document that is not there, a document closed before")
        << false << QStringLiteral("kelvora://open/NoSuchDoc")
        << QStringLiteral("There is no document “NoSuchDoc” to open.");
    QTest::newRow("a link that is no command")
        << false << QStringLiteral("kelvora://new?title=x")
        << QStringLiteral("The link cannot be opened: it is not a command Kelvora knows.");
}

// A link is refused while the document browser shows: the browser stays, showing no document,
// and once the alert that says why is answered the keyboard is back where it was and works.
void DesktopInAppTest::aRefusedLinkLeavesTheDocumentBrowserAsItWas() {
    QFETCH(bool, documentsMissing);
    QFETCH(QString, link);
    QFETCH(QString, said);
    RunningKelvora &kelvora = *m_kelvora;
    const QString documents = kelvora.documentsPath();
    writeFile(documents + QStringLiteral("/Story.txt"), "Once upon a time.\n");
    openInBrowser({}, QStringLiteral("Story"));
    QTRY_VERIFY(qobject_cast<QTextEdit *>(RunningKelvora::focusWidget()));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Close Document"))));
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Home")),
             qPrintable(kelvora.describe()));
    if (documentsMissing) {
        // Moved away once the store knows it (as after a sync): it is not made anew.
        QCOMPARE(store()->localRootState(), PathController::LocalRootState::TheRecordedFolder);
        QVERIFY(QDir().rename(documents, documents + QStringLiteral(" elsewhere")));
    }
    // Where the keyboard is in the browser, that a link refused leaves it.
    QTRY_VERIFY(RunningKelvora::focusWidget());
    const QPointer<QWidget> focused = RunningKelvora::focusWidget();

    kelvora.kelvora().dispatchLaterLaunch(platform::LaunchMessage{QDir::currentPath(), {link}});
    QVERIFY2(RunningKelvora::waitFor([] { return !platform::Alert::visibleAlerts().isEmpty(); }),
             qPrintable(kelvora.describe()));
    QCOMPARE(platform::Alert::visibleAlerts().size(), 1);
    if (!said.isEmpty())
        QCOMPARE(platform::Alert::visibleAlerts().constFirst()->message(), said);
    kelvora.press(Qt::Key_Return);
    QTRY_VERIFY(platform::Alert::visibleAlerts().isEmpty());

    QTRY_COMPARE(RunningKelvora::focusWidget(), focused.data());
    QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, QStringLiteral("Home")),
             qPrintable(kelvora.describe()));
    QVERIFY(!kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    // A Documents folder that is missing is not made anew for the link.
    QCOMPARE(QFileInfo::exists(documents), !documentsMissing);
    QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/Fresh.txt")));
    // The keyboard works in the browser: Tab moves on from the list.
    kelvora.press(Qt::Key_Tab);
    QTRY_VERIFY(RunningKelvora::focusWidget() && RunningKelvora::focusWidget() != focused);
}

QTEST_MAIN(DesktopInAppTest)
#include "tst_desktopinapp.moc"
