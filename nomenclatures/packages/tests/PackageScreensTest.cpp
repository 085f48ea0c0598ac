// The packages against the real application server: the package dialog (4450) opened for a sale document with
// the document's id and kind as default values, quantities typed, "Добави" sending each package with a quantity
// to usp_AddPackageToDoc and reporting each outcome, the lines of a package read only; the package card (450)
// adding a line that belongs to its package. The VIN templates (465) and the item template card (460).
#include "nomenclatures/groups/uBrVINTemplet.h"
#include "nomenclatures/groups/uEdItemTemplate.h"
#include "nomenclatures/packages/uEdPackage.h"
#include "nomenclatures/packages/uSelectPackage.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "base/connection/uServerMethods.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace PackageScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class PackageScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("packages")); }
    // Screens go first because they work against the running server. The second client holds a
    // session on the same server, so it is dropped before the base class tears the fixture down.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Reads one value straight from the server through a second client, so a check sees what was
    // stored and not what a screen still holds in its dataset. The client is created and logged in
    // on the first call and reused after that.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The order of the default values matters: the dialog takes the document from position 0, and
    // only if it is named Id, and the kind from position 1. The result is null when no dialog is
    // open.
    TfSelectPackage *dialog(const Variant &doc, int kind)
    {
        TDefaultValues defaults{{QStringLiteral("Id"), doc}, {QStringLiteral("DocumentType"), Variant(kind)}};
        RequestForm(4450, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        Application()->ProcessMessages();
        return FindOpenScreen<TfSelectPackage>();
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(PackageScreensTest, ThePackagesWithAQuantityAreAddedToTheDocumentAndReported)
{
    login("SYSADMIN", "admin");
    // A sale document of company 1 to add to (written through SYSADMIN's own session).
    stored(QStringLiteral("SELECT 1"));
    // Uses the second client directly, which exists only because stored() was called just before.
    ASSERT_EQ(peek->S().ExecuteSQLScript(s("INSERT INTO D_SaleHeader (Id, Comp_Id, BusinessGroup_Id, DocumentDate, "
                                           "Contragent_Id) VALUES ('DOC-PK', '1', '1', '20240215', '1')")),
              0);
    TfSelectPackage *d = dialog(Variant(QStringLiteral("DOC-PK")), 0);
    ASSERT_NE(d, nullptr);
    TDataSet *m = d->cdsMaster;
    EXPECT_EQ(m->RecordCount(), 2);   // company 1's two packages
    // Nothing to add: the error, the dialog stays.
    ui.ExpectMessage(mrOk, s("количество"));
    // With no quantity above 0 the handler shows its error and returns before Close(). The
    // expected message has to be registered before the click, since the click raises it.
    d->btnOKClick(d);
    EXPECT_EQ(FindOpenScreen<TfSelectPackage>(), d);
    // Two packages with 2 and 0 (a cleared quantity counts 0): only the first is sent.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(s("PK-БАНЯ")), {}));
    m->Edit();
    m->FieldByName(QStringLiteral("QtyToAdd"))->SetAsFloat(2);
    m->Post();
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(s("PK-ФАСАДА")), {}));
    m->Edit();
    // Clearing makes the field null, and the dialog's change handler then writes 0. The click
    // later skips this row, because only quantities above 0 are collected.
    m->FieldByName(QStringLiteral("QtyToAdd"))->Clear();
    EXPECT_EQ(m->FieldByName(QStringLiteral("QtyToAdd"))->AsFloat(), 0.0);
    m->Post();
    ui.ExpectMessage(mrOk, s("Пакет ремонт на баня е добавен към документа."));
    d->btnOKClick(d);
    // The report joins its lines with a line break, so one package gives no break and two would
    // give one. None here proves that the second package was not sent.
    EXPECT_EQ(d->pblLastReport.count(QStringLiteral("\r\n")), 0);
    // The count is of rows, not of quantities: the package has three lines, and adding it with
    // quantity 2 still gives three sale lines.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'DOC-PK'")),
              QStringLiteral("3"));
    // The handler has already called Close(); the pending messages are processed before the dialog
    // is looked up again. Members of d are therefore read before this point.
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfSelectPackage>(), nullptr);

    // A document the server does not know: the package's line says why.
    d = dialog(Variant(QStringLiteral("НЯМА")), 0);
    ASSERT_NE(d, nullptr);
    d->cdsMaster->First();
    d->cdsMaster->Edit();
    d->cdsMaster->FieldByName(QStringLiteral("QtyToAdd"))->SetAsFloat(1);
    d->cdsMaster->Post();
    // Only a part of the message is given here: the full text starts with the general error
    // wording and the package's description, as the check on the report below shows.
    ui.ExpectMessage(mrOk, s("Няма документ „НЯМА“"));
    d->btnOKClick(d);
    // A package the server refuses becomes a line of the report and does not stop the handler.
    EXPECT_TRUE(d->pblLastReport.startsWith(s("Грешка при добавяне на пакет"))) << d->pblLastReport.toStdString();
    Application()->ProcessMessages();
    // Without the document's id the button does nothing.
    d = dialog(Variant::Null(), 0);
    ASSERT_NE(d, nullptr);
    // Calling the handler directly bypasses the disabled button, so this covers the handler's own
    // check: an empty document id returns before any message or Close().
    d->btnOKClick(d);
    EXPECT_EQ(FindOpenScreen<TfSelectPackage>(), d);
}

