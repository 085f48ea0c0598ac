// The screens of the declarations' files against the real application server with the demo month (March 2024): the
// menu screens open with their demo rows; the Intrastat journal asks the period of its batch and hands the selection
// the period's days and its flow, refuses lines unfit for a declaration, and writes the declaration in its envelope
// with the server's header, storing its number for the company; the credit register writes the demo month's
// registers byte for byte as the golden files inside their archives and marks the rows of its company only, lays
// out its files in a grid per register and fills its registers from the invoices paid later; the report result
// takes the report's columns and its object, writes its page and prints through the report engine; a budget is
// copied under a name with a quote.
#include "accounting/budgets/uEdBudget.h"
#include "accounting/creditreg/CCRExport.h"
#include "accounting/creditreg/uCCRSetup.h"
#include "accounting/intrastat/uEdIntrastatJournal.h"
#include "accounting/reports/uReportScreens.h"
#include "accounting/vat/ColumnLayoutGrids.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringConverter>

#include <gtest/gtest.h>

namespace DeclarationScreensTestUnit {

// Drives the application's screens against a live server and checks the results from outside: in
// the screen's dataset, in the files written, and in the database. A test logs in, opens a screen
// by its number, and sets lambdas on the screen's hooks where a dialog would otherwise ask the
// user. Messages and save dialogs are queued in ui before the command that raises them, and a zero
// from PendingExpectations() afterwards shows they were used up. What was saved is read back with
// stored(), over a connection of its own. PrintTo makes a failed comparison show a QString as
// quoted text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Tests share the small tools here and nothing else: googletest builds a new fixture object for
// each test, so the second client starts out null every time. The expected counts and sums in the
// tests rest on the demo data, so a change of that data means changing the numbers too.
class DeclarationScreensTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("declaration-screens")); }
    // The order matters: the screens and the second client both talk to the server that comes from
    // the base class, so they go before the base class's own TearDown.
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The request goes by form number but the lookup goes by type T alone. With two screens of one
    // class open, the result would not be tied to formId, so a test that reopens a class frees the
    // screens first. Callers assert that the pointer is not null before using it.
    template <class T> T *opened(int formId, const Variant &filter = Variant::Null(), const TDefaultValues &defs = {})
    {
        RequestForm(formId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, defs);
        return FindOpenScreen<T>();
    }
    // Gives one value of the database as text, so counts are compared as "3" and not 3. The client
    // logs in on the first call and is kept for the rest of the test. Being separate from the
    // screen's session, it sees what the server holds and not what a dataset still keeps unsaved.
    // A failed login is recorded as a failure but does not stop the test.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // Counts by walking the dataset, so the caller's position is lost: the cursor ends on the
    // first row. A test that needs another row moves there after the call. An empty dataset gives
    // 0.
    static int rows(TDataSet *ds)
    {
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) ++n;
        ds->First();
        return n;
    }
    // A file that cannot be opened reads as empty bytes, so a missing file shows up in the
    // caller's check of the contents.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Null until the first call of stored(); owned by the fixture and released in TearDown while
    // the server is still there.
    std::unique_ptr<TTestClient> peek;
};

TEST_F(DeclarationScreensTest, TheMenuScreensOpenWithTheDemoMonth)
{
    login("SYSADMIN", "admin");
    // Form number, class name and row count expected in the master dataset; -1 means that the
    // count is not checked. The class is given as text because the loop handles all the screens
    // through their common base TfBase.
    const struct {
        int form;
        const char *cls;
        int rows;
    } cases[] = {
        {11160, "TfEdIntrastatJournal", -1}, {11230, "TfEdIntrastatJournal", -1}, {4060, "TfCCRSetup", 1},
        {4010, "TfBrCCRCheck", 2},           {4020, "TfBrCCRCheck", 2},           {4030, "TfBrCCRCheck", 2},
        {4040, "TfBrCCRCheck", 1},           {1110, "TfEdAccountReports", 1},     {1120, "TfReportGenerator", 3},
        {1130, "TfEdReportColumns", 3},      {11960, "TfBaseEditGridMed", 2},     {11961, "TfEdBudget", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        RequestForm(c.form, {so_Normal});
        TfBase *screen = nullptr;
        // Takes the first open form with the expected class name. Forms that are not a TfBase fail
        // the cast and are passed over, and the loop ends as soon as one is found.
        for (int i = 0; i < Screen()->FormCount() && !screen; ++i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->ClassName() == QLatin1String(c.cls))
                screen = f;
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->cdsMaster->Active());
        if (c.rows >= 0) EXPECT_EQ(rows(screen->cdsMaster), c.rows);
        // Needed before the next case: 4010, 4020, 4030 and 4040 share the class TfBrCCRCheck, so
        // a screen left open could be found in place of the one just requested.
        FreeScreens();
    }
}

