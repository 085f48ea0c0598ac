/*
 * Gives the sale document screens their shared field handlers and commands, which work on the
 * screen's header dataset cdsMaster and line dataset cdsDetail. BindFields chains the handlers
 * onto the fields; where a screen supplies its own, that one replaces the shared one, and the
 * shared ones hand both datasets to the calculation procedures. The screen's flags pblInCalcField,
 * pblInFieldChange and pblInCopyData are the common state that keeps a change made by code from
 * starting further calculations. The remaining functions are called directly: they recalculate the
 * lines, ask the server for figures or open another form for the current document.
 */
#include "sales/documents/SaleScreenCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "sales/documents/uEdBaseSaleDocument.h"
#include "sales/documents/uSaleCallculations.h"

#include <cmath>

namespace SaleScreenCommands {

namespace {

// Field writes need one of these two states; a null dataset counts as not editing.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// A null dataset, a missing field and a null value all read as empty, so callers have one case to
// test.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString message(const char *key, const QString &fallback)
{
    return MessageTextOr(QString::fromLatin1(key), fallback);
}

// The library's own exception holds its text in Message(); for others what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The rows of a RequestValue answer of all rows: each row a list of its values (a one-column answer may come as
// bare values).
QList<QList<Variant>> rowsOf(const Variant &answer)
{
    // The lists count from 0 whatever the bounds of the arrays, and a bare value becomes a row of
    // one, so callers can take value(0) of each row.
    QList<QList<Variant>> out;
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        const Variant row = answer[i];
        QList<Variant> values;
        if (VarIsArray(row))
            for (int j = VarArrayLowBound(row); j <= VarArrayHighBound(row); ++j) values << row[j];
        else
            values << row;
        out << values;
    }
    return out;
}

// A plain function name (letters, digits, "_" and a schema's "."): only such a name goes into a statement.
bool plainName(const QString &name)
{
    // "dbo.fn_Sum" passes, while "fn_Sum(1)" fails at the bracket and "fn Sum" at the blank.
    if (name.isEmpty()) return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'.') return false;
    return true;
}

// Binds a field to a handler, the field's earlier handler (as it was before the first binding) running first.
void bind(TDataSet *DS, const char *name, const TFieldNotifyEvent &handler, QHash<TField *, TFieldNotifyEvent> &Before)
{
    TField *f = DS->FindField(QString::fromLatin1(name));
    // A field the dataset lacks, or an empty handler, leaves everything as it was, so documents
    // may differ in their fields and screens may supply only some handlers.
    if (!f || !handler) return;
    // Binding a field again wraps the handler remembered here and not the previous wrapper;
    // otherwise each new binding would run the calculation once more per change.
    if (!Before.contains(f)) Before.insert(f, f->OnChange);
    const TFieldNotifyEvent before = Before.value(f);
    f->OnChange = TFieldNotifyEvent([before, handler](TField *Sender) {
        if (before) before(Sender);
        handler(Sender);
    });
}

// The shared handlers of the line fields run on a line being edited, not while fields are filled by code or a
// document is copied in (its lines keep their figures).
bool lineChangeRuns(TfEdBaseSaleDocument *Screen, TField *Sender)
{
    // pblInCalcField is not tested here: the procedures receive it by reference and handle it
    // themselves.
    return Sender && editing(Sender->DataSet()) && !Screen->pblInFieldChange && !Screen->pblInCopyData;
}

// The same for the header's fields.
bool headerChangeRuns(TfEdBaseSaleDocument *Screen)
{
    // Unlike the line test, this asks only for an open header, not for one being edited.
    return Screen->cdsMaster && Screen->cdsMaster->Active() && !Screen->pblInFieldChange && !Screen->pblInCopyData;
}

}   // namespace

