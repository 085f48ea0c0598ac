// The form-class registry and the loading of packages from a folder: order, registration, a screen derived
// across packages, interfaces across the package boundary, failures and unloading in reverse.
#include "base/forms/Base.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/uCorvanIntf.h"

#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"
#include "testkit/LogSpy.h"
#include "testkit/PackageLoad.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PackagesTestUnit {

namespace {

const QString kBuilt = QStringLiteral(CORVAN_TEST_PACKAGES);

// The classes the base package linked into this executable registered at start-up; the tests look only at what
// the loaded packages add.
QStringList &ownClasses()
{
    static QStringList names;
    return names;
}

QStringList registeredNames()
{
    QStringList names;
    for (const TFormClass &c : RegisteredFormClasses())
        if (!ownClasses().contains(c.Name)) names << c.Name;
    return names;
}

class PackagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFormClassList();
        classesBefore = RegisteredFormClasses();
        ownClasses().clear();
        for (const TFormClass &c : classesBefore) ownClasses() << c.Name;
        TestFormsTraceTake();
        tmp = MakeTestFolder(QStringLiteral("packages"));
        ASSERT_TRUE(tmp->isValid());
        folder = tmp->path();
    }
    // The registry is closed and opened again; the classes of the program's own libraries come back.
    void TearDown() override
    {
        FinalizeFormRegistry();
        InitFormClassList();
        for (const TFormClass &c : classesBefore) RegisterFormClass(c);
    }
    // Copies a built library into the folder under the given file name.
    void stage(const QString &built, const QString &as)
    {
        ASSERT_TRUE(QFile::copy(QDir(kBuilt).filePath(built), QDir(folder).filePath(as)))
            << built.toStdString() << " as " << as.toStdString();
    }
    void stagePackage(const char *name)
    {
        const QString file = QStringLiteral("lib%1.so").arg(QString::fromLatin1(name));
        stage(file, file);
    }
    QString path(const char *file) const { return QDir(folder).filePath(QString::fromLatin1(file)); }

    std::unique_ptr<QTemporaryDir> tmp;
    QString folder;
    QList<TFormClass> classesBefore;
};

TEST_F(PackagesTest, LoadsByNameRegistersDerivesAcrossPackagesAndUnloadsLastLoadedFirst)
{
    // Sorted by name, TestFormsA (which requires TestFormsB) comes first: B is loaded as its dependency and its
    // unit initialised ahead of A's, then loaded once more when the loop reaches it.
    for (const char *p : {"TestFormsD", "TestFormsB", "TestFormsA"}) stagePackage(p);
    // A module already in the process is skipped whatever the case of its name; other files are no candidates.
    Dl_info base{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void *>(&FinalizeFormRegistry), &base));
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(base.dli_fname), path("LIBSTEMWERK.SO")));
    QFile readme(path("readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.close();

    TLogSpy log;
    LoadPackagesFrom(folder);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LoadedPackageFiles(),
              QStringList({path("libTestFormsA.so"), path("libTestFormsB.so"), path("libTestFormsD.so")}));
    EXPECT_EQ(TestFormsTraceTake(), QStringList({"init uTestBase", "init uTestDerived", "init uTestLate"}));
    EXPECT_EQ(registeredNames(), QStringList({"TfTestBase", "TfTestDerived", "TfTestLate"}));

    const TFormClass *derived = GetRegisterFormClass(QStringLiteral("TfTestDerived"));
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(derived->InheritsFrom(QStringLiteral("TfTestBase")));
    EXPECT_TRUE(derived->InheritsFrom(QStringLiteral("TForm")));
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("tftestderived")), nullptr) << "names are compared with their case";
    ASSERT_NE(GetClass(QStringLiteral("TfTestDerived")), nullptr) << "also in the platform's class registry";

    {
        TComponent owner(nullptr);
        TComponent *form = CreateComponentByClassName(QStringLiteral("TfTestDerived"), &owner);
        ASSERT_NE(dynamic_cast<TForm *>(form), nullptr);
        IBarcodeIntf *intf = Supports<IBarcodeIntf>(form);
        ASSERT_NE(intf, nullptr) << "the interface of the base package answers for a class of a package";
        EXPECT_TRUE(Supports(form, QString::fromLatin1(IID_IBarcodeIntf)));
        EXPECT_EQ(Supports<IBaseIntf>(form), nullptr);
        EXPECT_FALSE(intf->IsFormVisible());
        intf->DoShowForm(true);
        EXPECT_TRUE(intf->IsFormVisible());
        // The override runs, then the inherited handler of the other package, on the derived object.
        EXPECT_EQ(TestFormsTraceTake(),
                  QStringList({"TfTestDerived.DoAction", "TfTestDerived runs TfTestBase.DoAction"}));
    }

    FinalizeFormRegistry();
    EXPECT_EQ(GetClass(QStringLiteral("TfTestDerived")), nullptr);
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfTestBase")), nullptr);
    EXPECT_TRUE(LoadedPackageFiles().isEmpty());
    // D first; B's second load only lowers its count, so B goes with A, after A's units are finalised.
    EXPECT_EQ(TestFormsTraceTake(), QStringList({"fin uTestLate", "fin uTestDerived", "fin uTestBase"}));
    const QStringList modules = LoadedModules();
    for (const char *gone : {"libTestFormsA.so", "libTestFormsB.so", "libTestFormsD.so"})
        EXPECT_FALSE(modules.contains(QString::fromLatin1(gone))) << gone;
}

