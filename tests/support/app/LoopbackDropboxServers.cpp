#include "LoopbackDropboxServers.h"

#include <QByteArray>

namespace {

const char *const ServerVariables[] = {"KELVORA_DROPBOX_API_URL", "KELVORA_DROPBOX_CONTENT_URL",
                                       "KELVORA_DROPBOX_AUTH_URL"};

// The discard port, which no test serves.
const QByteArray NothingListens = "http://127.0.0.1:9";

} // namespace

LoopbackDropboxServers::LoopbackDropboxServers() {
    for (const char *variable : ServerVariables) {
        if (qEnvironmentVariableIsSet(variable))
            continue;
        qputenv(variable, NothingListens);
        m_set.append(variable);
    }
}

LoopbackDropboxServers::~LoopbackDropboxServers() {
    for (const char *variable : m_set) {
        if (qgetenv(variable) == NothingListens)
            qunsetenv(variable);
    }
}
