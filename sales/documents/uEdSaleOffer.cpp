/*
 * Shows and edits a sale offer with its lines, and makes the saved offer into an order, a sale or
 * a service order. Field changes reach the handlers bound in AttachDynamicEvents, which pass
 * header and lines to the shared sale procedures for pricing and recalculation. Flags held by the
 * form tell those handlers when code is filling fields, calculating or copying, so that they can
 * stand back. Making another document runs in a fixed order: save the offer, choose a sub-type,
 * open the target, copy through the company's template, then mark, save and close the offer.
 */
#include "sales/documents/uEdSaleOffer.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "sales/documents/SaleScreenCommands.h"
#include "sales/documents/uSaleCallculations.h"

// The text names its handlers as plain words, and the list after it pairs those words with methods
// of the class. A handler that is added or renamed has to be changed in both places.
CORVAN_SCREEN(TfEdSaleOffer, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
set acAvalByBG ShortCut=F12
set acReCalcDocument ShortCut=F9
set miAttachFile Visible=false
object acSetCurrencyFactor: TAction in AcListBase Caption="$" Hint="Валутен курс на документа"
object acCreateOrder: TAction in AcListBase Caption="Създай поръчка"
object acCreateSale: TAction in AcListBase Caption="Създай продажба"
object acCreateServiceOrder: TAction in AcListBase Caption="Създай сервизна поръчка"
object N1: TMenuItem in pmDocument Action=acCreateOrder Caption="Създай поръчка"
object N2: TMenuItem in pmDocument Action=acCreateSale Caption="Създай продажба"
object N3: TMenuItem in pmDocument Action=acCreateServiceOrder Caption="Създай сервизна поръчка"
object miGenerateActivity: TMenuItem in pmDocument Caption="Създай Дейност"
object miSetCurrencyFactor: TMenuItem in pmDocument Action=acSetCurrencyFactor Caption="Валутен курс"
on acSetCurrencyFactor.OnExecute acSetCurrencyFactorExecute
on acCreateOrder.OnExecute acCreateOrderExecute
on acCreateSale.OnExecute acCreateSaleExecute
on acCreateServiceOrder.OnExecute acCreateServiceOrderExecute
on miGenerateActivity.OnClick miGenerateActivityClick
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Оферта"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
field OfferStatus "Превърната в документ" check
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field CurrencyFactor "Курс" number
object btnSetCurrencyFactor: TButton in tsMainData Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Промяна на курса на валутата" ShowHint=true
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
object btnSetCurrencyFactor2: TButton in tsMore Action=acSetCurrencyFactor Width=24 Height=22 \
    Hint="Промяна на курса на валутата" ShowHint=true
field LedgerSubjectType "Описание ДДС дневник" combo Hint="Описание ДДС дневник" ShowHint=true
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdSaleOffer, PopUpButtonClick),
               SCREEN_HANDLER(TfEdSaleOffer, acSetCurrencyFactorExecute),
               SCREEN_HANDLER(TfEdSaleOffer, acCreateOrderExecute), SCREEN_HANDLER(TfEdSaleOffer, acCreateSaleExecute),
               SCREEN_HANDLER(TfEdSaleOffer, acCreateServiceOrderExecute),
               SCREEN_HANDLER(TfEdSaleOffer, miGenerateActivityClick), SCREEN_HANDLER(TfEdSaleOffer, N1Click),
               SCREEN_HANDLER(TfEdSaleOffer, N2Click)});

