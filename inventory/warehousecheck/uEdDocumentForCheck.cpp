/*
 * Shows one warehouse check and lets its lines be counted, by hand or by scanning, until the check
 * is finished or opened again. cdsMaster holds the check and cdsDetail its lines; the current line
 * decides what LoadCDS puts into cdsSerials and cdsShelf, after a timer pause or straight after
 * the details load. A scan or a typed count lands in the line's Quantity, whose change handler may
 * open the serial-and-shelf dialog. The dialog's rows, the finish and the re-opening reach the
 * server through exec, whose answer row starts with a result code. FormShow reads pblUseShelfs
 * before it attaches the Quantity handler, which depends on it.
 */
#include "inventory/warehousecheck/uEdDocumentForCheck.h"
#include "inventory/warehousecheck/uSerialShelfDialogs.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

#include <QtCore/QRegularExpression>

#include <cmath>

// The "on" lines tie events to handlers by name, and each of those names also stands in the
// SCREEN_HANDLER list at the end; a new handler goes into both. The serial buttons start disabled
// and stay so until ButtonsStateChange has looked at the current line.
CORVAN_DIALOG(
    TfEdDocumentForCheck, "the card of a document for a warehouse check: its list (11780) opens it", R"~(
set self Caption="Документ за проверка"
object pmPost: TPopupMenu
object btnCheck: TAdvGlowButton in pMainHolder Caption="Проверка..." Hint="Приключване" ShowHint=true \
    Align=alRight Width=110 PopupMenu=pmPost
object miPostDocument: TMenuItem in pmPost Caption="Приключи документа"
object miPostSeparator: TMenuItem in pmPost Caption="-"
object acUnlockDocument: TAction in AcListBase Caption="Повторно отключване"
object miUnlockDocument: TMenuItem in pmPost Action=acUnlockDocument
object acShowLogs: TAction in AcListBase Caption="Покажи сканиранията"
object miLineSeparator: TMenuItem in pmLine Caption="-"
object miShowLogs: TMenuItem in pmLine Action=acShowLogs
object acAlocation: TAction in AcListBase Caption="Разпределение"
object miAlocation: TMenuItem in pmLine Action=acAlocation
tab pDetailHolder tsSerials "Серийни номера"
object pSerialButtons: TPanel in tsSerials Align=alTop Height=34
object btnAdd: TButton in pSerialButtons Caption="Добави" Left=6 Top=4 Width=100 Height=26 Enabled=false
object btnDelete: TButton in pSerialButtons Caption="Премахни" Left=112 Top=4 Width=100 Height=26 Enabled=false
object cdsSerials: TIncClientDataSet
object dsSerials: TDataSource DataSet=cdsSerials
object dbgSerials: TwwDBGrid in tsSerials Align=alClient DataSource=dsSerials ReadOnly=true
tab pDetailHolder tsShelf "Локация"
object pShelfButtons: TPanel in tsShelf Align=alTop Height=34 Visible=false
object btnShelfAdd: TButton in pShelfButtons Caption="Добави" Left=6 Top=4 Width=100 Height=26
object btnShelfDelete: TButton in pShelfButtons Caption="Премахни" Left=112 Top=4 Width=100 Height=26
object cdsShelf: TIncClientDataSet
object dsShelf: TDataSource DataSet=cdsShelf
object dbgShelf: TwwDBGrid in tsShelf Align=alClient DataSource=dsShelf ReadOnly=true
on btnAdd.OnClick btnAddClick
on btnDelete.OnClick btnDeleteClick
on btnCheck.OnClick btnCheckClick
on miPostDocument.OnClick miPostDocumentClick
on acUnlockDocument.OnExecute acUnlockDocumentExecute
on acShowLogs.OnExecute acShowLogsExecute
on acAlocation.OnExecute acAlocationExecute
dataset cdsMaster
tab pcMaster tsMainData "Документ"
section "Документ за проверка"
field DocumentNo "Документ №" edit Enabled=false
field DocumentDate "Дата" date Enabled=false
field DocumentType "Вид документ" combo Enabled=false
field Sender_Code "Изпращащ обект" edit Enabled=false
field Sender_Name "Изпращащ обект (име)" edit Enabled=false Width=240
field Receiver_Code "Получаващ обект" edit Enabled=false
field Receiver_Name "Получаващ обект (име)" edit Enabled=false Width=240
field isClosed "Приключен" check Enabled=false
)~",
    {SCREEN_HANDLER(TfEdDocumentForCheck, btnCheckClick), SCREEN_HANDLER(TfEdDocumentForCheck, miPostDocumentClick),
     SCREEN_HANDLER(TfEdDocumentForCheck, acUnlockDocumentExecute),
     SCREEN_HANDLER(TfEdDocumentForCheck, acShowLogsExecute), SCREEN_HANDLER(TfEdDocumentForCheck, acAlocationExecute),
     SCREEN_HANDLER(TfEdDocumentForCheck, btnAddClick), SCREEN_HANDLER(TfEdDocumentForCheck, btnDeleteClick)});

