// The query filter language (a table of texts and the rows they give), the session markers, and the start-up
// screens: which rows open which screen with which options, and the server's list for a logged-in user.
#include "shell/QueryFilter.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/ui/Timer.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QueryFilterTestUnit {

namespace {

// Gives each test a session with known values: company 7, group 12, user MARIA. The markers in a
// filter text are filled from the global LocalData, so the expected rows below depend on these
// three values.
class QueryFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh record first, so that nothing an earlier test left in the global shows through
        // in the fields not set here.
        LocalData = TLocalData();
        LocalData.CompanyID = QStringLiteral("7");
        LocalData.BGId = QStringLiteral("12");
        LocalData.UserId = QStringLiteral("MARIA");
        // The hook holds this fixture's pointer, so it must be gone before the fixture is;
        // TearDown takes it off.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
    }
    void TearDown() override
    {
        SetWriteToLogHook(nullptr);
        LocalData = TLocalData();
    }
    QStringList logged;
};

// "Null", or the rows joined by ";" with their elements (texts, as every element is) joined by "|".
QString rowsText(const Variant &v)
{
    // Null is kept apart from an array without rows, which would come out as an empty text.
    if (v.IsNull()) return QStringLiteral("Null");
    QStringList rows;
    for (const Variant &row : v.Elements()) {
        QStringList items;
        for (const Variant &e : row.Elements()) {
            // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
            // giving a QString cannot do.
            EXPECT_EQ(e.VarType(), varUString);
            items << VarToStr(e);
        }
        // An empty fourth text still gets its separator, so a row without a link ends in "|", as
        // in "Status|=|1|".
        rows << items.join(u'|');
    }
    return rows.join(u';');
}

}   // namespace

TEST_F(QueryFilterTest, TextsGiveTheirRows)
{
    // The link sign opens a condition, but its word lands in the row before it:
    // "A,=,1,&B,<>,2,|C,..." gives AND to A, OR to B and nothing to C. A table name is put before
    // each field with a dot. A marker replaces the whole value, so "x<#(CURRENTBGROUP)y" gives 12.
    // Fewer than three texts give Null, and texts after the third are dropped.
    struct Case {
        const char *text;
        const char *table;
        const char *rows;   // rows joined by ";", their four texts by "|"
    } cases[] = {
        {"Status,=,1", "", "Status|=|1|"},
        {"A,=,1,&B,<>,2,|C,=,<#(CURRENTUSER)", "", "A|=|1|AND;B|<>|2|OR;C|=|MARIA|"},
        {"Code,LIKE,K%,&Comp_Id,=,<#(CURRENTCOMPANY)#>", "N_Contragent",
         "N_Contragent.Code|LIKE|K%|AND;N_Contragent.Comp_Id|=|7|"},
        {"BG,=,x<#(CURRENTBGROUP)y", "", "BG|=|12|"},
        {"A,=", "", "Null"},
        {"", "", "Null"},
        {"A,=,1,2,3", "", "A|=|1|"},
    };
    for (const Case &c : cases) {
        const Variant v = ReturnQueryFilter(QString::fromUtf8(c.text), QString::fromUtf8(c.table));
        EXPECT_EQ(rowsText(v), QString::fromUtf8(c.rows)) << c.text;
    }
    // Holds for the short texts too: "A,=" and the empty text give Null without a word in the log.
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(QueryFilterTest, TheCompanyMarkerWithoutACompanyGivesTheFirstCompany)
{
    // Blanks count as no company, just as the empty text does.
    for (const char *id : {"", "   "}) {
        LocalData.CompanyID = QString::fromLatin1(id);
        EXPECT_EQ(ConvertFilterValue(QStringLiteral("pre<#(CURRENTCOMPANY)#>post")), QStringLiteral("001")) << id;
    }
    // The first marker in the table's order wins; a value without one stays.
    LocalData.CompanyID = QStringLiteral("3");
    // The user marker stands first in the text, yet the company's value 3 comes out: the place in
    // the text does not decide.
    EXPECT_EQ(ConvertFilterValue(QStringLiteral("<#(CURRENTUSER)<#(CURRENTCOMPANY)")), QStringLiteral("3"));
    EXPECT_EQ(ConvertFilterValue(QStringLiteral("<#CURRENTUSER")), QStringLiteral("<#CURRENTUSER"));
}

TEST_F(QueryFilterTest, ATextThatCannotBeReadIsLoggedWithTheUserAndGivesTheRowsReadBeforeIt)
{
    // Each condition must end in a comma before the next link sign. In "A,=,1&B,=,2" the fault is
    // already in the first condition, so no row is left; in the last case A and B are complete and
    // only "C" fails. Reading stops at the fault: the sound "C,=,3" of the first two cases is not
    // among the rows.
    struct Case {
        const char *text;
        int rows;
        const char *says;
    } cases[] = {
        {"A,=,1,&B,<>,|C,=,3", 1, "няма поле, оператор и стойност"},
        {"A,=,1,&B,<>|C,=,3", 1, "липсва запетая"},
        {"A,=,1&B,=,2", 0, "липсва запетая"},
        {"A,=,1,&B,=,2,&C", 2, "„C“"},
    };
    for (const Case &c : cases) {
        // The check below wants exactly one message for each text, so those of the case before
        // must go.
        logged.clear();
        const Variant v = ReturnQueryFilter(QString::fromUtf8(c.text), QString());
        // A text that fails in its first condition may give Null, which counts here as 0 rows.
        EXPECT_EQ(v.IsNull() ? 0 : v.Count(), c.rows) << c.text;
        // ASSERT, because the lines below read logged[0].
        ASSERT_EQ(logged.size(), 1) << c.text;
        EXPECT_TRUE(logged[0].contains(QString::fromUtf8(c.says))) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].contains(QString::fromUtf8(c.text))) << logged[0].toStdString();
        EXPECT_TRUE(logged[0].endsWith(QStringLiteral("User: MARIA"))) << logged[0].toStdString();
    }
}

