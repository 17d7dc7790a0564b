/*
 * Turns edits of a caption template into stored settings and builds the controls for making them.
 * The token field reports an edit as a list of strings, which storeCaptionTemplate writes to the
 * settings before the preview is refreshed and the page items are announced as changed. Loading
 * goes the other way, from the stored captions value into the field, at construction and again
 * whenever loadControls is called.
 */
#include "settings/CaptionTemplateGroup.h"

#include "controls/TokenField.h"
#include "controls/TokenFieldMenu.h"
#include "model/ModelRoot.h"
#include "model/Output.h"
#include "model/TemplateModel.h"
#include "model/TokenNames.h"
#include "model/keys/CaptionsKeys.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vellora::settings {

void storeCaptionTemplate(model::Globals &globals, model::Output &output, const QStringList &storedTemplate)
{
    // The setting takes a list of variants, so each string is wrapped in turn. An empty template
    // is stored as an empty list, not skipped.
    QVariantList elements;
    elements.reserve(storedTemplate.size());
    for (const QString &element : storedTemplate)
        elements.append(element);
    globals.set(model::schema::captions::formattedCaption, elements);
    // Raised after the new template is stored and before the preview call, so whatever that call
    // reads is already in place.
    globals.pageModelFlags().fileListChanged = true;
    output.updatePreviewNow();
    globals.events().announcePages(model::PageChange::Items);
}

QString captionTypeSummary(const QVariant &storedTemplate)
{
    return model::TemplateModel::tokenCountText(model::TemplateModel::tokenCount(storedTemplate));
}

CaptionTemplateGroup::CaptionTemplateGroup(model::ModelRoot &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("captionTemplateGroup"));
    m_field = new controls::TokenField;
    m_field->setObjectName(QStringLiteral("formattedCaptionTokenField"));
    m_field->setMinimumWidth(320);
    connect(m_field, &controls::TokenField::edited, this,
            [this](const QStringList &stored) { storeCaptionTemplate(m_model.globals(), m_model.output(), stored); });

    namespace tokens = model::tokens;
    struct Menu
    {
        QString title;
        // Refers to the token table without copying it; the array of menus lives only while the
        // constructor runs.
        const QStringList &names;
        const char *name;
    };
    const Menu menus[] = {
        {tr("File"), tokens::captionFileTokenNames(), "tokenFilePopUp"},
        {tr("Image"), tokens::captionImageTokenNames(), "tokenImagePopUp"},
        {tr("Page"), tokens::captionPageTokenNames(), "tokenPagePopUp"},
        {tr("Characters"), tokens::captionCharacterTokenNames(), "tokenCharactersPopUp"},
    };
    auto *menuRow = new QHBoxLayout;
    menuRow->setContentsMargins(0, 0, 0, 0);
    for (const Menu &menu : menus) {
        QToolButton *button = controls::makeTokenMenuButton(menu.title, menu.names, m_field, this);
        button->setObjectName(QLatin1String(menu.name));
        // Appended in the array's order, which is the order tokenMenuButtons promises.
        m_menus.append(button);
        menuRow->addWidget(button);
    }
    menuRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The field was created without a parent. Adding it to this widget's layout gives it one, and
    // with that its owner.
    column->addWidget(m_field);
    column->addLayout(menuRow);
    loadControls();
}

void CaptionTemplateGroup::loadControls()
{
    m_field->setTemplate(m_model.globals().getCaptionsValue().value(model::keys::captions::formattedCaption));
}

void CaptionTemplateGroup::popoverShown()
{
    // The keyboard reaches the field once the window manager activates the popover: the
    // insertion point waits at the end, nothing selected, whether it is being edited yet or not.
    m_field->setCursorPosition(m_field->templateModel().length());
}

} // namespace vellora::settings
