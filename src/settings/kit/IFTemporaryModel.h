#pragma once

#include "settings/kit/IFCellModel.h"

#include <QVariantMap>

// Values kept in memory only: for rows whose value must not go to the user defaults directly.
class IFTemporaryModel : public IFCellModel {
public:
    IFTemporaryModel() = default;
    explicit IFTemporaryModel(const QVariantMap &dictionary)
        : m_temporaryModel(dictionary) {}

    const QVariantMap &dictionary() const { return m_temporaryModel; }

    QVariant objectForKey(const QString &key) const override { return m_temporaryModel.value(key); }
    void setObject(const QVariant &value, const QString &key) override {
        if (value.isValid())
            m_temporaryModel.insert(key, value);
        else
            m_temporaryModel.remove(key);
    }

private:
    QVariantMap m_temporaryModel;
};
