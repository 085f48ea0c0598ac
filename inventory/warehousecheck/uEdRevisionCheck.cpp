/*
 * Counts goods into a warehouse revision and has the server turn the count into a
 * physical-inventory journal. Codes from the quantity box, the add button and the shelf editor
 * reach BarcodeCallBack, which saves a pending header and then changes the shelf, opens the
 * serial-number dialog or adds a line. Lines and serials are written on the server, and the card
 * then reloads its datasets. The State field decides whether the revision is open;
 * SetControlsReadOnly copies that into pblPosted, which other handlers test. Small dialogs ask for
 * the journal's kind, its posting and the import filter.
 */
#include "inventory/warehousecheck/uEdRevisionCheck.h"
#include "inventory/warehousecheck/uSerialShelfDialogs.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <map>

namespace {
// The constructor of this constant runs during static initialisation, so TRadioButton is
// registered before a dialog script in this file has to create one by name. The GetClass test
// avoids a second registration.
struct TRevisionControlClasses {
    TRevisionControlClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TRadioButton)))) RegisterComponentClass<TRadioButton>();
    }
} const revisionControlClasses;
}   // namespace

CORVAN_SCREEN(TfBrRevisionCheck, R"~(
set self Caption="Ревизии"
)~");

// The unlock action and the two serial buttons start disabled; cdsMasterAfterScroll and
// ButtonsStateChange enable them once there is data to judge by. The script does not tie
// popFunctions to btnFunctions, which is done in AfterConstruction.
CORVAN_DIALOG(
    TfEdRevisionCheck, "the revision card: its list (670) opens it", R"~(
set self Caption="Ревизия" Width=1000 Height=640
object popFunctions: TPopupMenu
object btnFunctions: TButton in pMainHolder Caption="Функции" Align=alRight Width=110
object acLoadItemList: TAction in AcListBase Caption="Импорт на артикули"
object acUnlockRevision: TAction in AcListBase Caption="Повторно отключване" Enabled=false
object acSummary: TAction in AcListBase Caption="Общ преглед"
object acPreviewPhysJurnal: TAction in AcListBase Caption="Преглед на физ. журнал"
object acGenPhysJurnal: TAction in AcListBase Caption="Генериране на физ. журнал"
object acLoadListOfItems: TAction in AcListBase Caption="Зареди артикули за ревизиране"
object miLoadItemList: TMenuItem in popFunctions Action=acLoadItemList
object miUnlockRevision: TMenuItem in popFunctions Action=acUnlockRevision
object miRevSeparator1: TMenuItem in popFunctions Caption="-"
object miSummary: TMenuItem in popFunctions Action=acSummary
object miPreviewPhysJurnal: TMenuItem in popFunctions Action=acPreviewPhysJurnal
object miRevSeparator2: TMenuItem in popFunctions Caption="-"
object miGenPhysJurnal: TMenuItem in popFunctions Action=acGenPhysJurnal
object pEntry: TPanel in tsMainData Align=alBottom Height=40
object lblArticleId: TLabel in pEntry Caption="Код на артикул" Left=8 Top=12 Width=110 Height=18
object edArticleId: TEdit in pEntry Left=122 Top=8 Width=180 Height=24
object btnArticle: TButton in pEntry Caption="..." Left=304 Top=8 Width=26 Height=24
object lblQty: TLabel in pEntry Caption="Количество" Left=344 Top=12 Width=84 Height=18
object edtQty: TEdit in pEntry Left=432 Top=8 Width=90 Height=24 Text="1"
object btnAddLine: TButton in pEntry Caption="Добави" Left=530 Top=8 Width=100 Height=24
object pSubDetails: TPanel in pDetailPanel Align=alRight Width=320
object pSerialButtons: TPanel in pSubDetails Align=alTop Height=34
object btnAddSerial: TButton in pSerialButtons Caption="Добави" Left=6 Top=4 Width=100 Height=26 Enabled=false
object btnDeleteSerial: TButton in pSerialButtons Caption="Премахни" Left=112 Top=4 Width=100 Height=26 \
    Enabled=false
object cdsSerials: TIncClientDataSet
object dsSerials: TDataSource DataSet=cdsSerials
object dbgSubDetails: TwwDBGrid in pSubDetails Align=alClient DataSource=dsSerials ReadOnly=true
on edArticleId.OnKeyPress edArticleIdKeyPress
on edtQty.OnKeyPress edtQtyKeyPress
on btnAddLine.OnClick btnAddLineClick
on btnArticle.OnClick btnArticleClick
on btnFunctions.OnClick btnFunctionsClick
on btnAddSerial.OnClick btnAddSerialClick
on btnDeleteSerial.OnClick btnDeleteSerialClick
on acLoadItemList.OnExecute acLoadItemListExecute
on acUnlockRevision.OnExecute acUnlockRevisionExecute
on acSummary.OnExecute acSummaryExecute
on acPreviewPhysJurnal.OnExecute acPreviewPhysJurnalExecute
on acGenPhysJurnal.OnExecute acGenPhysJurnalExecute
dataset cdsMaster
tab pcMaster tsMainData "Ревизия"
section "Ревизия"
field DocumentNo "Документ №" edit
field DocumentDate "Към дата" date
field Comment "Коментар" edit Width=320
field N_Shelf_Code "Рафт" selector
)~",
    {SCREEN_HANDLER(TfEdRevisionCheck, edArticleIdKeyPress), SCREEN_HANDLER(TfEdRevisionCheck, edtQtyKeyPress),
     SCREEN_HANDLER(TfEdRevisionCheck, btnAddLineClick), SCREEN_HANDLER(TfEdRevisionCheck, btnArticleClick),
     SCREEN_HANDLER(TfEdRevisionCheck, btnFunctionsClick), SCREEN_HANDLER(TfEdRevisionCheck, btnAddSerialClick),
     SCREEN_HANDLER(TfEdRevisionCheck, btnDeleteSerialClick), SCREEN_HANDLER(TfEdRevisionCheck, acLoadItemListExecute),
     SCREEN_HANDLER(TfEdRevisionCheck, acUnlockRevisionExecute), SCREEN_HANDLER(TfEdRevisionCheck, acSummaryExecute),
     SCREEN_HANDLER(TfEdRevisionCheck, acPreviewPhysJurnalExecute),
     SCREEN_HANDLER(TfEdRevisionCheck, acGenPhysJurnalExecute)});

// The Tag of a radio button is the kind that Chosen() returns and that goes to the server: 2 for
// the revised items, 1 for positive corrections, 0 for the normal kind. Changing a Tag changes the
// journal that is generated.
CORVAN_DIALOG(TfRevisionType, "the kind of a revision's physical-inventory journal: the revision card opens it", R"~(
set self Caption="Генериране на физ. журнал" KeyPreview=true
set tsBaseSheet Caption="Тип на ревизията"
object rbTypeItem2: TRadioButton in tsBaseSheet Left=16 Top=16 Width=300 Height=22 Tag=2 \
    Caption="Само на ревизираните артикули"
object rbTypeItem1: TRadioButton in tsBaseSheet Left=16 Top=44 Width=300 Height=22 Tag=1 \
    Caption="Само положителна корекция"
object rbTypeItem0: TRadioButton in tsBaseSheet Left=16 Top=72 Width=300 Height=22 Tag=0 Caption="Нормална"
object lblInfo: TLabel in tsBaseSheet Left=16 Top=108 Width=640 Height=36
set btnHelp Visible=false
on rbTypeItem2.OnClick rbTypeItem01Click
on rbTypeItem1.OnClick rbTypeItem01Click
on rbTypeItem0.OnClick rbTypeItem01Click
on self.OnCreate FormCreate
on self.OnKeyPress FormKeyPress
)~",
              {SCREEN_HANDLER(TfRevisionType, rbTypeItem01Click), SCREEN_HANDLER(TfRevisionType, FormCreate),
               SCREEN_HANDLER(TfRevisionType, FormKeyPress)});

