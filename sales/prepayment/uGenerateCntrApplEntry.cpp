/*
 * Lets the user mark open entries and sends them to the server to be applied against one given
 * entry. The opener's default values supply that entry and the amount shown. Each change of a mark
 * adjusts the running sum in edSelectAmount, while the request itself is built from the marks and
 * not from that sum. Posting asks, stores a pending mark, has GetApplCntrID fill prvRecords, calls
 * ApplyCntrEntries and closes only on success.
 */
#include "sales/prepayment/uGenerateCntrApplEntry.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The menu item and the button share acPostDocument, so its caption and handler serve both. Both
// amount boxes are read-only: their text is set by FormShow and MarkedOnChange.
CORVAN_DIALOG(TfGenerateCntrApplEntry,
              "the entries to apply a contragent entry against, opened by FormID 1180 from the contragent entries "
              "(380) with the entry and its open amount as default values",
              R"~(
set self Caption="Записи за свързване"
set lAmount Caption="Сума за разпредел..."
set lTotalRemaining Caption="Сбор остат. сума по док..." Hint="Сбор остатъчна сума по документи" ShowHint=true
set lTotalSelected Visible=false
set edtTotalSelectedRemaining Visible=false
set edAmount ReadOnly=true
object Label3: TLabel in TabSheet1 Left=272 Top=46 Width=120 Height=15 Caption="Сума за свързване" \
    Hint="Сума за свързване " ShowHint=true
object edSelectAmount: TEdit in TabSheet1 Left=396 Top=42 Width=100 Height=23 ReadOnly=true Text="0.00"
set acPostDocument Caption="Осчетоводи връзки" Visible=true Enabled=true
object miSep: TMenuItem in pupMarks Caption="-"
object miPostApplication: TMenuItem in pupMarks Action=acPostDocument
object btnPostApplication: TAdvGlowButton in pMainHolder Action=acPostDocument Align=alLeft Width=140
on acPostDocument.OnExecute acPostDocumentExecute
)~",
              {SCREEN_HANDLER(TfGenerateCntrApplEntry, FormCreate), SCREEN_HANDLER(TfGenerateCntrApplEntry, FormShow),
               SCREEN_HANDLER(TfGenerateCntrApplEntry, acPostDocumentExecute)});

namespace {

// A null dataset, a missing field and a null value all count as 0, so such a row is neither marked
// nor adds to the sum.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

}   // namespace

TfGenerateCntrApplEntry::~TfGenerateCntrApplEntry() = default;

void TfGenerateCntrApplEntry::FormCreate(TObject *Sender)
{
    TfEdGeneratePayments::FormCreate(Sender);
    // The amounts are in the local currency only.
    lPayType->SetVisible(false);
    cbxPayType->SetVisible(false);
}

void TfGenerateCntrApplEntry::FormShow(TObject *Sender)
{
    // The controls are hidden after the base's FormShow, so that anything it made visible is
    // hidden again.
    TfEdGeneratePayments::FormShow(Sender);
    // No penalties here.
    for (TControl *c : std::initializer_list<TControl *>{lPenaltyDate, dtpPenalty, btnCalculatePenalty, lPenaltySum,
                                                         edPenaltySum, btnGenPenalty})
        c->SetVisible(false);
    // The actions are hidden as well as the buttons, as an action can also be reached from other
    // controls linked to it.
    acCalculatePenalty->SetVisible(false);
    acGenPenalty->SetVisible(false);
    lTotalSelected->SetVisible(false);
    edtTotalSelectedRemaining->SetVisible(false);
    // The amount to distribute: the opener's second default value.
    const Variant remain = pblDefaultValues.size() > 1 ? pblDefaultValues[1].Value : Variant::Null();
    // A missing second default value is treated like a Null one; text that is no number falls back
    // to 0.
    edAmount->SetText(remain.IsNull() || remain.IsEmpty()
                          ? QStringLiteral("0.00")
                          : FormatFloat(QStringLiteral("0.00"), SafeFloatDef(remain, 0)));
    // The running sum starts from zero at each show, since MarkedOnChange adds to whatever the box
    // holds.
    edSelectAmount->SetText(QStringLiteral("0.00"));
}

