/*
 * Shows posted payment journal lines in a grid with their total in local currency, and carries out
 * navigation, annulment, annulment with reissue and the printing of fiscal receipts on them. The
 * form number picks the journal type, which preselects the type filter, narrows the batch selector
 * and decides the side passed on to navigation. The restriction built for the tab is kept in
 * pblRestrictFilter and used again for reports, so the tab filter has to be built before a report
 * filter is asked for. Annulment and receipt printing work on the same set of lines, the grid's
 * selection or else the current line. Both walk the dataset's cursor through bookmarks, send the
 * work to the server, refresh the grid and try to return to the line they started from.
 */
#include "base/office/uPostPaymentJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/CashDialogs.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

// Each handler named in an "on" line of the definition has a SCREEN_HANDLER entry with the same
// name in the list after it, so renaming such a method means changing both places. The form events
// and the overridden handlers stand only in that list.
CORVAN_SCREEN(TfPostPaymentJournal, R"~(
set self Caption="Осчетоводени плащания" Width=1000 Height=580
set pTabHolder Height=92
object acNavigate: TAction in AcListBase Caption="Навигация"
object acAnnulAndNew: TAction in AcListBase Caption="Анулиране и преиздаване"
object acPrintFiscNote: TAction in AcListBase Caption="Печат на касов бон"
object pupDocument: TPopupMenu
object miNavigate: TMenuItem in pupDocument Action=acNavigate
object miAnnul: TMenuItem in pupDocument Action=acAnnulDocument Caption="Анулиране"
object miAnnulAndNew: TMenuItem in pupDocument Action=acAnnulAndNew
object miPrintFiscNote: TMenuItem in pupDocument Action=acPrintFiscNote
object btnDocument: TAdvGlowButton in pMainHolder Caption="Документ" Align=alLeft Width=100 PopupMenu=pupDocument
object gbTotal: TGroupBox in TabSheet1 Left=316 Top=2 Width=220 Height=48 Caption="Общо сума (LCY)"
object edtTotalValue: TEdit in gbTotal Left=8 Top=18 Width=200 Height=23 ReadOnly=True Text="0.00"
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on acNavigate.OnExecute acNavigateExecuteExecute
on acAnnulDocument.OnExecute acAnnulDocumentExecute
on acAnnulAndNew.OnExecute acAnnulAndNewExecute
on acPrintFiscNote.OnExecute acPrintFiscNoteExecute
)~",
              {SCREEN_HANDLER(TfPostPaymentJournal, FormCreate), SCREEN_HANDLER(TfPostPaymentJournal, FormShow),
               SCREEN_HANDLER(TfPostPaymentJournal, cdsMasterAfterOpen),
               SCREEN_HANDLER(TfPostPaymentJournal, acPostDocumentExecute),
               SCREEN_HANDLER(TfPostPaymentJournal, dbcbBatchNameDropDown),
               SCREEN_HANDLER(TfPostPaymentJournal, acNavigateExecuteExecute),
               SCREEN_HANDLER(TfPostPaymentJournal, acAnnulDocumentExecute),
               SCREEN_HANDLER(TfPostPaymentJournal, acAnnulAndNewExecute),
               SCREEN_HANDLER(TfPostPaymentJournal, acPrintFiscNoteExecute)});

namespace {

using base_helpers::errorText;
using base_helpers::messageText;

// Gives null when there is no data module, so the commands test the result and stop before
// touching any line.
TrdmCorvanClient *server()
{
    return DM ? DM->GetServerMethods() : nullptr;
}

// Bound to a scope so that the hourglass also goes away on an early return or an exception. The
// destructor sets the default cursor, not the one that was active before.
struct TWaitCursor {
    TWaitCursor() { Screen()->SetCursor(crHourGlass); }
    ~TWaitCursor() { Screen()->SetCursor(crDefault); }
};

// A missing dataset, a missing field and a null value all count as 0, so a caller can add or
// compare the result without testing it first. The price is that a real 0 can't be told from an
// absent value.
double number(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return !f || f->IsNull() ? 0.0 : f->AsFloat();
}

// A missing dataset or field gives an empty string, which lets the commands run on queries that
// don't return every column.
QString textOf(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString() : QString();
}

}   // namespace

void TfPostPaymentJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    // The six source names and the six names in the next list stand in the same order and differ
    // only in the second, Bal_AccountNo against Bal_Account_Id. This first list is also what
    // dbcbBatchNameDropDown hands to the batch selector.
    pblStrBatchCopyFields =
        QStringLiteral("Bal_AccountType,Bal_AccountNo,AccountType,Account_Id,Post_Series_Id,Series_Id");
    pblStrBatchCopyDefValsFldNames =
        QStringLiteral("Bal_AccountType,Bal_Account_Id,AccountType,Account_Id,Post_Series_Id,Series_Id");
    // The filter works on the batch's id while the user sees its name. Form 930, the source of
    // that name, is also the selector opened by dbcbBatchNameDropDown.
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("JournalBatch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 930;
    prFilterControls[kJournalTypeEntry].fField = QStringLiteral("JournalType");
    // The order of these items is a rule: GetFormSettings uses the journal type as the item index.
    // Type 1 selects the second item and type 4 the fifth, so an item inserted in between would
    // shift the later ones to wrong types.
    cbJournalType->Items()->SetText(
        QStringLiteral("Плащания фактури\nПарични постъпления\nДоставки\nПродажби\nПериодични своб. операции"));
    btnArticle->SetVisible(false);
    btnPosting->SetVisible(false);
}

// Derives the journal type from the form number: 960 gives 1, 1100 gives 0 and 2100 gives 4.
// Another form gives -1, which leaves the filter value null and no item selected in the combo box.
// Both are set before the base method runs. An error is reported here and not passed on to the
// caller.
void TfPostPaymentJournal::GetFormSettings()
{
    try {
        const int type = pblForm_Id == 960 ? 1 : pblForm_Id == 1100 ? 0 : pblForm_Id == 2100 ? 4 : -1;
        prFilterControls[kJournalTypeEntry].fValue = type < 0 ? Variant::Null() : Variant(type);
        cbJournalType->SetItemIndex(type);
        TfBaseEditGridJournal::GetFormSettings();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.GetFormSettings");
    }
}

void TfPostPaymentJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
    // The receipt command belongs to form 960 alone. It is disabled as well as hidden, so the
    // action can't be run in another way on the other forms.
    acPrintFiscNote->SetVisible(pblForm_Id == 960);
    acPrintFiscNote->SetEnabled(pblForm_Id == 960);
}

