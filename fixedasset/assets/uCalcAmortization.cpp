/*
 * Builds the small modal dialog that asks for a depreciation posting day, entirely in code. The
 * constructor creates the panels, buttons and one page with three read-only rows and a date
 * picker, then binds the form's events. Whoever creates the dialog fills the public edits, calls
 * ShowModal and reads edPostDate if the answer is mrOk. The dialog itself calculates and checks
 * nothing.
 */
#include "fixedasset/assets/uCalcAmortization.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// Owner decides who frees the control, Parent decides where it is drawn; the two differ for
// everything placed inside a panel or the page.
template <class T> T *make(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *c = new T(Owner);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    return c;
}

// Label and edit share one line: the label covers x 12 to 202 and the edit starts at 206. The
// label sits 4 pixels lower so that its text lines up with the text in the box. Callers step top
// by 30.
TEdit *row(TComponent *Owner, TWinControl *Parent, const char *label, const char *name, const QString &caption, int top)
{
    auto *l = make<TLabel>(Owner, Parent, label);
    l->SetCaption(caption);
    l->SetBounds(12, top + 4, 190, 18);
    auto *e = make<TEdit>(Owner, Parent, name);
    e->SetBounds(206, top, 170, 23);
    e->SetReadOnly(true);
    l->SetFocusControl(e);
    return e;
}
}   // namespace

TfCalcAmortization::TfCalcAmortization(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fCalcAmortization"));
    SetCaption(QStringLiteral("Начисляване амортизация"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetKeyPreview(false);
    SetWidth(410);
    SetHeight(240);

    auto *main = make<TAdvPanel>(this, this, "pMain");
    main->SetAlign(alClient);
    main->SetCaptionVisible(false);
    auto *buttons = make<TPanel>(this, main, "pButtons");
    buttons->SetAlign(alBottom);
    buttons->SetHeight(36);
    buttons->SetCaption(QString());
    btnHelp = make<TAdvGlowButton>(this, buttons, "btnHelp");
    btnHelp->SetCaption(QStringLiteral("Помощ"));
    btnHelp->SetAlign(alRight);
    btnHelp->SetWidth(90);
    btnCancel = make<TAdvGlowButton>(this, buttons, "btnCancel");
    btnCancel->SetCaption(QStringLiteral("Отказ"));
    btnCancel->SetAlign(alRight);
    btnCancel->SetWidth(90);
    // Cancel lets Esc press this button; its modal result then ends ShowModal with mrCancel.
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnOk = make<TAdvGlowButton>(this, buttons, "btnOk");
    btnOk->SetCaption(QStringLiteral("&Ok"));
    btnOk->SetAlign(alRight);
    btnOk->SetWidth(90);
    btnOk->SetModalResult(mrOk);

    pcMain = make<TAdvOfficePager>(this, main, "pcMain");
    pcMain->SetAlign(alClient);
    // Made without the helper because a tab sheet joins its pager through SetPageControl, not
    // SetParent.
    tsData = new TTabSheet(this);
    tsData->SetName(QStringLiteral("tsData"));
    tsData->SetCaption(QStringLiteral("Данни за ДА"));
    tsData->SetPageControl(pcMain);
    pcMain->SetActivePage(tsData);

    edFixedAsset = row(this, tsData, "lFixedAsset", "edFixedAsset", QStringLiteral("Дълготраен актив код"), 10);
    edFixedAsset->SetEnabled(false);
    edBook = row(this, tsData, "lBook", "edBook", QStringLiteral("Книга амортизации"), 40);
    edLastDateAmortiz =
        row(this, tsData, "lLastDateAmortiz", "edLastDateAmortiz", QStringLiteral("Дата последна амортизация"), 70);
    auto *l = make<TLabel>(this, tsData, "lPostDate");
    l->SetCaption(QStringLiteral("Дата на осчетоводяване"));
    // Same geometry as a row with top 100: the label is at 100 + 4.
    l->SetBounds(12, 104, 190, 18);
    edPostDate = make<TDateTimePicker>(this, tsData, "edPostDate");
    edPostDate->SetBounds(206, 100, 130, 23);
    edPostDate->SetDate(Date());
    l->SetFocusControl(edPostDate);
    SetActiveControl(edPostDate);

    OnShow = TNotifyEvent(this, &TfCalcAmortization::FormShow);
    OnKeyDown = TKeyEvent(this, &TfCalcAmortization::FormKeyDown);
}

void TfCalcAmortization::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    // Every showing starts on the posting date, the one value the user has to enter.
    SetActiveControl(edPostDate);
}

void TfCalcAmortization::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    // Setting a modal result closes the dialog just as the Ok button does.
    if (Key == VK_RETURN) SetModalResult(mrOk);
}

static void Initialization()
{
    RegisterFormClass<TfCalcAmortization>(
        QStringLiteral("the depreciation dialog the fixed-asset card (2411) creates by class"));
}
// Nothing calls Initialization by name; this static object hands it to the unit start-up.
static const TUnitSection unit("uCalcAmortization", Initialization);
