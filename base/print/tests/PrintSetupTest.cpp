// Grid printing: the pages the print handler draws (title, filter and parameter lines, the columns that fit the
// page's width, lines per page, footers) and the runs of the dialog's OK (copies for the printer, one preview).
#include "base/print/uPrintSetup.h"

#include "base/connection/LocalData.h"
#include "base/utils/uCorvanUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/report/ReportBase.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

#include <QtCore/QRegularExpression>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PrintSetupTestUnit {

namespace {

// Printer list with a single entry that prints nothing: it keeps a copy of each document and job
// it is handed and reports success, so a test can count the runs and look into their pages. One
// run adds one entry to both lists, so an index means the same run in both until a test clears one
// of them.
class TCountingPrinters : public IReportPrinters {
public:
    QStringList Printers() override { return {QStringLiteral("Office")}; }
    QString DefaultPrinter() override { return QStringLiteral("Office"); }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &) override
    {
        Docs.push_back(Doc);
        Jobs.push_back(Job);
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }
    std::vector<TReportDocument> Docs;
    std::vector<TReportPrintJob> Jobs;
};

// The texts of a page, top to bottom.
QStringList texts(const TReportPage &p)
{
    // These point into the page's own items, so they hold only while the page is unchanged; the
    // texts are copied out before returning.
    std::vector<const TPageItem *> items;
    for (const TPageItem &i : p.Items)
        if (i.Kind == TPageItemKind::Text && !i.Text.isEmpty()) items.push_back(&i);
    // Tops closer than 1e-6 count as the same line, and the stable sort then keeps the items in
    // their drawn order. Tops of 1.0 and 1.0000001 are therefore not swapped by rounding.
    std::stable_sort(items.begin(), items.end(),
                     [](const TPageItem *a, const TPageItem *b) { return a->Box.top() < b->Box.top() - 1e-6; });
    QStringList out;
    for (const TPageItem *i : items) out << i->Text;
    return out;
}

// Looks for an exact match and returns the first one, or null if the page has none. The result
// points into the page, so the document must outlive it.
const TPageItem *findText(const TReportPage &p, const QString &text)
{
    for (const TPageItem &i : p.Items)
        if (i.Kind == TPageItemKind::Text && i.Text == text) return &i;
    return nullptr;
}

