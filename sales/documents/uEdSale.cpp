#include "sales/documents/uEdSale.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/forms/BaseUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SalePosting.h"
#include "sales/documents/uSaleCallculations.h"
#include "platform/ui/InspectorBar.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

CORVAN_SCREEN(TfEdSale, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVAT_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field DirectPay "Плащане в брой" check
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field Comment "Забележка" memo
field C_User_Id "Потребител" edit
field C_Datetime "Последна промяна" edit
)~",
              {SCREEN_HANDLER(TfEdSale, PopUpButtonClick)});

namespace {

// The posted sale invoices' list, whose print right governs posting with printing.
constexpr int kPostedSaleListFormId = 10120;

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The header totals the lines' aggregates give after each posted line (the recalculation on save replaces them).
const std::pair<const char *, const char *> kAggregates[] = {{"Agg_TotalValue", "SUM(TotalValue)"},
                                                             {"Agg_TotalVat", "SUM(TotalVAT)"},
                                                             {"Agg_TotalValue_LCY", "SUM(TotalValue_LCY)"},
                                                             {"Agg_TotalVat_LCY", "SUM(TotalVAT_LCY)"}};

// A line's code, quantity and unit take price and discount from the price lookup (re-pricing on).
constexpr bool kRePrice = true;

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

}   // namespace

QString TfEdSale::SaleSeriesPrefix()
{
    return QStringLiteral("SAL");
}

QString TfEdSale::companySaleSeries()
{
    if (!DM || !DM->GetServerMethods()) return QString();
    Variant value;
    const Variant filter = FilterRows()
                               .Where(QStringLiteral("N_Series.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                               .And(QStringLiteral("N_Series.Active"), QStringLiteral("="), 1)
                               .And(QStringLiteral("N_Series.Id"), QStringLiteral("LIKE"), SaleSeriesPrefix() + "%");
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Series"), QStringLiteral("Id"), filter, value,
                                             false) <= 0)
        return QString();
    return VarToStr(value).trimmed();
}

void TfEdSale::dsMasterStateChange(TObject *Sender)
{
    try {
        TfEdBaseSaleDocument::dsMasterStateChange(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.dsMasterStateChange");
    }
}

void TfEdSale::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsMasterAfterInsert(DataSet);
    m_lastLineNo = 0;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
        // The local currency's factor, a sale document's kind and line discounts allowed, as the table's defaults.
        for (const auto &[name, value] : {std::pair<const char *, int>{"CurrencyFactor", 1},
                                          {"DocumentType", 1},
                                          {"AllowLineDiscount", 1},
                                          {"PriceIncludingVAT", 0}})
            if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetAsInteger(value);
        if (TField *series = DataSet->FindField(QStringLiteral("Series_Id")); series && series->IsNull()) {
            const QString own = companySaleSeries();
            if (!own.isEmpty()) series->SetAsString(own);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.cdsMasterAfterInsert");
    }
}

void TfEdSale::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterOpen(DataSet);
    if (auto *cds = dynamic_cast<TClientDataSet *>(DataSet); cds && DataSet == cdsDetail) try {
            for (const auto &[name, expression] : kAggregates)
                if (!cds->Aggregates().Find(QString::fromLatin1(name))) {
                    TAggregate *agg = cds->Aggregates().Add();
                    agg->SetAggregateName(QString::fromLatin1(name));
                    agg->SetExpression(QString::fromLatin1(expression));
                    agg->SetActive(true);
                }
            cds->SetAggregatesActive(true);
        } catch (const std::exception &e) {
            TELException(QString::fromUtf8(e.what()), "TfEdSale.cdsDetailAfterOpen");
        }
    // The next line number follows the highest of the document's lines.
    m_lastLineNo = 0;
    if (DataSet != cdsDetail || DataSet->IsEmpty()) return;
    const TBookmark at = DataSet->GetBookmark();
    DataSet->DisableControls();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        m_lastLineNo = qMax(m_lastLineNo, int(number(DataSet, "Line_No")));
    DataSet->GotoBookmark(at);
    DataSet->EnableControls();
}

void TfEdSale::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterInsert(DataSet);
    if (DataSet != cdsDetail) return;
    if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
    if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
        comp->SetAsString(LocalData.CompanyID);
    if (TField *master = DataSet->FindField(QStringLiteral("Master_Id")); master && master->IsNull())
        master->SetValue(cdsMaster->FieldByName(QStringLiteral("Id"))->Value());
    if (TField *no = DataSet->FindField(QStringLiteral("Line_No")); no && no->IsNull())
        no->SetAsInteger(++m_lastLineNo);
    if (TField *type = DataSet->FindField(QStringLiteral("Type")); type && type->IsNull()) type->SetAsInteger(1);
}

