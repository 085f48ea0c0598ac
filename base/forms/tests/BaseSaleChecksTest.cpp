// The checks before a sale document is posted, against the real application server: the user's permissions, the
// contragent's credit and overdue debt from its ledger, the analytic dimensions and the unit costs of the lines of
// the sale documents of a test package; every refusal, every question and the pass.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "platform/rtl/StringList.h"
#include "base/utils/CommonUtilsXml.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseSaleChecksTestUnit {

// A sale document screen: the master holds the fields the checks read, filled here.
class TfSaleCheckProbe : public TfBase {
public:
    using TfBase::TfBase;
};
// No control is bound to the master, so the fixture can close cdsMaster and rebuild its fields
// between cases without a grid or edit depending on them.
static const TScreenDeclaration SaleCheckProbeDecl(typeid(TfSaleCheckProbe), R"~(
object pnlClient: TPanel Align=alClient
)~");

namespace {

// The defaults make a document that passes with ContrCheckAction=3, so a case names just the
// fields that differ. Designated initialisers must follow the order of declaration: a field
// inserted or moved here can stop the case tables from compiling.
struct TDocument {
    const char *Id = "SH-1";
    const char *Contragent = "1";
    double Total = 100;
    int DirectPay = 0;
    const char *BulStat = "115632455";
    // With 1 the identifier is not questioned, even when BulStat is empty.
    int DoNotIncInVATLedger = 0;
};

// The defaults switch on the optional checks; check() hands these values to CheckSaleDocument in
// this order, with a fixed 0 after PayKind.
struct TArgs {
    bool CheckUnitCost = true;
    // 1 is a cash sale whatever the document says; 2 leaves it to the document's DirectPay, so the
    // cashier right is needed with DirectPay 1 and not with 0.
    int PayKind = 0;
    // False lifts the refusal of a non-cashier but leaves the sale a direct payment, so the credit
    // and debt steps are still skipped.
    bool CheckCashier = true;
    bool NoTotal = false;
    bool CheckCredit = true;
};

// One expected dialog, used twice: Result is queued as the user's answer before the check runs,
// then Text and Type are compared with what was shown. Text may be a fragment, such as "каса".
struct TAnswer {
    TModalResult Result;
    const char *Text;
    TMsgDlgType Type;
};

class SaleChecksTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // The list is reached through free functions and outlives a fixture, so it is emptied
        // first and the test package is not appended to what an earlier test set.
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/appserver/db/tests/SaleDocuments/server"));
        SetUpScreens(QStringLiteral("sale-checks"));
    }
    void TearDown() override
    {
        // The screen goes before the base class takes down the environment it was built in. When
        // the login failed there is no screen, and deleting a null pointer does nothing.
        delete screen;
        screen = nullptr;
        ScreenServerTest::TearDown();
        // Emptied again, so that later tests in the same executable do not get this package.
        SetPackageServerDirs({});
    }
    void login(const char *user, const char *password)
    {
        ScreenServerTest::login(user, password);
        // A fatal assertion in the base login returns from that function alone; without this test
        // a screen would be built on a failed login.
        if (HasFatalFailure()) return;
        // Created with a null owner instead of being requested from the catalogue, so the fixture
        // holds it and TearDown deletes it.
        screen = new TfSaleCheckProbe(nullptr);
        screen->Construct();
        // The document is entered on the screen, as a user would.
        screen->pblFormRights.ReadRight = screen->pblFormRights.EditRight = screen->pblFormRights.InsertRight = true;
    }
    // The user's sale permissions as the settings document holds them ("name=value" lines).
    void rights(const QStringList &lines)
    {
        QDomDocument *doc = dm->xmlUserData();
        ASSERT_NE(doc, nullptr);
        // The old leaf goes before the new one is written, so a permission of the previous case,
        // or one that came with the user's settings, does not mix with those of this case.
        DeleteXMLLeaf(doc, QStringLiteral("UserActions"), QString(), true, true);
        TStringList list;
        for (const QString &l : lines) list.Add(l);
        SaveNodeToXml(doc, QStringLiteral("UserActions"), list, true);
    }
    // The master of the screen with one document; `omit` leaves a field out.
    void document(const TDocument &d, const QString &omit = QString())
    {
        TClientDataSet *m = screen->cdsMaster;
        // One dataset serves a whole table of cases: it is closed and its definitions cleared so
        // that CreateDataSet can build it again, possibly with a field fewer.
        m->Close();
        m->FieldDefs().clear();
        struct TDef {
            const char *Name;
            TFieldType Type;
        } defs[] = {{"Id", TFieldType::ftWideString},
                    {"Contragent_Id", TFieldType::ftWideString},
                    {"PayMethod_id", TFieldType::ftWideString},
                    {"TotalVAT_LCY", TFieldType::ftFloat},
                    {"DirectPay", TFieldType::ftInteger},
                    {"N_Contragent_BulStat", TFieldType::ftWideString},
                    {"DoNotIncInVATLedger", TFieldType::ftInteger}};
        // The default empty `omit` equals none of the names, so all seven fields are defined; "Id"
        // would leave six. Strings need a width, here 40, while the other types take 0.
        for (const TDef &def : defs)
            if (omit != QLatin1String(def.Name))
                m->AddFieldDef(QString::fromLatin1(def.Name), def.Type, def.Type == TFieldType::ftWideString ? 40 : 0);
        m->CreateDataSet();
        m->Append();
        // FindField gives null for an absent field where FieldByName would raise an error, so the
        // same filling code works when `omit` has left a field out.
        auto set = [m](const char *name, const Variant &v) {
            if (TField *f = m->FindField(QString::fromLatin1(name))) f->SetValue(v);
        };
        set("Id", Variant(QString::fromUtf8(d.Id)));
        set("Contragent_Id", Variant(QString::fromUtf8(d.Contragent)));
        set("PayMethod_id", Variant(QStringLiteral("БАНКА")));
        set("TotalVAT_LCY", Variant(d.Total));
        set("DirectPay", Variant(d.DirectPay));
        set("N_Contragent_BulStat", Variant(QString::fromUtf8(d.BulStat)));
        set("DoNotIncInVATLedger", Variant(d.DoNotIncInVATLedger));
        // The posted insert stays in the change log as one pending change, which is the
        // ChangeCount of 1 that the permissions test expects after the check.
        m->Post();
    }
    bool check(const TArgs &a)
    {
        return screen->CheckSaleDocument(a.CheckUnitCost, a.PayKind, 0, a.CheckCashier, a.NoTotal, a.CheckCredit);
    }
    // The dialogs the last check showed, in order: their types and whether each holds its text.
    void expectShown(const QList<TAnswer> &answers, qsizetype from, const std::string &label)
    {
        // The list of shown boxes grows through the whole test. `from` is its length before the
        // check, so with 3 boxes shown earlier and one new, mid(3) leaves just the new one.
        const QList<TShownItem> shown = ui.ShownOf(TShownKind::MessageBox).mid(from);
        // Fatal on purpose: the loop indexes both lists with one counter, so their sizes must
        // agree first.
        ASSERT_EQ(shown.size(), answers.size()) << label;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(shown[i].Box.Text.contains(QString::fromUtf8(answers[i].Text)))
                << label << ": " << shown[i].Box.Text.toStdString();
            EXPECT_EQ(shown[i].Box.DlgType, answers[i].Type) << label << ": " << shown[i].Box.Text.toStdString();
        }
    }

    TfSaleCheckProbe *screen = nullptr;
    // The credit left and the overdue debt depend on the day, so the clock is held at 1 June 2024.
    // As a member it is set when the fixture is constructed, before SetUp and the login.
    TFixedClock today{EncodeDate(2024, 6, 1)};
};

}   // namespace

