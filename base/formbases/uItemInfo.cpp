/*
 * Shows the stock figures of one item line and lets the user turn the shortage into a recorded
 * request of a customer. ShowFigures fills the edits and runs the window; from then on the edits
 * are the data store, and a change of the current quantity recomputes the free one from them. A
 * click on the link copies the edits into the prv fields, lets the user correct them in the
 * comment dialog, and DoRequestInterest then sends them to the server as one insert.
 * pblLockRequestItem ties the parts together: once it is set, the link neither lights up nor
 * sends.
 */
#include "base/formbases/uItemInfo.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uRequestInterestComment.h"
#include "base/forms/Base.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

// Made by the document screens directly: not registered.
static const TScreenDeclaration
    ItemInfoDeclaration(typeid(TfItemInfo), R"~(
set self Caption="Информация за артикул" KeyPreview=true
object pItemInfo: TPanel Align=alClient
object lbTopInfo: TLabel in pItemInfo Left=56 Top=10 Width=380 Height=18
object Image1: TImage in pItemInfo Left=12 Top=8 Width=32 Height=32
object PageControl1: TPageControl in pItemInfo Left=8 Top=44 Width=432 Height=282
tab PageControl1 tsItemInfo "Артикул"
object lblItem: TLabel in tsItemInfo Caption="Артикул" Left=10 Top=12 Width=160 Height=18
object dbeItem: TEdit in tsItemInfo Left=180 Top=8 Width=232 Height=24 ReadOnly=true
object lblDescription: TLabel in tsItemInfo Caption="Описание" Left=10 Top=40 Width=160 Height=18
object dbeDescription: TEdit in tsItemInfo Left=180 Top=36 Width=232 Height=24 ReadOnly=true
object lblBGroup: TLabel in tsItemInfo Caption="Обект (Код)" Left=10 Top=68 Width=160 Height=18
object dbeBGroup: TEdit in tsItemInfo Left=180 Top=64 Width=232 Height=24 ReadOnly=true
object lblBlocked: TLabel in tsItemInfo Caption="К-во на поръчка прод." Left=10 Top=96 Width=160 Height=18
object dbeBlocked: TEdit in tsItemInfo Left=180 Top=92 Width=120 Height=24 ReadOnly=true \
    Hint="К-во в поръчки за продажба " ShowHint=true
object lblSale: TLabel in tsItemInfo Caption="К-во в неосч. прод." Left=10 Top=124 Width=160 Height=18
object edtSale: TEdit in tsItemInfo Left=180 Top=120 Width=120 Height=24 ReadOnly=true \
    Hint="Количество в неосчетоводени продажби" ShowHint=true
object lblCurrent: TLabel in tsItemInfo Caption="Избрано количество" Left=10 Top=152 Width=160 Height=18
object dbeCurrent: TEdit in tsItemInfo Left=180 Top=148 Width=120 Height=24 ReadOnly=true
object lblDivide: TLabel in tsItemInfo Caption="Общо количество" Left=10 Top=180 Width=160 Height=18
object dbeDivide: TEdit in tsItemInfo Left=180 Top=176 Width=120 Height=24 ReadOnly=true
object lblStore: TLabel in tsItemInfo Caption="Количество на склад" Left=10 Top=208 Width=160 Height=18
object dbeStore: TEdit in tsItemInfo Left=180 Top=204 Width=120 Height=24 ReadOnly=true
object lblReusable: TLabel in tsItemInfo Caption="Заменими артикули" Left=10 Top=236 Width=160 Height=18
object cbxReuseble: TCheckBox in tsItemInfo Caption="Заменими артикули" Left=180 Top=234 Width=20 Height=20 \
    Enabled=false
object lblRequestInterest: TLabel in pItemInfo Caption="Заяви интерес" Left=12 Top=338 Width=120 Height=18
object btnOk: TButton in pItemInfo Caption="Ok" ModalResult=1 Left=268 Top=334 Width=82 Height=26
object btnHelp: TButton in pItemInfo Caption="Help" Left=358 Top=334 Width=82 Height=26
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnClose FormClose
on self.OnKeyDown FormKeyDown
on btnOk.OnClick btnOkClick
on dbeCurrent.OnChange dbeCurrentChange
on lblRequestInterest.OnClick lblRequestInterestClick
)~",
                        {SCREEN_HANDLER(TfItemInfo, FormCreate), SCREEN_HANDLER(TfItemInfo, FormShow),
                         SCREEN_HANDLER(TfItemInfo, FormClose), SCREEN_HANDLER(TfItemInfo, FormKeyDown),
                         SCREEN_HANDLER(TfItemInfo, btnOkClick), SCREEN_HANDLER(TfItemInfo, dbeCurrentChange),
                         SCREEN_HANDLER(TfItemInfo, lblRequestInterestClick)});