void TfEdSale::cdsDetailAfterDelete(TDataSet *DataSet)
{
    TfEdBaseSaleDocument::cdsDetailAfterDelete(DataSet);
    if (DataSet != cdsDetail) return;
    if (!editing(cdsMaster->State()) && cdsMaster->Active() && !cdsMaster->IsEmpty()) cdsMaster->Edit();
    cdsDetailAfterPost(DataSet);
}

void TfEdSale::FormCreate(TObject *Sender)
{
    TfEdBaseSaleDocument::FormCreate(Sender);
    if (!ibFloat || ibFloat->PanelCount() > 0) return;
    // The side panel: the customer (panel 0) and the item of the current line (panel 1); items carry their Tags.
    TInspectorPanel *customer = ibFloat->AddPanel(QStringLiteral("Клиенти"));
    const struct {
        int tag;
        const char *caption;
        TPropertyType type;
        bool readOnly;
    } customerItems[] = {{0, "Карта", ptText, true},
                         {1, "Разполагаем кредит", ptText, false},
                         {3, "Просрочени задълж.", ptText, false},
                         {2, "История", ptText, true},
                         {4, "Аванс.плащ.(без ДДС)", ptText, false}},
      itemItems[] = {{0, "Карта (F11)", ptText, true},
                     {1, "История (F10)", ptText, true},
                     {2, "Нал. по обекти (F12)", ptFloat, false},
                     {3, "Заменими артикули", ptFloat, false},
                     {4, "Цени", ptFloat, false},
                     {5, "Отстъпки", ptFloat, false},
                     {6, "Свободно количество", ptFloat, false},
                     {7, "Количество на поръчка", ptFloat, false},
                     {8, "История артикул/клиент", ptText, true}};
    for (const auto &i : customerItems) {
        TInspectorItem *item = customer->AddItem(QString::fromUtf8(i.caption), i.type);
        item->SetTag(i.tag);
        item->SetReadOnly(i.readOnly);
    }
    TInspectorPanel *items = ibFloat->AddPanel(QStringLiteral("Артикул"));
    for (const auto &i : itemItems) {
        TInspectorItem *item = items->AddItem(QString::fromUtf8(i.caption), i.type);
        item->SetTag(i.tag);
        item->SetReadOnly(i.readOnly);
    }
}

void TfEdSale::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseSaleDocument::AttachDynamicEvents(DS);
    // Each field the dataset has is bound; the handler it had before runs first (LineValueChange and the others
    // below call it).
    auto bind = [&](const char *name, void (TfEdSale::*handler)(TField *)) {
        TField *f = DS->FindField(QString::fromLatin1(name));
        if (!f) return;
        m_lineChange.insert(f, f->OnChange);
        f->OnChange = TFieldNotifyEvent(this, handler);
    };
    if (DS == cdsMaster) {
        bind("PriceIncludingVAT", &TfEdSale::HeaderPriceBasisChange);
        bind("Contragent_Id", &TfEdSale::ContragentFieldOnChange);
        bind("DocSubType_Id", &TfEdSale::SubDocTypeFieldOnChange);
        bind("Currency_Id", &TfEdSale::CurrencyOnChange);
        bind("BusinessGroup_Id", &TfEdSale::BusinessGroupOnChange);
        bind("PayTerm_Id", &TfEdSale::PayTermOnChange);
        bind("DocumentDate", &TfEdSale::PayTermOnChange);
        return;
    }
    if (DS != cdsDetail) return;
    for (const char *name : {"UnitPrice", "LineDiscount", "VATPercent", "LineDiscountAmount"})
        bind(name, &TfEdSale::LineValueChange);
    bind("Quantity", &TfEdSale::QuantityOnChange);
    bind("Measure_Id", &TfEdSale::MeasureOnChange);
}

void TfEdSale::runBefore(TField *Sender)
{
    if (const TFieldNotifyEvent before = m_lineChange.value(Sender)) before(Sender);
}

void TfEdSale::LineValueChange(TField *Sender)
{
    runBefore(Sender);
    TDataSet *line = Sender->DataSet();
    if (!line || !editing(line->State()) || pblInFieldChange) return;
    if (Sender->FieldName().compare(QLatin1String("LineDiscountAmount"), Qt::CaseInsensitive) == 0)
        SaleLineDiscAmntOnChange(cdsMaster, cdsDetail, pblInCalcField);
    else
        LineDiscountOnChange(Sender);
}

