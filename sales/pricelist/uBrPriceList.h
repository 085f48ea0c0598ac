// The price list (FormID 10100): the item browser of the sales package. Opened from the menu it starts empty and
// lists the company's items the user searches for: the text of the search box in the field the search-field
// button names (F2 or the button drops down the list's visible fields; "Код" first), "Само налични" keeping the
// items with stock above zero, and a product group or class chosen in the side panel's trees keeping the items of
// that node and of every node below it. The search text goes to the server as a bound filter value, with the
// user's wildcards. The last ten searches are the search box's list.
//
// The item panel ("Артикул") shows the current item's figures once the grid has rested 500 ms on it (one
// GetItemParams call per resting position); its items open the item's card, history, stock by store, prices and
// discounts, and record an interest request. The "Функции" button makes a sale invoice, order or offer, or a
// transfer, of the marked items (else the current one) in the screen of that kind.
//
// Opened by another screen to pick items (so_SelectSingle, so_SelectMulty) the marked rows go back to the caller:
// "Избери" closes the list, "Пренеси" hands them over and keeps it open.
#pragma once

#include "base/formbases/BaseEditGridFilterPanel.h"
#include "sales/VendaraExport.h"

#include <QtCore/QStringList>

class TAdvGlowButton;
class TAdvToolPanel;
class TAdvToolPanelTab;
class TButton;
class TCheckBox;
class TComboBox;
class TIncClientDataSet;
class TInspectorItem;
class TInspectorPanel;
class TLabel;
class TPopupMenu;
class TTimer;
class TTreeNode;
class TTreeView;

class VENDARA_API TfBrPriceList : public TfBaseEditGridFilterPanel {
public:
    using TfBaseEditGridFilterPanel::TfBaseEditGridFilterPanel;
    ~TfBrPriceList() override;

