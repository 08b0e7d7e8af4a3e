#include "shell/views/Toolbar.h"

#include "shell/views/Button.h"
#include "shell/views/ToolbarLayout.h"
#include "shell/views/ViewAnimation.h"
#include "shell/views/ViewSettings.h"

#include "platform/ui/transitions/SlideTransition.h"

namespace shell {

namespace {

BarLayout::ButtonSpec specOf(const QWidget *item) {
    BarLayout::ButtonSpec spec;
    spec.width = item->width();
    if (const auto *button = qobject_cast<const Button *>(item)) {
        spec.imageInsets = button->imageInsets();
    }
    return spec;
}

} // namespace

Toolbar::Toolbar(QWidget *parent)
    : Bar(parent) {
    setDrawTopDivider(true);
}

QWidget *Toolbar::flexibleSpace() {
    auto *space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    space->setGeometry(0, 0, 0, 0);
    space->hide();
    return space;
}

bool Toolbar::isFlexibleSpace(const QWidget *item) {
    return item->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
}

QList<QWidget *> Toolbar::toolbarItems() const {
    QList<QWidget *> items;
    for (const QPointer<QWidget> &item : m_items) {
        if (item) {
            items.append(item);
        }
    }
    return items;
}

void Toolbar::setToolbarItems(const QList<QWidget *> &items) {
    for (const QPointer<QWidget> &old : m_items) {
        if (old && !items.contains(old.data())) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    m_items.clear();
    for (QWidget *item : items) {
        m_items.append(item);
        item->setParent(this);
        item->setVisible(!isFlexibleSpace(item));
    }
    if (!items.isEmpty()) {
        m_first = specOf(items.first());
        m_last = specOf(items.last());
    }
    layoutNow();
}

void Toolbar::setToolbarItems(const QList<QWidget *> &items, bool animated) {
    const bool hadItems = !toolbarItems().isEmpty();
    const bool hasItems = !items.isEmpty();
    platform::SlideTransition *transition = nullptr;
    if (animated && (hadItems || hasItems) && ViewAnimation::enabled()) {
        transition = platform::SlideTransition::prepare(this, QStringLiteral("ToolbarTransition"));
    }
    setToolbarItems(items);
    if (transition) {
        using Kind = platform::SlideTransition::Kind;
        const Kind kind = hadItems && hasItems ? Kind::Fade
                          : hadItems           ? Kind::RevealFromBottom
                                               : Kind::MoveInFromTop;
        transition->commit(kind, 400);
    }
}

void Toolbar::layoutContent() {
    const QList<QWidget *> items = toolbarItems();
    if (items.isEmpty()) {
        return;
    }
    ToolbarLayout::Input input;
    input.bounds = rect();
    input.padding = padding();
    input.first = m_first;
    input.last = m_last;
    input.traits = ViewSettings::shared().deviceTraits(this);
    for (const QWidget *item : items) {
        input.items.append({isFlexibleSpace(item), double(item->width())});
    }
    const ToolbarLayout layout = ToolbarLayout::compute(input);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isFlexibleSpace(items[i])) {
            continue;
        }
        items[i]->setGeometry(layout.frames[i].toRect());
    }
    if (auto *first = qobject_cast<Button *>(items.first())) {
        first->setImageInsets(layout.firstInsets);
    }
    if (auto *last = qobject_cast<Button *>(items.last())) {
        last->setImageInsets(layout.lastInsets);
    }
}

} // namespace shell
