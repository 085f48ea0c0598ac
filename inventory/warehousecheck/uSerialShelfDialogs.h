// The scanner dialogs of the warehouse: serial numbers and shelves collected for a quantity of one item, and a
// quantity of an item moved from one shelf to another.
//
// - TfReadSerialNo (FormID 4231, opened by RequestForm with dialog parameters): its default values by position are
//   [0] item, [1] quantity to collect, [2] document, [3] document type, [4] document line, [5] the line's quantity
//   before, [6] "1" to add the collected quantity to [5] in the answer, [7] and [8] handed to fn_SerialAvailability
//   (the document number and the direction "1"/"-1"), [9] serial numbers wanted, [10] shelves wanted, [11] "1" when
//   goods come onto the shelf. Entries not given are read as: [8] empty (the server takes the document's
//   direction), [9] the item is tracked by serial number, [10] the business group keeps stock by shelves, [11] the
//   document type takes goods in (1 purchase receipt, 3 transfer receipt, 4 positive journal adjustment). OK stores
//   every row through the procedure named by proc_AddItemSerialAndShelf, reads each row's answer, names the rows
//   the server refused and keeps them listed; the answer is the line's new quantity (as text, one element).
// - TfAddRevisionSerials (made by its opener, which sets the public fields and reads the rows after OK): serial
//   numbers and shelves for the warehouse check card and the revision. A row without a serial number stands for
//   the whole quantity; a serial number stands for one unit.
// - TfItemRelocation (FormID 11820, the item as its first default value): "Приложи" moves the quantity from the
//   source shelf to the target shelf through the procedure named by proc_ItemRelocation and stays open.
//
// Every code edit takes a scanner's input: the barcode start symbol moves the focus and is never typed.
#pragma once

#include "base/formbases/uBaseHintDialog.h"
#include "base/utils/uCorvanIntf.h"
#include "inventory/StockvaneExport.h"

class TButton;
class TEdit;
class TLabel;
class TListView;

// One collected row.
struct TSerialShelfRow {
    QString Serial, ShelfCode, ShelfId;
    double Quantity = 1;
};

class STOCKVANE_API TfReadSerialNo : public TfBaseHintDialog, public IProcessRecordIntf {
public:
    using TfBaseHintDialog::TfBaseHintDialog;
    // A shelf chooser's record: its values into the target edits.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lblArtCode);
    CORVAN_DECLARED(TEdit, edtArtCode);
    CORVAN_DECLARED(TLabel, lblQuantity);
    CORVAN_DECLARED(TEdit, edtQuantity);
    CORVAN_DECLARED(TLabel, lblBarcode);
    CORVAN_DECLARED(TEdit, edtBarcode);
    CORVAN_DECLARED(TLabel, lblShelfCode);
    CORVAN_DECLARED(TEdit, edtShelfCode);
    CORVAN_DECLARED(TButton, btnShelf);
    CORVAN_DECLARED(TEdit, edtShelfId);
    CORVAN_DECLARED(TButton, btnAdd);
    CORVAN_DECLARED(TButton, btnEdit);
    CORVAN_DECLARED(TButton, btnDelete);
    CORVAN_DECLARED(TListView, lbxShelfs);

    bool pblRequestSerial = false;
    bool pblRequestShelf = false;
    bool pblPositive = false;
    // The business group's default shelf: [code, id]; empty when it has none.
    QStringList pblDefaultShelf;

