/*
 * Asks how many pages to add and where, in a dialog built afresh for each call and run to its end
 * before the call returns. The setup decides which places can be chosen and whether a hint shows.
 * Accepting gives the count and place, anything else an empty result, and nothing is remembered
 * for the next call.
 */
#include "app/AddPagesDialog.h"

#include "controls/NumericField.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vellora::app {

namespace {

constexpr int kMaximumCount = 99999;

} // namespace

std::optional<model::AddPagesChoice> AddPagesDialog::run(const model::AddPagesSheetSetup &setup)
{
    using model::AddPagesPlace;
    // The window pointer turns null once the main window is destroyed; the active window then
    // stands in. With neither, there is no window to be modal on, so the dialog blocks the whole
    // application.
    QWidget *parent = m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Add Pages"));
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);

    // A count of its own, never stored: refused or empty text beeps and shows 1.
    auto *count = new controls::NumericField(
        model::NumericEntry(model::NumericFormat{model::NumericKind::Integer, 1, kMaximumCount, {}, 1}), false,
        &dialog);
    count->setObjectName(QStringLiteral("addPagesCountTextField"));
    count->setKeptValue(1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Add"), &dialog));
    countRow->addWidget(count);
    countRow->addWidget(new QLabel(tr("page(s)"), &dialog));
    countRow->addStretch();

    const struct
    {
        const char *name;
        const char *title;
        AddPagesPlace place;
        // Marks the places that are counted from the selected page and so depend on
        // currentPagePlacesEnabled.
        bool relative;
    } places[] = {
        {"endOfDocumentRadioButton", QT_TR_NOOP("At end of document"), AddPagesPlace::EndOfDocument, false},
        {"beginningOfDocumentRadioButton", QT_TR_NOOP("At beginning of document"), AddPagesPlace::BeginningOfDocument,
         false},
        {"beforeCurrentPageRadioButton", QT_TR_NOOP("Before selected page"), AddPagesPlace::BeforeCurrentPage, true},
        {"afterCurrentPageRadioButton", QT_TR_NOOP("After selected page"), AddPagesPlace::AfterCurrentPage, true},
    };
    auto *group = new QButtonGroup(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(countRow);
    for (const auto &p : places) {
        // QT_TR_NOOP only marks the titles in the table for translation; the lookup happens here,
        // at run time.
        auto *button = new QRadioButton(tr(p.title), &dialog);
        button->setObjectName(QLatin1String(p.name));
        button->setEnabled(!p.relative || setup.currentPagePlacesEnabled);
        // The end of the document is not a relative place, so the button checked at the start is
        // always enabled. The exclusive group then keeps one button checked, and checkedId() below
        // finds a place.
        button->setChecked(p.place == AddPagesPlace::EndOfDocument);
        // The place itself is the button's id, which lets the result be cast straight back from
        // checkedId().
        group->addButton(button, int(p.place));
        layout->addWidget(button);
    }
    auto *hint = new QLabel(setup.hint, &dialog);
    hint->setObjectName(QStringLiteral("numberOfPagesNeededForFlowImages"));
    hint->setVisible(!setup.hint.isEmpty());
    layout->addWidget(hint);

    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    add->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // Cancel, Escape and closing the window all end here, without the typed count being committed.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    count->commitPending(); // a value still being typed counts
    // The field and the group belong to the dialog on the stack, so their values are copied into
    // the choice before it goes.
    return model::AddPagesChoice{qRound64(count->value()), AddPagesPlace(group->checkedId())};
}

} // namespace vellora::app
