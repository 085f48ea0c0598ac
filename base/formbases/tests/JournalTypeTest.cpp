// The journal types screen against the real application server: the company's journal batches shown, the account
// kinds that would make both sides contragents refused as they are typed, the period of an Intrastat journal
// checked, and an accepted change saved.
#include "JournalTypesFixture.h"

#include "platform/ui/ActnList.h"
#include "testkit/Print.h"

namespace JournalTypeTestUnit {

// Each case runs on the one ОБЩ row, which stays in edit mode through the loop. The rule is
// expected to fire on the field assignment itself, so no Post is needed to see a refusal.
TEST_F(JournalTypesServerTest, BothSidesAContragentAreRefusedAndTheOtherKindsAccepted)
{
    login("SYSADMIN", "admin");
    TfEdJournalType *screen = journalTypes();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    // Every batch of the company (the packages' demo adds theirs to the base's four).
    EXPECT_EQ(QString::number(m->RecordCount()),
              stored(QStringLiteral("SELECT count(*) FROM G_LJournalBatch WHERE Comp_Id = '1'")));
    EXPECT_GE(m->RecordCount(), 4);
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ОБЩ")), {}));
    // The expected text comes from the same message table by its key. The check for an empty text
    // keeps a missing message from making the later comparisons meaningless.
    const QString refusal = dm->GetMessageText(QStringLiteral("err_AccountAndBanAccountNotContr"));
    ASSERT_FALSE(refusal.isEmpty());
    struct TCase {
        const char *label;
        const char *field;
        // Kinds as the labels use them: 0 vendor, 1 customer, 2 ledger account, 3 cash. Only 0 and
        // 1 are contragents, and a Null on the other side is expected to be refused like one.
        Variant value;
        Variant other;   // the other side's kind before the change
        bool accepted;
    } cases[] = {
        {"customer against a vendor", "AccountType", Variant(1), Variant(0), false},
        {"vendor against a customer", "AccountType", Variant(0), Variant(1), false},
        {"customer against a Null kind", "AccountType", Variant(1), Variant::Null(), false},
        {"ledger account against a vendor", "AccountType", Variant(2), Variant(0), true},
        {"cash against a customer", "AccountType", Variant(3), Variant(1), true},
        {"balancing customer against a vendor", "Bal_AccountType", Variant(1), Variant(0), false},
        {"balancing vendor against a ledger account", "Bal_AccountType", Variant(0), Variant(2), true},
    };
    for (const TCase &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        const QString other =
            field == QLatin1String("AccountType") ? QStringLiteral("Bal_AccountType") : QStringLiteral("AccountType");
        m->Edit();
        // The tested side goes to 2 before the other side is set, so the preparation itself breaks
        // no rule. After the cash case the row holds AccountType 3 and Bal_AccountType 1; setting
        // AccountType to 0 first would pair vendor with customer and throw outside the try.
        m->FieldByName(field)->SetAsInteger(2);
        m->FieldByName(other)->SetValue(c.other);
        if (c.accepted) {
            EXPECT_NO_THROW(m->FieldByName(field)->SetValue(c.value)) << c.label;
            EXPECT_EQ(m->FieldByName(field)->AsInteger(), c.value.ToInt()) << c.label;
        } else {
            try {
                m->FieldByName(field)->SetValue(c.value);
                // Reached only when the assignment did not throw. The failure is non-fatal, so the
                // remaining cases still run.
                ADD_FAILURE() << c.label << ": accepted";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), refusal) << c.label;
            }
            // The 2 is the value set at the start of the case, so finding it again shows that the
            // refused assignment left no trace.
            EXPECT_EQ(m->FieldByName(field)->AsInteger(), 2) << c.label << ": the old value stays";
        }
    }
    m->Cancel();
}

TEST_F(JournalTypesServerTest, AnIntrastatJournalTakesOnlyAValidPeriodAndOthersAnyText)
{
    login("SYSADMIN", "admin");
    TfEdJournalType *screen = journalTypes();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    const QString refusal = dm->GetMessageText(QStringLiteral("err_WrongAccPeriod"));
    // The period reads as two digits of month and four of year: months 13 and 00, a bare year and
    // an empty text are refused for ИНТР, while blanks around 122024 are tolerated. The last two
    // rows give ОБЩ and КАСА texts that ИНТР refuses.
    struct TCase {
        const char *batch;
        const char *period;
        bool accepted;
    } cases[] = {
        {"ИНТР", "132024", false}, {"ИНТР", "002024", false},  {"ИНТР", "2024", false}, {"ИНТР", "", false},
        {"ИНТР", "012024", true},  {"ИНТР", " 122024 ", true}, {"ОБЩ", "132024", true}, {"КАСА", "2024", true},
    };
    for (const TCase &c : cases) {
        const std::string label = std::string(c.batch) + " " + c.period;
        // Batch codes are Cyrillic in narrow literals, hence fromUtf8. A failed Locate ends the
        // test, as the edit would otherwise fall on another batch's row.
        ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QString::fromUtf8(c.batch)), {})) << label;
        m->Edit();
        // Taken before the assignment, so a refused case can be compared with whatever period the
        // row already held.
        const QString before = text(m, "AccPeriod");
        if (c.accepted) {
            EXPECT_NO_THROW(m->FieldByName(QStringLiteral("AccPeriod"))->SetAsString(QString::fromUtf8(c.period)))
                << label;
        } else {
            try {
                m->FieldByName(QStringLiteral("AccPeriod"))->SetAsString(QString::fromUtf8(c.period));
                ADD_FAILURE() << label << ": accepted";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(), refusal) << label;
            }
            EXPECT_EQ(text(m, "AccPeriod"), before) << label;
        }
        // Drops accepted values too, so every case starts from the row as it was and none of these
        // periods reaches the save below.
        m->Cancel();
    }
    // An accepted period is saved.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ИНТР")), {}));
    m->Edit();
    m->FieldByName(QStringLiteral("AccPeriod"))->SetAsString(QStringLiteral("072024"));
    m->Post();
    // Post only completes the edit in the client dataset; the save action is what carries it to
    // the server. The success flag is asserted first, so the query after it reads the table only
    // when the save went through.
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT AccPeriod FROM G_LJournalBatch WHERE Comp_Id = '1' AND Id = 'ИНТР'")),
              "072024");
}

TEST_F(JournalTypesServerTest, TheJournalTypesOpenUnder930And2060IsNoScreenOfTheCatalogue)
{
    login("SYSADMIN", "admin");
    TfEdJournalType *screen = journalTypes();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Caption(), QStringLiteral("Видове журнали"));
    // The screen opened above must be gone first, or the final search for an open TfEdJournalType
    // would find it and prove nothing about the 2060 request.
    FreeScreens();
    // 2060 is the sales history's FormID: until a package serves it, the catalogue has no row and says so.
    ui.ExpectMessage(mrOk, "Не е регистриран екран с номер 2060");
    EXPECT_EQ(RequestForm(2060, {so_Normal}), 0);
    EXPECT_EQ(FindOpenScreen<TfEdJournalType>(), nullptr);
}

}
