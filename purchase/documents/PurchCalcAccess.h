#pragma once
// The field access both purchase calculations (the document's lines and the global document's) read and write
// their figures through: a field by its Latin-1 name, a figure with null read as 0, the session's precisions and
// the 15-significant-digit decimal a difference of two figures is taken on.

#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/FifteenDigits.h"
#include "platform/rtl/RtlException.h"

#include <exception>

namespace purchcalc {

inline QString L(const char *s)
{
    return QString::fromLatin1(s);
}

inline QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

inline TField *F(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1StringView(name));
}

inline TField *Opt(TDataSet *ds, const char *name)
{
    return ds->FindField(QLatin1StringView(name));
}

inline double RU(long double x, int d)
{
    return RoundUp(x, d);
}

// x read back from its 15-significant-digit text: the decimal the figure stands for, so that a difference of two
// figures is the difference of their decimals (3.835 - 3.83 is 0.005, not 0.00499999999999989).
inline long double Dec(long double x)
{
    return FifteenDigitDecimal(x);
}

inline long double Sub(long double a, long double b)
{
    return Dec(a) - Dec(b);
}

inline int PA()
{
    return LocalData.PrecisionAmount;
}

inline int PP()
{
    return LocalData.PrecisionPrice;
}

inline double Num(TDataSet *ds, const char *name)
{
    TField *f = F(ds, name);
    return f->IsNull() ? 0.0 : f->AsFloat();
}

inline void setF(TDataSet *ds, const char *name, double v)
{
    F(ds, name)->SetAsFloat(v);
}

inline int asInt(TDataSet *ds, const char *name)
{
    TField *f = F(ds, name);
    return f->IsNull() ? 0 : f->AsInteger();
}

inline QString text(TDataSet *ds, const char *name)
{
    return F(ds, name)->AsString();
}

// The dataset put in edit unless it is being edited, inserted or calculated already.
inline void PutInEdit(TDataSet *DataSet)
{
    switch (DataSet->State()) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
        return;
    default:
        DataSet->Edit();
    }
}

}   // namespace purchcalc
