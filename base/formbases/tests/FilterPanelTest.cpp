// The filter grid with the quick-links panel and the switchable query against the real server: the panel's
// collapsed state and width are kept per user and screen; the panel follows the row; the grid switches between the
// queries of other screens with the column layout of each kept apart; a query the server cannot build leaves the
// grid empty without a message.
#include "base/formbases/BaseEditGridFilterPanel.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

namespace FilterPanelTestUnit {

namespace {

// A screen on the multi-query base that counts its panel refreshes.
class TfPanelProbe : public TfBaseEditGridFilterMultyQuery {
public:
    using TfBaseEditGridFilterMultyQuery::TfBaseEditGridFilterMultyQuery;
    // Replaces the base's work with a bare count, so the tests can tell when a refresh was asked
    // for without any quick links being built.
    void GetPanelDetails() override { ++panelRefreshes; }
    void ClearPanelItemsFormat() override { ++formatResets; }
    int panelRefreshes = 0;
    int formatResets = 0;
};

// Ties the probe's type to its screen description; only the caption and the size are set on top of
// the inherited form.
const TScreenDeclaration probeDeclaration(typeid(TfPanelProbe), R"~(
set self Caption="Бързи връзки - проба" Width=900 Height=500
)~");

// The tests share the settings document of `dm` and the global IniOptions. A typical run stores a
// value or opens the probe, changes it, closes it and then reads the settings or opens it again.
class FilterPanelTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper leaves only that helper, so SetUp checks for one after
        // each step that can fail and stops there.
        SetUpScreens(QStringLiteral("filter-panel"));
        if (HasFatalFailure()) return;
        registerProbes<TfPanelProbe>();
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        // The contragent list's entry shows the probe: its query and rights stay the list's.
        catalogueContragents(410, QStringLiteral("TfPanelProbe"));
        IniOptions.FormSize = true;
        IniOptions.GridProperties = true;
    }
    void TearDown() override
    {
        // IniOptions is global: put back to its defaults, so the two options switched on in SetUp
        // do not reach later tests.
        IniOptions = TIniOptions();
        ScreenServerTest::TearDown();
    }
    // A failed request does not stop here and the result may be null, so callers assert the
    // pointer before using it.
    TfPanelProbe *open()
    {
        EXPECT_EQ(RequestForm(410, {so_Normal}), 0);
        return FindOpenScreen<TfPanelProbe>();
    }
    void close(TfPanelProbe *p)
    {
        p->Close();
        // Lets whatever closing has queued run before the settings are read or the screen is
        // opened again. The pointer is not used afterwards; tests take a new one from open().
        Application()->ProcessMessages();
    }
    QString stored(const char *key)
    {
        TStringList list;
        GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id410"), list, false);
        return list.Values(QString::fromLatin1(key));
    }
    // Call it before open(): the screen has to find the line in the settings when it is created.
    void store(const QString &line)
    {
        TStringList list;
        list.Add(line);
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id410"), list, false);
    }
    bool hasLayout(int formId, int index) const
    {
        // Searches the whole settings text for the layout's node name: form 410 with index 0 gives
        // Form_Id410Tag_Id0.
        return dm->xmlSettings()->toString().contains(QStringLiteral("Form_Id%1Tag_Id%2").arg(formId).arg(index));
    }
    // Gives -1 when the grid has no such column, which equals none of the widths the tests set.
    static int columnWidth(TwwDBGrid *grid, const char *field)
    {
        for (const TDBGridColumn &c : grid->Columns())
            if (c.FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return c.DisplayWidth;
        return -1;
    }
};

}   // namespace

