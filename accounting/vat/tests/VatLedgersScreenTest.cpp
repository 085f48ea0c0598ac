// The VAT ledgers screen against the real application server with the demo month (March 2024): the period and its
// range (a leap February, January's previous month), the generation of both ledgers and of the return, the four
// files compared byte for byte with the files laid out from the layouts' tables, the refusals of a wrong path or
// name, an empty ledger told instead of written, the column layout edited and stored, and an invoice of two rates
// posted through the server and written with each rate's columns, a rate without columns refused, and the VIES
// declaration of a supply's 0 % base only.
#include "accounting/vat/ColumnLayoutGrids.h"
#include "accounting/vat/VatLedgerExport.h"
#include "accounting/vat/uEdVATLedgers.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestFolder.h"
#include "testkit/TestServer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace VatLedgersScreenTestUnit {

QByteArray fileBytes(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray golden(const char *Name)
{
    return fileBytes(QStringLiteral(CORVAN_SOURCE_DIR) + QStringLiteral("/") + QString::fromLatin1(Name));
}

class VatLedgersScreenTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("vat-ledgers"));
        if (HasFatalFailure()) return;
        folder = MakeTestFolder(QStringLiteral("vat-files"));
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return;
        RequestForm(1150, {so_Normal});
        screen = FindOpenScreen<TfEdVATLedgers>();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->cdsMaster->Active());
        screen->cbMonths->SetItemIndex(2);
        screen->eYear->SetValue(2024);
        screen->SetStartAndEndDate();
        paths(folder->path() + QStringLiteral("/nap"));
        screen->acSave->Execute();
        ASSERT_EQ(screen->cdsMaster->State(), dsBrowse);
    }
    void TearDown() override
    {
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    // Entries as a posting writes them: by the server's own connection (no session writes entries).
    void posted(const QString &sql)
    {
        Database db;
        db.Open(ScreenServerTest::server->DbPath(), QString());
        db.ExecScript(sql);
    }
    void paths(const QString &Dir)
    {
        TDataSet *m = screen->cdsMaster;
        m->Edit();
        m->FieldByName(QStringLiteral("LabelFile"))->SetAsString(Dir + QStringLiteral("/deklar.txt"));
        m->FieldByName(QStringLiteral("PurchFile"))->SetAsString(Dir + QStringLiteral("/POKUPKI.txt"));
        m->FieldByName(QStringLiteral("SalesFile"))->SetAsString(Dir + QStringLiteral("/prodagbi.txt"));
        m->FieldByName(QStringLiteral("VIESFile"))->SetAsString(Dir + QStringLiteral("/vies.txt"));
    }
    QString raised(void (TfEdVATLedgers::*Handler)(TObject *))
    {
        try {
            (screen->*Handler)(screen);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    std::unique_ptr<QTemporaryDir> folder;
    TfEdVATLedgers *screen = nullptr;
};

TEST_F(VatLedgersScreenTest, TheDemoMonthGivesTheFourFilesByteForByte)
{
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), screen->edEndingDate->Date()), "20240331");
    ui.ExpectMessage(mrOk, QStringLiteral("Генерирането на ДДС дневниците приключи успешно!"));
    screen->miGenVATLedgerALLClick(screen);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Only the VIES file confirms itself when all four are written.
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията приключи успешно"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miExportAllClick), "");
    EXPECT_EQ(ui.PendingExpectations(), 0);
    const QString dir = folder->path() + QStringLiteral("/nap/");
    EXPECT_EQ(fileBytes(dir + QStringLiteral("deklar.txt")), golden("accounting/vat/tests/golden/deklar_demo.txt"));
    EXPECT_EQ(fileBytes(dir + QStringLiteral("POKUPKI.txt")), golden("accounting/vat/tests/golden/pokupki_demo.txt"));
    EXPECT_EQ(fileBytes(dir + QStringLiteral("prodagbi.txt")), golden("accounting/vat/tests/golden/prodagbi_demo.txt"));
    EXPECT_EQ(fileBytes(dir + QStringLiteral("vies.txt")), golden("base/exchange/tests/golden/vies_demo.txt"));
}

