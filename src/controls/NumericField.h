#pragma once

#include "model/NumericEntry.h"

#include <QAbstractSpinBox>

namespace vellora::controls {

// A numeric text field with an optional stepper, edited by the rules of one
// model::NumericEntry. Typing is free; Return or leaving the field commits what was
// typed (refused text is repaired, with a beep when nothing could be read from it). A
// stepper click, Up or Down commits pending typing first and then steps. The field shows
// what its entry stores; call refresh() when the setting or the display unit changed
// elsewhere.
class NumericField final : public QAbstractSpinBox
{
    Q_OBJECT
public:
    NumericField(model::NumericEntry entry, bool hasStepper, QWidget *parent = nullptr);

    model::NumericEntry &entry() { return m_entry; }
    // The number shown (display unit).
    double value() const { return m_entry.value(); }
    // Shows the stored value again; typing not yet committed is dropped.
    void refresh();
    // Commits what was typed and not yet committed; nothing when the text was not edited.
    void commitPending();
    // The number of a field without a store, clamped into its range.
    void setKeptValue(double value);
    bool isEdited() const;
    // The text field, for typing into it.
    using QAbstractSpinBox::lineEdit;

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    // The user stored a number, typed or stepped.
    void committed(double value);
    // Typed text could not be read: the field beeped and shows the stored value again.
    void refused();

protected:
    StepEnabled stepEnabled() const override;

private:
    void display(const model::NumericEntry::Outcome &outcome);

    model::NumericEntry m_entry;
    bool m_hasStepper;
    bool m_edited = false;
};

} // namespace vellora::controls
