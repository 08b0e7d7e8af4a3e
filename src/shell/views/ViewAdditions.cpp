#include "shell/views/ViewAdditions.h"

#include <QPointer>
#include <QWidget>

namespace shell::ViewAdditions {

namespace {

void collect(QWidget *view, QList<QWidget *> &into) {
    into.append(view);
    const QObjectList children = view->children();
    for (QObject *child : children) {
        if (child->isWidgetType()) {
            collect(static_cast<QWidget *>(child), into);
        }
    }
}

QString describe(const QWidget *view) {
    const QRect g = view->geometry();
    QString name = QString::fromLatin1(view->metaObject()->className());
    if (!view->objectName().isEmpty()) {
        name += QLatin1Char(' ') + view->objectName();
    }
    return QStringLiteral("<%1; frame = (%2 %3; %4 %5)%6>")
        .arg(name)
        .arg(g.x())
        .arg(g.y())
        .arg(g.width())
        .arg(g.height())
        .arg(view->isHidden() ? QStringLiteral("; hidden") : QString());
}

} // namespace

QList<QWidget *> allMySubviews(QWidget *view) {
    QList<QWidget *> all;
    if (view) {
        collect(view, all);
    }
    return all;
}

QString descriptionWithSubviews(const QWidget *view) {
    int depth = 0;
    for (const QWidget *up = view->parentWidget(); up; up = up->parentWidget()) {
        ++depth;
    }
    QString text = QString(depth, QLatin1Char('\t')) + describe(view);
    for (QObject *child : view->children()) {
        if (child->isWidgetType()) {
            text += QLatin1Char('\n') + descriptionWithSubviews(static_cast<QWidget *>(child));
        }
    }
    return text;
}

QMarginsF ancestorPadding(const QWidget *view) {
    for (const QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (const auto *padded = dynamic_cast<const Padded *>(up)) {
            return padded->padding();
        }
    }
    return QMarginsF();
}

void refreshSelfAndSubviewsFromDefaults(QWidget *view) {
    const QList<QWidget *> all = allMySubviews(view);
    QList<QPointer<QWidget>> guarded(all.cbegin(), all.cend());
    for (const QPointer<QWidget> &each : guarded) {
        if (each) {
            if (auto *refreshable = dynamic_cast<Refreshable *>(each.data())) {
                refreshable->refreshFromDefaults();
            }
        }
    }
}

} // namespace shell::ViewAdditions
