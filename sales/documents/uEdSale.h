// The sale document card (FormID 10111): the header of a sale document on the pages of the card and its lines in
// the grid under it, on the master-detail base. The lines load when the card opens and when the header moves to
// another document; header and lines are saved together in one call that the server applies in one transaction.
// A line's item code, quantity and unit take its price and discount from the price lookup; the header's customer,
// sub-type, currency, business group, payment term and date carry into the lines (the sale header procedures).
// A new document takes its company's numbering series (its number is drawn when it is first saved); a new line
// takes the next line number. A line's discount, net value, VAT and local amounts follow its quantity, price,
// discount and VAT as they are typed (the sale-line procedures), and the header's totals follow its lines; saving
// recalculates the document (VAT per rate) and has the server recalculate it, whose figures the card then shows.
// Posting (F6, or with printing) checks the document, distributes its payment and posts it through the server's
// PostSale; the posted invoice is the posted sale card's (10121), and the card stays open. The bindings and commands
// it shares with the order and offer screens are in SaleScreenCommands.h.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdBaseSaleDocument.h"

#include <QtCore/QHash>

class TButton;
class TMenuItem;
class TSelectorButton;

class VENDARA_API TfEdSale : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;

    // The invoice's commands: the document's currency rate ("$"), the customer's sales history, the distribution of
    // an item-charge line, lines from the customer's open job entries, the warehouse check, item packages and the
    // document's statistics.
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acShowSaleHistory);
    CORVAN_DECLARED(TAction, acItemChargeDistribute);
    CORVAN_DECLARED(TAction, acGetJobEntries);
    CORVAN_DECLARED(TAction, acSendForCheck);
    CORVAN_DECLARED(TAction, acAddPackage);
    // "$" beside the currency (first page) and on the second page.
    CORVAN_DECLARED(TButton, btnCurrRate);
    CORVAN_DECLARED(TButton, btnCurrRate2);
    CORVAN_DECLARED(TMenuItem, miShowSaleHistory);
    CORVAN_DECLARED(TMenuItem, miItemChargeDistribute);
    CORVAN_DECLARED(TMenuItem, miGetJobEntries);
    CORVAN_DECLARED(TMenuItem, miSendForCheck);
    CORVAN_DECLARED(TMenuItem, miAddPackage);
    CORVAN_DECLARED(TMenuItem, miStatistic);

    // The prefix of the id of a company's series of sale documents (N_Series: "SAL", "SAL2", ...).
    static QString SaleSeriesPrefix();

    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterOpen(TDataSet *DataSet) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    void cdsDetailAfterDelete(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // The document base's step (the server's edit lock when the header enters editing); a server that cannot be
    // reached there (a lost connection after a failed save) is logged and leaves the header as it is.
    void dsMasterStateChange(TObject *Sender) override;
    // The header's totals are brought up to date from the lines before they are sent.
    void acSaveExecute(TObject *Sender) override;

    // The side panel's layout: the customer and the item of the current line.
    void FormCreate(TObject *Sender) override;
    // A line's value fields changed (UnitPrice, LineDiscount, VATPercent, LineDiscountAmount; the handler the field
    // had before runs first): the line recomputed by the sale-line procedures.
    void LineValueChange(TField *Sender);
    // The quantity changed: the line re-priced through the price lookup (a price typed by hand stays while the
    // lookup's price stays), its base quantity and values recomputed; the item part of the side panel asked again
    // when the business group's stock shown is 0.
    virtual void QuantityOnChange(TField *Sender);
    // The unit of measure changed: the line re-priced through the price lookup and recomputed.
    virtual void MeasureOnChange(TField *Sender);
    // The item code changed (after the item choice filled the line): the line priced through the price lookup
    // (price, discount, maximum discount, invoice-discount flag), recomputed, and the item part of the side panel
    // asked at once. Nothing while fields are filled by code. None of the three re-prices a line while a document
    // is copied in (its lines keep their prices and discounts).
    virtual void CodeOnChange(TField *Sender);
    // The header's PriceIncludingVAT changed: the lines' prices converted.
    void HeaderPriceBasisChange(TField *Sender);
    // The header's customer changed: the customer part of the side panel asked; the payment method taken, every line
    // given the header's posting groups and currency, its VAT setup, re-priced, and recomputed. A change made through
    // the customer's selector was asked before it (SetSelectorAction); one made otherwise on a document with lines
    // asks now (queChangeContragent) and re-prices only on Yes.
    virtual void ContragentFieldOnChange(TField *Sender);
    // Before the customer's selector fills the header (a code typed, its list opened by the button or Alt+Down) on a
    // document with lines: queChangeContragent; "No" gives -1, the selector does not run and the customer stays.
    int SetSelectorAction(TField *Sender) override;
    void ContragentSelectorClick(TObject *Sender);
    // A choice of the customers' list opened after the question takes its answer.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    void ContragentEditKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    // The sub-type changed: its posting series, series and payment method; the lines re-priced after the question.
    virtual void SubDocTypeFieldOnChange(TField *Sender);
    // The currency changed: its factor of the document date and the lines' prices converted (no rate: refused).
    void CurrencyOnChange(TField *Sender);
    // The business group changed: every line takes it; re-priced after the question.
    virtual void BusinessGroupOnChange(TField *Sender);
    // The payment term or the document date changed: the due date.
    virtual void PayTermOnChange(TField *Sender);
    // A line's item code that names no item of the company a sale may take (none, or only blocked ones, begins with
    // it) is told once and kept as typed: the item choice is not opened for it. Any other change goes to the
    // selectors as before; a line's code, once its choice has filled the line, is priced (CodeOnChange).
    void FieldOnChange(TField *Sender) override;
    // A template's lines get their values and the header its totals after the inherited load.
    void LoadOperationTemplateDataSets(const QString &TemplateId) override;
    // The inherited copy; the copied lines are not re-priced, and one copied with its local price only is priced
    // from it (as a template's); then the document is recalculated.
    bool ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                         bool AlwaysAppend, Variant *DetailFilter) override;

    // The posted invoice's print right governs posting with printing (the posted sale list, 10120).
    void FormShow(TObject *Sender) override;
    // The stock check of the current line (an item line whose needed base quantity is above what the business
    // group's store has free): the item-availability dialog, and false; the quantity stays as typed. True without a
    // test while fields are filled by code, a document is copied or imported, for other lines or without a code.
    virtual bool CheckItemQty();
    // The line's quantity per unit changed: its base quantity and values.
    virtual void QtyPerUnitOfMeasureOnChange(TField *Sender);
    // The unit price wanted (VAT included) typed on a line: the line discount that gives it (a line without a price
    // keeps its discount).
    virtual void UnitCostWithVATOnChange(TField *Sender);
    // Run after every successful posting with what the server created; nothing here, descendants add to it.
    virtual void AfterPostDocument(const Variant &CreatedDocs, bool Printed);
    // The line-description groups' totals distributed over their lines (SaleScreenCommands::CalcLinesDisc).
    virtual void CalcLinesDisc();
    // The inherited customer part and the customer's advance payment (item 4).
    void GetPanelDetailsMaster() override;
    // The line-description distribution, then the inherited recalculation.
    bool DoRecalcDocument() override;
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    virtual void acShowSaleHistoryExecute(TObject *Sender);
    virtual void acItemChargeDistributeExecute(TObject *Sender);
    virtual void acGetJobEntriesExecute(TObject *Sender);
    virtual void acSendForCheckExecute(TObject *Sender);
    virtual void acAddPackageExecute(TObject *Sender);
    virtual void miStatisticClick(TObject *Sender);
    // The document menu opens: the warehouse check's item only where the company works with the warehouse system.
    virtual void pmDocumentPopup(TObject *Sender);
    // Posting: the warehouse-check gate; a document without a sub-document type is refused (err_EmptySubDocument)
    // before anything else; a document dated on another day than today, with the user's date check on, is offered
    // today's date (que_SetCurrentDate: Yes dates and saves it, No keeps its dates); the inherited prologue (its save
    // must succeed); a positive total without VAT and without a reason asks first (msg_MissingVATNotCalcReason); the
    // server recalculates the document, the sale checks, the payment distribution, PostSale; on success the fiscal
    // receipt (and, with printing, the posted invoice's print and its copy counted), AfterPostDocument. Always after
    // the server recalculation: the document read again and the caller refreshed; the screen stays open. A refusal
    // of the server is shown with its reason and leaves the document as it was, editable. A second command while one
    // posting of the document runs does nothing.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // Drops down the menu of the document base's "Документ" and "Ред" buttons (the base's own declaration binds
    // them to this name, which the base's handler table does not list yet): the root screen's drop-down.
    virtual void PopUpButtonClick(TObject *Sender) { TfEdBaseSaleDocument::PopUpButtonClick(Sender); }
    // [0, 0]: a sale document, kind 0.
    void GetDocumentInfo(Variant &Info) override;
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    // The print forms of the posted sale card (10121) for a posted invoice: [PF_Id, 10121, 1, 0, 2] each.
    void GetPrintDocument(Variant &Result) override;
    // The posting result of the last posting of this card (Null before one succeeded).
    const Variant &LastPostingResult() const { return m_lastPosting; }

