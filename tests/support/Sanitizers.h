#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VELLORA_TEST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define VELLORA_TEST_LEAK_CHECK 1
#endif
#endif

namespace vellora::testing {

// True in a build under AddressSanitizer, ThreadSanitizer or MemorySanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The sanitizers' runtimes bring allocators of their own, with their own overheads and
// arenas: bounds on the process's memory, and settings of the system's allocator, do not
// hold there.
inline constexpr bool kSanitizerAllocator = kSanitized;

// True when the leak checker of AddressSanitizer finds memory that nothing points to any
// more, which it then reports. Always false in a build without it. Lets a test fail at
// the step that leaks rather than the whole program at its end.
inline bool leaksFound()
{
#ifdef VELLORA_TEST_LEAK_CHECK
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

} // namespace vellora::testing