void TfEdSale::QuantityOnChange(TField *Sender)
{
    runBefore(Sender);
    TDataSet *line = Sender->DataSet();
    // A document copied in keeps the prices of its lines.
    if (!line || !editing(line->State()) || pblInCalcField || pblInFieldChange || pblInCopyData) return;
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                         QStringLiteral("Contragent_Id"));
    if (prtQTYBGStore == 0) GetPanelDetailsDetail();
}

void TfEdSale::MeasureOnChange(TField *Sender)
{
    runBefore(Sender);
    TDataSet *line = Sender->DataSet();
    if (!line || !editing(line->State()) || pblInCalcField || pblInFieldChange || pblInCopyData) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                        QStringLiteral("Contragent_Id"));
}

void TfEdSale::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!line || !editing(line->State()) || pblInFieldChange || pblInCopyData) return;
    SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice,
                           QStringLiteral("Contragent_Id"));
    GetPanelDetailsDetail();
}

bool TfEdSale::hasLines() const
{
    // A line still being typed (not posted yet) counts.
    return cdsDetail && cdsDetail->Active() && (!cdsDetail->IsEmpty() || editing(cdsDetail->State()));
}

bool TfEdSale::askChangeContragent()
{
    return MessageDlgEx(MessageTextOr(QStringLiteral("queChangeContragent"),
                                      QStringLiteral("При промяна на контрагент ще загубите данните въведени за цени "
                                                     "и отстъпки!\n\rЖалаете да смените цени и отстъпки?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
}

bool TfEdSale::fillsContragent(TField *Field) const
{
    if (!Field || Field->DataSet() != cdsMaster) return false;
    return Field->FieldName().compare(QLatin1String("Contragent_Id"), Qt::CaseInsensitive) == 0 ||
        Field->FieldName().compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) == 0;
}

int TfEdSale::SetSelectorAction(TField *Sender)
{
    const int result = TfEdBaseSaleDocument::SetSelectorAction(Sender);
    if (result < 0 || !fillsContragent(Sender) || pblInCopyData || !hasLines()) return result;
    try {
        m_contragentAnswered = askChangeContragent();
        m_listAnswered = m_contragentAnswered;
        if (!m_contragentAnswered) return -1;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.SetSelectorAction");
    }
    return result;
}

void TfEdSale::putBackContragentCode()
{
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (!code) return;
    const QString id = cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString().trimmed();
    Variant found;
    if (!id.isEmpty() && DM && DM->GetServerMethods())
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Contragent"), QStringLiteral("Code"),
            FilterRows()
                .Where(QStringLiteral("N_Contragent.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                .And(QStringLiteral("N_Contragent.Id"), QStringLiteral("="), id),
            found, false);
    const QString shown = VarIsArray(found) ? VarToStr(found[found.LowBound()]) : VarToStr(found);
    const bool filling = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (shown.isEmpty())
            code->Clear();
        else
            code->SetAsString(shown);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.putBackContragentCode");
    }
    pblInFieldChange = filling;
}

void TfEdSale::ContragentSelectorClick(TObject *Sender)
{
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (!m_contragentButton || !code || SetSelectorAction(code) < 0) return;
    // The answer stands for the choice made in the list (ProcessSelectedRecords), not for a later change.
    m_contragentAnswered = false;
    m_contragentButton->SLBTN_Click(Sender);
}

bool TfEdSale::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                      bool inSelectorWithoutClose)
{
    m_contragentAnswered = m_listAnswered;
    m_listAnswered = false;
    const bool result =
        TfEdBaseSaleDocument::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    m_contragentAnswered = false;
    return result;
}

void TfEdSale::ContragentEditKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (!m_contragentButton) return;
    TField *code = cdsMaster->FindField(QStringLiteral("N_Contragent_Code"));
    if (Key == VK_DOWN && (Shift & ssAlt) && code) {
        if (SetSelectorAction(code) < 0) {
            Key = 0;
            return;
        }
        m_contragentAnswered = false;
    }
    m_contragentButton->EditOnKeyDown(Sender, Key, Shift);
}

void TfEdSale::ContragentFieldOnChange(TField *Sender)
{
    runBefore(Sender);
    // The answer given before the customer's selector ran stands for the change it makes.
    const bool answered = m_contragentAnswered;
    m_contragentAnswered = false;
    if (answered) m_listAnswered = false;
    // A document copied in keeps the prices of its lines.
    if (pblInCopyData || !cdsMaster->Active()) return;
    // A customer taken off prices nothing and has no payment method to give: only its figures go.
    if (Sender->AsString().trimmed().isEmpty()) {
        GetPanelDetailsMaster();
        return;
    }
    // Changed without a selector (by code): asked now, and "No" keeps the lines' prices.
    const bool rePrice = answered || !hasLines() || askChangeContragent();
    GetPanelDetailsMaster();
    ContragentOnChange(cdsMaster, cdsDetail, pblInCalcField, true, rePrice);
}

