// The modification services (10483) against the server program, opened by the FormID of their menu node: the
// company's services of its modification template; a new row takes the template, a chosen category fills the three
// posting groups (empty defaults included), a category not found leaves them, and the row is saved for the company;
// a company whose vehicle setup names no template inserts rows without one.
#include "service/modifications/uEdModificationService.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ModificationServiceTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test runs its own client session against the server program. A test calls login(), then
// open(), then drives the grid's dataset directly, and reads saved data through a second client.
class ModificationServiceTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("modification-services"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        // This client is connected to the fixture's server, so it is dropped before the base class
        // tears down.
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // The company passed here becomes the session's company, which decides the rows, the template
    // and the category defaults the form works with. It has to run before open(), which reads the
    // menu through dm.
    void login(const char *company)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // Scans the menu from its first row and gives the FormID of the first node with this caption,
    // or 0 when there is none. The tree's cursor stays where the scan ended.
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    // Checks that the menu caption leads to 10483 before requesting that form. The callers must
    // test the result for null before using it.
    TfEdModificationService *open()
    {
        EXPECT_EQ(menuForm(s("Модификационни услуги")), 10483);
        EXPECT_EQ(RequestForm(10483, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdModificationService>();
    }
    // Logs in on first use and keeps the connection for the rest of the test. What it reads comes
    // from the server, not from the form's own dataset.
    TTestClient &admin()
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return *peek;
    }
    QString stored(const QString &select) { return VarToStr(admin().Value(select)); }
    // Walks the whole dataset and leaves it at the end, so it is called before a row is inserted.
    static QStringList column(TDataSet *ds, const char *name)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QLatin1String(name))->AsString();
        return out;
    }
    // Joins the three groups by a bar so that an empty one still shows: no inventory group gives
    // УСЛУГИ||ДДС20.
    static QString groups(TDataSet *ds)
    {
        QStringList out;
        for (const char *f : {"GenProdPostGroup_Id", "InventoryPostGroup_Id", "VATProdPostGroup_Id"})
            out << ds->FieldByName(QLatin1String(f))->AsString();
        return out.join(u'|');
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(ModificationServiceTest, ANewServiceTakesTheTemplateAndItsCategorysPostingGroupsAndIsSaved)
{
    login("1");
    auto *grid = open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid->cdsMaster, "Id"), (QStringList{s("МОД-001"), s("МОД-002")}));
    grid->acInsertRecord->Execute();
    TDataSet *ds = grid->cdsMaster;
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ItemTemplate_Id"))->AsString(), s("МОДИФ"));
    ds->FieldByName(QStringLiteral("Id"))->SetAsString(s("МОД-003"));
    ds->FieldByName(QStringLiteral("Description"))->SetAsString(s("Монтаж на спойлер"));
    // Category, defaults with an empty one, a category not found, a cleared category.
    const struct {
        const char *category;
        const char *groups;
    } steps[] = {{"СТРОИТ", "СТОКИ|СКЛАД|ДДС20"},
                 {"УСЛУГИ", "УСЛУГИ||ДДС20"},
                 {"НЯМА-ТАКАВА", "УСЛУГИ||ДДС20"},
                 {"", "УСЛУГИ||ДДС20"}};
    // The steps share one row, so their order matters. СТРОИТ fills all three groups; УСЛУГИ then
    // has to empty the inventory group СКЛАД left by it. The unknown code and the empty one find
    // no category, so УСЛУГИ||ДДС20 stays.
    for (const auto &step : steps) {
        ds->FieldByName(QStringLiteral("ItemCategory_Id"))->SetAsString(s(step.category));
        EXPECT_EQ(groups(ds), s(step.groups)) << step.category;
    }
    // The last step left the category empty, so a real one is set again for the saved row.
    ds->FieldByName(QStringLiteral("ItemCategory_Id"))->SetAsString(s("УСЛУГИ"));
    grid->acSave->Execute();
    Application()->ProcessMessages();
    // In SQL a null joined to text makes the whole result null, hence ifnull around the inventory
    // group, which is empty for УСЛУГИ.
    EXPECT_EQ(stored(s("SELECT ItemTemplate_Id || '|' || ItemCategory_Id || '|' || GenProdPostGroup_Id || '|' || "
                       "ifnull(InventoryPostGroup_Id, '') || '|' || VATProdPostGroup_Id FROM N_Item WHERE Comp_Id = "
                       "'1' AND Id = 'МОД-003'")),
              s("МОДИФ|УСЛУГИ|УСЛУГИ||ДДС20"));
}

// Company 2 lists its own service only, and a category of company 1's alone fills nothing: the groups are those of
// the session's company's category of the code.
TEST_F(ModificationServiceTest, TheSessionsCompanysServicesAndCategoriesOnly)
{
    login("2");
    auto *grid = open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid->cdsMaster, "Id"), QStringList{s("МОД-001")});
    // Company 1 also has a МОД-001, so the code alone does not tell whose row is listed; the price
    // is checked too.
    EXPECT_EQ(column(grid->cdsMaster, "UnitPrice"), QStringList{QStringLiteral("200")});
    grid->acInsertRecord->Execute();
    TDataSet *ds = grid->cdsMaster;
    const struct {
        const char *category;
        const char *groups;
    } steps[] = {{"СТРОИТ", "||"}, {"КОНСУМ", "КОНСУМ|СКЛАД|ДДС20"}, {"УСЛУГИ", "КОНСУМ|СКЛАД|ДДС20"}};
    // СТРОИТ finds nothing for company 2, so the new row's groups stay empty. КОНСУМ fills them,
    // and УСЛУГИ, not found either, leaves the values of КОНСУМ.
    for (const auto &step : steps) {
        ds->FieldByName(QStringLiteral("ItemCategory_Id"))->SetAsString(s(step.category));
        EXPECT_EQ(groups(ds), s(step.groups)) << step.category;
    }
    // The row was only needed for its change events and is dropped unsaved.
    ds->Cancel();
}

TEST_F(ModificationServiceTest, ACompanyWithoutAModificationTemplateInsertsRowsWithoutOne)
{
    // The template is removed before the form opens, because both the list and the insert handler
    // depend on it: no services are listed, and the new row's template stays empty.
    ASSERT_EQ(admin().S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_VehicleSetup SET ModificationTemplate_Id = NULL WHERE Id = '2'")),
              0);
    login("2");
    auto *grid = open();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cdsMaster->RecordCount(), 0);
    grid->acInsertRecord->Execute();
    EXPECT_EQ(grid->cdsMaster->FieldByName(QStringLiteral("ItemTemplate_Id"))->AsString(), QString());
    grid->cdsMaster->Cancel();
}

}   // namespace ModificationServiceTestUnit
