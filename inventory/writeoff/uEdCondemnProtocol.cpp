/*
 * Edit cards of the open and the posted write-off protocol, laid out by screen declarations, with
 * the calculation rules of the open one. A changed quantity, unit cost or rate recomputes its
 * line, and a changed VAT group fetches the rate from the server, which recomputes the line in
 * turn. The header's totals are the work of DoRecalcDocument alone, which walks all lines and also
 * runs after a deletion. pblInCalcField is raised while a rule writes fields, and
 * pInTranseringBusPostGrouips keeps the transfer of groups from starting inside itself. Posting is
 * a server call followed by a refresh.
 */
#include "inventory/writeoff/uEdCondemnProtocol.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/forms/ScreenDecl.h"

#include <QtCore/QMap>

namespace {

// Tied to a scope so that the cursor is reset on each way out, early returns and exceptions
// included.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// Restores the screen's calculation flag when a rule ends, also on failure.
struct TCalcFlag {
    // Saves the value it finds instead of assuming false, so the guards nest. When
    // CalcTotalAmounts calls UpdateVATAmounts, the inner guard restores true, and the flag falls
    // only when the outer one ends.
    explicit TCalcFlag(bool &Flag) : flag(Flag), saved(Flag) { flag = true; }
    ~TCalcFlag() { flag = saved; }
    bool &flag;
    bool saved;
};

bool writing(TDataSet *DS)
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

// A row being inserted or already in edit is left in its state, so what has been entered in it
// stays pending.
void editIfNeeded(TDataSet *DS)
{
    if (!writing(DS)) DS->Edit();
}

// A field the dataset does not have counts as 0: a line without VATPercent gets a VAT of 0 instead
// of an exception.
double number(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

// A setting of 0 or less means two decimals, so amounts are never rounded to whole units through a
// setting that was not filled in.
int precision()
{
    return LocalData.PrecisionAmount > 0 ? LocalData.PrecisionAmount : 2;
}

// Never returns null. Without a connection it throws, so callers can use the result directly but
// must expect the exception.
TrdmCorvanClient *serverOf()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

// The labels of the header's totals in bold.
void boldTotals(TfBase *Screen)
{
    // Shared by both cards. A name without a field line, or with a label of another class, is
    // skipped without an error. The bold style is added to the label's style, so other style bits
    // stay.
    for (const char *name : {"TotalValue", "VATValue", "TotalVAT"})
        if (const TFieldLine *line = Screen->FieldLine(QString::fromLatin1(name)))
            if (auto *label = dynamic_cast<TLabel *>(line->Label))
                label->Font()->SetStyle(label->Font()->Style() | fsBold);
}

}   // namespace

// The field names matter beyond the layout: boldTotals looks the three totals up by them. The two
// posting handlers stand both in the "on" lines and in the SCREEN_HANDLER list, so renaming one
// means changing both places.
CORVAN_SCREEN(TfEdCondemnProtocol, R"~(
set self Caption="Протокол за брак"
object popPost: TPopupMenu
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=100 PopupMenu=popPost
object miPost: TMenuItem in popPost Action=acPostDocument
object miPostAndPrint: TMenuItem in popPost Action=acPostAndPrintDocument
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
dataset cdsMaster
tab pcMaster tsMainData "Протокол"
section "Документ"
field DocumentNo "DocumentNo" edit
field DocumentDate "DocumentDate" date
field PostingDate "PostingDate" date
field GenBusPostGroup_Id "GenBusPostGroup_Id" selector
field VATBusPostGroup_Id "VATBusPostGroup_Id" selector
section "Суми"
field TotalValue "TotalValue" number
field VATValue "VATValue" number
field TotalVAT "TotalVAT" number
field Comment "Comment" memo Width=320
)~",
              {SCREEN_HANDLER(TfEdCondemnProtocol, acPostDocumentExecute),
               SCREEN_HANDLER(TfEdCondemnProtocol, acPostAndPrintDocumentExecute)});

TfEdCondemnProtocol::~TfEdCondemnProtocol() = default;

