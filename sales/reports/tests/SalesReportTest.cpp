// The sales report by document (10196) on the report base against the real application server: it opens its
// table filter window first and shows nothing before "Филтрирай"; the parameters and a condition typed there run
// it and are listed on its conditions page; it runs at once with the parameters it is given; a required parameter
// missing or a date parameter that is no date is said and nothing is read; the row colour rules of its catalogue
// row colour the matching rows; a footer function covers every row and shows "|-|" for no rows; its filter cannot
// be removed.
#include "sales/reports/uBrSaleDocumentsReport.h"

#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "base/formbases/uTableFilter.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/GridRoutines.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SalesReportTestUnit {

namespace {

// Parameters are passed as an array of [name, value] pairs. The dates here are yyyymmdd text,
// while the filter window is given the same dates as dd.mm.yyyy.
const Variant kJune =
    VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("20240601"))}),
                VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QStringLiteral("20240630"))})});

// Fixture that runs the report against the server with scripted answers: a message or modal dialog
// is announced to ui before the action that brings it up, and work left in the message queue is
// finished with ProcessMessages before the result is checked.
class SalesReportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sales-report"));
        // The colour option outlives the test, so its value is kept for TearDown; it is switched
        // on because the row colours are checked.
        keptColours = IniOptions.ApplyColorSettings;
        IniOptions.ApplyColorSettings = true;
    }
    void TearDown() override
    {
        IniOptions.ApplyColorSettings = keptColours;
        // The screens have to go while the base fixture is still set up, so before its TearDown.
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    // The table filter window that is open (shown and not closing), or nullptr.
    static TfTableFilter *filterWindow()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *w = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); w && w->Visible()) return w;
        return nullptr;
    }
    // Collects a field's text in the dataset's row order, so comparing the result checks the order
    // as well. The dataset is left at its end, not on the row it was on before.
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    // The row of the filter window whose field cell is the caption.
    static int rowOf(TfTableFilter *w, const QString &caption)
    {
        // Row 0 is passed over, so a row that is found is at least 1, and -1 means there is none.
        for (int r = 1; r < w->sgMain->RowCount(); ++r)
            if (w->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
        return -1;
    }
    // Runs the report directly with parameters (as a caller does with so_HideReportFilterOnShow).
    TfBrSaleDocumentsReport *runWith(const Variant &params, const Variant &filter = Variant::Null())
    {
        // With wrong parameters the returned report may be one that is about to close, so such a
        // caller pumps the messages and looks for the screen again instead of using the pointer.
        RequestForm(10196, {so_Normal, so_HideReportFilterOnShow}, filter, Variant::Null(), params);
        return FindOpenScreen<TfBrSaleDocumentsReport>();
    }
    bool keptColours = false;
};

