#pragma once

#include <QString>

namespace platform {

// An activity the user continues from outside the application (a desktop action of the launcher
// entry), identified by its type.
struct UserActivity {
    QString activityType;
};

} // namespace platform