TEST_F(PackageScreensTest, APackageCardLineBelongsToItsPackage)
{
    login("SYSADMIN", "admin");
    // The filter narrows the card to one package, whose lines then fill the detail dataset.
    RequestForm(450, {so_Normal},
                FilterRows().Where(QStringLiteral("N_ItemPackage.Id"), QStringLiteral("="), Variant(s("PK-БАНЯ"))));
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdPackage>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->cdsDetail->Active());
    EXPECT_EQ(card->cdsDetail->RecordCount(), 3);
    card->cdsDetail->Append();
    // Append() runs the card's cdsDetailAfterInsert, which copies the package's code into the new
    // line, so the key is there before anything is typed.
    EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Master_id"))->AsString(), s("PK-БАНЯ"));
    card->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->SetAsString(QStringLiteral("A-3001"));
    card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(2);
    card->cdsDetail->Post();
    card->acSaveExecute(card);
    // The three lines found at opening plus the appended one, counted through the other session,
    // which shows that the save reached the server.
    EXPECT_EQ(stored(s("SELECT count(*) FROM N_ItemPackageLine WHERE Master_id = 'PK-БАНЯ'")), QStringLiteral("4"));
}

TEST_F(PackageScreensTest, VINTemplatesTakeTheirLevelAndSeventeenCharacters)
{
    login("SYSADMIN", "admin");
    RequestForm(465, {so_Normal});
    Application()->ProcessMessages();
    auto *grid = FindOpenScreen<TfBrVINTemplet>();
    ASSERT_NE(grid, nullptr);
    TDataSet *m = grid->cdsMaster;
    m->Append();
    // Writes go through the dataset's fields as text, so the level and the VIN are checked as they
    // stand after each single change.
    auto set = [&](const char *f, const char *v) { m->FieldByName(QString::fromLatin1(f))->SetAsString(s(v)); };
    auto level = [&] { return m->FieldByName(QStringLiteral("InfoLevel"))->AsInteger(); };
    set("Make_Id", "VW");
    // The values build up on one record: the make alone gives level 1, adding the year gives 2,
    // the engine 4 and the model 8.
    EXPECT_EQ(level(), 1);
    set("Year", "2020");
    EXPECT_EQ(level(), 2);
    set("Engine", "1.9");
    EXPECT_EQ(level(), 4);
    set("Model_Id", "GOLF");
    EXPECT_EQ(level(), 8);
    // The expected VIN has 17 characters in each case. "AB1 CD" has 6, so its space becomes an
    // underscore and 11 more follow; an empty VIN starts from the key "XYZ" and gets 14; 19 typed
    // characters lose the last two.
    const struct {
        const char *typed, *key, *vin;
    } cases[] = {{"AB1 CD", "", "AB1_CD___________"},
                 {"", "XYZ", "XYZ______________"},
                 {"", "", "_________________"},
                 {"WVWZZZ1KZ8W12345678", "", "WVWZZZ1KZ8W123456"}};
    // The key is set before the VIN, because an empty VIN is filled from the key. Both are written
    // in each round, so nothing carries over from the case before.
    for (const auto &c : cases) {
        set("BrandKey", c.key);
        set("VIN", c.typed);
        EXPECT_EQ(m->FieldByName(QStringLiteral("VIN"))->AsString(), s(c.vin)) << c.typed;
    }
    // Drops the appended record, so the test leaves no template behind.
    m->Cancel();
}

TEST_F(PackageScreensTest, TheItemTemplateCardEditsATemplate)
{
    login("SYSADMIN", "admin");
    RequestForm(460, {so_Normal},
                FilterRows().Where(QStringLiteral("N_ItemTemplate.Id"), QStringLiteral("="), Variant(s("СТАНД"))));
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdItemTemplate>();
    ASSERT_NE(card, nullptr);
    // Exactly one record must be loaded, so that the edit below lands on the filtered template.
    ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
    card->cdsMaster->Edit();
    card->cdsMaster->FieldByName(QStringLiteral("Profit_percent"))->SetAsFloat(35);
    card->acSaveExecute(card);
    EXPECT_EQ(stored(s("SELECT Profit_percent FROM N_ItemTemplate WHERE Comp_Id = '1' AND Id = 'СТАНД'")),
              QStringLiteral("35"));
}

}   // namespace PackageScreensTestUnit