protected:
    // The screen whose print forms a document posted with printing is printed with (the posted sale list's, the
    // posted advances' for the advance card).
    virtual QString PostedPrintFormId() const;
    // Whether posting a document with a net total and no VAT asks for the reason of charging none first.
    virtual bool AsksReasonNotCalcVAT() const { return true; }

private:
    void postSale(bool AndPrint, TObject *Sender);
    bool hasLines() const;
    bool askChangeContragent();
    // The header's customer field or the code whose selector fills it.
    bool fillsContragent(TField *Field) const;
    // The code of the header's customer shown again (a typed code refused).
    void putBackContragentCode();
    // Lines with a local price only (UnitPrice 0) take their price from it; the document recalculated.
    void pricesFromLocalPrices(const char *Proc);
    // The company's active series of sale documents, empty when it has none (the save then says so).
    QString companySaleSeries();
    // The company's sub-types of sale documents (N_SubDocument of the sale side, kind 1) by code: [Id, Code, Name,
    // Series_Id] each; read once per card.
    const QList<QStringList> &saleSubTypes();
    QList<QStringList> m_subTypes;
    bool m_subTypesRead = false;
    QHash<TField *, TFieldNotifyEvent> m_lineChange;
    int m_lastLineNo = 0;
    TSelectorButton *m_contragentButton = nullptr;
    bool m_contragentAnswered = false;   // Yes given before the customer's selector ran, for the change it makes
    bool m_listAnswered = false;         // the same Yes, for a choice in the customers' list it opened
    QString m_refusedCode;               // the item code last told as unknown (not told again while it stays)
    Variant m_lastPosting;
};