void AllowInvoiceDiscOnChange(TfEdBaseSaleDocument *Screen, TField *Sender)
{
    // Testing the flag before setting it matters: a change made by a calculation under way must
    // not start this one, which would clear the flag too early for the outer calculation.
    if (Screen->pblInCalcField || !lineChangeRuns(Screen, Sender)) return;
    Screen->pblInCalcField = true;
    try {
        TDataSet *line = Screen->cdsDetail;
        // Only switching the permission off recalculates; switching it on leaves the line's
        // figures as they are.
        if (TField *allow = line->FindField(QStringLiteral("AllowInvoiceDisc")); allow && allow->AsInteger() == 0) {
            // Written while the flag is up, so the handler bound to InvDiscAmount passes on a flag
            // that says a calculation is running.
            if (TField *disc = line->FindField(QStringLiteral("InvDiscAmount"))) disc->SetAsFloat(0);
            // The procedures take the flag as theirs: it is cleared for them and set again after.
            Screen->pblInCalcField = false;
            // Unit cost first, totals second, the same order SetCurrencyFactor keeps for each
            // line.
            UpdateSaleUnitCost(Screen->cdsMaster, line, Screen->pblInCalcField);
            CalcSaleTotalAmounts(Screen->cdsMaster, line, Screen->pblInCalcField);
        }
    } catch (...) {
        // A flag left up after an error would make this handler ignore all later changes.
        Screen->pblInCalcField = false;
        throw;
    }
    Screen->pblInCalcField = false;
}

void VATBusPostingGroupOnChange(TfEdBaseSaleDocument *Screen, TField *Sender)
{
    if (!lineChangeRuns(Screen, Sender) || !Screen->cdsDetail->Active() || Screen->cdsDetail->RecordCount() == 0)
        return;
    // The VAT business group runs the procedure of the VAT product group, and only where the lines
    // have that field.
    if (Screen->cdsDetail->FindField(QStringLiteral("VATProdPostGroup_Id")))
        SaleVATProdPostingGroupOnChange(Screen->cdsMaster, Screen->cdsDetail, Screen->pblInCalcField);
}

