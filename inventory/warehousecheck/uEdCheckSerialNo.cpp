/*
 * Lays a posted document out on the server as check lines, then edits those lines and the serial
 * numbers that belong to them. The hidden edtDocumentId drives the form: its change runs the
 * server procedure and reloads both lists, so kind and number have to be in place before it is
 * written. BuildTabFilter turns the three edits into the restriction of the lines, and LoadCDS(1)
 * follows with the serials of the current line. A scan, the add button and a typed quantity meet
 * in CallAddSerialsDlg, which reads pblQuantity and pblCalcQty, so callers set both first. Reloads
 * may move the cursor; the code therefore keeps the line's Id and locates it again before loading
 * serials.
 */
#include "inventory/warehousecheck/uEdCheckSerialNo.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

#include <QtCore/QRegularExpression>

#include <cmath>

// The layout text and the handler list belong together: each name after "on" needs its
// SCREEN_HANDLER entry below. The buttons for adding and removing and the action that loads lines
// start disabled, because ButtonsStateChange decides about them once data is there.
CORVAN_SCREEN(
    TfEdCheckSerialNo, R"~(
set self Caption="Проверка на серийни номера" Width=1000 Height=600
object pDocument: TPanel in TabSheet1 Align=alClient
object lblDocumentType: TLabel in pDocument Caption="Вид док." Left=8 Top=12 Width=60 Height=18
object cbDocumentType: TComboBox in pDocument Left=70 Top=8 Width=260 Height=24
object lblDocumentNo: TLabel in pDocument Caption="№" Left=342 Top=12 Width=20 Height=18
object edtDocumentNo: TEdit in pDocument Left=366 Top=8 Width=160 Height=24
object btnDocumentSelector: TButton in pDocument Caption="..." Left=530 Top=8 Width=26 Height=24
object edtDocumentType: TEdit in pDocument Left=600 Top=8 Width=20 Height=24 Visible=false
object edtDocumentId: TEdit in pDocument Left=630 Top=8 Width=20 Height=24 Visible=false
object pmFunctions: TPopupMenu
object btnFunctions: TButton in pDocument Caption="Функции" Left=570 Top=8 Width=100 Height=24
object miDeliverToClient: TMenuItem in pmFunctions Caption="Потвърждаване"
object acGetDocumentLines: TAction in AcListBase Caption="Зареди редовете от документа" Enabled=false
object miGetDocumentLines: TMenuItem in pmFunctions Action=acGetDocumentLines
object pSerials: TPanel in tsMaster Align=alRight Width=320
object pSerialButtons: TPanel in pSerials Align=alTop Height=34
object btnAdd: TButton in pSerialButtons Caption="Добави" Left=6 Top=4 Width=100 Height=26 Enabled=false
object btnDelete: TButton in pSerialButtons Caption="Премахни" Left=112 Top=4 Width=100 Height=26 Enabled=false
object cdsSerials: TIncClientDataSet
object dsSerials: TDataSource DataSet=cdsSerials
object dbgSerials: TwwDBGrid in pSerials Align=alClient DataSource=dsSerials ReadOnly=true
on cbDocumentType.OnChange cbDocumentTypeChange
on edtDocumentNo.OnKeyPress edtDocumentNoKeyPress
on btnDocumentSelector.OnClick btnDocumentSelectorClick
on edtDocumentId.OnChange edtDocumentIdChange
on btnFunctions.OnClick btnFunctionsClick
on miDeliverToClient.OnClick miDeliverToClientClick
on acGetDocumentLines.OnExecute acGetDocumentLinesExecute
on btnAdd.OnClick btnAddClick
on btnDelete.OnClick btnDeleteClick
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
    {SCREEN_HANDLER(TfEdCheckSerialNo, cbDocumentTypeChange), SCREEN_HANDLER(TfEdCheckSerialNo, edtDocumentNoKeyPress),
     SCREEN_HANDLER(TfEdCheckSerialNo, btnDocumentSelectorClick),
     SCREEN_HANDLER(TfEdCheckSerialNo, edtDocumentIdChange), SCREEN_HANDLER(TfEdCheckSerialNo, btnFunctionsClick),
     SCREEN_HANDLER(TfEdCheckSerialNo, miDeliverToClientClick),
     SCREEN_HANDLER(TfEdCheckSerialNo, acGetDocumentLinesExecute), SCREEN_HANDLER(TfEdCheckSerialNo, btnAddClick),
     SCREEN_HANDLER(TfEdCheckSerialNo, btnDeleteClick), SCREEN_HANDLER(TfEdCheckSerialNo, cdsMasterAfterInsert)});

