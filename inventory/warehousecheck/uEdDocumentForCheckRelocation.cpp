/*
 * Imports allocation lines in two stages. acImportAlocationExecute leads the user through the
 * column wizard and the file dialog, and ImportBytes does the rest from raw bytes, so it also
 * works without either dialog. Parsing and the check's id are settled before the dataset is
 * touched; a std::exception after that point discards the pending changes and refreshes the grid.
 * ImportBytes needs the progress bar made in FormCreate and learns the outcome of the inherited
 * save command from pblSuccessSave.
 */
#include "inventory/warehousecheck/uEdDocumentForCheckRelocation.h"

#include "inventory/warehousecheck/AllocationImport.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QFile>

#include <memory>

// The handler name in the script is plain text that the compiler does not check, so renaming
// acImportAlocationExecute means changing the "on" line and the SCREEN_HANDLER entry together.
CORVAN_DIALOG(TfEdDocumentForCheckRelocation,
              "the allocation lines of a warehouse check (11910): the check card (11781) opens them", R"~(
set self Caption="Разпределение" Width=900 Height=480
object acImportAlocation: TAction in AcListBase Caption="Импорт"
object btnImport: TButton in pMainHolder Action=acImportAlocation Caption="Импорт" Align=alLeft Width=100
on acImportAlocation.OnExecute acImportAlocationExecute
)~",
              {SCREEN_HANDLER(TfEdDocumentForCheckRelocation, acImportAlocationExecute)});