namespace {
// Built once, at the first call, and shared. Writing, reading back and the insert's text all go
// through it, so a session with a decimal comma can neither misread an edit nor put "2,50" into
// the SQL.
const TFormatSettings &pointSettings()
{
    static const TFormatSettings fs = [] {
        TFormatSettings s;
        s.DecimalSeparator = QLatin1Char('.');
        return s;
    }();
    return fs;
}

// The session's text of the key; else the built-in one, else the fallback.
QString textOf(const char *key, const char *fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? QString::fromUtf8(fallback) : builtIn);
}

// The library's Exception carries its text as a QString; what() of other exceptions is taken as
// UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Restores the default cursor when the work is done, however it ends.
struct THourGlassCursor {
    THourGlassCursor() { Screen()->SetCursor(crHourGlass); }
    ~THourGlassCursor() { Screen()->SetCursor(crDefault); }
};
}

TfItemInfo::TfItemInfo(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
}

TfItemInfo::~TfItemInfo() = default;

void TfItemInfo::AfterConstruction()
{
    try {
        // Makes the controls and binds the events. It precedes the inherited call because
        // FormCreate, the OnCreate handler, already works on lblRequestInterest.
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        // Logged with its place and then passed on, since a window without its controls cannot be
        // used by the caller.
        TELException(e.Message(), QStringLiteral("TfItemInfo.AfterConstruction"));
        throw;
    }
    SetWidth(450);
    SetHeight(372);
    PageControl1->SetActivePage(tsItemInfo);
    lblRequestInterest->Font()->SetStyle(fsBold);
    lblRequestInterest->Font()->SetColor(clWindowText);
    TForm::AfterConstruction();
}

// Rounds to two decimals and writes no thousands separator, so that FloatValue can read the text
// back: 1234.5 becomes "1234.50". What is recomputed from the edits therefore works with the
// rounded figures.
void TfItemInfo::SetFloatValue(TEdit *Edit, double Value)
{
    Edit->SetText(FloatToStrF(Value, ffFixed, 15, 2, pointSettings()));
}

void TfItemInfo::ShowFigures(TComponent *Owner, const TFigures &Figures)
{
    // The owner would keep the window until its own end, so both the normal and the failing path
    // free it here; an exception still reaches the caller.
    auto *info = New<TfItemInfo>(Owner);
    try {
        info->dbeItem->SetText(Figures.Item);
        info->dbeDescription->SetText(Figures.Description);
        info->dbeBGroup->SetText(Figures.BGroup);
        SetFloatValue(info->dbeStore, Figures.Store);
        SetFloatValue(info->dbeBlocked, Figures.Blocked);
        SetFloatValue(info->edtSale, Figures.Sale);
        // The current quantity recomputes the free one as it changes: the free quantity given is set after it.
        SetFloatValue(info->dbeCurrent, Figures.Current);
        SetFloatValue(info->dbeDivide, Figures.Free);
        // Either the box itself appears only for an interchangeable item and its tick is left
        // alone, or the box stays in view and the tick tells.
        if (Figures.ReusableShownOnly)
            info->cbxReuseble->SetVisible(Figures.Reusable);
        else
            info->cbxReuseble->SetChecked(Figures.Reusable);
        info->ShowModal();
    } catch (...) {
        info->Free();
        throw;
    }
    info->Free();
}

double TfItemInfo::FloatValue(const TEdit *Edit)
{
    double v = 0;
    // Text such as "inf" or "nan" counts as unreadable too; otherwise it would spread through the
    // subtraction in dbeCurrentChange into the free quantity.
    if (!TryStrToFloat(Edit->Text().trimmed(), v, pointSettings()) || !std::isfinite(v)) return 0;
    return v;
}

