// The item card (FormID 401): one item of N_Item on the pages of the card, with the coupled price and profit
// calculation, the blocking stamp, the guard of the base unit of an item with stock, the defaults of the item
// category and of the company's item template, the item's reusable (interchangeable) items on their own page, its
// pictures, its e-shop description in the embedded rich-text editor, and the commands that open the item's related
// screens.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TAction;
class TButton;
class TDBCheckBox;
class TDataSource;
class TfRTFEditorSelector;
class TImage;
class TIncClientDataSet;
class TLabel;
class TPanel;
class TPopupMenu;
class TwwDBGrid;

class LEXICOR_API TfEdArticle : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdArticle() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsReusableArt);
    CORVAN_DECLARED(TDataSource, dsReusableArt);
    CORVAN_DECLARED(TIncClientDataSet, cdsPictures);
    CORVAN_DECLARED(TDataSource, dsPictures);
    CORVAN_DECLARED(TwwDBGrid, dbgReusableArt);
    CORVAN_DECLARED(TAction, acRefreshReusableArt);
    CORVAN_DECLARED(TAction, acRemoveReusableArt);
    CORVAN_DECLARED(TAction, acReusableCancel);
    CORVAN_DECLARED(TImage, dbiPicture);
    CORVAN_DECLARED(TLabel, lbPicture);
    CORVAN_DECLARED(TDBCheckBox, chkIsDefault);
    CORVAN_DECLARED(TAction, acLoadPictures);
    CORVAN_DECLARED(TAction, acClearPicture);
    CORVAN_DECLARED(TAction, acSavePicture);
    CORVAN_DECLARED(TButton, btnPrevious);
    CORVAN_DECLARED(TButton, btnNext);
    CORVAN_DECLARED(TPanel, peShopDescription);
    CORVAN_DECLARED(TPopupMenu, pSales);
    CORVAN_DECLARED(TPopupMenu, pDelivery);
    CORVAN_DECLARED(TPopupMenu, pArticle);
    CORVAN_DECLARED(TButton, btnSales);
    CORVAN_DECLARED(TButton, btnDelivery);
    CORVAN_DECLARED(TButton, btnArticle);

    // The operations descendants replace (vehicle and customer item cards).
    virtual void PriceProfitCalculate(TField *Sender);
    virtual void FieldBlockedOnChange(TField *Sender);
    virtual void MeasureIdOnChange(TField *Sender);
    virtual bool ReusableSaveExecute(TObject *Sender);
    virtual void AddReusableArt();
    void FieldItemCategoryOnChange(TField *Sender);

    void AttachDynamicEvents(TDataSet *DS) override;
    void FieldOnChange(TField *Sender) override;
    // The card loads its reusable list and its pictures itself: the base's loading of detail datasets is not used.
    void acGetDetailsExecute(TObject *Sender) override {}
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    int GetOwnerData(Variant &OwnerData) override;

    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    void FormShow(TObject *Sender) override;
    // The e-shop editor's text changed: the item is marked modified (SetCdsState).
    virtual void RichEditOnChange(TObject *Sender);
    // Puts the master into edit state unless it is editing already.
    virtual void SetCdsState(TObject *Sender);
    void acSaveExecute(TObject *Sender) override;
    void acCancelExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acRefreshExecute(TObject *Sender) override;
    void pcMasterChange(TObject *Sender) override;
    virtual void dsPicturesStateChange(TObject *Sender);
    virtual void acLoadPicturesExecute(TObject *Sender);
    virtual void acClearPictureExecute(TObject *Sender);
    virtual void acSavePictureExecute(TObject *Sender);
    virtual void btnPreviousClick(TObject *Sender);
    virtual void btnNextClick(TObject *Sender);
    virtual void cdsPicturesAfterScroll(TDataSet *DataSet);
    virtual void btnMenuClick(TObject *Sender);
    virtual void acSaleDiscountExecute(TObject *Sender);
    virtual void acPurchDiscountExecute(TObject *Sender);
    virtual void acCalcItemCostExecute(TObject *Sender);
    virtual void acUnitPriceHistoryExecute(TObject *Sender);

    // The reusable items' page (its list is loaded when the page is shown or chosen).
    virtual void acRefreshReusableArtExecute(TObject *Sender);
    virtual void acRemoveReusableArtExecute(TObject *Sender);
    virtual void acReusableCancelExecute(TObject *Sender);
    virtual void dsReusableArtStateChange(TObject *Sender);
    virtual void dbgReusableArtDblClick(TObject *Sender);

    // True while the reusable list has changes not yet sent.
    bool bReusable = false;
    // The embedded e-shop description editor (made when the card is first shown, owned by the card).
    TfRTFEditorSelector *prveShopDescr = nullptr;
    // Whether the shown picture decoded (false: its bytes are kept and a placeholder is shown).
    bool PictureDecoded() const { return m_pictureDecoded; }

protected:
    // Reads (or re-reads) dataset Index of the card with the filter; false when the server refused.
    bool loadDataSet(int Index, const Variant &Filter);
    void loadPictures();
    void showPicture();
    // Loads the stored RTFDescription into the e-shop editor (nothing to save until it is typed into).
    void loadDescription();

private:
    bool m_pictureDecoded = false;
    int m_unitChecks = 0;   // the runs of the base unit's stock guard
    bool m_reusableSaved = false;
    // The e-shop text was changed in the editor since it was loaded.
    bool m_descriptionChanged = false;
};
