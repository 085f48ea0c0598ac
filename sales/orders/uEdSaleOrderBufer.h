// The order buffer card (FormID 10551; its list is 10550): one operation carried out on a sale order (0 shipment,
// 1 return, 2 rejection, 3 invoice, 4 shipment and invoice, 5 return and rejection). The buffer holds copies of the
// order's lines (each keeps its order line in OrderLine_Id) and, for a rejection or a shipment with invoice, free lines
// typed in by hand. The operation is the default value "Operation" the opening screen gives (the order card, the
// shipment suggestion) and the saved buffer keeps it; a buffer without one asks for it when it is posted. Posting hands the buffer to the
// server (PostSaleOrder), which writes the shipment, return, rejection or invoice and moves the order's quantities;
// the invoicing operations print the receipt of their cash rows; posting with printing prints what was posted.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdBaseSaleDocument.h"

class TAdvGlowButton;
class TPopupMenu;
class TAction;

class VENDARA_API TfEdSaleOrderBufer : public TfEdBaseSaleDocument {
public:
    using TfEdBaseSaleDocument::TfEdBaseSaleDocument;
    ~TfEdSaleOrderBufer() override;

    CORVAN_DECLARED(TPopupMenu, pupPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);
    CORVAN_DECLARED(TAction, acSelectOrderLines);
    CORVAN_DECLARED(TAction, acSetCurrencyFactor);
    CORVAN_DECLARED(TAction, acItemChargeDistribute);

    // The operation of the buffer: the default value named "Operation", else the one the saved buffer keeps (its
    // header's Operation, written from that default value when the buffer was made), else -1.
    int Operation() const;
    // The caption's suffix of an operation (str_Shipment ... str_ReturnAndReject); empty for another code.
    static QString OperationCaption(int Operation);
    // Whether the operation refuses free item lines (Type 1 without an order line): 0, 1, 3 and 5.
    static bool RefusesFreeLines(int Operation);

    // Lays out the side panel: the customer's items (its advance payments fifth) and the item's.
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // The customer's part of the panel, with the advance payments of the customer.
    void GetPanelDetailsMaster() override;
    // The lines count their numbers on from the highest (Agg_Line_No), however they are added.
    void AttachDynamicEvents(TDataSet *DS) override;
    void SetFormCaption(const QString &Caption, const QString &CaptionFields) override;
    void acPostDocumentExecute(TObject *Sender) override;
    void acPostAndPrintDocumentExecute(TObject *Sender) override;
    // Has the server recalculate the saved buffer (kind 7).
    bool OnSaveBeforeGetData() override;
    bool RecalcsAsOrderBuffer() const override { return true; }
    QString GetPrintDocumentType(const QString &AForm_Id) override;
    // The number of a buffer without a series of its own comes from the company's buffer series.
    QString GetSerieIdByFieldName(const QString &FieldName) override;
    // The sale checks read whether the buffer stays out of the VAT ledger from NotIncludeVatLedger.
    TField *GetCheckSaleField(TCHSaleDocFN Kind) override;
    virtual void btnPostClick(TObject *Sender);
    // "$": the document's currency rate, every line recalculated with it.
    virtual void acSetCurrencyFactorExecute(TObject *Sender);
    // "Разпределение доп. разходи за артикул" of the line menu: the current charge line's shares over the buffer's
    // goods (10600); the posting of an invoicing operation posts them with its invoice.
    virtual void acItemChargeDistributeExecute(TObject *Sender);
    // "Избор на редове от поръчка": the line selection (10552) over the buffer's order; the lines chosen there come
    // back to ProcessSelectedRecords and become lines of the buffer with their worked-out quantity.
    virtual void acSelectOrderLinesExecute(TObject *Sender);
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectorWithoutClose) override;
    // The current line, when it carries out an order line (OrderLine_Id), takes that line's price, discount, maximum
    // discount, VAT, unit and product posting groups from the server, and its amounts are worked out anew for its
    // quantity; false (nothing changed) for a free line. Throws when the order line cannot be read.
    bool TakeOrderLineTerms();
    // Every line of the buffer as TakeOrderLineTerms, each posted.
    void TakeOrderLinesTerms();
    // Called after each posting the server accepted, with the documents it created; empty here.
    virtual void AfterPostDocument(const Variant &Created, bool Printing, int Operation) {}

    // What a posting the server accepted made, as the card says it: "Документ <buffer> е осчетоводен: " and the
    // shipment, return, rejection and invoice with their numbers (Created as PostSaleOrder answers it).
    static QString PostedText(const QString &BufferNo, const Variant &Created, int Operation, const QString &OrderNo);

    // The documents the last posting created ([shipment, return, invoice, invoice number, payments]); Null when the
    // last posting was refused or none ran.
    Variant LastPosting;

private:
    void postBuffer(bool AndPrint, TObject *Sender);
    void printPosted(const Variant &Created, int Operation);
    int m_printShipmentDocument = 0;
    bool m_selectingOrderLines = false;
};
