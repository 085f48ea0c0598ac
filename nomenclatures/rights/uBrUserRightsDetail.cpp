/*
 * Edits the rights rows of one group, held in cdsMaster, and starts the related editors from a
 * drop-down menu. The column and sub-detail commands first ask the server for the S_QueryList rows
 * of the current row's object, then open another form with a restriction and default values. The
 * security filter makes a round trip: acSecureFilterExecute hands the stored text, parsed, to the
 * filter window, and SetSecurityFilter turns the answer back into text on the current row. Chosen
 * or copied rows arrive through ProcessSelectedRecords, which matches them by Object_Id, and
 * acSaveExecute prunes before the base saves.
 */
#include "nomenclatures/rights/uBrUserRightsDetail.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Selectors.h"
#include "base/formbases/uTableFilter.h"
#include "base/print/ImageListBox.h"
#include "base/print/uSelectPF.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"

CORVAN_DIALOG(TfBrUserRightsDetail, "the rights of a group the rights groups list opens by its \"Права\" command", R"~(
set self Caption="Права на група" Width=900 Height=480
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции >" Align=alLeft Width=110
object pmFunctions: TPopupMenu
object acSecureFilter: TAction in AcListBase Caption="Филтър сигурност"
object acSetColumnRights: TAction in AcListBase Caption="Права по колони"
object acSubDetailRights: TAction in AcListBase Caption="Права - поддетайли"
object acCopyUserRights: TAction in AcListBase Caption="Копиране на права"
object miSecureFilter: TMenuItem in pmFunctions Action=acSecureFilter
object miSetColumnRights: TMenuItem in pmFunctions Action=acSetColumnRights
object miSubDetailRights: TMenuItem in pmFunctions Action=acSubDetailRights
object miFunctionsSeparator: TMenuItem in pmFunctions Caption="-"
object miCopyUserRights: TMenuItem in pmFunctions Action=acCopyUserRights
on acSecureFilter.OnExecute acSecureFilterExecute
on acSetColumnRights.OnExecute acSetColumnRightsExecute
on acSubDetailRights.OnExecute acSubDetailRightsExecute
on acCopyUserRights.OnExecute acCopyUserRightsExecute
on btnFunctions.OnClick btnFunctionsClick
)~",
              {SCREEN_HANDLER(TfBrUserRightsDetail, btnFunctionsClick),
               SCREEN_HANDLER(TfBrUserRightsDetail, acSubDetailRightsExecute),
               SCREEN_HANDLER(TfBrUserRightsDetail, acSecureFilterExecute),
               SCREEN_HANDLER(TfBrUserRightsDetail, acSetColumnRightsExecute),
               SCREEN_HANDLER(TfBrUserRightsDetail, acCopyUserRightsExecute)});

TfBrUserRightsDetail::~TfBrUserRightsDetail() = default;

namespace {

// The fields acSaveExecute checks before it drops a row. A right left out of this array would not
// protect its row: one holding only that right would be deleted on save. The field list in
// acCopyUserRightsExecute names the same nine separately, so both need changing together.
const char *const kRights[] = {"ReadRight",  "EditRight",   "InsertRight",    "DeleteRight", "FinishRight",
                               "PrintRight", "ExportRight", "EditPropsRight", "AnnulRight"};

// Builds one condition as a four-element array: field, operator, value, connective to the
// following condition. Callers wrap the conditions in an outer array even when there is just one.
// Field and operator are read as Latin-1, so only the value can carry other text.
Variant filterRow(const char *field, const char *op, const Variant &value, const char *logic)
{
    return VarArrayOf({Variant(QString::fromLatin1(field)), Variant(QString::fromLatin1(op)), value,
                       Variant(QString::fromLatin1(logic))});
}

}   // namespace

void TfBrUserRightsDetail::btnFunctionsClick(TObject *)
{
    // The point (0, Height) is the button's lower left corner in its own coordinates; it is
    // converted because the menu is placed in screen coordinates, directly under the button.
    const TPoint at = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(at.X, at.Y);
}

void TfBrUserRightsDetail::acSaveExecute(TObject *Sender)
{
    if (cdsMaster && cdsMaster->Active()) {
        // Posting the open edit first lets the scan below judge the values the user has just
        // typed.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            // A filter of blanks counts as empty. The flag then turns false at the first right
            // that is not 0, so a row with a single explicit 2 ("Не") is kept just like one with a
            // 1.
            bool none = cdsMaster->FieldByName(QStringLiteral("SecurityFilter"))->AsString().trimmed().isEmpty();
            for (const char *right : kRights)
                none = none && cdsMaster->FieldByName(QString::fromLatin1(right))->AsInteger() == 0;
            // Next runs only for a kept row; calling it after a delete too would skip the row that
            // moved up. With rows A (all 0), B (ReadRight 1) and C (all 0), A is deleted, B
            // becomes current and is kept, Next reaches C, and C is deleted.
            if (none)
                cdsMaster->Delete();   // the row after it becomes current
            else
                cdsMaster->Next();
        }
    }
    // The base save comes after the pruning, so the deletions are already in the dataset when it
    // runs.
    TfBaseEditGridMed::acSaveExecute(Sender);
}

