/*
 * Lets the user give each payment method a printer number in a grid, and converts between those
 * numbers and the lists of quoted method ids kept in the caller's printer array. FormCreate loads
 * the rows, LoadPrinterIndex fills PrinterIdx from the lists, and GetPrinterSettings writes the
 * edited numbers back as lists. Grid numbers start at 1 and array slots at 0. The conversion
 * itself is in LoadPrinterIndexInto and PrinterSettingsFrom, which take any dataset; their
 * wrappers pass cdsMaster and handle errors.
 */
#include "base/formbases/uFiscalPrinterByMethod.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfFiscalPrinterByMethod,
              "the payment methods' fiscal printers, opened by the client settings dialog with the printer slots", R"~(
set self Caption="Настройки" Width=420 Height=340
object pHeader: TPanel Align=alTop Height=28 Caption="Връзка - метод на плащане / фиск. принтер"
object pButtons: TPanel Align=alBottom Height=40
object btnOk: TButton in pButtons Caption="&Ok" ModalResult=1 Left=228 Top=8 Width=85 Height=25
object btnCancel: TButton in pButtons Caption="Отказ" Cancel=true ModalResult=2 Left=321 Top=8 Width=85 Height=25
object dbgMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~",
              {SCREEN_HANDLER(TfFiscalPrinterByMethod, FormCreate),
               SCREEN_HANDLER(TfFiscalPrinterByMethod, acEditRecordExecute)});

namespace {
using base_helpers::errorText;

// The printer number of a row: empty counts as printer 1; 0 for text that is no number.
int printerOf(TDataSet *Methods)
{
    TField *f = Methods->FindField(QStringLiteral("PrinterIdx"));
    if (!f || f->IsNull() || f->AsString().trimmed().isEmpty()) return 1;
    // The 0 given for unreadable text lies below the lowest printer number, so PrinterSettingsFrom
    // refuses the row instead of picking a printer for it.
    bool ok = false;
    const int n = f->AsString().trimmed().toInt(&ok);
    return ok ? n : 0;
}
}   // namespace

void TfFiscalPrinterByMethod::FormCreate(TObject *Sender)
{
    TfBase::FormCreate(Sender);
    try {
        pblForm_Id = kFormId;
        pblFormRights.EditRight = true;
        if (!DM || !DM->ServerCalls()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // Entry 0 is read below, so an empty list has to leave here.
        if (pblUsedCDS.isEmpty()) return;
        Variant descr;
        // The dataset is opened only on a result of 0. If it stays closed, LoadPrinterIndexInto
        // returns at once and PrinterSettingsFrom finds no rows.
        if (DM->ServerCalls()->RequestData(kFormId, 0, pblUsedCDS[0].ProviderName, Variant::Null(), QString(),
                                           Variant::Null(), descr, 1) == 0) {
            pblUsedCDS[0].vFieldsDescr = descr;
            cdsMaster->Open();
        }
        // PrinterIdx is left writable, and TryEditDataSet turns away fields marked read-only here.
        for (const char *name : {"Id", "Description"})
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) f->SetReadOnly(true);
        // The description is an aggregate of the query, of no declared size: the columns get the widths of the
        // texts they show.
        for (const auto &[name, width] :
             {std::pair{"Id", 16}, std::pair{"Description", 26}, std::pair{"PrinterIdx", 16}})
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(name))) f->SetDisplayWidth(width);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfFiscalPrinterByMethod.FormCreate"));
    }
}

void TfFiscalPrinterByMethod::TryEditDataSet(TDataSet *ADataSet, TField *AField)
{
    if (!ADataSet || !AField || AField->ReadOnly()) return;
    if (auto *cds = dynamic_cast<TClientDataSet *>(ADataSet); cds && cds->ReadOnly()) return;
    // Edit is called only from browse, so an edit or insert already under way is left alone.
    if (ADataSet->State() == dsBrowse) ADataSet->Edit();
}