// Puts its result in pblRestrictFilter and returns null; the parameter is not used.
Variant TfPostPaymentJournal::BuildTabFilter(Variant &)
{
    // Starts again from the original restriction on each call. Extending the previous
    // pblRestrictFilter instead would pile up the conditions of batches chosen earlier, and two
    // different batch ids together match no line.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const Variant batch = BatchId();
    // A null or blank batch adds no condition, so the lines of the different batches appear
    // together.
    if (!VarIsNull(batch) && !VarToStr(batch).trimmed().isEmpty())
        pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                         FilterRows().Where(QStringLiteral("G_LJnlLine_Archive.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(batch))));
    return Variant::Null();
}

void TfPostPaymentJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        // A type of 0 or more limits the selector to batches of that type. With -1 the restriction
        // is null and batches are offered whatever their type.
        const int type = JournalType();
        const Variant restrict = type > -1 ? Variant(FilterRows().Where(QStringLiteral("G_LJournalBatch.JournalType"),
                                                                        QStringLiteral("="), Variant(type)))
                                           : Variant::Null();
        DoExecuteControlSelector(930, QStringLiteral("Id"), static_cast<TwwDBComboBox *>(dbcbBatchName),
                                 Variant::Null(), restrict, TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.dbcbBatchNameDropDown");
    }
}

// Keeps the total in a dataset aggregate instead of looping over the lines, which would move the
// cursor. The method can be called repeatedly, because the aggregate is looked up by name and
// created only when it isn't there yet.
void TfPostPaymentJournal::UpdateAggControls()
{
    try {
        if (!cdsMaster || !edtTotalValue) return;
        // Without an Amount_LCY column the sum has nothing to work on, so no aggregate is created
        // and the lookup below ends the method with the text box unchanged.
        if (cdsMaster->FindField(QStringLiteral("Amount_LCY")) &&
            !cdsMaster->Aggregates().Find(QStringLiteral("Agg_TotalAmount")))
            CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_TotalAmount"), QStringLiteral("SUM(Amount_LCY)"));
        TAggregate *agg = cdsMaster->Aggregates().Find(QStringLiteral("Agg_TotalAmount"));
        if (!agg) return;
        const Variant v = agg->Value();
        // An empty dataset or a null sum shows as 0.00, so a total left from the previous batch
        // doesn't stay on screen.
        edtTotalValue->SetText(!cdsMaster->IsEmpty() && !VarIsNull(v)
                                   ? FormatFloat(QStringLiteral("0.00"), v.ToDouble())
                                   : QStringLiteral("0.00"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.UpdateAggControls");
    }
}

void TfPostPaymentJournal::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // The base handler goes first; the total is read afterwards, from the dataset that has just
    // been opened.
    TfBaseEditGridJournal::cdsMasterAfterOpen(DataSet);
    UpdateAggControls();
}

// Combines the restriction left by BuildTabFilter with the user's current filter, so a report is
// limited to the batch chosen on the screen. The three parameters play no part.
Variant TfPostPaymentJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    return GetAllFilter(pblRestrictFilter, pblFilter);
}

bool TfPostPaymentJournal::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    try {
        // The incoming selection is const, so the change is made on a copy. Amounts lose their
        // sign before the base takes the records: -120.50 goes on as 120.50. Null amounts stay
        // null, and the field name is matched without regard to case.
        TSelectionList records = inSelectedRecords;
        for (TRecordLine &line : records)
            for (TFieldSet &f : line)
                if (f.FieldName.compare(QLatin1String("Amount"), Qt::CaseInsensitive) == 0 && !VarIsNull(f.FieldValue))
                    f.FieldValue = Variant(std::abs(f.FieldValue.ToDouble()));
        return TfBaseEditGridJournal::ProcessSelectedRecords(records, inShowOption, inSelectorWithoutClose);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.ProcessSelectedRecords");
        return false;
    }
}

// ---- navigation -------------------------------------------------------------------------------------------------------

void TfPostPaymentJournal::acNavigateExecuteExecute(TObject *)
{
    if (!cdsMaster || cdsMaster->IsEmpty()) return;
    auto value = [&](const QString &field, const Variant &v) {
        TDefaultValue d;
        d.FieldName = field;
        d.Value = v;
        return d;
    };
    // The navigation form receives the line as a list of named values. SaleOrPurchase is 0 for
    // journal type 1 and 1 for the other types, so form 960 passes 0 and form 1100 passes 1.
    TDefaultValues values{value(QStringLiteral("Id"), cdsMaster->FieldByName(QStringLiteral("ID"))->Value()),
                          value(QStringLiteral("DocumentNo"), Variant(textOf(cdsMaster, "DocumentNo"))),
                          value(QStringLiteral("DocumentDate"),
                                cdsMaster->FindField(QStringLiteral("DocumentDate"))
                                    ? cdsMaster->FieldByName(QStringLiteral("DocumentDate"))->Value()
                                    : Variant::Null()),
                          value(QStringLiteral("SaleOrPurchase"), Variant(JournalType() == 1 ? 0 : 1)),
                          value(QStringLiteral("DocType"), Variant(3))};
    // The applied document's id can come under either of two column names. The first one found
    // wins and is passed on under its own name; the fields after it are added only when the query
    // has them.
    if (TField *f = cdsMaster->FindField(QStringLiteral("AppliesToDocID")))
        values.append(value(QStringLiteral("AppliesToDocID"), f->Value()));
    else if (TField *g = cdsMaster->FindField(QStringLiteral("AppliesToDoc_Id")))
        values.append(value(QStringLiteral("AppliesToDoc_Id"), g->Value()));
    for (const char *name : {"AppliesToDoc_Type", "Contragent_Id"})
        if (TField *f = cdsMaster->FindField(QString::fromLatin1(name)))
            values.append(value(QString::fromLatin1(name), f->Value()));
    RequestForm(2050, TShowOption{}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, values, this, this);
}

// ---- annulment --------------------------------------------------------------------------------------------------------