void TfEdSale::SubDocTypeFieldOnChange(TField *Sender)
{
    runBefore(Sender);
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleSubDocTypeOnChange(cdsMaster, cdsDetail, pblInCalcField, true, true);
}

void TfEdSale::CurrencyOnChange(TField *Sender)
{
    runBefore(Sender);
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleCurrencyOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSale::BusinessGroupOnChange(TField *Sender)
{
    runBefore(Sender);
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active()) return;
    SaleBusinessGroupOnChange(cdsMaster, cdsDetail, pblInCalcField);
}

void TfEdSale::PayTermOnChange(TField *Sender)
{
    runBefore(Sender);
    if (pblInCopyData || pblInFieldChange || !cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("DueDate")))
        return;
    SalePayTermOnChange(cdsMaster);
}

void TfEdSale::HeaderPriceBasisChange(TField *Sender)
{
    runBefore(Sender);
    SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
}

void TfEdSale::FieldOnChange(TField *Sender)
{
    // A customer's code typed over another's on a document with lines: asked before its selector runs; "No" puts
    // the current customer's code back and changes nothing.
    if (!pblInFieldChange && Sender && fillsContragent(Sender) && !Sender->AsString().trimmed().isEmpty() &&
        Sender->FieldName().compare(QLatin1String("N_Contragent_Code"), Qt::CaseInsensitive) == 0) {
        if (SetSelectorAction(Sender) < 0) {
            putBackContragentCode();
            return;
        }
        TfEdBaseSaleDocument::FieldOnChange(Sender);
        m_contragentAnswered = false;   // a list its selector opened takes the answer with its choice
        return;
    }
    if (!pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0 && DM && DM->GetServerMethods()) {
        const QString code = Sender->AsString().trimmed();
        bool known = code.isEmpty();
        if (!known) {
            try {
                Variant found;
                const Variant filter =
                    FilterRows()
                        .Where(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                        .And(QStringLiteral("N_Item.Id"), QStringLiteral("LIKE"), code + QLatin1Char('%'))
                        .And(QStringLiteral("N_Item.Blocked"), QStringLiteral("="), 0);
                known = DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Id"), filter,
                                                             found, false) > 0;
            } catch (const std::exception &e) {
                TELException(QString::fromUtf8(e.what()), "TfEdSale.FieldOnChange");
                known = true;   // the item choice says what it finds
            }
        }
        if (!known) {
            if (code != m_refusedCode) {
                m_refusedCode = code;
                MessageDlgEx(QStringLiteral("Няма артикул с код \"%1\" или артикулът е блокиран.").arg(code), mtWarning,
                             MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
        m_refusedCode.clear();
    }
    const bool code = !pblInFieldChange && Sender && Sender->DataSet() == cdsDetail &&
        Sender->FieldName().compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0;
    TfEdBaseSaleDocument::FieldOnChange(Sender);
    // The item choice has filled the line: its price and discount from the price lookup.
    if (code && !Sender->AsString().trimmed().isEmpty()) CodeOnChange(Sender);
}

void TfEdSale::pricesFromLocalPrices(const char *Proc)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    // A line kept with the local price only gives the line its price in the document's currency.
    const bool inFieldChange = pblInFieldChange;
    try {
        const double cf = number(cdsMaster, "CurrencyFactor");
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
            if (number(cdsDetail, "UnitPrice") == 0 && number(cdsDetail, "UnitPrice_LCY") != 0) {
                pblInFieldChange = true;
                cdsDetail->Edit();
                const double price = number(cdsDetail, "UnitPrice_LCY") / (cf != 0 ? cf : 1.0);
                cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(price);
                cdsDetail->FieldByName(QStringLiteral("OriginalPrice"))->SetAsFloat(price);
                cdsDetail->Post();
                pblInFieldChange = inFieldChange;
            }
    } catch (const std::exception &e) {
        pblInFieldChange = inFieldChange;
        TELException(QString::fromUtf8(e.what()), QString::fromLatin1(Proc));
    }
    DoRecalcDocument();
}

void TfEdSale::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    // A template's values are written with the fields' change handlers off: its lines' values and the header's
    // totals are worked out from them afterwards, so that they are not saved as nothing.
    TfEdBaseSaleDocument::LoadOperationTemplateDataSets(TemplateId);
    pricesFromLocalPrices("TfEdSale.LoadOperationTemplateDataSets");
}

bool TfEdSale::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                               bool AlwaysAppend, Variant *DetailFilter)
{
    const bool copied =
        TfEdBaseSaleDocument::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines, AlwaysAppend, DetailFilter);
    // The copied lines keep their prices: one copied with its local price only is priced from it (not re-priced).
    if (copied) pricesFromLocalPrices("TfEdSale.ProcessCopyData");
    return copied;
}

