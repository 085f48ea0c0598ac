// TfBase: placing the master on the record an imported line describes. The line's unique cells are looked up on
// the server; the master is reloaded with just the matching records and then starts an edit, starts an insert or
// tells the importer to skip the line, by the import action.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseImport.h"
#include "base/forms/GridColumns.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

namespace {
using base_helpers::errorText;

bool editing(TDataSetState s)
{
    return s == dsEdit || s == dsInsert;
}

bool isDateType(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
        t == TFieldType::ftTimeStamp || t == TFieldType::ftOraTimeStamp || t == TFieldType::ftTimeStampOffset;
}

struct TImportHourGlass {
    TImportHourGlass() { Screen()->SetCursor(crHourGlass); }
    ~TImportHourGlass() { Screen()->SetCursor(crDefault); }
};
}   // namespace

int TfBase::PrepareImportCDS(int ImportAction, const TImportLine &MasterLine, const TFormatSettings &Fs,
                             QString &ErrMsg)
{
    try {
        if (!cdsMaster) throw Exception(QStringLiteral("Екранът няма основен набор от данни."));
        if (ImportAction == iaInsert || ImportAction == iaInsertAll) {
            StartImportRecord(true);
            return ipReady;
        }
        // The filter of the line's unique cells: "origin = value", dates as 'yyyymmdd'.
        Variant filter = Variant::Null();
        for (const TImportCell &cell : MasterLine) {
            if (!cell.IsUnique) continue;
            TField *f = cdsMaster->FindField(cell.FldName);
            if (!f) continue;
            // A blank cell looks for Null; a cell the field's type cannot take ends the line with its message
            // (looking for Null instead would skip the line or insert a second record).
            const Variant raw = VarIsStr(cell.FldData) ? Variant(VarToStr(cell.FldData).trimmed()) : cell.FldData;
            const bool blank = VarIsNullOrEmpty(raw) || (VarIsStr(raw) && VarToStr(raw).isEmpty());
            Variant value = blank ? Variant::Null() : ParseAsFieldType(raw, f->DataType(), Fs);
            if (!blank && VarIsNull(value))
                throw EConvertError(QStringLiteral("Стойността \"%1\" на поле %2 не може да се прочете.")
                                        .arg(VarToStr(raw), f->FieldName()));
            if (isDateType(f->DataType()) && !VarIsNull(value))
                value = Variant(FormatDateTime(QStringLiteral("yyyymmdd"), value.ToDateTime()));
            const QString origin = f->Origin().isEmpty() ? f->FieldName() : f->Origin();
            filter = GetAllFilter(
                filter,
                VarArrayOf({VarArrayOf({Variant(origin), Variant(QStringLiteral("=")), value, Variant(QString())})}));
        }
        // The screen's restricting rows (the user's security filter) stay: an import reaches only the records
        // the user may see.
        if (DM && DM->ServerCalls()) {
            Variant descr;
            DM->ServerCalls()->RequestData(pblForm_Id, 0, pblUsedCDS.value(0).ProviderName,
                                           GetAllFilter(filter, pblRestrictFilter), QString(), pblParams, descr, 0);
        }
        {
            TImportHourGlass wait;
            cdsMaster->DisableControls();
            struct TEnable {
                TClientDataSet *DS;
                ~TEnable() { DS->EnableControls(); }
            } enable{cdsMaster};
            cdsMaster->Close();
            if (!pblUsedCDS.isEmpty()) pblUsedCDS[0].TagsFetched = false;
            cdsMaster->Open();
        }
        Application()->ProcessMessages();
        pblFiltered = true;
        // Standing at the end after one step forward means exactly one record matched.
        if (cdsMaster->Active() && !cdsMaster->IsEmpty()) cdsMaster->Next();
        const bool one = cdsMaster->Active() && !cdsMaster->IsEmpty() && cdsMaster->Eof();
        switch (ImportAction) {
        case iaUpdate:
            if (!one) return ipSkip;
            StartImportRecord(false);
            return ipReady;
        case iaUpdateOrInsert:
            StartImportRecord(!one);
            return ipReady;
        case iaInsertNew:
            if (!cdsMaster->Active() || !cdsMaster->IsEmpty()) return ipSkip;
            StartImportRecord(true);
            return ipReady;
        default:
            throw Exception(QStringLiteral("Непознато действие на импорта: %1.").arg(ImportAction));
        }
    } catch (const std::exception &e) {
        ErrMsg = errorText(e);
        TImportException(ErrMsg, QStringLiteral("TfBase.PrepareImportCDS"));
    }
    return ipError;
}

void TfBase::StartImportRecord(bool Insert)
{
    // The record action runs (a descendant may do its own work there); the master then stands in the state the
    // import writes in, whether or not the action put it there. A refused right ends the line with its message.
    if (Insert ? !pblFormRights.InsertRight : !pblFormRights.EditRight)
        throw Exception(
            Insert ? RightMessage("err_InsertNotAllowed", QStringLiteral("Нямате право да добавяте в екран %s."))
                   : RightMessage("err_EditNotAllowed", QStringLiteral("Нямате право да редактирате в екран %s.")));
    if (TAction *action = Insert ? acInsertRecord : acEditRecord) action->Execute();
    if (Insert && cdsMaster->State() != dsInsert) {
        if (editing(cdsMaster->State())) cdsMaster->Post();
        cdsMaster->Append();
    } else if (!Insert && !editing(cdsMaster->State())) {
        cdsMaster->Edit();
    }
}
