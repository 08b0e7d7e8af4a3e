#include "settings/extras/SubtitleTableViewCell.h"

#include <QLabel>

SubtitleTableViewCell::SubtitleTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifier, parent)
    , m_detailTextLabel(new QLabel(contentView())) {
    m_detailTextLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont font = m_detailTextLabel->font();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    m_detailTextLabel->setFont(font);
    m_detailTextLabel->hide();
}

void SubtitleTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    if (!m_detailTextLabel)
        return;
    const bool hasDetail = !m_detailTextLabel->text().isEmpty();
    m_detailTextLabel->setVisible(hasDetail);
    if (!hasDetail)
        return;
    const QRect title = textLabel()->geometry();
    const int width = qMax(0, contentView()->width() - title.x());
    const int titleHeight = textLabel()->sizeHint().height();
    const int detailHeight = m_detailTextLabel->sizeHint().height();
    const int top = qMax(0, (contentView()->height() - titleHeight - detailHeight) / 2);
    textLabel()->setGeometry(title.x(), top, qMin(textLabel()->sizeHint().width(), width),
                             titleHeight);
    m_detailTextLabel->setGeometry(title.x(), top + titleHeight,
                                   qMin(m_detailTextLabel->sizeHint().width(), width),
                                   detailHeight);
}
