/*
 * Stores each item as one record of text, object and flags, so a move, sort or deletion cannot
 * separate them. Changes to texts or order go through changed(), which calls OnChange at once or,
 * between BeginUpdate and EndUpdate, only remembers that a call is due. Objects and flags are
 * stored without any notice. Index arguments are checked first and throw EListError before
 * anything is altered.
 */
#include "platform/ui/ItemList.h"
#include "platform/rtl/Classes.h"

#include <algorithm>

void TItemList::check(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TItemList::Strings(int index) const
{
    check(index);
    return m_items[index].Text;
}

void TItemList::SetStrings(int index, const QString &s)
{
    check(index);
    // A sorted list is not reordered here: the item keeps its index even if the new text belongs
    // elsewhere.
    m_items[index].Text = s;   // object and marks stay with the item
    changed();
}

TObject *TItemList::Objects(int index) const
{
    check(index);
    return m_items[index].Object;
}

void TItemList::SetObjects(int index, TObject *o)
{
    check(index);
    m_items[index].Object = o;
}

int TItemList::AddObject(const QString &s, TObject *o)
{
    int at = int(m_items.size());
    if (m_sorted) {
        // After the items that sort before it or equal to it.
        at = int(std::upper_bound(
                     m_items.begin(), m_items.end(), s,
                     [](const QString &v, const Item &i) { return v.compare(i.Text, Qt::CaseInsensitive) < 0; }) -
                 m_items.begin());
    }
    m_items.insert(at, Item{s, o});
    changed();
    return at;
}

void TItemList::Insert(int index, const QString &s, TObject *o)
{
    // Unlike check(), this lets index equal the count, which appends.
    if (index < 0 || index > m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.insert(index, Item{s, o});
    changed();
}

void TItemList::Delete(int index)
{
    check(index);
    m_items.removeAt(index);
    changed();
}

void TItemList::Clear()
{
    if (m_items.isEmpty()) return;
    m_items.clear();
    changed();
}

void TItemList::Move(int from, int to)
{
    check(from);
    check(to);
    m_items.move(from, to);
    changed();
}

int TItemList::IndexOf(const QString &s) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Text.compare(s, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TItemList::IndexOfObject(const TObject *o) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Object == o) return i;
    return -1;
}

QString TItemList::Text() const
{
    QString out;
    for (const Item &i : m_items) out += i.Text + QStringLiteral("\r\n");
    return out;
}

void TItemList::SetText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    // A closing line break ends the last line and starts no new one: "a", CR LF, "b", CR LF splits
    // into a, b and an empty text, and the last is dropped. Empty text thus gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    Assign(lines);
}

QString TItemList::CommaText() const
{
    // A lone empty item is written as a quoted empty text, so that it reads back as one item.
    if (m_items.size() == 1 && m_items[0].Text.isEmpty()) return QStringLiteral("\"\"");
    QStringList parts;
    for (const Item &i : m_items) {
        const QString &s = i.Text;
        bool quote = false;
        for (QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
        // Quotes inside a quoted item are doubled, so the two items x"y and a b become "x""y","a
        // b". An empty item among others is written as nothing between its commas.
        if (quote) {
            QString q = s;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << s;
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList TItemList::ToStringList() const
{
    QStringList out;
    for (const Item &i : m_items) out << i.Text;
    return out;
}

void TItemList::Assign(const QStringList &items)
{
    m_items.clear();
    for (const QString &s : items) m_items.append(Item{s, nullptr});
    // Sorts once after all items are in, rather than placing each one, and reports a single
    // change.
    if (m_sorted) sort();
    changed();
}

void TItemList::Assign(const TItemList &other)
{
    m_items = other.m_items;
    for (Item &i : m_items) i.Flags = 0;   // the other control's marks are not this one's
    if (m_sorted) sort();
    changed();
}

void TItemList::SetSorted(bool v)
{
    if (m_sorted == v) return;
    m_sorted = v;
    // Turning sorting off leaves the present order as it is and notifies nobody.
    if (!v) return;
    // The old order is kept for comparison, so a list that was already in order sends no notice.
    const QList<Item> before = m_items;
    sort();
    bool moved = false;
    for (int i = 0; i < m_items.size() && !moved; ++i)
        moved = m_items[i].Text != before[i].Text || m_items[i].Object != before[i].Object;
    if (moved) changed();
}

void TItemList::sort()
{
    // Stable, so items whose texts differ only in case keep their relative order.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item &a, const Item &b) { return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0; });
}

uint32_t TItemList::ItemFlags(int index) const
{
    check(index);
    return m_items[index].Flags;
}

void TItemList::SetItemFlags(int index, uint32_t flags)
{
    check(index);
    m_items[index].Flags = flags;
}

int TItemList::IndexOfFlag(uint32_t mask) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].Flags & mask) return i;
    return -1;
}

void TItemList::ClearFlags(uint32_t mask)
{
    for (Item &i : m_items) i.Flags &= ~mask;
}

void TItemList::EndUpdate()
{
    // Calls nest: after two BeginUpdate and several changes, only the second EndUpdate reports,
    // once. An EndUpdate without a BeginUpdate does nothing. The pending mark is cleared before
    // the report, so a batch begun inside OnChange starts afresh.
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        changed();
    }
}

void TItemList::changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (OnChange) OnChange();
}