// Call it once for each dataset: DS decides whether header or line fields are bound, and a dataset
// that is neither is left alone. Before must be the same table on every call, since it remembers
// each field's first handler. The shared handlers keep a bare pointer to the screen, so the screen
// must outlive them.
void BindFields(TfEdBaseSaleDocument *Screen, TDataSet *DS, const TOwnHandlers &Own,
                QHash<TField *, TFieldNotifyEvent> &Before)
{
    if (!Screen || !DS) return;
    auto *s = Screen;
    try {
        if (DS == s->cdsMaster) {
            const TFieldNotifyEvent currency = Own.Currency ? Own.Currency : TFieldNotifyEvent([s](TField *) {
                if (headerChangeRuns(s)) SaleCurrencyOnChange(s->cdsMaster, s->cdsDetail, s->pblInCalcField);
            });
            const TFieldNotifyEvent priceBasis =
                Own.PriceIncludingVAT ? Own.PriceIncludingVAT : TFieldNotifyEvent([s](TField *) {
                    // This procedure receives pblInFieldChange itself, so headerChangeRuns is not
                    // asked first.
                    SalePriceIncudingVATOnChange(s->cdsMaster, s->cdsDetail, s->pblInCalcField, s->pblInFieldChange);
                });
            // Bound to both the payment term and the document date, since the due date depends on
            // the two. A header without DueDate skips it.
            const TFieldNotifyEvent payTerm = Own.PayTerm ? Own.PayTerm : TFieldNotifyEvent([s](TField *) {
                if (headerChangeRuns(s) && s->cdsMaster->FindField(QStringLiteral("DueDate")))
                    SalePayTermOnChange(s->cdsMaster);
            });
            const TFieldNotifyEvent subDocType = Own.SubDocType ? Own.SubDocType : TFieldNotifyEvent([s](TField *) {
                if (headerChangeRuns(s))
                    SaleSubDocTypeOnChange(s->cdsMaster, s->cdsDetail, s->pblInCalcField, true, true);
            });
            const TFieldNotifyEvent group = Own.BusinessGroup ? Own.BusinessGroup : TFieldNotifyEvent([s](TField *) {
                if (headerChangeRuns(s)) SaleBusinessGroupOnChange(s->cdsMaster, s->cdsDetail, s->pblInCalcField);
            });
            bind(DS, "Currency_Id", currency, Before);
            bind(DS, "PayTerm_Id", payTerm, Before);
            bind(DS, "DocumentDate", payTerm, Before);
            bind(DS, "Contragent_Id", Own.Contragent, Before);
            bind(DS, "DocSubType_Id", subDocType, Before);
            bind(DS, "PriceIncludingVAT", priceBasis, Before);
            bind(DS, "BusinessGroup_Id", group, Before);
            return;
        }
        if (DS != s->cdsDetail) return;
        // The forwarding handlers of the lines: each runs its procedure on the line being edited.
        auto forward = [s](void (*procedure)(TDataSet *, TDataSet *, bool &)) {
            // A plain function pointer is enough, as these procedures share one signature: header,
            // lines and the calculation flag by reference.
            return TFieldNotifyEvent([s, procedure](TField *Sender) {
                if (lineChangeRuns(s, Sender)) procedure(s->cdsMaster, s->cdsDetail, s->pblInCalcField);
            });
        };
        // These first five bindings and Unit_Cost_WithVAT have no shared fallback: where the
        // screen supplies no handler, the field stays unbound.
        bind(DS, "Quantity", Own.Quantity, Before);
        bind(DS, "Measure_Id", Own.Measure, Before);
        bind(DS, "Code", Own.Code, Before);
        // Unit price and line discount share one handler of the screen, so it must cope with
        // either field as Sender.
        bind(DS, "UnitPrice", Own.LineDiscount, Before);
        bind(DS, "LineDiscount", Own.LineDiscount, Before);
        bind(DS, "LineDiscountAmount",
             Own.LineDiscountAmount ? Own.LineDiscountAmount : forward(SaleLineDiscAmntOnChange), Before);
        bind(DS, "TotalPrice", forward(SaleTotalPriceOnChange), Before);
        bind(DS, "AllowInvoiceDisc", TFieldNotifyEvent([s](TField *Sender) { AllowInvoiceDiscOnChange(s, Sender); }),
             Before);
        bind(DS, "InvDiscAmount", forward(SaleInvDiscAmntOnChange), Before);
        bind(DS, "VATProdPostGroup_Id", forward(SaleVATProdPostingGroupOnChange), Before);
        bind(DS, "GenProdPostGroup_Id", forward(SaleGenProdPostingGroupOnChange), Before);
        bind(DS, "VATBusPostGroup_Id",
             TFieldNotifyEvent([s](TField *Sender) { VATBusPostingGroupOnChange(s, Sender); }), Before);
        bind(DS, "UnitCost_ACY", forward(SaleUnitCost_ACYOnChange), Before);
        bind(DS, "QtyPerUnitOfMeasure",
             Own.QtyPerUnitOfMeasure ? Own.QtyPerUnitOfMeasure : forward(SaleQtyPerUnitOfMeasureOnChange), Before);
        bind(DS, "Unit_Cost_WithVAT", Own.UnitCostWithVAT, Before);
    } catch (const std::exception &e) {
        // The error is logged and not passed on; fields bound before it keep their new handlers.
        TELException(errorText(e), QStringLiteral("%1.AttachDynamicEvents").arg(Screen->ClassName()));
    }
}

