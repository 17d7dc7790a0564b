/*
 * Turns a list of token names into a pull-down menu and a button that opens it. The list position
 * ties the parts together: a token item hands its index back to insertTokenForItem(), which looks
 * the name up and passes it to the field.
 */
#include "controls/TokenFieldMenu.h"

#include "controls/TokenField.h"
#include "model/TemplateModel.h"
#include "model/TokenNames.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace vellora::controls {

QString tokenNameForItem(const QStringList &names, int index)
{
    // The range tests run first, so at() is reached only inside the table; with five names,
    // indexes 1 to 4 get that far.
    if (index <= 0 || index >= names.size() || names.at(index) == model::tokens::filler)
        return {};
    return names.at(index);
}

bool insertTokenForItem(TokenField *field, const QStringList &names, int index)
{
    const QString name = tokenNameForItem(names, index);
    return field && !name.isEmpty() && field->insertToken(name);
}

QMenu *makeTokenMenu(const QStringList &names, TokenField *field, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The menu may outlive the field; the pointer then turns null and insertTokenForItem() answers
    // false.
    const QPointer<TokenField> target(field);
    for (int index = 0; index < names.size(); ++index) {
        if (index == 0) {
            // The pull-down's title lives on its button.
            menu->addAction(QString())->setVisible(false);
        } else if (names.at(index) == model::tokens::filler) {
            menu->addSeparator();
        } else {
            // An ampersand in a name ("Date & Time") is shown, not taken as a shortcut marker.
            QString title = model::TemplateModel::displayName(names.at(index));
            QAction *item = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
            QObject::connect(item, &QAction::triggered, menu,
                             [target, names, index] { insertTokenForItem(target.data(), names, index); });
        }
    }
    return menu;
}

QToolButton *makeTokenMenuButton(const QString &title, const QStringList &names, TokenField *field, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button is made the menu's parent because setMenu() takes no ownership.
    button->setMenu(makeTokenMenu(names, field, button));
    return button;
}

} // namespace vellora::controls
