/*
 * Runs a workshop work order: prices its lines for the invoiced customer, saves and posts it,
 * deducts advances, and sends parts between the workshop store and the order. Field changes arrive
 * at the OnChange methods, which use the shared flags pblInFieldChange and pblInCopyData to keep
 * one rule's writes from starting another. A save checks the order, draws its number, queues
 * surplus parts, runs the base card's save and then returns the queued parts; m_inTransfer stops
 * the saves made inside a transfer from starting a second return. Posting and transfers work on
 * the stored order, so they save first and stop when changes remain. Orders without
 * ServiceMaster_Id take the base card's way for posting and transfers.
 */
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "service/orders/SrvOrderLabourLines.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamWriter>

#include <algorithm>
#include <cmath>

// The later commands of the card (the co-technician's comment, the vehicle check, the certificate, the warranty
// claim, the parts catalogue, the key card) are declared disabled until they are built.
CORVAN_DIALOG(TfEdServiceOrderVostrel, "the work order card, opened from the work order list (860050)", R"~(
set self Caption="Работна карта"
object pWarnings: TPanel in tsMainData Left=2000 Top=0 Width=24 Height=22 Visible=false
object acSetCoTechComment: TAction in AcListBase Caption="Запис" Enabled=false
object acCheckORZ: TAction in AcListBase Caption="ORZ" Enabled=false
object acGenCarInspection: TAction in AcListBase Caption="Свидетелство за преглед" Enabled=false
object acGenWarrantyClaim: TAction in AcListBase Caption="Одобрение за ремонт" Enabled=false
object acRunPartikon: TAction in AcListBase Caption="Partikon" Enabled=false
object acReadFromCard: TAction in AcListBase Caption="Прочети карта" Enabled=false
set acShowSubDetail Enabled=false
set acLoadComplain Enabled=false
set acShowItemsHistory Enabled=false
set acShowInnerOrder Enabled=false
set acGetPaintsMIX Enabled=false
set acAddPackage Enabled=false
dataset cdsMaster
tab pcMaster tsReception "Приемане"
section "Приемане"
field MainDocument_No "Приемане" edit ReadOnly=true
field InvCntr_Name "Фактура на" edit ReadOnly=true Width=320
field _Contact_Id "Лице за контакт" edit
section "Шофьор"
field DriverName "Шофьор" edit Width=320
field DriverMobileNo "Мобилен телефон" edit
field DriverEMail "E-mail" edit Width=320
field _DriverChecked "Шофьорът е проверен" check
section "Автомобил"
field AvailableFuel "Гориво" edit
field IsStayVehicle "Остава в сервиза" check
field PromoCard "Промо карта" edit
field _CoTechComment "Коментар на сътехника" memo ReadOnly=true
tab pcMaster tsMore "Допълнително"
field BusinessGroup_Id "Бизнес група" edit
field WCDocNo "Номер на гаранционна претенция" edit ReadOnly=true
field D_ServiceOrderORZ_UserId "Проверил в ORZ" edit ReadOnly=true
field D_ServiceOrderORZ_DateChecked "Дата на проверка в ORZ" date ReadOnly=true
object btnCheckORZ: TAdvGlowButton in tsMore Action=acCheckORZ Left=2000 Top=0 Width=70 Height=23
object edtSetCoTechComment: TEdit in tsReception Left=2000 Top=0 Width=250 Height=21 Enabled=false
object btnSetCoTechComment: TButton in tsReception Action=acSetCoTechComment Left=2000 Top=0 Width=64 Height=23
set acAddAdvancePayment Visible=true
on acGenerateAdvancePayment.OnExecute acGenerateAdvancePaymentExecute
)~",
              {SCREEN_HANDLER(TfEdServiceOrderVostrel, acGenerateAdvancePaymentExecute)});

namespace {

// The values of a line's Type that the rules below branch on. Type is read through number(), so a
// missing or null Type comes out as 0, which is none of the three.
constexpr int kPartLine = 1;
constexpr int kAccountLine = 2;
constexpr int kLabourLine = 3;
// Names the bare true handed to the sale rules for code, quantity and measure, so that their calls
// read as asking for a new price.
constexpr bool kRePrice = true;

// True while the dataset holds an open edit or a new record. It is asked before Edit() is called,
// and a null dataset counts as not editing, so callers need no null check of their own.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// The trimmed text of a field. No dataset, no such field, a null value and blanks all give an
// empty string, so a caller's isEmpty() covers the four cases at once but cannot tell them apart.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// The numeric twin of text(): no dataset, no such field and null all give 0. A comparison with 0
// therefore also holds for a field the dataset does not have.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The platform's own exceptions give their message as a QString directly; the text of other
// standard exceptions is decoded as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Brings a server answer to one shape, a list of rows of values. An array of arrays keeps its
// rows, while a flat array of two values becomes two rows of one value each. An answer that is not
// an array gives no rows, which is why UserResourcePosition looks at the bare answer as well.
QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        const Variant &row = answer[i];
        QList<Variant> values;
        if (VarIsArray(row))
            for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) values << row[k];
        else
            values << row;
        out << values;
    }
    return out;
}

// An error box with one OK button. The text is looked up by its key and the Bulgarian fallback
// goes along with it; the help context is 0, where messages built in the methods pass the card's
// own.
void showError(const QString &Key, const QString &Fallback)
{
    MessageDlgEx(MessageTextOr(Key, Fallback), mtError, MsgButtons({mbOK}), 0);
}

// The header field naming the customer whose prices apply. The sale rules get it as an argument,
// so that lines are priced for the customer invoiced rather than for the order's Contragent_Id.
const QString kPricingParty = QStringLiteral("InvToContragent_Id");

// Declared here because accountLinePostingGroups and goneMeanwhile use it before its body, which
// stands with the posting helpers further down.
int readRows(const QString &Table, const QString &Fields, const Variant &Filter, QList<QList<Variant>> &Rows);
// A text as an SQL literal of a table function's call: in single quotes, a quote inside doubled.
QString quotedSql(const QString &Value)
{
    // Works on a copy, as replace() changes the string it is called on. The text AB'1 becomes
    // 'AB''1', and an empty text becomes '', which is still a valid argument in the call.
    return QLatin1Char('\'') + QString(Value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}   // namespace

TfEdServiceOrderVostrel::~TfEdServiceOrderVostrel() = default;

// The base card's FormShow comes first, because the steps after it rearrange what it has laid out:
// a page is hidden, the warning button is moved and a figure of the side panel changes its type.
void TfEdServiceOrderVostrel::FormShow(TObject *Sender)
{
    TfEdServiceOrder::FormShow(Sender);
    readDmsSettings();
    // The edition's card keeps no check list of its own: the workshop's page is not shown.
    if (auto *page = dynamic_cast<TTabSheet *>(FindComponent(QStringLiteral("tsCheckAndDiagnostics"))))
        page->SetTabVisible(false);
    // The list of touched part lines starts afresh with each showing of the card; listLine fills
    // it again as codes and quantities change.
    m_updatedLines.clear();
    // The parts' page first.
    if (pDetailHolder && pDetailPanel) pDetailHolder->SetActivePage(pDetailPanel.get());
    // The workshop's "!" stands in the indicator, where the workshop card put it.
    if (pWarnings && btnWarnings && btnWarnings->Parent() != pWarnings.get()) {
        // The panel takes over the button's parent and bounds before the button moves into it. In
        // the reverse order the panel would be asked to become its own parent. The condition above
        // skips the move when the card is shown again, as the button then already lies in the
        // panel.
        pWarnings->SetParent(btnWarnings->Parent());
        pWarnings->SetBounds(btnWarnings->Left(), btnWarnings->Top(), btnWarnings->Width(), btnWarnings->Height());
        btnWarnings->SetParent(pWarnings.get());
        // Inside the panel the button's coordinates count from the panel's corner, hence 0, 0 and
        // the panel's full size.
        btnWarnings->SetBounds(0, 0, pWarnings->Width(), pWarnings->Height());
        // The button itself stays visible from now on; whether the user sees it is decided by the
        // panel around it, which ShowHideWarningIndication shows and hides.
        btnWarnings->SetVisible(true);
    }
    ShowHideWarningIndication();
    ShowEditionMarks();
    // The customer's advances are an amount: shown under the credit and overdue figures, not after the caption.
    for (int p = 0; ibFloat && p < ibFloat->PanelCount(); ++p)
        for (int i = 0; i < ibFloat->Panels(p)->ItemCount(); ++i)
            if (TInspectorItem *item = ibFloat->Panels(p)->Items(i);
                item->Caption() == QStringLiteral("Аванс.плащ.(без ДДС)") && item->PropertyType() == ptText)
                item->SetPropertyType(ptFloat);
}

// Brings the edition's own controls in line with the current record and user. An exception is
// logged and goes no further, so a mark that cannot be set does not keep the card from being
// shown.
void TfEdServiceOrderVostrel::ShowEditionMarks()
{
    try {
        placeCoTechNote();
        placeOrzButton();
        // Position 1 opens the note box. UserResourcePosition answers -1 when it cannot tell, so
        // an unknown user finds the box closed.
        const bool coTechnician = UserResourcePosition() == 1;
        if (edtSetCoTechComment) edtSetCoTechComment->SetEnabled(coTechnician);
        // The button follows its command, which opens with the box once the note can be written.
        if (btnSetCoTechComment && !btnSetCoTechComment->Action()) btnSetCoTechComment->SetEnabled(coTechnician);
        // The command carries a check mark once a user is recorded as having done the ORZ check;
        // the mark is derived from the field each time and not kept separately.
        if (acCheckORZ) acCheckORZ->SetChecked(!text(cdsMaster, "D_ServiceOrderORZ_UserId").isEmpty());
        if (TControl *number = dbeWCDocNo()) {
            // The editor's own colour is remembered once, before the first recolouring. Read again
            // later it could already be the green or red of a claim, and a record without a claim
            // would then keep that colour.
            if (!m_wcDocNoColorKept) {
                m_wcDocNoColor = number->Color();
                m_wcDocNoColorKept = true;
            }
            TField *status = cdsMaster ? cdsMaster->FindField(QStringLiteral("WCStatus")) : nullptr;
            const int claim = status && !status->IsNull() ? status->AsInteger() : 0;
            // Status 2 turns the number green and 3 red; every other value, and a null or missing
            // status read as 0, gives back the remembered colour.
            number->SetColor(claim == 2 ? clGreen : claim == 3 ? clRed : m_wcDocNoColor);
        }
        SaleScreenCommands::FillLedgerSubjectTypes(cbxLedgerSubjectType(), cdsMaster);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.ShowEditionMarks"));
    }
}

// Reads the position of the resource linked to the signed-in user. The answer is -1 when there is
// no server connection, when the read does not find exactly one row, or when the value is null or
// no whole number, so callers compare with the position they want and need no error path.
int TfEdServiceOrderVostrel::UserResourcePosition()
{
    if (!DM || !DM->GetServerMethods()) return -1;
    Variant answer;
    const int n = DM->GetServerMethods()->RequestValue(
        0,
        QStringLiteral("N_Users INNER JOIN N_Resource WITH(NOLOCK) ON N_Resource.Comp_Id = N_Users.Comp_id AND "
                       "N_Resource.Id = N_Users.Resource_Id"),
        QStringLiteral("N_Resource._Position"),
        FilterRows()
            .Where(QStringLiteral("N_Users.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_Users.Id"), QStringLiteral("="), LocalData.UserId),
        answer, false);
    if (n != 1) return -1;
    const QList<QList<Variant>> rows = rowsOf(answer);
    // The single value may come inside rows or bare. With [[1]] the first row's first value is
    // taken; with a plain 1 rowsOf finds no rows and the answer itself is used.
    const Variant value = rows.isEmpty() || rows[0].isEmpty() ? answer : rows[0][0];
    if (value.IsNull() || VarIsArray(value)) return -1;
    bool whole = false;
    // Converted through text, so that a number and its text form are read alike: "1" gives 1,
    // while "1.5" or "x" clears whole and ends as -1.
    const int position = VarToStr(value).trimmed().toInt(&whole);
    return whole ? position : -1;
}

// Looks the editor up anew on each call. Null means that the field has no line on the card or that
// its editor is not a control, and callers must be ready for it.
TControl *TfEdServiceOrderVostrel::dbeWCDocNo() const
{
    const TFieldLine *line = FieldLine(QStringLiteral("WCDocNo"));
    return line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
}

// Found in the same way through the field's line, but null also when the editor is some control
// other than a combo box.
TCustomComboBox *TfEdServiceOrderVostrel::cbxLedgerSubjectType() const
{
    const TFieldLine *line = FieldLine(QStringLiteral("LedgerSubjectType"));
    return line ? dynamic_cast<TCustomComboBox *>(line->Editor) : nullptr;
}

// The note box and its button under the co-technician's comment, inside the comment's section, which grows by
// their row.
void TfEdServiceOrderVostrel::placeCoTechNote()
{
    const TFieldLine *line = FieldLine(QStringLiteral("_CoTechComment"));
    auto *memo = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
    // Once the box shares the memo's parent the work is done, so a repeated call from
    // ShowEditionMarks changes nothing and the section does not grow again.
    if (!memo || !edtSetCoTechComment || !btnSetCoTechComment || edtSetCoTechComment->Parent() == memo->Parent())
        return;
    TWinControl *section = memo->Parent();
    // The row starts 5 below the memo: a memo at top 100 with height 60 puts it at 165.
    const int top = memo->Top() + memo->Height() + 5;
    edtSetCoTechComment->SetParent(section);
    // Box and button together span the memo's width with a gap of 6. With a memo 320 wide and a
    // button 64 wide the box is 250 wide and the button starts 256 from the memo's left edge.
    edtSetCoTechComment->SetBounds(memo->Left(), top, memo->Width() - btnSetCoTechComment->Width() - 6, 23);
    btnSetCoTechComment->SetParent(section);
    btnSetCoTechComment->SetBounds(memo->Left() + memo->Width() - btnSetCoTechComment->Width(), top,
                                   btnSetCoTechComment->Width(), 23);
    // Leaves 12 below the row of height 23, so a row at 165 needs a section at least 200 high.
    // Taking the larger value means a section that is already taller is not shrunk.
    section->SetHeight(std::max(section->Height(), top + 23 + 12));
}

// "ORZ" right of the name of the user who checked the vehicle.
void TfEdServiceOrderVostrel::placeOrzButton()
{
    const TFieldLine *line = FieldLine(QStringLiteral("D_ServiceOrderORZ_UserId"));
    auto *editor = line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
    // The screen definition parks the button at Left=2000, so a smaller Left means it has been
    // placed already. The parents must match as well, because the editor's coordinates mean
    // something for the button only inside the same container.
    if (!editor || !btnCheckORZ || btnCheckORZ->Parent() != editor->Parent() || btnCheckORZ->Left() < 2000) return;
    btnCheckORZ->SetBounds(editor->Left() + editor->Width() + 6, editor->Top() - 1, btnCheckORZ->Width(),
                           editor->Height() + 2);
}

// The indicator follows one thing only, whether the note field is null. When the note goes, the
// opened note panel closes with it; when a note arrives just the indicator appears, and the panel
// waits for a click.
void TfEdServiceOrderVostrel::ShowHideWarningIndication()
{
    try {
        TField *note = cdsMaster ? cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote")) : nullptr;
        const bool shown = note && !note->IsNull();
        if (pWarnings) pWarnings->SetVisible(shown);
        if (!shown && pShowWarning) pShowWarning->SetVisible(false);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.ShowHideWarningIndication"));
    }
}

// The base card handles the click first; what follows only moves the note panel to its place
// beside the indicator and leaves its size as it is.
void TfEdServiceOrderVostrel::btnWarningsClick(TObject *Sender)
{
    TfEdServiceOrder::btnWarningsClick(Sender);
    if (!pShowWarning || !pWarnings) return;
    // The panel lies on the page that holds the indicator's section, so that the section's frame does not cut it.
    TWinControl *section = pWarnings->Parent();
    TWinControl *page = section && section->Parent() ? section->Parent() : section;
    // The indicator's position counts from its section, so the section's own offset is added to
    // get a position on the page: 300 within a section at 10 gives 310. When the section has no
    // parent it serves as the page itself and nothing is added.
    const int x = pWarnings->Left() + (page != section ? section->Left() : 0);
    const int y = pWarnings->Top() + (page != section ? section->Top() : 0);
    pShowWarning->SetParent(page);
    // Tried above the indicator first. With the indicator at 40 and a panel 100 high the top would
    // be -61, so for an indicator 22 high the panel opens at 63 instead.
    int top = y - pShowWarning->Height() - 1;
    // A panel above the page's edge would be cut off: it opens under the indicator then.
    if (top < 0) top = y + pWarnings->Height() + 1;
    pShowWarning->SetBounds(x + pWarnings->Width() + 1, top, pShowWarning->Width(), pShowWarning->Height());
}

// While a new record is being filled with its defaults (m_fillingDefaults, set by
// acInsertRecordExecute) the note only switches the indicator. Otherwise the base card's rule runs
// in full.
void TfEdServiceOrderVostrel::WarningNoteOnChange(TField *Sender)
{
    if (m_fillingDefaults) {
        ShowHideWarningIndication();
        return;
    }
    TfEdServiceOrder::WarningNoteOnChange(Sender);
}

// A new business group re-prices the lines. Part lines sold at cost read their item's price again,
// others follow the sale rule; a separate labour dataset follows the sale rule in both cases.
// Nothing happens inside another field's change or while a document is being copied, when the
// lines are still being written.
void TfEdServiceOrderVostrel::BusinessGroupOnChange(TField *)
{
    if (!cdsMaster || !cdsMaster->Active() || pblInFieldChange || pblInCopyData) return;
    if (SellsAtUnitCost())
        GetItemPrice(true);
    else
        SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
    if (cdsDetailSvr) SaleBusinessGroupOnChange(cdsMaster, cdsDetailSvr.get(), pblInCalcField);
}

// The side panel is told where the labour lines are: in their own dataset with -1 as the type, or
// among the part lines, where Type 3 picks them out.
SrvOrderQuickLinks::TCard TfEdServiceOrderVostrel::QuickLinks()
{
    if (cdsDetailSvr) return {this, cdsDetail, cdsDetailSvr, -1, false, "TfEdServiceOrderVostrel"};
    return {this, cdsDetail, cdsDetail, 3, false, "TfEdServiceOrderVostrel"};
}

// The answer replaces whatever the caller passed in by an array of two zeros.
void TfEdServiceOrderVostrel::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

// The sale checks ask here which header field holds the customer and which the Bulstat; both
// answers are the invoiced customer's. Null comes back when the header lacks the field and also
// when the lookup raised an error, which is logged.
TField *TfEdServiceOrderVostrel::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        if (Kind == chfnContrId) return cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
        if (Kind == chfnBulStat) return cdsMaster->FindField(QStringLiteral("InvCntr_Bulstat"));
        return TfEdServiceOrder::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.GetCheckSaleField"));
    }
    return nullptr;
}