namespace {

constexpr int SerialDialogForm = 4231;
// The lists the documents of each kind are chosen from.
const int kSelectorForms[] = {10130, 10050, 10420, 10430, 2530, 2530};

// Without a data module the fallback text is returned, so a message can be formed before or
// without a connection.
QString msg(const char *key, const QString &fallback)
{
    return DM ? DM->GetMessageText(QString::fromLatin1(key), fallback) : fallback;
}

void errorBox(const QString &text)
{
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

// An Exception carries its text as a QString and is tried first; the text of another exception is
// read from what() as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Counts from zero whatever the low bound of the array is: with bounds 1 to 3, i = 2 reads row[3]
// and i = 3 gives Null. A plain value behaves as an array of one element.
Variant element(const Variant &row, int i)
{
    if (VarIsArray(row)) return row.LowBound() + i <= row.HighBound() ? row[row.LowBound() + i] : Variant::Null();
    return i == 0 ? row : Variant::Null();
}

// Null or empty counts as 0, a plain value as 1, and an array with bounds 1 to 3 as 3.
int elements(const Variant &rows)
{
    if (VarIsNullOrEmpty(rows)) return 0;
    if (!VarIsArray(rows)) return 1;
    return rows.HighBound() - rows.LowBound() + 1;
}

// Accepts a plain value, a list of values or a list of rows: "A", ["A", "B"] and [["A", "B"]] all
// give "A".
QString firstText(const Variant &rows)
{
    const Variant first = element(rows, 0);
    return VarToStr(VarIsArray(first) ? element(first, 0) : first).trimmed();
}

// A null or closed dataset and a missing field all give an empty string, which the callers read as
// "no current line" or "not filled".
QString value(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// Rounds to the nearest whole number, halves away from zero, so 2.5 becomes 3; a closed dataset or
// missing field gives 0.
long whole(TDataSet *ds, const char *name)
{
    TField *f = ds && ds->Active() ? ds->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? std::lround(f->AsFloat()) : 0;
}

// The procedure a message key names; only a plain name goes into the statement.
QString procedure(const char *key)
{
    // The message table may map the key to another procedure name; without an entry the key itself
    // is the name.
    const QString name = msg(key, QString::fromLatin1(key)).trimmed();
    // One optional schema prefix is allowed: "dbo.usp_X" passes, while "a.b.c" or a name with a
    // blank or semicolon throws. The name is put into statement text unquoted, so this test has to
    // come before its use.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Exception(QStringLiteral("\"%1\" is no name of a server procedure").arg(name));
    return name;
}

// Runs a procedure; a refusal of the server is shown with its reason. True when it ran.
bool run(const char *key, const TVariantArray &args)
{
    // A malformed procedure name throws from procedure() and leaves here as an exception; only a
    // negative result of the call ends in the error box and false.
    TrdmCorvanClient *server = DM->GetServerMethods();
    const QString name = procedure(key);
    if (server->ExecuteStoredProcedure(name, Variant(args)) >= 0) return true;
    const QString why = server->ReasonOf(QStringLiteral("ExecuteStoredProcedure"));
    errorBox(why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why);
    return false;
}

}   // namespace

TfEdCheckSerialNo::~TfEdCheckSerialNo() = default;

// The timer is created stopped and first started by a row change. Until this method has run
// tmrRowChange is null, which is why the scroll and timer handlers test it.
void TfEdCheckSerialNo::AfterConstruction()
{
    TfBaseEditGridFilter::AfterConstruction();
    tmrRowChange = new TTimer(this);
    tmrRowChange->SetInterval(200);
    tmrRowChange->SetEnabled(false);
    tmrRowChange->OnTimer = TNotifyEvent(this, &TfEdCheckSerialNo::tmrRowChangeTimer);
}

// No selection (-1) counts as kind 0. The result indexes kSelectorForms, selects the filter and is
// passed to the server procedures, so it has to stay within 0 to 5.
int TfEdCheckSerialNo::DocumentType() const
{
    return cbDocumentType->ItemIndex() < 0 ? 0 : cbDocumentType->ItemIndex();
}

// An empty result means that no document is chosen; every action that needs a document tests this
// and not the visible number.
QString TfEdCheckSerialNo::DocumentId() const
{
    return edtDocumentId->Text().trimmed();
}

TModalResult TfEdCheckSerialNo::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                           const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                           const TDefaultValues &DefValues, const Variant &Params)
{
    // Both lists start empty, with their columns: no document is chosen yet.
    return TfBaseEditGridFilter::DoShowForm(
        Form_Id, ShowOption, Filter,
        GetAllFilter(RestrictFilter,
                     FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")))),
        SelectedRecords, DefValues, Params);
}

// The default values arrive as id, number, kind but are applied in the reverse order. Writing the
// id fires edtDocumentIdChange, which already reads the kind and, for journals, the number; with
// the id first, the lines would be fetched for the wrong kind.
void TfEdCheckSerialNo::FormShow(TObject *Sender)
{
    TfBaseEditGridFilter::FormShow(Sender);
    cbDocumentType->SetStyle(csDropDownList);
    // The position of a text in this list is the kind number used throughout, so a translated
    // message must keep the six entries in this order and have no comma inside an entry.
    cbDocumentType->Items()->Assign(
        msg("cb_DocumentType_Items",
            QStringLiteral("Продажба (експедиция),Покупка (получаване),Трансфер (експедиция),Трансфер "
                           "(получаване),Журнал (положителна корекция),Журнал (отрицателна корекция)"))
            .split(QLatin1Char(',')));
    btnFunctions->SetPopupMenu(pmFunctions);
    // No line is current yet, so this requests the serials with a filter that matches nothing and
    // opens the right-hand list with its columns only.
    LoadCDS(1);
    if (pblDefaultValues.size() >= 3) {
        const QString type = VarToStr(pblDefaultValues[2].Value).trimmed();
        // Text that is not a number converts to 0, the first kind.
        cbDocumentType->SetItemIndex(type.isEmpty() ? 0 : type.toInt());
        edtDocumentNo->SetText(VarToStr(pblDefaultValues[1].Value).trimmed());
        edtDocumentId->SetText(VarToStr(pblDefaultValues[0].Value).trimmed());
    } else
        cbDocumentType->SetItemIndex(0);
    ButtonsStateChange();
}

// The outcome is left in pblRestrictFilter and the returned value is always Null. Kind 2 with id X
// gives Document_Id = X; kind 4 with number J-7 gives DocumentNo = J-7 and Document_Type = 4, the
// id then only showing that a document was chosen.
Variant TfEdCheckSerialNo::BuildTabFilter(Variant &)
{
    const QString id = DocumentId();
    const int type = DocumentType();
    if (id.isEmpty())
        pblRestrictFilter = FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")));
    else if (type >= 4)
        // The journal kinds: every archived line of the document number and entry type is its own document.
        pblRestrictFilter = FilterRows()
                                .Where(QStringLiteral("D_DocumentItemCheck.DocumentNo"), QStringLiteral("="),
                                       Variant(edtDocumentNo->Text().trimmed()))
                                .And(QStringLiteral("D_DocumentItemCheck.Document_Type"), QStringLiteral("="),
                                     Variant(QString::number(type)));
    else
        pblRestrictFilter =
            FilterRows().Where(QStringLiteral("D_DocumentItemCheck.Document_Id"), QStringLiteral("="), Variant(id));
    return Variant::Null();
}

// Index 0 hands over to the inherited OnChange for the lines; index 1 requests the serials for the
// line under the cursor, so cdsMaster must already stand on the right line. An exception goes to
// TELException and is not passed on, and the buttons are worked out again in either case.
void TfEdCheckSerialNo::LoadCDS(int Index)
{
    try {
        if (Index == 0) {
            OnChange(nullptr);
        } else if (pblUsedCDS.size() > 1) {
            // Taken by reference, so that the field descriptions stored below stay in pblUsedCDS
            // for the next call.
            TCDSOptions &entry = pblUsedCDS[1];
            const QString line = value(cdsMaster, "Id");
            // Without a current line the request is still made, with a condition no row meets;
            // skipping it would leave the serials of the previous line on show.
            const Variant filter = line.isEmpty()
                ? FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2"))).Rows()
                : FilterRows()
                      .Where(QStringLiteral("N_ItemSerialsNo.Master_id"), QStringLiteral("="), Variant(line))
                      .Rows();
            Variant descr;
            // The last argument asks for the field descriptions only while none are held. A result
            // other than 0 leaves the list as it was.
            if (DM->ServerCalls()->RequestData(pblForm_Id, 1, entry.ProviderName, filter, QString(), pblParams, descr,
                                               VarIsNullOrEmpty(entry.vFieldsDescr) ? 1 : 0) == 0) {
                if (!VarIsNullOrEmpty(descr)) entry.vFieldsDescr = descr;
                if (cdsSerials->Active()) {
                    // Unapplied local changes are dropped first, so that the list shows what the
                    // server holds after the refresh.
                    if (cdsSerials->ChangeCount() > 0) cdsSerials->CancelUpdates();
                    cdsSerials->Refresh();
                } else
                    cdsSerials->Open();
            }
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdCheckSerialNo.LoadCDS"));
    }
    ButtonsStateChange();
}

// Adding is allowed while the line has fewer serials than Quantity plus Delivered_Quantity: with 3
// and 2, a SerialsCount of 4 enables the button and 5 disables it. SerialsCount is a field of the
// line and not a count of the right-hand list, so the lines must be reloaded before the button
// follows an added or removed serial.
void TfEdCheckSerialNo::ButtonsStateChange()
{
    btnDelete->SetEnabled(cdsSerials->Active() && !cdsSerials->IsEmpty());
    btnAdd->SetEnabled(cdsMaster->Active() && !cdsMaster->IsEmpty() &&
                       whole(cdsMaster, "SerialsCount") <
                           whole(cdsMaster, "Quantity") + whole(cdsMaster, "Delivered_Quantity"));
    acGetDocumentLines->SetEnabled(!DocumentId().isEmpty());
}

// These events hang on field objects, which are looked up once the dataset is open, so they are
// hooked here and not in the layout text. A field that is absent is passed over.
void TfEdCheckSerialNo::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterOpen(DataSet);
    if (TField *f = cdsMaster->FindField(QStringLiteral("Quantity")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdCheckSerialNo::QuantityOnChange);
    if (TField *f = cdsMaster->FindField(QStringLiteral("Item_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdCheckSerialNo::ItemIdOnChange);
}

// Sets pblQuantity to the quantity of the line just reached. Code that needs another reference
// value for the dialog has to assign it after its last cursor move or save.
void TfEdCheckSerialNo::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditGridFilter::cdsMasterAfterScroll(DataSet);
    pblQuantity = cdsMaster->Active() ? cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat() : 0;
    if (tmrRowChange) {
        // Switching off and on restarts the interval: running through ten lines quickly causes one
        // request after the last of them, not ten.
        tmrRowChange->SetEnabled(false);
        tmrRowChange->SetEnabled(true);
    }
    ButtonsStateChange();
}

// Stopped before loading, so that one rest of the cursor gives one load.
void TfEdCheckSerialNo::tmrRowChangeTimer(TObject *)
{
    if (tmrRowChange) tmrRowChange->SetEnabled(false);
    LoadCDS(1);
}

// Stamps the new line with the chosen document, the same fields BuildTabFilter selects by; a line
// without them would not appear after the next reload.
void TfEdCheckSerialNo::cdsMasterAfterInsert(TDataSet *)
{
    cdsMaster->FieldByName(QStringLiteral("Document_Id"))->SetAsString(DocumentId());
    cdsMaster->FieldByName(QStringLiteral("Document_Type"))->SetAsInteger(DocumentType());
    cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(edtDocumentNo->Text());
}

// Choosing an item needs a document: without one the edit is cancelled, which also reloads the
// lines. With one, a line that has no Document_Id yet receives the same three values as in
// cdsMasterAfterInsert.
void TfEdCheckSerialNo::ItemIdOnChange(TField *)
{
    if (DocumentId().isEmpty()) {
        errorBox(msg("err_DocNotSelected", QStringLiteral("Не е избран документ!")));
        acCancelExecute(acCancel);
        return;
    }
    if (value(cdsMaster, "Document_Id").isEmpty()) {
        cdsMaster->FieldByName(QStringLiteral("Document_Id"))->SetAsString(DocumentId());
        cdsMaster->FieldByName(QStringLiteral("Document_Type"))->SetAsInteger(DocumentType());
        cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(edtDocumentNo->Text());
    }
}

// Saves a typed quantity and, for an item with ItemTracking "1", asks for the serials still
// missing. Quantity 5, delivered 1 and 2 serials listed give 4 missing; pblQuantity becomes 5 - 4
// = 1, and with pblCalcQty = 1 the dialog adds the collected 4 to it, arriving at 5 again.
void TfEdCheckSerialNo::QuantityOnChange(TField *)
{
    // CallAddSerialsDlg writes Quantity itself; without this guard that write would come back here
    // and open the dialog again.
    if (m_inQuantityWrite) return;
    pblInCalcField = true;
    pblCalcQty = 1;
    try {
        const QString item = value(cdsMaster, "Item_Id");
        if (!value(cdsMaster, "Document_Id").isEmpty() && !item.isEmpty()) {
            Variant tracking;
            DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("N_Item"), QStringLiteral("ItemTracking"),
                FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(item)), tracking, true);
            // The missing number, the line Id and the quantity are read before the save below,
            // because saving may reload the lines or move the cursor.
            const long missing = whole(cdsMaster, "Quantity") + whole(cdsMaster, "Delivered_Quantity") -
                (cdsSerials->Active() ? cdsSerials->RecordCount() : 0);
            const QString line = value(cdsMaster, "Id");
            const double quantity = cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat();
            pblInCalcField = false;
            acSaveExecute(acSave);
            if (missing > 0 && firstText(tracking) == QStringLiteral("1")) {
                // Set after the save, since a scroll during it would overwrite the value.
                pblQuantity = quantity - missing;
                CallAddSerialsDlg(item, double(missing), line);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdCheckSerialNo.QuantityOnChange"));
    }
    // Reached by every path, so the flag is also lowered after an exception or when the line has
    // no document or item.
    pblInCalcField = false;
    ButtonsStateChange();
}

// Here the reference is the full total and pblCalcQty is 0, so the dialog does not add to it.
// Quantity 3, delivered 2 and SerialsCount 4 give a reference of 5 and a request for 1 serial.
void TfEdCheckSerialNo::btnAddClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    pblCalcQty = 0;
    pblQuantity = cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat() +
        cdsMaster->FieldByName(QStringLiteral("Delivered_Quantity"))->AsFloat();
    CallAddSerialsDlg(value(cdsMaster, "Item_Id"), pblQuantity - whole(cdsMaster, "SerialsCount"),
                      value(cdsMaster, "Id"));
}

// Opens the dialog for one line, writes the returned quantity into that line and reloads both
// lists. The line is identified by LineId throughout, not by the cursor. Needs pblQuantity and
// pblCalcQty set by the caller.
void TfEdCheckSerialNo::CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId)
{
    // A pending edit is saved first, so the dialog does not work beside an unsaved line.
    if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) acSaveExecute(acSave);
    TDialogParams params;
    params.BorderStyle = bsDialog;
    auto entry = [](const Variant &v) {
        TDefaultValue d;
        d.Value = v;
        return d;
    };
    // The dialog receives these by position, so the order is part of the agreement with it: item,
    // quantity asked for, document id, kind, line, reference quantity, add flag, document number.
    // The quantity asked for is rounded to a whole number, as serials are counted in pieces; the
    // reference keeps its decimals.
    params.DefValues = {entry(Variant(ItemId)),
                        entry(Variant(QString::number(Quantity, 'f', 0))),
                        entry(Variant(value(cdsMaster, "Document_Id"))),
                        entry(Variant(QString::number(DocumentType()))),
                        entry(Variant(LineId)),
                        entry(Variant(QString::number(pblQuantity, 'g', 15))),
                        entry(Variant(QString::number(pblCalcQty))),
                        entry(Variant(edtDocumentNo->Text().trimmed()))};
    // Stays Null when the dialog returns nothing, and the quantity of the line is then left alone.
    Variant result = Variant::Null();
    RequestForm(SerialDialogForm, TShowOption{so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                {}, this, this, &params, &result);
    // The line is searched from the top because the cursor may have moved meanwhile; the controls
    // are disabled so that the grid does not flicker through the rows.
    cdsMaster->DisableControls();
    try {
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            if (value(cdsMaster, "Id") == LineId) {
                if (!VarIsNullOrEmpty(result)) {
                    m_inQuantityWrite = true;
                    cdsMaster->Edit();
                    cdsMaster->FieldByName(QStringLiteral("Quantity"))->SetAsString(VarToStr(element(result, 0)));
                    m_inQuantityWrite = false;
                    acSaveExecute(acSave);
                }
                break;
            }
            cdsMaster->Next();
        }
    } catch (const std::exception &e) {
        // If the write throws, the flag has to be lowered here, otherwise every later quantity
        // typed by the user would be ignored.
        m_inQuantityWrite = false;
        TELException(errorTextOf(e), QStringLiteral("TfEdCheckSerialNo.CallAddSerialsDlg"));
    }
    // Stands after the catch, so that each DisableControls is matched even when the write fails.
    cdsMaster->EnableControls();
    LoadCDS(0);
    // The reload may leave the cursor elsewhere, and LoadCDS(1) takes its line from the cursor, so
    // the locate has to come between the two loads.
    cdsMaster->Locate(QStringLiteral("Id"), Variant(LineId), {});
    LoadCDS(1);
}

// Deletes the row on the server by company and Id, not through cdsSerials. The refresh then brings
// the line's new SerialsCount, and the line is located again before its serials are loaded.
void TfEdCheckSerialNo::btnDeleteClick(TObject *)
{
    if (!cdsSerials->Active() || cdsSerials->IsEmpty()) return;
    const QString line = value(cdsMaster, "Id");
    DM->GetServerMethods()->ExecuteSQLScript(QStringLiteral("DELETE N_ItemSerialsNo WHERE Comp_id = ") +
                                             QuotedStr(LocalData.CompanyID) + QStringLiteral(" AND Id = ") +
                                             QuotedStr(value(cdsSerials, "Id")));
    acRefreshExecute(acRefresh);
    cdsMaster->Locate(QStringLiteral("Id"), Variant(line), {});
    LoadCDS(1);
}

// Runs the procedure as a query and reads the Id column of its answer. On a refusal the reason has
// already been shown and the result is empty, so callers just stop.
QString TfEdCheckSerialNo::GetLineId(const QString &ItemId, double Quantity, int State)
{
    const QString proc = procedure("usp_AddDocSerialLine");
    // The arguments are positional and each is sent as quoted text; QString::number writes a
    // decimal point whatever the locale, so 2.5 goes out as '2.5'.
    const QStringList args = {LocalData.CompanyID,
                              QString::number(DocumentType()),
                              DocumentId(),
                              ItemId,
                              QString::number(Quantity, 'g', 15),
                              LocalData.BGId,
                              LocalData.UserId,
                              QString::number(State)};
    QStringList quoted;
    for (const QString &a : args) quoted << QuotedStr(a);
    Variant rows;
    TrdmCorvanClient *server = DM->GetServerMethods();
    // The exec statement takes the place of the table name, which lets the answer of a procedure
    // be read like a column.
    if (server->RequestValue(-1, QStringLiteral("exec ") + proc + QLatin1Char(' ') + quoted.join(QStringLiteral(", ")),
                             QStringLiteral("Id"), Variant::Null(), rows, true) < 0) {
        const QString why = server->ReasonOf(QStringLiteral("RequestValue"));
        errorBox(why.isEmpty() ? msg("inf_OperationError", QStringLiteral("Грешка!")) : why);
        return QString();
    }
    return firstText(rows);
}

// Resolves a scan to an item in three steps: a cross reference of the given type, then a serial
// number recorded for this document, then the scanned text itself as item code. After that the
// item's line is obtained from the server, and the quantity goes through the serial dialog or
// straight to the line.
void TfEdCheckSerialNo::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    pblCalcQty = 1;
    pblSelectorWithoutLike = true;
    // The destructor lowers the flag on each of the early returns below as well as at the end.
    struct TReset {
        bool &flag;
        ~TReset() { flag = false; }
    } reset{pblSelectorWithoutLike};
    if (DocumentId().isEmpty()) {
        errorBox(msg("err_DocNotSelected", QStringLiteral("Не е избран документ!")));
        return;
    }
    // Only the right to insert is asked for, since a scan may create a line.
    if (!CheckDataModification(false, false, true)) {
        errorBox(msg("err_NoRightsForAction", QStringLiteral("Нямате права за това действие!")));
        return;
    }
    TrdmCorvanClient *server = DM->GetServerMethods();
    const QString scanned = Barcode.trimmed();
    QString code;
    Variant found;
    FilterRows cross;
    cross.Where(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), QStringLiteral("="), Variant(CodeType));
    // For types other than 1 the cross reference must also belong to the ContrCode of the current
    // line.
    if (CodeType != 1)
        cross.And(QStringLiteral("N_ItemCrossRef.Cross_Ref_TypeNo"), QStringLiteral("="),
                  Variant(value(cdsMaster, "ContrCode")));
    cross.And(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), QStringLiteral("="), Variant(scanned));
    if (server->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"), cross, found, true) > 0 &&
        elements(found) > 0)
        code = firstText(found);
    if (code.isEmpty()) {
        found = Variant::Null();
        const int n = server->RequestValue(
            0, QStringLiteral("N_ItemSerialsNo"), QStringLiteral("item_id"),
            FilterRows()
                .Where(QStringLiteral("N_ItemSerialsNo.Document_Id"), QStringLiteral("="), Variant(DocumentId()))
                .And(QStringLiteral("N_ItemSerialsNo.SerialNo"), QStringLiteral("="), Variant(scanned)),
            found, true);
        if (n > 2) {
            errorBox(msg("err_ItemsWithSameSerial", QStringLiteral("Серийният номер е записан за повече артикули!")));
            return;
        }
        code = n > 0 ? firstText(found) : scanned;
    }
    found = Variant::Null();
    // Confirms that the item exists, whichever step supplied the code, and fetches its tracking in
    // the same request.
    if (server->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("N_Item.ItemTracking"),
                             FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(code)), found,
                             true) <= 0) {
        // The message text uses %s as placeholder, which QString::arg would not fill, hence the
        // replace.
        errorBox(msg("err_ItemCodeNotFound", QStringLiteral("Артикул с код %s не е намерен!"))
                     .replace(QStringLiteral("%s"), code));
        return;
    }
    const QString tracking = firstText(found);
    // Quantity 0 only obtains the line, before it is known who supplies the quantity. A scan of 3
    // untracked pieces therefore calls the procedure twice, with 0 and then 3; for a tracked item
    // the 3 goes to the dialog instead.
    const QString line = GetLineId(code, 0, 1);
    if (line.isEmpty()) return;
    acRefreshExecute(acRefresh);
    cdsMaster->Locate(QStringLiteral("Id"), Variant(line), {});
    // Read after the refresh and the locate, so the dialog starts from the quantity the server now
    // holds for this line.
    pblQuantity = cdsMaster->Active() ? cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat() : 0;
    if (tracking == QStringLiteral("1"))
        CallAddSerialsDlg(code, Quantity, line);
    else
        GetLineId(code, Quantity, 1);
    acRefreshExecute(acRefresh);
    cdsMaster->Locate(QStringLiteral("Id"), Variant(line), {});
}

