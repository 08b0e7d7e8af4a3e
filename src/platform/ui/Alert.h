#pragma once

#include "platform/ui/ViewController.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform {

// A message with buttons, shown over a window without blocking: present it with
// presentViewController(); a pressed button dismisses it and then runs its handler. From the
// keyboard, Tab moves between the buttons, Return or Space presses the one it is on, and Escape
// the cancelling one. Where a button is destructive, the keyboard starts on the cancelling one.
// Tests find the visible alerts with visibleAlerts() and press a button by its title.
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
    // Text the user may need to copy (an address too long to wrap), shown below the message in a
    // read-only field named name, selected and focused so that Ctrl+C copies it.
    void setCopyableText(const QString &name, const QString &text);
    QString copyableText() const { return m_copyableText; }

    void addAction(const QString &title, ActionStyle style = ActionStyle::Default,
                   Handler handler = {});
    QStringList actionTitles() const;

    // Presses the first button with this title, as a user would; false when there is none.
    bool pressButton(const QString &title);

    // An alert is answered by the user: the alert it stood over taking itself away leaves it
    // standing.
    bool staysWhenBelowGoes() const override { return true; }

    // Alerts currently presented in a window, oldest first.
    static QList<Alert *> visibleAlerts();

protected:
    void loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Action {
        QString title;
        ActionStyle style;
        Handler handler;
    };

    void buildButtons();
    void keyboardStartsOnTheSafeChoice(QWidget *buttons);
    static void stackButtonsWhenTheyDoNotFit(QWidget *buttons);
    void buildCopyableField();
    void nameForScreenReaders();

    QString m_alertTitle;
    QString m_message;
    QString m_copyableName;
    QString m_copyableText;
    QList<Action> m_actions;
    bool m_answered = false;
};

} // namespace platform
