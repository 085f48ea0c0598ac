#include "ItemList.h"
#include "Component.h"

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
    m_items[index].Text = s;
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
    m_items.append(Item{s, o});
    changed();
    return int(m_items.size()) - 1;
}

void TItemList::Insert(int index, const QString &s, TObject *o)
{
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
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    Assign(lines);
}

QString TItemList::CommaText() const
{
    QStringList parts;
    for (const Item &i : m_items) {
        const QString &s = i.Text;
        bool quote = s.isEmpty() ? false : false;
        for (QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char(',') || c == QLatin1Char('"')) quote = true;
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
    changed();
}

void TItemList::Assign(const TItemList &other)
{
    m_items = other.m_items;
    changed();
}

void TItemList::EndUpdate()
{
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
