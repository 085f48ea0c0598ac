// The fixed-asset screens against the server program, opened by FormID as the menu opens them: the asset card's
// depreciation in both modes handed to its journal; the fixed-asset journal's generation through 3615, its posting
// with the documents it made listed, a refused posting said; the posted lines annulled; the master screens open.
#include "fixedasset/assets/uBrFixedAsset.h"
#include "fixedasset/assets/uCalcAmortization.h"
#include "fixedasset/assets/uEdFixedAsset.h"
#include "fixedasset/books/uEdFABook.h"
#include "fixedasset/journal/uEdDepreciate.h"
#include "fixedasset/journal/uFAJournal.h"

#include "base/formbases/uEdAnnulDocument.h"
#include "base/utils/FilterRows.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

namespace FAJournalScreensTestUnit {

namespace {
// Each test gets its own fixture and SetUp, and the tests depend on starting from fresh data: the
// first one posts the February depreciation of ДМА-0001, yet the generation test expects the same
// 574.20 still to be due. One test also deletes an acquisition entry.
class FAJournalScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("fa-screens"), ProgramBeside(), QString()); }
    // Reads the first cell of the first row as text, through its own connection to server.db. A
    // check made with it sees what the server program stored, not what a screen still holds in its
    // dataset.
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
    // Opens the card filtered to one asset and returns the open screen of that class, or null. The
    // search is by class and not by asset, so a test that needs a second card closes the first one
    // before calling this again.
    TfEdFixedAsset *card(const char *asset)
    {
        EXPECT_EQ(RequestForm(2411, {so_Normal},
                              FilterRows().Where(QStringLiteral("N_FixedAsset.Id"), QStringLiteral("="),
                                                 Variant(QString::fromUtf8(asset)))),
                  0);
        return FindOpenScreen<TfEdFixedAsset>();
    }
    // Answers the depreciation dialog with a posting day, checking what it shows.
    void answer(const QDate &day, const QString &lastShown)
    {
        // The answer has to be queued before the action that shows the dialog, because a modal
        // dialog runs inside that action. The lambda captures by value, since answer() has
        // returned and its arguments are gone by the time the dialog opens.
        ui.ExpectModal(
            [=](TCustomForm *f) {
                auto *d = dynamic_cast<TfCalcAmortization *>(f);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->Caption(), QStringLiteral("Начисляване амортизация"));
                EXPECT_EQ(d->edLastDateAmortiz->Text(), lastShown);
                d->edPostDate->SetDate(QDateToDateTime(day));
                d->btnOk->Click();
            },
            QStringLiteral("TfCalcAmortization"));
    }
};
}   // namespace

TEST_F(FAJournalScreensTest, TheCardDepreciatesTheTaxBookIntoTheJournalWhichPostsItOnce)
{
    login("SYSADMIN", "admin", "1");
    TfEdFixedAsset *c = card("ДМА-0001");
    ASSERT_NE(c, nullptr);
    // Depreciation is computed for the book of the current detail line, so the cursor has to stand
    // on the tax book before the action runs.
    ASSERT_TRUE(c->cdsDetail->Locate(QStringLiteral("DeprBook_Id"), Variant(QStringLiteral("ДАНЪЧНА")), {}));
    // From the last depreciation (31.01) to 29.02: 36000 x 0.00055 x 29 days.
    answer(QDate(2024, 2, 29), QStringLiteral("31.01.2024"));
    c->acDepreciationExecute(nullptr);
    Application()->ProcessMessages();
    auto *journal = FindOpenScreen<TfFAJournal>();
    ASSERT_NE(journal, nullptr);
    // Eight values, as many as the shorter of the two lists that
    // TfEdDepreciate::FillSelectedRecords builds for a line.
    EXPECT_EQ(c->pblPreparedLine.size(), 8);
    TField *amount = journal->cdsMaster->FindField(QStringLiteral("Amount"));
    ASSERT_NE(amount, nullptr);
    // 574.2 has no exact binary form, so the amount is compared within a tolerance.
    EXPECT_NEAR(amount->AsFloat(), 574.2, 1e-9);
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Account_Id"))->AsString(), "ДМА-0001");
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("DeprDays"))->AsInteger(), 29);
    // The line takes the journal's batch (the default one) and its posted series.
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Batch_Id"))->AsString(), "ОБЩ");
    journal->acSave->Execute();
    // An assertion and not an expectation: if the save fails the test stops here, instead of
    // reporting the failure later as one of posting.
    ASSERT_TRUE(journal->pblSuccessSave);

    // Posted with the batch's open line: the numbers they took listed; the asset's value in the book down by the
    // amount.
    ui.ExpectMessage(mrYes);   // the journal's "post?" question
    journal->acPostDocumentExecute(nullptr);
    Application()->ProcessMessages();
    EXPECT_TRUE(journal->pblPostedText.contains(QStringLiteral("ДА00000003"))) << qPrintable(journal->pblPostedText);
    EXPECT_TRUE(journal->pblPostedText.contains(QStringLiteral("ДА00000004"))) << qPrintable(journal->pblPostedText);
    EXPECT_EQ(journal->cdsMaster->RecordCount(), 0);
    // 34831.80 is 35406.00 less the 574.20 just posted. printf fixes two decimals in the query, so
    // the comparison is between texts and needs no tolerance.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sBookValue) FROM G_LFAEntry_1 WHERE fComp_Id = '1' AND "
                                    "fFA_Id = 'ДМА-0001' AND fDepreciationBook_Id = 'ДАНЪЧНА'")),
              "34831.80");
    // The same day again from the card: the period is over.
    ui.ExpectModal([](TCustomForm *f) {
        auto *d = dynamic_cast<TfCalcAmortization *>(f);
        d->edPostDate->SetDate(QDateToDateTime(QDate(2024, 2, 29)));
        d->btnOk->Click();
    });
    // The posting above made 29.02 the last depreciation in this book, so a period that ends on
    // 29.02 again has no days left to charge.
    ui.ExpectMessage(mrOk, QStringLiteral("Некоректен амортизационен период"));
    c->acDepreciationExecute(nullptr);
}

