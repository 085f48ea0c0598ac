// The grid edit bases at work on the units' screens against the real application server: the item discount groups
// (540, the small grid) edited in place and saved, marked lines deleted at once or with the next save, a missing
// delete right refused, check boxes toggled by a click, footer totals defined through their dialog and kept in the
// user's settings, marked rows handed to the opener in mark order; the stock-keeping units (2080) re-queried by
// their filter controls (lookup choices), filters from outside shown in the controls, the filter removed.
#include "GridScreensFixture.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/GridRoutines.h"
#include "base/print/uPrintSetup.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "nomenclatures/items/uBrArticle.h"

#include <QtXml/QDomDocument>

namespace GridScreensTestUnit {

namespace {
// An opener of the discount groups for a multiple selection: it keeps what it is handed.
class TfSelectionOpener : public TfBase {
public:
    using TfBase::TfBase;
    TSelectionList Received;
    int Calls = 0;
    bool ProcessSelectedRecords(const TSelectionList &List, const TShowOption &, bool) override
    {
        Received = List;
        ++Calls;
        return true;
    }
};
const TScreenDeclaration OpenerDeclaration(typeid(TfSelectionOpener), "");

class GridScreensTest : public GridScreensServerTest {
protected:
    QString groups()
    {
        return stored(QStringLiteral("SELECT group_concat(Id || ':' || Description, '|') FROM "
                                     "(SELECT Id, Description FROM N_ItemDiscGroup WHERE Comp_Id = '1' "
                                     "ORDER BY Id)"));
    }
};
}   // namespace

TEST_F(GridScreensTest, LinesAreEditedAndAddedInTheGridAndSavedThroughTheProvider)
{
    login();
    TfItemDiscountGr *screen = discountGroups();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    EXPECT_EQ(column(m, "Id"), "ДРЕБНО|ЕДРО|ЛИКВ|ПРОМО");   // company 1's groups, by code
    EXPECT_EQ(screen->ActiveControl(), static_cast<TWinControl *>(screen->dbgMaster.get()));
    EXPECT_FALSE(screen->dbgMaster->ReadOnly());

    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПРОМО")), {}));
    m->Edit();
    m->FieldByName("Description")->SetAsString(QStringLiteral("Промоции на сезона"));
    m->Post();
    m->Append();
    m->FieldByName("Id")->SetAsString(QStringLiteral("ИЗНОС"));
    m->FieldByName("Description")->SetAsString(QStringLiteral("Износ за ЕС"));
    m->FieldByName("MaxDiscount")->SetAsFloat(7.5);
    m->Post();
    EXPECT_EQ(text(m, "Comp_Id"), "1");   // the company's default
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(groups(),
              "ДРЕБНО:Търговия на дребно|ЕДРО:Търговия на едро|ИЗНОС:Износ за ЕС|ЛИКВ:Ликвидация на "
              "наличности|ПРОМО:Промоции на сезона");
    EXPECT_EQ(stored(QStringLiteral("SELECT MaxDiscount FROM N_ItemDiscGroup WHERE Id = 'ИЗНОС'")), "7.5");
}

TEST_F(GridScreensTest, DeletingInACleanGridGoesToTheServerAtOnceAndWithPendingEditsWithTheNextSave)
{
    login();
    TfItemDiscountGr *screen = discountGroups();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    TwwDBGrid *grid = screen->dbgMaster;
    // Two marked rows of a clean grid: one change packet, the grid read again with no row marked.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЛИКВ")), {}));
    grid->SelectRecord();
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ДРЕБНО")), {}));
    grid->SelectRecord();
    const int mark = markRequests();
    screen->acDeleteRecord->Execute();
    const QStringList calls = requestLines().mid(mark);
    EXPECT_EQ(calls.filter(QStringLiteral("UpdateClientData")).size(), 1) << calls.join('\n').toStdString();
    EXPECT_EQ(grid->SelectedCount(), 0);
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(column(m, "Id"), "ЕДРО|ПРОМО");
    EXPECT_EQ(groups(), "ЕДРО:Търговия на едро|ПРОМО:Промоционални артикули");

    // With an edit pending the delete waits for the save, which sends both.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЕДРО")), {}));
    m->Edit();
    m->FieldByName("MaxDiscount")->SetAsFloat(15);
    m->Post();
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ПРОМО")), {}));
    screen->acDeleteRecord->Execute();
    EXPECT_EQ(column(m, "Id"), "ЕДРО");
    EXPECT_EQ(groups(), "ЕДРО:Търговия на едро|ПРОМО:Промоционални артикули");
    screen->acSave->Execute();
    ASSERT_TRUE(screen->pblSuccessSave);
    EXPECT_EQ(groups(), "ЕДРО:Търговия на едро");
    EXPECT_EQ(stored(QStringLiteral("SELECT MaxDiscount FROM N_ItemDiscGroup WHERE Id = 'ЕДРО'")), "15");
}

TEST_F(GridScreensTest, AUserWithoutTheDeleteRightIsRefusedWithTheMessageAndNothingGoes)
{
    login("MARIA", "maria2024", "2");
    TfItemDiscountGr *screen = discountGroups();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->pblFormRights.DeleteRight);
    try {
        screen->acDeleteRecordExecute(screen);
        ADD_FAILURE() << "the delete was not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("540"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("администратор"))) << e.Message().toStdString();
    }
    EXPECT_EQ(screen->cdsMaster->RecordCount(), 4);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_ItemDiscGroup WHERE Comp_Id = '1'")), "4");
}

