// The values of a SOAP answer checked against the types of the service's table: every element of a record must
// be a field of its type (others are ignored), each value must be of its field's type (an xs:decimal without an
// exponent, an xs:int of 32 bits, an xs:unsignedByte, an xs:boolean, an xs:dateTime), a Null only where the
// field is nillable, and a record or array field must hold a record or items. The clients of the partner and
// courier services run it over every result, so a caller never sees a value its type does not take.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

struct TSoapService;

// Checks Value (as the answer reader gives it: a text, a Null, a record map or, for repeated items, a list) as a
// value of Type (a scalar type name or a type of Service) at Where (the name a message uses). An array's value
// is normalised to a QVariantList of its items, an empty record or array element to an empty map or list, and
// every field left out of a record stays left out. Returns an empty text, or what is wrong, for the user.
STEMWERK_API QString CheckSoapValue(const TSoapService &Service, const QString &Type, QVariant &Value,
                                    const QString &Where, bool Nillable);

// True when Text is a lexical xs:decimal (sign, digits, one point; no exponent, no blanks).
STEMWERK_API bool IsXsDecimal(const QString &Text);