namespace {

// The fallback is shown when there is no data module; callers may also pass a server's own text as
// both key and fallback.
QString msg(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// A missing dataset, a closed one and an unknown field all give an empty text, so callers need no
// checks of their own but cannot tell these cases apart either.
QString value(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Takes element i counted from the array's own lower bound. With bounds 0 to 1, i = 2 gives Null
// instead of an index error; a plain value behaves as an array of one, so only i = 0 returns it.
Variant element(const Variant &row, int i)
{
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

// Null or empty counts 0, a plain value 1, and an array with bounds 0 to 2 counts 2 - 0 + 1 = 3.
int elements(const Variant &rows)
{
    if (VarIsNullOrEmpty(rows)) return 0;
    if (!VarIsArray(rows)) return 1;
    return rows.HighBound() - rows.LowBound() + 1;
}

// The procedure a message key names; only a plain name goes into the statement.
QString procedure(const char *key, const QString &fallback)
{
    // The name is joined into the SQL text unquoted, so it has to pass the pattern first: letters,
    // digits and underscores, with at most one prefix before a dot. "dbo.usp_Close" passes;
    // "a.b.c" or a name with a blank inside throws before anything is sent.
    const QString name = msg(key, fallback).trimmed();
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(name));
    return name;
}

// Runs "exec <procedure> 'a','b',..." and answers its first row; a call the server refused answers ["1", its
// reason], as a refusal the procedure answers itself.
Variant exec(const QString &proc, const QStringList &args)
{
    // Every argument goes out as a quoted text, numbers included: the arguments 7 and A become
    // '7','A'. Their order must match the procedure's parameters, as no names are sent.
    QStringList quoted;
    for (const QString &a : args) quoted << QuotedStr(a);
    Variant row;
    TrdmCorvanClient *server = DM->GetServerMethods();
    // A negative result is turned into the same two-element row a procedure uses to refuse, so
    // callers handle both failures in one branch.
    if (server->RequestValue(-1, QStringLiteral("exec ") + proc + QLatin1Char(' ') + quoted.join(u','), QString(),
                             Variant::Null(), row, false) < 0)
        return VarArrayOf({Variant(QStringLiteral("1")), Variant(server->ReasonOf(QStringLiteral("RequestValue")))});
    return row;
}

}   // namespace

TfEdDocumentForCheck::~TfEdDocumentForCheck() = default;

// A text that is empty or not a number converts to 0, and Outgoing() counts 0 as an outgoing kind.
int TfEdDocumentForCheck::DocumentType()
{
    return value(cdsMaster, "DocumentType").toInt();
}

bool TfEdDocumentForCheck::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    // Checks come from their documents: the card neither creates nor deletes one, and a finished one is read only.
    if (ForDelete && !ForEdit && !ForInsert) return false;
    // The flag's text may be "1" or "True" in any letter case. An open check is then judged by the
    // base class; BarcodeCallBack uses this method to turn away scans on a finished one.
    if (value(cdsMaster, "isClosed") == QStringLiteral("1") ||
        value(cdsMaster, "isClosed").compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return false;
    return TfBaseEditDocument::CheckDataModification(ForEdit, ForDelete, ForInsert);
}

void TfEdDocumentForCheck::AfterConstruction()
{
    // The base runs before the timer exists, which is why the scroll handler and LoadCDS test
    // tmrRefreshLocation for null.
    TfBaseEditDocument::AfterConstruction();
    tmrRefreshLocation = new TTimer(this);
    // Starts switched off: a scroll of the lines arms it, and LoadCDS disarms it again.
    tmrRefreshLocation->SetEnabled(false);
    tmrRefreshLocation->SetInterval(300);
    tmrRefreshLocation->OnTimer = TNotifyEvent(this, &TfEdDocumentForCheck::tmrRefreshLocationTimer);
}

// With the master dataset closed this answers false, the same as for an open check, so
// ButtonsStateChange and EnableControls test Active() first.
bool TfEdDocumentForCheck::isClosed()
{
    const QString closed = value(cdsMaster, "isClosed");
    return closed == QStringLiteral("1") || closed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

void TfEdDocumentForCheck::acGetDetailsExecute(TObject *Sender)
{
    // The serial numbers and shelf entries belong to the current line, not to the check: the base loads the other
    // datasets, LoadCDS these two.
    {
        // A dataset's Tag is its index in pblUsedCDS. An entry is taken over only if the index is
        // above 0, within the list and the entry really points to that dataset.
        QList<std::pair<int, TIncClientDataSet *>> own;
        for (TIncClientDataSet *ds :
             {static_cast<TIncClientDataSet *>(cdsSerials), static_cast<TIncClientDataSet *>(cdsShelf)})
            if (const qsizetype i = ds ? qsizetype(ds->Tag()) : -1;
                i > 0 && i < pblUsedCDS.size() && pblUsedCDS[i].CDS == ds) {
                own.append({int(i), ds});
                // With the pointer cleared, the base finds no dataset of ours in this entry; the
                // index and pointer kept in own allow it to be put back.
                pblUsedCDS[i].CDS = nullptr;
            }
        // The destructor puts the pointers back even when the base load throws; otherwise the
        // entries would stay without a dataset for every later load. It refers to own, so it must
        // be declared after it.
        struct TRestore {
            QList<TCDSOptions> &used;
            const QList<std::pair<int, TIncClientDataSet *>> &own;
            ~TRestore()
            {
                for (const auto &[i, ds] : own) used[i].CDS = ds;
            }
        } restore{pblUsedCDS, own};
        // The enclosing block ends right after this call on purpose: the entries have to be whole
        // again before LoadCDS uses them.
        TfBaseEditDocument::acGetDetailsExecute(Sender);
    }
    // Loaded directly rather than through the timer. LoadCDS also switches off a countdown that
    // scrolling during the base load may have started, so the same rows are not fetched twice.
    LoadCDS(2);
    LoadCDS(3);
}

void TfEdDocumentForCheck::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterScroll(DataSet);
    // The serial numbers and shelves follow the line once the cursor has rested on it.
    if (tmrRefreshLocation) {
        // Off and on again restarts the countdown. Moving through ten lines at 100 ms each thus
        // causes one load, 300 ms after the last move, instead of ten server requests.
        tmrRefreshLocation->SetEnabled(false);
        tmrRefreshLocation->SetEnabled(true);
    }
}

// Fires once per rest of the cursor, because LoadCDS switches the timer off as its first step.
void TfEdDocumentForCheck::tmrRefreshLocationTimer(TObject *)
{
    LoadCDS(2);
    LoadCDS(3);
}

// Fetches from the server the rows that belong to the current line and shows them. Exceptions end
// here in TELException, and the buttons are brought up to date whether the load worked or not. An
// N other than 2 or 3 loads nothing.
void TfEdDocumentForCheck::LoadCDS(int N)
{
    if (tmrRefreshLocation) tmrRefreshLocation->SetEnabled(false);
    try {
        // Dataset 2 is the serial numbers', 3 the shelf entries' (their places among the screen's datasets).
        TIncClientDataSet *ds = N == 2 ? static_cast<TIncClientDataSet *>(cdsSerials)
            : N == 3                   ? static_cast<TIncClientDataSet *>(cdsShelf)
                                       : nullptr;
        // A dataset without a valid place in pblUsedCDS is skipped, as its entry supplies the
        // provider name and receives the data.
        const qsizetype at = ds ? qsizetype(ds->Tag()) : -1;
        if (at > 0 && at < pblUsedCDS.size() && DM && DM->ServerCalls()) {
            TCDSOptions &entry = pblUsedCDS[at];
            // Both ids come from the line under the cursor at this moment, so the cursor must
            // already stand on the wanted line. Shelf entries are matched by the check's Id as
            // well, serial numbers by the line alone.
            const QString line = value(cdsDetail, "Id"), company = value(cdsDetail, "Comp_id");
            FilterRows filter;
            if (N == 2)
                filter.Where(QStringLiteral("N_ItemSerialsNo.Master_id"), QStringLiteral("="), Variant(line))
                    .And(QStringLiteral("N_ItemSerialsNo.Comp_Id"), QStringLiteral("="), Variant(company));
            else
                filter
                    .Where(QStringLiteral("G_ShelfEntry.SourceDocument_Id"), QStringLiteral("="),
                           Variant(value(cdsMaster, "Id")))
                    .And(QStringLiteral("G_ShelfEntry.SourceDocumentLine_Id"), QStringLiteral("="), Variant(line))
                    .And(QStringLiteral("G_ShelfEntry.Comp_Id"), QStringLiteral("="), Variant(company));
            Variant descr;
            // The request number is N + 10, so 12 for the serial numbers and 13 for the shelf
            // entries. The last argument is 1 only while the entry has no field descriptions yet.
            // A result other than 0 leaves the rows on screen as they were.
            if (DM->ServerCalls()->RequestData(pblForm_Id, N + 10, entry.ProviderName, filter.Rows(), QString(),
                                               pblParams, descr, VarIsNullOrEmpty(entry.vFieldsDescr) ? 1 : 0) == 0) {
                // Descriptions are kept for the following loads; an empty answer must not wipe
                // those already held.
                if (!VarIsNullOrEmpty(descr)) entry.vFieldsDescr = descr;
                ShowRequestedData(entry);
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdDocumentForCheck.LoadCDS"));
    }
    ButtonsStateChange();
}

void TfEdDocumentForCheck::ButtonsStateChange()
{
    // Loads can reach this point before the screen's buttons exist.
    if (!btnAdd || !btnDelete) return;
    const bool open = cdsMaster && cdsMaster->Active() && !isClosed();
    btnDelete->SetEnabled(open && cdsSerials && cdsSerials->Active() && !cdsSerials->IsEmpty());
    const bool lines = cdsDetail && cdsDetail->Active() && !cdsDetail->IsEmpty();
    // Compares recorded serial numbers with the count rounded to whole units: a count of 5 with 3
    // serial numbers enables the button, with 5 it is disabled. The open test keeps both buttons
    // off on a finished check.
    btnAdd->SetEnabled(open && lines && value(cdsDetail, "ItemTracking") == QStringLiteral("1") && cdsSerials &&
                       cdsSerials->Active() &&
                       cdsSerials->RecordCount() <
                           std::lround(cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat()));
}

void TfEdDocumentForCheck::btnAddClick(TObject *)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty() || !cdsSerials->Active()) return;
    const long quantity = std::lround(cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat());
    // The units still without a serial number, never below 0: a count of 5 with 3 recorded gives
    // 2, with 6 recorded gives 0 and the dialog does not open.
    const long remaining = cdsSerials->RecordCount() < quantity ? quantity - cdsSerials->RecordCount() : 0;
    if (remaining <= 0) return;
    CallAddSerialsDlg(value(cdsDetail, "Item_Id"), double(remaining), value(cdsDetail, "Id"));
}

void TfEdDocumentForCheck::btnDeleteClick(TObject *)
{
    if (!cdsSerials->Active() || cdsSerials->IsEmpty()) return;
    TrdmCorvanClient *server = DM->GetServerMethods();
    // A refusal of the server is said (the serial number stays listed).
    if (server->ExecuteSQLScript(QStringLiteral("DELETE N_ItemSerialsNo WHERE Comp_id = ") +
                                 QuotedStr(LocalData.CompanyID) + QStringLiteral(" AND Id = ") +
                                 QuotedStr(value(cdsSerials, "Id"))) != 0) {
        // The server's own reason is preferred; the general message stands in when it gives none.
        const QString why = server->ReasonOf(QStringLiteral("ExecuteSQLScript"));
        errorBox(why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why);
    }
    // Reloads after a refusal too, so the list shows what the server really holds, and LoadCDS
    // then updates the buttons.
    LoadCDS(2);
}

void TfEdDocumentForCheck::FormShow(TObject *Sender)
{
    TfBaseEditDocument::FormShow(Sender);
    // The base has to open the dataset first, since this walks its existing fields. The header is
    // for display; only the lines are counted.
    if (cdsMaster && cdsMaster->Active())
        for (TField *f : cdsMaster->Fields()) f->SetReadOnly(true);
    try {
        Variant v;
        DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("N_Businessgroup"), QStringLiteral("UseShelfs"),
            FilterRows()
                .Where(QStringLiteral("N_Businessgroup.Id"), QStringLiteral("="), Variant(LocalData.BGId))
                .And(QStringLiteral("N_Businessgroup.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            v, false);
        // An empty answer converts to 0. If the request throws, the field keeps its earlier value,
        // 0 at first, and shelves are then not asked for.
        pblUseShelfs = VarToStr(element(v, 0)).trimmed().toInt();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdDocumentForCheck.FormShow"));
    }
    if (cdsDetail && cdsDetail->Active())
        if (TField *q = cdsDetail->FindField(QStringLiteral("Quantity")))
            q->OnChange = TFieldNotifyEvent(this, &TfEdDocumentForCheck::QuantityOnChange);
    if (dbgShelf) DoLoadGridView(dbgShelf);
    if (dbgSerials) DoLoadGridView(dbgSerials);
    EnableControls();
}

void TfEdDocumentForCheck::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditDocument::FormClose(Sender, Action);
    if (dbgShelf) DoSaveGridView(dbgShelf);
    if (dbgSerials) DoSaveGridView(dbgSerials);
}

void TfEdDocumentForCheck::EnableControls()
{
    // Without the isClosed field the state is unknown, and the controls keep whatever state they
    // have.
    if (!cdsMaster || !cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("isClosed"))) return;
    const bool closed = isClosed();
    acUnlockDocument->SetEnabled(closed);
    miPostDocument->SetEnabled(!closed);
    if (dbgDetail) dbgDetail->SetReadOnly(closed);
    ButtonsStateChange();
}

// The commands are set from the current isClosed just before the menu opens, so it offers either
// finishing or re-opening.
void TfEdDocumentForCheck::btnCheckClick(TObject *Sender)
{
    EnableControls();
    PopUpButtonClick(Sender);
}

// The first source that knows the code decides. A cross reference returns its item at once; a
// serial number only replaces the code by an item id, which must then exist in N_Item like a
// directly scanned item code.
QString TfEdDocumentForCheck::ItemOfCode(const QString &Code, int CodeType)
{
    TrdmCorvanClient *server = DM->GetServerMethods();
    Variant found;
    FilterRows cross;
    cross.Where(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), QStringLiteral("="), Variant(CodeType));
    if (CodeType != 1)
        cross.And(QStringLiteral("N_ItemCrossRef.Cross_Ref_TypeNo"), QStringLiteral("="),
                  Variant(value(cdsMaster, "N_Contragent_Code")));
    cross.And(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), QStringLiteral("="), Variant(Code));
    if (server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"), cross, found, true) > 0 &&
        elements(found) > 0) {
        // The answer may be a list of rows or a flat list of values; both shapes are reduced to
        // the first value of the first row.
        const Variant first = element(found, 0);
        return VarToStr(VarIsArray(first) ? element(first, 0) : first).trimmed();
    }
    QString code = Code;
    found = Variant::Null();
    // Limited to serial numbers recorded on this check: the same number on another check is not
    // found here, and the text then goes on as an item code.
    const int serials = server->RequestValue(
        0, QStringLiteral("N_ItemSerialsNo"), QStringLiteral("item_id"),
        FilterRows()
            .Where(QStringLiteral("N_ItemSerialsNo.Document_Id"), QStringLiteral("="), Variant(value(cdsMaster, "Id")))
            .And(QStringLiteral("N_ItemSerialsNo.SerialNo"), QStringLiteral("="), Variant(Code)),
        found, true);
    if (serials >= 3) {
        errorBox(msg("err_ItemsWithSameSerial", QStringLiteral("Серийният номер е записан за повече артикули!")));
        return QString();
    }
    if (serials > 0) {
        const Variant first = element(found, 0);
        code = VarToStr(VarIsArray(first) ? element(first, 0) : first).trimmed();
    }
    // Cleared so that an answer of the previous request cannot be taken for this one's.
    found = Variant::Null();
    if (server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("N_Item.Id"),
                             FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(code)), found,
                             true) <= 0) {
        // The message names the code looked up last, which is the serial number's item id if a
        // serial number was found.
        errorBox(msg("err_ItemCodeNotFound", QStringLiteral("Артикул с код %s не е намерен!"))
                     .replace(QStringLiteral("%s"), code));
        return QString();
    }
    return code;
}