TEST_F(FilterPanelTest, ThePanelsWidthAndCollapsedStateAreKeptForTheNextOpening)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pFloat->CaptionText(), "Бързи връзки");
    p->pFloat->SetWidth(310);
    close(p);
    // The width is stored unscaled and scaled again on opening, so the reopened panel is expected
    // at 310 once more.
    EXPECT_EQ(stored("FloatPanel"), QString::number(UnscaleInt(310)));
    p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->pFloat->Collapsed());
    EXPECT_EQ(p->pFloat->Width(), 310);
    // A click on the caption collapses it; so it opens next time.
    p->pFloat->CaptionClick();
    EXPECT_TRUE(p->pFloat->Collapsed());
    close(p);
    // One key holds both facts: -1 stands for collapsed, another number is the width of an open
    // panel.
    EXPECT_EQ(stored("FloatPanel"), "-1");
    p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->pFloat->Collapsed());
    p->pFloat->CaptionClick();
    EXPECT_FALSE(p->pFloat->Collapsed());
}

TEST_F(FilterPanelTest, AScreenClosedMaximizedKeepsThePanelStoredBefore)
{
    store(QStringLiteral("FloatPanel=280"));
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pFloat->Width(), 280);
    p->pFloat->SetWidth(350);
    // Maximized after the width was changed: closing must write neither 350 nor anything else over
    // the stored 280.
    p->SetWindowState(wsMaximized);
    close(p);
    EXPECT_EQ(stored("FloatPanel"), "280");
}

TEST_F(FilterPanelTest, AStoredWidthThatIsNoNumberLeavesThePanelAsDesignedAndIsLogged)
{
    store(QStringLiteral("FloatPanel=широк"));
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pFloat->Width(), 240);
    EXPECT_FALSE(p->pFloat->Collapsed());
    EXPECT_TRUE(logged.join('\n').contains("широк")) << logged.join('\n').toStdString();
}

TEST_F(FilterPanelTest, ThePanelFollowsTheRowAndTheRefresh)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    // Opening may refresh the panel more than once, so later counts are compared with this one and
    // not with a fixed number.
    const int opened = p->panelRefreshes;
    EXPECT_GE(opened, 1);
    p->cdsMaster->Next();
    EXPECT_EQ(p->panelRefreshes, opened + 1);
    const int scrolled = p->panelRefreshes;
    p->acRefresh->Execute();
    EXPECT_GT(p->panelRefreshes, scrolled);
}

TEST_F(FilterPanelTest, TheQuickLinkCaptionsTakeMostOfTheBarsWidth)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->ibFloat, nullptr);
    p->ibFloat->AddPanel(QStringLiteral("Продажби"));
    p->ibFloat->AddPanel(QStringLiteral("Поръчки"));
    // The expected captions match the smaller of the width less 30 and 85 percent of it: 100 gives
    // 70 (not 85), 400 gives 340 (not 370), and at 200 both give 170. Going up and then down shows
    // that each resize calculates afresh.
    for (const auto &[width, caption] : QList<QPair<int, int>>{{100, 70}, {400, 340}, {200, 170}}) {
        p->ibFloat->SetWidth(width);
        p->pFloatResize(p->pFloat);
        for (int i = 0; i < p->ibFloat->PanelCount(); ++i)
            EXPECT_EQ(p->ibFloat->Panels(i)->CaptionWidth(), caption) << "bar " << width;
    }
}

TEST_F(FilterPanelTest, ReloadQueryShowsAnotherScreensQueryAndItsFilter)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    // -1 means that no query has been switched to yet, although the list's own query is already
    // showing.
    EXPECT_EQ(p->UsedFormId(), -1);
    ASSERT_NE(p->cdsMaster->FindField("Name"), nullptr);
    p->ReloadQuery(400, FilterRows().Where("N_Item.Id", "LIKE", "A-1%"), 0);
    EXPECT_EQ(p->UsedFormId(), 400);
    EXPECT_EQ(p->UsedCDSIndex(), 0);
    EXPECT_TRUE(p->cdsMaster->Active());
    // Name belongs to the contragent query and Description to the item query, so the two checks
    // prove that the fields were rebuilt and not just the rows.
    EXPECT_EQ(p->cdsMaster->FindField("Name"), nullptr);
    ASSERT_NE(p->cdsMaster->FindField("Description"), nullptr);
    QStringList ids;
    for (p->cdsMaster->First(); !p->cdsMaster->Eof(); p->cdsMaster->Next())
        ids << p->cdsMaster->FieldByName("Id")->AsString();
    ids.sort();   // the reloaded query keeps no order of its own
    EXPECT_EQ(ids, (QStringList{"A-1001", "A-1002", "A-1003"}));
    // Opening resets no format; the one switch does so exactly once.
    EXPECT_EQ(p->formatResets, 1);
    // The filter actions stay off whatever query is shown.
    p->UpdateActionState();
    EXPECT_FALSE(p->acTableFilter->Enabled());
    EXPECT_FALSE(p->acFieldFilter->Enabled());
    EXPECT_FALSE(p->acRemoveFilter->Enabled());
}

