/*
 * Lays out buttons in one row and keeps the bar's list of them in step with their parents.
 * Membership follows SetParent: the button tells its old bar and then its new one, and these
 * update the list. Insertion, removal and changes of style, visibility or size lead to Realign,
 * which places the visible buttons in list order and sets the bar's height. Menus, image lists and
 * buttons are held as plain pointers, so free notifications clear them when their objects go.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <algorithm>

namespace {
constexpr int kSeparatorWidth = 8;
constexpr int kCaptionHeight = 16;
constexpr int kMargin = 2;
// The width a button's caption needs under its picture: the text measured in the button's font by the UI service
// (a renderer's own metrics; the plain service estimates), and the button's frame and margins.
int captionWidth(TToolButton *b)
{
    QString text = b->Caption().trimmed();
    // Every ampersand goes, so accelerator marks add no width; a doubled one leaves nothing
    // either.
    text.remove(QLatin1Char('&'));
    return UIService()->TextWidth(text, *b->Font()) + 12;
}
}   // namespace

// ---- button -------------------------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent *AOwner) : TGraphicControl(AOwner) {}

// The bar hears of a freed button through its free notification.
TToolButton::~TToolButton() = default;

void TToolButton::SetStyle(TToolButtonStyle s)
{
    if (m_style == s) return;
    m_style = s;
    Changed(pcState);
    if (TToolBar *bar = ToolBar()) bar->Realign();
}

// Any negative own index defers to the action; without a TCustomAction the result is -1.
int TToolButton::ImageIndex() const
{
    if (m_imageIndex >= 0) return m_imageIndex;
    if (auto *a = dynamic_cast<TCustomAction *>(Action())) return a->ImageIndex();
    return -1;
}

void TToolButton::SetImageIndex(int i)
{
    m_imageIndex = i;
    Changed(pcImage);
}

void TToolButton::SetDropdownMenu(TPopupMenu *menu)
{
    if (m_menu == menu) return;
    if (m_menu) m_menu->RemoveFreeNotification(this);
    m_menu = menu;
    if (m_menu) m_menu->FreeNotification(this);
    Changed(pcPopupMenu);
}

TToolBar *TToolButton::ToolBar() const
{
    return dynamic_cast<TToolBar *>(Parent());
}

void TToolButton::ActionChanged()
{
    // Taken before the base call, which may replace the caption; the row is laid out again only if
    // the text differs and captions are shown, as only then does it affect the width.
    const QString before = Caption();
    TGraphicControl::ActionChanged();
    Changed(pcImage);
    if (before != Caption())
        if (TToolBar *bar = ToolBar(); bar && bar->ShowCaptions()) bar->Realign();
}

void TToolButton::SetParent(TWinControl *parent)
{
    // ToolBar() is derived from Parent(), so the old bar must be fetched before the base call
    // changes the parent. The new bar is told afterwards, when the button is already its child.
    TToolBar *old = ToolBar();
    if (parent == Parent()) return;
    if (old) old->ButtonRemoved(this);
    TGraphicControl::SetParent(parent);
    if (TToolBar *bar = ToolBar()) bar->ButtonInserted(this);
}

void TToolButton::Notification(TComponent *component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == m_menu) {
        m_menu = nullptr;
        Changed(pcPopupMenu);
    }
}

void TToolButton::VisibleChanged()
{
    if (TToolBar *bar = ToolBar()) bar->Realign();
}

// ---- bar ----------------------------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent *AOwner) : TWinControl(AOwner)
{
    SetHeight(m_buttonHeight + 2 * kMargin);
}

TToolBar::~TToolBar()
{
    // Buttons can outlive this body, so they are detached here and do not notify a bar that is
    // already partly destroyed.
    for (TToolButton *b : m_buttons) b->RemoveFreeNotification(this);
    m_buttons.clear();
}

void TToolBar::SetImages(TImageList *list)
{
    if (m_images) m_images->RemoveFreeNotification(this);
    m_images = list;
    if (m_images) m_images->FreeNotification(this);
    for (TToolButton *b : m_buttons) b->NotifyChanged(pcImage);
    Changed(pcImage);
}

void TToolBar::SetDisabledImages(TImageList *list)
{
    if (m_disabledImages) m_disabledImages->RemoveFreeNotification(this);
    m_disabledImages = list;
    if (m_disabledImages) m_disabledImages->FreeNotification(this);
    for (TToolButton *b : m_buttons) b->NotifyChanged(pcImage);
}

void TToolBar::SetShowCaptions(bool on)
{
    if (m_showCaptions == on) return;
    m_showCaptions = on;
    for (TToolButton *b : m_buttons) b->NotifyChanged(pcLayout);
    Realign();
}

void TToolBar::SetShowShortCutHints(bool on)
{
    if (m_showShortCuts == on) return;
    m_showShortCuts = on;
    for (TToolButton *b : m_buttons) b->NotifyChanged(pcHint);
}

QString TToolBar::ButtonTip(const TToolButton *b) const
{
    if (!b) return QString();
    QString tip = (b->Hint().isEmpty() ? b->Caption() : b->Hint()).trimmed();
    tip.remove(QLatin1Char('&'));
    auto *a = dynamic_cast<TCustomAction *>(b->Action());
    if (m_showShortCuts && a && a->ShortCut())
        tip += QStringLiteral(" (") + ShortCutToText(a->ShortCut()) + QLatin1Char(')');
    return tip;
}

void TToolBar::SetButtonSize(int width, int height)
{
    m_buttonWidth = std::max(1, width);
    m_buttonHeight = std::max(1, height);
    Realign();
}

TToolButton *TToolBar::AddButton(TBasicAction *action, TToolButtonStyle style, TPopupMenu *menu)
{
    auto *b = new TToolButton(this);
    b->SetStyle(style);
    if (action) b->SetAction(action);
    if (menu) b->SetDropdownMenu(menu);
    // Parented last: until then ToolBar() finds no bar, so the setters above cause no layout, and
    // the finished button is placed once through ButtonInserted.
    b->SetParent(this);
    return b;
}

TToolButton *TToolBar::AddSeparator()
{
    return AddButton(nullptr, tbsSeparator);
}

void TToolBar::ButtonInserted(TToolButton *b)
{
    if (m_buttons.contains(b)) return;
    m_buttons.append(b);
    b->FreeNotification(this);
    Realign();
}

void TToolBar::ButtonRemoved(TToolButton *b)
{
    // A button not in the list leaves its notification and the layout untouched.
    if (m_buttons.removeAll(b) == 0) return;
    b->RemoveFreeNotification(this);
    Realign();
}

void TToolBar::Notification(TComponent *component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Both fields are tested, since one list may serve as both.
    if (component == m_images) m_images = nullptr;
    if (component == m_disabledImages) m_disabledImages = nullptr;
    // The component may be half destroyed (an image list, past its own destructor): compared as a component, never
    // cast to a button.
    if (m_buttons.removeIf(
            [component](const TToolButton *b) { return static_cast<const TComponent *>(b) == component; }) > 0)
        Realign();
}

int TToolBar::RowWidth() const
{
    // Reads the bounds set by the last Realign. Two plain 23-pixel buttons end at 2 + 23 + 23 =
    // 48, giving 50; an empty bar gives 4.
    int x = kMargin;
    for (TToolButton *b : m_buttons)
        if (b->Visible()) x = std::max(x, b->Left() + b->Width());
    return x + kMargin;
}

void TToolBar::Realign()
{
    // Calls that arrive during a pass are dropped, so setting bounds cannot recurse into another
    // layout.
    if (m_realigning || (ComponentState() & csDestroying)) return;
    m_realigning = true;
    const int height = m_buttonHeight + (m_showCaptions ? kCaptionHeight : 0);
    int x = kMargin;
    for (TToolButton *b : m_buttons) {
        // A hidden button takes no space and keeps its old bounds.
        if (!b->Visible()) continue;
        int w = kSeparatorWidth;
        if (b->Style() != tbsSeparator) {
            // With the default width and no captions, a plain button, a drop-down and a separator
            // start at 2, 25 and 60, and the row ends at 68.
            w = m_buttonWidth + (b->Style() == tbsDropDown ? 12 : 0);
            if (m_showCaptions) w = std::max(w, captionWidth(b));
        }
        b->SetBounds(x, kMargin, w, height);
        x += w;
    }
    SetHeight(height + 2 * kMargin);
    // Cleared before Changed, so a Realign made in response is not ignored.
    m_realigning = false;
    Changed(pcLayout);
}
