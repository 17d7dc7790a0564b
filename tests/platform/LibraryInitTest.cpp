// The library start-up (which the test main runs) bounds what the allocator keeps.
#include "platform/LibraryInit.h"
#include "support/Sanitizers.h"

#include <QFile>
#include <dlfcn.h>
#include <gtest/gtest.h>

// libvips makes and frees its vector code only through these two calls of liborc, whose
// list of code memory is not safe from threads: they must bind to the program's own
// definitions, which hold a lock, and not to liborc's.
TEST(LibraryInit, LibvipsReachesVectorCodeMemoryThroughTheLock)
{
    void *orc = dlopen("liborc-0.4.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!orc)
        GTEST_SKIP() << "libvips was built without liborc";
    for (const char *name : {"orc_program_compile", "orc_program_free"}) {
        void *bound = dlsym(RTLD_DEFAULT, name);
        EXPECT_NE(bound, nullptr) << name;
        EXPECT_NE(bound, dlsym(orc, name)) << name << " binds to liborc itself";
    }
    dlclose(orc);
}

#if defined(__GLIBC__)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <malloc.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr bool kGlibcAllocator = !vellora::testing::kSanitizerAllocator;

// Allocates and touches `bytes`, so that the allocation cannot be left out.
void *touched(size_t bytes)
{
    auto *block = static_cast<volatile char *>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; i += 1024)
        block[i] = char(i);
    return const_cast<char *>(block);
}

// The arenas the allocator has made so far, as its own report lists them.
int allocatorArenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    if (!report)
        return -1;
    malloc_info(0, report);
    std::fclose(report);
    int count = 0;
    for (const char *at = text; (at = std::strstr(at, "<heap nr=")); ++at)
        ++count;
    std::free(text);
    return count;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

TEST(LibraryInit, ThreadsShareTwoArenas)
{
    if (!kGlibcAllocator)
        GTEST_SKIP() << "a sanitizer's allocator";
    vellora::platform::initLibraries(nullptr); // done already: changes nothing
    const int bound = vellora::platform::maxAllocatorArenas();
    ASSERT_EQ(bound, 2);
    // Many threads allocating at once: unbounded, each would get an arena of its own.
    const int count = 16;
    std::latch allocated(count), release(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&] {
            void *block = touched(4096);
            allocated.count_down();
            release.wait();
            std::free(block);
        });
    allocated.wait();
    const int arenas = allocatorArenas();
    release.count_down();
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_GE(arenas, 1);
    EXPECT_LE(arenas, bound);
}

TEST(LibraryInit, FreedMemoryGoesBackToTheSystem)
{
    if (!kGlibcAllocator)
        GTEST_SKIP() << "a sanitizer's allocator";
    // Blocks freed below one still in use: the heap cannot shrink from its top, so the
    // allocator keeps their pages until asked to give them back.
    constexpr size_t kBlock = 32 << 10;
    constexpr int kBlocks = 2048; // 64 MB
    std::vector<void *> blocks;
    for (int i = 0; i < kBlocks; ++i)
        blocks.push_back(touched(kBlock));
    // The pin must lie above every block. A small one may be served from a gap lower in
    // the heap, leaving the blocks at its top, which the allocator then gives back by
    // itself as they are freed (and nothing would be left to measure).
    const auto highest = reinterpret_cast<uintptr_t>(*std::max_element(blocks.begin(), blocks.end()));
    std::vector<void *> pins;
    while (pins.size() < 64 && (pins.empty() || reinterpret_cast<uintptr_t>(pins.back()) < highest))
        pins.push_back(touched(kBlock));
    const bool pinnedAbove = reinterpret_cast<uintptr_t>(pins.back()) > highest;
    for (void *block : blocks)
        std::free(block);
    const qint64 before = residentBytes();
    vellora::platform::releaseFreedMemory();
    const qint64 after = residentBytes();
    for (void *pin : pins)
        std::free(pin);
    ASSERT_TRUE(pinnedAbove);
    EXPECT_GT(before - after, qint64(kBlock) * kBlocks / 2);
}
#endif