namespace {

// The sub-type choice and the CRM activity card the offer opens.
constexpr int kSubDocumentChoice = 10770;
constexpr int kActivityCard = 2921;
// A CRM activity's relation to a sale offer.
constexpr int kRelatedToOffer = 6;

// The header totals the lines' aggregates give after each posted line (the recalculation on save replaces them).
const std::pair<const char *, const char *> kAggregates[] = {{"Agg_TotalValue", "SUM(TotalValue)"},
                                                             {"Agg_TotalVat", "SUM(TotalVAT)"},
                                                             {"Agg_TotalValue_LCY", "SUM(TotalValue_LCY)"},
                                                             {"Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)"}};

// The side panel's customer items (an offer shows no advance payment) and the first eight of the sale screens' items.
constexpr SaleScreenCommands::TPanelItem kCustomerItems[] = {{"Карта", 0, false, true},
                                                             {"Разполагаем кредит", 1, false, false},
                                                             {"Просрочени задълж.", 3, false, false},
                                                             {"История", 2, false, true}};

// A line's code, quantity and unit take price and discount from the price lookup.
constexpr bool kRePrice = true;

// A missing dataset counts as not being edited, so callers may pass the result of an unchecked
// lookup, as the line handlers do.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// A null dataset, an unknown field and a Null value all give the empty string, so callers need
// only one isEmpty() test. Surrounding blanks are cut off.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Missing and Null values count as 0, so a line without a number does not disturb the search for
// the highest Line_No.
double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The library's own exceptions carry their message as a QString and are asked for it directly; for
// other exceptions what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The first value of a RequestValue answer (a row's first column, or the bare value).
Variant firstValue(const Variant &answer)
{
    Variant v = answer;
    // Each turn goes one level down to the first element: [["SOF1"], ["SOF2"]] becomes ["SOF1"],
    // then "SOF1". An empty array at some level gives Null, which callers turn into an empty
    // string.
    while (VarIsArray(v)) {
        if (VarArrayHighBound(v) < VarArrayLowBound(v)) return Variant::Null();
        v = v[VarArrayLowBound(v)];
    }
    return v;
}

}   // namespace

// Serves as the start of a LIKE pattern in companyOfferSeries, so a series whose id only begins
// with it is accepted too.
QString TfEdSaleOffer::OfferSeriesPrefix()
{
    return QStringLiteral("SOF");
}

QString TfEdSaleOffer::companyOfferSeries()
{
    // An empty result stands for no server as well as for no series; cdsMasterAfterInsert then
    // leaves Series_Id as it is.
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    // All three conditions must hold. The pattern becomes "SOF%", which takes in both "SOF" and
    // "SOF2".
    const Variant filter = FilterRows()
                               .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                               .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                               .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), OfferSeriesPrefix() + "%");
    // A result of 0 or less is treated as nothing found. When several series match, the first one
    // returned is used, as the filter sets no order.
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                             false) <= 0)
        return QString();
    return VarToStr(firstValue(value)).trimmed();
}

// Turns the small target number used by the create commands into a form id. The ids are fields set
// in FormCreate, so this must not be called before it; 0 means an unknown target, and
// CallProcessOffer stops on it.
int TfEdSaleOffer::TargetFormId(int Target) const
{
    switch (Target) {
    case 0:
        return sSaleOrderFrm;
    case 1:
        return sSaleFrm;
    case 2:
        return sSrvOrdFrm;
    default:
        return 0;
    }
}

void TfEdSaleOffer::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    // The combo box is looked up through its field line, after the inherited step, and its choices
    // are filled for the header in cdsMaster.
    if (const TFieldLine *subject = FieldLine(QStringLiteral("LedgerSubjectType")))
        SaleScreenCommands::FillLedgerSubjectTypes(dynamic_cast<TCustomComboBox *>(subject->Editor), cdsMaster);
}

