/*
 * Builds a header's editors at run time from field descriptions read from the server, and saves a
 * changed contragent through a stored procedure ahead of the ordinary save. CreateMasterComponents
 * binds each editor to dsMaster by field name. The field event hooked in AttachDynamicEvents sets
 * bChangeContragent, which acSaveExecute tests together with the old and new values before it
 * opens a transaction. The inherited save follows unless an exception skips it. These three
 * methods catch exceptions in their own steps and hand them to TELException.
 */
#include "base/formbases/uEdPostDocumentEdit.h"
#include "platform/ui/UIService.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// The header editors are built on sbMainData by CreateMasterComponents; the second lines have their own page.
static const TScreenDeclaration PostDocumentEditDeclaration(typeid(TfEdPostDocumentEdit), R"~(
object sbMainData: TAdvPanel in tsMainData Align=alClient Caption=""
set pDetailPanel Caption="Детайли"
tab pDetailHolder pDetailSvrPanel "Детайли 2"
object cdsDetail2: TIncClientDataSet
object dsDetail2: TDataSource DataSet=cdsDetail2
object dbgDetailSvr: TwwDBGrid in pDetailSvrPanel Align=alClient DataSource=dsDetail2 MultiSelect=true
on dsDetail2.OnStateChange dsDetailStateChange
on cdsDetail2.AfterOpen cdsDetailAfterOpen
on cdsDetail2.AfterInsert cdsDetailAfterInsert
on cdsDetail2.AfterEdit cdsDetailAfterEdit
on cdsDetail2.AfterDelete cdsDetailAfterDelete
)~",
                                                            {
#define H(m) SCREEN_HANDLER(TfEdPostDocumentEdit, m)
                                                                H(FormCreate),
                                                                H(acSaveExecute),
                                                                H(PopUpButtonClick),
#undef H
                                                            });
// No menu node or catalogue row opens it: the form registry creates it by class name for so_EditPostDocument.
static const TUnitSection PostDocumentEditUnit(PostDocumentEditClassName, [] {
    RegisterFormClass<TfEdPostDocumentEdit>(
        QStringLiteral("the attribute editor of posted documents, opened with so_EditPostDocument"));
});

using base_helpers::messageText;

namespace {
// Pixel layout of the header: a left editor spans 110 to 280 (8 + 102, then 170 wide), which
// leaves 10 pixels before the second label column at 290.
constexpr int kFirstLeft = 8, kSecondLeft = 290, kFirstTop = 10, kRowStep = 23, kEditorOffset = 102;
constexpr int kEditorWidth = 170, kCheckWidth = 18, kHeight = 18;

// The first value of a one-row answer (a row array, or the value itself) is 0.
bool firstValueIsZero(const Variant &Answer)
{
    // Arrays are unwrapped until a plain value is left, so a row inside a row set is reached as
    // well: [[0]] becomes [0], then 0, and gives true. An empty array or text that is no number
    // gives false, so an unreadable answer is never taken for success.
    Variant v = Answer;
    while (VarIsArray(v)) {
        if (VarArrayHighBound(v, 1) < VarArrayLowBound(v, 1)) return false;
        // The element goes through a temporary Variant, so v is not assigned from a part of
        // itself.
        v = Variant(v[VarArrayLowBound(v, 1)]);
    }
    bool ok = false;
    const int value = VarToStr(v).trimmed().toInt(&ok);
    return ok && value == 0;
}

// Whether a data field of the record other than the one given holds a changed value.
bool otherFieldChanged(TDataSet *Master, const TField *Except)
{
    // Values are compared as text, which makes Null and an empty string equal. Calculated and
    // lookup fields are passed over because they hold nothing to be saved.
    for (TField *f : Master->Fields())
        if (f != Except && f->FieldKind() == fkData && VarToStr(f->Value()) != VarToStr(f->OldValue())) return true;
    return false;
}
}

void TfEdPostDocumentEdit::FormCreate(TObject *Sender)
{
    TfBaseEditDocument::FormCreate(Sender);
    // Reset after the inherited step, so that a change event raised during it does not count as a
    // change made by the user.
    bChangeContragent = false;
    if (sbMainData) sbMainData->SetCaptionVisible(false);
}