// Brings each group of lines to the TotalCost its description record asks for. The group's
// discounts are cleared, its TotalValue summed, the gap turned into one percentage for all its
// lines, and the remainder put on a single line. The sums rely on a change of LineDiscount
// recalculating TotalValue, so the line handlers must be in place before the call.
void CalcLinesDisc(TfEdBaseSaleDocument *Screen, int RestLineType)
{
    TDataSet *lines = Screen->cdsDetail;
    if (!DM || !DM->GetServerMethods() || !lines || !lines->Active() || lines->IsEmpty()) return;
    TField *group = lines->FindField(QStringLiteral("LinesDscr_id"));
    const QString doc = text(Screen->cdsMaster, "Id");
    // Without the group field or a document Id no line can be matched to a description, so the
    // lines stay untouched.
    if (!group || doc.isEmpty()) return;
    const QString proc = QStringLiteral("%1.CalcLinesDisc").arg(Screen->ClassName());
    Variant answer;
    try {
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("D_ServiceOrderLinesDescription.Comp_Id"), QStringLiteral("="),
                       LocalData.CompanyID)
                .And(QStringLiteral("D_ServiceOrderLinesDescription.Master_Id"), QStringLiteral("="), doc);
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_ServiceOrderLinesDescription"),
                                                 QStringLiteral("id,TotalCost"), filter, answer, true) <= 0)
            return;
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
        return;
    }
    const QList<QList<Variant>> groups = rowsOf(answer);
    if (groups.isEmpty()) return;
    ::Screen()->SetCursor(crHourGlass);
    // The walks below move the current record many times; with controls disabled the grid does not
    // follow.
    lines->DisableControls();
    const QString current = text(lines, "Id");
    // All or none: the lines as they were come back whole when a step fails.
    auto *cds = dynamic_cast<TClientDataSet *>(lines);
    // Only a client dataset can give its data as a whole; for another kind this stays Null and
    // nothing is put back.
    const Variant before = cds ? cds->Data() : Variant::Null();
    // The lines of a group, in line order.
    auto each = [&](const QString &id, const std::function<void()> &step) {
        // The step may edit and post the current line but must not move the dataset, or the walk
        // would skip or repeat lines.
        for (lines->First(); !lines->Eof(); lines->Next())
            if (group->AsString().trimmed() == id) step();
    };
    auto set = [&](const char *field, double value) {
        // Each write is posted at once, so a step can read the line's recalculated total right
        // after it.
        if (!editing(lines)) lines->Edit();
        lines->FieldByName(QString::fromLatin1(field))->SetAsFloat(value);
        lines->Post();
    };
    try {
        for (const QList<Variant> &g : groups) {
            const QString id = VarToStr(g.value(0)).trimmed();
            const double wanted = SafeFloatDef(g.value(1), 0);
            // Cleared first so that the sum is the undiscounted value; otherwise a second run
            // would add its percentage on top of the first one's.
            each(id, [&] { set("LineDiscount", 0); });
            double total = 0;
            each(id, [&] { total += number(lines, "TotalValue"); });
            // The total is the divisor below, so a group that sums to 0 is left with its discounts
            // cleared.
            if (total == 0) continue;
            // A total of 200 with 150 wanted gives (200 - 150) / 200 * 100 = 25. When more is
            // wanted than the lines sum to, the result is negative and raises them: 80 against 100
            // gives -25.
            const double percent = RoundUp((total - wanted) / total * 100.0, 4);
            if (percent == 0) continue;
            double after = 0;
            each(id, [&] {
                set("LineDiscount", number(lines, "LineDiscount") + percent);
                // Read after the post, so it includes the rounding of each line, which is where
                // the remainder comes from.
                after += number(lines, "TotalValue");
            });
            // The cents the percentage leaves go to the group's first line.
            if (std::fabs(after - wanted) < 0.0000001) continue;
            // If the lines now sum to 150.01 with 150 wanted, 0.01 is added to one line's discount
            // amount; at 149.99 the discount shrinks by 0.01. The tolerance above keeps
            // floating-point noise from counting as a remainder.
            bool first = true;
            each(id, [&] {
                // With RestLineType 0 the group's first line takes the remainder, otherwise its
                // first line of that Type; a group without such a line keeps the difference.
                if (!first || (RestLineType != 0 && int(number(lines, "Type")) != RestLineType)) return;
                first = false;
                set("LineDiscountAmount", number(lines, "LineDiscountAmount") + after - wanted);
            });
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
        try {
            // An open edit is cancelled before the whole data is replaced. A failing restore is
            // only logged, so the controls and the cursor still come back.
            if (editing(lines)) lines->Cancel();
            if (cds && !before.IsNull()) cds->SetData(before);
        } catch (const std::exception &x) {
            TELException(errorText(x), proc);
        }
    }
    try {
        // Both the walks and a restore lose the position, so the line that was current is found
        // again by its Id.
        if (!current.isEmpty()) lines->Locate(QStringLiteral("Id"), Variant(current), {});
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
    }
    lines->EnableControls();
    ::Screen()->SetCursor(crDefault);
}

