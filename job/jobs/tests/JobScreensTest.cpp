// The job list (2582) and card (2583) against the server program, opened by FormID as the menu opens them: the list
// shows the jobs with the sums of their entries; a new job saved without a code draws it from the job setup's series,
// its stages are numbered in hundreds and take its code, its value is the sum of theirs; "Записи" opens the job's
// entries only.
#include "job/entries/uBrJobEntry.h"
#include "job/jobs/uBrJobs.h"
#include "job/jobs/uEdJob.h"
#include "job/stages/uJobStages.h"

#include "base/utils/FilterRows.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace JobScreensTestUnit {

namespace {
// Fixture for the job screens. The tests act through the open screens, while stored() reads the
// server's database file, so a check can tell what was saved from what the card merely shows.
class JobScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("job-screens"), ProgramBeside(), QString()); }
    // Opens server.db anew on each call and returns the first column of the first row as text. A
    // query must therefore bring its answer down to one value, which is why the step numbers below
    // are joined with group_concat.
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

// Checks the sums on one job and the "Записи" command on both, since a restriction that was
// ignored would show the same entries for each.
TEST_F(JobScreensTest, TheListShowsWhatTheEntriesOfEachJobAmountTo)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2582, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrJobs>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);
    // The sums are read from the current record, so the job has to be found before they are
    // checked.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПР000001")), {}));
    // Posted, chargeable and not invoiced: JE-1-1 and JE-1-2 (120 + 240 net, 144 + 288 with VAT); JE-1-3 waits.
    EXPECT_DOUBLE_EQ(list->cdsMaster->FieldByName(QStringLiteral("JE_NotInv_sTotalValue"))->AsFloat(), 360);
    EXPECT_DOUBLE_EQ(list->cdsMaster->FieldByName(QStringLiteral("JE_NotInv_sTotalVAT"))->AsFloat(), 432);
    EXPECT_EQ(list->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString(), "Тракия Трейд ООД");

    // "Записи" opens the entries of the current job only.
    auto *records = dynamic_cast<TAction *>(list->FindComponent(QStringLiteral("acJobRecords")));
    ASSERT_NE(records, nullptr);
    // This job has no entries, so a count of 0 shows that the restriction took the Id of the
    // current record.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПР000002")), {}));
    records->Execute();
    Application()->ProcessMessages();
    auto *entries = FindOpenScreen<TfBrJobEntry>();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->cdsMaster->RecordCount(), 0);
    // The first entry list is closed and its messages processed, so the next FindOpenScreen cannot
    // return it in place of the new one.
    entries->Close();
    Application()->ProcessMessages();
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПР000001")), {}));
    records->Execute();
    Application()->ProcessMessages();
    entries = FindOpenScreen<TfBrJobEntry>();
    ASSERT_NE(entries, nullptr);
    // Three entries, because the list also shows JE-1-3, which the not invoiced sums above leave
    // out.
    EXPECT_EQ(entries->cdsMaster->RecordCount(), 3);
}

// Saves a new job with three stages in one go, then checks the code on the card and the value and
// step numbers in the database.
TEST_F(JobScreensTest, ANewJobDrawsItsCodeAndItsStagesAreNumberedAndSummed)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2583, {so_Normal}), 0);
    auto *card = FindOpenScreen<TfEdJob>();
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    // Spaces instead of an empty text: the save trims the code before testing it, so this too
    // counts as a missing code.
    card->cdsMaster->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("   "));
    card->cdsMaster->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Склад Бургас"));
    card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Code"))->SetAsString(QStringLiteral("K-0002"));
    // The name follows from the typed customer code at once, before anything is saved.
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString(), "Стройинвест Варна АД");
    const double values[] = {1000, 250.5, 99.5};
    for (double v : values) {
        // Each Append runs the card's after-insert step, which numbers the stage; the test itself
        // sets no StepNo.
        card->cdsDetail->Append();
        card->cdsDetail->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("Етап"));
        card->cdsDetail->FieldByName(QStringLiteral("GeneralValue"))->SetAsFloat(v);
        card->cdsDetail->Post();
    }
    card->acSave->Execute();
    ASSERT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ПР000003");
    // 1000 + 250.5 + 99.5 gives 1350.00, and the 2 is the customer's Id that the typed code K-0002
    // stands for.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', GeneralDetailsValue) || ' ' || Contragent_Id FROM N_Job "
                                    "WHERE Comp_Id = '1' AND Id = 'ПР000003'")),
              "1350.00 2");
    // The inner query orders the rows before they are joined. Selecting by Master_Id also proves
    // that the stages took the drawn code.
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(StepNo, ' ') FROM (SELECT StepNo FROM N_JobStages WHERE "
                                    "Comp_Id = '1' AND Master_Id = 'ПР000003' ORDER BY StepNo)")),
              "100 200 300");
}

// Opens the card on one job by a filter, then follows its second stage to the stage card and to
// the stage's details.
TEST_F(JobScreensTest, TheCardOpensTheCardAndTheDetailsOfTheCurrentStage)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2583, {so_Normal},
                          FilterRows().Where(QStringLiteral("N_Job.Id"), QStringLiteral("="),
                                             Variant(QStringLiteral("ПР000001")))),
              0);
    auto *card = FindOpenScreen<TfEdJob>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->miAttachFile->Visible());   // a job keeps no attached files
    ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JS-1-2")), {}));
    // The handler ignores its sender, so it can be called directly with a null one.
    card->acShowDetailCartExecute(nullptr);
    Application()->ProcessMessages();
    auto *stage = FindOpenScreen<TfEdJobStage>();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(stage->cdsMaster->FieldByName(QStringLiteral("Comment"))->AsString(), "Монтаж на стелажи");
    stage->Close();
    Application()->ProcessMessages();
    card->acShowSubDetailExecute(nullptr);
    Application()->ProcessMessages();
    auto *details = FindOpenScreen<TfEdJobStageDetail>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->cdsMaster->RecordCount(), 2);
    details->Close();
    Application()->ProcessMessages();
    // A stage changed and not saved: its details are refused, nothing opens.
    card->cdsDetail->Edit();
    card->cdsDetail->FieldByName(QStringLiteral("Comment"))->SetAsString(QStringLiteral("Монтаж"));
    // The expected answer is set up before the call, because the message appears while the handler
    // runs.
    ui.ExpectMessage(mrOk);
    card->acShowSubDetailExecute(nullptr);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEdJobStageDetail>(), nullptr);
    // Drops the pending change, so the card is not left with an unsaved stage when the test ends.
    card->cdsDetail->Cancel();
}

}   // namespace JobScreensTestUnit
