// The cashier checks of cash payments against the real application server with the demo payment methods ("В
// БРОЙ" pays directly, "БАНКА" and "КАРТА" do not): who is a cashier, a purchase document's payment method, the
// accounts and balance accounts of a journal's lines and where the lines are left, and the failures.
#include "base/utils/uCorvanUtilsCashier.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/StringList.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

namespace CashierChecksTestUnit {

namespace {

const char *const kRefusal = "Нямате права за работа с каса!\r\nОперацията е прекратена!";

// One line of a journal: its account and its balance account, each with its type (3: a payment method).
struct TLine {
    int AccountType;
    const char *Account;
    int BalAccountType;
    const char *BalAccount;
};

// Lets a test play a whole cash check: rights() rewrites the permissions of the logged-in user,
// journal() builds the lines to check, and boxes() and expectRefusal() look at what the user was
// shown. login() has to come before rights(), which writes into the data module's settings
// document.
class CashierChecksTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("cashier-checks"));
        // An ASSERT that fails in SetUpScreens leaves only that function, so the failure is looked
        // up here before the log is opened.
        if (HasFatalFailure()) return;
        InitLog();
    }
    void TearDown() override
    {
        CloseLog();
        ScreenServerTest::TearDown();
    }
    // The user's permissions as his settings document holds them ("name=value" lines).
    void rights(const QStringList &lines)
    {
        QDomDocument *doc = dm->xmlUserData();
        ASSERT_NE(doc, nullptr);
        // The former permissions go first, so that a case in a loop sees its own lines and nothing
        // left over from the case before it.
        DeleteXMLLeaf(doc, QStringLiteral("UserActions"), QString(), true, true);
        TStringList list;
        for (const QString &l : lines) list.Add(l);
        SaveNodeToXml(doc, QStringLiteral("UserActions"), list, true);
    }
    // The journal's lines, the dataset left on its first line; `withBalance` false leaves the balance account out.
    void journal(const QList<TLine> &rows, bool withBalance = true)
    {
        // The one dataset is rebuilt for each journal; its old field definitions must go, or the
        // next ones would be added to them as duplicates.
        lines.Close();
        lines.FieldDefs().clear();
        lines.AddFieldDef(QStringLiteral("AccountType"), TFieldType::ftInteger);
        lines.AddFieldDef(QStringLiteral("Account_Id"), TFieldType::ftWideString, 20);
        if (withBalance) {
            lines.AddFieldDef(QStringLiteral("Bal_AccountType"), TFieldType::ftInteger);
            lines.AddFieldDef(QStringLiteral("Bal_Account_Id"), TFieldType::ftWideString, 20);
        }
        lines.CreateDataSet();
        for (const TLine &l : rows) {
            lines.Append();
            lines.FieldByName(QStringLiteral("AccountType"))->SetAsInteger(l.AccountType);
            lines.FieldByName(QStringLiteral("Account_Id"))->SetAsString(QString::fromUtf8(l.Account));
            if (withBalance) {
                lines.FieldByName(QStringLiteral("Bal_AccountType"))->SetAsInteger(l.BalAccountType);
                lines.FieldByName(QStringLiteral("Bal_Account_Id"))->SetAsString(QString::fromUtf8(l.BalAccount));
            }
            lines.Post();
        }
        lines.First();
    }
    // The count keeps growing within a test, so callers take it before a check and compare the
    // difference.
    qsizetype boxes() const { return ui.ShownOf(TShownKind::MessageBox).size(); }
    // The refusal was the last box shown: the texts of the session's language, an error with an OK button.
    void expectRefusal(const std::string &label)
    {
        const QList<TShownItem> shown = ui.ShownOf(TShownKind::MessageBox);
        ASSERT_FALSE(shown.isEmpty()) << label;
        EXPECT_EQ(shown.last().Box.Text, QString::fromUtf8(kRefusal)) << label;
        EXPECT_EQ(shown.last().Box.DlgType, mtError) << label;
        EXPECT_EQ(shown.last().Box.Buttons, MsgButtons({mbOK})) << label;
    }
    QString errorLog() const
    {
        QFile f(LogFileName());
        // The log is read as Windows-1251. A file that cannot be opened gives an empty text, so
        // the searches for procedure names then fail.
        return f.open(QIODevice::ReadOnly) ? Win1251ToString(f.readAll()) : QString();
    }

    TClientDataSet lines;
};

}   // namespace