// Called with one dataset at a time, so each binding first checks which one it got. The base card
// binds its handlers before, and the assignment to _Contact_Id below therefore has the last word
// on that field.
void TfEdServiceOrderVostrel::AttachDynamicEvents(TDataSet *DS)
{
    TfEdServiceOrder::AttachDynamicEvents(DS);
    try {
        // The labour page reports a changed code to labourCodeChanged, the same rule that serves
        // labour lines kept in cdsDetail.
        if (DS == cdsDetailSvr)
            SrvOrderLabourLines::Bind(LabourPage(), [this](TDataSet *Lines) { labourCodeChanged(Lines); });
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("_Contact_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderVostrel::ContactOnChange);
        // The customers', the vehicle's, the order type's, the warning note's, the sub-type's and the odometer's
        // rules are the workshop card's, bound by it.
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.AttachDynamicEvents"));
    }
}

// Remembers each part line once by its Id, in the order first touched. A line without an Id yet
// cannot be told from another and is not listed.
void TfEdServiceOrderVostrel::listLine(TDataSet *Line)
{
    const QString id = text(Line, "Id");
    if (!id.isEmpty() && !m_updatedLines.contains(id)) m_updatedLines << id;
}

// The first line moves the order from status 0 to 1. Any other status stays, so editing the lines
// of an order that is further on does not set it back, and an order without lines keeps its 0.
void TfEdServiceOrderVostrel::markStatus(TDataSet *Lines)
{
    TField *status = cdsMaster->FindField(QStringLiteral("ServiceOrderStatus"));
    if (!status || !Lines || Lines->IsEmpty() || status->AsInteger() != 0) return;
    // The status is written with pblInFieldChange raised, so that rules guarded by it stay still.
    // The former value is put back, also when the write raises, because this method may itself run
    // inside another field's change.
    const bool changing = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        status->SetAsInteger(1);
    } catch (...) {
        pblInFieldChange = changing;
        throw;
    }
    pblInFieldChange = changing;
}

// Sends a changed code to the rule for its line type: an account takes its posting groups, a
// labour code its service and norm hours, a part its price, and the rest goes to the base card.
// For a part inside another field's change neither pricing branch runs, but the line is still
// listed and the order's status still marked.
void TfEdServiceOrderVostrel::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData) return;
    if (int(number(line, "Type")) == kAccountLine) {
        accountLinePostingGroups(line);
    } else if (int(number(line, "Type")) == kLabourLine) {
        labourCodeChanged(line);
    } else if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::CodeOnChange(Sender);
    } else if (!pblInFieldChange && SellsAtUnitCost()) {
        // At its item's cost; once the item's choice has filled the line, its figures and its free quantity.
        TfEdServiceOrder::CodeOnChange(Sender);
    } else if (!pblInFieldChange) {
        // The line first takes the header's price basis, with or without VAT, and is then priced
        // by its code for the invoiced customer.
        SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
        SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
        // During an import neither the side panel is refreshed nor the free quantity checked, so a
        // run over many lines does not stop at messages.
        if (!pblShowOption.Contains(so_ImportData)) {
            GetPanelDetails();
            // The free quantity once the item's choice has filled the line (the code's own change comes first).
            if (CodeChosen()) CheckItemQty();
        }
    }
    // The Type is read again here, after the rules above have run, so the line is listed by what
    // it is now.
    if (int(number(line, "Type")) == kPartLine) listLine(line);
    markStatus(line);
}

