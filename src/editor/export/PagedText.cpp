#include "editor/export/PagedText.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace editor {

namespace {

// Every kind of line break becomes a paragraph of its own, as the editor shows it.
QString paragraphsOf(const QString &text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    plain.replace(QChar(0x2029), QLatin1Char('\n'));
    return plain;
}

} // namespace

PagedText::PagedText(const QString &text, const QFont &font, const QColor &color, double pageWidth,
                     double pageHeight)
    : m_document(std::make_unique<QTextDocument>())
    , m_color(color)
    , m_pageWidth(pageWidth)
    , m_pageHeight(pageHeight) {
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font);
    m_document->setUndoRedoEnabled(false);
    m_document->setPlainText(paragraphsOf(text));
    m_document->setPageSize(QSizeF(pageWidth, pageHeight));
}

PagedText::~PagedText() = default;

int PagedText::pageCount() const {
    return qMax(1, m_document->pageCount());
}

void PagedText::drawPage(QPainter &painter, int page) const {
    // A line belongs to the page its top lies on, so none is drawn twice or lost.
    const double top = page * m_pageHeight;
    const double bottom = top + m_pageHeight;
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    painter.save();
    painter.translate(0, -top);
    painter.setPen(m_color);
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.bottom() < top)
            continue;
        if (bounds.top() >= bottom)
            break;
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double lineTop = bounds.top() + line.y();
            if (lineTop >= top && lineTop < bottom)
                line.draw(&painter, bounds.topLeft());
        }
    }
    painter.restore();
}

} // namespace editor