// A base screen derived across packages: TestFormsF's TfTestCardEx from TestFormsE's TfTestCard. The ancestor's
// package comes first by name and the derived one finds it loaded; they go in reverse.
TEST_F(PackagesTest, ABaseScreenDerivedAcrossPackagesAddsToItsAncestorsDeclarationAndRunsTheInheritedHandler)
{
    for (const char *p : {"TestFormsF", "TestFormsE"}) stagePackage(p);
    TLogSpy log;
    LoadPackagesFrom(folder);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LoadedPackageFiles(), QStringList({path("libTestFormsE.so"), path("libTestFormsF.so")}));
    EXPECT_EQ(TestFormsTraceTake(), QStringList({"init uTestCard", "init uTestCardEx"}));
    EXPECT_EQ(registeredNames(), QStringList({"TfTestCard", "TfTestCardEx"}));
    const TFormClass *derived = GetRegisterFormClass(QStringLiteral("TfTestCardEx"));
    ASSERT_NE(derived, nullptr);
    for (const char *ancestor : {"TfTestCard", "TfBase", "TForm"})
        EXPECT_TRUE(derived->InheritsFrom(QString::fromLatin1(ancestor))) << ancestor;

    {
        TComponent owner(nullptr);
        TComponent *made = CreateComponentByClassName(QStringLiteral("TfTestCardEx"), &owner);
        auto *form = dynamic_cast<TfBase *>(made);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ClassName(), QStringLiteral("TfTestCardEx"));

        // The ancestor's components, the base screen's, and the ones the descendant adds; "set" lines of both.
        auto *check = dynamic_cast<TAction *>(form->FindComponent(QStringLiteral("acCheck")));
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->ActionList(), form->AcListBase);
        EXPECT_EQ(check->Caption(), QStringLiteral("Провери в регистъра")) << "the descendant's caption wins";
        ASSERT_NE(form->acRefresh, nullptr);
        EXPECT_EQ(form->acRefresh->Caption(), QStringLiteral("Опресни картата"));
        auto *history = dynamic_cast<TButton *>(form->FindComponent(QStringLiteral("btnHistory")));
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(static_cast<TComponent *>(history->Parent()), form->FindComponent(QStringLiteral("pnlClient")));
        QStringList fields;
        for (const TFieldLine &line : form->FieldLines()) fields << line.Field;
        EXPECT_EQ(fields, QStringList({"Code", "Name", "Town"}));
        ASSERT_NE(form->CommandRow(QStringLiteral("acHistory")), nullptr);
        EXPECT_EQ(form->CommandRow(QStringLiteral("acHistory"))->FormID, 5300);

        // Through the interface of the base package: the ancestor's operation runs the action, whose handler is
        // the descendant's, which runs the ancestor's as its inherited handler.
        IBaseIntf *intf = Supports<IBaseIntf>(made);
        ASSERT_NE(intf, nullptr) << "the base screen's interface answers for a class of another package";
        EXPECT_TRUE(Supports(made, QString::fromLatin1(IID_IBaseIntf)));
        EXPECT_TRUE(intf->SaveDocument());
        EXPECT_EQ(TestFormsTraceTake(),
                  QStringList({"TfTestCardEx.acCheckExecute", "TfTestCardEx runs TfTestCard.acCheckExecute"}));
        intf->SetFormOwner(&owner);
        EXPECT_EQ(form->pblFormOwner, &owner);
        form->pblBringActSelectorForm = false;
        EXPECT_FALSE(intf->CanBringActSelectorForm());

        // The command row's handler is the descendant's: the row opens nothing.
        auto *historyAction = dynamic_cast<TAction *>(form->FindComponent(QStringLiteral("acHistory")));
        ASSERT_NE(historyAction, nullptr);
        EXPECT_TRUE(historyAction->Execute());
        EXPECT_EQ(TestFormsTraceTake(), QStringList({"TfTestCardEx.acHistoryExecute"}));

        // The ancestor itself keeps its own declaration and handler.
        TComponent *base = CreateComponentByClassName(QStringLiteral("TfTestCard"), &owner);
        ASSERT_NE(dynamic_cast<TfBase *>(base), nullptr);
        auto *baseCheck = dynamic_cast<TAction *>(base->FindComponent(QStringLiteral("acCheck")));
        ASSERT_NE(baseCheck, nullptr);
        EXPECT_EQ(baseCheck->Caption(), QStringLiteral("Провери"));
        EXPECT_EQ(base->FindComponent(QStringLiteral("btnHistory")), nullptr);
        EXPECT_TRUE(Supports<IBaseIntf>(base)->SaveDocument());
        EXPECT_EQ(TestFormsTraceTake(), QStringList({"TfTestCard runs TfTestCard.acCheckExecute"}));
    }

    FinalizeFormRegistry();
    EXPECT_EQ(GetClass(QStringLiteral("TfTestCardEx")), nullptr);
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfTestCard")), nullptr);
    EXPECT_TRUE(LoadedPackageFiles().isEmpty());
    EXPECT_EQ(TestFormsTraceTake(), QStringList({"fin uTestCardEx", "fin uTestCard"}));
    const QStringList modules = LoadedModules();
    for (const char *gone : {"libTestFormsE.so", "libTestFormsF.so"})
        EXPECT_FALSE(modules.contains(QString::fromLatin1(gone))) << gone;
}

