/*
 * Shows a form where the user picks a target company and ticks tables, then asks the server to
 * copy them from the current company. DoShowForm checks the read right before anything is shown;
 * FormCreate makes the tick list in code, and FormShow fills it and the company drop-down from the
 * server. Each company's id travels as a TIdStore attached to its drop-down item, which
 * ChosenCompany reads back and FormDestroy deletes. The OK handler refuses the current company,
 * sends the ticked tables and closes the form only when the server answers 0.
 */
#include "nomenclatures/companies/uCopyTables.h"

#include "nomenclatures/companies/CompanyCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The tick list isn't declared here: FormCreate adds it to pTables. The buttons of that panel
// start at TabOrder 1, which leaves 0 for the list.
CORVAN_SCREEN(TfCopyTables, R"~(
set self Caption="Копиране" Width=520 Height=480
object pHint: TPanel Align=alTop Height=64
object lbHintCaption: TLabel in pHint Caption="Копиране на таблици от текуща, към избрана компания." Left=10 Top=6 \
    Width=480 Height=15
object lbHintText: TLabel in pHint Left=10 Top=26 Width=480 Height=32 \
    Caption="Прехвърля избраните таблици от текущата компания към компанията избрана в полето \"Копирай в компания\""
object pCompany: TPanel Align=alTop Height=36
object lbCompany: TLabel in pCompany Caption="Копирай в компания :" Left=10 Top=10 Width=140 Height=15
object cbCompany: TComboBox in pCompany Left=156 Top=6 Width=330 Height=23 TabOrder=0
object pButtons: TPanel Align=alBottom Height=40
object btnOK: TButton in pButtons Caption="OK" Default=true Left=320 Top=8 Width=80 Height=25 TabOrder=4
object btnCancel: TButton in pButtons Caption="Cancel" Cancel=true Left=408 Top=8 Width=80 Height=25 TabOrder=5
on btnOK.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
object pTables: TPanel Align=alClient
object lbTables: TLabel in pTables Caption="Таблици:" Left=10 Top=4 Width=140 Height=15
object btnSelectAll: TButton in pTables Caption="Избери Всички" Hint="Избери всички таблици" ShowHint=true \
    Left=370 Top=24 Width=118 Height=25 TabOrder=1
object btnDeselectAll: TButton in pTables Caption="Откажи Всички" Hint="Откажи всички таблици" ShowHint=true \
    Left=370 Top=54 Width=118 Height=25 TabOrder=2
object btnInvert: TButton in pTables Caption="Инверсно" Hint="Обърни избора" ShowHint=true Left=370 Top=84 \
    Width=118 Height=25 TabOrder=3
on btnSelectAll.OnClick btnSelectAllClick
on btnDeselectAll.OnClick btnDeselectAllClick
on btnInvert.OnClick btnInvertClick
)~",
              {SCREEN_HANDLER(TfCopyTables, btnOKClick), SCREEN_HANDLER(TfCopyTables, btnCancelClick),
               SCREEN_HANDLER(TfCopyTables, btnSelectAllClick), SCREEN_HANDLER(TfCopyTables, btnDeselectAllClick),
               SCREEN_HANDLER(TfCopyTables, btnInvertClick)});

TfCopyTables::~TfCopyTables() = default;

void TfCopyTables::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    // The hint is two lines: it wraps inside its label.
    if (auto *hint = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("lbHintText")))) hint->SetWordWrap(true);
    // Left 10 plus width 350 ends at 360, ten pixels short of the button column at 370, and the
    // top matches that of the first button. A change to the button positions in the layout text
    // has to be repeated here.
    clbTables = new TCheckListBox(this);
    clbTables->SetName(QStringLiteral("clbTables"));
    clbTables->SetParent(pTables);
    clbTables->SetBounds(10, 24, 350, 300);
    clbTables->SetTabOrder(0);
}

void TfCopyTables::FormDestroy(TObject *Sender)
{
    // The id objects attached to the items are freed by hand while both controls still exist, so
    // this has to come before the base's FormDestroy. Each slot is set to null after its delete,
    // so no item is left pointing at a freed store.
    companies::FreeItemStores(clbTables);
    for (int i = 0; i < cbCompany->Items()->Count(); ++i) {
        delete cbCompany->Items()->Objects(i);
        cbCompany->Items()->SetObjects(i, nullptr);
    }
    TfBase::FormDestroy(Sender);
}