void TfEdPostDocumentEdit::CreateMasterComponents(int Form_Id)
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        // The fourth element of a condition is the text that follows it. In the last condition
        // that place carries the ORDER BY, so the fields arrive in FieldIndex order, and that
        // order decides where each editor lands.
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("S_QueryList.Form_Id")), Variant(QStringLiteral("=")),
                                    Variant(Form_Id), Variant(QStringLiteral("AND"))}),
                        VarArrayOf({Variant(QStringLiteral("S_QueryList.Ds_Index")), Variant(QStringLiteral("=")),
                                    Variant(0), Variant(QStringLiteral("ORDER BY S_FieldList.FieldIndex"))})});
        Variant rows;
        if (server->RequestValue(
                0, QStringLiteral("S_FieldList LEFT JOIN S_QueryList ON (S_FieldList.SQL_Id = S_QueryList.Id)"),
                QStringLiteral("FieldName,FieldType,Visible,Caption"), filter, rows, true) < 0)
            return;
        if (!VarIsArray(rows)) return;
        int left = kFirstLeft, top = kFirstTop;
        // What widenColumns needs to move a pair later: both controls, and whether they stand in
        // the left column.
        struct TBuilt {
            TLabel *Label;
            TWinControl *Editor;
            bool First;
        };
        QList<TBuilt> built;
        // Captions longer than the label column move the editors right and the second column with them, so every
        // caption is read whole (short captions keep the columns at 8 and 290, editors 102 right of their label).
        auto widenColumns = [&built] {
            int widest = 0;
            for (const TBuilt &b : std::as_const(built))
                widest = qMax(widest, UIService()->TextWidth(b.Label->Caption(), *b.Label->Font()));
            // A widest caption of 150 pixels gives an offset of 156 and a second column at 8 + 156
            // + 170 + 12 = 346. Up to 96 pixels the offset stays 102 and nothing moves. Only the
            // left edges change, so the rows keep their heights.
            const int offset = qMax(kEditorOffset, widest + 6);
            const int second = qMax(kSecondLeft, kFirstLeft + offset + kEditorWidth + 12);
            if (offset == kEditorOffset) return;
            for (const TBuilt &b : std::as_const(built)) {
                const int labelLeft = b.First ? kFirstLeft : second;
                b.Label->SetLeft(labelLeft);
                b.Editor->SetLeft(labelLeft + offset);
            }
        };
        for (int i = VarArrayLowBound(rows, 1); i <= VarArrayHighBound(rows, 1); ++i) {
            const Variant &row = rows[i];
            if (!VarIsArray(row)) continue;
            // Columns are counted from the row's own low bound, in the order of the request: +0
            // FieldName, +1 FieldType, +2 Visible, +3 Caption. Changing the requested list means
            // changing these offsets.
            const int low = VarArrayLowBound(row, 1);
            // Only the text "1" counts as visible. A skipped field takes no place in the layout,
            // so the next visible one moves up into it.
            if (VarToStr(row[low + 2]).trimmed() != QLatin1String("1")) continue;
            const QString field = VarToStr(row[low]).trimmed();
            // Text that is no number gives 0 here and ends in the plain edit box, like every type
            // other than 1 and 4.
            const int type = VarToStr(row[low + 1]).trimmed().toInt();
            TWinControl *editor = nullptr;
            if (type == 1) {
                auto *cb = new TDBComboBox(this);
                cb->SetName(QStringLiteral("dbcb") + field);
                cb->SetParent(sbMainData);
                cb->SetDataSource(dsMaster);
                cb->SetDataField(field);
                cb->SetBounds(left + kEditorOffset, top - 5, kEditorWidth, kHeight);
                editor = cb;
            } else if (type == 4) {
                auto *check = new TDBCheckBox(this);
                check->SetName(QStringLiteral("dbcb") + field);
                check->SetParent(sbMainData);
                check->SetCaption(QString());
                check->SetValueChecked(QStringLiteral("1"));
                check->SetValueUnchecked(QStringLiteral("0"));
                check->SetDataSource(dsMaster);
                check->SetDataField(field);
                check->SetBounds(left + kEditorOffset, top - 2, kCheckWidth, kHeight);
                editor = check;
            } else {
                auto *edit = new TDBEdit(this);
                edit->SetName(QStringLiteral("dbe") + field);
                edit->SetParent(sbMainData);
                edit->SetDataSource(dsMaster);
                edit->SetDataField(field);
                edit->SetBounds(left + kEditorOffset, top - 5, kEditorWidth, kHeight);
                editor = edit;
            }
            auto *label = new TLabel(this);
            label->SetName(QStringLiteral("lb") + field);
            label->SetParent(sbMainData);
            label->SetFocusControl(editor);
            label->SetCaption(VarToStr(row[low + 3]));
            label->SetAutoSize(true);
            // The width is read back after the caption and AutoSize are set, so it is that of the
            // caption and not of an empty label.
            label->SetBounds(left, top, label->Width(), kHeight);
            // Recorded before left moves on, because the column is told from its current value.
            built.append({label, editor, left == kFirstLeft});
            // The left edge doubles as the column marker, and top advances only after the second
            // column is used: the first three fields get their labels at (8, 10), (290, 10) and
            // (8, 33).
            if (left == kFirstLeft) {
                left = kSecondLeft;
            } else {
                left = kFirstLeft;
                top += kRowStep;
            }
        }
        // Runs after the loop because the widest caption is known only once every label exists. An
        // exception in the loop skips it, and the pairs already built stay at the default columns.
        widenColumns();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), "TfEdPostDocumentEdit.CreateMasterComponents");
    }
}

