// The cheap check before posting (CheckCanPostDocument) with the payment method's answers scripted: a direct
// method wants a cashier, a method that is not direct or not found does not, a method the server cannot read
// refuses (logged, no box), and the request names the method in the session's company and business group.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/net/CborVariant.h"
#include "platform/net/ScriptedServer.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace PostingCheckTestUnit {

// Runs the posting check of a bare TfBase screen through a real TDM connected over loopback to a
// scripted server. The fixture holds the next answer and row count; the RequestValue handler
// returns them and records the filter it received. The test sets these fields before each call and
// inspects the first recorded filter after the last. User interface, log hook, paths and session
// data are program-wide, so SetUp replaces them before the connection and screen exist, and
// TearDown resets them once both are gone.
class TfPostingCheckProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration PostingCheckProbeDecl(typeid(TfPostingCheckProbe), R"~(
object pnlClient: TPanel Align=alClient
)~");

namespace {

class PostingCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("posting-check"));
        const QString root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        previousUI = SetUIService(&ui);
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        LocalData = TLocalData();
        LocalData.CompanyID = QStringLiteral("1");
        LocalData.BGId = QStringLiteral("2");
        LocalData.UserId = QStringLiteral("PESHO");
        // The port is taken from the running server, so the settings file has to be written here,
        // before SetUpRemoteCon below.
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=127.0.0.1\nServerPort=%1\n").arg(server.Port()).toUtf8());
        f.close();
        for (const char *m : {"GetSessionId", "RequestValue"}) server.Publish(ServerMethod(ServerMethodIndex(m)));
        server.On(QStringLiteral("GetSessionId"),
                  [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
        // The fourth parameter carries the filter. The answer goes back in the fifth of six places
        // with the others undefined, and rows takes the position in which GetSessionId returns its
        // session id.
        server.On(QStringLiteral("RequestValue"), [this](const TScriptedServer::TCall &call) {
            std::lock_guard lock(mu);
            filters << CborToVariant(call.Params[3]);
            const QCborValue none(QCborSimpleType::Undefined);
            return TScriptedServer::Answer({none, none, none, none, VariantToCbor(answer), none}, rows);
        });
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        screen = new TfPostingCheckProbe(nullptr);
        screen->Construct();
    }
    void TearDown() override
    {
        delete screen;
        dm.reset();
        // An expected message that never appeared fails the test here, while the scripted
        // interface is still installed.
        EXPECT_EQ(ui.PendingExpectations(), 0);
        SetUIService(previousUI);
        SetWriteToLogHook(nullptr);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
    }

    std::unique_ptr<QTemporaryDir> tmp;
    QStringList logged;
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
    TScriptedServer server;
    std::unique_ptr<TDM> dm;
    // Stays null if an assertion in SetUp fails earlier; TearDown runs even then, and deleting
    // null does nothing.
    TfPostingCheckProbe *screen = nullptr;
    std::mutex mu;
    // One entry for each RequestValue call, kept across the cases.
    QList<Variant> filters;
    Variant answer;
    // 1 stands for a method found, 0 for none found and -1 for a failed read.
    int rows = 1;
};

}   // namespace

TEST_F(PostingCheckTest, TheDocumentsPaymentMethodDecidesWhetherACashierIsNeeded)
{
    // The first and last rows give the same server answer and differ only in the user, so the last
    // shows that SYSADMIN passes where PESHO is refused.
    struct TCase {
        const char *label;
        const char *user;
        Variant answer;
        int rows;
        bool box;   // the cashier refusal shown
        bool logs;
        bool result;
    } cases[] = {
        {"a direct method", "PESHO", Variant(1), 1, true, false, false},
        {"a method that is not direct", "PESHO", Variant(0), 1, false, false, true},
        {"a method not found", "PESHO", Variant::Null(), 0, false, false, true},
        {"a method the server cannot read", "PESHO", Variant::Null(), -1, false, true, false},
        {"the administrator is a cashier", "SYSADMIN", Variant(1), 1, false, false, true},
    };
    for (const TCase &c : cases) {
        LocalData.UserId = QString::fromLatin1(c.user);
        answer = c.answer;
        rows = c.rows;
        logged.clear();
        if (c.box) ui.ExpectMessage(mrOk, QStringLiteral("Няматe права за работа с каса!"));
        // The interface keeps its boxes from case to case, so only the difference counts: after
        // the first case the total is 1, and the second must add 0.
        const qsizetype before = ui.ShownOf(TShownKind::MessageBox).size();
        EXPECT_EQ(screen->CheckCanPostDocument(QStringLiteral("7"), QStringLiteral("115632455"), 0, 2), c.result)
            << c.label;
        EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size() - before, c.box ? 1 : 0) << c.label;
        EXPECT_EQ(logged.size(), c.logs ? 1 : 0) << c.label;
    }
    ASSERT_FALSE(filters.isEmpty());
    const Variant filter = filters.first();
    // Three conditions, each with its column at 0 and its value at 2. Company 1 and group 2 from
    // SetUp arrive quoted, the method id 7 without quotes.
    ASSERT_EQ(filter.Count(), 3);
    EXPECT_EQ(VarToStr(filter[0][0]), QStringLiteral("N_CashBankOperation.Comp_Id"));
    EXPECT_EQ(VarToStr(filter[0][2]), QStringLiteral("'1'"));
    EXPECT_EQ(VarToStr(filter[1][2]), QStringLiteral("'2'"));
    EXPECT_EQ(VarToStr(filter[2][0]), QStringLiteral("N_CashBankOperation.PaymentMethod_Id"));
    EXPECT_EQ(VarToStr(filter[2][2]), QStringLiteral("7"));
}

}
