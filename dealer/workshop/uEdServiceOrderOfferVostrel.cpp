/*
 * Runs the service offer card on top of the workshop's work order card: it prices the lines for
 * the invoiced customer, sets labour quantities from the norm hours of the vehicle's make and
 * model, shows the vehicle's warning and turns the offer into a work order. Parts lie in
 * cdsDetail; labour lies in cdsDetailSvr when the card has that page, otherwise in cdsDetail under
 * its own line type. Handlers write fields that have handlers themselves, so pblInCalcField,
 * pblInFieldChange and pblInCopyData are raised, tested and put back around those writes. The
 * conversion works on the stored offer, so it needs a saved card and reads it again afterwards.
 */
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"

#include "service/orders/SrvOrderLabourLines.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "sales/documents/uSaleCallculations.h"

// The offer moves no stock and is not posted: the workshop card's transfer, inner order, paint and line-detail
// commands are not offered, its posting actions are off. The later commands (the vehicle check, the key card, the
// vehicle, the parts catalogue, the WEQ site, the activity) are declared disabled until they are built.
CORVAN_DIALOG(TfEdServiceOrderOfferVostrel, "the service offer card, opened from the service offer list (860230)", R"~(
set self Caption="Сервизна оферта"
object acGenerateSrvOrder: TAction in AcListBase Caption="Генерирай работна карта"
object N3: TMenuItem in pmDocument Action=acGenerateSrvOrder Caption="Генерирай работна карта"
on acGenerateSrvOrder.OnExecute acGenerateSrvOrderExecute
object acCheckORZ: TAction in AcListBase Caption="Провери в ORZ" Enabled=false
object acReadCard: TAction in AcListBase Caption="Прочети карта" Enabled=false
object acShowVehicle: TAction in AcListBase Caption="Автомобил" Enabled=false
object acRunPartikon: TAction in AcListBase Caption="Partikon" Enabled=false
set acLoadComplain Enabled=false
set acAddPackage Enabled=false
set acAddAdvancePayment Enabled=false Visible=false
set acGenerateAdvancePayment Enabled=false Visible=false
set acShowItemsHistory Enabled=false
object miGenerateActivity: TMenuItem in pmDocument Caption="Създай дейност" Enabled=false
object btnSendToWEQWeb: TAdvGlowButton in pMainHolder Caption="Изпрати към WEQ Web" Align=alLeft Width=150 \
    Enabled=false
object pWarnings: TPanel in tsMainData Left=2000 Top=0 Width=24 Height=22 Visible=false
set acPostDocument Enabled=false Visible=false
set acPostAndPrintDocument Enabled=false Visible=false
set btnPost Visible=false
set acShowSubDetail Enabled=false
set acShowInnerOrder Enabled=false
set acGetPaintsMIX Enabled=false
set acTransferNeededQty Enabled=false
set acGenerateTransferWithFreeQty Enabled=false
set acGetTransferInformation Enabled=false
set miTransferFromStore Visible=false
set acGenerateTransferWithFreeQty1 Visible=false
set miGetTransferInformation Visible=false
set miImportPaintsMIX Visible=false
set N2 Visible=false
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Оферта"
field OfferStatus "Статус на офертата" combo
tab pcMaster tsVehicleData "Данни автомобил"
section "Шофьор"
field DriverName "Шофьор" edit Width=320
field DriverMobileNo "Мобилен телефон" edit
tab pcMaster tsSale "Продажба"
section "Подвид"
field N_SubDocument_Code "Подвид документ" edit ReadOnly=true
)~",
              {SCREEN_HANDLER(TfEdServiceOrderOfferVostrel, acGenerateSrvOrderExecute)});

namespace {

// Values of a line's Type column. A missing or null Type reads as 0 through number(), so such a
// line is treated as neither a part nor labour.
constexpr int kPartLine = 1;
constexpr int kLabourLine = 3;
constexpr bool kRePrice = true;
// The work order card, where the new work order opens.
constexpr int kWorkOrderCard = 860051;
// The attached files of an offer are those of a service order.
constexpr int kAttachServiceOrder = 4;
// The server's numbered query of the norm hours by company, service, model and make.
constexpr int kNormHourQuery = 959;

// The header column the sale routines are given as the customer to price for: an offer is priced
// for the one who is invoiced, who may differ from Contragent_Id.
const QString kPricingParty = QStringLiteral("InvToContragent_Id");

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// Trims as well, so a value of blanks counts as empty in the tests below. A null dataset, a
// missing column and a null value give an empty string.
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

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A row that comes as a bare value is wrapped into a list of one, so rows[0][0] reads the first
// column whichever shape the server answered with.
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

// The rows a read of the company's table gives; the count the server answered (negative on a failure).
int readRows(int Id, const QString &Table, const QString &Fields, const Variant &Filter, QList<QList<Variant>> &Rows)
{
    // Cleared before anything can fail, so a caller that reuses its list, as applyNormHours does,
    // cannot take the rows of an earlier read for the answer of this one.
    Rows.clear();
    if (!DM || !DM->GetServerMethods()) return -1;
    Variant answer;
    const int n = DM->GetServerMethods()->RequestValue(Id, Table, Fields, Filter, answer, true);
    if (n > 0) Rows = rowsOf(answer);
    return n;
}

// Holds a screen flag raised for a step and puts it back on every path.
struct TFlagHold {
    // Keeps a reference to the flag and the value it had, not simply false at the end. A hold
    // inside another therefore leaves the flag raised until the outer one ends.
    bool &flag;
    bool was;
    explicit TFlagHold(bool &f) : flag(f), was(f) { flag = true; }
    ~TFlagHold() { flag = was; }
};

}   // namespace