TEST_F(FAJournalScreensTest, TheCardBlocksABlockedAssetAndSaysWhenABookHasNoAcquisition)
{
    login("SYSADMIN", "admin", "1");
    TfEdFixedAsset *c = card("ДМА-0003");
    ASSERT_NE(c, nullptr);
    // Only a message is queued here and no dialog: a blocked asset is refused before any posting
    // day is asked for.
    ui.ExpectMessage(mrOk, QStringLiteral("блокиран или неактивен"));
    c->acDepreciationExecute(nullptr);
    EXPECT_TRUE(c->pblPreparedLine.isEmpty());

    // The van without its acquisition in the ledger book: after the dialog the card says why nothing is prepared.
    {
        // The entry is deleted straight in the database, and the inner block destroys this
        // connection before the next card is opened.
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.Query(QStringLiteral("DELETE FROM G_LFAEntry WHERE Comp_Id = '1' AND FA_Id = 'ДМА-0002' AND "
                                "DepreciationBook_Id = 'СЧЕТОВОДНА'"));
    }
    // The card of ДМА-0003 must be gone first, or the search by class in card() could return it in
    // place of the new one. The null check after closing and the Id check after opening both guard
    // against that.
    c->Close();
    Application()->ProcessMessages();
    ASSERT_EQ(FindOpenScreen<TfEdFixedAsset>(), nullptr);
    c = card("ДМА-0002");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ДМА-0002");
    ASSERT_TRUE(c->cdsDetail->Locate(QStringLiteral("DeprBook_Id"), Variant(QStringLiteral("СЧЕТОВОДНА")), {}));
    answer(QDate(2024, 4, 1), QString());
    ui.ExpectMessage(mrOk, QStringLiteral("няма стойност на придобиване в книга \"СЧЕТОВОДНА\""));
    c->acDepreciationExecute(nullptr);
    EXPECT_TRUE(c->pblPreparedLine.isEmpty());
}

TEST_F(FAJournalScreensTest, TheGenerationHandsTheMarkedLinesToTheJournal)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2460, {so_Normal}), 0);
    auto *journal = FindOpenScreen<TfFAJournal>();
    ASSERT_NE(journal, nullptr);
    // The journal may already hold open lines, so the test compares with this count plus one and
    // not with a fixed number.
    const int before = journal->cdsMaster->RecordCount();
    journal->miDepreciateClick(nullptr);
    Application()->ProcessMessages();
    auto *g = FindOpenScreen<TfEdDepreciate>();
    ASSERT_NE(g, nullptr);
    // Set only after the screen is shown, because its FormShow puts today's date in this picker
    // and clears the book.
    g->dtpToDate->SetDate(QDateToDateTime(QDate(2024, 2, 29)));
    // No book yet: said.
    ui.ExpectMessage(mrOk, QStringLiteral("не е попълнена"));
    g->btnGenerateClick(nullptr);
    // The book field can be written only while a record is being edited or inserted. A browsed
    // record is put into edit, a record already being inserted is used as it is, and an empty list
    // gets a new one.
    if (!g->cdsMaster->IsEmpty() || g->cdsMaster->State() == dsInsert) {
        if (g->cdsMaster->State() == dsBrowse) g->cdsMaster->Edit();
    } else {
        g->cdsMaster->Append();
    }
    g->cdsMaster->FieldByName(QStringLiteral("HeaderDeprBook_Id"))->SetAsString(QStringLiteral("ДАНЪЧНА"));
    // Writing the field fires its change event, which copies the book here. The generation refuses
    // to run unless both the field and this copy are filled.
    EXPECT_EQ(g->pblDeprBook_Id, QStringLiteral("ДАНЪЧНА"));
    g->btnGenerateClick(nullptr);
    ASSERT_EQ(g->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(g->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "ДМА-0001");
    // The same book, asset and period as in the card test, 31.01 to 29.02, so both ways of
    // computing have to reach the same amount.
    EXPECT_NEAR(g->cdsMaster->FieldByName(QStringLiteral("TotalPrice"))->AsFloat(), 574.2, 1e-9);
    // The test marks nothing itself. The row carries the Checked value the server gave it, and
    // only rows with a value above 0 are handed over, so the extra journal line also proves that
    // the row arrived marked.
    g->btnOkClick(nullptr);
    Application()->ProcessMessages();
    EXPECT_EQ(journal->cdsMaster->RecordCount(), before + 1);
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Account_Id"))->AsString(), "ДМА-0001");
    EXPECT_NEAR(journal->cdsMaster->FieldByName(QStringLiteral("Amount"))->AsFloat(), 574.2, 1e-9);
    // The 2 does not come from the generated row: FillSelectedRecords puts it as a constant at the
    // head of every line.
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("FA_PostingType"))->AsInteger(), 2);
}