void TfEdSaleOffer::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    // Becomes true only in CallProcessOffer, once the offer has been marked and saved. FormClose
    // reads it to tell a handed-on offer from an ordinary close.
    prvCalledBuffer = false;
    // The three ids answer to targets 0, 1 and 2 of TargetFormId, in this order. They are also
    // compared with TrgForm_Id when the copy template is looked up.
    sSaleOrderFrm = 10171;
    sSaleFrm = 10111;
    sSrvOrdFrm = 10481;
    // "$" stands right of the rate's editor.
    if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnSetCurrencyFactor"))))
        if (const TFieldLine *rate = FieldLine(QStringLiteral("CurrencyFactor")))
            if (auto *editor = dynamic_cast<TControl *>(rate->Editor)) {
                // The parent is set first because the bounds are relative to it. With an editor at
                // Left 100 and Width 80 the button starts at 184, four pixels after it, and takes
                // the editor's height.
                dollar->SetParent(editor->Parent());
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
            }
    if (auto *dollar = dynamic_cast<TControl *>(FindComponent(QStringLiteral("btnSetCurrencyFactor2"))))
        if (const TFieldLine *series = FieldLine(QStringLiteral("Series_Id")))
            if (auto *editor = dynamic_cast<TControl *>(series->Editor)) {
                // The second page has no rate field, so its button is placed beside the series
                // editor in the same way.
                dollar->SetParent(editor->Parent());
                dollar->SetBounds(editor->Left() + editor->Width() + 4, editor->Top(), 24, editor->Height());
            }
    // Everything below concerns the side panel only; steps that do not need it belong above this
    // return.
    if (!ibFloat) return;
    // Existing panels are removed first so that the two added next get the positions 0 and 1.
    ibFloat->ClearPanels();
    // The customer (panel 0) and the item of the current line (panel 1); an offer shows no advance payment.
    SaleScreenCommands::AddSidePanels(ibFloat, kCustomerItems, std::span(SaleScreenCommands::kItemPanel).first(8));
}

void TfEdSaleOffer::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Handed on to another screen: the offer is saved already; its settings are kept and the window freed.
    if (prvCalledBuffer) SaveFormSetings();
    TfEdBaseSaleDocument::FormClose(Sender, Action);
    // Set after the inherited handler, so that this value stands whatever Action that handler
    // chose.
    if (prvCalledBuffer) Action = caFree;
}

// The inherited step runs first, and nearly all defaults below go only into fields that are still
// Null, so values it has set are kept.
void TfEdSaleOffer::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterInsert(DataSet);
    m_lastLineNo = 0;
    // The earlier state is remembered and put back at the end instead of plain false, so an insert
    // made while fields are already being filled does not switch the flag off for its caller.
    const bool filling = pblInFieldChange;
    // While this is true, SubDocTypeFieldOnChange and BusinessGroupOnChange return at once, so the
    // defaults written here do not set off re-pricing.
    pblInFieldChange = true;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // An offer is a sale document of kind 0 (docs/ledger-conventions.md), in the local currency's factor, with
        // line discounts allowed, not yet made into another document.
        // (The kind always: the field's default is the table's, a sale document's.)
        if (TField *kind = DataSet->FindField(QStringLiteral("DocumentType"))) kind->SetAsInteger(0);
        // Each value is a starting point only: a factor of 1.95583 already in the record stays,
        // while a Null one becomes 1.
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"AllowLineDiscount", 1},
                                          {"PriceIncludingVAT", 0},
                                          {"OfferStatus", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        // Asking the server is needed only when no series is set. Without an offer series the
        // field stays Null.
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull()) {
            const QString own = companyOfferSeries();
            if (!own.isEmpty()) series->SetAsString(own);
        }
        // The company's first offer sub-type (by code).
        if (TField *subType = DataSet->FindField(QStringLiteral("DocSubType_Id"));
            subType && subType->IsNull() && DM && DM->GetServerMethods()) {
            Variant found;
            // The fourth element of each row is the text that follows its condition. In the last
            // row it carries the sort order instead of AND, so a further condition must go before
            // that row. The order by Code makes the first value returned the lowest code.
            const Variant filter = VarArrayOf(
                {VarArrayOf({Variant(QStringLiteral("N_SubDocument.Comp_Id")), Variant(QStringLiteral("=")),
                             Variant(LocalData.CompanyID), Variant(QStringLiteral("AND"))}),
                 VarArrayOf({Variant(QStringLiteral("N_SubDocument.SaleOrPurchase")), Variant(QStringLiteral("=")),
                             Variant(0), Variant(QStringLiteral("AND"))}),
                 VarArrayOf({Variant(QStringLiteral("N_SubDocument.DocumentType")), Variant(QStringLiteral("=")),
                             Variant(0), Variant(QStringLiteral(" ORDER BY Code"))})});
            if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_SubDocument"), QStringLiteral("Id"), filter,
                                                     found, false) > 0) {
                const QString id = VarToStr(firstValue(found)).trimmed();
                if (!id.isEmpty()) subType->SetAsString(id);
            }
        }
    } catch (const std::exception &e) {
        // A failure is logged and the insert goes on; defaults not reached by then stay unset. The
        // flag is still put back below.
        TELException(errorText(e), "TfEdSaleOffer.cdsMasterAfterInsert");
    }
    pblInFieldChange = filling;
}

