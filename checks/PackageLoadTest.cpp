// A package loaded at run time: its form is created through the class registry of the run-time library and found
// through the interface lookups of the base package; its errors are caught by their platform type.
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"

#include <QtCore/QLibrary>
#include <gtest/gtest.h>

#include <memory>

namespace {

class PackageLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        library = new QLibrary(QStringLiteral(CORVAN_SAMPLE_PACKAGE));
        ASSERT_TRUE(library->load()) << library->errorString().toStdString();
    }
    // The package stays loaded: the class registry keeps its factory to the end of the run.
    static inline QLibrary *library = nullptr;
};

TEST_F(PackageLoadTest, ThePackageIsLoadedAndNamesItself)
{
    using NameFunc = const char *(*)();
    auto name = reinterpret_cast<NameFunc>(library->resolve("SamplePackageName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "SamplePackage");
    EXPECT_EQ(library->resolve("_ZN17TSampleSplashForm12NotifySplashEi"), nullptr) << "the form class is not exported";
}

TEST_F(PackageLoadTest, ItsFormIsCreatedByClassNameAndIsAPlatformForm)
{
    TComponent owner(nullptr);
    TComponent *c = CreateComponentByClassName(QStringLiteral("TSampleSplashForm"), &owner);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), QStringLiteral("TSampleSplashForm"));
    EXPECT_NE(dynamic_cast<TForm *>(c), nullptr);
    EXPECT_NE(dynamic_cast<TCustomForm *>(c), nullptr);
    EXPECT_EQ(c->Owner(), &owner);
}

TEST_F(PackageLoadTest, ItsFormAnswersForItsInterfaceOnlyAndIsDrivenThroughIt)
{
    TComponent owner(nullptr);
    TComponent *c = CreateComponentByClassName(QStringLiteral("TSampleSplashForm"), &owner);
    ASSERT_NE(c, nullptr);

    ISplashIntf *splash = Supports<ISplashIntf>(c);
    ASSERT_NE(splash, nullptr);
    // The base package's lookup by identifier runs its own dynamic_cast inside libStemwerk.so.
    EXPECT_EQ(QueryInterface(c, QString::fromLatin1(IID_ISplashIntf)), static_cast<IInterface *>(splash));
    EXPECT_TRUE(Supports(c, QString::fromLatin1(IID_ISplashIntf).toLower()));
    EXPECT_EQ(SupportedInterfaces(c), QStringList{QString::fromLatin1(IID_ISplashIntf)});
    EXPECT_EQ(Supports<IBaseIntf>(c), nullptr);
    EXPECT_FALSE(Supports(c, QString::fromLatin1(IID_IMainFormIntf)));

    splash->NotifySplash(7);
    EXPECT_EQ(c->Tag(), 7);
}

TEST_F(PackageLoadTest, AnErrorRaisedInThePackageIsCaughtByItsPlatformType)
{
    TComponent owner(nullptr);
    ISplashIntf *splash =
        Supports<ISplashIntf>(CreateComponentByClassName(QStringLiteral("TSampleSplashForm"), &owner));
    ASSERT_NE(splash, nullptr);
    try {
        splash->NotifySplash(-3);
        FAIL() << "no error raised";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Splash option -3 is not known"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EDatabaseError"));
    }
    EXPECT_THROW(splash->NotifySplash(-1), Exception);
}

}   // namespace
