// The dialog "Заяви интерес" in which the user confirms or edits the customer, the item, the quantity and the
// reason of a customer's interest request. CreateRequestInterestComment shows it and hands the edited values back;
// recording the request is the caller's. The two "..." buttons look the customer up in the contragent list (410)
// and the item in the item lookup (890); the chosen values come back through ProcessSelectedRecords.
#pragma once

#include "base/StemwerkExport.h"
#include "base/formbases/uBaseHintDialog.h"
#include "base/utils/uCorvanIntf.h"

class TButton;
class TComboBox;
class TEdit;
class TForm;
class TLabel;

class STEMWERK_API TfRequestInterestComment : public TfBaseHintDialog, public IProcessRecordIntf {
public:
    using TfBaseHintDialog::TfBaseHintDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TLabel, lblComment);
    CORVAN_DECLARED(TComboBox, cbxComment);
    CORVAN_DECLARED(TLabel, lblContragent);
    CORVAN_DECLARED(TEdit, edtContragent_Id);
    CORVAN_DECLARED(TEdit, edtContragent_Name);
    CORVAN_DECLARED(TButton, btnGetContragent_Id);
    CORVAN_DECLARED(TLabel, lblItem_Id);
    CORVAN_DECLARED(TEdit, edtItem_Id);
    CORVAN_DECLARED(TButton, btnGetItem_Id);
    CORVAN_DECLARED(TLabel, lblItem_Description);
    CORVAN_DECLARED(TEdit, edtItem_Description);
    CORVAN_DECLARED(TLabel, lblQuantity);
    CORVAN_DECLARED(TEdit, edtQuantity);

    // The lookup screens of the two buttons.
    static constexpr int ContragentLookupForm = 410;
    static constexpr int ItemLookupForm = 890;

    // Puts the chosen values into the target controls (several records joined by "|") and, for field sets bound
    // to dataset fields, into their records. True when all went in.
    virtual bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                        const TShowOption &inShowOption) override;

    // The quantity typed, read with "." as the decimal separator; False when it is no finite number.
    bool QuantityValue(double &Value) const;

    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void FormCloseQuery(TObject *Sender, bool &CanClose);
    virtual void btnGetContragent_IdClick(TObject *Sender);
    virtual void btnGetItem_IdClick(TObject *Sender);
    virtual void edtItem_IdKeyPress(TObject *Sender, QChar &Key);

private:
    void lookUp(int FormId, const QString &Fields, const QString &FilterField, TEdit *FilterEdit, TEdit *IdEdit,
                TEdit *TextEdit, const char *ProcName);
};

// Shows the dialog with the values given. OK: the edited values come back in all five and the result is True.
// Cancel, or a failure reading the customer's name: the four texts are cleared, Quantity is 0, the result False.
STEMWERK_API bool CreateRequestInterestComment(QString &Comment, QString &Item_Id, QString &Item_Description,
                                               QString &Contragent_Id, double &Quantity, TForm *Owner);