void TfBrUserRightsDetail::acSubDetailRightsExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // Only a row with ObjectType 0 can have sub-detail rights here; for any other type the user
    // gets a message and nothing is requested.
    if (cdsMaster->FieldByName(QStringLiteral("ObjectType"))->AsInteger() != 0) {
        MessageDlgEx(DM->GetMessageText(QStringLiteral("err_ObjectNotForm")), mtError, MsgButtons({mbOK}), 0);
        return;
    }
    try {
        const Variant object = cdsMaster->FieldByName(QStringLiteral("Object_Id"))->Value();
        Variant rows;
        // Both bounds are strict, so whole-number indexes 1 to 99 pass, while 0 and 100 stay out.
        const Variant filter = VarArrayOf({filterRow("S_QueryList.Form_Id", "=", object, "AND"),
                                           filterRow("S_QueryList.ds_index", ">", Variant(0), "AND"),
                                           filterRow("S_QueryList.ds_index", "<", Variant(100), "")});
        // A result below 1 becomes an exception that the handler at the end of this method catches
        // and reports, so the form is not opened without its dataset rows.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_QueryList"),
                                                 QStringLiteral("Id, Description, Ds_index"), filter, rows, true) < 1)
            throw Exception(DM->GetMessageText(QStringLiteral("err_GetFieldFieldDiscription")));
        const Variant restrict = VarArrayOf(
            {filterRow("N_UserRightsDetail.Id", "=", cdsMaster->FieldByName(QStringLiteral("Id"))->Value(), "AND"),
             filterRow("N_UserRightsDetail.Comp_Id", "=", Variant(LocalData.CompanyID), "")});
        // The opened form receives the row's current DataSubDetails together with the dataset rows
        // just read, so it gets both the stored value and the list it refers to.
        RequestForm(11370, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                    {TDefaultValue{QStringLiteral("DataSubDetails"),
                                   cdsMaster->FieldByName(QStringLiteral("DataSubDetails"))->Value()},
                     TDefaultValue{QStringLiteral("CDSRows"), rows}},
                    this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fBrUserRightsDetail.acSubDetailRightsExecute"));
    }
}

