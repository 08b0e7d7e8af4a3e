#include "settings/help/HelpSectionController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "settings/help/SingleHelpDocViewController.h"

#include <QAction>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

HelpSectionController::HelpSectionController(QObject *parent)
    : HelpSectionController(tr("Help"), QStringLiteral("<h1>"),
                            documentHTML(QStringLiteral("Help")), parent) {}

HelpSectionController::HelpSectionController(const QString &title, const QString &prefix,
                                             const QString &html, QObject *parent)
    : DocumentSectionController(title, prefix, html, parent) {}

DocumentSectionController *HelpSectionController::makeSectionController(const QString &title,
                                                                        const QString &prefix,
                                                                        const QString &html) {
    return new HelpSectionController(title, prefix, html);
}

QList<QAction *> HelpSectionController::makeToolbarItems() {
    QAction *print = makeBarButtonItem(tr("Print"), false, [this]() { printContent(); });
    QAction *page = makeBarButtonItem(tr("View As a Page"), false, [this]() { showHelp(); });
    // What a screen reader says after each name.
    print->setToolTip(tr("Prints the help"));
    page->setToolTip(tr("Shows the whole help as one page"));
    return {print, page};
}

void HelpSectionController::printContent() {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setColorMode(QPrinter::GrayScale);
    printer->setDocName(QStringLiteral("Kelvora Help Docs"));
    printer->setPageMargins(QMarginsF(PrintInset, PrintInset, PrintInset, PrintInset),
                            QPageLayout::Point);
    printer->setPrintRange(QPrinter::AllPages);
    const QString page = pageFromTemplate(tr("Help"), documentHTML(QStringLiteral("Help")));
    platform::DesktopServices::shared().choosePrinter(
        isViewLoaded() ? view() : nullptr, printer.get(), [printer, page](bool accepted) {
            if (!accepted)
                return;
            QTextDocument document;
            document.setHtml(page);
            document.print(printer.get());
        });
}

void HelpSectionController::showHelp() {
    auto *navigation = new platform::NavigationController(new SingleHelpDocViewController());
    navigation->setEscapePressesRightButton(true);
    presentViewController(navigation, true);
}
