// Conversions between the screen model's values and Qt's: colours, fonts, cursors, keys, dialog filters, dates.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

class TFont;

class QWidget;

namespace qtconv {

// A model colour (0x00BBGGRR, or a system colour) as a Qt colour; clNone/clDefault give an invalid colour.
CORVAN_QT_API QColor ToQColor(TColor c);
// A Qt colour as a model colour (0x00BBGGRR).
CORVAN_QT_API TColor FromQColor(const QColor &c);
// Selected rows of a list, tree or grid show the active selection colours whether or not their window or the view
// has the focus (the style's inactive highlight can be too pale for the highlighted text's colour).
CORVAN_QT_API void KeepSelectionColours(QWidget *view);
// The model font over base: family (substituted when it is not installed), point size, style.
CORVAN_QT_API QFont ToQFont(TFont *font, const QFont &base);
// The installed family a model font family is drawn with: the family itself when installed; else, for the
// Windows interface fonts ("Segoe UI", "Tahoma", "MS Sans Serif", ...), the desktop's general font family, and
// for the Windows fixed-pitch fonts ("Courier New", "Consolas", ...) the desktop's fixed font family, each
// falling back to the DejaVu family the project installs; any other missing family keeps its name (Qt's own
// matching then chooses).
CORVAN_QT_API QString SubstituteFontFamily(const QString &family);
CORVAN_QT_API Qt::CursorShape ToCursorShape(TCursor c);
// Qt key and modifiers as the model's virtual key and shift state (0 for keys the model has no code for).
CORVAN_QT_API Word ToVirtualKey(int qtKey);
CORVAN_QT_API TShiftState ToShiftState(Qt::KeyboardModifiers m);
// Model shortcut as a Qt key sequence text ("Ctrl+S").
CORVAN_QT_API QString ShortCutToQt(TShortCut sc);

// A classic filter "Text files (*.txt)|*.txt|All|*.*" as Qt name filters, one per pair, in order
// ("Text files (*.txt)", "All (*.*)"): the description, followed by its patterns in brackets unless it ends with
// exactly those already. Patterns separated by ";" become blank-separated.
CORVAN_QT_API QStringList ToNameFilters(const QString &classicFilter);

// A date-time value (days since 30.12.1899, the fraction the time of day) as a Qt date-time in UTC, to the
// millisecond, and back (the Qt value's date and time are read as they stand).
CORVAN_QT_API QDateTime ToQDateTime(TDateTime v);
CORVAN_QT_API TDateTime FromQDateTime(const QDateTime &d);
// Classic date format letters as Qt's ("dd.mm.yyyy" -> "dd.MM.yyyy", "hh:nn" -> "hh:mm").
CORVAN_QT_API QString ToQtDateFormat(const QString &classic);

// The caption of a message box of this kind ("Внимание", "Грешка", ...); mtCustom: the application title.
CORVAN_QT_API QString MessageCaption(TMsgDlgType type, const QString &appTitle);
// The button text of a message-box button.
CORVAN_QT_API QString ButtonCaption(TMsgDlgBtn b);
// The button the box takes as default when the caller names none: OK, else Yes, else Retry, else the first.
CORVAN_QT_API TMsgDlgBtn PlatformDefaultButton(TMsgDlgButtons buttons);

}   // namespace qtconv