// An account line (an advance's deduction, say) takes its account's VAT and general product posting groups, so that
// its VAT and the VAT ledger follow the account.
void TfEdServiceOrderVostrel::accountLinePostingGroups(TDataSet *Line)
{
    const QString code = text(Line, "Code");
    // The groups are left alone while another rule is writing the line, so this method must be
    // reached with pblInFieldChange lowered. ProcessSelectedRecords relies on that when it sets
    // the code of an advance's line.
    if (code.isEmpty() || pblInFieldChange || pblInCalcField) return;
    try {
        QList<QList<Variant>> account;
        if (readRows(QStringLiteral("G_LAccount"), QStringLiteral("VATProd_PostingGroup,Gen_Prod_PostingGroup"),
                     FilterRows()
                         .Where(QStringLiteral("G_LAccount.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                         .And(QStringLiteral("G_LAccount.Id"), QStringLiteral("="), code),
                     account) != 1 ||
            account.isEmpty())
            return;
        // The two values come in the order of the field list in the read above: VAT group first,
        // general group second.
        const QString vat = VarToStr(account[0].value(0)).trimmed(), general = VarToStr(account[0].value(1)).trimmed();
        // An empty group at the account leaves the line's own value in place instead of clearing
        // it.
        if (TField *f = Line->FindField(QStringLiteral("GenProdPostGroup_Id")); f && !general.isEmpty())
            f->SetAsString(general);
        if (TField *f = Line->FindField(QStringLiteral("VATProdPostGroup_Id")); f && !vat.isEmpty())
            f->SetAsString(vat);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.CodeOnChange"));
    }
}

// Serves the separate labour dataset only. On a card whose labour lines are kept in cdsDetail it
// returns at once, and FieldOnChange does the work there.
void TfEdServiceOrderVostrel::cdsDetailSvr_CodeOnChange(TField *)
{
    if (!cdsDetailSvr) return;
    // An account line of the labour page (an advance's deduction) takes its account's groups, no service.
    if (int(number(cdsDetailSvr, "Type")) == kAccountLine)
        accountLinePostingGroups(cdsDetailSvr);
    else
        labourCodeChanged(cdsDetailSvr);
}

// The code's field change of a labour line runs the workshop's filling of the service's line only: the edition's
// labour rule follows it.
void TfEdServiceOrderVostrel::FieldOnChange(TField *Sender)
{
    // The labour page's code (its selector the services' list) runs cdsDetailSvr_CodeOnChange from the workshop's.
    TfEdServiceOrder::FieldOnChange(Sender);
    // Follows the base rule only for the Code of a labour line in cdsDetail that is open for
    // editing. Writes made by another rule or by copying a document are skipped, as they would
    // fetch the service and its hours again for a value nobody typed.
    if (Sender && Sender->DataSet() == cdsDetail && editing(cdsDetail) && !pblInFieldChange && !pblInCopyData &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 &&
        int(number(cdsDetail, "Type")) == kLabourLine)
        labourCodeChanged(cdsDetail);
}

// Works in three steps: the service's values and its price for the invoiced customer, then the
// promo code cleared, then the norm hours. The hours come last because they replace the Norm and
// Quantity the service brought. Only the first step is skipped inside another field's change.
void TfEdServiceOrderVostrel::labourCodeChanged(TDataSet *Line)
{
    try {
        if (!pblInFieldChange && !text(Line, "Code").isEmpty()) {
            // The service's own line (description, unit, price, norm), then its price for the invoiced customer.
            if (Line == cdsDetailSvr) {
                if (!SrvOrderLabourLines::FillService(LabourPage(), text(Line, "Code")))
                    MessageDlgEx(QStringLiteral("Няма услуга с код \"%1\".").arg(text(Line, "Code")), mtError,
                                 MsgButtons({mbOK}), HelpContext());
            } else if (TField *code = Line->FindField(QStringLiteral("Code"))) {
                // A labour line in cdsDetail is filled by the base card's code rule, which is
                // given the Code field itself and not the field that started the change.
                TfEdServiceOrder::CodeOnChange(code);
            }
            SalePriceIncudingVATOnChange(cdsMaster, Line, pblInCalcField, pblInFieldChange);
            SaleDetailCodeOnChange(cdsMaster, Line, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
        }
        // A line made a labour line carries no promo code (a part line's).
        if (TField *promo = Line->FindField(QStringLiteral("PromoCode")); promo && !promo->IsNull()) {
            // Clearing the promo code must not start the line's rules, so the flag is raised
            // around it and then returned to its former value, which may already be true.
            const bool filling = pblInFieldChange;
            pblInFieldChange = true;
            promo->Clear();
            pblInFieldChange = filling;
        }
        // The norm hours of the operation for the vehicle's make and model: its norm and the hours worked.
        const QString code = text(Line, "Code");
        Variant rows;
        if (!code.isEmpty() && DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->RequestValue(
                0,
                QStringLiteral("fn_GetTimeRate_VKLD(%1,%2)")
                    .arg(quotedSql(text(cdsMaster, "N_SrvItem_SerialNo")), quotedSql(code)),
                QStringLiteral("TimeRate"), Variant::Null(), rows, true) == 1) {
            const QList<QList<Variant>> r = rowsOf(rows);
            if (!r.isEmpty() && !r[0].isEmpty() && !r[0][0].IsNull()) {
                // A null rate is passed over above and keeps the service's norm. A rate of 0 is a
                // value like any other and is written.
                const double hours = SafeFloatDef(r[0][0], 0);
                if (!editing(Line)) Line->Edit();
                if (TField *norm = Line->FindField(QStringLiteral("Norm"))) norm->SetAsFloat(hours);
                // The hours written run the labour line's quantity rule (its amounts follow).
                if (TField *qty = Line->FindField(QStringLiteral("Quantity"))) qty->SetAsFloat(hours);
                // The base quantity is the hours times the unit's factor: 1.5 hours at a factor of
                // 60 give 90. A factor of 0, or none at all, counts as 1, so the base quantity is
                // then 1.5 and not 0.
                if (TField *base = Line->FindField(QStringLiteral("Quantity_Base")))
                    base->SetAsFloat(
                        hours * (number(Line, "QtyPerUnitOfMeasure") > 0 ? number(Line, "QtyPerUnitOfMeasure") : 1.0));
            }
        }
        markStatus(Line);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fEdServiceOrderVostrel.cdsDetailSvr_CodeOnChange"));
    }
}

// ---- The labour lines' page ------------------------------------------------------------------------------------------

SrvOrderLabourLines::TPage TfEdServiceOrderVostrel::LabourPage()
{
    // Put together anew on each call from the card's current members, so callers should ask for it
    // when they need it rather than keep it.
    return {this, cdsDetailSvr, dbgDetailSvr, VatGroups, "TfEdServiceOrderVostrel"};
}

void TfEdServiceOrderVostrel::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdServiceOrder::cdsDetailAfterInsert(DataSet);
    // The base card's rule has run for whichever dataset got the record; the promo card concerns
    // new lines of cdsDetail only.
    if (DataSet != cdsDetail) return;
    // The header's defaults are the sale base's; the edition's part line takes the header's promo card too.
    const bool filling = pblInFieldChange;
    // The flag is raised so that the promo code does not re-price a line that has no item yet, and
    // it is lowered after the catch so that a logged error leaves it as it was.
    pblInFieldChange = true;
    try {
        TField *promo = DataSet->FindField(QStringLiteral("PromoCode"));
        // Only a null promo code is filled, so a value the base card has already given the new
        // line wins over the header's card.
        if (promo && promo->IsNull() && !text(cdsMaster, "PromoCard").isEmpty())
            promo->SetAsString(text(cdsMaster, "PromoCard"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.cdsDetailAfterInsert"));
    }
    pblInFieldChange = filling;
}

// A part's new quantity is priced again for the invoiced customer; other line types go to the base
// card's rule and are not listed. Changes made by another rule are skipped, so that rule remains
// responsible for the amounts.
void TfEdServiceOrderVostrel::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || pblInFieldChange) return;
    if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::QuantityOnChange(Sender);
        return;
    }
    if (SellsAtUnitCost()) {
        // At its item's cost, the panel's figures read when there are none yet, the free quantity checked.
        TfEdServiceOrder::QuantityOnChange(Sender);
    } else {
        SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
        // A store quantity of 0 is taken to mean that the panel's figures have not been read yet,
        // so an item with no stock has them read again at each change of quantity. They are read
        // before the free quantity is checked.
        if (prtQTYBGStore == 0) GetPanelDetailsDetail();
        CheckItemQty();
    }
    listLine(line);
}

// Applies to part lines alone; a change of unit on other types does nothing here. pblInFieldChange
// is not tested but handed to the sale rule, or left to the base card for orders sold at cost.
void TfEdServiceOrderVostrel::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || int(number(line, "Type")) != kPartLine) return;
    if (SellsAtUnitCost()) {
        TfEdServiceOrder::MeasureOnChange(Sender);
        return;
    }
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
}

// Choosing a contact person counts as checking the driver, but only on an order that has a
// vehicle. acSaveExecute refuses an order with _DriverChecked at 0, so the vehicle has to be
// filled before the contact, and NewOrderDefaults lists them in that order.
void TfEdServiceOrderVostrel::ContactOnChange(TField *)
{
    if (text(cdsMaster, "SrvItem_Id").isEmpty()) return;
    TField *checked = cdsMaster->FindField(QStringLiteral("_DriverChecked"));
    if (!checked) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    checked->SetAsInteger(1);
}

// ---- The header's rules -------------------------------------------------------------------------------------------

QString TfEdServiceOrderVostrel::GetCheckXML()
{
    // Builds a Document element with three Row elements of four empty Col elements each. The
    // loop's 2 to 4 only counts the rows, as the numbers are not written. acSaveExecute stores the
    // result when CheckData is blank.
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("Document"));
    for (int row = 2; row <= 4; ++row) {
        w.writeStartElement(QStringLiteral("Row"));
        for (int col = 1; col <= 4; ++col) w.writeEmptyElement(QStringLiteral("Col"));
        w.writeEndElement();
    }
    w.writeEndElement();
    return xml;
}

// Whether the card's record was never stored: still being inserted, or posted into the card's data only (a line
// entered first posts the header, which leaves the insert state before the first save).
bool TfEdServiceOrderVostrel::neverStored()
{
    // Either sign is enough: the record is still being inserted, or it has been posted locally
    // while the dataset still marks it as new.
    return cdsMaster->State() == dsInsert || cdsMaster->UpdateStatus() == usInserted;
}

