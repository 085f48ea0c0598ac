#include "base/print/ImageListBox.h"

// The picture index (plus one, so that 0 means none) is kept in the item's upper mark bits, which the list's own
// marks (chosen, selected, check state, disabled) leave free.
namespace {
constexpr int kImageShift = 16;
constexpr uint32_t kImageMask = 0xFFFF0000u;

struct TImageListBoxClass {
    TImageListBoxClass()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TImageListBox)))) RegisterComponentClass<TImageListBox>();
    }
} const imageListBoxClass;
}   // namespace

int TImageListBox::AddItem(const QString &Text, TObject *Object, int ImageIndex)
{
    const int at = Items()->AddObject(Text, Object);
    SetItemImageIndex(at, ImageIndex);
    return at;
}

int TImageListBox::ItemImageIndex(int Index) const
{
    if (Index < 0 || Index >= Items()->Count()) return -1;
    return int((Items()->ItemFlags(Index) & kImageMask) >> kImageShift) - 1;
}

void TImageListBox::SetItemImageIndex(int Index, int ImageIndex)
{
    if (Index < 0 || Index >= Items()->Count()) return;
    const uint32_t image = ImageIndex < 0 ? 0u : (uint32_t(ImageIndex + 1) << kImageShift) & kImageMask;
    Items()->SetItemFlags(Index, (Items()->ItemFlags(Index) & ~kImageMask) | image);
    RedrawItems();
}

TListItemLook TImageListBox::ItemLook(int index) const
{
    TListItemLook look = TListBox::ItemLook(index);
    look.Images = FImages;
    look.ImageIndex = ItemImageIndex(index);
    return look;
}
