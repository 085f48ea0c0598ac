#include "accounting/ledger/uJournals.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsCashier.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

CORVAN_SCREEN(TfAccountingJournal, R"~(
set self Caption="Счетоводен журнал" Width=1000 Height=580
object miPostAndPrint: TMenuItem in pupPost Action=acPostAndPrintDocument
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
)~",
              {SCREEN_HANDLER(TfAccountingJournal, FormCreate), SCREEN_HANDLER(TfAccountingJournal, FormShow),
               SCREEN_HANDLER(TfAccountingJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfAccountingJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfAccountingJournal, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfAccountingJournal, dbcbBatchNameDropDown)});

CORVAN_SCREEN(TfCurrRevaluationJournal, R"~(
set self Caption="Журнал валутна преоценка"
object gbxBottomInfo: TGroupBox in TabSheet1 Left=600 Top=2 Width=220 Height=48 Caption="Общо сума (LCY)"
object edtTotalValue: TEdit in gbxBottomInfo Left=8 Top=18 Width=200 Height=23 ReadOnly=True Text="0.00"
on cdsMaster.AfterPost cdsMasterAfterPost
)~",
              {SCREEN_HANDLER(TfCurrRevaluationJournal, FormShow),
               SCREEN_HANDLER(TfCurrRevaluationJournal, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfCurrRevaluationJournal, cdsMasterAfterPost),
               SCREEN_HANDLER(TfCurrRevaluationJournal, acDeleteRecordExecute)});

namespace {

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QString messageText(const char *key, const QString &def)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), def) : def;
}

constexpr int kAccountingJournalType = 4;

TrdmCorvanClient *server()
{
    return DM ? DM->GetServerMethods() : nullptr;
}

// A field's value as a number, 0 for Null or no field.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

// An integer field, 0 for Null or no field.
int kind(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() || f->AsString().trimmed().isEmpty() ? 0 : f->AsInteger();
}

void setNumber(TDataSet *ds, const char *name, double v)
{
    if (TField *f = ds->FindField(QString::fromLatin1(name))) f->SetValue(Variant(v));
}

double rounded(double v)
{
    return RoundUp(v, LocalData.PrecisionAmount);
}

struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// Sets a flag of the screen for the life of the object and puts its former value back.
struct TFlag {
    bool &flag;
    bool before;
    explicit TFlag(bool &f) : flag(f), before(f) { flag = true; }
    ~TFlag() { flag = before; }
};

bool contragentKind(const Variant &v)
{
    const int k = VarIsNull(v) || VarToStr(v).trimmed().isEmpty() ? 0 : VarToStr(v).trimmed().toInt();
    return k == 0 || k == 1;
}

[[noreturn]] void refuseContragentPair()
{
    throw Exception(messageText(
        "err_AccountAndBanAccountNotContr",
        QStringLiteral("Вид с-ка или вид кореспондираща с-ка тряба да бъдат счетоводна с-ка или парични средства ")));
}

TAggregate *aggregate(TClientDataSet *cds, const char *name)
{
    return cds ? cds->Aggregates().Find(QString::fromLatin1(name)) : nullptr;
}

}   // namespace

// ---- creation, show, batch ------------------------------------------------------------------------------------------

void TfAccountingJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    pblStrBatchCopyFields =
        QStringLiteral("Bal_AccountType,Bal_AccountNo,AccountType,Account_Id,Post_Series_Id,Series_Id");
    pblStrBatchCopyDefValsFldNames =
        QStringLiteral("Bal_AccountType,Bal_Account_Id,AccountType,Account_Id,Post_Series_Id,Series_Id");
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("JournalBatch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 930;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    cbJournalType->Items()->SetText(
        QStringLiteral("Плащания фактури\nПарични постъпления\nДоставки\nПродажби\nПериодични своб. операции"));
    btnArticle->SetVisible(false);
}

void TfAccountingJournal::GetFormSettings()
{
    try {
        prFilterControls[kJournalTypeEntry].fValue = Variant(kAccountingJournalType);
        cbJournalType->SetItemIndex(kAccountingJournalType);
        TfBaseEditGridJournal::GetFormSettings();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.GetFormSettings");
    }
}

void TfAccountingJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
    pblPostForm_id = 2100;
}