// Here too the Tag is the answer: 0 generates without posting, 1 generates and posts.
// PostRevisionCheck receives it as its last argument.
CORVAN_DIALOG(TfPostJurnals, "generating a revision's journal with or without posting: the revision card opens it",
              R"~(
set self Caption="Генериране на физ. журнал" KeyPreview=true
set tsBaseSheet Caption="Осчетоводяване"
object rbTypeItem0: TRadioButton in tsBaseSheet Left=16 Top=16 Width=200 Height=22 Tag=0 Caption="Без осчетоводяване"
object rbTypeItem1: TRadioButton in tsBaseSheet Left=16 Top=44 Width=200 Height=22 Tag=1 Caption="Осчетоводяване"
object lblInfo: TLabel in tsBaseSheet Left=16 Top=80 Width=600 Height=20
set btnHelp Visible=false
on rbTypeItem0.OnClick rbTypeItem01Click
on rbTypeItem1.OnClick rbTypeItem01Click
on self.OnCreate FormCreate
on self.OnKeyPress FormKeyPress
)~",
              {SCREEN_HANDLER(TfPostJurnals, rbTypeItem01Click), SCREEN_HANDLER(TfPostJurnals, FormCreate),
               SCREEN_HANDLER(TfPostJurnals, FormKeyPress)});

// The group and class boxes are read-only, so their choosers are the way to fill them, while shelf
// codes can also be typed by hand.
CORVAN_DIALOG(TfProductFilter, "the filter of a revision's item list import: the revision card opens it", R"~(
set self Caption="Импорт на артикули" KeyPreview=true
set tsBaseSheet Caption="Филтър"
object lblProductGroup: TLabel in tsBaseSheet Caption="Продуктови групи" Left=16 Top=20 Width=140 Height=18
object edtProductGroup: TEdit in tsBaseSheet Left=160 Top=16 Width=320 Height=24 ReadOnly=true
object btnProductGroup: TButton in tsBaseSheet Caption="..." Left=484 Top=16 Width=26 Height=24
object lblProductClass: TLabel in tsBaseSheet Caption="Продуктови класове" Left=16 Top=52 Width=140 Height=18
object edtProductClass: TEdit in tsBaseSheet Left=160 Top=48 Width=320 Height=24 ReadOnly=true
object btnProductClass: TButton in tsBaseSheet Caption="..." Left=484 Top=48 Width=26 Height=24
object lblShelfCode: TLabel in tsBaseSheet Caption="Рафтове" Left=16 Top=84 Width=140 Height=18
object edtShelfCode: TEdit in tsBaseSheet Left=160 Top=80 Width=320 Height=24
object btnShelfs: TButton in tsBaseSheet Caption="..." Left=484 Top=80 Width=26 Height=24
object edtShelfId: TEdit in tsBaseSheet Left=520 Top=80 Width=20 Height=24 Visible=false
set btnHelp Visible=false
on btnProductGroup.OnClick btnProductGroupClick
on btnProductClass.OnClick btnProductClassClick
on btnShelfs.OnClick btnShelfsClick
on self.OnKeyPress FormKeyPress
)~",
              {SCREEN_HANDLER(TfProductFilter, btnProductGroupClick),
               SCREEN_HANDLER(TfProductFilter, btnProductClassClick), SCREEN_HANDLER(TfProductFilter, btnShelfsClick),
               SCREEN_HANDLER(TfProductFilter, FormKeyPress)});

