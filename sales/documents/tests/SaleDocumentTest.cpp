// The sale document card against the real application server: it opens from the menu's rights with the lines of
// each document; a new document with its lines is saved in one call and one transaction, numbered from its
// company's series, its lines numbered and valued and its totals from them; edits and deletes of lines and of the
// whole document; a save the server refuses (a line's constraint, another session's write lock, a lost connection)
// saves nothing and keeps every typed value on screen; moving to another document with an unsaved line asks first.
#include "sales/documents/uEdSale.h"

#include "base/office/uEdGenerateAdvancePayment.h"
#include "base/formbases/uChangeCurrencyRate.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/WaitWindow.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

#include <cmath>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleDocumentTestUnit {

namespace {

class SaleDocumentTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("sale-document")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The card opened as the menu opens it: every document of the company, the first one's lines shown.
    TfEdSale *open(const char *user = "DEMO", const char *password = "demo", const char *group = "1")
    {
        login(user, password, group);
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10111, {so_Normal}), 0);
        return FindOpenScreen<TfEdSale>();
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
    }
    static void set(TDataSet *ds, const char *field, const QString &value)
    {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(field)->SetAsString(value);
    }
    static TCustomEdit *editor(TfEdSale *c, const char *field)
    {
        return static_cast<TCustomEdit *>(c->FieldLine(QString::fromLatin1(field))->Editor);
    }
    // A line typed as a user types it: appended, its values set field by field, posted. Without a discount typed
    // the line keeps the one of the price lookup.
    static void addLine(TfEdSale *c, const char *code, const char *quantity, const char *discount = nullptr)
    {
        c->cdsDetail->Append();
        set(c->cdsDetail, "Code", QString::fromUtf8(code));
        set(c->cdsDetail, "Quantity", QString::fromLatin1(quantity));
        if (discount) set(c->cdsDetail, "LineDiscount", QString::fromLatin1(discount));
        c->cdsDetail->Post();
    }
    // A new document for contragent K-0003 (Агро Дунав, a retail customer) with a comment and two lines, not saved:
    // 10 cement bags priced by the lookup (9.60, the wholesale group's 3 % for every customer) and 2 primers at 32.50
    // with the discount typed (the retail group's maximum is 5 %).
    void typeNewDocument(TfEdSale *c, const QString &comment, const char *secondDiscount = "5")
    {
        c->acInsertRecord->Execute();
        ASSERT_EQ(c->cdsMaster->State(), dsInsert);
        set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
        set(c->cdsMaster, "Comment", comment);
        addLine(c, "A-1001", "10");
        addLine(c, "A-2002", "2", secondDiscount);
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString storedCount(const QString &table, const QString &where)
    {
        return stored(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where));
    }
    // The calls of one server method among the calls since the mark.
    int callsSince(int mark, const char *method)
    {
        const int total = requestsSince(mark);
        const QStringList lines = requestLines();
        int n = 0;
        for (int i = mark; i < mark + total && i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("TrdmCorvan.") + QLatin1String(method))) ++n;
        return n;
    }
    // Every value typed into the new document of typeNewDocument is still on screen.
    static void expectTypedValuesKept(TfEdSale *c, const QString &comment, const char *secondDiscount)
    {
        EXPECT_EQ(text(c->cdsMaster, "Comment"), comment);
        EXPECT_EQ(editor(c, "N_Contragent_Code")->Text(), "K-0003");
        EXPECT_EQ(text(c->cdsMaster, "Contragent_Id"), "3");
        EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1001", "A-2002"}));
        EXPECT_EQ(column(c->cdsDetail, "Quantity"), (QStringList{"10", "2"}));
        EXPECT_EQ(column(c->cdsDetail, "LineDiscount"), (QStringList{"3", QString::fromLatin1(secondDiscount)}));
        EXPECT_EQ(c->cdsDetail->ChangeCount(), 2);
    }

    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(SaleDocumentTest, TheCardShowsTheCompanysDocumentsWithTheLinesOfTheCurrentOne)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    EXPECT_EQ(m->RecordCount(), 4);   // company 1's (the invoice deducting its advance last); the second's stay out
    m->First();
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000001");
    EXPECT_EQ(text(m, "N_Contragent_Name"), "Тракия Трейд ООД");
    EXPECT_TRUE(c->Caption().contains("ПД00000001")) << c->Caption().toStdString();
    // The first record is shown in the formats of the field descriptions, as every later one.
    EXPECT_EQ(editor(c, "TotalValue_LCY")->Text(), "212.00");
    EXPECT_EQ(editor(c, "TotalVAT_LCY")->Text(), "254.40");
    EXPECT_EQ(column(c->cdsDetail, "Line_No"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1001", "A-2001"}));
    m->Next();
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000002");
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1003", "A-4001"}));
    m->Next();
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-2001"}));
    EXPECT_EQ(text(c->cdsDetail, "Description"), "Боя интериорна бяла, 15 л");
    m->Last();
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1001", "412"}));
}

TEST_F(SaleDocumentTest, ANewDocumentIsSavedWithItsLinesInOneCallNumberedAndTotalled)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    typeNewDocument(c, QStringLiteral("Нов документ с два реда"));
    TClientDataSet *m = c->cdsMaster;
    // The contragent's code found its one contragent; the series is the company's; the lines took the items' data.
    EXPECT_EQ(text(m, "Contragent_Id"), "3");
    EXPECT_EQ(text(m, "N_Contragent_Name"), "Агро Дунав ЕООД");
    EXPECT_EQ(text(m, "Series_Id"), "SAL");
    EXPECT_EQ(text(m, "Comp_Id"), "1");
    const QString id = text(m, "Id");
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(column(c->cdsDetail, "Line_No"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(c->cdsDetail, "Description"),
              (QStringList{"Цимент CEM II 42,5 R, чувал 25 кг", "Грунд дълбокопроникващ, 10 л"}));
    EXPECT_EQ(column(c->cdsDetail, "Master_Id"), (QStringList{id, id}));
    // 10 x 9.60 less 3 % (2.88) and 2 x 32.50 less 5 % (3.25): 93.12 + 61.75 = 154.87 net, 30.97 VAT, 185.84.
    EXPECT_EQ(column(c->cdsDetail, "UnitPrice"), (QStringList{"9.6", "32.5"}));
    EXPECT_EQ(column(c->cdsDetail, "TotalValue_LCY"), (QStringList{"93.12", "61.75"}));
    EXPECT_EQ(text(m, "TotalValue_LCY"), "154.87");
    EXPECT_EQ(text(m, "TotalVAT_LCY"), "185.84");

    const int mark = markRequests();
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(callsSince(mark, "UpdateClientData"), 1);
    EXPECT_EQ(c->cdsDetail->ChangeCount(), 0);
    // The number drawn from the series (its last number was 3), the header and both lines in the database.
    const QString where = QStringLiteral("Id = '%1'").arg(id);
    EXPECT_EQ(stored("SELECT DocumentNo || ' ' || Contragent_Id || ' ' || TotalValue_LCY || ' ' || TotalVAT_LCY "
                     "|| ' ' || C_User_Id FROM D_SaleHeader WHERE " +
                     where),
              "ПД00000004 3 154.87 185.84 DEMO");
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000004");
    EXPECT_EQ(stored("SELECT group_concat(Line_No || ':' || Code || ':' || TotalValue_LCY, '|') FROM (SELECT * FROM "
                     "D_SaleLine WHERE Master_Id = '" +
                     id + "' ORDER BY Line_No)"),
              "1:A-1001:93.12|2:A-2002:61.75");
}

// A line's net value follows its quantity, price, discount and VAT as they are typed; prices that include VAT
// give the value without it. The header's totals follow the posted lines.
TEST_F(SaleDocumentTest, ALinesValueFollowsWhatIsTypedAndTheTotalsFollowTheLines)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    TClientDataSet *lines = c->cdsDetail;
    const struct {
        const char *quantity, *price, *discount, *vat;
        bool pricesWithVat;
        double value;
    } cases[] = {
        {"2", "10", "0", "20", false, 20.00},    {"2", "12", "0", "20", true, 20.00},
        {"3", "9.99", "10", "20", false, 26.97}, {"1", "100", "100", "20", false, 0.00},
        {"7", "1.15", "0", "9", true, 7.39},     {"0", "50", "0", "20", false, 0.00},
    };
    m->First();   // the first document, whose lines are shown
    for (const auto &k : cases) {
        SCOPED_TRACE(k.quantity + std::string(" x ") + k.price);
        set(m, "PriceIncludingVAT", k.pricesWithVat ? QStringLiteral("1") : QStringLiteral("0"));
        lines->First();
        // The quantity first (it prices the line through the lookup), then the others in another order than the
        // one the value is made in: each change gives the value anew.
        set(lines, "Quantity", QString::fromLatin1(k.quantity));
        set(lines, "MaxDiscount", QStringLiteral("0"));   // no maximum: the discounts up to 100 % of the table
        set(lines, "VATPercent", QString::fromLatin1(k.vat));
        set(lines, "LineDiscount", QString::fromLatin1(k.discount));
        set(lines, "UnitPrice", QString::fromLatin1(k.price));
        EXPECT_NEAR(lines->FieldByName("TotalValue_LCY")->AsFloat(), k.value, 0.001);
        lines->Post();
        // The other line of the document keeps its 116.00 net at 20 % VAT.
        EXPECT_NEAR(m->FieldByName("TotalValue_LCY")->AsFloat(), k.value + 116.00, 0.001);
        const double vat = QString::fromLatin1(k.vat).toDouble();
        EXPECT_NEAR(m->FieldByName("TotalVAT_LCY")->AsFloat(),
                    std::round((k.value * (1 + vat / 100) + 139.20) * 100) / 100, 0.001);
    }
    // Deleting a line takes its value out of the totals.
    lines->First();
    lines->Delete();
    EXPECT_NEAR(m->FieldByName("TotalValue_LCY")->AsFloat(), 116.00, 0.001);
    EXPECT_NEAR(m->FieldByName("TotalVAT_LCY")->AsFloat(), 139.20, 0.001);
}

