// Per-screen settings against the real application server: a screen's size, order and filter are written into the
// user's settings document when it closes, go to the server at log-off and come back at the next login; selectors
// and maximized windows keep out of it, and a stored value the screen can no longer use is logged and left out.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseSettingsTestUnit {

// Adds nothing to TfBase. It is a type of its own so that a declaration and a catalogue entry can
// point to it, and what the tests see is the behaviour of the base screen.
class TfSettingsProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration SettingsProbeDecl(typeid(TfSettingsProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
// The tests open and close the screen of FormID 410 between login() and logoff(). Closing writes
// into the settings document held by the data module, and stored() reads the screen's node back
// from it.
class BaseSettingsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("base-settings"));
        // The catalogue entry names the class as text, so the class has to be registered before
        // the screen can be requested.
        registerProbes<TfSettingsProbe>();
        // The options are global. They start from their defaults here and are reset in TearDown,
        // so a test that changes them does not influence the next one.
        IniOptions = TIniOptions();
        IniOptions.Filter = IniOptions.SortOrder = IniOptions.FormSize = true;
    }
    void TearDown() override
    {
        // Screens close before the data module goes, because closing writes into the settings that
        // the module holds.
        closeAll();
        dm.reset();
        IniOptions = TIniOptions();
        ScreenServerTest::TearDown();
    }
    static void closeAll() { FreeScreens(); }
    void login()
    {
        ScreenServerTest::login();
        // A fatal failure inside the inherited login returns from that function only. Without this
        // check the catalogue would be changed although there is no session.
        if (HasFatalFailure()) return;
        // The last argument is the catalogue's sort order. Name is therefore what a screen without
        // a usable stored order shows.
        catalogueContragents(410, QStringLiteral("TfSettingsProbe"), QStringLiteral("Контрагенти"),
                             QStringLiteral("Name"));
    }
    // Log-off: the settings go to the server when the data module ends.
    void logoff()
    {
        // The screens write their values while closing, so they have to be closed before the
        // document is sent.
        closeAll();
        EXPECT_EQ(dm->UserLogOff(), 0);
        dm.reset();
    }
    TfSettingsProbe *open(const TShowOption &options = {so_Normal})
    {
        // The result of the request is not looked at: a screen that failed to open shows as a null
        // pointer, which the callers test.
        RequestForm(410, options);
        return FindOpenScreen<TfSettingsProbe>();
    }
    static void close(TfBase *f)
    {
        // Close() leaves the object alive until messages are processed. After this method the
        // pointer passed in must not be used again.
        f->Close();
        Application()->ProcessMessages();
    }
    QStringList stored()
    {
        // Gives the lines under the screen's node, such as FormWidth=913, in the order in which
        // they are stored.
        TStringList list;
        GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id410"), list);
        return list.ToStringList();
    }
    static Variant oodFilter()
    {
        // A filter is an array of conditions, here one with field, operator, value and an empty
        // fourth part. The pattern also fits names with ЕООД, which is why three of the six
        // contragents pass.
        return VarArrayOf({VarArrayOf({Variant(QStringLiteral("Name")), Variant(QStringLiteral("LIKE")),
                                       Variant(QStringLiteral("%ООД%")), Variant(QString())})});
    }
};
}   // namespace

