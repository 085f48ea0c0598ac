#include "sales/global/uEdGlobalSaleInvoice.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"

CORVAN_SCREEN(TfEdGlobalSaleInvoice, R"~(
set pDetailHolder Height=230
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
section "Документ"
field DocSubType_Id "Подвид" edit
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field N_Contragent_Code "Код на контрагент" selector
field N_Contragent_Name "Име на контрагент" edit Width=320
section "Плащане"
field PayMethod_Id "Начин на плащане" edit
field Currency_Id "Валута" edit
field PriceIncludingVAT "Цени с ДДС" check
field TotalValue_LCY "Стойност без ДДС" number
field TotalVat_LCY "Стойност с ДДС" number
tab pcMaster tsMore "Допълнително"
field Series_Id "Серия" edit
field GenBusPostGroup_Id "Счет. група на контрагента" edit
field VATBusPostGroup_Id "ДДС група на контрагента" edit
field DoNotIncInVATLedger "Извън дневника по ДДС" check
field GlobDocIsPosted "Осчетоводен" check
field Comment "Забележка" memo
)~",
              {SCREEN_HANDLER(TfEdGlobalSaleInvoice, PopUpButtonClick)});

namespace {
// The columns of the sale invoice lines the picker reads (query 521), the last one the source line's Id.
const char *const kSourceColumns[] = {"Type",
                                      "Description",
                                      "Measure_Id",
                                      "PriceIncludingVat",
                                      "Quantity",
                                      "UnitPrice",
                                      "UnitCost_ACY",
                                      "UnitCost_LCY",
                                      "LineDiscount",
                                      "Code",
                                      "VATPercent",
                                      "Description2",
                                      "ReturnedQty",
                                      "QtyPerUnit",
                                      "Quantity_Base",
                                      "VATProdPostGroup_Id",
                                      "InventoryPostGroup_Id",
                                      "GenProdPostGroup_Id",
                                      "vServiceItem_Id",
                                      "PartNo",
                                      "SerialNo",
                                      "Currency_Id",
                                      "DeprBook_Id",
                                      "ItemType",
                                      "AccountDimension_Id",
                                      "VAT0Type",
                                      "ApplToLeasingPlan_Id",
                                      "LeasingType",
                                      "ApplToItemEntry_Id",
                                      "VATCalculationType",
                                      "VATLedger",
                                      "MaxDiscount",
                                      "ExpiryDate",
                                      "SrcLine_Id"};

double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString text(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// "('a','b')": the quoted list of an IN condition (ids never hold an apostrophe; one that did is doubled).
QString quotedList(const QStringList &Ids)
{
    QStringList quoted;
    for (QString id : Ids)
        quoted << QLatin1Char('\'') + id.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}
}   // namespace

void TfEdGlobalSaleInvoice::AttachDynamicEvents(TDataSet *DS)
{
    TfEdBaseGlobalDocument::AttachDynamicEvents(DS);
    // The highest line number, from which a new line is numbered.
    if (DS == cdsDetail && !cdsDetail->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
        CreateDynamicAggregate(cdsDetail, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
        cdsDetail->SetAggregatesActive(true);
    }
}

TRecordLine TfEdGlobalSaleInvoice::SourceLineTemplate() const
{
    TRecordLine line;
    for (const char *name : kSourceColumns) {
        TFieldSet set;
        set.CDSIndex = 1;
        set.FieldName = QString::fromLatin1(name);
        set.cdsField = cdsDetail && cdsDetail->Active() ? cdsDetail->FindField(set.FieldName) : nullptr;
        line << set;
    }
    return line;
}

QStringList TfEdGlobalSaleInvoice::SourceDocumentIds() const
{
    QStringList lines;
    if (!cdsDetail || !cdsDetail->Active()) return {};
    TField *src = cdsDetail->FindField(QStringLiteral("SrcLine_Id"));
    if (!src) return {};
    const TBookmark keep = cdsDetail->GetBookmark();
    cdsDetail->DisableControls();
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
        if (!src->IsNull() && !src->AsString().trimmed().isEmpty()) lines << src->AsString().trimmed();
    if (cdsDetail->BookmarkValid(keep)) cdsDetail->GotoBookmark(keep);
    cdsDetail->EnableControls();
    if (lines.isEmpty() || !DM || !DM->GetServerMethods()) return {};
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleInvoiceLine.Id")), Variant(QStringLiteral("IN")),
                                Variant(quotedList(lines)), Variant(QString())})});
    Variant rows;
    if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("D_SaleInvoiceLine"), QStringLiteral("Master_Id"),
                                             filter, rows, true) <= 0)
        return {};
    QStringList docs;
    if (!VarIsArray(rows)) return {VarToStr(rows)};
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        const QString id = VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row)] : row);
        if (!docs.contains(id)) docs << id;
    }
    docs.sort();
    return docs;
}