TEST_F(SaleDocumentTest, LinesAreChangedAddedAndDeletedAndTheDocumentIsDeletedWithItsLines)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    TClientDataSet *lines = c->cdsDetail;
    ASSERT_TRUE(m->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПД00000001")), {}));
    // The first line sells 12 now, a third line comes, the second goes: one save. The new quantity prices the cement
    // through the lookup: its price stays 9.60, its discount becomes the wholesale group's 3 % (the stored line had
    // none from the lookup): 115.20 less 3.46 is 111.74. The screws (A-3001) have no price row (their card's 6.80)
    // and, the document being of 3 June 2024, June's 1 % for everything: 6.80 less 0.07 is 6.73.
    lines->First();
    set(lines, "Quantity", QStringLiteral("12"));
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "LineDiscount") + " " + text(lines, "MaxDiscount"),
              "9.6 3 12");
    lines->Post();
    addLine(c, "A-3001", "1");
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "LineDiscount"), "6.8 1");
    EXPECT_EQ(text(lines, "Line_No"), "3");
    ASSERT_TRUE(lines->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-2001")), {}));
    lines->Delete();
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    const QString lineList = QStringLiteral(
        "SELECT group_concat(Line_No || ':' || Code || ':' || Quantity, '|') FROM (SELECT * FROM D_SaleLine "
        "WHERE Master_Id = 'SD-1-0001' ORDER BY Line_No)");
    // The server's recalculation numbers the lines of the saved document 1, 2, ...
    EXPECT_EQ(stored(lineList), "1:A-1001:12|2:A-3001:1");
    EXPECT_EQ(stored("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "118.47");

    // Deleting the document, asked first, takes its lines with it.
    ui.ExpectMessage(mrYes);
    c->acDeleteRecord->Execute();
    EXPECT_EQ(storedCount("D_SaleHeader", "Id = 'SD-1-0001'"), "0");
    EXPECT_EQ(storedCount("D_SaleLine", "Master_Id = 'SD-1-0001'"), "0");
    EXPECT_EQ(storedCount("D_SaleHeader", "Comp_Id = '1' AND Id LIKE 'SD-1-%'"), "2");
}

// The numbers a save asks for name their table and field: anything but a table and one of its columns fails the
// save whole, and no statement of it runs; a request without a table numbers the record in its provider's table.
TEST_F(SaleDocumentTest, ANumberRequestNamingNoTableAndColumnFailsTheWholeSave)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    c->acInsertRecord->Execute();
    set(m, "N_Contragent_Code", QStringLiteral("K-0003"));
    m->Post();
    const QString id = text(m, "Id");
    const QString lines = storedCount("D_SaleLine", "1 = 1");
    const Variant packet = VarArrayOf({VarArrayOf({Variant(c->pblUsedCDS[0].ProviderName), m->Delta()})});
    auto request = [&](const char *table, const char *field) {
        return VarArrayOf({VarArrayOf({Variant(QStringLiteral("SAL")), Variant(QString::fromLatin1(field)), Variant(id),
                                       Variant(QString::fromLatin1(table)), Variant(QStringLiteral("1")),
                                       Variant(QStringLiteral("1"))})});
    };
    const struct {
        const char *table, *field;
    } refused[] = {
        {"D_SaleHeader; DELETE FROM D_SaleLine", "DocumentNo"},
        {"D_SaleHeader", "DocumentNo = 'X', Comment"},
        {"N_Item", "DocumentNo"},      // a table without the column
        {"N_Contragent", "Comment"},   // a table the save does not change
        {"D_SaleHeader", "NoSuchColumn"},
    };
    for (const auto &r : refused) {
        EXPECT_NE(dm->GetServerMethods()->UpdateClientData(packet, request(r.table, r.field)), 0) << r.table;
        EXPECT_EQ(storedCount("D_SaleHeader", "Id = '" + id + "'"), "0") << r.table;
    }
    EXPECT_EQ(storedCount("D_SaleLine", "1 = 1"), lines);
    EXPECT_EQ(stored("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SAL' AND BusinessGroup_Id = '1'"), "3");
    // No table: the provider's base table has the column and the record.
    EXPECT_EQ(dm->GetServerMethods()->UpdateClientData(packet, request("", "DocumentNo")), 0);
    EXPECT_EQ(stored("SELECT DocumentNo FROM D_SaleHeader WHERE Id = '" + id + "'"), "ПД00000004");
}

// A refusal of the server leaves nothing of the document in the database, every typed value on screen and the
// reason said; corrected, the same document saves.
TEST_F(SaleDocumentTest, ALineTheServerRefusesSavesNothingOfTheDocumentAndKeepsWhatWasTyped)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    // A discount above 100 % is capped by the line's calculation; one below 0 reaches the server, which refuses it.
    const QString comment = QStringLiteral("Отстъпка под 0 %");
    typeNewDocument(c, comment, "-5");
    const QString id = text(c->cdsMaster, "Id");
    ui.ExpectMessage(mrOk, "не прие");
    c->acSave->Execute();
    EXPECT_FALSE(c->pblSuccessSave);
    EXPECT_EQ(storedCount("D_SaleHeader", "Id = '" + id + "'"), "0");
    EXPECT_EQ(storedCount("D_SaleLine", "Master_Id = '" + id + "'"), "0");
    EXPECT_EQ(stored("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SAL' AND BusinessGroup_Id = '1'"), "3");
    expectTypedValuesKept(c, comment, "-5");
    // The reason is the server's: its log names the constraint.
    EXPECT_TRUE(server->LogErrors().join('\n').contains("CHECK constraint failed: LineDiscount"));

    ASSERT_TRUE(c->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-2002")), {}));
    set(c->cdsDetail, "LineDiscount", QStringLiteral("4"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT Comment || ' ' || DocumentNo FROM D_SaleHeader WHERE Id = '" + id + "'"),
              comment + " ПД00000004");
    EXPECT_EQ(storedCount("D_SaleLine", "Master_Id = '" + id + "'"), "2");
}

TEST_F(SaleDocumentTest, AnotherSessionsWriteLockRefusesTheSaveAndKeepsWhatWasTyped)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    const QString comment = QStringLiteral("Записан след заключването");
    typeNewDocument(c, comment);
    const QString id = text(c->cdsMaster, "Id");
    {
        // Another session's open write transaction on the server's database.
        Database other;
        other.Open(server->DbPath());
        other.BeginTransaction();
        other.Execute(QStringLiteral("UPDATE D_SaleHeader SET Comment = 'заключен' WHERE Id = 'SD-1-0003'"));
        // The save waits for the lock (the server's busy timeout) with the busy window shown, then is refused.
        ui.ExpectModal(
            [](TCustomForm *form) {
                auto *w = static_cast<TfWaitWindow *>(form);
                EXPECT_TRUE(w->lblWhat->Caption().contains("UpdateClientData")) << w->lblWhat->Caption().toStdString();
                for (int i = 0; i < 300 && !w->Over(); ++i) w->Tick(50);
            },
            QStringLiteral("TfWaitWindow"));
        ui.ExpectMessage(mrOk, "не прие");
        c->acSave->Execute();
        EXPECT_FALSE(c->pblSuccessSave);
        other.Rollback();
    }
    EXPECT_EQ(storedCount("D_SaleHeader", "Id = '" + id + "'"), "0");
    expectTypedValuesKept(c, comment, "5");
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(storedCount("D_SaleLine", "Master_Id = '" + id + "'"), "2");
}

TEST_F(SaleDocumentTest, ALostConnectionKeepsWhatWasTyped)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    const QString comment = QStringLiteral("Без връзка");
    typeNewDocument(c, comment);
    server->Stop();
    // The save's recalculation finds the server gone first; the save itself then tells the user why it failed.
    ui.ExpectMessage(mrOk, "connection to the application server was lost");
    c->acSave->Execute();
    EXPECT_FALSE(c->pblSuccessSave);
    expectTypedValuesKept(c, comment, "5");
    // Neither stored nor dropped: the new document waits in the change log for the next save (with the session
    // gone the card cannot lock it again for editing).
    EXPECT_GT(c->cdsMaster->ChangeCount(), 0);
    EXPECT_NE(c->cdsMaster->State(), dsInactive);
}

