// The job entry list (2590) and card (2591) against the server program, opened by FormID as the menu opens them: an
// entry typed on the card takes its hours from the start and finish time and its amounts from the job line rules,
// is saved and posted from the card once (a second posting is refused with the server's reason); an entry without a
// quantity is not posted and nothing is asked; the list posts the marked entries and stops at the first refusal,
// which it shows; a seller without the finish right is refused.
#include "job/entries/uBrJobEntry.h"
#include "job/entries/uEdJobEntry.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace JobEntryScreensTestUnit {

namespace {
class JobEntryScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("job-entries"), ProgramBeside(), QString()); }
    // A value of the server's database, read beside the program.
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Execute(sql);
    }
    TfBrJobEntry *openList()
    {
        EXPECT_EQ(RequestForm(2590, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfBrJobEntry>();
    }
    TfEdJobEntry *openCard(TfBrJobEntry *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdJobEntry>();
    }
    static TDateTime at(int h, int m)
    {
        return TDateTime(EncodeDate(2024, 5, 21).Value + EncodeTime(h, m, 0, 0).Value);
    }
};
}   // namespace

TEST_F(JobEntryScreensTest, AnEntryTypedOnTheCardIsSavedAndPostedOnce)
{
    login("SYSADMIN", "admin", "1");
    TfBrJobEntry *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);   // company 1's demo entries
    EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Job_Id"))->DisplayLabel(), "Проект код");
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdJobEntry>();
    ASSERT_NE(card, nullptr);
    TClientDataSet *e = card->cdsMaster;
    ASSERT_TRUE(e->State() == dsInsert);
    e->FieldByName(QStringLiteral("Job_Id"))->SetAsString(QStringLiteral("ПР000001"));
    EXPECT_EQ(e->FieldByName(QStringLiteral("N_Job_Description"))->AsString(), "Обзавеждане на склад Пловдив");
    e->FieldByName(QStringLiteral("Resource_Id"))->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(e->FieldByName(QStringLiteral("Code"))->AsString(), "2");
    EXPECT_EQ(e->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 30);
    e->FieldByName(QStringLiteral("VATPercent"))->SetAsFloat(20);
    e->FieldByName(QStringLiteral("Discount"))->SetAsFloat(10);
    e->FieldByName(QStringLiteral("StartTime"))->SetAsDateTime(at(8, 0));
    e->FieldByName(QStringLiteral("FinishTime"))->SetAsDateTime(at(10, 31));
    // 2 h 31 min: 2.75 hours at 30.00 less 10 %: 74.25 net, 14.85 VAT, 89.10 in all; the cost 2.75 x 12.00.
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 2.75);
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 74.25);
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("VATValue"))->AsFloat(), 14.85);
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("TotalVAT"))->AsFloat(), 89.1);
    EXPECT_DOUBLE_EQ(e->FieldByName(QStringLiteral("TotalCost"))->AsFloat(), 33);
    e->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Монтаж, ден 2"));

    // Posting before the save is refused: the entry must be saved first.
    ui.ExpectMessage(mrOk, QStringLiteral("незаписани промени"));
    card->acPostDocument->Execute();
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    const QString id = e->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f %.2f %d', Quantity, TotalVAT, Posted) FROM G_LJobEntry "
                                    "WHERE Id = '%1'")
                         .arg(id)),
              "2.75 89.10 0");

    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    card->acPostDocument->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted || ' ' || DocumentNo FROM G_LJobEntry WHERE Id = '%1'").arg(id)),
              "1 ЗП00000003");
    EXPECT_EQ(e->FieldByName(QStringLiteral("Posted"))->AsInteger(), 1);   // the card was read again
    // Posted twice: the server refuses, the box says why.
    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    ui.ExpectMessage(mrOk, QStringLiteral("осчетоводен вече"));
    card->acPostDocument->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_LJobEntry WHERE DocumentNo = 'ЗП00000003'")), "1");
}

TEST_F(JobEntryScreensTest, AnEntryWithoutAQuantityIsNotPostedAndNothingIsAsked)
{
    execute(QStringLiteral("UPDATE G_LJobEntry SET Quantity = 0 WHERE Id = 'JE-1-3'"));
    login("SYSADMIN", "admin", "1");
    TfBrJobEntry *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdJobEntry *card = openCard(list, QStringLiteral("JE-1-3"));
    ASSERT_NE(card, nullptr);
    ui.ExpectMessage(mrOk, QStringLiteral("нулево количество"));
    card->acPostDocument->Execute();
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 1);
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted FROM G_LJobEntry WHERE Id = 'JE-1-3'")), "0");
}

TEST_F(JobEntryScreensTest, TheListPostsTheMarkedEntriesAndStopsAtTheFirstRefusal)
{
    execute(QStringLiteral(
        "INSERT INTO G_LJobEntry (Id, Comp_Id, Job_Id, Type, Code, Description, Resource_Id, DocumentDate, "
        "PostingDate, Quantity, UnitPrice, TotalValue, Chargeable) VALUES "
        "('JE-T-1', '1', 'ПР000001', 0, '1', 'Първи', '1', '20240601', '20240601', 2, 30, 60, 1), "
        "('JE-T-2', '1', 'ПР000001', 0, '1', 'Без количество', '1', '20240602', '20240602', 0, 30, 0, 1), "
        "('JE-T-3', '1', 'ПР000001', 0, '1', 'Трети', '1', '20240603', '20240603', 1, 30, 30, 1)"));
    login("SYSADMIN", "admin", "1");
    TfBrJobEntry *list = openList();
    ASSERT_NE(list, nullptr);
    for (const char *id : {"JE-T-1", "JE-T-2", "JE-T-3"}) {
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
        list->dbgMaster->SelectRecord();
    }
    ASSERT_EQ(list->dbgMaster->SelectedCount(), 3);
    ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
    ui.ExpectMessage(mrOk, QStringLiteral("нулево количество"));
    list->acPostDocument->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id || ':' || Posted, ' ') FROM (SELECT * FROM G_LJobEntry "
                                    "WHERE Id LIKE 'JE-T-%' ORDER BY Id)")),
              "JE-T-1:1 JE-T-2:0 JE-T-3:0");
    // The list was read again: the posted entry shows posted.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JE-T-1")), {}));
    EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Posted"))->AsInteger(), 1);
}

TEST_F(JobEntryScreensTest, ASellerWithoutTheFinishRightIsRefusedThePosting)
{
    login("DEMO", "demo", "1");
    TfBrJobEntry *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JE-1-3")), {}));
    ui.ExpectMessage(mrOk, QStringLiteral("права"));
    list->acPostDocument->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted FROM G_LJobEntry WHERE Id = 'JE-1-3'")), "0");
}

}   // namespace JobEntryScreensTestUnit
