/*
 * Builds a small cash dialog in code and installs a function that shows it in the shared
 * CashDialogs table. The amounts are kept only as the text of the edits: SetValue rounds and
 * formats, Value parses the text back, and the handlers calculate from what Value returns. Enter
 * in the cash field works out the change and moves on to OK, whose handler decides by the sign of
 * the total whether the dialog may close. showChange fills in the amounts before showing the
 * dialog and frees it afterwards.
 */
#include "base/formbases/uChangeCalculation.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "base/forms/CashDialogs.h"
#include "base/forms/Packages.h"

#include <cmath>

// Plain and no-break spaces are dropped first, so a grouped "1 234" reads as 1234. Empty text,
// text that does not parse and an infinite or NaN result all give 0, so the calculations only meet
// finite numbers.
double TAmountEdit::Value() const
{
    QString plain = Text();
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    double v = 0;
    return TryStrToFloat(plain, v) && std::isfinite(v) ? v : 0;
}

// The amount is rounded before it is formatted and only the text is kept, so a later Value returns
// the two-decimal amount and not the one passed in.
void TAmountEdit::SetValue(double v)
{
    SetText(FloatToStrF(RoundUp(v, 2), ffFixed, 15, 2));
}

namespace {
TLabel *newLabel(TForm *form, const QString &name, const QString &caption, int top)
{
    auto *l = new TLabel(form);
    l->SetName(name);
    l->SetParent(form);
    l->SetCaption(caption);
    // The 3 pixels centre the 17-high caption on the 24-high edit of the same row: for top 12 the
    // edit spans 12 to 36 and the label 15 to 32.
    l->SetBounds(16, top + 3, 70, 17);
    return l;
}

TAmountEdit *newAmount(TForm *form, const QString &name, int top, bool readOnly)
{
    auto *e = new TAmountEdit(form);
    e->SetName(name);
    e->SetParent(form);
    e->SetBounds(92, top, 130, 24);
    e->Font()->SetStyle(fsBold);
    e->SetReadOnly(readOnly);
    // A read-only amount is also left out of the tab order, so Tab moves only between the cash and
    // the buttons.
    e->SetTabStop(!readOnly);
    e->SetValue(0);
    return e;
}
}   // namespace

TfChangeCalculation::TfChangeCalculation(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fChangeCalculation"));
    SetCaption(QStringLiteral("Плащане в брой"));
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(Left(), Top(), 250, 180);
    lblTotal = newLabel(this, QStringLiteral("lblTotal"), QStringLiteral("Сума:"), 12);
    edTotal = newAmount(this, QStringLiteral("edTotal"), 12, true);
    lblCash = newLabel(this, QStringLiteral("lblCash"), QStringLiteral("В брой:"), 42);
    edCash = newAmount(this, QStringLiteral("edCash"), 42, false);
    lblChange = newLabel(this, QStringLiteral("lblChange"), QStringLiteral("Ресто:"), 72);
    edChange = newAmount(this, QStringLiteral("edChange"), 72, true);
    btnOk = new TButton(this);
    btnOk->SetName(QStringLiteral("btnOk"));
    btnOk->SetParent(this);
    btnOk->SetCaption(QStringLiteral("Ok"));
    btnOk->SetBounds(66, 110, 75, 25);
    btnOk->OnClick = TNotifyEvent(this, &TfChangeCalculation::btnOkClick);
    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(this);
    btnCancel->SetCaption(QStringLiteral("Cancel"));
    btnCancel->SetCancel(true);
    btnCancel->SetBounds(147, 110, 75, 25);
    btnCancel->OnClick = TNotifyEvent(this, &TfChangeCalculation::btnCancelClick);
    edCash->OnKeyDown = TKeyEvent(this, &TfChangeCalculation::edCashKeyDown);
    edCash->OnKeyPress = TKeyPressEvent(this, &TfChangeCalculation::edCashKeyPress);
    OnShow = TNotifyEvent(this, &TfChangeCalculation::FormShow);
}

void TfChangeCalculation::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    // SetFocus raises an exception on a control that cannot take the focus, hence the test. With
    // the whole text selected, the first key typed replaces the proposed amount.
    if (edCash->CanFocus()) {
        edCash->SetFocus();
        edCash->SelectAll();
    }
}

void TfChangeCalculation::edCashKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key != VK_RETURN) return;
    // A total of 37.50 and cash of 50 give 12.50. Too little cash gives a negative change here
    // without a message; the refusal comes from btnOkClick.
    edChange->SetValue(edCash->Value() - edTotal->Value());
    if (btnOk->CanFocus()) btnOk->SetFocus();
}

void TfChangeCalculation::edCashKeyPress(TObject *, QChar &Key)
{
    // Control characters such as Backspace (code 8) must pass, or the text could not be edited.
    if (Key.isNull() || Key.unicode() < 0x20 || Key.isDigit()) return;
    const QString text = edCash->Text();
    // A selection over the whole text is about to be replaced, so a separator or minus inside it
    // does not count as present: with "12.50" fully selected a new separator passes, with only the
    // caret in it the separator is refused.
    const bool replacing = edCash->SelLength() > 0 && edCash->SelLength() >= text.size();
    if (Key == FormatSettings.DecimalSeparator && (replacing || !text.contains(Key))) return;
    if (Key == QLatin1Char('-') && (replacing || !text.contains(Key))) return;
    // A null character swallows the key.
    Key = QChar();
}

void TfChangeCalculation::btnOkClick(TObject *)
{
    // Compared in cents, as the edits show them.
    const double total = RoundUp(edTotal->Value(), 2), cash = RoundUp(edCash->Value(), 2);
    // A total of 20 needs cash of 20 or more. A total of -20 needs -20 or less, so -25 passes and
    // -15 is refused.
    const bool covered = total > 0 ? cash >= total : cash <= total;
    if (covered) {
        SetModalResult(mrOk);
        return;
    }
    // No modal result is set on this path, so the dialog stays open for another amount.
    MessageDlgEx(MessageTextOr(QStringLiteral("err_CashLessThenTotal"),
                               QStringLiteral("Въведеното количество е по-малко от количеството по фактура!")),
                 mtError, MsgButtons({mbOK}), 0);
}

void TfChangeCalculation::btnCancelClick(TObject *)
{
    SetModalResult(mrCancel);
}

namespace {
// The root screen's cash dialog (TfBase::DoCashPrint): amount due and cash received both the cash total; the
// answer is not used.
void showChange(TComponent *Owner, double Amount)
{
    // The weak reference is tested before each free because the dialog may already be gone when
    // ShowModal returns or throws.
    TWeak<TfChangeCalculation> dialog(New<TfChangeCalculation>(Owner));
    try {
        dialog->edTotal->SetValue(Amount);
        dialog->edCash->SetValue(Amount);
        dialog->ShowModal();
    } catch (...) {
        if (dialog) FreeComponentNow(dialog.get());
        throw;
    }
    if (dialog) FreeComponentNow(dialog.get());
}

void Initialization()
{
    // Callers reach the dialog through this function pointer and need not know its class.
    CashDialogs().ShowChange = showChange;
}
const TUnitSection unit("uChangeCalculation", Initialization);
}   // namespace