void SetCurrencyFactor(TfEdBaseSaleDocument *Screen)
{
    TDataSet *master = Screen->cdsMaster, *lines = Screen->cdsDetail;
    TfChangeCurrencyRate *dialog = nullptr;
    try {
        const QString currency = text(master, "Currency_Id");
        double rate = number(master, "CurrencyFactor");
        // A factor already on the document wins; the rate for the document's date is fetched only
        // when it is 0 or null. Either is just the value the dialog proposes.
        if (rate == 0 && DM)
            rate = DM->GetCurrencyRate(currency, master->FieldByName(QStringLiteral("DocumentDate"))->AsDateTime(), 1);
        dialog = New<TfChangeCurrencyRate>(Screen);
        dialog->eCurrency->SetText(currency);
        dialog->eFixing->SetText(FloatToStr(rate));
        const bool ok = dialog->ShowModal() == mrOk;
        // Read before the dialog is freed. Clearing the pointer afterwards keeps the handler at
        // the end from freeing it a second time.
        const QString entered = dialog->eFixing->Text();
        dialog->Free();
        dialog = nullptr;
        if (!ok) return;
        bool isNumber = false;
        // A decimal comma is accepted: "1,5" becomes 1.5. With a thousands point, "1.000,5" turns
        // into "1.000.5", which is no number and is refused.
        const double factor = QString(entered).trimmed().replace(u',', u'.').toDouble(&isNumber);
        if (!isNumber || !(factor > 0) || !std::isfinite(factor)) {
            // Bad input is told and changes nothing on the document: a factor of 0 would divide every line.
            MessageDlgEx(
                message("err_WrongCurrencyRate", QStringLiteral("Курсът \"%s\" не е число, по-голямо от нула."))
                    .replace(QStringLiteral("%s"), entered.trimmed()),
                mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // The new factor must be on the header before the loop, because the line calculations take
        // the header as input. The header is left in edit; saving it is up to the screen.
        if (!editing(master)) master->Edit();
        master->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(factor);
        if (!lines || !lines->Active() || lines->IsEmpty()) return;
        const QString current = text(lines, "Id");
        for (lines->First(); !lines->Eof(); lines->Next()) {
            if (!editing(lines)) lines->Edit();
            UpdateSaleUnitCost(master, lines, Screen->pblInCalcField);
            CalcSaleTotalAmounts(master, lines, Screen->pblInCalcField);
            lines->Post();
        }
        lines->Locate(QStringLiteral("Id"), Variant(current), {});
    } catch (const std::exception &e) {
        if (dialog) dialog->Free();
        TELException(errorText(e), QStringLiteral("%1.acSetCurrencyFactorExecute").arg(Screen->ClassName()));
    }
}

// Result is written only when rows are found; with no server, no rows or an error the caller's
// value stays, so the caller should set it beforehand.
void GetPrintDocument(TDataSet *Master, Variant &Result)
{
    if (!DM || !DM->GetServerMethods()) return;
    try {
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 0)
                .And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="), text(Master, "DocSubType_Id"))
                .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        Variant rows;
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                                                 QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter,
                                                 rows, true) > 0 &&
            VarIsArray(rows) && rows.Count() > 0)
            Result = rows;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("SaleScreenCommands.GetPrintDocument"));
    }
}