// Builds a five-field dataset, a grid on it and the dialog that prints that grid, and puts fixed
// answers in place of the shared hooks. A test fills rows first, then picks columns, then calls
// draw or the dialog's OK.
class PrintSetupTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetReportPrinters(&printers);
        // The hooks are shared by the whole program, so they are copied before being replaced.
        // TearDown puts the copy back; otherwise the FilterCaptions lambda would keep a pointer to
        // a destroyed fixture.
        saved = CorvanUtilsDeps();
        CorvanUtilsDeps().CompanyID = [] { return QStringLiteral("7"); };
        CorvanUtilsDeps().LanguageID = [] { return QStringLiteral("2"); };
        // Answers with the key in brackets, so expected texts such as [c_Yes] show which message
        // was asked for and don't depend on a language.
        CorvanUtilsDeps().MessageText = [](const QString &key, const QString &) {
            return QLatin1Char('[') + key + QLatin1Char(']');
        };
        // Records the request text and answers with whatever the test put in captions, which stays
        // Null unless set.
        CorvanUtilsDeps().FilterCaptions = [this](const QString &table) {
            requests << table;
            return captions;
        };
        owner = new TForm(nullptr);
        cds = new TIncClientDataSet(owner);
        cds->AddFieldDef("Code", TFieldType::ftWideString, 20);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 100);
        cds->AddFieldDef("Qty", TFieldType::ftInteger);
        cds->AddFieldDef("Amount", TFieldType::ftBCD);
        cds->AddFieldDef("Kind", TFieldType::ftInteger);
        cds->CreateDataSet();
        src = new TDataSource(owner, cds);
        grid = new TwwDBGrid(owner);
        grid->SetDataSource(src);
        dialog = New<TfPrintSetup>(nullptr);
        dialog->pblGridPrint = grid;
        dialog->pblcdsPrint = cds;
        dialog->pblFormCallerName = QStringLiteral("Артикули");
        dialog->pblCallerForm_id = 411;
        LocalData.UserName = QStringLiteral("ivan");
    }
    void TearDown() override
    {
        // The dialog points at the grid and the dataset, which belong to the owner form, so it
        // goes first.
        delete dialog;
        FreeComponentNow(owner);
        CorvanUtilsDeps() = saved;
        SetReportPrinters(nullptr);
        UiTest::TearDown();
    }
    void rows(int n)
    {
        for (int i = 1; i <= n; ++i) {
            cds->Append();
            // Pads the number to three digits: row 1 is R001, row 150 is R150. The page test
            // recognises rows by this four-character form.
            cds->FieldByName("Code")->SetAsString(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
            cds->FieldByName("Name")->SetAsString(QStringLiteral("Ред %1").arg(i));
            cds->FieldByName("Qty")->SetAsInteger(i);
            cds->FieldByName("Amount")->SetAsFloat(1234.5 * i);
            cds->FieldByName("Kind")->SetAsInteger(i % 3);
            cds->Post();
        }
    }
    // The grid's columns, each the given inches wide.
    void columns(const QList<QPair<QString, double>> &cols)
    {
        // The cast drops any fraction of a pixel, so a column can be slightly narrower than asked.
        // Checks on exact widths read the grid's pixel width back.
        for (const auto &c : cols) grid->SetColumnPixelWidth(c.first, int(c.second * TfPrintSetup::PixelsPerInch));
        // Fields not listed are hidden, and nothing here shows them again; a test that calls this
        // repeatedly must make all fields visible first.
        for (const char *f : {"Code", "Name", "Qty", "Amount", "Kind"})
            if (std::none_of(cols.begin(), cols.end(), [&](const auto &c) { return c.first == QLatin1String(f); }))
                cds->FieldByName(QString::fromLatin1(f))->SetVisible(false);
    }
    // Draws the grid on pages of the given orientation.
    TReportDocument draw(bool landscape)
    {
        // The print handler is called directly, without the dialog's OK, so the usable width and
        // the lines per page have to be set here. The sheet given to the report is slightly wider
        // than the usable width: 8.27 against 8.0, or 11.69 against 11.5.
        dialog->pblPageSize = landscape ? 11.5 : 8.0;
        dialog->pblPageRowCont = landscape ? 48 : 69;
        TReportDocument doc;
        TBaseReport report(doc, landscape ? 11.69 : 8.27, landscape ? 8.27 : 11.69);
        dialog->evPrintGridPrint(&report);
        return doc;
    }
    TCountingPrinters printers;
    TCorvanUtilsDeps saved;
    QStringList requests;
    Variant captions = Variant::Null();
    TForm *owner = nullptr;
    TIncClientDataSet *cds = nullptr;
    TDataSource *src = nullptr;
    TwwDBGrid *grid = nullptr;
    TfPrintSetup *dialog = nullptr;
};

struct WidthCase {
    const char *name;
    bool landscape;
    QList<QPair<QString, double>> cols;
    QStringList printed;
    double lastRight;   // where the last printed column ends; 0: where the columns' own widths end
};

}   // namespace