TEST_F(SaleDocumentTest, MovingToAnotherDocumentWithAnUnsavedLineAsksFirst)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    TClientDataSet *lines = c->cdsDetail;
    auto changeLine = [&] {
        lines->First();
        set(lines, "Quantity", QStringLiteral("15"));
        lines->Post();
    };
    m->First();
    // A line still being typed (not posted) asks as well; Cancel keeps it as it is being typed.
    lines->First();
    set(lines, "Quantity", QStringLiteral("16"));
    ui.ExpectMessage(mrCancel, "запишете промените");
    EXPECT_THROW(m->Next(), EAbort);
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000001");
    EXPECT_EQ(lines->State(), dsEdit);
    EXPECT_EQ(text(lines, "Quantity"), "16");
    lines->Cancel();
    changeLine();
    // Cancel: the document stays, with its changed line.
    ui.ExpectMessage(mrCancel, "запишете промените");
    EXPECT_THROW(m->Next(), EAbort);
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000001");
    EXPECT_EQ(column(lines, "Quantity"), (QStringList{"15", "2"}));
    // No: the change is dropped and the next document's lines come.
    ui.ExpectMessage(mrNo, "запишете промените");
    m->Next();
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000002");
    EXPECT_EQ(column(lines, "Code"), (QStringList{"A-1003", "A-4001"}));
    EXPECT_EQ(stored("SELECT Quantity FROM D_SaleLine WHERE Id = 'SL-1-0001'"), "10");
    // Yes: the change is saved first; the card then shows the saved document, as a card does after a save.
    m->First();
    changeLine();
    ui.ExpectMessage(mrYes, "запишете промените");
    m->Next();
    EXPECT_EQ(stored("SELECT Quantity FROM D_SaleLine WHERE Id = 'SL-1-0001'"), "15");
    EXPECT_EQ(lines->ChangeCount(), 0);
    EXPECT_EQ(text(m, "DocumentNo"), "ПД00000001");
    EXPECT_EQ(column(lines, "Quantity"), (QStringList{"15", "2"}));
}

