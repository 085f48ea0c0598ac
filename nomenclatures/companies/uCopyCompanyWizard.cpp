/*
 * Gathers what a new company needs over five pages and sends it to the server in one call at the
 * end. ShowPage switches pages, acNextUpdate decides whether the current one is complete enough to
 * leave, and acNextExecute moves on or, on the last page, saves. Business group type and city are
 * plain boxes backed by cdsBGroup, a one-row dataset that receives the choosers' result and copies
 * it into the box. Saving creates the company first, then copies the ticked tables into it,
 * refreshes the caller and closes.
 */
#include "nomenclatures/companies/uCopyCompanyWizard.h"

#include "nomenclatures/companies/CompanyCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

// The tab order here fixes the page numbers 0 to 4 used throughout the code. The "..." buttons lie
// inside their boxes: a box spans 114 to 306 and its button 286 to 304. They take no tab stop, so
// Tab goes from the type box straight to the city box. pRights and pTables stay empty here, since
// FormCreate puts their lists in. btnOk is hidden because the last press of acNext does the
// saving. eUser has its own change handler, which calls acNextUpdate itself.
CORVAN_SCREEN(
    TfCopyCompanyWizard, R"~(
set self Caption="Нова компания" Width=640 Height=470
set btnOk Visible=false
tab pcMaster tsMainData "Компания"
object gbCompany: TGroupBox in tsMainData Caption="Компания" Left=16 Top=16 Width=420 Height=100
object lbCompanyCode: TLabel in gbCompany Caption="Код" Left=12 Top=28 Width=90 Height=15
object eCompanyCode: TEdit in gbCompany Left=110 Top=24 Width=120 Height=23 TabOrder=0 MaxLength=10
object lbCompanyName: TLabel in gbCompany Caption="Име" Left=12 Top=60 Width=90 Height=15
object eCompanyName: TEdit in gbCompany Left=110 Top=56 Width=290 Height=23 TabOrder=1
object lbHintCompany: TLabel in tsMainData Caption="Въведете данните за новата компания." Left=16 Top=130 \
    Width=420 Height=15
tab pcMaster tsBGroup "Обект"
object lbBGCode: TLabel in tsBGroup Caption="Код" Left=16 Top=24 Width=90 Height=15
object eBGCode: TEdit in tsBGroup Left=114 Top=20 Width=120 Height=23 TabOrder=0 MaxLength=10
object lbBGName: TLabel in tsBGroup Caption="Име" Left=16 Top=56 Width=90 Height=15
object eBGName: TEdit in tsBGroup Left=114 Top=52 Width=290 Height=23 TabOrder=1
object lbBGType: TLabel in tsBGroup Caption="Обект тип" Left=16 Top=88 Width=90 Height=15
object eBGType: TEdit in tsBGroup Left=114 Top=84 Width=192 Height=23 TabOrder=2
object acSelectBGType: TAction in AcListBase Caption="..."
object btnSelBGType: TButton in tsBGroup Action=acSelectBGType Left=286 Top=86 Width=18 Height=18 TabStop=false
object lbBGCity: TLabel in tsBGroup Caption="Град" Left=16 Top=120 Width=90 Height=15
object eBGCity: TEdit in tsBGroup Left=114 Top=116 Width=192 Height=23 TabOrder=3
object acSelectBG_City: TAction in AcListBase Caption="..."
object btnSelBGCity: TButton in tsBGroup Action=acSelectBG_City Left=286 Top=118 Width=18 Height=18 TabStop=false
object lbHintBGroup: TLabel in tsBGroup Caption="Въведете данните за новият обект" Left=16 Top=156 Width=420 Height=15
on acSelectBGType.OnExecute acSelectBGTypeExecute
on acSelectBG_City.OnExecute acSelectBG_CityExecute
on eBGType.OnExit eBGTypeExit
on eBGCity.OnExit eBGCityExit
on eBGType.OnKeyDown eBGKeyDown
on eBGCity.OnKeyDown eBGKeyDown
tab pcMaster tsUser "Служител"
object lbEmployee: TLabel in tsUser Caption="Служител" Left=16 Top=24 Width=90 Height=15
object eEmployee: TEdit in tsUser Left=114 Top=20 Width=290 Height=23 TabOrder=0
object lbUser: TLabel in tsUser Caption="Потребител" Left=16 Top=56 Width=90 Height=15
object eUser: TEdit in tsUser Left=114 Top=52 Width=160 Height=23 TabOrder=1 MaxLength=20
object lbPassword: TLabel in tsUser Caption="Парола" Left=16 Top=88 Width=90 Height=15
object ePassword: TEdit in tsUser Left=114 Top=84 Width=160 Height=23 TabOrder=2 PasswordChar="*"
object lbPassword2: TLabel in tsUser Caption="Парола 2" Left=16 Top=120 Width=90 Height=15
object ePassword2: TEdit in tsUser Left=114 Top=116 Width=160 Height=23 TabOrder=3 PasswordChar="*"
object lbHintUser: TLabel in tsUser Caption="Данни за служител и потребител" Left=16 Top=156 Width=420 Height=15
on eUser.OnChange eUserChange
tab pcMaster tsRights "Права"
object lbRights: TLabel in tsRights Caption="Права за новия потребител" Align=alTop Height=20
object pRights: TPanel in tsRights Align=alClient
tab pcMaster tsTables "Копиране на таблици"
object gbCopy: TGroupBox in tsTables Caption="Копиране" Align=alClient
object lbTables: TLabel in gbCopy Caption="Изберете таблици за копиране" Left=12 Top=22 Width=300 Height=15
object pTables: TPanel in gbCopy Left=12 Top=42 Width=400 Height=270
object btnSelectAll: TButton in gbCopy Caption="Избери Всички" Hint="Избери всички таблици" ShowHint=true \
    Left=424 Top=42 Width=118 Height=25
object btnDeselectAll: TButton in gbCopy Caption="Откажи Всички" Hint="Откажи всички таблици" ShowHint=true \
    Left=424 Top=72 Width=118 Height=25
object btnInvert: TButton in gbCopy Caption="Инверсно" Hint="Обърни избора" ShowHint=true Left=424 Top=102 \
    Width=118 Height=25
on btnSelectAll.OnClick btnSelectAllClick
on btnDeselectAll.OnClick btnDeselectAllClick
on btnInvert.OnClick btnInvertClick
object alWizard: TActionList
object acPrev: TAction in alWizard Caption="<< Назад"
object acNext: TAction in alWizard Caption="Напред >>"
object btnPrev: TButton in pMainHolder Action=acPrev Align=alLeft Width=110
object btnNext: TButton in pMainHolder Action=acNext Align=alLeft Width=110 Default=true
on acPrev.OnExecute acPrevExecute
on acNext.OnExecute acNextExecute
on acNext.OnUpdate acNextUpdate
on eCompanyCode.OnChange acNextUpdate
on eCompanyName.OnChange acNextUpdate
on eBGCode.OnChange acNextUpdate
on eBGName.OnChange acNextUpdate
on eBGType.OnChange acNextUpdate
on eBGCity.OnChange acNextUpdate
on eEmployee.OnChange acNextUpdate
)~",
    {SCREEN_HANDLER(TfCopyCompanyWizard, acPrevExecute), SCREEN_HANDLER(TfCopyCompanyWizard, acNextExecute),
     SCREEN_HANDLER(TfCopyCompanyWizard, acNextUpdate), SCREEN_HANDLER(TfCopyCompanyWizard, acSelectBGTypeExecute),
     SCREEN_HANDLER(TfCopyCompanyWizard, acSelectBG_CityExecute), SCREEN_HANDLER(TfCopyCompanyWizard, eBGTypeExit),
     SCREEN_HANDLER(TfCopyCompanyWizard, eBGCityExit), SCREEN_HANDLER(TfCopyCompanyWizard, eBGKeyDown),
     SCREEN_HANDLER(TfCopyCompanyWizard, eUserChange), SCREEN_HANDLER(TfCopyCompanyWizard, btnSelectAllClick),
     SCREEN_HANDLER(TfCopyCompanyWizard, btnDeselectAllClick), SCREEN_HANDLER(TfCopyCompanyWizard, btnInvertClick)});

