// The contragent card (FormID 411): the contragent's data by tab of the single-record base's pager, laid out from
// its declaration, with the commands that open the related screens from the buttons "Контрагент", "Продажби" and
// "Доставки". Saving checks the identifiers first (the Bulstat or personal number, a Bulstat other contragents have,
// a negative penalty interest) unless an import fills the card; "Провери в регистъра" asks the EU VAT-number check.
// A natural person has the personal-data tab, whose consents lock the data withheld and whose "Забрави" makes the
// server forget them; the linked-contragents tab keeps the contragent's group of linked contragents, stored through
// the server method SetLinkedContragentsGroup apart from the card's own save.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TButton;
class TCheckListBox;
class TDataSource;
class TDBDateTimePicker;
class TField;
class TIncClientDataSet;
class TLabel;
class TTabSheet;
class TwwDBGrid;

// What the card's identifier check says of a Bulstat (or personal number): Valid, Empty (nothing to check),
// Placeholder (the company's value for a contragent without one), or Invalid.
enum class TContragentIdentity { Valid, Empty, Placeholder, Invalid };
LEXICOR_API TContragentIdentity CheckContragentIdentity(const QString &Bulstat, const QString &ForeignBulstat);

// The kind of record (DocumentType) of a contragent's attached files (2990), the card's and the list's alike.
inline constexpr int kContragentAttachmentType = 19;

class LEXICOR_API TfEdContragent : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdContragent() override;
    CORVAN_DECLARED(TAction, acCheckVAT);
    // The date the contragent's identity document was issued.
    CORVAN_DECLARED(TDBDateTimePicker, dtpDateOfPublish);
    CORVAN_DECLARED(TTabSheet, tsGDPR);
    // The balances of the contragent's entries (purchases, sales) and of its orders (none are kept).
    CORVAN_DECLARED(TLabel, lblPurchBalance);
    CORVAN_DECLARED(TLabel, lblSalesBalance);
    CORVAN_DECLARED(TTabSheet, tsLinked);
    CORVAN_DECLARED(TButton, btnForgetCntrData);
    CORVAN_DECLARED(TwwDBGrid, dbgLinkedContragents);
    CORVAN_DECLARED(TAction, acRefreshLinkedContragents);
    CORVAN_DECLARED(TAction, acAddLinkedContragents);
    CORVAN_DECLARED(TAction, acRemoveLinkedContragents);
    CORVAN_DECLARED(TAction, acSaveLinkedContragents);
    CORVAN_DECLARED(TAction, acCancelLinkedContragents);

    // The linked contragents of the card's group (made with the card; the catalogue's query 417).
    TIncClientDataSet *cdsLinkedContragents = nullptr;
    TDataSource *dsLinkedContragents = nullptr;
    // The purposes of collecting personal data (made with the card, on the personal-data tab).
    TCheckListBox *ckCollectionReason = nullptr;
    // The rows of fn_GDPRCollectionReasonByCntr last read: [Id, Description, Checked, IsDefault] each.
    Variant vGDPRCollectionReason;
    bool bCheckGDPRDate = false;
    bool pblLoadGDPRTabInfo = false;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void pcMasterChange(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void acCancelExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acGetDetailsExecute(TObject *Sender) override {}
    void AttachDynamicEvents(TDataSet *DataSet) override;
    void CDS_AfterScroll(TDataSet *DataSet) override;
    virtual void acCheckVATExecute(TObject *Sender);
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    virtual void btnPopupClick(TObject *Sender);
    virtual void btnForgetCntrDataClick(TObject *Sender);
    virtual void ckCollectionReasonClickCheck(TObject *Sender);
    virtual void acRefreshLinkedContragentsExecute(TObject *Sender);
    virtual void acAddLinkedContragentsExecute(TObject *Sender);
    virtual void acAddLinkedContragentsUpdate(TObject *Sender);
    virtual void acRemoveLinkedContragentsExecute(TObject *Sender);
    virtual void acSaveLinkedContragentsExecute(TObject *Sender);
    virtual void acCancelLinkedContragentsExecute(TObject *Sender);
    virtual void dsLinkedContragentsStateChange(TObject *Sender);
    virtual void UpdateLinkedActions();
    virtual void DeleteLinkedGroup();

    void ShowBalances();
    void LockFieldsByCustomerType(bool Update, bool Lock);
    void LockFieldsByOptions(bool Update);
    void LoadGDPRTabInfo(bool Defaults);
    void LoadGDPRCollectionReason(bool Defaults);
    void CustomerTypeOnChange(TField *Sender);
    void GDPROptionFieldsOnChange(TField *Sender);

private:
    bool linkedDescribed = false;
    Variant linkedDescription;
    void saveCollectionReasons();
    // Lays the personal-data page out in two columns, the purposes' panel `holder` under the right one, so that the
    // page fits the card at its opening size; the width the purposes' list may take.
    int layOutConsentPage(TWinControl *holder);
    // The identifier checks of a save; false ends the save.
    bool checkIdentifiers();
    QString companyValue(const char *table, const char *field, const char *keyField = "Id");
};
