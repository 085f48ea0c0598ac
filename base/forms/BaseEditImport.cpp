// TfBaseEdit: importing a data file into the screen.
#include "base/forms/BaseEdit.h"

#include "platform/ui/ActnList.h"

void TfBaseEdit::acImportExecute(TObject *Sender)
{
    TfBase::acImportExecute(Sender);
    ShowNotAvailableYet("TfBaseEdit.acImportExecute",
                        acImport->Caption().isEmpty() ? QStringLiteral("Импорт") : acImport->Caption());
}
