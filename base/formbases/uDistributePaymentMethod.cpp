/*
 * Splits the amount due on a document over several payment methods in a modal window. LoadItems
 * makes one line per method, each with a read-only name box and an amount box, and gives the whole
 * amount to the first. Each key released in an amount box stores the new value and lets CalcTotals
 * take any excess off the other lines; OK is accepted only when the lines add up to prTotalValue,
 * and GetItems then returns the lines that got money. The window is reached through the Distribute
 * hook set in Initialization, which creates it, shows it and frees it.
 */
#include "base/formbases/uDistributePaymentMethod.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/forms/CashDialogs.h"
#include "base/forms/Packages.h"

#include <cmath>

namespace {
// The amounts shown: two decimals, thousands grouped.
QString amountText(double v)
{
    return FloatToStrF(v, ffNumber, 15, 2);
}

// An amount typed: blanks (the thousands grouping) dropped; 0 when the rest is no number.
double amountOf(const QString &text)
{
    QString plain = text;
    // Ordinary and no-break spaces both go, then the separator of the current settings; with a
    // comma for thousands and a point for decimals, "1,234.50" is read as 1234.5.
    plain.remove(QLatin1Char(' '));
    plain.remove(QChar(0x00A0));
    plain.remove(FormatSettings.ThousandSeparator);
    double v = 0;
    return TryStrToFloat(plain, v) && std::isfinite(v) ? v : 0;
}

TLabel *newLabel(TWinControl *parent, const QString &name, const QString &caption, int left, int top, int width,
                 bool right = false)
{
    // The label belongs to the parent's owner, here the form, while the panel only holds it on
    // screen; its name must therefore be unique within the form.
    auto *l = new TLabel(parent->Owner());
    l->SetName(name);
    l->SetParent(parent);
    l->SetCaption(caption);
    l->SetBounds(left, top, width, 17);
    if (right) l->SetAlignment(taRightJustify);
    return l;
}

TBevel *newBevel(TWinControl *parent, const QString &name, int left, int top, int width)
{
    auto *b = new TBevel(parent->Owner());
    b->SetName(name);
    b->SetParent(parent);
    b->SetBounds(left, top, width, 2);
    return b;
}
}   // namespace

void TLine::SetValue(double v)
{
    // An amount set here is rounded to LocalData.PrecisionAmount, whatever was typed; the edit box
    // isn't touched until Redraw.
    FValue = RoundUp(v, LocalData.PrecisionAmount);
}

QString TLine::Id() const
{
    // The identifier isn't stored apart: it is read back from the read-only box, so that box must
    // keep the text it was loaded with.
    return FedId ? FedId->Text() : QString();
}

QString TLine::Text() const
{
    return FedValue ? FedValue->Text() : QString();
}

void TLine::Redraw()
{
    // Replaces what the user typed with the stored amount in its display format, so it mustn't run
    // in the middle of typing without need.
    if (FedValue) FedValue->SetText(amountText(FValue));
}

// ---------------------------------------------------------------------------------------------------------------

