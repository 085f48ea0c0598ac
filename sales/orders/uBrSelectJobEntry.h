// The job entry selection (FormID 2640): the posted, chargeable and not yet invoiced entries of the company's jobs
// (G_LJobEntry), in which the user ticks the entries to invoice; the sale invoice opens it as a lookup over its
// customer's entries and receives the ticked ones as new lines. The answer is the opener's template record copied
// once per ticked row, its values set by position: 0 the entry's Id, 1 the line kind (6 for an entry of Type 0, else
// 1), then Code, Description, Measure_Id, PriceIncludingVAT, Quantity, UnitPrice, UnitCost, Discount, VATPercent,
// VATProdPostGroup_Id, InventoryPostGroup_Id, GenProdPostGroup_Id. A failure while filling hands nothing over and
// keeps the list open.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uBrSelectDocument.h"

class TAction;
class TAdvGlowButton;
class TPopupMenu;

class VENDARA_API TfBrSelectJobEntry : public TfBrSelectDocument {
public:
    using TfBrSelectDocument::TfBrSelectDocument;
    ~TfBrSelectJobEntry() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acMarkInverse);
    CORVAN_DECLARED(TAction, acUnmarkAll);

    // The ticked rows as copies of the template record; false when the filling failed (logged), true otherwise
    // (also when nothing is ticked or no template was passed: the answer is then empty).
    bool FillSelectedJobEntries();

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void FormShow(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void dbgMasterDblClick(TObject *Sender) override;
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acMarkInverseExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    // A left click on a tick column toggles it (1 becomes 0, anything else 1).
    virtual void dbgMasterMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void dbgMasterColEnter(TObject *Sender);
};