void TfEdSaleOffer::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterOpen(DataSet);
    // Only the offer's own lines get the aggregates. A failure here is logged and does not keep
    // the line numbering below from being set up.
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet); cds && DataSet == cdsDetail) try {
            for (const auto &[name, expression] : kAggregates)
                if (!cds->Aggregates().Find(QString::fromLatin1(name))) {
                    // Added only when the name is not there yet, so opening the lines again for
                    // another offer does not create the same aggregate twice.
                    TAggregate *agg = cds->Aggregates().Add();
                    agg->SetAggregateName(QString::fromLatin1(name));
                    agg->SetExpression(QString::fromLatin1(expression));
                    agg->SetActive(true);
                }
            cds->SetAggregatesActive(true);
        } catch (const std::exception &e) {
            TELException(errorText(e), "TfEdSaleOffer.cdsDetailAfterOpen");
        }
    // The next line number follows the highest of the offer's lines.
    m_lastLineNo = 0;
    // With no lines the counter stays 0 and the first new line gets number 1.
    if (DataSet != cdsDetail || DataSet->IsEmpty()) return;
    // The scan moves the current record, so the position is kept and restored, and the controls
    // are switched off meanwhile so that the grid does not follow each step.
    const TBookmark at = DataSet->GetBookmark();
    DataSet->DisableControls();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        m_lastLineNo = qMax(m_lastLineNo, int(number(DataSet, "Line_No")));
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
}

void TfEdSaleOffer::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterInsert(DataSet);
    // The steps below read the offer's header and counter, so they are kept to the offer's own
    // lines.
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    // Ties the line to its header. The header must have its Id by now, which cdsMasterAfterInsert
    // sees to for a new offer.
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    // The counter goes up before it is used, and only when the line has no number yet. Deleting a
    // line does not lower it, so that number is not given out again until the lines are reopened.
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(++m_lastLineNo);
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
}

void TfEdSaleOffer::cdsDetailAfterDelete(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterDelete(DataSet);
    if (DataSet != cdsDetail) return;
    // Removing a line changes the header's totals, so the header must be in an editing state. A
    // closed or empty header cannot be edited and is passed over.
    if (!editing(cdsMaster) && cdsMaster->Active() && !cdsMaster->IsEmpty()) cdsMaster->Edit();
    // A deletion takes the same path as a posted line, so the follow-up work on the header lives
    // in one place.
    cdsDetailAfterPost(DataSet);
}

