// Filter, sort order and find on the demo contragent list against the real application server: the field filter
// dialog narrows the rows and a second field is added to the filter, removing the filter brings every row back,
// the sort dialog orders the rows on the server, the search dialog finds a record; a filter row the server
// cannot read leaves the screen on its rows with a message.
#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/uFieldFilter.h"
#include "base/forms/uSearch.h"
#include "base/forms/uSort.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/StringList.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentFiltersTestUnit {

namespace {
class ContragentFiltersTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(
            savedDirs + QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/firstdemo")});
        SetUpScreens(QStringLiteral("contragent-filters"));
        login();
        if (HasFatalFailure()) return;
        ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
        list = FindScreen<TfBrContragentList>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->cdsMaster->RecordCount(), 6);
    }
    QStringList names() const
    {
        QStringList out;
        TClientDataSet *m = list->cdsMaster;
        m->First();
        while (!m->Eof()) {
            out << m->FieldByName("Name")->AsString();
            m->Next();
        }
        m->First();
        return out;
    }
    // Focuses the list's grid on a column and runs the field filter with the text typed.
    TfFilterFields *fieldFilter(const char *fieldName)
    {
        TwwDBGrid *grid = list->dbgMaster;
        list->SetActiveControl(grid);
        grid->SetSelectedIndex(grid->ColumnIndex(QString::fromLatin1(fieldName)));
        list->acFieldFilter->Execute();
        for (int i = 0; i < list->ComponentCount(); ++i)
            if (auto *d = dynamic_cast<TfFilterFields *>(list->Components(i)); d && !d->Destroying()) return d;
        return nullptr;
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    TfBrContragentList *list = nullptr;
    QStringList savedDirs;
};
}

TEST_F(ContragentFiltersTest, TheFieldFilterNarrowsTheRowsAddsFieldsAndIsRemoved)
{
    TfFilterFields *dlg = fieldFilter("Name");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Caption(), "Име");
    // Only filterable captioned fields, sorted, after an empty entry.
    ASSERT_GE(dlg->cbxFilterFields->Items()->Count(), 3);
    EXPECT_EQ(dlg->cbxFilterFields->Items()->Strings(0), QString());
    QStringList offered = dlg->cbxFilterFields->Items()->ToStringList();
    QStringList sorted = offered;
    sorted.sort();
    EXPECT_EQ(offered, sorted);
    EXPECT_TRUE(offered.contains("Град"));
    dlg->chbFullMatch->SetChecked(false);
    dlg->cbxFilter->SetText("логистик");
    EXPECT_EQ(dlg->FilterValue(), "*логистик*");
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(names(), QStringList{"Балкан Логистик ООД"});
    EXPECT_TRUE(list->pblFiltered);
    ASSERT_TRUE(VarIsArray(list->pblFilter));
    EXPECT_EQ(VarToStr(list->pblFilter[0][0]), "Name");
    EXPECT_EQ(VarToStr(list->pblFilter[0][1]), "LIKE");
    EXPECT_TRUE(list->acRemoveFilter->Enabled());

    // Filtering the name again replaces the name row; a city row is added beside it.
    dlg = fieldFilter("Name");
    ASSERT_NE(dlg, nullptr);
    dlg->cbxFilter->SetText("ООД");
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    const int withOod = list->cdsMaster->RecordCount();
    EXPECT_GT(withOod, 1);
    dlg = fieldFilter("City_Name");
    ASSERT_NE(dlg, nullptr);
    list->cdsMaster->First();
    const QString city = list->cdsMaster->FieldByName("City_Name")->AsString();
    dlg->chbFullMatch->SetChecked(true);
    dlg->cbxFilter->SetText(city);
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    ASSERT_EQ(VarArrayHighBound(list->pblFilter) + 1, 2);
    EXPECT_EQ(VarToStr(list->pblFilter[0][3]), "AND");
    EXPECT_LE(list->cdsMaster->RecordCount(), withOod);
    for (const QString &n : names()) EXPECT_TRUE(n.contains("ООД")) << n.toStdString();

    // Removing the filter brings every row back.
    list->acRemoveFilter->Execute();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);
    EXPECT_FALSE(list->pblFiltered);
    EXPECT_TRUE(VarIsNull(list->pblFilter));
}

