// The item journal against the real application server: it opens on the batch a filter names, else the user's
// last one, else the journal type's default; a batch chosen in the batch list re-queries the lines and gives new
// lines its numbering series; lines typed in the grid are saved; the posting prologue checks the finish right,
// saves what is pending and asks before anything is posted.
#include "inventory/journals/uBrItemJournalBatch.h"
#include "inventory/journals/uItemJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/OracleRun.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace ItemJournalTestUnit {

namespace {

// Fixture for one journal screen against a server of its own. The tests drive the screen through
// its public actions and controls, then check the outcome twice: in the screen's dataset, and
// through stored(), which asks the server over a second client, so that a value merely held in the
// grid cannot pass for a saved one.
class ItemJournalTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("item-journal")); }
    void TearDown() override
    {
        // The screens and the second client both work against the server of the base fixture, so
        // they go first and the base TearDown comes last.
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Logs in as SYSADMIN only when no session exists yet. A test that needs another user, or
    // needs dm before the screen opens, must call login() first. The result is null after a failed
    // login or when no journal is found, so callers check it before use.
    TfItemJournal *open(const Variant &filter = Variant::Null(), const Variant &restrict = Variant::Null())
    {
        if (!dm) login("SYSADMIN", "admin");
        // A fatal gtest assertion ends only the function it stands in, so a failure inside login()
        // has to be looked for here before the form is requested.
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(790, {so_Normal}, filter, restrict), 0);
        return FindOpenScreen<TfItemJournal>();
    }
    // Collects the field in the dataset's current row order, so comparisons with a QStringList
    // check the order as well as the values. The walk moves the cursor and leaves it at the end: a
    // test that edits a line afterwards must Locate it first.
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    // Runs the select in the second client's session and gives the value as text, which is why the
    // tests compare numbers with strings such as "7". The client is made and logged in on the
    // first call and then kept for the whole test.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The batch stored for the journal in the user's settings.
    void storeBatch(const QString &batch)
    {
        // The text is written under the journal's own settings node, Form_Id790, in the session's
        // settings. It needs a logged-in dm, and it has to be in place before the journal is
        // opened, as the batch is chosen at opening.
        TStringList list;
        list.Add(QStringLiteral("ctrlBatch_Id=") + batch);
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id790"), list, false);
    }
    // Null until stored() is first called, so a test that uses peek directly must call stored()
    // before it.
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(ItemJournalTest, OpensOnTheDefaultBatchOfTheJournalTypeWithItsLines)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-01");
    EXPECT_EQ(j->dbcbBatchName->Text(), "ОСНОВНА");
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0001", "IJL-1-0002", "IJL-1-0003"}));
    EXPECT_FALSE(j->cbJournalType->Visible());
    EXPECT_FALSE(j->lJournalType->Visible());
}

// The batch the journal opens on, by what the opener's filter names and what the user's settings hold.
TEST_F(ItemJournalTest, OpensOnTheBatchAFilterOrTheSettingsName)
{
    // One opening: storedBatch goes into the settings, filter goes to the opener, and the journal
    // must then show batch with exactly these lines.
    struct Case {
        const char *name;
        Variant filter;
        QString storedBatch;
        QString batch;
        QStringList lines;
    };
    const QStringList firstBatch{"IJL-1-0001", "IJL-1-0002", "IJL-1-0003"};
    // In the first and third rows the settings name IJB-1-01 while the filter leads to IJB-1-02,
    // so the expected batch can come only from the filter. In the last two rows the stored batch
    // is unusable, and the expected result is the same as for an opening with nothing stored.
    const QList<Case> cases{
        {"a journal line's id opens its batch, whatever is stored",
         FilterRows().Where("G_ItemJournalLine.Id", "=", "IJL-1-0004"),
         "IJB-1-01",
         "IJB-1-02",
         {"IJL-1-0004"}},
        {"a qualified batch row",
         FilterRows().Where("G_ItemJournalLine.Batch_Id", "=", "IJB-1-02"),
         "",
         "IJB-1-02",
         {"IJL-1-0004"}},
        {"a plain batch row in quotes",
         FilterRows().Where("Batch_Id", "=", "'IJB-1-02'"),
         "IJB-1-01",
         "IJB-1-02",
         {"IJL-1-0004"}},
        {"the stored batch", Variant::Null(), "IJB-1-02", "IJB-1-02", {"IJL-1-0004"}},
        {"a stored batch that is gone: the type's default", Variant::Null(), "IJB-GONE", "IJB-1-01", firstBatch},
        {"a stored batch of another journal type: the type's default", Variant::Null(), "IJB-1-03", "IJB-1-01",
         firstBatch},
    };
    // The login cannot be left to open() here: storeBatch() writes to dm's settings before the
    // first screen is requested.
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeBatch(c.storedBatch);
        TfItemJournal *j = open(c.filter);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(VarToStr(j->BatchId()), c.batch);
        EXPECT_EQ(column(j->cdsMaster, "Id"), c.lines);
        // The journal is freed before the next case, so that FindOpenScreen cannot hand back the
        // screen of the case before.
        FreeScreens();
    }
}

