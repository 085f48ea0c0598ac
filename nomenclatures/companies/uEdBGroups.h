// The business-group card (FormID 110, "Обекти"): a business group of the company on the pages "Обект", "Банка",
// "Лого" and "Други". The logo of the printed forms is a bitmap kept in CompanyPFLogo: "Зареди лого" reads a file
// into it, "Изчисти" empties it and "Запази лого" writes it to a file; each change is posted to the record at once
// (the server gets it with the save).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMaster.h"

class TImage;

class LEXICOR_API TfEdBGroups : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdBGroups() override;
    CORVAN_DECLARED(TAction, acLoadLogo);
    CORVAN_DECLARED(TAction, acClearLogo);
    CORVAN_DECLARED(TAction, acSaveLogo);
    CORVAN_DECLARED(TImage, imgLogo);

    void CDS_AfterScroll(TDataSet *DataSet) override;
    virtual void acLoadLogoExecute(TObject *Sender);
    virtual void acClearLogoExecute(TObject *Sender);
    virtual void acSaveLogoExecute(TObject *Sender);
    // The file the next "Зареди лого" or "Запази лого" takes without a dialog (empty: the dialog asks).
    QString pblLogoFileName;

    // The logo's bytes in the current record.
    QByteArray LogoBytes() const;

private:
    void setLogo(const QByteArray &Bytes);
    void showLogo();
};
