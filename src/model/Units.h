#pragma once

namespace vellora::model {

// The display unit of lengths. Every stored length is in points (1/72 inch).
enum class UnitsType : int {
    Points = 0,
    Picas = 1,
    Inches = 2,
    Centimetres = 3,
    Millimetres = 4,
    Pixels = 5,
};

// The factor that turns points into the given unit. The factors are rounded
// decimal constants, kept as they are so that stored values convert the same
// way they always have; a unit outside 0..5 converts with factor 1.
double pointsToUnitFactor(int unitsType);

// A length in points shown in the given unit.
double convertedMeasure(double points, int unitsType);

// A length in the given unit turned back into points (divides by the same factor).
double measureInPoints(double value, int unitsType);

} // namespace vellora::model