void TfBrUserRightsDetail::acSetColumnRightsExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    const int type = cdsMaster->FieldByName(QStringLiteral("ObjectType"))->AsInteger();
    // Types 0 and 2 have column rights; other types end here without a message.
    if (type != 0 && type != 2) return;
    const Variant object = cdsMaster->FieldByName(QStringLiteral("Object_Id"))->Value();
    Variant rows;
    // There is no catch in this method, so this exception goes on to the caller. The array check
    // matters because rows is indexed right below.
    if (DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_QueryList"), QStringLiteral("Id, Description, Ds_index"),
            VarArrayOf({filterRow("S_QueryList.Form_Id", "=", object, "")}), rows, true) < 1 ||
        !VarIsArray(rows))
        throw Exception(DM->GetMessageText(QStringLiteral("err_GetFieldFieldDiscription")));
    const int first = VarArrayLowBound(rows);
    int chosen = first;
    // The user is asked only for type 0 with more than one dataset. A single dataset, or type 2
    // with any number, takes the first row.
    if (type == 0 && VarArrayHighBound(rows) > first) {
        auto *dialog = New<TfSelectPF>(this);
        // The guard frees the dialog on each way out of this block, including the early return on
        // cancel and an exception. SelectedIndex is read before that, while the dialog still
        // exists.
        struct TFree {
            TfSelectPF *d;
            ~TFree() { FreeComponentNow(d); }
        } release{dialog};
        dialog->SetCaption(
            DM->GetMessageText(QStringLiteral("c_ChooseRightsDetail"), QStringLiteral("Избор на набор")));
        dialog->gbPrintForms->SetCaption(DM->GetMessageText(QStringLiteral("c_UserRightsMasterOrDetail"),
                                                            QStringLiteral("Основен набор или детайл")));
        dialog->chbPreview->SetVisible(false);
        dialog->gbSettings->SetVisible(false);
        dialog->SetHeight(270);
        // Items are added in row order, so list position p stands for rows[first + p]. With first
        // 0, picking the third item gives index 2 and rows[2]. Changing the order here would break
        // that mapping.
        for (int i = first; i <= VarArrayHighBound(rows); ++i)
            dialog->AddItem(VarToStr(rows[i][1]), QString::number(i), VarToStr(rows[i][2]), 0);
        dialog->lbPrintForms->SetItemIndex(0);
        if (dialog->ShowModal() != mrOk || dialog->SelectedIndex() < 0) return;
        chosen = first + dialog->SelectedIndex();
    }
    // The positions follow the requested field list "Id, Description, Ds_index": 0 is the Id, 1
    // the description, 2 the dataset index. Reordering that list means changing these too.
    const Variant query = rows[chosen][0];
    const Variant dsIndex = rows[chosen][2];
    const Variant group = cdsMaster->FieldByName(QStringLiteral("Master_Id"))->Value();
    // Form, dataset index and group serve both as restriction and as default values, so a row
    // added in the opened form falls within what it shows. The company is only in the restriction,
    // and SQL_Id only in the defaults.
    const Variant restrict = VarArrayOf({filterRow("s_ColumnRights.Form_Id", "=", object, "AND"),
                                         filterRow("s_ColumnRights.DS_Index", "=", dsIndex, "AND"),
                                         filterRow("s_ColumnRights.Comp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                                         filterRow("s_ColumnRights.Role_Id", "=", group, "")});
    RequestForm(101, {so_Normal}, Variant::Null(), restrict, Variant::Null(), nullptr,
                {TDefaultValue{QStringLiteral("Role_Id"), group}, TDefaultValue{QStringLiteral("Form_Id"), object},
                 TDefaultValue{QStringLiteral("DS_Index"), dsIndex}, TDefaultValue{QStringLiteral("SQL_Id"), query}},
                this, this);
}

void TfBrUserRightsDetail::acCopyUserRightsExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // Object_Id has to stay in this list: ProcessSelectedRecords looks it up to find the row to
    // merge into, and without it each copied row would be appended. Id and Master_Id are absent,
    // so a copied row does not bring the other group's keys along.
    const QString fields = QStringLiteral(
        "ObjectType,Object_Id,ObjectDescription,ReadRight,AnnulRight,InsertRight,EditRight,DeleteRight,PrintRight,"
        "ExportRight,FinishRight,EditPropsRight,SecurityFilter,C_Businessgroup_Id,C_User_Id,DataSubDetails");
    TDefaultValues defaults;
    // Only the first default value is passed on; the check is needed because first() must not be
    // called on an empty list.
    if (!pblDefaultValues.isEmpty()) defaults.append(pblDefaultValues.first());
    GetSelector(197, fields, fields, cdsMaster, Variant::Null(), Variant::Null(), false, pblInFieldChange, true,
                {so_Normal, so_SelectMulty}, defaults, this, QStringLiteral("<#NoField#>"));
}

void TfBrUserRightsDetail::acSecureFilterExecute(TObject *)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    const int object = cdsMaster->FieldByName(QStringLiteral("Object_Id"))->AsInteger();
    TrdmCorvanClient *server = DM->GetServerMethods();
    Variant descr;
    QString key;
    // Here 0 means success. The loop looks for the description of the ID field to learn the name
    // under which the list can be filtered.
    if (server->GetFieldsDescription(object, 0, descr) == 0 && VarIsArray(descr))
        for (int i = VarArrayLowBound(descr); i <= VarArrayHighBound(descr); ++i) {
            const Variant row = descr[i];
            // Element 11 is read below, so a row needs at least 12 elements. Element 13 is
            // optional and is read only when the row has 14 or more.
            if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 11) continue;
            const int lo = VarArrayLowBound(row);
            if (VarToStr(row[lo]).toUpper() == QLatin1String("ID")) {
                // The column a filter names: the key's filter column ("c.Id"), else its origin ("N_Contragent.Id",
                // or the table alone).
                const QString column = VarArrayHighBound(row) - lo >= 13 ? VarToStr(row[lo + 13]).trimmed() : QString();
                const QString origin = VarToStr(row[lo + 11]).trimmed();
                // The first usable name wins. A filter column "c.Id" is taken as it is; without
                // one, origin "N_Contragent.Id" is taken whole, and origin "N_Contragent" with
                // field "Id" gives "N_Contragent.Id". With neither, the bare field name remains.
                key = !column.isEmpty()                 ? column
                    : origin.isEmpty()                  ? VarToStr(row[lo])
                    : origin.contains(QLatin1Char('.')) ? origin
                                                        : origin + QLatin1Char('.') + VarToStr(row[lo]);
                break;
            }
        }
    // The dataset is created on first use and kept in the member, so later calls reuse it; it is
    // closed below before it is filled for another object.
    if (!m_filterData) m_filterData = DM->CreateCDS(0, Variant::Null(), Variant::Null(), false, 0);
    if (!m_filterData) return;
    if (m_filterData->Owner() != this) CreatedCDS.append(m_filterData);
    m_filterData->Close();
    Variant fields;
    // The key is compared with a marker value so that the answer brings the structure and the
    // field descriptions without records. A nonzero result ends the command before the window is
    // created.
    if (server->RequestData(
            object, 0, m_filterData->ProviderName(),
            VarArrayOf({filterRow(key.toLatin1().constData(), "=", Variant(QStringLiteral("<#NOrECORD#>")), "")}),
            QString(), Variant::Null(), fields, 1) != 0)
        return;
    m_filterData->Open();
    auto *window = New<TfTableFilter>(this);
    window->cdsLocal = m_filterData;
    window->SetFldList(m_filterData);
    window->OleFieldDescr = fields;
    // BuildFilterFromStr is the counterpart of BuildStrFilter in SetSecurityFilter. A blank stored
    // text is passed as Null instead of being parsed, and the filter is assigned before
    // InitStrGrid sets up the grid.
    const QString stored = cdsMaster->FieldByName(QStringLiteral("SecurityFilter"))->AsString();
    window->lcPblFilter = stored.trimmed().isEmpty() ? Variant::Null() : BuildFilterFromStr(stored);
    window->InitStrGrid();
    window->ReturnSecurityFilter = true;
    window->DoShowTableFilter();
}

