#pragma once

#include <QList>
#include <QMarginsF>
#include <QString>

class QWidget;

namespace shell {

// A view that re-reads its appearance from the live settings.
class Refreshable {
public:
    virtual ~Refreshable() = default;
    virtual void refreshFromDefaults() = 0;
};

// A view that shows rows of data and can show them anew (the root controller's reloadData).
class Reloadable {
public:
    virtual ~Reloadable() = default;
    virtual void reloadData() = 0;
};

// A view whose content keeps inside a padding that views below it may ask for.
class Padded {
public:
    virtual ~Padded() = default;
    virtual QMarginsF padding() const = 0;
};

// Walks over view trees.
namespace ViewAdditions {

// The view itself, then each subview's own list in order (depth first, parents first).
QList<QWidget *> allMySubviews(QWidget *view);

// The first descendant (never the view itself) that is a T, depth first.
template <typename T>
T *firstSubviewOfClass(QWidget *view) {
    const QList<QWidget *> all = allMySubviews(view);
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (auto *match = dynamic_cast<T *>(all[i])) {
            return match;
        }
    }
    return nullptr;
}

// One tab per ancestor, the view's description, then each subview's description on a line.
QString descriptionWithSubviews(const QWidget *view);

// The padding of the nearest ancestor that has one; zero insets when none does.
QMarginsF ancestorPadding(const QWidget *view);

// Sends refreshFromDefaults to the view and every view below it, as they are at the call.
void refreshSelfAndSubviewsFromDefaults(QWidget *view);

} // namespace ViewAdditions

} // namespace shell
