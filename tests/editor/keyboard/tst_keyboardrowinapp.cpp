#include "editor/RunningApplication.h"

#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/keyboard/KeyboardAccessoryView.h"
#include "editor/keyboard/KeyboardButton.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ShellKeys.h"

#include <QFileInfo>
#include <QTest>
#include <QTextEdit>

// The extended keyboard row in the running application, at the sizes its window takes: the
// default desktop window, a larger one and a phone's.
class KeyboardRowInAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();
    void everyKeyStandsWholeInTheRow_data();
    void everyKeyStandsWholeInTheRow();

private:
    // Kelvora running as device, with the keyboard row switched on; relaunched only when the
    // device changes.
    bool runAs(const QByteArray &device);
    // The editor showing a short document, opened as the window is now.
    editor::FileViewController *openDocument();

    RunningApplication m_app;
    QByteArray m_device;
};

void KeyboardRowInAppTest::cleanupTestCase() {
    m_app.terminate();
    qunsetenv("KELVORA_DEVICE");
}

bool KeyboardRowInAppTest::runAs(const QByteArray &device) {
    if (device == m_device)
        return true;
    m_device = device;
    qputenv("KELVORA_DEVICE", device);
    if (!m_app.launch())
        return false;
    // As the "Extended Keyboard" switch of the settings sets it.
    platform::UserDefaults::standard().setBool(shell::ExtendedKeyboardDefaultsKey, true);
    return true;
}

editor::FileViewController *KeyboardRowInAppTest::openDocument() {
    const QString path = m_app.store()->localRoot() + QStringLiteral("/Keys.txt");
    if (!QFileInfo::exists(path) && !RunningApplication::writeBytes(path, "Keys for the row."))
        return nullptr;
    if (!m_app.root()->openItem(path, false))
        return nullptr;
    // At the window's new size the editor may stand in another pane than before.
    editor::FileViewController *shown = nullptr;
    const auto editorShown = [this, &shown] {
        for (shell::BrowserViewController *pane :
             {m_app.root()->secondaryBrowser(), m_app.root()->primaryBrowser()}) {
            auto *item = qobject_cast<editor::FileViewController *>(
                pane ? pane->currentItemViewController() : nullptr);
            if (item && item->fileView()->isVisible())
                shown = item;
        }
        return shown != nullptr;
    };
    return QTest::qWaitFor(editorShown, 10000) ? shown : nullptr;
}

void KeyboardRowInAppTest::everyKeyStandsWholeInTheRow_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QSize>("window");
    // Where the row has room for them, the character keys of a full-screen pad held sideways
    // (0: narrower keys).
    QTest::addColumn<int>("characterWidth");
    QTest::newRow("pad, 1024x768") << QByteArray("pad") << QSize(1024, 768) << 0;
    QTest::newRow("pad, 1440x900") << QByteArray("pad") << QSize(1440, 900) << 0;
    QTest::newRow("pad, 1920x1080") << QByteArray("pad") << QSize(1920, 1080) << 93;
    QTest::newRow("pad, a narrow window") << QByteArray("pad") << QSize(500, 700) << 0;
    QTest::newRow("phone, 390x844") << QByteArray("phone") << QSize(390, 844) << 0;
    QTest::newRow("phone, held sideways") << QByteArray("phone") << QSize(700, 390) << 0;
}

// Editing begins with a click in the text, and the row shows along the editor's bottom edge: as
// wide as the text, its keys left to right without gaps, every one whole inside the row (the last
// ending at its edge), the character keys alike, the tab key and both caret keys at least as wide
// as a character key. Nothing of the window stands over a key (the buttons in its corner stand
// above the row): a click anywhere on a key lands on it.
void KeyboardRowInAppTest::everyKeyStandsWholeInTheRow() {
    QFETCH(QByteArray, device);
    QFETCH(QSize, window);
    QFETCH(int, characterWidth);
    QVERIFY(runAs(device));
    m_app.window()->resize(window);
    editor::FileViewController *editor = openDocument();
    QVERIFY(editor);
    editor::FileView *view = editor->fileView();
    QWidget *page = view->textEdit()->viewport();
    m_app.clickAt(page, QPoint(page->width() / 2, 10));
    editor::KeyboardAccessoryView *row = view->inputAccessoryView();
    QVERIFY(row);
    QTRY_VERIFY(row->isVisible());
    QTRY_COMPARE(row->width(), view->width());

    const QList<QWidget *> views = row->rowViews();
    const bool pad = device == "pad";
    // Tab, the seven characters of the default list and, on a pad, left, divider and right.
    QCOMPARE(views.size(), pad ? 11 : 8);
    int character = 0;
    for (qsizetype i = 0; i < views.size(); ++i) {
        const QRect frame = views[i]->geometry();
        QVERIFY2(row->rect().contains(frame), qPrintable(QStringLiteral("key %1").arg(i)));
        if (i > 0) {
            const QRect before = views[i - 1]->geometry();
            QVERIFY(frame.left() > before.left() && frame.left() <= before.right() + 1);
        }
        auto *key = qobject_cast<editor::KeyboardButton *>(views[i]);
        if (key && key->tag() == editor::KeyboardButton::CharacterKey) {
            if (character == 0)
                character = frame.width();
            QVERIFY(qAbs(frame.width() - character) <= 1);
        }
    }
    QCOMPARE(views.last()->geometry().right(), row->width() - 1);
    if (characterWidth > 0)
        QCOMPARE(character, characterWidth);
    else
        QVERIFY(character > 0 && character < 93);
    for (editor::KeyboardButton *key : row->keys())
        QVERIFY(key->width() >= character - 1);

    QWidget *top = row->window();
    for (editor::KeyboardButton *key : row->keys()) {
        const QRect inside = key->rect().adjusted(1, 1, -1, -1);
        for (const QPoint &point : {inside.topLeft(), inside.topRight(), inside.center(),
                                    inside.bottomLeft(), inside.bottomRight()}) {
            const QWidget *hit = top->childAt(key->mapTo(top, point));
            QVERIFY2(hit && (hit == key || key->isAncestorOf(hit)),
                     qPrintable(QStringLiteral("%1 over key %2 (\"%3\")")
                                    .arg(hit ? hit->accessibleName() : QStringLiteral("nothing"))
                                    .arg(row->keys().indexOf(key))
                                    .arg(key->text())));
        }
    }
}

QTEST_MAIN(KeyboardRowInAppTest)
#include "tst_keyboardrowinapp.moc"
