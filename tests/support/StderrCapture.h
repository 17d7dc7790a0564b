#pragma once

#include <QString>

#include <cstdio>
#include <unistd.h>

namespace vellora::testing {

// While it lives, what the process writes to its standard error (GLib's and so libvips'
// messages too, from any thread) goes to a file of its own instead; text() ends the
// capture and answers what was written.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = ::dup(STDERR_FILENO);
        if (m_file && m_saved >= 0)
            m_active = ::dup2(::fileno(m_file), STDERR_FILENO) >= 0;
    }
    ~StderrCapture()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    bool active() const { return m_active; }

    QString text()
    {
        restore();
        if (!m_file)
            return {};
        QByteArray bytes;
        std::rewind(m_file);
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            bytes.append(buffer, qsizetype(got));
        return QString::fromUtf8(bytes);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    std::FILE *m_file = nullptr;
    int m_saved = -1;
    bool m_active = false;
};

} // namespace vellora::testing
