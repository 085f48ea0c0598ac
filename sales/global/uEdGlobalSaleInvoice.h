// The global sale invoice card (FormID 10711): a summary invoice of one contragent made of the lines of its posted
// sale invoices. "Избор на документи" opens the picker of the contragent's posted invoices (10730): the lines of the
// ticked invoices come in as new lines that remember their source line (SrcLine_Id). "Премахни редове от документ"
// opens the same picker over the invoices the document took lines from: the server takes the ticked ones out and
// the card reads its lines again. Lines are numbered from the highest line number.
//
// The line arithmetic is that of the ordinary sale documents (uSaleCallculations.h), the one the server's
// recalculation of a saved global invoice (usp_RecalcDocument kind 4) uses: price, quantity, discount percent or
// amount, line total, net unit value, VAT percent or VAT group and item code of a line, and currency, price basis and
// contragent of the header, are carried through the line's figures as they are typed, and the header's totals follow
// (VAT once per rate on the rate's summed net value). What the card shows before a save is what the server stores
// after it (docs/sale-calculations.md).
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/uEdBaseGlobalDocument.h"

#include <QtCore/QHash>

class TVATTotals;

class VENDARA_API TfEdGlobalSaleInvoice : public TfEdBaseGlobalDocument {
public:
    using TfEdBaseGlobalDocument::TfEdBaseGlobalDocument;

    // The picker of posted sale invoices and the kind of source its lines are read as (2: sale invoices).
    static constexpr int PickerFormId = 10730;
    static constexpr int SourceKind = 2;

    void AttachDynamicEvents(TDataSet *DS) override;
    // A new line is an item line in the header's price basis and currency.
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // The chosen lines are brought to the header's price basis, then the document is recalculated.
    void acChooseDocumentsExecute(TObject *Sender) override;
    void acDeleteLinesFromDocsExecute(TObject *Sender) override;
    // Every line brought to the header's price basis, renumbered and run through the line-discount rule, its net
    // value entered into its VAT rate's group; the header's totals from the groups, the local ones converted with
    // the currency factor. A line over its maximum discount stops it (err_RecalcDocument); false then.
    bool DoRecalcDocument() override;
    // The line being typed is posted first, so that the figures sent count it.
    void acSaveExecute(TObject *Sender) override;
    // A posted document offers no posting: "Осчетов..." and its two items are off.
    void CustomUpdateActionState() override;
    // The lines follow the new contragent (posting groups, VAT setup, price basis), then the document is recalculated.
    void ContragentFieldOnChange(TField *Field) override;

    // The field handlers (bound only for the fields the datasets have).
    // Header: currency (factor of the document date, prices converted), price basis (prices converted); the
    // document is recalculated after either.
    virtual void CurrencyOnChange(TField *Field);
    virtual void PriceIncudingVATOnChange(TField *Field);
    // Line: unit price, quantity, discount percent and VAT percent run the line-discount rule, then the maximum
    // discount is checked (a discount over it is refused with err_OverMaxDiscountNotAllowed and the line's changes
    // are cancelled).
    virtual void LineDiscountOnChange(TField *Field);
    // Discount amount, line total and net unit value give the discount percent; the line then follows the percent
    // as the recalculation before a save does.
    virtual void LineDiscountAmountOnChange(TField *Field);
    virtual void TotalPriceOnChange(TField *Field);
    virtual void UnitCost_ACYOnChange(TField *Field);
    // VAT product group: the VAT setup read, a gross price re-based, the line recomputed.
    virtual void VatProdGroupOnChange(TField *Field);
    // Item code of a line typed by hand (not of a source line): price and discount from the price lookup.
    virtual void CodeOnChange(TField *Field);
    // The header's totals from the lines as they stand (the line being typed included), no line changed.
    void ShowDocumentTotals();