TEST_F(SalesReportTest, TheFilterWindowComesFirstAndItsParametersAndConditionRunTheReport)
{
    login("DEMO", "demo");
    RequestForm(10196, {so_Normal});
    auto *report = FindOpenScreen<TfBrSaleDocumentsReport>();
    ASSERT_NE(report, nullptr);
    // The screen already exists at this point, but hidden and with its dataset closed: nothing is
    // read until the filter window it owns is confirmed.
    EXPECT_FALSE(report->Visible());
    EXPECT_FALSE(report->cdsMaster->Active());
    EXPECT_EQ(report->Caption(), "Справка продажби по документи");
    EXPECT_TRUE(report->mInfo->Text().startsWith("Документите за продажба на фирмата"))
        << report->mInfo->Text().toStdString();
    TfTableFilter *window = filterWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), report);
    // The two date parameters are fixed rows of the window.
    const int from = rowOf(window, QStringLiteral("От дата")), to = rowOf(window, QStringLiteral("До дата"));
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    window->SetCellText(TfTableFilter::colValue, from, QStringLiteral("01.06.2024"));
    window->SetCellText(TfTableFilter::colValue, to, QStringLiteral("04.06.2024"));
    window->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(filterWindow(), nullptr);
    ASSERT_TRUE(report->Visible());
    ASSERT_TRUE(report->cdsMaster->Active());
    // The end day belongs to the period: ПД00000002 is of 04.06.2024 and is still in, while the
    // later June documents are out.
    EXPECT_EQ(column(report->cdsMaster, "DocumentNo"), (QStringList{"ПД00000001", "ПД00000002"}));
    EXPECT_EQ(report->mFilter->Text(), " От дата = 01.06.2024\n До дата = 04.06.2024");
    // With -1 a client dataset fetches all its rows at once instead of in packets, so whatever is
    // computed over the loaded rows covers the whole result.
    EXPECT_EQ(report->cdsMaster->PacketRecords(), -1);

    // Again from the report's own filter command, with a condition on a column.
    report->acTableFilter->Execute();
    window = filterWindow();
    ASSERT_NE(window, nullptr);
    // The window comes back with the values of the last run, so only the end date is typed again;
    // the start stays 01.06.2024, as the conditions text below confirms.
    EXPECT_EQ(window->sgMain->Cells(TfTableFilter::colValue, rowOf(window, QStringLiteral("До дата"))), "04.06.2024");
    window->SetCellText(TfTableFilter::colValue, rowOf(window, QStringLiteral("До дата")),
                        QStringLiteral("30.06.2024"));
    // The condition goes into the last row if its field cell is empty, otherwise into a row added
    // for it. RowCount is read again after AddRow, as the old index would overwrite the condition
    // already there.
    int row = window->sgMain->RowCount() - 1;
    if (!window->sgMain->Cells(TfTableFilter::colField, row).isEmpty()) {
        window->AddRow();
        row = window->sgMain->RowCount() - 1;
    }
    window->SetCellText(TfTableFilter::colField, row, QStringLiteral("Плащане в брой"));
    window->SetCellText(TfTableFilter::colOperator, row, QStringLiteral("="));
    window->SetCellText(TfTableFilter::colValue, row, QStringLiteral("Не"));
    window->btnOk->Click();
    Application()->ProcessMessages();
    // June has four documents; asking for those not paid in cash drops ПД00000002 and leaves
    // three. The typed "Не" is listed as 0 on the conditions page.
    EXPECT_EQ(column(report->cdsMaster, "DocumentNo"), (QStringList{"ПД00000001", "ПД00000003", "АВ00000002"}));
    EXPECT_EQ(report->mFilter->Text(), " От дата = 01.06.2024\n До дата = 30.06.2024\n Плащане в брой = 0");
    // The field filter command opens the same window; the report's filter is never removed.
    report->acFieldFilter->Execute();
    EXPECT_NE(filterWindow(), nullptr);
    // Closing the window without filtering leaves the report open here, because it has already
    // been run; before the first run the same step ends the report too.
    filterWindow()->Close();
    Application()->ProcessMessages();
    report->UpdateActionState();
    EXPECT_FALSE(report->acRemoveFilter->Enabled());
}

TEST_F(SalesReportTest, ClosingTheFilterWindowWithoutFilteringShowsNothingAndLeavesNoScreen)
{
    login("DEMO", "demo");
    RequestForm(10196, {so_Normal});
    ASSERT_NE(FindOpenScreen<TfBrSaleDocumentsReport>(), nullptr);
    ASSERT_NE(filterWindow(), nullptr);
    filterWindow()->Close();
    // The filter window goes first and the report that owns it follows, so the queue is pumped
    // twice before both are looked for.
    Application()->ProcessMessages();
    Application()->ProcessMessages();
    EXPECT_EQ(filterWindow(), nullptr);
    EXPECT_EQ(FindOpenScreen<TfBrSaleDocumentsReport>(), nullptr);
}

