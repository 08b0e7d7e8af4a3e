#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// A keyboard for a test in another process: it reads one command a line from standard input,
// presses keys in the focus window as a user's keyboard does, and answers one line on standard
// output.
//   type TEXT      waits until the keyboard focus is in a document's text, types TEXT ("\n" for a
//                  new line); answers "typed" (or "error ..." when no document gets the focus)
//   quit-key       presses Ctrl+Q in the focus window; answers "pressed"
//   close-window   closes the active window as the desktop's close button does; answers "closed"
//   dumpable       answers "dumpable N", N the process's dumpable flag (0: no core file)
//   alert [TITLE]  waits until an alert (titled TITLE, when given) shows in a window; answers
//                  "alert TITLE\tMESSAGE" (line breaks as "\n"), or "none" when none shows
//                  within 20 seconds
//   alerts         answers "alerts N", N the alerts shown now
//   return-key     presses Return in the focus window; answers "pressed"
//   hold-at-rename answers "armed"; from then on, once a text's words are whole in the room kept
//                  for them and before that file moves, the program writes "held PATH" (the file)
//                  and waits there for good
//   notice [TITLE] the same of the notices the windows show: "notice TITLE\tMESSAGE", or "none"
//   notices        answers "notices N", N the notices shown now
class StandardInputKeyboard : public QObject {
    Q_OBJECT

public:
    explicit StandardInputKeyboard(QObject *parent = nullptr);

private:
    void readCommands();
    void carryOut(const QByteArray &line);
    static void answer(const QByteArray &line);

    QSocketNotifier *m_notifier;
    QByteArray m_pending;
};