// Number and id belong to the former kind. Clearing a filled id fires edtDocumentIdChange, which
// then runs no procedure and reloads both lists empty.
void TfEdCheckSerialNo::cbDocumentTypeChange(TObject *)
{
    edtDocumentNo->Clear();
    edtDocumentId->Clear();
}

void TfEdCheckSerialNo::edtDocumentNoKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_RETURN)) {
        // A cleared key counts as handled, so the edit does not process Enter as well.
        Key = QChar();
        btnDocumentSelectorClick(btnDocumentSelector);
    }
}

// Opens the list that fits the kind, prefiltered by the typed part of the number: "12" also finds
// "A-120", and an empty edit does not narrow the numbers.
void TfEdCheckSerialNo::btnDocumentSelectorClick(TObject *)
{
    try {
        const int type = DocumentType();
        FilterRows filter;
        filter.Where(QStringLiteral("DocumentNo"), QStringLiteral("LIKE"),
                     Variant(QLatin1Char('%') + edtDocumentNo->Text().trimmed() + QLatin1Char('%')));
        // Both journal kinds share one list, so the entry type tells them apart: kind 4 filters on
        // "2" and kind 5 on "3".
        if (type >= 4)
            filter.And(QStringLiteral("EntryType"), QStringLiteral("="),
                       Variant(type == 4 ? QStringLiteral("2") : QStringLiteral("3")));
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        options.Include(so_ShowModal);
        // The id last: its change lays the document out.
        const QString before = edtDocumentId->Text();
        // Field names and edits are paired by position, DocumentNo with edtDocumentNo and Id with
        // edtDocumentId.
        GetControlSelector(kSelectorForms[type], QStringLiteral("DocumentNo,Id"), filter.Rows(), Variant::Null(), false,
                           {edtDocumentNo, edtDocumentId}, inSelector, selected, false, options, {}, this);
        // Writing the same id again raises no change event, so the handler is called directly;
        // otherwise choosing the current document once more would not lay it out anew.
        if (edtDocumentId->Text() == before && !before.isEmpty()) edtDocumentIdChange(edtDocumentId);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), QStringLiteral("TfEdCheckSerialNo.btnDocumentSelectorClick"));
    }
}

