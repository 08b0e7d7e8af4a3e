#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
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
    // The font a row's text is drawn in: the menu font, made smaller as far as needed for the
    // text to fit the room in whole words, on as many lines as the room holds and never more
    // than maxLines, so that it never runs into its neighbours.
    static QFont fittingFont(const QFont &font, const QString &text, const QSizeF &room,
                             int maxLines = maxTextLines);

    static constexpr int maxTextLines = 7;
    static constexpr qsizetype longTextLength = 32;
};

} // namespace shell
