// The pictures of image lists: an image of a TImageList (ui/ImgList.h) is the icon of its name in the icon theme,
// loaded from the theme's PNG file at the list's size. A name the theme does not hold (or a theme that is not
// installed) is drawn with an icon of the application's style, so a screen never shows an empty button. The
// pictures of a greyed list are the style's disabled (greyed) rendering of the same files.
#pragma once

#include "platform/qt/QtExport.h"

#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class TImageList;

// The folder of the icon theme: the one set by SetIconThemeFolder, else the installed Tango theme
// (icons/Tango under the system's data folders), else an empty text (every icon then comes from the style).
CORVAN_QT_API QString IconThemeFolder();
// Sets the theme folder (empty: back to the installed theme).
CORVAN_QT_API void SetIconThemeFolder(const QString &folder);

// The theme's PNG file of an icon name at a size (Width x Height), looked up in every folder of that size of
// the theme; empty when the theme has none.
CORVAN_QT_API QString IconFileName(const QString &iconName, int width, int height);
// The file of an image of a list at the list's size; empty for an index out of range or a name not in the theme.
CORVAN_QT_API QString ImageFileName(const TImageList &list, int index);

// The picture of an image of a list at the list's size, greyed when the list is greyed; a null pixmap for an
// index out of range. Needs a QApplication (the style draws the fallback and the greyed pictures).
CORVAN_QT_API QPixmap ImageListPixmap(const TImageList &list, int index);
// The same picture as an icon for buttons, menu items and tool buttons.
CORVAN_QT_API QIcon ImageListIcon(const TImageList &list, int index);