TfCopyCompanyWizard::~TfCopyCompanyWizard() = default;

namespace {

// A box holding just spaces counts as empty.
QString boxText(const TEdit *e)
{
    return e->Text().trimmed();
}

}   // namespace

void TfCopyCompanyWizard::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    // With the tabs hidden the user moves by the two buttons, so acNextUpdate's checks cannot be
    // skipped by a click on a tab.
    for (int i = 0; i < pcMaster->PageCount(); ++i) pcMaster->Pages(i)->SetTabVisible(false);
    // The setting for an explicit request ("..." or Alt+Down); lookUpTyped turns it off while its
    // own lookup runs.
    pblSelectorAlways = true;
    // GetSelector writes its result into a dataset field, and the boxes are plain edits, so this
    // in-memory dataset stands between them. It needs its one row before a chooser can fill it.
    cdsBGroup = new TClientDataSet(this);
    cdsBGroup->SetName(QStringLiteral("cdsBGroup"));
    cdsBGroup->AddFieldDef(QStringLiteral("BGType_Id"), TFieldType::ftString, 32);
    cdsBGroup->AddFieldDef(QStringLiteral("BGCity"), TFieldType::ftString, 32);
    cdsBGroup->CreateDataSet();
    cdsBGroup->Append();
    cdsBGroup->Post();
    // Data flows one way, from field to box. Typing changes the box alone, and lookUpTyped relies
    // on that difference to see that a text has not been looked up yet.
    cdsBGroup->FieldByName(QStringLiteral("BGType_Id"))->OnChange =
        TFieldNotifyEvent([this](TField *f) { eBGType->SetText(f->AsString()); });
    cdsBGroup->FieldByName(QStringLiteral("BGCity"))->OnChange =
        TFieldNotifyEvent([this](TField *f) { eBGCity->SetText(f->AsString()); });
    // Both lists are built here because FormShow fills them and ShowPage may focus lvRights. The
    // form owns them, and the panels only place them.
    lvRights = new TListView(this);
    lvRights->SetName(QStringLiteral("lvRights"));
    lvRights->SetParent(pRights);
    lvRights->SetAlign(alClient);
    lvRights->SetViewStyle(vsReport);
    lvRights->SetCheckboxes(true);
    lvRights->SetRowSelect(true);
    lvRights->AddColumn(QStringLiteral("Код"), 200);
    lvRights->AddColumn(QStringLiteral("Име"), 300);
    clbTables = new TCheckListBox(this);
    clbTables->SetName(QStringLiteral("clbTables"));
    clbTables->SetParent(pTables);
    clbTables->SetAlign(alClient);
}