void TfEdDocumentForCheck::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    // Set for the whole scan and cleared on each way out: the early returns, the catch block and
    // the end. A new return in between has to clear it too.
    pblSelectorWithoutLike = true;
    try {
        if (!cdsMaster->Active() || value(cdsMaster, "Id").isEmpty()) {
            errorBox(msg("err_DocNotSelected", QStringLiteral("Не е избран документ!")));
            pblSelectorWithoutLike = false;
            return;
        }
        if (!CheckDataModification(true, false, false)) {
            errorBox(msg("err_wms_CheckIsClosed", QStringLiteral("Проверката е приключена!")));
            pblSelectorWithoutLike = false;
            return;
        }
        const QString item = ItemOfCode(Barcode.trimmed(), CodeType);
        if (item.isEmpty()) {
            pblSelectorWithoutLike = false;
            return;
        }
        bool found = false;
        // What the log will record as counted. It has to follow the real change of the line: a
        // scan with quantity 3 adds 1 to an existing line and logs 1, but appends a new line with
        // 3 and logs 3.
        double added = Quantity;
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            if (value(cdsDetail, "Item_Id").compare(item, Qt::CaseInsensitive) == 0) {
                cdsDetail->Edit();
                TField *q = cdsDetail->FieldByName(QStringLiteral("Quantity"));
                // This write runs QuantityOnChange, which may open the serial-and-shelf dialog
                // before the next statement is reached.
                q->SetAsFloat(q->AsFloat() + 1);
                // The dialog may already have saved or cancelled the line. Post is legal only
                // while the dataset is still in edit state, hence the test.
                if (cdsDetail->State() == dsEdit) cdsDetail->Post();
                found = true;
                added = 1;
                break;
            }
            cdsDetail->Next();
        }
        if (!found) {
            cdsDetail->Append();
            // Item and master come before Quantity because the Quantity write triggers
            // QuantityOnChange, which gives up when the item is empty.
            cdsDetail->FieldByName(QStringLiteral("Item_Id"))->SetAsString(item);
            cdsDetail->FieldByName(QStringLiteral("Master_Id"))->SetAsString(value(cdsMaster, "Id"));
            cdsDetail->FieldByName(QStringLiteral("DocumentQuantity"))->SetAsFloat(0);
            cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Quantity);
            // The change handler saves a new line before it opens the dialog, so the insert may be
            // over by now.
            if (cdsDetail->State() == dsInsert) cdsDetail->Post();
        }
        // A scan whose save did not succeed is not logged. Locate puts the cursor back on the
        // item's line, since the log needs that line's Id and the save may have moved it.
        acSaveExecute(acSave);
        // The scan in the check's log, once the count is saved.
        if (pblSuccessSave && cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(item), {}))
            DM->GetServerMethods()->ExecuteStoredProcedure(
                QStringLiteral("usp_wms_LogScan"),
                Variant(TVariantArray{Variant(LocalData.CompanyID), Variant(value(cdsMaster, "Id")),
                                      Variant(value(cdsDetail, "Id")), Variant(Barcode.trimmed()), Variant(item),
                                      Variant(added), Variant(LocalData.UserId)}));
        acRefreshExecute(acRefresh);
    } catch (...) {
        pblSelectorWithoutLike = false;
        throw;
    }
    pblSelectorWithoutLike = false;
}