// Each case sets the permissions, runs the check and expects either a silent true or a false with
// one refusal box. The permission counts only as the exact text 1: 01, +1, 1.0 and 1 with a blank
// are refused, and so is 4294967297, which is 2^32 + 1 and would become 1 if cut to 32 bits.
// Without the permission, methods other than the direct one still pass, even one the server does
// not list.
TEST_F(CashierChecksTest, APurchaseDocumentPaidDirectlyNeedsACashier)
{
    login("DEMO", "demo");
    struct TCase {
        const char *label;
        QStringList rights;
        const char *method;
        bool result;
    } cases[] = {
        {"no cashier value, a direct method", {}, "В БРОЙ", false},
        {"cashier value 0, a direct method", {"is_Cashier=0"}, "В БРОЙ", false},
        {"other rights only, a direct method", {"AboveCreditLimit=1"}, "В БРОЙ", false},
        {"a cashier, a direct method", {"is_Cashier=1"}, "В БРОЙ", true},
        {"cashier value 01, a direct method", {"is_Cashier=01"}, "В БРОЙ", false},
        {"cashier value +1, a direct method", {"is_Cashier=+1"}, "В БРОЙ", false},
        {"cashier value 1.0, a direct method", {"is_Cashier=1.0"}, "В БРОЙ", false},
        {"cashier value 1 with a blank, a direct method", {"is_Cashier=1 "}, "В БРОЙ", false},
        {"cashier value 4294967297, a direct method", {"is_Cashier=4294967297"}, "В БРОЙ", false},
        {"no cashier, a method that is not direct", {}, "БАНКА", true},
        {"no cashier, a method the server does not list", {}, "ЧЕК", true},
        {"no cashier, a method id with a quote is only a value", {}, "В БРОЙ' OR '1'='1", true},
    };
    for (const TCase &c : cases) {
        rights(c.rights);
        // The answer to the box is queued before the call, because the box opens inside it.
        if (!c.result) ui.ExpectMessage(mrOk);
        const qsizetype before = boxes();
        EXPECT_EQ(CheckPurchaseDocument(QString::fromUtf8(c.method)), c.result) << c.label;
        EXPECT_EQ(boxes() - before, c.result ? 0 : 1) << c.label;
        if (!c.result) expectRefusal(c.label);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Both users pass with the direct method on a document and in a journal. The second part shows
// that for SYSADMIN a stored is_Cashier=0 makes no difference.
TEST_F(CashierChecksTest, TheDemoCashierAndTheAdministratorPassWithoutLooking)
{
    for (const char *user : {"IVAN", "SYSADMIN"}) {
        login(user, user == QLatin1String("IVAN") ? "ivan2024" : "admin");
        ASSERT_FALSE(HasFatalFailure()) << user;
        EXPECT_TRUE(UserIsCashier()) << user;
        EXPECT_TRUE(CheckPurchaseDocument(QStringLiteral("В БРОЙ"))) << user;
        journal({{3, "В БРОЙ", 0, ""}, {1, "501", 3, "В БРОЙ"}});
        // The journal is put on its second line before the check. A walk through the lines would
        // move it, so finding it still on 2 shows that none took place.
        lines.Last();
        EXPECT_TRUE(CheckJournal(&lines)) << user;
        EXPECT_EQ(lines.RecNo(), 2) << user << ": a cashier's journal is not gone through";
        // Drops the data module, so that the next login starts from a new one.
        dm.reset();
    }
    // SYSADMIN is a cashier whatever his settings say.
    login("SYSADMIN", "admin");
    rights({QStringLiteral("is_Cashier=0")});
    EXPECT_TRUE(UserIsCashier());
    EXPECT_TRUE(CheckPurchaseDocument(QStringLiteral("В БРОЙ")));
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(CashierChecksTest, TheFirstJournalLineWithADirectAccountOrBalanceAccountStopsThePosting)
{
    login("DEMO", "demo");
    struct TCase {
        const char *label;
        QStringList rights;
        QList<TLine> lines;
        int stopsAt;   // 0: passes, the lines gone through
    } cases[] = {
        {"a direct balance account under an account that is none",
         {},
         {{1, "501", 3, "БАНКА"}, {3, "КАРТА", 2, "411"}, {1, "411", 3, "В БРОЙ"}, {3, "В БРОЙ", 0, ""}},
         3},
        {"a direct account on the first line", {"is_Cashier=0"}, {{3, "В БРОЙ", 1, "411"}, {1, "501", 0, ""}}, 1},
        {"no direct method", {}, {{1, "501", 3, "БАНКА"}, {3, "КАРТА", 3, "ЧЕК"}}, 0},
        {"a direct method's id on an account of another type", {}, {{1, "В БРОЙ", 2, "В БРОЙ"}, {0, "", 0, ""}}, 0},
        {"a journal without lines", {}, {}, 0},
        {"a cashier", {"is_Cashier=1"}, {{3, "В БРОЙ", 3, "В БРОЙ"}}, 0},
    };
    for (const TCase &c : cases) {
        rights(c.rights);
        journal(c.lines);
        if (c.stopsAt) ui.ExpectMessage(mrOk);
        const qsizetype before = boxes();
        EXPECT_EQ(CheckJournal(&lines), c.stopsAt == 0) << c.label;
        EXPECT_EQ(boxes() - before, c.stopsAt ? 1 : 0) << c.label;
        if (c.stopsAt) {
            expectRefusal(c.label);
            EXPECT_EQ(lines.RecNo(), c.stopsAt) << c.label << ": left on the refusing line";
        } else if (!c.rights.contains(QStringLiteral("is_Cashier=1"))) {
            // A cashier's journal is left out here, since the check passes it without walking the
            // lines and Eof would say nothing.
            EXPECT_TRUE(lines.Eof()) << c.label << ": the lines gone through to their end";
        }
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Three failures are provoked: a check without a connection, a journal lacking the balance fields
// and a null dataset. Each gives false and a log entry under the name of the check, and none shows
// a box, unlike a refusal for a lacking permission.
TEST_F(CashierChecksTest, FailuresAreLoggedUnderTheChecksNamesAndStopThePosting)
{
    // Before any login there is no connection: the direct-pay test cannot be made.
    EXPECT_FALSE(CheckPurchaseDocument(QStringLiteral("БАНКА")));
    login("DEMO", "demo");
    // A journal whose lines lack the balance account.
    journal({{1, "501", 0, ""}}, false);
    EXPECT_FALSE(CheckJournal(&lines));
    EXPECT_FALSE(CheckJournal(nullptr));
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(logged.size(), 3);
    const QString log = errorLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[Процедура]: uCorvanUtils.CheckPurchaseDocument"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("[Процедура]: uCorvanUtils.CheckJournal")), 2) << log.toStdString();
}

}
