/*
 * Fetches the rule editors' texts through messageText with built-in UTF-8 defaults, and takes
 * apart rows held as variant arrays, counting elements from 0 whatever an array's low bound is.
 * OptionIsLookup reads its row through OptionRowItem, so a row too short for element 16 counts as
 * having no selector.
 */
#include "base/formbases/OptionRules.h"

#include "base/forms/BaseHelpers.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/ui/Dialogs.h"

QString OptionText(const char *key, const char *def)
{
    return base_helpers::messageText(key, QString::fromUtf8(def));
}
QString OptionLikeText()
{
    return OptionText("c_Like", "Съдържа");
}
QString OptionYesText()
{
    return OptionText("c_Yes", "Да");
}
QString OptionNoText()
{
    return OptionText("c_No", "Не");
}

QString OptionRowItem(const Variant &row, int i)
{
    if (!VarIsArray(row) || i > VarArrayHighBound(row) - VarArrayLowBound(row)) return QString();
    return VarToStr(row[VarArrayLowBound(row) + i]);
}

QList<Variant> OptionAnswerRows(const Variant &v)
{
    QList<Variant> rows;
    if (!VarIsArray(v) || v.Count() == 0) return rows;
    // The first element alone decides: {"A", 5} is one row and comes back whole, {{"A", 5}, {"B",
    // 6}} gives two.
    if (!VarIsArray(v[v.LowBound()])) {
        rows.append(v);
        return rows;
    }
    for (int i = v.LowBound(); i <= v.HighBound(); ++i) rows.append(v[i]);
    return rows;
}

bool OptionIsLookup(const Variant &descr)
{
    const QString kind = OptionRowItem(descr, 2).trimmed();
    return kind == QLatin1String("2") || (kind == QLatin1String("8") && !OptionRowItem(descr, 16).trimmed().isEmpty());
}

bool OptionIsDateKind(const QString &kind)
{
    return kind == QLatin1String("7") || kind == QLatin1String("9");
}

void OptionNoRegisteredForm()
{
    MessageDlgEx(OptionText("err_NoRegisteredForm", "Формата не е регистрирана в базата данни"), mtError,
                 MsgButtons({mbOK}), 0);
}
