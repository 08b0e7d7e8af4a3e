#pragma once

#include <QString>

namespace platform {

// What the program may ask about the machine it runs on. On the desktop: the pad idiom, the
// current system version, no notch and no biometrics. Environment variables override each answer
// so that tests reach every branch:
//   KELVORA_DEVICE=pad|phone, KELVORA_SYSTEM_VERSION=<major[.minor]>, KELVORA_NOTCH=0|1,
//   KELVORA_BIOMETRICS=none|touchid|faceid, KELVORA_APPEARANCE=light|dark.
class Device {
public:
    enum class Idiom { Pad, Phone };
    enum class Biometrics { None, TouchID, FaceID };
    enum class Appearance { Light, Dark };

    static Idiom idiom();
    static bool isPad() { return idiom() == Idiom::Pad; }
    static double systemVersion();
    // What the system version offers. Whether window scenes are in use is the application's
    // question (Application::usesScenes()), not the device's.
    // A dark appearance, and colours that follow it (13 and later).
    static bool hasDarkAppearance();
    // New windows can be asked for, and the document browser offers "Open in a New Window" (13
    // and later).
    static bool supportsMultipleWindows();
    // The document browser can show file extensions (13 and later).
    static bool browserShowsFileExtensions();
    // The launch makes the document browser screen the window's root (below 14).
    static bool launchShowsDocumentBrowser();
    static bool hasNotch();
    // The user-assigned device name: the host name.
    static QString name();
    static Biometrics biometrics();
    // The desktop's colour-scheme preference (the freedesktop settings portal when it answers,
    // else light).
    static Appearance systemAppearance();
};

} // namespace platform