void TfEdCondemnProtocol::AfterConstruction()
{
    TfBaseEditDocument::AfterConstruction();
    boldTotals(this);
}

void TfEdCondemnProtocol::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    // A field that the dataset lacks is passed over, so a narrower query does not stop the other
    // handlers from being bound.
    auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
        if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
    };
    try {
        // VATBusPostGroup_Id exists in both datasets with different handlers: on the header it is
        // copied to the lines, on a line it fetches the rate. A header change thus reaches the
        // rates by way of the lines.
        if (DS == cdsMaster) {
            bind("VATBusPostGroup_Id", TFieldNotifyEvent(this, &TfEdCondemnProtocol::VATBusPostGroup_IdOnChange));
            bind("GenBusPostGroup_Id", TFieldNotifyEvent(this, &TfEdCondemnProtocol::GenBusPostGroup_IdOnChange));
        } else if (DS == cdsDetail) {
            bind("Quantity", TFieldNotifyEvent(this, &TfEdCondemnProtocol::QuantityOnChange));
            bind("UnitCost", TFieldNotifyEvent(this, &TfEdCondemnProtocol::UnitCostOnChange));
            bind("TotalValue", TFieldNotifyEvent(this, &TfEdCondemnProtocol::TotalValueOnChange));
            bind("Item_Id", TFieldNotifyEvent(this, &TfEdCondemnProtocol::Item_IdOnChange));
            bind("VATPercent", TFieldNotifyEvent(this, &TfEdCondemnProtocol::VATPercentOnChange));
            bind("VATBusPostGroup_Id", TFieldNotifyEvent(this, &TfEdCondemnProtocol::VATBusPostGroup_IdOnChangeDetail));
            bind("VATProdPostGroup_Id",
                 TFieldNotifyEvent(this, &TfEdCondemnProtocol::VATProdPostGroup_IdOnChangeDetail));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.AttachDynamicEvents"));
    }
}

void TfEdCondemnProtocol::VATBusPostGroup_IdOnChange(TField *)
{
    // Without lines there is nothing to pass on; a line added later takes the header's groups in
    // cdsDetailAfterInsert.
    if (cdsDetail->Active() && !cdsDetail->IsEmpty()) TransferBusPostGroups();
}

void TfEdCondemnProtocol::GenBusPostGroup_IdOnChange(TField *)
{
    // The transfer copies both groups, so a change of either one writes the pair to the lines.
    if (cdsDetail->Active() && !cdsDetail->IsEmpty()) TransferBusPostGroups();
}

void TfEdCondemnProtocol::QuantityOnChange(TField *)
{
    CalcTotalAmounts();
}

void TfEdCondemnProtocol::UnitCostOnChange(TField *)
{
    CalcTotalAmounts();
}

void TfEdCondemnProtocol::TotalValueOnChange(TField *) {}

void TfEdCondemnProtocol::Item_IdOnChange(TField *)
{
    TransferBusPostGroups();
}

void TfEdCondemnProtocol::VATPercentOnChange(TField *)
{
    CalcTotalAmounts();
}

void TfEdCondemnProtocol::VATBusPostGroup_IdOnChangeDetail(TField *)
{
    TakeVATPercent();
}

void TfEdCondemnProtocol::VATProdPostGroup_IdOnChangeDetail(TField *)
{
    TakeVATPercent();
}

// Recomputes the current line from its quantity, unit cost and rate. 5 x 1.60 gives a value of
// 8.00, then at 20 % a VAT of 1.60 and a total of 9.60. Rounding comes after the multiplication,
// so 1 x 0.125 becomes 0.13.
void TfEdCondemnProtocol::CalcTotalAmounts()
{
    TCalcFlag flag(pblInCalcField);
    try {
        TField *total = cdsDetail->FindField(QStringLiteral("TotalValue"));
        if (!total) return;
        editIfNeeded(cdsDetail);
        total->SetAsFloat(
            RoundUp((long double)number(cdsDetail, "Quantity") * number(cdsDetail, "UnitCost"), precision()));
        // Has to follow the assignment above, because it reads TotalValue back from the line.
        UpdateVATAmounts();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.CalcTotalAmounts"));
    }
}

