#include "shell/drawing/CurrentAppearance.h"

CurrentAppearance &CurrentAppearance::instance() {
    static CurrentAppearance *shared = new CurrentAppearance;
    return *shared;
}

CurrentAppearance::Appearance CurrentAppearance::appearance() {
    return instance().m_appearance.load();
}

void CurrentAppearance::setAppearance(Appearance appearance) {
    CurrentAppearance &shared = instance();
    if (shared.m_appearance.exchange(appearance) != appearance) {
        Q_EMIT shared.appearanceChanged(appearance);
    }
}