TEST_F(PrintSetupTest, ColumnsArePrintedUpToTheOneThatCrossesTheUsableWidthWhichIsNarrowed)
{
    rows(2);
    const WidthCase cases[] = {
        {"portrait: the third crosses 8.0",
         false,
         {{"Code", 3}, {"Name", 3}, {"Qty", 3}, {"Amount", 1}},
         {"Code", "Name", "Qty"},
         8.0},
        {"landscape: all up to 11.5 fit but the last",
         true,
         {{"Code", 3}, {"Name", 3}, {"Qty", 3}, {"Amount", 3}},
         {"Code", "Name", "Qty", "Amount"},
         11.5},
        {"portrait: everything fits", false, {{"Code", 1}, {"Name", 2}}, {"Code", "Name"}, 0},
    };
    for (const WidthCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its unlisted fields hidden, and columns() only hides.
        for (const char *f : {"Code", "Name", "Qty", "Amount", "Kind"})
            cds->FieldByName(QString::fromLatin1(f))->SetVisible(true);
        columns(c.cols);
        const TReportDocument doc = draw(c.landscape);
        ASSERT_FALSE(doc.Pages.empty());
        QStringList printed;
        for (const auto &col : dialog->Columns) printed << col.FieldName;
        EXPECT_EQ(printed, c.printed);
        // Columns start 0.15 inches from the left. With three-inch columns in portrait, the third
        // starts at 6.15 and would end at 9.15, so it is cut to 1.85 to end at 8.0 and the fourth
        // is left out. In landscape the fourth starts at 9.15 and is cut to 2.35 to end at 11.5.
        double right = 0.15, own = 0.15;
        for (const auto &col : dialog->Columns) {
            right += col.Width;
            own += double(grid->ColumnPixelWidth(col.FieldName)) / TfPrintSetup::PixelsPerInch;
        }
        // When nothing is cut, the end is the sum of the grid's own widths: about 0.15 + 1 + 2 =
        // 3.15 in the last case.
        const double lastRight = c.lastRight > 0 ? c.lastRight : own;
        EXPECT_NEAR(right, lastRight, 1e-9);
        // The header's captions on the page: the printed ones only, inside the usable width.
        for (const auto &col : c.cols) {
            // The fixture sets no display labels, so the captions are looked up by field name.
            const TPageItem *item = findText(doc.Pages[0], col.first);
            if (c.printed.contains(col.first)) {
                ASSERT_NE(item, nullptr) << col.first.toStdString();
                EXPECT_LE(item->Box.right(), lastRight + 1e-6);
            } else {
                EXPECT_EQ(item, nullptr) << col.first.toStdString();
            }
        }
    }
}

TEST_F(PrintSetupTest, CellsShowNumbersWithSeparatorsListItemsAndTextAndRightAlignIntegers)
{
    rows(1);
    columns({{"Code", 1}, {"Qty", 1}, {"Amount", 1.5}, {"Kind", 1}});
    // The field descriptions: Kind is a list field (kind "1") with its items in element 15.
    QList<Variant> descr;
    for (int i = 0; i < 5; ++i) {
        QList<Variant> row;
        // Sixteen elements, so that index 15, the list items, exists in each row.
        for (int e = 0; e < 16; ++e) row << Variant(QString());
        // Index 4 is Kind, the last field added. Its value in row 1 is 1 % 3 = 1, which picks the
        // second item, "едно".
        if (i == 4) {
            row[2] = Variant(QStringLiteral("1"));
            row[15] = Variant(QStringLiteral("нула,едно,две"));
        }
        descr << VarArrayOf(row);
    }
    dialog->pblvFieldsDescr = VarArrayOf(descr);
    // Puts the index of the field's description above the low sixteen bits of its tag; Kind gets 4
    // << 16 = 262144.
    for (int i = 0; i < 5; ++i) cds->Fields()[i]->SetTag(intptr_t(i) << 16);
    const TReportDocument doc = draw(false);
    ASSERT_FALSE(doc.Pages.empty());
    const QStringList t = texts(doc.Pages[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("R001")));
    // The amount with its thousands separator and two decimals.
    EXPECT_EQ(t.filter(QRegularExpression(QStringLiteral("^1\\D234\\.50$"))).size(), 1)
        << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("едно"))) << t.join(QLatin1Char('|')).toStdString();
    // Qty is the only cell that should read "1": Kind also holds 1 but is shown as its list item.
    const TPageItem *qty = findText(doc.Pages[0], QStringLiteral("1"));
    ASSERT_NE(qty, nullptr);
    EXPECT_EQ(qty->Align, TReportAlign::Right);
    EXPECT_EQ(findText(doc.Pages[0], QStringLiteral("R001"))->Align, TReportAlign::Left);
}

