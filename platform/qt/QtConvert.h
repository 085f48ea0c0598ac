// Conversions between the screen model's values and Qt's: colours, fonts, cursors, keys, dialog filters, dates.
#pragma once

#include "rtl/DateTime.h"
#include "ui/UiTypes.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QFont>

class TFont;

namespace qtconv {

// A model colour (0x00BBGGRR, or a system colour) as a Qt colour; clNone/clDefault give an invalid colour.
QColor ToQColor(TColor c);
// A Qt colour as a model colour (0x00BBGGRR).
TColor FromQColor(const QColor &c);
// The model font over base: family (with a fallback that has Cyrillic letters), point size, style.
QFont ToQFont(TFont *font, const QFont &base);
Qt::CursorShape ToCursorShape(TCursor c);
// Qt key and modifiers as the model's virtual key and shift state (0 for keys the model has no code for).
Word ToVirtualKey(int qtKey);
TShiftState ToShiftState(Qt::KeyboardModifiers m);
// Model shortcut as a Qt key sequence text ("Ctrl+S").
QString ShortCutToQt(TShortCut sc);

// A classic filter "Text files (*.txt)|*.txt|All|*.*" as Qt name filters, one per pair, in order
// ("Text files (*.txt)", "All (*.*)"): the description, followed by its patterns in brackets unless it ends with
// exactly those already. Patterns separated by ";" become blank-separated.
QStringList ToNameFilters(const QString &classicFilter);

// A date-time value (days since 30.12.1899, the fraction the time of day) as a Qt date-time in UTC, to the
// millisecond, and back (the Qt value's date and time are read as they stand).
QDateTime ToQDateTime(TDateTime v);
TDateTime FromQDateTime(const QDateTime &d);
// Classic date format letters as Qt's ("dd.mm.yyyy" -> "dd.MM.yyyy", "hh:nn" -> "hh:mm").
QString ToQtDateFormat(const QString &classic);

// The caption of a message box of this kind ("Внимание", "Грешка", ...); mtCustom: the application title.
QString MessageCaption(TMsgDlgType type, const QString &appTitle);
// The button text of a message-box button.
QString ButtonCaption(TMsgDlgBtn b);
// The button the box takes as default when the caller names none: OK, else Yes, else Retry, else the first.
TMsgDlgBtn PlatformDefaultButton(TMsgDlgButtons buttons);

} // namespace qtconv