namespace {

// The fallback serves twice: it is returned directly when DM does not exist, and otherwise handed
// to the lookup as its default text.
QString msg(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// An explicit Yes is the one answer that counts; any other way of closing the box means no.
bool askYes(const QString &text)
{
    return MessageDlgEx(text, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

// Exception carries its message as a QString, so it is taken from there. For other exceptions
// what() is read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

bool editing(TDataSet *ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// A closed dataset, an unknown field, a null and a blank text all come back as an empty string.
// Callers cannot tell these cases apart.
QString value(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Treats a single value as an array of one, and counts i from 0 whatever the array's lower bound.
// With bounds 1 to 3, i = 2 reads row[3] and i = 3 gives Null instead of running past the end.
Variant element(const Variant &row, int i)
{
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

// Null or empty counts as 0 and a single value as 1; an array is measured by its bounds, so 0 to 4
// gives 5.
int elements(const Variant &rows)
{
    if (VarIsNullOrEmpty(rows)) return 0;
    if (!VarIsArray(rows)) return 1;
    return rows.HighBound() - rows.LowBound() + 1;
}

// Unwraps at most two levels, rows and then columns. Both [[7, x], [8, y]] and a bare 7 give "7",
// so callers need not know which shape the server returned.
QString firstText(const Variant &rows)
{
    const Variant first = element(rows, 0);
    return VarToStr(VarIsArray(first) ? element(first, 0) : first).trimmed();
}

// Uses a decimal point whatever the locale and adds no padding: 3 becomes "3" and 2.5 becomes
// "2.5". From 1e15 upwards the text switches to exponent form.
QString quantityText(double q)
{
    return QString::number(q, 'g', 15);
}

// The procedure a message key names (the key itself without a text); only a plain name goes into the statement.
QString procedure(const char *key)
{
    const QString name = msg(key, QString::fromLatin1(key)).trimmed();
    // One prefix before a dot is accepted, so dbo.usp_AddRevisionLines passes. A space, a quote, a
    // semicolon or a second dot makes the method throw before any statement is built.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(name));
    return name;
}

// "exec <procedure> 'a'<sep>'b'...": its first row, Null when the server refused (the reason in Why).
Variant exec(const char *key, const QStringList &args, const QString &separator, const QString &fields, QString *Why)
{
    // Every argument becomes a quoted literal, numbers included, so quantities reach the procedure
    // as text. The arguments are positional and must keep the order the procedure expects.
    QStringList quoted;
    for (const QString &a : args) quoted << QuotedStr(a);
    Variant row;
    TrdmCorvanClient *server = DM->GetServerMethods();
    // A negative result is the refusal. Any other result returns the row even when it is empty, so
    // callers still have to test what came back.
    if (server->RequestValue(-1, QStringLiteral("exec ") + procedure(key) + QLatin1Char(' ') + quoted.join(separator),
                             fields, Variant::Null(), row, false) < 0) {
        if (Why) *Why = server->ReasonOf(QStringLiteral("RequestValue"));
        return Variant::Null();
    }
    return row;
}

// A refusal of the server named, with the generic text when it gave none.
void refused(const QString &why, const QString &head = QString())
{
    QString text = why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why;
    if (!head.isEmpty()) text = head + QLatin1Char('\n') + text;
    errorBox(text);
}

// Stores a serial number of a line; the refusal's reason, empty when stored.
QString addSerial(const QString &Revision, const QString &Line, const QString &Item, const QString &Serial)
{
    TrdmCorvanClient *server = DM->GetServerMethods();
    TVariantArray args = {Variant(LocalData.CompanyID), Variant(Revision), Variant(Line), Variant(Item),
                          Variant(Serial)};
    if (server->ExecuteStoredProcedure(procedure("usp_AddRevisionSerials"), Variant(args)) >= 0) return QString();
    const QString why = server->ReasonOf(QStringLiteral("ExecuteStoredProcedure"));
    // A refusal without a reason gets the generic text, because callers take an empty string to
    // mean that the serial was stored.
    return why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why;
}

}   // namespace

// --- the list

TfBrRevisionCheck::~TfBrRevisionCheck() = default;

namespace {
// A null State or 0 means open, any other number means closed. With no active dataset or no State
// field the answer is false, so the card stays read-only until its data is there.
bool revisionOpen(TDataSet *master)
{
    TField *state = master && master->Active() ? master->FindField(QStringLiteral("State")) : nullptr;
    return state && (state->IsNull() || state->AsInteger() == 0);
}
bool revisionModification(TDataSet *master, bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // A question about inserting alone is answered yes whatever the state of the current revision,
    // since a new revision does not alter it. Combined with edit or delete, the state decides.
    if (CheckInsert && !CheckEdit && !CheckDelete) return true;
    return revisionOpen(master);
}
}   // namespace

bool TfBrRevisionCheck::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    return revisionModification(cdsMaster, CheckEdit, CheckDelete, CheckInsert);
}

// --- the card

TfEdRevisionCheck::~TfEdRevisionCheck() = default;

void TfEdRevisionCheck::AfterConstruction()
{
    TfBaseEditMasterDetail::AfterConstruction();
    // The timer starts out stopped; cdsDetailAfterScroll sets it going, and a tick after 200 ms
    // filters the serial numbers for the line under the cursor.
    tmrRowChange = new TTimer(this);
    tmrRowChange->SetEnabled(false);
    tmrRowChange->SetInterval(200);
    tmrRowChange->OnTimer = TNotifyEvent(this, &TfEdRevisionCheck::tmrRowChangeTimer);
    btnFunctions->SetPopupMenu(popFunctions);
}

// The script declares the shelf as a field, not as a named control, so its editor is found through
// the field line. The result is null when there is no such line or editor, and callers check for
// that.
TWinControl *TfEdRevisionCheck::dbeShelfCode() const
{
    const TFieldLine *line = FieldLine(QStringLiteral("N_Shelf_Code"));
    return line ? dynamic_cast<TWinControl *>(line->Editor) : nullptr;
}

bool TfEdRevisionCheck::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    return revisionModification(cdsMaster, CheckEdit, CheckDelete, CheckInsert);
}

void TfEdRevisionCheck::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    try {
        Variant v;
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Businessgroup"), QStringLiteral("UseShelfs"),
            FilterRows()
                .Where(QStringLiteral("N_Businessgroup.Id"), QStringLiteral("="), Variant(LocalData.BGId))
                .And(QStringLiteral("N_Businessgroup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            v, false);
        // Just the text "1" switches shelves on. If the request throws, the error is logged,
        // pblUseShelfs keeps its earlier value and the card still opens.
        pblUseShelfs = firstText(v) == QStringLiteral("1");
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.FormShow"));
    }
    // This has to come before ButtonsStateChange, which reads the pblPosted value set here.
    SetControlsReadOnly();
    ButtonsStateChange();
    if (edArticleId->CanFocus()) edArticleId->SetFocus();
}

void TfEdRevisionCheck::FormActivate(TObject *Sender)
{
    TfBaseEditMasterDetail::FormActivate(Sender);
    if (edArticleId->CanFocus()) edArticleId->SetFocus();
}

void TfEdRevisionCheck::FormKeyPress(TObject *Sender, QChar &Key)
{
    // "#" announces a shelf code, unless it is configured as the barcode start symbol; then the
    // base handler receives it like any other key.
    if (Key == QLatin1Char('#') && (!DM || Key != DM->gl_BarcodeStartSymbol)) {
        TWinControl *shelf = dbeShelfCode();
        // Typed into the shelf's own editor it stays a character of the code.
        if (shelf && shelf->Focused()) return;
        if (pblUseShelfs && shelf && shelf->CanFocus()) {
            shelf->SetFocus();
            // The code scanned after the "#" takes the place of the shelf shown.
            if (auto *edit = dynamic_cast<TCustomEdit *>(shelf)) edit->SelectAll();
        }
        // The key is swallowed even when shelves are not in use or the editor cannot take the
        // focus, so the "#" does not end up in the article or quantity box.
        Key = QChar();
        return;
    }
    TfBaseEditMasterDetail::FormKeyPress(Sender, Key);
}

void TfEdRevisionCheck::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    TWinControl *shelf = dbeShelfCode();
    auto *edit = dynamic_cast<TCustomEdit *>(shelf);
    // Enter is taken over only for a changed, non-empty shelf code in an open revision that uses
    // shelves. In all other cases the base class handles the key.
    if (Key == VK_RETURN && edit && shelf->Focused() && pblUseShelfs && !pblPosted && cdsMaster->Active()) {
        const QString typed = edit->Text().trimmed();
        const QString shown = value(cdsMaster, "N_Shelf_Code");
        if (!typed.isEmpty() && typed != shown) {
            Key = 0;
            // The typed text is not handed to the field (its chooser would open for a code of no shelf while the
            // scanner's keys still come): the scan's rule looks the code up exactly.
            edit->SetText(shown);
            // The "#" is added when missing because it selects the shelf branch of
            // BarcodeCallBack. A typed A12 is sent as #A12, and that branch looks up #A12 first
            // and then A12.
            const QString scan = typed.startsWith(QLatin1Char('#')) ? typed : QLatin1Char('#') + typed;
            BarcodeCallBack(scan, 1, 1);
            // BarcodeCallBack returns nothing, so success is read back from the field, which may
            // hold the code with or without its "#". On success the focus moves on to the article;
            // otherwise the text is selected and the next scan overwrites it.
            if (const QString now = value(cdsMaster, "N_Shelf_Code"); now == scan || now == scan.mid(1)) {
                if (edArticleId->CanFocus()) edArticleId->SetFocus();
            } else {
                edit->SelectAll();
            }
            return;
        }
    }
    TfBaseEditMasterDetail::FormKeyDown(Sender, Key, Shift);
}

void TfEdRevisionCheck::SetControlsReadOnly()
{
    // The edit question is put to CheckDataModification, so the controls and the data rules follow
    // the same State test. pblPosted is refreshed here, which is why a change of State, a cancel
    // and a scroll of the master all call this method.
    const bool editable = CheckDataModification(true, false, false);
    pblPosted = !editable;
    pblEnabled = editable;
    // A gl_Color of 0 counts as not set, and the menu bar colour is used instead.
    const int disabled = DM && DM->gl_Color != 0 ? DM->gl_Color : int(clMenuBar);
    for (TEdit *e : {edArticleId.get(), edtQty.get()}) {
        e->SetReadOnly(!editable);
        e->SetColor(editable ? TColor(clWindow) : TColor(disabled));
    }
    acLoadItemList->SetEnabled(editable);
    acGenPhysJurnal->SetEnabled(editable);
    btnArticle->SetEnabled(editable);
}

void TfEdRevisionCheck::StateOnChange(TField *)
{
    SetControlsReadOnly();
}

// Runs for whichever dataset is passed in and hooks the change events of its own fields: State on
// the master, Quantity on the detail. A field that is absent is passed over.
void TfEdRevisionCheck::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMasterDetail::AttachDynamicEvents(DS);
    try {
        if (DS == cdsMaster.get()) {
            if (TField *f = cdsMaster->FindField(QStringLiteral("State")))
                f->OnChange = TFieldNotifyEvent(this, &TfEdRevisionCheck::StateOnChange);
        } else if (DS == cdsDetail.get()) {
            if (TField *f = cdsDetail->FindField(QStringLiteral("Quantity")))
                f->OnChange = TFieldNotifyEvent(this, &TfEdRevisionCheck::QuantityOnChange);
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.AttachDynamicEvents"));
    }
}

// The quantity is checked first, so with both boxes empty only the missing quantity is reported.
// The focus goes to the box that needs input; whether the text is a number is left to
// typedQuantity.
bool TfEdRevisionCheck::CheckFields()
{
    if (edtQty->Text().trimmed().isEmpty()) {
        errorBox(msg("err_QtyNullNotPermited", QStringLiteral("Не е въведено количество!")));
        if (edtQty->CanFocus()) edtQty->SetFocus();
        return false;
    }
    if (edArticleId->Text().trimmed().isEmpty()) {
        errorBox(msg("err_EmptyItemNotPermited", QStringLiteral("Не е въведен артикул!")));
        if (edArticleId->CanFocus()) edArticleId->SetFocus();
        return false;
    }
    return true;
}

bool TfEdRevisionCheck::typedQuantity(double &Quantity) const
{
    bool ok = false;
    Quantity = edtQty->Text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && std::isfinite(Quantity);
}

// Leaves the card ready for the next code, with the focus on the article and the quantity back at
// 1. It also runs after an unknown code, so a mistyped quantity is not carried over to the next
// scan.
void TfEdRevisionCheck::ResetEdits()
{
    acRefreshExecute(acRefresh);
    edArticleId->SetText(QString());
    if (edArticleId->CanFocus()) edArticleId->SetFocus();
    edtQty->SetText(QStringLiteral("1"));
}

void TfEdRevisionCheck::edArticleIdKeyPress(TObject *, QChar &Key)
{
    if (Key != QChar(13)) return;
    Key = QChar();
    double q = 0;
    // Enter in this box opens the item chooser filtered by the typed code and does not count
    // anything; Enter in the quantity box does the counting.
    if (!pblPosted && CheckFields() && typedQuantity(q)) btnArticleClick(btnArticle);
}

void TfEdRevisionCheck::edtQtyKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(13)) {
        Key = QChar();
        double q = 0;
        if (!pblPosted && CheckFields() && typedQuantity(q)) BarcodeCallBack(edArticleId->Text().trimmed(), q, 1);
        return;
    }
    // Lets digits, comma, point, minus and backspace (8) through, so negative counts can be typed.
    // Positions are not checked here: "1-2" can be entered, and typedQuantity then rejects it.
    if (!Key.isDigit() && Key != QLatin1Char(',') && Key != QLatin1Char('-') && Key != QLatin1Char('.') &&
        Key != QChar(8))
        Key = QChar();
}

void TfEdRevisionCheck::btnAddLineClick(TObject *)
{
    if (edArticleId->Text().trimmed().isEmpty()) return;
    double q = 0;
    if (typedQuantity(q))
        BarcodeCallBack(edArticleId->Text().trimmed(), q, 1);
    else if (edArticleId->CanFocus())
        edArticleId->SetFocus();
}

void TfEdRevisionCheck::btnArticleClick(TObject *)
{
    try {
        const QString typed = edArticleId->Text().trimmed();
        Variant filter = Variant::Null();
        // The typed text may stand anywhere in the id: 12 becomes LIKE %12%. An empty box opens
        // the chooser without a filter.
        if (!typed.isEmpty())
            filter = FilterRows()
                         .Where(QStringLiteral("N_Item.Id"), QStringLiteral("LIKE"),
                                Variant(QStringLiteral("%") + typed + QStringLiteral("%")))
                         .Rows();
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        GetControlSelector(890, QStringLiteral("Id"), filter, Variant::Null(), false, {edArticleId.get()}, inSelector,
                           selected, true, options, {}, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.btnArticleClick"));
    }
}

void TfEdRevisionCheck::btnFunctionsClick(TObject *Sender)
{
    // Recomputes the actions' enabled state before the menu opens, so the unlock item matches the
    // current record.
    cdsMasterAfterScroll(cdsMaster);
    PopUpButtonClick(Sender);
}

void TfEdRevisionCheck::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    if (pblPosted) return;
    // Lines need the id of a stored header. When there is none, a new record is appended, and the
    // editing branch below saves it before anything is counted.
    if (!cdsMaster->Active() || cdsMaster->IsEmpty() || value(cdsMaster, "Id").isEmpty()) {
        if (!editing(cdsMaster)) cdsMaster->Append();
    }
    if (editing(cdsMaster)) {
        acSaveExecute(acSave);
        // A save the server refused leaves the header as typed: nothing is counted into it.
        if (editing(cdsMaster)) return;
    }
    // Exact codes while the scan runs; cleared when it ends, or the shelf chooser the scan sends the user to would
    // look for the empty code itself and list nothing.
    pblSelectorWithoutLike = true;
    // The destructor lowers the flag, so each return below and any exception is covered without a
    // reset of its own.
    struct TExactDuringScan {
        bool &flag;
        ~TExactDuringScan() { flag = false; }
    } exactDuringScan{pblSelectorWithoutLike};
    TrdmCorvanClient *server = DM->GetServerMethods();
    QString code = Barcode.trimmed();

    if (code.startsWith(QLatin1Char('#')) && pblUseShelfs) {
        // The revision's shelf changes: the code names it, with or without its "#".
        Variant found;
        QString shelfCode = code;
        // For #A12 the shelf #A12 is tried before A12, both within the revision's business group.
        // shelfCode keeps the spelling that matched, so the header shows a code that exists.
        for (const QString &c : {code, code.mid(1)}) {
            found = Variant::Null();
            if (server->RequestValue(0, QStringLiteral("N_Shelf"), QStringLiteral("Id"),
                                     FilterRows()
                                         .Where(QStringLiteral("N_Shelf.Code"), QStringLiteral("="), Variant(c))
                                         .And(QStringLiteral("N_Shelf.BusinessGroup_Id"), QStringLiteral("="),
                                              Variant(value(cdsMaster, "BusinessGroup_Id"))),
                                     found, false) > 0 &&
                !firstText(found).isEmpty()) {
                shelfCode = c;
                break;
            }
            found = Variant::Null();
        }
        if (firstText(found).isEmpty()) {
            errorBox(msg("err_ShelfNotFound", QStringLiteral("Рафт \"%1\" не е намерен.")).arg(code.mid(1)));
            return;
        }
        // The shelf is set in the header as a pending edit and not saved here. The next code
        // counted finds the header in edit state and saves it at the top of this method.
        if (!editing(cdsMaster)) acEditRecordExecute(acEditRecord);
        cdsMaster->FieldByName(QStringLiteral("Shelf_Id"))->SetAsString(firstText(found));
        cdsMaster->FieldByName(QStringLiteral("N_Shelf_Code"))->SetAsString(shelfCode);
        return;
    }

    Variant item;
    if (server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("Id"),
                             FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(code)), item,
                             true) <= 0 ||
        elements(item) == 0 || firstText(item).isEmpty()) {
        item = Variant::Null();
        // No item has this id, so the code is tried as a cross-reference of the given CodeType;
        // the calls made in this class pass 1. If that fails too, the user is told and the entry
        // boxes are reset.
        server->RequestValue(
            0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"),
            FilterRows()
                .Where(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), QStringLiteral("="), Variant(CodeType))
                .And(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), QStringLiteral("="), Variant(code)),
            item, true);
        if (elements(item) == 0 || firstText(item).isEmpty()) {
            errorBox(msg("err_ItemCodeNotFound", QStringLiteral("Артикул с код %s не е намерен!"))
                         .replace(QLatin1String("%s"), code));
            ResetEdits();
            return;
        }
    }
    // From here on the item's own id is used, whether the code matched directly or through a
    // cross-reference. Otherwise the line would be stored under the scanned code.
    code = firstText(item);

    Variant tracking;
    server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("ItemTracking"),
                         FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(code)), tracking,
                         false);
    if (firstText(tracking).toInt() == 1) {
        double typed = 0;
        // Items tracked by serial number are not counted directly. A readable number in the
        // quantity box takes precedence over the Quantity argument, and S = 0 asks the dialog
        // method for new lines.
        CallAddSerialsDlg(code, typedQuantity(typed) ? typed : Quantity, value(cdsDetail, "Id"), 0, true);
        return;
    }
    // The line can be written at once when shelves are not in use or the revision already has one.
    // The quantity goes out as text from quantityText, and a returned row is the sign that the
    // line was added.
    if (!pblUseShelfs || !value(cdsMaster, "Shelf_Id").isEmpty()) {
        QString why;
        const Variant row = exec("usp_AddRevisionLines",
                                 {LocalData.CompanyID, value(cdsMaster, "Id"), code, quantityText(Quantity),
                                  LocalData.UserId, value(cdsMaster, "Shelf_Id")},
                                 QStringLiteral(", "), QString(), &why);
        if (elements(row) > 0)
            ResetEdits();
        else
            // The entries stay as typed; the reason is named.
            refused(why);
        return;
    }
    // Shelves in use and no shelf on the revision: the shelf is chosen first.
    edArticleId->SetText(code);
    // The resolved code and the quantity stay in the boxes, so the user can finish the count after
    // choosing a shelf without scanning again.
    edtQty->SetText(quantityText(Quantity));
    if (TWinControl *shelf = dbeShelfCode(); shelf && shelf->CanFocus()) shelf->SetFocus();
}

