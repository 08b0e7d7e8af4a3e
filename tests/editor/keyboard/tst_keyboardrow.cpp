#include "TestSandbox.h"

#include "editor/keyboard/KeyboardAccessoryView.h"
#include "editor/keyboard/KeyboardButton.h"
#include "editor/keyboard/KeyboardRowLayout.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/accessory/InputAccessoryDock.h"
#include "platform/ui/text/TextView.h"
#include "shell/SettingsDefaults.h"
#include "shell/ShellKeys.h"
#include "shell/views/ViewNotifications.h"
#include "shell/views/ViewSettings.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QTest>

namespace {

using Layout = editor::KeyboardRowLayout;

QList<Layout::Key> rowKeys(int characters, bool pad) {
    QList<Layout::Key> keys{Layout::Key::Tab};
    for (int i = 0; i < characters; ++i)
        keys << Layout::Key::Character;
    if (pad)
        keys << Layout::Key::Left << Layout::Key::Divider << Layout::Key::Right;
    return keys;
}

// Counts the changes a text view reports, as the editor would hear them.
struct ChangeCounter : platform::TextViewDelegate {
    int changes = 0;
    void textViewDidChange(platform::TextView *) override { ++changes; }
};

editor::KeyboardButton *keyWithTag(editor::KeyboardAccessoryView &row, int tag,
                                   const QString &title = QString()) {
    for (editor::KeyboardButton *key : row.keys()) {
        if (key->tag() == tag && (title.isEmpty() || key->text() == title))
            return key;
    }
    return nullptr;
}

} // namespace

class KeyboardRowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void widths_data();
    void widths();
    void framesRunLeftToRight();
    void height_data();
    void height();
    void keysOfTheList_data();
    void keysOfTheList();
    void tabKeepsTheSelection();
    void characterReplacesTheSelection();
    void caretKeys_data();
    void caretKeys();
    void keysWithoutTargetDoNothing();
    void hardwareKeyboardHidesTheHost();
    void dockShowsTheRowWhileEditing();

private:
    std::unique_ptr<TestSandbox> m_sandbox;
};

void KeyboardRowTest::init() {
    m_sandbox = std::make_unique<TestSandbox>();
    qputenv("KELVORA_DEVICE", "pad");
    platform::UserDefaults::standard().registerDefaults(
        shell::SettingsDefaults::registeredDefaults(shell::SettingsDefaults::currentDeviceFacts()));
}

void KeyboardRowTest::cleanup() {
    shell::ViewSettings::shared().keyboardState().isHardwareKeyboard = false;
    qunsetenv("KELVORA_DEVICE");
    m_sandbox.reset();
}

void KeyboardRowTest::widths_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("largePad");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("character");
    QTest::addColumn<double>("tab");
    QTest::addColumn<double>("caret");
    const int portrait = int(Layout::Orientation::Portrait);
    const int landscape = int(Layout::Orientation::Landscape);
    QTest::newRow("phone portrait")
        << 390.0 << 7 << false << false << true << portrait << 48.75 << 49.0 << -1.0;
    QTest::newRow("phone landscape") << 844.0 << 7 << false << false << true << landscape
                                     << 844 / 8.5 << Layout::rounded((1.28 * 844 / 8.5)) << -1.0;
    QTest::newRow("pad portrait") << 834.0 << 7 << true << false << true << portrait << 69.0
                                  << 104.0 << 123.0;
    QTest::newRow("pad landscape, many keys")
        << 1194.0 << 8 << true << false << true << landscape << 80.0 << 120.0
        << Layout::rounded(((1194 - 80 * 8 - 121) * 0.5));
    QTest::newRow("large pad portrait") << 1024.0 << 7 << true << true << true << portrait << 88.0
                                        << 132.0 << Layout::rounded(((1024 - 616 - 133) * 0.5));
    // A desktop window counts as filling the screen, its editor's row is narrower than one: the
    // character keys give way until each caret key is one of them wide.
    QTest::newRow("filling pad, a row narrower than the screen")
        << 616.0 << 7 << true << false << true << landscape << 615 / 10.5 << 88.0 << 59.0;
    QTest::newRow("filling pad, a row just wide enough")
        << 1023.0 << 7 << true << false << true << landscape << 93.0 << 140.0 << 116.0;
    QTest::newRow("pad in split view, portrait")
        << 320.0 << 7 << true << false << false << portrait << 320 / 11.0
        << Layout::rounded((320 / 11.0)) << -1.0;
    QTest::newRow("pad in split view, landscape")
        << 507.0 << 7 << true << false << false << landscape << 507 / 11.0
        << Layout::rounded((1.28 * 507 / 11.0)) << -1.0;
    // A tab key 1.28 keys wide where each key has an even share: they give way to it.
    QTest::newRow("phone beside another window, landscape")
        << 600.0 << 7 << false << false << false << landscape << 600 / 8.28 << 93.0 << -1.0;
    QTest::newRow("unknown orientation")
        << 800.0 << 7 << false << false << true << int(Layout::Orientation::Unknown) << 80.0
        << 120.0 << -1.0;
}

