#pragma once

#include <QByteArray>

#include <vector>

namespace platform {

// The launch's command line, taken out of the process's own. The system keeps a process's
// arguments where every user of the machine may read them for as long as it runs (ps,
// /proc/<pid>/cmdline), and the desktop launches a link with its whole text as an argument
// (kelvora 'kelvora://create?body=...'). So the arguments are copied for the program (Qt and the
// launch's requests read the copy) and cleared where the system keeps them, but for the
// program's name, before anything else is done: the first instance and a later launch alike
// show no more than "kelvora" from then on.
//
// Made first thing in main, before the application object, which is given argc() and argv()
// and must not outlive this object.
class PrivateCommandLine {
public:
    PrivateCommandLine(int argc, char **argv);

    PrivateCommandLine(const PrivateCommandLine &) = delete;
    PrivateCommandLine &operator=(const PrivateCommandLine &) = delete;

    int &argc() { return m_argc; }
    char **argv() { return m_pointers.data(); }

private:
    int m_argc;
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_pointers; // into m_arguments, ended by a null pointer
};

} // namespace platform