// A nonzero S adds serials to the existing line LineId and suggests that line's shelf. With S = 0
// new lines are created, LineId is not used and the header's shelf is suggested. T is passed on as
// the dialog's request for serials, and with S = 0 it also makes an empty result end the method
// without writing.
void TfEdRevisionCheck::CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId, int S, bool T)
{
    TfAddRevisionSerials *dialog = New<TfAddRevisionSerials>(this);
    // The guard frees the dialog on every way out, including the early returns and exceptions. The
    // rows are copied out of it beforehand.
    struct TFree {
        TfAddRevisionSerials *d;
        ~TFree() { FreeComponentNow(d); }
    } guard{dialog};
    dialog->edtArtCode->SetText(ItemId);
    dialog->edtQuantity->SetText(QString::number(Quantity, 'f', 0));
    dialog->pblDefaultShelf = S != 0 ? QStringList{value(cdsDetail, "Shelf_Id"), value(cdsDetail, "N_Shelf_Code")}
                                     : QStringList{value(cdsMaster, "Shelf_Id"), value(cdsMaster, "N_Shelf_Code")};
    // Without a shelf id the list is emptied, so the dialog sees no default at all instead of a
    // pair of blank texts.
    if (dialog->pblDefaultShelf.first().isEmpty()) dialog->pblDefaultShelf.clear();
    dialog->pblRequestShelf = pblUseShelfs;
    dialog->pblRequestSerial = T;
    dialog->pblNewRow = S == 0;
    dialog->pblPositive = true;
    if (dialog->ShowModal() != mrOk) return;
    const QList<TSerialShelfRow> rows = dialog->Rows();
    const QString revision = value(cdsMaster, "Id");
    QStringList refusals;
    if (S != 0) {
        // The line already exists, so a row without a serial has nothing to add. One refused
        // serial does not stop the others; the reasons are collected and shown together at the
        // end.
        for (const TSerialShelfRow &r : rows) {
            if (r.Serial.isEmpty()) continue;
            const QString why = addSerial(revision, LineId, ItemId, r.Serial);
            if (!why.isEmpty()) refusals << r.Serial + QStringLiteral(": ") + why;
        }
    } else {
        if (T && rows.isEmpty()) {
            // The dialog was confirmed without rows, so pending changes in the detail lines are
            // dropped and nothing is sent.
            if (cdsDetail->Active() && cdsDetail->ChangeCount() > 0) cdsDetail->CancelUpdates();
            return;
        }
        // One line a shelf, its quantity the units of its rows, in the order of the shelves' ids.
        std::map<QString, QList<TSerialShelfRow>> byShelf;
        // Grouping gives one server call per shelf. Rows with serials A and B on shelf 5 and a
        // plain row of 3 on shelf 7 become two lines, with quantities 2 and 3.
        for (const TSerialShelfRow &r : rows) byShelf[r.ShelfId].append(r);
        for (const auto &[shelf, shelfRows] : byShelf) {
            QStringList serials;
            double units = 0;
            for (const TSerialShelfRow &r : shelfRows) {
                if (!r.Serial.isEmpty()) serials << r.Serial;
                // A serial number stands for exactly one unit whatever its row's quantity says;
                // only a row without a serial contributes its own quantity.
                units += r.Serial.isEmpty() ? r.Quantity : 1;
            }
            QString why;
            const Variant row =
                exec("usp_AddRevisionLines",
                     {LocalData.CompanyID, revision, ItemId, quantityText(units), LocalData.UserId, shelf},
                     QStringLiteral(", "), QString(), &why);
            // The remaining shelves are skipped after a refusal, but lines already written for
            // earlier shelves stay. The code after the loop still reports refused serials and
            // reloads the card.
            if (elements(row) == 0) {
                refused(why,
                        msg("str_RevisionCheck_Error_Adding_Lines",
                            QStringLiteral("Грешка при добавяне на редове в ревизията!")));
                break;
            }
            // The first value the procedure returns is used as the new line's id, and the serials
            // are attached to it. The line must therefore exist before its serials are sent.
            const QString line = firstText(row);
            for (const QString &serial : serials) {
                const QString refusal = addSerial(revision, line, ItemId, serial);
                if (!refusal.isEmpty()) refusals << serial + QStringLiteral(": ") + refusal;
            }
        }
    }
    if (!refusals.isEmpty())
        errorBox(msg("err_SerialRowsRefused", QStringLiteral("Не са записани:")) + QLatin1Char('\n') +
                 refusals.join(QLatin1Char('\n')));
    // Reloaded after partial failures as well, so the grid shows what the server holds and not
    // what was typed.
    acGetDetailsExecute(acGetDetails);
    ButtonsStateChange();
    ResetEdits();
}