TEST_F(ItemJournalTest, WithoutADefaultBatchTheFirstBatchOfTheTypeIsTaken)
{
    // The result is not needed: the call creates and logs in peek, which the next line uses
    // directly.
    stored("SELECT 1");
    peek->S().ExecuteSQLScript(QStringLiteral("UPDATE G_ItemJournalBatch SET IsDefault = 0"));
    // The script ran under SYSADMIN's session: the journal sees the change.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM G_ItemJournalBatch WHERE IsDefault = 1"), "0");
    // Opened only after the default flags are cleared, since the choice of batch is made while the
    // screen opens.
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    const QString batch = VarToStr(j->BatchId());
    // Two batches are accepted because the test fixes no order between them. What matters is the
    // type, and the next check reads it from the stored batch: JournalType must be 0.
    EXPECT_TRUE(batch == "IJB-1-01" || batch == "IJB-1-02") << batch.toStdString();
    EXPECT_EQ(stored("SELECT JournalType FROM G_ItemJournalBatch WHERE Id = '" + batch + "'"), "0");
}

TEST_F(ItemJournalTest, TheBatchAndJournalTypeAreStoredAtClosingAndTheNextOpeningTakesThem)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->cbJournalType->ItemIndex(), 0);
    // The batch list hands back [Batchname, Id, Series_Id, Post_Series_Id] for the batch control.
    TRecordLine line;
    // Each value becomes a TFieldSet of its own, and all four name the batch control as their
    // target. Together they make the one selected line that is handed to the journal below.
    for (const auto &[field, value] : QList<QPair<QString, QString>>{
             {"Batchname", "КОРЕКЦИИ"}, {"Id", "IJB-1-02"}, {"Series_Id", "IJN"}, {"Post_Series_Id", "IJNP"}}) {
        TFieldSet set;
        set.FieldName = field;
        set.FieldValue = Variant(value);
        set.cdsControl = j->dbcbBatchName;
        line << set;
    }
    // Handing over the line directly stands for a choice in the batch list, without opening that
    // screen. The lines are queried again within the call, so the next check can read them at
    // once.
    j->ProcessSelectedRecords(TSelectionList{line}, TShowOption{so_SelectMulty}, false);
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0004"}));
    j->Close();
    // Close() alone is not relied on: the pending messages are run so that the closing is finished
    // before the settings are read. The old pointer is not used again; j is assigned anew by the
    // second opening.
    Application()->ProcessMessages();
    TStringList list;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id790"), list, false);
    EXPECT_EQ(list.Values("ctrlBatch_Id"), "IJB-1-02");
    EXPECT_EQ(list.Values("ctrlJournalType"), "0");
    // Opened without a filter. The type's default is IJB-1-01, so IJB-1-02 can come only from the
    // settings written at closing.
    j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0004"}));
}