void TfEdSaleOffer::acSaveExecute(TObject *Sender)
{
    // A line that cannot be posted (a required value missing) has been named by the dataset's post error: nothing
    // is sent, everything stays.
    if (editing(cdsDetail)) {
        // The line still being typed is posted first, so that the inherited save includes it.
        try {
            cdsDetail->Post();
        } catch (const std::exception &e) {
            // Tells whoever asked for the save that it did not happen, as this return skips the
            // inherited method.
            pblSuccessSave = false;
            // EAbort is the library's silent exception: it stops the save as well, but is neither
            // logged nor shown here.
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(errorText(e), "TfEdSaleOffer.acSaveExecute");
                MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseSaleDocument::acSaveExecute(Sender);
}

// ---- Field bindings -------------------------------------------------------------------------------------------

void TfEdSaleOffer::AttachDynamicEvents(TDataSet *DS)
{
    // The inherited bindings are made first; the shared BindFields then receives this card's own
    // handlers, one slot for each field that needs one.
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    SaleScreenCommands::TOwnHandlers own;
    own.Contragent = TFieldNotifyEvent(this, &TfEdSaleOffer::ContragentFieldOnChange);
    own.SubDocType = TFieldNotifyEvent(this, &TfEdSaleOffer::SubDocTypeFieldOnChange);
    own.BusinessGroup = TFieldNotifyEvent(this, &TfEdSaleOffer::BusinessGroupOnChange);
    own.Quantity = TFieldNotifyEvent(this, &TfEdSaleOffer::QuantityOnChange);
    own.Measure = TFieldNotifyEvent(this, &TfEdSaleOffer::MeasureOnChange);
    own.Code = TFieldNotifyEvent(this, &TfEdSaleOffer::CodeOnChange);
    own.LineDiscount = TFieldNotifyEvent(this, &TfEdSaleOffer::LineDiscountOnChange);
    own.LineDiscountAmount = TFieldNotifyEvent(this, &TfEdSaleOffer::LineDiscountAmountOnChange);
    own.QtyPerUnitOfMeasure = TFieldNotifyEvent(this, &TfEdSaleOffer::QtyPerUnitOfMeasureOnChange);
    SaleScreenCommands::BindFields(this, DS, own, m_bound);
}

void TfEdSaleOffer::LineDiscountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Only a discount typed on a line being edited goes further. Values written by code or by a
    // copy are left as they were given.
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    TfEdBaseSaleDocument::LineDiscountOnChange(Sender);
}

void TfEdSaleOffer::LineDiscountAmountOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // The same guard as for the percentage, so an amount filled in by code does not start a
    // calculation of its own.
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleOffer::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Unlike the discount handlers, this one does not stop on pblInFieldChange but hands the flag
    // to the procedure. A copied line returns here and so keeps its price.
    if (!editing(line) || pblInCopyData) return;
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                         QStringLiteral("Contragent_Id"));
}

void TfEdSaleOffer::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Guarded like QuantityOnChange: the copy flag stops it here, while the field-filling flag is
    // left to the procedure.
    if (!editing(line) || pblInCopyData) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                        QStringLiteral("Contragent_Id"));
}

void TfEdSaleOffer::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Here the filling flag does stop the handler: a code written by program code is not priced
    // from this place.
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                           QStringLiteral("Contragent_Id"));
    // Asked after the pricing, so the panel sees the line already filled. During an import the
    // request is skipped, which spares one for each imported line.
    if (!pblShowOption.Contains(so_ImportData)) GetPanelDetails();
}