void TfEdRevisionCheck::QuantityOnChange(TField *Sender)
{
    // Saving and reloading below can change the quantity field again. The flag keeps such a change
    // from saving a second time and opening a dialog inside the first one.
    if (!Sender || m_inQuantityChange) return;
    m_inQuantityChange = true;
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{m_inQuantityChange};
    try {
        const long units = std::lround(Sender->AsFloat());
        const int serials = serialsOfLine();
        // Line, item and tracking are read before the save, because the save could move the cursor
        // or reload the rows.
        const QString line = value(cdsDetail, "Id"), item = value(cdsDetail, "Item_Id");
        const bool tracked = value(cdsDetail, "ItemTracking") == QStringLiteral("1");
        acSaveExecute(acSave);
        // A tracked line raised to 5 with 3 serials stored asks for the 2 that are missing.
        // Lowering the quantity removes no serials.
        if (tracked && units > serials) CallAddSerialsDlg(item, double(units - serials), line, 1, true);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.QuantityOnChange"));
    }
}

int TfEdRevisionCheck::serialsOfLine()
{
    if (!cdsSerials->Active() || !cdsDetail->Active() || cdsDetail->IsEmpty()) return 0;
    const QString line = value(cdsDetail, "Id");
    int n = 0;
    // The filter may still belong to the previously selected line until the timer fires, so it is
    // switched off for the count and then restored. The cursor of cdsSerials is moved by this and
    // is not put back.
    const bool filtered = cdsSerials->Filtered();
    const QString filter = cdsSerials->Filter();
    cdsSerials->SetFiltered(false);
    for (cdsSerials->First(); !cdsSerials->Eof(); cdsSerials->Next())
        if (value(cdsSerials, "Detail_Id").compare(line, Qt::CaseInsensitive) == 0) ++n;
    cdsSerials->SetFilter(filter);
    cdsSerials->SetFiltered(filtered);
    return n;
}

