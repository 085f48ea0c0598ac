#include "sales/documents/uEdSale.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "sales/documents/SalePosting.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <cmath>

CORVAN_SCREEN(TfEdSale, R"~(
set pDetailHolder Height=230
set acAppendDetail ShortCut=Ins
on cdsDetail.AfterPost cdsDetailAfterPost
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
              {SCREEN_HANDLER(TfEdSale, cdsDetailAfterPost), SCREEN_HANDLER(TfEdSale, PopUpButtonClick)});

namespace {

// The posted sale invoices' list, whose print right governs posting with printing.
constexpr int kPostedSaleListFormId = 10120;

const char *const kValueFields[] = {"Quantity", "UnitPrice_LCY", "LineDiscount", "VATPercent"};

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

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
        TfBaseEditDocument::dsMasterStateChange(Sender);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.dsMasterStateChange");
    }
}

void TfEdSale::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsMasterAfterInsert(DataSet);
    m_lastLineNo = 0;
    try {
        if (TField *id = DataSet->FindField(QStringLiteral("Id")); id && id->IsNull()) GenerateID(DataSet);
        if (TField *comp = DataSet->FindField(QStringLiteral("Comp_Id")); comp && comp->IsNull())
            comp->SetAsString(LocalData.CompanyID);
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
    TfBaseEditDocument::cdsDetailAfterOpen(DataSet);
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
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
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
    TfBaseEditDocument::cdsDetailAfterDelete(DataSet);
    if (DataSet == cdsDetail) RecalcTotals();
}

void TfEdSale::cdsDetailAfterPost(TDataSet *DataSet)
{
    if (DataSet == cdsDetail) RecalcTotals();
}

void TfEdSale::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    if (DS != cdsDetail) return;
    m_lineChange.clear();
    for (const char *name : kValueFields) {
        TField *f = DS->FindField(QString::fromLatin1(name));
        if (!f) continue;
        m_lineChange.insert(f, f->OnChange);
        f->OnChange = TFieldNotifyEvent(this, &TfEdSale::LineValueChange);
    }
}

void TfEdSale::LineValueChange(TField *Sender)
{
    if (const TFieldNotifyEvent before = m_lineChange.value(Sender)) before(Sender);
    TDataSet *line = Sender->DataSet();
    if (!line || !editing(line->State())) return;
    recalcLine(line);
}

void TfEdSale::FieldOnChange(TField *Sender)
{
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
    TfBaseEditDocument::FieldOnChange(Sender);
}

void TfEdSale::LoadOperationTemplateDataSets(const QString &TemplateId)
{
    // A template's values are written with the fields' change handlers off: each loaded line's value and the
    // header's totals are worked out from them afterwards, so that they are not saved as nothing.
    TfBaseEditDocument::LoadOperationTemplateDataSets(TemplateId);
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    try {
        if (editing(cdsDetail->State())) cdsDetail->Post();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            cdsDetail->Edit();
            recalcLine(cdsDetail);
            cdsDetail->Post();
        }
        RecalcTotals();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.LoadOperationTemplateDataSets");
    }
}

double TfEdSale::lineValue(TDataSet *line)
{
    double value =
        number(line, "Quantity") * number(line, "UnitPrice_LCY") * (1.0 - number(line, "LineDiscount") / 100.0);
    // Prices that include VAT give the net value without it.
    if (number(cdsMaster, "PriceIncludingVAT") == 1) value /= 1.0 + number(line, "VATPercent") / 100.0;
    return round2(value);
}

void TfEdSale::recalcLine(TDataSet *line)
{
    TField *total = line->FindField(QStringLiteral("TotalValue_LCY"));
    if (!total) return;
    total->SetAsFloat(lineValue(line));
}

bool TfEdSale::DoRecalcDocument()
{
    try {
        TField *total = cdsDetail->Active() ? cdsDetail->FindField(QStringLiteral("TotalValue_LCY")) : nullptr;
        if (total && !cdsDetail->IsEmpty()) {
            if (editing(cdsDetail->State())) cdsDetail->Post();
            const TBookmark at = cdsDetail->GetBookmark();
            cdsDetail->DisableControls();
            m_recalculating = true;   // the header's totals once, after every line
            try {
                for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
                    const double value = lineValue(cdsDetail);
                    if (round2(number(cdsDetail, "TotalValue_LCY")) == value) continue;
                    cdsDetail->Edit();
                    total->SetAsFloat(value);
                    cdsDetail->Post();
                }
            } catch (...) {
                m_recalculating = false;
                cdsDetail->EnableControls();
                throw;
            }
            m_recalculating = false;
            cdsDetail->GotoBookmark(at);
            cdsDetail->EnableControls();
        }
        RecalcTotals();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.DoRecalcDocument");
        return false;
    }
    return TfBaseEditDocument::DoRecalcDocument();
}

void TfEdSale::RecalcTotals()
{
    // A new document (or a copy as new) is a header being inserted: its totals are worked out as an old one's.
    if (m_recalculating || !cdsDetail->Active() || !cdsMaster->Active()) return;
    if (cdsMaster->IsEmpty() && cdsMaster->State() != dsInsert) return;
    if (editing(cdsDetail->State())) return;   // the posted line brings them up to date
    m_recalculating = true;
    double net = 0, gross = 0;
    try {
        const bool empty = cdsDetail->IsEmpty();
        const TBookmark at = empty ? TBookmark() : cdsDetail->GetBookmark();
        cdsDetail->DisableControls();
        for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
            const double value = number(cdsDetail, "TotalValue_LCY");
            net += value;
            gross += value * (1.0 + number(cdsDetail, "VATPercent") / 100.0);
        }
        if (!empty) cdsDetail->GotoBookmark(at);
        cdsDetail->EnableControls();
        TField *netField = cdsMaster->FindField(QStringLiteral("TotalValue_LCY"));
        TField *grossField = cdsMaster->FindField(QStringLiteral("TotalVAT_LCY"));
        net = round2(net);
        gross = round2(gross);
        const bool changed = (netField && round2(number(cdsMaster, "TotalValue_LCY")) != net) ||
            (grossField && round2(number(cdsMaster, "TotalVAT_LCY")) != gross);
        if (changed) {
            if (!editing(cdsMaster->State())) cdsMaster->Edit();
            if (netField) netField->SetAsFloat(net);
            if (grossField) grossField->SetAsFloat(gross);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdSale.RecalcTotals");
    }
    m_recalculating = false;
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
    RecalcTotals();
    TfBaseEditDocument::acSaveExecute(Sender);
}

void TfEdSale::FormShow(TObject *Sender)
{
    TfBaseEditDocument::FormShow(Sender);
    pblPostForm_id = kPostedSaleListFormId;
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
    TfBaseEditDocument::GetPrintDocument(Result);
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
        TfBaseEditDocument::acPostAndPrintDocumentExecute(Sender);
    else
        TfBaseEditDocument::acPostDocumentExecute(Sender);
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
