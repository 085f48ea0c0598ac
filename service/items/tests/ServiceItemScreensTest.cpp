// The service item list (2210) and card (2211) against the server program: the list opened by the FormID of its
// menu node with the company's vehicles; the card of a vehicle with its make, model and customer; the VIN filling
// an empty make and model from its template, a changed make clearing the model, a model's VIN pattern filling an
// empty VIN only; the warranty end dates by whole months; the extras as a check list saved as quoted ids; a new
// vehicle's code from the company's series; a VIN another vehicle has and a registration number with other
// characters than Latin letters, digits and blanks refused with the reason and nothing stored.
#include "service/items/uServiceItem.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ServiceItemScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ServiceItemScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-items"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // The workshop company (2), its workshop (group 2).
    void login(const char *company = "2", const char *group = "2")
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    TfBrServiceItem *openList()
    {
        const int form = menuForm(s("Сервизни изделия"));
        EXPECT_EQ(form, 2210);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfBrServiceItem>();
    }
    TfEdServiceItem *openCard(TfBrServiceItem *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), id));
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceItem>();
    }
    TfEdServiceItem *newCard(TfBrServiceItem *list)
    {
        list->acInsertRecord->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceItem>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static TField *f(TfEdServiceItem *card, const char *name)
    {
        return card->cdsMaster->FieldByName(QLatin1String(name));
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(ServiceItemScreensTest, TheListShowsTheCompanysVehiclesAndTheCardOneWithItsMakeModelAndCustomer)
{
    login();
    TfBrServiceItem *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);
    TfEdServiceItem *card = openCard(list, s("АС000002"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(f(card, "SerialNo")->AsString(), QStringLiteral("TMBJJ7NE1L0123456"));
    EXPECT_EQ(f(card, "N_MakeAndModel_ModelDescr")->AsString(), s("Октан"));
    EXPECT_EQ(f(card, "N_Contragent_Code")->AsString(), QStringLiteral("K-1003"));
    // The extras of the catalogue, none ticked on this vehicle.
    EXPECT_EQ(card->ExtrasList()->Items()->Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(card->ExtrasList()->Checked(i)) << i;
}

TEST_F(ServiceItemScreensTest, TheVinFillsAnEmptyMakeAndModelAndAChangedMakeClearsTheModel)
{
    login();
    TfBrServiceItem *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdServiceItem *card = newCard(list);
    ASSERT_NE(card, nullptr);
    struct {
        const char *vin, *make, *model;
    } cases[] = {
        {"TMBJJ7NE1L0999999", "2", "21"},   // a model's template
        {"WVWZZZ1KZ8W000001", "1", "11"},
        {"VF1XXXXXX00000001", "3", ""},   // the maker's code only
        {"ZZZ00000000000001", "", ""},    // no template
    };
    for (const auto &c : cases) {
        f(card, "Make_Id")->Clear();
        f(card, "Model_Id")->Clear();
        f(card, "SerialNo")->SetAsString(QLatin1String(c.vin));
        EXPECT_EQ(f(card, "Make_Id")->AsString(), QLatin1String(c.make)) << c.vin;
        EXPECT_EQ(f(card, "Model_Id")->AsString(), QLatin1String(c.model)) << c.vin;
    }
    // With the make set, only the model is filled, with the template's model.
    f(card, "Make_Id")->SetAsString(QStringLiteral("1"));
    f(card, "SerialNo")->SetAsString(QStringLiteral("TMBJJ7NE1L0999998"));
    EXPECT_EQ(f(card, "Make_Id")->AsString(), QStringLiteral("1"));
    EXPECT_EQ(f(card, "Model_Id")->AsString(), QStringLiteral("21"));
    // A changed make clears the model and its descriptions.
    f(card, "Make_Id")->SetAsString(QStringLiteral("2"));
    EXPECT_TRUE(f(card, "Model_Id")->IsNull());
    EXPECT_TRUE(f(card, "N_MakeAndModel_ModelDescr")->IsNull());
    // A model's pattern fills an empty VIN, never one typed.
    f(card, "SerialNo")->Clear();
    f(card, "Model_Id")->SetAsString(QStringLiteral("12"));
    EXPECT_EQ(f(card, "SerialNo")->AsString(), QStringLiteral("WVWZZZ3C"));
    f(card, "SerialNo")->SetAsString(QStringLiteral("WVWZZZ3CZ7E000009"));
    f(card, "Model_Id")->SetAsString(QStringLiteral("11"));
    EXPECT_EQ(f(card, "SerialNo")->AsString(), QStringLiteral("WVWZZZ3CZ7E000009"));
    card->acCancel->Execute();
}

TEST_F(ServiceItemScreensTest, TheWarrantyEndDatesAreTheStartDatesMovedByWholeMonths)
{
    login();
    TfBrServiceItem *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdServiceItem *card = newCard(list);
    ASSERT_NE(card, nullptr);
    struct {
        const char *start, *months, *end;
        int startDay[3];
        int period;
        int endDay[3];
    } cases[] = {
        {"WarrantyStartDate", "WarrantyPeriod", "WarrantyEndDate", {2023, 1, 31}, 1, {2023, 2, 28}},
        {"vStrengthStartDate", "vStrengthPeriod", "vStrengthEndDate", {2024, 1, 31}, 1, {2024, 2, 29}},
        {"vCorrosionStartDate", "vCorrosionPeriod", "vCorrosionEndDate", {2024, 5, 15}, 0, {2024, 5, 15}},
        {"WarrantyStartDate", "WarrantyPeriod", "WarrantyEndDate", {2024, 3, 31}, -1, {2024, 2, 29}},
        {"vCorrosionStartDate", "vCorrosionPeriod", "vCorrosionEndDate", {2020, 6, 10}, 36, {2023, 6, 10}},
    };
    for (const auto &c : cases) {
        f(card, c.start)->Clear();
        f(card, c.end)->Clear();
        f(card, c.months)->SetAsInteger(c.period);
        EXPECT_TRUE(f(card, c.end)->IsNull()) << c.start;   // no start yet
        f(card, c.start)->SetAsDateTime(EncodeDate(c.startDay[0], c.startDay[1], c.startDay[2]));
        EXPECT_EQ(f(card, c.end)->AsDateTime(), EncodeDate(c.endDay[0], c.endDay[1], c.endDay[2])) << c.start;
    }
    card->acCancel->Execute();
}

TEST_F(ServiceItemScreensTest, ANewVehicleIsNumberedFromTheSeriesWithItsExtrasAndItsNumberUpperCased)
{
    login();
    TfBrServiceItem *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdServiceItem *card = newCard(list);
    ASSERT_NE(card, nullptr);
    f(card, "Description")->SetAsString(s("Тамбор Октан комби"));
    f(card, "SerialNo")->SetAsString(QStringLiteral("tmbjj7ne1l0777777"));
    f(card, "RegistrationNo")->SetAsString(QStringLiteral("cb 9090 ak"));
    f(card, "Contragent_Id")->SetAsString(QStringLiteral("7"));
    // A vendor's code and a resource typed: their choosers find the company's one and fill what they name.
    f(card, "N_Vendor_Code")->SetAsString(QStringLiteral("K-0001"));
    Application()->ProcessMessages();
    EXPECT_EQ(f(card, "Vendor_Id")->AsString(), QStringLiteral("7"));
    EXPECT_EQ(f(card, "N_Vendor_Name")->AsString(), s("Автоцентър Витоша ЕООД"));
    f(card, "PreferredResource_Id")->SetAsString(QStringLiteral("4"));
    Application()->ProcessMessages();
    EXPECT_EQ(f(card, "PreferredResource_Id")->AsString(), QStringLiteral("4"));
    card->ExtrasList()->SetChecked(1, true);
    card->ExtrasList()->SetChecked(3, true);
    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id =
        stored(QStringLiteral("SELECT Id FROM N_SrvItem WHERE Comp_Id = '2' AND RegistrationNo = 'CB 9090 AK'"));
    EXPECT_TRUE(id.startsWith(s("АС"))) << id.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT SerialNo || '|' || Make_Id || '|' || Model_Id || '|' || vExtras || '|' || "
                                    "Vendor_Id || '|' || PreferredResource_Id FROM N_SrvItem WHERE Id = '%1'")
                         .arg(id)),
              s("TMBJJ7NE1L0777777|2|21|'НАВИ','ТЕГЛ'|7|4"));
}

TEST_F(ServiceItemScreensTest, ATakenVinAndARegistrationNumberWithOtherCharactersAreRefusedAndNothingIsStored)
{
    login();
    TfBrServiceItem *list = openList();
    ASSERT_NE(list, nullptr);
    TfEdServiceItem *card = newCard(list);
    ASSERT_NE(card, nullptr);
    const QString before = stored(QStringLiteral("SELECT count(*) FROM N_SrvItem"));
    f(card, "Description")->SetAsString(s("Втори Аркта"));
    f(card, "SerialNo")->SetAsString(QStringLiteral("wvwzzz1kz9w654321"));   // АС000001's, in small letters
    ui.ExpectMessage(mrOk, s("VIN"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(f(card, "SerialNo")->AsString(), QStringLiteral("wvwzzz1kz9w654321"));   // as typed
    const char *refused[] = {"CB-1234-AK", "CB 1234.AK", "СВ 1234 КН"};
    f(card, "SerialNo")->SetAsString(QStringLiteral("WVWZZZ1KZ9W000777"));
    for (const char *reg : refused) {
        f(card, "RegistrationNo")->SetAsString(s(reg));
        ui.ExpectMessage(mrOk, s("латински"));
        card->acSave->Execute();
        Application()->ProcessMessages();
        EXPECT_EQ(card->cdsMaster->State(), dsInsert) << reg;
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM N_SrvItem")), before);
    // The same VIN in the other company is no conflict; the key filter keeps the letters the card takes.
    for (QChar c : {QChar(u'-'), QChar(u'.'), QChar(u'К'), QChar(u'a'), QChar(u'7'), QChar(u' '), QChar(8)}) {
        QChar key = c;
        card->dbeRegistrNoKeyPress(nullptr, key);
        EXPECT_EQ(key.isNull(), !TfEdServiceItem::IsRegistrationChar(c)) << int(c.unicode());
    }
    EXPECT_FALSE(TfEdServiceItem::IsRegistrationChar(u'К'));
    EXPECT_TRUE(TfEdServiceItem::IsRegistrationChar(u'Z'));
    card->acCancel->Execute();
}

}   // namespace ServiceItemScreensTestUnit