TEST_F(PrintSetupTest, TheTitlePrintedByAndTheFilterAndParameterLinesComeFromTheServersCaptions)
{
    rows(1);
    columns({{"Code", 1}});
    // Must stay alive through draw, because the printed-by line shows the current time.
    const TFixedClock clock(EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    // Together with the two parameters, seven names are asked for but only three give a line.
    // n.Comp_id gets a caption and still no line, while Name, n.Unknown and Master_id are given no
    // caption.
    dialog->pblDisplayFilters = VarArrayOf({
        VarArrayOf({Variant("n.Name"), Variant("LIKE"), Variant("%abc%")}),
        VarArrayOf({Variant("n.Comp_id"), Variant("="), Variant("7")}),
        VarArrayOf({Variant("Name"), Variant("="), Variant("no point")}),
        VarArrayOf({Variant("d.DocDate"), Variant(">="), Variant("20240131")}),
        VarArrayOf({Variant("n.Unknown"), Variant("="), Variant("x")}),
    });
    dialog->pblCallerParams =
        VarArrayOf({VarArrayOf({Variant("pActive"), Variant(1)}), VarArrayOf({Variant("Master_id"), Variant(5)})});
    // The third element goes with how the value is shown in the lines expected below: with 7,
    // 20240131 becomes 31.01.2024, and with 4, 1 becomes [c_Yes].
    captions = VarArrayOf({
        VarArrayOf({Variant("n.Name"), Variant("Име"), Variant(0)}),
        VarArrayOf({Variant("n.Comp_id"), Variant("Фирма"), Variant(0)}),
        VarArrayOf({Variant("d.DocDate"), Variant("Дата"), Variant(7)}),
        VarArrayOf({Variant("pActive"), Variant("Активен"), Variant(4)}),
    });
    const TReportDocument doc = draw(false);
    // Filters and parameters share one request, with the names joined in their given order,
    // filters first. The 7 and the 2 come from the fixture's hooks, 411 from pblCallerForm_id.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0],
              QStringLiteral("fn_GetFilterCation('7',411,'n.Name,n.Comp_id,Name,d.DocDate,n.Unknown,"
                             "pActive,Master_id','2')"));
    const QStringList t = texts(doc.Pages[0]);
    ASSERT_GE(t.size(), 6);
    EXPECT_EQ(t[0], QStringLiteral("Артикули"));
    EXPECT_EQ(t[1], QStringLiteral("Отпечатано от: ivan     Дата: 05.03.2024 14:07"));
    EXPECT_EQ(t[2], QStringLiteral("Име [c_Like] \"abc\""));
    EXPECT_EQ(t[3], QStringLiteral("Дата >= \"31.01.2024\""));
    EXPECT_EQ(t[4], QStringLiteral("Активен = [c_Yes]"));
    EXPECT_EQ(t[5], QStringLiteral("Code"));
    // The title is centred on the page, the printed-by line on 4.0 inches, the filter lines start at 0.15.
    const TPageItem *filter = findText(doc.Pages[0], t[2]);
    ASSERT_NE(filter, nullptr);
    EXPECT_NEAR(filter->Box.left(), 0.15, 1e-6);
    const TPageItem *by = findText(doc.Pages[0], t[1]);
    ASSERT_NE(by, nullptr);
    // 4.0 is half of the portrait usable width of 8.0, not half of the 8.27 sheet.
    EXPECT_NEAR(by->Box.center().x(), 4.0, 0.01);
}

TEST_F(PrintSetupTest, NoFilterAsksTheServerNothingAndPrintsNoFilterLines)
{
    rows(1);
    columns({{"Code", 1}});
    const TReportDocument doc = draw(false);
    EXPECT_TRUE(requests.isEmpty());
    const QStringList t = texts(doc.Pages[0]);
    ASSERT_GE(t.size(), 3);
    // The header row comes straight after the title and the printed-by line, so not even an empty
    // filter text was drawn between them.
    EXPECT_EQ(t[2], QStringLiteral("Code"));
}

// The line count must equal what draw sets for that orientation.
struct PagesCase {
    bool landscape;
    int lines;
};

