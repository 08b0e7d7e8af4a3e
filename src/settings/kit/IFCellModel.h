#pragma once

#include <QString>
#include <QVariant>

// Where the rows of a settings screen read and write their values, by key.
class IFCellModel {
public:
    virtual ~IFCellModel() = default;
    // The stored value, or an invalid QVariant.
    virtual QVariant objectForKey(const QString &key) const = 0;
    // An invalid value removes the key.
    virtual void setObject(const QVariant &value, const QString &key) = 0;
};