// ---- start-up screens ------------------------------------------------------------------------------------------

// A screen that only notes how it was asked to open.
class TfStartProbe : public TfBase {
public:
    using TfBase::TfBase;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &, const Variant &RestrictFilter,
                            TSelectionList &, const TDefaultValues &, const Variant &) override
    {
        // Keeps values, not references: the arguments and the screen itself may be gone when the
        // test looks.
        Opened.append({Form_Id, ShowOption, RestrictFilter});
        Release();
        return 0;
    }
    struct TOpened {
        int FormId;
        TShowOption Options;
        Variant Restrict;
    };
    // Static, so that it outlives the screens. It also outlives a test, which is why SetUp clears
    // it.
    static QList<TOpened> Opened;
};
QList<TfStartProbe::TOpened> TfStartProbe::Opened;
static const TScreenDeclaration StartProbeDecl(typeid(TfStartProbe), R"~(
)~");

namespace {
// Puts the probe class behind three catalogue rows, 400, 410 and 420. As all three open the same
// class, only the recorded FormId tells which row was used.
class StartScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("start-screens"));
        registerProbes<TfStartProbe>();
        TfStartProbe::Opened.clear();
        login();
        // A fatal failure inside login() leaves only login(), so SetUp has to ask for it and stop
        // by itself.
        if (HasFatalFailure()) return;
        for (const char *id : {"400", "410", "420"})
            AddFormData(id, TFormData("Проба", "TfStartProbe", "", 400, "", "N_Item", 0, "", "", "", false));
    }
};
}   // namespace

TEST_F(StartScreensTest, EachRowOpensItsScreenWithTheOptionsOfItsShowModal)
{
    TStartScreens starts(nullptr);
    // Replaces the reading of the list with fixed rows, so the cases do not depend on what the
    // server holds for the user.
    starts.ReadFormsToStart = [] {
        return QList<TFormToStart>{
            {Variant(400), QStringLiteral("Code,LIKE,A%"), Variant(0), QString()},
            {Variant::Null(), QStringLiteral("x,=,1"), Variant(1), QString()},
            {Variant(QStringLiteral("-1")), QString(), Variant(1), QString()},
            {Variant(410), QStringLiteral("Comp_Id,=,<#(CURRENTCOMPANY)"), Variant(1), QStringLiteral("N_Contragent")},
            {Variant(420), QStringLiteral("Code,=,1"), Variant::Null(), QString()},
        };
    };
    // Five rows, three screens: the row with a Null FormID and the one with "-1" are passed over.
    EXPECT_EQ(starts.OpenFormsToStart(), 3);
    ASSERT_EQ(TfStartProbe::Opened.size(), 3);
    // Taken only after all screens have opened, since a growing list may move its elements and
    // leave references hanging.
    const auto &a = TfStartProbe::Opened[0], &b = TfStartProbe::Opened[1], &c = TfStartProbe::Opened[2];
    EXPECT_EQ(a.FormId, 400);
    EXPECT_EQ(a.Options, (TShowOption{so_Normal, so_CloseOnEmptyCDS, so_StartForm}));
    EXPECT_EQ(rowsText(a.Restrict), QStringLiteral("Code|LIKE|A%|"));
    EXPECT_EQ(b.FormId, 410);
    // ShowModal 1 adds so_LockMainPanel to the three options that ShowModal 0 gives.
    EXPECT_EQ(b.Options, (TShowOption{so_Normal, so_CloseOnEmptyCDS, so_StartForm, so_LockMainPanel}));
    // The marker became 1, the company of the login, and the row's table name was put before the
    // field.
    EXPECT_EQ(rowsText(b.Restrict), QStringLiteral("N_Contragent.Comp_Id|=|1|"));
    EXPECT_EQ(c.FormId, 420);
    // The row did carry "Code,=,1"; with a Null ShowModal the screen opens but the text is not
    // used.
    EXPECT_TRUE(c.Restrict.IsNull()) << "no ShowModal: no restricting filter";
}

TEST_F(StartScreensTest, TheTimerOpensTheServersScreensOnlyWhenTheLoginAsksForThem)
{
    TStartScreens starts(nullptr);
    const QList<TFormToStart> rows = TStartScreens::ServerFormsToStart();
    ASSERT_EQ(rows.size(), 1);   // the demo user's item list
    EXPECT_EQ(rows[0].FormId.ToInt(), 400);

    // The flag doubles as the expected number of screens: 0 opens none, 1 opens the single row
    // checked above.
    for (int formsToStart : {0, 1}) {
        TfStartProbe::Opened.clear();
        LocalData.FormsToStart = qint8(formsToStart);
        starts.FormShown();
        // One millisecond short of the delay nothing may open; the next Advance reaches 200 ms and
        // the timer fires.
        clock.Advance(199);
        EXPECT_TRUE(TfStartProbe::Opened.isEmpty());
        clock.Advance(1);
        EXPECT_FALSE(clock.IsRunning(starts.tmrShowActivities)) << "the timer fires once";
        EXPECT_EQ(TfStartProbe::Opened.size(), formsToStart) << formsToStart;
        // Lets work still queued by this round run before the next one clears the list and starts
        // the timer again.
        Application()->ProcessMessages();
    }
}
}
