// Text conversions of field values (internal to platform/data).
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/DataPacket.h"

#include <QtCore/QString>

// The bool result is separate from v, so a parsed 0 or false can be told from a text that could
// not be converted.
CORVAN_DATA_API bool ParseInteger(const QString &s, qint64 &v);
CORVAN_DATA_API bool ParseFloat(const QString &s, double &v);
CORVAN_DATA_API bool ParseBoolean(const QString &s, bool &v);
CORVAN_DATA_API bool ParseDateTime(const QString &s, double &v);
CORVAN_DATA_API bool IntegerFits(TFieldType t, qint64 v);
CORVAN_DATA_API QString IntegerRangeText(TFieldType t);