void KeyboardRowTest::widths() {
    QFETCH(double, width);
    QFETCH(int, characters);
    QFETCH(bool, pad);
    QFETCH(bool, largePad);
    QFETCH(bool, fills);
    QFETCH(int, orientation);
    QFETCH(double, character);
    QFETCH(double, tab);
    QFETCH(double, caret);
    Layout::Inputs inputs;
    inputs.width = width;
    inputs.height = 50;
    inputs.keys = rowKeys(characters, pad);
    inputs.isPad = pad;
    inputs.largePad = largePad;
    inputs.windowFillsScreen = fills;
    inputs.orientation = Layout::Orientation(orientation);
    const Layout::Widths widths = Layout::widths(inputs);
    QCOMPARE(widths.character, character);
    QCOMPARE(widths.tab, tab);
    if (caret >= 0)
        QCOMPARE(widths.caret, caret);
}

void KeyboardRowTest::framesRunLeftToRight() {
    Layout::Inputs inputs;
    inputs.width = 834;
    inputs.height = 50;
    inputs.keys = rowKeys(7, true);
    inputs.orientation = Layout::Orientation::Portrait;
    const QList<QRect> frames = Layout::frames(inputs);
    QCOMPARE(frames.size(), 11);
    QCOMPARE(frames[0], QRect(0, 2, 104, 48));
    QCOMPARE(frames[1], QRect(104, 2, 69, 48));
    QCOMPARE(frames[7], QRect(104 + 6 * 69, 2, 69, 48));
    QCOMPARE(frames[8], QRect(587, 2, 123, 48));
    QCOMPARE(frames[9], QRect(710, 2, 1, 48));
    QCOMPARE(frames[10], QRect(711, 2, 123, 48));
    QCOMPARE(frames.last().right() + 1, 834);

    // Fractional widths: integral frames that leave no gaps. The tab is 49 points for 48.75, a
    // quarter point more than its share: the last key ends at the row's edge all the same.
    inputs.isPad = false;
    inputs.keys = rowKeys(7, false);
    inputs.width = 390;
    const QList<QRect> phone = Layout::frames(inputs);
    QCOMPARE(phone.first(), QRect(0, 2, 49, 48));
    for (qsizetype i = 1; i < phone.size(); ++i)
        QVERIFY(phone[i].left() <= phone[i - 1].right() + 1);
    QCOMPARE(phone.last().right() + 1, 390);
}

void KeyboardRowTest::height_data() {
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("height");
    QTest::newRow("full-screen pad") << true << true << int(Layout::Orientation::Portrait) << 50.0;
    QTest::newRow("pad in split view, portrait")
        << true << false << int(Layout::Orientation::Portrait) << 40.0;
    QTest::newRow("phone landscape")
        << false << true << int(Layout::Orientation::Landscape) << 38.0;
}

