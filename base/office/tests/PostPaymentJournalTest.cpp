// The posted payment journal against the real application server: a cash receipt posted from the journal shows on
// 960 with its total; its annulment asks for the date and reason and the confirmation, annuls it on the server (the
// invoice is open again with all of it, the books balance) and shows the cash given back; annul-and-new makes a new
// journal line and names its journal; a user without the annul right is refused with the screen's id; the receipt
// command is offered on 960 only.
#include "base/office/uPaymentJournal.h"
#include "base/office/uPostPaymentJournal.h"

#include "base/connection/LocalData.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace PostPaymentJournalTestUnit {

namespace {

class PostPaymentJournalTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("posted-payments")); }
    void TearDown() override
    {
        FreeScreens();
        if (books) EXPECT_EQ(books->Faults(), QStringList());
        books.reset();
        booksDb.reset();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    void start(const char *user = "SYSADMIN", const char *password = "admin")
    {
        login(user, password);
        if (HasFatalFailure()) return;
        LocalData.ChangeCalculation = false;
        booksDb = std::make_unique<Database>();
        booksDb->Open(server->DbPath(), QString());
        books = std::make_unique<TLedgerCheck>(*booksDb);
    }
    // Posts a cash receipt of the amount for SI-2024-0009 from the journal 830, which is closed after.
    void postReceipt(double amount)
    {
        ASSERT_EQ(RequestForm(830, {so_Normal}), 0);
        TfPaymentJournal *j = FindOpenScreen<TfPaymentJournal>();
        ASSERT_NE(j, nullptr);
        j->cdsMaster->Append();
        j->cdsMaster->FieldByName("Bal_Account_Id")->SetValue(Variant(QStringLiteral("3")));
        j->cdsMaster->FieldByName("Contragent_Id")->SetValue(Variant(QStringLiteral("3")));
        j->cdsMaster->FieldByName("PostingDate")->SetValue(Variant(EncodeDate(2024, 6, 10)));
        j->cdsMaster->FieldByName("CurrencyFactor")->SetValue(Variant(1.0));
        j->cdsMaster->FieldByName("Amount")->SetValue(Variant(amount));
        j->cdsMaster->FieldByName("AppliesToDoc_Id")->SetValue(Variant(QStringLiteral("SI-2024-0009")));
        j->cdsMaster->FieldByName("AppliesToDoc_Type")->SetValue(Variant(2));
        j->cdsMaster->FieldByName("Remaining")->SetValue(Variant(2400.0));
        j->cdsMaster->Post();
        ui.ExpectMessage(mrYes, "осчетоводите");
        ui.ExpectMessage(mrOk, "Осчетоводяването приключи успешно");
        j->acPostDocument->Execute();
        FreeScreens();
    }
    // The posted journal, on the receipt's line (the demo's service order paid in cash has its line there too).
    TfPostPaymentJournal *openPosted(int form = 960)
    {
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        TfPostPaymentJournal *p = FindOpenScreen<TfPostPaymentJournal>();
        // The cash journal (960) holds the receipt; the other journals do not.
        if (p && form == 960)
            EXPECT_TRUE(
                p->cdsMaster->Locate(QStringLiteral("AppliesToDoc_Id"), Variant(QStringLiteral("SI-2024-0009")), {}));
        return p;
    }
    // The annulment's dialog answered with the reason and date, the question with Yes, the cash dialog read.
    void expectAnnulment(double &cashShown)
    {
        ui.ExpectModal(
            [](TCustomForm *f) {
                auto *d = dynamic_cast<TfEdAnnulDocument *>(f);
                ASSERT_NE(d, nullptr);
                d->eAnnulDate->SetDateTime(EncodeDate(2024, 6, 12));
                d->eAnnulReason->SetText(QStringLiteral("Грешна сума"));
                d->SetModalResult(mrOk);
            },
            QStringLiteral("TfEdAnnulDocument"));
        ui.ExpectMessage(mrYes, "анулирате");
        ui.ExpectModal(
            [&cashShown](TCustomForm *f) {
                auto *d = dynamic_cast<TfChangeCalculation *>(f);
                ASSERT_NE(d, nullptr);
                cashShown = d->edTotal->Value();
                d->SetModalResult(mrOk);
            },
            QStringLiteral("TfChangeCalculation"));
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<Database> booksDb;
    std::unique_ptr<TLedgerCheck> books;
};

}   // namespace

