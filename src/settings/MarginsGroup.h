#pragma once

#include "settings/SettingsGroup.h"

#include <array>

class QLabel;

namespace vellora::settings {

class LayoutFieldBox;
class LayoutFields;

// The margins popover: top, bottom, left and right in the display unit, each at most a
// quarter of the page in its direction. Main thread only.
class MarginsGroup : public SettingsGroup
{
    Q_OBJECT

public:
    explicit MarginsGroup(LayoutFields &fields, QWidget *parent = nullptr);

    void loadControls(LoadStep) override {}

    // Top, bottom, left, right.
    LayoutFieldBox *marginField(int index) const { return m_margins[std::size_t(index)]; }

private:
    std::array<LayoutFieldBox *, 4> m_margins{};
    std::array<QLabel *, 4> m_units{};
};

} // namespace vellora::settings
