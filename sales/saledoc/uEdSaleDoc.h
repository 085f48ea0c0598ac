// The sale document (FormID 10441): a sale invoice written and posted on a screen of its own, the one the vehicle
// sale screens build on. It is the sale document card (TfEdSale) with these differences:
//   - its documents carry the card's FormID (D_SaleHeader.DocForm_Id), so it and its list (10440) show only theirs,
//     and the server posts them with the right of these two screens;
//   - a line's VAT may be typed by hand, its amount or its base, and the other follows (SaleDocVat.h);
//   - a fixed-asset line takes its asset's default depreciation book; a line whose invoice discount is switched off
//     loses its invoice discount; the header's posting groups go to every line as they change;
//   - posting asks no reason for a document without VAT, and posting with printing prints with the forms of the
//     screen named by pblPrintForm_id ("10440"); it needs the print right of the posted invoice card (10141);
//   - the customer's BULSTAT and VAT number, the receiver, the posting date and number and the totals in the
//     document's currency on the main page; the pages "Финансови данни", "Други данни" and "Външна търговия" (the
//     sale card's "Допълнително" is not shown: its lines this card keeps go onto these pages), and the button
//     "Осчетов..." whose menu posts or posts and prints.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdSale.h"

class TAdvGlowButton;
class TPopupMenu;

class VENDARA_API TfEdSaleDoc : public TfEdSale {
public:
    using TfEdSale::TfEdSale;
    ~TfEdSaleDoc() override;

    CORVAN_DECLARED(TPopupMenu, pmPost);
    CORVAN_DECLARED(TAdvGlowButton, btnPost);

    // The screen whose print forms a posted document prints with; "10440" from creation (descendants may change it).
    QString pblPrintForm_id;

    void FormCreate(TObject *Sender) override;
    // The print right posting with printing needs: the posted invoice card's (10141), the posted vehicle sale's
    // (11241) under the vehicle sale's FormID (11531).
    void FormShow(TObject *Sender) override;
    // A new document is this card's (DocForm_Id).
    void cdsMasterAfterInsert(TDataSet *DataSet) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // A fixed-asset line (Type 5) takes its asset's default depreciation book (none: Null); then the inherited
    // pricing of the line.
    void CodeOnChange(TField *Sender) override;
    virtual void VATValueOnChange(TField *Sender);
    virtual void VATBaseAmountOnChange(TField *Sender);
    virtual void AllowInvoiceDiscOnChange(TField *Sender);
    virtual void GenBusPostGroupMasterOnChange(TField *Sender);
    virtual void VATBusPostGroupMasterOnChange(TField *Sender);
    virtual void btnPostClick(TObject *Sender);

protected:
    QString PostedPrintFormId() const override { return pblPrintForm_id; }
    bool AsksReasonNotCalcVAT() const override { return false; }

private:
    void headerToLines(const QString &Field);
    // The pages as this card lays them out: main, "Финансови данни", "Други данни", "Външна търговия".
    void layOutPages();
    void alignMainPage();
};