void TfEdRevisionCheck::acGetDetailsExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acGetDetailsExecute(Sender);
    // After a reload the serials are filtered at once, without waiting for the timer.
    tmrRowChangeTimer(nullptr);
}

void TfEdRevisionCheck::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterScroll(DataSet);
    // The serial numbers follow the line once the cursor has rested on it for the timer's period.
    tmrRowChange->SetEnabled(false);
    // Switching the timer off and on starts its period again, so quick scrolling keeps postponing
    // the tick and the filter is set once at the end.
    tmrRowChange->SetEnabled(true);
    ButtonsStateChange();
}

void TfEdRevisionCheck::tmrRowChangeTimer(TObject *Sender)
{
    // One tick per rest of the cursor; the card's own steps call it at once.
    tmrRowChange->SetEnabled(false);
    const QString line = value(cdsDetail, "Id");
    if (cdsSerials->Active()) {
        try {
            cdsSerials->SetFilter(QStringLiteral("Detail_Id=") + QuotedStr(line));
            cdsSerials->SetFiltered(true);
        } catch (const std::exception &e) {
            TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.tmrRowChangeTimer"));
        }
    }
    ButtonsStateChange();
}

// Adding is possible while the line has fewer serials than its rounded quantity: 4.6 rounds to 5,
// so with 4 serials one more can be added. Removing depends on whether the filtered serial list
// has rows. A posted revision allows neither.
void TfEdRevisionCheck::ButtonsStateChange()
{
    if (pblPosted) {
        btnAddSerial->SetEnabled(false);
        btnDeleteSerial->SetEnabled(false);
        return;
    }
    btnDeleteSerial->SetEnabled(cdsSerials->Active() && !cdsSerials->IsEmpty());
    btnAddSerial->SetEnabled(cdsDetail->Active() && !cdsDetail->IsEmpty() &&
                             serialsOfLine() <
                                 std::lround(cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat()));
}

void TfEdRevisionCheck::btnAddSerialClick(TObject *)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    const long missing = std::lround(cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat()) - serialsOfLine();
    // Serial numbers are what the panel adds: the dialog takes them.
    if (missing > 0) CallAddSerialsDlg(value(cdsDetail, "Item_Id"), double(missing), value(cdsDetail, "Id"), 1, true);
}

void TfEdRevisionCheck::btnDeleteSerialClick(TObject *)
{
    if (!cdsSerials->Active() || cdsSerials->IsEmpty()) return;
    // The line's id is kept because the reload can move the cursor. Locate returns to the line,
    // and the direct timer call then filters its serials without delay.
    const QString line = value(cdsDetail, "Id");
    TrdmCorvanClient *server = DM->GetServerMethods();
    // Zero is the success result of this call, unlike RequestValue and ExecuteStoredProcedure,
    // where a negative number marks the refusal. The reload below runs in either case.
    if (server->ExecuteSQLScript(QStringLiteral("DELETE D_RevisionCheckSerials WHERE Comp_id = ") +
                                 QuotedStr(LocalData.CompanyID) + QStringLiteral(" AND Id = ") +
                                 QuotedStr(value(cdsSerials, "Id"))) != 0)
        refused(server->ReasonOf(QStringLiteral("ExecuteSQLScript")));
    acGetDetailsExecute(acGetDetails);
    cdsDetail->Locate(QStringLiteral("Id"), Variant(line), {});
    tmrRowChangeTimer(nullptr);
}

void TfEdRevisionCheck::acCancelExecute(TObject *Sender)
{
    TfBaseEditMasterDetail::acCancelExecute(Sender);
    // A cancel can bring back other header values, so the read-only state is derived again.
    SetControlsReadOnly();
}

void TfEdRevisionCheck::acDeleteRecordExecute(TObject *Sender)
{
    if (pblPosted) return;
    TfBaseEditMasterDetail::acDeleteRecordExecute(Sender);
    // The deletion is saved straight away and does not wait for the user's next save.
    acSaveExecute(acSave);
}

void TfEdRevisionCheck::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsMasterAfterScroll(DataSet);
    // Unlocking is offered only when _Closed is 1 while State is still 0. If the dataset has no
    // _Closed field, the action keeps its current state.
    if (cdsMaster->Active() && cdsMaster->FindField(QStringLiteral("_Closed")))
        acUnlockRevision->SetEnabled(value(cdsMaster, "_Closed") == QStringLiteral("1") &&
                                     value(cdsMaster, "State").toInt() == 0);
    SetControlsReadOnly();
}

void TfEdRevisionCheck::acUnlockRevisionExecute(TObject *)
{
    // The record has to be in edit state before _Closed is written. The action is disabled at
    // once, and the save then sends the change to the server.
    if (!editing(cdsMaster)) acEditRecordExecute(acEditRecord);
    cdsMaster->FieldByName(QStringLiteral("_Closed"))->SetAsInteger(0);
    acUnlockRevision->SetEnabled(false);
    acSaveExecute(acSave);
}

