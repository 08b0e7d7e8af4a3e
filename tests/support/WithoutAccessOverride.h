#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root reads and writes every file and folder whatever its mode; this takes that override away
// from the calling thread for as long as it lives, so that a folder with mode 000 really cannot
// be listed and a read-only file really cannot be written. Nothing changes for other users.
class WithoutAccessOverride {
public:
    WithoutAccessOverride() {
        if (::geteuid() != 0 || !capabilities(SYS_capget)) {
            return;
        }
        m_saved[0] = m_data[0];
        m_data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = capabilities(SYS_capset);
    }
    ~WithoutAccessOverride() {
        if (m_dropped) {
            m_data[0] = m_saved[0];
            capabilities(SYS_capset);
        }
    }

    WithoutAccessOverride(const WithoutAccessOverride &) = delete;
    WithoutAccessOverride &operator=(const WithoutAccessOverride &) = delete;

private:
    bool capabilities(long call) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return ::syscall(call, &header, m_data) == 0;
    }

    __user_cap_data_struct m_data[2]{};
    __user_cap_data_struct m_saved[1]{};
    bool m_dropped = false;
};
