/*
 * Builds a new collator on each call from the default QLocale of that moment, so a collator
 * already handed out keeps its locale when the application's default changes later.
 */
#include "platform/Collation.h"

#include <QLocale>

namespace vellora::platform {

namespace {

QLocale collationLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

QCollator naturalCollator()
{
    QCollator collator(collationLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QCollator caselessCollator()
{
    QCollator collator(collationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace vellora::platform