void TfCopyCompanyWizard::FormDestroy(TObject *Sender)
{
    // Runs before the base class's cleanup, while clbTables and its items still exist.
    companies::FreeItemStores(clbTables);
    if (cdsBGroup) cdsBGroup->Close();
    TfBaseEditMaster::FormDestroy(Sender);
}

void TfCopyCompanyWizard::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    // The wizard edits no record of its own: the new record the card started is dropped.
    if (cdsMaster->Active() && (cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit)) cdsMaster->Cancel();
    // The first page is set up before the lists are loaded, so its caption, buttons and focus do
    // not depend on the server's answer.
    ShowPage(0);
    loadRights();
    companies::FillTables(clbTables, companies::CopyableTables());
}

// Does not call the base class's query: a pending insert or edit is cancelled and closing is
// allowed in every case. Esc, the close button and the Close() after saving thus meet no question
// about unsaved changes.
void TfCopyCompanyWizard::FormCloseQuery(TObject *, bool &CanClose)
{
    if (cdsMaster->Active() && (cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit)) cdsMaster->Cancel();
    CanClose = true;
}

void TfCopyCompanyWizard::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {   // the wizard has nothing to keep: Esc closes it
        // Zeroing the key marks it as handled, and the return keeps the base class from acting on
        // Esc as well.
        Key = 0;
        Close();
        return;
    }
    TfBaseEditMaster::FormKeyDown(Sender, Key, Shift);
}

// Offers the rights groups of the company the user works in now. CopyParams sends that same
// company's ID along with the ticked groups, so the codes listed here belong to the company being
// copied from.
void TfCopyCompanyWizard::loadRights()
{
    // Cleared first, so showing the form again does not double the rows. If the server is absent
    // or returns nothing, the list stays empty and CopyParams sends an empty rights string.
    lvRights->Clear();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    // One condition of four parts: column, operator, quoted value and an empty last part. For
    // company 1 it reads N_UserRights.Comp_Id = '1'.
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_UserRights.Comp_Id")), Variant(QStringLiteral(" = ")),
                                Variant(QuotedStr(LocalData.CompanyID)), Variant(QString())})});
    Variant rows;
    const int n = server->RequestValue(0, QStringLiteral("N_UserRights"), QStringLiteral("ID,NAME,N_COMMENT"), filter,
                                       rows, true);
    if (n <= 0 || !VarIsArray(rows)) return;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant &row = rows[i];
        // Columns are counted from the row's own low bound: lo is ID, which becomes the caption,
        // and lo + 1 is NAME. N_COMMENT is requested but not shown.
        const int lo = VarArrayLowBound(row);
        TListItem *item = lvRights->Add();
        item->Caption = VarToStr(row[lo]);
        item->SubItems << VarToStr(row[lo + 1]);
        // Add() returned the item before its texts were set, so the list is told of the change
        // afterwards.
        lvRights->ItemChanged(item);
    }
}

