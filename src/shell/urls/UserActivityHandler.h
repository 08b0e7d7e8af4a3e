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
    // Opens a document in a window: built by the document browser's "Open in a New Window",
    // handed to the new window with its connection under ConnectionActivityOption, as a map of
    // "activityType", "title" and "userInfo" (the document's path under "pathId").
    static const QString OpenFileActivityType;
    static const QString ConnectionActivityOption;
    // The document path of such an activity (empty for any other).
    static QString documentPathOfConnectionActivity(const QVariantMap &options);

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
