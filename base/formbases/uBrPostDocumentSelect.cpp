/*
 * Lets the user tick rows in a grid of posted documents and acts on the ticked ones when the
 * choice is confirmed. A tick changes the Marked field, whose change handler keeps a running sum
 * in FSumSelected and its edit box. Confirmation collects the ticked Ids into sDocID as the inside
 * of a quoted list, then either passes that list to the server or reads the documents' lines into
 * pblSelectedRecords. The owner receives pblSelectedRecords through the first interface it
 * supports, and the picker then closes unless it was asked to stay open.
 */
#include "base/formbases/uBrPostDocumentSelect.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// Methods are bound by name: each one after an "on" line must also stand in the H list below. The
// popup menu items share the three marking actions, so a caption or handler changed on an action
// concerns the menu too.
static const TScreenDeclaration Declaration(typeid(TfBrPostDocumentSelect), R"~(
set self Caption="Избор на осчетоводени документи"
object pMarked: TPanel in tsMaster Align=alTop Height=28
object lblMarkedRows: TLabel in pMarked Align=alLeft Width=170 Caption="Сума маркирани редове"
object edtTotalSelectedRemaining: TEdit in pMarked Align=alLeft Width=140 ReadOnly=true Color=clMenuBar
object acMarkAll: TAction in AcListBase Caption="Маркирай всички"
object acUnMarkAll: TAction in AcListBase Caption="Отмаркирай всички"
object acInverseMark: TAction in AcListBase Caption="Маркирай инверсно"
object N1: TMenuItem in pmCard Caption="-"
object miMarkAll: TMenuItem in pmCard Action=acMarkAll Caption="Маркирай всички"
object miMarkInverse: TMenuItem in pmCard Action=acInverseMark Caption="Маркирай инверсно"
object miUnMark: TMenuItem in pmCard Action=acUnMarkAll Caption="Отмаркирай всички"
on acMarkAll.OnExecute acMarkAllExecute
on acUnMarkAll.OnExecute acUnMarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
on dbgMaster.OnMouseDown dbgMasterMouseDown
)~",
                                            {
#define H(m) SCREEN_HANDLER(TfBrPostDocumentSelect, m)
                                                H(FormShow),
                                                H(acSelectExecute),
                                                H(dbgMasterColEnter),
                                                H(dbgMasterDblClick),
                                                H(btnOKClick),
                                                H(acFieldFilterExecute),
                                                H(acTableFilterExecute),
                                                H(acMarkAllExecute),
                                                H(acUnMarkAllExecute),
                                                H(acInverseMarkExecute),
                                                H(dbgMasterMouseDown),
#undef H
                                            });

