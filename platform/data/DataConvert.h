// Text conversions of field values (internal to platform/data).
#pragma once

#include "data/DataPacket.h"

#include <QtCore/QString>

bool ParseInteger(const QString &s, qint64 &v);
bool ParseFloat(const QString &s, double &v);
bool ParseBoolean(const QString &s, bool &v);
bool ParseDateTime(const QString &s, double &v);
bool IntegerFits(TFieldType t, qint64 v);
QString IntegerRangeText(TFieldType t);
