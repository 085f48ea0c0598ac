// The advance payment invoice (FormID 11051): a sale invoice whose one line is not an item but the sales setup's
// advance-payment account, under the customer's advance (the line's AccountDimension_Id). It is the sale invoice
// screen narrowed to that line: a new advance starts with its line, on the setup's account, in the header's VAT
// business group; the header's posting groups go to every line as they change; the header's page "Аванс" shows the
// line's amount, description and advance. A line without an account is refused at the save with the line kept as
// typed. It posts, prints (the posted advances' form, 11070) and prints its receipt as the sale invoice does.
#pragma once

#include "sales/VendaraExport.h"
#include "sales/documents/uEdSale.h"

class VENDARA_API TfEdSaleAdvancePayment : public TfEdSale {
public:
    using TfEdSale::TfEdSale;
    ~TfEdSaleAdvancePayment() override;

    void AttachDynamicEvents(TDataSet *DS) override;
    // The customer changed: the header part of the side panel, then the customer's terms with re-pricing and the
    // payment method taken.
    void ContragentFieldOnChange(TField *Sender) override;
    // Refused, nothing saved and every line kept, while a line has no account (err_SaleAdvancePaymentAccountNotSelected).
    void acSaveExecute(TObject *Sender) override;
    // A new line: the sale line's defaults, Type 2 on the setup's advance account, one unit, the header's VAT
    // business group.
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // A new advance gets its one line at once.
    void cdsMasterAfterScroll(TDataSet *DataSet) override;
    void FormShow(TObject *Sender) override;
    virtual void GenBusPostGroupMasterOnChange(TField *Sender);
    virtual void VATBusPostGroupMasterOnChange(TField *Sender);

private:
    // Every line takes the header's value of the field.
    void headerToLines(const QString &Field);
};