TEST_F(GridScreensTest, TheGridIsPrintedThroughThePrintSetupWithEveryRowAndWithoutTheRightIsRefused)
{
    login();
    TfEdStockKeepingUnit *screen = stockUnits();
    ASSERT_NE(screen, nullptr);
    screen->pblFilter = FilterRows().Where(QStringLiteral("R_StockKeepingUnits.Shelf"), QStringLiteral("<>"),
                                           Variant(QStringLiteral("Z")));
    screen->pblRestrictFilter =
        FilterRows().Where(QStringLiteral("R_StockKeepingUnits.Blocked"), QStringLiteral("="), Variant(0));
    ui.ExpectModal(
        [screen](TCustomForm *f) {
            auto *d = static_cast<TfPrintSetup *>(f);
            EXPECT_EQ(d->pblGridPrint, static_cast<TwwDBGrid *>(screen->dbgMaster));
            EXPECT_EQ(d->pblcdsPrint, static_cast<TIncClientDataSet *>(screen->cdsMaster));
            EXPECT_EQ(d->pblCallerForm_id, 2080);
            EXPECT_EQ(d->pblFormCallerName, screen->lbTopInfo->Caption());
            EXPECT_EQ(d->pblDisplayFilters.Count(), 2);   // the user's and the restricting rows
            EXPECT_TRUE(d->pblvFieldsDescr.IsArray());
            EXPECT_TRUE(screen->cdsMaster->AllFetched());
            f->SetModalResult(mrCancel);
        },
        QStringLiteral("TfPrintSetup"));
    screen->acPrintGridExecute(screen);
    screen->pblFormRights.PrintRight = false;
    try {
        screen->acPrintGridExecute(screen);
        ADD_FAILURE() << "the print was not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("2080"))) << e.Message().toStdString();
    }
}

TEST_F(GridScreensTest, AClickOnACheckBoxCellTogglesItAndPostsAtOnce)
{
    login();
    TfItemDiscountGr *screen = discountGroups();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    TwwDBGrid *grid = screen->dbgMaster;
    ASSERT_TRUE(m->FieldByName("Blocked")->Tag() & ftbCheckBox);
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЛИКВ")), {}));
    grid->SetSelectedIndex(viewColumn(grid, "Blocked"));
    screen->dbgMasterMouseDown(grid, mbLeft, {}, 10, 40);
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_EQ(text(m, "Blocked"), "0");
    screen->dbgMasterMouseDown(grid, mbLeft, {}, 10, 40);
    EXPECT_EQ(text(m, "Blocked"), "1");
    // A press on the titles, the right button or another column changes nothing.
    screen->dbgMasterMouseDown(grid, mbLeft, {}, 10, 5);
    screen->dbgMasterMouseDown(grid, mbRight, {}, 10, 40);
    grid->SetSelectedIndex(viewColumn(grid, "Description"));
    screen->dbgMasterMouseDown(grid, mbLeft, {}, 10, 40);
    EXPECT_EQ(text(m, "Blocked"), "1");
    EXPECT_EQ(text(m, "Description"), "Ликвидация на наличности");
    // A read-only check-box column is never toggled.
    TField *blocked = m->FieldByName("Blocked");
    blocked->SetTag(blocked->Tag() | ftbReadOnly);
    grid->SetSelectedIndex(viewColumn(grid, "Blocked"));
    screen->dbgMasterMouseDown(grid, mbLeft, {}, 10, 40);
    EXPECT_EQ(text(m, "Blocked"), "1");
    // Entering a read-only column locks it; leaving it turns the grid's switch off.
    grid->SetSelectedIndex(viewColumn(grid, "Blocked"));
    screen->dbgMasterColEnter(grid);
    EXPECT_TRUE(grid->ColumnReadOnly(QStringLiteral("Blocked")));
    grid->SetReadOnly(true);
    screen->dbgMasterColExit(grid);
    EXPECT_FALSE(grid->ReadOnly());
}