// A record stored before that the server holds no more was posted (or deleted) by another user since this card read
// it: said, and true. Nothing may be saved or numbered for it.
bool TfEdServiceOrderVostrel::goneMeanwhile()
{
    const QString id = text(cdsMaster, "Id");
    // An order without an Id, or one never stored, cannot be missing on the server, so no read is
    // made for it.
    if (id.isEmpty() || neverStored()) return false;
    QList<QList<Variant>> held;
    // Both tables are asked by company and Id, so one filter builder serves the two; an order
    // keeps its Id when it is posted.
    const auto of = [&id](const QString &table) -> Variant {
        return FilterRows()
            .Where(table + QStringLiteral(".Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
            .And(table + QStringLiteral(".Id"), QStringLiteral("="), id);
    };
    // Only a read that answers exactly 0 rows means the order is gone. A positive count is the
    // normal case, and a negative one is a failed read, which proves nothing and so does not block
    // the save here.
    if (readRows(QStringLiteral("D_ServiceOrderHeader"), QStringLiteral("Id"),
                 of(QStringLiteral("D_ServiceOrderHeader")), held) != 0)
        return false;
    const bool posted = readRows(QStringLiteral("D_PostServiceOrderHeader"), QStringLiteral("Id"),
                                 of(QStringLiteral("D_PostServiceOrderHeader")), held) > 0;
    const QString msg = posted
        ? MessageTextOr(QStringLiteral("err_WorkOrderPostedMeanwhileVostrel"),
                        QStringLiteral("Работна карта %1 е осчетоводена междувременно от друг потребител: "
                                       "промените не са записани."))
        : MessageTextOr(QStringLiteral("err_WorkOrderDeletedMeanwhileVostrel"),
                        QStringLiteral("Работна карта %1 е изтрита междувременно от друг потребител: промените "
                                       "не са записани."));
    MessageDlgEx(QString(msg).replace(QStringLiteral("%1"), text(cdsMaster, "DocumentNo")), mtError, MsgButtons({mbOK}),
                 HelpContext());
    return true;
}

// The number of a new work order of a reception (one never stored); false (said) when the reception gives none.
bool TfEdServiceOrderVostrel::drawNumber()
{
    const QString reception = text(cdsMaster, "ServiceMaster_Id");
    // Orders without a reception, and orders stored before, keep the number they have. A new order
    // whose save was refused after its number was drawn is still unstored, so the next save asks
    // the server again.
    if (reception.isEmpty() || !neverStored()) return true;
    Variant rows;
    const QString sql = QStringLiteral("usp_GetSONextDocNoVostrel ") + QuotedStr(LocalData.CompanyID) +
        QStringLiteral(", ") + QuotedStr(reception);
    // Starts at -1, so that an exception, which is logged below, ends in the same refusal as a
    // negative answer from the server.
    int read = -1;
    try {
        read = DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Result,DocumentNo,ErrMsg"),
                                                    Variant::Null(), rows, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acSaveExecute"));
    }
    if (read < 0) {
        showError(QStringLiteral("err_GetSODocNoVostrel"),
                  QStringLiteral("Грешка при получаване на номер на работната карта!"));
        return false;
    }
    const QList<QList<Variant>> r = rowsOf(rows);
    // A call that succeeded but gave no row is no refusal: the order goes on with the number it
    // has.
    if (r.isEmpty()) return true;
    // Result decides: -2 means the reception already has its greatest number of orders, another
    // negative value is refused with the server's own ErrMsg, and 1 brings a DocumentNo for the
    // header. With 0, or a value above 1, the header's number stays.
    const int result = int(SafeFloatDef(r[0].value(0), 0));
    if (result < 0) {
        if (result == -2)
            showError(QStringLiteral("err_WasCreatedMaxSOCountVostrel"),
                      QStringLiteral("Към това приемане са създадени максималният брой работни карти!"));
        else
            MessageDlgEx(VarToStr(r[0].value(2)), mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
    if (result == 1) {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(VarToStr(r[0].value(1)));
    }
    return true;
}

void TfEdServiceOrderVostrel::acSaveExecute(TObject *Sender)
{
    // Lowered before anything else, so that every early return below reads as a refusal to
    // saveHeader, which looks at this flag after running the save.
    pblSuccessSave = false;
    // A new record that has not been posted yet can make the dataset look empty, so the insert
    // state lets it through.
    if (!cdsMaster->Active() || (cdsMaster->IsEmpty() && cdsMaster->State() != dsInsert)) return;
    try {
        // A value typed in the focused editor reaches its field first.
        if (!pblShowOption.Contains(so_ImportData) && editing(cdsMaster)) cdsMaster->UpdateRecord();
        // Asked before the other steps, so that no number is drawn and nothing is changed for an
        // order another user has already posted or deleted.
        if (goneMeanwhile()) return;
        if (TField *checked = cdsMaster->FindField(QStringLiteral("_DriverChecked"));
            checked && checked->AsInteger() == 0) {
            showError(QStringLiteral("err_DriverNotCheckedVKLD"),
                      QStringLiteral("Данните на шофьора не са проверени: изберете лицето за контакт!"));
            return;
        }
        // The number is drawn after the driver check, so an order refused for its driver uses none
        // up.
        if (!drawNumber()) return;
        // The edition's card has no check list: an order without one gets the empty skeleton; a check list
        // the workshop's card wrote is kept.
        if (TField *check = cdsMaster->FindField(QStringLiteral("CheckData"));
            check && check->AsString().trimmed().isEmpty()) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            check->SetAsString(GetCheckXML());
        }
        // Surplus parts are found before the save, which also posts a line still open for editing,
        // so that its new quantity goes into the same save. The queue itself is only worked off
        // afterwards.
        if (ofReception()) queueGiveBack();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acSaveExecute"));
        return;
    }
    // The base card's save sets the flag lowered at the start. The return of parts below saves the
    // order once more, and that inner save arrives here with m_inTransfer raised, which keeps it
    // from starting another return.
    TfEdServiceOrder::acSaveExecute(Sender);
    // Only a saved cut goes back: after a refused save the queue waits for the next one.
    if (pblSuccessSave && !m_inTransfer) giveBack();
}

// ---- Posting ---------------------------------------------------------------------------------------------------------

namespace {

// Index counts from 0 whatever the array's lower bound: in an array running from 1 to 5, Index 3
// reads position 4. A value that is not an array, or an Index past the end, gives null, so a short
// answer from the server needs no test by the caller.
Variant element(const Variant &Array, int Index)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int at = VarArrayLowBound(Array) + Index;
    return at <= VarArrayHighBound(Array) ? Array[at] : Variant::Null();
}

// True when the header or the lines in cdsDetail have an open edit, or changes posted locally that
// the server has not received. Both tests are needed, because posting a record closes the edit but
// leaves the change waiting.
bool unsavedData(TfEdServiceOrder *Card)
{
    for (TDataSet *ds : {static_cast<TDataSet *>(Card->cdsMaster), static_cast<TDataSet *>(Card->cdsDetail)}) {
        if (editing(ds)) return true;
        if (auto *c = dynamic_cast<TClientDataSet *>(ds); c && c->Active() && c->ChangeCount() > 0) return true;
    }
    return false;
}

// The rows a read of the server answers (below 0: it failed).
int readRows(const QString &Table, const QString &Fields, const Variant &Filter, QList<QList<Variant>> &Rows)
{
    Variant answer;
    const int n = DM->GetServerMethods()->RequestValue(0, Table, Fields, Filter, answer, true);
    // Rows is replaced on each call, so nothing of an earlier read is left in it after an empty or
    // failed one. The count returned tells the two apart: 0 for no rows, negative for a failure.
    Rows = n > 0 ? rowsOf(answer) : QList<QList<Variant>>();
    return n;
}

}   // namespace

// Does nothing on this card. postWorkOrder calls it with the outcome and the created document's
// values when the user has chosen the kind of posting, so a derived card can add its own step
// there.
void TfEdServiceOrderVostrel::ExecAfterPost(bool, const Variant &) {}

// An order of a reception is posted by postWorkOrder, any other by the base card. The printing
// command below divides the orders in the same way.
void TfEdServiceOrderVostrel::acPostDocumentExecute(TObject *Sender)
{
    if (text(cdsMaster, "ServiceMaster_Id").isEmpty())
        TfEdServiceOrder::acPostDocumentExecute(Sender);
    else
        postWorkOrder(false);
}

void TfEdServiceOrderVostrel::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (text(cdsMaster, "ServiceMaster_Id").isEmpty())
        TfEdServiceOrder::acPostAndPrintDocumentExecute(Sender);
    else
        postWorkOrder(true);
}

// A header field given its value and the order saved; true when the save went through (or nothing had to change).
bool TfEdServiceOrderVostrel::saveHeader(const char *Field, const Variant &Value)
{
    TField *f = cdsMaster->FindField(QString::fromLatin1(Field));
    if (!f) return true;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    f->SetValue(Value);
    acSave->Execute();
    // Success needs both signs: the flag that acSaveExecute lowers on entry has been raised, and
    // the header is no longer open for editing.
    return pblSuccessSave && !editing(cdsMaster);
}

// Posts an order of a reception. The checks and questions come first, and each one that fails
// returns with the order unposted, though header values already saved by saveHeader stay. The
// server's posting follows in one of two ways, by the order type's cost flag. At the end the card
// is read again and closes if the order now stands among the posted ones.
void TfEdServiceOrderVostrel::postWorkOrder(bool Print)
{
    // The message boxes below let the user interface go on working, so the command could be
    // started a second time while the first run waits for an answer; the flag turns the second one
    // away.
    if (m_inPosting || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    m_inPosting = true;
    // Lowers the flag on each way out, be it one of the many returns or an exception passing
    // through, so the card can be posted again after a refusal.
    struct TDone {
        bool &flag;
        ~TDone() { flag = false; }
    } done{m_inPosting};
    const QString company = LocalData.CompanyID;
    const QString reception = text(cdsMaster, "ServiceMaster_Id");
    const QString logName = Print ? QStringLiteral("TfEdServiceOrderVostrel.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("fEdServiceOrderVostrel.acPostDocumentExecute");

    MessageDlgEx(MessageTextOr(QStringLiteral("inf_CheckORZ"),
                               QStringLiteral("Проверете автомобила в ORZ преди осчетоводяването.")),
                 mtInformation, MsgButtons({mbOK}), HelpContext());

    QList<QList<Variant>> found;
    if (readRows(QStringLiteral("D_CarInspectionVostrel"), QStringLiteral("Id"),
                 FilterRows()
                     .Where(QStringLiteral("D_CarInspectionVostrel.Comp_id"), QStringLiteral("="), company)
                     .And(QStringLiteral("D_CarInspectionVostrel.SrvOrder_Id"), QStringLiteral("="), reception),
                 found) < 1) {
        showError(QStringLiteral("err_NotHaveCarInspection"),
                  QStringLiteral("Приемането на работната карта няма свидетелство за преглед: картата не е "
                                 "осчетоводена."));
        return;
    }

    // The order is posted on the day of its posting.
    if (TField *day = cdsMaster->FindField(QStringLiteral("PostingDate"));
        day && (day->IsNull() || std::floor(double(day->AsDateTime())) != std::floor(double(Date()))))
        if (!saveHeader("PostingDate", Variant(Date()))) return;

    // The vehicle stays in the workshop only while another work order of its reception is open, and as the user says.
    if (readRows(QStringLiteral("dv_ServiceOrders_Vostrel"), QStringLiteral("Id"),
                 FilterRows()
                     .Where(QStringLiteral("dv_ServiceOrders_Vostrel.Comp_id"), QStringLiteral("="), company)
                     .And(QStringLiteral("dv_ServiceOrders_Vostrel.ServiceMaster_id"), QStringLiteral("="), reception)
                     .And(QStringLiteral("dv_ServiceOrders_Vostrel.Id"), QStringLiteral("<>"), text(cdsMaster, "Id")),
                 found) < 1) {
        // With no other order of the reception found there is nothing to ask, and the flag is
        // cleared and saved straight away.
        if (!saveHeader("IsStayVehicle", Variant(0))) return;
    } else if (!Print || int(number(cdsMaster, "IsStayVehicle")) == 1) {
        // Without printing the question is asked whenever another order exists; with printing only
        // if the order already says that the vehicle stays. Yes leaves the flag as it is, No sets
        // it to 0 and saves, and a refused save ends the posting.
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_VehStayInService"),
                                       QStringLiteral("Към приемането има и други работни карти. Автомобилът остава "
                                                      "ли в сервиза?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes &&
            !saveHeader("IsStayVehicle", Variant(0)))
            return;
    }

    // Rights, what is left unsaved, the confirmation (a refusal raises or aborts).
    if (Print)
        TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(this);
    else
        TfEdBaseSaleDocument::acPostDocumentExecute(this);
    // The server posts the stored order, so changes still waiting after the base card's questions
    // end the posting here.
    if (unsavedData(this)) return;

    try {
        Variant rows;
        // The function call and its condition together stand in the place of the table name, so
        // the read gives one row for each item still awaited from the store.
        const QString table = QStringLiteral("fn_CheckSrvOrderTransferVostrel(%1,%2,1 ) WHERE WaitForStore = 1")
                                  .arg(QuotedStr(company), QuotedStr(text(cdsMaster, "Id")));
        if (DM->GetServerMethods()->RequestValue(0, table, QStringLiteral("Item_Id"), Variant::Null(), rows, true) >=
                1 &&
            !rows.IsNull()) {
            QString items;
            for (const QList<Variant> &r : rowsOf(rows)) items += VarToStr(r.value(0)).trimmed() + QStringLiteral("\n");
            MessageDlgEx(MessageTextOr(QStringLiteral("err_HaveNotRcvdTransferItemsVostrel"),
                                       QStringLiteral("Има заявени от склада артикули, които още не са получени:")) +
                             QStringLiteral("\n") + items,
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    } catch (const EAbort &) {
        // An abort has to pass on and end the posting, so it is caught ahead of the general
        // handler, which logs an error of this check and lets the posting continue.
        throw;
    } catch (const std::exception &e) {
        TELException(
            errorText(e),
            QStringLiteral("TfEdServiceOrderVostrel.acPostDocumentExecute ->fn_CheckSrvOrderTransferVostrel "));
    }

    {
        QList<QList<Variant>> missing;
        const QString table = QStringLiteral("fn_CheckSrvOrdForMissingResoursVostrel(%1,%2)")
                                  .arg(QuotedStr(company), QuotedStr(text(cdsMaster, "Id")));
        if (readRows(table, QStringLiteral("HaveRowWithNoResource"), Variant::Null(), missing) >= 1 &&
            !missing.isEmpty() && int(SafeFloatDef(missing[0].value(0), 0)) != 0 &&
            MessageDlgEx(MessageTextOr(QStringLiteral("que_RowWithNoResourceVostrel"),
                                       QStringLiteral("Има редове с услуги без механик. Желаете ли да продължите?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
    }

    // The last check before the server is asked to post anything; its own answer decides.
    if (!CheckItemQTYAvailable()) return;

    TrdmCorvanClient *server = DM->GetServerMethods();
    // Kept in a local because the card is refreshed after posting and a posted order then no
    // longer stands in cdsMaster; the check at the end still needs the Id.
    const QString id = text(cdsMaster, "Id");
    // True only while a transaction started here is open, so that the handler at the end knows
    // whether there is anything to roll back.
    bool began = false;
    // A refusal of the server is said with its reason: the user sees why the order stays open.
    auto refused = [this, server] {
        QString msg =
            MessageTextOr(QStringLiteral("err_PostDocument"), QStringLiteral("Грешка при осчетоводяване на документ!"));
        // The server's reason goes on a second line under the general message, and is left out
        // when there is none.
        const QString why = server->ReasonOf(QStringLiteral("PostServiceOrder"));
        if (!why.isEmpty()) msg += QLatin1Char('\n') + why;
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
    };
    // A posted order leaves the card's data: the user is told the document it became.
    const QString orderNo = text(cdsMaster, "DocumentNo");
    auto posted = [this, &orderNo](const Variant &Created) {
        ::Screen()->SetCursor(crDefault);
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_ServiceOrderPosted"),
                                   QStringLiteral("Сервизна поръчка %1 е приключена: документ %2."))
                         .replace(QStringLiteral("%1"), orderNo)
                         .replace(QStringLiteral("%2"), VarToStr(element(Created, 3))),
                     mtInformation, MsgButtons({mbOK}), HelpContext());
    };
    auto refreshCaller = [this] {
        // The screen that opened this card, usually a list, reads its data again. There may be no
        // such screen, or one without the interface, and then nothing happens.
        if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    };
    TField *unitCost = cdsMaster->FindField(QStringLiteral("SrvType_SaleWithUnitCost"));
    int directPay = 0, fiscalType = 0;
    try {
        // An order type sold at unit cost is posted without asking for the kind: its items are
        // first moved to the lines' sub-details, and then it is posted with option 2.
        if (unitCost && !unitCost->IsNull() && unitCost->AsInteger() != 0) {
            // The order type's business posting group comes first; the invoiced customer's is used
            // when the type has none.
            QString group = text(cdsMaster, "SrvType_GenBusPostGroup_Id");
            if (group.isEmpty()) group = text(cdsMaster, "InvCntr_Gen_Bus_PostingGroup");
            // Anything but 0 is a refusal. It is said, and since the posting stands in the else
            // branches, the order stays unposted.
            if (server->ExecuteStoredProcedure(QStringLiteral("usp_TransferServiceItemsToSubDetails"),
                                               VarArrayOf({Variant(company), Variant(id), Variant(group),
                                                           Variant(text(cdsMaster, "VATBusPostGroup_Id"))})) != 0) {
                showError(QStringLiteral("err_TranItemsToSubDetails"),
                          QStringLiteral("Артикулите не могат да бъдат прехвърлени в детайлите на редовете!"));
            } else if (int(number(cdsMaster, "WorkStatus")) == 3 || saveHeader("WorkStatus", Variant(3))) {
                ::Screen()->SetCursor(crHourGlass);
                Variant created;
                // Sent without a payment split, hence the null. A negative result means the server
                // refused, and refused() then gives its reason.
                const int result = server->PostServiceOrder(id, 2, created, Variant::Null());
                if (Print) {
                    PrintPostedDocument(created, QStringLiteral("10490"));
                } else if (result >= 0) {
                    acRefresh->Execute();
                    refreshCaller();
                }
                if (result < 0) refused();
            }
        } else if (int(number(cdsMaster, "WorkStatus")) == 3 || saveHeader("WorkStatus", Variant(3))) {
            ::Screen()->SetCursor(crHourGlass);
            // The kinds as this server's posting numbers them (str_ServiceOrderPostOptions is the customer
            // edition's text of its own kinds).
            const int option = DoShowSelectOptionsForm(
                this,
                MessageTextOr(QStringLiteral("str_ServiceOrderPostKinds"),
                              QStringLiteral("Приключване с фактура и плащане,Приключване с фактура по сметка на "
                                             "клиента,Приключване без фактура (частите по себестойност)")),
                0, MessageTextOr(QStringLiteral("str_Oschetovodqvane"), QStringLiteral("Осчетоводяване")));
            ::Screen()->SetCursor(crDefault);
            // Both kinds with an invoice need the document's sub-type; kind 2, without an invoice,
            // does not. An answer other than 0, 1 or 2 passes this test too but matches no branch
            // below, so nothing is posted.
            if ((option == 0 || option == 1) && text(cdsMaster, "DocSubType_Id").isEmpty()) {
                showError(QStringLiteral("err_EmptySubDocument"), QStringLiteral("Не е въведен подвид документ!"));
            } else {
                // The order's contact person goes to its vehicle whatever was chosen.
                if (!text(cdsMaster, "SrvItem_Id").isEmpty())
                    server->ExecuteStoredProcedure(QStringLiteral("usp_SetSrvItemContactVostrel"),
                                                   VarArrayOf({Variant(company), Variant(text(cdsMaster, "SrvItem_Id")),
                                                               Variant(text(cdsMaster, "_Contact_Id"))}));
                Variant created;
                // Kinds 1 and 2 take no payment, so they are one call to the server, with no split
                // and no transaction opened from here.
                if (option == 1 || option == 2) {
                    ::Screen()->SetCursor(crHourGlass);
                    if (server->PostServiceOrder(id, option, created, Variant::Null()) < 0) {
                        refused();
                        ExecAfterPost(false, created);
                    } else {
                        // The message comes before the refresh, which empties the card of the
                        // order it speaks of; printing follows and needs only the values in
                        // created.
                        posted(created);
                        acRefresh->Execute();
                        refreshCaller();
                        if (Print) PrintPostedDocument(created, QStringLiteral("10490"));
                        ExecAfterPost(true, created);
                    }
                } else if (option == 0 && [&] {
                               // The order's payment method says whether it pays in cash and how its receipt names
                               // the payment, in the session's business group as the split reads its methods: an
                               // order "В БРОЙ" whose own flag was never set is paid in cash, not left open. The
                               // order's own flags count only where the method has no row.
                               const QString method = text(cdsMaster, "PayMethod_Id");
                               QList<QList<Variant>> flags;
                               readRows(QStringLiteral("N_CashBankOperation"),
                                        QStringLiteral("DirectPay,PayTypeFisCheck"),
                                        FilterRows()
                                            .Where(QStringLiteral("N_CashBankOperation.Comp_Id"), QStringLiteral("="),
                                                   company)
                                            .And(QStringLiteral("N_CashBankOperation.BusinessGroup_Id"),
                                                 QStringLiteral("="), LocalData.BGId)
                                            .And(QStringLiteral("N_CashBankOperation.PaymentMethod_Id"),
                                                 QStringLiteral("="), method),
                                        flags);
                               // The method's flags count only when exactly one row with both
                               // values came back. No row, several rows or a failed read fall back
                               // to the order's own DirectPay and PayTypeFisCheck.
                               const bool known = flags.size() == 1 && flags[0].size() >= 2;
                               // Only the text 1 means direct payment; any other value in the
                               // method's row, null included, gives 0.
                               directPay = known ? (VarToStr(flags[0][0]).trimmed() == QLatin1String("1") ? 1 : 0)
                                                 : int(number(cdsMaster, "DirectPay"));
                               fiscalType = known ? int(SafeFloatDef(flags[0][1], 0))
                                                  : int(number(cdsMaster, "PayTypeFisCheck"));
                               // The lambda runs only for kind 0 and ends with the check of the
                               // sale, so a refused check skips the payment and the posting
                               // together.
                               return CheckSaleDocument(true, directPay, 1, true, false, true);
                           }()) {
                    Variant split = Variant::Null();
                    // Divides the order's total with VAT over payment methods. When it answers
                    // false the order is not posted, and no transaction has been opened yet.
                    if (DistributeDocumentPaymant(number(cdsMaster, "TotalVat_LCY"), text(cdsMaster, "PayMethod_Id"),
                                                  directPay, split)) {
                        // Without a division the whole total goes to the order's own method as a
                        // single row. A total of 120 paid directly becomes one row of method, 120,
                        // 1 and the receipt's payment type.
                        if (!VarIsArray(split))
                            split = VarArrayOf({VarArrayOf({Variant(text(cdsMaster, "PayMethod_Id")),
                                                            Variant(number(cdsMaster, "TotalVat_LCY")),
                                                            Variant(directPay), Variant(fiscalType)})});
                        ::Screen()->SetCursor(crHourGlass);
                        Variant why;
                        // The posting with payments runs in a transaction opened here, and 0 means
                        // it was opened. Otherwise the reason is shown and nothing is posted.
                        began = server->BeginTransaction(why) == 0;
                        if (!began) {
                            MessageDlgEx(VarToStr(why), mtError, MsgButtons({mbOK}), HelpContext());
                        } else if (server->PostServiceOrder(id, 0, created, split) < 0) {
                            refused();
                            ExecAfterPost(false, created);
                            // Lowered before the rollback, so that an exception raised by the
                            // rollback does not make the handler below roll back a second time.
                            began = false;
                            server->RollbackTransaction(why);
                        } else {
                            // From here on the commit settles the transaction itself and rolls
                            // back when it fails, so the handler below must leave it alone.
                            began = false;
                            if (server->CommitTransaction(why) != 0) {
                                server->RollbackTransaction(why);
                                refused();
                                ExecAfterPost(false, created);
                            } else {
                                ExecAfterPost(true, created);
                                const QString invoice = VarToStr(element(created, 0));
                                // Read while the header still holds the order; the refresh that
                                // would empty it comes only after the receipt.
                                const int printCheck = int(number(cdsMaster, "N_Print_Check"));
                                if (Print) {
                                    PrintPostedDocument(created, QStringLiteral("10490"));
                                    // The second print gets the same first four values, but the
                                    // order's sub-type in place of the fifth.
                                    PrintPostedDocument(
                                        VarArrayOf({element(created, 0), element(created, 1), element(created, 2),
                                                    element(created, 3), Variant(text(cdsMaster, "DocSubType_Id"))}),
                                        QStringLiteral("10120"));
                                }
                                // The receipt follows the payments: DoCashPrint prints the cash ones only.
                                DoCashPrint(invoice, VarToStr(element(created, 4)), VarToStr(element(created, 3)),
                                            split, printCheck, false);
                                posted(created);
                            }
                        }
                    }
                }
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), logName);
        // Still set only when the exception came between the start of the transaction and its
        // settling; the half-done posting is then undone.
        if (began) {
            Variant why;
            server->RollbackTransaction(why);
        }
    }
    ::Screen()->SetCursor(crDefault);
    UpdateActionState();
    // Runs after a success and after a refusal alike, so the card shows what the server now holds
    // for the order.
    acRefresh->Execute();
    refreshCaller();
    // Posted, the order is the posted order's now (another screen shows it): the card, which would show an empty
    // record under the order's caption, closes.
    if (cdsMaster->Active() && cdsMaster->IsEmpty() && !id.isEmpty()) {
        // An empty card can also mean that the order was deleted, so the posted orders are asked
        // for its Id, and only a hit there closes the card.
        QList<QList<Variant>> left;
        if (readRows(QStringLiteral("D_PostServiceOrderHeader"), QStringLiteral("Id"),
                     FilterRows()
                         .Where(QStringLiteral("D_PostServiceOrderHeader.Comp_Id"), QStringLiteral("="), company)
                         .And(QStringLiteral("D_PostServiceOrderHeader.Id"), QStringLiteral("="), id),
                     left) >= 1)
            Close();
    }
}

// ---- Advance payments ------------------------------------------------------------------------------------------------

namespace {

// Numbers by which the advance payment card and the list of advances are requested. The first is
// also matched against the copy template's target form.
constexpr int kAdvancePaymentForm = 11051;
constexpr int kAdvancesPicker = 3680;

// The screens open now.
QSet<TCustomForm *> openForms()
{
    // A snapshot taken before a screen is requested; openedBy compares with it afterwards to find
    // what is new.
    QSet<TCustomForm *> forms;
    for (int i = 0; i < ::Screen()->FormCount(); ++i) forms.insert(::Screen()->Forms(i));
    return forms;
}

// The screen Caller opened that was not open before: a card Caller opened earlier (the needed parts' transfer
// still open, say) keeps Caller as its caller too and must never take what is meant for the new one.
TCustomForm *openedBy(TCustomForm *Caller, const QSet<TCustomForm *> &Before)
{
    // Goes through the list from its end and takes the first screen that has Caller as its caller
    // and is not in the snapshot. Null means that no new screen opened, and callers then leave the
    // rest undone.
    for (int i = ::Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *intf = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i));
            intf && intf->GetFormCaller() == Caller && !Before.contains(::Screen()->Forms(i)))
            return ::Screen()->Forms(i);
    return nullptr;
}

}   // namespace

// Opens a new advance payment card and lets it copy this order through the template set up between
// the two forms. With no template, or more than one, the user is told and nothing opens.
void TfEdServiceOrderVostrel::acGenerateAdvancePaymentExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        QList<QList<Variant>> templates;
        const int n = readRows(
            QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="),
                     Variant(kAdvancePaymentForm))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID)),
            templates);
        // Exactly one template must match this form, the target form and the company; otherwise
        // the Id stays empty and leads to the refusal below, which is also logged.
        const QString templateId =
            n == 1 && templates.size() == 1 ? VarToStr(templates[0].value(0)).trimmed() : QString();
        if (templateId.isEmpty()) {
            const QString t = MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                            QStringLiteral("Не е намерен шаблон за копиране!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Записът не е еднозначен!")) +
                QStringLiteral("\n") +
                MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                              QStringLiteral("Обърнете се към системния администратор."));
            MessageDlgEx(t, mtError, MsgButtons({mbOK}), HelpContext());
            TELException(t, QStringLiteral("TfEdServiceOrderVostrel.acGenerateAdvancePaymentExecute"));
            return;
        }
        TDefaultValues defaults;
        // The order's number is given as a default for dataset index 1; in the defaults of this
        // card index 0 is the header and 1 the lines.
        defaults.append({QStringLiteral("Description2"), Variant(text(cdsMaster, "DocumentNo")), 1, false});
        const QSet<TCustomForm *> before = openForms();
        RequestForm(kAdvancePaymentForm, {so_NewRecord}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                    defaults, this, this);
        TCustomForm *opened = openedBy(this, before);
        auto *advance = opened ? dynamic_cast<IBaseIntf *>(opened) : nullptr;
        if (!advance) return;
        advance->ProcessCopyData(text(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
        // After the copy the advance no longer has this card as its caller, so a later openedBy
        // does not consider it and it goes on as a screen of its own.
        advance->SetFormCaller(nullptr);
        opened->BringToFront();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acGenerateAdvancePaymentExecute"));
    }
}