// 0 is the company, 1 the business group, 2 the employee and user, 3 the rights and 4 the tables.
int TfCopyCompanyWizard::PageNo() const
{
    return pcMaster->ActivePageIndex();
}

// Every page change goes through here, because caption, button state and focus all depend on the
// page. Page must lie within 0 to 4; the callers keep to that by their own checks.
void TfCopyCompanyWizard::ShowPage(int Page)
{
    // The plain caption is kept once, on the first call. Otherwise each page would add its name to
    // the last one's: "Нова компания [Компания] [Обект]" instead of "Нова компания [Обект]".
    if (prvFirstCaption.isEmpty()) prvFirstCaption = Caption();
    pcMaster->SetActivePageIndex(Page);
    TTabSheet *sheet = pcMaster->ActivePage();
    SetCaption(prvFirstCaption + QStringLiteral(" [") + (sheet ? sheet->Caption() : QString()) + u']');
    acNext->SetCaption(Page == 4 ? QStringLiteral("&Ok") : QStringLiteral("Напред >>"));
    // Run after the switch, since it reads the page now active.
    acNextUpdate(acNext);
    // The tables page names no control, so the focus is not moved there.
    TWinControl *focus = Page == 0 ? static_cast<TWinControl *>(eCompanyCode)
        : Page == 1                ? static_cast<TWinControl *>(eBGCode)
        : Page == 2                ? static_cast<TWinControl *>(eEmployee)
        : Page == 3                ? static_cast<TWinControl *>(lvRights)
                                   : nullptr;
    if (focus && focus->CanFocus()) focus->SetFocus();
}

void TfCopyCompanyWizard::CustomUpdateActionState()
{
    // The base class sets its states first, so the wizard's rules for the two buttons have the
    // last word.
    TfBaseEditMaster::CustomUpdateActionState();
    acNextUpdate(acNext);
}

// The one place that enables the two buttons. It is reached from the boxes' change events, from
// the action's own update, from CustomUpdateActionState and from ShowPage, so it must stay cheap
// and free of side effects beyond the two actions.
void TfCopyCompanyWizard::acNextUpdate(TObject *)
{
    const int page = PageNo();
    // Pages 3 and 4 have no condition: a company may be made with no rights group and no table
    // ticked.
    bool next = true;
    if (page == 0)
        next = !boxText(eCompanyCode).isEmpty() && !boxText(eCompanyName).isEmpty();
    else if (page == 1)
        next = !boxText(eBGCode).isEmpty() && !boxText(eBGName).isEmpty() && !boxText(eBGType).isEmpty() &&
            !boxText(eBGCity).isEmpty();
    else if (page == 2)
        // The new company's user needs a password, and is never named SYSADMIN (administrators are a rights group).
        next = !boxText(eEmployee).isEmpty() && !boxText(eUser).isEmpty() && !ePassword->Text().isEmpty() &&
            boxText(eUser).compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) != 0;
    acNext->SetEnabled(next);
    // Back is off on the first page and on the last.
    acPrev->SetEnabled(page >= 1 && page <= 3);
}

void TfCopyCompanyWizard::acNextExecute(TObject *Sender)
{
    const int page = PageNo();
    // On the last page the button reads "&Ok" and saves; nothing has been sent to the server
    // before this point.
    if (page == 4) {
        acSaveExecute(Sender);
        return;
    }
    // Compared on the press and not in acNextUpdate, so the user is told why the page does not
    // change instead of facing a disabled button.
    if (page == 2 && ePassword->Text() != ePassword2->Text()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("err_PasswordNotConfirmed"),
                                   QStringLiteral("Паролата не е потвърдена правилно!")),
                     mtError, MsgButtons({mbOK}), 0);
        return;
    }
    ShowPage(page + 1);
}

void TfCopyCompanyWizard::acPrevExecute(TObject *)
{
    if (PageNo() > 0) ShowPage(PageNo() - 1);
}

