#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform {

// A message with buttons, shown over a window without blocking: present it with
// presentViewController(); a pressed button dismisses it and then runs its handler. Tests find the
// visible alerts with visibleAlerts() and press a button by its title.
class Alert : public ViewController {
    Q_OBJECT

public:
    enum class ActionStyle { Default, Cancel, Destructive };
    using Handler = std::function<void()>;

    Alert(const QString &title, const QString &message, QObject *parent = nullptr);
    ~Alert() override;

    QString alertTitle() const { return m_alertTitle; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);

    void addAction(const QString &title, ActionStyle style = ActionStyle::Default,
                   Handler handler = {});
    QStringList actionTitles() const;

    // Presses the first button with this title, as a user would; false when there is none.
    bool pressButton(const QString &title);

    // Alerts currently presented in a window, oldest first.
    static QList<Alert *> visibleAlerts();

protected:
    void loadView() override;

private:
    struct Action {
        QString title;
        ActionStyle style;
        Handler handler;
    };

    void buildButtons();
    static void stackButtonsWhenTheyDoNotFit(QWidget *buttons);

    QString m_alertTitle;
    QString m_message;
    QList<Action> m_actions;
    bool m_answered = false;
};

} // namespace platform
