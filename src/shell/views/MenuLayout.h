#pragma once

#include <QList>
#include <QString>

namespace shell {

// Row heights and width of the popup menu.
struct MenuLayout {
    struct Row {
        QString text;
        double textWidth = 0; // the text's width in the menu font
        int indentationLevel = 0;
        bool checked = false;
        bool separator = false;
    };

    // The row height for a leading: 1.3 leadings, truncated to whole points.
    static double rowHeight(double leading);
    static double height(const Row &row, double rowHeight);
    // The widest row (text, 10 per indentation step, 30, and 16 for a check mark); 320 when
    // that is wider than the popup.
    static double width(const QList<Row> &rows, double popupWidth);
    static double totalHeight(const QList<Row> &rows, double rowHeight);

    static constexpr qsizetype longTextLength = 32;
};

} // namespace shell