TEST_F(ItemJournalTest, ANewLineTakesTheBatchAndItsSeriesAndIsSaved)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    j->acInsertRecord->Execute();
    ASSERT_EQ(j->cdsMaster->State(), dsInsert);
    EXPECT_EQ(j->cdsMaster->FieldByName("Batch_Id")->AsString(), "IJB-1-01");
    EXPECT_EQ(j->cdsMaster->FieldByName("Series_Id")->AsString(), "IJN");
    EXPECT_EQ(j->cdsMaster->FieldByName("Post_Series_Id")->AsString(), "IJNP");
    j->cdsMaster->FieldByName("Item_Id")->SetAsString("A-1002");
    j->cdsMaster->FieldByName("Quantity")->SetAsFloat(5);
    j->cdsMaster->FieldByName("UnitAmount")->SetAsFloat(8.7);
    j->cdsMaster->FieldByName("Description")->SetAsString("Нов ред");
    // The new line has its Id before it is saved. It is read now because the query below finds the
    // stored row by it.
    const QString id = j->cdsMaster->FieldByName("Id")->AsString();
    ASSERT_FALSE(id.isEmpty());
    j->acSave->Execute();
    ASSERT_TRUE(j->pblSuccessSave);
    // Five columns are joined into one text so that one query checks them all. A NULL in any of
    // them would make the whole joined value NULL and fail the comparison.
    EXPECT_EQ(stored("SELECT Batch_Id || '|' || Series_Id || '|' || Post_Series_Id || '|' || Item_Id || '|' || "
                     "Quantity FROM G_ItemJournalLine WHERE Id = '" +
                     id + "'"),
              "IJB-1-01|IJN|IJNP|A-1002|5");
    // The default batch starts with three lines, so the new one makes four.
    EXPECT_EQ(j->cdsMaster->RecordCount(), 4);
}

TEST_F(ItemJournalTest, AnEditedLineIsSaved)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->cdsMaster->Locate("Id", Variant("IJL-1-0002")));
    j->cdsMaster->Edit();
    j->cdsMaster->FieldByName("Quantity")->SetAsFloat(7);
    // The dataset is still in edit state here, as the test does not post the record itself. The
    // save action has to complete the pending edit before it sends the line.
    j->acSave->Execute();
    ASSERT_TRUE(j->pblSuccessSave);
    EXPECT_EQ(stored("SELECT Quantity FROM G_ItemJournalLine WHERE Id = 'IJL-1-0002'"), "7");
}

TEST_F(ItemJournalTest, ABatchChosenInTheBatchListRequeriesAndGivesNewLinesItsSeries)
{
    stored("SELECT 1");
    // The second batch gets series that differ from the IJN and IJNP of the default batch. Without
    // this, a new line that kept the old batch's series would look right. It runs before the
    // journal and the list are opened, so both read the changed row.
    peek->S().ExecuteSQLScript(
        QStringLiteral("UPDATE G_ItemJournalBatch SET Series_Id = 'IJR', Post_Series_Id = NULL WHERE Id = 'IJB-1-02'"));
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    j->dbcbBatchNameDropDown(j->dbcbBatchName);
    auto *list = FindOpenScreen<TfBrItemJournalBatch>();
    ASSERT_NE(list, nullptr) << "the batch list did not open";
    // Only batches of the item journal are offered.
    EXPECT_EQ(column(list->cdsMaster, "Id"), (QStringList{"IJB-1-02", "IJB-1-01"}));
    ASSERT_TRUE(list->cdsMaster->Locate("Id", Variant("IJB-1-02")));
    list->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
    EXPECT_EQ(j->dbcbBatchName->Text(), "КОРЕКЦИИ");
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0004"}));
    // The new line takes the chosen batch's series at once, before the control is left.
    j->acInsertRecord->Execute();
    EXPECT_EQ(j->cdsMaster->FieldByName("Batch_Id")->AsString(), "IJB-1-02");
    EXPECT_EQ(j->cdsMaster->FieldByName("Series_Id")->AsString(), "IJR");
    // An empty series of the batch must reach the line as null. A value here would mean that the
    // series of the batch shown before was still in use.
    EXPECT_TRUE(j->cdsMaster->FieldByName("Post_Series_Id")->IsNull());
    j->acCancel->Execute();
    // Leaving the batch control checks the batch again: it stays, with its series.
    j->dbcbBatchNameExit(j->dbcbBatchName);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-02");
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0004"}));
    j->acInsertRecord->Execute();
    EXPECT_EQ(j->cdsMaster->FieldByName("Series_Id")->AsString(), "IJR");
    j->acCancel->Execute();
}