TEST_F(FilterPanelTest, EachQueryKeepsItsOwnColumnLayoutAndTheInitialQueryStoresNone)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    // The query shown on opening is not tracked, so 410 is switched to explicitly first. Leaving
    // it for 400 then stores the width 33, and coming back restores it; 27 makes the same trip for
    // 400.
    p->ReloadQuery(410, Variant::Null(), 0);
    p->dbgMaster->SetColumnWidth(QStringLiteral("Name"), 33);
    p->ReloadQuery(400, Variant::Null(), 0);
    EXPECT_TRUE(hasLayout(410, 0));
    // Makes sure 27 is not the width already, or the last check would pass without anything being
    // restored.
    EXPECT_NE(columnWidth(p->dbgMaster, "Description"), 27);
    p->dbgMaster->SetColumnWidth(QStringLiteral("Description"), 27);
    p->ReloadQuery(410, Variant::Null(), 0);
    EXPECT_EQ(columnWidth(p->dbgMaster, "Name"), 33);
    p->ReloadQuery(400, Variant::Null(), 0);
    EXPECT_EQ(columnWidth(p->dbgMaster, "Description"), 27);
    close(p);

    // A screen closed before its first switch stores no layout under its initial query.
    FreeScreens();
    // The first half has stored a layout for 410, which would spoil the final check. A new data
    // module and login start over, after the screens are freed, and the catalogue entry has to be
    // made again.
    dm.reset();
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    catalogueContragents(410, QStringLiteral("TfPanelProbe"));
    p = open();
    ASSERT_NE(p, nullptr);
    close(p);
    EXPECT_FALSE(hasLayout(410, 0));
}

TEST_F(FilterPanelTest, AQueryTheServerCannotBuildLeavesTheGridClosedWithoutAMessage)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    // No query can be built for form 9999: the dataset ends up closed and the failure is found in
    // the log.
    p->ReloadQuery(9999, Variant::Null(), 0);
    EXPECT_FALSE(p->cdsMaster->Active());
    EXPECT_TRUE(logged.join(QLatin1Char(10)).contains("заявка")) << logged.join(QLatin1Char(10)).toStdString();
    // The next switch works again.
    p->ReloadQuery(400, Variant::Null(), 0);
    EXPECT_TRUE(p->cdsMaster->Active());
    EXPECT_GT(p->cdsMaster->RecordCount(), 0);
}

TEST_F(FilterPanelTest, AnEmptyResultStillRefreshesThePanelOnce)
{
    TfPanelProbe *p = open();
    ASSERT_NE(p, nullptr);
    const int before = p->panelRefreshes;
    // No item has this Id. Unlike a query that fails, an empty result leaves the dataset open, and
    // with no row to move to the panel must still be refreshed, or it would keep showing details
    // of the earlier row.
    p->ReloadQuery(400, FilterRows().Where("N_Item.Id", "=", "НЯМА-ТАКЪВ"), 0);
    EXPECT_TRUE(p->cdsMaster->Active());
    EXPECT_TRUE(p->cdsMaster->IsEmpty());
    EXPECT_GT(p->panelRefreshes, before);
}

}   // namespace FilterPanelTestUnit