namespace {
using base_helpers::errorText;
using base_helpers::messageText;

// The tick column is looked up by this name. A dataset without it gets no change handler in
// AttachDynamicEvents and yields no Ids in GetSelectedDocIDs.
const QString kMarked = QStringLiteral("Marked");

// The kinds' queries and columns, sent as they stand (blanks after some commas included).
const TfBrPostDocumentSelect::TLineKind kKinds[] = {
    {519,
     "Type,Id,Description,Measure_Id,PriceIncludingVat,Quantity,DirectUnitCost,UnitCost,UnitCost_LCY,"
     "LineDiscount_Percent,Code,VATPercent,ReturnedQty,Description2, VATProdPostGroup_Id,QtyPerUnit,Quantity_Base,"
     "InventoryPostGroup_Id,GenProdPostGroup_Id",
     5, 12},
    {520,
     "Type,Description, Measure_Id,PriceIncludingVat,Quantity,DirectUnitCost,UnitCost,UnitCost_LCY,"
     "LineDiscount_Percent,Code,VATPercent,Description2,QtyPerUnit,Quantity_Base,InventoryPostGroup_Id,"
     "GenProdPostGroup_Id,VATProdPostGroup_Id,Id",
     -1, -1},
    {521,
     "Type,Description, Measure_Id,PriceIncludingVat,Quantity,UnitPrice,UnitCost_ACY,UnitCost_LCY,LineDiscount,Code,"
     "VATPercent,Description2,ReturnedQty,QtyPerUnit,Quantity_Base,VATProdPostGroup_Id,InventoryPostGroup_Id,"
     "GenProdPostGroup_Id,vServiceItem_Id,PartNo,SerialNo,Currency_Id,DeprBook_Id,ItemType,AccountDimension_Id,"
     "VAT0Type,ApplToLeasingPlan_Id,LeasingType,ApplToItemEntry_Id,VATCalculationType,VATLedger,MaxDiscount,"
     "ExpiryDate,Id",
     4, 12},
    {522,
     "Type,Description, Measure_Id,PriceIncludingVat,Quantity,UnitPrice,UnitCost_ACY,UnitCost_LCY,LineDiscount,Code,"
     "VATPercent,Description2,QtyPerUnit,Quantity_Base,InventoryPostGroup_Id,GenProdPostGroup_Id,VATProdPostGroup_Id,"
     "Id",
     -1, -1},
};

void noneTicked()
{
    MessageDlgEx(messageText("err_NoSelectedRecord",
                             QStringLiteral("Не е избран запис за извършване на операцията!\r\nМоля изберете запис!")),
                 mtError, MsgButtons({mbOK}), 0);
}

// The first default value, or an empty one.
TDefaultValue firstDefault(const TDefaultValues &Values)
{
    return Values.isEmpty() ? TDefaultValue() : Values.first();
}

// Null, empty and unparsable values all become 0, which as a line kind means the first entry of
// kKinds. For example " 2 " gives 2 and "2.5" gives 0.
int asInteger(const Variant &V)
{
    if (V.IsNull() || V.IsEmpty()) return 0;
    bool ok = false;
    const int n = VarToStr(V).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A decimal comma is turned into a point before parsing, so "1,5" and "1.5" both give 1.5; null,
// empty or unparsable values count as 0.
double asNumber(const Variant &V)
{
    if (V.IsNull() || V.IsEmpty()) return 0;
    bool ok = false;
    const double d = VarToStr(V).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : 0;
}
}   // namespace

// The bound 4 is the length of kKinds and must grow with it. Column positions in an entry count
// from 0 within its Columns text: for kind 0 Quantity is 5 and ReturnedQty 12, for kind 2 they are
// 4 and 12. Inserting a name before them means shifting these numbers, and the opener's template
// elements follow the same order.
const TfBrPostDocumentSelect::TLineKind *TfBrPostDocumentSelect::LineKind(int Kind)
{
    return Kind >= 0 && Kind < 4 ? &kKinds[Kind] : nullptr;
}

// Calls TfBaseBrowseCardDocument by name, so the FormShow of the direct base,
// TfBaseBrowseCardPostedDocument, is bypassed. The grid and data source are opened for editing
// afterwards because a tick is an edit of the Marked field.
void TfBrPostDocumentSelect::FormShow(TObject *Sender)
{
    TfBaseBrowseCardDocument::FormShow(Sender);
    if (dbgMaster) dbgMaster->SetReadOnly(false);
    if (acShowCard) acShowCard->SetEnabled(false);
    if (dsMaster) dsMaster->SetAutoEdit(true);
    FSumSelected = 0;
}

void TfBrPostDocumentSelect::dbgMasterColEnter(TObject *Sender)
{
    // The base handler runs first, so the grid ends up editable whatever read-only state that
    // handler left.
    TfBase::DBG_ColEnter(Sender);
    if (auto *grid = dynamic_cast<TwwDBGrid *>(Sender)) grid->SetReadOnly(false);
}

void TfBrPostDocumentSelect::dbgMasterDblClick(TObject *)
{
    TField *field = dbgMaster ? dbgMaster->SelectedField() : nullptr;
    // A press on a check column already toggles the mark, so a double click there must not confirm
    // the picker as well.
    if (field && (field->Tag() & ftbCheckBox)) return;
    // Outside the two selection modes a double click does nothing.
    if (pblShowOption.Contains(so_SelectSingle) || pblShowOption.Contains(so_SelectMulty)) acSelect->Execute();
}

void TfBrPostDocumentSelect::btnOKClick(TObject *)
{
    acSelect->Execute();
}

// Here and in acTableFilterExecute the total restarts at zero before the base handles the filter,
// so ticks made earlier no longer count in it.
void TfBrPostDocumentSelect::acFieldFilterExecute(TObject *Sender)
{
    Set_SumSelected(0);
    TfBase::acFieldFilterExecute(Sender);
}

void TfBrPostDocumentSelect::acTableFilterExecute(TObject *Sender)
{
    Set_SumSelected(0);
    TfBase::acTableFilterExecute(Sender);
}

void TfBrPostDocumentSelect::acMarkAllExecute(TObject *)
{
    // Reset before marking, so that the amounts MarkedOnChange adds while the rows are being
    // marked start from zero.
    FSumSelected = 0;
    MarkRecords(cdsMaster, 0, kMarked);
}

void TfBrPostDocumentSelect::acUnMarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, kMarked);
    // Reset after the marks are cleared, the reverse of acMarkAllExecute, so that whatever
    // MarkedOnChange subtracted in the meantime is overwritten and the total ends at exactly zero.
    Set_SumSelected(0);
}

