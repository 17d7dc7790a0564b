#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vellora::testing {

// While it lives, the folder is read-only to the calling thread, also where the tests
// run as root: its mode becomes r-x for everybody (or `mode`: 0 shuts it altogether),
// and the thread gives up the capabilities that would let it in anyway (a thread's own,
// so the other threads of the process keep theirs). Both come back at the end.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder, mode_t mode = 0555) : m_path(QFile::encodeName(folder))
    {
        struct stat status;
        m_modeKnown = ::stat(m_path.constData(), &status) == 0;
        m_oldMode = status.st_mode & 07777;
        ::chmod(m_path.constData(), mode);
        m_capsKnown = ::syscall(SYS_capget, &m_header, m_oldCaps) == 0;
        if (m_capsKnown) {
            __user_cap_data_struct caps[2] = {m_oldCaps[0], m_oldCaps[1]};
            caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            ::syscall(SYS_capset, &m_header, caps);
        }
    }
    ~ReadOnlyFolder()
    {
        if (m_capsKnown)
            ::syscall(SYS_capset, &m_header, m_oldCaps);
        if (m_modeKnown)
            ::chmod(m_path.constData(), m_oldMode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QByteArray m_path;
    mode_t m_oldMode = 0;
    bool m_modeKnown = false;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_oldCaps[2]{};
    bool m_capsKnown = false;
};

} // namespace vellora::testing