// The opener's default values of the screen: placeholders of the session are resolved, other texts kept.
TEST_F(ItemJournalTest, TheScreensDefaultValuesFillNewLinesWithTheSessionsValues)
{
    // A user other than the SYSADMIN of open(), so that MARIA in the first case can come only from
    // this session.
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    const QList<QPair<QString, QString>> cases{{"<#CURRENTUSER#>", "MARIA"},
                                               {"<#CURRENTCOMPANY#>", "1"},
                                               {"<#CURRENTBGROUP#>", "2"},
                                               {"Ръчна корекция", "Ръчна корекция"}};
    for (const auto &[given, expected] : cases) {
        SCOPED_TRACE(given.toStdString());
        TDefaultValue dv;
        dv.FieldName = QStringLiteral("Description");
        dv.Value = Variant(given);
        // The form is requested directly because open() has no parameter for default values. They
        // show only in a newly inserted line, hence the insert below.
        EXPECT_EQ(RequestForm(790, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {dv}), 0);
        TfItemJournal *j = FindOpenScreen<TfItemJournal>();
        ASSERT_NE(j, nullptr);
        j->acInsertRecord->Execute();
        EXPECT_EQ(j->cdsMaster->FieldByName("Description")->AsString(), expected);
        // The batch's values come with them.
        EXPECT_EQ(j->cdsMaster->FieldByName("Series_Id")->AsString(), "IJN");
        j->acCancel->Execute();
        FreeScreens();
    }
}

// The posting prologue: the finish right first, then the pending lines saved, then the question; only Yes posts.
TEST_F(ItemJournalTest, PostingWithoutTheFinishRightIsRefusedWithTheScreensIdAndNothingIsSavedOrPosted)
{
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->cdsMaster->Locate("Id", Variant("IJL-1-0001")));
    j->cdsMaster->Edit();
    // The 99 is left unposted in the edit buffer on purpose: it lets the checks below tell a
    // refusal made before the save from one made after it.
    j->cdsMaster->FieldByName("Quantity")->SetAsFloat(99);
    const int mark = markRequests();
    try {
        j->acPostDocument->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("приключване")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("790")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("\r\n")) << e.Message().toStdString();
    }
    // Counted before stored() is called, because its login and query go to the same server. Zero
    // requests means that the right was checked on the client and nothing was sent.
    EXPECT_EQ(requestsSince(mark), 0);
    // The line is still being edited, so the refusal neither posted nor dropped what the user
    // typed.
    EXPECT_EQ(j->cdsMaster->State(), dsEdit);
    EXPECT_EQ(stored("SELECT Quantity FROM G_ItemJournalLine WHERE Id = 'IJL-1-0001'"), "40");
}

TEST_F(ItemJournalTest, PendingLinesAreSavedBeforeTheQuestionAndNoPostsNothing)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    ASSERT_TRUE(j->cdsMaster->Locate("Id", Variant("IJL-1-0001")));
    j->cdsMaster->Edit();
    j->cdsMaster->FieldByName("Quantity")->SetAsFloat(41);
    // The answer is arranged beforehand, since the question comes up while Execute() is still
    // running.
    ui.ExpectMessage(mrNo, "осчетоводите");
    const int mark = markRequests();
    // Answering No leaves the action through EAbort, so nothing after the question runs.
    EXPECT_THROW(j->acPostDocument->Execute(), EAbort);
    const QStringList lines = requestLines();
    const int total = requestsSince(mark);
    int posts = 0;
    // Looks only at the requests logged since mark. The second bound keeps the index inside the
    // list if it holds fewer lines than were counted.
    for (int i = mark; i < mark + total && i < lines.size(); ++i)
        if (lines[i].contains("PostItemJournal")) ++posts;
    EXPECT_EQ(posts, 0);
    // 41 is stored although the answer was No: the save comes before the question and is not taken
    // back.
    EXPECT_EQ(stored("SELECT Quantity FROM G_ItemJournalLine WHERE Id = 'IJL-1-0001'"), "41");
}

// Yes sends the batch to the server in one call: its lines are posted, leave the journal for the archive with their
// posted numbers, and the list of posted documents names every document of the batch.
TEST_F(ItemJournalTest, YesSendsTheBatchToTheServerWhichPostsEveryLine)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    // Kept from before the posting, to be compared with the number of archived lines afterwards.
    const QString lines = stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-01'");
    // With an empty batch the later comparison would be 0 with 0 and would prove nothing.
    ASSERT_NE(lines, "0");
    ui.ExpectMessage(mrYes, "осчетоводите");
    const int mark = markRequests();
    j->acPostDocument->Execute();
    const int total = requestsSince(mark);
    const QStringList requests = requestLines();
    int posts = 0;
    for (int i = mark; i < mark + total && i < requests.size(); ++i)
        if (requests[i].contains("PostItemJournal")) ++posts;
    EXPECT_EQ(posts, 1);
    // The expected question has been used up, so the posting did ask before it went ahead.
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJournalLine WHERE Batch_Id = 'IJB-1-01'"), "0");
    EXPECT_EQ(stored("SELECT count(*) FROM G_ItemJrnlLine_Archive WHERE Batch_Id = 'IJB-1-01'"), lines);
    // Both counts agree only if no two documents share a number. Three documents under two
    // numbers, for instance, would give 2 against 3.
    EXPECT_EQ(stored("SELECT count(DISTINCT DocumentNo) FROM G_ItemJrnlLine_Archive WHERE Batch_Id = 'IJB-1-01'"),
              stored("SELECT count(DISTINCT Document_Id) FROM G_ItemJrnlLine_Archive WHERE Batch_Id = 'IJB-1-01'"));
    // The grid refreshed: the batch is empty.
    EXPECT_EQ(j->cdsMaster->RecordCount(), 0);
}

