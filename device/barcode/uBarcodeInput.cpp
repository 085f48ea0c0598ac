#include "device/barcode/uBarcodeInput.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/KeyCapture.h"
#include "platform/ui/UIService.h"

namespace {

// The scanner's start character of the session ("^" without a data module).
QChar startSymbol()
{
    return DM ? DM->gl_BarcodeStartSymbol : QLatin1Char('^');
}

TLabel *makeLabel(TfBarcodeInput *form, const char *name, const QString &caption, int top)
{
    auto *label = new TLabel(form);
    label->SetName(QString::fromLatin1(name));
    label->SetParent(form);
    label->SetCaption(caption);
    label->SetBounds(6, top + 3, 62, 17);
    return label;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// TDecimalEdit

bool TDecimalEdit::TryValue(double &Value) const
{
    const QString text = Text().trimmed();
    double v = 0;
    if (text.isEmpty() || !TryStrToFloat(text, v)) return false;
    Value = v;
    return true;
}

void TDecimalEdit::SetValue(double Value)
{
    SetText(FloatToStr(Value));
}

void TDecimalEdit::KeyPress(QChar &Key)
{
    TEdit::KeyPress(Key);
    if (Key.isNull() || Key.unicode() < 32) return;   // control characters (Backspace, Enter) edit as ever
    if (Key == QLatin1Char(',')) Key = QLatin1Char('.');
    const QString text = Text();
    const int selStart = SelStart(), selEnd = SelStart() + SelLength();
    // What stays of the text when the typed character replaces the selection.
    const QString kept = text.left(selStart) + text.mid(selEnd);
    if (Key.isDigit() && Key.unicode() < 128) return;
    if (Key == QLatin1Char('.') && !kept.contains(QLatin1Char('.'))) return;
    if (Key == QLatin1Char('-') && selStart == 0 && !kept.startsWith(QLatin1Char('-'))) return;
    Key = QChar();
}

// ---------------------------------------------------------------------------------------------------------------
// TfBarcodeInput

TfBarcodeInput::TfBarcodeInput(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fBarcodeInput"));
    SetCaption(QStringLiteral("Съответствие кодове"));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poDesigned);
    SetKeyPreview(true);
    SetBounds(0, 0, 225, 77);

    lbQTY = makeLabel(this, "lbQTY", QStringLiteral("К-во:"), 3);
    edQTY = new TDecimalEdit(this);
    edQTY->SetName(QStringLiteral("edQTY"));
    edQTY->SetParent(this);
    edQTY->SetBounds(72, 3, 70, 21);
    edQTY->SetValue(1);
    edQTY->SetTabOrder(0);

    lbBarCode = makeLabel(this, "lbBarCode", QStringLiteral("Баркод:"), 28);
    edBarCode = new TEdit(this);
    edBarCode->SetName(QStringLiteral("edBarCode"));
    edBarCode->SetParent(this);
    edBarCode->SetBounds(72, 28, 148, 21);
    edBarCode->SetTabOrder(1);
    edBarCode->OnKeyPress = TKeyPressEvent(this, &TfBarcodeInput::edBarCodeKeyPress);

    lbCodeType = makeLabel(this, "lbCodeType", QStringLiteral("Вид код:"), 53);
    cbxCodeType = new TComboBox(this);
    cbxCodeType->SetName(QStringLiteral("cbxCodeType"));
    cbxCodeType->SetParent(this);
    cbxCodeType->SetStyle(csDropDownList);
    cbxCodeType->Items()->Add(QStringLiteral("Код при конрагент"));
    cbxCodeType->Items()->Add(QStringLiteral("Баркод"));
    cbxCodeType->SetBounds(72, 53, 148, 21);
    cbxCodeType->SetTabOrder(2);

    alBarcode = new TActionList(this);
    alBarcode->SetName(QStringLiteral("alBarcode"));
    acHide = new TAction(this);
    acHide->SetName(QStringLiteral("acHide"));
    acHide->SetActionList(alBarcode);
    acHide->SetCaption(QStringLiteral("Скрий"));
    acHide->SetShortCut(ShortCut(VK_F11, 0));
    acHide->OnExecute = TNotifyEvent(this, &TfBarcodeInput::acHideExecute);

    OnCreate = TNotifyEvent(this, &TfBarcodeInput::FormCreate);
    OnShow = TNotifyEvent(this, &TfBarcodeInput::FormShow);
    OnHide = TNotifyEvent(this, &TfBarcodeInput::FormHide);
    OnClose = TCloseEvent(this, &TfBarcodeInput::FormClose);
    OnKeyPress = TKeyPressEvent(this, &TfBarcodeInput::FormKeyPress);
}

TfBarcodeInput::~TfBarcodeInput()
{
    ReleaseKeys(edBarCode);
    // The data module keeps a plain pointer to the window: it must not outlive it.
    if (DM && DM->BarcodeForm == this) DM->BarcodeForm = nullptr;
}

void TfBarcodeInput::FormCreate(TObject *)
{
    cbxCodeType->SetItemIndex(ctBarcode);
    isVisible = false;
}

void TfBarcodeInput::FormShow(TObject *)
{
    // The bottom right corner of the work area.
    SetLeft(Screen()->WorkAreaLeft() + Screen()->WorkAreaWidth() - Width());
    SetTop(Screen()->WorkAreaTop() + Screen()->WorkAreaHeight() - Height());
    isVisible = true;
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfBarcodeInput::FormHide(TObject *)
{
    // Hidden by any way at all, the window no longer counts as shown, nor takes the keys of other windows.
    ReleaseKeys(edBarCode);
    isVisible = false;
}

void TfBarcodeInput::FormClose(TObject *, TCloseAction &Action)
{
    ReleaseKeys(edBarCode);
    Action = caHide;
    isVisible = false;
}

void TfBarcodeInput::FormKeyPress(TObject *, QChar &Key)
{
    if (Key.isNull()) return;
    if (Key == startSymbol()) {
        // The code field drops the character itself (edBarCodeKeyPress), whichever control had the focus; the
        // code that follows goes to it also when another window still has the keyboard. A window hidden a moment
        // ago (the scan before) may still have the keyboard: it shows itself again.
        Key = QChar();
        Scanning = true;
        if (!Visible()) {
            DoShowForm(false);
            return;
        }
        CaptureKeys(edBarCode);
        if (ActiveControl() != edBarCode) SetActiveControl(edBarCode);
        return;
    }
    if (Key.unicode() == 13) {
        // The code is whole: what follows (a message, the screen's own windows) takes the keys as ever.
        Scanning = false;
        ReleaseKeys(edBarCode);
        Key = QChar();
        HandOver();
    } else if (Key.unicode() == 27) {
        Scanning = false;
        ReleaseKeys(edBarCode);
        Key = QChar();
        Close();
    } else if (Scanning && Key.unicode() >= 32) {
        // The scanner's characters go to the end of the code whichever control has the keyboard's focus: the
        // window system may not have given it to the code field yet.
        edBarCode->SetText(edBarCode->Text() + Key);
        Key = QChar();
    }
}

void TfBarcodeInput::edBarCodeKeyPress(TObject *, QChar &Key)
{
    if (Key == startSymbol()) Key = QChar();
}

void TfBarcodeInput::HandOver()
{
    double quantity = 0;
    if (!edQTY->TryValue(quantity)) {
        MessageDlg(QStringLiteral("Количеството \"%1\" не е число.").arg(edQTY->Text()), mtError, {mbOK}, 0);
        if (edQTY->CanFocus()) SetActiveControl(edQTY);
        return;
    }
    if (!BarcodeFunc) {
        // Nothing shows the window without binding it to a screen; should it happen, the code stays for one.
        MessageDlg(QStringLiteral("Няма екран, който да приеме кода."), mtInformation, {mbOK}, 0);
        return;
    }
    // The scan is taken out of the fields at once: the next scan, typed while the screen still works on this one
    // (its look-ups let the events run), starts on an empty code and waits its turn.
    Pending.append({edBarCode->Text(), quantity, cbxCodeType->ItemIndex()});
    edBarCode->SetText(QString());
    edQTY->SetValue(1);
    if (HandingOver) return;
    HandingOver = true;
    while (!Pending.isEmpty()) {
        const TScan scan = Pending.takeFirst();
        // A copy: the screen may bind the window anew while it works on the code.
        const TBCFunction func = BarcodeFunc;
        try {
            func(scan.Code, scan.Quantity, scan.CodeType);
        } catch (...) {
            // A screen that failed on the code raised past this point: the code stays in the field to be handed
            // again; the scans after it are named, none of them is lost without a word.
            HandingOver = false;
            edBarCode->SetText(scan.Code);
            edQTY->SetValue(scan.Quantity);
            if (!Pending.isEmpty()) {
                QStringList codes;
                for (const TScan &s : std::as_const(Pending)) codes << s.Code;
                Pending.clear();
                MessageDlg(QStringLiteral("Кодът „%1“ не е приет; сканираните след него кодове не са приети: %2.")
                               .arg(scan.Code, codes.join(QStringLiteral(", "))),
                           mtWarning, {mbOK}, 0);
            }
            throw;
        }
    }
    HandingOver = false;
    // A scan begun meanwhile (its start character came, its Enter not yet) keeps the window and its keys.
    if (!Scanning) Close();
}

void TfBarcodeInput::acHideExecute(TObject *)
{
    DoHideForm();
}

void TfBarcodeInput::SetCallBack(const TBCFunction &Func)
{
    BarcodeFunc = Func;
}

void TfBarcodeInput::DoShowForm(bool FocusQty)
{
    // Shown for a scanner (on the code), the window takes the keys that follow at once through the key capture,
    // which also leaves the keyboard with the window they are typed into (a window shown for a capture is not
    // focused): a scanner types with no pause. Shown by F3, it takes the keyboard for the user's typing.
    Scanning = !FocusQty;
    if (!FocusQty) CaptureKeys(edBarCode);
    Show();
    isVisible = true;
    TWinControl *target = FocusQty ? static_cast<TWinControl *>(edQTY) : edBarCode;
    if (target->CanFocus()) SetActiveControl(target);
    BringToFront();
}

void TfBarcodeInput::DoHideForm()
{
    Hide();
    isVisible = false;
}

void TfBarcodeInput::SetCodeType(quint8 codeType)
{
    // A type the list does not have leaves the current one.
    if (codeType < cbxCodeType->Items()->Count()) cbxCodeType->SetItemIndex(codeType);
}

namespace {
void Initialization()
{
    RegisterFormClass<TfBarcodeInput>(
        QStringLiteral("the barcode window: F3 or the scanner's start character on a screen opens it"));
}
const TUnitSection unit("uBarcodeInput", Initialization);
}   // namespace
