#pragma once

#include <atomic>
#include <memory>

namespace vellora::platform {

// The reads of one picture decode. A decode asked to stop refuses the next read of its
// file, and libvips takes a refused read for a read error and a cut file: it prints
// "read error" and "Premature end of JPEG file", or "error in tile" for each cache the
// failure passes through. Those messages belong to a stop, not to the file, so they are
// dropped (installStoppedReadLogFilter), while any other decode's messages still show.
//
// libvips prints them on the thread that read (one of its workers) and on the thread
// that lets the picture go (the decoding one), so each of these threads notes whose
// reads it works on. Thread contract: shared by a decode and the reader of its file,
// which libvips calls on its own threads.
struct DecodeReads
{
    std::atomic<bool> refused{false}; // a read was refused: the decode was asked to stop
    std::atomic<bool> ended{false};   // the decode has returned; its messages are past
};

// The calling thread works on `reads` from now on, until it notes other reads (a libvips
// worker goes on to the next picture's reads). Any thread.
void noteDecodeReadsOnThisThread(const std::shared_ptr<DecodeReads> &reads);

// The reads of one decode on the thread that runs it: noted while it lives, ended as it
// goes. Made before any libvips object of the decode, so that they are gone (and have
// said what they say when freed) before the decode ends.
class DecodeReadsScope
{
public:
    DecodeReadsScope();
    ~DecodeReadsScope();
    DecodeReadsScope(const DecodeReadsScope &) = delete;
    DecodeReadsScope &operator=(const DecodeReadsScope &) = delete;

    const std::shared_ptr<DecodeReads> &reads() const { return m_reads; }
    bool refused() const { return m_reads->refused; }

private:
    std::shared_ptr<DecodeReads> m_reads;
    std::shared_ptr<DecodeReads> m_before;
};

// Drops libvips' warnings printed on a thread whose decode refused a read because it was
// asked to stop, until that decode ends; every other message goes to GLib's default
// handler as before. Called once by initLibraries().
void installStoppedReadLogFilter();

} // namespace vellora::platform
