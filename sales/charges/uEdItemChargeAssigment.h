// The item charge assignment (FormID 10600): the grid of one charge line's shares (D_ItemChargeAssignment), one row
// per item line or item entry that receives a share, opened by a document for its current charge line with eleven
// default values read by position: 0 TableName (the document's lines table, empty for no pre-fill), 1 Document_Id,
// 2 AppliesToDoc_Id, 3 AppliesToDocType, 4 UnitCost (the charge), 5 Contragent_Id, 6 EntryType, 7 ItemCharge_Id,
// 8 Quantity (the charge line's), 9 DocumentLine_Id, 10 Doc_Id (the corrected invoice, from the memos). Shown, it
// adds a row for each item line of the document not yet assigned. "Функции" drops down the ways of spreading the
// charge (str_ItemChargeAssigment: by amount, equally, by weight, by quantity) and "Достъп до редове складов документ",
// the item entries (10610) of the kinds the opener names (1 sale; 0 purchase offers kinds 0 and 2), those of the
// corrected invoice when a memo gives it: each entry ticked there becomes a new row. A share's amount follows its
// share, a row's weight its quantity. The rows are saved with the edit base's save; the document's posting posts them.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditGrid.h"

#include <optional>

class TAdvGlowButton;
class TPopupMenu;
class TMenuItem;
class TAction;

class VENDARA_API TfEdItemChargeAssigment : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdItemChargeAssigment() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunc);
    CORVAN_DECLARED(TPopupMenu, pupFunc);
    CORVAN_DECLARED(TMenuItem, miDistribute);
    CORVAN_DECLARED(TMenuItem, miShipmentLines);
    CORVAN_DECLARED(TAction, acDocumentLineAccess);

    // All rows in one fetch.
    void FormCreate(TObject *Sender) override;

    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    virtual void btnFuncClick(TObject *Sender);
    virtual void miDistributeClick(TObject *Sender);
    // The item entries offered for new rows (10610); only with the charge line the opener gave.
    virtual void acDocumentLineAccessExecute(TObject *Sender);
    // Each chosen record a new row, the chosen values written into it; an empty choice adds nothing.
    bool ProcessSelectedRecords(const TSelectionList &Records, const TShowOption &ShowOption,
                                bool SelectWithoutClose) override;
    using TfBaseEditGrid::ProcessSelectedRecords;
    bool ProcessMarkedRecords(const TSelectionList &Records, const TShowOption &ShowOption) override;
    void CustomUpdateActionState() override;
    // A row's quantity changed: its item's unit weight and the row's total weight.
    virtual void QuantityOnChange(TField *Sender);
    // A row's share changed: its amount, the charge times the share at the amount precision.
    void FieldQtyToAssignOnChange(TField *Sender);
    // Spreads the charge over the rows by the way given (ItemChargeSpread); 0 when spread, -1 when the rows keep
    // their values (said to the user: no rows, or a basis whose total is 0).
    int ItemChargeDistribution(int Method);

private:
    Variant defaultValue(int Position) const;
    bool m_spreading = false;
    std::optional<int> m_openerDocType;
};
