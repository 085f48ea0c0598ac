// The service and resource screens against the real application server: the service list's group tree and the
// subtree filter, the service card's template and code series, the commands' filters and defaults, the resource
// screens and the groups' grids, under the demo users' rights.
#include "nomenclatures/services/ServiceCommands.h"
#include "nomenclatures/services/uBrService.h"
#include "nomenclatures/services/uEdService.h"
#include "nomenclatures/services/uResources.h"
#include "nomenclatures/services/uServiceGroups.h"
#include "nomenclatures/prices/uEdDiscount.h"
#include "nomenclatures/prices/uEdPrices.h"

#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

namespace ServiceScreensTestUnit {

namespace {
// The Cyrillic literals are UTF-8 bytes and are decoded here, so they can be compared with field
// texts and tree keys.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ServiceScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("service-screens")); }
    void TearDown() override
    {
        // The screens go first, then the extra client, and the base class last, since peek holds a
        // connection to the server of this test.
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The workshop company (2), business group 2.
    void loginWorkshop(const char *user = "DEMO", const char *password = "demo")
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", user, "-p", password, "-c", "2", "-b", "2", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    // Opens the service list, with an opening filter if one is given. The messages are processed
    // before the lookup, and null comes back when no list is open, so callers check the pointer.
    TfBrService *openList(const Variant &filter = Variant::Null())
    {
        EXPECT_EQ(RequestForm(2200, {so_Normal}, filter), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<TfBrService>();
    }
    // Collects the codes of the rows the dataset holds now and leaves its cursor at the end, so a
    // test that needs a current record must locate it afterwards. The sort is by text and makes
    // the result independent of the row order: 4, 47, 7, 74, 90.
    static QStringList ids(TDataSet *d)
    {
        QStringList out;
        for (d->First(); !d->Eof(); d->Next()) out << d->FieldByName(QStringLiteral("Id"))->AsString();
        out.sort();
        return out;
    }
    // Writes the tree as one line per node in tree order, with two spaces for each level, so one
    // comparison checks order, nesting and captions. A node of level 2 such as Спирачки starts
    // with four spaces.
    static QStringList shape(TTreeView *tree)
    {
        QStringList lines;
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    static TTreeNode *node(TTreeView *tree, const QString &key)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (TreeNodeKey(n) == key) return n;
        return nullptr;
    }
    // Reads a value from the database over a second connection, so it shows what was really saved
    // and not what the card's dataset holds. The client is created and logged in at the first call
    // and reused until TearDown.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// Covers the two sources of the list's condition, the filter it was opened with and the group
// chosen in the tree, first with the tree alone and then with both.
TEST_F(ServiceScreensTest, TheGroupTreeFiltersTheListByTheChosenSubtreeWithinTheOpeningFilter)
{
    loginWorkshop();
    TfBrService *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->pSlideShow->Visible());
    EXPECT_EQ(
        shape(list->tvServiceGroups),
        (QStringList{s("Поддръжка (ПОДД)"), s("  Диагностика (компютърна) (ДИАГ)"), s("  Смяна на масла (МАСЛА)"),
                     s("Ремонт (РЕМ)"), s("  Двигател (ДВИГ)"), s("  Ходова част (ХОД)"), s("    Спирачки (СПИР)")}));
    // No group has been chosen yet, so all six services are there. The two top groups in the cases
    // below split them into four and two.
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);
    // A group's row lists the services of its whole subtree: РЕМ has four, of which ХОД holds
    // СУ000003 and СУ000004, and СПИР below ХОД holds only СУ000003.
    const struct {
        const char *group;
        QStringList services;
    } cases[] = {
        {"РЕМ", {s("СУ000001"), s("СУ000002"), s("СУ000003"), s("СУ000004")}},
        {"ХОД", {s("СУ000003"), s("СУ000004")}},
        {"ПОДД", {s("СУ000005"), s("СУ000006")}},
        {"ДИАГ", {s("СУ000006")}},   // its description holds brackets; its own code filters
        {"СПИР", {s("СУ000003")}},
    };
    for (const auto &c : cases) {
        TTreeNode *n = node(list->tvServiceGroups, s(c.group));
        ASSERT_NE(n, nullptr) << c.group;
        // Selecting the node in code applies the filter at once; the rows are read on the next
        // line without processing messages.
        list->tvServiceGroups->SetSelected(n);
        EXPECT_EQ(ids(list->cdsMaster), c.services) << c.group;
    }
    EXPECT_TRUE(list->pblFiltered);
    EXPECT_TRUE(list->pblFilter.IsNull());   // each choice replaces the previous group condition
    list->Close();
    Application()->ProcessMessages();

    // Opened with a filter, a group shows its subtree's services within it.
    list = openList(FilterRows().Where(QStringLiteral("N_Service.Norm"), QStringLiteral(">"), Variant(2)));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ids(list->cdsMaster), (QStringList{s("СУ000001"), s("СУ000002")}));
    // ХОД holds СУ000003 and СУ000004, and neither is among the two services the opening filter
    // lets through, so the list is empty. Choosing ДВИГ next brings both back, which shows that
    // the group condition is replaced while the opening filter stays.
    list->tvServiceGroups->SetSelected(node(list->tvServiceGroups, s("ХОД")));
    EXPECT_TRUE(ids(list->cdsMaster).isEmpty());
    list->tvServiceGroups->SetSelected(node(list->tvServiceGroups, s("ДВИГ")));
    EXPECT_EQ(ids(list->cdsMaster), (QStringList{s("СУ000001"), s("СУ000002")}));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

// Checks that showing the form again costs no request, then follows the panel's lock and width
// from one list to the next through the settings.
TEST_F(ServiceScreensTest, ASecondShowKeepsTheTreeAndThePanelStateGoesToTheSettings)
{
    loginWorkshop();
    TfBrService *list = openList();
    ASSERT_NE(list, nullptr);
    const int groups = list->cdsServices->RecordCount();
    EXPECT_EQ(groups, 7);
    // The mark is taken after the list has loaded, so only requests caused by the second FormShow
    // are counted.
    const int mark = markRequests();
    list->FormShow(list);
    EXPECT_EQ(requestsSince(mark), 0);   // the group dataset has rows: no new read
    EXPECT_EQ(list->tvServiceGroups->Items()->Count(), 7);

    list->SetPanelLocked(true);
    list->SetPanelOpenWidth(260);
    list->Close();
    // The options are read only after the close has been worked off, because closing the list is
    // what writes them. A locked panel is stored as -1 in both AutoLock and Docking, and the width
    // as plain digits.
    Application()->ProcessMessages();
    TStringList options;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("PanelOptions"), options, false);
    EXPECT_EQ(options.Values(QStringLiteral("AutoLock")), QStringLiteral("-1"));
    EXPECT_EQ(options.Values(QStringLiteral("Docking")), QStringLiteral("-1"));
    EXPECT_EQ(options.Values(QStringLiteral("OpenWidth")), QStringLiteral("260"));