TEST_F(DeclarationScreensTest, TheJournalAsksItsBatchsPeriodAndHandsTheSelectionTheMonthAndTheFlow)
{
    login("SYSADMIN", "admin");
    auto *journal =
        opened<TfEdIntrastatJournal>(11160,
                                     FilterRows().Where(QStringLiteral("JournalBatch_Id"), QStringLiteral("="),
                                                        Variant(QStringLiteral("ИНТР-И-0324"))));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(VarToStr(journal->BatchId()), "ИНТР-И-0324");
    EXPECT_EQ(rows(journal->cdsMaster), 2);
    Variant handed;
    // Stands in for opening the selection screen and keeps the parameters it would have been
    // given.
    journal->OpenSelection = [&](const Variant &params) {
        handed = params;
        return 0;
    };
    journal->acGenerateRecords->Execute();
    // Also proves that the hook was called, since handed is no array until then. The parameters
    // are pairs with the value at index 1: the batch's March 2024 becomes its first day 20240301
    // and its last day 20240331, followed by the flow 1.
    ASSERT_TRUE(handed.IsArray());
    EXPECT_EQ(VarToStr(handed[0][1]), "20240301");
    EXPECT_EQ(VarToStr(handed[1][1]), "20240331");
    EXPECT_EQ(VarToStr(handed[2][1]), "1");
    // A new line is numbered after the highest and belongs to the batch and the flow.
    journal->acInsertRecord->Execute();
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("RowNo"))->AsInteger(), 3);
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("JournalBatch_Id"))->AsString(), "ИНТР-И-0324");
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("RowType"))->AsInteger(), 1);
    // Drops the inserted line, so the screen is not freed in the middle of an edit.
    journal->cdsMaster->Cancel();
    FreeScreens();
    // A batch without a period: the message, no selection.
    journal = opened<TfEdIntrastatJournal>(11160,
                                           FilterRows().Where(QStringLiteral("JournalBatch_Id"), QStringLiteral("="),
                                                              Variant(QStringLiteral("ИНТР-БЕЗ"))));
    ASSERT_NE(journal, nullptr);
    // From here to the end of the test this name hides the fixture's opened<T>(), so any further
    // screen has to be opened above this line.
    bool opened = false;
    journal->OpenSelection = [&](const Variant &) {
        opened = true;
        return 0;
    };
    ui.ExpectMessage(mrOk, QStringLiteral("Няма въведен Период(ммгггг) в папката!"));
    journal->acGenerateRecords->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_FALSE(opened);
}