// Opens the list of the invoiced customer's advances on the sales setup's advance account. The
// chosen records come back later through ProcessSelectedRecords, which knows from
// bAdvanceSelectedRecords that they are advances.
void TfEdServiceOrderVostrel::acAddAdvancePaymentExecute(TObject *)
{
    // A refusal leaves no choice pending: a later selection of the card (a customer's lookup) stays what it is.
    bAdvanceSelectedRecords = false;
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        QList<QList<Variant>> account;
        // The account must come from exactly one setup row and must not be blank; without it the
        // list could not be limited to advances, so the user is told and no list opens.
        if (readRows(QStringLiteral("C_SalesSetup"), QStringLiteral("AdvancePaymentAccount"),
                     FilterRows().Where(QStringLiteral("C_SalesSetup.Id"), QStringLiteral("="), LocalData.CompanyID),
                     account) != 1 ||
            account.size() != 1 || VarToStr(account[0].value(0)).trimmed().isEmpty()) {
            showError(QStringLiteral("err_SaleAdvancePaymentAccountNotSelected"),
                      QStringLiteral("Не е избрана сметка за авансово плащане по продажба!"));
            return;
        }
        const Variant restrict = FilterRows()
                                     .Where(QStringLiteral("G_LAccountDimension.ReferenceType"), QStringLiteral("="), 0)
                                     .And(QStringLiteral("G_LAccountDimension.Reference_Id"), QStringLiteral("="),
                                          text(cdsMaster, "InvToContragent_Id"))
                                     .And(QStringLiteral("G_LAccountDimension.Account_Id"), QStringLiteral("="),
                                          VarToStr(account[0].value(0)).trimmed());
        // Raised before the list opens, so that it is already set when the selection comes back.
        // Both handlers below lower it again, as a failed opening brings no selection.
        bAdvanceSelectedRecords = true;
        bool running = false;
        TShowOption options;
        options.Include(so_SelectMulty);
        options.Include(so_AllowEdit);
        // The order of the source fields matters: ProcessSelectedRecords reads Id, Account_Id,
        // sAmount and Description as values 0 to 3 of each record.
        GetSelector(kAdvancesPicker, QStringLiteral("Id,Account_Id,sAmount,Description"),
                    QStringLiteral("AccountDimension_Id,Code,UnitPrice,DocumentNo"), cdsDetail, Variant::Null(),
                    restrict, false, running, true, options, TDefaultValues(), this, QStringLiteral("<#NoField#>"));
    } catch (const EAbort &) {
        bAdvanceSelectedRecords = false;
        throw;
    } catch (const std::exception &e) {
        bAdvanceSelectedRecords = false;
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acAddAdvancePaymentExecute"));
    }
}