TEST_F(SaleChecksTest, EachStepRefusesAsksOrPassesByTheUsersPermissions)
{
    login("DEMO", "demo");
    // Mode 3 has both the credit limit and the overdue debt checked. The cases below show mode 2
    // letting a total of 7401 through, mode 1 letting the debt through, and mode 0 checking
    // neither.
    const QString all = QStringLiteral("ContrCheckAction=3");
    // A permission such as AboveCreditLimit=1 turns a refusal (mtError) into a question
    // (mtWarning). Closing the question with mrCancel counts differently by step: it stops the
    // sale at the credit limit, but goes on at the debt and the unit cost, where mrNo is what
    // refuses. The limit itself is still allowed: with 7400 left, a total of 7400 passes and 7401
    // does not.
    struct TCase {
        const char *label;
        QStringList rights;
        TDocument doc;
        TArgs args;
        QList<TAnswer> answers;
        bool result;
    } cases[] = {
        {"pass", {all}, {}, {}, {}, true},
        // Cashier.
        {"cash sale without the cashier right",
         {all},
         {},
         {.PayKind = 1},
         {{mrOk, "Нямате права за работа с каса!\r\nОперацията е прекратена!", mtError}},
         false},
        {"the document's direct payment without the cashier right",
         {all},
         {.DirectPay = 1},
         {.PayKind = 2},
         {{mrOk, "каса", mtError}},
         false},
        {"a direct payment not enforced", {all}, {}, {.PayKind = 1, .CheckCashier = false}, {}, true},
        {"a direct payment not enforced still skips the credit and debt steps",
         {all},
         {.Contragent = "3", .Total = 99999, .BulStat = "117015933"},
         {.PayKind = 1, .CheckCashier = false},
         {},
         true},
        {"the document's direct payment by a cashier skips the credit step",
         {all, "is_Cashier=1"},
         {.Total = 7401, .DirectPay = 1},
         {.PayKind = 2},
         {},
         true},
        {"a cashier's cash sale skips the credit and debt steps",
         {all, "is_Cashier=1"},
         {.Contragent = "3", .Total = 99999},
         {.PayKind = 1},
         {},
         true},
        {"the document not paid directly", {all}, {.DirectPay = 0}, {.PayKind = 2}, {}, true},
        // Document and identifier.
        {"no document id",
         {all},
         {.Id = ""},
         {},
         {{mrOk, "Грешка при извличане данни за контрагент!", mtError}},
         false},
        {"invalid identifier refused",
         {all},
         {.BulStat = "123"},
         {},
         {{mrNo, "сгрешен идентификационен номер", mtConfirmation}},
         false},
        {"invalid identifier accepted",
         {all},
         {.BulStat = "123"},
         {},
         {{mrYes, "сгрешен идентификационен номер", mtConfirmation}},
         true},
        {"a personal number is valid", {all}, {.BulStat = "7501020018"}, {}, {}, true},
        {"out of the VAT ledger: never asked", {all}, {.BulStat = "", .DoNotIncInVATLedger = 1}, {}, {}, true},
        // Credit limit: 7400 left for contragent 1 on 1 June 2024.
        {"total equal to the credit left", {all}, {.Total = 7400}, {}, {}, true},
        {"one above the credit left",
         {all},
         {.Total = 7401},
         {},
         {{mrOk, "превишен кредитен лимит!\n\rОперацията е прекратена!", mtError}},
         false},
        {"above the limit, the user goes on",
         {all, "AboveCreditLimit=1"},
         {.Total = 7401},
         {},
         {{mrYes, "превишен кредитен лимит!\n\rЖелаете ли да продължите?", mtWarning}},
         true},
        {"above the limit, the question closed",
         {all, "AboveCreditLimit=1"},
         {.Total = 7401},
         {},
         {{mrCancel, "превишен кредитен лимит", mtWarning}},
         false},
        {"no total counted", {all}, {.Total = 7401}, {.NoTotal = true}, {}, true},
        {"no credit check asked", {all}, {.Total = 7401}, {.CheckCredit = false}, {}, true},
        {"check mode 0 checks nothing", {"ContrCheckAction=0"}, {.Total = 7401}, {}, {}, true},
        {"check mode 2 leaves the limit", {"ContrCheckAction=2"}, {.Total = 7401}, {}, {}, true},
        // Overdue debt: contragent 3 owes 2400 since May.
        {"overdue debt",
         {all},
         {.Contragent = "3", .BulStat = "117015933"},
         {},
         {{mrOk, "просрочено задължение!\n\rОперацията е прекратена!", mtError}},
         false},
        {"overdue debt, the user says no",
         {all, "AboveExpireDebt=1"},
         {.Contragent = "3", .BulStat = "117015933"},
         {},
         {{mrNo, "просрочено задължение!\n\rЖелаете ли да продължите?", mtWarning}},
         false},
        {"overdue debt, the question closed goes on",
         {all, "AboveExpireDebt=1"},
         {.Contragent = "3", .BulStat = "117015933"},
         {},
         {{mrCancel, "просрочено задължение", mtWarning}},
         true},
        {"check mode 1 leaves the debt",
         {"ContrCheckAction=1"},
         {.Contragent = "3", .BulStat = "117015933"},
         {},
         {},
         true},
        // Analytic dimensions of the lines.
        {"a line without its dimension",
         {all},
         {.Id = "SH-3", .Contragent = "5", .BulStat = "131245785"},
         {},
         {{mrOk, "нямат попълнени аналитични измерения на сметката:\r\n2 - ART-0102", mtError}},
         false},
        // Unit costs.
        {"a line below cost",
         {all},
         {.Id = "SH-2", .Contragent = "2", .BulStat = "103558125"},
         {},
         {{mrOk, "под неговата себестойност!\n\rОперацията е прекратена!", mtError}},
         false},
        {"below cost, the user goes on",
         {all, "BelowUnitCost=1"},
         {.Id = "SH-2", .Contragent = "2", .BulStat = "103558125"},
         {},
         {{mrYes, "под неговата себестойност!\n\rЖелаете ли да продължите?", mtWarning}},
         true},
        {"below cost, the user says no",
         {all, "BelowUnitCost=1"},
         {.Id = "SH-2", .Contragent = "2", .BulStat = "103558125"},
         {},
         {{mrNo, "себестойност", mtWarning}},
         false},
        {"below cost, the question closed goes on",
         {all, "BelowUnitCost=1"},
         {.Id = "SH-2", .Contragent = "2", .BulStat = "103558125"},
         {},
         {{mrCancel, "себестойност", mtWarning}},
         true},
        {"unit costs not checked",
         {all},
         {.Id = "SH-2", .Contragent = "2", .BulStat = "103558125"},
         {.CheckUnitCost = false},
         {},
         true},
    };
    // All cases run in one login on one screen, so permissions, document, queued answers and log
    // are set anew for each.
    for (const TCase &c : cases) {
        rights(c.rights);
        document(c.doc);
        // The answers must be queued before the check, in the order its dialogs come up, because
        // the check waits for them while it runs.
        for (const TAnswer &a : c.answers) ui.ExpectMessage(a.Result);
        const qsizetype before = ui.ShownOf(TShownKind::MessageBox).size();
        logged.clear();
        EXPECT_EQ(check(c.args), c.result) << c.label;
        expectShown(c.answers, before, c.label);
        EXPECT_TRUE(logged.isEmpty()) << c.label << ": " << logged.join('\n').toStdString();
        // The 1 is the insert posted by document(); another number would mean that the check had
        // edited the master.
        EXPECT_EQ(screen->cdsMaster->ChangeCount(), 1) << c.label << ": the check changes nothing";
    }
}