TfDistributePaymentMethod::TfDistributePaymentMethod(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fDistributePaymentMethod"));
    SetCaption(QStringLiteral("Плащане"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);
    SetWidth(248);
    SetHeight(170);
    pMainPanel = new TPanel(this);
    pMainPanel->SetName(QStringLiteral("pMainPanel"));
    pMainPanel->SetParent(this);
    pMainPanel->SetAlign(alClient);
    pMainPanel->SetCaption(QString());
    lblPaymentMethods = newLabel(pMainPanel, QStringLiteral("lblPaymentMethods"), QStringLiteral("Метод"), 5, 6, 121);
    lblValues = newLabel(pMainPanel, QStringLiteral("lblValues"), QStringLiteral("Сума"), 141, 6, 87, true);
    fbGlobulHeader = newBevel(pMainPanel, QStringLiteral("fbGlobulHeader"), 5, 25, 223);
    // The totals and the buttons sit under the lines (placeTotals).
    bv1 = newBevel(pMainPanel, QStringLiteral("bv1"), 5, 33, 223);
    lblTotal = newLabel(pMainPanel, QStringLiteral("lblTotal"), QStringLiteral("Общо:"), 5, 38, 100);
    lblTotalValue = newLabel(pMainPanel, QStringLiteral("lblTotalValue"), QStringLiteral("0.00"), 141, 38, 87, true);
    lblRequired = newLabel(pMainPanel, QStringLiteral("lblRequired"), QStringLiteral("Дължимо:"), 5, 56, 100);
    lblReqVal = newLabel(pMainPanel, QStringLiteral("lblReqVal"), QStringLiteral("0.00"), 141, 56, 87, true);
    lblDiff = newLabel(pMainPanel, QStringLiteral("lblDiff"), QStringLiteral("Разлика:"), 5, 74, 100);
    lblDiffValue = newLabel(pMainPanel, QStringLiteral("lblDiffValue"), QStringLiteral("0.00"), 141, 74, 87, true);
    bv2 = newBevel(pMainPanel, QStringLiteral("bv2"), 5, 94, 223);
    btnOk = new TButton(this);
    btnOk->SetName(QStringLiteral("btnOk"));
    btnOk->SetParent(pMainPanel);
    btnOk->SetCaption(QStringLiteral("&Ok"));
    btnOk->SetBounds(72, 100, 75, 25);
    btnOk->OnClick = TNotifyEvent(this, &TfDistributePaymentMethod::btnOkClick);
    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(pMainPanel);
    btnCancel->SetCaption(QStringLiteral("Отказ"));
    // Cancel ends the dialog through its modal result alone; OK has a handler instead because the
    // sum must be checked first.
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(153, 100, 75, 25);
    placeTotals();
    OnKeyDown = TKeyEvent(this, &TfDistributePaymentMethod::FormKeyDown);
    OnShow = TNotifyEvent(this, &TfDistributePaymentMethod::FormShow);
}

TfDistributePaymentMethod::~TfDistributePaymentMethod()
{
    // The array owns the lines; their edit boxes are components owned by the form.
    qDeleteAll(pblLineArray);
    pblLineArray.clear();
}

void TfDistributePaymentMethod::placeTotals()
{
    // Everything below the lines hangs on iTop: at 30, with no lines, the bevel is at 33 and the
    // buttons at 100; each line adds 23.
    const int top = iTop + 3;
    bv1->SetTop(top);
    lblTotal->SetTop(top + 5);
    lblTotalValue->SetTop(top + 5);
    lblRequired->SetTop(top + 23);
    lblReqVal->SetTop(top + 23);
    lblDiff->SetTop(top + 41);
    lblDiffValue->SetTop(top + 41);
    bv2->SetTop(top + 61);
    btnOk->SetTop(top + 67);
    btnCancel->SetTop(top + 67);
}

// Makes one box of a line at the current iTop. The name box must be made first and the amount box
// second, because only the amount box moves iTop to the next line; the other way round, the name
// would land one line too low.
TEdit *TfDistributePaymentMethod::NewEditBox(const QString &Text, bool IsValue)
{
    auto *e = new TEdit(this);
    // The new box is already counted, and boxes are only added, so the number differs for each.
    e->SetName(QStringLiteral("comp_%1").arg(ComponentCount()));
    e->SetParent(pMainPanel);
    e->SetTop(iTop);
    e->Font()->SetStyle(fsBold);
    e->SetHeight(18);
    e->SetText(Text);
    if (!IsValue) {
        e->SetLeft(5);
        e->SetWidth(121);
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clMenuBar);
        return e;
    }
    e->SetLeft(141);
    e->SetWidth(87);
    iTop += 23;
    // The form grows by the height of the line, 23, and the totals move down with it.
    SetHeight(Height() + 23);
    placeTotals();
    e->OnKeyPress = TKeyPressEvent(this, &TfDistributePaymentMethod::EditKeyPress);
    e->OnKeyUp = TKeyEvent(this, &TfDistributePaymentMethod::EditOnKeyUp);
    e->OnExit = TNotifyEvent(this, &TfDistributePaymentMethod::EditOnExit);
    e->OnEnter = TNotifyEvent(this, &TfDistributePaymentMethod::EditOnEnter);
    e->OnKeyDown = TKeyEvent(this, &TfDistributePaymentMethod::EditKeyDown);
    // lineOf uses this tag as an index into pblLineArray, so the counter must advance exactly once
    // for each line that LoadItems appends.
    e->SetTag(iCont);
    ++iCont;
    return e;
}

