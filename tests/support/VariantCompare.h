#pragma once

#include <QVariant>
#include <gtest/gtest.h>

namespace vellora::testing {

// Strict equality of settings values: the same kind (int, bool, float, double, ...) at
// every level, where QVariant's == would call 3 and 3.0f equal. The failure message
// names the path of the first difference.
::testing::AssertionResult variantsIdentical(const QVariant &actual, const QVariant &expected);

} // namespace vellora::testing