TEST_F(BaseSettingsTest, SizeOrderAndFilterSurviveALogOffAndComeBackAtTheNextLogin)
{
    login();
    TfSettingsProbe *f = open();
    ASSERT_NE(f, nullptr);
    // Six rows without a filter, against three once the stored filter has come back.
    EXPECT_EQ(f->cdsMaster->RecordCount(), 6);
    f->SetWidth(913);
    f->SetHeight(577);
    f->pblSortOrder = QStringLiteral("Code DESC");
    f->pblSorted = true;
    f->SetPblFilter(oodFilter(), Variant::Null(), false);
    close(f);
    // The comparison also fixes the order of the lines: width, height, filter, sort order.
    EXPECT_EQ(stored(),
              (QStringList{"FormWidth=913", "FormHeight=577", "Filter=" + BuildStrFilter(oodFilter()),
                           "SortOrder=Code DESC"}));
    logoff();

    login();
    f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Width(), 913);
    EXPECT_EQ(f->Height(), 577);
    EXPECT_EQ(f->pblSortOrder, "Code DESC");
    // Neither flag is among the four stored lines, so both have to follow from the stored order
    // and filter.
    EXPECT_TRUE(f->pblSorted);
    EXPECT_TRUE(f->pblFiltered);
    // Compared in the text form used for storing, which shows whether the conditions are equal
    // without comparing nested arrays.
    EXPECT_EQ(BuildStrFilter(f->pblFilter), BuildStrFilter(oodFilter()));
    ASSERT_EQ(f->cdsMaster->RecordCount(), 3);   // the "ООД" and "ЕООД" companies, the higher code first
    EXPECT_EQ(f->cdsMaster->FieldByName("Name")->AsString(), "Балкан Логистик ООД");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(BaseSettingsTest, OnlyTheChosenKindsAreKeptAndAnEmptyOrderFallsBackToTheCatalogues)
{
    struct TCase {
        const char *Name;
        bool Size, Order, Filter;
        QStringList Expected;
    };
    const QString filter = "Filter=" + BuildStrFilter(oodFilter());
    for (const TCase &c :
         {TCase{"all", true, true, true, {"FormWidth=700", "FormHeight=500", filter, "SortOrder="}},
          TCase{"size only", true, false, false, {"FormWidth=700", "FormHeight=500"}},
          TCase{"order only", false, true, false, {"SortOrder="}}, TCase{"none", false, false, false, {}}}) {
        SCOPED_TRACE(c.Name);
        IniOptions.FormSize = c.Size;
        IniOptions.SortOrder = c.Order;
        IniOptions.Filter = c.Filter;
        login();
        // Removes what an earlier case or test stored for this user, so the first opening finds no
        // settings.
        DeleteXMLLeaf(dm->xmlSettings(), "Form_Id410", QString(), true, true);
        TfSettingsProbe *f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->pblSortOrder, "Name");   // the catalogue's
        EXPECT_FALSE(f->pblSorted);
        f->SetWidth(700);
        f->SetHeight(500);
        // Emptied after the opening, so closing has an empty order to store. It is kept as the
        // line SortOrder= with nothing behind it, not left out.
        f->pblSortOrder.clear();
        f->SetPblFilter(oodFilter(), Variant::Null(), false);
        close(f);
        EXPECT_EQ(stored(), c.Expected);
        if (c.Order) {
            f = open();   // a stored empty order: the catalogue's order again
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->pblSortOrder, "Name");
            close(f);
        }
        logoff();
    }
}

TEST_F(BaseSettingsTest, SelectorsNeitherTakeNorStoreTheFilterAndAMaximizedScreenKeepsTheStoredSize)
{
    login();
    TStringList list;
    for (const QString &s : {QStringLiteral("FormWidth=640"), QStringLiteral("FormHeight=480"),
                             "Filter=" + BuildStrFilter(oodFilter()), QStringLiteral("SortOrder=Code")})
        list.Add(s);
    // The values go straight into the document, so the test does not depend on a screen having
    // stored them.
    SaveNodeToXml(dm->xmlSettings(), "Form_Id410", list, true);
    TfSettingsProbe *f = open({so_SelectSingle});
    ASSERT_NE(f, nullptr);
    // With the stored filter taken there would be three rows. The selector shows all six, yet it
    // does take the stored order Code.
    EXPECT_FALSE(f->pblFiltered);
    EXPECT_EQ(f->cdsMaster->RecordCount(), 6);
    EXPECT_EQ(f->pblSortOrder, "Code");
    // A filter different from the stored one, so that a selector that stored it would be noticed.
    f->SetPblFilter(VarArrayOf({VarArrayOf({Variant("Code"), Variant("="), Variant("K-0001"), Variant("")})}),
                    Variant::Null(), false);
    close(f);
    EXPECT_TRUE(stored().contains("Filter=" + BuildStrFilter(oodFilter())));   // untouched by the selector

    f = open({so_ShowMaximized});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->WindowState(), wsMaximized);
    // Unlike the stored 640, so a maximized screen that wrote its size would change the line
    // checked below.
    f->SetWidth(1200);
    close(f);
    EXPECT_TRUE(stored().contains("FormWidth=640"));
    EXPECT_TRUE(stored().contains("FormHeight=480"));
}