TEST_F(ItemJournalTest, PostAndPrintWithoutThePrintRightNamesTheScreensOwnIdWhenNoPrintScreenIsSet)
{
    login("MARIA", "maria2024", "2");
    ASSERT_FALSE(HasFatalFailure());
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    // The rights are set on the open screen. The finish right is granted so that the action gets
    // past that check and the refusal can come only from the missing print right.
    j->pblFormRights.FinishRight = true;
    j->pblFormRights.PrintRight = false;
    // With -1 no print screen is set, and the message must then name the journal's own id, 790.
    j->pblPostForm_id = -1;
    try {
        j->acPostAndPrintDocument->Execute();
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("печат")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("790")) << e.Message().toStdString();
    }
}

TEST_F(ItemJournalTest, PostedDocumentsAreListedOnceAndTheLastRowIsNotRead)
{
    // The number is the second value of each row. ЖА0001 stands in two rows and is listed once;
    // ЖА0009 stands in the last row and must not appear, so two numbers remain under the heading.
    const Variant created =
        VarArrayOf({VarArrayOf({Variant("A1"), Variant("ЖА0001")}), VarArrayOf({Variant("A2"), Variant("ЖА0001")}),
                    VarArrayOf({Variant("A3"), Variant("ЖА0002")}), VarArrayOf({Variant("A4"), Variant("ЖА0009")})});
    EXPECT_EQ(TfItemJournal::PostedDocumentsText(created, "Осчетоводени документи:"),
              "Осчетоводени документи:\r\nЖА0001\r\nЖА0002");
    // Without any result the text is empty: not even the heading is written.
    EXPECT_EQ(TfItemJournal::PostedDocumentsText(Variant::Null(), "x"), "");
}

TEST_F(ItemJournalTest, TheParamsOfTheOpenerDoNotReachTheJournalsQuery)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const Variant params = VarArrayOf({VarArrayOf({Variant("Batch"), Variant("X")})});
    EXPECT_EQ(RequestForm(790, {so_Normal}, Variant::Null(), Variant::Null(), params), 0);
    TfItemJournal *j = FindOpenScreen<TfItemJournal>();
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(VarIsNull(j->GetSqlParams()));
    EXPECT_EQ(j->cdsMaster->RecordCount(), 3);
}

