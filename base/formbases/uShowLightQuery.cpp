/*
 * Builds a borderless pop-up entirely in its constructor and runs it as a modal question. Execute
 * places the window and waits in ShowModal; the clicks and Escape only set the modal result, which
 * ends the wait. Nothing is fetched here: the caller has to act on mrOk. The two panels play flat
 * buttons, with press and release changing just the colour and OnClick carrying the answer.
 */
#include "base/formbases/uShowLightQuery.h"

#include "base/connection/MultiLangCaptions.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Shape.h"
#include "platform/ui/StdCtrls.h"

namespace {
constexpr TColor kPopupColor = TColor(14978424);
// Fits the two buttons: 8 + 150 = 158 for the first, 172 + 150 = 322 for the second, which leaves
// the same margin of 8 on the right.
constexpr int kClientWidth = 330;
constexpr int kClientHeight = 74;

TPanel *flatButton(TfShowLightQuery *owner, const QString &name, const QString &caption, int left)
{
    // The form owns the panel and frees it, so nothing here deletes it.
    auto *panel = new TPanel(owner);
    panel->SetName(name);
    panel->SetParent(owner);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clMenu);
    panel->SetCaption(caption);
    panel->SetCursor(crHandPoint);
    panel->SetBounds(left, 48, 150, 20);
    panel->OnMouseDown = TMouseEvent(owner, &TfShowLightQuery::PanelMouseDown);
    panel->OnMouseUp = TMouseEvent(owner, &TfShowLightQuery::PanelMouseUp);
    return panel;
}
}   // namespace

TfShowLightQuery::TfShowLightQuery(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fShowLightQuery"));
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetAlphaBlend(true);
    SetAlphaBlendValue(200);
    SetColor(kPopupColor);
    SetBounds(0, 0, kClientWidth, kClientHeight);
    // Lets the form see Escape before the focused control does.
    SetKeyPreview(true);

    // Made before the label and the panels, so that they are drawn over it although it fills the
    // window.
    Shape1 = new TShape(this);
    Shape1->SetName(QStringLiteral("Shape1"));
    Shape1->SetParent(this);
    Shape1->SetAlign(alClient);
    Shape1->SetBrushColor(kPopupColor);
    Shape1->SetPenColor(clWhite);
    Shape1->SetPenWidth(2);

    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(this);
    Label1->SetBounds(8, 6, 314, 38);
    Label1->SetWordWrap(true);
    Label1->Font()->SetStyle(fsBold);
    Label1->Font()->SetColor(clWhite);
    Label1->SetCaption(
        QStringLiteral("За да бъдат коректи изчислимите полета е необходимо да бъдат изтеглени всички записи!"));

    pFetchAll = flatButton(this, QStringLiteral("TfShowLightQuery"), QStringLiteral("Изтегли всички"), 8);
    pFetchAll->SetHint(QStringLiteral("Извлича всички записи"));
    pFetchAll->SetShowHint(true);
    pFetchAll->OnClick = TNotifyEvent(this, &TfShowLightQuery::TfShowLightQueryClick);
    Panel2 = flatButton(this, QStringLiteral("Panel2"), QStringLiteral("Затвори"), 172);
    Panel2->OnClick = TNotifyEvent(this, &TfShowLightQuery::Panel2Click);

    OnShow = TNotifyEvent(this, &TfShowLightQuery::FormShow);
    OnKeyDown = TKeyEvent(this, &TfShowLightQuery::FormKeyDown);
}

TfShowLightQuery::~TfShowLightQuery() = default;

int TfShowLightQuery::Execute(TControl *CallingBtn)
{
    // A null button gives 0 as well, which differs from both mrOk and mrCancel.
    if (!CallingBtn || !CallingBtn->Visible()) return 0;
    const TPoint p = CallingBtn->ClientToScreen(TPoint{0, 0});
    SetLeft(p.X + CallingBtn->Width());
    // For a button at 100, 200 on the screen, 80 wide and 24 high, the pop-up of height 74 gets
    // left 180 and top 150, so both end at 224.
    SetTop(p.Y + CallingBtn->Height() - Height());
    const TModalResult result = ShowModal();
    // Once hidden, the button makes the next Execute return 0 at the check above, so the question
    // is not asked again until someone shows it.
    if (result == mrOk) CallingBtn->Hide();
    return result;
}

void TfShowLightQuery::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfShowLightQuery::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

void TfShowLightQuery::TfShowLightQueryClick(TObject *)
{
    SetModalResult(mrOk);
}

void TfShowLightQuery::Panel2Click(TObject *)
{
    SetModalResult(mrCancel);
}

void TfShowLightQuery::PanelMouseDown(TObject *Sender, TMouseButton, TShiftState, int, int)
{
    if (auto *panel = dynamic_cast<TPanel *>(Sender)) panel->SetColor(clBtnFace);
}

void TfShowLightQuery::PanelMouseUp(TObject *Sender, TMouseButton, TShiftState, int, int)
{
    if (auto *panel = dynamic_cast<TPanel *>(Sender)) panel->SetColor(clMenu);
}