TEST_F(PrintSetupTest, RowsBreakIntoPagesOfTheirLineCountEveryRowOnceWithFootersOnEveryPage)
{
    // Enough for three pages or more either way: two full portrait pages hold at most 138 rows,
    // three landscape ones at most 144.
    rows(150);
    columns({{"Code", 1}, {"Name", 2}});
    for (const PagesCase c : {PagesCase{false, 69}, PagesCase{true, 48}}) {
        SCOPED_TRACE(c.landscape ? "landscape" : "portrait");
        const TReportDocument doc = draw(c.landscape);
        ASSERT_GE(doc.Pages.size(), 3u);
        QStringList all;
        std::vector<int> perPage;
        for (size_t p = 0; p < doc.Pages.size(); ++p) {
            int n = 0;
            // Only the codes match: the names start with the Cyrillic "Р", a different character
            // from the Latin "R".
            for (const QString &s : texts(doc.Pages[p]))
                if (s.size() == 4 && s.startsWith(QLatin1Char('R'))) {
                    all << s;
                    ++n;
                }
            perPage.push_back(n);
            EXPECT_NE(findText(doc.Pages[p], QStringLiteral("Страница:%1").arg(p + 1)), nullptr) << p;
            EXPECT_NE(findText(doc.Pages[p], QStringLiteral("Corvan")), nullptr) << p;
            EXPECT_LE(n, c.lines);
        }
        ASSERT_EQ(all.size(), 150);
        // With the total already fixed at 150, comparing each position rules out lost, repeated
        // and reordered rows across page breaks.
        for (int i = 0; i < 150; ++i) EXPECT_EQ(all[i], QStringLiteral("R%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        // The title and header lines take room on the first page only; the header row is not repeated.
        EXPECT_LT(perPage[0], perPage[1]);
        // A middle page must be nearly full: 65 to 69 rows in portrait, 44 to 48 in landscape.
        EXPECT_GT(perPage[1], c.lines - 5);
        EXPECT_EQ(findText(doc.Pages[1], QStringLiteral("Code")), nullptr);
    }
}

TEST_F(PrintSetupTest, ThreeCopiesToThePrinterRunTheReportThreeTimesAndThePreviewOnce)
{
    rows(3);
    columns({{"Code", 1}, {"Name", 2}});
    dialog->Show();
    EXPECT_EQ(dialog->Caption(), QStringLiteral("Печат"));
    // The dialog opens with destination 1, where copies are disabled; choosing 0, the printer,
    // enables them.
    EXPECT_EQ(dialog->rgDestination->ItemIndex(), 1);
    EXPECT_FALSE(dialog->dbseCopies->Enabled());
    EXPECT_EQ(dialog->cbxSelectPrinter->ItemIndex(), 0);
    dialog->rgDestination->SetItemIndex(0);
    EXPECT_TRUE(dialog->dbseCopies->Enabled());
    dialog->dbseCopies->SetValue(3);
    dialog->rgOrientation->SetItemIndex(1);
    dialog->btnOkClick(dialog->btnOk);
    EXPECT_EQ(dialog->RunCount(), 3);
    ASSERT_EQ(printers.Docs.size(), 3u);
    // The last row must be in each document, so each run has to go through the whole dataset again
    // and not continue where the one before it ended.
    for (const TReportDocument &d : printers.Docs) {
        ASSERT_FALSE(d.Pages.empty());
        EXPECT_NE(findText(d.Pages[0], QStringLiteral("R003")), nullptr);
    }
    EXPECT_EQ(printers.Jobs[0].Printer, QStringLiteral("Office"));
    EXPECT_TRUE(printers.Jobs[0].Landscape);
    // Here the dialog's OK sets the landscape width and line count itself, the same values that
    // draw fills in by hand.
    EXPECT_DOUBLE_EQ(dialog->pblPageSize, 11.5);
    EXPECT_EQ(dialog->pblPageRowCont, 48);
    EXPECT_EQ(dialog->evPrintGrid->SystemSetups, 510);

    // A copies text that is no number prints once.
    printers.Docs.clear();
    dialog->dbseCopies->SetText(QStringLiteral("много"));
    dialog->btnOkClick(dialog->btnOk);
    EXPECT_EQ(printers.Docs.size(), 1u);
}

}   // namespace PrintSetupTestUnit
