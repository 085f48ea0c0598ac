// The item shipments (3200) against the server program: opened from the job card's command for one job, a new line
// takes the job's values and its amounts follow the job line rules; the lines are posted one by one, each taking
// its item out of the job's store; the first refusal stops the rest, is shown, and the grid is read again.
#include "job/jobs/uEdJob.h"
#include "job/shipments/uEdItemJobShip.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace ItemJobShipScreenTestUnit {

namespace {
class ItemJobShipScreenTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("job-shipments"), ProgramBeside(), QString()); }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(ItemJobShipScreenTest, LinesForAJobArePostedOneByOneUntilTheFirstRefusal)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2583, {so_Normal}), 0);
    auto *job = FindOpenScreen<TfEdJob>();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПР000001")), {}));
    auto *ship = dynamic_cast<TAction *>(job->FindComponent(QStringLiteral("acJobArticleShip")));
    ASSERT_NE(ship, nullptr);
    ship->Execute();
    Application()->ProcessMessages();
    auto *grid = FindOpenScreen<TfEdItemJobShip>();
    ASSERT_NE(grid, nullptr);
    TClientDataSet *l = grid->cdsMaster;
    EXPECT_EQ(l->RecordCount(), 1);   // the demo line of the job
    l->Append();
    EXPECT_EQ(l->FieldByName(QStringLiteral("Job_Id"))->AsString(), "ПР000001");
    EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);
    EXPECT_EQ(l->FieldByName(QStringLiteral("Chargeable"))->AsInteger(), 0);
    EXPECT_EQ(l->FieldByName(QStringLiteral("Resource_Id"))->AsString(), "1");
    l->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(2);
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-2001"));
    l->FieldByName(QStringLiteral("BusinessGroup_Id"))->SetAsString(QStringLiteral("1"));
    l->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(50);
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 100);
    l->Post();
    // A third line asks more than the store holds: the server refuses it.
    l->Append();
    l->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(3);
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1002"));
    l->FieldByName(QStringLiteral("BusinessGroup_Id"))->SetAsString(QStringLiteral("1"));
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1000000);
    l->Post();
    grid->acSave->Execute();
    ASSERT_TRUE(grid->pblSuccessSave);

    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    ui.ExpectMessage(mrOk, QStringLiteral("A-1002"));
    grid->acPostDocument->Execute();
    Application()->ProcessMessages();
    // The lines are posted in the grid's order (SHIP-1-1, then A-2001); the refused one stays.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code, ' ') FROM (SELECT Code FROM G_LJobEntry WHERE "
                                    "SourceLine_Id IS NOT NULL ORDER BY Code)")),
              "A-1001 A-2001");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Code, ' ') FROM G_LJobJournalLine WHERE Comp_Id = '1' AND "
                                    "Batch_Id IS NULL")),
              "A-1002");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LItemEntry WHERE EntryType = 6")), "2");
    EXPECT_EQ(l->RecordCount(), 1);   // read again
}

}   // namespace ItemJobShipScreenTestUnit