TEST_F(GridScreensTest, FootersAreDefinedThroughTheDialogFollowTheRowsAndAreKeptInTheSettings)
{
    login();
    TfEdStockKeepingUnit *screen = stockUnits();
    ASSERT_NE(screen, nullptr);
    TwwDBGrid *grid = screen->dbgMaster;
    TClientDataSet *m = screen->cdsMaster;
    ASSERT_TRUE(screen->slAggregates->IsEmpty());
    // The formula names its field: chosen with the minimum's column selected, it goes to the quantity's footer.
    grid->SetSelectedIndex(viewColumn(grid, "MinQuantity"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            static_cast<TfAggregateFormula *>(f)->edFormula->SetText(QStringLiteral("SUM(Quantity)"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    screen->acAggFunction->Execute();
    EXPECT_EQ(screen->slAggregates->Values(QStringLiteral("Quantity")), "SUM(Quantity)");
    const QString total = stored(QStringLiteral("SELECT SUM(Quantity) FROM R_StockKeepingUnits WHERE Comp_Id = '1'"));
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), total);
    EXPECT_EQ(grid->FooterValue(QStringLiteral("MinQuantity")), "");
    // A posted change and a deleted line bring it up to date.
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SKU-0005")), {}));
    m->Edit();
    m->FieldByName("Quantity")->SetAsFloat(112);
    m->Post();
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), QString::number(total.toDouble() + 100));
    // A formula over no field of the rows is refused with its message and stores nothing.
    ui.ExpectModal(
        [](TCustomForm *f) {
            static_cast<TfAggregateFormula *>(f)->edFormula->SetText(QStringLiteral("SUM( Nope )"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    ui.ExpectMessage(mrOk, "Няма такова поле: 'Nope'");
    screen->acAggFunction->Execute();
    EXPECT_EQ(screen->slAggregates->Count(), 1);
    screen->acCancel->Execute();

    // Kept in the user's settings when the screen closes, created again when it opens.
    screen->Close();
    FreeScreens();
    TStringList settings;
    GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id2080"), settings, false);
    EXPECT_EQ(settings.Values(QStringLiteral("AggregateExprs")), "Quantity=SUM(Quantity) ");
    screen = stockUnits();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->dbgMaster->FooterValue(QStringLiteral("Quantity")), total);
    // Removing all leaves an empty list, written as a single blank.
    screen->acRemoveAllFunc->Execute();
    EXPECT_TRUE(screen->slAggregates->IsEmpty());
    EXPECT_EQ(screen->dbgMaster->FooterValue(QStringLiteral("Quantity")), "");
    EXPECT_EQ(screen->cdsMaster->Aggregates().Find(QStringLiteral("aggQuantity")), nullptr);
    screen->Close();
    FreeScreens();
    EXPECT_EQ(dm->xmlSettings()
                  ->documentElement()
                  .firstChildElement(QStringLiteral("Form_Id2080"))
                  .firstChildElement(QStringLiteral("AggregateExprs"))
                  .text(),
              " ");
}

TEST_F(GridScreensTest, MarkedRowsAreHandedToTheOpenerInMarkOrderAndTheScreenCloses)
{
    login();
    auto *opener = new TfSelectionOpener(nullptr);
    opener->Construct();
    TSelectionList request;
    TRecordLine templ;
    TFieldSet id;
    id.FieldName = QStringLiteral("Id ");
    templ << id;
    TFieldSet table;
    table.FieldName = QStringLiteral("#TABLENAME#");
    templ << table;
    TFieldSet description;
    description.FieldName = QStringLiteral("Description");
    templ << description;
    request << templ;
    RequestForm(540, {so_SelectMulty}, Variant::Null(), Variant::Null(), Variant::Null(), &request, {}, opener, opener);
    TfItemDiscountGr *screen = FindOpenScreen<TfItemDiscountGr>();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    for (const char *code : {"ПРОМО", "ДРЕБНО", "ЛИКВ"}) {
        ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QString::fromUtf8(code)), {}));
        screen->dbgMaster->SelectRecord();
    }
    const QString provider = screen->pblUsedCDS[0].ProviderName;
    ASSERT_FALSE(provider.isEmpty());
    screen->acSelect->Execute();
    Application()->ProcessMessages();
    ASSERT_EQ(opener->Calls, 1);
    ASSERT_EQ(opener->Received.size(), 3);
    const char *expected[] = {"ПРОМО", "ДРЕБНО", "ЛИКВ"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(opener->Received[i].size(), 3);
        EXPECT_EQ(VarToStr(opener->Received[i][0].FieldValue), QString::fromUtf8(expected[i]));
        EXPECT_EQ(VarToStr(opener->Received[i][1].FieldValue), provider);
        EXPECT_EQ(opener->Received[i][2].FieldName, "Description");
    }
    EXPECT_EQ(CountScreens<TfItemDiscountGr>(), 0);

    // Nothing marked: exactly the current row; kept open when asked to.
    RequestForm(540, {so_SelectMulty}, Variant::Null(), Variant::Null(), Variant::Null(), &request, {}, opener, opener);
    screen = FindOpenScreen<TfItemDiscountGr>();
    ASSERT_NE(screen, nullptr);
    screen->pblSelectWithoutClose = true;
    ASSERT_TRUE(screen->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ЕДРО")), {}));
    screen->acSelect->Execute();
    ASSERT_EQ(opener->Received.size(), 1);
    EXPECT_EQ(VarToStr(opener->Received[0][0].FieldValue), "ЕДРО");
    EXPECT_EQ(FindOpenScreen<TfItemDiscountGr>(), screen);
    FreeComponentNow(opener);
}

TEST_F(GridScreensTest, FilterControlsRequeryTheServerAndNarrowTheRows)
{
    login();
    TfEdStockKeepingUnit *screen = stockUnits();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    EXPECT_EQ(m->RecordCount(), 7);
    EXPECT_EQ(screen->TabSheet1->Caption(), "Общи данни");
    // A business group chosen in its lookup (the record handed back for the control): the server is asked again,
    // with that group.
    TSelectionList chosen;
    TFieldSet group;
    group.FieldName = QStringLiteral("Id");
    group.FieldValue = Variant(QStringLiteral("3"));
    group.cdsControl = screen->cbBGroup;
    chosen << TRecordLine{group};
    const int mark = markRequests();
    screen->ProcessSelectedRecords(chosen, {so_Normal, so_SelectMulty}, false);
    EXPECT_EQ(requestLines().mid(mark).filter(QStringLiteral("RequestData")).size(), 1);
    EXPECT_EQ(screen->cbBGroup->Text(), "3");
    EXPECT_EQ(column(m, "Id"), "SKU-0004|SKU-0005|SKU-0006");
    EXPECT_TRUE(screen->pblFiltered);

    // An item chosen in its lookup narrows further; the control shows the chosen code.
    screen->cbArticleDropDown(screen->cbArticle);
    auto *items = FindOpenScreen<TfBrArticle>();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-2001")), {}));
    items->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(screen->cbArticle->Text(), "A-2001");
    EXPECT_EQ(column(m, "Id"), "SKU-0005");
    // Another item replaces the first: the group's units of that item.
    screen->cbArticleDropDown(screen->cbArticle);
    items = FindOpenScreen<TfBrArticle>();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("A-1001")), {}));
    items->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(screen->cbArticle->Text(), "A-1001");
    EXPECT_EQ(column(m, "Id"), "SKU-0004");

    // Removing the filter empties both controls and shows every row again.
    screen->acRemoveFilter->Execute();
    EXPECT_EQ(screen->cbBGroup->Text(), "");
    EXPECT_EQ(screen->cbArticle->Text(), "");
    EXPECT_EQ(m->RecordCount(), 7);
}

