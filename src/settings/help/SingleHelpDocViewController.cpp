#include "settings/help/SingleHelpDocViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "settings/help/DocumentSectionController.h"

#include <QAction>
#include <QCoreApplication>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>

SingleHelpDocViewController::SingleHelpDocViewController(QObject *parent)
    : platform::ViewController(parent) {
    setTitle(tr("Kelvora Help Doc %1").arg(QCoreApplication::applicationVersion()).trimmed());
}

QString SingleHelpDocViewController::helpPage() {
    return DocumentSectionController::pageFromTemplate(
        tr("Kelvora Help"), DocumentSectionController::documentHTML(QStringLiteral("Help")));
}

void SingleHelpDocViewController::loadView() {
    auto *view = new QWidget();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = new QTextBrowser(view);
    m_webView->setOpenLinks(false);
    m_webView->setOpenExternalLinks(false);
    m_webView->setHtml(helpPage());
    layout->addWidget(m_webView);
    setView(view);
}

QTextBrowser *SingleHelpDocViewController::webView() {
    view();
    return m_webView;
}

void SingleHelpDocViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    platform::NavigationController *navigation = platform::NavigationController::of(this);
    if (!navigation)
        return;
    auto *done = new QAction(tr("Done"), this);
    QFont bold = done->font();
    bold.setBold(true);
    done->setFont(bold);
    connect(done, &QAction::triggered, this, &SingleHelpDocViewController::dismissView);
    navigation->setRightBarButtonItem(this, done);
    auto *print = new QAction(tr("Print"), this);
    print->setToolTip(tr("Prints the help"));
    connect(print, &QAction::triggered, this, &SingleHelpDocViewController::printContent);
    navigation->setToolbarItems(this, {print}, false);
    navigation->setToolbarHidden(false, false);
}

void SingleHelpDocViewController::dismissView() {
    if (platform::NavigationController *navigation = platform::NavigationController::of(this))
        navigation->dismissViewController(true);
}

void SingleHelpDocViewController::printContent() {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(tr("Kelvora Help"));
    printer->setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    QTextBrowser *page = webView();
    platform::DesktopServices::shared().choosePrinter(
        view(), printer.get(), [printer, page = QPointer<QTextBrowser>(page)](bool accepted) {
            if (accepted && page)
                page->document()->print(printer.get());
        });
}
