#pragma once

#include "platform/ui/table/IndexPath.h"
#include "settings/kit/IFCellModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class TableView;
class TableViewCell;
} // namespace platform

// One row of a settings screen: makes its cell from the model's current value and, for an
// editable row, writes the new value to the model and then tells its update target.
class IFCellController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A new cell showing the row; the table takes it.
    virtual platform::TableViewCell *
    cellForRowAtIndexPath(platform::TableView *tableView, const platform::IndexPath &indexPath) = 0;
    // Nothing by default.
    virtual void didSelectRowAtIndexPath(platform::TableView *tableView,
                                         const platform::IndexPath &indexPath);
    // Negative: the table's standard height.
    virtual double heightForRowAtIndexPath(platform::TableView *tableView,
                                           const platform::IndexPath &indexPath);
};

// A method of a target object that takes the sender: sent only while the target exists and is of
// the method's class.
class IFAction {
public:
    IFAction() = default;
    template <class T>
    IFAction(void (T::*method)(QObject *sender)) // NOLINT: converts from a member pointer
        : m_invoke([method](QObject *target, QObject *sender) {
            if (T *typed = qobject_cast<T *>(target))
                (typed->*method)(sender);
        }) {}

    bool isSet() const { return bool(m_invoke); }
    // Sends the action to target when target answers it.
    void send(QObject *target, QObject *sender) const {
        if (m_invoke && target)
            m_invoke(target, sender);
    }

private:
    std::function<void(QObject *, QObject *)> m_invoke;
};

// A row that edits one value of a model: label, key, model and the update target and action that
// hear of every change after it is written.
class IFValueCellController : public IFCellController {
    Q_OBJECT

public:
    IFValueCellController(const QString &label, const QString &key,
                          std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    QString label() const { return m_label; }
    QString key() const { return m_key; }
    const std::shared_ptr<IFCellModel> &model() const { return m_model; }

    QObject *updateTarget() const { return m_updateTarget; }
    void setUpdateTarget(QObject *target) { m_updateTarget = target; }
    const IFAction &updateAction() const { return m_updateAction; }
    void setUpdateAction(IFAction action) { m_updateAction = std::move(action); }

protected:
    QVariant storedValue() const;
    // Writes the value under the key, then sends the update action with sender.
    void writeValueAndNotify(const QVariant &value, QObject *sender);

private:
    QString m_label;
    QString m_key;
    std::shared_ptr<IFCellModel> m_model;
    QPointer<QObject> m_updateTarget;
    IFAction m_updateAction;
};