void TfBrPostDocumentSelect::acInverseMarkExecute(TObject *)
{
    // No reset here: the total is left to MarkedOnChange, which adds for a row that becomes ticked
    // and subtracts for one that loses its tick.
    MarkRecords(cdsMaster, 2, kMarked);
}

void TfBrPostDocumentSelect::dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState, int, int)
{
    try {
        auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
        // A press on the empty area under the rows marks nothing.
        if (!grid || Button != mbLeft || !grid->PressOnRow()) return;
        TField *field = grid->SelectedField();
        if (!field || !field->DataSet()) return;
        // In this class the answer to an edit request is true; the virtual call still runs the
        // base's check and lets a derived picker refuse the tick.
        if (!CheckDataModification(true, false, false)) return;
        if ((field->Tag() & ftbReadOnly) || !(field->Tag() & ftbCheckBox)) return;
        TDataSet *ds = field->DataSet();
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        // A null mark counts as unticked and becomes 1. Setting the field fires MarkedOnChange,
        // which updates the total; the row stays in edit state until GetSelectedDocIDs or a move
        // to another row posts it.
        field->SetAsInteger(!field->IsNull() && field->AsInteger() == 1 ? 0 : 1);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrPostDocumentSelect.dbgMasterMouseDown");
    }
}

void TfBrPostDocumentSelect::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseBrowseCardPostedDocument::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        // Assigned after the base has attached its events, so this handler replaces one the base
        // may have put on the same field. Without it the total would not follow the ticks.
        if (TField *marked = DS->FindField(kMarked))
            marked->OnChange = TFieldNotifyEvent([this](TField *f) { MarkedOnChange(f); });
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrPostDocumentSelect.AttachDynamicEvents");
    }
}

void TfBrPostDocumentSelect::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(1), Variant(0)});
}

// The base is called but its answer is dropped; only CheckEdit decides. (true, false, false) gives
// true, while (false, true, false) and (false, false, true) give false.
bool TfBrPostDocumentSelect::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    TfBaseBrowseCardPostedDocument::CheckDataModification(CheckEdit, CheckDelete, CheckInsert);
    return CheckEdit;
}