    // Locked: the next list opens the panel at the stored width; "0" leaves the width alone.
    list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->PanelLocked());
    EXPECT_EQ(list->PanelOpenWidth(), 260);
    EXPECT_EQ(list->tpServiceGroups->OpenWidth(), 260);
    EXPECT_TRUE(list->tpServiceGroups->RolledOut());
    // The unlocked state has to be written too; if only a lock were stored, the next list would
    // still find the old -1 and open locked.
    list->SetPanelLocked(false);
    list->Close();
    Application()->ProcessMessages();
    list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->PanelLocked());
}

// Inserts two services with the same series, one with a blank code and one with a typed code, and
// compares what each does to the series counter.
TEST_F(ServiceScreensTest, ANewServiceTakesTheCompanysTemplateAndABlankCodeComesFromItsSeries)
{
    loginWorkshop();
    // The card is opened on an existing service, and the insert below then starts a new record in
    // the same dataset.
    ASSERT_EQ(
        RequestForm(2201, {so_Normal},
                    FilterRows().Where(QStringLiteral("N_Service.Id"), QStringLiteral("="), Variant(s("СУ000003")))),
        0);
    auto *card = FindOpenScreen<TfEdService>();
    ASSERT_NE(card, nullptr);
    card->acInsertRecordExecute(card);
    TDataSet *m = card->cdsMaster;
    EXPECT_EQ(m->FieldByName(QStringLiteral("ServiceTemplate_Id"))->AsString(), s("СТ-СЕРВИЗ"));
    m->FieldByName(QStringLiteral("Description"))->SetAsString(s("Смяна на съединител"));
    // The series is set and Id is left blank, which makes the save take the next number of the
    // series.
    m->FieldByName(QStringLiteral("Series_Id"))->SetAsString(QStringLiteral("SRV2"));
    card->acSaveExecute(card);
    EXPECT_TRUE(card->pblSuccessSave);
    const QString code = m->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(code, s("СУ000041"));   // business group 2 of the series stood at 40
    // The new code is put into the query, so this finds the row only if the code shown on the card
    // is also the one stored.
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_Service WHERE Comp_Id = '2' AND Id = '%1'").arg(code)),
              s("Смяна на съединител"));

    // A code typed by the user stays.
    card->acInsertRecordExecute(card);
    // With Id filled before the save, the series is not used although Series_Id is set.
    m->FieldByName(QStringLiteral("Id"))->SetAsString(QStringLiteral("X-1"));
    m->FieldByName(QStringLiteral("Description"))->SetAsString(s("Полиране"));
    m->FieldByName(QStringLiteral("Series_Id"))->SetAsString(QStringLiteral("SRV2"));
    card->acSaveExecute(card);
    EXPECT_EQ(stored(QStringLiteral("SELECT Description FROM N_Service WHERE Comp_Id = '2' AND Id = 'X-1'")),
              s("Полиране"));
    // The counter went from 40 to 41 with the first save and must still be 41; 42 would mean that
    // the typed code X-1 had used up a number.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = 'SRV2' AND BusinessGroup_Id = '2'")),
        QStringLiteral("41"));
}

