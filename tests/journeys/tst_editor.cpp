#include "JourneySteps.h"
#include "RunningKelvora.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

using namespace JourneySteps;

// The editor as a writer works it: the document's search bar with its buttons and keys, the
// replace field, and Escape to end the search.
class EditorJourney : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void searchStepsThroughMatchesAndEscapeEndsIt();
    void titleMenuRowsAndTheWordCountAlert();

private:
    // A control of the editor's title bar (its title, its search button).
    QAccessibleInterface *inEditorTitleBar(QAccessible::Role role, const QString &name) const;
    QString matchCount() const;

    std::unique_ptr<RunningKelvora> m_kelvora;
    QString m_hello;
};

void EditorJourney::initTestCase() {
    m_kelvora = std::make_unique<RunningKelvora>();
    QVERIFY(m_kelvora->launch());
    QVERIFY2(m_kelvora->openFromDocumentBrowser(QStringLiteral("Hello.txt")),
             qPrintable(m_kelvora->describe()));
    m_hello = m_kelvora->documentsPath() + QStringLiteral("/Hello.txt");
}

void EditorJourney::cleanupTestCase() {
    m_kelvora.reset();
}

QAccessibleInterface *EditorJourney::inEditorTitleBar(QAccessible::Role role,
                                                      const QString &name) const {
    QAccessibleInterface *title =
        m_kelvora->find(QAccessible::Client, QStringLiteral("Document title"));
    QAccessibleInterface *bar = title ? title->parent() : nullptr;
    return bar ? RunningKelvora::findInside(bar, role, name) : nullptr;
}

// The search bar's count of matches ("2/5"), empty while the bar is not shown.
QString EditorJourney::matchCount() const {
    for (QAccessibleInterface *label : m_kelvora->findAll(QAccessible::StaticText)) {
        const QString text = label->text(QAccessible::Name);
        if (QRegularExpression(QStringLiteral("^\\d+/\\d+$")).match(text).hasMatch())
            return text;
    }
    return {};
}

void EditorJourney::searchStepsThroughMatchesAndEscapeEndsIt() {
    RunningKelvora &kelvora = *m_kelvora;
    const QString text = editorText(kelvora);
    const qsizetype matches = text.count(QStringLiteral("you"), Qt::CaseInsensitive);
    QVERIFY(matches >= 3);
    const auto count = [matches](int index) {
        return QStringLiteral("%1/%2").arg(index).arg(matches);
    };

    QVERIFY2(kelvora.click(inEditorTitleBar(QAccessible::Button, QStringLiteral("Search"))),
             qPrintable(kelvora.describe()));
    QLineEdit *field = nullptr;
    QTRY_VERIFY(field = qobject_cast<QLineEdit *>(RunningKelvora::focusWidget()));
    QCOMPARE(field->accessibleName(), QStringLiteral("Search"));
    kelvora.type(QStringLiteral("you"));
    QTRY_COMPARE(matchCount(), count(1));

    // Next and Prev step through the matches and leave the bar up with the keyboard in the
    // field; so do their keys.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Next"))));
    QTRY_COMPARE(matchCount(), count(2));
    QVERIFY(field->hasFocus());
    kelvora.press(Qt::Key_G, Qt::ControlModifier);
    QTRY_COMPARE(matchCount(), count(3));
    kelvora.press(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(matchCount(), count(2));
    QVERIFY(kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Prev"))));
    QTRY_COMPARE(matchCount(), count(1));
    QVERIFY(field->hasFocus());

    // The replace field puts its text in place of the current match and moves on.
    QAccessibleInterface *replace = kelvora.find(QAccessible::EditableText, QString());
    for (QAccessibleInterface *each : kelvora.findAll(QAccessible::EditableText)) {
        if (auto *line = qobject_cast<QLineEdit *>(RunningKelvora::widgetOf(each));
            line && line->placeholderText() == QStringLiteral("Replace"))
            replace = each;
    }
    QVERIFY(kelvora.click(replace));
    kelvora.type(QStringLiteral("thou\n"));
    QTRY_VERIFY(editorText(kelvora).count(QStringLiteral("thou")) == 1);
    QTRY_COMPARE(matchCount(), QStringLiteral("1/%1").arg(matches - 1));
    QTRY_COMPARE(readText(m_hello), editorText(kelvora));

    // The bar on screen: its buttons and field drawn over the text.
    QWidget *bar =
        RunningKelvora::widgetOf(kelvora.find(QAccessible::Button, QStringLiteral("Next")))
            ->parentWidget();
    const QRect barLeft(0, 0, bar->width() / 2, bar->height());
    QImage shot = kelvora.screenshot(QStringLiteral("journey4-search-bar"));
    QVERIFY(inkIn(shot, bar, barLeft) > 100);

    // Escape ends the search: the bar goes, the keyboard is back in the text.
    QWidget *surface = RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents")));
    QVERIFY(surface);
    kelvora.press(Qt::Key_Escape);
    QTRY_VERIFY(surface->hasFocus());
    QTRY_COMPARE(matchCount(), QString());
    QVERIFY(field->text().isEmpty());
    shot = kelvora.screenshot(QStringLiteral("journey4-search-ended"));
    QCOMPARE(inkIn(shot, bar->parentWidget(),
                   bar->geometry().intersected(barLeft.translated(bar->pos()))),
             0);
}

void EditorJourney::titleMenuRowsAndTheWordCountAlert() {
    RunningKelvora &kelvora = *m_kelvora;
    QVERIFY2(kelvora.click(inEditorTitleBar(QAccessible::Button, QStringLiteral("Popup Menu"))),
             qPrintable(kelvora.describe()));
    for (const QString &row :
         {QStringLiteral("Print"), QStringLiteral("Email"), QStringLiteral("Rename"),
          QStringLiteral("Word Count"), QStringLiteral("Export To Cloud Storage"),
          QStringLiteral("Export As PDF"), QStringLiteral("Open In..."),
          QStringLiteral("Sync All Now")})
        QVERIFY2(kelvora.waitForControl(QAccessible::ListItem, row), qPrintable(row));

    // Word Count: an alert whose message and button are shown whole.
    QVERIFY(kelvora.click(kelvora.find(QAccessible::ListItem, QStringLiteral("Word Count"))));
    QAccessibleInterface *ok = kelvora.waitForControl(QAccessible::Button, QStringLiteral("OK"));
    QVERIFY2(ok, qPrintable(kelvora.describe()));
    auto *button = qobject_cast<QPushButton *>(RunningKelvora::widgetOf(ok));
    QVERIFY(button);
    QWidget *panel = button->parentWidget()->parentWidget();
    const QList<QLabel *> labels = panel->findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (QLabel *label : labels) {
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(label->text()));
    }
    QVERIFY(button->width() >= button->sizeHint().width());
    QVERIFY(button->height() >= button->sizeHint().height());
    const QImage shot = kelvora.screenshot(QStringLiteral("journey4-word-count"));
    QVERIFY(inkIn(shot, button) > 20);
    QVERIFY(kelvora.click(ok));
    QTRY_VERIFY(!kelvora.find(QAccessible::Button, QStringLiteral("OK")));
}

QTEST_MAIN(EditorJourney)
#include "tst_editor.moc"
