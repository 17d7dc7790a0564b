#pragma once

// All test support lives in vellora::testing. The shorter name that some tests
// still use refers to the same namespace.
namespace vellora::testing {
}
namespace vellora {
namespace test = testing;
}
