#include "settings/SettingsImages.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace SettingsImages {

namespace {

struct Look {
    QColor color;
    QString mark;
};

const QHash<QString, Look> &looks() {
    static const QHash<QString, Look> table = {
        {QStringLiteral("dropbox.png"), {QColor(0, 97, 254), QStringLiteral("\u25C6")}},
        {QStringLiteral("fonts_small.png"), {QColor(255, 149, 0), QStringLiteral("Aa")}},
        {QStringLiteral("IconTEBarButton.png"), {QColor(88, 86, 214), QStringLiteral("T")}},
        {QStringLiteral("wand_small.png"), {QColor(142, 142, 147), QStringLiteral("\u2605")}},
        {QStringLiteral("app-store.png"), {QColor(0, 122, 255), QStringLiteral("A")}},
        {QStringLiteral("help_docs.png"), {QColor(52, 199, 89), QStringLiteral("?")}},
        {QStringLiteral("message-out.png"), {QColor(90, 200, 250), QStringLiteral("\u2709")}},
        {QStringLiteral("youtube.png"), {QColor(255, 59, 48), QStringLiteral("\u25B6")}},
        {QStringLiteral("twitter_small.png"), {QColor(29, 161, 242), QStringLiteral("@")}},
        {QStringLiteral("privacypolicy.png"), {QColor(99, 99, 102), QStringLiteral("\u00A7")}},
    };
    return table;
}

QPixmap draw(const Look &look, int size, qreal scale) {
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.color);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(size * 0.55));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, look.mark);
    return pixmap;
}

} // namespace

QIcon image(const QString &name) {
    const auto found = looks().constFind(name);
    if (found == looks().constEnd())
        return {};
    QIcon icon;
    for (qreal scale : {1.0, 2.0})
        icon.addPixmap(draw(*found, 29, scale));
    return icon;
}

} // namespace SettingsImages
