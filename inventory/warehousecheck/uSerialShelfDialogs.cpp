/*
 * Collects serial numbers and shelves for an item in two dialogs, and moves an item's quantity
 * between shelves in a third. Layout texts bind controls and events to handlers; FormShow prepares
 * the fields, and the add path checks serial and shelf against the listed rows and the server. The
 * list view itself is the store of collected rows. TfReadSerialNo sends them to a server procedure
 * on OK, while TfAddRevisionSerials keeps them for Rows and Units to hand out. The shelf choices
 * of all three run through chooseShelf, and ProcessSelectedRecords writes the chosen record into
 * the edits.
 */
#include "inventory/warehousecheck/uSerialShelfDialogs.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QRegularExpression>

#include <cmath>

// Each handler named in an "on" line has its SCREEN_HANDLER entry in the list below the layout, so
// a new event needs both. btnOk gets ModalResult=0 and Default=false because btnOkClick decides
// whether the dialog closes and FormKeyPress decides what Enter does. The hidden edtShelfId
// carries the key of the shelf whose code edtShelfCode shows. Both edtBarcode and edtShelfCode
// report changes to edtBarcodeChange, which tells them apart by its Sender.
CORVAN_DIALOG(TfReadSerialNo,
              "the serial-number and shelf dialog (4231) the serial-number check of documents opens for a line", R"~(
set self Width=560 Height=470 KeyPreview=true
set lHintCaption Caption="Серийни номера и рафтове"
object lblArtCode: TLabel in tsBaseSheet Caption="Артикул" Left=12 Top=78 Width=110 Height=18
object edtArtCode: TEdit in tsBaseSheet Left=130 Top=74 Width=200 Height=24 ReadOnly=true
object lblQuantity: TLabel in tsBaseSheet Caption="Количество" Left=340 Top=78 Width=80 Height=18
object edtQuantity: TEdit in tsBaseSheet Left=430 Top=74 Width=90 Height=24
object lblBarcode: TLabel in tsBaseSheet Caption="Сериен номер" Left=12 Top=108 Width=110 Height=18
object edtBarcode: TEdit in tsBaseSheet Left=130 Top=104 Width=390 Height=24
object lblShelfCode: TLabel in tsBaseSheet Caption="Рафт" Left=12 Top=138 Width=110 Height=18
object edtShelfCode: TEdit in tsBaseSheet Left=130 Top=134 Width=200 Height=24
object btnShelf: TButton in tsBaseSheet Caption="..." Left=334 Top=134 Width=26 Height=24
object edtShelfId: TEdit in tsBaseSheet Left=370 Top=134 Width=60 Height=24 Visible=false
object btnAdd: TButton in tsBaseSheet Caption="Добави" Left=12 Top=168 Width=100 Height=26
object btnEdit: TButton in tsBaseSheet Caption="Промени" Left=118 Top=168 Width=100 Height=26 Enabled=false
object btnDelete: TButton in tsBaseSheet Caption="Премахни" Left=224 Top=168 Width=100 Height=26 Enabled=false
object lbxShelfs: TListView in tsBaseSheet Left=12 Top=200 Width=508 Height=150
set btnOk ModalResult=0 Default=false
set btnHelp Visible=false
on self.OnKeyPress FormKeyPress
on btnOk.OnClick btnOkClick
on btnAdd.OnClick btnAddClick
on btnEdit.OnClick btnEditClick
on btnDelete.OnClick btnDeleteClick
on btnShelf.OnClick btnShelfClick
on edtQuantity.OnKeyPress edtQuantityKeyPress
on edtBarcode.OnChange edtBarcodeChange
on edtShelfCode.OnChange edtBarcodeChange
on lbxShelfs.OnClick lbSerialsNoClick
on lbxShelfs.OnDblClick lbSerialsNoDblClick
)~",
              {SCREEN_HANDLER(TfReadSerialNo, FormKeyPress), SCREEN_HANDLER(TfReadSerialNo, btnOkClick),
               SCREEN_HANDLER(TfReadSerialNo, btnAddClick), SCREEN_HANDLER(TfReadSerialNo, btnEditClick),
               SCREEN_HANDLER(TfReadSerialNo, btnDeleteClick), SCREEN_HANDLER(TfReadSerialNo, btnShelfClick),
               SCREEN_HANDLER(TfReadSerialNo, edtQuantityKeyPress), SCREEN_HANDLER(TfReadSerialNo, edtBarcodeChange),
               SCREEN_HANDLER(TfReadSerialNo, lbSerialsNoClick), SCREEN_HANDLER(TfReadSerialNo, lbSerialsNoDblClick)});

// Differs from the dialog above in that edtShelfCode has a key handler of its own instead of a
// change handler, so Enter there opens the shelf choice. The list has no quantity column: Rows
// works the quantity out from the serial number and edtQuantity. "Добави" starts disabled until
// FormShow or a typed serial number enables it.
CORVAN_DIALOG(TfAddRevisionSerials,
              "the serial-number and shelf dialog the warehouse check card and the revision make for a line", R"~(
set self Caption="Добавяне на серийни номера" Width=520 Height=430 KeyPreview=true
object lblArtCode: TLabel in tsBaseSheet Caption="Артикул" Left=12 Top=14 Width=110 Height=18
object edtArtCode: TEdit in tsBaseSheet Left=130 Top=10 Width=180 Height=24 ReadOnly=true
object lblQuantity: TLabel in tsBaseSheet Caption="Количество" Left=320 Top=14 Width=80 Height=18
object edtQuantity: TEdit in tsBaseSheet Left=400 Top=10 Width=80 Height=24
object lblBarcode: TLabel in tsBaseSheet Caption="Сериен номер" Left=12 Top=44 Width=110 Height=18
object edtBarcode: TEdit in tsBaseSheet Left=130 Top=40 Width=350 Height=24
object lblShelfCode: TLabel in tsBaseSheet Caption="Рафт" Left=12 Top=74 Width=110 Height=18
object edtShelfCode: TEdit in tsBaseSheet Left=130 Top=70 Width=180 Height=24
object btnShelf: TButton in tsBaseSheet Caption="..." Left=314 Top=70 Width=26 Height=24
object edtShelfId: TEdit in tsBaseSheet Left=350 Top=70 Width=60 Height=24 Visible=false
object btnAdd: TButton in tsBaseSheet Caption="Добави" Left=12 Top=104 Width=100 Height=26 Enabled=false
object btnEdit: TButton in tsBaseSheet Caption="Промени" Left=118 Top=104 Width=100 Height=26 Enabled=false
object btnDelete: TButton in tsBaseSheet Caption="Премахни" Left=224 Top=104 Width=100 Height=26 Enabled=false
object lbSerialsNo: TListView in tsBaseSheet Left=12 Top=138 Width=468 Height=180
set btnOk ModalResult=0 Default=false
set btnHelp Visible=false
on self.OnKeyPress FormKeyPress
on btnOk.OnClick btnOkClick
on btnAdd.OnClick btnAddClick
on btnEdit.OnClick btnEditClick
on btnDelete.OnClick btnDeleteClick
on btnShelf.OnClick btnShelfClick
on edtShelfCode.OnKeyPress edtShelfCodeKeyPress
on edtQuantity.OnKeyPress edtQuantityKeyPress
on edtBarcode.OnChange edtBarcodeChange
on lbSerialsNo.OnClick lbSerialsNoClick
on lbSerialsNo.OnDblClick lbSerialsNoDblClick
)~",
              {SCREEN_HANDLER(TfAddRevisionSerials, FormKeyPress), SCREEN_HANDLER(TfAddRevisionSerials, btnOkClick),
               SCREEN_HANDLER(TfAddRevisionSerials, btnAddClick), SCREEN_HANDLER(TfAddRevisionSerials, btnEditClick),
               SCREEN_HANDLER(TfAddRevisionSerials, btnDeleteClick),
               SCREEN_HANDLER(TfAddRevisionSerials, btnShelfClick),
               SCREEN_HANDLER(TfAddRevisionSerials, edtShelfCodeKeyPress),
               SCREEN_HANDLER(TfAddRevisionSerials, edtQuantityKeyPress),
               SCREEN_HANDLER(TfAddRevisionSerials, edtBarcodeChange),
               SCREEN_HANDLER(TfAddRevisionSerials, lbSerialsNoClick),
               SCREEN_HANDLER(TfAddRevisionSerials, lbSerialsNoDblClick)});

