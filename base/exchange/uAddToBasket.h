// TfAddToBasket (unit uAddToBasket, FormID 2996): the candidate lines of the basket, one per item and vendor that
// runs the B2B service. Every open and refresh asks each vendor's service for its stock and prices of the item
// (GetItemQty) and keeps only the rows with stock; the user types the quantities wanted ("QtyForBasket", the only
// field edited) and "Добави в кошница" adds them to the basket on the server (usp_AddBasketLine), reports what was
// added and what was not, and closes the screen. Nothing of the rows themselves is saved.
#pragma once

#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;

class STEMWERK_API TfAddToBasket : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;

    CORVAN_DECLARED(TAction, acGetItemStore);
    CORVAN_DECLARED(TAction, acAddToBasket);
    CORVAN_DECLARED(TAdvGlowButton, btnAddToBasket);

    void FormCreate(TObject *Sender) override;
    void cdsMasterAfterOpen(TDataSet *DataSet) override;
    virtual void acGetItemStoreExecute(TObject *Sender);
    virtual void acAddToBasketExecute(TObject *Sender);
    virtual void pupGridPopup(TObject *Sender);
    // Rows are edited, never inserted or deleted by the user.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override { return CheckEdit; }
};
