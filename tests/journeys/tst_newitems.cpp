#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "folders/FolderServices.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

using namespace JourneySteps;

namespace {

// The activity the window's root controller holds as the user's current one.
platform::UserActivity currentActivity(RunningKelvora &kelvora) {
    const shell::ApplicationViewController *root =
        FolderServices::rootController(RunningKelvora::widgetOf(folderList(kelvora)));
    return root ? root->userActivity() : platform::UserActivity();
}

} // namespace

// A new document and a new folder from the folder list's toolbar: each opens with its title
// selected for renaming; the typed name and Return rename it on disk, and then the keyboard goes
// where the user writes next. Each becomes the window's current activity, as the launcher entry's
// action of that name would start it.
class NewItemsJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aNewDocumentIsNamedThenWrittenIn();
    void aNewFolderIsNamedAndListed();

private:
    std::unique_ptr<RunningKelvora> m_kelvora;
};

void NewItemsJourney::initTestCase() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    QVERIFY2(m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(m_kelvora->describe()));
    QTRY_VERIFY(folderRowNames(*m_kelvora).contains(QStringLiteral("Tips & Tricks")));
}

void NewItemsJourney::cleanupTestCase() {
    m_kelvora.reset();
}

void NewItemsJourney::aNewDocumentIsNamedThenWrittenIn() {
    RunningKelvora &kelvora = *m_kelvora;
    QAccessibleInterface *newDocument =
        kelvora.find(QAccessible::Button, QStringLiteral("New document"));
    QVERIFY2(kelvora.click(newDocument), qPrintable(kelvora.describe()));

    // The new document is listed and open, its title field has the keyboard with the whole
    // name selected.
    const QString untitled = kelvora.documentsPath() + QStringLiteral("/Untitled.txt");
    QTRY_VERIFY(QFileInfo::exists(untitled));
    QTRY_VERIFY(folderRowNames(kelvora).contains(QStringLiteral("Untitled")));
    QTRY_VERIFY2(editorText(kelvora).isEmpty() &&
                     kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")),
                 qPrintable(kelvora.describe()));
    QLineEdit *title = nullptr;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Document title"));
    QCOMPARE(title->text(), QStringLiteral("Untitled"));
    QCOMPARE(title->selectedText(), title->text());
    const platform::UserActivity activity = currentActivity(kelvora);
    QCOMPARE(activity.activityType, QStringLiteral("com.zt.Corvane.newFile"));
    QCOMPARE(activity.title, QStringLiteral("Kelvora New File"));
    QCOMPARE(activity.userInfo,
             (QVariantMap{{QStringLiteral("testKey"), QStringLiteral("testValue")}}));
    QVERIFY(activity.eligibleForSearch && activity.eligibleForPrediction);

    // Typing replaces the name; Return renames the file and puts the caret in the text.
    kelvora.type(QStringLiteral("Shopping\n"));
    const QString shopping = kelvora.documentsPath() + QStringLiteral("/Shopping.txt");
    QTRY_VERIFY(QFileInfo::exists(shopping));
    QVERIFY(!QFileInfo::exists(untitled));
    QTRY_VERIFY(folderRowNames(kelvora).contains(QStringLiteral("Shopping")));
    QVERIFY(!folderRowNames(kelvora).contains(QStringLiteral("Untitled")));
    QWidget *text = RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QVERIFY(text);
    QTRY_VERIFY(text->hasFocus());
    kelvora.type(QStringLiteral("Milk, bread"));
    QTRY_COMPARE(readText(shopping), QStringLiteral("Milk, bread"));

    // On screen: the new name in the title, the typed line in ink, blank paper below it.
    auto *surface = qobject_cast<QTextEdit *>(text);
    QVERIFY(surface);
    const QRect caret = surface->cursorRect();
    const QRect line(0, caret.top(), caret.left(), caret.height());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey3-new-document"));
    QVERIFY(inkIn(shot, title) > 100);
    QVERIFY(inkIn(shot, surface->viewport(), line) > 100);
    QCOMPARE(inkIn(shot, surface->viewport(), line.translated(0, caret.height() * 2)), 0);
}

void NewItemsJourney::aNewFolderIsNamedAndListed() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("New folder"))),
             qPrintable(kelvora.describe()));
    const QString untitled = kelvora.documentsPath() + QStringLiteral("/Untitled Folder");
    QTRY_VERIFY(QFileInfo(untitled).isDir());

    // The list now shows the new folder, its title being renamed.
    QLineEdit *title = nullptr;
    QTRY_VERIFY(title = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(title->accessibleName(), QStringLiteral("Folder title"));
    QCOMPARE(title->text(), QStringLiteral("Untitled Folder"));
    QCOMPARE(title->selectedText(), title->text());
    const platform::UserActivity activity = currentActivity(kelvora);
    QCOMPARE(activity.activityType, QStringLiteral("com.zt.Corvane.newFolder"));
    QCOMPARE(activity.title, QStringLiteral("Kelvora New Folder"));
    QCOMPARE(activity.userInfo,
             (QVariantMap{{QStringLiteral("testFolder"), QStringLiteral("testFolderValue")}}));
    QVERIFY(activity.eligibleForSearch && activity.eligibleForPrediction);
    kelvora.type(QStringLiteral("Letters\n"));
    QTRY_VERIFY(QFileInfo(kelvora.documentsPath() + QStringLiteral("/Letters")).isDir());
    QVERIFY(!QFileInfo::exists(untitled));
    QCOMPARE(title->text(), QStringLiteral("Letters"));
    QVERIFY(!title->hasFocus());
    QTRY_VERIFY(folderRowNames(kelvora).isEmpty());

    // On screen: the folder's name in the title and its empty list, blank paper.
    QWidget *list = RunningKelvora::widgetOf(folderList(kelvora));
    QVERIFY(list);
    const QImage shot = kelvora.screenshot(QStringLiteral("journey3-new-folder"));
    QVERIFY(inkIn(shot, title) > 100);
    const int belowTitle =
        list->mapFromGlobal(title->mapToGlobal(title->rect().bottomLeft())).y() + 20;
    QCOMPARE(inkIn(shot, list, QRect(0, belowTitle, list->width(), 200)), 0);
}

QTEST_MAIN(NewItemsJourney)
#include "tst_newitems.moc"