TEST_F(DeclarationScreensTest, TheEnvelopeTakesTheServersHeaderAndStoresItsNumberForTheCompany)
{
    login("SYSADMIN", "admin");
    auto *journal =
        opened<TfEdIntrastatJournal>(11160,
                                     FilterRows().Where(QStringLiteral("JournalBatch_Id"), QStringLiteral("="),
                                                        Variant(QStringLiteral("ИНТР-И-0324"))));
    ASSERT_NE(journal, nullptr);
    auto dir = MakeTestFolder(QStringLiteral("intrastat"));
    const QString file = dir->path() + QStringLiteral("/deklaracia.xml");
    QString shownTotals, shownPeriod;
    // Runs in place of the dialog; returning true lets the command go on to the save dialog. The
    // texts are copied into outer variables so that they can be compared after the command has
    // ended.
    journal->ShowDeclarationDialog = [&](TfIntrastatDeclaration *d) {
        shownTotals = d->edTotalMass->Text() + u' ' + d->edTotalAmount->Text() + u' ' + d->edStatisticVAlue->Text() +
            u' ' + d->edLinesCount->Text();
        shownPeriod = d->edAccPeriod->Text();
        EXPECT_EQ(d->edCompName->Text(), "Демо Трейд ООД");
        // The server offers the stored number plus one. Company 1 has none stored yet, which
        // counts as 0, so the first declaration gets 1.
        EXPECT_EQ(d->edDeclarationNo->Value(), 1);
        EXPECT_EQ(d->cbFlowCode->ItemIndex(), 1);
        // The administrator's employee has no phone: the label is red and the dialog stays open.
        EXPECT_FALSE(d->ValidateDeclaration());
        EXPECT_EQ(d->LabelOf(d->edEmployeePhone)->Font()->Color(), clRed);
        d->edEmployeePhone->SetText(QStringLiteral("02 980 1240"));
        EXPECT_TRUE(d->ValidateDeclaration());
        return true;
    };
    ui.ExpectSaveFile(file);
    journal->acGenerateDeclarationXML->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Net mass, invoiced value, statistical value and line count, as the server summed them for
    // the batch and flow. It rounds the mass to 3 places and the values to 2; the fields show no
    // trailing zeros, hence 1570.5 and 57800.4.
    EXPECT_EQ(shownTotals, "1570.5 57800.4 58550.25 2");
    // The server makes this name from the batch's period: of "032024" the first two digits pick
    // the third month's name and the other four are the year.
    EXPECT_EQ(shownPeriod, "март 2024");
    const QString xml = QString::fromUtf8(read(file));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><INSTAT>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<partyId>204587166</partyId>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<referencePeriod>2024-03</referencePeriod>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<flowCode>D</flowCode>")));
    EXPECT_EQ(xml.count(QStringLiteral("<Item>")), 2);
    // The text checks above look at single elements; the schema checks the structure of the whole
    // file. This needs xmllint on the machine: if it cannot be started, waitForFinished() returns
    // false and the test ends there.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QStringLiteral("--schema"),
                QString::fromUtf8(CORVAN_SOURCE_DIR) + QStringLiteral("/accounting/intrastat/tests/intrastat.xsd"),
                file});
    ASSERT_TRUE(lint.waitForFinished(60000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(IntrastatDeclarationNo, '') FROM C_GLSetup WHERE Id = '1'")), "1");
    // A number that was never stored is NULL and is read here as empty text, so this tells
    // "untouched" apart from a stored 0.
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(IntrastatDeclarationNo, '') FROM C_GLSetup WHERE Id = '2'")), "");
    // The next declaration takes the next number; a cancelled save dialog writes nothing and stores nothing.
    int next = 0;
    // A new hook for the second run, which expects 1 + 1 = 2. The phone is filled in again so that
    // its absence cannot end the run before the save dialog.
    journal->ShowDeclarationDialog = [&](TfIntrastatDeclaration *d) {
        next = d->edDeclarationNo->Value();
        d->edEmployeePhone->SetText(QStringLiteral("02 980 1240"));
        return true;
    };
    // Without this the file of the first run would still be there, and the check that the
    // cancelled save wrote nothing would fail.
    QFile::remove(file);
    ui.ExpectSaveFile(QString());
    journal->acGenerateDeclarationXML->Execute();
    EXPECT_EQ(next, 2);
    EXPECT_FALSE(QFile::exists(file));
    // The dialog offered 2 but the company still has 1: a number is used up when the declaration
    // is written, not when it is shown. The same 2 is therefore free for the next attempt.
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(IntrastatDeclarationNo, '') FROM C_GLSetup WHERE Id = '1'")), "1");
    // A line changed to the other flow beside a line of the batch's flow: the server refuses it with its reason, the
    // line stays unsaved and no file is made of it.
    journal->cdsMaster->Last();
    journal->cdsMaster->Edit();
    journal->cdsMaster->FieldByName(QStringLiteral("RowType"))->SetAsInteger(0);
    // Post keeps the change in the screen's dataset. The messages are queued after it, because the
    // server gets to see the line when the file command tries to save it.
    journal->cdsMaster->Post();
    ui.ExpectMessage(mrOk, QStringLiteral("другия поток"));
    ui.ExpectMessage(mrOk, QStringLiteral("Редовете не са записани"));
    journal->acGenerateXMLFile->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_IntrastatDeclaration WHERE RowType = 0")), "0");
    // The refused change is still pending in the dataset; it is dropped so that nothing unsaved is
    // left when the screen closes.
    journal->cdsMaster->CancelUpdates();
}

TEST_F(DeclarationScreensTest, TheEnvelopesTotalsAndItemsAreOfTheSameSavedLines)
{
    login("SYSADMIN", "admin");
    auto *journal =
        opened<TfEdIntrastatJournal>(11160,
                                     FilterRows().Where(QStringLiteral("JournalBatch_Id"), QStringLiteral("="),
                                                        Variant(QStringLiteral("ИНТР-И-0324"))));
    ASSERT_NE(journal, nullptr);
    auto dir = MakeTestFolder(QStringLiteral("intrastat"));
    const QString file = dir->path() + QStringLiteral("/deklaracia.xml");
    // A new line not saved yet: the server's totals and the file's items both count it once it is saved.
    journal->cdsMaster->Append();
    const struct {
        const char *field;
        Variant value;
    } values[] = {{"Item_Id", Variant(QStringLiteral("84713000"))},
                  {"Country_Code", Variant(QStringLiteral("DE"))},
                  {"CountryOfOrigin", Variant(QStringLiteral("CN"))},
                  {"DealKind", Variant(QStringLiteral("11"))},
                  {"StatProcedure", Variant(QStringLiteral("1"))},
                  {"TermsOfDelivery", Variant(QStringLiteral("DAP"))},
                  {"TransportType", Variant(QStringLiteral("3"))},
                  {"TransportNationality", Variant(QStringLiteral("DE"))},
                  {"Region_Code", Variant(QStringLiteral("22"))},
                  {"Weight", Variant(12.0)},
                  {"Quantity_ExMeasure", Variant(10.0)},
                  {"Value_LCY", Variant(38400.0)},
                  {"StatValue_LCY", Variant(38900.0)}};
    // The values go in as Variants, so text and number fields can share one table and one loop.
    for (const auto &v : values) journal->cdsMaster->FieldByName(QString::fromLatin1(v.field))->SetValue(v.value);
    journal->cdsMaster->Post();
    QString shownTotals;
    journal->ShowDeclarationDialog = [&](TfIntrastatDeclaration *d) {
        shownTotals = d->edTotalAmount->Text() + u' ' + d->edLinesCount->Text();
        d->edEmployeePhone->SetText(QStringLiteral("02 980 1240"));
        return true;
    };
    ui.ExpectSaveFile(file);
    journal->acGenerateDeclarationXML->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The saved lines give 57800.4 and the new one adds 38400, so 96200.4 over 2 + 1 = 3 lines.
    // The server sums the table and not the screen's rows, so the total is right only if the line
    // was saved before the header was asked for.
    EXPECT_EQ(shownTotals, "96200.4 3");
    const QString xml = QString::fromUtf8(read(file));
    EXPECT_EQ(xml.count(QStringLiteral("<Item>")), 3);
    EXPECT_TRUE(xml.contains(QStringLiteral("<totalInvoicedAmount>96200.4</totalInvoicedAmount>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<invoicedAmount>38400</invoicedAmount>")));
    // Confirms in the table itself that the new line was stored under this batch, not merely
    // counted by the screen.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM G_IntrastatDeclaration WHERE JournalBatch_Id = 'ИНТР-И-0324'")),
        "3");
}