bool TfEdServiceOrderVostrel::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                     const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    // Selections that were not started by the advances command belong to the base card and go
    // there unchanged.
    if (!bAdvanceSelectedRecords)
        return TfEdServiceOrder::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    // Used up at once, so the mark holds for a single selection, also when that selection turns
    // out empty.
    bAdvanceSelectedRecords = false;
    if (inSelectedRecords.isEmpty()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoAdvanceMarkedVostrel"),
                                   QStringLiteral("Не е маркирано авансово плащане: маркирайте авансите, които да се "
                                                  "приспаднат, и изберете отново.")),
                     mtWarning, MsgButtons({mbOK}), HelpContext());
        return false;
    }
    if (!cdsDetailSvr || !cdsDetailSvr->Active()) return false;
    // Each chosen advance becomes a line of the labour page: an account line (the advance's account, its VAT and
    // posting groups) one unit below 0 at the advance's amount, so that the order's invoice deducts it.
    TField *type = cdsDetailSvr->FindField(QStringLiteral("Type"));
    // The handler of Type is taken off while lines are added, since setting the type would start
    // its rule on a line that has no code yet. It is put back at the end, after an error as well.
    const TFieldNotifyEvent typeChange = type ? type->OnChange : TFieldNotifyEvent();
    if (type) type->OnChange = nullptr;
    const bool inFieldChange = pblInFieldChange;
    bool result = false;
    try {
        const double cf = number(cdsMaster, "CurrencyFactor");
        const bool withVat = int(number(cdsMaster, "PriceIncludingVAT")) != 0;
        for (const TRecordLine &record : inSelectedRecords) {
            // The chosen entry's values in the order of the selector's source fields.
            auto at = [&record](int i) { return i < record.size() ? record[i].FieldValue : Variant(); };
            const QString advance = VarToStr(at(0)).trimmed();
            QString description = VarToStr(at(3)).trimmed();
            QList<QList<Variant>> own;
            readRows(QStringLiteral("G_LAccountDimension"), QStringLiteral("Description"),
                     FilterRows()
                         .Where(QStringLiteral("G_LAccountDimension.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                         .And(QStringLiteral("G_LAccountDimension.Id"), QStringLiteral("="), advance),
                     own);
            // The advance's own description from the ledger replaces the one shown in the list,
            // provided it was found and is not blank.
            if (own.size() == 1 && !VarToStr(own[0].value(0)).trimmed().isEmpty())
                description = VarToStr(own[0].value(0)).trimmed();
            cdsDetailSvr->Append();
            cdsDetailSvr->FieldByName(QStringLiteral("Type"))->SetAsInteger(kAccountLine);
            if (TField *itemType = cdsDetailSvr->FindField(QStringLiteral("ItemType"));
                itemType && !itemType->ReadOnly())
                itemType->SetAsInteger(kAccountLine);
            // Written after Type and with the guard flag not raised here, so the code's rule sees
            // an account line and gives it the account's posting groups. The VAT percent read
            // further down depends on that.
            cdsDetailSvr->FieldByName(QStringLiteral("Code"))->SetAsString(VarToStr(at(1)).trimmed());
            // The code's rule may have closed the edit, and the fields below need it open.
            if (!editing(cdsDetailSvr)) cdsDetailSvr->Edit();
            // Description and the quantity of -1 go in with the flag raised, so that they start no
            // pricing; the price is worked out from the advance below.
            pblInFieldChange = true;
            cdsDetailSvr->FieldByName(QStringLiteral("Description"))->SetAsString(description);
            cdsDetailSvr->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(-1);
            if (TField *base = cdsDetailSvr->FindField(QStringLiteral("Quantity_Base"))) base->SetAsFloat(-1);
            pblInFieldChange = inFieldChange;
            cdsDetailSvr->FieldByName(QStringLiteral("AccountDimension_Id"))->SetAsString(advance);
            const double amount = SafeFloatDef(at(2), 0);
            const double percent = number(cdsDetailSvr, "VATPercent");
            // A factor of 0 gives no price rather than an infinite one.
            double price = 0;
            // An advance of 100 at 20 percent VAT gives a price of 120 when the order's prices
            // include VAT and 100 when they do not. At a currency factor of 2 these become 60 and
            // 50. With the quantity of -1 the line lowers the order's total.
            if (cf != 0) price = withVat ? amount * (percent / 100 + 1) / cf : amount / cf;
            cdsDetailSvr->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(price);
            cdsDetailSvr->Post();
        }
        result = true;
    } catch (const std::exception &e) {
        result = false;
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.ProcessSelectedRecords"));
    }
    pblInFieldChange = false;
    if (type) type->OnChange = typeChange;
    bAdvanceSelectedRecords = false;
    return result;
}

// ---- Transfers -------------------------------------------------------------------------------------------------------

namespace {

// Numbers by which the transfer card and the list of an order's transfers are requested.
constexpr int kTransferCard = 10411;
constexpr int kOrderTransfers = 860140;
// Quantities are floating-point sums, so differences up to this size count as none; otherwise a
// rounding remainder would ask for a transfer or a return.
constexpr double kQtyEps = 0.000001;

}   // namespace

// Whether the order belongs to a reception. Such orders use the transfers written here, others the
// base card's.
bool TfEdServiceOrderVostrel::ofReception()
{
    return !text(cdsMaster, "ServiceMaster_Id").isEmpty();
}

// Opens the list of transfers limited to this order by passing its Id as Doc_Id; the card itself
// is not changed or saved.
void TfEdServiceOrderVostrel::acGetTransferInformationExecute(TObject *)
{
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        RequestForm(kOrderTransfers, {so_Normal}, Variant::Null(), Variant::Null(),
                    VarArrayOf({VarArrayOf(
                        {Variant(QStringLiteral("Doc_Id")), cdsMaster->FieldByName(QStringLiteral("Id"))->Value()})}),
                    nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acGetTransferInfoExecuteExecute"));
    }
}

// Prepares the transfer of missing parts: the driver is checked, unsaved changes are stored with
// the user's consent, the workshop store is looked up, and CallTransferForNeededQtys does the
// rest.
void TfEdServiceOrderVostrel::acTransferNeededQtyExecute(TObject *Sender)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    if (!ofReception()) {
        TfEdServiceOrder::acTransferNeededQtyExecute(Sender);
        return;
    }
    // Asked before the question about saving, as a save would be refused for the same reason;
    // notSavedForTransfer tells the user.
    if (number(cdsMaster, "_DriverChecked") == 0) {
        notSavedForTransfer();
        return;
    }
    // Unsaved changes: the user is asked whether the order is saved first (the transfer reads the stored order);
    // the shared err_SaveBeforePostQuestion reads as a statement with only OK in some editions' texts.
    if (unsavedData(this)) {
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_SaveBeforeTransferVostrel"),
                                       QStringLiteral("Работната карта има незаписани промени. Да се запише ли, преди "
                                                      "да се направи трансферът?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        acSave->Execute();
        if (notSavedForTransfer()) return;
    }
    try {
        QList<QList<Variant>> found;
        // Starts from the company's inventory setup and joins the order's business group, that
        // group's workshop store and the default transit group. As the joins are left joins, a
        // missing store still gives a row, with nulls that are tested below.
        const QString table =
            QStringLiteral("C_InventorySetup WITH(NOLOCK) LEFT JOIN N_BusinessGroup WITH(NOLOCK) ON(N_BusinessGroup.id "
                           "= %1)AND(N_BusinessGroup.Comp_Id = C_InventorySetup.Id) LEFT JOIN N_BusinessGroup AS "
                           "SrvStoreBG WITH(NOLOCK) ON(SrvStoreBG.id = N_BusinessGroup.SrvStoreBG_Id)AND(SrvStoreBG."
                           "Comp_Id = C_InventorySetup.Id) LEFT JOIN N_BusinessGroup AS TransitBG WITH(NOLOCK) ON("
                           "TransitBG.id = C_InventorySetup.DefaultTransitBG)AND(TransitBG.Comp_Id = "
                           "C_InventorySetup.Id) ")
                .arg(QuotedStr(text(cdsMaster, "BusinessGroup_Id")));
        readRows(table, QStringLiteral("SrvStoreBG.Id,SrvStoreBG.Name,DefaultTransitBG,TransitBG.Name"),
                 FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="), LocalData.CompanyID),
                 found);
        // The store needs both an Id and a name. The row goes on as store Id, store name, transit
        // Id, transit name, and the next method takes the first and the third.
        if (found.size() == 1 && found[0].size() >= 4 && !found[0][0].IsNull() && !found[0][1].IsNull() &&
            !VarToStr(found[0][0]).trimmed().isEmpty())
            CallTransferForNeededQtys(VarArrayOf(found[0]));
        else
            showError(QStringLiteral("err_TransferBGNotFoundInSetup"),
                      QStringLiteral("Не са намерени сервизният склад и транзитният обект в настройките!"));
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acTransferNeededQtyExecute"));
    }
}

// The order's save before a transfer was refused (by its own message), or would be (its driver not checked, said
// here): the user is told that no transfer was made, and true.
bool TfEdServiceOrderVostrel::notSavedForTransfer()
{
    // The driver is looked at first, because an order with him unchecked counts as unsaved even
    // when it has no changes waiting. False means that the order is stored and the transfer may go
    // on.
    const bool driver = number(cdsMaster, "_DriverChecked") == 0;
    if (!driver && !unsavedData(this)) return false;
    QString msg = MessageTextOr(QStringLiteral("err_TransferNotMadeVostrel"),
                                QStringLiteral("Трансферът не е направен: работната карта не е записана."));
    // A card without changes is not sent to the save, which would say why: the reason is said here.
    if (driver)
        msg = MessageTextOr(QStringLiteral("err_DriverNotCheckedVKLD"),
                            QStringLiteral("Данните на шофьора не са проверени: изберете лицето за контакт!")) +
            QLatin1Char('\n') + msg;
    MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
    return true;
}

// Makes one transfer for what the part lines lack. The needs are written to the lines and stored,
// the server makes the transfer from them, and then the lines count the parts as moved, the order
// is saved again and the transfer opens. Each stop before the server's answer leaves the moved
// quantities untouched.
void TfEdServiceOrderVostrel::CallTransferForNeededQtys(const Variant &Objects)
{
    if (!ofReception()) {
        TfEdServiceOrder::CallTransferForNeededQtys(Objects);
        return;
    }
    // Three elements are the least that reach the transit Id at position 2; a shorter list, or a
    // value that is no array, ends the call silently.
    if (!VarIsArray(Objects) || VarArrayHighBound(Objects) - VarArrayLowBound(Objects) < 2) return;
    const int low = VarArrayLowBound(Objects);
    const QString source = VarToStr(Objects[low]).trimmed(), transit = VarToStr(Objects[low + 2]).trimmed();
    // A work order with its driver not checked is never saved: it is said at once.
    if (number(cdsMaster, "_DriverChecked") != 0) acSave->Execute();
    if (notSavedForTransfer()) return;
    // Raised only after the save above, which may still return parts. The saves made from here on
    // must not start a return in the middle of the transfer.
    m_inTransfer = true;
    const TDataSetNotifyEvent afterEdit = cdsDetail->AfterEdit;
    // The loops below edit line after line, so the handler that answers a user's edit is taken off
    // and the bound controls are kept from following each step.
    cdsDetail->AfterEdit = TDataSetNotifyEvent();
    cdsDetail->DisableControls();
    ::Screen()->SetCursor(crHourGlass);
    // Puts back the controls, the handler, the cursor and the flag on each way out, the early
    // returns included.
    struct TRestore {
        TfEdServiceOrderVostrel *card;
        TDataSetNotifyEvent afterEdit;
        ~TRestore()
        {
            card->cdsDetail->EnableControls();
            card->cdsDetail->AfterEdit = afterEdit;
            ::Screen()->SetCursor(crDefault);
            card->m_inTransfer = false;
        }
    } restore{this, afterEdit};
    try {
        // Each part line's need: its base quantity less what is at the order (moved and not given back).
        bool needed = false;
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            if (int(number(cdsDetail, "Type")) != kPartLine) continue;
            // A line of 5 with 3 moved and 1 given back has 2 at the order and needs 3 more.
            const double need = number(cdsDetail, "Quantity_Base") -
                (number(cdsDetail, "_QtyAddToTransfer") - number(cdsDetail, "_QtyAddToReturnTransfer"));
            // A line without an item code, or one that already has enough, asks for 0. This also
            // clears a need left from an earlier attempt.
            const double calculated = need > kQtyEps && !text(cdsDetail, "Code").isEmpty() ? need : 0;
            if (calculated > 0) needed = true;
            // Written only where the value differs, so that unchanged lines do not count as
            // changes and an order with nothing new is not saved again.
            if (std::fabs(number(cdsDetail, "_CalculatedQty") - calculated) > kQtyEps) {
                cdsDetail->Edit();
                cdsDetail->FieldByName(QStringLiteral("_CalculatedQty"))->SetAsFloat(calculated);
                cdsDetail->Post();
            }
        }
        cdsDetail->First();
        // The server procedure is given the order's Id and no quantities, so the needs must be
        // stored before it is called. If changes remain after the save, no transfer is made.
        if (cdsDetail->ChangeCount() > 0) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            acSave->Execute();
            if (unsavedData(this)) return;
        }
        // Asked after the save on purpose of order: needs reset to 0 have been stored by then,
        // even though no transfer follows.
        if (!needed) {
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_SrvNoItemsToTransferFound"),
                                       QStringLiteral("Няма артикули за трансфер.")),
                         mtWarning, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QString sql = QStringLiteral("usp_CallTransferForNeededQty %1, %2,%3,%4,%5,%6")
                                .arg(QuotedStr(LocalData.CompanyID), QuotedStr(source), QuotedStr(transit),
                                     QuotedStr(text(cdsMaster, "BusinessGroup_Id")), QuotedStr(LocalData.UserId),
                                     QuotedStr(text(cdsMaster, "Id")));
        Variant answer;
        const int n = DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Doc_Id,Error,ErrMsg"),
                                                           Variant::Null(), answer, true);
        const QList<QList<Variant>> r = n > 0 ? rowsOf(answer) : QList<QList<Variant>>();
        const QList<Variant> row = r.isEmpty() ? QList<Variant>() : r.first();
        // No transfer made: the moved quantities stay as they are.
        if (n < 0 || row.isEmpty() || row.value(0).IsNull() || SafeFloatDef(row.value(1), 0) != 0) {
            // Reached when the call failed, gave no row or no document Id, or reported an error.
            // The reason is the connection's for a failed call and the procedure's ErrMsg
            // otherwise.
            QString msg = MessageTextOr(QStringLiteral("err_CommonError"), QStringLiteral("Грешка!"));
            const QString why = n < 0 ? DM->GetServerMethods()->ReasonOf(QStringLiteral("RequestValue"))
                                      : VarToStr(row.value(2)).trimmed();
            if (!why.isEmpty()) msg += QStringLiteral("\n") + why;
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QString transferId = VarToStr(row[0]).trimmed();
        if (TField *status = cdsMaster->FindField(QStringLiteral("ServiceOrderStatus"));
            status && status->AsInteger() == 0) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            status->SetAsInteger(1);
        }
        // What the transfer moves is at the order from now on.
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            // A line with 3 moved and a need of 3 now has 6 moved and a need of 0. Clearing the
            // need keeps the same parts from being asked for twice.
            const double calculated = number(cdsDetail, "_CalculatedQty");
            if (int(number(cdsDetail, "Type")) != kPartLine || calculated <= 0) continue;
            cdsDetail->Edit();
            cdsDetail->FieldByName(QStringLiteral("_QtyAddToTransfer"))
                ->SetAsFloat(number(cdsDetail, "_QtyAddToTransfer") + calculated);
            cdsDetail->FieldByName(QStringLiteral("_CalculatedQty"))->SetAsFloat(0);
            cdsDetail->Post();
        }
        cdsDetail->First();
        if (!editing(cdsMaster)) cdsMaster->Edit();
        acSave->Execute();
        // The card is handed on to the transfer: its close leaves the transfer in front.
        prvCalledBuffer = true;
        // Taken right before the request, so that a transfer opened earlier from this card is not
        // mistaken for the new one.
        const QSet<TCustomForm *> before = openForms();
        RequestForm(kTransferCard, {so_Normal},
                    FilterRows()
                        .Where(QStringLiteral("D_TransferHeader.Id"), QStringLiteral("="), transferId)
                        .And(QStringLiteral("D_TransferHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                    Variant::Null(), Variant::Null(), nullptr, {}, this, this);
        if (TCustomForm *form = openedBy(this, before)) {
            if (auto *transfer = dynamic_cast<IBaseIntf *>(form)) transfer->UpdateActionState();
            form->BringToFront();
        }
    } catch (const EAbort &) {
        // An abort is silent, but a line left open in one of the loops is given up, so that no
        // half-written quantity is kept.
        if (editing(cdsDetail)) cdsDetail->Cancel();
    } catch (const std::exception &e) {
        if (editing(cdsDetail)) cdsDetail->Cancel();
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.CallTransferForNeededQtys"));
    }
}

// A deleted part line that had parts moved to it queues its item. The parts themselves go back at
// the next successful save, when giveBack asks the server how many. The base card's rule runs
// first, so a deletion it stops by raising queues nothing.
void TfEdServiceOrderVostrel::cdsDetailBeforeDelete(TDataSet *DataSet)
{
    TfEdServiceOrder::cdsDetailBeforeDelete(DataSet);
    if (DataSet != cdsDetail || int(number(DataSet, "Type")) != kPartLine) return;
    if (number(DataSet, "_QtyAddToTransfer") > 0) {
        const QString code = text(DataSet, "Code");
        if (!code.isEmpty()) m_itemsToGiveBack << code;
    }
    // The line no longer exists, so it leaves the list of touched lines.
    m_updatedLines.removeAll(text(DataSet, "Id"));
}

// For an order of a reception the answer is simply true: its surplus is handled by queueGiveBack
// and giveBack around the save.
bool TfEdServiceOrderVostrel::CorrectTransfer()
{
    if (!ofReception()) return TfEdServiceOrder::CorrectTransfer();
    return true;
}

// Reads the reception and turns it into the header values of a new order. False, with a message,
// when no Id is given, the read fails, or the reception is not found with DocStatus 0. Defaults is
// emptied first, so a refusal leaves no old values in it.
bool TfEdServiceOrderVostrel::NewOrderDefaults(const QString &Reception, TDefaultValues &Defaults)
{
    Defaults.clear();
    QList<QList<Variant>> found;
    if (!Reception.trimmed().isEmpty())
        readRows(
            QStringLiteral("D_MainServiceOrder"),
            QStringLiteral(
                "Id,DocumentNo,Contragent_Id,SrvItem_Id,DriverName,CntrMobileNo,CntrEMail,AvailableFuel,_Contact_id"),
            FilterRows()
                .Where(QStringLiteral("D_MainServiceOrder.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("D_MainServiceOrder.Id"), QStringLiteral("="), Reception.trimmed())
                .And(QStringLiteral("D_MainServiceOrder.DocStatus"), QStringLiteral("="), 0),
            found);
    if (found.size() != 1 || found[0].size() < 9) {
        showError(QStringLiteral("err_NewWorkOrderNeedsOpenReceptionVostrel"),
                  QStringLiteral("Новата работна карта се създава към приемането на текущата работна карта, а няма "
                                 "такава или приемането ѝ не е отворено. Работна карта към друго приемане се създава "
                                 "от сервизна оферта."));
        return false;
    }
    const QList<Variant> &r = found[0];
    // The vehicle before the contact person: the contact chosen for an order with a vehicle checks the driver.
    const char *const fields[] = {"ServiceMaster_Id", "MainDocument_No", "Contragent_Id", "SrvItem_Id", "DriverName",
                                  "DriverMobileNo",   "DriverEMail",     "AvailableFuel", "_Contact_Id"};
    // Value i of the read goes to name i of the list, so both lists must keep the same order:
    // DocumentNo, at 1, becomes MainDocument_No and CntrMobileNo, at 5, becomes DriverMobileNo.
    // Blank values are left out, and the new record keeps what it has there.
    for (int i = 0; i < 9; ++i)
        if (!VarToStr(r[i]).trimmed().isEmpty())
            Defaults.append({QString::fromLatin1(fields[i]), Variant(VarToStr(r[i]).trimmed()), 0, false});
    return true;
}

void TfEdServiceOrderVostrel::acInsertRecordExecute(TObject *Sender)
{
    if (cdsMaster->State() == dsInsert) return;
    // The reception is the current order's. When the card shows none, it is taken from the
    // defaults the card was opened with, so a card opened straight on a new order works as well.
    QString reception;
    if (cdsMaster->Active() && !cdsMaster->IsEmpty()) reception = text(cdsMaster, "ServiceMaster_Id");
    for (const TDefaultValue &d : pblDefaultValues)
        if (reception.isEmpty() && d.CdsIndex == 0 && d.FieldName == QLatin1String("ServiceMaster_Id"))
            reception = VarToStr(d.Value).trimmed();
    TDefaultValues defaults;
    if (!NewOrderDefaults(reception, defaults)) return;
    // The card's defaults are replaced as a whole, so that the base card fills the new record from
    // the reception and not from values meant for an earlier one.
    pblDefaultValues = defaults;
    // The reception's vehicle comes with the new record: its note is shown by "!", not said.
    const bool filling = m_fillingDefaults;
    m_fillingDefaults = true;
    try {
        TfEdServiceOrder::acInsertRecordExecute(Sender);
    } catch (...) {
        // The former value goes back before the exception passes on; left raised, the flag would
        // silence the warning note for the rest of the card's life.
        m_fillingDefaults = filling;
        throw;
    }
    m_fillingDefaults = filling;
}

// Cancelling brings deleted lines and old quantities back, so the items queued because of them
// must not be returned at the next save.
void TfEdServiceOrderVostrel::acCancelExecute(TObject *Sender)
{
    TfEdServiceOrder::acCancelExecute(Sender);
    m_itemsToGiveBack.clear();
    m_updatedLines.clear();
}

// Each part line holding more than it needs now (moved and not given back above its base quantity) queues its item
// for the return transfer; what a line counts as given back grows only by what a saved return transfer carries.
void TfEdServiceOrderVostrel::queueGiveBack()
{
    if (!cdsDetail->Active()) return;
    // A line still open is posted first, so that its new quantity is in the dataset when the
    // surplus is worked out.
    if (editing(cdsDetail)) cdsDetail->Post();
    cdsDetail->DisableControls();
    // Turns the controls on again however the loop ends, also when an exception leaves it.
    struct TEnable {
        TDataSet *ds;
        ~TEnable() { ds->EnableControls(); }
    } enable{cdsDetail};
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        if (int(number(cdsDetail, "Type")) != kPartLine) continue;
        // With 6 moved and 1 given back the line holds 5. If it now needs 3, its item is queued;
        // at 5 or more it is not. An item on several lines is queued once.
        const double moved = number(cdsDetail, "_QtyAddToTransfer") - number(cdsDetail, "_QtyAddToReturnTransfer");
        const QString code = text(cdsDetail, "Code");
        if (!code.isEmpty() && number(cdsDetail, "Quantity_Base") < moved - kQtyEps &&
            !m_itemsToGiveBack.contains(code))
            m_itemsToGiveBack << code;
    }
    cdsDetail->First();
}

// The return transfer of the queued items from the order's business group to its workshop store, its quantities
// the server's (what was received at the order less what went back already less what the lines need now: never
// more than was moved), written through the transfer card and saved there. Only what the saved transfer carries
// counts as given back: the lines' given-back quantities grow by it and the order is saved again. An item the
// server gives nothing back for (its transfer not received yet) or a transfer that was not saved is said, and the
// item stays queued for the next save.
void TfEdServiceOrderVostrel::giveBack()
{
    // Reached after each successful save outside a transfer; with nothing queued it costs no call
    // to the server.
    if (m_itemsToGiveBack.isEmpty()) return;
    QStringList items;
    // One line per item: the server's quantity is the item's whole give-back.
    for (const QString &code : m_itemsToGiveBack)
        if (!code.isEmpty() && !items.contains(code)) items << code;
    QStringList kept;
    bool notSaved = false;
    try {
        const QString table = QStringLiteral("C_InventorySetup WITH(NOLOCK) LEFT JOIN N_BusinessGroup WITH(NOLOCK) ON("
                                             "N_BusinessGroup.id = %1)AND(N_BusinessGroup.Comp_Id = "
                                             "C_InventorySetup.Id) ")
                                  .arg(QuotedStr(text(cdsMaster, "BusinessGroup_Id")));
        QList<QList<Variant>> setup;
        readRows(table, QStringLiteral("N_BusinessGroup.SrvStoreBG_Id,DefaultTransitBG,TransferSeries_Id"),
                 FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="), LocalData.CompanyID),
                 setup);
        // The workshop store and the transit group are both required. Without them the user is
        // told and the queue stays whole for a later save.
        if (setup.size() != 1 || setup[0].size() < 2 || VarToStr(setup[0][0]).trimmed().isEmpty() ||
            VarToStr(setup[0][1]).trimmed().isEmpty()) {
            showError(QStringLiteral("err_TransferBGNotFoundInSetup"),
                      QStringLiteral("Не са намерени сервизният склад и транзитният обект в настройките!"));
            return;
        }
        const QString store = VarToStr(setup[0][0]).trimmed(), transit = VarToStr(setup[0][1]).trimmed();
        const QString workshop = text(cdsMaster, "BusinessGroup_Id");
        // The return is numbered from the transfers' series when it is saved.
        const QString series = VarToStr(setup[0].value(2)).trimmed();
        TDefaultValues header{{QStringLiteral("Businessgroup_Id"), Variant(workshop), 0, false},
                              {QStringLiteral("IntransitBGroup_Id"), Variant(transit), 0, false},
                              {QStringLiteral("RecvBGroup_Id"), Variant(store), 0, false},
                              {QStringLiteral("ServiceOrder_Id"), Variant(text(cdsMaster, "Id")), 0, false},
                              {QStringLiteral("Comment"), Variant(text(cdsMaster, "DocumentNo")), 0, false}};
        // The series is optional: without one in the setup the transfer card gets no default for
        // it.
        if (!series.isEmpty()) header.append({QStringLiteral("Series_Id"), Variant(series), 0, false});
        TDefaultValues lines;
        QStringList sent;
        for (const QString &code : items) {
            const QString sql = QStringLiteral("exec dbo.usp_CorrectTransfer_ZUV%1, %2, %3, %4, %5")
                                    .arg(QuotedStr(LocalData.CompanyID), QuotedStr(workshop), QuotedStr(store),
                                         QuotedStr(code), QuotedStr(text(cdsMaster, "Id")));
            Variant answer;
            const int n = DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Quantity"), Variant::Null(),
                                                               answer, true);
            // A failed call ends the attempt before any transfer is opened, and since the queue
            // has not been touched, all its items wait for the next save.
            if (n < 0) return;
            const QList<QList<Variant>> r = n > 0 ? rowsOf(answer) : QList<QList<Variant>>();
            // No row, or a blank quantity, means that the server has nothing to return for this
            // item now, so it stays queued while the others go on.
            if (r.isEmpty() || VarToStr(r[0].value(0)).trimmed().isEmpty()) {
                kept << code;
                continue;
            }
            sent << code;
            lines.append({QStringLiteral("Item_Id"), Variant(code), 1, false});
            lines.append({QStringLiteral("Quantity"), r[0].value(0), 1, true});
            // The quantity to ship equals the line's whole quantity, so the transfer is made out
            // to send everything at once.
            lines.append({QStringLiteral("QtyToShip"), r[0].value(0), 1, true});
        }
        QHash<QString, double> carried;
        if (!lines.isEmpty()) {
            const QSet<TCustomForm *> before = openForms();
            RequestForm(kTransferCard, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, header,
                        this, this);
            TCustomForm *form = openedBy(this, before);
            auto *transfer = form ? dynamic_cast<IBaseIntf *>(form) : nullptr;
            auto *card = form ? dynamic_cast<TfBase *>(form) : nullptr;
            if (transfer && card) {
                transfer->SetCdsValues(lines, true, true, false);
                // The transfer stops counting this card as its caller before it is saved, so it is
                // from then on independent of the order.
                transfer->SetFormCaller(nullptr);
                transfer->SaveDocument();
                // What the transfer carries as the server stored it (nothing when its save was refused).
                const QString transferId = text(card->cdsMaster, "Id");
                QList<QList<Variant>> stored;
                TClientDataSet *head = card->cdsMaster;
                // Only a header that is neither open nor changed proves that the save went
                // through. Otherwise stored stays empty, and the items sent are treated as not
                // returned.
                if (!transferId.isEmpty() && !editing(head) && head->ChangeCount() == 0)
                    readRows(
                        QStringLiteral("D_TransferLine"), QStringLiteral("Item_Id,Quantity,QtyPerUnit"),
                        FilterRows()
                            .Where(QStringLiteral("D_TransferLine.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                            .And(QStringLiteral("D_TransferLine.Master_Id"), QStringLiteral("="), transferId),
                        stored);
                for (const QList<Variant> &row : stored) {
                    // Brings the line to base units: 2 packs of 6 count as 12. A missing factor,
                    // or one not above 0, counts as 1, and several lines of one item are added up.
                    const double perUnit = SafeFloatDef(row.value(2), 1);
                    carried[VarToStr(row.value(0)).trimmed()] +=
                        SafeFloatDef(row.value(1), 0) * (perUnit > 0 ? perUnit : 1);
                }
            }
            for (const QString &code : sent)
                if (!carried.contains(code)) {
                    // An item that was sent but is not on the stored transfer goes back into the
                    // queue, and the user is told that the transfer was not saved.
                    kept << code;
                    notSaved = true;
                }
        }
        // Replaced before the order is saved again below, because that save runs queueGiveBack,
        // which adds to this list what the lines still hold too much of.
        m_itemsToGiveBack = kept;
        // What went back is given back on the lines that hold more than they need, and saved with the order.
        if (!carried.isEmpty()) {
            m_inTransfer = true;
            const bool changing = pblInFieldChange;
            // The given-back quantities are bookkeeping, so the flag keeps the guarded line rules
            // still while they are written and saved.
            pblInFieldChange = true;
            struct TReset {
                TfEdServiceOrderVostrel *card;
                bool changing;
                ~TReset()
                {
                    card->m_inTransfer = false;
                    card->pblInFieldChange = changing;
                }
            } reset{this, changing};
            cdsDetail->DisableControls();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                const QString code = text(cdsDetail, "Code");
                if (int(number(cdsDetail, "Type")) != kPartLine || carried.value(code) <= kQtyEps) continue;
                const double excess = number(cdsDetail, "_QtyAddToTransfer") -
                    number(cdsDetail, "_QtyAddToReturnTransfer") - number(cdsDetail, "Quantity_Base");
                // The returned amount is shared out in line order, each line taking at most its
                // surplus. With 5 returned, a first line with 3 too many takes 3 and a second with
                // 4 too many takes 2.
                const double back = std::min(excess, carried.value(code));
                if (back <= kQtyEps) continue;
                cdsDetail->Edit();
                cdsDetail->FieldByName(QStringLiteral("_QtyAddToReturnTransfer"))
                    ->SetAsFloat(number(cdsDetail, "_QtyAddToReturnTransfer") + back);
                cdsDetail->Post();
                carried[code] -= back;
            }
            cdsDetail->First();
            cdsDetail->EnableControls();
            // Without a changed line there is nothing to store. Otherwise the order is saved once
            // more, with m_inTransfer raised, so that this save does not come back into this
            // method.
            if (cdsDetail->ChangeCount() > 0) {
                if (!editing(cdsMaster)) cdsMaster->Edit();
                acSave->Execute();
            }
        }
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acSaveExecute"));
    }
    if (notSaved)
        showError(QStringLiteral("err_ReturnTransferNotSavedVostrel"),
                  QStringLiteral("Обратният трансфер към сервизния склад не е записан: частите не са върнати."));
    // Items the user has already been told about are left out, so a part that waits over several
    // saves is mentioned once. After a transfer that was not saved the other message stands alone,
    // and these items are not marked as told.
    QStringList untold;
    for (const QString &code : kept)
        if (!m_toldNotGivenBack.contains(code)) untold << code;
    if (!notSaved && !untold.isEmpty()) {
        m_toldNotGivenBack << untold;
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_PartsNotGivenBackVostrel"),
                                   QStringLiteral("Частите не са върнати в сервизния склад: трансферът им до работната "
                                                  "карта още не е получен или няма какво да се върне: %1. Ще бъдат "
                                                  "върнати при следващ запис."))
                         .replace(QStringLiteral("%1"), untold.join(QStringLiteral(", "))),
                     mtWarning, MsgButtons({mbOK}), HelpContext());
    }
}

