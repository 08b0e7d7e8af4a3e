#include "editor/search/TextRangeRects.h"

#include "platform/ui/text/TextView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace editor::TextRangeRects {

namespace {

// Rectangles of consecutive pieces of one line joined into one.
QList<QRectF> joinedRects(const QList<QRectF> &rects) {
    QList<QRectF> joined;
    for (const QRectF &rect : rects) {
        if (!joined.isEmpty()) {
            QRectF &last = joined.last();
            if (last.y() == rect.y() && last.height() == rect.height() &&
                last.right() == rect.left()) {
                last.setRight(rect.right());
                continue;
            }
        }
        joined.append(rect);
    }
    return joined;
}

} // namespace

QList<QRectF> selectionRects(const platform::TextView &view, platform::TextRange range) {
    QList<QRectF> rects;
    QTextDocument *document = view.document();
    QAbstractTextDocumentLayout *documentLayout = document->documentLayout();
    const int start = view.documentPosition(range.location);
    const int end = view.documentPosition(range.end());
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // Lays the block out when the text edit has not come to it yet.
        documentLayout->blockBoundingRect(block);
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length()) - block.position();
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = line.textStart();
            const int a = std::max(from, lineStart);
            const int b = std::min(to, lineStart + line.textLength());
            if (b <= a)
                continue;
            double x1 = line.cursorToX(a);
            double x2 = line.cursorToX(b);
            if (x2 < x1)
                std::swap(x1, x2);
            rects.append(QRectF(origin.x() + x1, origin.y() + line.y(), x2 - x1, line.height()));
        }
    }
    return joinedRects(rects);
}

} // namespace editor::TextRangeRects