TfEdServiceOrderOfferVostrel::~TfEdServiceOrderOfferVostrel() = default;

void TfEdServiceOrderOfferVostrel::FormCreate(TObject *Sender)
{
    TfEdServiceOrder::FormCreate(Sender);
    // Set after the base's step, so that this kind is the one left standing.
    prvAttachDocumentType = kAttachServiceOrder;
    CreateFloatingMenu();
}

void TfEdServiceOrderOfferVostrel::CreateFloatingMenu()
{
    SrvOrderQuickLinks::LayOut(ibFloat, QuickLinks().Offer);
}

SrvOrderQuickLinks::TCard TfEdServiceOrderOfferVostrel::QuickLinks()
{
    // With a labour page of its own the labour lines are that whole dataset, and -1 stands in the
    // place of a line type. Without it both kinds share cdsDetail and kLabourLine tells them
    // apart. The card is built anew on each call, so it follows whichever datasets exist at that
    // moment.
    if (cdsDetailSvr) return {this, cdsDetail, cdsDetailSvr, -1, true, "TfEdServiceOrderOfferVostrel"};
    return {this, cdsDetail, cdsDetail, kLabourLine, true, "TfEdServiceOrderOfferVostrel"};
}

void TfEdServiceOrderOfferVostrel::ibFloatItemClick(TObject *, TInspectorPanel *AInspectorPanel,
                                                    TInspectorItem *AInspectorItem)
{
    SrvOrderQuickLinks::ItemClick(QuickLinks(), AInspectorPanel, AInspectorItem);
}

void TfEdServiceOrderOfferVostrel::GetPanelDetailsMaster()
{
    // Calls TfBaseEditDocumentPanel directly and so passes over TfEdServiceOrder's own step. The
    // panel is then filled by the quick links, whose sections were laid out in CreateFloatingMenu.
    TfBaseEditDocumentPanel::GetPanelDetailsMaster();
    SrvOrderQuickLinks::FillMaster(QuickLinks());
}

void TfEdServiceOrderOfferVostrel::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    SrvOrderQuickLinks::TItemFigures f;
    // When there is nothing to fill, the prt figures keep their earlier values. They are copied
    // only from a completed FillDetail.
    if (!SrvOrderQuickLinks::FillDetail(QuickLinks(), f)) return;
    prtQTYBGStore = f.Store;
    prtQTYOrdered = f.Ordered;
    prtQTYInvoiced = f.Invoiced;
    prtReusableAtr = f.Reusable;
    prtQTYServiceUsed = f.ServiceUsed;
    prtExported = f.Exported;
}

// The sale base empties its second section when the lines open empty: here that is the vehicle's, which the header
// fills; the part line's is emptied instead.
void TfEdServiceOrderOfferVostrel::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdServiceOrder::cdsDetailAfterOpen(DataSet);
    // Only an empty set of lines needs the repair below. It has to follow the base's step, which
    // does the emptying.
    if (!cdsDetail || !cdsDetail->IsEmpty()) return;
    SrvOrderQuickLinks::FillVehicle(QuickLinks());
    SrvOrderQuickLinks::ClearPartSection(ibFloat);
}

void TfEdServiceOrderOfferVostrel::FormShow(TObject *Sender)
{
    TfEdServiceOrder::FormShow(Sender);
    // The workstation's settings, read as the work order reads them (and logged under its name when they fail).
    slTemp = workshopdms::Read(QStringLiteral("TfEdServiceOrderVostrel"));
    // The offer keeps no check list.
    if (auto *page = dynamic_cast<TTabSheet *>(FindComponent(QStringLiteral("tsCheckAndDiagnostics"))))
        page->SetTabVisible(false);
    // The caption depends on the status of the offer on the screen, so it is set here and again
    // after the header is opened, scrolled or refreshed.
    showSendCaption();
    // The parts' page first.
    if (pDetailHolder && pDetailPanel) pDetailHolder->SetActivePage(pDetailPanel.get());
    // The button must move into the indicator before the indicator is shown or hidden: from then
    // on the visibility of pWarnings decides for both.
    placeWarningIndicator();
    ShowHideWarningIndication();
}

// The workshop's "!" stands in the indicator, where the workshop card put it (right of the registration number).
void TfEdServiceOrderOfferVostrel::placeWarningIndicator()
{
    // The last test makes a second showing of the form harmless: once the button lies in the
    // panel, its own bounds are 0, 0 and would put the panel in the wrong place.
    if (!pWarnings || !btnWarnings || btnWarnings->Parent() == pWarnings.get()) return;
    // The panel takes over the button's parent and bounds while the button still has them; only
    // then does the button move inside and fill it. In the reverse order the place on the page
    // would be lost.
    pWarnings->SetParent(btnWarnings->Parent());
    pWarnings->SetBounds(btnWarnings->Left(), btnWarnings->Top(), btnWarnings->Width(), btnWarnings->Height());
    btnWarnings->SetParent(pWarnings.get());
    btnWarnings->SetBounds(0, 0, pWarnings->Width(), pWarnings->Height());
    btnWarnings->SetVisible(true);
}

