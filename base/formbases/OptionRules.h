// What the two rule editors (a screen's filter and order, a screen's row colours) share: the message texts their
// grids show, with built-in defaults; the elements of a field-description row; the rows of a RequestValue answer;
// the field kinds their value cells edit; and the box for a screen the catalogue does not know.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The text of a message key, def (UTF-8) while the message table has none.
QString OptionText(const char *key, const char *def);
// "Съдържа", "Да", "Не".
QString OptionLikeText();
QString OptionYesText();
QString OptionNoText();

// Element i of a description or filter row, as text; empty for a row that is shorter or no array.
QString OptionRowItem(const Variant &row, int i);
// The rows of a RequestValue answer with all rows: an array of rows, or one row on its own.
QList<Variant> OptionAnswerRows(const Variant &v);
// A description row whose field is chosen through a selector: kind 2, or kind 8 with a selector description.
bool OptionIsLookup(const Variant &descr);
// Date (7) and date-time (9) kinds.
bool OptionIsDateKind(const QString &kind);

// The error box "Формата не е регистрирана в базата данни".
void OptionNoRegisteredForm();