// Keeps the user name in capitals as it is typed: "ivan" becomes "IVAN".
void TfCopyCompanyWizard::eUserChange(TObject *Sender)
{
    const QString upper = eUser->Text().toUpper();
    // Set only when it differs, so a change event raised by SetText finds the text already in
    // capitals and the chain ends.
    if (upper != eUser->Text()) eUser->SetText(upper);
    acNextUpdate(Sender);
}

// Opens the selector FormId for one box. The result travels from the selector to field Target of
// cdsBGroup, whose OnChange puts it into the box. Where is the place named in the error log;
// errors are logged here and do not reach the caller.
void TfCopyCompanyWizard::selectInto(int FormId, const QString &Field, TEdit *Box, const char *Target,
                                     const QString &Where, bool Always)
{
    try {
        const QString text = Box->Text().trimmed();
        // An empty box leaves the filter null, so the selector is not narrowed.
        Variant filter = Variant::Null();
        // The text may stand anywhere in the code: "С" becomes LIKE '%С%', which finds "ОФИС",
        // "СЕРВИЗ" and "СКЛАД".
        if (!text.isEmpty())
            filter = VarArrayOf({VarArrayOf({Variant(Field), Variant(QStringLiteral("LIKE")),
                                             Variant(QuotedStr(u'%' + text + u'%')), Variant(QString())})});
        bool inSelector = false;
        GetSelector(FormId, QStringLiteral("Id"), QString::fromLatin1(Target), cdsBGroup, filter, Variant::Null(),
                    false, inSelector, Always, {so_SelectSingle}, {}, this, QStringLiteral("<#NoField#>"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), Where);
    }
}

void TfCopyCompanyWizard::acSelectBGTypeExecute(TObject *)
{
    // The typed text is matched against the type's ID, not its name.
    selectInto(112, QStringLiteral("N_BusinessgroupType.ID"), eBGType, "BGType_Id",
               QStringLiteral("TfCopyCompanyWizard.acSelectBGTypeExecute"), pblSelectorAlways);
}

void TfCopyCompanyWizard::acSelectBG_CityExecute(TObject *)
{
    // Same path as for the type, with the city selector and its own target field.
    selectInto(150, QStringLiteral("N_City.Id"), eBGCity, "BGCity",
               QStringLiteral("TfCopyCompanyWizard.acSelectBG_CityExecute"), pblSelectorAlways);
}

void TfCopyCompanyWizard::eBGTypeExit(TObject *)
{
    lookUpTyped(eBGType, "BGType_Id");
}

void TfCopyCompanyWizard::eBGCityExit(TObject *)
{
    lookUpTyped(eBGCity, "BGCity");
}

// Looks up a text typed by hand once its box is left. The work is queued, so this returns before
// any chooser opens.
void TfCopyCompanyWizard::lookUpTyped(TEdit *Box, const char *Target)
{
    // Nothing to do for an empty box or for a text that already equals the chosen code. After
    // "СКЛАД" is chosen both box and field hold it, so tabbing through opens nothing; typing "С"
    // over it makes them differ and starts a lookup.
    if (prvLookingUp || Box->Text().trimmed().isEmpty() ||
        Box->Text() == cdsBGroup->FieldByName(QString::fromLatin1(Target))->AsString())
        return;
    // The box is being left: the focus is on its way to another control. The lookup (and the chooser it may open)
    // runs once that move is over; opened in the middle of it, the chooser's window and this one would take the
    // activation from each other without end. One lookup at a time: leaving the box again while it runs starts none.
    prvLookingUp = true;
    // The form may be gone by the time the queue reaches the call, so the lambda holds a weak
    // reference and tests it before touching anything.
    TWeak<TfCopyCompanyWizard> self(this);
    Application()->Queue([self, Box] {
        TfCopyCompanyWizard *w = self.get();
        if (!w) return;
        struct TDone {
            TfCopyCompanyWizard *w;
            ~TDone() { w->prvLookingUp = false; }
        } done{w};
        // The two handlers read this flag when called, so it must be changed before them. It tells
        // the selector that this lookup comes from typed text and not from an explicit request.
        w->pblSelectorAlways = false;
        if (Box == w->eBGType)
            w->acSelectBGTypeExecute(Box);
        else
            w->acSelectBG_CityExecute(Box);
        if (TfCopyCompanyWizard *alive = self.get()) alive->pblSelectorAlways = true;
    });
}