// Works from the line's stored, already rounded value, not from quantity times cost. The header's
// VAT does not come from these line amounts: DoRecalcDocument works it out again from the values
// per rate.
void TfEdCondemnProtocol::UpdateVATAmounts()
{
    TCalcFlag flag(pblInCalcField);
    try {
        TField *vat = cdsDetail->FindField(QStringLiteral("VATValue"));
        TField *gross = cdsDetail->FindField(QStringLiteral("TotalVAT"));
        const double value = number(cdsDetail, "TotalValue");
        // 0.25 at 50 % is 0.125 and becomes 0.13. The total below adds the two rounded amounts,
        // 0.38, so the line's three figures agree to the cent.
        const double v = RoundUp((long double)value * number(cdsDetail, "VATPercent") / 100, precision());
        editIfNeeded(cdsDetail);
        if (vat) vat->SetAsFloat(v);
        if (gross) gross->SetAsFloat(value + v);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.UpdateVATAmounts"));
    }
}

// The rate depends on the pair of the line's business and product VAT groups within the company,
// so both groups' handlers lead here. A failed lookup leaves the line's rate as it was.
void TfEdCondemnProtocol::TakeVATPercent()
{
    TCalcFlag flag(pblInCalcField);
    try {
        TField *bus = cdsDetail->FindField(QStringLiteral("VATBusPostGroup_Id"));
        TField *prod = cdsDetail->FindField(QStringLiteral("VATProdPostGroup_Id"));
        TField *rate = cdsDetail->FindField(QStringLiteral("VATPercent"));
        if (!bus || !prod || !rate) return;
        Variant rows;
        serverOf()->RequestValue(
            0, QStringLiteral("G_VATPostingSetup"), QStringLiteral("VATpercent"),
            FilterRows()
                .Where(QStringLiteral("G_VATPostingSetup.VATBus_PostingGroup"), QStringLiteral("="),
                       Variant(bus->AsString()))
                .And(QStringLiteral("G_VATPostingSetup.VATProd_PostingGroup"), QStringLiteral("="),
                     Variant(prod->AsString()))
                .And(QStringLiteral("G_VATPostingSetup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            rows, true);
        // Exactly one row of the company's setup: its rate; none or several leave the line's rate as it is.
        if (!VarIsArray(rows) || VarArrayHighBound(rows) != VarArrayLowBound(rows)) return;
        Variant value = rows[VarArrayLowBound(rows)];
        // The single row may itself be an array, so the first element is taken until a plain value
        // is left. An empty array ends the loop unopened and is turned away by the next check, as
        // is a null rate.
        while (VarIsArray(value) && VarArrayHighBound(value) >= VarArrayLowBound(value))
            value = Variant(value[VarArrayLowBound(value)]);
        if (VarIsArray(value) || value.IsNull()) return;
        editIfNeeded(cdsDetail);
        // Writing the rate fires VATPercentOnChange and so recomputes the line. A line of 8.00
        // moved to the ЕС group takes 0 % and a VAT of 0; back in ВЪТР it has 20 % and 1.60 again.
        rate->SetAsString(VarToStr(value));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.TakeVATPercent"));
    }
}

// Copies the header's two groups to every line, not just the current one. Writing a line's VAT
// group sets off TakeVATPercent, so a long protocol can cost one server request per line.
void TfEdCondemnProtocol::TransferBusPostGroups()
{
    // The walk moves the dataset's cursor, so a second walk started by an event from within it
    // would upset the first.
    if (pInTranseringBusPostGrouips) return;
    TCalcFlag flag(pblInCalcField);
    pInTranseringBusPostGrouips = true;
    try {
        // Both groups are read once before the walk. If the header lacks a field, its group is an
        // empty text, and that text is written to the lines.
        const QString gen = cdsMaster->FindField(QStringLiteral("GenBusPostGroup_Id"))
            ? cdsMaster->FieldByName(QStringLiteral("GenBusPostGroup_Id"))->AsString()
            : QString();
        const QString vat = cdsMaster->FindField(QStringLiteral("VATBusPostGroup_Id"))
            ? cdsMaster->FieldByName(QStringLiteral("VATBusPostGroup_Id"))->AsString()
            : QString();
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            editIfNeeded(cdsDetail);
            if (TField *f = cdsDetail->FindField(QStringLiteral("GenBusPostGroup_Id"))) f->SetAsString(gen);
            if (TField *f = cdsDetail->FindField(QStringLiteral("VATBusPostGroup_Id"))) f->SetAsString(vat);
            cdsDetail->Next();
        }
        // The walk ends on the last line, which is where a newly added line stands. It is opened
        // for editing again so that its entry can go on.
        editIfNeeded(cdsDetail);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.TransferBusPostGroups"));
    }
    // Placed after the catch, so an exception handled there does not leave later transfers
    // blocked.
    pInTranseringBusPostGrouips = false;
}

void TfEdCondemnProtocol::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    try {
        // The next line number: one above the highest of the protocol's lines (the lines' aggregate), else one
        // above their count, so that the new line is the last; the save numbers the lines again in their order.
        TField *no = DataSet->FindField(QStringLiteral("Line_No"));
        auto *c = dynamic_cast<TClientDataSet *>(DataSet);
        if (no && c) {
            if (TAggregate *agg = c->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
                // On a protocol without lines the aggregate has no value and the first line
                // becomes 1; with a highest number of 4 the new line becomes 5.
                const Variant highest = agg->Value();
                no->SetAsInteger(highest.IsNull() || highest.IsEmpty() ? 1 : highest.ToInt() + 1);
            } else {
                no->SetAsInteger(c->RecordCount() + 1);
            }
        }
        // Comes after the numbering because the transfer starts by moving to the first line, and
        // the number has to be written while the dataset still stands on the new one.
        TransferBusPostGroups();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.cdsDetailAfterInsert"));
    }
}

void TfEdCondemnProtocol::cdsDetailAfterDelete(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterDelete(DataSet);
    DoRecalcDocument();
}

// The lines renumbered in their order, the header's totals per VAT rate: each rate's VAT on its summed value.
bool TfEdCondemnProtocol::DoRecalcDocument()
{
    TWaitCursor wait;
    try {
        // A detail dataset that is not open counts as success, and the header keeps the totals it
        // has.
        if (!cdsDetail->Active()) return true;
        const int digits = precision();
        QMap<QString, QPair<double, double>> rates;   // rate as text -> (rate, summed value)
        TField *id = cdsDetail->FindField(QStringLiteral("ID"));
        // The line the user stands on is remembered by its ID, as its Line_No may change during
        // the walk.
        const Variant current = id ? id->Value() : Variant::Null();
        // Keeps the grid from following the cursor through all the lines.
        cdsDetail->DisableControls();
        cdsDetail->First();
        int position = 0;
        while (!cdsDetail->Eof()) {
            ++position;
            editIfNeeded(cdsDetail);
            // Numbers run from 1 in the dataset's order, and the field is written only where the
            // number differs.
            if (TField *no = cdsDetail->FindField(QStringLiteral("Line_No")); no && no->AsInteger() != position)
                no->SetAsInteger(position);
            const double rate = number(cdsDetail, "VATPercent");
            // Looking up a new rate creates a pair of zeros, so the sum can be added without a
            // test. The key is the number's short text form, so 20 and 20.00 fall into one group.
            auto &g = rates[QString::number(rate)];
            g.first = rate;
            g.second += number(cdsDetail, "TotalValue");
            // The line is stored before moving on, so none is left in edit by the walk.
            if (writing(cdsDetail)) cdsDetail->Post();
            cdsDetail->Next();
        }
        if (id && !current.IsNull()) cdsDetail->Locate(QStringLiteral("ID"), current, {});
        cdsDetail->EnableControls();
        double total = 0, vat = 0;
        // VAT is rounded once per rate and not once per line. Two lines of 0.25 at 50 % give 0.25
        // on their sum of 0.50, whereas the lines' own VAT would add up to 0.26. The demo's 8.00
        // and 11.80 at 20 % give 3.96 on 19.80.
        for (const auto &g : rates) {
            total += g.second;
            vat += RoundUp((long double)g.first * g.second / 100, digits);
        }
        editIfNeeded(cdsMaster);
        // The sums are rounded again because adding doubles can leave a remainder below the last
        // decimal.
        cdsMaster->FieldByName(QStringLiteral("TotalValue"))->SetAsFloat(RoundUp(total, digits));
        cdsMaster->FieldByName(QStringLiteral("VATValue"))->SetAsFloat(RoundUp(vat, digits));
        cdsMaster->FieldByName(QStringLiteral("TotalVAT"))->SetAsFloat(RoundUp(total + vat, digits));
        return true;
    } catch (const std::exception &e) {
        cdsDetail->EnableControls();
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCondemnProtocol.DoRecalcDocument"));
        MessageDlgEx(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                   QStringLiteral("Грешка при преизчисляване на документа: %s"))
                         .replace(QStringLiteral("%s"), QString::fromUtf8(e.what())),
                     mtError, MsgButtons({mbOK}), 0);
        // Tells the caller that the totals were not brought up to date; the user has already seen
        // the message.
        return false;
    }
}

