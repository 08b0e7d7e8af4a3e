#include "editor/RunningApplication.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "folders/FolderView.h"
#include "folders/FolderViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/support/SharedFlags.h"
#include "store/PathController.h"
#include "store/StoreKeys.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTextEdit>

#include <memory>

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

} // namespace

// The editor in the running application, with the application's own wiring: a document opened
// from the folder list is edited, saved by the autosave and merges a change the sync wrote.
class EditorInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openEditAutosaveMerge();

private:
    shell::ApplicationViewController *root() const { return m_app.root(); }
    PathController *store() const { return m_app.store(); }

    RunningApplication m_app;
};

void EditorInAppTest::initTestCase() {
    QVERIFY(m_app.launch());
}

void EditorInAppTest::cleanupTestCase() {
    m_app.terminate();
}

void EditorInAppTest::openEditAutosaveMerge() {
    const QString folder = store()->localRoot() + QStringLiteral("/Drafts");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Story.txt");
    QVERIFY(writeBytes(path, "Once upon a time.\r\nThe end.\r\n"));

    QVERIFY(root()->openItem(folder, false));
    auto *list =
        qobject_cast<FolderViewController *>(root()->primaryBrowser()->currentItemViewController());
    QVERIFY(list);
    FolderView *table = list->folderView();
    QTRY_VERIFY(table->numberOfRows() == 1);
    QCOMPARE(table->row(0).name, QStringLiteral("Story"));
    list->didSelectRow(0);

    editor::FileViewController *editor = nullptr;
    QTRY_VERIFY((editor = [&]() -> editor::FileViewController * {
        for (shell::BrowserViewController *pane :
             {root()->secondaryBrowser(), root()->primaryBrowser()}) {
            if (auto *item = qobject_cast<editor::FileViewController *>(
                    pane ? pane->currentItemViewController() : nullptr))
                return item;
        }
        return nullptr;
    }()));
    QCOMPARE(editor->path(), path);
    editor::FileView *view = editor->fileView();
    QTRY_COMPARE(view->text(), QStringLiteral("Once upon a time.\r\nThe end.\r\n"));

    view->setSelectedRange({28, 0});
    for (const QChar character : QStringLiteral(" Really.")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QCoreApplication::sendEvent(view->textEdit(), &press);
    }
    QVERIFY(editor->isAutosaveArmed());
    QTRY_COMPARE_WITH_TIMEOUT(readBytes(path),
                              QByteArray("Once upon a time.\r\nThe end. Really.\r\n"), 6000);

    // The sync writes a newer version and reports it; the editor merges it in and saves.
    QVERIFY(writeBytes(path, "Once upon a long time.\r\nThe end. Really.\r\n"));
    store()->enqueuePathChangedNotification(path, ModifiedPathsKey);
    QTRY_COMPARE(view->text(), QStringLiteral("Once upon a long time.\r\nThe end. Really.\r\n"));
    QVERIFY(!editor->hasUnsavedChanges());
}

QTEST_MAIN(EditorInAppTest)
#include "tst_editorinapp.moc"