TEST_F(VatLedgersScreenTest, AWrongPathOrNameIsRefusedBeforeAnythingIsWritten)
{
    TDataSet *m = screen->cdsMaster;
    m->Edit();
    m->FieldByName(QStringLiteral("PurchFile"))->SetAsString(folder->path() + QStringLiteral("/nap/pokupki1.txt"));
    const QString why = raised(&TfEdVATLedgers::miPurchClick);
    EXPECT_TRUE(why.contains(QStringLiteral("Покупки")) && why.contains(QStringLiteral("pokupki.txt")))
        << why.toStdString();
    m->FieldByName(QStringLiteral("SalesFile"))->SetAsString(QString());
    EXPECT_TRUE(raised(&TfEdVATLedgers::miSalesClick).contains(QStringLiteral("prodagbi.txt")));
    // A path error of the return stops the files after it.
    m->FieldByName(QStringLiteral("LabelFile"))->SetAsString(folder->path() + QStringLiteral("/nap/etiket.txt"));
    EXPECT_FALSE(raised(&TfEdVATLedgers::miExportAllClick).isEmpty());
    EXPECT_FALSE(QFile::exists(folder->path() + QStringLiteral("/nap/vies.txt")));
    EXPECT_TRUE(screen->ShowGenMessage);
}

TEST_F(VatLedgersScreenTest, AnEmptyLedgerIsAnEmptyFileAndAnEmptyVIESDeclarationIsTold)
{
    screen->cbMonths->SetItemIndex(4);   // May 2024: no document
    screen->SetStartAndEndDate();
    // The ledger without lines: an empty file, no message (a message box would be unexpected here).
    EXPECT_EQ(raised(&TfEdVATLedgers::miPurchClick), "");
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ui.ExpectMessage(mrOk, QStringLiteral("VIES декларацията за периода няма редове"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miVIESClick), "");
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(QDir(folder->path() + QStringLiteral("/nap")).entryList(QDir::Files), QStringList({"POKUPKI.txt"}));
    EXPECT_EQ(QFileInfo(folder->path() + QStringLiteral("/nap/POKUPKI.txt")).size(), 0);
    // The return of a month never generated is refused with the period named.
    EXPECT_TRUE(raised(&TfEdVATLedgers::miLabelClick).contains(QStringLiteral("202405")));
}

TEST_F(VatLedgersScreenTest, ThePeriodPresetsAndTheRangeFollowTheMonthALeapFebruaryIncluded)
{
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), TfEdVATLedgers::GetPeviousMonth(EncodeDate(2024, 1, 15))),
              "20231201");
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), TfEdVATLedgers::GetPeviousMonth(EncodeDate(2024, 3, 31))),
              "20240201");
    screen->cbMonths->SetItemIndex(1);
    screen->cbMonthsChange(screen);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), screen->edEndingDate->Date()), "20240229");
    screen->eYear->SetValue(2023);
    screen->eYearChange(screen);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), screen->edEndingDate->Date()), "20230228");
    EXPECT_EQ(screen->Period(), "202302");
    EXPECT_EQ(screen->cbMonths->Items()->Strings(1), QStringLiteral(" февруари"));
}

