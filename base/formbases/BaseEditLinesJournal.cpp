/*
 * Keeps the lines of one journal batch on screen and carries them through entry, totalling,
 * posting and printing. The batch chosen in the filter control decides which lines are read and
 * which batch a new line belongs to. Two aggregates, made when the dataset's events are attached,
 * supply the next line number and the batch total, so both depend on that step having run. Posting
 * hands back what it created in a Variant, which is stored in prtPostedDocuments before printing
 * so that the print filter can name those lines. Work that differs between kinds of journal, such
 * as reacting to an amount or currency, is left to virtual handlers that do nothing here.
 */
#include "base/formbases/BaseEditLinesJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Answers null both for a missing dataset and for an aggregate not created yet, so
// AttachDynamicEvents can use it as its "already there" test and the readers as their guard.
TAggregate *aggregate(TClientDataSet *cds, const char *name)
{
    return cds ? cds->Aggregates().Find(QString::fromLatin1(name)) : nullptr;
}

}   // namespace

double TfBaseEditLinesJournal::LineNumber(TDataSet *DS, const char *Name)
{
    TField *f = DS ? DS->FindField(QString::fromLatin1(Name)) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

// Currency must be a field attached to a dataset, because the document date is looked up beside
// it. A missing data module and a negative answer both end as 0, so a caller that divides by the
// rate has to test for 0 first.
double TfBaseEditLinesJournal::LineCurrencyRate(TField *Currency)
{
    if (Currency->IsNull() || Currency->AsString().trimmed().isEmpty()) return 1.0;
    TField *date = Currency->DataSet()->FindField(QStringLiteral("DocumentDate"));
    const TDateTime day = date && !date->IsNull() ? date->AsDateTime() : Date();
    const double rate = DM ? DM->GetCurrencyRate(Currency->AsString().trimmed(), day, 1) : 0.0;
    return rate < 0 ? 0.0 : rate;
}

TfBaseEditLinesJournal::TWaitScope::TWaitScope()
{
    Screen()->SetCursor(crHourGlass);
}

TfBaseEditLinesJournal::TWaitScope::~TWaitScope()
{
    // Sets the default cursor rather than the one found at the start, unlike TFlagScope, which
    // puts the former value back. When two scopes are nested, the end of the inner one already
    // removes the hourglass.
    Screen()->SetCursor(crDefault);
}

// Writes into entries of prFilterControls that must exist by now, so a descendant calls it after
// the inherited FormCreate. The two lists are matched by position and must keep the same order and
// length.
void TfBaseEditLinesJournal::SetUpJournalLines(const QString &CopyFields, const QString &DefaultValueFields)
{
    pblStrBatchCopyFields = CopyFields;
    pblStrBatchCopyDefValsFldNames = DefaultValueFields;
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("JournalBatch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 930;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
    // The position of a text is the journal type's number, since GetFormSettings selects the item
    // by type: type 0 is the first text and type 2 is "Доставки". Reordering the texts would show
    // the wrong name for a type.
    cbJournalType->Items()->SetText(
        QStringLiteral("Плащания фактури\nПарични постъпления\nДоставки\nПродажби\nПериодични своб. операции"));
    btnArticle->SetVisible(false);
}

void TfBaseEditLinesJournal::GetFormSettings()
{
    try {
        // The type goes into the filter entry and the control before the inherited settings run,
        // because those look for the opening batch by journal type. Type -1 becomes a Null filter
        // value and leaves no item selected.
        const int type = ScreenJournalType();
        prFilterControls[kJournalTypeEntry].fValue = type < 0 ? Variant::Null() : Variant(type);
        cbJournalType->SetItemIndex(type);
        TfBaseEditGridJournal::GetFormSettings();
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), ClassName() + QStringLiteral(".GetFormSettings"));
    }
}