// A failed lookup differs from a refusal by a rule: the check still returns false, but the reason
// goes to the log as a single entry and the user sees no box.
TEST_F(SaleChecksTest, ServerFailuresAreLoggedWithoutAMessage)
{
    login("DEMO", "demo");
    rights({QStringLiteral("ContrCheckAction=3")});
    // The log text shows which step failed. Contragent 99 ends the check at the contragent's data;
    // SH-9 and SH-404 keep the valid contragent 1, get past that step and fail at the unit costs.
    struct TCase {
        const char *label;
        TDocument doc;
        const char *log;
    } cases[] = {
        {"an unknown contragent",
         {.Contragent = "99"},
         "Грешка при извличане данни за контрагент!\n\rОперацията е прекратена!"},
        {"another company's document",
         {.Id = "SH-9"},
         "Грешка при проверка на себестойност на артикул!\n\rОперацията е прекратена!"},
        {"a document the server does not keep", {.Id = "SH-404"}, "себестойност"},
    };
    for (const TCase &c : cases) {
        document(c.doc);
        logged.clear();
        EXPECT_FALSE(check({})) << c.label;
        // No offset is needed here, unlike in expectShown: no case of this test shows a box, so
        // the list stays empty from the start.
        EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty()) << c.label;
        ASSERT_EQ(logged.size(), 1) << c.label;
        EXPECT_TRUE(logged[0].contains(QString::fromUtf8(c.log))) << c.label << ": " << logged[0].toStdString();
    }
}

