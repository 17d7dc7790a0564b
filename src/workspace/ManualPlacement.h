#pragma once

#include "model/NumericEntry.h"
#include "workspace/FrameSelection.h"

#include <functional>
#include <optional>

namespace vellora::model {
class ModelRoot;
}

namespace vellora::workspace {

// The four values of a picture positioned by hand, as the inspector edits them.
enum class PlacementValue { Angle, OffsetX, OffsetY, Scale };

// The typed, stepped and nudged changes of the angle, offsets and scale of the one
// selected picture positioned by hand on the shown page. Each user change is one
// "Item Change" undo step of that cell, taken before the first write; a change of the
// angle keeps the angle it replaces as the previous angle (the renderer turns the
// picture about its centre with it). After each change the preview and the inspector
// are refreshed. Without such a picture nothing is written. Main thread only; no widgets.
class ManualPlacement
{
public:
    static constexpr double kAngleLimit = 360;          // degrees either way
    static constexpr double kScaleMinimum = 1;          // percent
    static constexpr double kScaleMaximum = 10000;      // percent
    static constexpr double kOffsetLimitPoints = 99999; // either way

    explicit ManualPlacement(model::ModelRoot &model);

    // The cell whose values are shown: the only selected frame on the shown page, when it
    // holds a picture.
    std::optional<GridCell> shownCell() const;
    // The cell whose values are edited: the shown cell, when its picture is positioned by hand.
    std::optional<GridCell> target() const;
    // The display unit of the offsets (the preferences' unitsType).
    int unitsType() const;

    // How a value's field reads and shows it: the angle a whole number of degrees ("º"),
    // the scale a percentage, the offsets lengths whose range is given in `unitsType`.
    static model::NumericFormat format(PlacementValue value, int unitsType);
    // The rules of a value's field for the display unit now, storing into the target's
    // cell; each commit or step of it is one change.
    model::NumericEntry entry(PlacementValue value);
    // One stepper click of `steps` steps on a value, as the Image menu's nudges do.
    void nudge(PlacementValue value, double steps);

    // Runs `change` so that the writes it makes form one undo step, followed by one
    // refresh; changes run inside it join it.
    void oneChange(const std::function<void()> &change);

private:
    double read(PlacementValue value) const;
    void write(PlacementValue value, double stored);

    model::ModelRoot &m_model;
    bool m_changeOpen = false;
    bool m_changed = false;
};

} // namespace vellora::workspace