    void FormShow(TObject *Sender) override;
    virtual void btnOkClick(TObject *Sender);
    virtual void btnAddClick(TObject *Sender);
    virtual void btnEditClick(TObject *Sender);
    virtual void btnDeleteClick(TObject *Sender);
    virtual void btnShelfClick(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void edtQuantityKeyPress(TObject *Sender, QChar &Key);
    virtual void edtBarcodeChange(TObject *Sender);
    virtual void lbSerialsNoClick(TObject *Sender);
    virtual void lbSerialsNoDblClick(TObject *Sender);

    // False with the reason shown when the serial number is listed already or not available for the document.
    bool CheckSerial(const QString &Serial);
    // True when goods come onto the shelf, or the chosen shelf holds what the rows take off it.
    bool CheckShelf();
    void ClearComponents();
    void SetFocusToComponent();

    // Default value entry i as text; empty when not given.
    QString Entry(int i) const;
    bool HasEntry(int i) const { return i < pblDefValue.size(); }
    QList<TSerialShelfRow> Rows() const;

private:
    void addRow(const TSerialShelfRow &Row);
    void updateButtons();
};

class STOCKVANE_API TfAddRevisionSerials : public TfBaseDialog, public IProcessRecordIntf {
public:
    using TfBaseDialog::TfBaseDialog;
    // A shelf chooser's record: its values into the target edits.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lblArtCode);
    CORVAN_DECLARED(TEdit, edtArtCode);
    CORVAN_DECLARED(TLabel, lblQuantity);
    CORVAN_DECLARED(TEdit, edtQuantity);
    CORVAN_DECLARED(TLabel, lblBarcode);
    CORVAN_DECLARED(TEdit, edtBarcode);
    CORVAN_DECLARED(TLabel, lblShelfCode);
    CORVAN_DECLARED(TEdit, edtShelfCode);
    CORVAN_DECLARED(TButton, btnShelf);
    CORVAN_DECLARED(TEdit, edtShelfId);
    CORVAN_DECLARED(TButton, btnAdd);
    CORVAN_DECLARED(TButton, btnEdit);
    CORVAN_DECLARED(TButton, btnDelete);
    CORVAN_DECLARED(TListView, lbSerialsNo);

    bool pblRequestSerial = false;
    bool pblRequestShelf = false;
    // True: the shelf can be chosen and the quantity edited; False: both are fixed.
    bool pblNewRow = true;
    bool pblPositive = false;
    // [shelf id, shelf code]; empty for none.
    QStringList pblDefaultShelf;

    void FormShow(TObject *Sender) override;
    // Hidden, not freed, when it closes: its opener reads the rows and frees it.
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void btnOkClick(TObject *Sender);
    virtual void btnAddClick(TObject *Sender);
    virtual void btnEditClick(TObject *Sender);
    virtual void btnDeleteClick(TObject *Sender);
    virtual void btnShelfClick(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void edtShelfCodeKeyPress(TObject *Sender, QChar &Key);
    virtual void edtQuantityKeyPress(TObject *Sender, QChar &Key);
    virtual void edtBarcodeChange(TObject *Sender);
    virtual void lbSerialsNoClick(TObject *Sender);
    virtual void lbSerialsNoDblClick(TObject *Sender);

    bool CheckSerial(const QString &Serial);
    bool CheckShelf();
    // The listed rows: serial number, shelf code, shelf id; the quantity each stands for.
    QList<TSerialShelfRow> Rows() const;
    // The units the rows stand for (one a serial number, the whole quantity a row without).
    int Units() const;

private:
    void add(bool FromOk);
};

class STOCKVANE_API TfItemRelocation : public TfBaseHintDialog, public IProcessRecordIntf {
public:
    using TfBaseHintDialog::TfBaseHintDialog;
    // A shelf chooser's record: its values into the target edits.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lblFromShelf);
    CORVAN_DECLARED(TEdit, edFromShelf);
    CORVAN_DECLARED(TButton, btnFromShelf);
    CORVAN_DECLARED(TLabel, lblToShelf);
    CORVAN_DECLARED(TEdit, edToShelf);
    CORVAN_DECLARED(TButton, btnToShelf);
    CORVAN_DECLARED(TLabel, lblQuantity);
    CORVAN_DECLARED(TEdit, edQuantity);
    CORVAN_DECLARED(TEdit, edFromShelfId);
    CORVAN_DECLARED(TEdit, edToShelfId);
    CORVAN_DECLARED(TEdit, edAvailable);

    QString lcItem_id;
    QString lcFromShelfId() const;
    QString lcToShelfId() const;
    QString lcQuantity;

    void FormShow(TObject *Sender) override;
    virtual void btnFromShelfClick(TObject *Sender);
    virtual void btnToShelfClick(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    virtual void edQuantityKeyPress(TObject *Sender, QChar &Key);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    void ClearControls();
};