TEST_F(GridScreensTest, AFilterFromOutsideIsShownInTheControlsByTheFieldsOrigins)
{
    login();
    TfEdStockKeepingUnit *screen = stockUnits();
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char *field, *op, *value;
        const char *article, *group;
        int rows;
    };
    const Case cases[] = {
        {"r_stockkeepingunits.item_id", "LIKE", "%A-100%", "A-100", "", 3},
        {"R_StockKeepingUnits.Item_Id", "LIKE", "'%A-1001%'", "%A-1001%", "", 2},
        {"R_StockKeepingUnits.Item_Id", "LIKE", "%", "", "", 7},
        {"R_StockKeepingUnits.BusinessGroup_Id", "=", "'2'", "", "2", 3},
        {"N_Item.Description", "=", "Боя", "", "", 0},
    };
    for (const Case &c : cases) {
        screen->SetPblFilter(FilterRows().Where(QString::fromLatin1(c.field), QString::fromLatin1(c.op),
                                                Variant(QString::fromUtf8(c.value))),
                             Variant::Null(), false);
        EXPECT_EQ(screen->cbArticle->Text(), QString::fromUtf8(c.article)) << c.field << " " << c.value;
        EXPECT_EQ(screen->cbBGroup->Text(), QString::fromUtf8(c.group)) << c.field << " " << c.value;
        EXPECT_EQ(screen->cdsMaster->RecordCount(), c.rows) << c.field << " " << c.value;
    }
}

}   // namespace GridScreensTestUnit