void TfEdSale::acSaveExecute(TObject *Sender)
{
    // The line being typed is posted first, so that the totals sent count it. A line that cannot be posted (a
    // required value missing) has been named by the dataset's post error: nothing is sent, everything stays.
    if (editing(cdsDetail->State())) {
        try {
            cdsDetail->Post();
        } catch (const std::exception &e) {
            pblSuccessSave = false;
            if (!dynamic_cast<const EAbort *>(&e)) {
                TELException(QString::fromUtf8(e.what()), "TfEdSale.acSaveExecute");
                MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), HelpContext());
            }
            return;
        }
    }
    TfEdBaseSaleDocument::acSaveExecute(Sender);
}

void TfEdSale::FormShow(TObject *Sender)
{
    TfEdBaseSaleDocument::FormShow(Sender);
    pblPostForm_id = kPostedSaleListFormId;
    // The customer's list opened by its button or Alt+Down asks first as well.
    if (m_contragentButton) return;
    const TFieldLine *line = FieldLine(QStringLiteral("N_Contragent_Code"));
    auto *edit = line ? dynamic_cast<TDBEdit *>(line->Editor) : nullptr;
    if (!edit) return;
    for (int i = 0; i < edit->ComponentCount(); ++i)
        if (auto *button = dynamic_cast<TSelectorButton *>(edit->Components(i))) {
            m_contragentButton = button;
            button->OnClick = TNotifyEvent(this, &TfEdSale::ContragentSelectorClick);
            edit->OnKeyDown = TKeyEvent(this, &TfEdSale::ContragentEditKeyDown);
            break;
        }
}

void TfEdSale::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

QString TfEdSale::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

void TfEdSale::GetPrintDocument(Variant &Result)
{
    TfEdBaseSaleDocument::GetPrintDocument(Result);
    try {
        const Variant forms = SalePosting::PostedInvoicePrintDocuments();
        if (VarIsArray(forms)) Result = forms;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.GetPrintDocument");
    }
}

void TfEdSale::acPostDocumentExecute(TObject *Sender)
{
    postSale(false, Sender);
}

void TfEdSale::acPostAndPrintDocumentExecute(TObject *Sender)
{
    postSale(true, Sender);
}

void TfEdSale::postSale(bool AndPrint, TObject *Sender)
{
    const QString proc = AndPrint ? QStringLiteral("TfEdSale.acPostAndPrintDocumentExecute")
                                  : QStringLiteral("TfEdSale.acPostDocumentExecute");
    // A second command while this document's posting waits for the server (a double click) does nothing: the
    // guard is taken before the first question, so that the one posting under way stays the only one.
    const QString docId = SalePosting::ReadSaleDoc(cdsMaster).Id;
    SalePosting::TPostGuard guard(docId);
    if (!docId.isEmpty() && !guard.Held()) return;
    if (AndPrint)
        TfEdBaseSaleDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfEdBaseSaleDocument::acPostDocumentExecute(Sender);
    if (!pblSuccessSave && acSave && acSave->Enabled()) return;
    // The document as saved (the prologue may have saved it just now).
    const SalePosting::TSaleDoc doc = SalePosting::ReadSaleDoc(cdsMaster);
    if (doc.Id.isEmpty()) return;
    if (doc.Id != docId && SalePosting::TPostGuard::IsPosting(doc.Id)) return;
    SalePosting::TPostGuard savedGuard(doc.Id);
    Screen()->SetCursor(crHourGlass);
    bool posted = false;
    try {
        Variant result;
        posted = SalePosting::PostDocument(this, cdsMaster, AndPrint, proc, result);
        if (posted) m_lastPosting = result;
    } catch (const EAbort &) {
        Screen()->SetCursor(crDefault);
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), proc);
    }
    Screen()->SetCursor(crDefault);
    if (!posted) return;
    // The document left the unposted documents: the calling list shows that, and the card closes.
    if (auto *caller = GetFormCaller() ? Supports<IBaseIntf>(GetFormCaller()) : nullptr) caller->Refresh();
    Close();
}
