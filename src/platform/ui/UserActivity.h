#pragma once

#include <QString>
#include <QVariantMap>

#include <utility>

namespace platform {

// Something the user does in the application that the desktop may offer again (a desktop action
// of the launcher entry continues one), identified by its type. A controller that the user is
// doing it in keeps it as its current activity, with the title and user info it is offered under.
struct UserActivity {
    UserActivity() = default;
    // An activity known by its type alone, as a continued one arrives.
    UserActivity(QString type)
        : activityType(std::move(type)) {}

    // An activity offered for search and prediction.
    static UserActivity offered(const QString &type, const QString &title,
                                const QVariantMap &userInfo) {
        UserActivity activity(type);
        activity.title = title;
        activity.userInfo = userInfo;
        activity.eligibleForSearch = true;
        activity.eligibleForPrediction = true;
        return activity;
    }

    QString activityType;
    QString title;
    QVariantMap userInfo;
    bool eligibleForSearch = false;
    bool eligibleForPrediction = false;
};

} // namespace platform
