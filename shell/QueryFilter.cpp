/*
 * Reads filter texts into rows of field, operator, value and connector, and opens a list of
 * start-up screens shortly after the main form is shown. FormShown starts a timer whose single
 * tick leads to OpenFormsToStart; this takes its rows from ReadFormsToStart or the server and
 * requests a screen for each usable one, with the filter read by ReturnQueryFilter. Company, group
 * and user are taken from LocalData at the time of the call, so it must be filled before then.
 */
#include "shell/QueryFilter.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Timer.h"
#include "base/utils/ErrLogUtils.h"

namespace {

const QString kProc = QStringLiteral("TfMain.ReturnQueryFilter");

// A term's field, operator and value; raises when the term has fewer than three items.
TVariantArray termRow(const QString &term, const QString &baseTable, const QString &connector)
{
    const QStringList items = term.split(QLatin1Char(','));
    if (items.size() < 3)
        throw Exception(
            QStringLiteral("Условието „%1“ на филтъра няма поле, оператор и стойност, разделени със запетаи")
                .arg(term));
    // With base table T, field A becomes T.A; without a table it stays A.
    const QString field = baseTable.isEmpty() ? items[0] : baseTable + QLatin1Char('.') + items[0];
    return TVariantArray{Variant(field), Variant(items[1]), Variant(ConvertFilterValue(items[2])), Variant(connector)};
}

}   // namespace

// A marker found anywhere replaces the whole value, not just its own part, and the first match in
// the order company, group, user wins. A blank company becomes 001; the group and user are
// returned even when empty.
QString ConvertFilterValue(const QString &Str)
{
    if (Str.contains(QLatin1String("<#(CURRENTCOMPANY")))
        return Trim(LocalData.CompanyID).isEmpty() ? QStringLiteral("001") : LocalData.CompanyID;
    if (Str.contains(QLatin1String("<#(CURRENTBGROUP"))) return LocalData.BGId;
    if (Str.contains(QLatin1String("<#(CURRENTUSER"))) return LocalData.UserId;
    return Str;
}

// Cuts the text at & and | from left to right. Each row carries the connector that follows its
// term, the last one an empty connector: with base table T, "A,=,1,&B,=,2" gives T.A, =, 1, AND
// and T.B, =, 2.
Variant ReturnQueryFilter(const QString &StrFilter, const QString &lcBaseTable)
{
    // Fewer than two commas cannot hold a term, so such a text means no filter and is not reported
    // as an error.
    if (StrFilter.split(QLatin1Char(',')).size() < 3) return Variant::Null();
    TVariantArray rows;
    QString rest = StrFilter;
    try {
        for (;;) {
            const qsizetype amp = rest.indexOf(QLatin1Char('&'));
            const qsizetype bar = rest.indexOf(QLatin1Char('|'));
            if (amp < 0 && bar < 0) break;
            // The nearer separator ends the term. Since rest shrinks, the error message adds the
            // length already cut off: in "A,=,1,&B,=,2&" the second & is at index 5 of rest and is
            // reported as position 13, counted from 1.
            const qsizetype p = amp < 0 ? bar : bar < 0 ? amp : qMin(amp, bar);   // from 0
            // A term ends with a comma just before its separator ("A,=,1,&").
            if (p == 0 || rest.at(p - 1) != QLatin1Char(','))
                throw Exception(QStringLiteral("Преди „%1“ на позиция %2 липсва запетая след стойността")
                                    .arg(rest.at(p))
                                    .arg(StrFilter.size() - rest.size() + p + 1));
            const QString term = rest.left(p - 1);
            const QString connector = rest.at(p) == QLatin1Char('&') ? QStringLiteral("AND") : QStringLiteral("OR");
            rest.remove(0, p + 1);
            rows.append(Variant(termRow(term, lcBaseTable, connector)));
        }
        // The last term has no separator after it and needs no closing comma. A text ending in a
        // separator leaves an empty term here, which raises.
        rows.append(Variant(termRow(rest, lcBaseTable, QString())));
    } catch (const std::exception &e) {
        TELException(QStringLiteral("Филтърът „%1“ не може да се прочете: %2").arg(StrFilter, ErrorMessageOf(e)) +
                         QStringLiteral("\r\nUser: ") + LocalData.UserId,
                     kProc);
    }
    return rows.isEmpty() ? Variant::Null() : Variant(rows);
}

