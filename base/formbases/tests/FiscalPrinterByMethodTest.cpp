// The payment methods' fiscal printers: the printers' method lists written from the grid's printer numbers and read
// back into them (a later printer wins, quotes doubled), the refusal of a printer number outside the printers, and
// the screen 11970 opened against the real server with the demo methods.
#include "base/formbases/uFiscalPrinterByMethod.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FiscalPrinterByMethodTestUnit {

namespace {

// Rows Id, PrinterIdx (0: empty).
std::unique_ptr<TClientDataSet> methods(const QList<std::pair<QString, int>> &rows)
{
    // The fields have to be defined before CreateDataSet, which builds the dataset from them; rows
    // can be appended only after that.
    auto cds = std::make_unique<TClientDataSet>(nullptr);
    cds->AddFieldDef("Id", TFieldType::ftString, 20);
    cds->AddFieldDef("PrinterIdx", TFieldType::ftInteger);
    cds->CreateDataSet();
    for (const auto &[id, printer] : rows) {
        cds->Append();
        cds->FieldByName("Id")->SetAsString(id);
        // A zero is not stored, so the field stays empty. That is how the tests make a method
        // without a printer.
        if (printer) cds->FieldByName("PrinterIdx")->SetAsInteger(printer);
        cds->Post();
    }
    return cds;
}

// Walks the whole dataset and leaves it at its end, so a caller that needs a current record must
// locate it again. The numbers are read as text, where an empty field stays distinct from 0.
QMap<QString, QString> printerNumbers(TDataSet *ds)
{
    QMap<QString, QString> out;
    ds->First();
    while (!ds->Eof()) {
        out[ds->FieldByName("Id")->AsString()] = ds->FieldByName("PrinterIdx")->AsString();
        ds->Next();
    }
    return out;
}

}   // namespace

// Both directions run over the same array: the lists that PrinterSettingsFrom writes in the first
// half are what LoadPrinterIndexInto reads in the second.
TEST(FiscalPrinterByMethod, TheNumbersBecomeTheListsAndTheListsTheNumbersAgain)
{
    TFiscalPrinerData printers[3];
    // No row names printer 3, so this old list can disappear only if the lists are emptied before
    // they are filled.
    printers[2].FPMethods = QStringLiteral("'OLD'");
    auto grid = methods({{"A", 2}, {"B", 2}, {"C", 0}});
    EXPECT_TRUE(TfFiscalPrinterByMethod::PrinterSettingsFrom(grid.get(), printers, 3).isEmpty());
    // Printer numbers count from one and the array from zero: A and B with 2 land in printers[1].
    // C has no number and falls to the first printer.
    EXPECT_EQ(printers[0].FPMethods, "'C'");
    EXPECT_EQ(printers[1].FPMethods, "'A';'B'");
    EXPECT_EQ(printers[2].FPMethods, "");   // emptied first

    // The starting numbers of A, B and C differ from what the lists say, so a number left
    // unwritten would show.
    auto fresh = methods({{"A", 1}, {"B", 0}, {"C", 3}, {"D", 3}});
    TfFiscalPrinterByMethod::LoadPrinterIndexInto(fresh.get(), printers, 3);
    const QMap<QString, QString> expected{{"A", "2"}, {"B", "2"}, {"C", "1"}, {"D", "3"}};   // D: in no list, kept
    EXPECT_EQ(printerNumbers(fresh.get()), expected);
}

TEST(FiscalPrinterByMethod, ALaterPrinterWinsAndQuotesInIdsAreDoubledAndFoundAgain)
{
    TFiscalPrinerData printers[3];
    printers[0].FPMethods = QStringLiteral("'A';'B'");
    printers[2].FPMethods = QStringLiteral("'B'");
    // B stands in the lists of printers 1 and 3 and ends with 3; A stands only in the first and
    // gets 1.
    auto grid = methods({{"A", 0}, {"B", 0}});
    TfFiscalPrinterByMethod::LoadPrinterIndexInto(grid.get(), printers, 3);
    EXPECT_EQ(printerNumbers(grid.get()), (QMap<QString, QString>{{"A", "1"}, {"B", "3"}}));

    auto quoted = methods({{"O'NEIL", 3}, {"X", 2}});
    ASSERT_TRUE(TfFiscalPrinterByMethod::PrinterSettingsFrom(quoted.get(), printers, 3).isEmpty());
    EXPECT_EQ(printers[2].FPMethods, "'O''NEIL'");
    // Both start at 1, so the expected 3 and 2 can come only from the lists, with the doubled
    // quote read back as one.
    auto back = methods({{"O'NEIL", 1}, {"X", 1}});
    TfFiscalPrinterByMethod::LoadPrinterIndexInto(back.get(), printers, 3);
    EXPECT_EQ(printerNumbers(back.get()), (QMap<QString, QString>{{"O'NEIL", "3"}, {"X", "2"}}));
}

