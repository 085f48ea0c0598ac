// The export of a screen's data: the user's choice in the export dialog, the server's record of the export, then
// the file through the dataset export (utils/uCorvanUtilsExport.h).
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/WholeRead.h"
#include "base/print/uExportOptions.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtils.h"
#include "base/utils/uCorvanUtilsExport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/StdCtrls.h"

using base_helpers::messageText;

namespace {
// The filter as its description reads it: a row whose field names no table (as the field filter dialog writes a
// field without an origin) is named as a column of the screen's base table, so that it is described, not dropped.
Variant describedFilter(const Variant &Filter, const QString &BaseTable)
{
    // Without a filter array or a known base table there is nothing to qualify, so the filter goes
    // back unchanged. The rebuilt array serves only the text of the export record; the filter the
    // screen loads with stays as it is.
    if (!VarIsArray(Filter) || BaseTable.isEmpty()) return Filter;
    TVariantArray rows;
    for (int i = VarArrayLowBound(Filter); i <= VarArrayHighBound(Filter); ++i) {
        Variant row = Filter[i];
        if (VarIsArray(row) && row.Count() > 0) {
            TVariantArray cells = row.Elements();
            const QString field = VarToStr(cells[0]).trimmed();
            // A dot marks a name that already carries its table. With base table T, a row on F
            // becomes T.F, while U.F and an empty name stay as they are; the other cells of the
            // row keep their values.
            if (!field.isEmpty() && !field.contains(QLatin1Char('.')))
                cells[0] = Variant(BaseTable + QLatin1Char('.') + field);
            row = Variant(cells);
        }
        rows.append(row);
    }
    return Variant(rows);
}
}   // namespace

void TfBase::acExportExecute(TObject *)
{
    // The rights test stands before the try, so its exception reaches the caller; errors raised
    // inside the try are logged and end in this method.
    if (!pblFormRights.ExportRight) {
        QString text =
            messageText("err_ExportNotAllowed", QStringLiteral("Забранено е Export на данни за форма с код : %s"));
        text.replace(QLatin1String("%s"), QString::number(pblForm_Id));
        throw Exception(
            text + QStringLiteral("\r\n") +
            messageText("inf_CallSystemAdministrator",
                        QStringLiteral("Моля, обърнете се към системния администратор за отстраняване на проблема!")));
    }
    TClientDataSet *master = pblUsedCDS.isEmpty() ? nullptr : pblUsedCDS[0].CDS;
    TWeak<TfExportOptions> dialog;
    TBookmark mark;
    // Declared outside the try so that the position can be restored after a failed export too.
    // whole starts as true because a closed master skips the reading and still goes on to the
    // export.
    bool marked = false, whole = true;
    try {
        const TExportSettings settings = TExportSettings::Read(DM ? DM->xmlSettings() : nullptr);
        if (!master) return;
        dialog = New<TfExportOptions>(this);
        // Details are offered when the second dataset of the screen is open; the ones after it are
        // not looked at here.
        const bool withDetails = pblUsedCDS.size() > 1 && pblUsedCDS[1].CDS && pblUsedCDS[1].CDS->Active();
        dialog->FillListBox(master, withDetails ? &pblUsedCDS : nullptr);
        if (dialog->ShowModal() != mrOk) return;

        if (master->Active()) {
            mark = master->GetBookmark();
            marked = true;
            // All rows, with the screen alive while they come; a read the user stopped exports nothing.
            whole = master->AllFetched() || ReadAllRows(master);
        }
        if (whole) {
            bool exportDetails = false;
            // One non-empty field list is enough to export details. A semicolon closes each list,
            // an empty one included, so the lists keep their positions: X followed by an empty
            // list gives X;; in detailLists.
            for (const QString &list : dialog->strDetailsFld)
                if (!list.isEmpty()) exportDetails = true;
            QString detailLists;
            for (const QString &list : dialog->strDetailsFld) detailLists += list + QLatin1Char(';');

            // The server keeps a record of every export, made before the file is written.
            TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), 0);
            const QString filterText = TransformFilterToText(
                describedFilter(GetAllFilter(pblFilter, pblRestrictFilter), entry ? entry->BaseTable : QString()),
                pblParams, pblForm_Id);
            // A try of its own: when the record cannot be made, the error is logged and the file
            // is still written. RecordCount is taken after the full read, so it covers the rows
            // that read brought in.
            try {
                if (DM && DM->GetServerMethods())
                    DM->GetServerMethods()->ExecuteStoredProcedure(
                        QStringLiteral("usp_ExportLogInfo"),
                        VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId), Variant(pblForm_Id),
                                    Variant(prtFormCaption), Variant(dialog->strMasterFld), Variant(detailLists),
                                    Variant(master->Active() ? master->RecordCount() : 0), Variant(filterText)}));
            } catch (const std::exception &e) {
                TELException(ErrorMessageOf(e), QStringLiteral("TfBase.acExportExecute"));
            }

            // Both follow exportDetails: without a chosen detail field the exporters get a null
            // detail list and an empty callback. The separate pblUsedCDS argument is passed either
            // way.
            const TCDSOptionsList *details = exportDetails ? &pblUsedCDS : nullptr;
            const TNotifyEvent onDetails =
                exportDetails ? TNotifyEvent(this, &TfBase::acGetDetailsExecute) : TNotifyEvent();
            // Index 0 writes XLS and 2 writes text; every other value, so 1 as well as -1 for no
            // choice, falls to XLSX. The delimiter, decimals, caption and encoding settings go to
            // the text export alone.
            switch (dialog->rgbType->ItemIndex()) {
            case 0:
                ExportToXLS(master, details, dialog->strMasterFld, dialog->strDetailsFld, dialog->strFilePath,
                            QStringLiteral("SheetName"), onDetails, &pblUsedCDS, settings.ComboTexts);
                break;
            case 2:
                ExportToTXT(dialog->strFilePath, master, details, dialog->strMasterFld, dialog->strDetailsFld,
                            &pblUsedCDS, settings.ComboTexts, settings.Delimiter, settings.Symbol, settings.Decimals,
                            settings.Caption, settings.Encoding, onDetails);
                break;
            default:
                ExportToXLSX(master, details, dialog->strMasterFld, dialog->strDetailsFld, dialog->strFilePath,
                             QStringLiteral("SheetName"), onDetails, &pblUsedCDS, settings.ComboTexts);
            }
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfBase.acExportExecute"));
    }
    if (dialog) FreeComponentNow(dialog.get());
    // Back to the record the user stood on. The mark is tested first because it need not fit the
    // dataset any more, and a failure here is only logged.
    if (marked) {
        try {
            if (master->Active() && master->BookmarkValid(mark)) master->GotoBookmark(mark);
        } catch (const std::exception &e) {
            TELException(ErrorMessageOf(e), QStringLiteral("TfBase.acExportExecute"));
        }
    }
}
