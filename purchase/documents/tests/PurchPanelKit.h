// What the side panel's tests of the demo purchase card share: the packages whose screens the panel opens loaded as
// the client loads them (from their files beside the purchase package's), the document filter, an item's shown
// value, a click on an item, a filter's rows as texts and the panel's figures the base keeps for its descendants.
#pragma once

#include "purchase/documents/uEdPurchase.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/Packages.h"
#include "testkit/TestServer.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/InspectorBar.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <dlfcn.h>

extern "C" const char *EmptoraPackageName();

// The nomenclatures (items, contragents, prices), the sales package (the sales history) and the inventory package
// (the stock by store), loaded once.
inline void LoadScreenPackages()
{
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&EmptoraPackageName), &info), 0);
    const QDir dir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    // The contragent card's date pickers come from their control library, which the client links.
    ASSERT_NE(
        dlopen(QFile::encodeName(dir.filePath(QStringLiteral("libDatumpick.so"))).constData(), RTLD_NOW | RTLD_GLOBAL),
        nullptr)
        << dlerror();
    for (const char *name : {"libLexicor.so", "libVendara.so", "libStockvane.so"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        if (!LoadedPackageFiles().contains(file)) ASSERT_NO_THROW(LoadPackage(file)) << file.toStdString();
    }
}

// The tests' vendor entries (documents.sql beside this file) written into the server's database file `dbPath` by
// the server's own connection, as postings write entries (no session writes them); the purchase documents are the
// demo database's.
inline void WritePurchEntries(const QString &dbPath)
{
    QFile f(QStringLiteral(CORVAN_SOURCE_DIR "/purchase/documents/tests/documents.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    Database db;
    db.Open(dbPath, QString());
    db.ExecScript(QString::fromUtf8(f.readAll()));
}

inline Variant PurchDocFilter(const char *doc)
{
    return VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_PurchHeader.Id")), Variant(QStringLiteral("=")),
                                   Variant(QString::fromLatin1(doc)), Variant(QString())})});
}

inline QString PanelItem(TfEdPurchase *p, int panel, int position)
{
    TInspectorItem *i = p->ibFloat->Panels(panel)->Items(position);
    return i->PropertyType() == ptInteger ? QString::number(i->IntValue()) : i->TextValue();
}

inline void ClickPanelItem(TfEdPurchase *p, int panel, int position)
{
    p->ibFloat->ItemClick(p->ibFloat->Panels(panel)->Items(position));
}

// Each filter row as "field|operator|value|join".
inline QStringList FilterRowTexts(const Variant &filter)
{
    QStringList out;
    if (!VarIsArray(filter)) return out;
    for (const Variant &r : filter.Elements()) {
        QStringList parts;
        for (const Variant &v : r.Elements().mid(0, 4)) parts << (v.IsNull() ? QStringLiteral("Null") : VarToStr(v));
        out << parts.join(u'|');
    }
    return out;
}

// The figures the base keeps for its descendants (protected), read as a descendant reads them.
struct TPurchPanelFigures : TfEdPurchase {
    static double CreditLimit(TfEdPurchase *p) { return p->*(&TPurchPanelFigures::prtCreditLimit); }
    static int ReusableAtr(TfEdPurchase *p) { return p->*(&TPurchPanelFigures::prtReusableAtr); }
};
inline double CreditLimit(TfEdPurchase *p)
{
    return TPurchPanelFigures::CreditLimit(p);
}
inline int ReusableAtr(TfEdPurchase *p)
{
    return TPurchPanelFigures::ReusableAtr(p);
}