Variant TfAccountingJournal::BuildTabFilter(Variant &)
{
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    if (!VarIsNull(batch) && !VarToStr(batch).trimmed().isEmpty())
        pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                         FilterRows().Where(QStringLiteral("G_LJournalLine.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(batch).trimmed())));
    return Variant::Null();
}

void TfAccountingJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        const Variant restrict = Variant(FilterRows().Where(QStringLiteral("G_LJournalBatch.JournalType"),
                                                            QStringLiteral("="), Variant(kAccountingJournalType)));
        DoExecuteControlSelector(930, QStringLiteral("Id"), static_cast<TwwDBComboBox *>(dbcbBatchName),
                                 Variant::Null(), restrict, TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.dbcbBatchNameDropDown");
    }
}

// ---- lines ----------------------------------------------------------------------------------------------------------

void TfAccountingJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    if (!cdsMaster) return;
    if (!editing(cdsMaster->State())) cdsMaster->Edit();
    if (TField *f = cdsMaster->FindField(QStringLiteral("JournalBatch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
    if (TAggregate *agg = aggregate(cdsMaster, "Agg_Line_No")) {
        const Variant v = agg->Value();
        if (TField *f = cdsMaster->FindField(QStringLiteral("Line_No")))
            f->SetValue(Variant(VarIsNull(v) ? 1 : v.ToInt() + 1));
    }
}

void TfAccountingJournal::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditGridJournal::AttachDynamicEvents(DS);
        if (!DS || DS != cdsMaster) return;
        if (cdsMaster->FindField(QStringLiteral("Amount_LCY")) && !aggregate(cdsMaster, "Agg_TotalAmount"))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_TotalAmount"), QStringLiteral("SUM(Amount_LCY)"));
        if (cdsMaster->FindField(QStringLiteral("Line_No")) && !aggregate(cdsMaster, "Agg_Line_No"))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
        auto bind = [&](const char *name, void (TfAccountingJournal::*handler)(TField *), bool validate = false) {
            if (TField *f = DS->FindField(QString::fromLatin1(name))) {
                if (validate)
                    f->OnValidate = TFieldNotifyEvent(this, handler);
                else
                    f->OnChange = TFieldNotifyEvent(this, handler);
            }
        };
        bind("Amount", &TfAccountingJournal::FieldAmountOnChange);
        bind("Amount_LCY", &TfAccountingJournal::FieldAmountLCYOnChange);
        bind("DebitAmount", &TfAccountingJournal::FieldDebitAmountOnChange);
        bind("CreditAmount", &TfAccountingJournal::FieldCreditAmountOnChange);
        bind("Currency_Id", &TfAccountingJournal::CurrencyOnChange);
        bind("PaymentTerms_Id", &TfAccountingJournal::FieldPayTermOnChange);
        bind("AccountType", &TfAccountingJournal::FieldAccountTypeOnValidate, true);
        bind("Bal_AccountType", &TfAccountingJournal::FieldBalAccountTypeOnValidate, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.AttachDynamicEvents");
    }
}

void TfAccountingJournal::FieldAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    const double amount = number(ds, "Amount"), factor = number(ds, "CurrencyFactor");
    if (amount != 0 || factor != 0) setNumber(ds, "Amount_LCY", rounded(amount * factor));
    setNumber(ds, "DebitAmount", amount < 0 ? 0.0 : amount);
    setNumber(ds, "CreditAmount", amount < 0 ? std::abs(amount) : 0.0);
}

void TfAccountingJournal::FieldAmountLCYOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    const double factor = number(ds, "CurrencyFactor"), lcy = number(ds, "Amount_LCY");
    if (factor != 0)
        setNumber(ds, "Amount", rounded(lcy / factor));
    else if (lcy != 0)
        setNumber(ds, "Amount", 0.0);
    const double amount = number(ds, "Amount");
    const int account = kind(ds, "AccountType"), balance = kind(ds, "Bal_AccountType");
    // Which column the amount goes to: true debit, false credit (for a positive amount).
    int debitWhenPositive = -1;
    if (account == 1)
        debitWhenPositive = 0;
    else if (account == 0)
        debitWhenPositive = 1;
    else if (balance == 1)
        debitWhenPositive = 1;
    else if (balance == 0)
        debitWhenPositive = 0;
    if (debitWhenPositive < 0) return;
    const bool debit = (amount > 0) == (debitWhenPositive == 1);
    setNumber(ds, "DebitAmount", debit ? std::abs(amount) : 0.0);
    setNumber(ds, "CreditAmount", debit ? 0.0 : std::abs(amount));
}

