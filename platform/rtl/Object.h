// TObject: the root of the classes that name their class at run time (ClassName()), and the base class of
// objects kept in lists by pointer (TStringList objects, owned items).
#pragma once

#include "platform/rtl/RtlExport.h"

#include <QtCore/QString>

class CORVAN_RTL_API TObject {
public:
    virtual ~TObject();
    virtual QString ClassName() const { return QStringLiteral("TObject"); }
};
