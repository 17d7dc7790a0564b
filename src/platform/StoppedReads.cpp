/*
 * Filters libvips warnings through a thread-local pointer to the reads a thread last noted: the
 * GLib handler runs on the thread that logs, so it consults that thread's own decode.
 */
#include "platform/StoppedReads.h"

#include <glib.h>

namespace vellora::platform {

namespace {

thread_local std::shared_ptr<DecodeReads> t_reads;

bool belongsToStoppedDecode()
{
    const DecodeReads *reads = t_reads.get();
    return reads && reads->refused && !reads->ended;
}

void filterWarning(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer)
{
    if (belongsToStoppedDecode())
        return;
    g_log_default_handler(domain, level, message, nullptr);
}

} // namespace

void noteDecodeReadsOnThisThread(const std::shared_ptr<DecodeReads> &reads)
{
    if (t_reads != reads)
        t_reads = reads;
}

DecodeReadsScope::DecodeReadsScope() : m_reads(std::make_shared<DecodeReads>()), m_before(t_reads)
{
    t_reads = m_reads;
}

DecodeReadsScope::~DecodeReadsScope()
{
    // Worker threads can still point at these reads after the scope goes, so the flag ends the
    // dropping there; restoring m_before affects this thread only.
    m_reads->ended = true;
    t_reads = m_before;
}

void installStoppedReadLogFilter()
{
    static const bool installed = [] {
        g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING), filterWarning, nullptr);
        return true;
    }();
    (void)installed;
}

} // namespace vellora::platform
