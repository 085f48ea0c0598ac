// The Intrastat journal's two flows in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's menu: each flow's screen,
// titled by its menu entry, opens on the default batch of its own flow (the arrivals' screen passes over the default
// batch holding dispatches to the default arrivals' batch of the demo's period), a line entered with Ins and saved goes
// into that batch, and the server keeps each batch to one flow whatever writes into it.
#include "accounting/intrastat/uEdIntrastatJournal.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

namespace QtIntrastatFlowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
};

class QtIntrastatFlowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("intrastat-flows-wm")); }
    // Runs the statements on the server's database; the database's refusal, or an empty text.
    QString execute(const QString &sql)
    {
        try {
            Database db;
            db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
            db.ExecScript(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

// A flow's screen, the batch it opens on and the flow of its lines.
struct TFlowCase {
    const char *node, *batch, *batchName;
    int flow;
};

}   // namespace

TEST_F(QtIntrastatFlowsTest, EachFlowsScreenOpensOnABatchOfItsFlowAndItsNewLineGoesThere)
{
    const TFlowCase cases[] = {
        // The first default batch holds dispatches: the next default one, the arrivals of March (empty).
        {"Интрастат - пристигания", "ИНТР-П-0324", "Пристигания 03.2024", 0},
        {"Интрастат - изпращания", "ИНТР-И-0324", "Изпращания 03.2024", 1},
    };
    const bool ran = runClient([&] {
        for (const TFlowCase &c : cases) {
            SCOPED_TRACE(c.node);
            auto *screen = Menu::openFromMenu<TfEdIntrastatJournal>(QString::fromUtf8(c.node));
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(VarToStr(screen->BatchId()), QString::fromUtf8(c.batch));
            EXPECT_EQ(screen->dbcbBatchName->Text(), QString::fromUtf8(c.batchName));
            // The window is titled by its flow, as the menu names it.
            EXPECT_EQ(re::WindowOf(screen)->windowTitle(), QString::fromUtf8(c.node));
            QtHelpers::save(TQtUIService::Grab(screen), QStringLiteral("intrastat_flow_%1").arg(c.flow));
            // Neither posting nor an item's card: no button offers them.
            for (const char *button : {"btnPosting", "btnArticle"}) {
                QWidget *w = TQtUIService::WidgetOf(re::FindControl(screen, QString::fromLatin1(button)));
                EXPECT_TRUE(!w || !w->isVisible()) << button;
            }
            // A new line by Ins in the grid, of the screen's flow, saved into the batch shown.
            TClientDataSet *ds = screen->cdsMaster;
            const int before = ds->RecordCount();
            re::ClickWidget(TQtUIService::WidgetOf(screen->dbgMaster), QPoint(40, 40));
            EXPECT_TRUE(re::PressKey(screen, Qt::Key_Insert));
            ASSERT_TRUE(QtHelpers::waitUntil([ds] { return ds->State() == dsInsert; }, "a new line"));
            EXPECT_EQ(ds->FieldByName(QStringLiteral("RowType"))->AsInteger(), c.flow);
            EXPECT_EQ(ds->FieldByName(QStringLiteral("RowNo"))->AsInteger(), before + 1);
            const struct {
                const char *field, *value;
            } values[] = {{"Item_Id", "84713000"}, {"Country_Code", "DE"}, {"DealKind", "11"},
                          {"Weight", "12.5"},      {"Value_LCY", "1200"},  {"StatValue_LCY", "1250"}};
            for (const auto &v : values)
                ds->FieldByName(QString::fromLatin1(v.field))->SetAsString(QString::fromLatin1(v.value));
            ds->Post();
            screen->acSave->Execute();
            EXPECT_TRUE(QtHelpers::waitUntil([ds] { return ds->Active() && ds->ChangeCount() == 0; }, "saved"));
            EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(DISTINCT RowType) || ' ' || count(*) FROM "
                                            "G_IntrastatDeclaration WHERE Comp_Id = '1' AND JournalBatch_Id = '%1'")
                                 .arg(QString::fromUtf8(c.batch))),
                      QStringLiteral("%1 %2").arg(c.flow).arg(before + 1));
            EXPECT_TRUE(c.flow == 0 ? Menu::closeByEsc(screen) : Menu::closeByButton(screen));
        }
    });
    EXPECT_TRUE(ran);
}

// Whatever writes into a batch, a line of the other flow than the batch's lines is refused with the reason, and a
// line moved to a batch of the other flow too; a batch without lines takes either.
TEST_F(QtIntrastatFlowsTest, TheServerKeepsEachBatchToOneFlow)
{
    const QString line = QStringLiteral(
        "INSERT INTO G_IntrastatDeclaration (Comp_Id, JournalBatch_Id, RowNo, RowType, Item_Id, Weight, Value_LCY, "
        "StatValue_LCY) VALUES ('1', '%1', 9, %2, '84713000', 1, 10, 10)");
    const struct {
        const char *why, *sql;
        bool refused;
    } cases[] = {
        {"an arrival into the dispatches", "INSERT:ИНТР-И-0324:0", true},
        {"a dispatch into the dispatches", "INSERT:ИНТР-И-0324:1", false},
        {"an arrival into the empty batch", "INSERT:ИНТР-П-0324:0", false},
        {"a dispatch into the arrivals now", "INSERT:ИНТР-П-0324:1", true},
        {"a dispatch moved into the arrivals",
         "UPDATE G_IntrastatDeclaration SET JournalBatch_Id = 'ИНТР-П-0324' WHERE JournalBatch_Id = 'ИНТР-И-0324'",
         true},
        {"a dispatch turned into an arrival",
         "UPDATE G_IntrastatDeclaration SET RowType = 0 WHERE JournalBatch_Id = 'ИНТР-И-0324' AND RowNo = 1", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        QString sql = QString::fromUtf8(c.sql);
        if (sql.startsWith(QLatin1String("INSERT:"))) {
            const QStringList parts = sql.split(u':');
            sql = line.arg(parts[1], parts[2]);
        }
        const QString before = stored(QStringLiteral(
            "SELECT group_concat(JournalBatch_Id || '/' || RowType || '/' || RowNo, ' ') FROM (SELECT * FROM "
            "G_IntrastatDeclaration ORDER BY Id)"));
        const QString why = execute(sql);
        if (c.refused) {
            EXPECT_TRUE(why.contains(QStringLiteral("другия поток"))) << why.toStdString();
            EXPECT_EQ(stored(QStringLiteral(
                          "SELECT group_concat(JournalBatch_Id || '/' || RowType || '/' || RowNo, ' ') FROM (SELECT * "
                          "FROM G_IntrastatDeclaration ORDER BY Id)")),
                      before);
        } else {
            EXPECT_EQ(why, QString());
        }
    }
}

}   // namespace QtIntrastatFlowsTestUnit
