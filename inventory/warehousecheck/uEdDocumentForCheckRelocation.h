// The allocation lines of a warehouse check (FormID 11910, opened from the check card with the check's id as its
// first default value): a grid of D_DocumentForCheckSubDetail rows, and "Импорт", which replaces all of the check's
// allocation lines by those of a tab-separated text file (AllocationImport.h) after a reduced import wizard that
// explains the seven columns. The whole file is read first: a refused line is named with its number and nothing
// changes; else the check's old lines are deleted and the new ones appended in the grid and saved in one save, which
// the server takes whole or not at all.
#pragma once

#include "base/exchange/uImportWizard.h"
#include "base/formbases/BaseEditGrid.h"
#include "inventory/StockvaneExport.h"

class TButton;
class TOpenDialog;
class TProgressBar;

// The import wizard reduced to the fixed column layout of the allocation lines: it loads no definition from the
// server, it only lists the columns.
class STOCKVANE_API TfImportWizardEx : public TfImportWizard {
public:
    TfImportWizardEx(TComponent *AOwner) : TfImportWizard(AOwner, Variant::Null()) {}
    void FormShow(TObject *Sender) override;
    void lbSelectFilterChange(TObject *Sender) override;
    // One row of the field list: the column number, the field's label and the flag ("1" or "0", marked red).
    using TfImportWizard::AddText;
};

class STOCKVANE_API TfEdDocumentForCheckRelocation : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdDocumentForCheckRelocation() override;

    CORVAN_DECLARED(TAction, acImportAlocation);
    CORVAN_DECLARED(TButton, btnImport);
    TProgressBar *ProgressBar = nullptr;
    TOpenDialog *OpenDialog = nullptr;

    void FormCreate(TObject *Sender) override;
    void acImportExecute(TObject *Sender) override;
    virtual void acImportAlocationExecute(TObject *Sender);

    // The import of a file's bytes without the dialogs (the command's steps after the file is chosen); True when
    // the lines were replaced and saved.
    bool ImportBytes(const QByteArray &Bytes);
    // The check whose allocation lines the screen shows (its first default value).
    QString CheckId() const;
};
