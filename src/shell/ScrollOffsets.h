#pragma once

#include <QPointF>
#include <QString>
#include <QVariant>

#include <optional>

namespace platform {
class UserDefaults;
}

namespace shell {

// The remembered scroll position of each item, per full path, kept in the defaults as a
// dictionary of "x,y" texts. Only finite numbers are stored or read back; an entry that cannot be
// read is skipped on its own and the others stay.
class ScrollOffsets {
public:
    explicit ScrollOffsets(platform::UserDefaults &defaults);

    void save(const QString &path, const QPointF &offset);
    std::optional<QPointF> offsetForPath(const QString &path) const;

    static QString format(const QPointF &offset);
    static std::optional<QPointF> parse(const QVariant &stored);
    // offset moved into [minimum, maximum] on both axes.
    static QPointF clamped(const QPointF &offset, const QPointF &minimum, const QPointF &maximum);

private:
    platform::UserDefaults &m_defaults;
};

} // namespace shell
