// The sale order line selection (FormID 10552): the open lines of sale orders with the quantity an operation would
// take of each (CalculatedQTY), worked out here from the order's own quantities and, for a shipment, from what is
// free or in stock of the item; the user corrects the quantities and marks and hands the marked lines back to the
// screen that opened it (its ProcessSelectedRecords), as copies of the template record it passed, each field taken
// from the row. The rows are never saved: a calculation drops the rows it gives nothing, marks the others.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uBrSelectDocument.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TAction;
class TAdvGlowButton;
class TPopupMenu;
class TMenuItem;

class VENDARA_API TfBrSelectSaleOrder : public TfBrSelectDocument {
public:
    using TfBrSelectDocument::TfBrSelectDocument;
    ~TfBrSelectSaleOrder() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TAdvGlowButton, btnFunc);
    CORVAN_DECLARED(TPopupMenu, miFunction);
    CORVAN_DECLARED(TPopupMenu, mFunction2);
    CORVAN_DECLARED(TAction, acShipQTY);
    CORVAN_DECLARED(TAction, acReturnQTY);
    CORVAN_DECLARED(TAction, acRejectQTY);
    CORVAN_DECLARED(TAction, acInvoiceQTY);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnMarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);

    // The ways of working a line's quantity out: 0 all that is open (a shipment of the order's quantities), 1 a
    // return, 2 a rejection, 3 an invoice, 5 a shipment of what is in stock, 6 a shipment of what is free. Any
    // other mode counts as a rejection.
    enum TMode { cmShipAll = 0, cmReturn = 1, cmReject = 2, cmInvoice = 3, cmShipStock = 5, cmShipFree = 6 };
    // One row's figures as the calculation reads them.
    struct TLine {
        int Type = 0;
        double Quantity = 0, Shipped = 0, Rejected = 0, Invoiced = 0;
    };
    // The quantity a row gets in the mode; Free and Stock are what is left of its item's free and stock quantity
    // after the rows above it.
    static double Proposed(int Mode, const TLine &Line, double Free, double Stock);

    virtual void CalculatedQTYOnChange(TField *Sender);
    // Works CalculatedQTY out for every row in the mode (the rows sharing an item share what is free or in stock,
    // in row order), marks the rows with a quantity and drops those without.
    virtual void CalculateQTY(int Mode);
    // The marked rows with a quantity above zero, as copies of the template record; false when there is none to
    // copy (the list stays empty).
    bool FillSelectedRecords();

    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void dbgMasterDblClick(TObject *Sender) override;
    virtual void acShipQTYExecute(TObject *Sender);
    virtual void acReturnQTYExecute(TObject *Sender);
    virtual void acRejectQTYExecute(TObject *Sender);
    virtual void acInvoiceQTYExecute(TObject *Sender);
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnMarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void btnFuncClick(TObject *Sender);
    // A left click on a mark column toggles it (1 becomes 0, anything else 1).
    virtual void dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};