TEST_F(FAJournalScreensTest, AnAssetTypedIntoALineTakesItsBookThatIsNotTheDefault)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2460, {so_Normal}), 0);
    auto *journal = FindOpenScreen<TfFAJournal>();
    ASSERT_NE(journal, nullptr);
    journal->cdsMaster->Append();
    // Writing the asset is enough to fill the book, through the field's change handling. Nothing
    // is saved in this test, and the Cancel at its end drops the line.
    journal->cdsMaster->FieldByName(QStringLiteral("Account_Id"))->SetAsString(QStringLiteral("ДМА-0001"));
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("DeprBook_Id"))->AsString(), "ДАНЪЧНА");
    // An asset kept in its default book only: told, the book stays.
    ui.ExpectMessage(mrOk);
    journal->cdsMaster->FieldByName(QStringLiteral("Account_Id"))->SetAsString(QStringLiteral("ДМА-0003"));
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("DeprBook_Id"))->AsString(), "ДАНЪЧНА");
    journal->cdsMaster->Cancel();
}

TEST_F(FAJournalScreensTest, APostedLineIsAnnulledAfterTheDialogAndARefusalIsShown)
{
    login("SYSADMIN", "admin", "1");
    ASSERT_EQ(RequestForm(2470, {so_Normal}), 0);
    auto *posted = FindOpenScreen<TfPostFAJournal>();
    ASSERT_NE(posted, nullptr);
    // Annuls one posted line and queues the answers in the order they are needed: the dialog with
    // day and reason, the yes to the question, and the refusal message only where one is expected.
    // An ASSERT inside a lambda leaves just that lambda, so the checks on stored data after each
    // call still run.
    const auto annul = [&](const char *id, const QDate &day, bool refused) {
        // The line is located on every call, so the second attempt does not rely on where the
        // first one left the cursor.
        ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
        ui.ExpectModal(
            [day](TCustomForm *f) {
                auto *d = dynamic_cast<TfEdAnnulDocument *>(f);
                ASSERT_NE(d, nullptr);
                d->eAnnulDate->SetDate(QDateToDateTime(day));
                d->eAnnulReason->SetText(QStringLiteral("Грешна сума"));
                d->btnOK->Click();
            },
            QStringLiteral("TfEdAnnulDocument"));
        ui.ExpectMessage(mrYes);
        if (refused) ui.ExpectMessage(mrOk, QStringLiteral("по-ранна дата"));
        posted->acAnnulDocumentExecute(nullptr);
        Application()->ProcessMessages();
    };
    // Before the day it was posted: refused, and said.
    annul("FAD-1-2", QDate(2024, 1, 15), true);
    // The flag still being 0 shows that the refused attempt left the stored line as it was, which
    // lets the same line be annulled again below.
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul FROM G_FAJnlLine_Archive WHERE Id = 'FAD-1-2'")), "0");
    annul("FAD-1-2", QDate(2024, 2, 5), false);
    // Joins flag, reason and day into one text, so a single comparison covers all three. The day
    // is stored as yyyymmdd, which makes 5 February 2024 read 20240205.
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul || ' ' || AnnulDescr || ' ' || AnnulDate FROM G_FAJnlLine_Archive "
                                    "WHERE Id = 'FAD-1-2'")),
              "1 Грешна сума 20240205");
    // Its ledger and asset entries reversed on that day.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || ' ' || printf('%.2f', sum(DebitAmount)) FROM G_LEntry WHERE "
                                    "Document_Id = 'FAD-1-2' AND Reversal = 1")),
              "2 -600.00");
    // The asset entry has the opposite sign to the ledger debit: its reversal adds 600.00 to the
    // asset's value in the book.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', Amount) FROM G_LFAEntry WHERE Document_Id = 'FAD-1-2' AND "
                                    "Reversal = 1")),
              "600.00");
}

TEST_F(FAJournalScreensTest, TheMasterScreensOpenWithTheirRows)
{
    login("SYSADMIN", "admin", "1");
    // The screens stay open side by side, so the list and the setup card can be looked up by class
    // after the loop. SCOPED_TRACE adds the FormID to a failure, which would otherwise not tell
    // which pass it came from.
    for (int form : {2410, 2430, 2440, 2450, 2470, 2480, 2420}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
    }
    auto *list = FindOpenScreen<TfBrFixedAsset>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);
    auto *setup = FindOpenScreen<TfFASetup>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("FA_Series_Id"))->AsString(), "FA1");
}

}   // namespace FAJournalScreensTestUnit