QList<TBookmark> TfPostPaymentJournal::commandLines()
{
    QList<TBookmark> lines;
    if (dbgMaster && dbgMaster->SelectedCount() > 0)
        for (int i = 0; i < dbgMaster->SelectedCount(); ++i) lines << dbgMaster->SelectedBookmark(i);
    else
        lines << cdsMaster->GetBookmark();
    return lines;
}

// Asks for date and reason, asks for confirmation, then annuls the lines one by one on the server.
// With AndNew each line that was annulled is also reissued through a stored procedure, and the
// numbers of the new journals are shown together at the end.
void TfPostPaymentJournal::annulLines(bool AndNew)
{
    if (!cdsMaster || cdsMaster->IsEmpty()) return;
    // A current line that is already annulled ends the command before the dialog opens.
    if (cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger() != 0) return;
    // The smart pointer destroys the dialog on each way out, including the early returns and an
    // exception.
    std::unique_ptr<TfEdAnnulDocument> dialog(new TfEdAnnulDocument(this));
    try {
        TField *posting = cdsMaster->FindField(QStringLiteral("PostingDate"));
        // Suggests the current line's posting date, or today when it has none. The user may change
        // it, and the one date and reason then apply to all the lines of the command.
        dialog->eAnnulDate->SetDateTime(posting && !posting->IsNull() ? posting->AsDateTime() : Date());
        dialog->eAnnulReason->SetText(QString());
        if (dialog->ShowModal() != mrOk) return;
        if (MessageDlgEx(messageText("que_AnnulDocument", QStringLiteral("Желаете ли да анулирате документа?")),
                         mtConfirmation, MsgButtons({mbYes, mbNo, mbCancel}), 0) != mrYes)
            return;
        // Created only after both questions are answered, so the hourglass doesn't cover the time
        // the user spends on them.
        TWaitCursor wait;
        TrdmCorvanClient *s = server();
        if (!s) return;
        const QString reason = dialog->eAnnulReason->Text();
        const TDateTime when = dialog->eAnnulDate->Date();
        const TBookmark position = cdsMaster->GetBookmark();
        double total = 0;
        QStringList journals;
        for (const TBookmark &b : commandLines()) {
            cdsMaster->GotoBookmark(b);
            total += number(cdsMaster, "Amount_LCY");
            const QString id = textOf(cdsMaster, "Id");
            // Starts as a failure value. If AnnulJournal throws, the error is reported, the value
            // stays -1 and the line is not reissued, while the loop goes on with the next one.
            int annulled = -1;
            try {
                annulled = s->AnnulJournal(id, reason, when);
            } catch (const std::exception &e) {
                ReportCommandFailure(e, QStringLiteral("TfPostPaymentJournal.AnnulJournal"));
            }
            if (!AndNew || annulled < 0) continue;
            Variant row;
            if (s->RequestValue(-1,
                                QStringLiteral("exec dbo.usp_AnnulAndNewJournal ") + QuotedStr(LocalData.CompanyID) +
                                    QStringLiteral(", ") + QuotedStr(id),
                                QString(), Variant::Null(), row, false) != 1)
                continue;
            // The answer may be a list of rows or a single flat row; both are reduced to one row
            // here. Its first value is "-1" when no new journal was made, otherwise its third
            // value is the number shown to the user.
            const Variant first =
                row.IsArray() && row.Count() > 0 && row[row.LowBound()].IsArray() ? row[row.LowBound()] : row;
            if (VarToStr(first[first.LowBound()]) == QLatin1String("-1"))
                MessageDlgEx(messageText("err_AnnulAndNew", QStringLiteral("Грешка при създаване на нов журнал!")),
                             mtError, MsgButtons({mbOK}), 0);
            else
                journals << VarToStr(first[first.LowBound() + 2]);
        }
        // Returning to the starting line is only a convenience, so a bookmark that no longer works
        // is ignored and the remaining steps still run.
        try {
            cdsMaster->GotoBookmark(position);
        } catch (const std::exception &) {}
        if (AndNew)
            MessageDlgEx(QStringLiteral("Създадени счетоводни журнали :\r\n") + journals.join(QStringLiteral(", ")),
                         mtInformation, MsgButtons({mbOK}), 0);
        // The direction of the cash depends on the form: a total of 50 is passed as 50 on form
        // 1100 and as -50 on the others. A zero total, or no registered dialog, skips this step.
        if (total != 0 && CashDialogs().ShowChange) CashDialogs().ShowChange(this, pblForm_Id == 1100 ? total : -total);
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfPostPaymentJournal.annulLines"));
    }
    // Also reached after an exception, since some lines may have been annulled on the server by
    // then. Cancelling either question returns earlier and leaves the grid as it is.
    acRefresh->Execute();
}

