#include "editor/RunningApplication.h"

#include "app/ApplicationWiring.h"
#include "app/StorePathServices.h"
#include "editor/FileSearchController.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/search/SearchReplaceBar.h"
#include "folders/SearchView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Searchbar.h"
#include "shell/views/Titlebar.h"
#include "store/PathController.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <memory>

// The search of the editor in the running application: the title bar's search button opens the
// pane's search bar with the editor's field, typing finds and counts, and the bar follows.
class SearchInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void searchFromTheTitleBar();

private:
    shell::ApplicationViewController *root() const { return m_app.root(); }
    PathController *store() const { return m_app.store(); }

    RunningApplication m_app;
};

void SearchInAppTest::initTestCase() {
    QVERIFY(m_app.launch());
}

void SearchInAppTest::cleanupTestCase() {
    m_app.terminate();
}

void SearchInAppTest::searchFromTheTitleBar() {
    const QString path = store()->localRoot() + QStringLiteral("/Notes.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("A fox, another Fox, and a third fox.\n");
    }
    QVERIFY(root()->openItem(path, false));
    editor::FileViewController *editor = nullptr;
    shell::BrowserViewController *pane = nullptr;
    QTRY_VERIFY((editor = [&]() -> editor::FileViewController * {
        for (shell::BrowserViewController *candidate :
             {root()->secondaryBrowser(), root()->primaryBrowser()}) {
            if (auto *item = qobject_cast<editor::FileViewController *>(
                    candidate ? candidate->currentItemViewController() : nullptr)) {
                pane = candidate;
                return item;
            }
        }
        return nullptr;
    }()));
    QTRY_VERIFY(!editor->fileView()->text().isEmpty());
    m_app.window()->show();
    QApplication::setActiveWindow(m_app.window());

    shell::Button *button = pane->browserView()->titlebar()->rightButton();
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    SearchView *field = editor->searchController()->searchViewController()->searchViewField();
    QTRY_VERIFY(!pane->browserView()->searchbar()->isHidden());
    QCOMPARE(pane->browserView()->searchbar()->searchView(), field);
    QTRY_VERIFY(field->hasFocus());
    QTRY_VERIFY(editor->searchController()->toolBar()->isVisible());

    QTest::keyClicks(field, QStringLiteral("fox"));
    QTRY_COMPARE(editor->searchController()->countLabel()->text(), QStringLiteral("1/3"));
    QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(editor->searchController()->countLabel()->text(), QStringLiteral("2/3"));

    // The same button closes it again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QTRY_VERIFY(pane->browserView()->searchbar()->isHidden());
    QTRY_COMPARE(editor->searchController()->countLabel()->text(), QStringLiteral("0/0"));
    QVERIFY(!editor->searchController()->toolBar()->isVisible());
}

QTEST_MAIN(SearchInAppTest)
#include "tst_searchinapp.moc"