// Another user changed the comment of the document being edited (written by the server's own connection: the edit
// lock keeps every other session from writing it meanwhile): the save says so and offers to read the record again. "No" keeps the typed comment on screen and saves nothing; "Yes" shows the other user's
// comment, with nothing left to save.
TEST_F(SaleDocumentTest, ASaveAfterAnotherUsersChangeSaysSoAndOffersToReload)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    m->First();
    ASSERT_EQ(text(m, "Id"), "SD-1-0001");
    set(m, "Comment", QStringLiteral("Моят коментар"));
    // The other user's change of the same field came first.
    stored(QStringLiteral("SELECT 1"));
    {
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(QStringLiteral("UPDATE D_SaleHeader SET Comment = 'Коментар на друг' WHERE Id = 'SD-1-0001'"));
    }
    struct TCase {
        TModalResult answer;
        const char *shown;
        int changes;
    };
    for (const TCase &k : {TCase{mrNo, "Моят коментар", 1}, TCase{mrYes, "Коментар на друг", 0}}) {
        SCOPED_TRACE(int(k.answer));
        ui.ExpectMessage(k.answer, "променен от друг потребител");
        c->acSave->Execute();
        EXPECT_FALSE(c->pblSuccessSave);
        EXPECT_EQ(stored("SELECT Comment FROM D_SaleHeader WHERE Id = 'SD-1-0001'"), "Коментар на друг");
        EXPECT_EQ(text(m, "Id"), "SD-1-0001");
        EXPECT_EQ(text(m, "Comment"), QString::fromUtf8(k.shown));
        EXPECT_EQ(m->ChangeCount() + (m->State() == dsEdit ? 1 : 0) > 0, k.changes > 0);
    }
    // The lines of the reloaded document are its own.
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1001", "A-2001"}));
}

// A copy as new of SD-1-0001 (10 x 9.60 + 2 x 58.00 = 212.00, with 20 % VAT 254.40) is saved with the header's real
// totals and its lines' values.
TEST_F(SaleDocumentTest, ACopyAsNewIsSavedWithItsRealTotals)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    c->cdsMaster->First();
    ASSERT_EQ(text(c->cdsMaster, "Id"), "SD-1-0001");
    c->acCopyNew->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    const QString id = text(c->cdsMaster, "Id");
    ASSERT_NE(id, "SD-1-0001");
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    EXPECT_EQ(stored("SELECT TotalValue_LCY || ' ' || TotalVAT_LCY FROM D_SaleHeader WHERE Id = '" + id + "'"),
              "212 254.4");
    EXPECT_EQ(stored("SELECT group_concat(Code || ':' || TotalValue_LCY, '|') FROM (SELECT * FROM D_SaleLine WHERE "
                     "Master_Id = '" +
                     id + "' ORDER BY Line_No)"),
              "A-2001:116|A-1001:96");   // the copy puts each line before the last one: numbered as they stand
}

// An item code no item of the company begins with, or a blocked item's (A-5002), is told once and stays as typed; the
// next code typed replaces it and takes its item.
TEST_F(SaleDocumentTest, AnUnknownOrBlockedItemCodeIsToldOnceAndKeptAsTyped)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    for (const char *code : {"A-5002", "Z-404"}) {
        SCOPED_TRACE(code);
        const int shown = int(ui.ShownOf(TShownKind::MessageBox).size());
        ui.ExpectMessage(mrOk, QString::fromLatin1(code));
        c->cdsDetail->Append();
        set(c->cdsDetail, "Code", QString::fromLatin1(code));
        set(c->cdsDetail, "Code", QString::fromLatin1(code));   // left and entered again: not told again
        EXPECT_EQ(int(ui.ShownOf(TShownKind::MessageBox).size()), shown + 1);
        EXPECT_EQ(text(c->cdsDetail, "Code"), QString::fromLatin1(code));
        EXPECT_EQ(text(c->cdsDetail, "Description"), QString());
        set(c->cdsDetail, "Code", QStringLiteral("A-4002"));
        EXPECT_EQ(text(c->cdsDetail, "Code"), "A-4002");
        EXPECT_EQ(text(c->cdsDetail, "Description"), "Каска защитна с регулиране, бяла");
        c->cdsDetail->Cancel();
    }
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
    c->acCancel->Execute();
}

