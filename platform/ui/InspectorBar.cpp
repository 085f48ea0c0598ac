/*
 * Keeps a tree in which the bar owns its panels and each panel owns its items; removing or
 * clearing them deletes them, so pointers from AddPanel and AddItem last only until then. A setter
 * stores its value and passes the change up from item to panel to bar, where it ends as a pcItems
 * change for the peer. That notice does not say what changed, and setters do not compare with the
 * old value, so storing an equal one notifies again.
 */
#include "platform/ui/InspectorBar.h"

#include "platform/ui/UIService.h"

void TInspectorItem::changed()
{
    if (m_panel) m_panel->changed();
}
void TInspectorItem::SetCaption(const QString &c)
{
    m_caption = c;
    changed();
}
void TInspectorItem::SetPropertyType(TPropertyType t)
{
    m_type = t;
    changed();
}
void TInspectorItem::SetIntValue(int v)
{
    m_int = v;
    // The text follows the number, so 7 also reads as "7" through TextValue. SetTextValue does not
    // parse its text back into m_int.
    m_text = QString::number(v);
    changed();
}
void TInspectorItem::SetTextValue(const QString &v)
{
    m_text = v;
    changed();
}
void TInspectorItem::SetBoolValue(bool v)
{
    m_bool = v;
    changed();
}
void TInspectorItem::SetVisible(bool v)
{
    m_visible = v;
    changed();
}
void TInspectorItem::SetReadOnly(bool v)
{
    m_readOnly = v;
    changed();
}
void TInspectorItem::SetHint(const QString &v)
{
    m_hint = v;
    changed();
}
int TInspectorItem::Index() const
{
    return m_panel ? int(m_panel->m_items.indexOf(const_cast<TInspectorItem *>(this))) : -1;
}

TInspectorPanel::TInspectorPanel(TInspectorBar *bar) : m_bar(bar), m_font(bar), m_captionFont(bar) {}
TInspectorPanel::~TInspectorPanel()
{
    qDeleteAll(m_items);
}

void TInspectorPanel::changed()
{
    if (m_bar) m_bar->NotifyChanged(pcItems);
}
void TInspectorPanel::SetCaption(const QString &c)
{
    m_caption = c;
    changed();
}
int TInspectorPanel::Index() const
{
    return m_bar ? m_bar->IndexOf(this) : -1;
}

TInspectorItem *TInspectorPanel::AddItem(const QString &caption, TPropertyType type)
{
    auto *i = new TInspectorItem;
    // Filled through the fields, not the setters, so a new item sends a single notice once it is
    // complete and in the list.
    i->m_panel = this;
    i->m_caption = caption;
    i->m_type = type;
    m_items.append(i);
    changed();
    return i;
}

void TInspectorPanel::DeleteItem(int index)
{
    if (index < 0 || index >= m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    delete m_items.takeAt(index);
    changed();
}

void TInspectorPanel::ClearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
    changed();
}

void TInspectorPanel::SetItemHeight(int h)
{
    m_itemHeight = h;
    changed();
}
void TInspectorPanel::SetCaptionWidth(int w)
{
    m_captionWidth = w;
    changed();
}

void TInspectorPanel::SetOpen(bool v)
{
    m_open = v;
    // In single-panel mode opening one panel closes the others. Their m_open is written directly
    // because SetOpen would notify once per panel; the changed() below covers them all. Closing a
    // panel opens no other, so all may be closed.
    if (v && m_bar && m_bar->Mode() == imSinglePanelActive)
        for (int i = 0; i < m_bar->PanelCount(); ++i)
            if (m_bar->Panels(i) != this) m_bar->Panels(i)->m_open = false;
    changed();
}

TInspectorBar::TInspectorBar(TComponent *AOwner) : TCustomControl(AOwner), m_panelCaptionFont(this), m_itemFont(this) {}

TInspectorBar::~TInspectorBar()
{
    qDeleteAll(m_panels);
}

TInspectorPanel *TInspectorBar::AddPanel(const QString &caption)
{
    auto *p = new TInspectorPanel(this);
    p->m_caption = caption;
    m_panels.append(p);
    Changed(pcItems);
    return p;
}

void TInspectorBar::DeletePanel(int index)
{
    if (index < 0 || index >= m_panels.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    delete m_panels.takeAt(index);
    Changed(pcItems);
}

void TInspectorBar::ClearPanels()
{
    qDeleteAll(m_panels);
    m_panels.clear();
    Changed(pcItems);
}

void TInspectorBar::ItemClick(TInspectorItem *Item)
{
    if (Item && Item->Panel() && Item->Panel()->Bar() == this && OnItemClick) OnItemClick(this, Item->Panel(), Item);
}

int TInspectorBar::FitCaptions(const QString &Value)
{
    int widest = 0;
    for (TInspectorPanel *p : std::as_const(m_panels)) {
        // Starts from the present width, so a column can only grow, and hidden items do not count.
        // A column of 100 whose widest shown caption measures 130 becomes 132.
        int captions = p->CaptionWidth();
        for (const TInspectorItem *i : std::as_const(p->m_items))
            if (i->Visible()) captions = qMax(captions, UIService()->TextWidth(i->Caption(), m_itemFont) + 2);
        if (captions != p->CaptionWidth()) p->SetCaptionWidth(captions);
        widest = qMax(widest, captions);
    }
    // With widest at 132 and a Value 50 wide the answer is 8 + 132 + 6 + 50 + 4 + 18 = 218.
    return RowIndent + widest + RowGap + UIService()->TextWidth(Value, m_itemFont) + RowEnd + ScrollRoom;
}
