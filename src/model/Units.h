#pragma once

#include "model/SettingEnums.h"

namespace vellora::model {

// The factor that turns points into the given unit. The factors are rounded
// decimal constants, kept as they are so that stored values convert the same
// way they always have; a unit outside 0..5 converts with factor 1.
double pointsToUnitFactor(int unitsType);

// A length in points shown in the given unit.
double convertedMeasure(double points, int unitsType);

// A length in the given unit turned back into points (divides by the same factor).
double measureInPoints(double value, int unitsType);

} // namespace vellora::model
