// The library start-up (which the test main runs) bounds what the allocator keeps.
#include "platform/LibraryInit.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <cstdlib>
#include <malloc.h>

namespace {

// Allocates and touches `bytes`, so that the allocation cannot be left out.
void *touched(size_t bytes)
{
    auto *block = static_cast<volatile char *>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; i += 4096)
        block[i] = char(i);
    return const_cast<char *>(block);
}

} // namespace

TEST(LibraryInit, PictureSizedBuffersGoBackToTheSystemWhenFreed)
{
    vellora::platform::initLibraries(nullptr); // done already: changes nothing
    // By default, freeing a mapped 8 MB buffer raises the mapping threshold to 8 MB, and
    // buffers below it then come from the heap and stay with the process.
    std::free(touched(8 << 20));
    for (const size_t bytes : {size_t(1) << 20, size_t(3) << 20, size_t(600) << 10}) {
        const size_t mappedBefore = mallinfo2().hblks;
        void *buffer = touched(bytes);
        EXPECT_EQ(mallinfo2().hblks, mappedBefore + 1) << bytes << " bytes are mapped on their own";
        std::free(buffer);
        EXPECT_EQ(mallinfo2().hblks, mappedBefore) << bytes << " bytes are returned at once";
    }
    // Small buffers stay in the heap, as they should.
    const size_t mappedBefore = mallinfo2().hblks;
    void *small = touched(64 << 10);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
    std::free(small);
    vellora::platform::releaseFreedMemory();
}
#endif
