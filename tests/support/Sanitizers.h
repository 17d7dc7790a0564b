#pragma once

namespace vellora::testing {

// True in a build under AddressSanitizer, ThreadSanitizer or MemorySanitizer. Their
// runtimes bring allocators of their own, with their own overheads and arenas: bounds
// on the process's memory, and settings of the system's allocator, do not hold there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kSanitizerAllocator = true;
#else
inline constexpr bool kSanitizerAllocator = false;
#endif
#else
inline constexpr bool kSanitizerAllocator = false;
#endif

} // namespace vellora::testing
