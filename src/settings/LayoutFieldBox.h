#pragma once

#include "settings/LayoutFields.h"

#include <QAbstractSpinBox>

namespace vellora::settings {

// A numeric field of the layout settings, with its stepper when its row has one. Typing
// is free; Return or leaving the field hands the text to the layout fields controller,
// and a stepper click (or Up and Down) commits pending typing there and then steps. The
// field shows what is stored whenever the controller's values change.
class LayoutFieldBox final : public QAbstractSpinBox
{
    Q_OBJECT

public:
    LayoutFieldBox(LayoutFields &fields, LayoutField field, QWidget *parent = nullptr);

    LayoutField field() const { return m_field; }
    // Shows the stored value; typing not yet committed is dropped.
    void refresh();
    void commitPending();
    bool isEdited() const { return m_edited; }
    using QAbstractSpinBox::lineEdit;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    void display(const model::NumericEntry::Outcome &outcome);

    LayoutFields &m_fields;
    LayoutField m_field;
    bool m_edited = false;
};

} // namespace vellora::settings
