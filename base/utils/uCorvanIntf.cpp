/*
 * Answers at run time whether an object implements an interface named by its GUID text. One
 * constant table pairs identifiers with casts; QueryInterface and SupportedInterfaces both walk
 * it, and Supports rests on QueryInterface. An interface must have a row in the table to be found
 * by identifier, while the header's template Supports<I> works without one.
 */
#include "base/utils/uCorvanIntf.h"

#include "platform/rtl/SysUtils.h"

namespace {

struct TIntfEntry {
    const char *IID;
    IInterface *(*Cast)(TObject *);
};

template <class I> IInterface *castTo(TObject *o)
{
    return static_cast<IInterface *>(dynamic_cast<I *>(o));
}

const TIntfEntry kInterfaces[] = {
    {IID_IMainFormIntf, &castTo<IMainFormIntf>},           {IID_ISplashIntf, &castTo<ISplashIntf>},
    {IID_IUsingSelectorIntf, &castTo<IUsingSelectorIntf>}, {IID_IBaseIntf, &castTo<IBaseIntf>},
    {IID_ITableFilterIntf, &castTo<ITableFilterIntf>},     {IID_IFieldFilterIntf, &castTo<IFieldFilterIntf>},
    {IID_IFiscalPrinterIntf, &castTo<IFiscalPrinterIntf>}, {IID_IBarcodeIntf, &castTo<IBarcodeIntf>},
    {IID_IBaseCommonIntf, &castTo<IBaseCommonIntf>},       {IID_IProcessRecordIntf, &castTo<IProcessRecordIntf>},
    {IID_ieDocumentIntf, &castTo<ieDocumentIntf>},         {IID_IPaintMIXIntf, &castTo<IPaintMIXIntf>},
    {IID_IFingerPrintIntf, &castTo<IFingerPrintIntf>},
};

QString normalised(const QString &iid)
{
    QString s = iid.trimmed().toUpper();
    if (!s.startsWith(u'{')) s.prepend(u'{');
    if (!s.endsWith(u'}')) s.append(u'}');
    return s;
}

}   // namespace

IInterface *QueryInterface(TObject *Obj, const QString &IID)
{
    if (!Obj) return nullptr;
    const QString key = normalised(IID);
    for (const TIntfEntry &e : kInterfaces)
        if (key == QLatin1String(e.IID)) return e.Cast(Obj);
    return nullptr;
}

bool Supports(TObject *Obj, const QString &IID)
{
    return QueryInterface(Obj, IID) != nullptr;
}

QStringList SupportedInterfaces(TObject *Obj)
{
    QStringList r;
    if (!Obj) return r;
    for (const TIntfEntry &e : kInterfaces)
        if (e.Cast(Obj)) r.append(QLatin1String(e.IID));
    return r;
}
