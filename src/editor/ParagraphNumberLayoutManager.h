#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>

class QPainter;
class QPointF;
class QRectF;
class QTextDocument;

namespace editor {

// Draws the paragraph-number gutter of the editing text view: the number of every paragraph
// beside its first line, ending where the text begins, and a band behind the lines of the
// paragraph that holds the selection. Paragraphs are the document's blocks, so a paragraph's
// index is its block number, which the document finds in logarithmic time: no count from the
// start of the text, however far the view has scrolled.
class ParagraphNumberLayoutManager {
public:
    // Takes its colours from the live settings now; later colour changes reach the next one.
    ParagraphNumberLayoutManager();

    QFont lineNumberFont() const { return m_lineNumberFont; }
    void setLineNumberFont(const QFont &font) { m_lineNumberFont = font; }
    // Light and dark colours of the numbers and of the band.
    QColor lineNumberColor(bool dark) const { return dark ? m_darkNumberColor : m_numberColor; }
    QColor selectedLineNumberColor(bool dark) const {
        return dark ? m_darkSelectedColor : m_selectedColor;
    }
    double gutterWidth() const { return m_gutterWidth; }
    // The document position range of the paragraph that holds the selection.
    int selectedLocation() const { return m_selectedLocation; }
    void setSelectedRange(int location, int length) {
        m_selectedLocation = location;
        m_selectedLength = length;
    }
    QMarginsF lineAreaInset() const { return m_lineAreaInset; }
    void setLineAreaInset(const QMarginsF &inset) { m_lineAreaInset = inset; }

    // The zero-based index of the paragraph that holds a document position.
    static int paraNumberForRange(const QTextDocument *document, int location);

    // What the gutter shows for the lines inside visibleRect (content coordinates): each
    // paragraph's number (from 1) beside its first line, and the band behind every line of the
    // selected paragraph. origin is where the text container's lines begin; lineSpacing the
    // space after every line. A number too wide for the room left of the text is drawn smaller,
    // so that its first digits are never cut off at the view's edge.
    struct Number {
        int number = 0;
        QRectF box;
        QFont font;
    };
    struct Gutter {
        QList<Number> numbers;
        QList<QRectF> bands;
    };
    Gutter gutterForRect(const QTextDocument *document, const QRectF &visibleRect,
                         const QPointF &origin, double lineSpacing) const;

    // Draws the gutter for the lines inside visibleRect.
    void drawBackgroundForGlyphRange(QPainter &painter, const QTextDocument *document,
                                     const QRectF &visibleRect, const QPointF &origin,
                                     double lineSpacing, bool dark) const;

private:
    QFont fontFittingNumber(const QString &text, double room) const;

    QFont m_lineNumberFont;
    QColor m_numberColor, m_darkNumberColor;
    QColor m_selectedColor, m_darkSelectedColor;
    double m_gutterWidth = 20;
    int m_selectedLocation = 0;
    int m_selectedLength = 0;
    QMarginsF m_lineAreaInset;
};

} // namespace editor
