#include "controls/NumericField.h"

#include <QApplication>
#include <QLineEdit>

namespace vellora::controls {

NumericField::NumericField(model::NumericEntry entry, bool hasStepper, QWidget *parent)
    : QAbstractSpinBox(parent), m_entry(std::move(entry)), m_hasStepper(hasStepper)
{
    setButtonSymbols(hasStepper ? UpDownArrows : NoButtons);
    setAccelerated(false);
    setKeyboardTracking(false);
    // The spin box sizes itself from texts it is never given: room for a long value instead.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + (hasStepper ? 28 : 12));
    // Return and leaving the field both end editing here.
    connect(this, &QAbstractSpinBox::editingFinished, this, &NumericField::commitPending);
    // The line edit's own modified mark is cleared by Return before editing ends.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
    refresh();
}

bool NumericField::isEdited() const
{
    return m_edited;
}

void NumericField::refresh()
{
    lineEdit()->setText(m_entry.text());
    m_edited = false;
}

void NumericField::setKeptValue(double value)
{
    m_entry.setKeptValue(value);
    refresh();
}

void NumericField::commitPending()
{
    if (!isEdited())
        return;
    display(m_entry.commit(lineEdit()->text()));
}

void NumericField::stepBy(int steps)
{
    if (!m_hasStepper)
        return;
    std::optional<QString> pending;
    if (isEdited())
        pending = lineEdit()->text();
    display(m_entry.step(steps, pending));
}

void NumericField::display(const model::NumericEntry::Outcome &outcome)
{
    lineEdit()->setText(outcome.text);
    m_edited = false;
    if (outcome.beep) {
        QApplication::beep();
        Q_EMIT refused();
    }
    if (outcome.stored)
        Q_EMIT committed(outcome.value);
}

QValidator::State NumericField::validate(QString &, int &) const
{
    // Anything may be typed: the entry's rules judge it when editing ends.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled NumericField::stepEnabled() const
{
    return m_hasStepper && isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

} // namespace vellora::controls