void TfEdCondemnProtocol::acSaveExecute(TObject *Sender)
{
    // The number is drawn once, at the first save of a protocol without one; a failed draw leaves it empty.
    TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"));
    TField *series = cdsMaster->FindField(QStringLiteral("Series_Id"));
    // A number already present is never replaced, and blanks count as empty. A protocol without a
    // series goes straight to the save without a number.
    if (no && series && no->AsString().trimmed().isEmpty() && !series->AsString().trimmed().isEmpty()) {
        QString next;
        // Only a result of 0 means that next holds a number.
        if (serverOf()->GetNextSerieNo(series->AsString(), LocalData.BGId, next) == 0) {
            editIfNeeded(cdsMaster);
            no->SetAsString(next);
        }
    }
    // Runs after the draw, so the new number is stored by the same save.
    TfBaseEditDocument::acSaveExecute(Sender);
}

void TfEdCondemnProtocol::post()
{
    try {
        TWaitCursor wait;
        Variant out;
        // A result of 0 or more counts as posted, and only then is the card refreshed. A negative
        // result leaves it as it is, and an exception is reported to the user under the posting
        // command's name.
        if (serverOf()->PostCondemnProtocol(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), out) >= 0)
            acRefresh->Execute();
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("acPostDocumentExecute"));
    }
}