TEST_F(VatLedgersScreenTest, TheColumnLayoutIsEditedStoredAndWritesTheFile)
{
    TColumnLayoutGrid *purch = screen->LayoutGrid(1);
    TColumnLayoutGrid *sale = screen->LayoutGrid(0);
    ASSERT_NE(purch, nullptr);
    ASSERT_NE(sale, nullptr);
    EXPECT_EQ(purch->Name(), "asgPurch");
    // The demo layout shown by the fields' captions: every stored column (no field lost), in its order.
    const QString demo = screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString();
    ASSERT_EQ(purch->RowCount() - 1, 13);
    ASSERT_EQ(sale->RowCount() - 1, 15);
    EXPECT_EQ(purch->Columns(), vat::LayoutColumns(demo, 1));
    EXPECT_EQ(sale->Columns(), vat::LayoutColumns(demo, 0));
    EXPECT_EQ(purch->Rows(1).value(0), "Данъчен период");
    EXPECT_EQ(purch->Cells(0, 0), "Поле");
    // The drop-downs: the purchase fields' captions (none of the sales ledger's) and the two alignment texts.
    EXPECT_TRUE(purch->ItemsOf(0).contains(QStringLiteral("ДДС с пълен кредит")));
    EXPECT_FALSE(purch->ItemsOf(0).contains(QStringLiteral("ДДС 20%")));
    EXPECT_TRUE(sale->ItemsOf(0).contains(QStringLiteral("ДДС 20%")));
    EXPECT_EQ(purch->ItemsOf(2), (QStringList{"Ляво", "Дясно"}));
    EXPECT_TRUE(purch->ItemsOf(1).isEmpty());

    // Delete by key while more than one row is left, then the last row emptied by the row action.
    auto *page = dynamic_cast<TTabSheet *>(screen->FindComponent(QStringLiteral("tsExportSettings")));
    ASSERT_NE(page, nullptr);
    screen->pcMaster->SetActivePage(page);
    screen->tsExportType->SetActivePageIndex(1);
    screen->SetActiveControl(purch);
    while (purch->RowCount() > 2) {
        purch->SelectCell(0, purch->RowCount() - 1);
        purch->PressKey(VK_DELETE);
    }
    EXPECT_EQ(screen->cdsMaster->State(), dsEdit);
    purch->PressKey(VK_DELETE);
    EXPECT_EQ(purch->RowCount(), 2);
    EXPECT_EQ(purch->Cells(0, 1), "Данъчен период");
    screen->acDeleteColorRow->Execute();
    EXPECT_EQ(purch->RowCount(), 2);
    EXPECT_EQ(purch->Cells(0, 1), "");
    screen->acCancel->Execute();
    ASSERT_EQ(screen->cdsMaster->State(), dsBrowse);

    // The document number and the VAT with full credit chosen from the drop-downs (a caption of no field is
    // refused), a row added by Down on the last row; the number moved behind by the row action.
    struct Entry {
        int col, row;
        const char *text;
        bool taken;
    };
    const Entry entries[] = {{0, 1, "Няма такова поле", false},
                             {0, 1, "Номер на документа", true},
                             {1, 1, "20", true},
                             {2, 1, "Вляво", false},
                             {2, 1, "Ляво", true}};
    for (const Entry &e : entries)
        EXPECT_EQ(purch->EnterCellText(e.col, e.row, QString::fromUtf8(e.text)), e.taken) << e.text;
    EXPECT_EQ(screen->cdsMaster->State(), dsEdit);
    purch->SelectCell(0, 1);
    purch->PressKey(VK_DOWN);
    ASSERT_EQ(purch->RowCount(), 3);
    EXPECT_TRUE(purch->EnterCellText(0, 2, QStringLiteral("ДДС с пълен кредит")));
    EXPECT_TRUE(purch->EnterCellText(1, 2, QStringLiteral("15")));
    EXPECT_TRUE(purch->EnterCellText(2, 2, QStringLiteral("Дясно")));
    purch->SelectCell(0, 1);
    screen->acLevelDown->Execute();
    EXPECT_EQ(purch->Row(), 2);
    screen->acSave->Execute();
    const QString stored = screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString();
    EXPECT_EQ(vat::LayoutColumns(stored, 1),
              (QList<vat::TLedgerColumn>{{"VATFullCredit", "15", "Дясно"}, {"DocumentNo", "20", "Ляво"}}));
    EXPECT_EQ(vat::LayoutColumns(stored, 0), vat::LayoutColumns(demo, 0));
    // Enter in a grid goes to the OK button.
    screen->SetActiveControl(purch);
    purch->PressKey(VK_RETURN);
    EXPECT_EQ(screen->ActiveControl(), screen->btnOk);
    ui.ExpectMessage(mrOk, QStringLiteral("Генерирането на ДДС дневник покупки приключи успешно!"));
    screen->miGenVATLedgersPurchClick(screen);
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията завърши успешно."));
    EXPECT_EQ(raised(&TfEdVATLedgers::miPurchClick), "");
    EXPECT_EQ(fileBytes(folder->path() + QStringLiteral("/nap/POKUPKI.txt")),
              QByteArray("         640.000000004511          \r\n"
                         "          90.000000000877          \r\n"
                         "           0.000000000312          \r\n"));
    // A value longer than its column is refused with the record named, and the file stays as it was.
    EXPECT_TRUE(purch->EnterCellText(1, 1, QStringLiteral("5")));
    screen->acSave->Execute();
    EXPECT_EQ(vat::LayoutColumns(screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString(), 1)
                  .value(0)
                  .FieldSize,
              "5");
    ui.ExpectMessage(mrOk, QStringLiteral("ред 1, поле VATFullCredit"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miPurchClick), "");
    EXPECT_EQ(fileBytes(folder->path() + QStringLiteral("/nap/POKUPKI.txt")).size(), 3 * 37);
    // Both grids emptied and saved: the layout is empty, read back as empty grids.
    for (TColumnLayoutGrid *g : {sale, purch}) {
        screen->tsExportType->SetActivePageIndex(g == sale ? 0 : 1);
        screen->SetActiveControl(g);
        while (g->RowCount() > 2 || !g->Cells(0, 1).isEmpty()) screen->acDeleteColorRow->Execute();
    }
    screen->acSave->Execute();
    EXPECT_TRUE(screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->IsNull());
}