void TfAccountingJournal::FieldDebitAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    setNumber(ds, "Amount", number(ds, "DebitAmount"));
    setNumber(ds, "CreditAmount", 0.0);
    const double factor = number(ds, "CurrencyFactor");
    if (factor != 0) setNumber(ds, "Amount_LCY", rounded(number(ds, "Amount") * factor));
}

void TfAccountingJournal::FieldCreditAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    TDataSet *ds = Sender->DataSet();
    setNumber(ds, "Amount", -number(ds, "CreditAmount"));
    setNumber(ds, "DebitAmount", 0.0);
    const double factor = number(ds, "CurrencyFactor");
    if (factor != 0) setNumber(ds, "Amount_LCY", rounded(number(ds, "Amount") * factor));
}

void TfAccountingJournal::CurrencyOnChange(TField *Sender)
{
    try {
        TDataSet *ds = Sender->DataSet();
        TField *factorField = ds->FindField(QStringLiteral("CurrencyFactor"));
        if (!factorField) return;
        const double previous = number(ds, "CurrencyFactor");
        double factor = 1.0;
        if (!Sender->IsNull() && !Sender->AsString().trimmed().isEmpty()) {
            TField *date = ds->FindField(QStringLiteral("DocumentDate"));
            const TDateTime day = date && !date->IsNull() ? date->AsDateTime() : Date();
            factor = DM ? DM->GetCurrencyRate(Sender->AsString().trimmed(), day, 1) : 0.0;
            if (factor < 0) factor = 0;
        }
        factorField->SetValue(Variant(factor));
        const double ratio = factor != 0 ? previous / factor : 0.0;
        setNumber(ds, "Amount", rounded(number(ds, "Amount") * ratio));
        setNumber(ds, "Amount_LCY", rounded(factor * number(ds, "Amount")));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.CurrencyOnChange");
    }
}

void TfAccountingJournal::FieldPayTermOnChange(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    TField *doc = ds->FindField(QStringLiteral("DocumentDate")), *due = ds->FindField(QStringLiteral("DueDate"));
    if (!doc || !due) return;
    if (doc->IsNull())
        if (TField *posting = ds->FindField(QStringLiteral("PostingDate"))) doc->SetValue(posting->Value());
    int days = 0;
    try {
        Variant rows;
        if (TrdmCorvanClient *s = server())
            if (s->RequestValue(0, QStringLiteral("N_PaymentTerms"), QStringLiteral("DueDateCalculation"),
                                FilterRows().Where(QStringLiteral("N_PaymentTerms.Id"), QStringLiteral("="),
                                                   Variant(Sender->AsString())),
                                rows, false) == 1)
                days = rows.IsArray() ? VarToStr(rows[rows.LowBound()]).toInt() : VarToStr(rows).toInt();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.FieldPayTermOnChange");
    }
    if (!doc->IsNull()) due->SetValue(Variant(TDateTime(double(doc->AsDateTime()) + days)));
}

void TfAccountingJournal::FieldAccountTypeOnValidate(TField *Sender)
{
    TField *other = Sender->DataSet()->FindField(QStringLiteral("Bal_AccountType"));
    if (!Sender->IsNull() && contragentKind(Sender->Value()) && contragentKind(other ? other->Value() : Variant()))
        refuseContragentPair();
}

void TfAccountingJournal::FieldBalAccountTypeOnValidate(TField *Sender)
{
    TField *other = Sender->DataSet()->FindField(QStringLiteral("AccountType"));
    if (!other || other->IsNull() || Sender->IsNull()) return;
    if (contragentKind(Sender->Value()) && contragentKind(other->Value())) refuseContragentPair();
}

// ---- posting --------------------------------------------------------------------------------------------------------