void TfEdGlobalSaleInvoice::acChooseDocumentsExecute(TObject *Sender)
{
    TfEdBaseGlobalDocument::acChooseDocumentsExecute(Sender);
    try {
        if (!cdsMaster || !cdsMaster->Active() || !cdsDetail || !cdsDetail->Active()) return;
        TSelectionList selection;
        selection << SourceLineTemplate();
        TDefaultValues defaults;
        defaults.append({QStringLiteral("SaleInvoice"), Variant(SourceKind)});
        Variant filter = Variant::Null();
        const QString contragent = text(cdsMaster, "Contragent_Id");
        if (!contragent.isEmpty())
            filter = FilterRows().Where(QStringLiteral("D_SaleInvoiceHeader.Contragent_Id"), QStringLiteral("="),
                                        contragent);
        RequestForm(PickerFormId, {so_ShowModal, so_SelectMulty, so_InsertInNewLine}, filter, Variant::Null(),
                    Variant::Null(), &selection, defaults, this);
        // A taken-over line starts at its source's price.
        if (TField *original = cdsDetail->FindField(QStringLiteral("OriginalPrice"))) {
            TField *price = cdsDetail->FindField(QStringLiteral("UnitPrice"));
            const TBookmark keep = cdsDetail->GetBookmark();
            for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
                if (original->IsNull() && price && !price->IsNull()) {
                    cdsDetail->Edit();
                    original->SetValue(price->Value());
                    cdsDetail->Post();
                }
            if (cdsDetail->BookmarkValid(keep)) cdsDetail->GotoBookmark(keep);
        }
        DoRecalcDocument();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.acChooseDocumentsExecute"));
    }
}

void TfEdGlobalSaleInvoice::acDeleteLinesFromDocsExecute(TObject *Sender)
{
    try {
        if (!cdsMaster || !cdsMaster->Active()) return;
        const QStringList sources = SourceDocumentIds();
        if (sources.isEmpty()) return;
        TSelectionList none;
        TDefaultValues defaults;
        defaults.append({QStringLiteral("DocumentType"), Variant(SourceKind)});
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleInvoiceHeader.Id")), Variant(QStringLiteral("IN")),
                                    Variant(quotedList(sources)), Variant(QString())})});
        if (RequestForm(PickerFormId, {so_ShowModal, so_SelectMulty}, filter, Variant::Null(), Variant::Null(), &none,
                        defaults, this) != 1)
            return;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.acDeleteLinesFromDocsExecute"));
        return;
    }
    TfEdBaseGlobalDocument::acDeleteLinesFromDocsExecute(Sender);
}

bool TfEdGlobalSaleInvoice::DoRecalcDocument()
{
    if (!cdsMaster || !cdsMaster->Active() || !cdsDetail || !cdsDetail->Active()) return true;
    const bool withVat = number(cdsMaster, "PriceIncludingVAT") == 1;
    long double net = 0, gross = 0;
    const bool was = pblInFieldChange;
    pblInFieldChange = true;
    const TBookmark keep = cdsDetail->GetBookmark();
    cdsDetail->DisableControls();
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        const double value = RoundUp((long double)number(cdsDetail, "Quantity") * number(cdsDetail, "UnitPrice") *
                                         (1.0L - number(cdsDetail, "LineDiscount") / 100.0L),
                                     LocalData.PrecisionAmount);
        const long double factor = 1.0L + number(cdsDetail, "VATPercent") / 100.0L;
        if (withVat) {
            gross += value;
            net += RoundUp(value / factor, LocalData.PrecisionAmount);
        } else {
            net += value;
            gross += RoundUp(value * factor, LocalData.PrecisionAmount);
        }
        TField *total = cdsDetail->FindField(QStringLiteral("TotalValue_LCY"));
        if (total && total->AsFloat() != value) {
            cdsDetail->Edit();
            total->SetAsFloat(value);
            cdsDetail->Post();
        }
    }
    if (cdsDetail->BookmarkValid(keep)) cdsDetail->GotoBookmark(keep);
    cdsDetail->EnableControls();
    TField *net_ = cdsMaster->FindField(QStringLiteral("TotalValue_LCY"));
    TField *gross_ = cdsMaster->FindField(QStringLiteral("TotalVat_LCY"));
    const double n = RoundUp(net, LocalData.PrecisionAmount), g = RoundUp(gross, LocalData.PrecisionAmount);
    if (net_ && gross_ && (net_->AsFloat() != n || gross_->AsFloat() != g) && !cdsMaster->ReadOnly()) {
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        net_->SetAsFloat(n);
        gross_->SetAsFloat(g);
    }
    pblInFieldChange = was;
    return true;
}

void TfEdGlobalSaleInvoice::acSaveExecute(TObject *Sender)
{
    TfEdBaseGlobalDocument::acSaveExecute(Sender);
}

bool TfEdGlobalSaleInvoice::OnSaveBeforeGetData()
{
    if (!DM || !DM->GetServerMethods() || !cdsMaster || !cdsMaster->Active()) return false;
    const QString sql =
        QStringLiteral("exec dbo.usp_RecalcDocument %1, %2, %3")
            .arg(QuotedStr(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                 QuotedStr(cdsMaster->FieldByName(QStringLiteral("Comp_Id"))->AsString()), QStringLiteral("4"));
    try {
        return DM->GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdGlobalSaleInvoice.OnSaveBeforeGetData"));
        return false;
    }
}

void TfEdGlobalSaleInvoice::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}