// Works on differences, so it relies on each change being a real switch between ticked and
// unticked. With a total of 100 and a row of 20, ticking gives 120 and unticking 100 again. A
// missing or null TotalVAT counts as 0.
void TfBrPostDocumentSelect::MarkedOnChange(TField *Sender)
{
    if (!Sender || !Sender->DataSet()) return;
    TField *total = Sender->DataSet()->FindField(QStringLiteral("TotalVAT"));
    const double amount = total && !total->IsNull() ? total->AsFloat() : 0.0;
    const int value = Sender->IsNull() ? 0 : Sender->AsInteger();
    Set_SumSelected(value == 1 ? FSumSelected + amount : FSumSelected - amount);
}

void TfBrPostDocumentSelect::Set_SumSelected(double Value)
{
    FSumSelected = Value;
    if (edtTotalSelectedRemaining) edtTotalSelectedRemaining->SetText(FormatFloat(QStringLiteral("### ##0.00"), Value));
}

// Ticked Ids 7 and 9 give the text 7','9',' with no opening quote; the callers add the opening and
// cut the tail. An inactive dataset or a missing Marked or Id column leaves the list empty, which
// the callers treat as nothing ticked.
void TfBrPostDocumentSelect::GetSelectedDocIDs()
{
    sDocID.clear();
    if (!cdsMaster || !cdsMaster->Active()) return;
    TField *marked = cdsMaster->FindField(kMarked);
    TField *id = cdsMaster->FindField(QStringLiteral("Id"));
    if (!marked || !id) return;
    // The last tick may still be in an unposted edit, so it is posted before the cursor moves.
    if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
    cdsMaster->First();
    while (!cdsMaster->Eof()) {
        if (!marked->IsNull() && marked->AsInteger() > 0) sDocID += id->AsString() + QStringLiteral("','");
        cdsMaster->Next();
    }
}

bool TfBrPostDocumentSelect::ReplaceSelectedDocLines()
{
    try {
        const int kind = asInteger(firstDefault(pblDefaultValues).Value);
        GetSelectedDocIDs();
        if (sDocID.isEmpty()) {
            noneTicked();
            return false;
        }
        // Cutting two of the three trailing characters keeps the quote that closes the last Id:
        // 7','9',' becomes ('7','9'. Unlike FillSelectedInvoiceLines, no closing parenthesis is
        // added to this text.
        const QString list = QStringLiteral("('") + sDocID.left(sDocID.size() - 2);
        if (!DM || !DM->GetServerMethods()) return false;
        // A negative answer keeps the picker open, as a missing server connection does.
        return DM->GetServerMethods()->ReplaceDocsFromGlobal(list, qint8(kind)) >= 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrPostDocumentSelect.ReplaceSelectedDocLines");
        return true;
    }
}