TEST_F(PostPaymentJournalTest, AnAnnulmentAnnulsTheLineOnTheServerAndShowsTheCashGivenBack)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    const QMap<QString, qint64> before = books->Balances();
    postReceipt(1000.0);
    ASSERT_FALSE(HasFatalFailure());
    TfPostPaymentJournal *p = openPosted();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(VarToStr(p->BatchId()), "КАСА");
    // The receipt and the demo's cash service order SO-1-P1 (80.16).
    ASSERT_EQ(p->cdsMaster->RecordCount(), 2);
    EXPECT_EQ(p->edtTotalValue->Text(), "1080.16");
    EXPECT_TRUE(p->acPrintFiscNote->Visible());
    EXPECT_FALSE(p->CheckDataModification(true, false, false));
    double cash = 0;
    expectAnnulment(cash);
    p->acAnnulDocument->Execute();
    EXPECT_DOUBLE_EQ(cash, -1000.0);
    // The receipt's posted line (the demo's bank payments of the ПЛАЩ batch stand beside it).
    EXPECT_EQ(stored("SELECT Annul || ':' || AnnulDescr || ':' || AnnulDate FROM G_LJnlLine_Archive "
                     "WHERE Comp_Id = '1' AND JournalBatch_Id = 'КАСА' AND AppliesToDoc_Id = 'SI-2024-0009'"),
              "1:Грешна сума:20240612");
    EXPECT_EQ(stored("SELECT Remaining FROM dv_ContragentEntry WHERE Document_Id = 'SI-2024-0009' AND Annul = 0"),
              "2400");
    EXPECT_EQ(books->Restored(before), QStringList());
    EXPECT_EQ(p->cdsMaster->FieldByName("Annul")->AsInteger(), 1);
    // An annulled line is not annulled again: nothing is asked.
    p->acAnnulDocument->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(PostPaymentJournalTest, AnnulAndNewMakesANewJournalLineAndNamesItsJournal)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    postReceipt(400.0);
    ASSERT_FALSE(HasFatalFailure());
    TfPostPaymentJournal *p = openPosted();
    ASSERT_NE(p, nullptr);
    double cash = 0;
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfEdAnnulDocument *>(f);
            ASSERT_NE(d, nullptr);
            d->eAnnulReason->SetText(QStringLiteral("Преиздаване"));
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfEdAnnulDocument"));
    ui.ExpectMessage(mrYes, "анулирате");
    ui.ExpectMessage(mrOk, "Създадени счетоводни журнали :\r\nКАСА");
    ui.ExpectModal(
        [&cash](TCustomForm *f) {
            cash = dynamic_cast<TfChangeCalculation *>(f)->edTotal->Value();
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfChangeCalculation"));
    p->acAnnulAndNew->Execute();
    EXPECT_DOUBLE_EQ(cash, -400.0);
    EXPECT_EQ(stored("SELECT JournalBatch_Id || ':' || Amount || ':' || AppliesToDoc_Id FROM G_LJournalLine "
                     "WHERE JournalBatch_Id = 'КАСА'"),
              "КАСА:400:SI-2024-0009");
}

TEST_F(PostPaymentJournalTest, AUserWithoutTheAnnulRightIsRefusedWithTheScreensId)
{
    start("IVAN", "ivan2024");
    ASSERT_FALSE(HasFatalFailure());
    postReceipt(100.0);
    ASSERT_FALSE(HasFatalFailure());
    TfPostPaymentJournal *p = openPosted();
    ASSERT_NE(p, nullptr);
    try {
        p->acAnnulDocument->Execute();
        ADD_FAILURE() << "annulled without the right";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("960")) << e.Message().toStdString();
    }
    EXPECT_EQ(stored("SELECT Annul FROM G_LJnlLine_Archive WHERE Comp_Id = '1' AND JournalBatch_Id = 'КАСА' AND "
                     "AppliesToDoc_Id = 'SI-2024-0009'"),
              "0");
    FreeScreens();
    p = openPosted(1100);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->acPrintFiscNote->Visible());
    EXPECT_EQ(p->JournalType(), 0);
}

}   // namespace PostPaymentJournalTestUnit