TEST_F(DeclarationScreensTest, TheCreditRegisterWritesTheMonthsArchivesAndMarksItsCompanysRows)
{
    login("SYSADMIN", "admin");
    auto *setup = opened<TfCCRSetup>(4060);
    ASSERT_NE(setup, nullptr);
    auto dir = MakeTestFolder(QStringLiteral("ccr"));
    const QString folder = dir->path() + QStringLiteral("/export/");
    // The picker returns the folder without a slash at the end, while the field is expected to
    // hold it with one. The archive paths below are made by adding the name straight to the
    // folder, so they depend on that slash.
    setup->PickFolder = [&](const QString &) { return dir->path() + QStringLiteral("/export"); };
    setup->btnSelectDir->Click();
    EXPECT_EQ(setup->cdsMaster->FieldByName(QStringLiteral("BORRFile"))->AsString(), folder);
    setup->acSave->Execute();
    const QString golden =
        QString::fromUtf8(CORVAN_SOURCE_DIR) + QStringLiteral("/accounting/creditreg/tests/golden/demo/");
    // The positions of the two radio groups and the archives that one export should make of them.
    // The names are in the order in which ExportedArchives() lists them, since the whole lists are
    // compared.
    const struct {
        int fileType, reportType;
        QStringList archives;
    } cases[] = {
        {0, 0, {QStringLiteral("BORR_12345_24033100_W1251"), QStringLiteral("CRED_12345_24033100_W1251")}},
        {0, 1, {QStringLiteral("CUCR_12345_24033100_W1251")}},
        {1, 1, {QStringLiteral("CREV_12345_24033100_03_W1251")}},
    };
    for (const auto &c : cases) {
        setup->rgFileType->SetItemIndex(c.fileType);
        setup->rgReportType->SetItemIndex(c.reportType);
        // Makes sure that both choices took hold before exporting, otherwise another report would
        // be written. The two positions are joined into one number, so 1 and 1 give 11, and one
        // assertion covers both.
        ASSERT_EQ(setup->rgFileType->ItemIndex() * 10 + setup->rgReportType->ItemIndex(),
                  c.fileType * 10 + c.reportType);
        ui.ExpectMessage(mrOk, QStringLiteral("Записани архиви:"));
        setup->btnExport->Click();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        QStringList expected;
        for (const QString &a : c.archives) expected << folder + a + QStringLiteral(".zip");
        EXPECT_EQ(setup->ExportedArchives(), expected);
        for (const QString &a : c.archives) {
            // Python opens the archive, so the check does not rest on the program's own zip code.
            // A failed assert on the list of entries gives a non-zero exit code, which is tested
            // below. The bytes go out through stdout.buffer, which leaves encoding and line ends
            // alone, as a comparison byte for byte needs.
            QProcess p;
            p.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\nassert z.namelist() == "
                                    "[sys.argv[2]]\nsys.stdout.buffer.write(z.read(sys.argv[2]))\n"),
                     folder + a + QStringLiteral(".zip"), a + QStringLiteral(".txt")});
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            EXPECT_EQ(p.readAllStandardOutput(), read(golden + a + QStringLiteral(".txt"))) << a.toStdString();
            // The text file belongs inside the archive; none may be left beside it in the folder.
            EXPECT_FALSE(QFile::exists(folder + a + QStringLiteral(".txt")));
        }
    }
    // The sums deliberately have no condition on the company: a row marked for another company
    // would raise one of them. Joining with || also means that a register with no value at all
    // would turn the whole text into NULL and fail the comparison.
    EXPECT_EQ(stored(QStringLiteral("SELECT (SELECT sum(SentToCCR) FROM G_BORR) || ' ' || (SELECT sum(SentToCCR) FROM "
                                    "G_CRED) || ' ' || (SELECT sum(SentToCCR) FROM G_CUCR) || ' ' || (SELECT "
                                    "sum(SentToCCR) FROM G_CREV)")),
              "2 2 2 1");
    EXPECT_EQ(stored(QStringLiteral("SELECT LastExportDate || ' ' || LastMonthExportDate || ' ' || NumOfMonthCurr FROM "
                                    "C_CCRSetup WHERE Comp_Id = '1'")),
              "20240331 20240331 4");
    // Everything sent: the current report says so for each register and writes nothing.
    setup->rgFileType->SetItemIndex(0);
    setup->rgReportType->SetItemIndex(0);
    ui.ExpectMessage(mrOk, QStringLiteral("Няма записи за експорт. (BORR)"));
    ui.ExpectMessage(mrOk, QStringLiteral("Няма записи за експорт. (CRED)"));
    setup->btnExport->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // The previous export left an archive in this list, so an empty list shows that a run starts
    // it afresh even when it writes nothing.
    EXPECT_TRUE(setup->ExportedArchives().isEmpty());
    // The register list marks its rows as received.
    auto *borrowers = opened<TfBrCCRCheck>(4010);
    ASSERT_NE(borrowers, nullptr);
    // The menu item's handler is called directly, without a sender. It changes the rows in the
    // dataset; the save after it is what brings them to the database.
    borrowers->miReceivedInCCRClick(nullptr);
    borrowers->acSave->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT sum(ReceivedInCCR) FROM G_BORR WHERE Comp_Id = '1'")), "2");
}