TEST_F(ContragentFiltersTest, TheSortDialogOrdersTheRowsOnTheServer)
{
    const QStringList before = names();
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfSort *>(f);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->Caption(), "Сортиране");
            // The screen's order from the catalogue is in the grid.
            ASSERT_EQ(dlg->SortedCount(), 1);
            EXPECT_EQ(dlg->sgSorted->Cells(0, 1), "Име");
            EXPECT_EQ(dlg->sgSorted->Cells(1, 1), "Възходящ");
            EXPECT_LT(dlg->lbUnsorted->Items()->IndexOf("Име"), 0);
            EXPECT_LT(dlg->lbUnsorted->Items()->IndexOf("Номер"), 0);   // hidden fields are not offered
            dlg->sgSorted->SetRow(1);
            dlg->acRemoveFromSort->Execute();
            EXPECT_EQ(dlg->SortedCount(), 0);
            // Move "Град" and then "Име" to the sorted grid; the name descending.
            for (const char *caption : {"Град", "Име"}) {
                const int at = dlg->lbUnsorted->Items()->IndexOf(QString::fromUtf8(caption));
                ASSERT_GE(at, 0) << caption;
                dlg->lbUnsorted->SetItemIndex(at);
                dlg->acTransfToSort->Execute();
            }
            EXPECT_EQ(dlg->SortedCount(), 2);
            dlg->sgSorted->SetRow(2);
            dlg->cbxOrder->SelectItem(1);
            dlg->SetModalResult(mrOk);
        },
        "TfSort");
    list->acSort->Execute();
    EXPECT_TRUE(list->pblSorted);
    EXPECT_EQ(list->pblSortOrder, "City_Name ASC, Name DESC");
    const QStringList after = names();
    EXPECT_EQ(after.size(), before.size());
    // Within one city the names come in descending order.
    list->cdsMaster->First();
    QString prevCity, prevName;
    while (!list->cdsMaster->Eof()) {
        const QString c = list->cdsMaster->FieldByName("City_Name")->AsString(),
                      n = list->cdsMaster->FieldByName("Name")->AsString();
        if (!prevCity.isNull()) {
            EXPECT_LE(prevCity.compare(c, Qt::CaseInsensitive), 0) << c.toStdString();
        }
        if (c == prevCity) {
            EXPECT_GE(prevName.compare(n, Qt::CaseInsensitive), 0) << n.toStdString();
        }
        prevCity = c;
        prevName = n;
        list->cdsMaster->Next();
    }

    // The dialog opens on the current order; an empty grid confirmed clears it without a reload.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfSort *>(f);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->SortedCount(), 2);
            EXPECT_EQ(dlg->sgSorted->Cells(1, 2), "Низходящ");
            dlg->sgSorted->SetRow(1);
            dlg->acRemoveFromSort->Execute();
            dlg->sgSorted->SetRow(1);
            dlg->acRemoveFromSort->Execute();
            EXPECT_EQ(dlg->SortedCount(), 0);
            dlg->SetModalResult(mrOk);
        },
        "TfSort");
    list->acSort->Execute();
    EXPECT_TRUE(list->pblSortOrder.isEmpty());
    EXPECT_EQ(names(), after);
}

TEST_F(ContragentFiltersTest, TheSearchDialogFindsARecordAndSaysWhenThereIsNone)
{
    TwwDBGrid *grid = list->dbgMaster;
    list->SetActiveControl(grid);
    grid->SetSelectedIndex(grid->ColumnIndex("Name"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfSearch *>(f);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->Caption(), "Tърсене в [Име]");
            dlg->eSearchValue->SetText("логистик");
            dlg->acSearch->Execute();
            EXPECT_TRUE(dlg->LastSearchFound());
            dlg->SetModalResult(mrCancel);
        },
        "TfSearch");
    list->acFind->Execute();
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->AsString(), "Балкан Логистик ООД");

    // No match: the dataset returns to the record it started from and the user is told.
    list->cdsMaster->First();
    const QString first = list->cdsMaster->FieldByName("Name")->AsString();
    ui.ExpectModal(
        [this](TCustomForm *f) {
            auto *dlg = dynamic_cast<TfSearch *>(f);
            ASSERT_NE(dlg, nullptr);
            dlg->eSearchValue->SetText("няма такъв");
            ui.ExpectMessage(mrOk, "[няма такъв] не е намерена");
            dlg->acSearch->Execute();
            EXPECT_FALSE(dlg->LastSearchFound());
            dlg->SetModalResult(mrCancel);
        },
        "TfSearch");
    list->acFind->Execute();
    EXPECT_EQ(list->cdsMaster->FieldByName("Name")->AsString(), first);
}