double ContragentAdvancePayment(const QString &Contragent)
{
    if (!DM || !DM->GetServerMethods() || Contragent.trimmed().isEmpty()) return 0;
    try {
        // The function's name may come from the message texts, with a built-in one when none is
        // set. The finished call then stands where RequestValue otherwise takes a table name.
        QString name = message("proc_GetContragentAdvancePayment", QString()).trimmed();
        if (name.isEmpty()) name = QStringLiteral("fn_GetContragentAdvancePayment");
        // Caught below: the bad name is logged, 0 is returned and no statement is sent.
        if (!plainName(name)) throw Exception(QStringLiteral("\"%1\" is no name of a server function").arg(name));
        const QString call =
            QStringLiteral("%1(%2,%3,0)").arg(name, QuotedStr(LocalData.CompanyID), QuotedStr(Contragent.trimmed()));
        Variant rows;
        // Exactly one row is expected; any other count gives 0.
        if (DM->GetServerMethods()->RequestValue(
                0, call, QStringLiteral("COALESCE(ContragentAdvancePayment, 0.00) As ContragentAdvancePayment"),
                Variant::Null(), rows, true) != 1)
            return 0;
        const QList<QList<Variant>> r = rowsOf(rows);
        return r.size() == 1 ? SafeFloatDef(r[0].value(0), 0) : 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("SaleScreenCommands.ContragentAdvancePayment"));
        return 0;
    }
}

void ShowContragentAdvancePayment(TfEdBaseSaleDocument *Screen)
{
    if (!Screen->ibFloat || Screen->ibFloat->PanelCount() == 0) return;
    TInspectorPanel *customer = Screen->ibFloat->Panels(0);
    // The figure's place is fixed by position, the fifth item of the first panel, so reordering
    // the panel's items would put the sum under another caption.
    TInspectorItem *item = customer && customer->ItemCount() > 4 ? customer->Items(4) : nullptr;
    if (!item) return;
    item->SetTextValue(
        FormatFloat(QStringLiteral("0.00"), ContragentAdvancePayment(text(Screen->cdsMaster, "Contragent_Id"))));
}

void FillLedgerSubjectTypes(TCustomComboBox *Combo, TDataSet *Master)
{
    if (!Combo) return;
    // Emptied before the server is asked, so a failed request leaves an empty list and not an
    // outdated one.
    Combo->Items()->Clear();
    if (!DM || !DM->GetServerMethods()) return;
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_LedgerSubjectTypes"), QStringLiteral("Id"),
                                             Variant::Null(), rows, true) <= 0)
        return;
    for (const QList<Variant> &row : rowsOf(rows)) Combo->Items()->Add(VarToStr(row.value(0)));
    if (Combo->Items()->Count() == 0) return;
    const QString current = text(Master, "LedgerSubjectType");
    Combo->SetText(current);
    // A value missing from the list gives index -1, which selects no entry.
    Combo->SetItemIndex(Combo->Items()->IndexOf(current));
}

