/*
 * Converts lengths both ways through one factor per unit: 72 points become 72 × 0.0138888889,
 * about 1 inch, and dividing by that factor turns the inch back into points.
 */
#include "model/Units.h"

namespace vellora::model {

double pointsToUnitFactor(int unitsType)
{
    switch (static_cast<UnitsType>(unitsType)) {
    case UnitsType::Picas:
        return 0.0833333333;
    case UnitsType::Inches:
        return 0.0138888889;
    case UnitsType::Centimetres:
        return 0.0352777778;
    case UnitsType::Millimetres:
        return 0.352777778;
    case UnitsType::Points:
    case UnitsType::Pixels:
        break;
    }
    return 1.0;
}

double convertedMeasure(double points, int unitsType)
{
    return points * pointsToUnitFactor(unitsType);
}

double measureInPoints(double value, int unitsType)
{
    // Safe to divide: pointsToUnitFactor returns no zero.
    return value / pointsToUnitFactor(unitsType);
}

} // namespace vellora::model
