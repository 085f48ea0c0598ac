// The choice of a transfer's objects (10760) against the server program: both lists hold the company's business
// groups but the user's own, the transit list preselects the inventory setup's default transit group unless it is
// the user's own, the source label takes the opener's "lSourceObject", OK answers [source id, name, transit id,
// name] and Cancel leaves the answer untouched; without a default transit group the dialog is refused.
#include "service/transfers/uSelectObjectsForTransfer.h"

#include "base/connection/DataModule.h"
#include "base/forms/Packages.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace SelectObjectsForTransferTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class SelectObjectsForTransferTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("transfer-objects"), ProgramBeside(), QString());
        // The package is loaded as the client loads it, so that its screen classes are registered.
        const QString atelix = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/libAtelix.so";
        ASSERT_TRUE(QFileInfo::exists(atelix));
        if (!LoadedPackageFiles().contains(atelix)) LoadPackage(atelix);
    }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    void login(const char *company, const char *group)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    void run(const QString &sql)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        ASSERT_EQ(peek->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    struct TSeen {
        QStringList sources, transits;
        QString transit, label;
    };
    // Opens the dialog, notes what it offers and closes it by OK or Cancel; the modal result.
    int choose(bool ok, TSeen &seen, Variant &answer, const TDefaultValues &defaults = {})
    {
        ui.ExpectModal(
            [&seen, ok](TCustomForm *f) {
                auto *d = static_cast<TfSelectObjectsForTransfer *>(f);
                for (int i = 0; i < d->cboxSourceObject->Items()->Count(); ++i)
                    seen.sources << d->cboxSourceObject->Items()->Strings(i);
                for (int i = 0; i < d->cboxTranzitObject->Items()->Count(); ++i)
                    seen.transits << d->cboxTranzitObject->Items()->Strings(i);
                const int t = d->cboxTranzitObject->ItemIndex();
                seen.transit = t >= 0 ? d->cboxTranzitObject->Items()->Strings(t) : QString();
                seen.label = d->lSourceObject->Caption();
                (ok ? d->btnOk : d->btnCancel)->Click();
            },
            QStringLiteral("TfSelectObjectsForTransfer"));
        TDialogParams params;
        params.HintCaption = s("Генериране на трансфер от склад");
        params.DefValues = defaults;
        return RequestForm(10760, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                           nullptr, &params, &answer);
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(SelectObjectsForTransferTest, TheListsLeaveOutTheUsersGroupAndOkAnswersTheChosenObjects)
{
    login("1", "1");
    TSeen seen;
    Variant answer = Variant(QStringLiteral("untouched"));
    EXPECT_EQ(choose(true, seen, answer), mrOk);
    const QStringList others{s("Склад Пловдив"), s("Магазин Варна")};
    EXPECT_EQ(seen.sources, others);
    EXPECT_EQ(seen.transits, others);
    EXPECT_EQ(seen.transit, s("Склад Пловдив"));   // the setup's default transit group 2
    EXPECT_EQ(seen.label, s("Обект източник"));
    ASSERT_TRUE(VarIsArray(answer));
    EXPECT_EQ(VarToStr(answer[0]) + "|" + VarToStr(answer[1]) + "|" + VarToStr(answer[2]) + "|" + VarToStr(answer[3]),
              s("2|Склад Пловдив|2|Склад Пловдив"));
}

TEST_F(SelectObjectsForTransferTest, CancelLeavesTheAnswerAndTheOpenerRenamesTheSourceLabel)
{
    login("1", "2");
    TSeen seen;
    Variant answer = Variant(QStringLiteral("untouched"));
    EXPECT_NE(choose(false, seen, answer, {{QStringLiteral("lSourceObject"), Variant(s("Обект получател"))}}), mrOk);
    EXPECT_EQ(VarToStr(answer), QStringLiteral("untouched"));
    EXPECT_EQ(seen.sources, (QStringList{s("Централен офис София"), s("Магазин Варна")}));
    EXPECT_EQ(seen.transit, QString());   // the default transit group is the user's own
    EXPECT_EQ(seen.label, s("Обект получател"));
}

TEST_F(SelectObjectsForTransferTest, WithoutADefaultTransitGroupTheDialogIsRefused)
{
    run(QStringLiteral("UPDATE C_InventorySetup SET DefaultTransitBG = NULL WHERE Id = '2'"));
    login("2", "1");
    ui.ExpectMessage(mrOk, QStringLiteral("DefaultTransitBG"));
    Variant answer = Variant(QStringLiteral("untouched"));
    TDialogParams params;
    EXPECT_NE(RequestForm(10760, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                          nullptr, &params, &answer),
              mrOk);
    EXPECT_EQ(VarToStr(answer), QStringLiteral("untouched"));
}

}   // namespace SelectObjectsForTransferTestUnit
