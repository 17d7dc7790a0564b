/*
 * Walks two variants side by side and describes the first difference in kind, keys, length or
 * value. variantsIdentical starts the walk at the path "value" and turns an empty description into
 * success, any other into a failure that carries it. Maps and lists recurse, each level extending
 * the path, as in "value/margins[2]".
 */
#include "support/VariantCompare.h"

#include <QDebug>
#include <QVariantList>
#include <QVariantMap>

namespace vellora::testing {

namespace {

QString describe(const QVariant &value)
{
    QString text;
    // The temporary QDebug ends with this statement, which leaves `text` complete before it is
    // returned.
    QDebug(&text) << value;
    return text;
}

// Empty when identical, else a description of the first difference.
QString difference(const QVariant &actual, const QVariant &expected, const QString &path)
{
    // Comes first because the branches below look only at the kind of `actual` and take `expected`
    // to be the same.
    if (actual.typeId() != expected.typeId())
        return QStringLiteral("%1: kind %2, expected %3 (%4 vs %5)")
            .arg(path, QString::fromLatin1(actual.typeName()), QString::fromLatin1(expected.typeName()),
                 describe(actual), describe(expected));
    if (actual.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // QVariantMap keeps its keys sorted, so insertion order does not matter here, and once the
        // lists agree the lookups below cannot miss a key.
        if (a.keys() != e.keys())
            return QStringLiteral("%1: keys %2, expected %3")
                .arg(path, a.keys().join(QLatin1Char(',')), e.keys().join(QLatin1Char(',')));
        for (auto it = e.constBegin(); it != e.constEnd(); ++it) {
            const QString d = difference(a.value(it.key()), it.value(), path + QLatin1Char('/') + it.key());
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (actual.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        // Equal sizes are needed before the loop, which indexes both lists by the length of
        // `expected`.
        if (a.size() != e.size())
            return QStringLiteral("%1: %2 elements, expected %3").arg(path).arg(a.size()).arg(e.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QString d = difference(a[i], e[i], path + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (actual != expected)
        return QStringLiteral("%1: %2, expected %3").arg(path, describe(actual), describe(expected));
    return {};
}

} // namespace

::testing::AssertionResult variantsIdentical(const QVariant &actual, const QVariant &expected)
{
    const QString d = difference(actual, expected, QStringLiteral("value"));
    if (d.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << d.toStdString();
}

} // namespace vellora::testing