void KeyboardRowTest::height() {
    QFETCH(bool, pad);
    QFETCH(bool, fills);
    QFETCH(int, orientation);
    QFETCH(double, height);
    QCOMPARE(Layout::height(pad, fills, Layout::Orientation(orientation)), height);
}

void KeyboardRowTest::keysOfTheList_data() {
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("height");
    QTest::newRow("default list on a pad")
        << QByteArray("pad") << QString()
        << QStringList{"tab", ":", "-", "@", "(", ")", "&", "\"", "", ""} << 50;
    QTest::newRow("empty list on a phone")
        << QByteArray("phone") << QStringLiteral("") << QStringList{"tab"} << 38;
    QTest::newRow("a character beyond the BMP is one key")
        << QByteArray("phone") << QStringLiteral("a\U0001F600b")
        << QStringList{"tab", "a", QStringLiteral("\U0001F600"), "b"} << 38;
}

void KeyboardRowTest::keysOfTheList() {
    QFETCH(QByteArray, device);
    QFETCH(QString, list);
    QFETCH(QStringList, titles);
    QFETCH(int, height);
    qputenv("KELVORA_DEVICE", device);
    if (!list.isNull())
        platform::UserDefaults::standard().setString(shell::ExtendedKeyboardKeysDefaultsKey, list);
    editor::KeyboardAccessoryView row;
    QStringList seen;
    for (editor::KeyboardButton *key : row.keys())
        seen << key->text();
    QCOMPARE(seen, titles);
    QCOMPARE(row.height(), height);
    QCOMPARE(row.rowViews().size(), titles.size() + (device == "pad" ? 1 : 0));
    QCOMPARE(row.keys().first()->tag(), int(editor::KeyboardButton::TabKey));
}

void KeyboardRowTest::tabKeepsTheSelection() {
    platform::TextView text;
    ChangeCounter counter;
    text.setText(QStringLiteral("one two"));
    text.setDelegate(&counter);
    text.setSelectedRange({4, 3});
    editor::KeyboardAccessoryView row;
    row.setTarget(&text);
    keyWithTag(row, editor::KeyboardButton::TabKey)->click();
    QCOMPARE(text.text(), QStringLiteral("one \ttwo"));
    QCOMPARE(text.selectedRange(), (platform::TextRange{5, 3}));
    QCOMPARE(counter.changes, 1);
    QVERIFY(text.isScrollEnabled());
}

void KeyboardRowTest::characterReplacesTheSelection() {
    platform::TextView text;
    ChangeCounter counter;
    text.setText(QStringLiteral("say hi"));
    text.setDelegate(&counter);
    text.setSelectedRange({4, 2});
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's clipboard"));
    editor::KeyboardAccessoryView row;
    row.setTarget(&text);
    keyWithTag(row, editor::KeyboardButton::CharacterKey, QStringLiteral("@"))->click();
    QCOMPARE(text.text(), QStringLiteral("say @"));
    QCOMPARE(text.selectedRange(), (platform::TextRange{5, 0}));
    QCOMPARE(counter.changes, 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's clipboard"));
}

void KeyboardRowTest::caretKeys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("caret");
    QTest::newRow("right from a caret") << "abc" << 1 << 0 << true << 2;
    QTest::newRow("right from a selection: past its end") << "abcdef" << 1 << 2 << true << 4;
    QTest::newRow("right at the end stays") << "abc" << 3 << 0 << true << 3;
    QTest::newRow("left at the start stays") << "abc" << 0 << 0 << false << 0;
    QTest::newRow("left from a selection: before its start") << "abcdef" << 3 << 2 << false << 2;
    QTest::newRow("right over a whole emoji")
        << QStringLiteral("a\U0001F600b") << 1 << 0 << true << 3;
    QTest::newRow("left over a whole emoji")
        << QStringLiteral("a\U0001F600b") << 3 << 0 << false << 1;
    QTest::newRow("right over a CR LF") << "a\r\nb" << 1 << 0 << true << 3;
    QTest::newRow("left over a CR LF") << "a\r\nb" << 3 << 0 << false << 1;
}