void TfEdServiceOrderOfferVostrel::ShowHideWarningIndication()
{
    try {
        TField *note = cdsMaster ? cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote")) : nullptr;
        // Only a null note hides the indicator; a note that is empty but not null still shows it.
        const bool shown = note && !note->IsNull();
        if (pWarnings) pWarnings->SetVisible(shown);
        // A note panel left open for the previous vehicle is closed with the indicator. The
        // opposite does not happen here: a present note does not open the panel, btnWarningsClick
        // does.
        if (!shown && pShowWarning) pShowWarning->SetVisible(false);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.ShowHideWarningIndication"));
    }
}

void TfEdServiceOrderOfferVostrel::btnWarningsClick(TObject *Sender)
{
    // The base's click runs first and this method then only places the panel, whether or not it is
    // showing.
    TfEdServiceOrder::btnWarningsClick(Sender);
    if (!pShowWarning || !pWarnings) return;
    // The panel lies on the page that holds the indicator's section, so that the section's frame does not cut it.
    TWinControl *section = pWarnings->Parent();
    // A section without a parent serves as the page itself, and then no section offset is added
    // below.
    TWinControl *page = section && section->Parent() ? section->Parent() : section;
    // Positions are relative to the parent, so the section's offset is added. With the section at
    // 10, 200 and an indicator at 300, 5 of 24 by 22, x is 310 and y 205; a panel 100 high gets
    // top 205 - 100 - 1 = 104 and left 310 + 24 + 1 = 335. With the section at top 50, y is 55 and
    // top would be -46, so the panel goes to 55 + 22 + 1 = 78.
    const int x = pWarnings->Left() + (page != section ? section->Left() : 0);
    const int y = pWarnings->Top() + (page != section ? section->Top() : 0);
    pShowWarning->SetParent(page);
    int top = y - pShowWarning->Height() - 1;
    // A panel above the page's edge would be cut off: it opens under the indicator then.
    if (top < 0) top = y + pWarnings->Height() + 1;
    pShowWarning->SetBounds(x + pWarnings->Width() + 1, top, pShowWarning->Width(), pShowWarning->Height());
}

