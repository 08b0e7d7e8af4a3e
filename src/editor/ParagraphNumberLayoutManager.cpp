#include "editor/ParagraphNumberLayoutManager.h"

#include "editor/EditorSettings.h"
#include "shell/ApplicationViewController.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace editor {

ParagraphNumberLayoutManager::ParagraphNumberLayoutManager() {
    m_lineNumberFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_lineNumberFont.setPointSizeF(11);
    const shell::ApplicationViewController &settings = rootSettings();
    m_numberColor = settings.inkColorByPercent(0.62);
    m_darkNumberColor = settings.darkInkColorByPercent(0.62);
    m_selectedColor = settings.paperColor();
    m_darkSelectedColor = settings.darkPaperColor();
}

int ParagraphNumberLayoutManager::paraNumberForRange(const QTextDocument *document, int location) {
    const QTextBlock block = document->findBlock(location);
    return block.isValid() ? block.blockNumber() : qMax(0, document->blockCount() - 1);
}

ParagraphNumberLayoutManager::Gutter
ParagraphNumberLayoutManager::gutterForRect(const QTextDocument *document,
                                            const QRectF &visibleRect, const QPointF &origin,
                                            double lineSpacing) const {
    Gutter gutter;
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The hit test lands on the first visible line, whose paragraph may begin above it.
    const int first = layout->hitTest(QPointF(origin.x(), visibleRect.top()), Qt::FuzzyHit);
    const double room = origin.x() - m_lineAreaInset.right();
    for (QTextBlock block = document->findBlock(qMax(0, first)); block.isValid();
         block = block.next()) {
        const QTextLayout *blockLayout = block.layout();
        if (!blockLayout)
            continue;
        const QPointF blockOrigin = blockLayout->position();
        if (blockOrigin.y() > visibleRect.bottom())
            break;
        const bool selected = m_selectedLocation >= block.position() &&
                              m_selectedLocation < block.position() + block.length();
        for (int i = 0; i < blockLayout->lineCount(); ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            const double top = blockOrigin.y() + line.y();
            const double height = line.height() + lineSpacing;
            if (top + height < visibleRect.top())
                continue;
            if (top > visibleRect.bottom())
                break;
            if (selected)
                gutter.bands.append(QRectF(0, top, m_gutterWidth, line.height()));
            if (i != 0)
                continue;
            const int number = block.blockNumber() + 1;
            const QString text = QString::number(number);
            const QFont font = fontFittingNumber(text, room);
            const QFontMetricsF metrics(font);
            const double width = metrics.horizontalAdvance(text);
            gutter.numbers.append({number,
                                   QRectF(room - width, top + (height - metrics.height()) / 2,
                                          width, metrics.height()),
                                   font});
        }
    }
    return gutter;
}

QFont ParagraphNumberLayoutManager::fontFittingNumber(const QString &text, double room) const {
    constexpr double SmallestPointSize = 4;
    QFont font = m_lineNumberFont;
    double width = QFontMetricsF(font).horizontalAdvance(text);
    while (width > room && font.pointSizeF() > SmallestPointSize) {
        font.setPointSizeF(qMax(SmallestPointSize, font.pointSizeF() * room / width - 0.25));
        width = QFontMetricsF(font).horizontalAdvance(text);
    }
    return font;
}

void ParagraphNumberLayoutManager::drawBackgroundForGlyphRange(
    QPainter &painter, const QTextDocument *document, const QRectF &visibleRect,
    const QPointF &origin, double lineSpacing, bool dark) const {
    const Gutter gutter = gutterForRect(document, visibleRect, origin, lineSpacing);
    painter.save();
    for (const QRectF &band : gutter.bands)
        painter.fillRect(band, selectedLineNumberColor(dark));
    painter.setPen(lineNumberColor(dark));
    for (const Number &number : gutter.numbers) {
        painter.setFont(number.font);
        painter.drawText(number.box, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QString::number(number.number));
    }
    painter.restore();
}

} // namespace editor
