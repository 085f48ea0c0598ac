// The vehicle model grid (10484) against the server program, opened by the FormID of its menu node: each
// company's models with their makes, a new model saved for the company, its options entry hidden.
#include "service/vehicles/uBrVehicleModel.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace VehicleGridsTestUnit {

namespace {
// Decodes the literal's bytes as UTF-8, so Cyrillic captions and descriptions compare correctly
// with the QString values read from screens and the database.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Each test logs in through `dm`, opens the grid by its menu caption and, where a save must be
// proved, reads the table back through `peek`, a second client with its own login.
class VehicleGridsTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("vehicle-grids"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        // Without this reset the second client would outlive the base teardown, since members are
        // destroyed only with the fixture object.
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // Must run before menuForm and open, which rely on `dm`. It returns void because the ASSERT
    // macros need a void function.
    void login(const char *company)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    int menuForm(const QString &caption)
    {
        // The first row whose caption matches exactly wins; with no match the 0 returned fails the
        // comparison in open. The walk moves the tree's current row.
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    template <class T> T *open(const char *caption, int form)
    {
        // The screen is requested by the number passed in, not by the one found, so a wrong menu
        // node is reported while the grid itself is still tested. The result may be null, which
        // callers must assert.
        EXPECT_EQ(menuForm(s(caption)), form) << caption;
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<T>();
    }
    QString stored(const QString &select)
    {
        // Connects at the first query only; later calls in the same test reuse the session.
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static QStringList column(TDataSet *ds, const char *name)
    {
        // Rows come in the dataset's own order, so callers check the sorting too. The cursor is
        // left at the end.
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QLatin1String(name))->AsString();
        return out;
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

// One company per test: a session of its own, as a user logs into one company.
TEST_F(VehicleGridsTest, TheModelGridShowsCompany1sModelsWithTheirMakes)
{
    login("1");
    auto *grid = open<TfBrVehicleModel>("Модели автомобили", 10484);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(column(grid->cdsMaster, "Id"), (QStringList{"11", "12", "21", "KST"}));
    // Pairs with the Ids above by position: 11 and 12 are "Валмер", 21 is "Тамбор", KST is
    // "VOSTREL".
    EXPECT_EQ(column(grid->cdsMaster, "N_Make_MakeDescr"),
              (QStringList{s("Валмер"), s("Валмер"), s("Тамбор"), "VOSTREL"}));
}

TEST_F(VehicleGridsTest, TheModelGridShowsCompany2sModelsWithTheirMakes)
{
    login("2");
    auto *grid = open<TfBrVehicleModel>("Модели автомобили", 10484);
    ASSERT_NE(grid, nullptr);
    // Both companies have 11, 12 and 21, but KST belongs to company 1 only, so a grid that ignored
    // the company would fail here.
    EXPECT_EQ(column(grid->cdsMaster, "Id"), (QStringList{"11", "12", "21"}));
    EXPECT_EQ(column(grid->cdsMaster, "N_Make_MakeDescr"), (QStringList{s("Валмер"), s("Валмер"), s("Тамбор")}));
}

TEST_F(VehicleGridsTest, ANewModelTakesItsMakeByTheChooserIsSavedForTheCompanyAndItsOptionsEntryStaysHidden)
{
    login("2");
    auto *grid = open<TfBrVehicleModel>("Модели автомобили", 10484);
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->miShipInvoice->Visible());
    grid->acInsertRecord->Execute();
    grid->cdsMaster->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("22"));
    grid->cdsMaster->FieldByName(QStringLiteral("Make_Id"))->SetAsString(QStringLiteral("2"));
    Application()->ProcessMessages();
    // The make's chooser found the company's make of the code.
    EXPECT_EQ(grid->cdsMaster->FieldByName(QStringLiteral("N_Make_MakeDescr"))->AsString(), s("Тамбор"));
    grid->cdsMaster->FieldByName(QStringLiteral("ModelDescr"))->SetAsString(s("Скала"));
    grid->acSave->Execute();
    Application()->ProcessMessages();
    // The test never sets Comp_Id, so the leading 2 of "2|2|Скала" shows that the company was
    // filled in on the way to the table; the second 2 is the Make_Id entered above.
    EXPECT_EQ(stored(QStringLiteral("SELECT Comp_Id || '|' || Make_Id || '|' || ModelDescr FROM N_Model WHERE Id = "
                                    "'22'")),
              s("2|2|Скала"));
}

}   // namespace VehicleGridsTestUnit