void TfEdServiceOrderOfferVostrel::SrvItemOnChange(TField *Sender)
{
    TfEdServiceOrder::SrvItemOnChange(Sender);
    try {
        TField *note = cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote"));
        if (note && editing(cdsMaster)) {
            // Null is the starting answer, so no vehicle, a failed read or a vehicle not found
            // clears the note instead of leaving that of the vehicle before.
            Variant value = Variant::Null();
            const QString vehicle = text(cdsMaster, "SrvItem_Id");
            QList<QList<Variant>> rows;
            if (!vehicle.isEmpty() &&
                readRows(0, QStringLiteral("N_SrvItem"), QStringLiteral("WarningNote"),
                         FilterRows()
                             .Where(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                             .And(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), vehicle),
                         rows) == 1 &&
                !rows.isEmpty() && !rows[0].isEmpty())
                value = rows[0][0];
            // Writes only a real difference, because the write runs WarningNoteOnChange, which
            // shows the note in a message. Null against null and equal texts are left alone; null
            // against a text, either way round, is written.
            if (value.IsNull() != note->IsNull() || (!value.IsNull() && VarToStr(value) != note->AsString()))
                note->SetValue(value);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.SrvItemOnChange"));
    }
    // Stands outside the try, so the indicator matches the note on the card even when the read
    // failed and was logged.
    ShowHideWarningIndication();
}

void TfEdServiceOrderOfferVostrel::WarningNoteOnChange(TField *Sender)
{
    // The indicator follows the note in every case; only the message is held back for a cleared
    // note, during an import or when the card is not to be shown.
    ShowHideWarningIndication();
    if (!Sender || Sender->IsNull() || pblShowOption.Contains(so_ImportData) || pblShowOption.Contains(so_DoNotShow))
        return;
    MessageDlgEx(Sender->AsString(), mtInformation, MsgButtons({mbOK}), HelpContext());
}

void TfEdServiceOrderOfferVostrel::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

TField *TfEdServiceOrderOfferVostrel::GetCheckSaleField(TCHSaleDocFN Kind)
{
    // Two kinds are answered from the invoiced customer's columns and the rest go to the base. A
    // failure is logged and gives null, the same answer as for a missing column.
    try {
        if (Kind == chfnContrId) return cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
        if (Kind == chfnBulStat) return cdsMaster->FindField(QStringLiteral("InvCntr_Bulstat"));
        return TfEdServiceOrder::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.GetCheckSaleField"));
    }
    return nullptr;
}

void TfEdServiceOrderOfferVostrel::AttachDynamicEvents(TDataSet *DS)
{
    // The base binds first, since the assignments below replace a field's handler and do not chain
    // it. Run afterwards, the base could put its own handlers back over these.
    TfEdServiceOrder::AttachDynamicEvents(DS);
    try {
        // Labour lines get their code rule through a callback, so the shared binding code needs to
        // know nothing of the offer's pricing.
        if (DS == cdsDetailSvr)
            SrvOrderLabourLines::Bind(LabourPage(), [this](TDataSet *Lines) { labourCodeChanged(Lines); });
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("ServiceOrderType_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderOfferVostrel::ServiceOrderTypeOnChange);
        if (TField *f = DS->FindField(QStringLiteral("DocSubType_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderOfferVostrel::SubDocTypeFieldOnChange);
        if (TField *f = DS->FindField(QStringLiteral("InvToContragent_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderOfferVostrel::InvToContragentFieldOnChange);
        if (TField *f = DS->FindField(QStringLiteral("N_SrvItem_WarningNote")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderOfferVostrel::WarningNoteOnChange);
        // The vehicle's owner into the empty customers is the workshop card's rule, bound by it.
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.AttachDynamicEvents"));
    }
}

void TfEdServiceOrderOfferVostrel::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfEdServiceOrder::cdsMasterAfterScroll(DataSet);
    showSendCaption();
}

void TfEdServiceOrderOfferVostrel::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfEdServiceOrder::cdsMasterAfterOpen(DataSet);
    showSendCaption();
}

void TfEdServiceOrderOfferVostrel::acRefreshExecute(TObject *Sender)
{
    TfEdServiceOrder::acRefreshExecute(Sender);
    showSendCaption();
    ShowHideWarningIndication();
    // With lines on the card nothing more is done. Without them the vehicle's section is filled
    // again, provided an offer is open, and the part's section is emptied, as after opening empty
    // lines.
    if (!cdsDetail || (cdsDetail->Active() && !cdsDetail->IsEmpty())) return;
    if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty()) SrvOrderQuickLinks::FillVehicle(QuickLinks());
    SrvOrderQuickLinks::ClearPartSection(ibFloat);
}

void TfEdServiceOrderOfferVostrel::showSendCaption()
{
    if (!btnSendToWEQWeb || !cdsMaster || !cdsMaster->Active()) return;
    // An empty status and "0" both count as not sent; with any other value, such as "1", the
    // button reads as opening the offer. Only the caption changes here, not whether the button is
    // enabled.
    const bool notSent = text(cdsMaster, "OfferStatus").isEmpty() || text(cdsMaster, "OfferStatus") == u"0";
    btnSendToWEQWeb->SetCaption(
        notSent ? MessageTextOr(QStringLiteral("c_btnSendToWEQWeb_0"), QStringLiteral("Изпрати към WEQ Web"))
                : MessageTextOr(QStringLiteral("c_btnSendToWEQWeb_1"), QStringLiteral("Отвори в WEQ Web")));
}

// ---- Field rules ---------------------------------------------------------------------------------------------------

void TfEdServiceOrderOfferVostrel::ContragentFieldOnChange(TField *Sender)
{
    TfEdServiceOrder::ContragentFieldOnChange(Sender);
    TField *inv = cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
    TField *customer = cdsMaster->FindField(QStringLiteral("Contragent_Id"));
    // Copies only into an empty invoiced customer, so one chosen by the user survives a later
    // change of the ordering customer.
    if (!inv || !customer || !inv->IsNull() || customer->IsNull()) return;
    // The invoiced customer's rule runs on this write (its prices, payment method and posting groups).
    const bool copying = pblInCopyData, changing = pblInFieldChange;
    pblInCopyData = true;
    pblInFieldChange = false;
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        inv->SetAsString(customer->AsString());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.ContragentFieldOnChange"));
    }
    // Reached after success and after a logged failure alike, and restores the saved values, since
    // this method may itself run inside a change or a copy.
    pblInCopyData = copying;
    pblInFieldChange = changing;
}

void TfEdServiceOrderOfferVostrel::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Only a line in edit reacts, and not while another handler or a copy is writing it; otherwise
    // the writes made by the pricing would start it again.
    if (!editing(line) || pblInCopyData || pblInFieldChange) return;
    // Lines other than parts keep the workshop's rule. The type is read again after it, and a
    // labour line then gets the vehicle's norm hours on top.
    if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::CodeOnChange(Sender);
        if (int(number(line, "Type")) == kLabourLine) applyNormHours(cdsDetail);
        return;
    }
    SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
    SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
    // An import skips the refresh of the floating panel, but the quantity check below still runs
    // for its lines.
    if (!pblShowOption.Contains(so_ImportData)) GetPanelDetailsDetail();
    CheckItemQty();
}

void TfEdServiceOrderOfferVostrel::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || pblInFieldChange) return;
    // For parts this replaces the workshop's rule, so that the price is looked up again at the new
    // quantity for the invoiced customer. Other lines go to the base.
    if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::QuantityOnChange(Sender);
        return;
    }
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
    CheckItemQty();
}

void TfEdServiceOrderOfferVostrel::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Lines other than parts do nothing here, not even the base's step. pblInFieldChange is not
    // tested but handed on to the sale routine.
    if (!editing(line) || pblInCopyData || int(number(line, "Type")) != kPartLine) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
}

void TfEdServiceOrderOfferVostrel::FieldOnChange(TField *Sender)
{
    // The labour page's code (its selector the services' list) runs cdsDetailSvr_CodeOnChange from the workshop's.
    TfEdServiceOrder::FieldOnChange(Sender);
    // Covers a labour code changed in the shared lines dataset, after the base has handled it. The
    // column name is compared without regard to case, and lines of the labour page do not pass
    // this test.
    if (Sender && Sender->DataSet() == cdsDetail && !pblInFieldChange && !pblInCopyData &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 &&
        int(number(cdsDetail, "Type")) == kLabourLine)
        applyNormHours(cdsDetail);
}