void TfEdPostDocumentEdit::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    try {
        // Detail datasets get only the inherited step; the change handler belongs to the header.
        if (DS != cdsMaster.get()) return;
        if (TField *f = DS->FindField(QStringLiteral("Contragent_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdPostDocumentEdit::ContragentFieldOnChange);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), "TfEdPostDocumentEdit.AttachDynamicEvents");
    }
}

void TfEdPostDocumentEdit::ContragentFieldOnChange(TField *)
{
    // The mark stays set even if the user types the old value back, which is why acSaveExecute
    // also compares the value with the old one.
    bChangeContragent = true;
}

int TfEdPostDocumentEdit::ContragentKindCode(TDataSet *Master)
{
    // A null Master also gives 20, the same as a dataset without the field.
    TField *type = Master ? Master->FindField(QStringLiteral("DocumentType")) : nullptr;
    if (!type) return 20;
    return type->AsInteger() == 3 ? 3 : 2;
}

void TfEdPostDocumentEdit::acSaveExecute(TObject *Sender)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    bool inTransaction = false;
    try {
        // The procedure is called only when the mark is set, the field and the server exist, and
        // the value really differs. In every other case control goes straight to the inherited
        // save.
        TField *contragent = cdsMaster ? cdsMaster->FindField(QStringLiteral("Contragent_Id")) : nullptr;
        if (bChangeContragent && contragent && server &&
            VarToStr(contragent->Value()) != VarToStr(contragent->OldValue())) {
            Variant error;
            if (server->BeginTransaction(error) < 0)
                throw Exception(VarToStr(error).isEmpty() ? QStringLiteral("BeginTransaction") : VarToStr(error));
            // Set only once BeginTransaction has succeeded, so the catch block does not roll back
            // a transaction that was never opened.
            inTransaction = true;
            // The ids go in as quoted literals and the kind code as a bare number: company C1,
            // document 15 and contragent 7 of kind 2 give 'C1','15','7',2,0,0.
            const QString sql = QStringLiteral("exec usp_ChangePostDocContragent ") + QuotedStr(LocalData.CompanyID) +
                QLatin1Char(',') + QuotedStr(VarToStr(cdsMaster->FieldByName(QStringLiteral("Id"))->Value())) +
                QLatin1Char(',') + QuotedStr(VarToStr(contragent->Value())) + QLatin1Char(',') +
                QString::number(ContragentKindCode(cdsMaster)) + QStringLiteral(",0,0");
            Variant answer;
            const int count = server->RequestValue(-1, sql, QString(), Variant::Null(), answer, false);
            // Success needs both a result of exactly 1 and a first value of 0; an error, an empty
            // answer or another code takes the refusal branch.
            if (count == 1 && firstValueIsZero(answer)) {
                server->CommitTransaction(error);
                // Cleared right after the commit, so a failure in the steps below or in the
                // inherited save does not try to roll back finished work.
                inTransaction = false;
                // The routine wrote the contragent (with its entries): the change is the server's now. When it is
                // the only one, the screen takes it as saved and sends nothing more (a posted document's row takes
                // no other write).
                if (!otherFieldChanged(cdsMaster, contragent)) {
                    // Posting comes first because an edit still open is not yet in the change log
                    // that MergeChangeLog folds in. Once merged, the contragent's old value equals
                    // the new one, so saving again does not repeat the procedure call. If other
                    // fields changed too, the log is kept for the inherited save.
                    if (base_helpers::editing(cdsMaster->State())) cdsMaster->Post();
                    cdsMaster->MergeChangeLog();
                    bChangeContragent = false;
                }
            } else {
                const QString msg = messageText("err_ChangeDocContragent",
                                                QStringLiteral("Грешка при смяна на контрагента на документа."));
                MessageDlgEx(msg, mtWarning, MsgButtons({mbOK}), 1);
                // Besides reaching the rollback, the throw jumps over the inherited save, so the
                // other header changes are not sent after a refused contragent.
                throw Exception(msg);
            }
        }
        TfBaseEditDocument::acSaveExecute(Sender);
    } catch (const std::exception &e) {
        if (inTransaction && server) {
            Variant error;
            // A rollback that fails is swallowed here so that the first error, the one that
            // explains the failure, is still logged below.
            try {
                server->RollbackTransaction(error);
            } catch (const std::exception &) {}
        }
        TELException(ErrorMessageOf(e), "TfEdPostDocumentEdit.acSaveExecute");
    }
}