// Alt+Down in either box does what its "..." button does; other keys pass through untouched.
void TfCopyCompanyWizard::eBGKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    if (Key != VK_DOWN || !(Shift & ssAlt)) return;
    // Marks the key as handled, so the box does not act on it too.
    Key = 0;
    if (Sender == eBGType)
        acSelectBGTypeExecute(Sender);
    else
        acSelectBG_CityExecute(Sender);
}

// Builds the argument of the server's CopyCompany. The values are known by position alone: company
// code and name, business group code and name, city, type, employee, user, password digest,
// rights, source company. City comes before type, the reverse of their order on the page, so a
// reordering here would mix them up without an error in the client.
Variant TfCopyCompanyWizard::CopyParams() const
{
    QString rights;
    // Each ticked code is followed by a bar: ticking A and B gives "A|B|", and ticking none gives
    // an empty string.
    for (int i = 0; i < lvRights->Count(); ++i)
        if (lvRights->Items(i)->Checked) rights += lvRights->Items(i)->Caption + u'|';
    return VarArrayOf({Variant(eCompanyCode->Text()), Variant(eCompanyName->Text()), Variant(eBGCode->Text()),
                       Variant(eBGName->Text()), Variant(eBGCity->Text()), Variant(eBGType->Text()),
                       Variant(eEmployee->Text()), Variant(eUser->Text()),
                       Variant(TDM::GetMD5String(ePassword->Text())), Variant(rights), Variant(LocalData.CompanyID)});
}

// Copies the ticked tables into the company named by eCompanyCode, which must already exist on the
// server. Zero means success; another result and an exception both end in the same message, and
// the exception is logged as well.
bool TfCopyCompanyWizard::CopyTables()
{
    try {
        const int result = DM->GetServerMethods()->CopyTables(eCompanyCode->Text(), companies::TickedTables(clbTables));
        if (result == 0) return true;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfCopyCompanyWizard.CopyTables"));
    }
    MessageDlgEx(MessageTextOr(QStringLiteral("inf_OperationError"), QStringLiteral("Операцията не завърши успешно.")),
                 mtError, MsgButtons({mbOK}), 0);
    return false;
}

void TfCopyCompanyWizard::acSaveExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    // Its destructor restores the cursor on each way out, the early return after a refusal
    // included.
    struct TDefaultCursor {
        ~TDefaultCursor() { Screen()->SetCursor(crDefault); }
    } restore;
    try {
        Variant params = CopyParams();
        // Stays -1 if CopyCompany throws, so an exception and a nonzero result are both handled by
        // the one branch below.
        int result = -1;
        QString reason;
        // A separate inner try, so that the server's reason is kept for the message; the outer
        // catch only logs.
        try {
            result = DM->GetServerMethods()->CopyCompany(params);
        } catch (const std::exception &e) {   // the server's reason is logged and told to the user below
            reason = ErrorMessageOf(e).trimmed();
            TELException(reason, QStringLiteral("TfCopyCompanyWizard.acSaveExecute("));
        }
        if (result != 0) {
            const QString failed = MessageTextOr(QStringLiteral("err_CompanyCopyError"),
                                                 QStringLiteral("Грешка при създаване на компанията!"));
            // With a reason the message has two lines, the general failure and then, for example,
            // "Компания с код 2 вече съществува".
            MessageDlgEx(reason.isEmpty() ? failed : failed + QStringLiteral("\n") + reason, mtError,
                         MsgButtons({mbOK}), 0);
            // Returns before any table is copied and leaves the wizard open with its entries.
            return;
        }
        // Only now does the code the tables are copied to belong to a company.
        CopyTables();
        if (cdsMaster->Active()) cdsMaster->Close();
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_CopyCompanySuccessfull"),
                                   QStringLiteral("Компанията е създадена успешно.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        // The caller may be absent or may not offer IBaseIntf. When it does, its refresh brings
        // the new company into view.
        if (auto *caller = Caller ? Supports<IBaseIntf>(Caller) : nullptr) caller->Refresh();
        // Set before Close(), so the result is in place when the form closes.
        SetModalResult(mrOk);
        Close();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfCopyCompanyWizard.acSaveExecute("));
    }
}

// This and the two handlers below change ticks in the list only; CopyTables reads them when the
// wizard saves.
void TfCopyCompanyWizard::btnSelectAllClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::All);
}

void TfCopyCompanyWizard::btnDeselectAllClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::None);
}

void TfCopyCompanyWizard::btnInvertClick(TObject *)
{
    companies::CheckItems(clbTables, companies::TCheckAll::Invert);
}
