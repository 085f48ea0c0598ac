// The dealer edition's CRM contact card (FormID 860331): the CRM contact card with the dealer's client data (client
// kind, Bulstat or personal number, VAT number, contact preferences, socio-demographic data, marketing consent, the
// dealer's e-shop user), the vehicles the client owns and those the client showed interest in (datasets 1 and 2),
// the client's activities (dataset 3, read only), the log of the contact's changes (860910), a new vehicle offer
// (860241) and a test drive (860030), the VAT number checked in the EU register (F2) and the main address copied
// into the second one. A contact that came from the dealer (_FromDealer 1) is not changed here.
//
// Field rules: names take letters and "-" only, a contragent name letters, digits, blanks, "-" and "."; a rejected
// change shows its message and the stored value comes back. Phones keep only "+", digits and ";". "Не е известен"
// stands for a client without e-mail ("N/A" in both addresses). The save checks, in order: the Bulstat or personal
// number (when the company checks them), the number among the dealer's other contacts (refused naming them), the
// client kind (refused when not chosen), the empty addresses made "N/A", and phones, e-mails and number among all
// contacts (the user may go on); only then the contact's own save.
#pragma once

#include "crm/contacts/uEdContacts.h"
#include "dealer/DealrixExport.h"

class TCheckBox;
class TDBCheckBox;
class TDataSource;
class TIncClientDataSet;
class TwwDBGrid;

class DEALRIX_API TfEdContactsVostrel : public TfEdContacts {
public:
    using TfEdContacts::TfEdContacts;
    ~TfEdContactsVostrel() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsDetail);
    CORVAN_DECLARED(TDataSource, dsDetail);
    CORVAN_DECLARED(TwwDBGrid, dbgDetail);
    CORVAN_DECLARED(TIncClientDataSet, cdsDetaiInterest);
    CORVAN_DECLARED(TDataSource, dsDetailInterest);
    CORVAN_DECLARED(TwwDBGrid, dbgDetailInterest);
    CORVAN_DECLARED(TIncClientDataSet, cdsHistory);
    CORVAN_DECLARED(TDataSource, dsHistory);
    CORVAN_DECLARED(TwwDBGrid, dbgHistory);
    CORVAN_DECLARED(TAction, acCheckVAT);
    CORVAN_DECLARED(TAction, acGenOffer);
    CORVAN_DECLARED(TAction, acSetCalendar);
    CORVAN_DECLARED(TAction, acChangesHistory);
    CORVAN_DECLARED(TAction, acRefreshHistory);
    CORVAN_DECLARED(TButton, btnCopyAddressToAddress2);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void acGetDetailsExecute(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    bool CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert) override;
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    void CDS_AfterScroll(TDataSet *DataSet) override;
    void pcMasterChange(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void acInsertRecordExecute(TObject *Sender) override;
    void acSelectContactContragentExecute(TObject *Sender) override;

    virtual void dsDetailStateChange(TObject *Sender);
    virtual void dsDetailInterestStateChange(TObject *Sender);
    virtual void cdsDetailAfterInsert(TDataSet *DataSet);
    virtual void cdsDetailAfterEdit(TDataSet *DataSet);
    virtual void cdsDetailAfterDelete(TDataSet *DataSet);
    virtual void cdsDetaiInterestAfterInsert(TDataSet *DataSet);
    virtual void cdsDetaiInterestAfterEdit(TDataSet *DataSet);
    virtual void cdsDetaiInterestAfterDelete(TDataSet *DataSet);
    virtual void cdsHistoryAfterOpen(TDataSet *DataSet);
    virtual void acRefreshHistoryExecute(TObject *Sender);
    virtual void acChangesHistoryExecute(TObject *Sender);
    virtual void acGenOfferExecute(TObject *Sender);
    virtual void acSetCalendarExecute(TObject *Sender);
    virtual void dbgDetailInterestDblClick(TObject *Sender);
    virtual void acCheckVATExecute(TObject *Sender);
    virtual void btnCopyAddressToAddress2Click(TObject *Sender);
    virtual void dbeContragent_NameKeyPress(TObject *Sender, QChar &Key);
    virtual void dbeFirstNameKeyPress(TObject *Sender, QChar &Key);
    virtual void dbcbUnknownEmailClick(TObject *Sender);

    // The field rules (OnChange of the master's fields).
    virtual void NameOnChange(TField *Sender);
    virtual void CntrNameOnChange(TField *Sender);
    virtual void EMailOnChange(TField *Sender);
    virtual void PhoneOnChange(TField *Sender);
    // The state of a client without e-mail: both addresses "N/A" and their boxes off while "Не е известен" is
    // ticked; cleared while editing, both emptied.
    virtual void _UnknownEmailState(TField *Sender);

private:
    // The rule of a checked text field: a rejected text shows the message and brings the stored value back.
    void checkedChange(TField *Sender, bool valid, const char *key, const QString &text);
    // The rules of a detail dataset going into edit or insert (both details share them).
    void detailState(TObject *Sender);
    // Line_No of a new detail row: the highest of the rows plus one (1 for the first).
    void numberLine(TDataSet *DataSet);
    // Saves an edited contact first (the offer and the test drive): false when it was not saved.
    bool savedFirst();
    TFieldNotifyEvent m_emailChange;
};

// The character rules of the contact's names: True when every character of the text is allowed (an empty text is).
// Names of persons: letters, "-" and control characters; no blank, digit, ASCII punctuation or symbol.
DEALRIX_API bool IsValidName(const QString &Text);
// Contragent names: also blanks, digits and "."; no other ASCII punctuation or symbol.
DEALRIX_API bool IsValidCntrName(const QString &Text);
// The message key of a fault text of the EU VAT service (empty: the fault's own text is shown); the two "too many
// requests" faults are mapped only in double quotes, as the service sends them.
DEALRIX_API QString VIESFaultMessageKey(const QString &Fault);
// A phone text with only "+", digits and ";" kept, in order.
DEALRIX_API QString CleanPhone(const QString &Text);
