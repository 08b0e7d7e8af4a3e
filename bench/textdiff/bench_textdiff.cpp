// Times make-and-apply (the merge both callers run) on the cases written by reference.py.
// usage: bench_textdiff DIR CASE RUNS [WARMUP]  -> prints the median time of one make-and-apply
// in milliseconds and writes the merged text to DIR/CASE.kelvora
//
// Times are the process's processor time, not the wall clock: on a machine busy with other
// work, a sample's wall time is mostly the time the process waited for a core. A case that runs
// for less than SampleMilliseconds is repeated back to back within each timed sample (the
// repeats double until a sample lasts that long) and the sample's time divided by the repeats:
// a single run of a few dozen microseconds is at the mercy of one interrupt or migration to
// another core. reference.py times the other side the same way.

#include "components/textdiff/TextDiff.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

constexpr double SampleMilliseconds = 50;
constexpr int MaximumRepeats = 1 << 16;

double processMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The average milliseconds of `repeats` make-and-apply runs back to back; the merged text goes
// to `merged`.
double timeSample(const QString &base, const QString &changed, const QString &target, int repeats,
                  QString &merged) {
    const double started = processMilliseconds();
    for (int i = 0; i < repeats; ++i) {
        const textdiff::Patches patches = textdiff::makePatches(base, changed);
        merged = textdiff::applyPatches(patches, target).text;
    }
    return (processMilliseconds() - started) / repeats;
}

// Repeats that make a sample last SampleMilliseconds at least.
int sampleRepeats(const QString &base, const QString &changed, const QString &target,
                  QString &merged) {
    int repeats = 1;
    while (repeats < MaximumRepeats &&
           timeSample(base, changed, target, repeats, merged) * repeats < SampleMilliseconds)
        repeats *= 2;
    return repeats;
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

    QString merged;
    for (int run = 0; run < warmup; ++run)
        timeSample(base, changed, target, 1, merged);
    const int repeats = sampleRepeats(base, changed, target, merged);

    std::vector<double> timings;
    for (int run = 0; run < runs; ++run)
        timings.push_back(timeSample(base, changed, target, repeats, merged));
    std::sort(timings.begin(), timings.end());
    std::printf("%.4f\n", timings[timings.size() / 2]);

    QFile out(prefix + QStringLiteral("kelvora"));
    if (out.open(QIODevice::WriteOnly))
        out.write(merged.toUtf8());
    return 0;
}