void TfBrUserRightsDetail::SetSecurityFilter(const Variant &filter)
{
    if (!cdsMaster || !cdsMaster->Active()) return;
    // The edit action may leave the dataset out of edit state, hence the second check: setting a
    // field outside edit or insert would raise an error. The row is left unposted, and
    // acSaveExecute posts it.
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) acEditRecord->Execute();
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) return;
    cdsMaster->FieldByName(QStringLiteral("SecurityFilter"))->SetAsString(BuildStrFilter(filter));
}

bool TfBrUserRightsDetail::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectWithoutClose)
{
    // The emptiness checks also make the first().first() below valid.
    if (inShowOption.ContainsAny({so_SelectSingle, so_SelectNew}) || inSelectedRecords.isEmpty() ||
        inSelectedRecords.first().isEmpty())
        return TfBaseEditGridMed::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    TField *firstTarget = inSelectedRecords.first().first().cdsField;
    if (!firstTarget) return true;
    TDataSet *target = firstTarget->DataSet();
    // The earlier flag value is remembered and put back at the end, so a call made while a field
    // change is already in progress does not clear it too early.
    const bool kept = pblInFieldChange;
    pblInFieldChange = true;
    bool result = true;
    target->DisableControls();
    for (const TRecordLine &line : inSelectedRecords) {
        Screen()->SetCursor(crHourGlass);
        try {
            // A line without an Object_Id field leaves this Null, and its values then go into a
            // new row.
            Variant object = Variant::Null();
            for (const TFieldSet &fs : line)
                if (fs.cdsField &&
                    fs.cdsField->FieldName().compare(QLatin1String("Object_Id"), Qt::CaseInsensitive) == 0)
                    object = fs.FieldValue;
            // A new row the user has not filled yet gives way to the chosen object's row.
            if (target->State() == dsInsert && target->FieldByName(QStringLiteral("Object_Id"))->IsNull())
                target->Cancel();
            else if (target->State() == dsEdit || target->State() == dsInsert)
                target->Post();
            // Any open edit is settled above, since Locate moves the cursor. With rows for objects
            // 5 and 7 and a choice of 7 and 9, row 7 is edited and 9 appended. A second 9 in the
            // same choice finds the row posted a moment earlier.
            if (!VarIsNull(object) && target->Locate(QStringLiteral("Object_Id"), object))
                target->Edit();
            else
                target->Append();
            for (const TFieldSet &fs : line) {
                if (!fs.cdsField) continue;
                // One field that refuses its value is reported and marks the result as failed, but
                // the remaining fields are still written and the row is still posted.
                try {
                    fs.cdsField->SetValue(fs.FieldValue);
                } catch (const std::exception &e) {
                    result = false;
                    TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBase.ProcessSelectedRecords"));
                }
            }
            target->Post();
        } catch (const std::exception &e) {
            Screen()->SetCursor(crDefault);
            result = false;
            // A row that failed as a whole is cancelled, so no half-written record stays open when
            // the next line begins.
            if (target->State() == dsEdit || target->State() == dsInsert) target->Cancel();
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBase.ProcessSelectedRecords"));
        }
        Screen()->SetCursor(crDefault);
    }
    target->EnableControls();
    pblInFieldChange = kept;
    // False means at least one field or row failed; rows posted before or after the failure stay
    // merged.
    return result;
}