bool TfAccountingJournal::postBatch(bool Print)
{
    TWaitCursor wait;
    if (!CheckJournal(cdsMaster)) return false;
    TrdmCorvanClient *s = server();
    if (!s || pblUsedCDS.isEmpty()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    Variant created = Variant::Null();
    if (s->PostPayJournal(pblUsedCDS[0].ProviderName, created) <= 0) return false;
    if (Print) {
        prtPostedDocuments = created;
        Variant printForm = Variant::Null();
        s->RequestValue(0,
                        QStringLiteral("fn_CheckPostFormIdForPrint(") + QuotedStr(QString::number(pblForm_Id)) +
                            QLatin1Char(')'),
                        QStringLiteral("PostForm_Id"), Variant::Null(), printForm, false);
        PrintPostedDocument(created, VarToStr(printForm.IsArray() ? printForm[printForm.LowBound()] : printForm));
    }
    return true;
}

void TfAccountingJournal::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostDocumentExecute(Sender);
    try {
        if (postBatch(false)) {
            acRefresh->Execute();
            LinesChanged();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.acPostDocumentExecute");
    }
}

void TfAccountingJournal::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acPostAndPrintDocumentExecute(Sender);
    try {
        postBatch(true);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfAccountingJournal.acPostAndPrintDocumentExecute");
    }
    prtPostedDocuments = Variant::Null();
    acRefresh->Execute();
    LinesChanged();
}

Variant TfAccountingJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    if (!prtPostedDocuments.IsArray()) return GetAllFilter(pblFilter, pblRestrictFilter);
    QString list;
    for (int i = prtPostedDocuments.LowBound(); i < prtPostedDocuments.HighBound(); ++i) {
        const Variant row = prtPostedDocuments[i];
        const Variant id = row.IsArray() && row.Count() > 0 ? row[row.LowBound()] : Variant::Null();
        list += QLatin1Char('\'') + (VarIsNull(id) ? QStringLiteral("null") : VarToStr(id)) + QStringLiteral("',");
    }
    list.chop(1);
    return FilterRows().Where(QStringLiteral("G_LJnlLine_Archive.id"), QStringLiteral("IN"),
                              Variant(QLatin1Char('(') + list + QLatin1Char(')')));
}

// ---- the currency revaluation journal -------------------------------------------------------------------------------

void TfCurrRevaluationJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
}

Variant TfCurrRevaluationJournal::BuildTabFilter(Variant &)
{
    pblRestrictFilter = Variant::Null();
    const Variant batch = BatchId();
    if (!VarIsNull(batch) && !VarToStr(batch).trimmed().isEmpty())
        pblRestrictFilter = GetAllFilter(pblFormRights.SecurityFilter,
                                         FilterRows().Where(QStringLiteral("G_LJournalLine.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(batch).trimmed())));
    return Variant::Null();
}

void TfCurrRevaluationJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfAccountingJournal::AttachDynamicEvents(DS);
}

void TfCurrRevaluationJournal::FieldAmountOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    {
        TFlag calc(pblInCalcField);
        setNumber(Sender->DataSet(), "Amount", 0.0);
    }
    UpdateAggControls();
}

void TfCurrRevaluationJournal::FieldAmountLCYOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    setNumber(Sender->DataSet(), "Amount", 0.0);
}

void TfCurrRevaluationJournal::CurrencyOnChange(TField *Sender)
{
    if (pblInCalcField) return;
    TFlag calc(pblInCalcField);
    setNumber(Sender->DataSet(), "CurrencyFactor", 0.0);
    setNumber(Sender->DataSet(), "Amount", 0.0);
}

void TfCurrRevaluationJournal::UpdateAggControls()
{
    try {
        if (!edtTotalValue) return;
        TAggregate *agg = aggregate(cdsMaster, "Agg_TotalAmount");
        const Variant v = agg ? agg->Value() : Variant::Null();
        edtTotalValue->SetText(agg && cdsMaster->Active() && !cdsMaster->IsEmpty() && !VarIsNull(v)
                                   ? FormatFloat(QStringLiteral("0.00"), v.ToDouble())
                                   : QStringLiteral("0.00"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfCurrRevaluationJournal.UpdateAggControls");
    }
}

void TfCurrRevaluationJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfAccountingJournal::cdsMasterAfterOpen(DataSet);
    UpdateAggControls();
}

void TfCurrRevaluationJournal::cdsMasterAfterPost(TDataSet *)
{
    UpdateAggControls();
}

void TfCurrRevaluationJournal::acDeleteRecordExecute(TObject *Sender)
{
    TfAccountingJournal::acDeleteRecordExecute(Sender);
    UpdateAggControls();
}