// The two hidden edits hold the shelf keys the server is asked with; the visible ones show the
// codes. edAvailable is read-only and gets its value from the choice of the source shelf.
// ModalResult=0 on btnOk keeps the dialog open after a move, so that several can be made in a row.
CORVAN_DIALOG(TfItemRelocation, "the move of an item between shelves (11820): the price list opens it for its item",
              R"~(
set self Width=470 Height=300 KeyPreview=true
set lHintCaption Caption="Преместване между рафтове"
object lblFromShelf: TLabel in tsBaseSheet Caption="От рафт" Left=12 Top=80 Width=100 Height=18
object edFromShelf: TEdit in tsBaseSheet Left=120 Top=76 Width=220 Height=24
object btnFromShelf: TButton in tsBaseSheet Caption="..." Left=344 Top=76 Width=26 Height=24
object lblToShelf: TLabel in tsBaseSheet Caption="На рафт" Left=12 Top=110 Width=100 Height=18
object edToShelf: TEdit in tsBaseSheet Left=120 Top=106 Width=220 Height=24
object btnToShelf: TButton in tsBaseSheet Caption="..." Left=344 Top=106 Width=26 Height=24
object lblQuantity: TLabel in tsBaseSheet Caption="К-во" Left=12 Top=140 Width=100 Height=18
object edQuantity: TEdit in tsBaseSheet Left=120 Top=136 Width=100 Height=24
object lblAvailable: TLabel in tsBaseSheet Caption="Налично" Left=250 Top=140 Width=70 Height=18
object edAvailable: TEdit in tsBaseSheet Left=330 Top=136 Width=100 Height=24 ReadOnly=true
object edFromShelfId: TEdit in tsBaseSheet Left=120 Top=170 Width=40 Height=24 Visible=false
object edToShelfId: TEdit in tsBaseSheet Left=170 Top=170 Width=40 Height=24 Visible=false
set btnOk Caption="Приложи" ModalResult=0 Default=false
set btnCancel Caption="Затвори"
set btnHelp Visible=false
on self.OnKeyPress FormKeyPress
on btnFromShelf.OnClick btnFromShelfClick
on btnToShelf.OnClick btnToShelfClick
on btnOk.OnClick btnOkClick
on edQuantity.OnKeyPress edQuantityKeyPress
)~",
              {SCREEN_HANDLER(TfItemRelocation, FormKeyPress), SCREEN_HANDLER(TfItemRelocation, btnFromShelfClick),
               SCREEN_HANDLER(TfItemRelocation, btnToShelfClick), SCREEN_HANDLER(TfItemRelocation, btnOkClick),
               SCREEN_HANDLER(TfItemRelocation, edQuantityKeyPress)});