TEST_F(SaleDocumentTest, TheRightsOfTheRolesHoldOnTheCard)
{
    // The store's role reads the documents but writes none.
    TfEdSale *c = open("MARIA", "maria2024", "2");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cdsMaster->RecordCount(), 4);
    EXPECT_TRUE(c->pblFormRights.ReadRight);
    EXPECT_FALSE(c->pblFormRights.InsertRight);
    EXPECT_FALSE(c->pblFormRights.EditRight);
    EXPECT_ANY_THROW(c->acInsertRecord->Execute());   // "no right to add records", as the application shows it
    EXPECT_NE(c->cdsMaster->State(), dsInsert);
}

// A template's lines are written with the change handlers off: the card works out their values and the header's
// totals after the load, and they are saved with them.
TEST_F(SaleDocumentTest, ALoadedOperationTemplateIsValuedAndTotalledBeforeItIsSaved)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    c->DoLoadOperationTemplate(QStringLiteral("OT-10111-1"));
    TClientDataSet *m = c->cdsMaster;
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-4001", "A-1003"}));
    // 10 x 2.80 and 2 x 14.90: 28.00 + 29.80 net, with 20 % VAT 69.36.
    EXPECT_EQ(column(c->cdsDetail, "TotalValue_LCY"), (QStringList{"28", "29.8"}));
    EXPECT_EQ(text(m, "TotalValue_LCY"), "57.8");
    EXPECT_EQ(text(m, "TotalVAT_LCY"), "69.36");
    const QString id = text(m, "Id");
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT TotalValue_LCY || ' ' || TotalVAT_LCY FROM D_SaleHeader WHERE Id = '" + id + "'"),
              "57.8 69.36");
    EXPECT_EQ(stored("SELECT group_concat(TotalValue_LCY, '|') FROM (SELECT * FROM D_SaleLine WHERE Master_Id = '" +
                     id + "' ORDER BY Line_No)"),
              "28|29.8");
}

}   // namespace SaleDocumentTestUnit

namespace SaleDocumentTestUnit {

// 1 x 1.005 at 20 % is 1.01 net (the half goes up on the decimal text), two rates give the sum of their per-rate
// VAT, and the saved document, read again, shows the figures the server's recalculation stored.
TEST_F(SaleDocumentTest, TheSavedDocumentShowsTheServersFiguresAndTheVATIsThePerRateSum)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    const struct {
        const char *code, *quantity, *price, *vat;
        const char *value;
    } lines[] = {{"A-1001", "1", "1.005", "20", "1.01"},
                 {"A-1003", "1", "0.03", "20", "0.03"},
                 {"A-4001", "1", "0.03", "20", "0.03"},
                 {"A-2001", "1", "0.07", "9", "0.07"},
                 {"A-2002", "3", "0.05", "9", "0.15"}};
    for (const auto &l : lines) {
        c->cdsDetail->Append();
        set(c->cdsDetail, "Code", QString::fromLatin1(l.code));
        set(c->cdsDetail, "LineDiscount", QStringLiteral("0"));   // not the lookup's: the figures are the rounding's
        set(c->cdsDetail, "VATPercent", QString::fromLatin1(l.vat));
        set(c->cdsDetail, "UnitPrice", QString::fromLatin1(l.price));
        set(c->cdsDetail, "Quantity", QString::fromLatin1(l.quantity));
        EXPECT_EQ(text(c->cdsDetail, "TotalValue_LCY"), QString::fromLatin1(l.value)) << l.code;
        c->cdsDetail->Post();
    }
    const QString id = text(c->cdsMaster, "Id");
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    // 20 %: 1.07 base, 0.21 VAT (line by line 0.20 + 0.01 + 0.01 = 0.22); 9 %: 0.22 base, 0.02 VAT (0.01 + 0.01).
    const QString stored = this->stored(QStringLiteral("SELECT TotalValue_LCY || ' ' || VATValue_LCY || ' ' || "
                                                       "TotalVAT_LCY FROM D_SaleHeader WHERE Id = '%1'")
                                            .arg(id));
    EXPECT_EQ(stored, "1.29 0.23 1.52");
    ASSERT_TRUE(c->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
    EXPECT_EQ(text(c->cdsMaster, "TotalValue_LCY") + " " + text(c->cdsMaster, "VATValue_LCY") + " " +
                  text(c->cdsMaster, "TotalVAT_LCY"),
              stored);
    EXPECT_EQ(column(c->cdsDetail, "TotalValue_LCY"), (QStringList{"1.01", "0.03", "0.03", "0.07", "0.15"}));
}

// A discount above the line's maximum (compared at four decimals) is said and refused: the line's pending changes are
// cancelled; the maximum itself passes, and a maximum of 0 sets no limit.
TEST_F(SaleDocumentTest, ADiscountAboveTheLinesMaximumIsRefusedAndTheLineKeepsItsValues)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *lines = c->cdsDetail;
    c->cdsMaster->First();
    lines->First();
    set(lines, "MaxDiscount", QStringLiteral("10"));
    lines->Post();
    ui.ExpectMessage(mrOk, "надвишава");
    EXPECT_THROW(set(lines, "LineDiscount", QStringLiteral("10.0001")), EAbort);
    EXPECT_EQ(lines->State(), dsBrowse);
    EXPECT_EQ(text(lines, "LineDiscount"), "0");
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "96");
    set(lines, "LineDiscount", QStringLiteral("10.00004"));   // equal at four decimals
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "86.4");
    lines->Post();
    set(lines, "MaxDiscount", QStringLiteral("0"));
    set(lines, "LineDiscount", QStringLiteral("50"));
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "48");
    lines->Cancel();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    c->acCancel->Execute();
}

