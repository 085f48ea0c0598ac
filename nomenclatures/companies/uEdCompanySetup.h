// The company setup (FormID 435): the session's company's setup row on the pages "Общи настройки", "Номериране" and
// "Други данни". The two spin boxes set the rounding precisions of amounts and prices (0 to 10 decimals); a saved
// setup is read into the running client at once. Insert and copy do nothing on this card.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TSpinEdit;

class LEXICOR_API TfEdCompanySetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdCompanySetup() override;
    CORVAN_DECLARED(TSpinEdit, seAmountPrecision);
    CORVAN_DECLARED(TSpinEdit, sePricePrecision);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void acInsertRecordExecute(TObject *Sender) override {}
    void acCopyNewExecute(TObject *Sender) override {}
    virtual void seAmountPrecisionChange(TObject *Sender);
    virtual void sePricePrecisionChange(TObject *Sender);

private:
    void precisionChanged(TSpinEdit *Box, const char *Field);
};
