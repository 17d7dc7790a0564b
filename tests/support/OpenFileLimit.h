#pragma once

#include "support/Sanitizers.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vellora::testing {

// The sanitizers' runtimes open descriptors of their own while they check memory: with
// none left they report faults that are not there.
inline constexpr bool kOpenFileLimitUsable = !kSanitized;

// While it lives, this process can open no further file: every descriptor below the
// limit is in use. Files already open can still be written and renamed. Stands in for
// a folder that no longer lets a file be opened, where the tests run as root.
class OpenFileLimit
{
public:
    OpenFileLimit()
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (lowestFree < 0)
            return;
        ::close(lowestFree);
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(lowestFree);
        m_active = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~OpenFileLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_NOFILE, &m_old);
    }
    OpenFileLimit(const OpenFileLimit &) = delete;
    OpenFileLimit &operator=(const OpenFileLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};

} // namespace vellora::testing