// The demo price list's prices, discounts and maximum discounts on new lines of Агро Дунав (K-0003, a retail
// customer): the cement has the wholesale group's 3 % (maximum 12 %); the white paint everyone's 69.60 of 2024 (kept
// with VAT: the customer's VAT business group, ВЪТР, takes its 20 % out on this document without VAT, 58.00) and
// the customer's own 8 %, capped at the retail group's maximum, 5 %; the primer the retail
// customers' 5 % on paints; the screws no discount (the document is of today, not of June 2024), with the retail
// group's maximum. A discount above the maximum typed into a new line is said and refused: the line stays with what
// was typed into it and its last accepted discount.
TEST_F(SaleDocumentTest, NewLinesTakeTheDemoPriceListsDiscountsAndItsMaximumIsEnforced)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *lines = c->cdsDetail;
    c->acInsertRecord->Execute();
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    const struct {
        const char *code, *quantity;
        const char *looked;   // price, discount and maximum
        const char *value;
    } cases[] = {
        {"A-1001", "10", "9.6 3 12", "93.12"},   // 96.00 less 2.88
        {"A-2001", "2", "58 5 5", "110.2"},      // 116.00 less 5.80
        {"A-2002", "3", "32.5 5 5", "92.63"},    // 97.50 less 4.875, 4.88 at the price's decimals
        {"A-3001", "4", "6.8 0 5", "27.2"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        lines->Append();
        set(lines, "Code", QString::fromLatin1(k.code));
        set(lines, "Quantity", QString::fromLatin1(k.quantity));
        EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "LineDiscount") + " " + text(lines, "MaxDiscount"),
                  k.looked);
        EXPECT_EQ(text(lines, "TotalValue_LCY"), k.value);
        lines->Post();
    }
    // The white paint, posted: 8 % typed is above its 5 %: refused, the line's changes cancelled.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-2001")), {}));
    ui.ExpectMessage(mrOk, "надвишава максималната допустима (5%)");
    EXPECT_THROW(set(lines, "LineDiscount", QStringLiteral("8")), EAbort);
    EXPECT_EQ(lines->State(), dsBrowse);
    EXPECT_EQ(text(lines, "LineDiscount") + " " + text(lines, "TotalValue_LCY"), "5 110.2");
    // A new line: what was typed stays, the discount goes back to the one it had.
    lines->Append();
    set(lines, "Code", QStringLiteral("A-2002"));
    set(lines, "Quantity", QStringLiteral("2"));
    set(lines, "LineDiscount", QStringLiteral("4"));
    ui.ExpectMessage(mrOk, "надвишава максималната допустима (5%)");
    EXPECT_THROW(set(lines, "LineDiscount", QStringLiteral("6")), EAbort);
    EXPECT_EQ(lines->State(), dsInsert);
    EXPECT_EQ(text(lines, "Code") + " " + text(lines, "Quantity") + " " + text(lines, "LineDiscount"), "A-2002 2 4");
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "62.4");   // 65.00 less 2.60
    lines->Post();
    EXPECT_EQ(lines->RecordCount(), 5);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The header's totals: 93.12 + 110.20 + 92.63 + 27.20 + 62.40.
    EXPECT_EQ(text(c->cdsMaster, "TotalValue_LCY"), "385.55");
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    EXPECT_EQ(stored("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = '" + text(c->cdsMaster, "Id") + "'"),
              "385.55");
}

// A document copied in by the demo copy template keeps its lines' prices and discounts: the price lookup would give
// the gloves (A-4001) 2.90 and a maximum of 5 %, under which their 6.31 % could not be saved.
TEST_F(SaleDocumentTest, ACopiedDocumentKeepsItsLinesPricesAndDiscounts)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    ASSERT_TRUE(
        c->ProcessCopyData(QStringLiteral("SD-1-0002"), QStringLiteral("CT-10111-1"), 10111, false, false, nullptr));
    EXPECT_EQ(column(c->cdsDetail, "Code"), (QStringList{"A-1003", "A-4001"}));
    EXPECT_EQ(column(c->cdsDetail, "UnitPrice"), (QStringList{"14.9", "2.8"}));
    EXPECT_EQ(column(c->cdsDetail, "LineDiscount"), (QStringList{"5", "6.31"}));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave) << c->pblSaveError.toStdString();
    EXPECT_EQ(stored("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = '" + text(c->cdsMaster, "Id") + "'"),
              "144.72");   // 113.24 + 31.48, as the source document's lines
}