void TfFiscalPrinterByMethod::acEditRecordExecute(TObject *Sender)
{
    TfBase::acEditRecordExecute(Sender);
    // The inherited step may already have started the edit; the state test then keeps Edit from
    // being called twice.
    if (!pblUsedCDS.isEmpty() && pblUsedCDS[0].CDS && pblUsedCDS[0].CDS->Active() &&
        pblUsedCDS[0].CDS->State() == dsBrowse)
        pblUsedCDS[0].CDS->Edit();
}

void TfFiscalPrinterByMethod::LoadPrinterIndexInto(TDataSet *Methods, TFiscalPrinerData *FiscalPrinters, int Count)
{
    if (!Methods || !Methods->Active()) return;
    TField *id = Methods->FieldByName(QStringLiteral("Id"));
    TField *printer = Methods->FieldByName(QStringLiteral("PrinterIdx"));
    Methods->First();
    while (!Methods->Eof()) {
        // The id is searched for with its quotes, so '1' is not found inside '12', as a bare 1
        // would be.
        const QString quoted = QuotedStr(id->AsString());
        for (int i = 0; i < Count; ++i)
            if (FiscalPrinters[i].FPMethods.contains(quoted)) {
                // The loop does not stop at a match: an id in the lists of slots 0 and 2 ends with
                // PrinterIdx 3, and the second match finds the row already in edit. A method in no
                // list keeps the value it had.
                if (Methods->State() == dsBrowse) Methods->Edit();
                printer->SetAsInteger(i + 1);
            }
        // Only rows changed above are posted; the others are still in browse.
        if (Methods->State() != dsBrowse) Methods->Post();
        Methods->Next();
    }
    Methods->First();
}

QString TfFiscalPrinterByMethod::PrinterSettingsFrom(TDataSet *Methods, TFiscalPrinerData *FiscalPrinters, int Count)
{
    // The lists are gathered here and copied to the caller at the very end, so a refusal halfway
    // leaves FiscalPrinters untouched.
    QStringList lists(Count);
    if (Methods && Methods->Active()) {
        // A row still being edited is posted first, so the number just typed is the one read.
        if (Methods->State() != dsBrowse) Methods->Post();
        TField *id = Methods->FieldByName(QStringLiteral("Id"));
        Methods->First();
        while (!Methods->Eof()) {
            // A number outside the printers would write past them: refused, naming the method.
            const int n = printerOf(Methods);
            // Returning here also skips the closing First, so the cursor stays on the row the
            // message names.
            if (n < 1 || n > Count)
                return QStringLiteral("Методът на плащане \"%1\" сочи фискален принтер %2; принтерите са от 1 до %3.")
                    .arg(id->AsString(), Methods->FieldByName(QStringLiteral("PrinterIdx"))->AsString())
                    .arg(Count);
            // Methods A and B on printer 1 and C on printer 2 give 'A';'B' in slot 0 and 'C' in
            // slot 1, the quoted form LoadPrinterIndexInto searches for.
            QString &list = lists[n - 1];
            if (!list.isEmpty()) list += QLatin1Char(';');
            list += QuotedStr(id->AsString());
            Methods->Next();
        }
        Methods->First();
    }
    // A printer without methods gets an empty list, which clears what it held before. With a
    // closed dataset that happens to every printer.
    for (int i = 0; i < Count; ++i) FiscalPrinters[i].FPMethods = lists[i];
    return QString();
}

void TfFiscalPrinterByMethod::LoadPrinterIndex(TFiscalPrinerData *FiscalPrinters, int Count)
{
    try {
        LoadPrinterIndexInto(cdsMaster, FiscalPrinters, Count);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfFiscalPrinterByMethod.LoadPrinterIndex"));
    }
}

bool TfFiscalPrinterByMethod::GetPrinterSettings(TFiscalPrinerData *FiscalPrinters, int Count)
{
    try {
        const QString refused = PrinterSettingsFrom(cdsMaster, FiscalPrinters, Count);
        // An empty text means the lists were written. False stands for both a refusal, shown to
        // the user, and an exception, which is logged.
        if (refused.isEmpty()) return true;
        MessageDlgEx(refused, mtError, MsgButtons({mbOK}), HelpContext());
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfFiscalPrinterByMethod.GetPrinterSettings"));
    }
    return false;
}
