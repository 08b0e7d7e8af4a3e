#include "ScreenPixels.h"
#include "ViewTestSupport.h"

#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/MenuView.h"
#include "shell/views/Searchbar.h"
#include "shell/views/Titlebar.h"
#include "shell/views/ViewAdditions.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace shell;

namespace {

// Folder-list rows drawn in the settings' font and ink.
class RowsView : public QWidget {
public:
    explicit RowsView(const QStringList &names)
        : m_names(names) {
        resize(300, int(names.size() * rowHeight()));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ViewSettings &settings = ViewSettings::shared();
        QPainter painter(this);
        painter.setFont(settings.font());
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            const QRectF row(0, i * rowHeight(), width(), rowHeight());
            painter.setPen(settings.ink());
            painter.drawText(row.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             m_names[i]);
            painter.fillRect(QRectF(row.left() + 8, row.bottom() - 1, row.width() - 16, 1),
                             settings.inkByPercent(0.15));
        }
    }

private:
    static double rowHeight() { return ViewSettings::shared().leading() * 2; }
    QStringList m_names;
};

class ListView : public platform::ScrollView {
public:
    ListView() {
        setContentKind(ContentKind::Table);
        setDocumentWidget(new RowsView(
            {QStringLiteral("Drafts"), QStringLiteral("Journal"), QStringLiteral("Hello.txt"),
             QStringLiteral("Tips & Tricks.txt"), QStringLiteral("Shopping list.txt")}));
    }
};

const QString sampleText = QStringLiteral(
    "The morning light came in sideways through the blinds, and she wrote the first line "
    "before the coffee was ready.\n\nNothing else mattered for an hour: only the sentence, "
    "the next one, and the small click of the keys.\n\nLater she would read it back and "
    "cross most of it out. That was fine. The point was to begin.");

struct Configuration {
    QString name;
    DeviceTraits traits;
    QSize size;
    bool dark = false;
    bool focus = false;
    double margin = 50;
};

} // namespace

class ViewScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rendersRootViewConfigurations_data();
    void rendersRootViewConfigurations();
};

void ViewScreenshotsTest::rendersRootViewConfigurations_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("focus");
    QTest::addColumn<bool>("menu");

    QTest::newRow("tablet full width, light")
        << "tablet-full-light" << true << true << QSize(1024, 768) << false << false << false;
    QTest::newRow("tablet full width, dark")
        << "tablet-full-dark" << true << true << QSize(1024, 768) << true << false << false;
    QTest::newRow("tablet full width, focus mode")
        << "tablet-full-focus" << true << true << QSize(1024, 768) << false << true << false;
    QTest::newRow("tablet narrow, light")
        << "tablet-narrow-light" << true << false << QSize(600, 768) << false << false << false;
    QTest::newRow("tablet narrow, dark")
        << "tablet-narrow-dark" << true << false << QSize(600, 768) << true << false << false;
    QTest::newRow("phone, light") << "phone-light" << false << true << QSize(375, 667) << false
                                  << false << false;
    QTest::newRow("tablet with the popup menu under the title")
        << "tablet-menu" << true << true << QSize(1024, 768) << false << false << true;
    QTest::newRow("phone, dark") << "phone-dark" << false << true << QSize(375, 667) << true
                                 << false << false;
}

