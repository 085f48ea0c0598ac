// TfBarcodeInput: the client's one barcode input window. A keyboard-wedge scanner (or a user typing) hands a code,
// a quantity and the kind of code to the screen the window is bound to. Screens reach it only through
// IBarcodeIntf: the device factory CreateBarcodeForm makes it by its registered name "TfBarcodeInput" with the
// application object as owner and keeps it in DM->BarcodeForm for the rest of the run.
//
// The window is small and stays on top, in the bottom right corner of the work area. It sees every key before its
// controls: the scanner's start character puts the focus on the code field (and is never part of a code), Enter
// hands code, quantity and code type to the callback, then clears the code, sets the quantity back to 1 and hides
// the window; Escape, F11 and the close button hide it without calling anything. It is never freed by closing.
#pragma once

#include "device/PeriferonExport.h"

#include "base/utils/uCorvanIntf.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

class TAction;
class TActionList;
class TComboBox;
class TLabel;

// A decimal number field: it takes digits, one decimal point (a comma is typed as a point) and a leading minus;
// any other character is dropped.
class PERIFERON_API TDecimalEdit : public TEdit {
public:
    using TEdit::TEdit;
    // The number of the text; false (and Value untouched) when the text is no number.
    bool TryValue(double &Value) const;
    void SetValue(double Value);

protected:
    void KeyPress(QChar &Key) override;
};

class PERIFERON_API TfBarcodeInput : public TForm, public IBarcodeIntf {
public:
    explicit TfBarcodeInput(TComponent *AOwner);
    ~TfBarcodeInput() override;

    // The code types, the index of cbxCodeType.
    enum { ctPartnerCode = 0, ctBarcode = 1 };

    TLabel *lbQTY = nullptr;
    TDecimalEdit *edQTY = nullptr;
    TLabel *lbBarCode = nullptr;
    TEdit *edBarCode = nullptr;
    TLabel *lbCodeType = nullptr;
    TComboBox *cbxCodeType = nullptr;
    TActionList *alBarcode = nullptr;
    TAction *acHide = nullptr;

    // IBarcodeIntf.
    void SetCallBack(const TBCFunction &Func) override;
    void DoShowForm(bool FocusQty) override;
    void DoHideForm() override;
    bool IsFormVisible() override { return isVisible; }
    void SetCodeType(quint8 codeType) override;

    // The callback the window calls with each code.
    const TBCFunction &CallBack() const { return BarcodeFunc; }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormHide(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormKeyPress(TObject *Sender, QChar &Key);
    void edBarCodeKeyPress(TObject *Sender, QChar &Key);
    void acHideExecute(TObject *Sender);

protected:
    TBCFunction BarcodeFunc;
    bool isVisible = false;

private:
    // A scan taken at Enter, handed to the screen in its turn.
    struct TScan {
        QString Code;
        double Quantity = 1;
        int CodeType = 0;
    };
    QList<TScan> Pending;
    bool HandingOver = false;
    // From the scanner's start character to Enter or Escape: the typed characters are the code's.
    bool Scanning = false;

private:
    // Enter: hands the code on (see the file comment); a quantity that is no number is refused with a message and
    // nothing is lost. Scans that come while the screen still works on one (its look-ups let the events run) are
    // handed after it, in their order; when the screen refuses a code, the scans queued after it are named.
    void HandOver();
};
