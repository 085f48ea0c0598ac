// The item journal over a batch of 200,000 lines, generated for the test by the large-journal script in one
// transaction: the journal opens with its first packet only; reading the rest runs the event loop between packets
// and ends cleanly when the screen closes, sorts, re-queries or loses its server while packets still arrive.
#include "inventory/journals/uItemJournal.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace ItemJournalLargeTestUnit {

namespace {

constexpr int kLines = 200000;

class ItemJournalLargeTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("item-journal-large"));
        if (HasFatalFailure()) return;
        QFile script(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/journals/demo/ItemJournal200k.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        Database db;
        db.Open(server->DbPath());
        SqlUnitOfWork work(db);
        db.ExecScript(QString::fromUtf8(script.readAll()));
        work.Commit();
        login("SYSADMIN", "admin");
    }
    // The journal as the user left it: on the large batch.
    TfItemJournal *openLarge()
    {
        TStringList list;
        list.Add(QStringLiteral("ctrlBatch_Id=IJB-1-BIG"));
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id790"), list, false);
        EXPECT_EQ(RequestForm(790, {so_Normal}), 0);
        return FindOpenScreen<TfItemJournal>();
    }
    // Runs Step before each turn of the event loop the reading gives, until it answers false.
    static void eachTurn(std::function<bool(int)> Step)
    {
        auto turn = std::make_shared<int>(0);
        auto run = std::make_shared<std::function<void()>>();
        *run = [=] {
            if (Step((*turn)++)) Application()->Queue(*run);
        };
        Application()->Queue(*run);
    }
};

}   // namespace

TEST_F(ItemJournalLargeTest, OpensOnTheLargeBatchWithItsFirstPacketOnly)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-BIG");
    EXPECT_EQ(j->cdsMaster->RecordCount(), 64);
    EXPECT_FALSE(j->cdsMaster->AllFetched());
    j->cdsMaster->First();
    EXPECT_EQ(j->cdsMaster->FieldByName("Id")->AsString(), "IJL-BIG-000001");
}

TEST_F(ItemJournalLargeTest, ClosingTheScreenWhilePacketsArriveEndsTheReadingWithoutAMessage)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    TWeak<TfItemJournal> screen(j);
    eachTurn([&](int turn) {
        if (turn < 2) return true;
        if (screen) screen->Close();
        return false;
    });
    EXPECT_FALSE(j->FetchRemainingRecords(1000));
    Application()->ProcessMessages();
    EXPECT_FALSE(screen);
    EXPECT_EQ(CountScreens<TfItemJournal>(), 0);
}

TEST_F(ItemJournalLargeTest, ASortWhilePacketsArriveKeepsTheRowsReadInTheSortOrder)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    bool sorted = true;
    int checkedRows = 0;
    bool sortedYet = false;
    eachTurn([&](int) {
        if (!sortedYet) {
            // The user clicks the column title: the rows read so far are sorted at once.
            j->GridTitleButtonClick(j->dbgMaster, QStringLiteral("Quantity"));
            sortedYet = true;
            return true;
        }
        double last = -1;
        checkedRows = j->cdsMaster->RecordCount();
        // Walking to the end would fetch the next packet: only the rows read so far are looked at.
        j->cdsMaster->SetPacketRecords(0);
        for (j->cdsMaster->First(); !j->cdsMaster->Eof(); j->cdsMaster->Next()) {
            const double q = j->cdsMaster->FieldByName("Quantity")->AsFloat();
            if (q < last) sorted = false;
            last = q;
        }
        j->Close();
        return false;
    });
    TWeak<TfItemJournal> screen(j);
    EXPECT_FALSE(j->FetchRemainingRecords(500));
    EXPECT_TRUE(sorted);
    EXPECT_GT(checkedRows, 64);
    EXPECT_LT(checkedRows, kLines);
    Application()->ProcessMessages();
    EXPECT_FALSE(screen);
}

TEST_F(ItemJournalLargeTest, ChoosingAnotherBatchWhilePacketsArriveShowsThatBatchAndEndsTheReading)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    eachTurn([&](int turn) {
        if (turn < 1) return true;
        TRecordLine line;
        for (const auto &[field, value] : QList<QPair<QString, QString>>{
                 {"Batchname", "КОРЕКЦИИ"}, {"Id", "IJB-1-02"}, {"Series_Id", "IJN"}, {"Post_Series_Id", "IJNP"}}) {
            TFieldSet set;
            set.FieldName = field;
            set.FieldValue = Variant(value);
            set.cdsControl = j->dbcbBatchName;
            line << set;
        }
        j->ProcessSelectedRecords(TSelectionList{line}, TShowOption{so_SelectMulty}, false);
        return false;
    });
    EXPECT_FALSE(j->FetchRemainingRecords(1000));
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
    EXPECT_EQ(j->cdsMaster->RecordCount(), 1);
    EXPECT_FALSE(j->FetchingRemainingRecords());
}

TEST_F(ItemJournalLargeTest, TheLastRecordReadsTheRestWithTheEventLoopRunningBetweenPackets)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    QList<int> seen;
    eachTurn([&](int turn) {
        seen << j->cdsMaster->RecordCount();
        return turn < 20;
    });
    j->LastRecord();
    EXPECT_EQ(j->cdsMaster->RecordCount(), kLines);
    EXPECT_TRUE(j->cdsMaster->AllFetched());
    EXPECT_EQ(j->cdsMaster->FieldByName("Id")->AsString(), "IJL-BIG-200000");
    // The window's events ran while the rows came.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GT(seen.first(), 64);
    EXPECT_LT(seen.first(), kLines);
    EXPECT_FALSE(j->FetchingRemainingRecords());
}

TEST_F(ItemJournalLargeTest, AServerThatStopsMidFetchGivesAClearMessageAndKeepsTheRowsReadWithoutChanges)
{
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = openLarge();
    ASSERT_NE(j, nullptr);
    eachTurn([&](int turn) {
        if (turn < 2) return true;
        server->Stop();
        return false;
    });
    ui.ExpectMessage(mrOk, "докрай");
    EXPECT_FALSE(j->FetchRemainingRecords(1000));
    EXPECT_FALSE(j->FetchingRemainingRecords());
    EXPECT_GT(j->cdsMaster->RecordCount(), 64);
    EXPECT_LT(j->cdsMaster->RecordCount(), kLines);
    EXPECT_EQ(j->cdsMaster->ChangeCount(), 0);
}

}   // namespace ItemJournalLargeTestUnit