void TfEdSaleOffer::QtyPerUnitOfMeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    // Works on the line's own values and takes no price flag or customer field, unlike the
    // quantity and unit handlers.
    if (!editing(line) || pblInFieldChange || pblInCopyData) return;
    SaleQtyPerUnitOfMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSaleOffer::ContragentFieldOnChange(TField *Sender)
{
    // pblInFieldChange is not tested here, in contrast to the two handlers that follow, so a
    // customer set while code fills fields is still processed. pblInCalcField stops a change made
    // during a calculation.
    if (pblInCalcField || pblInCopyData || !cdsMaster->Active()) return;
    // Clearing the customer ends here: neither the side panel nor the lines' prices are touched.
    if (text(cdsMaster, "Contragent_Id").isEmpty()) return;
    GetPanelDetailsMaster();
    // No question: an offer is always priced for its customer.
    ContragentOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSaleOffer::SubDocTypeFieldOnChange(TField *)
{
    // The default sub-type of a new offer arrives with pblInFieldChange set and is therefore
    // ignored; only a later change gets through.
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleSubDocTypeOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSaleOffer::BusinessGroupOnChange(TField *)
{
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

bool TfEdSaleOffer::hasLines() const
{
    // A first line that is being typed but not yet posted counts as well, since it may already
    // hold a price.
    return cdsDetail && cdsDetail->Active() && (!cdsDetail->IsEmpty() || editing(cdsDetail));
}

int TfEdSaleOffer::SetSelectorAction(TField *Sender)
{
    // The inherited answer comes first, and a negative one is passed on without a question. The
    // question is also left out for line fields, during a copy and on an offer without lines.
    const int result = TfEdBaseSaleDocument::SetSelectorAction(Sender);
    if (result < 0 || !Sender || Sender->DataSet() != cdsMaster || pblInCopyData || !hasLines()) return result;
    const QString name = Sender->FieldName();
    // The customer can be changed through its id or its code, so both names lead to the question;
    // upper and lower case are not told apart.
    if (name.compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) != 0)
        return result;
    try {
        // Asked before the selector fills anything, so that on any answer but Yes the value -1
        // leaves the present customer in place.
        if (MessageDlgEx(MessageTextOr(QStringLiteral("queChangeContragent"),
                                       QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени "
                                                      "и отстъпки!\n\rЖалаете да смените цени и отстъпки?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) != mrYes)
            return -1;
    } catch (const EAbort &) {
        // A silent abort must reach the caller, so it is thrown on; other errors are logged and
        // the inherited result is returned.
        throw;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdSaleOffer.SetSelectorAction");
    }
    return result;
}

void TfEdSaleOffer::CalcLinesDisc()
{
    SaleScreenCommands::CalcLinesDisc(this);
}

bool TfEdSaleOffer::DoRecalcDocument()
{
    // The group totals must be spread over the lines first, because the inherited recalculation
    // works from the lines' values.
    CalcLinesDisc();
    return TfEdBaseSaleDocument::DoRecalcDocument();
}

void TfEdSaleOffer::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(2)});
}

void TfEdSaleOffer::GetPrintDocument(Variant &Result)
{
    // The inherited method fills Result first, then the shared sale helper works on that same
    // value with the header at hand.
    TfEdBaseSaleDocument::GetPrintDocument(Result);
    SaleScreenCommands::GetPrintDocument(cdsMaster, Result);
}

void TfEdSaleOffer::acSetCurrencyFactorExecute(TObject *)
{
    SaleScreenCommands::SetCurrencyFactor(this);
}

// ---- Making the offer into another document -------------------------------------------------------------------

bool TfEdSaleOffer::GetSubDocumentType(int DocType, QString &SubDocType)
{
    // Cleared at once, so a cancelled or failed choice cannot leave an earlier sub-type with the
    // caller.
    SubDocType.clear();
    try {
        TDialogParams params;
        params.HintCaption =
            MessageTextOr(QStringLiteral("c_GenerateSaleOffer"), QStringLiteral("Генериране на документ от оферта"));
        params.HintText = MessageTextOr(QStringLiteral("msg_SelectDocSubType"),
                                        QStringLiteral("Изберете подвид на документа, който ще бъде създаден."));
        params.BaseSheetCaption.clear();
        params.BorderStyle = bsDialog;
        // Tells the choice form which kind of document is wanted: createFrom passes 4 for an order
        // and 1 for a sale or a service order.
        params.CustomParam = DocType;
        Variant answer;
        const int result = RequestForm(kSubDocumentChoice, {so_Normal}, Variant::Null(), Variant::Null(),
                                       Variant::Null(), nullptr, {}, this, this, &params, &answer);
        // Any close other than OK, or an answer that is not an array, counts as cancelled.
        if (result != mrOk || !VarIsArray(answer)) return false;
        const Variant id = answer[VarArrayLowBound(answer)];
        // A Null id gives an empty text while the method still returns true, which is why
        // createFrom tests both the result and the text.
        SubDocType = id.IsNull() ? QString() : VarToStr(id).trimmed();
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdSaleOffer.GetSubDocumentType");
        SubDocType.clear();
        return false;
    }
}

// Returns true only when the target holds the copy and the offer has been marked, saved and
// closed. The steps after the first check report failure by throwing to the handlers at the end,
// which return false.
bool TfEdSaleOffer::CallProcessOffer(const QString &SubDocType, int Target)
{
    const QString proc = QStringLiteral("TfEdSaleOffer.CallProcessOffer");
    const int target = TargetFormId(Target);
    const QString offer = text(cdsMaster, "Id");
    if (target == 0 || offer.isEmpty() || !DM || !DM->GetServerMethods()) return false;
    ::Screen()->SetCursor(crHourGlass);
    // The destructor restores the cursor on every way out, by return or by exception. The error
    // branches also reset it themselves, so that their message does not appear under an hourglass.
    struct CursorBack {
        ~CursorBack() { ::Screen()->SetCursor(crDefault); }
    } cursorBack;
    try {
        // The company's copy template of the pair: exactly one.
        Variant ids;
        // The result is used as a number of matches. Only exactly 1 gives a template id; with 0 or
        // 2 the id stays empty and the error below is shown, since the choice would be unclear.
        const int found = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), pblForm_Id)
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), QString::number(target))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
            ids, true);
        const QString templateId = found == 1 ? VarToStr(firstValue(ids)).trimmed() : QString();
        if (templateId.isEmpty()) {
            ::Screen()->SetCursor(crDefault);
            MessageDlgEx(MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                       QStringLiteral("Не е намерен шаблон за копиране!")) +
                             QStringLiteral("\r\n") +
                             MessageTextOr(QStringLiteral("err_NoUniqueRecord"),
                                           QStringLiteral("Не е намерен запис в базата или е намерен повече от "
                                                          "един!")) +
                             QStringLiteral("\r\n") +
                             MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                                           QStringLiteral("Моля, обърнете се към системния администратор за "
                                                          "отстраняване на проблема!")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            // The user has already been told; this goes to the handler below, which logs the
            // details and returns false.
            throw Exception(QStringLiteral("No single copy template from %1 to %2 (%3 found)")
                                .arg(pblForm_Id)
                                .arg(target)
                                .arg(found));
        }

        // The target opens empty, with the chosen sub-type as the new document's.
        TDefaultValues defaults;
        defaults.append({QStringLiteral("DocSubType_Id"), Variant(SubDocType)});
        // The condition 1 = 2 is true for no record, so the screen opens without loading a
        // document. The last argument makes this form the caller, and the search below depends on
        // that.
        RequestForm(target, {so_Normal},
                    FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2"))),
                    Variant::Null(), Variant::Null(), nullptr, defaults, nullptr, this);
        // The opened window is found by its caller: first among the main window's MDI children,
        // then among all forms. Both loops stop at the first match.
        TCustomForm *opened = nullptr;
        auto callerIsThis = [this](TCustomForm *form) {
            auto *b = dynamic_cast<IBaseIntf *>(form);
            return b && b->GetFormCaller() == this;
        };
        if (TCustomForm *main = Application()->MainForm())
            for (int i = 0; i < main->MDIChildCount() && !opened; ++i)
                if (callerIsThis(main->MDIChildren(i))) opened = main->MDIChildren(i);
        for (int i = 0; i < ::Screen()->FormCount() && !opened; ++i)
            if (callerIsThis(::Screen()->Forms(i))) opened = ::Screen()->Forms(i);
        auto *intf = dynamic_cast<IBaseIntf *>(opened);
        // dynamic_cast of a null pointer gives null, so this one test covers both no window found
        // and a window without the needed interface.
        if (!intf) {
            // The registry has said why when it knew; a screen no package registers is said here.
            ::Screen()->SetCursor(crDefault);
            MessageDlgEx(QStringLiteral("Екран %1 не може да бъде отворен: офертата остава непроменена.").arg(target),
                         mtError, MsgButtons({mbOK}), HelpContext());
            throw Exception(QStringLiteral("The screen %1 did not open").arg(target));
        }
        // The two flags ask for header and lines, not lines only, and for appending. The copy
        // reads the offer by its Id, which is why createFrom has it saved beforehand.
        const bool copied = intf->ProcessCopyData(offer, templateId, pblForm_Id, false, true, nullptr);
        // The link is cut before the result is checked: the target must not point to an offer that
        // is about to close, and after a failed copy a new attempt must not find this window again
        // by its caller.
        intf->SetFormCaller(nullptr);
        intf->UpdateActionState();
        if (!copied)
            throw Exception(QStringLiteral("The offer %1 was not copied into the screen %2").arg(offer).arg(target));

        // The new document holds the offer: the offer is marked and saved.
        if (!editing(cdsMaster)) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("OfferStatus"))->SetAsInteger(1);
        // A header still in an editing state counts as not saved, even if SaveDocument reported
        // success.
        if (!SaveDocument() || editing(cdsMaster))
            throw Exception(QStringLiteral("The offer %1 was not marked as made into a document").arg(offer));
        // Must be set before Close(), because FormClose reads it there.
        prvCalledBuffer = true;
        // Held weakly because closing runs other code that may destroy the target. After Close()
        // this form may be on its way out too, so nothing below uses its members.
        TWeak<TCustomForm> target_(opened);
        Close();
        if (TCustomForm *f = target_.get()) f->BringToFront();
        return true;
    } catch (const EAbort &) {
        // A silent abort is not logged here; createFrom still records its own general message for
        // the false result.
        return false;
    } catch (const std::exception &e) {
        TELException(errorText(e), proc);
        return false;
    }
}

