#pragma once

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

// The process's peak resident memory in kilobytes (VmHWM), or -1 when it cannot be read.
inline long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The value below which the given fraction of values lie (0 for none).
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}

inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}