// Call it once per window: the line array, the tag counter and the form's height go on from where
// they are, while iTop starts again at 30. Each row holds the name, an amount, and the two numbers
// kept as DirectPay and PayTypeFisCheck.
void TfDistributePaymentMethod::LoadItems(const Variant &vIteminfo, double TotalVat_LCY)
{
    try {
        prTotalValue = TotalVat_LCY;
        lblReqVal->SetCaption(amountText(TotalVat_LCY));
        iTop = 30;
        pblItemInfo = vIteminfo;
        if (!VarIsArray(vIteminfo)) return;
        for (int i = vIteminfo.LowBound(); i <= vIteminfo.HighBound(); ++i) {
            const Variant &row = vIteminfo[i];
            // Reads a cell by its distance from the row's lower bound; a short row or one that is
            // no array gives an empty value, which becomes 0 in the two numeric columns.
            auto at = [&row](int k) {
                return VarIsArray(row) && k < row.Count() ? row[row.LowBound() + k] : Variant();
            };
            auto *line = new TLine;
            line->SetIdEdit(NewEditBox(VarToStr(at(0)), false));
            line->SetValueEdit(NewEditBox(VarToStr(at(1)), true));
            line->SetDirectPay(VarIsNullOrEmpty(at(2)) ? 0 : at(2).ToInt());
            line->SetPayTypeFisCheck(VarIsNullOrEmpty(at(3)) ? 0 : at(3).ToInt());
            pblLineArray.append(line);
            if (pblLineArray.size() == 1) {
                // The first method starts with the whole amount due, in place of the amount in its
                // row, so that OK works at once when one method pays for everything.
                line->SetValue(prTotalValue);
                line->Redraw();
                ActiveCntr = line->ValueEdit();
            }
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfDistributePaymentMethod.LoadItems"));
    }
    // The sum and the difference of the lines as loaded, before the first amount is typed.
    showTotals();
}

Variant TfDistributePaymentMethod::GetItems() const
{
    TVariantArray rows;
    try {
        // Lines at zero are left out, and the columns come back in the order LoadItems read them.
        // After a failure the rows gathered so far are returned.
        for (const TLine *line : pblLineArray)
            if (line->Value() > 0)
                rows.append(VarArrayOf({Variant(line->Id()), Variant(RoundUp(line->Value(), 2)),
                                        Variant(line->DirectPay()), Variant(line->PayTypeFisCheck())}));
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfDistributePaymentMethod.GetItems"));
    }
    return VarArrayOf(rows);
}

double TfDistributePaymentMethod::sum() const
{
    double s = 0;
    for (const TLine *line : pblLineArray) s += line->Value();
    return s;
}

void TfDistributePaymentMethod::showTotals()
{
    const double s = sum();
    lblTotalValue->SetCaption(amountText(s));
    // Negative while too little is distributed: 80 of 100 shows -20.
    lblDiffValue->SetCaption(amountText(s - prTotalValue));
}

TLine *TfDistributePaymentMethod::lineOf(TObject *Sender) const
{
    auto *edit = dynamic_cast<TControl *>(Sender);
    if (!edit) return nullptr;
    const int k = int(edit->Tag());
    // The tag alone isn't enough, since another control may carry the same number; the line counts
    // only if its amount box is the sender itself.
    return k >= 0 && k < pblLineArray.size() && pblLineArray[k]->ValueEdit() == edit ? pblLineArray[k] : nullptr;
}

// Brings the other lines into balance after one was edited, and refreshes the totals. It reads the
// edited line's stored value, so SetValue must have run before.
void TfDistributePaymentMethod::CalcTotals(TObject *Sender, bool)
{
    TLine *edited = lineOf(Sender);
    if (!edited) return;
    const double T = prTotalValue;
    // One line that covers the whole amount takes exactly that and empties the rest: with 100 due,
    // a typed 120 becomes 100 at once.
    if (edited->Value() >= T) {
        for (TLine *line : pblLineArray) {
            line->SetValue(line == edited ? T : 0);
            line->Redraw();
        }
    } else {
        // The excess over the amount due comes off the other lines in their order; the edited line keeps what
        // was typed. Sums of two-decimal amounts carry binary noise: an excess below a millionth is none.
        double e = sum() - T;
        // With 100 due and lines of 70, 30 and 0, typing 80 in the third leaves an excess of 80:
        // the first line drops to 0, which leaves 10, and the second goes from 30 to 20, so 0 + 20
        // + 80 is 100 again.
        for (TLine *line : pblLineArray) {
            // A shortage gives a negative excess and stops here too: nothing is added to the other
            // lines, and the missing part shows as the difference.
            if (e <= 0.000001) break;
            if (line == edited || line->Value() == 0) continue;
            if (line->Value() >= e) {
                line->SetValue(RoundUp(line->Value() - e, LocalData.PrecisionAmount));
                e = 0;
            } else {
                e -= line->Value();
                line->SetValue(0);
            }
            line->Redraw();
        }
    }
    showTotals();
}

void TfDistributePaymentMethod::btnOkClick(TObject *)
{
    const double s = sum();
    // Amounts are binary fractions, so a sum such as 0.1 + 0.2 doesn't exactly equal 0.3; the
    // small tolerance keeps OK from refusing it.
    if (std::fabs(s - prTotalValue) <= 0.00001) {
        SetModalResult(mrOk);
        return;
    }
    QString text = MessageTextOr(QStringLiteral("err_PaymentDistrib"),
                                 QStringLiteral("Разпределената сума трябва да е равна на сумата по документа. "
                                                "(разлика: %sлв)"));
    // Rounding to six places keeps binary noise out of the message.
    const QString diff = FloatToStrF(RoundUp(s - prTotalValue, 6), ffGeneral, 15, 0);
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    // The mark is replaced by hand, so a message text without it is shown unchanged. No modal
    // result is set on this path, and the window stays open for correction.
    text = at >= 0 ? text.left(at) + diff + text.mid(at + 2) : text;
    MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
}

void TfDistributePaymentMethod::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    // KeyPreview is on, so Escape arrives here whichever box has the focus.
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

void TfDistributePaymentMethod::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    // ActiveCntr is the amount box of the first line; it is only set when LoadItems made one.
    if (ActiveCntr && ActiveCntr->CanFocus()) ActiveCntr->SetFocus();
}

