// The shipment suggestion (FormID 10553): the open item lines of the company's sale orders, one row each, with the
// quantity proposed to ship (QtyToShip). "Функции" makes the suggestion anew on the server
// (usp_GetSaleOrderSuggestion), shares the business group's free stock over the rows in their order, and makes one
// ship-and-invoice order buffer (10551, operation 4) per customer of the rows with a quantity to ship that are not
// closed, each saved and, when the user says so, posted (and printed). The rows are corrected and deleted by hand,
// never added.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditGrid.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>

class TAction;
class TAdvGlowButton;
class TPopupMenu;

// One row of the suggestion as the free stock is shared: its item, what is ordered, shipped and proposed to ship.
struct TSuggestionRow {
    QString Item;
    double Quantity = 0, ShippedQty = 0, QtyToShip = 0;
};

// Shares each item's free quantity over the rows in their order: a row takes what it still lacks (ordered less
// shipped and proposed), as far as what is left of its item's free quantity goes; QtyToShip grows by what it takes.
VENDARA_API void ShareFreeStock(QList<TSuggestionRow> &Rows, QHash<QString, double> Free);

class VENDARA_API TfEdSaleOrdShipSuggestion : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdSaleOrdShipSuggestion() override;
    // The grid opens with its quantities in sight.
    void FormShow(TObject *Sender) override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acGenerateSuggestion);
    CORVAN_DECLARED(TAction, acAddFromStore);
    CORVAN_DECLARED(TAction, acMakeOrderBufer);

    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    virtual void acGenerateSuggestionExecute(TObject *Sender);
    virtual void acAddFromStoreExecute(TObject *Sender);
    virtual void acMakeOrderBuferExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);

    // The customers (N_Contragent_Code) of the rows that are not closed and have a quantity to ship above zero, in
    // the order they first appear.
    QStringList CustomersToShip();
    // The buffers the last run made, by id, in the customers' order.
    QStringList MadeBuffers;
};