namespace {

// Numbers of the chooser forms. The stock form is used where goods must leave a shelf, together
// with a condition on the item and a quantity above 0; the plain one serves where goods may go to
// a shelf that holds none yet.
constexpr int ShelvesWithStockForm = 11800;
constexpr int ShelvesForm = 11810;
const TColor DisabledColor = TColor(0xE6E6E6);

// The text stored under a message key, with the built-in fallback handed along. Without a data
// module the fallback itself is the answer, so captions and errors still have words.
QString msg(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// Takes Message() from the platform's own Exception and reads what() as UTF-8 for other standard
// exceptions, so one catch of std::exception serves both kinds.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Reads a column of an answer whether it came as an array or as a bare value. The index counts
// from 0 whatever the array's lower bound: with bounds 1 to 2, i = 1 reads row[2] and i = 2 gives
// Null. A bare value counts as column 0, and other columns of it are Null.
Variant element(const Variant &row, int i)
{
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

// The first value of the first row a server function answers; empty when none.
QString functionValue(const QString &function, const QStringList &args, const QString &field)
{
    // The arguments are quoted one by one and joined into a call such as fn_X('1','A7'), which
    // stands where RequestValue otherwise takes a table name; the field is the column read from
    // it. Quoting through QuotedStr keeps an apostrophe in a typed serial number inside its
    // literal.
    QStringList quoted;
    for (const QString &a : args) quoted << QuotedStr(a);
    Variant v;
    // A negative answer counts as a failed request and gives an empty string, the same as a Null
    // value. Callers compare with a fixed code such as "1", so they can't tell the two apart.
    if (DM->GetServerMethods()->RequestValue(0, function + QLatin1Char('(') + quoted.join(u',') + QLatin1Char(')'),
                                             field, Variant::Null(), v, false) < 0)
        return QString();
    const Variant first = element(v, 0);
    return VarIsNullOrEmpty(first) ? QString() : VarToStr(first).trimmed();
}

// The procedure a message key names; only a plain name goes into the statement.
QString procedure(const char *key, const QString &fallback)
{
    const QString name = msg(key, fallback).trimmed();
    // Accepts one identifier with at most one prefix and a dot: "dbo.usp_Move" passes, while
    // "usp_Move 1" or "a.b.c" throws. The name is placed in the exec statement without quotes, so
    // this check must come before exec is called. The expression is static and so is built once.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(name));
    return name;
}

// Runs "exec <procedure> 'a', 'b', ..." and answers its first row; Null when the server answered nothing.
Variant exec(const QString &proc, const QStringList &args)
{
    // The arguments go by position, so their order at the call must be the parameter order of the
    // procedure. Each is sent as a quoted literal, numbers included, and an empty string is sent
    // as an empty literal rather than left out.
    QStringList quoted;
    for (const QString &a : args) quoted << QuotedStr(a);
    Variant row;
    if (DM->GetServerMethods()->RequestValue(
            -1, QStringLiteral("exec ") + proc + QLatin1Char(' ') + quoted.join(QStringLiteral(", ")), QString(),
            Variant::Null(), row, false) < 0)
        return Variant::Null();
    return row;
}

// The text has two places, the shelf code for the first and the item for the second; a replacement
// text stored under this key has to keep both %1 and %2 in that sense.
QString shelfShortText(const QString &code, const QString &item)
{
    return msg("err_ShelfNotEnoughQty", QStringLiteral("Недостатъчно наличност на рафт \"%1\" за артикул \"%2\""))
        .arg(code, item);
}

// Only digits and Backspace go into a whole quantity.
void digitsOnly(QChar &Key)
{
    // Clearing Key swallows the character before the edit gets it. Minus signs and decimal
    // separators are dropped too, so what is typed by key stays a whole number without a sign.
    if (Key != QChar(VK_BACK) && !Key.isDigit()) Key = QChar();
}

// Tells whether a key is the symbol configured to open a barcode scan. The key handlers use it to
// move the focus before the rest of the code comes in.
bool isStart(QChar Key)
{
    return DM && Key == DM->gl_BarcodeStartSymbol;
}

// A shelf chooser, modal, single selection, always shown: the chosen record's fields go into the edits. True when
// a record was chosen.
bool chooseShelf(TForm *Form, int FormId, const QString &Fields, const Variant &Filter, const Variant &Restrict,
                 const QList<TComponent *> &Targets, TEdit *IdEdit, const char *ProcName)
{
    try {
        // The id is emptied first so that a filled id afterwards can only come from the choice
        // just made. Without this a cancelled choice would look like a successful one, because the
        // earlier id would still be there. The visible code isn't touched here.
        const QString before = IdEdit->Text();
        IdEdit->Clear();
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        // The single selection matters because fillTargets takes the first record alone, and the
        // modal display because the id is examined right after the call returns.
        options.Include(so_SelectSingle);
        options.Include(so_ShowModal);
        GetControlSelector(FormId, Fields, Filter, Restrict, false, Targets, inSelector, selected, true, options, {},
                           Form);
        if (!IdEdit->Text().isEmpty()) return true;
        // Nothing was chosen: the earlier id goes back, so the shelf that was valid before the
        // chooser opened stays valid.
        IdEdit->SetText(before);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QString::fromLatin1(ProcName));
    }
    return false;
}

// The chosen record's values into the edits the chooser was given as targets.
bool fillTargets(const TSelectionList &Records)
{
    // An empty selection leaves the edits as they were and answers false. Of several records the
    // first is used, and a field whose control is no edit is passed over.
    if (Records.isEmpty()) return false;
    for (const TFieldSet &f : Records.first())
        if (auto *edit = dynamic_cast<TCustomEdit *>(f.cdsControl)) edit->SetText(VarToStr(f.FieldValue).trimmed());
    return true;
}

TListItem *selectedItem(TListView *List)
{
    return List->Selected();
}

// "Промени": a new serial number for the selected row, asked until one is given or the question cancelled; every
// barcode start symbol taken out. Empty when cancelled.
QString askNewSerial(const QString &Start)
{
    // The question opens with Start, and each further round with the cleaned answer. An answer
    // made of just the start symbol or blanks becomes empty and is asked again, so an empty result
    // always means cancelled and callers can use it as that sign.
    QString answer = Start;
    for (;;) {
        if (!InputQuery(msg("c_Change", QStringLiteral("Промяна")),
                        msg("msg_EnterNewCode", QStringLiteral("Въведете нов код:")), answer))
            return QString();
        if (DM) answer.remove(DM->gl_BarcodeStartSymbol);
        answer = answer.trimmed();
        if (!answer.isEmpty()) return answer;
    }
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// TfReadSerialNo

void TfReadSerialNo::AfterConstruction()
{
    // Sets up the list once per dialog. The column order is the storage order: the caption is the
    // serial number, and SubItems 0, 1 and 2 are shelf code, quantity and shelf id. Rows, addRow
    // and btnOkClick all read by these positions, so they must change together with the columns.
    TfBaseHintDialog::AfterConstruction();
    lbxShelfs->SetViewStyle(vsReport);
    lbxShelfs->SetRowSelect(true);
    lbxShelfs->SetReadOnly(true);
    lbxShelfs->AddColumn(QStringLiteral("Сериен номер"), 180);
    lbxShelfs->AddColumn(QStringLiteral("Рафт"), 60);
    lbxShelfs->AddColumn(QStringLiteral("К-во"), 30);
    lbxShelfs->AddColumn(QStringLiteral("Код на рафт"), 100);
    tsBaseSheet->SetTabVisible(false);
}

// The caller's values are known by position alone. Past the end an empty string comes back, which
// reads as 0 where a number is wanted, so a caller may leave out trailing values. Shown uses: 0 is
// the item, 1 the wanted quantity, 3 the document type, 5 and 6 the quantity to answer, 9 to 11
// the optional switches.
QString TfReadSerialNo::Entry(int i) const
{
    return i < pblDefValue.size() ? VarToStr(pblDefValue[i].Value).trimmed() : QString();
}

// Settles the three switches the rest of the dialog depends on: whether a serial number is asked,
// whether a shelf is asked, and whether the document brings goods in (pblPositive). Each comes
// from the caller when given, otherwise from the server or the document type. The fields are
// enabled only after that, since their state follows from the switches.
void TfReadSerialNo::FormShow(TObject *Sender)
{
    TfBaseHintDialog::FormShow(Sender);
    if (lHintCaption->Caption().isEmpty())
        lHintCaption->SetCaption(msg("c_ReadSerialNoHint", QStringLiteral("Серийни номера и рафтове")));
    edtArtCode->SetText(Entry(0));
    edtQuantity->SetText(Entry(1));
    try {
        TrdmCorvanClient *server = DM->GetServerMethods();
        // Entries not given: the item's tracking, the business group's shelves, the document type's direction.
        if (HasEntry(9))
            pblRequestSerial =
                Entry(9) == QStringLiteral("1") || Entry(9).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        else {
            // Only the value 1 switches the serial number on; when the item isn't found or holds
            // another value the dialog works without it.
            Variant v;
            server->RequestValue(
                0, QStringLiteral("N_Item"), QStringLiteral("ItemTracking"),
                FilterRows()
                    .Where(QStringLiteral("N_Item.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                    .And(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(Entry(0))),
                v, false);
            pblRequestSerial = VarToStr(element(v, 0)).trimmed() == QStringLiteral("1");
        }
        if (HasEntry(10))
            pblRequestShelf =
                Entry(10) == QStringLiteral("1") || Entry(10).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        else {
            Variant v;
            server->RequestValue(
                0, QStringLiteral("N_Businessgroup"), QStringLiteral("UseShelfs"),
                FilterRows()
                    .Where(QStringLiteral("N_Businessgroup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                    .And(QStringLiteral("N_Businessgroup.Id"), QStringLiteral("="), Variant(LocalData.BGId)),
                v, false);
            pblRequestShelf = VarToStr(element(v, 0)).trimmed() == QStringLiteral("1");
        }
        if (HasEntry(11))
            pblPositive = Entry(11) == QStringLiteral("1");
        else {
            const QString type = Entry(3);
            // Without entry 11 the document types 1, 3 and 4 count as positive. For these
            // CheckShelf asks nothing and the chooser offers shelves without stock as well; for
            // the rest the goods must already lie on the shelf.
            pblPositive = type == QStringLiteral("1") || type == QStringLiteral("3") || type == QStringLiteral("4");
        }
        edtBarcode->SetEnabled(pblRequestSerial);
        edtBarcode->SetColor(pblRequestSerial ? clWindow : DisabledColor);
        edtShelfCode->SetEnabled(pblRequestShelf);
        btnShelf->SetEnabled(pblRequestShelf);
        edtShelfCode->SetColor(pblRequestShelf ? clWindow : DisabledColor);
        // A serial number stands for one unit: the quantity of a row is then fixed.
        edtQuantity->SetReadOnly(pblRequestSerial);
        // The business group's default shelf is what btnShelfClick falls back on when no shelf is
        // chosen. The LEFT JOIN still returns the group when its shelf record is absent, so the
        // test below looks at the id and not at the code.
        if (pblRequestShelf) {
            Variant v;
            server->RequestValue(
                0,
                QStringLiteral("N_Businessgroup LEFT JOIN N_Shelf ON N_Businessgroup.Comp_Id = "
                               "N_Shelf.Comp_Id AND N_Businessgroup.DefaultShelf_Id = N_Shelf.Id"),
                QStringLiteral("N_Shelf.Code,N_Businessgroup.DefaultShelf_Id"),
                FilterRows()
                    .Where(QStringLiteral("N_Businessgroup.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                    .And(QStringLiteral("N_Businessgroup.Id"), QStringLiteral("="), Variant(LocalData.BGId)),
                v, false);
            const QString code = VarToStr(element(v, 0)).trimmed(), id = VarToStr(element(v, 1)).trimmed();
            // A group that works with shelves but names no default can't use this dialog: the
            // result becomes mrCancel and the rest of the preparation is skipped.
            if (id.isEmpty()) {
                errorBox(msg("err_NoDefaultShelf", QStringLiteral("Не е зададен подразбран рафт за текущия обект")));
                SetModalResult(mrCancel);
                return;
            }
            // Code first, id second, as btnShelfClick reads it. TfAddRevisionSerials keeps its
            // default shelf the other way round, so the two lists can't be exchanged.
            pblDefaultShelf = {code, id};
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfReadSerialNo.FormShow"));
    }
    updateButtons();
    SetFocusToComponent();
}

// Builds the rows anew from the list view on each call. The result is a copy, so callers may
// change or empty the list afterwards without disturbing it.
QList<TSerialShelfRow> TfReadSerialNo::Rows() const
{
    QList<TSerialShelfRow> rows;
    for (int i = 0; i < lbxShelfs->Count(); ++i) {
        const TListItem *it = lbxShelfs->Items(i);
        TSerialShelfRow r;
        r.Serial = it->Caption;
        r.ShelfCode = it->SubItems.value(0);
        r.Quantity = it->SubItems.value(1).toDouble();
        r.ShelfId = it->SubItems.value(2);
        rows << r;
    }
    return rows;
}

void TfReadSerialNo::addRow(const TSerialShelfRow &Row)
{
    TListItem *it = lbxShelfs->Add();
    it->Caption = Row.Serial;
    // The quantity is stored as whole-number text: 2.000 is listed as "2", and Rows and btnOkClick
    // read that text back. ItemChanged follows because the fields were filled after Add had
    // already put the empty row in the list.
    it->SubItems = {Row.ShelfCode, QString::number(Row.Quantity, 'f', 0), Row.ShelfId};
    lbxShelfs->ItemChanged(it);
}

// "Добави" is available once what the switches ask for is present. For the shelf both the code and
// the hidden id are needed, because a code that was merely typed doesn't yet name a chosen shelf.
void TfReadSerialNo::updateButtons()
{
    btnAdd->SetEnabled(
        (!pblRequestSerial || !edtBarcode->Text().trimmed().isEmpty()) &&
        (!pblRequestShelf || (!edtShelfCode->Text().trimmed().isEmpty() && !edtShelfId->Text().isEmpty())));
}

// Empties the input for the next row and leaves edtQuantity alone, as that belongs to the whole
// line. updateButtons runs last so that it judges the emptied fields.
void TfReadSerialNo::ClearComponents()
{
    edtBarcode->Clear();
    edtShelfCode->Clear();
    edtShelfId->Clear();
    updateButtons();
}

// Goes to the first field still needed, serial number before shelf. If both are filled, or none is
// asked for, the focus stays where it is.
void TfReadSerialNo::SetFocusToComponent()
{
    if (pblRequestSerial && edtBarcode->Text().isEmpty() && edtBarcode->CanFocus())
        edtBarcode->SetFocus();
    else if (pblRequestShelf && edtShelfCode->Text().isEmpty() && edtShelfCode->CanFocus())
        edtShelfCode->SetFocus();
}

// Refuses a serial number with a message and answers false, first for one already listed, then by
// the server's verdict. The list is compared without regard to case, so "ab1" and "AB1" are the
// same number. The local check comes first because the server doesn't know the rows that are still
// unsaved here.
bool TfReadSerialNo::CheckSerial(const QString &Serial)
{
    for (const TSerialShelfRow &r : Rows())
        if (r.Serial.compare(Serial, Qt::CaseInsensitive) == 0) {
            errorBox(msg("err_SerialNoIsAlredyIn", QStringLiteral("Серийният номер вече е въведен!")));
            return false;
        }
    const QString available = functionValue(QStringLiteral("fn_SerialAvailability"),
                                            {LocalData.CompanyID, Entry(0), Serial, Entry(7), Entry(2), Entry(8)},
                                            QStringLiteral("Available"));
    // Answer 1 refuses a number that should be in stock and isn't; answer 4 refuses one that is in
    // stock already.
    if (available == QStringLiteral("1")) {
        errorBox(msg("err_SerialNotAvailable", QStringLiteral("Серийният номер не е наличен!")));
        return false;
    }
    if (available == QStringLiteral("4")) {
        errorBox(msg("err_SerialIsAvailable", QStringLiteral("Серийният номер вече е наличен!")));
        return false;
    }
    return true;
}

// Asks whether the shelf holds enough for the new row plus the rows listed for the same shelf,
// since none of them is stored yet. With two serial numbers listed on a shelf, a third asks for 1
// + 1 + 1 = 3. The answer alone comes back; the caller shows the message.
bool TfReadSerialNo::CheckShelf()
{
    if (pblPositive) return true;
    const QString shelf = edtShelfId->Text();
    double quantity = pblRequestSerial ? 1 : edtQuantity->Text().toDouble();
    for (const TSerialShelfRow &r : Rows())
        if (r.ShelfId == shelf) quantity += r.Quantity;
    return functionValue(QStringLiteral("fn_CheckShelfQty"),
                         {LocalData.CompanyID, LocalData.BGId, edtBarcode->Text().trimmed(), shelf, Entry(0),
                          QString::number(quantity, 'f', 0)},
                         QStringLiteral("Available")) == QStringLiteral("1");
}

// Adds one row after checking it, and ends the dialog once the wanted quantity is reached. It is
// also called by Enter and after a shelf choice, without regard to the state of btnAdd, so each
// condition is tested again here.
void TfReadSerialNo::btnAddClick(TObject *)
{
    const QString serial = edtBarcode->Text().trimmed();
    if (pblRequestSerial && (serial.isEmpty() || !CheckSerial(serial))) {
        if (edtBarcode->CanFocus()) edtBarcode->SetFocus();
        return;
    }
    if (pblRequestShelf && edtShelfCode->Text().trimmed().isEmpty()) {
        edtShelfCode->SetFocus();
        return;
    }
    // A code was typed but no shelf chosen: the chooser opens with that code as its filter. After
    // a choice btnShelfClick calls back here, and as the id is then filled the two don't call each
    // other again.
    if (pblRequestShelf && edtShelfId->Text().isEmpty()) {
        btnShelfClick(btnShelf);
        return;
    }
    if (pblRequestShelf && !CheckShelf()) {
        errorBox(shelfShortText(edtShelfCode->Text().trimmed(), Entry(0)));
        return;
    }
    const double quantity = pblRequestSerial ? 1 : edtQuantity->Text().toDouble();
    if (quantity <= 0) {
        errorBox(msg("err_QtyNullNotPermited", QStringLiteral("Въведете количество!")));
        return;
    }
    TSerialShelfRow row;
    // Values the switches don't ask for are stored empty, even if the disabled edits hold text,
    // for instance a shelf code of a group without shelves.
    row.Serial = pblRequestSerial ? serial : QString();
    row.ShelfCode = pblRequestShelf ? edtShelfCode->Text().trimmed() : QString();
    row.ShelfId = pblRequestShelf ? edtShelfId->Text() : QString();
    row.Quantity = quantity;
    addRow(row);
    ClearComponents();
    // Enough collected: OK.
    const int wanted = int(Entry(1).toDouble());
    // Compares with the quantity the caller gave, not with the edit. With 3 wanted and serial
    // numbers of 1 each, the third row makes 3 >= 3 and starts OK. Without a given quantity the
    // goal is 0, so the first row is enough.
    int sum = 0;
    for (const TSerialShelfRow &r : Rows()) {
        sum += int(r.Quantity);
        if (sum >= wanted) {
            btnOkClick(btnOk);
            return;
        }
    }
    SetFocusToComponent();
}

// Offers the shelves of the current business group whose code contains the typed text; an empty
// code gives "%%", which matches any code. A choice goes straight on to btnAddClick. Without one
// the default shelf is put in, and the user adds the row in a separate step.
void TfReadSerialNo::btnShelfClick(TObject *)
{
    const QString code = edtShelfCode->Text().trimmed();
    FilterRows filter;
    filter
        .Where(QStringLiteral("N_Shelf.Code"), QStringLiteral("LIKE"),
               Variant(QLatin1Char('%') + code + QLatin1Char('%')))
        .And(QStringLiteral("N_Shelf.BusinessGroup_Id"), QStringLiteral("="), Variant(LocalData.BGId));
    if (!pblPositive)
        filter.And(QStringLiteral("R_Shelf.Item_Id"), QStringLiteral("="), Variant(Entry(0)))
            .And(QStringLiteral("R_Shelf.Quantity"), QStringLiteral(">"), Variant(QStringLiteral("0")));
    if (chooseShelf(this, pblPositive ? ShelvesForm : ShelvesWithStockForm, QStringLiteral("Id,Code"), filter.Rows(),
                    Variant::Null(), {edtShelfId, edtShelfCode}, edtShelfId, "TfReadSerialNo.btnShelfClick")) {
        updateButtons();
        btnAddClick(btnAdd);
        return;
    }
    if (pblDefaultShelf.size() == 2) {
        edtShelfCode->SetText(pblDefaultShelf[0]);
        edtShelfId->SetText(pblDefaultShelf[1]);
    }
    updateButtons();
}

void TfReadSerialNo::btnOkClick(TObject *)
{
    // Starting from mrNone keeps the dialog open until the rows have been dealt with. Only listed
    // rows are sent; text still in the edits isn't added here. With an empty list there is nothing
    // to refuse and the result is OK.
    SetModalResult(mrNone);
    // Each row through the server; a refused row is named and stays listed, the stored ones leave the list.
    QStringList refusals;
    double stored = 0;
    try {
        const QString proc = procedure("proc_AddItemSerialAndShelf", QStringLiteral("usp_AddItemSerialAndShelf"));
        // The index moves on only past a refused row. A stored row is deleted and the next one
        // slides into its place, so raising i there as well would skip it. Its quantity is read
        // before Delete, as the item is gone afterwards.
        for (int i = 0; i < lbxShelfs->Count();) {
            const TListItem *it = lbxShelfs->Items(i);
            const Variant row = exec(proc,
                                     {LocalData.CompanyID, Entry(2), Entry(3), Entry(4), Entry(0), it->Caption,
                                      it->SubItems.value(2), it->SubItems.value(1), LocalData.BGId, LocalData.UserId});
            // Success is the answer 0. An empty answer is turned into 1, so silence of the server
            // counts as a refusal and the row stays listed.
            const QString result = VarIsNullOrEmpty(row) ? QStringLiteral("1") : VarToStr(element(row, 0)).trimmed();
            if (result == QStringLiteral("0")) {
                stored += it->SubItems.value(1).toDouble();
                lbxShelfs->Delete(i);
                continue;
            }
            QString why = VarToStr(element(row, 1)).trimmed();
            if (why.isEmpty()) why = msg("inf_OperationError", QStringLiteral("Грешка!"));
            // The row is named by its serial number, or by its shelf code when it has none.
            refusals << (it->Caption.isEmpty() ? it->SubItems.value(0) : it->Caption) + QStringLiteral(": ") + why;
            ++i;
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfReadSerialNo.btnOkClick"));
        refusals << errorTextOf(e);
    }
    // Stands after the catch so that rows stored before an error are still reported. Entry 5 is
    // the starting quantity and entry 6 says whether to add what was stored: from 3 with 2 stored
    // the answer is "5" if entry 6 is 1, otherwise "3". When nothing was stored the caller's value
    // isn't touched.
    if (FResultValues && stored > 0) {
        double quantity = Entry(5).toDouble();
        if (Entry(6) == QStringLiteral("1")) quantity += stored;
        *FResultValues = VarArrayOf({Variant(QString::number(quantity, 'g', 15))});
    }
    if (!refusals.isEmpty()) {
        errorBox(msg("err_SerialRowsRefused", QStringLiteral("Не са записани:")) + QLatin1Char('\n') +
                 refusals.join(QLatin1Char('\n')));
        updateButtons();
        // With nothing stored the dialog stays open for corrections. Once at least one row is on
        // the server it ends with OK after the message, because the document's line has changed.
        if (stored <= 0) return;
    }
    SetModalResult(mrOk);
}

// Replaces the serial number of the selected row in place; its shelf and quantity stay.
void TfReadSerialNo::btnEditClick(TObject *)
{
    TListItem *it = selectedItem(lbxShelfs);
    if (!it) return;
    const QString answer = askNewSerial(it->Caption);
    // An unchanged number must leave here, because CheckSerial would find the row itself in the
    // list and call it a duplicate.
    if (answer.isEmpty() || answer == it->Caption) return;
    if (!CheckSerial(answer)) return;
    it->Caption = answer;
    lbxShelfs->ItemChanged(it);
}

void TfReadSerialNo::btnDeleteClick(TObject *)
{
    const int i = lbxShelfs->ItemIndex();
    if (i >= 0) lbxShelfs->Delete(i);
    // After a deletion the buttons are switched off if no row is selected any more; if the list
    // still has a selection they keep their state.
    if (lbxShelfs->Count() == 0 || lbxShelfs->ItemIndex() < 0) {
        btnEdit->SetEnabled(false);
        btnDelete->SetEnabled(false);
    }
}

void TfReadSerialNo::lbSerialsNoClick(TObject *)
{
    const bool any = lbxShelfs->ItemIndex() >= 0;
    // Editing changes just the serial number, so it is offered only when serial numbers are in
    // use, while deleting works for any selected row.
    btnEdit->SetEnabled(any && pblRequestSerial);
    btnDelete->SetEnabled(any);
}

void TfReadSerialNo::lbSerialsNoDblClick(TObject *Sender)
{
    btnDeleteClick(Sender);
}

// KeyPreview lets the form see keys before the focused control, and clearing Key keeps them from
// reaching it. The barcode start symbol is swallowed and the focus moved, so the rest of the scan
// lands in the first empty field. Enter, which ends a typed entry, presses the focused dialog
// button or else adds the row.
void TfReadSerialNo::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_ESCAPE)) {
        Key = QChar();
        SetModalResult(mrCancel);
    } else if (isStart(Key)) {
        Key = QChar();
        SetFocusToComponent();
    } else if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        if (ActiveControl() == btnOk)
            btnOkClick(btnOk);
        else if (ActiveControl() == btnCancel)
            SetModalResult(mrCancel);
        else
            btnAddClick(btnAdd);
    }
}

void TfReadSerialNo::edtQuantityKeyPress(TObject *, QChar &Key)
{
    digitsOnly(Key);
}

void TfReadSerialNo::edtBarcodeChange(TObject *Sender)
{
    // A typed change of the shelf code forgets the shelf chosen before.
    if (Sender == edtShelfCode && edtShelfCode->Focused()) edtShelfId->Clear();
    updateButtons();
}

// ---------------------------------------------------------------------------------------------------------------
// TfAddRevisionSerials

void TfAddRevisionSerials::AfterConstruction()
{
    // SubItems 0 is the shelf code and 1 the shelf id, one position less than in TfReadSerialNo,
    // as no quantity is stored. Rows and add depend on this order.
    TfBaseDialog::AfterConstruction();
    SetPosition(poScreenCenter);
    lbSerialsNo->SetViewStyle(vsReport);
    lbSerialsNo->SetRowSelect(true);
    lbSerialsNo->SetReadOnly(true);
    lbSerialsNo->AddColumn(QStringLiteral("Сериен номер"), 180);
    lbSerialsNo->AddColumn(QStringLiteral("Рафт"), 90);
    lbSerialsNo->AddColumn(QStringLiteral("Код на рафт"), 150);
    tsBaseSheet->SetTabVisible(false);
}

void TfAddRevisionSerials::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    // The default is used just when no id is present, so a shelf put in before the dialog is shown
    // is kept. The list holds the id first and the code second.
    if (pblDefaultShelf.size() == 2 && edtShelfId->Text().isEmpty()) {
        edtShelfId->SetText(pblDefaultShelf[0]);
        edtShelfCode->SetText(pblDefaultShelf[1]);
    }
    // Shelf and quantity can be changed only on a new row. The quantity is also fixed when serial
    // numbers are read, because then each row stands for one unit.
    edtShelfCode->SetReadOnly(!pblNewRow || !pblRequestShelf);
    edtQuantity->SetReadOnly(!pblNewRow || pblRequestSerial);
    btnShelf->SetEnabled(pblNewRow && pblRequestShelf);
    edtShelfCode->SetColor(edtShelfCode->ReadOnly() ? clMenuBar : clWindow);
    edtBarcode->SetReadOnly(!pblRequestSerial);
    edtBarcode->SetColor(pblRequestSerial ? clWindow : clMenuBar);
    // Without serial numbers a row is the shelf alone: "Добави" needs no serial number then.
    btnAdd->SetEnabled(!pblRequestSerial);
    if (pblRequestSerial && edtBarcode->CanFocus())
        edtBarcode->SetFocus();
    else if (edtShelfCode->CanFocus())
        edtShelfCode->SetFocus();
}

void TfAddRevisionSerials::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    // Hiding instead of freeing keeps the form and its list alive after it closes, so Rows and
    // Units can still be read then.
    Action = caHide;
}

// The list stores no quantity, so it is derived: a row with a serial number counts 1, a row
// without one takes the whole of edtQuantity. With 5 in the edit, a row that has just a shelf
// yields 5.
QList<TSerialShelfRow> TfAddRevisionSerials::Rows() const
{
    QList<TSerialShelfRow> rows;
    const double whole = edtQuantity->Text().toDouble();
    for (int i = 0; i < lbSerialsNo->Count(); ++i) {
        const TListItem *it = lbSerialsNo->Items(i);
        TSerialShelfRow r;
        r.Serial = it->Caption;
        r.ShelfCode = it->SubItems.value(0);
        r.ShelfId = it->SubItems.value(1);
        r.Quantity = r.Serial.isEmpty() ? whole : 1;
        rows << r;
    }
    return rows;
}

// The number of units collected, which add compares with the wanted quantity. Rounding to the
// nearest keeps a sum such as 2.9999 at 3, where a plain cast would give 2.
int TfAddRevisionSerials::Units() const
{
    double units = 0;
    for (const TSerialShelfRow &r : Rows()) units += r.Quantity;
    return int(std::lround(units));
}

// The serial edit is emptied on refusal, so the next scan starts in a clean field. Just the answer
// 1 of the server function refuses; the function is asked after the list because unsaved rows are
// known here alone.
bool TfAddRevisionSerials::CheckSerial(const QString &Serial)
{
    // Listed already, or counted in an open revision of the business group: each said in its own words.
    for (const TSerialShelfRow &r : Rows())
        if (r.Serial.compare(Serial, Qt::CaseInsensitive) == 0) {
            errorBox(msg("err_SerialNoIsAlredyIn", QStringLiteral("Серийният номер вече е въведен!")));
            edtBarcode->Clear();
            return false;
        }
    if (functionValue(QStringLiteral("fn_CheckRevisionSerials"),
                      {LocalData.CompanyID, edtArtCode->Text().trimmed(), Serial, LocalData.BGId},
                      QStringLiteral("Result")) == QStringLiteral("1")) {
        errorBox(msg("err_SerialExist", QStringLiteral("Серийният номер вече е въведен в ревизия!")));
        edtBarcode->Clear();
        return false;
    }
    return true;
}

// The same question as in TfReadSerialNo: the quantity to be added plus the rows already listed
// for this shelf. Shelves are compared by id, as that is the key the server works with.
bool TfAddRevisionSerials::CheckShelf()
{
    if (pblPositive) return true;
    const QString shelf = edtShelfId->Text();
    double quantity = pblRequestSerial ? 1 : edtQuantity->Text().toDouble();
    for (const TSerialShelfRow &r : Rows())
        if (r.ShelfId == shelf) quantity += r.Quantity;
    return functionValue(QStringLiteral("fn_CheckShelfQty"),
                         {LocalData.CompanyID, LocalData.BGId, edtBarcode->Text().trimmed(), shelf,
                          edtArtCode->Text().trimmed(), QString::number(quantity, 'f', 0)},
                         QStringLiteral("Available")) == QStringLiteral("1");
}

// The one way into the list, for "Добави", Enter, OK and a finished shelf choice. FromOk tells OK
// from the rest: it may end the dialog without a new row, and it ends it after adding one even if
// the quantity isn't reached. A failed check returns with the dialog still open.
void TfAddRevisionSerials::add(bool FromOk)
{
    const QString serial = edtBarcode->Text().trimmed();
    // OK with a typed serial number skips this block, so that number is checked and added before
    // the dialog ends. With no serial numbers in use, OK on an empty list goes on to add the
    // shelf; once a row is listed it just closes.
    if (FromOk && (serial.isEmpty() || !pblRequestSerial)) {
        // OK with nothing more typed: the rows listed so far.
        if (!pblRequestSerial && lbSerialsNo->Count() == 0 && pblRequestShelf) {
            // Without serial numbers OK takes the shelf shown as the one row.
        } else {
            SetModalResult(mrOk);
            return;
        }
    }
    if (pblRequestSerial && (serial.isEmpty() || !CheckSerial(serial))) {
        if (edtBarcode->CanFocus()) edtBarcode->SetFocus();
        return;
    }
    // An empty code on a new row also drops the id, so that a shelf chosen earlier can't be stored
    // under a code the user has erased. On an existing row the shelf is fixed and may be empty.
    if (pblRequestShelf && pblNewRow && edtShelfCode->Text().trimmed().isEmpty()) {
        edtShelfId->Clear();
        if (edtShelfCode->CanFocus()) edtShelfCode->SetFocus();
        return;
    }
    // The stock check needs a shelf id; without one it is passed over and the chooser opens below,
    // which calls add again with the id filled, and the check is made then.
    if (!pblPositive && pblRequestShelf && !edtShelfId->Text().isEmpty() && !CheckShelf()) {
        errorBox(shelfShortText(edtShelfCode->Text().trimmed(), edtArtCode->Text().trimmed()));
        return;
    }
    if (pblRequestShelf && pblNewRow && edtShelfId->Text().isEmpty()) {
        btnShelfClick(btnShelf);
        return;
    }
    TListItem *it = lbSerialsNo->Add();
    it->Caption = pblRequestSerial ? serial : QString();
    it->SubItems = {pblRequestShelf ? edtShelfCode->Text().trimmed() : QString(),
                    pblRequestShelf ? edtShelfId->Text() : QString()};
    lbSerialsNo->ItemChanged(it);
    edtBarcode->Clear();
    // With serial numbers and a quantity of 3, the third row gives 3 units and closes the dialog.
    // Without them the first row counts as the whole quantity and closes it at once.
    if (Units() >= int(edtQuantity->Text().toDouble()) || FromOk) SetModalResult(mrOk);
}

void TfAddRevisionSerials::btnAddClick(TObject *)
{
    add(false);
}

void TfAddRevisionSerials::btnOkClick(TObject *)
{
    // Clears any earlier result first, because add may return without closing when a check fails.
    SetModalResult(mrNone);
    add(true);
}

// Offers the shelves of the business group, narrowed by the typed code if there is one. For
// documents that take goods out it also asks for this item with a quantity above 0. A choice adds
// the row at once; without one the default shelf fills the edits and the user goes on from there.
void TfAddRevisionSerials::btnShelfClick(TObject *)
{
    const QString code = edtShelfCode->Text().trimmed();
    FilterRows filter;
    filter.Where(QStringLiteral("N_Shelf.BusinessGroup_Id"), QStringLiteral("="), Variant(LocalData.BGId));
    if (!code.isEmpty())
        filter.And(QStringLiteral("N_Shelf.Code"), QStringLiteral("LIKE"),
                   Variant(QLatin1Char('%') + code + QLatin1Char('%')));
    if (!pblPositive)
        filter
            .And(QStringLiteral("G_ShelfEntry_0.fItem_Id"), QStringLiteral("="), Variant(edtArtCode->Text().trimmed()))
            .And(QStringLiteral("G_ShelfEntry_0.sQuantity"), QStringLiteral(">"), Variant(QStringLiteral("0")));
    if (chooseShelf(this, pblPositive ? ShelvesForm : ShelvesWithStockForm, QStringLiteral("Id,Code"), filter.Rows(),
                    Variant::Null(), {edtShelfId, edtShelfCode}, edtShelfId, "TfAddRevisionSerials.btnShelfClick")) {
        add(false);
        return;
    }
    if (pblDefaultShelf.size() == 2) {
        edtShelfId->SetText(pblDefaultShelf[0]);
        edtShelfCode->SetText(pblDefaultShelf[1]);
    }
}

void TfAddRevisionSerials::btnEditClick(TObject *)
{
    TListItem *it = selectedItem(lbSerialsNo);
    if (!it || !pblRequestSerial) return;
    // The question starts empty here, while TfReadSerialNo offers the current number for changing.
    const QString answer = askNewSerial(QString());
    if (answer.isEmpty() || answer == it->Caption) return;
    if (!CheckSerial(answer)) return;
    it->Caption = answer;
    lbSerialsNo->ItemChanged(it);
}

void TfAddRevisionSerials::btnDeleteClick(TObject *)
{
    const int i = lbSerialsNo->ItemIndex();
    if (i >= 0) lbSerialsNo->Delete(i);
    if (lbSerialsNo->Count() == 0 || lbSerialsNo->ItemIndex() < 0) {
        btnEdit->SetEnabled(false);
        btnDelete->SetEnabled(false);
    }
}

void TfAddRevisionSerials::lbSerialsNoClick(TObject *)
{
    const bool any = lbSerialsNo->ItemIndex() >= 0;
    btnEdit->SetEnabled(any && pblRequestSerial);
    btnDelete->SetEnabled(any);
}

void TfAddRevisionSerials::lbSerialsNoDblClick(TObject *Sender)
{
    btnDeleteClick(Sender);
}

// Enter is left alone while the shelf code has the focus, because clearing Key here would keep it
// from edtShelfCodeKeyPress, which the edit calls afterwards.
void TfAddRevisionSerials::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_ESCAPE)) {
        Key = QChar();
        SetModalResult(mrCancel);
    } else if (isStart(Key)) {
        Key = QChar();
        if (edtBarcode->CanFocus()) edtBarcode->SetFocus();
    } else if (Key == QLatin1Char('#') && pblNewRow && ActiveControl() != edtQuantity) {
        Key = QChar();
        if (edtShelfCode->CanFocus()) edtShelfCode->SetFocus();
    } else if (Key == QChar(VK_RETURN)) {
        if (ActiveControl() == edtShelfCode) return;   // the shelf code's own Enter chooses the shelf
        Key = QChar();
        if (ActiveControl() == btnOk)
            btnOkClick(btnOk);
        else if (ActiveControl() == btnCancel)
            SetModalResult(mrCancel);
        else
            add(false);
    }
}

void TfAddRevisionSerials::edtShelfCodeKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        // The id is dropped before the chooser opens, so chooseShelf has no earlier shelf to put
        // back: a cancelled choice can't leave the old id beside a newly typed code.
        edtShelfId->Clear();
        btnShelfClick(btnShelf);
    }
}