void TfEdRevisionCheck::acLoadItemListExecute(TObject *)
{
    try {
        acSaveExecute(acSave);
        QString mode = QStringLiteral("1");
        // Mode "0" stands for clearing the existing rows and "1" for keeping them; an empty
        // revision takes "1" without a question. The answer is just remembered here, so cancelling
        // the filter dialog afterwards leaves the rows untouched.
        if (cdsDetail->Active() && !cdsDetail->IsEmpty())
            mode =
                askYes(msg("str_RevisionCheck_ClearTable", QStringLiteral("Да се изтрият ли съществуващите редове?")))
                ? QStringLiteral("0")
                : QStringLiteral("1");
        TfProductFilter *filter = New<TfProductFilter>(this);
        struct TFree {
            TfProductFilter *d;
            ~TFree() { FreeComponentNow(d); }
        } guard{filter};
        filter->pblBG_Id = value(cdsMaster, "BusinessGroup_id");
        if (filter->ShowModal() != mrOk) return;
        if (editing(cdsMaster)) acSaveExecute(acSave);
        QString why;
        const Variant row =
            exec("usp_RevisionLoadItemList",
                 {LocalData.CompanyID, value(cdsMaster, "Id"), LocalData.BGId, filter->edtProductGroup->Text(),
                  filter->edtProductClass->Text(), filter->edtShelfCode->Text(), mode},
                 QStringLiteral(","), QStringLiteral("Code,eMessage"), &why);
        if (VarIsNullOrEmpty(row))
            throw Exception(why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why);
        bool isNumber = false;
        // The answer has two parts, a code and a message, and only code 1 means success. Text that
        // is not a number counts as 0, so it too raises the message, which the handler logs and
        // shows.
        const int code = VarToStr(element(row, 0)).trimmed().toInt(&isNumber);
        if ((isNumber ? code : 0) != 1) throw Exception(VarToStr(element(row, 1)));
        acRefreshExecute(acRefresh);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.acLoadItemListExecute"));
        // The server's refusal reaches the user, not only the log: nothing was loaded.
        refused(errorTextOf(e));
    }
}

void TfEdRevisionCheck::acSummaryExecute(TObject *)
{
    // The summary takes its parameters as a list of name and value pairs, here just DocumentId
    // with the revision's id. The journal preview uses the same form with a second pair.
    RequestForm(11843, TShowOption({so_Normal}), Variant::Null(), Variant::Null(),
                VarArrayOf({VarArrayOf({Variant(QStringLiteral("DocumentId")), Variant(value(cdsMaster, "Id"))})}),
                nullptr, {}, this, this);
}

namespace {
// The kind chosen in TfRevisionType (only "Нормална" without lines); -1 when cancelled.
int chooseKind(TComponent *Owner, bool HasLines)
{
    TfRevisionType *d = New<TfRevisionType>(Owner);
    struct TFree {
        TfRevisionType *d;
        ~TFree() { FreeComponentNow(d); }
    } guard{d};
    // Without lines there are no revised items to correct, so the other two kinds are locked
    // before the dialog is shown.
    if (!HasLines) d->OnlyNormal();
    return d->ShowModal() == mrOk ? d->Chosen() : -1;
}
}   // namespace

void TfEdRevisionCheck::acPreviewPhysJurnalExecute(TObject *)
{
    // A posted revision already has its journal, which is looked up by PostedDocumentNo. An open
    // one first asks for the kind and then shows a preview for it.
    if (pblPosted) {
        RequestForm(
            2530, TShowOption({so_Normal}), Variant::Null(),
            FilterRows()
                .Where(QStringLiteral("DocumentNo"), QStringLiteral("="), Variant(value(cdsMaster, "PostedDocumentNo")))
                .Rows());
        return;
    }
    const int kind = chooseKind(this, cdsDetail->Active() && !cdsDetail->IsEmpty());
    if (kind < 0) return;
    RequestForm(11842, TShowOption({so_Normal}), Variant::Null(), Variant::Null(),
                VarArrayOf({VarArrayOf({Variant(QStringLiteral("DocumentId")), Variant(value(cdsMaster, "Id"))}),
                            VarArrayOf({Variant(QStringLiteral("Type")), Variant(QString::number(kind))})}),
                nullptr, {}, this, this);
}

void TfEdRevisionCheck::acGenPhysJurnalExecute(TObject *)
{
    // The right is checked outside the try block, so this exception goes to the caller of the
    // action instead of to the handler below.
    if (!pblFormRights.FinishRight)
        throw Exception(
            msg("err_FinishDocType_NotAllowed",
                QStringLiteral("Текущият потребител няма права за приключване на документи от текущия "
                               "тип за форма с код : %s"))
                .replace(QLatin1String("%s"), QString::number(pblForm_Id)) +
            QStringLiteral("\r\n") +
            msg("inf_CallSystemAdministrator", QStringLiteral("Моля, обърнете се към системния администратор!")));
    try {
        // The journal is generated on the server, so header changes still pending on screen have
        // to be saved first.
        if (editing(cdsMaster)) acSaveExecute(acSave);
        if (!askYes(msg("que_PostData", QStringLiteral("Желаете ли да осчетоводите данните?")))) return;
        const bool hasLines = cdsDetail->Active() && !cdsDetail->IsEmpty();
        const int kind = chooseKind(this, hasLines);
        if (kind < 0) return;
        // With no lines the dialog allows only kind 0, which covers all items of the warehouse and
        // would set their stock to 0. That is why a second confirmation is asked for here.
        if (!hasLines && kind == 0 &&
            !askYes(msg(
                "que_ResetAllItemQty",
                QStringLiteral("Ревизията няма редове: наличността на всички артикули ще стане 0. Продължавате ли?"))))
            return;
        int choice = -1;
        {
            // Freed before the screen may close (the screen owns it).
            TfPostJurnals *post = New<TfPostJurnals>(this);
            struct TFree {
                TfPostJurnals *d;
                ~TFree() { FreeComponentNow(d); }
            } guard{post};
            if (post->ShowModal() == mrOk) choice = post->Chosen();
        }
        if (choice < 0) return;
        TrdmCorvanClient *server = DM->GetServerMethods();
        // Both numbers come from radio button Tags between 0 and 2, so they fit into a qint8. Any
        // result other than 0 is a refusal and leaves the card open.
        const int result = server->PostRevisionCheck(value(cdsMaster, "Id"), value(cdsMaster, "BusinessGroup_Id"),
                                                     qint8(kind), qint8(choice));
        if (result != 0) {
            // The screen stays as it was; the server's reason is named.
            refused(server->ReasonOf(QStringLiteral("PostRevisionCheck")));
            return;
        }
        // The calling screen is refreshed before this one closes, so its list shows the new state.
        // A caller that does not implement IBaseIntf is skipped.
        if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
        Close();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdRevisionCheck.acGenPhysJurnalExecute"));
        // A generation the server refused (it raises its reason): said, the screen stays as it was.
        refused(errorTextOf(e));
    }
}

// --- the kind of revision

TfRevisionType::~TfRevisionType() = default;

void TfRevisionType::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetWidth(700);
    SetHeight(260);
    pconControls->SetActivePage(tsBaseSheet);
}

