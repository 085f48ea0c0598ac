/*
 * Compares or prints variants by recursing through their array elements, with the kind taken into
 * account at each level.
 */
#include "testkit/Variants.h"

#include <QtCore/QStringList>

#include <cmath>

bool SameVariant(const Variant &a, const Variant &b)
{
    if (a.VarType() != b.VarType()) return false;
    if (a.IsArray()) {
        if (a.Count() != b.Count() || a.LowBound() != b.LowBound()) return false;
        for (int i = a.LowBound(); i <= a.HighBound(); ++i)
            if (!SameVariant(a[i], b[i])) return false;
        return true;
    }
    // The kinds are equal by now, so looking at a alone is enough here and in the branches below.
    if (a.IsEmpty() || a.IsNull()) return true;
    if (a.VarType() == varCurrency) return a.IntValue() == b.IntValue();
    if (a.IsFloat() || a.IsDate()) {
        const double x = a.DoubleValue(), y = b.DoubleValue();
        // NaN is unequal even to itself, hence the second test.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    // With equal kinds, == has nothing left to convert.
    return a == b;
}

QString VariantText(const Variant &v)
{
    if (v.IsNull()) return QStringLiteral("Null");
    if (v.IsEmpty()) return QStringLiteral("Empty");
    if (!v.IsArray()) return VarTypeAsText(v.VarType()) + u':' + v.ToString();
    QStringList parts;
    for (int i = v.LowBound(); i <= v.HighBound(); ++i) parts << VariantText(v[i]);
    return QString::number(v.LowBound()) + u'[' + parts.join(u',') + u']';
}