// Resets the lock and the customer, so a caller has to preset them after the window is created.
void TfItemInfo::FormCreate(TObject *)
{
    pblLockRequestItem = false;
    pblContrId.clear();
    // The label's handlers are saved before they are replaced. In the other order the saved ones
    // would be the link's own, and an enter on a locked link would call itself without end.
    FSaveWndProc.MouseEnter = lblRequestInterest->OnMouseEnter;
    FSaveWndProc.MouseLeave = lblRequestInterest->OnMouseLeave;
    lblRequestInterest->OnMouseEnter = TNotifyEvent(this, &TfItemInfo::lblRequestInterestMouseEnter);
    lblRequestInterest->OnMouseLeave = TNotifyEvent(this, &TfItemInfo::lblRequestInterestMouseLeave);
}

void TfItemInfo::FormShow(TObject *)
{
    // The title is put together from the edits, so they must be filled before the window is shown.
    SetCaption(dbeItem->Text() + QStringLiteral(" - ") + dbeDescription->Text());
    lbTopInfo->SetCaption(textOf("inf_NoAvailItemQTY", "Недостатъчна наличност на артикули:"));
    // The owner screen knows this window as its active selector from here until FormClose takes it
    // back; an owner without IBaseIntf is passed over.
    if (auto *screen = Supports<IBaseIntf>(Owner())) screen->SetActiveSelector(this);
    TForm *self = this;
    GetMultiLangCaptions(self);
    // lblReusable already carries this text and the box is only 20 wide. Cleared after the
    // captions call, so that no text set there stays.
    cbxReuseble->SetCaption(QString());
}

void TfItemInfo::FormClose(TObject *, TCloseAction &)
{
    if (auto *screen = Supports<IBaseIntf>(Owner())) screen->SetActiveSelector(nullptr);
}

// The form sees keys before the focused edit does because KeyPreview is on; Enter and Esc both
// simply close, as nothing here has to be confirmed.
void TfItemInfo::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_RETURN || Key == VK_ESCAPE) Close();
}

void TfItemInfo::btnOkClick(TObject *)
{
    Close();
}

// Free quantity = store - blocked - current, with 10, 4 and 8 giving -2.00; the unposted sales in
// edtSale take no part. Only the current edit triggers this, so whoever fills the edits by hand
// must set store and blocked before it. An empty text leaves the last result standing.
void TfItemInfo::dbeCurrentChange(TObject *)
{
    if (dbeCurrent->Text().isEmpty()) return;
    SetFloatValue(dbeDivide, FloatValue(dbeStore) - FloatValue(dbeBlocked) - FloatValue(dbeCurrent));
}

void TfItemInfo::lblRequestInterestMouseEnter(TObject *Sender)
{
    lblRequestInterestWND(Sender, lmMouseEnter);
}

void TfItemInfo::lblRequestInterestMouseLeave(TObject *Sender)
{
    lblRequestInterestWND(Sender, lmMouseLeave);
}

void TfItemInfo::lblRequestInterestWND(TObject *Sender, TLabelMessage Message)
{
    // A locked link is not lit, so it does not look clickable when a click would do nothing.
    if (Message == lmMouseEnter && !pblLockRequestItem) {
        lblRequestInterest->Font()->SetColor(LinkColor);
        lblRequestInterest->Font()->SetStyle(fsBold | fsUnderline);
        lblRequestInterest->SetCursor(crHandPoint);
        return;
    }
    // Not tied to the lock: a successful request locks the link while the mouse is still over it,
    // and the lit look has to go when the mouse leaves.
    if (Message == lmMouseLeave) {
        lblRequestInterest->Font()->SetColor(clWindowText);
        lblRequestInterest->Font()->SetStyle(fsBold);
        lblRequestInterest->SetCursor(crDefault);
        return;
    }
    // An enter on a locked link goes to the label's own handler, if it had one.
    const TNotifyEvent &saved = Message == lmMouseEnter ? FSaveWndProc.MouseEnter : FSaveWndProc.MouseLeave;
    if (saved) saved(Sender);
}

// Leaves Value untouched when it returns false. True only says that the field was found in an open
// dataset; the customer read may still be empty.
bool TfItemInfo::ownerContragent(QString &Value) const
{
    if (!Supports<IBaseIntf>(Owner())) return false;
    auto *screen = dynamic_cast<TfBase *>(Owner());
    TClientDataSet *ds = screen && !screen->pblUsedCDS.isEmpty() ? screen->pblUsedCDS.first().CDS : nullptr;
    TField *field = ds && ds->Active() ? ds->FindField(QStringLiteral("Contragent_Id")) : nullptr;
    if (!field) return false;
    Value = field->AsString();
    return true;
}

