// Opening a screen that fails, against the real application server over loopback: every failure gives 0, shows
// its message, leaves no screen behind and no dynamic provider on the server.
#include "base/forms/Base.h"
#include "base/forms/BaseCommon.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/Timer.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace OpeningFailuresTestUnit {

// A list screen that remembers the providers its datasets were bound to, so that a test can ask the server about
// them after the screen is gone.
class TfProviderProbe : public TfBase {
public:
    using TfBase::TfBase;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override
    {
        for (const TCDSOptions &e : pblUsedCDS) Providers << e.ProviderName;
        return TfBase::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, DefValues, Params);
    }
    static QStringList Providers;
};
QStringList TfProviderProbe::Providers;
static const TScreenDeclaration ProviderProbeDecl(typeid(TfProviderProbe), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

// A screen that lets a failure of its own showing through, before anything is shown.
class TfThrowingProbe : public TfProviderProbe {
public:
    using TfProviderProbe::TfProviderProbe;
    TModalResult DoShowForm(int, const TShowOption &, const Variant &, const Variant &, TSelectionList &,
                            const TDefaultValues &, const Variant &) override
    {
        for (const TCDSOptions &e : pblUsedCDS) Providers << e.ProviderName;
        throw Exception(QStringLiteral("Пробният екран не може да се покаже"));
    }
};
static const TScreenDeclaration ThrowingProbeDecl(typeid(TfThrowingProbe), R"~(
)~");

// A dialog; without the rights it is refused before it shows.
class TfRefusedDialog : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
};
static const TScreenDeclaration RefusedDialogDecl(typeid(TfRefusedDialog), R"~(
object edAnswer: TEdit in tsBaseSheet Left=8 Top=8 Width=200 Height=21
)~");

namespace {
class OpeningFailuresTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("opening-failures"));
        registerProbes<TfProviderProbe, TfThrowingProbe, TfRefusedDialog>();
        TfProviderProbe::Providers.clear();
    }
    // Logs the user in and points the contragent list's catalogue entry at the probe screen.
    void login(const char *user, const char *password, const char *group, const char *cls = "TfProviderProbe")
    {
        ScreenServerTest::login(user, password, group);
        if (HasFatalFailure()) return;
        catalogueContragents(410, QString::fromLatin1(cls));
    }
    static int probes() { return CountScreens<TfProviderProbe>(); }   // visible or not
    // Every provider the probe was bound to is gone from the server: deleting it again is refused.
    void expectNoProviderLeft()
    {
        ASSERT_FALSE(TfProviderProbe::Providers.isEmpty());
        for (const QString &p : TfProviderProbe::Providers) {
            ASSERT_FALSE(p.isEmpty());
            EXPECT_EQ(dm->GetServerMethods()->DeleteDynamicProvider(p), -1) << p.toStdString();
        }
    }
};
}

TEST_F(OpeningFailuresTest, AnOpenedScreenHoldsItsProviderUntilItIsDestroyed)
{
    login("SYSADMIN", "admin", "1");
    EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
    ASSERT_EQ(probes(), 1);
    ASSERT_EQ(TfProviderProbe::Providers.size(), 1);
    // While the screen lives its provider answers; a fresh one can be made and dropped beside it.
    QString other;
    ASSERT_GE(dm->GetServerMethods()->CreateDynamicProvider(other, true), 0);
    EXPECT_NE(other, TfProviderProbe::Providers.first());
    EXPECT_GE(dm->GetServerMethods()->DeleteDynamicProvider(other), 0);
    FreeScreens<TfProviderProbe>();
    expectNoProviderLeft();
}

TEST_F(OpeningFailuresTest, AMissingReadRightClosesTheScreenAndDropsItsProvider)
{
    // The store role may read the contragents' list in the demo (its buyers choose vendors): here it may not.
    {
        TTestClient admin(server->Port());
        ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        ASSERT_EQ(admin.S().ExecuteSQLScript(
                      QStringLiteral("DELETE FROM N_UserRightsDetail WHERE Master_Id = 'STORE' AND Object_Id = 410")),
                  0);
    }
    login("MARIA", "maria2024", "2");
    ui.ExpectMessage(mrOk, "410");
    EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(probes(), 0);
    EXPECT_TRUE(logged.join('\n').contains("410"));
    expectNoProviderLeft();
}

