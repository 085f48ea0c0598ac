// Screens on the in-memory data module of ScreenServices.h (header only; the tests that include it link the base
// package): the field description rows its tables answer with, and ScreenModuleTest.
#pragma once

#include "base/connection/LocalData.h"
#include "base/forms/FormClasses.h"
#include "platform/rtl/Variant.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ScreenServices.h"
#include "testkit/Screens.h"
#include "testkit/UiFixture.h"

#include <QtCore/QStringList>
#include <memory>

// One field description row as RequestData returns it: the field's name and caption, its kind, and whether it is
// visible and read-only ("0" or "1"); the other columns are null or their plain defaults.
inline Variant FieldDescription(const char *name, const char *caption, const char *kind = "0",
                                const char *visible = "1", const char *readOnly = "0")
{
    TVariantArray row;
    for (int i = 0; i < 20; ++i) row.append(Variant::Null());
    row[0] = Variant(QString::fromUtf8(name));
    row[1] = Variant(QString::fromUtf8(caption));
    row[2] = Variant(QString::fromLatin1(kind));
    row[3] = Variant(QStringLiteral("0"));
    row[5] = Variant(QString::fromLatin1(visible));
    row[6] = Variant(QStringLiteral("1"));
    row[7] = Variant(QString::fromLatin1(readOnly));
    return VarArrayOf(row);
}

// The scripted UI service and manual clock of UiTest, a class list of the base package's classes and the test's
// probes, LocalData of one user, the error log's messages in `logged`, and `module`, the in-memory data module the
// test makes over its tables. TearDown frees every screen, the module and the probe classes; a fixture that
// overrides it calls ScreenModuleTest::TearDown last.
class ScreenModuleTest : public UiTest {
protected:
    template <class... T> void SetUpScreens(const QString &user)
    {
        UiTest::SetUp();
        InitFormClassList();
        classesBefore = FormClassCount();
        (RegisterFormClass<T>(), ...);
        LocalData = TLocalData();
        LocalData.UserId = user;
        SetWriteToLogHook([this](const QString &m) { logged << m; });
    }
    void TearDown() override
    {
        FreeScreens();
        module.reset();
        SetWriteToLogHook(nullptr);
        LocalData = TLocalData();
        DropFormClassesFrom(classesBefore);
        UiTest::TearDown();
    }

    std::unique_ptr<TScreenDataModule> module;
    QStringList logged;
    int classesBefore = 0;   // the classes the package registered: the probes are taken out again after them
};
