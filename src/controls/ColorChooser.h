#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace vellora::controls {

// The colour dialog of every colour control. It offers no opacity: the stored colours
// are opaque. Answers an invalid colour when the user cancels.
QColor chooseColor(const QColor &initial, QWidget *parent, const QString &title = QString());

} // namespace vellora::controls