void KeyboardRowTest::caretKeys() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, right);
    QFETCH(int, caret);
    platform::TextView view;
    view.setText(text);
    view.setSelectedRange({start, length});
    editor::KeyboardAccessoryView row;
    row.setTarget(&view);
    keyWithTag(row, right ? editor::KeyboardButton::RightKey : editor::KeyboardButton::LeftKey)
        ->click();
    QCOMPARE(view.selectedRange(), (platform::TextRange{caret, 0}));
    QCOMPARE(view.text(), text);
}

void KeyboardRowTest::keysWithoutTargetDoNothing() {
    editor::KeyboardAccessoryView row;
    {
        platform::TextView gone;
        row.setTarget(&gone);
    }
    QVERIFY(!row.target());
    for (editor::KeyboardButton *key : row.keys())
        key->click();
}

void KeyboardRowTest::hardwareKeyboardHidesTheHost() {
    QWidget host;
    auto *row = new editor::KeyboardAccessoryView;
    const auto opacity = [&host] {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(host.graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    row->setParent(&host);
    QCOMPARE(opacity(), 1.0);
    QVERIFY(!host.testAttribute(Qt::WA_TransparentForMouseEvents));

    shell::ViewSettings::shared().keyboardState().isHardwareKeyboard = true;
    platform::NotificationCenter::defaultCenter().post(shell::KeyboardWillShowNotification);
    QCOMPARE(opacity(), 0.0);
    QVERIFY(host.testAttribute(Qt::WA_TransparentForMouseEvents));

    shell::ViewSettings::shared().keyboardState().isHardwareKeyboard = false;
    platform::NotificationCenter::defaultCenter().post(shell::KeyboardWillShowNotification);
    QCOMPARE(opacity(), 1.0);

    // Leaving the host gives it back as it was.
    shell::ViewSettings::shared().keyboardState().isHardwareKeyboard = true;
    platform::NotificationCenter::defaultCenter().post(shell::KeyboardWillShowNotification);
    row->setParent(nullptr);
    QCOMPARE(opacity(), 1.0);
    QVERIFY(!host.testAttribute(Qt::WA_TransparentForMouseEvents));
    delete row;
}

void KeyboardRowTest::dockShowsTheRowWhileEditing() {
    QWidget window;
    window.resize(800, 600);
    auto *text = new platform::TextView(&window);
    text->setGeometry(0, 0, 800, 600);
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *dock = new platform::InputAccessoryDock(text);
    auto *row = new editor::KeyboardAccessoryView;
    row->setTarget(text);
    dock->setAccessoryView(row);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(!dock->hostView()->isVisible());

    QVERIFY(text->becomeFirstResponder());
    QTRY_VERIFY(dock->hostView()->isVisible());
    QCOMPARE(dock->hostView()->geometry(), QRect(0, 600 - row->height(), 800, row->height()));
    QCOMPARE(row->width(), 800);

    text->resize(700, 500);
    QCOMPARE(dock->hostView()->geometry(), QRect(0, 500 - row->height(), 700, row->height()));

    other->setFocus();
    QTRY_VERIFY(!dock->hostView()->isVisible());

    dock->setAccessoryView(nullptr);
    QVERIFY(!dock->accessoryView());
    QVERIFY(text->becomeFirstResponder());
    QTRY_VERIFY(text->isFirstResponder());
    QVERIFY(!dock->hostView()->isVisible());
}

QTEST_MAIN(KeyboardRowTest)
#include "tst_keyboardrow.moc"
