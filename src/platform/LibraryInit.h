#pragma once

namespace vellora::platform {

// Starts the picture and metadata libraries. Call once from main() (and the test
// main) before any other thread exists; later calls do nothing.
void initLibraries(const char *argv0);

} // namespace vellora::platform
