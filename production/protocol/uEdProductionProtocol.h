// The production protocol (FormID 11421; its list 11420): the items made (the produced lines, "Артикули за
// производство") and, below them, the components the current produced line uses up ("Съставки", the third dataset,
// linked to its produced line by MasterLine_Id). Choosing an item takes its default recipe; choosing a recipe copies
// the recipe's lines into the line's components by the copy template from the recipe (3241); changing the produced
// quantity rescales the components (Quantity_Base x BaseQuantity) after a question. The recalculation before each
// save numbers the produced lines and gives each its UnitCost: the value of all its components together, each
// component's Quantity_Base x its item's unit cost rounded up to 3 decimals. The server posts the protocol
// (PostProduction).
//
// Also here: the posted protocol (11423) with its list (11422) and the production setup (11424).
#pragma once

#include "base/formbases/BaseBrowseDocument.h"
#include "base/formbases/BaseEditDocumentPanel.h"
#include "base/formbases/BaseEditPostedDocument.h"
#include "base/forms/BaseEditMaster.h"
#include "production/FabricoExport.h"

class TField;
class TInspectorItem;
class TInspectorPanel;
class TPanel;
class TSplitter;
class TTimer;

class FABRICO_API TfEdProductionProtocol : public TfBaseEditDocumentPanel {
public:
    using TfBaseEditDocumentPanel::TfBaseEditDocumentPanel;
    ~TfEdProductionProtocol() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsProdLineDetails);
    CORVAN_DECLARED(TDataSource, dsProdLineDetails);
    CORVAN_DECLARED(TwwDBGrid, dbgProdLineDetails);
    CORVAN_DECLARED(TAdvPanel, pProdLineDetails);
    CORVAN_DECLARED(TSplitter, splitterLines);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TPopupMenu, pmPost);

    // What the last posting handed back: the posted protocol's id in element 0.
    Variant LastCreatedDocs;

    // The delay of the component part of the side panel (1000 ms, running from the screen's creation).
    TTimer *tmrGetPanelLineDetailsDelay = nullptr;
    // The stock figures of the current component's item, as the component requests last gave them.
    double prtQTYCompanyStore = 0;   // stock of the company
    double prtQTYFactured = 0;       // invoiced and not shipped yet
    double prtQTYBGStore = 0;        // stock of the business group
    int prtReusableAtr = 0;          // replaceable items
    double prtQTYOrdered = 0;        // ordered by customers
    double prtQTYInvoiced = 0;       // on the group's unposted sale documents
    double prtQTYServiceUsed = 0;    // used in service
    double prtExported = 0;          // exported (a negative figure is stock gone out)
    double prtCreditLimit = 0;       // kept, never loaded here

    // The free quantity of a GetItemParams answer (its 16 figures): 2 - 9 - 12 - 1 (+ 14 when negative) - 15.
    static double FreeQuantity(const Variant &Figures);

    virtual void FieldRecipeIdOnChange(TField *Sender);
    virtual void FieldQuantityOnChange(TField *Sender);
    virtual void FieldQuantity_BaseOnChange(TField *Sender);
    virtual void FieldDetailMeasureOnChange(TField *Sender);
    virtual void FieldSubDetailMeasureOnChange(TField *Sender);
    virtual void FieldSubDetailQuantityOnChange(TField *Sender);
    virtual void FieldCodeOnChange(TField *Sender);
    virtual void FieldSubDetailCodeOnChange(TField *Sender);

    // Free-quantity checks of the current produced line and component line: False (after the item-information
    // window) when the line asks for more than is free. They only warn.
    virtual bool CheckDetailItemQty();
    virtual bool CheckSubDetailItemQty();

    // The side panel: "Произв. артикул" (the produced line's item, panel 0) and "Артикул" (the component's, panel 1).
    void FormCreate(TObject *Sender) override;
    void GetPanelDetailsDetail() override;
    void GetPanelLineDetails();
    void ClearPanelLine();
    void ClearPanelLineDetails();
    void tmrGetPanelDetailsDelayTimer(TObject *Sender) override;
    virtual void tmrGetPanelLineDetailsDelayTimer(TObject *Sender);
    virtual void cdsDetailBeforeScroll(TDataSet *DataSet);
    virtual void cdsProdLineDetailsBeforeScroll(TDataSet *DataSet);
    virtual void cdsProdLineDetailsAfterScroll(TDataSet *DataSet);
    virtual void ibFloatItemClick(TObject *Sender, TInspectorPanel *Panel, TInspectorItem *Item);

    void AttachDynamicEvents(TDataSet *DS) override;
    bool DoRecalcDocument() override;
    QString GetSerieIdByFieldName(const QString &FieldName) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    virtual void cdsProdLineDetailsAfterOpen(TDataSet *DataSet);
    virtual void cdsProdLineDetailsAfterInsert(TDataSet *DataSet);
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // The print of the posted protocol: the company's default print form of the posted protocols (11422).
    void GetPrintDocument(Variant &Doc) override;
    // A protocol saved without a number draws it from the production setup's series (none drawn: saved without).
    void acSaveExecute(TObject *Sender) override;
    // A scan into the component grid adds a component of the scanned item to the current produced line (or, where the
    // company sums repeated scans, to its component of that item); into any other control, the document's scan.
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;

    // The component grid shows the components of the current produced line only.
    void FilterComponents();

private:
    void post(bool Print);
    // The component's GetItemParams answer loaded into the held figures; the answer's figures, Null when refused.
    Variant loadComponentFigures();
    void acReplaceableItems();
    // The item screens of the panel's links for an item (the produced line's or the component's).
    void openItemScreen(int FormId, const QString &Item, bool Restricting, const Variant &Rows);
    void setComponentQuantity(double Quantity);
    void scanComponent(const QString &Code, double Quantity, int CodeType);
    // The produced line and item the item's rule ran for last.
    QString pCodeHandled;
    // Set while a scan writes a produced line.
    bool pScanning = false;
};

class FABRICO_API TfEdPostProductionProt : public TfBaseEditPostedDocument {
public:
    using TfBaseEditPostedDocument::TfBaseEditPostedDocument;
    ~TfEdPostProductionProt() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsProdLineDetails);
    CORVAN_DECLARED(TDataSource, dsProdLineDetails);
    CORVAN_DECLARED(TwwDBGrid, dbgProdLineDetails);
    CORVAN_DECLARED(TAdvPanel, pProdLineDetails);
    CORVAN_DECLARED(TTabSheet, tsOtherData);

    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    // The page "Други данни" first, the component grid's layout loaded.
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
};

class FABRICO_API TfBrPostProductionProt : public TfBaseBrowseCardPostedDocument {
public:
    using TfBaseBrowseCardPostedDocument::TfBaseBrowseCardPostedDocument;
    ~TfBrPostProductionProt() override;
};

class FABRICO_API TfEdProductionSetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdProductionSetup() override;
};
