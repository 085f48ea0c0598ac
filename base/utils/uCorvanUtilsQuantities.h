// Small calculations the document screens attach to their fields: a line's quantity in its unit of measure and
// in the item's base unit ("QtyPerUnitOfMeasure" base units in one unit of the line), the factor between two
// currencies on a date, and the make and model of a vehicle found from its identification number (VIN) through
// the server's VIN templates (R_VINTemplet: a LIKE pattern, Make_id, Model_Id and InfoLevel, higher is more
// specific).
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

class TField;

// Field's value times the line's "QtyPerUnitOfMeasure" into the base-quantity field (BaseFieldName, or Field's
// name + "_base" when empty), when both fields exist in Field's dataset. Busy is the caller's re-entrancy flag:
// when it is set nothing happens; otherwise it is set while the routine runs and cleared after it, also after an
// error. An error (a factor that is not a finite number of 0 or above, a product out of range) is logged
// ("CalcBaseQuantity") and raised again; the base field keeps its value then.
STEMWERK_API void CalcBaseQuantity(TField *Field, bool &Busy, const QString &BaseFieldName = QString());
// The same with the base-quantity field (Target) and the line's "QtyPerUnitOfMeasure" (Factor) found by the caller
// (nullptr when the dataset has none): for code that keeps its fields over many lines.
STEMWERK_API void CalcBaseQuantity(TField *Field, TField *Target, TField *Factor, bool &Busy);
// The base quantity Field (named <quantity field> + "_base") divided by "QtyPerUnitOfMeasure" into the quantity
// field, 0 when the factor is 0; nothing when either field is missing. A factor that is not a finite number of 0
// or above, or a quotient out of range, is logged ("CalcQuantyFromBase") and raised; the field keeps its value.
STEMWERK_API void CalcQuantyFromBase(TField *Field);

// How many units of ToCurrency one unit of FromCurrency is worth on Date (rate kind 1 of each, from the server);
// 1 when a rate is missing, not finite, negative or 0, when the quotient is not a finite number above 0, or when
// the server cannot answer (logged under "GetCurrencyFactor").
STEMWERK_API double GetCurrencyFactor(const QString &FromCurrency, const QString &ToCurrency, TDateTime Date);

// True when a VIN template matches VIN, padded with blanks and cut to 17 characters; Result is then the row [Make_id, Model_Id] of the
// most specific one. A failure is logged under "CheckVIN" and gives false.
STEMWERK_API bool CheckVIN(const QString &VIN, Variant &Result);
