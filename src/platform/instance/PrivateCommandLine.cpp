#include "platform/instance/PrivateCommandLine.h"

#include <cstring>

namespace platform {

PrivateCommandLine::PrivateCommandLine(int argc, char **argv)
    : m_argc(argc) {
    m_arguments.reserve(size_t(argc));
    for (int index = 0; index < argc; ++index) {
        m_arguments.emplace_back(argv[index]);
    }
    for (QByteArray &argument : m_arguments) {
        m_pointers.push_back(argument.data());
    }
    m_pointers.push_back(nullptr);
    // Each argument's bytes become NULs where they stand: the area the system shows keeps its
    // size and its end, and reads as the program's name followed by empty arguments.
    for (int index = 1; index < argc; ++index) {
        ::explicit_bzero(argv[index], std::strlen(argv[index]));
    }
}

} // namespace platform
