#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// Something the user does in the application that the desktop may offer again (a desktop action
// of the launcher entry continues one), identified by its type. A controller that the user is
// doing it in keeps it as its current activity, with the title and user info it is offered under.
struct UserActivity {
    QString activityType;
    QString title;
    QVariantMap userInfo;
    bool eligibleForSearch = false;
    bool eligibleForPrediction = false;

    // An activity offered for search and prediction.
    static UserActivity offered(const QString &type, const QString &title,
                                const QVariantMap &userInfo) {
        return {type, title, userInfo, true, true};
    }
};

} // namespace platform
