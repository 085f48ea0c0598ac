// The stock revisions: their list (FormID 670) and the revision card (671). A revision counts the stock of the
// session's business group: items are scanned or typed with their quantity (tracked items with their serial
// numbers, and with shelves where the business group keeps stock by shelves), the items to count can be loaded from
// product groups, classes and shelves, and the server generates the physical-inventory journal lines from the count
// (PostRevisionCheck), posting them at once when asked. The summary (11843) and the journal preview (11842) are lists
// of the catalogue over the revision's id and kind.
//
// Dialogs made by the card: TfRevisionType (the kind of revision), TfPostJurnals (generate only, or generate and
// post) and TfProductFilter (the filter of the item list import).
#pragma once

#include "base/forms/BaseCommon.h"
#include "base/forms/BaseEditMasterDetail.h"
#include "base/formbases/BaseBrowseCard.h"
#include "base/utils/uCorvanIntf.h"
#include "inventory/StockvaneExport.h"

#include <functional>

class TButton;
class TEdit;
class TField;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TRadioButton;
class TTimer;
class TfAddRevisionSerials;

class STOCKVANE_API TfBrRevisionCheck : public TfBaseBrowseCard {
public:
    using TfBaseBrowseCard::TfBaseBrowseCard;
    ~TfBrRevisionCheck() override;
    // Inserting is always allowed; editing and deleting only an open revision (State 0 or Null).
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
};

class STOCKVANE_API TfEdRevisionCheck : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdRevisionCheck() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pEntry);
    CORVAN_DECLARED(TEdit, edArticleId);
    CORVAN_DECLARED(TButton, btnArticle);
    CORVAN_DECLARED(TEdit, edtQty);
    CORVAN_DECLARED(TButton, btnAddLine);
    CORVAN_DECLARED(TButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, popFunctions);
    CORVAN_DECLARED(TAction, acLoadItemList);
    CORVAN_DECLARED(TAction, acUnlockRevision);
    CORVAN_DECLARED(TAction, acSummary);
    CORVAN_DECLARED(TAction, acPreviewPhysJurnal);
    CORVAN_DECLARED(TAction, acGenPhysJurnal);
    CORVAN_DECLARED(TAction, acLoadListOfItems);
    CORVAN_DECLARED(TPanel, pSubDetails);
    CORVAN_DECLARED(TButton, btnAddSerial);
    CORVAN_DECLARED(TButton, btnDeleteSerial);
    CORVAN_DECLARED(TIncClientDataSet, cdsSerials);
    CORVAN_DECLARED(TDataSource, dsSerials);
    CORVAN_DECLARED(TwwDBGrid, dbgSubDetails);
    // The serial numbers follow the line cursor once it rests for 200 ms.
    TTimer *tmrRowChange = nullptr;

    bool pblPosted = false;
    bool pblEnabled = true;
    // The session's business group keeps its stock by shelves.
    bool pblUseShelfs = false;

    // The editor of the revision's shelf (the header's N_Shelf_Code).
    TWinControl *dbeShelfCode() const;

    void FormShow(TObject *Sender) override;
    void FormActivate(TObject *Sender) override;
    void FormKeyPress(TObject *Sender, QChar &Key) override;
    // Enter in the shelf's editor takes the code typed (or scanned after its "#") as the revision's shelf, by the
    // scan's own rule: the shelf of that code is set, or the code is named as unknown and the editor shows the
    // shelf it had. The focus then goes back to the item's code.
    void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift) override;
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType) override;
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void cdsDetailAfterScroll(TDataSet *DataSet) override;
    void acCancelExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acGetDetailsExecute(TObject *Sender) override;

    virtual void edArticleIdKeyPress(TObject *Sender, QChar &Key);
    virtual void edtQtyKeyPress(TObject *Sender, QChar &Key);
    virtual void btnAddLineClick(TObject *Sender);
    virtual void btnArticleClick(TObject *Sender);
    virtual void btnFunctionsClick(TObject *Sender);
    virtual void btnAddSerialClick(TObject *Sender);
    virtual void btnDeleteSerialClick(TObject *Sender);
    virtual void tmrRowChangeTimer(TObject *Sender);
    virtual void acLoadItemListExecute(TObject *Sender);
    virtual void acUnlockRevisionExecute(TObject *Sender);
    virtual void acSummaryExecute(TObject *Sender);
    virtual void acPreviewPhysJurnalExecute(TObject *Sender);
    virtual void acGenPhysJurnalExecute(TObject *Sender);

    // The serial-and-shelf dialog for a quantity of the item: S not 0 for an existing line (LineId), else new lines
    // one a shelf; T: serial numbers requested.
    void CallAddSerialsDlg(const QString &ItemId, double Quantity, const QString &LineId, int S, bool T);
    bool CheckFields();
    void ResetEdits();
    void SetControlsReadOnly();
    void ButtonsStateChange();
    void StateOnChange(TField *Sender);
    void QuantityOnChange(TField *Sender);

private:
    bool m_inQuantityChange = false;
    // The serial rows of the current line.
    int serialsOfLine();
    // The quantity typed in edtQty, "," taken as "."; false when it is no number.
    bool typedQuantity(double &Quantity) const;
};

class STOCKVANE_API TfRevisionType : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfRevisionType() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TRadioButton, rbTypeItem2);
    CORVAN_DECLARED(TRadioButton, rbTypeItem1);
    CORVAN_DECLARED(TRadioButton, rbTypeItem0);
    CORVAN_DECLARED(TLabel, lblInfo);
    int pblRevType = 2;

    // Without lines only "Нормална" (kind 0) can be chosen.
    void OnlyNormal();
    // The Tag of the checked radio button (pblRevType kept equal to it).
    int Chosen();
    void FormCreate(TObject *Sender) override;
    virtual void rbTypeItem01Click(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
};

class STOCKVANE_API TfPostJurnals : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfPostJurnals() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TRadioButton, rbTypeItem0);
    CORVAN_DECLARED(TRadioButton, rbTypeItem1);
    CORVAN_DECLARED(TLabel, lblInfo);
    int pblPostJurnals = 0;
    // The Tag of the checked radio button (pblPostJurnals kept equal to it).
    int Chosen();

    void FormCreate(TObject *Sender) override;
    virtual void rbTypeItem01Click(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
};

class STOCKVANE_API TfProductFilter : public TfBaseDialog, public IProcessRecordIntf {
public:
    using TfBaseDialog::TfBaseDialog;
    ~TfProductFilter() override;
    void AfterConstruction() override;
    // The chosen records of a chooser appended to its edits.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;

    CORVAN_DECLARED(TEdit, edtProductGroup);
    CORVAN_DECLARED(TButton, btnProductGroup);
    CORVAN_DECLARED(TEdit, edtProductClass);
    CORVAN_DECLARED(TButton, btnProductClass);
    CORVAN_DECLARED(TEdit, edtShelfCode);
    CORVAN_DECLARED(TButton, btnShelfs);
    CORVAN_DECLARED(TEdit, edtShelfId);
    QString pblBG_Id;

    virtual void btnProductGroupClick(TObject *Sender);
    virtual void btnProductClassClick(TObject *Sender);
    virtual void btnShelfsClick(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);

private:
    // The edits the running chooser appends to (the second for the shelves' ids).
    TEdit *m_target = nullptr;
    TEdit *m_idTarget = nullptr;
    void choose(int FormId, const QString &Fields, bool Multi, TEdit *Target, TEdit *IdTarget, const char *Where);
};
