#pragma once

namespace vellora::platform {

// Starts the picture and metadata libraries and bounds what the memory allocator keeps
// (see releaseFreedMemory). Call once from main() (and the test main and every
// benchmark) before any other thread exists; later calls do nothing.
void initLibraries(const char *argv0);

// The most arenas the allocator keeps: two, which all threads share.
int maxAllocatorArenas();

// Hands the memory that freed pictures left in the allocator and in the JPEG decoder's
// buffer pool back to the system. The export calls it once, as a run ends; during the
// run the bounded arenas and the pool reuse what each page freed. Any thread.
void releaseFreedMemory();

} // namespace vellora::platform
