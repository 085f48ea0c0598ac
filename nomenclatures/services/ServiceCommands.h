// The commands the service list and the service card share: the related screens of the current service (entries,
// material norms, sale prices, discounts, norm hours), opened pre-filtered on it with the screen as owner and
// caller.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

class TDataSet;
class TfBase;

namespace ServiceCommands {

// One filter row [Field, Operator, Value, Join].
LEXICOR_API Variant Row(const QString &Field, const QString &Operator, const Variant &Value, const QString &Join);
// The discounts of the service (type 6), of its service group (type 7) and of type 8, in five rows.
LEXICOR_API Variant DiscountFilter(TDataSet *Service);
// The norm hours of the service in the logged-in company (the company id in single quotes).
LEXICOR_API Variant NormHourFilter(TDataSet *Service);
// The current service's field as text ("" without a record).
LEXICOR_API QString Text(TDataSet *Service, const char *Field);

LEXICOR_API void OpenDiscounts(TfBase *Screen, TDataSet *Service);
LEXICOR_API void OpenNormHours(TfBase *Screen, TDataSet *Service);

}   // namespace ServiceCommands