// Lets through digits, backspace and one decimal separator; other characters, the minus sign among
// them, are dropped. Enter moves to the next control instead of entering anything.
void TfDistributePaymentMethod::EditKeyPress(TObject *Sender, QChar &Key)
{
    if (Key.unicode() == VK_RETURN) {
        Key = QChar();
        if (auto *edit = dynamic_cast<TWinControl *>(Sender)) SelectNext(edit, true, true);
        return;
    }
    const QChar sep = FormatSettings.DecimalSeparator;
    if (Key.unicode() == VK_BACK || Key.isDigit()) return;
    if (Key == sep) {
        auto *edit = dynamic_cast<TCustomEdit *>(Sender);
        if (edit && edit->Text().contains(sep)) Key = QChar();
        return;
    }
    Key = QChar();
}

// Runs on key up because the box then already holds the new text. The edited box is rewritten only
// when its line takes the whole amount; otherwise the user's text stays until EditOnExit formats
// it.
void TfDistributePaymentMethod::EditOnKeyUp(TObject *Sender, Word &, TShiftState)
{
    TLine *line = lineOf(Sender);
    if (!line) return;
    line->SetValue(amountOf(line->Text()));
    CalcTotals(Sender, false);
}

void TfDistributePaymentMethod::EditOnExit(TObject *Sender)
{
    if (TLine *line = lineOf(Sender)) line->Redraw();
}

void TfDistributePaymentMethod::EditOnEnter(TObject *) {}

void TfDistributePaymentMethod::EditKeyDown(TObject *, Word &, TShiftState) {}

namespace {
// The root screen's payment split (TfBase::DistributeDocumentPaymant): the window owned by the screen, filled,
// shown modally and freed; its rows on OK.
bool distribute(TComponent *Owner, const Variant &Rows, double Total, Variant &Payments)
{
    // The window could be destroyed while it is shown, for example with its owner, so it is held
    // weakly and checked after ShowModal.
    TWeak<TfDistributePaymentMethod> dialog(New<TfDistributePaymentMethod>(Owner));
    bool confirmed = false;
    try {
        dialog->LoadItems(Rows, Total);
        confirmed = dialog->ShowModal() == mrOk && dialog;
        // The rows must be fetched before the window is freed, because the lines go with it.
        // Without OK, Payments keeps what the caller had in it.
        if (confirmed) Payments = dialog->GetItems();
    } catch (...) {
        // The window is freed on the failure path too, and the exception then goes on to the
        // caller.
        if (dialog) FreeComponentNow(dialog.get());
        throw;
    }
    if (dialog) FreeComponentNow(dialog.get());
    return confirmed;
}

void Initialization()
{
    // distribute is local to this unit, so this hook is how other code gets to it.
    CashDialogs().Distribute = distribute;
}
const TUnitSection unit("uDistributePaymentMethod", Initialization);
}   // namespace