void TfEdServiceOrderOfferVostrel::applyNormHours(TDataSet *Lines)
{
    // Without a code there is no service to look up, and a line that is not in edit must not be
    // put into edit by this rule.
    if (!editing(Lines) || text(Lines, "Code").isEmpty()) return;
    try {
        // The make and model of the offer's vehicle from its card (the offer's own columns were read with the offer
        // and miss a vehicle chosen since), else those the offer was read with.
        QString make = text(cdsMaster, "N_SrvItem_Make_Id"), model = text(cdsMaster, "N_SrvItem_Model_Id");
        QList<QList<Variant>> rows;
        if (!text(cdsMaster, "SrvItem_Id").isEmpty() &&
            readRows(0, QStringLiteral("N_SrvItem"), QStringLiteral("Make_Id,Model_Id"),
                     FilterRows()
                         .Where(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                         .And(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), text(cdsMaster, "SrvItem_Id")),
                     rows) == 1 &&
            rows.value(0).size() > 1) {
            // Taken only when exactly one vehicle was found and both columns came back; otherwise
            // make and model stay as the offer was read with them.
            make = VarToStr(rows[0][0]).trimmed();
            model = VarToStr(rows[0][1]).trimmed();
        }
        // The hours must match the service, the model and the make together. The list is cleared
        // first, so the vehicle's row read above cannot pass for an hour.
        readRows(kNormHourQuery, QString(), QStringLiteral("NormHour"),
                 FilterRows()
                     .Where(QStringLiteral("R_ServiceNormHour.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                     .And(QStringLiteral("R_ServiceNormHour.Service_Id"), QStringLiteral("="), text(Lines, "Code"))
                     .And(QStringLiteral("R_ServiceNormHour.Model_Id"), QStringLiteral("="), model)
                     .And(QStringLiteral("R_ServiceNormHour.Make_Id"), QStringLiteral("="), make),
                 rows);
        // With no norm for this vehicle the line keeps the quantity and norm it has, and its
        // amounts are not calculated again here.
        if (rows.isEmpty() || rows[0].isEmpty() || rows[0][0].IsNull()) return;
        if (!editing(Lines)) Lines->Edit();
        {
            // Raised so that writing Quantity does not start QuantityOnChange in the middle. A
            // norm of 1.5 goes into Norm, Quantity and Quantity_Base alike.
            TFlagHold hold(pblInFieldChange);
            for (const char *name : {"Norm", "Quantity", "Quantity_Base"})
                if (TField *f = Lines->FindField(QString::fromLatin1(name))) f->SetValue(rows[0][0]);
        }
        // The quantity has changed without its own handler, so discount, totals and VAT are worked
        // out here, in that order and with the flag already put back.
        SaleLineDiscOnChange(cdsMaster, Lines, pblInCalcField);
        CalcSaleTotalAmounts(cdsMaster, Lines, pblInCalcField);
        UpdateSaleVATAmounts(cdsMaster, Lines, pblInCalcField);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fEdServiceOrderOfferVostrel.LinesSvr_CodeOnChange"));
    }
}

// ---- The labour lines' page ------------------------------------------------------------------------------------------

SrvOrderLabourLines::TPage TfEdServiceOrderOfferVostrel::LabourPage()
{
    return {this, cdsDetailSvr, dbgDetailSvr, VatGroups, "TfEdServiceOrderOfferVostrel"};
}

// A labour line's code: the service's line priced for the invoiced customer, then the norm hours of the vehicle's
// make and model.
void TfEdServiceOrderOfferVostrel::labourCodeChanged(TDataSet *Lines)
{
    try {
        // Leaves out writes made by other handlers and a code that was cleared.
        if (pblInFieldChange || text(Lines, "Code").isEmpty()) return;
        // The service must be on the line before it is priced. An unknown code is reported with
        // its text, and the line is neither priced nor given hours.
        if (!SrvOrderLabourLines::FillService(LabourPage(), text(Lines, "Code"))) {
            MessageDlgEx(QStringLiteral("Няма услуга с код \"%1\".").arg(text(Lines, "Code")), mtError,
                         MsgButtons({mbOK}), HelpContext());
            return;
        }
        SalePriceIncudingVATOnChange(cdsMaster, Lines, pblInCalcField, pblInFieldChange);
        // The norm hours come after the pricing and set the final quantity, so applyNormHours
        // calculates the amounts once more.
        SaleDetailCodeOnChange(cdsMaster, Lines, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
        applyNormHours(Lines);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("fEdServiceOrderOfferVostrel.cdsDetailSvr_CodeOnChange"));
    }
}

void TfEdServiceOrderOfferVostrel::cdsDetailSvr_CodeOnChange(TField *)
{
    // Serves the code chosen from the services' list by the same path as a typed one. Without a
    // labour page it does nothing.
    if (cdsDetailSvr) labourCodeChanged(cdsDetailSvr);
}

void TfEdServiceOrderOfferVostrel::ServiceOrderTypeOnChange(TField *)
{
    if (pblInFieldChange || pblInCopyData || !cdsMaster->Active()) return;
    // Held for the whole method, so that handlers testing this flag stay quiet while the two
    // series are written.
    TFlagHold hold(pblInFieldChange);
    try {
        QList<QList<Variant>> rows;
        // A count of 0 and an empty list are both tested: a failed read answers with a negative
        // count and leaves the list empty.
        if (readRows(0, QStringLiteral("N_ServiceOrderType"),
                     QStringLiteral("SrvOrderSerie_Id,SrvOrderInvoiceSerie_Id"),
                     FilterRows()
                         .Where(QStringLiteral("N_ServiceOrderType.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
                         .And(QStringLiteral("N_ServiceOrderType.Id"), QStringLiteral("="),
                              text(cdsMaster, "ServiceOrderType_Id")),
                     rows) == 0 ||
            rows.isEmpty())
            return;
        // The numbers are positions in the field list of the read above, so the two must be
        // changed together. A type with a first series and a null second one sets Series_Id and
        // leaves PostingSerie_Id as it was.
        const std::pair<const char *, int> fromType[] = {{"Series_Id", 0}, {"PostingSerie_Id", 1}};
        for (const auto &[name, at] : fromType)
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(name));
                f && rows[0].size() > at && !rows[0][at].IsNull()) {
                if (!editing(cdsMaster)) cdsMaster->Edit();
                f->SetValue(rows[0][at]);
            }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.ServiceOrderTypeOnChange"));
    }
}

void TfEdServiceOrderOfferVostrel::SubDocTypeFieldOnChange(TField *)
{
    if (pblInCalcField || pblInCopyData || !cdsMaster->Active()) return;
    // This handler guards itself with pblInCalcField, the flag it tests on entry. It stays raised
    // through the question and the repricing, and repriceLines lowers it for each line.
    TFlagHold hold(pblInCalcField);
    try {
        QList<QList<Variant>> rows;
        const int n = readRows(
            0, QStringLiteral("N_SubDocument"), QStringLiteral("Post_Series_Id,Series_Id,PaymentMethod"),
            FilterRows()
                .Where(QStringLiteral("N_SubDocument.Id"), QStringLiteral("="), text(cdsMaster, "DocSubType_Id"))
                .And(QStringLiteral("N_SubDocument.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            rows);
        // Anything but exactly one sub-document, a failed read included, is reported, and neither
        // the payment method nor the lines are touched.
        if (n != 1 || rows.isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("err_EmptySubDocument"),
                                       QStringLiteral("Не е намерен подвидът на документа!")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
        const QString payment = rows[0].size() > 2 ? VarToStr(rows[0][2]).trimmed() : QString();
        // A sub-document without a payment method leaves the offer's own in place.
        if (TField *f = cdsMaster->FindField(QStringLiteral("PayMethod_Id")); f && !payment.isEmpty()) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            f->SetAsString(payment);
        }
        if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        // Asked after the payment method has been written, so answering No keeps that change and
        // leaves only the lines as they were.
        if (MessageDlgEx(MessageTextOr(QStringLiteral("queReCalculateDiscount"),
                                       QStringLiteral("Да се преизчислят ли цените и отстъпките на редовете?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return;
        repriceLines();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.SubDocTypeFieldOnChange"));
    }
}

// Every line priced again for the invoiced customer (parts, labour and kind 6 by the price lookup, which prices a
// service by its price rows, else its own price) with its amounts; the line the user was on stays current.
void TfEdServiceOrderOfferVostrel::repriceLines()
{
    for (TDataSet *lines : {static_cast<TDataSet *>(cdsDetail.get()), static_cast<TDataSet *>(cdsDetailSvr.get())}) {
        // The labour page may be missing or closed; it is then passed over and the parts are still
        // priced.
        if (!lines || !lines->Active()) continue;
        // The loop moves through the whole dataset, so the place is remembered and the grid is cut
        // off meanwhile. Both are put back on the normal path and before an exception is passed
        // on.
        const TBookmark at = lines->GetBookmark();
        lines->DisableControls();
        try {
            for (lines->First(); !lines->Eof(); lines->Next()) {
                lines->Edit();
                const bool calc = pblInCalcField;
                // SubDocTypeFieldOnChange holds this flag raised around the call, while the sale
                // routines are to be given it lowered. The saved value returns before the Post.
                pblInCalcField = false;
                // Parts, labour and the other priced kinds (1, 3, 6) asked for their price again.
                const int kind = int(number(lines, "Type"));
                // Only lines of these kinds with a code have their price looked up. Other lines
                // keep their price but still get discount, cost, totals and VAT from the four
                // calls below.
                if ((kind == kPartLine || kind == kLabourLine || kind == 6) && !text(lines, "Code").isEmpty())
                    SaleDetailCodeOnChange(cdsMaster, lines, pblInCalcField, false, kRePrice, kPricingParty);
                SaleLineDiscOnChange(cdsMaster, lines, pblInCalcField);
                UpdateSaleUnitCost(cdsMaster, lines, pblInCalcField);
                CalcSaleTotalAmounts(cdsMaster, lines, pblInCalcField);
                UpdateSaleVATAmounts(cdsMaster, lines, pblInCalcField);
                pblInCalcField = calc;
                lines->Post();
            }
        } catch (...) {
            // Place and grid are restored first, then the exception goes on to the caller, which
            // logs it. Lines already posted keep their new prices.
            lines->GotoBookmark(at);
            lines->EnableControls();
            throw;
        }
        lines->GotoBookmark(at);
        lines->EnableControls();
    }
}

void TfEdServiceOrderOfferVostrel::InvToContragentFieldOnChange(TField *)
{
    // Also while the order's customer is copied in (ContragentFieldOnChange): the copy is the change.
    if (pblInCalcField || pblInFieldChange || !cdsMaster->Active()) return;
    // A cleared invoiced customer changes nothing on the lines: there is nobody to price for.
    if (text(cdsMaster, "InvToContragent_Id").isEmpty()) return;
    try {
        bool hasParts = false;
        // Stops at the first part line, since the answer is only whether the user has to be asked.
        if (cdsDetail->Active())
            for (cdsDetail->First(); !cdsDetail->Eof() && !hasParts; cdsDetail->Next())
                hasParts = int(number(cdsDetail, "Type")) == kPartLine;
        // Without parts the lines are repriced unasked. With at least one part the user decides,
        // and No still lets the rest of the customer's change go on.
        const bool reprice = !hasParts ||
            MessageDlgEx(MessageTextOr(QStringLiteral("queChangeContragent"),
                                       QStringLiteral("Да се преизчислят ли цените на редовете за новия клиент?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        GetPanelDetailsMaster();
        // An empty payment method takes the customer's.
        TField *pay = cdsMaster->FindField(QStringLiteral("PayMethod_Id"));
        QList<QList<Variant>> rows;
        // The customer is read only when the offer has no payment method, so for an offer that has
        // one the list stays empty and the write below is skipped. Anything but one customer found
        // ends the whole step through the catch, before customer or lines are changed.
        if (pay && pay->AsString().trimmed().isEmpty() &&
            readRows(0, QStringLiteral("N_Contragent"), QStringLiteral("PaymentMethodCode"),
                     FilterRows()
                         .Where(QStringLiteral("N_Contragent.Id"), QStringLiteral("="),
                                text(cdsMaster, "InvToContragent_Id"))
                         .And(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                     rows) != 1)
            throw Exception(QStringLiteral("Errog getting PayMethodCode from contragent!"));
        // Raised from here to the end of the try, so that the writes to the header and lines do
        // not start the handlers that test it. It is not raised earlier because the entry test of
        // this method uses the same flag.
        TFlagHold hold(pblInFieldChange);
        if (!editing(cdsMaster)) cdsMaster->Edit();
        if (pay && !rows.isEmpty() && !rows[0].isEmpty() && !VarToStr(rows[0][0]).trimmed().isEmpty())
            pay->SetValue(rows[0][0]);
        // The counterpart of ContragentFieldOnChange: each fills the other customer only when it
        // is empty, so the two do not chase each other.
        if (TField *f = cdsMaster->FindField(QStringLiteral("Contragent_Id")); f && f->IsNull())
            f->SetAsString(text(cdsMaster, "InvToContragent_Id"));
        // Both sets of lines go through the change of customer even when the user said No; the
        // answer is passed as reprice and decides only about the prices.
        for (TDataSet *lines : {static_cast<TDataSet *>(cdsDetail.get()), static_cast<TDataSet *>(cdsDetailSvr.get())})
            if (lines && lines->Active() && !lines->IsEmpty())
                SrvOrderContragentOnChange(cdsMaster, lines, pblInCalcField, reprice);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.InvToContragentFieldOnChange"));
    }
}

bool TfEdServiceOrderOfferVostrel::DoRecalcDocument()
{
    // With a labour page the parts and labour are recalculated together by the shared routine. The
    // rest of the method serves a card that has one lines dataset or no VAT totals.
    if (cdsDetailSvr && VatGroups) {
        TField *discount = cdsDetail->FindField(QStringLiteral("LineDiscount"));
        return SrvOrderLabourLines::Recalc(LabourPage(), false, [this, discount] { LineDiscountOnChange(discount); });
    }
    bool result = true;
    // The scroll handler is taken off so that moving between lines during the recalculation does
    // not run it. It is put back after the catch, on success and on failure.
    const TDataSetNotifyEvent afterScroll = cdsDetail->AfterScroll;
    cdsDetail->AfterScroll = TDataSetNotifyEvent();
    try {
        // Raised inside the try, so that missing VAT totals are logged, shown and answered with
        // false like other failures.
        if (!VatGroups) throw Exception(QStringLiteral("the document has no VAT totals"));
        TField *discount = cdsDetail->FindField(QStringLiteral("LineDiscount"));
        RecalcSaleDocument(
            cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, *VatGroups,
            [this, discount] { LineDiscountOnChange(discount); }, true);
    } catch (const std::exception &e) {
        result = false;
        // An EAbort is reported with the reason written here, a line discount above the maximum;
        // other exceptions give their own text. The same reason goes to the log and into the %s of
        // the message.
        const QString reason =
            dynamic_cast<const EAbort *>(&e) ? QStringLiteral("отстъпката на ред е над максималната") : errorText(e);
        TELException(reason, "TfEdServiceOrderOfferVostrel.DoRecalcDocument");
        MessageDlgEx(Format(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                          QStringLiteral("Грешка при преизчисляване на документа! %s")),
                            {Variant(reason)}),
                     mtError, MsgButtons({mbOK}), HelpContext());
    }
    cdsDetail->AfterScroll = afterScroll;
    return result;
}

// ---- The work order from the offer ---------------------------------------------------------------------------------

void TfEdServiceOrderOfferVostrel::acGenerateSrvOrderExecute(TObject *)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // Logs the reason and shows it. It does not leave the method, so each caller has to return or
    // branch away itself.
    auto refuse = [this](const QString &Message) {
        TELException(Message, QStringLiteral("TfEdServiceOrderOfferVostrel.acGenerateSrvOrderExecute"));
        MessageDlgEx(Message, mtError, MsgButtons({mbOK}), HelpContext());
    };
    bool converted = false;
    try {
        // The server copies the stored offer: what is typed and not saved would be neither in the work order nor,
        // after the offer is read again, on the screen.
        if (CheckState() || !cdsMaster->Active() || text(cdsMaster, "Id").isEmpty()) {
            refuse(MessageTextOr(QStringLiteral("err_SaveFirst_VKLD"), QStringLiteral("Първо запишете документа!")));
            return;
        }
        if (MessageDlgEx(MessageTextOr(QStringLiteral("que_GenerateSrvOrder"),
                                       QStringLiteral("Да се създаде ли работна карта от офертата?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes &&
            server) {
            // The work order's Id is made here and passed to the procedure, so the new order can
            // be opened by it afterwards without asking the server which one it created.
            const QString order = CreateUniqueID();
            const QString company = text(cdsMaster, "Comp_Id");
            QList<QList<Variant>> rows;
            readRows(0, QStringLiteral("C_VostrelDMSSetup"), QStringLiteral("MainServiceOrderSerie_Id"),
                     FilterRows().Where(QStringLiteral("C_VostrelDMSSetup.Id"), QStringLiteral("="), company), rows);
            // The reception's series must be set for the company before anything is created. Its
            // value is only tested here and not passed to the procedure.
            if (rows.size() != 1 || rows[0].isEmpty() || VarToStr(rows[0][0]).trimmed().isEmpty()) {
                refuse(MessageTextOr(QStringLiteral("err_NoSerie_Id"),
                                     QStringLiteral("Не е зададена серия в настройките на дилърската версия!")));
            } else {
                // The reception's number is drawn by the server in the conversion's own unit of work, so that a
                // refused conversion uses no number: none is passed.
                readRows(
                    0, QStringLiteral("D_MainServiceOrder"), QStringLiteral("Id"),
                    FilterRows()
                        .Where(QStringLiteral("D_MainServiceOrder.Contragent_Id"), QStringLiteral("="),
                               text(cdsMaster, "Contragent_Id"))
                        .And(QStringLiteral("D_MainServiceOrder.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("D_MainServiceOrder.SrvItem_Id"), QStringLiteral("="),
                             text(cdsMaster, "SrvItem_Id"))
                        .And(QStringLiteral("D_MainServiceOrder.DocStatus"), QStringLiteral("="), QStringLiteral("0")),
                    rows);
                // An open reception (DocStatus 0) of the same customer and vehicle is reused, the
                // first one if several are found. A failed read looks the same as none found.
                const bool found = !rows.isEmpty() && !rows[0].isEmpty();
                const QString reception = found ? VarToStr(rows[0][0]).trimmed() : QString();
                // The procedure's name is itself looked up among the message texts. With no entry
                // it is empty, no call is made and the result is -1, which ends in the refusal
                // below.
                const QString procedure = MessageTextOr(QStringLiteral("usp_CopySrvOrderOfferToSrvOderVostrel"), {});
                const int result = procedure.isEmpty()
                    ? -1
                    : server->ExecuteStoredProcedure(
                          procedure,
                          VarArrayOf({Variant(LocalData.CompanyID), Variant(text(cdsMaster, "Id")), Variant(QString()),
                                      Variant(order), Variant(reception),
                                      Variant(found ? QStringLiteral("1") : QStringLiteral("0")),
                                      Variant(LocalData.UserId), Variant(LocalData.BGId)}));
                if (result != 0) {
                    // The server's reason is asked for only when the procedure was really called;
                    // otherwise it could belong to an earlier call.
                    const QString why =
                        procedure.isEmpty() ? QString() : server->ReasonOf(QStringLiteral("ExecuteStoredProcedure"));
                    refuse(MessageTextOr(QStringLiteral("err_GenerateSrvOrderFromOffer"),
                                         QStringLiteral("Грешка при създаване на работна карта от офертата!")) +
                           (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
                } else {
                    // Set before the card is opened, because the work order exists by now: if
                    // opening it fails, the calling list is still refreshed.
                    converted = true;
                    RequestForm(
                        kWorkOrderCard, {so_Normal},
                        FilterRows().Where(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), order));
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.acGenerateSrvOrderExecute"));
    }
    // A try of its own, so the offer is read again even after a failure caught above. It also runs
    // after the user's No and after a refused conversion, where only the calling list is left
    // alone.
    try {
        if (acRefresh) acRefresh->Execute();
        // The conversion changed the offer's state: the list that opened the offer shows it as it is now.
        if (converted)
            if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderOfferVostrel.acGenerateSrvOrderExecute"));
    }
}