// Opens the form as an MDI child and returns 0 at once, without waiting for a choice; the filters,
// selection, defaults and parameters are ignored. Without the read right the form is released and
// an exception naming its caption is thrown. Caption() is read after Release(), which relies on
// the destruction being deferred, as it is in the VCL.
TModalResult TfCopyTables::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &, const Variant &,
                                      TSelectionList &, const TDefaultValues &, const Variant &)
{
    pblForm_Id = Form_Id;
    pblShowOption = ShowOption;
    if (!pblFormRights.ReadRight) {
        Release();
        throw Exception(
            MessageTextOr(QStringLiteral("err_ReadNotAllowed"), QStringLiteral("Нямате право да разглеждате екран %s."))
                .replace(QStringLiteral("%s"), Caption()));
    }
    BecomeMDIChild();
    SetPosition(poScreenCenter);
    if (!Visible()) Show();
    return 0;
}

void TfCopyTables::FormShow(TObject *Sender)
{
    TfBase::FormShow(Sender);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant rows;
    // The field order in this request fixes the positions read below: ID comes first in each row,
    // Name second.
    const int n =
        server->RequestValue(0, QStringLiteral("N_Company"), QStringLiteral("ID, Name"), Variant::Null(), rows, true);
    cbCompany->Items()->Clear();
    if (n > 0 && VarIsArray(rows))
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &row = rows[i];
            // Positions count from the row's own lower bound: with a bound of 0 the id is at 0 and
            // the name at 1, with a bound of 1 they are at 1 and 2.
            const int lo = VarArrayLowBound(row);
            cbCompany->Items()->AddObject(VarToStr(row[lo + 1]), TIdStore::CreateNew(VarToStr(row[lo])));
        }
    companies::FillTables(clbTables, companies::CopyableTables());
    // The first row is preselected, whichever company it is. If it is the current one, the OK
    // handler turns it down.
    if (cbCompany->Items()->Count() > 0) cbCompany->SetItemIndex(0);
    clbTables->SetSorted(true);
}

// Gives an empty text when nothing is selected (ItemIndex is below 0) or the item carries no
// TIdStore.
QString TfCopyTables::ChosenCompany() const
{
    const int i = cbCompany->ItemIndex();
    auto *store = i >= 0 ? dynamic_cast<TIdStore *>(cbCompany->Items()->Objects(i)) : nullptr;
    return store ? store->id : QString();
}

void TfCopyTables::btnOKClick(TObject *)
{
    const QString target = ChosenCompany();
    // Ids are compared without regard to case, so "ab12" and "AB12" count as the same company. The
    // check stands before the server call, so a refused target leaves the form open and sends
    // nothing.
    if (target.compare(LocalData.CompanyID, Qt::CaseInsensitive) == 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_CopyTableCompany"),
                                   QStringLiteral("Не може да копирате таблици в текущата компания!")),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    Screen()->SetCursor(crHourGlass);
    // Starts as a failure, so a call that throws before assigning can't pass for the 0 that means
    // success.
    int result = -1;
    try {
        result = DM->GetServerMethods()->CopyTables(target, companies::TickedTables(clbTables));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfCopyTables.btnOKClick"));
    }
    Screen()->SetCursor(crDefault);
    if (result == 0) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("inf_OperationSuccess"), QStringLiteral("Операцията завърши успешно.")),
            mtInformation, MsgButtons({mbOK}), 0);
        // Only success closes the form; after an error it stays open with the chosen company and
        // ticks for another try.
        Close();
    } else {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията не завърши успешно.")),
            mtError, MsgButtons({mbOK}), 0);
    }
}

void TfCopyTables::btnCancelClick(TObject *)
{
    Close();
}

// This button and the next two change ticks only; the server learns of them when OK collects the
// ticked tables.
void TfCopyTables::btnSelectAllClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::All);
}

void TfCopyTables::btnDeselectAllClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::None);
}

void TfCopyTables::btnInvertClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::Invert);
}