TEST_F(DeclarationScreensTest, TheCreditRegisterLaysOutEachFileInAGridAndFillsItsRegisters)
{
    login("SYSADMIN", "admin");
    auto *setup = opened<TfCCRSetup>(4060);
    ASSERT_NE(setup, nullptr);
    const QString left = QStringLiteral("Ляво");
    // The layout of all the registers is kept as one XML text in a single field. The word passed
    // as left is the one that stands for left alignment, as it does in the grid's third column.
    const QList<ccr::TColumn> demo =
        ccr::ReadLayoutXml(setup->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString(), left);
    // Each register's grid holds its columns by caption, its drop-down the captions of its own fields.
    for (int reg = 0; reg < ccr::RegisterCount; ++reg) {
        SCOPED_TRACE(reg);
        TColumnLayoutGrid *grid = setup->LayoutGrid(reg);
        ASSERT_NE(grid, nullptr);
        QStringList names;
        // One list holds the columns of every register, and FieldType says which register a column
        // belongs to. The order is kept, so the comparison below covers the order of the columns
        // as well as their names.
        for (const ccr::TColumn &c : demo)
            if (c.FieldType == reg) names << c.FieldName;
        QStringList shown;
        for (const vat::TLedgerColumn &c : grid->Columns()) shown << c.FieldName;
        EXPECT_EQ(shown, names);
        EXPECT_EQ(grid->ColWidths(0), 250);
        EXPECT_EQ(grid->Cells(2, 0), "Позициониране");
    }
    TColumnLayoutGrid *cred = setup->LayoutGrid(ccr::rCRED);
    EXPECT_TRUE(cred->ItemsOf(0).contains(QStringLiteral("Договор №")));
    EXPECT_FALSE(cred->ItemsOf(0).contains(QStringLiteral("Име")));
    // The contracts' file laid out anew: the number right-aligned in 12, then the interest; saved with the rest.
    auto *page = dynamic_cast<TTabSheet *>(setup->FindComponent(QStringLiteral("tsExportSettings")));
    ASSERT_NE(page, nullptr);
    // The page and then the register's tab are brought to the front before the grid is made
    // active, since a control on a hidden page cannot take the keyboard focus.
    setup->pcMaster->SetActivePage(page);
    setup->tsRegisters->SetActivePageIndex(ccr::rCRED);
    setup->SetActiveControl(cred);
    // Row 0 is the header, so the loop stops with the header and one column row left. It deletes
    // row 2 each time, as the rows below move up: with 5 rows that is three deletions. Row 1 stays
    // and is overwritten afterwards.
    while (cred->RowCount() > 2) {
        cred->SelectCell(0, 2);
        cred->PressKey(VK_DELETE);
    }
    // Deleting in the grid has to put the dataset into edit, because the grid's layout is saved as
    // a field of that record.
    EXPECT_EQ(setup->cdsMaster->State(), dsEdit);
    EXPECT_TRUE(cred->EnterCellText(0, 1, QStringLiteral("Договор №")));
    EXPECT_TRUE(cred->EnterCellText(1, 1, QStringLiteral("12")));
    EXPECT_TRUE(cred->EnterCellText(2, 1, QStringLiteral("Дясно")));
    // Pressing Down on the last row is what adds row 2; the second column is typed there.
    cred->SelectCell(0, 1);
    cred->PressKey(VK_DOWN);
    EXPECT_TRUE(cred->EnterCellText(0, 2, QStringLiteral("Лихва %")));
    EXPECT_TRUE(cred->EnterCellText(1, 2, QStringLiteral("6")));
    EXPECT_TRUE(cred->EnterCellText(2, 2, left));
    setup->acSave->Execute();
    ASSERT_EQ(setup->cdsMaster->State(), dsBrowse);
    QList<ccr::TColumn> expected;
    for (const ccr::TColumn &c : demo)
        if (c.FieldType != ccr::rCRED) expected << c;
    // Read from the database and not from the grid, so this covers the way through the XML and
    // back.
    const QList<ccr::TColumn> saved = ccr::ReadLayoutXml(
        stored(QStringLiteral("SELECT ExportColSettings FROM C_CCRSetup WHERE Comp_Id = '1'")), left);
    QStringList savedCred, savedOthers, expectedOthers;
    for (const ccr::TColumn &c : saved)
        (c.FieldType == ccr::rCRED ? savedCred : savedOthers)
            << QStringLiteral("%1:%2:%3").arg(c.FieldName).arg(c.FieldSize).arg(c.Left ? 'L' : 'R');
    for (const ccr::TColumn &c : expected)
        expectedOthers << QStringLiteral("%1:%2:%3").arg(c.FieldName).arg(c.FieldSize).arg(c.Left ? 'L' : 'R');
    // The user typed captions and the layout stores field names: "Договор №" became CRED_NO and
    // "Лихва %" became CRED_INTR, while "Дясно" became R.
    EXPECT_EQ(savedCred, (QStringList{"CRED_NO:12:R", "CRED_INTR:6:L"}));
    EXPECT_EQ(savedOthers, expectedOthers);

    // Filling: the current report's borrowers and contracts from the invoices paid later (the contract number the
    // invoice's, no interest), then the monthly report; each told as done.
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията завърши успешно."));
    setup->btnGenerate->Click();
    // The expected count is worked out from the entries themselves: type 1, not annulled, a
    // positive amount, and due on a later day than posted. Cutting both dates to 8 characters
    // compares days without the time, so an invoice due on its posting day does not count.
    const QString credits = stored(QStringLiteral(
        "SELECT count(*) FROM G_ContragentEntry e WHERE e.Comp_Id = '1' AND e.DocumentType = 1 AND e.Annul = 0 AND "
        "e.Amount > 0 AND substr(e.DueDate, 1, 8) > substr(e.PostingDate, 1, 8)"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_CRED WHERE Comp_Id = '1' AND Entry_Id IS NOT NULL")),
              credits);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_CRED r JOIN G_ContragentEntry e ON e.Id = r.Entry_Id "
                                    "WHERE r.CRED_NO <> e.DocumentNo OR r.CRED_INTR <> 0")),
              "0");
    // Without this the equality above would also hold if there were no such invoices and nothing
    // had been filled.
    EXPECT_NE(stored(QStringLiteral("SELECT count(*) FROM G_CRED WHERE Comp_Id = '1' AND Entry_Id IS NOT NULL")), "0");
    // Each filled contract needs a borrower in the same company. IS is used instead of = because
    // it also matches NULL with NULL, so a contract and a borrower that both lack the number still
    // count as a pair.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_CRED r WHERE r.Entry_Id IS NOT NULL AND NOT EXISTS "
                                    "(SELECT 1 FROM G_BORR b WHERE b.Comp_Id = r.Comp_Id AND b.BORR_BULSTAT IS "
                                    "r.BORR_BULSTAT)")),
              "0");
    setup->rgReportType->SetItemIndex(1);
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията завърши успешно."));
    setup->btnGenerate->Click();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM G_CUCR u JOIN G_CRED r ON r.Id = u.Cred_Id WHERE u.Comp_Id = "
                                    "'1' AND u.CRED_NO <> r.CRED_NO")),
              "0");
}

