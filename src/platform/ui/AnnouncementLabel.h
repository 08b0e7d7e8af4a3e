#pragma once

#include <QLabel>

namespace platform {

// A line that tells what just happened (a wrong passcode, why the lock cannot check one), and
// tells it to a screen reader too: to accessibility clients it is an alert, which a screen
// reader reads out as it appears. Each announce() makes it appear anew, so that the same message
// twice in a row is read twice; an empty text hides it.
class AnnouncementLabel : public QLabel {
    Q_OBJECT

public:
    explicit AnnouncementLabel(QWidget *parent = nullptr);

    void announce(const QString &text);
};

} // namespace platform