TEST_F(SaleChecksTest, AMasterWithoutOneOfTheFieldsFailsFirst)
{
    login("SYSADMIN", "admin");
    // One field of each type the master uses: text, float and integer.
    for (const char *omit : {"Id", "TotalVAT_LCY", "DoNotIncInVATLedger"}) {
        document({}, QString::fromLatin1(omit));
        // The message holds the literal word SomeField whichever field is absent, so the same text
        // is expected three times.
        ui.ExpectMessage(mrOk, "Не е дефинирано поле SomeField в документа!");
        // The fifth argument says that the total is not counted, yet a master without TotalVAT_LCY
        // still fails: the fields are required whatever the options are.
        EXPECT_FALSE(screen->CheckSaleDocument(true, 0, 0, true, true, true)) << omit;
    }
}

TEST_F(SaleChecksTest, TheAdministratorIsAskedWhereOthersAreRefused)
{
    login("SYSADMIN", "admin");
    // Above the limit, with overdue debt and below cost at once; the cash sale needs no cashier right.
    document({.Id = "SH-2", .Contragent = "3", .Total = 99999, .BulStat = "117015933"});
    // The answers follow the order of the steps: credit limit, overdue debt, unit cost. Id selects
    // the lines below cost and Contragent the debtor, which is how one document meets all three.
    ui.ExpectMessage(mrYes, "превишен кредитен лимит");
    ui.ExpectMessage(mrYes, "просрочено задължение");
    ui.ExpectMessage(mrYes, "себестойност");
    EXPECT_TRUE(check({}));
    // An mtError box here would mean a refusal instead of a question.
    for (const TShownItem &s : ui.ShownOf(TShownKind::MessageBox)) EXPECT_EQ(s.Box.DlgType, mtWarning);
    // The same document passes with no answer queued: the cash sale skips credit and debt, and the
    // unit costs are switched off.
    EXPECT_TRUE(check({.CheckUnitCost = false, .PayKind = 1}));
}