void ViewScreenshotsTest::rendersRootViewConfigurations() {
    QFETCH(QString, name);
    QFETCH(bool, pad);
    QFETCH(bool, fills);
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    QFETCH(bool, focus);
    QFETCH(bool, menu);

    SettingsScope scope;
    DeviceTraits traits = pad ? padTraits(fills) : phoneTraits();
    traits.landscape = size.width() > size.height();
    scope.settings.setDeviceTraits(traits);
    scope.settings.setDarkAppearance(dark);
    scope.settings.setDocumentFocusMode(focus);
    scope.settings.setSpaceMarginMultiple(pad ? 50 : 10);

    QWidget window;
    window.resize(size);
    auto *root = new ApplicationView(&window);
    root->resize(size);
    BrowserView primary;
    BrowserView secondary;
    primary.setIsPrimaryBrowser(true);
    root->setPrimaryView(&primary);
    root->setSecondaryView(&secondary);

    TestItem folder(QStringLiteral("Documents"), new ListView, 3);
    TestItem document(QStringLiteral("Hello"), new TestTextView(sampleText), 2);
    primary.setViewController(&folder, false, false, true);
    if (pad && fills) {
        secondary.setViewController(&document, false, false, true);
    }
    primary.titlebar()->setLeftButton(
        Button::withImage(InterfaceImages::image(QStringLiteral("back.png")),
                          QStringLiteral("Back"), {}, {}, QMarginsF(5, 0, 10, 0)));
    root->callLiveWordCountStatistics(QStringLiteral("57 | 301"),
                                      QStringLiteral("57 words, 301 characters"));
    ViewAdditions::refreshSelfAndSubviewsFromDefaults(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (menu) {
        MenuView *shared = MenuView::sharedInstance();
        shared->setItems({MenuViewItem::menuViewItem(QStringLiteral("New File"), 0, true),
                          MenuViewItem::menuViewItem(QStringLiteral("New Folder"), 0, true),
                          MenuViewItem::separatorItem(),
                          MenuViewItem::menuViewItem(QStringLiteral("Sort by Name"), 1, true, true),
                          MenuViewItem::menuViewItem(QStringLiteral("Sort by Date"), 1, true),
                          MenuViewItem::separatorItem(),
                          MenuViewItem::menuViewItem(QStringLiteral("Sync Now"), 0, false)});
        shared->setAnchorView(document.paneTitleView());
        shared->setAnchorRelativePosition(PopupLayout::Below);
        shared->setOffsetPosition(QPointF(0, scope.settings.leading() / 2));
        shared->show(root);
    }
    QCoreApplication::processEvents();

    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folderPath =
        QDir(qEnvironmentVariable("KELVORA_BUILD_DIR", QDir::tempPath())).filePath("screenshots");
    QVERIFY(QDir().mkpath(folderPath));
    const QString file = QDir(folderPath).filePath(name + QStringLiteral(".png"));
    QVERIFY(shot.save(file));
    QVERIFY(QFileInfo(file).size() > 0);

    // What a person would look for first: the paper colour, and the divider where it belongs.
    if (menu) {
        MenuView::sharedInstance()->close();
        // The menu sits below the document's title, inside its rounded panel.
        const QRect list = MenuView::sharedInstance()->hudView()->geometry();
        const QWidget *title = document.paneTitleView();
        const QRect titleInRoot(title->mapTo(root, QPoint(0, 0)), title->size());
        QVERIFY(list.top() > titleInRoot.bottom());
        QVERIFY(qAbs(list.center().x() - titleInRoot.center().x()) <= 1);
        // Five rows and two separators (the frame may round outwards by a point).
        QVERIFY(qAbs(list.height() - (5 * MenuView::sharedInstance()->rowHeight() + 2 * 10)) <= 1);
        // The rows' titles are drawn: the menu's place is not bare paper.
        const QRect listInWindow(root->mapTo(&window, list.topLeft()), list.size());
        const QColor menuPaper = ScreenPixels::commonest(shot, listInWindow);
        QVERIFY(ScreenPixels::pixelsNear(shot, listInWindow, menuPaper, 96) <
                listInWindow.width() * listInWindow.height() - 200);
        return;
    }
    const QColor paper = dark ? QColor(24, 25, 26) : QColor(255, 255, 255);
    const qreal ratio = shot.devicePixelRatio();
    const auto pixel = [&](int x, int y) {
        return shot.pixelColor(int(x * ratio), int(y * ratio));
    };
    QCOMPARE(pixel(size.width() / 2, size.height() / 2 + 200).rgb(), paper.rgb());
    if (pad && fills && !focus) {
        // The ink at 15 % over the paper: black over white, green over the dark grey.
        const QColor divider = dark ? QColor(20, 60, 22) : QColor(217, 217, 217);
        QCOMPARE(pixel(319, size.height() / 2).rgb(), divider.rgb());
    } else {
        QCOMPARE(pixel(319, size.height() / 2 + 200).rgb(), paper.rgb());
    }
}

QTEST_MAIN(ViewScreenshotsTest)
#include "tst_viewscreenshots.moc"