void OpenItemChargeAssignment(TfEdBaseSaleDocument *Screen, const QString &LineTable)
{
    TDataSet *master = Screen->cdsMaster, *lines = Screen->cdsDetail;
    // Hides the helper of the same name and reads from the lines only.
    auto number = [lines](const char *name) {
        TField *f = lines->FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    // Type 4 marks an item charge line, the only kind whose amount can be assigned.
    if (!lines->Active() || lines->IsEmpty() || int(number("Type")) != 4) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_SelectItemCharge"),
                                   QStringLiteral("Изберете ред от вид допълнителен разход за артикул.")),
                     mtInformation, MsgButtons({mbOK}), Screen->HelpContext());
        return;
    }
    const QString doc = master->FieldByName(QStringLiteral("Id"))->AsString();
    const QString line = lines->FieldByName(QStringLiteral("Id"))->AsString();
    // Limits the form to the shares of this one line; the document's other charge lines have
    // shares of their own.
    const Variant restrict =
        FilterRows()
            .Where(QStringLiteral("D_ItemChargeAssignment.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("D_ItemChargeAssignment.Document_ID"), QStringLiteral("="), doc)
            .And(QStringLiteral("D_ItemChargeAssignment.DocumentLine_Id"), QStringLiteral("="), line);
    // The order is part of the contract, so new values may only go at the end. UnitCost carries
    // the line's whole TotalValue_LCY, not a price per unit, and the corrected invoice at position
    // 10 is not given here.
    TDefaultValues defaults;
    defaults.append({QStringLiteral("TableName"), Variant(LineTable)});
    defaults.append({QStringLiteral("Document_Id"), Variant(doc)});
    defaults.append({QStringLiteral("AppliesToDoc_Id"), Variant(doc)});
    defaults.append({QStringLiteral("AppliesToDocType"), master->FieldByName(QStringLiteral("DocumentType"))->Value()});
    defaults.append({QStringLiteral("UnitCost"), Variant(number("TotalValue_LCY"))});
    defaults.append({QStringLiteral("Contragent_Id"), master->FieldByName(QStringLiteral("Contragent_Id"))->Value()});
    defaults.append({QStringLiteral("EntryType"), Variant(1)});
    defaults.append({QStringLiteral("ItemCharge_Id"), lines->FieldByName(QStringLiteral("Code"))->Value()});
    defaults.append({QStringLiteral("Quantity"), Variant(number("Quantity"))});
    defaults.append({QStringLiteral("DocumentLine_Id"), Variant(line)});
    RequestForm(10600, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr, defaults, Screen, Screen);
}

void AddPackage(TfEdBaseSaleDocument *Screen, int DocumentType)
{
    for (const TCDSOptions &used : Screen->pblUsedCDS) {
        TClientDataSet *ds = used.CDS;
        // The state catches a record still being edited, ChangeCount the changes posted locally
        // but not yet sent to the server. The package form receives only the document's Id, so it
        // could not know of either.
        if (ds && ds->Active() && (editing(ds) || ds->ChangeCount() > 0)) {
            MessageDlgEx(message("err_SaveBeforePostQuestion",
                                 QStringLiteral("Записът трябва да бъде съхранен. Желаете ли да продължите?")),
                         mtError, MsgButtons({mbOK}), Screen->HelpContext());
            return;
        }
    }
    const QString doc = text(Screen->cdsMaster, "Id");
    if (doc.isEmpty() || !DM || !DM->GetServerMethods()) return;
    Variant count;
    DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("N_ItemPackage"), QStringLiteral("COUNT(Id) as ID"),
        FilterRows().Where(QStringLiteral("N_ItemPackage.Comp_Id"), QStringLiteral("="), LocalData.CompanyID), count,
        false);
    const Variant value = VarIsArray(count) ? count[VarArrayLowBound(count)] : count;
    // A null count is treated like 0, so an unanswered request also ends with the message and the
    // form stays closed.
    if (value.IsNull() || SafeFloatDef(value, 0) <= 0) {
        MessageDlgEx(message("err_NoPackageDeclare", QStringLiteral("Няма въведени пакети от артикули за фирмата.")),
                     mtError, MsgButtons({mbOK}), Screen->HelpContext());
        return;
    }
    TDefaultValues defaults;
    defaults.append({QStringLiteral("Id"), Variant(doc)});
    defaults.append({QStringLiteral("DocumentType"), Variant(DocumentType)});
    RequestForm(4450, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, Screen,
                Screen);
}

void AddSidePanels(TInspectorBar *Bar, std::span<const TPanelItem> Customer, std::span<const TPanelItem> Item)
{
    const auto fill = [](TInspectorPanel *panel, std::span<const TPanelItem> items) {
        for (const TPanelItem &i : items) {
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.caption), i.figure ? ptFloat : ptText);
            item->SetTag(i.tag);
            item->SetReadOnly(i.link);
        }
    };
    // The customer panel goes first: on an empty bar it becomes Panels(0), where
    // ShowContragentAdvancePayment looks when this bar is the screen's ibFloat. The fifth entry of
    // Customer must then be the advance payment.
    fill(Bar->AddPanel(QStringLiteral("Клиенти")), Customer);
    fill(Bar->AddPanel(QStringLiteral("Артикул")), Item);
}

}   // namespace SaleScreenCommands
