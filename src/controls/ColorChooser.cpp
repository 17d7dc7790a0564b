/*
 * Runs Qt's modal colour dialog from an opaque copy of the initial colour and converts a valid
 * pick to RGB.
 */
#include "controls/ColorChooser.h"

#include <QColorDialog>

namespace vellora::controls {

QColor chooseColor(const QColor &initial, QWidget *parent, const QString &title)
{
    QColor opaque = initial;
    opaque.setAlpha(255);
    const QColor chosen = QColorDialog::getColor(opaque, parent, title);
    return chosen.isValid() ? chosen.toRgb() : QColor();
}

} // namespace vellora::controls
