#include "shell/views/MenuLayout.h"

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

} // namespace shell