TEST(FiscalPrinterByMethod, APrinterNumberOutsideThePrintersIsRefusedAndChangesNothing)
{
    // With three printers, 4 is just past the upper end and -1 is below the lower one.
    for (int bad : {4, -1}) {
        TFiscalPrinerData printers[3];
        printers[0].FPMethods = QStringLiteral("'KEEP'");
        // The valid row A comes before the bad one. If lists were filled row by row before the
        // check, printers[1] would hold 'A' after the refusal.
        auto grid = methods({{"A", 2}, {"B", bad}});
        const QString why = TfFiscalPrinterByMethod::PrinterSettingsFrom(grid.get(), printers, 3);
        // The returned text is empty on success; on a refusal it names the method with the bad
        // number.
        EXPECT_TRUE(why.contains("\"B\"")) << why.toStdString();
        EXPECT_EQ(printers[0].FPMethods, "'KEEP'");
        EXPECT_EQ(printers[1].FPMethods, "");
    }
}

namespace {
class FiscalPrinterByMethodScreenTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("fiscal-by-method")); }
};
}   // namespace

TEST_F(FiscalPrinterByMethodScreenTest, TheScreenListsTheCompanysMethodsAndWritesTheirPrinters)
{
    login();
    // A fatal assertion inside login() only leaves login(), so the test has to stop itself.
    if (HasFatalFailure()) return;
    ASSERT_NE(GetRegisterFormClass("TfFiscalPrinterByMethod"), nullptr);
    TWeak<TfFiscalPrinterByMethod> f(New<TfFiscalPrinterByMethod>(nullptr));
    ASSERT_TRUE(f->cdsMaster->Active());
    EXPECT_EQ(f->cdsMaster->RecordCount(), 4);   // each method once, whatever its business groups
    EXPECT_TRUE(f->cdsMaster->FieldByName("Id")->ReadOnly());
    EXPECT_TRUE(f->cdsMaster->FieldByName("Description")->ReadOnly());
    EXPECT_FALSE(f->cdsMaster->FieldByName("PrinterIdx")->ReadOnly());

    TFiscalPrinerData printers[3];
    printers[1].FPMethods = QStringLiteral("'КАРТА';'В БРОЙ'");
    f->LoadPrinterIndex(printers, 3);
    const QMap<QString, QString> loaded = printerNumbers(f->cdsMaster);
    EXPECT_EQ(loaded.value("КАРТА"), "2");
    EXPECT_EQ(loaded.value("В БРОЙ"), "2");
    EXPECT_EQ(loaded.value("БАНКА"), "1");   // as the server delivered it

    // printerNumbers left the dataset at its end, so the record to change is located first.
    ASSERT_TRUE(f->cdsMaster->Locate(QStringLiteral("Id"), QStringLiteral("БАНКА")));
    f->TryEditDataSet(f->cdsMaster, f->cdsMaster->FieldByName("PrinterIdx"));
    // The edit is not posted here; GetPrinterSettings has to count the pending number as well,
    // which the third list below proves.
    f->cdsMaster->FieldByName("PrinterIdx")->SetAsInteger(3);
    ASSERT_TRUE(f->GetPrinterSettings(printers, 3));
    EXPECT_EQ(printers[0].FPMethods, "'КОМБИНИРАНО'");
    // The order follows the grid's records, not the list loaded above, where КАРТА came first.
    EXPECT_EQ(printers[1].FPMethods, "'В БРОЙ';'КАРТА'");
    EXPECT_EQ(printers[2].FPMethods, "'БАНКА'");
    FreeComponentNow(f.get());
}

}   // namespace FiscalPrinterByMethodTestUnit
