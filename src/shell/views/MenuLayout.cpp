#include "shell/views/MenuLayout.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace shell {

double MenuLayout::rowHeight(double leading) {
    return std::trunc(leading * 1.3);
}

double MenuLayout::height(const Row &row, double rowHeight) {
    if (row.separator) {
        return 10;
    }
    return row.text.size() > longTextLength ? rowHeight + 20 : rowHeight;
}

double MenuLayout::width(const QList<Row> &rows, double popupWidth) {
    double widest = 0;
    for (const Row &row : rows) {
        widest = std::max(widest, row.textWidth + 10.0 * row.indentationLevel + 30 +
                                      (row.checked ? 16 : 0));
    }
    return widest > popupWidth ? 320 : widest;
}

double MenuLayout::totalHeight(const QList<Row> &rows, double rowHeight) {
    double sum = 0;
    for (const Row &row : rows) {
        sum += height(row, rowHeight);
    }
    return sum;
}

namespace {

// Smaller text would no longer be read comfortably.
constexpr double smallestSize = 6;

bool fits(const QFont &font, const QString &text, const QSizeF &room, int maxLines) {
    const QFontMetricsF metrics(font);
    const int lines = std::min(maxLines, std::max(1, int(room.height() / metrics.lineSpacing())));
    const QRectF needed =
        metrics.boundingRect(QRectF(QPointF(0, 0), room), Qt::AlignLeft | Qt::TextWordWrap, text);
    // Whole words only: a word wider than the room would be broken or cut.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > room.width())
            return false;
    }
    return needed.height() <= lines * metrics.lineSpacing() + 0.5;
}

} // namespace

QFont MenuLayout::fittingFont(const QFont &font, const QString &text, const QSizeF &room,
                              int maxLines) {
    QFont fitting = font;
    const bool inPixels = fitting.pointSizeF() <= 0;
    const auto size = [&] { return inPixels ? fitting.pixelSize() : fitting.pointSizeF(); };
    while (!fits(fitting, text, room, maxLines) && size() > smallestSize) {
        const double smaller = std::max(smallestSize, size() * 0.92);
        if (inPixels)
            fitting.setPixelSize(std::min(fitting.pixelSize() - 1, int(smaller)));
        else
            fitting.setPointSizeF(smaller);
    }
    return fitting;
}

} // namespace shell
