// Image lists of the screen model.
//
// An image list is a numbered list of pictures of one size (Width x Height, 16 x 16 unless set) that actions,
// menu items, buttons, tree nodes and toasts name by index. The model holds no pictures: each image is the name
// of an icon of the icon theme ("document-save", "edit-delete"), and the renderer loads the picture of that name
// at the list's size (qt/QtImages.h). An image may instead be given as picture bytes (AddPicture: an icon stream, a
// PNG), drawn from those bytes at the list's size. A greyed list (Grayed) is drawn with every picture greyed out, as the
// disabled twin of a list of the same names.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Events.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class CORVAN_UI_API TImageList : public TComponent {
public:
    explicit TImageList(TComponent *AOwner);
    ~TImageList() override;

    int Count() const { return int(m_names.size()); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Sizes below 1 are refused with EComponentError; the names stay (the renderer loads them at the new size).
    void SetWidth(int w);
    void SetHeight(int h);
    void SetSize(int w, int h);
    bool Grayed() const { return m_grayed; }
    void SetGrayed(bool on);

    // Appends an image; answers its index.
    int Add(const QString &iconName);
    // Appends an image drawn from picture bytes (any format the renderer reads); answers its index.
    int AddPicture(const QByteArray &data);
    // Replaces the name of an existing image; raises EListError for an index out of range.
    void Replace(int index, const QString &iconName);
    // Removes an image (later images move up by one); raises EListError for an index out of range.
    void Delete(int index);
    void Clear();
    // The picture bytes of an image added by AddPicture; empty for a named image or an index out of range.
    QByteArray PictureData(int index) const { return HasImage(index) ? m_data.at(index) : QByteArray(); }
    // The icon name of an image; empty for an index out of range (-1 included), which shows no picture.
    QString IconName(int index) const;
    bool HasImage(int index) const { return index >= 0 && index < Count(); }
    const QStringList &IconNames() const { return m_names; }
    // Copies size, names, pictures and greying from another list.
    void Assign(const TImageList &source);

    // Fired after every change of size, names or greying; renderers drop their cached pictures.
    TNotifyEvent OnChange;
    // Grows by one with every change, so a cache can tell whether it is still current.
    int ChangeCount() const { return m_changeCount; }

private:
    void changed();

    QStringList m_names;
    QList<QByteArray> m_data;   // parallel to m_names
    int m_width = 16;
    int m_height = 16;
    bool m_grayed = false;
    int m_changeCount = 0;
};

// A grid column shown as pictures has the control type "ImageIndex;<image list name>": each cell shows the image
// of that list (a component of the grid's owner) whose index the field holds, none for an index the list lacks;
// its cells are not typed into. IsImageColumnType tells such a control type; ImageColumnList finds its list
// (nullptr when the owner has none of that name).
CORVAN_UI_API bool IsImageColumnType(const QString &ControlType);
CORVAN_UI_API TImageList *ImageColumnList(const TComponent *Owner, const QString &ControlType);
