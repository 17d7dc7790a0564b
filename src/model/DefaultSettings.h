#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vellora::model {

// One key of a settings area with its built-in default value.
struct DefaultEntry
{
    QString key;
    QVariant value;
};

// The built-in defaults of an area, in their fixed order (a QVariantMap keeps no order,
// and the order decides nothing else but is what panels and files list).
using DefaultTable = QList<DefaultEntry>;

namespace defaults {

inline constexpr int fileNamingSlotCount = 9;

DefaultTable document();
DefaultTable pictures();
DefaultTable captions();
DefaultTable preferences();
DefaultTable output();
DefaultTable pageInfo();
// One name-component slot of the "File Naming" area.
DefaultTable fileNamingSlot();
// The nine slots "0" to "8" of the "File Naming" area.
QVariantMap fileNaming();

// The caption template a new document starts with.
QVariantList formattedCaption();

QVariantMap toMap(const DefaultTable &table);
QStringList keysOf(const DefaultTable &table);

} // namespace defaults
} // namespace vellora::model
