// Times make-and-apply (the merge both callers run) on the cases written by reference.py.
// usage: bench_textdiff DIR CASE RUNS  -> prints the median in milliseconds and writes the
// merged text to DIR/CASE.kelvora

#include "components/textdiff/TextDiff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString readText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_textdiff DIR CASE RUNS [WARMUP]\n");
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') +
                           QString::fromLocal8Bit(argv[2]) + QLatin1Char('.');
    const int runs = std::max(1, atoi(argv[3]));
    const int warmup = argc == 5 ? std::max(0, atoi(argv[4])) : 0;
    const QString base = readText(prefix + QStringLiteral("base"));
    const QString changed = readText(prefix + QStringLiteral("changed"));
    const QString target = readText(prefix + QStringLiteral("target"));

    std::vector<double> timings;
    QString merged;
    for (int run = 0; run < warmup + runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const textdiff::Patches patches = textdiff::makePatches(base, changed);
        merged = textdiff::applyPatches(patches, target).text;
        if (run >= warmup)
            timings.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(timings.begin(), timings.end());
    std::printf("%.3f\n", timings[timings.size() / 2]);

    QFile out(prefix + QStringLiteral("kelvora"));
    if (out.open(QIODevice::WriteOnly))
        out.write(merged.toUtf8());
    return 0;
}