// Logs in differently from the other tests, to a company without a template. The field must be
// null, not merely an empty text.
TEST_F(ServiceScreensTest, ACompanyWithoutAServiceTemplateLeavesTheNewServicesTemplateEmpty)
{
    login("SYSADMIN", "admin");
    ASSERT_EQ(RequestForm(2201, {so_Normal}), 0);
    auto *card = FindOpenScreen<TfEdService>();
    ASSERT_NE(card, nullptr);
    card->acInsertRecordExecute(card);
    EXPECT_TRUE(card->cdsMaster->FieldByName(QStringLiteral("ServiceTemplate_Id"))->IsNull());
}

// Runs the commands of one list in turn. Each opened screen is closed before the next command, so
// a lookup can't find an earlier one.
TEST_F(ServiceScreensTest, TheServiceCommandsOpenPricesAndDiscountsFilteredOnTheService)
{
    loginWorkshop();
    TfBrService *list = openList();
    ASSERT_NE(list, nullptr);
    // The commands read the current record of the list, so the service is located first; the
    // results below belong to СУ000003.
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(s("СУ000003"))));
    list->RunCommand(QStringLiteral("acSalePrices"));
    auto *prices = FindOpenScreen<TfEdPrices>();
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(ids(prices->cdsMaster), (QStringList{s("SRP-0001"), s("SRP-0002")}));
    prices->Close();
    Application()->ProcessMessages();

    // The service's own discount, its group's and the one of type 8; not the other service's or group's.
    list->miDiscountsClick(list);
    auto *discounts = FindOpenScreen<TfEdDiscount>();
    ASSERT_NE(discounts, nullptr);
    EXPECT_EQ(ids(discounts->cdsMaster), (QStringList{s("SSD-0001"), s("SSD-0002"), s("SSD-0003")}));
    // The two defaults are Code and Type, as OpenDiscounts passes them.
    EXPECT_EQ(discounts->pblDefaultValues.size(), 2);
    discounts->Close();
    Application()->ProcessMessages();

    // The norm-hours filter carries the company in quotes; the screen itself comes later and says so.
    EXPECT_EQ(VariantText(ServiceCommands::NormHourFilter(list->cdsMaster)),
              s("0[0[String:R_ServiceNormHour.Comp_Id,String:=,String:'2',String:AND],"
                "0[String:R_ServiceNormHour.Service_Id,String:=,String:СУ000003,String:]]"));
    // The message must be announced before the click, because it comes up while the command runs.
    // The form number in it shows which screen was asked for.
    ui.ExpectMessage(mrOk, QStringLiteral("3620"));
    list->miNormHoursClick(list);
    Application()->ProcessMessages();
}

// Opens the resource list with a card, then the two group grids and the group tree. They stay open
// side by side until TearDown frees them.
TEST_F(ServiceScreensTest, TheResourceAndGroupScreensOpenUnderTheReadersRights)
{
    loginWorkshop();
    ASSERT_EQ(RequestForm(468, {so_Normal}), 0);
    auto *resources = FindOpenScreen<TfBrResources>();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(ids(resources->cdsMaster),
              (QStringList{QStringLiteral("4"), QStringLiteral("47"), QStringLiteral("7"), QStringLiteral("74"),
                           QStringLiteral("90")}));
    // The card is opened for the current row, so the resource is located first. This is also
    // needed because ids has just left the cursor at the end.
    ASSERT_TRUE(resources->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("47"))));
    resources->acShowCardExecute(resources);
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdResource>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("JobTitle"))->AsString(), s("Автоелектротехник"));
    // The caption joins the screen's title, the resource's code and its name, so it also proves
    // that the right record was loaded.
    EXPECT_EQ(card->Caption(), s("Ресурс - 47 - Стефан Ангелов"));

    ASSERT_EQ(RequestForm(471, {so_Normal}), 0);
    auto *groups = FindOpenScreen<TfEdResourceGroup>();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->cdsMaster->RecordCount(), 3);
    ASSERT_EQ(RequestForm(2260, {so_Normal}), 0);
    auto *serviceGroups = FindOpenScreen<TfEdServiceGroup>();
    ASSERT_NE(serviceGroups, nullptr);
    EXPECT_EQ(serviceGroups->cdsMaster->RecordCount(), 7);
    ASSERT_EQ(RequestForm(466, {so_Normal}), 0);
    auto *tree = FindOpenScreen<TfEdServiceGroupsTreeView>();
    ASSERT_NE(tree, nullptr);
    // The tree must show as many nodes as the grid has records: seven groups, with none lost for
    // want of a parent.
    EXPECT_EQ(tree->tvMain->Items()->Count(), 7);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
}

}   // namespace ServiceScreensTestUnit