// The header's customer and currency carry into the lines. Another customer's code typed on a document with lines
// asks before its selector runs: Yes takes the customer and prices the lines by its price list (Стройинвест, K-0002,
// buys the cement at the distributors' 8.90; every customer has 3 % off the wholesale group), No changes nothing: the
// customer, its code on screen and the lines' prices stay. Another currency takes its factor of the document date
// and converts the lines' prices; each line's values follow.
TEST_F(SaleDocumentTest, TheHeadersCustomerAndCurrencyCarryIntoTheLines)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *lines = c->cdsDetail;
    c->acInsertRecord->Execute();
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    ASSERT_EQ(text(c->cdsMaster, "Contragent_Id"), "3");
    addLine(c, "A-1001", "10");
    lines->First();
    // Агро Дунав: the card's 9.60 less the wholesale group's 3 % (its maximum 12 %): 96.00 less 2.88.
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "LineDiscount") + " " + text(lines, "MaxDiscount"),
              "9.6 3 12");
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "93.12");

    const struct {
        const char *code;
        TModalResult answer;
        const char *customer, *shownCode, *price, *discount, *value;
    } steps[] = {
        {"K-0002", mrYes, "2", "K-0002", "8.9", "3", "86.33"},   // taken and re-priced: 89.00 less 2.67
        {"K-0003", mrNo, "2", "K-0002", "8.9", "3", "86.33"},    // nothing changes
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.code);
        ui.ExpectMessage(step.answer, QStringLiteral("промяна на контрагент"));
        set(c->cdsMaster, "N_Contragent_Code", QString::fromLatin1(step.code));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(text(c->cdsMaster, "Contragent_Id"), step.customer);
        EXPECT_EQ(text(c->cdsMaster, "N_Contragent_Code"), step.shownCode);
        EXPECT_EQ(text(c->cdsMaster, "N_Contragent_Name"), "Стройинвест Варна АД");
        lines->First();
        EXPECT_EQ(text(lines, "UnitPrice"), step.price);
        EXPECT_EQ(text(lines, "LineDiscount"), step.discount);
        EXPECT_EQ(text(lines, "TotalValue_LCY"), step.value);
    }
    // The customer's list opened by the "..." button of its code asks first as well: No opens nothing.
    TSelectorButton *button = nullptr;
    for (int i = 0; i < editor(c, "N_Contragent_Code")->ComponentCount() && !button; ++i)
        button = dynamic_cast<TSelectorButton *>(editor(c, "N_Contragent_Code")->Components(i));
    ASSERT_NE(button, nullptr);
    const int forms = Screen()->FormCount();
    ui.ExpectMessage(mrNo, QStringLiteral("промяна на контрагент"));
    button->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(Screen()->FormCount(), forms);
    EXPECT_EQ(text(c->cdsMaster, "Contragent_Id"), "2");
    // Yes opens the customers' list to choose from; closed without a choice, the answer is not kept for a later
    // change.
    ui.ExpectMessage(mrYes, QStringLiteral("промяна на контрагент"));
    button->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    TfBase *list = FindOpenScreen<TfBase>();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, static_cast<TfBase *>(c));
    EXPECT_EQ(list->pblForm_Id, 410);
    FreeComponentNow(list);
    Application()->ProcessMessages();
    EXPECT_EQ(text(c->cdsMaster, "Contragent_Id"), "2");
    // Yes, and a customer chosen in the list (the list is filtered on the code field: K-0003 put there as a code
    // being typed): taken and the lines re-priced by Агро Дунав's prices (9.60 less 3 %) without a second question.
    c->pblInFieldChange = true;
    set(c->cdsMaster, "N_Contragent_Code", QStringLiteral("K-0003"));
    c->pblInFieldChange = false;
    ui.ExpectMessage(mrYes, QStringLiteral("промяна на контрагент"));
    button->Click();
    list = FindOpenScreen<TfBase>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->pblForm_Id, 410);
    ASSERT_GT(list->cdsMaster->RecordCount(), 0);
    list->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(text(c->cdsMaster, "Contragent_Id") + " " + text(c->cdsMaster, "N_Contragent_Code"), "3 K-0003");
    lines->First();
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "TotalValue_LCY"), "9.6 93.12");
    if (FindOpenScreen<TfBase>() != c) FreeComponentNow(FindOpenScreen<TfBase>());
    Application()->ProcessMessages();
    // The customer set by code back to Стройинвест: asked, Yes re-prices (8.90 less 3 %).
    ui.ExpectMessage(mrYes, QStringLiteral("промяна на контрагент"));
    set(c->cdsMaster, "Contragent_Id", QStringLiteral("2"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    lines->First();
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "TotalValue_LCY"), "8.9 86.33");
    // The customer set by code (no selector) on a document with lines is asked after the change: No keeps the
    // lines' prices (Агро Дунав would not have the distributors' 8.90).
    ui.ExpectMessage(mrNo, QStringLiteral("промяна на контрагент"));
    set(c->cdsMaster, "Contragent_Id", QStringLiteral("3"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    lines->First();
    EXPECT_EQ(text(lines, "UnitPrice") + " " + text(lines, "TotalValue_LCY"), "8.9 86.33");
    ui.ExpectMessage(mrYes, QStringLiteral("промяна на контрагент"));
    set(c->cdsMaster, "Contragent_Id", QStringLiteral("2"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The euro (1.95583): 8.90 is 4.5505; 10 x 4.5505 less 3 % is 44.14, in leva 86.33.
    set(c->cdsMaster, "Currency_Id", QStringLiteral("EUR"));
    EXPECT_EQ(text(c->cdsMaster, "CurrencyFactor"), "1.95583");
    lines->First();
    EXPECT_EQ(text(lines, "Currency_Id"), "EUR");
    EXPECT_EQ(text(lines, "UnitPrice"), "4.5505");
    EXPECT_EQ(text(lines, "TotalValue"), "44.14");
    EXPECT_EQ(text(lines, "TotalValue_LCY"), "86.33");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // A currency without a rate (the pound has none): the card says why, the code goes back to the euro, and the
    // factor and the prices stay.
    ui.ExpectMessage(mrOk, QStringLiteral("няма курс"));
    set(c->cdsMaster, "Currency_Id", QStringLiteral("GBP"));
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(text(c->cdsMaster, "Currency_Id") + " " + text(c->cdsMaster, "CurrencyFactor"), "EUR 1.95583");
    lines->First();
    EXPECT_EQ(text(lines, "Currency_Id") + " " + text(lines, "UnitPrice") + " " + text(lines, "TotalValue_LCY"),
              "EUR 4.5505 86.33");
    c->acCancel->Execute();
}

// "Добавяне на авансови плащания" offers the advances of the document's customer on the sales advance account (3680)
// with what their posted payments left open on each (an annulled payment counts for nothing); the advances marked
// and chosen by "Избор" become deduction lines (Type 2) carrying the advance, the account as code, what is open as
// price and "account/number/date" as description. Another customer's advance and another account's are not offered.
TEST_F(SaleDocumentTest, TheChosenAdvancesBecomeDeductionLinesAtWhatIsOpenOnThem)
{
    // (As an administrator: a screen without a menu node of its own opens for the administrators only.)
    TfEdSale *c = open("SYSADMIN", "admin");
    ASSERT_NE(c, nullptr);
    c->cdsMaster->First();
    const QString customer = text(c->cdsMaster, "Contragent_Id");
    ASSERT_FALSE(customer.isEmpty());
    {
        // The setup's advance account, the advances and their posted payments, written as postings write them: by
        // the server's own connection.
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(
            QStringLiteral(
                "UPDATE C_SalesSetup SET AdvancePaymentAccount = '411' WHERE Id = '1';"
                "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id, "
                "DocumentNo, DocumentDate) VALUES ('АВ-1', '1', '411', 'Аванс 1', 0, '%1', 'АП-0001', '20241120'), "
                "('АВ-2', '1', '411', 'Аванс 2', 0, '%1', 'АП-0002', '20241125'), "
                "('АВ-3', '1', '411', 'Аванс на друг', 0, 'друг', 'АП-0003', '20241125'), "
                "('АВ-4', '1', '401', 'Друга сметка', 0, '%1', 'АП-0004', '20241125');"
                "INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, PostingDate, AccountType, Account_Id, Bal_AccountType, "
                "Bal_Account_Id, Amount, Amount_LCY, Annul, AccountDimension_Id, BalAccountDimension_Id) VALUES "
                "('AP-1', '1', '20241120', 3, 'КАСА', 2, '411', 300, 300, 0, NULL, 'АВ-1'), "
                "('AP-2', '1', '20241122', 2, '411', 3, 'КАСА', 50, 50, 0, 'АВ-1', NULL), "
                "('AP-3', '1', '20241125', 3, 'КАСА', 2, '411', 120, 120, 0, NULL, 'АВ-2'), "
                "('AP-4', '1', '20241126', 3, 'КАСА', 2, '411', 999, 999, 1, NULL, 'АВ-2'), "
                "('AP-5', '1', '20241126', 3, 'КАСА', 2, '411', 70, 70, 0, NULL, 'АВ-3');"
                // A sale invoice deducted 20.00 of the second advance; one deduction of the first was annulled.
                "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, "
                "CreditAmount, Reversal, AccountDimension_Id) VALUES "
                "('1', 'INV-D1', 'D1', '20241127', '411', 20, 0, 0, 'АВ-2'), "
                "('1', 'INV-D2', 'D2', '20241127', '411', 40, 0, 0, 'АВ-1'), "
                "('1', 'INV-D2', 'D2', '20241128', '411', -40, 0, 1, 'АВ-1')")
                .arg(customer));
    }
    const int linesBefore = c->cdsDetail->RecordCount();
    c->acAddAdvancePayment->Execute();
    auto *picker = FindOpenScreen<TfEdGenerateAdvancePayment>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(column(picker->cdsMaster, "Id"), (QStringList{"АВ-1", "АВ-2"}));
    EXPECT_EQ(column(picker->cdsMaster, "sAmount"), (QStringList{"250", "100"}));
    EXPECT_EQ(column(picker->cdsMaster, "AccountName"), (QStringList{"Клиенти", "Клиенти"}));
    // Marked one by one, the sum follows; unmarked and marked again, it follows back.
    for (const char *id : {"АВ-1", "АВ-2", "АВ-2"}) {
        ASSERT_TRUE(picker->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromUtf8(id)), {}));
        picker->cdsMaster->Edit();
        picker->cdsMaster->FieldByName(QStringLiteral("Marked"))
            ->SetAsInteger(picker->cdsMaster->FieldByName(QStringLiteral("Marked"))->AsInteger() == 1 ? 0 : 1);
        picker->cdsMaster->Post();
    }
    EXPECT_DOUBLE_EQ(picker->SumSelected(), 250.0);
    EXPECT_EQ(picker->FMarkCount, 1);
    picker->acMarkAll->Execute();
    EXPECT_DOUBLE_EQ(picker->SumSelected(), 350.0);
    EXPECT_EQ(picker->edtTotalSelectedRemaining->Text().trimmed(), "350.00");
    // The second unmarked by the grid and left in edit, as a click leaves it: "Избор" still takes the marks.
    ASSERT_TRUE(picker->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("АВ-2")), {}));
    picker->cdsMaster->Edit();
    picker->cdsMaster->FieldByName(QStringLiteral("Marked"))->SetAsInteger(0);
    picker->btnOk->Click();
    EXPECT_EQ(FindOpenScreen<TfEdGenerateAdvancePayment>(), nullptr);
    // The line appended last stays in insert, as the card leaves it; posted, it is one more line.
    ASSERT_EQ(c->cdsDetail->State(), dsInsert);
    c->cdsDetail->Post();
    ASSERT_EQ(c->cdsDetail->RecordCount(), linesBefore + 1);
    EXPECT_EQ(column(c->cdsDetail, "AccountDimension_Id").filter(QStringLiteral("АВ-")), QStringList{"АВ-1"});
    ASSERT_TRUE(c->cdsDetail->Locate(QStringLiteral("AccountDimension_Id"), Variant(QStringLiteral("АВ-1")), {}));
    EXPECT_EQ(text(c->cdsDetail, "Type"), "2");
    EXPECT_EQ(text(c->cdsDetail, "Code"), "411");
    EXPECT_EQ(text(c->cdsDetail, "Description"), "Клиенти/АП-0001/20.11.2024");
    EXPECT_DOUBLE_EQ(c->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), -1.0);
    EXPECT_LT(c->cdsDetail->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 0.0);
    const double factor = c->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat();
    const double vat = c->cdsDetail->FieldByName(QStringLiteral("VATPercent"))->AsFloat();
    const bool withVat = c->cdsMaster->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger() != 0;
    EXPECT_NEAR(c->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(),
                (withVat ? 250.0 * (1 + vat / 100) : 250.0) / factor, 1e-6);
    c->acCancel->Execute();
}

