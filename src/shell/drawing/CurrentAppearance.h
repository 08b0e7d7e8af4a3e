#pragma once

#include "platform/Device.h"

#include <QObject>

#include <atomic>

// The light or dark appearance the whole application draws in. The shell sets it from the
// settings and the desktop's colour scheme; colour pairs resolve against it, and views repaint
// when it changes.
class CurrentAppearance : public QObject {
    Q_OBJECT

public:
    using Appearance = platform::Device::Appearance;

    static CurrentAppearance &instance();

    static Appearance appearance();
    static bool isDark() { return appearance() == Appearance::Dark; }
    // Emits appearanceChanged when the value changes.
    static void setAppearance(Appearance appearance);

Q_SIGNALS:
    void appearanceChanged(platform::Device::Appearance appearance);

private:
    CurrentAppearance() = default;

    std::atomic<Appearance> m_appearance{Appearance::Light};
};
