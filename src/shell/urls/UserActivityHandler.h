#pragma once

#include "platform/ui/UserActivity.h"
#include "shell/urls/DelegateContext.h"

namespace shell {

// Continued user activities (the desktop actions of the launcher entry): three open a settings
// screen over the window's root; every other type brings the document browser screen up as the
// root, marks a local document, and "newFile" and "newFolder" make a new untitled item in the
// document store and present it.
class UserActivityHandler {
public:
    static const QString OpenSettingsActivityType;
    static const QString OpenFCSettingsActivityType;
    static const QString OpenADSettingsActivityType;
    static const QString NewFileActivityType;
    static const QString NewFolderActivityType;

    explicit UserActivityHandler(const DelegateContext &context);

    // True for every activity.
    bool handle(const platform::UserActivity &activity);

private:
    bool presentSettings(const QString &activityType);
    DocumentBrowserScreen *browserScreen();
    void createAndPresent(bool folder, DocumentBrowserScreen *screen);

    DelegateContext m_context;
};

} // namespace shell