namespace {
// The default branch supplies the text for kind 0, and also for any number other than 1 and 2.
QString kindExplanation(int kind)
{
    switch (kind) {
    case 2:
        return QStringLiteral("Ще се генерира положителна и отрицателна корекция за артикулите от текущата ревизия");
    case 1:
        return QStringLiteral("Ще се генерира само положителна корекция за артикулите от текущата ревизия");
    default:
        return QStringLiteral("Ще се генерира положителна и отрицателна корекция за  всички артикули в текущия склад");
    }
}
}   // namespace

void TfRevisionType::FormCreate(TObject *Sender)
{
    TfBaseDialog::FormCreate(Sender);
    pblAddToadvActiveWinTab = false;
    // The button, the stored kind and the explanation are set together, so confirming without a
    // click gives kind 2.
    rbTypeItem2->SetChecked(true);
    pblRevType = 2;
    lblInfo->SetCaption(kindExplanation(2));
}

// Replaces the default of 2 set in FormCreate. The explanation is updated by hand so that it
// agrees with the kind even if checking the button raises no click event.
void TfRevisionType::OnlyNormal()
{
    rbTypeItem2->SetEnabled(false);
    rbTypeItem1->SetEnabled(false);
    rbTypeItem0->SetChecked(true);
    pblRevType = 0;
    lblInfo->SetCaption(kindExplanation(0));
}

void TfRevisionType::rbTypeItem01Click(TObject *Sender)
{
    if (auto *b = dynamic_cast<TRadioButton *>(Sender)) {
        pblRevType = int(b->Tag());
        lblInfo->SetCaption(kindExplanation(pblRevType));
    }
}

// Reads the buttons themselves, so a selection made without a click event is still found. Disabled
// buttons are passed over, and pblRevType keeps its last value when no usable button is checked.
int TfRevisionType::Chosen()
{
    for (TRadioButton *b : {rbTypeItem2.get(), rbTypeItem1.get(), rbTypeItem0.get()})
        if (b->Checked() && b->Enabled()) pblRevType = int(b->Tag());
    return pblRevType;
}

void TfRevisionType::FormKeyPress(TObject *, QChar &Key)
{
    // Escape (27) cancels and Enter (13) confirms; setting the modal result is what ends ShowModal
    // in the caller.
    if (Key.unicode() == 27)
        SetModalResult(mrCancel);
    else if (Key.unicode() == 13)
        SetModalResult(mrOk);
}

// --- generating with or without posting

TfPostJurnals::~TfPostJurnals() = default;

void TfPostJurnals::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetWidth(560);
    SetHeight(230);
    pconControls->SetActivePage(tsBaseSheet);
}

void TfPostJurnals::FormCreate(TObject *Sender)
{
    TfBaseDialog::FormCreate(Sender);
    pblAddToadvActiveWinTab = false;
    // Generating without posting is the default, so posting takes a deliberate choice.
    rbTypeItem0->SetChecked(true);
    pblPostJurnals = 0;
    lblInfo->SetCaption(QStringLiteral("Само генериране без осчетоводяване"));
}

void TfPostJurnals::rbTypeItem01Click(TObject *Sender)
{
    if (auto *b = dynamic_cast<TRadioButton *>(Sender)) {
        pblPostJurnals = int(b->Tag());
        lblInfo->SetCaption(pblPostJurnals == 1 ? QStringLiteral("Генериране и автоматично осчетоводяване")
                                                : QStringLiteral("Само генериране без осчетоводяване"));
    }
}

int TfPostJurnals::Chosen()
{
    // The buttons are asked again at the end, as in TfRevisionType, and the stored value serves
    // when neither is checked.
    for (TRadioButton *b : {rbTypeItem0.get(), rbTypeItem1.get()})
        if (b->Checked()) pblPostJurnals = int(b->Tag());
    return pblPostJurnals;
}

void TfPostJurnals::FormKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == 27)
        SetModalResult(mrCancel);
    else if (Key.unicode() == 13)
        SetModalResult(mrOk);
}

// --- the filter of the item list import

TfProductFilter::~TfProductFilter() = default;

void TfProductFilter::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetWidth(580);
    SetHeight(240);
    pconControls->SetActivePage(tsBaseSheet);
}

namespace {
// Adds to what is already in the box: "A" and then B gives "A,B". After a trailing semicolon no
// comma is put in, so "A;" becomes "A;B".
void appendTo(TEdit *edit, const QString &v)
{
    QString text = edit->Text();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';'))) text += QLatin1Char(',');
    edit->SetText(text + v);
}
}   // namespace

bool TfProductFilter::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    // The targets are set only while choose() runs; a selection arriving at another time is
    // declined.
    if (!m_target) return false;
    for (const TRecordLine &line : inSelectedRecords) {
        if (line.isEmpty()) continue;
        const QString v = VarToStr(line.first().FieldValue).trimmed();
        if (m_idTarget) {
            appendTo(m_target, v);
            // With an id box, the first value of a record goes to the visible box and the second
            // to the id box, so the chooser's field list must name them in that order. A record
            // with one value adds an empty id.
            appendTo(m_idTarget, line.size() > 1 ? VarToStr(line[1].FieldValue).trimmed() : QString());
        } else if (!v.isEmpty()) {
            appendTo(m_target, v);
        }
    }
    return !inSelectedRecords.isEmpty();
}

// Remembers the target boxes in members because the chooser delivers its records through
// ProcessSelectedRecords, which has no parameter for them. Where names the calling method in the
// log.
void TfProductFilter::choose(int FormId, const QString &Fields, bool Multi, TEdit *Target, TEdit *IdTarget,
                             const char *Where)
{
    try {
        m_target = Target;
        m_idTarget = IdTarget;
        // Clears both targets on the way out, after an exception too, so they do not outlast the
        // choice they were set for.
        struct TReset {
            TfProductFilter *f;
            ~TReset() { f->m_target = f->m_idTarget = nullptr; }
        } reset{this};
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(Multi ? so_SelectMulty : so_SelectSingle);
        // The chooser has to be modal: the targets are cleared as soon as this method returns, and
        // a selection made later would find none.
        options.Include(so_ShowModal);
        GetControlSelector(FormId, Fields, Variant::Null(), Variant::Null(), false, {}, inSelector, selected, true,
                           options, {}, this);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QString::fromLatin1(Where));
    }
}

void TfProductFilter::btnProductGroupClick(TObject *)
{
    choose(610, QStringLiteral("id"), false, edtProductGroup, nullptr, "TfProductFilter.btnProductGroupClick");
}

void TfProductFilter::btnProductClassClick(TObject *)
{
    choose(2180, QStringLiteral("id"), false, edtProductClass, nullptr, "TfProductFilter.btnProductClassClick");
}

void TfProductFilter::btnShelfsClick(TObject *)
{
    // The order "Code,Id" matters: codes go to the visible box and ids to the hidden one. Several
    // shelves can be chosen at once, unlike groups and classes.
    choose(11800, QStringLiteral("Code,Id"), true, edtShelfCode, edtShelfId, "TfProductFilter.btnShelfsClick");
}

void TfProductFilter::FormKeyPress(TObject *, QChar &Key)
{
    // Escape alone is handled here; unlike in the other two dialogs, this handler does not make
    // Enter confirm.
    if (Key.unicode() == 27) SetModalResult(mrCancel);
}
