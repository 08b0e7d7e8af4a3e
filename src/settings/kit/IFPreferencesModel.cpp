#include "settings/kit/IFPreferencesModel.h"

#include "platform/UserDefaults.h"

QVariant IFPreferencesModel::objectForKey(const QString &key) const {
    return platform::UserDefaults::standard().object(key);
}

void IFPreferencesModel::setObject(const QVariant &value, const QString &key) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (value.isValid())
        defaults.setObject(key, value);
    else
        defaults.removeObject(key);
    defaults.synchronize();
}