// The base FormShow is not called. The filter entry has to be in the list before ShowModal,
// because the preselection happens here.
void TfImportWizardEx::FormShow(TObject *)
{
    if (lbSelectFilter->Items()->Count() > 0) lbSelectFilter->SetItemIndex(0);
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfImportWizardEx::lbSelectFilterChange(TObject *)
{
    // The columns are fixed: no definition is read from the server.
}

TfEdDocumentForCheckRelocation::~TfEdDocumentForCheckRelocation() = default;

void TfEdDocumentForCheckRelocation::FormCreate(TObject *Sender)
{
    TfBaseEditGrid::FormCreate(Sender);
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetName(QStringLiteral("ProgressBar"));
    // The bar shares the import button's parent and fills the room that the left-aligned button
    // leaves. Without a button it goes on the form itself.
    ProgressBar->SetParent(btnImport ? btnImport->Parent() : this);
    ProgressBar->SetAlign(alClient);
    ProgressBar->SetVisible(false);
    OpenDialog = new TOpenDialog(this);
    OpenDialog->SetFilter(QStringLiteral("Текстови файлове (*.txt;*.tsv)|*.txt;*.tsv|Всички файлове|*.*"));
}

// Looks for a default named Master_Id in any letter case, so MASTER_ID matches too. Without one,
// the first default's value is taken whatever its field name; with no defaults the result is
// empty, and ImportBytes stops on that.
QString TfEdDocumentForCheckRelocation::CheckId() const
{
    for (const TDefaultValue &d : pblDefaultValues)
        if (d.FieldName.compare(QStringLiteral("Master_Id"), Qt::CaseInsensitive) == 0) return VarToStr(d.Value);
    return pblDefaultValues.isEmpty() ? QString() : VarToStr(pblDefaultValues.first().Value);
}

// Routes the inherited import command to the allocation import, so both commands run the same
// steps.
void TfEdDocumentForCheckRelocation::acImportExecute(TObject *)
{
    acImportAlocationExecute(acImportAlocation);
}

void TfEdDocumentForCheckRelocation::acImportAlocationExecute(TObject *)
{
    // The flag is lowered while the dialogs run, and its old value is put back on each way out:
    // wizard cancelled, no file chosen, and the end of the method, which the caught errors reach
    // as well.
    const bool withoutLike = pblSelectorWithoutLike;
    pblSelectorWithoutLike = false;
    try {
        {
            // The wizard is released through FreeComponentNow instead of a plain delete, and the
            // inner block ends its life before the file dialog opens.
            struct TFree {
                void operator()(TfImportWizardEx *d) const { FreeComponentNow(d); }
            };
            std::unique_ptr<TfImportWizardEx, TFree> wizard(New<TfImportWizardEx>(this));
            wizard->lbSelectFilter->Items()->Add(
                DM->GetMessageText(QStringLiteral("c_ImportRelocationFilter"), QStringLiteral("Разпределение")));
            const QStringList &fields = AllocationImport::ColumnFields();
            for (int i = 0; i < fields.size(); ++i) {
                TField *f = cdsMaster->FindField(fields[i]);
                // Numbers are shown from 1. A column the dataset lacks appears under its raw field
                // name, and the flag is true for indexes 0 to 5, that is for columns 1 to 6.
                wizard->AddText(QString::number(i + 1), f ? f->DisplayLabel() : fields[i], i < 6);
            }
            if (wizard->ShowModal() != mrOk) {
                pblSelectorWithoutLike = withoutLike;
                return;
            }
        }
        if (!OpenDialog->Execute()) {
            pblSelectorWithoutLike = withoutLike;
            return;
        }
        QFile file(OpenDialog->FileName());
        // toStdString gives UTF-8 and the handler below reads what() as UTF-8, so the Cyrillic
        // text and the file name survive the trip through std::runtime_error.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Файлът \"%1\" не може да бъде отворен.").arg(OpenDialog->FileName()).toStdString());
        ImportBytes(file.readAll());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdDocumentForCheckRelocation.acImportAlocationExecute"));
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
    }
    pblSelectorWithoutLike = withoutLike;
}

bool TfEdDocumentForCheckRelocation::ImportBytes(const QByteArray &Bytes)
{
    const AllocationImport::TResult parsed = AllocationImport::Parse(Bytes);
    if (parsed.failedLine >= 0) {
        MessageDlgEx(QStringLiteral("Възникна грешка по време на обработване на ред № %1: %2. Нищо не е променено.")
                         .arg(parsed.failedLine)
                         .arg(parsed.error),
                     mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    const QString check = CheckId();
    if (check.isEmpty()) {
        MessageDlgEx(QStringLiteral("Не е избрана проверка."), mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    // From here the button is disabled and the bar visible. Both returns below undo this
    // separately, so a further return added after this line has to do the same.
    btnImport->SetEnabled(false);
    ProgressBar->SetMax(parsed.lines.size());
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    // Tells the handler which phase failed: the number of a file line while rows are appended, -1
    // once the save has begun.
    int at = 0;
    try {
        // The check's lines as the server has them, without pending edits; all deleted and the file's appended, then
        // one save: the server takes the whole packet or nothing.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Cancel();
        if (cdsMaster->ChangeCount() > 0) cdsMaster->CancelUpdates();
        cdsMaster->First();
        while (!cdsMaster->IsEmpty()) cdsMaster->Delete();
        const QStringList &fields = AllocationImport::ColumnFields();
        for (const AllocationImport::TLine &l : parsed.lines) {
            at = l.lineNo;
            cdsMaster->Append();
            cdsMaster->FieldByName(QStringLiteral("Master_Id"))->SetAsString(check);
            cdsMaster->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(l.lineNo);
            // values[c] belongs to fields[c], so the parser must deliver its values in the order
            // of ColumnFields(). An empty value is skipped and leaves the field as Append set it.
            for (int c = 0; c < l.values.size(); ++c)
                if (!l.values[c].isEmpty()) cdsMaster->FieldByName(fields[c])->SetAsString(l.values[c]);
            cdsMaster->Post();
            ProgressBar->SetPosition(l.lineNo);
        }
        at = -1;
        acSaveExecute(acSave);
        // A save that fails without throwing shows only in this flag; raising an error here sends
        // it through the same rollback as the other failures.
        if (!pblSuccessSave) throw std::runtime_error("Грешка при запис на редовете");
    } catch (const std::exception &e) {
        // The row still open is cancelled first, then the logged deletions and additions are
        // dropped, so none of them can go out with a later save.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Cancel();
        if (cdsMaster->ChangeCount() > 0) cdsMaster->CancelUpdates();
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdDocumentForCheckRelocation.acImportAlocationExecute"));
        MessageDlgEx((at >= 0 ? QStringLiteral("Възникна грешка по време на обработване на ред № %1: ").arg(at)
                              : QStringLiteral("Възникна грешка при записа: ")) +
                         QString::fromUtf8(e.what()) + QStringLiteral(". Нищо не е променено."),
                     mtError, MsgButtons({mbOK}), 0);
        acRefreshExecute(acRefresh);
        ProgressBar->SetVisible(false);
        btnImport->SetEnabled(true);
        return false;
    }
    acRefreshExecute(acRefresh);
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(false);
    btnImport->SetEnabled(true);
    return true;
}