void TfItemInfo::lblRequestInterestClick(TObject *)
{
    if (pblLockRequestItem) return;
    try {
        QString contragent;
        // The screen's current customer takes precedence here over a preset one, which counts only
        // when the owner supplies no such field.
        if (ownerContragent(contragent)) pblContrId = contragent;
        // Takes the free quantity with its sign, so a shortage arrives as -2; the dialog shows it
        // as 2. StrToFloat raises on unreadable text, which ends in the log below without a
        // request.
        prvQuantity = StrToFloat(dbeDivide->Text().trimmed(), pointSettings());
        prvItem_Id = dbeItem->Text();
        prvItem_Description = dbeDescription->Text();
        // The dialog gets the fields by reference and returns the user's corrections in them, so
        // the checks below must come after it. A cancel ends the click without a message.
        if (!CreateRequestInterestComment(prvInterestComment, prvItem_Id, prvItem_Description, pblContrId, prvQuantity,
                                          this))
            return;
        // Checked after the dialog because the user may have filled in or emptied either value
        // there.
        const bool partyMissing = pblContrId.isEmpty() || prvItem_Id.isEmpty();
        // The quantity is stored as the insert writes it (%f: two decimals); one that is stored as 0 is none.
        const bool noQuantity =
            Format(QStringLiteral("%f"), {Variant(std::fabs(prvQuantity))}, pointSettings()).toDouble() == 0;
        if (!partyMissing && !noQuantity) {
            if (DoRequestInterest())
                MessageDlgEx(textOf("msg_OperSuccess", "Операцията завърши успешно!"), mtInformation,
                             MsgButtons({mbOK}), 0);
            else
                MessageDlgEx(textOf("msg_OperNotCompleted", "Операцията приключи с грешки !"), mtError,
                             MsgButtons({mbOK}), 0);
            return;
        }
        QString text = textOf("msg_OperNotCompleted", "Операцията приключи с грешки !");
        if (partyMissing && noQuantity)
            text += QStringLiteral("\r\n") +
                textOf("msg_NoQuantityAndContrOrItemValues", "Не са въведени количество и контрагент или артикул!");
        else if (partyMissing)
            text +=
                QStringLiteral(" ") + textOf("msg_ContragentOrItemCode", "Не е въведен контрагент или код на артикул!");
        else
            text += QStringLiteral(" ") + textOf("msg_QuantityValue", "Количеството трябва да е различно от нула!");
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfItemInfo.lblRequestInterestClick"));
    }
}

// Works on the prv fields as the last click left them and does not read the edits itself. A
// refusal by the server and an exception both end in false, with the link still open for another
// try.
bool TfItemInfo::DoRequestInterest()
{
    if (pblLockRequestItem) return false;
    try {
        THourGlassCursor hourGlass;
        // The customer chosen in the dialog stands; the screen's one only fills a gap.
        if (pblContrId.isEmpty()) ownerContragent(pblContrId);
        // An empty description goes in as the bare word NULL, any other as a quoted literal with
        // its inner quotes doubled.
        const QString description =
            prvItem_Description.isEmpty() ? QStringLiteral("NULL") : QuotedStr(prvItem_Description);
        // The arguments must keep the order of the placeholders in the built-in text. Texts are
        // quoted here, the quantity is written without its sign and with a point (-2.5 gives
        // 2.50), and the date is a quoted yyyymmdd string.
        const QString sql =
            Format(BuiltInText(QStringLiteral("c_RequestInterestInsertDataFmt")),
                   {Variant(QuotedStr(LocalData.CompanyID)), Variant(QuotedStr(prvItem_Id)), Variant(description),
                    Variant(QuotedStr(pblContrId)), Variant(std::fabs(prvQuantity)), Variant(QuotedStr(LocalData.BGId)),
                    Variant(QuotedStr(LocalData.UserId)),
                    Variant(QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Date()))),
                    Variant(QuotedStr(prvInterestComment))},
                   pointSettings());
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("No connection to the application server"));
        // Zero means success. The lock is set only after it, so a failed insert does not use up
        // the window's one request.
        if (server->ExecuteSQLScript(sql) != 0) return false;
        pblLockRequestItem = true;
        return true;
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfItemInfo.DoRequestInterest"));
        return false;
    }
}
