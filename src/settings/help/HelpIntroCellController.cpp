#include "settings/help/HelpIntroCellController.h"

#include "platform/ui/table/TableViewCell.h"
#include "settings/help/DocumentSectionController.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int IntroMargin = 12;
}

HelpIntroCellController::HelpIntroCellController(DocumentSectionController *screen)
    : IFCellController(screen)
    , m_screen(screen) {}

platform::TableViewCell *
HelpIntroCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new platform::TableViewCell();
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setAccessibleName(tr("Introduction"));
    auto *layout = new QVBoxLayout(cell->contentView());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(cell->contentView());
    browser->setObjectName(QStringLiteral("sectionWebView"));
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser->viewport()->setAutoFillBackground(false);
    browser->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    browser->document()->setDocumentMargin(IntroMargin);
    browser->setHtml(m_screen ? m_screen->introPage() : QString());
    layout->addWidget(browser);
    if (m_screen)
        m_screen->setSectionWebView(browser);
    return cell;
}

double HelpIntroCellController::heightForRowAtIndexPath(platform::TableView *tableView,
                                                        const platform::IndexPath &indexPath) {
    Q_UNUSED(indexPath);
    QTextDocument document;
    document.setDocumentMargin(IntroMargin);
    document.setHtml(m_screen ? m_screen->introPage() : QString());
    const int width = std::max(200, tableView->viewport()->width() - 40);
    document.setTextWidth(width);
    return std::ceil(document.size().height()) + 4;
}
