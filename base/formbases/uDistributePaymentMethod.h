// The payment window "Плащане": the amount of a document split over the payment methods offered for the
// document's own method, one line a method with its code and an editable amount. Typing an amount takes the excess
// over the amount due from the other lines in their order; OK is refused until the lines add up to the amount
// due. GetItems hands the distribution back as the payment rows the posting takes: [method code, amount rounded
// to 2 decimals, DirectPay, PayTypeFisCheck] for every line above 0, in line order.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

#include <QtCore/QList>

class TBevel;
class TButton;
class TEdit;
class TLabel;
class TPanel;

// One payment line: the method's code (read-only edit) and its amount (editable edit).
class STEMWERK_API TLine : public TObject {
public:
    TEdit *IdEdit() const { return FedId; }
    void SetIdEdit(TEdit *e) { FedId = e; }
    TEdit *ValueEdit() const { return FedValue; }
    void SetValueEdit(TEdit *e) { FedValue = e; }
    int DirectPay() const { return FDirectPay; }
    void SetDirectPay(int v) { FDirectPay = v; }
    int PayTypeFisCheck() const { return FPayTypeFisCheck; }
    void SetPayTypeFisCheck(int v) { FPayTypeFisCheck = v; }
    double OldValue() const { return FOldValue; }
    void SetOldValue(double v) { FOldValue = v; }
    double Value() const { return FValue; }
    // Rounded to the company's amount precision.
    void SetValue(double v);
    // The code shown, and the amount's text.
    QString Id() const;
    QString Text() const;
    // Writes Value into the amount edit: two decimals, thousands grouped.
    void Redraw();

private:
    TEdit *FedId = nullptr;
    TEdit *FedValue = nullptr;
    int FDirectPay = 0;
    int FPayTypeFisCheck = 0;
    double FOldValue = 0;
    double FValue = 0;
};

class STEMWERK_API TfDistributePaymentMethod : public TForm {
public:
    explicit TfDistributePaymentMethod(TComponent *AOwner);
    ~TfDistributePaymentMethod() override;

    TPanel *pMainPanel = nullptr;
    TLabel *lblPaymentMethods = nullptr;
    TLabel *lblValues = nullptr;
    TBevel *fbGlobulHeader = nullptr;
    TBevel *bv1 = nullptr;
    TBevel *bv2 = nullptr;
    TLabel *lblTotal = nullptr;
    TLabel *lblTotalValue = nullptr;
    TLabel *lblRequired = nullptr;
    TLabel *lblReqVal = nullptr;
    TLabel *lblDiff = nullptr;
    TLabel *lblDiffValue = nullptr;
    TButton *btnOk = nullptr;
    TButton *btnCancel = nullptr;

    TWinControl *ActiveCntr = nullptr;
    Variant pblItemInfo;
    int iTop = 30;
    int iCont = 0;
    double prTotalValue = 0;
    QList<TLine *> pblLineArray;

    // vIteminfo: rows [method code, initial amount text, DirectPay, PayTypeFisCheck]; TotalVat_LCY: the amount
    // due, put whole on the first line.
    void LoadItems(const Variant &vIteminfo, double TotalVat_LCY);
    Variant GetItems() const;
    // Redistributes after the amount of Sender (an amount edit) changed; shows the sum and the difference.
    void CalcTotals(TObject *Sender, bool Reserved = false);

    virtual void btnOkClick(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void FormShow(TObject *Sender);
    virtual void EditKeyPress(TObject *Sender, QChar &Key);
    virtual void EditOnKeyUp(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void EditOnExit(TObject *Sender);
    virtual void EditOnEnter(TObject *Sender);
    virtual void EditKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

protected:
    // A code edit (IsValue false) or an amount edit at the current top.
    TEdit *NewEditBox(const QString &Text, bool IsValue);

private:
    TLine *lineOf(TObject *Sender) const;
    double sum() const;
    void showTotals();
    void placeTotals();
};
