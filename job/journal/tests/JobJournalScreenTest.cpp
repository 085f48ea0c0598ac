// The job journal (2581) against the server program, opened by FormID as the menu opens it: it opens on the
// default batch; a line typed into it takes the batch, its code brings the server's price, and its amounts follow the job line
// rules; the batch is
// posted whole, one job entry a line, the item line taking the item out of the job's store; then the batch is
// empty and its posting off.
#include "job/journal/uJobJournal.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace JobJournalScreenTestUnit {

namespace {
class JobJournalScreenTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("job-journal"), ProgramBeside(), QString()); }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(JobJournalScreenTest, TheBatchTypedIntoIsPostedWholeOneEntryALine)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2581, {so_Normal}), 0);
    auto *journal = FindOpenScreen<TfJobJournal>();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(VarToStr(journal->BatchId()), "ОБЩ");
    EXPECT_EQ(journal->cdsMaster->RecordCount(), 1);
    TClientDataSet *l = journal->cdsMaster;
    l->Append();
    EXPECT_EQ(l->FieldByName(QStringLiteral("Batch_Id"))->AsString(), "ОБЩ");
    l->FieldByName(QStringLiteral("Line_No"))->SetAsInteger(2);
    l->FieldByName(QStringLiteral("Job_Id"))->SetAsString(QStringLiteral("ПР000001"));
    l->FieldByName(QStringLiteral("Type"))->SetAsInteger(1);
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1001"));
    // The code brings the item's sale price and discount from the server; the user then types her own.
    EXPECT_GT(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 0);
    l->FieldByName(QStringLiteral("Discount"))->SetAsFloat(0);
    l->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Цимент за обекта"));
    l->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
    l->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(9.9);
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(4);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 39.6);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalVAT"))->AsFloat(), 47.52);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat(), 4);
    l->Post();
    journal->acSave->Execute();
    ASSERT_TRUE(journal->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJobJournalLine WHERE Comp_Id = '1' AND Batch_Id = 'ОБЩ'")),
              "2");
    const QString stock = stored(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                                "Item_Id = 'A-1001' AND BusinessGroup_Id = '1'"));

    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    journal->acPostDocument->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJobJournalLine WHERE Comp_Id = '1' AND Batch_Id = 'ОБЩ'")),
              "0");
    EXPECT_EQ(journal->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Type || ':' || printf('%.2f', TotalValue), ' ') FROM "
                                    "(SELECT * FROM G_LJobEntry WHERE SourceLine_Id IS NOT NULL ORDER BY Type)")),
              "0:180.00 1:39.60");
    EXPECT_EQ(stored(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = "
                                    "'A-1001' AND BusinessGroup_Id = '1'"))
                  .toDouble(),
              stock.toDouble() - 4);

    // The batch is empty now: there is nothing to post, the command is off.
    journal->UpdateActionState();
    EXPECT_FALSE(journal->acPostDocument->Enabled());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJobEntry WHERE SourceLine_Id IS NOT NULL")), "2");
}

}   // namespace JobJournalScreenTestUnit
