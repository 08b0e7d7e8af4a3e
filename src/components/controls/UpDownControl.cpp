#include "components/controls/UpDownControl.h"

#include "components/controls/UpDownControlAccessible.h"
#include "platform/ui/controls/FocusRing.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

UpDownControl::UpDownControl(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_down(new QToolButton(this))
    , m_up(new QToolButton(this)) {
    UpDownControlAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    // Room around the buttons for the ring.
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(4);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    m_down->setText(QStringLiteral("\u2212"));
    m_up->setText(QStringLiteral("+"));
    m_down->setAccessibleName(tr("Decrease"));
    m_up->setAccessibleName(tr("Increase"));
    for (QToolButton *button : {m_down, m_up}) {
        // The keys step the stepper itself; Tab passes its buttons by.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(44, 30);
        button->setAutoRepeat(true);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_down, &QToolButton::clicked, this, &UpDownControl::stepDown);
    connect(m_up, &QToolButton::clicked, this, &UpDownControl::stepUp);
    refresh();
}

void UpDownControl::setValue(double value) {
    m_value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    refresh();
    announceValue();
}

void UpDownControl::setStepValue(double step) {
    m_step = step > 0 ? step : 1;
}

void UpDownControl::setMinimumAllowedValue(double minimum) {
    m_minimum = minimum;
    refresh();
}

void UpDownControl::setMaximumAllowedValue(double maximum) {
    m_maximum = maximum;
    refresh();
}

void UpDownControl::setValueFormatter(ValueFormatter formatter) {
    m_formatter = std::move(formatter);
    refresh();
}

void UpDownControl::setUnits(const QString &units) {
    m_units = units;
    refresh();
}

QString UpDownControl::valueText() const {
    const QString number = m_formatter ? m_formatter(m_value) : QLocale().toString(m_value, 'g', 6);
    return m_units.isEmpty() ? number : number + QLatin1Char(' ') + m_units;
}

void UpDownControl::stepUp() {
    changeValue(m_value + m_step);
}

void UpDownControl::stepDown() {
    changeValue(m_value - m_step);
}

void UpDownControl::changeValue(double value) {
    if (!isEnabled())
        return;
    const double next = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (next == m_value)
        return;
    m_value = next;
    refresh();
    announceValue();
    Q_EMIT valueChanged(m_value);
}

void UpDownControl::refresh() {
    m_label->setText(valueText());
    m_down->setEnabled(isEnabled() && m_value > m_minimum);
    m_up->setEnabled(isEnabled() && m_value < m_maximum);
}

void UpDownControl::announceValue() {
    QAccessibleValueChangeEvent event(this, m_value);
    QAccessible::updateAccessibility(&event);
}

void UpDownControl::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
        stepUp();
        return;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Minus:
        stepDown();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void UpDownControl::wheelEvent(QWheelEvent *event) {
    const int delta = event->angleDelta().y();
    if (delta > 0)
        stepUp();
    else if (delta < 0)
        stepDown();
    event->accept();
}

void UpDownControl::paintEvent(QPaintEvent *event) {
    QWidget::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    platform::FocusRing::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1),
                               palette().color(QPalette::Highlight));
}

void UpDownControl::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refresh();
}
