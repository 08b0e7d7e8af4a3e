#pragma once

#include "settings/kit/IFCellModel.h"

// The standard user defaults; every write is flushed to disk at once.
class IFPreferencesModel : public IFCellModel {
public:
    QVariant objectForKey(const QString &key) const override;
    void setObject(const QVariant &value, const QString &key) override;
};