TEST_F(SaleChecksTest, TheUsersPermissionsComeFromHisSettingsOnTheServer)
{
    // The demo cashier may sell with overdue debt after a question, but neither above the limit nor below cost.
    login("IVAN", "ivan2024");
    // rights() is not called in this test, so the permissions are those the login brought.
    document({.Contragent = "3", .BulStat = "117015933"});
    ui.ExpectMessage(mrYes, "просрочено задължение");
    EXPECT_TRUE(check({}));
    document({.Contragent = "1", .Total = 7401});
    // mrOk merely closes the error box; the sale is refused whatever the answer.
    ui.ExpectMessage(mrOk, "превишен кредитен лимит");
    EXPECT_FALSE(check({}));
    // The document is still the one with a total of 7401 refused just above; PayKind 1 alone makes
    // it pass, because the cashier's cash sale skips the credit step.
    EXPECT_TRUE(check({.PayKind = 1}));   // a cash sale of a cashier
}

// CheckCanPostDocument gets the payment method, identifier, VAT ledger flag and direct payment as
// arguments, so no document() is needed before it.
TEST_F(SaleChecksTest, ThePostingCheckAsksAboutAnInvalidIdentifierAndRefusesADirectPaymentToANonCashier)
{
    login("DEMO", "demo");
    ui.ExpectMessage(mrOk, "каса");
    // The identifier is valid, so the refusal comes from the direct payment, the last argument.
    // The next call has the same identifier with 0 there and passes without a dialog.
    EXPECT_FALSE(screen->CheckCanPostDocument(QStringLiteral("В БРОЙ"), QStringLiteral("115632455"), 0, 1));
    EXPECT_TRUE(screen->CheckCanPostDocument(QStringLiteral("БАНКА"), QStringLiteral("115632455"), 0, 0));
    ui.ExpectMessage(mrNo, "идентификационен номер");
    EXPECT_FALSE(screen->CheckCanPostDocument(QStringLiteral("БАНКА"), QStringLiteral("1"), 0, 0));
    // The same identifier "1" that was questioned above passes unasked, since the third argument
    // now keeps the document out of the VAT ledger.
    EXPECT_TRUE(screen->CheckCanPostDocument(QStringLiteral("БАНКА"), QStringLiteral("1"), 1, 0));
}
}
