#include "editor/export/DocumentPrinter.h"

#include "editor/export/PagedText.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace editor {

namespace {

platform::Error printError(const QString &description) {
    return platform::Error(QStringLiteral("PrintErrorDomain"), 1, description);
}

} // namespace

void DocumentPrinter::prepare(QPrinter *printer, const QString &jobName) {
    printer->setDocName(jobName);
    printer->setColorMode(QPrinter::GrayScale);
    printer->setPageMargins(QMarginsF(Margin, Margin, Margin, Margin), QPageLayout::Point);
}

bool DocumentPrinter::print(const QString &text, const QFont &font, QPrinter *printer,
                            platform::Error *error) {
    const QRectF paintRect = printer->pageLayout().paintRect(QPageLayout::Point);
    const double width = qMin(MaximumContentWidth, paintRect.width());
    if (width <= 0 || paintRect.height() <= 0) {
        platform::Error::assign(error,
                                printError(QCoreApplication::translate(
                                    "DocumentPrinter", "The paper is too small for the margins.")));
        return false;
    }
    const PagedText pages(text, font, Qt::black, width, paintRect.height());
    int first = 1;
    int last = pages.pageCount();
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = printer->fromPage();
        last = qMin(last, printer->toPage() > 0 ? printer->toPage() : last);
    }
    if (first > last) {
        platform::Error::assign(
            error, printError(QCoreApplication::translate(
                       "DocumentPrinter", "The document has no pages in the chosen range.")));
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        platform::Error::assign(error, printError(QCoreApplication::translate(
                                           "DocumentPrinter", "The printer could not be used.")));
        return false;
    }
    // Work in points whatever the printer's resolution.
    const double scale = printer->resolution() / 72.0;
    painter.scale(scale, scale);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer->newPage();
        pages.drawPage(painter, page - 1);
    }
    if (!painter.end()) {
        platform::Error::assign(
            error, printError(QCoreApplication::translate("DocumentPrinter",
                                                          "The document could not be printed.")));
        return false;
    }
    return true;
}

} // namespace editor
