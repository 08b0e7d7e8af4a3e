#include "store/PathOrder.h"

namespace {

qsizetype digitRunEnd(const QString &text, qsizetype start) {
    qsizetype end = start;
    while (end < text.size() && text.at(end).isDigit()) {
        ++end;
    }
    return end;
}

// Compares two runs of digits by value: leading zeros skipped, then length, then digit by digit.
int compareDigitRuns(QStringView a, QStringView b) {
    auto trimmed = [](QStringView run) {
        qsizetype zeros = 0;
        while (zeros + 1 < run.size() && run.at(zeros) == u'0') {
            ++zeros;
        }
        return run.mid(zeros);
    };
    const QStringView x = trimmed(a);
    const QStringView y = trimmed(b);
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    for (qsizetype i = 0; i < x.size(); ++i) {
        const int dx = x.at(i).digitValue();
        const int dy = y.at(i).digitValue();
        if (dx != dy) {
            return dx < dy ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

int sortInPathOrder(const QString &a, const QString &b, void *) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            const int order =
                compareDigitRuns(QStringView(a).mid(i, endA - i), QStringView(b).mid(j, endB - j));
            if (order != 0) {
                return order;
            }
            i = endA;
            j = endB;
            continue;
        }
        const char16_t x = a.at(i).toCaseFolded().unicode();
        const char16_t y = b.at(j).toCaseFolded().unicode();
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}
