#include "platform/ui/ImgList.h"

#include "platform/rtl/RtlException.h"

TImageList::TImageList(TComponent *AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() = default;

void TImageList::changed()
{
    ++m_changeCount;
    Changed(pcImage);
    OnChange(this);
}

void TImageList::SetWidth(int w)
{
    SetSize(w, m_height);
}

void TImageList::SetHeight(int h)
{
    SetSize(m_width, h);
}

void TImageList::SetSize(int w, int h)
{
    if (w < 1 || h < 1) throw EComponentError(QStringLiteral("Invalid image list size %1 x %2").arg(w).arg(h));
    if (w == m_width && h == m_height) return;
    m_width = w;
    m_height = h;
    changed();
}

void TImageList::SetGrayed(bool on)
{
    if (on == m_grayed) return;
    m_grayed = on;
    changed();
}

int TImageList::Add(const QString &iconName)
{
    m_names.append(iconName);
    changed();
    return Count() - 1;
}

void TImageList::Replace(int index, const QString &iconName)
{
    if (!HasImage(index)) throw EListError(QStringLiteral("Image index out of bounds (%1)").arg(index));
    if (m_names.at(index) == iconName) return;
    m_names[index] = iconName;
    changed();
}

void TImageList::Clear()
{
    if (m_names.isEmpty()) return;
    m_names.clear();
    changed();
}

QString TImageList::IconName(int index) const
{
    return HasImage(index) ? m_names.at(index) : QString();
}

void TImageList::Assign(const TImageList &source)
{
    if (&source == this) return;
    m_names = source.m_names;
    m_width = source.m_width;
    m_height = source.m_height;
    m_grayed = source.m_grayed;
    changed();
}
