#include "editor/keyboard/KeyboardButton.h"

#include "platform/UserDefaults.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <cmath>

namespace editor {

namespace {

const QString ChangeSecondaryKeyboardFont = QStringLiteral("ChangeSecondaryKeyboardFont");
// The key face keeps its outer 10 points when stretched.
constexpr int FaceCap = 10;

} // namespace

KeyboardButton::KeyboardButton(QWidget *parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleDescription(QStringLiteral("keyboard key"));
    QFont font;
    font.setPointSizeF(26);
    m_keyFont = font;
}

void KeyboardButton::setBackgroundImages(const QImage &normal, const QImage &pressed) {
    m_normal = normal;
    m_pressed = pressed;
    update();
}

QFont KeyboardButton::titleFont() const {
    if (platform::UserDefaults::standard().boolForKey(ChangeSecondaryKeyboardFont))
        return m_keyFont;
    QFont font;
    font.setPointSizeF(18);
    font.setWeight(m_dark ? QFont::Thin : QFont::Normal);
    return font;
}

QColor KeyboardButton::titleColor() const {
    return m_dark ? Qt::white : Qt::black;
}

int KeyboardButton::titleLift() const {
    switch (m_tag) {
    case CharacterKey:
        return 4;
    case LeftKey:
    case RightKey:
        return 2;
    default:
        return 0;
    }
}

QSize KeyboardButton::sizeHint() const {
    const QFontMetricsF metrics(m_keyFont);
    const double width = metrics.horizontalAdvance(text()) + 2 * FaceCap;
    return QSize(int(std::ceil(qMax(width, double(m_normal.width())))),
                 int(std::ceil(qMax(metrics.height(), double(m_normal.height())))));
}

void KeyboardButton::paintEvent(QPaintEvent *event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &face = isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
    if (!face.isNull()) {
        const int capX = qMin(FaceCap, face.width() / 2);
        const int capY = qMin(FaceCap, face.height() / 2);
        const QMargins caps(capX, capY, capX, capY);
        qDrawBorderPixmap(&painter, rect(), caps, QPixmap::fromImage(face), face.rect(), caps);
    }
    if (!m_picture.isNull()) {
        const QRect place(QPoint(0, 0), m_picture.size());
        painter.drawImage(place.translated(rect().center() - place.center()), m_picture);
    }
    if (text().isEmpty())
        return;
    QFont font = titleFont();
    // The title shrinks to fit the key.
    const double available = qMax(1, width() - 4);
    const double needed = QFontMetricsF(font).horizontalAdvance(text());
    if (needed > available && font.pointSizeF() > 0)
        font.setPointSizeF(qMax(6.0, font.pointSizeF() * available / needed));
    painter.setFont(font);
    const QRect label = rect().translated(0, -titleLift());
    painter.setPen(m_dark ? QColor(0, 0, 0, 90) : QColor(Qt::white));
    painter.drawText(label.translated(0, 1), Qt::AlignCenter, text());
    painter.setPen(titleColor());
    painter.drawText(label, Qt::AlignCenter, text());
}

} // namespace editor