void TfAddRevisionSerials::edtQuantityKeyPress(TObject *, QChar &Key)
{
    digitsOnly(Key);
}

void TfAddRevisionSerials::edtBarcodeChange(TObject *)
{
    // Only the serial number decides here. A missing shelf doesn't block the button, since add
    // itself leads the user to the shelf.
    btnAdd->SetEnabled(!pblRequestSerial || !edtBarcode->Text().trimmed().isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// TfItemRelocation

void TfItemRelocation::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(false);
}

QString TfItemRelocation::lcFromShelfId() const
{
    return edFromShelfId->Text();
}

QString TfItemRelocation::lcToShelfId() const
{
    return edToShelfId->Text();
}

// Takes the item from the first value the caller gave and shows it as the window caption. An empty
// list gives an empty item. The focus goes to the source shelf, as the quantity and the choice of
// the target depend on it.
void TfItemRelocation::FormShow(TObject *Sender)
{
    try {
        TfBaseHintDialog::FormShow(Sender);
        if (lHintCaption->Caption().isEmpty())
            lHintCaption->SetCaption(msg("c_ItemRelocation", QStringLiteral("Преместване между рафтове")));
        lcItem_id = pblDefValue.isEmpty() ? QString() : VarToStr(pblDefValue.first().Value).trimmed();
        SetCaption(lcItem_id);
        lHintText->SetCaption(
            msg("c_ItemRelocationHint",
                QStringLiteral("Изберете рафт, от който и на който да се премести артикулът, и количеството.")));
        if (edFromShelf->CanFocus()) edFromShelf->SetFocus();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfItemRelocation.FormShow"));
    }
}

// Offers shelves of the business group that hold this item with a quantity above 0. The fields Id,
// Code and sQuantity are listed in the order of the three target edits, so the choice fills the
// available quantity together with the shelf.
void TfItemRelocation::btnFromShelfClick(TObject *)
{
    const QString code = edFromShelf->Text().trimmed();
    FilterRows restrict;
    restrict.Where(QStringLiteral("N_Shelf.BusinessGroup_Id"), QStringLiteral("="), Variant(LocalData.BGId));
    if (!code.isEmpty())
        restrict.And(QStringLiteral("N_Shelf.Code"), QStringLiteral("LIKE"),
                     Variant(QLatin1Char('%') + code + QLatin1Char('%')));
    restrict.And(QStringLiteral("G_ShelfEntry_0.fItem_Id"), QStringLiteral("="), Variant(lcItem_id))
        .And(QStringLiteral("G_ShelfEntry_0.sQuantity"), QStringLiteral(">"), Variant(QStringLiteral("0")));
    if (chooseShelf(this, ShelvesWithStockForm, QStringLiteral("Id,Code,sQuantity"), Variant::Null(), restrict.Rows(),
                    {edFromShelfId, edFromShelf, edAvailable}, edFromShelfId, "TfItemRelocation.btnFromShelfClick")) {
        // The whole available quantity is proposed.
        lcQuantity = QString::number(edAvailable->Text().toDouble(), 'f', 0);
        // The amount is written without decimals, 12.000 as "12", to match edQuantity, which takes
        // only digits from the keyboard. The user may lower it before applying.
        edQuantity->SetText(lcQuantity);
        // A target equal to the new source is no target.
        if (edToShelfId->Text() == edFromShelfId->Text()) {
            edToShelfId->Clear();
            edToShelf->Clear();
        }
    }
}

// No condition on stock, since the target may be empty of this item. The source shelf is left out
// of the choice once it is known.
void TfItemRelocation::btnToShelfClick(TObject *)
{
    FilterRows filter;
    filter.Where(QStringLiteral("N_Shelf.BusinessGroup_Id"), QStringLiteral("="), Variant(LocalData.BGId))
        .And(QStringLiteral("N_Shelf.Code"), QStringLiteral("LIKE"),
             Variant(QLatin1Char('%') + edToShelf->Text().trimmed() + QLatin1Char('%')));
    if (!edFromShelfId->Text().isEmpty())
        filter.And(QStringLiteral("N_Shelf.Id"), QStringLiteral("<>"), Variant(edFromShelfId->Text()));
    chooseShelf(this, ShelvesForm, QStringLiteral("Id,Code"), filter.Rows(), Variant::Null(), {edToShelfId, edToShelf},
                edToShelfId, "TfItemRelocation.btnToShelfClick");
}

// Sends one move to the server and tells the outcome. ModalResult stays mrNone throughout, so the
// dialog remains open after success and after failure; it is left through "Затвори" or Escape.
void TfItemRelocation::btnOkClick(TObject *)
{
    SetModalResult(mrNone);
    // The hidden ids are tested and not the visible codes, so a code that was typed but not chosen
    // from the list doesn't pass.
    if (edFromShelfId->Text().isEmpty() || edToShelfId->Text().isEmpty() || edQuantity->Text().trimmed().isEmpty()) {
        errorBox(msg("err_Relocation_InvalidData", QStringLiteral("Изберете рафт и въведете количество!")));
        return;
    }
    try {
        const Variant row = exec(procedure("proc_ItemRelocation", QStringLiteral("usp_ItemRelocation")),
                                 {LocalData.CompanyID, lcFromShelfId(), lcToShelfId(), lcItem_id,
                                  edQuantity->Text().trimmed(), LocalData.BGId, QString()});
        const QString error = msg("err_Relocation_ErrorWhileMoving", QStringLiteral("Грешка при преместване: "));
        if (VarIsNullOrEmpty(row)) {
            errorBox(error);
            return;
        }
        // An answer of -1 means failure, with a message key in the second column. msg looks the
        // key up and falls back to the key itself, so an unknown key is at least shown as it is.
        // Any other first value counts as success.
        if (VarToStr(element(row, 0)).trimmed() == QStringLiteral("-1")) {
            const QString key = VarToStr(element(row, 1)).trimmed();
            errorBox(error + (key.isEmpty() ? QString() : msg(key.toLatin1().constData(), key)));
            return;
        }
        MessageDlgEx(msg("msg_Relocation_Success", QStringLiteral("Преместването е извършено.")), mtInformation,
                     MsgButtons({mbOK}), 0);
        ClearControls();
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfItemRelocation.btnOkClick"));
        errorBox(errorTextOf(e));
    }
}

// Empties both shelves and quantities after a move but keeps lcItem_id, so the next move is for
// the same item and begins again at the source shelf.
void TfItemRelocation::ClearControls()
{
    edFromShelf->Clear();
    edFromShelfId->Clear();
    edToShelf->Clear();
    edToShelfId->Clear();
    edQuantity->Clear();
    edAvailable->Clear();
    lcQuantity.clear();
    if (edFromShelf->CanFocus()) edFromShelf->SetFocus();
}

void TfItemRelocation::edQuantityKeyPress(TObject *, QChar &Key)
{
    digitsOnly(Key);
}

// Enter follows the field: in a shelf edit it opens that shelf's chooser with the typed code, on
// "Затвори" it cancels, and elsewhere, the quantity included, it applies the move.
void TfItemRelocation::FormKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_ESCAPE)) {
        Key = QChar();
        SetModalResult(mrCancel);
    } else if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        if (ActiveControl() == edFromShelf)
            btnFromShelfClick(btnFromShelf);
        else if (ActiveControl() == edToShelf)
            btnToShelfClick(btnToShelf);
        else if (ActiveControl() == btnCancel)
            SetModalResult(mrCancel);
        else
            btnOkClick(btnOk);
    }
}

// Writes the chosen record into the edits named as targets in chooseShelf. The id edit must be
// filled by this, because chooseShelf recognises a choice by it. The same holds for the two
// dialogs below.
bool TfReadSerialNo::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    return fillTargets(inSelectedRecords);
}

bool TfAddRevisionSerials::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    return fillTargets(inSelectedRecords);
}

bool TfItemRelocation::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    return fillTargets(inSelectedRecords);
}
