#pragma once

#include <QStringList>
#include <QWidget>

class QToolButton;

namespace vellora::model {
class Globals;
class ModelRoot;
class Output;
} // namespace vellora::model
namespace vellora::controls {
class TokenField;
}

namespace vellora::settings {

// Stores an edited caption template and has every placed picture's caption composed
// again: the next refresh flows the list, the preview refreshes and so does the
// page-item inspector.
void storeCaptionTemplate(model::Globals &globals, model::Output &output, const QStringList &storedTemplate);

// "No tokens", "1 token" or "N tokens" for a stored caption template.
QString captionTypeSummary(const QVariant &storedTemplate);

// The caption template's controls: the token field and the File, Image, Page and
// Characters token menus (an item's index is its token's index in the table). Every edit
// is stored at once. Main thread only.
class CaptionTemplateGroup : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionTemplateGroup(model::ModelRoot &model, QWidget *parent = nullptr);

    // Shows the stored template.
    void loadControls();
    // The popover opened: editing goes on at the end of the line, nothing selected.
    void popoverShown();

    controls::TokenField *tokenField() const { return m_field; }
    // The menu buttons in the order File, Image, Page, Characters.
    QList<QToolButton *> tokenMenuButtons() const { return m_menus; }

private:
    model::ModelRoot &m_model;
    controls::TokenField *m_field = nullptr;
    QList<QToolButton *> m_menus;
};

} // namespace vellora::settings
