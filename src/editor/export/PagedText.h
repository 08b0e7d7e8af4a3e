#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QTextDocument;

namespace editor {

// Plain text laid out in pages of a fixed size: lines wrap at the page width and no line is cut
// by a page's end. Used to print and to export documents.
class PagedText {
public:
    PagedText(const QString &text, const QFont &font, const QColor &color, double pageWidth,
              double pageHeight);
    ~PagedText();

    // At least one page, also for an empty text.
    int pageCount() const;
    // Draws page (from 0) with its top left corner at the painter's origin.
    void drawPage(QPainter &painter, int page) const;

private:
    std::unique_ptr<QTextDocument> m_document;
    QColor m_color;
    double m_pageWidth;
    double m_pageHeight;
};

} // namespace editor