// The rate typed into "$": anything but a number above zero is told and changes nothing (a factor of 0 would divide
// every line); a good one is taken and the lines' local values follow it.
TEST_F(SaleDocumentTest, ARateThatIsNoNumberAboveZeroIsRefusedAndChangesNothing)
{
    TfEdSale *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    const double factor = m->FieldByName("CurrencyFactor")->AsFloat();
    const QString lines = column(c->cdsDetail, "TotalValue_LCY").join(u'|');
    for (const char *typed : {"0", "-1.5", "абв", ""}) {
        SCOPED_TRACE(typed);
        ui.ExpectModal(
            [typed](TCustomForm *f) {
                auto *dialog = dynamic_cast<TfChangeCurrencyRate *>(f);
                ASSERT_NE(dialog, nullptr);
                dialog->eFixing->SetText(QString::fromUtf8(typed));
                f->SetModalResult(mrOk);
            },
            QStringLiteral("TfChangeCurrencyRate"));
        ui.ExpectMessage(mrOk, QStringLiteral("не е число, по-голямо от нула"));
        c->acSetCurrencyFactorExecute(nullptr);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_DOUBLE_EQ(m->FieldByName("CurrencyFactor")->AsFloat(), factor);
        EXPECT_EQ(column(c->cdsDetail, "TotalValue_LCY").join(u'|'), lines);
    }
    ui.ExpectModal(
        [](TCustomForm *f) {
            static_cast<TfChangeCurrencyRate *>(f)->eFixing->SetText(QStringLiteral("2"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfChangeCurrencyRate"));
    c->acSetCurrencyFactorExecute(nullptr);
    EXPECT_DOUBLE_EQ(m->FieldByName("CurrencyFactor")->AsFloat(), 2.0);
    c->acCancel->Execute();
}

}   // namespace SaleDocumentTestUnit