TEST_F(SalesReportTest, GivenParametersRunTheReportAtOnceAndItsColourRulesColourTheRows)
{
    login("DEMO", "demo");
    TfBrSaleDocumentsReport *report = runWith(kJune);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(filterWindow(), nullptr);
    ASSERT_TRUE(report->Visible());
    // The three documents checked below and АВ00000002, whose colours are not compared.
    ASSERT_EQ(report->cdsMaster->RecordCount(), 4);
    // Background by value (the first rule that matches wins), blue text for cash sales.
    struct Row {
        // ПД00000002 gets both a background and a text colour: 16711680 is 0xFF0000, which is blue
        // because TColor keeps blue in the high byte. ПД00000003 keeps the starting background,
        // but its text ends as clBlack and not as the starting clWindowText, so the two must not
        // be treated as equal.
        const char *number;
        int brush, font;
    } rows[] = {{"ПД00000001", 13434879, int(clWindowText)},
                {"ПД00000002", 12632319, 16711680},
                {"ПД00000003", int(clWindow), int(clBlack)}};
    for (const Row &r : rows) {
        // The colour routine learns which document it is colouring only from the dataset's current
        // record, so that record is located first.
        ASSERT_TRUE(report->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QString::fromUtf8(r.number)), {}));
        TFont font(nullptr);
        TBrush brush;
        // Each document starts again from the plain colours, so a colour set for one row cannot
        // pass for the result of the next.
        font.SetColor(clWindowText);
        brush.Color = clWindow;
        report->DBG_CalcCellColors(report->dbgMaster, report->cdsMaster->FieldByName("DocumentNo"), 0, false, &font,
                                   &brush);
        EXPECT_EQ(int(brush.Color), r.brush) << r.number;
        EXPECT_EQ(int(font.Color()), r.font) << r.number;
    }
}

TEST_F(SalesReportTest, AMissingOrWrongParameterIsSaidAndNothingIsRead)
{
    login("DEMO", "demo");
    // A parameter left out and one given as empty text lead to the same message. 20240231 has the
    // right shape, eight digits, but February 2024 ended on the 29th, so the value has to be
    // checked against the calendar and not just for its form.
    struct Case {
        const char *why;
        Variant params;
        const char *message;
    } cases[] = {
        {"no end date",
         VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("20240601"))})}),
         "До дата - Няма въведена стойност"},
        {"an empty end date",
         VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("20240601"))}),
                     VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QString())})}),
         "До дата - Няма въведена стойност"},
        {"a start that is no date",
         VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("юни"))}),
                     VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QStringLiteral("20240630"))})}),
         "От дата - стойността не е дата: \"юни\""},
        {"a day that does not exist",
         VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("20240231"))}),
                     VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QStringLiteral("20240630"))})}),
         "От дата - стойността не е дата"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Remembers how many requests there were before this case, so that the check below looks
        // only at those the case itself made.
        const int mark = markRequests();
        // Announced before the run, since the message comes up while the report is being opened.
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        TfBrSaleDocumentsReport *report = runWith(c.params);
        Application()->ProcessMessages();
        // The pointer from runWith may be stale once the messages are pumped, so the screen is
        // searched for anew.
        EXPECT_EQ(FindOpenScreen<TfBrSaleDocumentsReport>(), nullptr) << "the report that cannot run is closed";
        (void)report;
        // Opening the screen may send other requests; only a RequestData line would mean that rows
        // were read.
        for (const QString &line : requestLines().mid(mark))
            EXPECT_FALSE(line.contains(QLatin1String("RequestData"))) << line.toStdString();
    }
    // A date typed the user's way is taken.
    const Variant typed =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("04.06.2024"))}),
                    VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QStringLiteral("30.06.2024"))})});
    TfBrSaleDocumentsReport *report = runWith(typed);
    ASSERT_NE(report, nullptr);
    // The start day belongs to the period as well: ПД00000002 of 04.06.2024 is in and ПД00000001
    // is out.
    EXPECT_EQ(column(report->cdsMaster, "DocumentNo"), (QStringList{"ПД00000002", "ПД00000003", "АВ00000002"}));
}

