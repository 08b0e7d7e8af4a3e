#include "editor/export/PdfExporter.h"

#include "editor/export/PagedText.h"
#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace editor {

namespace {

void drawPageNumber(QPainter &painter, int number, const QFont &font) {
    const QString label = QStringLiteral("Page %1").arg(number);
    painter.setFont(font);
    const QRectF bounds = QFontMetricsF(font, painter.device())
                              .boundingRect(QRectF(0, 0, PdfExporter::PageWidth, 72),
                                            Qt::AlignLeft | Qt::AlignTop, label);
    const QRectF place((PdfExporter::PageWidth - bounds.width()) / 2,
                       (72 - bounds.height()) / 2 + 720, bounds.width(), bounds.height());
    painter.setPen(Qt::black);
    painter.drawText(place, Qt::AlignLeft | Qt::AlignTop, label);
}

platform::Error writeError(const QString &path, const QString &reason) {
    return platform::Error(platform::CocoaErrorDomain, platform::FileWriteNoPermissionError,
                           QCoreApplication::translate("PdfExporter", "“%1” could not be saved. %2")
                               .arg(QFileInfo(path).fileName(), reason));
}

} // namespace

QFont PdfExporter::textFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(12);
    return font;
}

bool PdfExporter::write(const QString &text, const QFont &pageNumberFont, const QString &path,
                        platform::Error *error) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    const PagedText pages(text, textFont(), Qt::black, PageWidth - 2 * Margin,
                          PageHeight - 2 * Margin);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setTitle(QFileInfo(path).completeBaseName());
        writer.setCreator(QCoreApplication::applicationName());
        QPainter painter;
        if (!painter.begin(&writer)) {
            platform::Error::assign(
                error, writeError(path, QCoreApplication::translate(
                                            "PdfExporter", "The pages could not be drawn.")));
            return false;
        }
        for (int page = 0; page < pages.pageCount(); ++page) {
            if (page > 0)
                writer.newPage();
            drawPageNumber(painter, page + 1, pageNumberFont);
            painter.save();
            painter.translate(Margin, Margin);
            pages.drawPage(painter, page);
            painter.restore();
        }
        painter.end();
    }
    platform::Error failure;
    if (!platform::SafeFileWrite::replace(path, pdf.data(), &failure)) {
        platform::Error::assign(error, writeError(path, failure.description()));
        return false;
    }
    return true;
}

} // namespace editor