TEST_F(ContragentFiltersTest, AFilterTheServerCannotReadLeavesTheScreenAsItWas)
{
    const Variant good = VarArrayOf({VarArrayOf({Variant("c.Name"), Variant("LIKE"), Variant("%ООД%"), Variant("")})});
    list->SetPblFilter(good, Variant::Null(), false);
    const int rows = list->cdsMaster->RecordCount();
    ASSERT_GT(rows, 0);
    struct Bad {
        const char *field, *op;
    };
    for (const Bad &b :
         {Bad{"c.NoSuchColumn", "="}, Bad{"c.Name", "!="}, Bad{"c.Name; DROP TABLE N_Contragent", "="}}) {
        SCOPED_TRACE(b.field);
        ui.ExpectMessage(mrOk, "Филтърът не може да бъде приложен");
        list->SetPblFilter(VarArrayOf({VarArrayOf({Variant(QString::fromUtf8(b.field)),
                                                   Variant(QString::fromUtf8(b.op)), Variant("x"), Variant("")})}),
                           Variant::Null(), false);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        ASSERT_TRUE(list->cdsMaster->Active());
        EXPECT_EQ(list->cdsMaster->RecordCount(), rows);
        EXPECT_EQ(VarToStr(list->pblFilter[0][2]), "%ООД%");
    }
    // The screen goes on working.
    list->acRemoveFilter->Execute();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);
}

TEST_F(ContragentFiltersTest, ATitleClickSortsTheFetchedRowsAndKeepsTheFooterTotals)
{
    TClientDataSet *m = list->cdsMaster;
    TAggregate *agg = m->Aggregates().Add();
    agg->SetAggregateName("aggCreditLimit_LCY");
    agg->SetExpression("SUM(CreditLimit_LCY)");
    agg->SetActive(true);
    m->SetAggregatesActive(true);
    const Variant total = agg->Value();
    ASSERT_FALSE(VarIsNull(total));
    list->GridTitleButtonClick(list->dbgMaster, "City_Name");
    EXPECT_EQ(m->RecordCount(), 6);
    EXPECT_EQ(m->IndexFieldNames(), "City_Name");
    EXPECT_EQ(m->RecNo(), 1);
    QStringList cities;
    for (m->First(); !m->Eof(); m->Next()) cities << m->FieldByName("City_Name")->AsString();
    QStringList sorted = cities;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(cities, sorted);
    ASSERT_NE(m->Aggregates().Find("aggCreditLimit_LCY"), nullptr);
    EXPECT_EQ(list->dbgMaster->FooterValue("CreditLimit_LCY"), VarToStr(total));
    EXPECT_EQ(list->dbgMaster->SelectedField(), m->FieldByName("City_Name"));
}

TEST_F(ContragentFiltersTest, TheFieldFilterNeedsAFilterableFieldAndOpensOnTheFilteredValue)
{
    // No control with a field: the user is asked to choose one.
    list->SetActiveControl(nullptr);
    list->dbgMaster->SetDataSource(nullptr);
    ui.ExpectMessage(mrOk, "изберете поле");
    list->acFieldFilter->Execute();
    list->dbgMaster->SetDataSource(list->dsMaster);
    // A field the descriptions do not let filter.
    TField *name = list->cdsMaster->FieldByName("Name");
    const intptr_t tag = name->Tag();
    name->SetTag(tag & ~intptr_t(ftbFilterable));
    ui.ExpectMessage(mrOk, "не може да се филтрира");
    EXPECT_EQ(fieldFilter("Name"), nullptr);
    name->SetTag(tag);

    // A filter that leaves the master empty: the dialog opens on the value filtered for the field.
    list->SetPblFilter(VarArrayOf({VarArrayOf({Variant("Name"), Variant("="), Variant("Никой"), Variant("")})}),
                       Variant::Null(), false);
    ASSERT_EQ(list->cdsMaster->RecordCount(), 0);
    TfFilterFields *dlg = fieldFilter("Name");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->FldValue, "Никой");
    EXPECT_EQ(dlg->cbxFilter->Text(), "Никой");
    // Without adding to the filter, the new criterion takes the old one's place.
    dlg->chbAddToFilter->SetChecked(false);
    dlg->chbFullMatch->SetChecked(true);
    dlg->cbxFilter->SetText("Тракия Трейд ООД");
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(names(), QStringList{"Тракия Трейд ООД"});
    ASSERT_EQ(VarArrayHighBound(list->pblFilter), 0);
    // The two options are kept in the user's settings for the next time.
    dlg = fieldFilter("Name");
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->chbAddToFilter->Checked());
    EXPECT_TRUE(dlg->chbFullMatch->Checked());
    dlg->btnCancel->Click();
}