TEST_F(SalesReportTest, AFooterFunctionCoversEveryRowAndShowsTheNullMarkForNoRows)
{
    login("DEMO", "demo");
    TStringList node;
    // The first "=" ends the name AggregateExprs; the rest is its value, a field, "=" and the
    // formula for that field's footer, closed by ";".
    node.Add(QStringLiteral("AggregateExprs=TotalValue_LCY=SUM(TotalValue_LCY);"));
    // Saved before the report is opened, so that the report finds the footer among its stored
    // settings; the node's name ends in the form's number.
    SaveNodeToXml(DM->xmlSettings(), QStringLiteral("Form_Id10196"), node, true);
    TfBrSaleDocumentsReport *report = runWith(kJune);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->dbgMaster->FooterValue(QStringLiteral("TotalValue_LCY")), "1174.72");
    // No rows: the footer shows the null mark.
    const Variant july =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("DateFrom")), Variant(QStringLiteral("20240701"))}),
                    VarArrayOf({Variant(QStringLiteral("DateTo")), Variant(QStringLiteral("20240731"))})});
    // Runs the open report again with July in place of June. The footer function stays, so its
    // cell shows the mark; an empty text would mean that the column has no function.
    report->SetPblFilter(Variant::Null(), july, false);
    EXPECT_EQ(report->cdsMaster->RecordCount(), 0);
    EXPECT_EQ(report->dbgMaster->FooterValue(QStringLiteral("TotalValue_LCY")), "|-|");
}

TEST_F(SalesReportTest, TheFunctionActionsAddAndRemoveFootersAndAFormulaOfNoFieldIsSaid)
{
    login("DEMO", "demo");
    TfBrSaleDocumentsReport *report = runWith(kJune);
    ASSERT_NE(report, nullptr);
    // Inside this test the name hides the fixture's column() helper. It stays -1 if the grid has
    // no such column.
    int column = -1;
    const QList<TDBGridColumn> columns = report->dbgMaster->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName == QLatin1String("TotalValue_LCY")) column = i;
    ASSERT_GE(column, 0);
    // The function actions work on the grid's selected field, so the column is entered before any
    // of them is executed.
    report->dbgMaster->EnterColumn(column);
    ASSERT_NE(report->dbgMaster->SelectedField(), nullptr);
    // The popup handler sets which function items are enabled. No menu is really opened here, so
    // it is called by hand, and again after a footer has been added.
    report->pupGridPopup(report->pupGrid.get());
    EXPECT_FALSE(report->acRemoveFunc2->Enabled());
    // Prepares the answer to the next formula dialog and must be called before the action that
    // opens it. The text is captured by value because the inner function runs after this one has
    // returned.
    auto formula = [this](const QString &text) {
        ui.ExpectModal(
            [text](TCustomForm *f) {
                auto *d = dynamic_cast<TfAggregateFormula *>(f);
                ASSERT_NE(d, nullptr);
                d->edFormula->SetText(text);
                d->SetModalResult(mrOk);
            },
            QStringLiteral("TfAggregateFormula"));
    };
    formula(QStringLiteral("SUM(TotalValue_LCY)"));
    report->acAggFunction2->Execute();
    EXPECT_EQ(report->dbgMaster->FooterValue(QStringLiteral("TotalValue_LCY")), "1174.72");
    report->pupGridPopup(report->pupGrid.get());
    EXPECT_TRUE(report->acRemoveFunc2->Enabled());
    // Two answers are lined up for one action: the dialog is confirmed with a field that does not
    // exist, and then the message about it is accepted.
    formula(QStringLiteral("SUM(Nope)"));
    ui.ExpectMessage(mrOk, QStringLiteral("Няма такова поле: 'Nope'"));
    report->acAggFunction2->Execute();
    report->acRemoveFunc2->Execute();
    EXPECT_EQ(report->dbgMaster->FooterValue(QStringLiteral("TotalValue_LCY")), "");
    // An empty list shows that the refused SUM(Nope) left no entry behind and that the remove
    // action took out the valid one.
    EXPECT_EQ(report->slAggregates->Count(), 0);
    // The browse base's own function actions are hidden on a report.
    EXPECT_FALSE(report->acAggFunction->Visible());
    EXPECT_TRUE(report->acAggFunction2->Visible());
}

}   // namespace
}   // namespace SalesReportTestUnit