// The common path of the three create commands. DocType limits the sub-types offered, Target picks
// the screen, and ErrorKey with Fallback gives the text logged on failure.
void TfEdSaleOffer::createFrom(int DocType, int Target, const char *ErrorKey, const QString &Fallback, const char *Proc)
{
    // Open changes are settled first, as only the offer's Id is handed on and unsaved values would
    // be missing from the copy.
    if (!QueryToSaveBeforeToDo()) return;
    // If header or line is still being edited after that, the changes were not settled and the
    // command ends.
    if (editing(cdsMaster) || editing(cdsDetail)) return;
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    QString subType;
    // A cancelled dialog or an empty sub-type ends the command quietly; no screen has been opened
    // and the offer is unchanged.
    if (!GetSubDocumentType(DocType, subType) || subType.isEmpty()) return;
    if (!CallProcessOffer(subType, Target))
        TELException(ErrorKey ? MessageTextOr(QString::fromLatin1(ErrorKey), Fallback) : Fallback,
                     QString::fromLatin1(Proc));
}

void TfEdSaleOffer::acCreateOrderExecute(TObject *)
{
    // Sub-types of kind 4 are offered, and target 0 leads to form 10171.
    createFrom(4, 0, "err_CantProcessOrderOffer", QStringLiteral("Грешка при създаване на поръчка от оферта !"),
               "TfEdSaleOffer.acCreateOrderExecute");
}