Variant TfBaseEditLinesJournal::BuildTabFilter(Variant &)
{
    // Starts again from the filter the screen was opened with, not from the current
    // pblRestrictFilter. Otherwise the condition of the batch chosen before would stay beside the
    // new one and the two would exclude each other's lines.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // Without a batch no batch condition is added, so the lines of every batch that pass the
    // restriction and the security filter remain.
    if (!VarIsNull(batch) && !VarToStr(batch).trimmed().isEmpty())
        pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                         FilterRows().Where(QStringLiteral("G_LJournalLine.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(batch).trimmed())));
    // The conditions have gone into pblRestrictFilter, so there is nothing to hand back as the
    // tab's own filter.
    return Variant::Null();
}

void TfBaseEditLinesJournal::DropDownBatches(int JournalType)
{
    // 0 is a real journal type, hence the test against -1 and not against 0.
    const Variant restrict = JournalType > -1
        ? Variant(FilterRows().Where(QStringLiteral("G_LJournalBatch.JournalType"), QStringLiteral("="),
                                     Variant(JournalType)))
        : Variant::Null();
    // The copy fields are passed along so that the chosen batch also brings the values its new
    // lines take.
    DoExecuteControlSelector(930, QStringLiteral("Id"), static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(),
                             restrict, TDefaultValues(), pblStrBatchCopyFields);
}

int TfBaseEditLinesJournal::SelectOpenPayments(int Side, const QString &Contragent, bool ShowAlways,
                                               const QString &CallerField)
{
    // The side picks the view, the target fields and the selector's form. It is also compared as a
    // number with Gen_PostingType below, so it must be 0 or 1: another value would choose the sale
    // view but filter on that value.
    const QString view = Side == 0 ? QStringLiteral("dv_PurchPayments") : QStringLiteral("dv_SalePayments");
    FilterRows restrict;
    if (!Contragent.trimmed().isEmpty())
        restrict.Where(view + QStringLiteral(".Contragent_ID"), QStringLiteral("="), Variant(Contragent));
    restrict.Where(view + QStringLiteral(".Gen_PostingType"), QStringLiteral("="), Variant(Side));
    restrict.Where(view + QStringLiteral(".Opened"), QStringLiteral("="), Variant(1));
    // Source and target are paired by position, twelve names each. Remaining stands twice on
    // purpose: the second place fills Amount_LCY and the twelfth fills the line's own Remaining. A
    // field added to one list needs its partner at the same place in both target lists.
    const QString source =
        QStringLiteral("Document_Id,Remaining,DocumentNo,PaymentMethod_Id,DocumentType,Gen_PostingType,"
                       "N_Contragent_Name,Contragent_Id,N_Contragent_Code,CntrPostingGroup_Id,"
                       "N_Contragent_PaymentTermsCode,Remaining");
    // The sides differ in two places only: a purchase writes the contragent's name and code to
    // Description and Account_Id, a sale to Description_BalAccount and Bal_Account_Id.
    const QString target = Side == 0
        ? QStringLiteral("AppliesToDoc_Id,Amount_LCY,ExternalDocumentNo,PaymentMethod_Id,AppliesToDoc_Type,"
                         "Gen_PostingType,Description,Contragent_Id,Account_Id,PostingGroup_Id,PaymentTerms_Id,"
                         "Remaining")
        : QStringLiteral("AppliesToDoc_Id,Amount_LCY,ExternalDocumentNo,PaymentMethod_Id,AppliesToDoc_Type,"
                         "Gen_PostingType,Description_BalAccount,Contragent_Id,Bal_Account_Id,PostingGroup_Id,"
                         "PaymentTerms_Id,Remaining");
    bool inSelector = false;
    return GetSelector(Side == 0 ? 982 : 980, source, target, cdsMaster, Variant::Null(), Variant(restrict), false,
                       inSelector, ShowAlways, TShowOption{so_SelectMulty, so_AllowEdit}, TDefaultValues(), this,
                       CallerField);
}

void TfBaseEditLinesJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    // The inherited step comes first, so the batch id and line number set below have the last word
    // over the default values it writes.
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    if (!cdsMaster) return;
    // The inherited step may have left the dataset out of an editing state, and the fields below
    // can be written only in one.
    if (!base_helpers::editing(cdsMaster->State())) cdsMaster->Edit();
    if (TField *f = cdsMaster->FindField(QStringLiteral("JournalBatch_Id"))) f->SetValue(Variant(VarToStr(BatchId())));
    if (TAggregate *agg = aggregate(cdsMaster, "Agg_Line_No")) {
        const Variant v = agg->Value();
        if (TField *f = cdsMaster->FindField(QStringLiteral("Line_No")))
            f->SetValue(Variant(VarIsNull(v) ? 1 : v.ToInt() + 1));
    }
}

void TfBaseEditLinesJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    // The aggregates and line events belong to the master; for any other dataset only the
    // inherited binding applies.
    if (!DS || DS != cdsMaster) return;
    // The batch total and the last line number, kept by the dataset.
    if (cdsMaster->FindField(QStringLiteral("Amount_LCY")) && !aggregate(cdsMaster, "Agg_TotalAmount"))
        CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_TotalAmount"), QStringLiteral("SUM(Amount_LCY)"));
    if (cdsMaster->FindField(QStringLiteral("Line_No")) && !aggregate(cdsMaster, "Agg_Line_No"))
        CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    // This may run more than once for the same dataset. Without the flag a second run would save
    // our own handlers as the former ones, and masterAfterEdit and masterAfterCancel would then
    // call themselves without end.
    if (!m_editWatched) {
        m_editWatched = true;
        m_oldAfterEdit = cdsMaster->AfterEdit;
        cdsMaster->AfterEdit = TDataSetNotifyEvent(this, &TfBaseEditLinesJournal::masterAfterEdit);
        m_oldAfterCancel = cdsMaster->AfterCancel;
        cdsMaster->AfterCancel = TDataSetNotifyEvent(this, &TfBaseEditLinesJournal::masterAfterCancel);
    }
    // These bindings are simply set again on each run and replace whatever handler the field had.
    // The two account kinds are bound to validation, the others to the change.
    BindLineField(DS, "Amount", &TfBaseEditLinesJournal::FieldAmountOnChange);
    BindLineField(DS, "Amount_LCY", &TfBaseEditLinesJournal::FieldAmountLCYOnChange);
    BindLineField(DS, "Currency_Id", &TfBaseEditLinesJournal::CurrencyOnChange);
    BindLineField(DS, "PaymentTerms_Id", &TfBaseEditLinesJournal::FieldPayTermOnChange);
    BindLineField(DS, "AccountType", &TfBaseEditLinesJournal::FieldAccountTypeOnValidate, true);
    BindLineField(DS, "Bal_AccountType", &TfBaseEditLinesJournal::FieldBalAccountTypeOnValidate, true);
}