void TfEdCondemnProtocol::acPostDocumentExecute(TObject *Sender)
{
    // The base handler runs first, so an exception from it keeps the server call from being made.
    TfBaseEditDocument::acPostDocumentExecute(Sender);
    post();
}

void TfEdCondemnProtocol::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditDocument::acPostAndPrintDocumentExecute(Sender);
    // The same server call as for posting alone; the two commands differ only in the base handler
    // that runs before it.
    post();
}

// The posted protocol's card has no posting button or handlers, and its groups are plain edits
// instead of selectors. The totals keep the names used on the open card, which boldTotals relies
// on.
CORVAN_SCREEN(TfEdPostCondemnProtocol, R"~(
set self Caption="Осчетоводен протокол за брак"
dataset cdsMaster
tab pcMaster tsMainData "Протокол"
section "Документ"
field DocumentNo "DocumentNo" edit
field DocumentDate "DocumentDate" date
field PostingDate "PostingDate" date
field GenBusPostGroup_Id "GenBusPostGroup_Id" edit
field VATBusPostGroup_Id "VATBusPostGroup_Id" edit
field User_Id "Осчетоводил" edit
section "Суми"
field TotalValue "TotalValue" number
field VATValue "VATValue" number
field TotalVAT "TotalVAT" number
field Comment "Comment" memo Width=320
)~");

TfEdPostCondemnProtocol::~TfEdPostCondemnProtocol() = default;

void TfEdPostCondemnProtocol::AfterConstruction()
{
    TfBaseEditPostedDocument::AfterConstruction();
    boldTotals(this);
}