    CORVAN_DECLARED(TButton, btnSearchCriteria);
    CORVAN_DECLARED(TComboBox, cbxSearch);
    CORVAN_DECLARED(TButton, btnApplyFilter);
    CORVAN_DECLARED(TCheckBox, chbWithNonZeroQuantity);
    CORVAN_DECLARED(TLabel, lbWithNonZeroQuantity);
    CORVAN_DECLARED(TPopupMenu, pmSearchOptions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TPopupMenu, pmSelect);
    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TAction, acSelectFilterField);
    CORVAN_DECLARED(TAction, acGenerateSale);
    CORVAN_DECLARED(TAction, acGenerateSaleOrder);
    CORVAN_DECLARED(TAction, acGenerateSaleOffer);
    CORVAN_DECLARED(TAction, acGenerateTransfer);
    CORVAN_DECLARED(TAction, acGenerateTransferReceipt);
    CORVAN_DECLARED(TAction, acItemCard);
    CORVAN_DECLARED(TAction, acItemHistory);
    CORVAN_DECLARED(TAction, acAvalByBG);
    CORVAN_DECLARED(TAction, acReusableItems);
    CORVAN_DECLARED(TAction, acRequestInterest);
    CORVAN_DECLARED(TAdvToolPanelTab, pSlideShow);
    CORVAN_DECLARED(TAdvToolPanel, tpmmProductGroup);
    CORVAN_DECLARED(TTreeView, tvProductGroup);
    CORVAN_DECLARED(TIncClientDataSet, cdsProductGroup);
    CORVAN_DECLARED(TAdvToolPanel, tpmmProductClass);
    CORVAN_DECLARED(TTreeView, tvProductClass);
    CORVAN_DECLARED(TIncClientDataSet, cdsProductClass);

    // The searches kept, newest first.
    static constexpr int SearchItemCount = 10;
    // The panel's figures are read once the grid has rested this long.
    static constexpr int PanelDelayMs = 500;
    // The item panel's items by tag (the second column of the panel's table).
    enum TPanelTag {
        ptCard = 0,
        ptHistory = 1,
        ptAvailByBG = 2,
        ptReusable = 3,
        ptPurchPrices = 4,
        ptPurchDiscounts = 5,
        ptSalePrices = 6,
        ptSaleDiscounts = 7,
        ptFreeQty = 8,
        ptOrderedQty = 9,
        ptStockParams = 10,
        ptInterest = 20
    };

    void AfterConstruction() override;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    void acRemoveFilterExecute(TObject *Sender) override;
    // The export covers the list only: the group tree's data is let go first (read again on the next slide-out).
    void acExportExecute(TObject *Sender) override;
    void acSelectExecute(TObject *Sender) override;
    void dbgMasterDblClick(TObject *Sender) override;
    void btnOkClick(TObject *Sender) override;

    virtual void btnApplyClick(TObject *Sender);
    virtual void cbxSearchKeyPress(TObject *Sender, QChar &Key);
    virtual void chbWithNonZeroQuantityClick(TObject *Sender);
    // The search row follows the width of the filter area: the search box gives up width (down to a floor) so that
    // "Само налични" stays in view on a narrow screen.
    virtual void pTabHolderResize(TObject *Sender);
    virtual void pmSearchOptionsFieldMenuItemClick(TObject *Sender);
    virtual void acSelectFilterFieldExecute(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void miSelectClick(TObject *Sender);
    virtual void tvProductGroupChange(TObject *Sender, TTreeNode *Node);
    virtual void tvProductClassChange(TObject *Sender, TTreeNode *Node);
    virtual void tpmmProductGroupRollOut(TObject *Sender);
    virtual void tpmmProductClassRollOut(TObject *Sender);
    virtual void tmrGetPanelDetailsTimer(TObject *Sender);
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item);
    virtual void acGenerateSaleExecute(TObject *Sender);
    virtual void acGenerateSaleOrderExecute(TObject *Sender);
    virtual void acGenerateSaleOfferExecute(TObject *Sender);
    virtual void acGenerateTransferExecute(TObject *Sender);
    virtual void acGenerateTransferReceiptExecute(TObject *Sender);
    virtual void acItemCardExecute(TObject *Sender);
    virtual void acItemHistoryExecute(TObject *Sender);
    virtual void acAvalByBGExecute(TObject *Sender);
    virtual void acReusableItemsExecute(TObject *Sender);
    virtual void acRequestInterestExecute(TObject *Sender);

    // Virtual operations added here, in this order.
    virtual void ClearPanelDetails();
    // Records the interest request of the prv... values through the server's routine; True when it took the row.
    virtual bool DoRequestInterest();
    // Kind 1 sale invoice, 2 sale order, 3 sale offer: a new document of the marked items in the screen of the kind.
    virtual void GenerateSaleDocument(int Kind);
    virtual void DoSearch();

    // The debounced panel: clears the figures and restarts the timer (the base calls it after every scroll).
    void GetPanelDetails() override;
    // A scanned code lists the items its cross-references of that type name (the code itself as an item code when
    // none does); the quantity is not used.
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    // Reads the current item's figures at once.
    void LoadPanelDetails();
    Variant BuildTabFilter(Variant &Filter) override;
    // The search field, its button's caption, the history and the choice of "Избери" or "Пренеси", per user.
    void GetFormSettings() override;
    void SaveFormSetings() override;
    void CheckPblFilter() override {}

    // The search field (a field of the list) and the history, for the tests and the settings.
    QString SearchField() const { return prvSrcFieldName; }
    void SetSrcField(const QString &FieldName);
    const QStringList &SearchHistory() const { return slSearchItem; }
    bool SelectAndClose() const { return pblSelectAndClose; }
    // The FormID a document kind opens (1 sale, 2 order, 3 offer, 4 transfer): the number of its message key's
    // text, else the default.
    static int TargetFormId(int Kind);
    TInspectorPanel *ItemPanel() const;
    TTimer *PanelTimer() const { return tmrGetPanelDetails; }

    // Interest request values.
    QString prvItem_Id, prvItem_Description, prvContragent_Id, prvInterestComment;
    double prvQuantity = 0;

private:
    void AddToSearchItem();
    void runSearch();
    void groupOrClassChange(TTreeNode *Node, bool Group);
    void loadTree(int DsIndex, TIncClientDataSet *Data, TTreeView *Tree, const QString &CompanyField);
    void SetOkBtnCaption();
    void openDocument(int FormId, const TDefaultValues &Header, bool SaleLines, bool WalkQuantities);
    double rowQuantity() const;
    QString rowText(const char *Field) const;
    void openItemScreen(int FormId, const Variant &Filter, const Variant &Restrict, const Variant &Params,
                        const TDefaultValues &Defaults = {});

    QString prvSrcFieldName = QStringLiteral("Id");
    QStringList slSearchItem;
    Variant prvGroupOrClassFilter = Variant::Null();
    bool pblSelectAndClose = true;
    TTimer *tmrGetPanelDetails = nullptr;
};