void TfGenerateCntrApplEntry::AttachDynamicEvents(TDataSet *DS)
{
    TfEdGeneratePayments::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    // Only the Marked field of cdsMaster drives the sum; other datasets get just the base's
    // handlers.
    if (TField *f = DS->FindField(QStringLiteral("Marked")))
        f->OnChange = TFieldNotifyEvent(this, &TfGenerateCntrApplEntry::MarkedOnChange);
}

// The text box itself holds the running total. From 100, marking an entry with 25.5 open gives
// 125.5, and clearing the mark brings back 100. This relies on the event coming once for each
// change of a mark.
void TfGenerateCntrApplEntry::MarkedOnChange(TField *Sender)
{
    bool ok = false;
    double sum = edSelectAmount->Text().trimmed().toDouble(&ok);
    // Text that cannot be read as a number restarts the sum from 0.
    if (!ok) sum = 0;
    const double open = number(Sender->DataSet(), "Remaining");
    // Null and 0 mean not marked; any positive value means marked, the same test GetApplCntrID
    // uses.
    if (!Sender->IsNull() && Sender->AsInteger() > 0)
        sum += open;
    else
        sum -= open;
    edSelectAmount->SetText(FormatFloat(QStringLiteral("0.00"), sum));
}

// Builds the request by position. For entry 7 with entries 12 and 15 marked it is [7, 12, 15,
// empty]. With nothing marked only the first and the empty last element remain.
Variant TfGenerateCntrApplEntry::GetApplCntrID()
{
    Screen()->SetCursor(crHourGlass);
    cdsMaster->DisableControls();
    TVariantArray records;
    // The first place is filled even without default values, then with Null, so the marked ids
    // always start at the second.
    records << (pblDefaultValues.isEmpty() ? Variant::Null() : pblDefaultValues[0].Value);
    try {
        // The walk moves the cursor, so the user's row is remembered and restored; disabled
        // controls keep the grid from scrolling along.
        const TBookmark at = cdsMaster->GetBookmark();
        for (cdsMaster->First(); !cdsMaster->Eof(); cdsMaster->Next())
            if (number(cdsMaster, "Marked") > 0) records << cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
        cdsMaster->GotoBookmark(at);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfGenerateCntrApplEntry.GetApplCntrID"));
    }
    // Added after the walk, so the empty element closes the list whatever was marked.
    records << Variant();
    cdsMaster->EnableControls();
    Screen()->SetCursor(crDefault);
    // Kept in the field as well as returned: acPostDocumentExecute ignores the return value and
    // sends prvRecords.
    prvRecords = VarArrayOf(records);
    return prvRecords;
}

// Every way out other than success returns before Close, so the screen and its marks stay for
// another try.
void TfGenerateCntrApplEntry::acPostDocumentExecute(TObject *)
{
    if (MessageDlgEx(MessageTextOr(QStringLiteral("que_PostData"), QStringLiteral("Желаете ли да продължите?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    try {
        // Marks typed into the grid count.
        if (cdsMaster->State() == dsEdit) cdsMaster->Post();
        // Has to follow the Post above, or a mark still being edited could be missing from the
        // request.
        GetApplCntrID();
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("Can not apply contragent entries"));
        int answer = -1;
        try {
            answer = server->ApplyCntrEntries(prvRecords);
        } catch (const EAbort &) {
            // Passed on unchanged, so the outer handler ends quietly; wrapped like the errors
            // below, it would be reported as a failure.
            throw;
        } catch (const std::exception &e) {
            throw Exception(QStringLiteral("Can not apply contragent entries: %1").arg(QString::fromUtf8(e.what())));
        }
        // Only a negative answer is a failure; 0 and above go on to Close.
        if (answer < 0) throw Exception(QStringLiteral("Can not apply contragent entries"));
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfGenerateCntrApplEntry.acPostDocumentExecute"));
        return;
    }
    Close();
}