bool TfBrPostDocumentSelect::FillSelectedInvoiceLines()
{
    try {
        GetSelectedDocIDs();
        // The first record handed in by the opener is the template for every line returned, so
        // without one there is nothing to fill.
        if (pblSelectedRecords.isEmpty()) return true;
        // Copied by value, because the list it comes from is cleared on the next line and refilled
        // with copies of it.
        const TRecordLine pattern = pblSelectedRecords.first();
        pblSelectedRecords.clear();
        const int kind = asInteger(firstDefault(pblDefaultValues).Value);
        const TLineKind *lines = LineKind(kind);
        bool lessReturns = false;
        // Only kinds with a Quantity position, 0 and 2, ask the question; the second option,
        // answer 1, chooses the quantity less returns.
        if (lines && lines->QuantityColumn >= 0) {
            const int answer = DoShowSelectOptionsForm(
                nullptr,
                messageText("str_PostDocumentQty",
                            QStringLiteral("Осчетоводено количество,Осчетоводено количество без върнатото")),
                GetDefaultSelectOption(), messageText("str_QuantityChoice", QStringLiteral("Избор на количество")));
            lessReturns = answer == 1;
        }
        if (sDocID.isEmpty()) {
            noneTicked();
            return false;
        }
        if (!lines || !DM || !DM->GetServerMethods()) return true;
        const QString list = QStringLiteral("('") + sDocID.left(sDocID.size() - 2) + QStringLiteral(")");
        // One filter row: the lines whose Master_Id is in the list of ticked documents.
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("Master_Id")), Variant(QStringLiteral("IN ")), Variant(list),
                                    Variant(QString())})});
        Variant rows;
        DM->GetServerMethods()->RequestValue(lines->QueryId, QString(), QString::fromLatin1(lines->Columns), filter,
                                             rows, true);
        if (!VarIsArray(rows)) return true;
        for (int r = VarArrayLowBound(rows); r <= VarArrayHighBound(rows); ++r) {
            const Variant row = rows[r];
            pblSelectedRecords.append(pattern);
            TRecordLine &line = pblSelectedRecords.last();
            if (!VarIsArray(row)) continue;
            const int low = VarArrayLowBound(row);
            const int count = VarArrayHighBound(row) - low + 1;
            // Copies up to the shorter of the two lengths: template elements beyond the columns
            // keep their own values, and surplus columns are ignored.
            for (int j = 0; j < count && j < line.size(); ++j) line[j].FieldValue = row[low + j];
            // Overwrites the quantity just copied. Quantity 10 with 4 returned leaves 6; 10 with
            // 10 returned leaves 0 and the line is dropped. After removeLast the reference named
            // line is no longer valid, so nothing may use it past this point.
            if (lessReturns && lines->QuantityColumn < line.size() && lines->ReturnedColumn < count) {
                const double left =
                    asNumber(row[low + lines->QuantityColumn]) - asNumber(row[low + lines->ReturnedColumn]);
                line[lines->QuantityColumn].FieldValue = Variant(left);
                if (left == 0) pblSelectedRecords.removeLast();
            }
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrPostDocumentSelect.FillSelectedInvoiceLines");
        return true;
    }
}

void TfBrPostDocumentSelect::acSelectExecute(TObject *)
{
    base_helpers::THourGlass wait;
    const bool fetching = cdsMaster ? cdsMaster->FetchOnDemand() : false;
    // On-demand fetching is switched off while the rows are scanned and the owner works, and the
    // previous setting is put back at the end. The catch below lets the restoring line run after a
    // std::exception too.
    if (cdsMaster) cdsMaster->SetFetchOnDemand(false);
    try {
        // The name of the first default value picks the mode; with no default values the name does
        // not match and the line mode runs.
        const bool removal = firstDefault(pblDefaultValues).FieldName == QLatin1String("DocumentType");
        const bool go = removal ? ReplaceSelectedDocLines() : FillSelectedInvoiceLines();
        if (go) {
            TComponent *owner = Owner();
            // The interfaces are tried in this order and only the first match is used. A screen
            // gets the marked records before the selected ones, and it alone is told whether the
            // picker stays open.
            if (auto *screen = Supports<IBaseIntf>(owner)) {
                screen->ProcessMarkedRecords(pblSelectedRecords, pblShowOption);
                screen->ProcessSelectedRecords(pblSelectedRecords, pblShowOption, pblSelectWithoutClose);
            } else if (auto *table = Supports<ITableFilterIntf>(owner)) {
                table->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
            } else if (auto *field = Supports<IFieldFilterIntf>(owner)) {
                field->ProcessSelectedRecords(pblSelectedRecords, pblShowOption);
            }
            if (!pblSelectWithoutClose) {
                // A modal picker ends by its modal result, which hands mrOk back to the ShowModal
                // caller; otherwise the window is just closed.
                if (pblShowOption.Contains(so_ShowModal))
                    SetModalResult(mrOk);
                else
                    Close();
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrPostDocumentSelect.acSelectExecute");
    }
    if (cdsMaster) cdsMaster->SetFetchOnDemand(fetching);
}

// The system's screen definitions use it under their own FormIDs, each with its menu node.
static void Initialization()
{
    RegisterFormClass<TfBrPostDocumentSelect>();
}
static const TUnitSection unit("uBrPostDocumentSelect", Initialization);
