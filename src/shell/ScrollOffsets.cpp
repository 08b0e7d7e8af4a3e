#include "shell/ScrollOffsets.h"

#include "platform/UserDefaults.h"
#include "shell/ShellKeys.h"

#include <algorithm>
#include <cmath>

namespace shell {

ScrollOffsets::ScrollOffsets(platform::UserDefaults &defaults)
    : m_defaults(defaults) {}

QString ScrollOffsets::format(const QPointF &offset) {
    return QString::number(offset.x(), 'g', 17) + QLatin1Char(',') +
           QString::number(double(float(offset.y())), 'g', 9);
}

std::optional<QPointF> ScrollOffsets::parse(const QVariant &stored) {
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QStringList parts = stored.toString().split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool xOk = false;
    bool yOk = false;
    const double x = parts[0].trimmed().toDouble(&xOk);
    const double y = parts[1].trimmed().toDouble(&yOk);
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

QPointF ScrollOffsets::clamped(const QPointF &offset, const QPointF &minimum,
                               const QPointF &maximum) {
    const double maxX = std::max(minimum.x(), maximum.x());
    const double maxY = std::max(minimum.y(), maximum.y());
    return QPointF(std::clamp(offset.x(), minimum.x(), maxX),
                   std::clamp(offset.y(), minimum.y(), maxY));
}

void ScrollOffsets::save(const QString &path, const QPointF &offset) {
    if (path.isEmpty() || !std::isfinite(offset.x()) || !std::isfinite(offset.y()))
        return;
    // A stored value of another type is replaced; readable entries of a dictionary are kept.
    QVariantMap entries;
    const QVariant stored = m_defaults.object(OpenDocumentContentOffsetDefaultsKey);
    if (stored.typeId() == QMetaType::QVariantMap)
        entries = stored.toMap();
    entries.insert(path, format(offset));
    m_defaults.setObject(OpenDocumentContentOffsetDefaultsKey, entries);
}

std::optional<QPointF> ScrollOffsets::offsetForPath(const QString &path) const {
    const QVariant stored = m_defaults.object(OpenDocumentContentOffsetDefaultsKey);
    if (path.isEmpty() || stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap entries = stored.toMap();
    const auto found = entries.constFind(path);
    if (found == entries.constEnd())
        return std::nullopt;
    return parse(found.value());
}

} // namespace shell
