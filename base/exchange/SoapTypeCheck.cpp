/*
 * Checks a value from a service's reply against the type the service declares and brings it into a
 * uniform shape. CheckSoapValue handles simple types through text patterns and goes down into
 * records and arrays by calling itself, extending the path in Where so that an error names the
 * exact place. The first mismatch ends the check.
 */
#include "base/exchange/SoapTypeCheck.h"

#include "base/services/SoapService.h"

#include <QtCore/QRegularExpression>

namespace {

QString wrong(const QString &where, const QString &type)
{
    return QStringLiteral("Стойността на „%1“ в отговора на услугата не е от вида %2").arg(where, type);
}

// An empty type counts as simple and is treated like a string. Each name listed here needs its own
// branch in scalarOk, which turns down types it does not know.
bool isScalar(const QString &type)
{
    static const QStringList names = {
        QStringLiteral("string"),   QStringLiteral("int"),          QStringLiteral("long"),
        QStringLiteral("boolean"),  QStringLiteral("decimal"),      QStringLiteral("date"),
        QStringLiteral("dateTime"), QStringLiteral("unsignedByte"), QStringLiteral("base64Binary")};
    return type.isEmpty() || names.contains(type);
}

bool scalarOk(const QString &type, const QString &text)
{
    if (type.isEmpty() || type == QLatin1String("string")) return true;
    const QString t = text.trimmed();
    if (type == QLatin1String("int") || type == QLatin1String("long") || type == QLatin1String("unsignedByte")) {
        // The pattern limits the form, and toLongLong then refuses what does not fit 64 bits, such
        // as twenty nines. The narrower ranges follow: 256 fails as unsignedByte, 2147483648 as
        // int.
        static const QRegularExpression re(QStringLiteral("^[+-]?\\d{1,20}$"));
        if (!re.match(t).hasMatch()) return false;
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) return false;
        if (type == QLatin1String("int")) return n >= INT32_MIN && n <= INT32_MAX;
        if (type == QLatin1String("unsignedByte")) return n >= 0 && n <= 255;
        return true;
    }
    if (type == QLatin1String("boolean"))
        return t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") ||
            t == QLatin1String("0");
    if (type == QLatin1String("decimal")) return IsXsDecimal(t);
    if (type == QLatin1String("date")) {
        // Tests the shape only: four-digit year, two-digit month and day, optional zone.
        static const QRegularExpression re(QStringLiteral("^-?\\d{4}-\\d{2}-\\d{2}([+-]\\d{2}:\\d{2}|Z)?$"));
        return re.match(t).hasMatch();
    }
    if (type == QLatin1String("dateTime")) {
        static const QRegularExpression re(
            QStringLiteral("^-?\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([+-]\\d{2}:\\d{2}|Z)?$"));
        return re.match(t).hasMatch();
    }
    if (type == QLatin1String("base64Binary")) {
        // White space is allowed because long Base64 text is often wrapped; an empty text passes
        // too.
        static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9+/=\\s]*$"));
        return re.match(t).hasMatch();
    }
    return false;
}

}   // namespace

bool IsXsDecimal(const QString &Text)
{
    // Accepts 5, 5. and .5 but neither a lone point nor 1e3. Spaces are not trimmed here; scalarOk
    // does that before calling.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(Text).hasMatch();
}

// Returns an empty text when the value fits, otherwise the error message. Value is rewritten only
// on success, so after an error it is still what the caller passed in.
QString CheckSoapValue(const TSoapService &Service, const QString &Type, QVariant &Value, const QString &Where,
                       bool Nillable)
{
    if (!Value.isValid() || Value.isNull()) return Nillable ? QString() : wrong(Where, Type);
    if (isScalar(Type)) {
        if (Value.typeId() != QMetaType::QString) return wrong(Where, Type.isEmpty() ? QStringLiteral("string") : Type);
        return scalarOk(Type, Value.toString()) ? QString() : wrong(Where, Type);
    }
    const TSoapType *t = Service.Type(Type);
    if (!t) return QStringLiteral("Непознат вид „%1“ на „%2“").arg(Type, Where);
    // An element with neither children nor text is an empty record or array.
    if (Value.typeId() == QMetaType::QString) {
        if (!Value.toString().trimmed().isEmpty()) return wrong(Where, Type);
        // A type without fields is an array, one with fields a record; the same test picks the
        // branch further down.
        Value = t->Fields.isEmpty() ? QVariant(QVariantList()) : QVariant(QVariantMap());
        return QString();
    }
    if (Value.typeId() != QMetaType::QVariantMap) return wrong(Where, Type);
    QVariantMap m = Value.toMap();
    if (!t->Fields.isEmpty()) {
        QVariantMap checked;
        for (const TSoapField &f : t->Fields) {
            // A field missing from the reply is skipped and not reported, and elements the type
            // does not declare are left out of checked. Callers must therefore expect absent keys.
            if (!m.contains(f.Name)) continue;
            QVariant v = m.value(f.Name);
            // Several elements of one name arrive as a list, which a record field may not be; an
            // array type holds its repeated items one level deeper.
            if (v.typeId() == QMetaType::QVariantList) return wrong(Where + u'.' + f.Name, f.Type);   // repeated
            // Strings and untyped fields may be empty even when not declared nillable, because an
            // empty element can arrive as a null value.
            const QString e = CheckSoapValue(Service, f.Type, v, Where + u'.' + f.Name,
                                             f.Nillable || f.Type.isEmpty() || f.Type == QLatin1String("string"));
            if (!e.isEmpty()) return e;
            checked.insert(f.Name, v);
        }
        Value = checked;
        return QString();
    }
    // An array: its items by the item name, one or many; other elements are ignored.
    QVariantList items;
    const QVariant raw = m.value(t->ItemName);
    // A single item arrives as a plain value and several as a list; both become a list, and no
    // item at all an empty one.
    const QVariantList given = !raw.isValid()     ? QVariantList()
        : raw.typeId() == QMetaType::QVariantList ? raw.toList()
                                                  : QVariantList{raw};
    for (int i = 0; i < given.size(); ++i) {
        QVariant v = given.at(i);
        // Works on the copy v, which the nested call may rewrite, and appends that result.
        // Positions count from 1, so the first bad item reads Where[1]; null items are accepted.
        const QString e = CheckSoapValue(Service, t->ItemType, v, QStringLiteral("%1[%2]").arg(Where).arg(i + 1), true);
        if (!e.isEmpty()) return e;
        items.append(v);
    }
    Value = items;
    return QString();
}