void TfPostPaymentJournal::acAnnulDocumentExecute(TObject *Sender)
{
    TfBaseEditGridJournal::acAnnulDocumentExecute(Sender);
    annulLines(false);
}

void TfPostPaymentJournal::acAnnulAndNewExecute(TObject *)
{
    annulLines(true);
}

// ---- fiscal receipts --------------------------------------------------------------------------------------------------

void TfPostPaymentJournal::acPrintFiscNoteExecute(TObject *)
{
    if (!cdsMaster || cdsMaster->IsEmpty()) return;
    TrdmCorvanClient *s = server();
    if (!s) return;
    // Stays null when the request fails or finds no row, and the loop treats null like "0": the
    // user may not print a second receipt.
    Variant permission = Variant::Null();
    try {
        Variant rows;
        if (s->RequestValue(
                0, QStringLiteral("N_Users"), QStringLiteral("FiscalBonMultiplePrint"),
                FilterRows()
                    .Where(QStringLiteral("N_Users.Id"), QStringLiteral("="), Variant(LocalData.UserId))
                    .And(QStringLiteral("N_Users.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
                rows, true) > 0 &&
            rows.IsArray())
            permission = rows[rows.LowBound()].IsArray() ? rows[rows.LowBound()][0] : rows[rows.LowBound()];
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.acPrintFiscNoteExecute");
    }
    if (MessageDlgEx(messageText("que_PrintFiscalCheck", QStringLiteral("Желаете ли да отпечатате фискален бон? ")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    // Stops the grid from following the cursor through the lines. EnableControls at the end must
    // be reached on each path from here, so a return added in between would leave the grid frozen.
    cdsMaster->DisableControls();
    TWaitCursor wait;
    const TBookmark position = cdsMaster->GetBookmark();
    try {
        int reprint = 0, payMethod = 0;   // the remembered answers (0: none yet)
        auto yes = [](int a) { return a == mrYes || a == mrYesToAll; };
        // Receipts are first collected here and printed only after the last question has been
        // answered, so a refusal in the middle can still cancel them all.
        TVariantArray list;
        for (const TBookmark &b : commandLines()) {
            cdsMaster->GotoBookmark(b);
            const int type = int(number(cdsMaster, "AppliesToDoc_Type"));
            if (type != 2 && type != 4 && type != 5 && type != 7) continue;
            TField *printedAt = cdsMaster->FindField(QStringLiteral("FiscalCheckPrintedDate"));
            const bool printed = printedAt && !printedAt->IsNull();
            const QString no = textOf(cdsMaster, "DocumentNo");
            // Only the "to all" answers stop the question from coming back. With three lines
            // already printed, Yes on the first asks again on the second, and "Yes to all" there
            // also covers the third.
            if (printed && (reprint == 0 || reprint == mrCancel || reprint == mrYes || reprint == mrNo)) {
                if (VarIsNull(permission) || VarToStr(permission) == QLatin1String("0")) {
                    QString text =
                        messageText("que_FiscCheckAlreadyPrintedNoAnother",
                                    QStringLiteral("За документ N: %s - вече има издаден фискален "
                                                   "бон!\r\nНямате права да пускате повторно фискален бон!"));
                    text.replace(QStringLiteral("%s"), no);
                    MessageDlgEx(text + QStringLiteral("\r\n") +
                                     messageText("inf_CallSystemAdministrator",
                                                 QStringLiteral("Моля, обърнете се към системния администратор за "
                                                                "отстраняване на проблема!")),
                                 mtWarning, MsgButtons({mbOK}), 0);
                    // Drops the receipts collected from earlier lines too, so one refused reprint
                    // means that nothing in the selection is printed.
                    list.clear();
                    break;
                }
                QString text = messageText("que_FiscCheckAlreadyPrinted",
                                           QStringLiteral("За документ N: %s - вече има издаден фискален бон!\r\n"
                                                          "Желаете ли да издадете фискален бон?"));
                text.replace(QStringLiteral("%s"), no);
                reprint = MessageDlgEx(text, mtConfirmation, MsgButtons({mbYes, mbNo, mbNoToAll, mbYesToAll}), 0);
            }
            TField *autoPrint = cdsMaster->FindField(QStringLiteral("AutoPrintFisCheck"));
            const int mode = autoPrint && !autoPrint->IsNull() ? autoPrint->AsInteger() : 0;
            // Mode 0 marks a payment method that doesn't call for a receipt, so the user decides.
            // As with reprints, Yes and No hold for one document and the "to all" answers for the
            // rest.
            if (mode == 0 && (payMethod == 0 || payMethod == mrCancel || payMethod == mrYes || payMethod == mrNo) &&
                (reprint == 0 || yes(reprint))) {
                QString text = messageText("que_AskPayMethod",
                                           QStringLiteral("Паричното средство за документ N: %s, не предполага "
                                                          "издаване на фискален бон.\r\nЖелаете ли да издадете "
                                                          "фискален бон?"));
                text.replace(QStringLiteral("%s"), no);
                payMethod = MessageDlgEx(text, mtConfirmation, MsgButtons({mbYes, mbNo, mbNoToAll, mbYesToAll}), 0);
            }
            // A line needs two things to be collected: no receipt so far or an accepted reprint,
            // and mode 1 or 2 or else an accepted question for mode 0. The order of the stored
            // values matters, because the printing loop reads them by index: 0 is the id, 1 the
            // external number, 2 the amount, 4 the pay type and 5 the payment method.
            if ((!printed || yes(reprint)) && autoPrint && !autoPrint->IsNull() &&
                (mode == 1 || mode == 2 || (mode == 0 && yes(payMethod))))
                list.append(VarArrayOf({cdsMaster->FieldByName(QStringLiteral("Id"))->Value(),
                                        Variant(textOf(cdsMaster, "ExternalDocumentNo")),
                                        Variant(number(cdsMaster, "Amount")), Variant(mode),
                                        cdsMaster->FindField(QStringLiteral("PayTypeFisCheck"))
                                            ? cdsMaster->FieldByName(QStringLiteral("PayTypeFisCheck"))->Value()
                                            : Variant(0),
                                        Variant(textOf(cdsMaster, "PaymentMethod_Id"))}));
        }
        QString printedIds;
        int printer = 1;
        for (const Variant &e : list) {
            // Printers are numbered from 1 while the array starts at 0. The first printer that
            // lists the payment method is taken.
            for (int n = 1; n <= 3; ++n)
                if (LocalData.FiscalPrinters[n - 1].FPMethods.contains(VarToStr(e[5]))) {
                    printer = n;
                    break;
                }
            // Null when the configured component doesn't offer the printer interface; the receipt
            // is then skipped and not reported as printed.
            auto *driver = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[printer - 1].FPComp);
            if (!driver) continue;
            Variant lines;
            if (s->RequestFiscalPrinterData(QString(), e[2].ToDouble(), lines) < 0) continue;
            // Only a result of 0 or more counts as printed. Ids of failed receipts stay out of the
            // list, so the server isn't told that they were issued.
            if (driver->PrintFiscalCheck(VarArrayOf({e[1], e[2], e[0], e[4]}), lines, 1) >= 0)
                printedIds += QLatin1Char('\'') + VarToStr(e[0]) + QStringLiteral("',");
        }
        if (!printedIds.isEmpty()) {
            // Removes the comma left after the last id: 'A','B', becomes 'A','B'. The server then
            // gets all the printed ids in one call.
            printedIds.chop(1);
            s->FiscalCheckPrinted(printedIds);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfPostPaymentJournal.acPrintFiscNoteExecute");
    }
    // The refresh comes before the return to the bookmark, so that the cursor ends on the starting
    // line even if reloading moves it. A bookmark that is no longer valid is ignored, and the
    // controls are enabled again in either case.
    acRefresh->Execute();
    try {
        cdsMaster->GotoBookmark(position);
    } catch (const std::exception &) {}
    cdsMaster->EnableControls();
}
