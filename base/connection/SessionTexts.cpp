/*
 * Finds display texts in two ways: by a request to the server's S_Constants and S_Captions tables,
 * where a suffix chooses the caption column, or in the data module's own open tables. The server
 * lookups return an empty text when there is no row and let exceptions through, while the TDM
 * lookups log them. Constants have their line-break marks expanded; captions are returned as
 * stored.
 */
#include "base/connection/SessionTexts.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"

QString ExpandMessageLineBreaks(const QString &text)
{
    // The mark stands between two characters of quoting on each side, which are dropped with it.
    // In "Hello'+#13#10+'World" it is at 7, so five characters are copied, a line break is added
    // and reading goes on at 15 with "World".
    static const QString marker = QStringLiteral("#13#10");
    if (!text.contains(marker)) return text;
    QString out;
    int from = 0;
    for (;;) {
        const int p = text.indexOf(marker, from);
        if (p < 0) {
            out += text.mid(from);
            break;
        }
        // With the mark at 1 the length would be -1, which makes mid copy the whole rest of the
        // text; qMax turns that into nothing.
        out += text.mid(from, qMax(0, p - 2 - from));
        out += QStringLiteral("\r\n");
        // This may lie past the end when the mark closes the text. The next search then fails and
        // mid adds an empty text.
        from = p + marker.size() + 2;
    }
    return out;
}

QString ServerConstantText(TrdmCorvanClient &server, const QString &key, const QString &suffix)
{
    // The suffix becomes part of the column name: "_X" reads Caption_X, so it must match a column
    // of the table.
    Variant value;
    if (server.RequestValue(
            0, QStringLiteral("S_Constants"), QStringLiteral("Caption") + suffix,
            VarArrayOf({FilterRow(QStringLiteral("S_Constants.Id"), QStringLiteral("="), Variant(key))}), value,
            false) < 1)
        return QString();
    // Stored texts mark their line breaks as the message table's do.
    return value.IsNull() || value.IsEmpty() ? QString() : ExpandMessageLineBreaks(value.ToString());
}

QString ServerCaptionText(TrdmCorvanClient &server, const QString &className, const QString &componentName,
                          const QString &suffix)
{
    Variant value;
    // A component name can occur in several windows, so both the class and the name have to match.
    const Variant filter = VarArrayOf(
        {FilterRow(QStringLiteral("S_Captions.ClassName"), QStringLiteral("="), Variant(className),
                   QStringLiteral("AND")),
         FilterRow(QStringLiteral("S_Captions.ComponentName"), QStringLiteral("="), Variant(componentName))});
    if (server.RequestValue(0, QStringLiteral("S_Captions"), QStringLiteral("Caption") + suffix, filter, value, false) <
        1)
        return QString();
    return value.IsNull() || value.IsEmpty() ? QString() : value.ToString();
}

QString TDM::GetMessageText(const QString &ConstId, const QString &DefText)
{
    QString result;
    SessionLogged(QStringLiteral("TDM.GetMessageText"), [&] {
        TIncClientDataSet *ds = cdsConstants();
        if (!ds || !ds->Active()) return;
        // Exact, case-sensitive: keys that differ only by case are different keys.
        for (int row = 0; row < ds->DisplayRecordCount(); ++row) {
            if (VarToStr(ds->DisplayValue(row, ds->FieldByName(QStringLiteral("Id"))->Index())) == ConstId) {
                result = ExpandMessageLineBreaks(
                    VarToStr(ds->DisplayValue(row, ds->FieldByName(QStringLiteral("Caption"))->Index())));
                break;
            }
        }
    });
    // The default covers a closed table, an unknown key, a logged failure and also a stored text
    // that is empty.
    return result.isEmpty() ? DefText : result;
}

QString TDM::GetCaptionText(const QString &ClassName, const QString &ComponentName)
{
    QString result;
    SessionLogged(QStringLiteral("TDM.GetCaptionText"), [&] {
        TIncClientDataSet *ds = cdsCaptions();
        if (!ds || !ds->Active()) return;
        // The columns are looked up once before the loop, so a missing field fails even when the
        // table has no rows.
        const int cls = ds->FieldByName(QStringLiteral("ClassName"))->Index();
        const int comp = ds->FieldByName(QStringLiteral("ComponentName"))->Index();
        const int cap = ds->FieldByName(QStringLiteral("Caption"))->Index();
        for (int row = 0; row < ds->DisplayRecordCount(); ++row)
            if (VarToStr(ds->DisplayValue(row, cls)) == ClassName &&
                VarToStr(ds->DisplayValue(row, comp)) == ComponentName) {
                result = VarToStr(ds->DisplayValue(row, cap));
                break;
            }
    });
    // There is no default here: an empty result can mean a closed table, no match, a failure or an
    // empty caption.
    return result;
}