TEST_F(ContragentFiltersTest, TypedTextThatLooksLikeSqlIsOnlyAValue)
{
    for (const char *typed :
         {"' OR '1'='1", "x'; DELETE FROM N_Contragent; --", "(SELECT Name FROM N_Users)", ":flt1"}) {
        SCOPED_TRACE(typed);
        TfFilterFields *dlg = fieldFilter("Name");
        ASSERT_NE(dlg, nullptr);
        dlg->chbAddToFilter->SetChecked(false);
        dlg->chbFullMatch->SetChecked(false);
        dlg->cbxFilter->SetText(QString::fromUtf8(typed));
        dlg->btnOk->Click();
        Application()->ProcessMessages();
        ASSERT_TRUE(list->cdsMaster->Active());
        EXPECT_EQ(list->cdsMaster->RecordCount(), 0);
        EXPECT_TRUE(list->pblFiltered);
    }
    list->acRemoveFilter->Execute();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);
}

// The user's filter and order, both set through the screen's own dialogs, are kept in the user's settings when
// the list closes and come back with the same rows in the same order when it is opened again.
TEST_F(ContragentFiltersTest, TheListReopensWithTheFilterAndOrderTheUserLeftIt)
{
    const TIniOptions keptOptions = IniOptions;
    struct TRestoreOptions {
        TIniOptions Kept;
        ~TRestoreOptions() { IniOptions = Kept; }
    } restoreOptions{keptOptions};
    IniOptions.Filter = IniOptions.SortOrder = true;

    TfFilterFields *dlg = fieldFilter("Name");
    ASSERT_NE(dlg, nullptr);
    dlg->chbAddToFilter->SetChecked(false);
    dlg->chbFullMatch->SetChecked(false);
    dlg->cbxFilter->SetText("ООД");
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    ASSERT_TRUE(list->pblFiltered);
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *sort = dynamic_cast<TfSort *>(f);
            ASSERT_NE(sort, nullptr);
            sort->sgSorted->SetRow(1);
            sort->acRemoveFromSort->Execute();
            for (const char *caption : {"Град", "Име"}) {
                const int at = sort->lbUnsorted->Items()->IndexOf(QString::fromUtf8(caption));
                ASSERT_GE(at, 0) << caption;
                sort->lbUnsorted->SetItemIndex(at);
                sort->acTransfToSort->Execute();
            }
            sort->sgSorted->SetRow(2);
            sort->cbxOrder->SelectItem(1);
            sort->SetModalResult(mrOk);
        },
        "TfSort");
    list->acSort->Execute();
    ASSERT_EQ(list->pblSortOrder, "City_Name ASC, Name DESC");
    const QStringList shown = names();
    ASSERT_GT(shown.size(), 1);
    ASSERT_LT(shown.size(), 6);
    const QString filter = BuildStrFilter(list->pblFilter);

    list->Close();
    Application()->ProcessMessages();
    TStringList stored;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id410"), stored);
    EXPECT_EQ(stored.Values("Filter"), filter);
    EXPECT_EQ(stored.Values("SortOrder"), "City_Name ASC, Name DESC");

    list = nullptr;
    ASSERT_EQ(RequestForm(410, {so_Normal}), 0);
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfBrContragentList *>(Screen()->Forms(i)); f && !f->Closed()) list = f;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->pblFiltered);
    EXPECT_TRUE(list->pblSorted);
    EXPECT_EQ(BuildStrFilter(list->pblFilter), filter);
    EXPECT_EQ(list->pblSortOrder, "City_Name ASC, Name DESC");
    EXPECT_EQ(names(), shown);
    EXPECT_TRUE(list->acRemoveFilter->Enabled());
}
}