// ---- start-up screens --------------------------------------------------------------------------------------

TStartScreens::TStartScreens(TComponent *AOwner) : TComponent(AOwner)
{
    SetName(QStringLiteral("StartScreens"));
    tmrShowActivities = new TTimer(this);
    tmrShowActivities->SetEnabled(false);
    tmrShowActivities->SetName(QStringLiteral("tmrShowActivities"));
    tmrShowActivities->OnTimer = TNotifyEvent(this, &TStartScreens::tmrShowActivitiesTimer);
}

void TStartScreens::FormShown()
{
    // Switching the timer off and on again restarts the full 200 ms, so showing the form twice in
    // quick succession still gives one tick.
    tmrShowActivities->SetEnabled(false);
    tmrShowActivities->SetInterval(200);
    tmrShowActivities->SetEnabled(true);
}

void TStartScreens::tmrShowActivitiesTimer(TObject *)
{
    // Switched off before anything opens, which makes the timer fire once; a modal screen could
    // otherwise let it tick again while it is open.
    tmrShowActivities->SetEnabled(false);
    if (LocalData.FormsToStart == 1) OpenFormsToStart();
}

QList<TFormToStart> TStartScreens::ServerFormsToStart()
{
    QList<TFormToStart> rows;
    if (!DM) return rows;
    const QString table = QStringLiteral("fn_GetFormsToStart(") + QuotedStr(LocalData.CompanyID) + QLatin1Char(',') +
        QuotedStr(LocalData.BGId) + QLatin1Char(',') + QuotedStr(LocalData.UserId) + QLatin1Char(')');
    Variant result;
    DM->GetServerMethods()->RequestValue(0, table, QStringLiteral("Form_id,Filter,ShowModal,BaseTable"),
                                         Variant::Null(), result, true);
    if (!result.IsArray()) return rows;
    // An answer that is not an array yields no rows. The indexes follow the order of the requested
    // columns, and shorter rows are skipped. Form_id and ShowModal stay variants so that
    // OpenFormsToStart can tell null from a value.
    for (const Variant &row : result.Elements()) {
        if (!row.IsArray() || row.Count() < 4) continue;
        rows.append(TFormToStart{row.Elements()[0], VarToStr(row.Elements()[1]), row.Elements()[2],
                                 VarToStr(row.Elements()[3])});
    }
    return rows;
}

int TStartScreens::OpenFormsToStart()
{
    // A direct call cancels a pending tick, which would open the same screens a second time.
    tmrShowActivities->SetEnabled(false);
    const QList<TFormToStart> rows = ReadFormsToStart ? ReadFormsToStart() : ServerFormsToStart();
    int opened = 0;
    for (const TFormToStart &row : rows) {
        const bool modal =
            !row.ShowModal.IsNull() && !row.ShowModal.IsEmpty() && VarToStr(row.ShowModal) == QLatin1String("1");
        TShowOption options = modal ? TShowOption{so_Normal, so_CloseOnEmptyCDS, so_StartForm, so_LockMainPanel}
                                    : TShowOption{so_Normal, so_CloseOnEmptyCDS, so_StartForm};
        // A null, empty or -1 form id marks a row without a screen; it is not included in the
        // returned count.
        if (row.FormId.IsNull() || row.FormId.IsEmpty() || VarToStr(row.FormId) == QLatin1String("-1")) continue;
        // The filter is read for rows whose ShowModal has a value, 0 included; with a null or
        // empty one the screen is requested without a restriction.
        const bool hasShowModal = !row.ShowModal.IsNull() && !row.ShowModal.IsEmpty();
        const Variant restrict = hasShowModal ? ReturnQueryFilter(row.Filter, row.BaseTable) : Variant::Null();
        RequestForm(row.FormId.ToInt(), options, Variant::Null(), restrict, Variant::Null(), nullptr, {}, nullptr,
                    nullptr);
        ++opened;
    }
    return opened;
}
