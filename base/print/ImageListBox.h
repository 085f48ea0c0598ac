// A list box whose items each show one picture of an image list beside their text (the print forms and the web
// reports of the print-form choice). The picture's index is kept on the item itself, so it follows the item when
// the list is sorted or items are inserted or deleted.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/StdCtrls.h"

class TImageList;

class STEMWERK_API TImageListBox : public TListBox {
public:
    using TListBox::TListBox;
    // The pictures the items name (not owned; nullptr: none shown).
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Images) { FImages = Images; }
    // Appends an item with its object and picture (-1: none); answers its place (a sorted list puts it in order).
    int AddItem(const QString &Text, TObject *Object, int ImageIndex);
    // The picture of an item, -1 for none or an index out of range.
    int ItemImageIndex(int Index) const;
    void SetItemImageIndex(int Index, int ImageIndex);
    // An item is drawn with its picture beside the text.
    TListItemLook ItemLook(int index) const override;

private:
    TImageList *FImages = nullptr;
};
