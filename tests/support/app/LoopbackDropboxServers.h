#pragma once

#include <QList>

// While it lives, every Dropbox server the test has not named itself (as the Dropbox emulator
// does) is a loopback port where nothing listens: an application under test never looks up nor
// reaches the real Dropbox hosts, which its reachability probes would from the launch on. The
// variables it set are removed again, unless something else changed them meanwhile.
class LoopbackDropboxServers {
public:
    LoopbackDropboxServers();
    ~LoopbackDropboxServers();

    LoopbackDropboxServers(const LoopbackDropboxServers &) = delete;
    LoopbackDropboxServers &operator=(const LoopbackDropboxServers &) = delete;

private:
    QList<const char *> m_set;
};