void TfEdDocumentForCheck::miPostDocumentClick(TObject *)
{
    // Saved first, so that the comparison below and the server procedure work from the same
    // counts.
    acSaveExecute(acSave);
    if (Outgoing()) {
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            // Quantities are fractional numbers, so differences up to 0.0005 pass: 2 against
            // 2.0004 is equal, 2 against 2.001 stops the finish. The cursor stays on the first
            // differing line, ready for correction.
            if (std::abs(cdsDetail->FieldByName(QStringLiteral("DocumentQuantity"))->AsFloat() -
                         cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat()) > 0.0005) {
                errorBox(msg("err_DocumentForCheck_LinesWithDifQty",
                             QStringLiteral("Има редове с количество, различно от количеството в документа!")));
                return;
            }
            cdsDetail->Next();
        }
    }
    if (MessageDlgEx(msg("que_DocumentForCheck_Publish", QStringLiteral("Желаете ли да приключите проверката?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
        const Variant row =
            exec(procedure("proc_UnlockDocumentFormCheck", QStringLiteral("usp_UnlockDocumentFormCheck")),
                 {LocalData.CompanyID, value(cdsMaster, "Document_Id"), value(cdsMaster, "DocumentType"),
                  LocalData.UserId, LocalData.BGId});
        const Variant first = element(row, 0);
        // "1" as the first element means refused, and an empty answer is treated the same, so
        // silence from the server is not taken as success. Other values pass.
        const QString answer = VarIsNullOrEmpty(first) ? QStringLiteral("1") : VarToStr(first).trimmed();
        if (answer == QStringLiteral("1")) {
            const QString key = VarToStr(element(row, 1));
            // The second element may be a message key or a finished text. As it is also the
            // fallback, a text with no message of its own is shown as it came, even where the
            // conversion to Latin-1 alters the key used for the lookup.
            const QString text = key.isEmpty() ? QString() : msg(key.toLatin1().constData(), key);
            errorBox(msg("inf_OperationError", QStringLiteral("Грешка!")) + QStringLiteral("   ") + text);
            // Leaves the method before the caller is refreshed and the card closed, so a refused
            // check stays on screen.
            throw Exception(msg("inf_OperationError", QStringLiteral("Грешка!")));
        }
        MessageDlgEx(msg("inf_OperationSuccess", QStringLiteral("Операцията е изпълнена успешно.")), mtInformation,
                     MsgButtons({mbOK}), 0);
    }
    if (auto *caller = Supports<IBaseIntf>(Caller)) caller->Refresh();
    Close();
}

void TfEdDocumentForCheck::acUnlockDocumentExecute(TObject *)
{
    if (MessageDlgEx(msg("que_DocumentForCheck_Unlock", QStringLiteral("Желаете ли да отключите проверката?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    // Takes the check's own Id besides the source document's, unlike the finishing call. A refusal
    // here is shown and the card simply stays as it is.
    const Variant row = exec(procedure("proc_ReOpenDocumentFormCheck", QStringLiteral("usp_ReOpenDocumentFormCheck")),
                             {LocalData.CompanyID, value(cdsMaster, "Id"), value(cdsMaster, "Document_Id"),
                              value(cdsMaster, "DocumentType"), LocalData.UserId, LocalData.BGId});
    const Variant first = element(row, 0);
    const QString answer = VarIsNullOrEmpty(first) ? QStringLiteral("1") : VarToStr(first).trimmed();
    if (answer == QStringLiteral("1")) {
        const QString key = VarToStr(element(row, 1));
        errorBox(key.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!"))
                               : msg(key.toLatin1().constData(), key));
        return;
    }
    MessageDlgEx(msg("inf_OperationSuccess", QStringLiteral("Операцията е изпълнена успешно.")), mtInformation,
                 MsgButtons({mbOK}), 0);
    // The refresh must come first: EnableControls reads isClosed from the dataset, which holds the
    // old state until then.
    acRefreshExecute(acRefresh);
    EnableControls();
}

void TfEdDocumentForCheck::acShowLogsExecute(TObject *)
{
    try {
        const QString line = value(cdsDetail, "Id"), check = value(cdsMaster, "Id");
        // Two separate filters are passed, one for the current line and one for the whole check;
        // each is Null when its id is empty, as on a check without lines.
        RequestForm(
            11870, TShowOption{so_Normal},
            line.isEmpty() ? Variant::Null()
                           : FilterRows()
                                 .Where(QStringLiteral("DocumentForCheckLine_Id"), QStringLiteral("="), Variant(line))
                                 .Rows(),
            check.isEmpty()
                ? Variant::Null()
                : FilterRows().Where(QStringLiteral("DocumentForCheck_Id"), QStringLiteral("="), Variant(check)).Rows(),
            Variant::Null(), nullptr, {}, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdDocumentForCheck.acShowLogsExecute"));
    }
}

void TfEdDocumentForCheck::acAlocationExecute(TObject *)
{
    try {
        const QString check = value(cdsMaster, "Id");
        // The check's Id and kind go along as default values. Master_Id is the same id the filter
        // uses, and the filter covers the whole check rather than the current line.
        TDefaultValue master;
        master.FieldName = QStringLiteral("Master_Id");
        master.Value = Variant(check);
        TDefaultValue type;
        type.FieldName = QStringLiteral("DocumentType");
        type.Value = Variant(value(cdsMaster, "DocumentType"));
        RequestForm(11910, TShowOption{so_Normal}, Variant::Null(),
                    check.isEmpty() ? Variant::Null()
                                    : FilterRows()
                                          .Where(QStringLiteral("D_DocumentForCheckSubDetail.Master_Id"),
                                                 QStringLiteral("="), Variant(check))
                                          .Rows(),
                    Variant::Null(), nullptr, TDefaultValues{master, type}, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdDocumentForCheck.acAlocationExecute"));
    }
}

// Expects the cursor of cdsDetail to stand on the line LineId names, because the item's tracking
// is read from the dataset and not from a parameter.
void TfEdDocumentForCheck::CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId)
{
    TfAddRevisionSerials *dialog = MakeSerialsDialog ? MakeSerialsDialog(this) : New<TfAddRevisionSerials>(this);
    // Frees the dialog on every way out, Cancel and exceptions included. It must live past
    // ShowModal, as its rows are read afterwards.
    struct TFree {
        TfAddRevisionSerials *d;
        ~TFree() { FreeComponentNow(d); }
    } guard{dialog};
    dialog->edtArtCode->SetText(ItemId);
    dialog->edtQuantity->SetText(QString::number(Quantity, 'f', 0));
    dialog->pblRequestShelf = pblUseShelfs == 1;
    dialog->pblRequestSerial = value(cdsDetail, "ItemTracking") == QStringLiteral("1");
    dialog->pblNewRow = true;
    const bool incoming = !Outgoing();
    // True when the sign of the quantity agrees with the direction: 3 on an incoming check or -3
    // on an outgoing one gives true, 3 on an outgoing one gives false.
    dialog->pblPositive = (incoming && Quantity > 0) || (!incoming && Quantity < 0);
    if (dialog->ShowModal() != mrOk) {
        acCancelExecute(acCancel);
        acRefreshExecute(acRefresh);
        return;
    }
    QStringList refusals;
    // Resolved before the loop, so an unusable procedure name throws before the first row is sent.
    const QString proc = procedure("proc_AddItemSerialAndShelf", QStringLiteral("usp_AddItemSerialAndShelf"));
    for (const TSerialShelfRow &r : dialog->Rows()) {
        const Variant row =
            exec(proc,
                 {LocalData.CompanyID, value(cdsMaster, "Id"), value(cdsMaster, "DocumentType"), LineId, ItemId,
                  r.Serial, r.ShelfId, QString::number(r.Quantity, 'f', 0), LocalData.BGId, LocalData.UserId});
        const Variant first = element(row, 0);
        // Only an explicit "0" counts as stored; an empty answer is listed as a refusal. Each row
        // is its own call, and a refused one does not keep the following rows from being sent.
        if (!VarIsNullOrEmpty(first) && VarToStr(first).trimmed() == QStringLiteral("0")) continue;
        const QString why = VarToStr(element(row, 1)).trimmed();
        // A row is named by its serial number, or by its shelf code when it has none.
        refusals << (r.Serial.isEmpty() ? r.ShelfCode : r.Serial) + QStringLiteral(": ") +
                (why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why);
    }
    if (!refusals.isEmpty())
        errorBox(msg("err_SerialRowsRefused", QStringLiteral("Не са записани:")) + QLatin1Char('\n') +
                 refusals.join(QLatin1Char('\n')));
    // Called from QuantityOnChange, the line may still hold the unsaved count, which has to be
    // stored before the refresh reloads the lines. From the add button there is usually nothing
    // pending.
    if (cdsDetail->State() == dsEdit || cdsDetail->State() == dsInsert) acSaveExecute(acSave);
    acRefreshExecute(acRefresh);
}

void TfEdDocumentForCheck::QuantityOnChange(TField *Sender)
{
    // Not again while it runs: the dialog's own writes do not come back here.
    if (!Sender || m_inQuantityChange) return;
    m_inQuantityChange = true;
    // Clears the flag on every exit, the early returns and exceptions included; left set, it would
    // silence the handler for the rest of the card's life.
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{m_inQuantityChange};
    try {
        const QString item = value(cdsDetail, "Item_Id");
        if (value(cdsMaster, "Document_Id").isEmpty() && value(cdsMaster, "Id").isEmpty()) return;
        if (item.isEmpty()) return;
        const long now = std::lround(Sender->AsFloat());
        bool whole = false;
        const QString oldText = VarToStr(Sender->OldValue()).trimmed();
        const double oldValue = oldText.toDouble(&whole);
        // whole first tells whether the old text was a number at all; the 1e-9 test then demands
        // that it has no fraction. On a new line the old value is empty, so before is 0 and a
        // count of 4 asks for 4 units; a change from 2 to 5 asks for 3.
        const long before = whole && std::fabs(oldValue - std::round(oldValue)) < 1e-9 ? std::lround(oldValue) : 0;
        const bool tracked = value(cdsDetail, "ItemTracking") == QStringLiteral("1");
        // Only units added ask for serial numbers and shelves; fewer units leave the recorded ones to "Премахни".
        if (now > before && (tracked || pblUseShelfs == 1)) {
            // A new line exists on the server before its serial numbers do.
            if (cdsDetail->State() == dsInsert) acSaveExecute(acSave);
            // The line's Id is read only now, after a possible save, so the dialog's rows are
            // stored under the Id the saved line carries.
            CallAddSerialsDlg(item, double(now - before), value(cdsDetail, "Id"));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdDocumentForCheck.QuantityOnChange"));
    }
}