// Lays the document out on the server first and then loads the lines and their serials, in that
// order, since the serials depend on the current line. The lists are reloaded even after a
// refusal, so they show what the server holds for the new id.
void TfEdCheckSerialNo::edtDocumentIdChange(TObject *)
{
    const QString id = DocumentId();
    if (!id.isEmpty())
        run("usp_GetItemsFromDocs",
            {Variant(LocalData.CompanyID), Variant(id), Variant(QString::number(DocumentType())),
             Variant(LocalData.BGId), Variant(LocalData.UserId)});
    LoadCDS(0);
    LoadCDS(1);
    ButtonsStateChange();
}

// Runs the same procedure for the document already chosen, which gives edtDocumentId no change to
// react to.
void TfEdCheckSerialNo::acGetDocumentLinesExecute(TObject *)
{
    if (DocumentId().isEmpty()) return;
    run("usp_GetItemsFromDocs",
        {Variant(LocalData.CompanyID), Variant(DocumentId()), Variant(QString::number(DocumentType())),
         Variant(LocalData.BGId), Variant(LocalData.UserId)});
    acRefreshExecute(acRefresh);
    LoadCDS(1);
}

void TfEdCheckSerialNo::btnFunctionsClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Runs only after a Yes. The lines are reloaded after either answer, so a delivery the server has
// booked shows in their quantities.
void TfEdCheckSerialNo::miDeliverToClientClick(TObject *)
{
    if (DocumentId().isEmpty()) {
        errorBox(msg("err_DocNotSelected", QStringLiteral("Не е избран документ!")));
        return;
    }
    if (MessageDlgEx(msg("que_DeliveryItem", QStringLiteral("Потвърждавате ли предаването на стоките?")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes)
        run("usp_DeliveryOfGoods",
            {Variant(LocalData.CompanyID), Variant(DocumentId()), Variant(LocalData.BGId), Variant(LocalData.UserId)});
    LoadCDS(0);
}

void TfEdCheckSerialNo::acRefreshExecute(TObject *Sender)
{
    TfBaseEditGridFilter::acRefreshExecute(Sender);
    ButtonsStateChange();
}

// Reloads the lines after the inherited cancel, so the list returns to the server's state;
// ItemIdOnChange relies on this to get rid of a line without a document.
void TfEdCheckSerialNo::acCancelExecute(TObject *Sender)
{
    TfBaseEditGridFilter::acCancelExecute(Sender);
    LoadCDS(0);
}

// After the deletion another line is current, or none, so the serials are loaded at once and do
// not wait for the timer.
void TfEdCheckSerialNo::acDeleteRecordExecute(TObject *Sender)
{
    TfBaseEditGridFilter::acDeleteRecordExecute(Sender);
    LoadCDS(1);
}