TEST_F(DeclarationScreensTest, TheReportResultWritesItsPageWithTheLinesFlags)
{
    login("SYSADMIN", "admin");
    TDefaultValues report;
    report.append(TDefaultValue{QStringLiteral("Report_Id"), Variant(QStringLiteral("ОПР")), 0, false});
    RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, report);
    auto *result = FindOpenScreen<TfBrAccountReportResult>();
    ASSERT_NE(result, nullptr);
    // The parameters are pairs of name and value, with the dates as day.month.year text. A Null
    // object means that the report is not limited to one.
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("StartDate")), Variant(QStringLiteral("01.03.2024"))}),
                    VarArrayOf({Variant(QStringLiteral("EndDate")), Variant(QStringLiteral("31.03.2024"))}),
                    VarArrayOf({Variant(QStringLiteral("Object")), Variant::Null()}),
                    VarArrayOf({Variant(QStringLiteral("Report")), Variant(QStringLiteral("ОПР"))})});
    result->SetPblFilter(Variant::Null(), params, false);
    ASSERT_TRUE(result->cdsMaster->Active());
    EXPECT_EQ(rows(result->cdsMaster), 3);
    // The report's columns: its two common ones; the receivables' line fills the first with its own closing balance.
    QStringList names;
    for (TField *f : result->cdsMaster->Fields()) names << f->FieldName();
    // Sorted so that the check does not depend on the order of the columns. Five names are fixed;
    // the two Cyrillic ones come from the report's own columns.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Bold", "Description", "Italic", "Line_No", "Underline", "Дебит", "Кредит"}));
    EXPECT_EQ(result->cdsMaster->FieldByName(QStringLiteral("Кредит"))->DisplayFormat(), "#,##0.00");
    // rows() left the cursor on the first line; the receivables are on the last.
    result->cdsMaster->Last();
    // A closing balance has no start date: all debits less all credits of account 411 up to and
    // including 31 March. Both sides are written with two decimals and compared as text, which
    // avoids comparing floating-point numbers for equality.
    const QString closing = stored(QStringLiteral(
        "SELECT printf('%.2f', total(DebitAmount) - total(CreditAmount)) FROM G_LEntry WHERE Comp_Id = '1' AND "
        "GLAccount_Id = '411' AND substr(PostingDate, 1, 8) <= '20240331'"));
    EXPECT_EQ(QString::number(result->cdsMaster->FieldByName(QStringLiteral("Дебит"))->AsFloat(), 'f', 2), closing);
    // The column has to stay empty for this line, which is not the same as showing a zero.
    EXPECT_TRUE(result->cdsMaster->FieldByName(QStringLiteral("Кредит"))->IsNull());
    QString verb, opened;
    // Keeps the page from being opened in an outside program and records what would have been
    // opened. The path is used again further down, after the second preview.
    result->ShellOpen = [&](const QString &v, const QString &f) {
        verb = v;
        opened = f;
    };
    result->acPreview->Execute();
    EXPECT_EQ(verb, "open");
    EXPECT_EQ(opened, TfBrAccountReportResult::FileName());
    // The page is written in windows-1251, so it is decoded first; read as UTF-8 its Cyrillic text
    // would match nothing.
    const QString page = QStringDecoder("windows-1251").decode(read(opened));
    EXPECT_TRUE(
        page.startsWith(QStringLiteral("<head> <meta http-equiv=\"Content-Type\" content=\"text/html; "
                                       "charset=windows-1251\"> </head> \r\nДемо Трейд ООД<Br>\r\nСправка : ОПР<Br>")))
        << page.left(300).toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Обект")));
    // The description holds & and < >, which must be escaped in HTML. The printed form below shows
    // the same text unescaped.
    EXPECT_TRUE(page.contains(QStringLiteral("Разходи за материали &amp; услуги &lt;ДМА&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("<u><i><b>Вземания от клиенти</b></i></u>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Кредит")));

    // Printed through the report engine (to a file here): the header lines, the columns' titles and the lines.
    auto dir = MakeTestFolder(QStringLiteral("report-print"));
    const QString pdf = dir->path() + QStringLiteral("/result.pdf");
    // Sends the report to a PDF instead of a printer. The settings are on the shared DM->RvSystem,
    // so they stay in force for later prints until something changes them.
    DM->RvSystem->DefaultDest = rdFile;
    DM->RvSystem->OutputFileName = pdf;
    ASSERT_TRUE(result->RunPrintForm());
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *part :
         {"Демо Трейд ООД", "Справка : ОПР", "Начална дата : 01.03.2024", "Крайна дата : 31.03.2024", "Дебит", "Кредит",
          "Приходи от продажби", "Разходи за материали & услуги <ДМА>", "Вземания от клиенти", "1/1"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(part))) << part << "\n" << printed.toStdString();
    // The flags steer how a line looks and are not columns of the printed table.
    EXPECT_FALSE(printed.contains(QStringLiteral("Underline")));
    // The print command itself goes to the printer (this machine has none, which the engine says).
    DM->RvSystem->DefaultDest = rdFile;
    ui.ExpectMessage(mrOk, QStringLiteral("Няма инсталиран принтер."));
    result->acPrint->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(DM->RvSystem->DefaultDest, rdPrinter);

    // With an object (a business group): the page names it; a group the company lacks is said, the rows stay.
    auto withObject = [](const char *object) {
        return VarArrayOf({VarArrayOf({Variant(QStringLiteral("StartDate")), Variant(QStringLiteral("01.03.2024"))}),
                           VarArrayOf({Variant(QStringLiteral("EndDate")), Variant(QStringLiteral("31.03.2024"))}),
                           VarArrayOf({Variant(QStringLiteral("Object")), Variant(QString::fromLatin1(object))}),
                           VarArrayOf({Variant(QStringLiteral("Report")), Variant(QStringLiteral("ОПР"))})});
    };
    result->SetPblFilter(Variant::Null(), withObject("1"), false);
    ASSERT_TRUE(result->cdsMaster->Active());
    EXPECT_EQ(rows(result->cdsMaster), 3);
    result->acPreview->Execute();
    EXPECT_TRUE(QString(QStringDecoder("windows-1251").decode(read(opened))).contains(QStringLiteral("Обект : 1<Br>")));
    ui.ExpectMessage(mrOk, QStringLiteral("Обектът \"99\" не е обект на фирмата."));
    // The refusal must leave the result of the previous call in place, so the three rows counted
    // next are those of object 1.
    result->SetPblFilter(Variant::Null(), withObject("99"), false);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(rows(result->cdsMaster), 3);
}

TEST_F(DeclarationScreensTest, ABudgetIsCopiedUnderANameWithAQuoteAndTheScreenShowsTheCopy)
{
    login("SYSADMIN", "admin");
    auto *budget = opened<TfEdBudget>(11961);
    ASSERT_NE(budget, nullptr);
    budget->ShowBudget(QStringLiteral("БЮ-2024"), QStringLiteral("Оперативен бюджет"));
    EXPECT_EQ(rows(budget->cdsMaster), 3);
    budget->AskCopyKind = [] { return 1; };
    // Answers the question for the new budget through its reference parameters; true means go on.
    // The apostrophe in the name would end a text literal early if the name were pasted into an
    // SQL statement, so the copy succeeds only if it is passed on correctly.
    budget->AskNewBudget = [](QString &name, int &year) {
        name = QStringLiteral("Бюджет на O'Брайън");
        year = 2025;
        return true;
    };
    budget->acCopyNew->Execute();
    EXPECT_EQ(budget->BudgetId(), "БЮ-2025-1");
    EXPECT_EQ(budget->edBudgetName->Text(), "Бюджет на O'Брайън");
    EXPECT_EQ(rows(budget->cdsMaster), 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name || ' ' || Year FROM N_Budget WHERE Id = 'БЮ-2025-1'")),
              "Бюджет на O'Брайън 2025");
    // The same name and year again: the server's reason under the error text; the screen keeps the budget.
    ui.ExpectMessage(mrOk, QStringLiteral("вече има"));
    // Both hooks are still set, so this run asks for exactly the same name and year as the one
    // before.
    budget->acCopyNew->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(budget->BudgetId(), "БЮ-2025-1");
    // A new line belongs to the budget shown.
    budget->acInsertRecord->Execute();
    EXPECT_EQ(budget->cdsMaster->FieldByName(QStringLiteral("Master_Id"))->AsString(), "БЮ-2025-1");
    budget->cdsMaster->Cancel();
}

TEST_F(DeclarationScreensTest, TheBudgetScreenOpensOnTheBudgetOfTheLineItIsGiven)
{
    login("SYSADMIN", "admin");
    // Opened on a line of a budget of another year than the current one: the line's budget.
    const QString line =
        stored(QStringLiteral("SELECT Id FROM N_BudgetDetails WHERE Master_Id = 'БЮ-2024' AND Account_Id = '601'"));
    auto *budget =
        opened<TfEdBudget>(11961, FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(line)));
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->BudgetId(), "БЮ-2024");
    EXPECT_EQ(budget->edBudgetName->Text(), "Оперативен бюджет");
    // The line asked for, under its budget.
    ASSERT_EQ(rows(budget->cdsMaster), 1);
    EXPECT_EQ(budget->cdsMaster->FieldByName(QStringLiteral("Account_Id"))->AsString(), "601");
}

}   // namespace DeclarationScreensTestUnit
