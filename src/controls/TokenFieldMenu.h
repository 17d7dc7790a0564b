#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class QToolButton;
class QWidget;

namespace vellora::controls {

class TokenField;

// The token name the menu item at the index inserts: the table's entry, or nothing for
// the title item, a separator ("<filler>") or an index outside the table.
QString tokenNameForItem(const QStringList &names, int index);

// Inserts the token of the item into the field (at the caret while the field is being
// edited, else at its end). False, inserting nothing, when the item names no token.
bool insertTokenForItem(TokenField *field, const QStringList &names, int index);

// A pull-down menu of a token table whose item indexes are the table's indexes: a
// hidden title item at 0, separators at the other fillers. Choosing an item inserts
// its token into the field.
QMenu *makeTokenMenu(const QStringList &names, TokenField *field, QWidget *parent);

// A button showing the title that pulls the token menu down. It never takes the
// keyboard focus, so a token chosen while the field is being edited lands at the caret.
QToolButton *makeTokenMenuButton(const QString &title, const QStringList &names, TokenField *field, QWidget *parent);

} // namespace vellora::controls
