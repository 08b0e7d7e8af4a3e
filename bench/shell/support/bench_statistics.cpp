// Word statistics over growing texts: the time per character stays flat when the counting is
// linear in the text's length, for prose as for long runs of empty lines or blanks.
#include "shell/support/StringAdditions.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

QString prose(qsizetype length) {
    const QString paragraph =
        QStringLiteral("It was a bright cold day in April, and the clocks were striking thirteen. "
                       "Don't e-mail 3.14 \u2014 caf\u00e9 \U0001F600 $5.\r\n\n");
    QString text;
    text.reserve(length + paragraph.size());
    while (text.size() < length) {
        text += paragraph;
    }
    return text;
}

QString emptyLines(qsizetype length) {
    return QStringLiteral("start") + QString(length, QLatin1Char('\n')) + QStringLiteral("end");
}

QString blanks(qsizetype length) {
    return QString(length, QLatin1Char(' ')) + QStringLiteral("end");
}

void measure(const char *name, const std::function<QString(qsizetype)> &make) {
    for (const qsizetype megabytes : {1, 2, 4, 8}) {
        const QString text = make(megabytes * 1024 * 1024);
        quint64 paragraphs = 0, words = 0, characters = 0;
        QElapsedTimer timer;
        timer.start();
        StringAdditions::statistics(text, &paragraphs, &words, &characters);
        const qint64 nanoseconds = timer.nsecsElapsed();
        std::printf("%-12s %2lld Mi chars  %8.1f ms  %6.2f ns/char  (%llu paragraphs, %llu "
                    "words)\n",
                    name, static_cast<long long>(megabytes), nanoseconds / 1e6,
                    double(nanoseconds) / double(characters),
                    static_cast<unsigned long long>(paragraphs),
                    static_cast<unsigned long long>(words));
    }
}

} // namespace

int main() {
    measure("prose", prose);
    measure("empty lines", emptyLines);
    measure("blanks", blanks);
    return 0;
}