void TfBaseEditLinesJournal::UpdateAggControls()
{
    try {
        TEdit *edit = BatchTotalEdit();
        if (!edit) return;
        TAggregate *agg = aggregate(cdsMaster, "Agg_TotalAmount");
        const Variant v = agg ? agg->Value() : Variant::Null();
        // The aggregate is taken to count a line at its stored amount, so the line in hand is
        // added as a difference. With stored lines of 100 and a line edited from 40 to 55 the box
        // shows 100 + 55 - 40 = 115. A new line of 30 is not in the sum yet, so nothing is
        // subtracted: 130.
        double total = agg && cdsMaster->Active() && !cdsMaster->IsEmpty() && !VarIsNull(v) ? v.ToDouble() : 0.0;
        // The stored lines' sum, with the line in hand at what it holds now.
        if (agg && cdsMaster->Active() && base_helpers::editing(cdsMaster->State()))
            total += LineNumber(cdsMaster, "Amount_LCY") - (cdsMaster->State() == dsInsert ? 0.0 : m_editStartAmount);
        edit->SetText(FormatFloat(QStringLiteral("0.00"), total));
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), ClassName() + QStringLiteral(".UpdateAggControls"));
    }
}

void TfBaseEditLinesJournal::masterAfterEdit(TDataSet *DataSet)
{
    // Noted before the former handler runs, since that handler may already change the amount and
    // the total would then miss the change.
    m_editStartAmount = LineNumber(cdsMaster, "Amount_LCY");
    if (m_oldAfterEdit) m_oldAfterEdit(DataSet);
}

// A line's edit dropped: the total is the stored lines' again.
void TfBaseEditLinesJournal::masterAfterCancel(TDataSet *DataSet)
{
    if (m_oldAfterCancel) m_oldAfterCancel(DataSet);
    UpdateAggControls();
}

void TfBaseEditLinesJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // The total is taken after the inherited step, when that step's own work on the opened rows is
    // done.
    TfBaseEditGridJournal::cdsMasterAfterOpen(DataSet);
    UpdateAggControls();
}

void TfBaseEditLinesJournal::cdsMasterAfterPost(TDataSet *)
{
    // The line is stored now and counted by the aggregate itself, so the difference for a line in
    // hand drops out.
    UpdateAggControls();
}

void TfBaseEditLinesJournal::acDeleteRecordExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acDeleteRecordExecute(Sender);
    UpdateAggControls();
}