    // The first save of a document without a transaction number has the server number it in the save's unit of
    // work: TransactionNo from the company setup's transaction series and Absolute_No from its absolute series
    // when empty (a number another document holds already is passed over). A setup without the
    // series stops the save with "Ne moje da generira seria za TransactionNo" (AbsoluteNo); nothing is sent then.
    int GetOwnerData(Variant &OwnerData) override;
    // "$" (beside the currency on both pages): the document's currency factor (the rate of the document date when
    // it has none) offered in the rate dialog; an accepted factor above zero is the header's and every line's
    // unit values and totals follow it, then the header's totals; anything else typed is refused with
    // err_WrongCurrencyRate and changes nothing.
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    // "$" stands right of the currency's editor on the first page and right of the series' on the second.
    void FormCreate(TObject *Sender) override;
    // The VAT ledger's subject types offered in the combo bound to LedgerSubjectType.
    void FormShow(TObject *Sender) override;

    // Has the server recalculate the saved document (usp_RecalcDocument kind 4), whose figures the card then reads;
    // true when it answered 0.
    bool OnSaveBeforeGetData() override;
    void GetDocumentInfo(Variant &Info) override;
    // The kind of document a chosen print form prints: the document's own id.
    QString GetPrintDocumentType(const QString &) override { return QStringLiteral("2"); }

    // Posting from the card: the receipts of the source invoices printed in another business group asked about
    // (fn_CheckInvoiceDiffBGID), today's date offered, the lines another global document holds named and the posting
    // stopped (fn_CheckGlobalDuplicateLine, err_DuplicateLine), the post prologue (right, save, confirmation), the
    // reason for no VAT asked, the identification check; then the server posts it (PostGlobalDoc, kind 2: number,
    // stamps on the sources, VAT) and the receipt of the created invoice is printed; with printing, the posted
    // invoice first (form 10810). The card and its caller are refreshed whatever came of it.
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // "Осчетов..." drops down its menu (post, post and print).
    virtual void btnPostClick(TObject *Sender);

    // The template of the picker's line mode: the line fields of the 34 columns of the sale invoice lines, with
    // SrcLine_Id in place of the last (the source line's Id).
    TRecordLine SourceLineTemplate() const;
    // The ids of the posted invoices the document's lines came from (read from the server), in text order.
    QStringList SourceDocumentIds() const;

protected:
    // What the kind of global document is made of; the global sale credit memo card answers its own.
    virtual int PickerForm() const { return PickerFormId; }
    virtual int Kind() const { return SourceKind; }
    virtual QString HeaderTable() const { return QStringLiteral("D_GlobalSaleHeader"); }
    virtual QString SourceHeaderTable() const { return QStringLiteral("D_SaleInvoiceHeader"); }
    virtual QString SourceLineTable() const { return QStringLiteral("D_SaleInvoiceLine"); }
    virtual QString SourceDefaultName() const { return QStringLiteral("SaleInvoice"); }
    virtual QStringList SourceColumns() const;
    virtual int RecalcKind() const { return 4; }
    virtual int DuplicateKind() const { return 0; }
    virtual QString PostedPrintForm() const { return QStringLiteral("10810"); }
    // Invoices only: the receipts of other business groups asked, the VAT reason asked, the receipt printed.
    virtual bool IsInvoice() const { return true; }
    // The line procedures: the sale lines' (invoices) or the global documents' (credit memos, uSaleGlobalDocCalc.h).
    virtual bool GlobalLineRules() const { return false; }

private:
    void ruleLineDisc();
    void rulePriceBasis(bool InFieldChange);
    // The handler a field had before the card bound its own; it runs first.
    void runBefore(TField *Field);
    bool lineChangeAllowed(TField *Field) const;
    // True (after the message, the line's changes cancelled) when the line's discount is over its maximum.
    bool overMaxDiscount();
    void followPercent();
    void putTotals(const TVATTotals &Groups);
    void postGlobal(bool AndPrint, TObject *Sender);
    // The rows of a table function the server answers, one text per row (its cells joined by Join); empty when none.
    QStringList functionRows(const QString &Function, const QString &Columns, const QString &Join) const;
    QHash<TField *, TFieldNotifyEvent> m_before;
    // Set while a header procedure or the recalculation writes lines: the line handlers leave them alone.
    bool m_quiet = false;
};