// The third candidate fails in one of three ways: the packages before it stay loaded and registered, nothing of
// the failed file stays, and the failure is logged with the file's name. A file that cannot be loaded or a
// package that fails ends the loading (the one after it is not loaded); a library that is no package is passed
// over and the loading goes on.
TEST_F(PackagesTest, AFailingCandidateEndsTheLoadingAndLeavesNothingOfItself)
{
    struct Case {
        const char *name;
        const char *reason;   // part of the logged message
        QStringList trace;    // what the packages' units did
        bool goesOn;          // the package after it is loaded
    } const cases[] = {
        {"a text file", "Cannot load the package", {"init uTestBase", "init uTestDerived"}, false},
        {"a library without the package function",
         "is not a package",
         {"init uTestBase", "init uTestDerived", "init uTestLate"},
         true},
        {"a package whose initialisation fails",
         "the settings of uTestDoomed2 are missing",
         {"init uTestBase", "init uTestDerived", "init uTestDoomed1", "init uTestDoomed2", "fin uTestDoomed1"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const char *p : {"TestFormsA", "TestFormsB", "TestFormsD"}) stagePackage(p);
        if (QByteArray(c.name).startsWith("a text")) {
            QFile f(path("libTestFormsC.so"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a library\n");
        } else if (QByteArray(c.name).contains("without")) {
            stage(QStringLiteral("libNotAPackage.so"), QStringLiteral("libTestFormsC.so"));
        } else {
            stagePackage("TestFormsC");
        }

        TLogSpy log;
        LoadPackagesFrom(folder);
        QStringList files{path("libTestFormsA.so"), path("libTestFormsB.so")};
        QStringList classes{"TfTestBase", "TfTestDerived"};
        if (c.goesOn) {
            files << path("libTestFormsD.so");
            classes << "TfTestLate";
        }
        EXPECT_EQ(LoadedPackageFiles(), files);
        EXPECT_EQ(TestFormsTraceTake(), c.trace);
        EXPECT_EQ(registeredNames(), classes);
        EXPECT_EQ(GetClass(QStringLiteral("TfTestDoomed")), nullptr);
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log.lines[0].contains(QLatin1String("libTestFormsC.so"))) << log.lines[0].toStdString();
        EXPECT_TRUE(log.lines[0].contains(QLatin1String(c.reason))) << log.lines[0].toStdString();
        const QStringList modules = LoadedModules();
        EXPECT_FALSE(modules.contains(QStringLiteral("libTestFormsC.so")));
        EXPECT_EQ(modules.contains(QStringLiteral("libTestFormsD.so")), c.goesOn);

        FinalizeFormRegistry();
        InitFormClassList();
        QStringList finals{"fin uTestDerived", "fin uTestBase"};
        if (c.goesOn) finals.prepend("fin uTestLate");
        EXPECT_EQ(TestFormsTraceTake(), finals);
    }
}

// A program that ends with its packages loaded: the base package's finalisation takes the classes out and
// unloads the packages, last loaded first, and the process ends cleanly.
TEST_F(PackagesTest, PackagesStillLoadedWhenTheProgramEndsAreUnloadedInReverse)
{
    for (const char *p : {"TestFormsA", "TestFormsB", "TestFormsD"}) stagePackage(p);
    // The child runs in a program of its own: a forked copy would lack the threads of the test kit's fixtures.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv("TESTFORMS_TRACE_STDERR", "1");
            LoadPackagesFrom(folder);
            std::exit(LoadedPackageFiles().size() == 3 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "init uTestLate\ntrace: fin uTestLate\ntrace: fin uTestDerived\ntrace: fin uTestBase");
}

TEST_F(PackagesTest, AFolderWithoutPackagesLoadsNothingAndUnloadingDoesNothing)
{
    TLogSpy log;
    LoadPackagesFrom(folder);
    LoadPackagesFrom(folder + QStringLiteral("/missing"));
    EXPECT_TRUE(LoadedPackageFiles().isEmpty());
    UnloadDynamicPackige();
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(TestFormsTraceTake().isEmpty());
}

TEST_F(PackagesTest, APackageLoadedByItselfIsRecordedAndAFailureIsRaised)
{
    stagePackage("TestFormsD");
    stagePackage("TestFormsC");
    LoadPackage(path("libTestFormsD.so"));
    EXPECT_THROW(LoadPackage(path("libTestFormsC.so")), EPackageError);
    EXPECT_EQ(LoadedPackageFiles(), QStringList{path("libTestFormsD.so")});
    EXPECT_EQ(registeredNames(), QStringList{"TfTestLate"});
}

class TfOne : public TForm {
public:
    using TForm::TForm;
};
class TfTwo : public TForm {
public:
    using TForm::TForm;
};

TEST_F(PackagesTest, TheRegistryHoldsEachClassOnceFindsTheFirstOfANameAndClosesAtFinalisation)
{
    TLogSpy log;
    RegisterFormClass<TfOne>();
    RegisterFormClass<TfOne>();
    EXPECT_EQ(registeredNames(), QStringList{"TfOne"});
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('|')).toStdString();

    // Another class under a known name: listed, found second, kept out of the platform's registry and logged.
    TFormClass other = FormClassOf<TfTwo>();
    other.Name = QStringLiteral("TfOne");
    RegisterFormClass(other);
    EXPECT_EQ(registeredNames(), QStringList({"TfOne", "TfOne"}));
    ASSERT_NE(GetRegisterFormClass(QStringLiteral("TfOne")), nullptr);
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfOne"))->Type, &typeid(TfOne));
    EXPECT_EQ(GetClass(QStringLiteral("TfOne"))->Create, FormClassOf<TfOne>().Create);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains(QLatin1String("TfOne"))) << log.lines[0].toStdString();

    UnRegisterFormClass();
    EXPECT_EQ(GetClass(QStringLiteral("TfOne")), nullptr);
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfOne")), nullptr);
    RegisterFormClass<TfTwo>();
    EXPECT_TRUE(RegisteredFormClasses().isEmpty()) << "no registration after the list is freed";
    EXPECT_EQ(GetClass(QStringLiteral("TfTwo")), nullptr);
}

}   // namespace
}