// A sale document of two rates posted through the server (line 1 at 20 %, line 2 at 9 %): the sales ledger of June
// 2024 generated from the screen has its line with each rate's base and VAT, and the file written in a layout with
// the 9 % columns after the 20 % ones carries them in their places.
TEST_F(VatLedgersScreenTest, ATwoRateInvoiceIsWrittenWithEachRatesColumns)
{
    TrdmCorvanClient *server = DM->GetServerMethods();
    ASSERT_EQ(server->ExecuteSQLScript(QStringLiteral("UPDATE D_SaleLine SET VATPercent = 9 WHERE Id = 'SL-1-0004'")),
              0);
    Variant created;
    ASSERT_EQ(server->PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    const QString number = VarToStr(created.Elements().value(2));
    ASSERT_FALSE(number.isEmpty());

    // The 9 % columns are fields of the sales ledger the layout editor offers.
    for (const char *caption : {"Данъчна основа 9%", "ДДС 9%"})
        EXPECT_TRUE(screen->LayoutGrid(0)->ItemsOf(0).contains(QString::fromUtf8(caption))) << caption;
    QList<vat::TLedgerColumn> sales =
        vat::LayoutColumns(screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString(), 0);
    const qsizetype vat20 = sales.indexOf(vat::TLedgerColumn{"VAT20", "15", "Дясно"});
    ASSERT_GE(vat20, 0);
    sales.insert(vat20 + 1, {"Base9", "15", "Дясно"});
    sales.insert(vat20 + 2, {"VAT9", "15", "Дясно"});
    screen->cdsMaster->Edit();
    screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))
        ->SetAsString(vat::LayoutXml(
            sales,
            vat::LayoutColumns(screen->cdsMaster->FieldByName(QStringLiteral("ExportColSettings"))->AsString(), 1)));
    screen->LoadDataFromXml();
    screen->acSave->Execute();
    ASSERT_EQ(screen->cdsMaster->State(), dsBrowse);

    screen->cbMonths->SetItemIndex(5);
    screen->SetStartAndEndDate();
    ui.ExpectMessage(mrOk, QStringLiteral("Генерирането на ДДС дневник продажби приключи успешно!"));
    screen->miGenVATLedgerSalesClick(screen);
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miSalesClick), "");
    EXPECT_EQ(ui.PendingExpectations(), 0);
    const QList<QByteArray> lines = fileBytes(folder->path() + QStringLiteral("/nap/prodagbi.txt")).split('\n');
    QByteArray line;
    for (const QByteArray &l : lines)
        if (l.contains(number.toLatin1())) line = l;
    // Total, 20 %, 9 %, VOD, 0 %, exempt: 113.24 at 20 % is 22.65, 31.48 at 9 % is 2.83.
    QByteArray amounts;
    for (const char *a : {"144.72", "25.48", "113.24", "22.65", "31.48", "2.83", "0.00", "0.00", "0.00"})
        amounts += QByteArray(a).rightJustified(15, ' ');
    EXPECT_TRUE(line.endsWith(amounts + "\r")) << line.toStdString();
    EXPECT_TRUE(line.startsWith("202406")) << line.toStdString();
}

// A sale entry of a rate the ledger has no columns for: the generation is refused (the server's log names the
// document) and the period's ledger stays as it was.
TEST_F(VatLedgersScreenTest, ARateWithoutColumnsRefusesTheGenerationAndKeepsTheLedger)
{
    ui.ExpectMessage(mrOk, QStringLiteral("Генерирането на ДДС дневник продажби приключи успешно!"));
    screen->miGenVATLedgerSalesClick(screen);
    TrdmCorvanClient *server = DM->GetServerMethods();
    auto ledger = [server] {
        Variant row;
        server->RequestValue(-1,
                             QStringLiteral("SELECT group_concat(DocumentNo || printf(':%.2f', TotalBase), ' ') FROM "
                                            "G_VATSalesLedger WHERE Comp_Id = '1' AND TaxPeriod = '202403'"),
                             QString(), Variant::Null(), row, false);
        return VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row)] : row);
    };
    const QString before = ledger();
    EXPECT_TRUE(before.contains(QStringLiteral("0000001201:5000.00"))) << before.toStdString();
    posted(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, "
                          "VATPercent) VALUES ('1', 'VAT-S-0001', '0000001201', '20240305', 10, 1, 10)"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miGenVATLedgerSalesClick),
              QStringLiteral("Грешка при генериране на ДДС дневник продажби!"));
    EXPECT_EQ(ledger(), before);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

// An intra-Community supply with a 20 % line beside its 0 % ones: the VIES declaration takes its 0 % base only, so
// the demo month's file is the same bytes as without that line.
TEST_F(VatLedgersScreenTest, TheVIESDeclarationTakesTheZeroRateBaseOfASupplyOnly)
{
    posted(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, "
                          "VATPercent) VALUES ('1', 'VAT-S-0002', '0000001202', '20240312', 300, 60, 20)"));
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията приключи успешно"));
    EXPECT_EQ(raised(&TfEdVATLedgers::miVIESClick), "");
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(fileBytes(folder->path() + QStringLiteral("/nap/vies.txt")),
              golden("base/exchange/tests/golden/vies_demo.txt"));
}

}   // namespace VatLedgersScreenTestUnit
