/*
 * Runs the list of client calls and the small dialog that records one. The menu action and a
 * double click both end in acEditSaleCommentExecute, which checks the current row, fills the
 * dialog with the stored comment and waits for its modal result. That result alone decides what
 * follows: mrOk and mrFinishCall go to RecordCall, which sends a single UPDATE, and other results
 * send nothing. The row in cdsMaster is never edited locally, so a new comment shows up only
 * through the refresh at the end.
 */
#include "dealer/crm/uEdSaleClientContactVostrel.h"
#include "dealer/crm/DealerSql.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The grid's popup menu and the functions menu share one action. The script names its handler as
// text, and SCREEN_HANDLER lists the method under the same name, so renaming the method means
// changing both.
CORVAN_SCREEN(TfEdSaleClientContactVostrel, R"~(
set self Caption="Обаждания за щастлив клиент"
object acEditSaleComment: TAction in AcListBase Caption="Отвори"
on acEditSaleComment.OnExecute acEditSaleCommentExecute
object miEditSaleComment: TMenuItem in pupGrid Action=acEditSaleComment
object miFuncEditSaleComment: TMenuItem in pmFuncs Action=acEditSaleComment
)~",
              {SCREEN_HANDLER(TfEdSaleClientContactVostrel, acEditSaleCommentExecute)});

TfEdSaleClientContactVostrel::~TfEdSaleClientContactVostrel() = default;

namespace {
// The Owner frees the control, so callers keep plain pointers and never delete them. The Parent
// only decides where it is shown: the buttons belong to the form but sit on the panel.
template <class T> T *make(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *c = new T(Owner);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    return c;
}

// Exception carries its message as a QString, which is taken as it is; what() of other exceptions
// is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

// Builds the whole dialog in code. The buttons need no click handlers: each has a modal result,
// which closes the form and becomes the value ShowModal returns.
TfEditSaleClientContactVostrel::TfEditSaleClientContactVostrel(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fEditSaleClientContactVostrel"));
    SetCaption(QStringLiteral("Обаждане за щастлив клиент"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetWidth(440);
    SetHeight(300);
    auto *buttons = make<TPanel>(this, this, "pButtons");
    buttons->SetAlign(alBottom);
    buttons->SetHeight(36);
    buttons->SetCaption(QString());
    btnCancel = make<TButton>(this, buttons, "btnCancel");
    btnCancel->SetCaption(QStringLiteral("&Cancel"));
    btnCancel->SetAlign(alRight);
    btnCancel->SetWidth(100);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnOk = make<TButton>(this, buttons, "btnOk");
    btnOk->SetCaption(QStringLiteral("&Ok"));
    btnOk->SetAlign(alRight);
    btnOk->SetWidth(100);
    btnOk->SetModalResult(mrOk);
    btnFinish = make<TButton>(this, buttons, "btnFinish");
    btnFinish->SetCaption(QStringLiteral("&Приключи"));
    btnFinish->SetAlign(alRight);
    btnFinish->SetWidth(100);
    btnFinish->SetModalResult(mrFinishCall);
    auto *caption = make<TLabel>(this, this, "lbComment");
    caption->SetCaption(QStringLiteral("Коментар"));
    caption->SetBounds(12, 8, 200, 18);
    mComment = make<TMemo>(this, this, "mComment");
    mComment->SetBounds(12, 28, 410, 170);
    lbInfo = make<TLabel>(this, this, "lbInfo");
    lbInfo->SetCaption(QString());
    lbInfo->SetBounds(12, 204, 410, 18);
    // Runs when the form is shown, after the caller has filled the memo, so the captions are
    // translated late and typing starts in the comment.
    OnShow = TNotifyEvent([this](TObject *) {
        TForm *self = this;
        GetMultiLangCaptions(self);
        SetActiveControl(mComment);
    });
}

void TfEdSaleClientContactVostrel::dbgMasterDblClick(TObject *Sender)
{
    acEditSaleCommentExecute(Sender);
}

// Comment, call time and, with Finish, the closing mark go in one statement, so they are stored
// together or not at all. The company condition keeps the change within the session's company.
// Without a data module nothing is sent and the answer is false.
bool TfEdSaleClientContactVostrel::RecordCall(const QString &Id, const QString &Comment, bool Finish)
{
    // The values go as variables of the batch; a finished call is refused by the table (nothing changes it).
    const QString sql = DeclaredValues({{QStringLiteral("pComment"), Comment},
                                        {QStringLiteral("pId"), Id},
                                        {QStringLiteral("pComp"), LocalData.CompanyID}}) +
        QStringLiteral("UPDATE D_SaleClientContactVostrel SET Comment = @pComment,ClientCallDate = GETDATE() ") +
        (Finish ? QStringLiteral(",Finished = 1 ") : QString()) +
        QStringLiteral("WHERE D_SaleClientContactVostrel.Id = @pId AND Comp_Id = @pComp");
    return DM && DM->GetServerMethods()->ExecuteSQLScript(sql) >= 0;
}

void TfEdSaleClientContactVostrel::acEditSaleCommentExecute(TObject *)
{
    TfEditSaleClientContactVostrel *dialog = nullptr;
    try {
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        TField *id = cdsMaster->FieldByName(QStringLiteral("Id"));
        // A row without an Id could not be addressed by the UPDATE. The early returns also leave
        // before the refresh below.
        if (id->IsNull() || cdsMaster->FieldByName(QStringLiteral("Finished"))->AsInteger() == 1) return;
        dialog = new TfEditSaleClientContactVostrel(this);
        dialog->mComment->SetText(cdsMaster->FieldByName(QStringLiteral("Comment"))->AsString());
        const TModalResult result = dialog->ShowModal();
        if (result == mrOk || result == mrFinishCall) {
            if (!RecordCall(id->AsString(), dialog->mComment->Text(), result == mrFinishCall))
                MessageDlgEx(
                    MessageTextOr(QStringLiteral("err_CantEdit"), QStringLiteral("Записът не може да бъде променен.")),
                    mtError, MsgButtons({mbOK}), 0);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdSaleClientContactVostrel.acEditSaleCommentExecute"));
    }
    // Reached after an exception too, since the catch does not rethrow; deleting a dialog that was
    // never created does nothing.
    delete dialog;
    acRefresh->Execute();
}
