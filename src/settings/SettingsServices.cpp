#include "settings/SettingsServices.h"

SettingsServices &SettingsServices::shared() {
    static SettingsServices services;
    return services;
}

void SettingsServices::clear() {
    *this = SettingsServices();
}
