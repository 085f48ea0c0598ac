// The sale offer card (FormID 10161): the header of an offer on the pages of the card and its lines in the grid under
// it, written and priced as a sale document is (the bindings shared with the order and invoice screens,
// SaleScreenCommands.h), but never posted. Its document menu makes the offer into a new document of another screen:
// a sale order (10171), a sale document (10111) or a workshop service order (10481), each after the user has chosen
// the new document's sub-type in the sub-type choice (10770). The new screen opens empty with the chosen sub-type,
// the company's copy template of the pair fills it from the saved offer, the offer is marked as made into another
// document (OfferStatus 1) and closes. A target the company has no single template for, or a screen that does not
// open, is said and leaves the offer as it was. The menu also opens a new CRM activity tied to the offer (2921).
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdBaseSaleDocument.h"

#include <QtCore/QHash>

class TMenuItem;

class VENDARA_API TfEdSaleOffer : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;

    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acCreateOrder);
    CORVAN_DECLARED(TAction, acCreateSale);
    CORVAN_DECLARED(TAction, acCreateServiceOrder);
    CORVAN_DECLARED(TMenuItem, N1);
    CORVAN_DECLARED(TMenuItem, N2);
    CORVAN_DECLARED(TMenuItem, N3);
    CORVAN_DECLARED(TMenuItem, miGenerateActivity);
    CORVAN_DECLARED(TMenuItem, miSetCurrencyFactor);

    // The offer has been handed on to another screen and closes itself.
    bool prvCalledBuffer = false;
    // The screens an offer is made into: the sale order, the sale document and the service order.
    int sSaleOrderFrm = 10171;
    int sSaleFrm = 10111;
    int sSrvOrdFrm = 10481;

    // The prefix of the id of a company's series of sale offers (N_Series: "SOF", "SOF2").
    static QString OfferSeriesPrefix();

    // The user's choice of a sub-type of the document kind DocType (the sub-type choice 10770, its custom
    // parameter): True with the chosen sub-type's id after OK; False with an empty SubDocType otherwise (Cancel, no
    // sub-type chosen, a failure, which is logged).
    bool GetSubDocumentType(int DocType, QString &SubDocType);
    // Makes the saved offer into a new document of the target (0 sale order, 1 sale document, 2 service order; any
    // other code names no screen): the company's copy template of the pair (exactly one, else said), the target
    // opened empty with the sub-type SubDocType, filled from the offer; then the offer is marked (OfferStatus 1),
    // saved and closed, and the new document brought to the front. False (the offer untouched) when the template,
    // the target screen or the copy fails; True when the new document was filled and the offer marked.
    bool CallProcessOffer(const QString &SubDocType, int Target);
    // The FormID of a target code (0 for an unknown one).
    int TargetFormId(int Target) const;

    // Field handlers bound through the shared bindings (virtual: descendants may replace them).
    virtual void BusinessGroupOnChange(TField *Sender);
    virtual void SubDocTypeFieldOnChange(TField *Sender);
    virtual void MeasureOnChange(TField *Sender);
    // A new customer: its figures on the side panel; the lines re-priced without a question (an offer always
    // follows its customer) and the customer's payment method taken.
    virtual void ContragentFieldOnChange(TField *Sender);
    // The item code (once its choice has filled the line): priced and the side panel asked again.
    virtual void CodeOnChange(TField *Sender);
    virtual void LineDiscountAmountOnChange(TField *Sender);
    virtual void QuantityOnChange(TField *Sender);
    virtual void QtyPerUnitOfMeasureOnChange(TField *Sender);
    // The line-description groups' totals distributed over their lines (SaleScreenCommands::CalcLinesDisc).
    virtual void CalcLinesDisc();

    void AttachDynamicEvents(TDataSet *DS) override;
    // The base's line-discount rule, on a line being typed (not while fields are filled by code or copied in).
    void LineDiscountOnChange(TField *Sender) override;
    // The customer's selector on an offer with lines asks queChangeContragent first; "No" stops it (-1).
    int SetSelectorAction(TField *Sender) override;
    void GetPrintDocument(Variant &Result) override;
    // [0, 2]: the sale side, an offer.
    void GetDocumentInfo(Variant &Info) override;
    // The line-description distribution, then the inherited recalculation.
    bool DoRecalcDocument() override;

    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterDelete(TDataSet *DataSet) override;
    // The line being typed is posted first, so that the totals sent count it.
    void acSaveExecute(TObject *Sender) override;
    // An offer is not posted: the post commands do nothing.
    void acPostDocumentExecute(TObject *Sender) override {}
    void acPostAndPrintDocumentExecute(TObject *Sender) override {}

    // The side panel's layout and the target screens.
    void FormCreate(TObject *Sender) override;
    // The ledger subject types the offer may name, in the combo bound to its LedgerSubjectType.
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void PopUpButtonClick(TObject *Sender) { TfEdBaseSaleDocument::PopUpButtonClick(Sender); }
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    // Offer to sale order (sub-types of kind 4), to sale document and to service order (kind 1): nothing while
    // anything is being edited or the user keeps unsaved changes; the refusal of CallProcessOffer is logged
    // (err_CantProcessOrderOffer, err_CantProcessSaleOffer).
    virtual void acCreateOrderExecute(TObject *Sender);
    virtual void acCreateSaleExecute(TObject *Sender);
    virtual void acCreateServiceOrderExecute(TObject *Sender);
    // A new CRM activity related to the offer (type 6, its id and number).
    virtual void miGenerateActivityClick(TObject *Sender);
    // The menu items run their actions.
    virtual void N1Click(TObject *Sender) {}
    virtual void N2Click(TObject *Sender) {}

private:
    void createFrom(int DocType, int Target, const char *ErrorKey, const QString &Fallback, const char *Proc);
    bool hasLines() const;
    QString companyOfferSeries();
    QHash<TField *, TFieldNotifyEvent> m_bound;
    int m_lastLineNo = 0;
};