TEST_F(OpeningFailuresTest, AServerThatFailsTheDataRequestLeavesNoScreenAndNoProvider)
{
    login("SYSADMIN", "admin", "1");
    // A filter on a column the query does not have: the server fails the request after the provider was made.
    const Variant filter = VarArrayOf({VarArrayOf(
        {Variant(QStringLiteral("NoSuchColumn")), Variant(QStringLiteral("=")), Variant(1), Variant(QString())})});
    ui.ExpectMessage(mrOk, "");
    EXPECT_EQ(RequestForm(410, {so_Normal}, filter), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(probes(), 0);
    EXPECT_FALSE(logged.isEmpty());
    expectNoProviderLeft();
}

TEST_F(OpeningFailuresTest, AScreenTheServerDoesNotKnowIsReportedAndOpensNothing)
{
    login("SYSADMIN", "admin", "1");
    const int before = Screen()->FormCount();
    ui.ExpectMessage(mrOk, "9999");
    EXPECT_EQ(RequestForm(9999, {so_Normal}), 0);
    EXPECT_EQ(Screen()->FormCount(), before);
    // Nothing was kept in the catalogue: asking again asks the server again and says so again.
    ui.ExpectMessage(mrOk, "9999");
    EXPECT_EQ(GetFromDataObject(QStringLiteral("9999"), 0), nullptr);
}

TEST_F(OpeningFailuresTest, AScreenThatLetsItsFailureThroughIsReportedAndFreed)
{
    login("SYSADMIN", "admin", "1", "TfThrowingProbe");
    ui.ExpectMessage(mrOk, "не може да се покаже");
    EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_TRUE(logged.join('\n').contains("не може да се покаже"));
    EXPECT_EQ(probes(), 0);
    expectNoProviderLeft();
}

TEST_F(OpeningFailuresTest, ADialogRefusedForItsRightsIsNotLeftBehind)
{
    login("MARIA", "maria2024", "2", "TfRefusedDialog");
    TDialogParams params;
    Variant answer;
    ui.ExpectMessage(mrOk, "410");
    EXPECT_EQ(RequestForm(410, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                          nullptr, &params, &answer),
              0);
    Application()->ProcessMessages();
    EXPECT_TRUE(logged.join('\n').contains("410"));
    EXPECT_EQ(CountScreens<TfRefusedDialog>(), 0);
}

TEST_F(OpeningFailuresTest, TheCatalogueAsksTheServerOnceForAScreenItDoesNotCarry)
{
    login("SYSADMIN", "admin", "1");
    // The contragent card is not in the catalogue: it comes from the server and is kept.
    const int before = dm->Gl_FormData ? dm->Gl_FormData->Count() : 0;
    TFormData *card = GetFromDataObject(QStringLiteral("411"), 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->FormClass, "TfEdContragent");
    EXPECT_EQ(card->CaptionFields, "Code;Name");
    EXPECT_EQ(card->dsIndex, 0);
    ASSERT_EQ(dm->Gl_FormData->Count(), before + 1);
    EXPECT_EQ(GetFromDataObject(QStringLiteral("411"), 0), card);
    EXPECT_EQ(dm->Gl_FormData->Count(), before + 1);
    // One FormID, two dataset indexes: index 0 takes the first in catalogue order, another index its own entry.
    TFormData *second = AddFormData("411", TFormData("Детайл", "TfProviderProbe", "", 0, "", "", 2, "", "", "", false));
    EXPECT_EQ(GetFromDataObject(QStringLiteral("411"), 0), card);
    EXPECT_EQ(GetFromDataObject(QStringLiteral("411"), 2), second);
}

// A dialog whose FormID the catalogue lacks: the catalogue's lookup says so, and the dialog ends without a
// second message of its own.
TEST_F(OpeningFailuresTest, ADialogWhoseFormIdTheCatalogueLacksIsSaidOnce)
{
    login("SYSADMIN", "admin", "1");
    auto *dlg = new TfRefusedDialog(nullptr);
    dlg->Construct();
    dlg->SetFormRights(9999, true);
    TDialogParams params;
    ui.ExpectMessage(mrOk, "9999");
    EXPECT_THROW(dlg->DoShowForm(9999, {so_Normal}, params, nullptr), EAbort);
    EXPECT_FALSE(dlg->Visible());
    FreeComponentNow(dlg);
}
}