void TfEdServiceOrderVostrel::readDmsSettings()
{
    // The list held before is replaced, so each showing of the card works with the settings as
    // they are then.
    slTemp = workshopdms::Read(QStringLiteral("TfEdServiceOrderVostrel"));
}

void TfEdServiceOrderVostrel::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The base card's closing runs unless the card has been handed on to a transfer it opened,
    // which CallTransferForNeededQtys marks in prvCalledBuffer. In that case the steps are done
    // here, so that the screens opened from the card outlive it.
    if (!prvCalledBuffer) {
        TfEdServiceOrder::FormClose(Sender, Action);
        return;
    }
    prvClosed = true;
    SaveFormSetings();
    // The card is freed once this method returns, so every reference other screens hold to it has
    // to be cleared before then.
    Action = caFree;
    TCustomForm *mainWindow = Application()->MainForm();
    if (IMainFormIntf *main = mainWindow ? Supports<IMainFormIntf>(mainWindow) : nullptr) {
        main->SetFilterIndicator(false);
        main->DeleteMdiChildFromTV(this);
        // A card that locked the main window's menu gives it back (else the menu would stay locked).
        if (pblShowOption.Contains(so_LockMainPanel)) main->SetMenuHolderEnabled(true);
    }
    // Any open screen that still names this card as its caller forgets it; it would otherwise call
    // a freed object when it refreshes its caller.
    for (int i = 0; i < ::Screen()->FormCount(); ++i)
        if (auto *other = dynamic_cast<IBaseIntf *>(::Screen()->Forms(i)); other && other->GetFormCaller() == this)
            other->SetFormCaller(nullptr);
    // The screens the card opened are its components (the transfer among them): they go over to the application,
    // so that freeing the card leaves them open.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // Walked from the last component down, because each screen handed over leaves this card's
        // list and the indexes after it shift. Components that are no forms, and forms already
        // being destroyed, stay.
        auto *form = dynamic_cast<TCustomForm *>(Components(i));
        if (!form || form->Destroying()) continue;
        try {
            Application()->InsertComponent(form);
        } catch (const EComponentError &) {
            // Component names must be unique within one owner, so the application refuses a second
            // screen of the same name. With its name cleared the screen is accepted.
            form->SetName(QString());
            Application()->InsertComponent(form);
        }
        // The screen's own record of its owner is changed as well, so that it no longer points to
        // the card that is about to go.
        if (auto *screen = dynamic_cast<IBaseIntf *>(form)) screen->SetFormOwner(Application());
    }
}