void TfEdSaleOffer::acCreateSaleExecute(TObject *)
{
    // Sub-types of kind 1 are offered, and target 1 leads to form 10111.
    createFrom(1, 1, "err_CantProcessSaleOffer", QStringLiteral("Грешка при създаване на продажба от оферта !"),
               "TfEdSaleOffer.acCreateSaleExecute");
}

// Offers the same sub-types as a sale, kind 1, but opens target 2, form 10481.
void TfEdSaleOffer::acCreateServiceOrderExecute(TObject *)
{
    // The client's own text, not the server's key.
    createFrom(1, 2, nullptr, QStringLiteral("Грешка при създаване на продажба от оферта !"),
               "TfEdSaleOffer.acCreateServiceOrderExecute");
}

void TfEdSaleOffer::miGenerateActivityClick(TObject *)
{
    try {
        // The three defaults tie the new activity to this offer: the kind of relation, the offer's
        // Id and its number as the name to show.
        TDefaultValues defaults;
        defaults.append({QStringLiteral("RelatedToType"), Variant(kRelatedToOffer)});
        defaults.append({QStringLiteral("RelatedToType_Id"), Variant(text(cdsMaster, "Id"))});
        defaults.append({QStringLiteral("RelatedToType_Name"), Variant(text(cdsMaster, "DocumentNo"))});
        RequestForm(kActivityCard, {so_NewRecord},
                    FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("1"))),
                    Variant::Null(), Variant::Null(), nullptr, defaults, this, this);
        // Only the MDI children are searched here, and the caller link is kept, since the offer
        // stays open beside the activity. If none is found, nothing is brought forward.
        TCustomForm *opened = nullptr;
        if (TCustomForm *main = Application()->MainForm())
            for (int i = 0; i < main->MDIChildCount() && !opened; ++i)
                if (auto *b = dynamic_cast<IBaseIntf *>(main->MDIChildren(i)); b && b->GetFormCaller() == this)
                    opened = main->MDIChildren(i);
        if (opened) opened->BringToFront();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdSaleOffer.miGenerateActivityClick");
    }
}