TEST_F(BaseSettingsTest, StoredValuesTheScreenCanNoLongerUseAreLoggedAndLeftOut)
{
    struct TCase {
        const char *Name;
        QStringList Stored;
        // A part of the one log line expected, nullptr when nothing may be logged.
        const char *Logged;
        int Rows;
        const char *Order;
    };
    const QString goneFilter = "Filter=" +
        BuildStrFilter(VarArrayOf({VarArrayOf({Variant("Region"), Variant("="), Variant("Юг"), Variant("")})}));
    // A bad width does not spoil the height beside it. One unusable field drops the whole order,
    // the usable Code included, and Name from the catalogue applies. The last case shows that a
    // table prefix as in c.Code is accepted and kept as written.
    for (const TCase &c : {TCase{"width", {"FormWidth=широк", "FormHeight=450"}, "FormWidth", 6, "Name"},
                           TCase{"order", {"SortOrder=Region DESC, Code"}, "Region", 6, "Name"},
                           TCase{"filter", {goneFilter}, "Region", 6, "Name"},
                           TCase{"usable",
                                 {"SortOrder=c.Code DESC", "Filter=" + BuildStrFilter(oodFilter())},
                                 nullptr,
                                 3,
                                 "c.Code DESC"}}) {
        SCOPED_TRACE(c.Name);
        logged.clear();
        login();
        TStringList list;
        for (const QString &s : c.Stored) list.Add(s);
        SaveNodeToXml(dm->xmlSettings(), "Form_Id410", list, true);
        TfSettingsProbe *f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->cdsMaster->RecordCount(), c.Rows);
        EXPECT_EQ(f->pblSortOrder, c.Order);
        // Holds for the width case, the one that stores a height.
        if (c.Stored.first().startsWith("FormHeight") || c.Stored.contains("FormHeight=450")) {
            EXPECT_EQ(f->Height(), 450);   // the usable height is still taken
        }
        if (c.Logged) {
            ASSERT_EQ(logged.size(), 1) << logged.join('\n').toStdString();
            EXPECT_TRUE(logged[0].contains(c.Logged)) << logged[0].toStdString();
        } else {
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        }
        closeAll();
        dm.reset();
    }
}

TEST_F(BaseSettingsTest, AScreenWithoutARealSizeLeavesTheStoredSizeAloneAndTheNextOpeningLogsNothing)
{
    struct TCase {
        const char *Name;
        int Width, Height;
    };
    // One zero is enough to make the size unreal: with 0 by 500 the height is not stored either,
    // and 640 by 480 stays as a pair.
    for (const TCase &c : {TCase{"never laid out", 0, 0}, TCase{"no width", 0, 500}, TCase{"no height", 700, 0}}) {
        SCOPED_TRACE(c.Name);
        logged.clear();
        login();
        TStringList list;
        for (const char *s : {"FormWidth=640", "FormHeight=480"}) list.Add(QString::fromLatin1(s));
        SaveNodeToXml(dm->xmlSettings(), "Form_Id410", list, true);
        TfSettingsProbe *f = open();
        ASSERT_NE(f, nullptr);
        f->SetWidth(c.Width);
        f->SetHeight(c.Height);
        close(f);
        EXPECT_TRUE(stored().contains("FormWidth=640")) << stored().join(' ').toStdString();
        EXPECT_TRUE(stored().contains("FormHeight=480")) << stored().join(' ').toStdString();
        // The second opening shows that what was left in the document can still be read without a
        // complaint.
        f = open();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Width(), 640);
        EXPECT_EQ(f->Height(), 480);
        EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
        closeAll();
        dm.reset();
    }
    // Without any stored size, a screen without one stores none.
    login();
    DeleteXMLLeaf(dm->xmlSettings(), "Form_Id410", QString(), true, true);
    TfSettingsProbe *f = open();
    ASSERT_NE(f, nullptr);
    f->SetWidth(0);
    f->SetHeight(0);
    close(f);
    // Lines for filter and order may be there. Those that start with Form, width and height, must
    // be missing.
    for (const QString &line : stored()) EXPECT_FALSE(line.startsWith("Form")) << line.toStdString();
}

TEST_F(BaseSettingsTest, WithTheOrderKeptAScreenWithoutAStoredOrderKeepsNoOrderOfItsOwn)
{
    IniOptions.SortOrder = true;
    login();
    DeleteXMLLeaf(dm->xmlSettings(), "Form_Id410", QString(), true, true);
    TfSettingsProbe *f = open();
    ASSERT_NE(f, nullptr);
    f->pblSortOrder = QStringLiteral("Code DESC");
    f->pblSorted = true;
    // Reads the settings again over the open screen. No order is stored, so the Code DESC set by
    // hand and its flag are cleared instead of surviving as if they had been stored.
    f->GetFormSettings();
    EXPECT_TRUE(f->pblSortOrder.isEmpty());
    EXPECT_FALSE(f->pblSorted);
    close(f);
    logoff();
}
}