bool TfBaseEditLinesJournal::PostBatchOnServer(Variant &Created)
{
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    // The provider name of the first used dataset tells the server what to post, so an empty list
    // stops the posting just as a missing server does.
    if (!s || pblUsedCDS.isEmpty()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    // Cleared before the call, so a caller that reuses the variable does not carry over the
    // documents of an earlier posting.
    Created = Variant::Null();
    if (s->PostPayJournal(pblUsedCDS[0].ProviderName, Created) <= 0) {
        MessageDlgEx(QStringLiteral("Журналът не е осчетоводен: сървърът не осчетоводи нито един негов ред."), mtError,
                     MsgButtons({mbOK}), 0);
        return false;
    }
    // Said in a box that stays until its OK: a passing notice is missed while the user looks at the lines.
    MessageDlgEx(
        MessageTextOr(QStringLiteral("inf_PostingSuccess"), QStringLiteral("Осчетоводяването приключи успешно.")),
        mtInformation, MsgButtons({mbOK}), 0);
    return true;
}

void TfBaseEditLinesJournal::PrintPostedBatch(const Variant &Created)
{
    // Stored before printing starts, because BuildRaveFilter reads it. As long as it holds an
    // array, that filter names archived lines instead of the lines on screen.
    prtPostedDocuments = Created;
    TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr;
    if (!s) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    Variant printForm = Variant::Null();
    s->RequestValue(
        0, QStringLiteral("fn_CheckPostFormIdForPrint(") + QuotedStr(QString::number(pblForm_Id)) + QLatin1Char(')'),
        QStringLiteral("PostForm_Id"), Variant::Null(), printForm, false);
    // The answer can be a plain value or an array; of an array the first element is the form.
    PrintPostedDocument(Created, VarToStr(printForm.IsArray() ? printForm[printForm.LowBound()] : printForm));
}

Variant TfBaseEditLinesJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    // Nothing posted in this run: the print covers the lines on screen, under the same two
    // filters.
    if (!prtPostedDocuments.IsArray()) return GetAllFilter(pblFilter, pblRestrictFilter);
    QString list;
    for (int i = prtPostedDocuments.LowBound(); i < prtPostedDocuments.HighBound(); ++i) {
        const Variant row = prtPostedDocuments[i];
        const Variant id = row.IsArray() && row.Count() > 0 ? row[row.LowBound()] : Variant::Null();
        list += QLatin1Char('\'') + (VarIsNull(id) ? QStringLiteral("null") : VarToStr(id)) + QStringLiteral("',");
    }
    // Each id was added with a comma behind it, so after 5 and 9 the text is '5','9', and loses
    // its last character here.
    list.chop(1);
    return FilterRows().Where(QStringLiteral("G_LJnlLine_Archive.id"), QStringLiteral("IN"),
                              Variant(QLatin1Char('(') + list + QLatin1Char(')')));
}

void TfBaseEditLinesJournal::BindLineEvent(TDataSet *DS, const char *Name, const TFieldNotifyEvent &Event,
                                           bool Validate)
{
    TField *f = DS ? DS->FindField(QString::fromLatin1(Name)) : nullptr;
    // A missing field is passed over, so one list of bindings serves datasets with different
    // fields.
    if (!f) return;
    if (Validate)
        f->OnValidate = Event;
    else
        f->OnChange = Event;
}

void TfBaseEditLinesJournal::FieldPayTermOnChange(TField *Sender)
{
    TDataSet *ds = Sender->DataSet();
    TField *doc = ds->FindField(QStringLiteral("DocumentDate")), *due = ds->FindField(QStringLiteral("DueDate"));
    if (!doc || !due) return;
    // A missing document date is filled in the line itself from the posting date, not merely
    // assumed for the calculation.
    if (doc->IsNull())
        if (TField *posting = ds->FindField(QStringLiteral("PostingDate"))) doc->SetValue(posting->Value());
    // Stays 0 when there is no server, when the term is not matched by exactly one row or when its
    // value is not a whole number; the due date then equals the document date.
    int days = 0;
    try {
        Variant rows;
        if (TrdmCorvanClient *s = DM ? DM->GetServerMethods() : nullptr)
            if (s->RequestValue(0, QStringLiteral("N_PaymentTerms"), QStringLiteral("DueDateCalculation"),
                                FilterRows().Where(QStringLiteral("N_PaymentTerms.Id"), QStringLiteral("="),
                                                   Variant(Sender->AsString())),
                                rows, false) == 1)
                days = rows.IsArray() ? VarToStr(rows[rows.LowBound()]).toInt() : VarToStr(rows).toInt();
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), ClassName() + QStringLiteral(".FieldPayTermOnChange"));
    }
    // A date counts in whole days, so the term is simply added: 10 March with 30 days gives 9
    // April. When neither date is known the due date is left as it was.
    if (!doc->IsNull()) due->SetValue(Variant(TDateTime(double(doc->AsDateTime()) + days)));
}