// The line rules after a change of Quantity, as the journal oracle (tests/oracle/journal_oracle.py, decimal arithmetic
// written apart from this code) works them out: InvoicedQuantity, Amount, Quantity_Base, and UnitCost for the entry
// types 0 and 2 only; nothing is rounded.
TEST_F(ItemJournalTest, AChangedQuantityGivesTheOraclesLineFigures)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/journals/tests/oracle/journal_oracle.py"),
                           {QStringLiteral("journal-oracle.json")}, 0, &why)
            .object()
            .value(QStringLiteral("rules"))
            .toArray();
    // An oracle that did not run gives an empty array. The loop would then check nothing and the
    // test would pass, so it stops here with the reason.
    ASSERT_FALSE(cases.isEmpty()) << why.toStdString();
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    TDataSet *d = j->cdsMaster;
    // The figures come as texts and are turned into doubles here. A name missing from the case
    // gives 0 and raises no error, so the names must match the oracle's exactly.
    auto number = [](const QJsonObject &c, const char *name) {
        return c.value(QString::fromLatin1(name)).toString().toDouble();
    };
    int n = 0;
    for (const QJsonValue &cv : cases) {
        const QJsonObject c = cv.toObject();
        SCOPED_TRACE(n++);
        d->Append();
        d->FieldByName("EntryType")->SetAsInteger(c.value(QStringLiteral("EntryType")).toInt());
        d->FieldByName("IndirectCost")->SetAsFloat(number(c, "IndirectCost"));
        d->FieldByName("QtyPerUnit")->SetAsFloat(number(c, "QtyPerUnit"));
        d->FieldByName("UnitCost")->SetAsFloat(number(c, "UnitCostBefore"));
        // The quantity is held at 0 while the other inputs are written, since each assignment can
        // set off the line rules. The last assignment, the real quantity, is the change under
        // test.
        d->FieldByName("Quantity")->SetAsFloat(0);
        d->FieldByName("UnitAmount")->SetAsFloat(number(c, "UnitAmount"));
        // For the odd entry types the rules leave UnitCost alone, so it is written once more after
        // UnitAmount: the change of quantity then starts from the oracle's UnitCostBefore.
        if (c.value(QStringLiteral("EntryType")).toInt() % 2 == 1)
            d->FieldByName("UnitCost")->SetAsFloat(number(c, "UnitCostBefore"));
        d->FieldByName("Quantity")->SetAsFloat(number(c, "Quantity"));
        // The tolerance grows with the expected figure: 1e-9 at 0, about 1e-6 at 1000. That
        // absorbs the difference between binary doubles and the oracle's decimals, but not a
        // rounding to cents.
        for (const char *f : {"InvoicedQuantity", "Amount", "UnitCost", "Quantity_Base"})
            EXPECT_NEAR(d->FieldByName(f)->AsFloat(), number(c, f), 1e-9 * (1 + std::fabs(number(c, f)))) << f;
        d->Cancel();
    }
    // The flag must be down again once the rules have run, whatever cases went before.
    EXPECT_FALSE(j->pblInCalcField);
}

// The spec's cases of the other rules: an amount typed on a line without a quantity is its unit amount; a new unit
// ratio converts the unit amount; another item resets the ratio without recomputing the amount.
TEST_F(ItemJournalTest, TheAmountTheUnitRatioAndTheItemRulesFollowTheirRules)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    TDataSet *d = j->cdsMaster;
    d->Append();
    d->FieldByName("Amount")->SetAsFloat(25);
    EXPECT_EQ(d->FieldByName("UnitAmount")->AsFloat(), 25);
    EXPECT_EQ(d->FieldByName("Quantity")->AsFloat(), 0);
    EXPECT_EQ(d->FieldByName("Amount")->AsFloat(), 25);
    d->Cancel();

    // Worked through: 3 units at ratio 2 give a base quantity of 6. Raising the ratio to 4 doubles
    // the unit amount, 10 * 4 / 2 = 20, so the amount is 3 * 20 = 60 and the base quantity 3 * 4 =
    // 12.
    d->Append();
    d->FieldByName("QtyPerUnit")->SetAsFloat(2);
    d->FieldByName("UnitAmount")->SetAsFloat(10);
    d->FieldByName("Quantity")->SetAsFloat(3);
    ASSERT_EQ(d->FieldByName("Quantity_Base")->AsFloat(), 6);
    d->FieldByName("QtyPerUnit")->SetAsFloat(4);
    EXPECT_EQ(d->FieldByName("UnitAmount")->AsFloat(), 20);
    EXPECT_EQ(d->FieldByName("Amount")->AsFloat(), 60);
    EXPECT_EQ(d->FieldByName("Quantity_Base")->AsFloat(), 12);
    // Another item: the ratio back to 1, the unit amount converted, the amount as it was.
    d->FieldByName("Item_Id")->SetAsString(QStringLiteral("A-2001"));
    EXPECT_EQ(d->FieldByName("QtyPerUnit")->AsFloat(), 1);
    // From ratio 4 back to 1 the unit amount is 20 / 4 = 5 and the base quantity 3 * 1 = 3. The
    // amount stays 60, although 3 * 5 would be 15.
    EXPECT_EQ(d->FieldByName("UnitAmount")->AsFloat(), 5);
    EXPECT_EQ(d->FieldByName("Amount")->AsFloat(), 60);
    EXPECT_EQ(d->FieldByName("Quantity_Base")->AsFloat(), 3);
    // The same item written again converts nothing more.
    d->FieldByName("Item_Id")->SetAsString(QStringLiteral("A-2001"));
    EXPECT_EQ(d->FieldByName("UnitAmount")->AsFloat(), 5);
    EXPECT_FALSE(j->pblInCalcField);
    d->Cancel();
}

}   // namespace ItemJournalTestUnit
