/*
 * Shows one layout setting as a spin box but leaves parsing, limits and storage to LayoutFields:
 * it hands over typed text or a number of steps and displays the text that comes back. m_edited
 * marks typing not yet handed over; it is set from textEdited, which setText does not emit, so
 * refresh and display never count as typing.
 */
#include "settings/LayoutFieldBox.h"

#include <QApplication>
#include <QLineEdit>

namespace vellora::settings {

LayoutFieldBox::LayoutFieldBox(LayoutFields &fields, LayoutField field, QWidget *parent)
    : QAbstractSpinBox(parent), m_fields(fields), m_field(field)
{
    const bool stepper = layoutFieldRow(field).hasStepper;
    setButtonSymbols(stepper ? UpDownArrows : NoButtons);
    setAccelerated(false);
    setKeyboardTracking(false);
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000.00")) + (stepper ? 28 : 12));
    connect(this, &QAbstractSpinBox::editingFinished, this, &LayoutFieldBox::commitPending);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(&fields, &LayoutFields::valuesChanged, this, &LayoutFieldBox::refresh);
    refresh();
}

void LayoutFieldBox::refresh()
{
    m_edited = false;
    const QString text = m_fields.text(m_field);
    // Setting the same text again would move the cursor and drop the selection.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void LayoutFieldBox::commitPending()
{
    // editingFinished also comes when an untouched field is left; storing its rounded text could
    // change the value.
    if (!m_edited)
        return;
    m_edited = false;
    display(m_fields.endEditing(m_field, lineEdit()->text()));
}

void LayoutFieldBox::stepBy(int steps)
{
    if (!layoutFieldRow(m_field).hasStepper)
        return;
    std::optional<QString> pending;
    if (m_edited)
        pending = lineEdit()->text();
    m_edited = false;
    display(m_fields.stepperClicked(m_field, steps, pending));
}

void LayoutFieldBox::display(const model::NumericEntry::Outcome &outcome)
{
    lineEdit()->setText(outcome.text);
    if (outcome.beep)
        QApplication::beep();
}

QValidator::State LayoutFieldBox::validate(QString &, int &) const
{
    // Anything may be typed: the field's rules judge it when editing ends.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled LayoutFieldBox::stepEnabled() const
{
    return layoutFieldRow(m_field).hasStepper && isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
}

} // namespace vellora::settings
