/*
 * Keeps a list of images as two parallel lists, icon names and picture bytes, where one index
 * addresses both. Methods that alter the list finish their edits first and then call changed()
 * once, so listeners see a consistent state. Calls that would alter nothing mostly return early
 * and spare renderers a reload.
 */
#include "platform/ui/ImgList.h"

#include "platform/rtl/RtlException.h"

TImageList::TImageList(TComponent *AOwner) : TComponent(AOwner) {}

TImageList::~TImageList() = default;

void TImageList::changed()
{
    // Raised before the notifications, so a listener comparing ChangeCount already sees the new
    // value.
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
    // Checked before either field is assigned, so a refused size leaves the list as it was.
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
    // The empty entry keeps both lists aligned and marks the image as drawn by name.
    m_data.append(QByteArray());
    changed();
    return Count() - 1;
}

int TImageList::AddPicture(const QByteArray &data)
{
    m_names.append(QString());
    m_data.append(data);
    changed();
    return Count() - 1;
}

void TImageList::Delete(int index)
{
    if (!HasImage(index)) throw EListError(QStringLiteral("Image index out of bounds (%1)").arg(index));
    m_names.removeAt(index);
    m_data.removeAt(index);
    changed();
}

void TImageList::Replace(int index, const QString &iconName)
{
    if (!HasImage(index)) throw EListError(QStringLiteral("Image index out of bounds (%1)").arg(index));
    if (m_names.at(index) == iconName && m_data.at(index).isEmpty()) return;
    m_names[index] = iconName;
    // Dropping the bytes turns a picture image into a named one.
    m_data[index] = QByteArray();
    changed();
}

void TImageList::Clear()
{
    if (m_names.isEmpty()) return;
    m_names.clear();
    m_data.clear();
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
    m_data = source.m_data;
    m_width = source.m_width;
    m_height = source.m_height;
    m_grayed = source.m_grayed;
    // The change counter and OnChange are not copied: this list counts on from its own value and
    // tells its own listeners.
    changed();
}

bool IsImageColumnType(const QString &ControlType)
{
    // Only the part before the first semicolon counts: " imageindex ;Icons" matches.
    return ControlType.section(QLatin1Char(';'), 0, 0)
               .trimmed()
               .compare(QLatin1String("ImageIndex"), Qt::CaseInsensitive) == 0;
}

TImageList *ImageColumnList(const TComponent *Owner, const QString &ControlType)
{
    if (!Owner || !IsImageColumnType(ControlType)) return nullptr;
    const QString name = ControlType.section(QLatin1Char(';'), 1, 1).trimmed();
    // The cast gives nullptr when the name belongs to a component of another kind.
    return name.isEmpty() ? nullptr : dynamic_cast<TImageList *>(Owner->FindComponent(name));
}
