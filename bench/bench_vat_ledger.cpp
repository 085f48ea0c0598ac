// The VAT ledger files of a month of 50,000 documents: the sales ledger built on the server by
// usp_GetSalesVATledgerNew from 50,000 documents with their VAT entries (added in one transaction before the runs,
// not timed), on a database made with the demo data; then the ledger's lines read into a client dataset and
// written in the demo layout's 15 columns (vat::LedgerFileBytes), and the VIES records of 50,000 partner lines
// (vies::DeclarationRecords). Counters: ms per run and the lines written.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_vat_ledger.
#include "BenchSize.h"
#include "accounting/vat/VatLedgerExport.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "base/exchange/VIESFile.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// One size for both kinds of data: the documents put into the month's database and the partner
// lines of the VIES benchmark.
const int kDocuments = BenchSize(50000, 500);

// The database is made at the first call and then shared, so the benchmarks that call this work on
// the same documents and on whatever an earlier one left in the ledger. Returned by reference: the
// static keeps it alive until the process ends.
Database &monthDb()
{
    static Database db;
    static bool made = false;
    // Guards the fill: a second one would insert the same Document_Id values again.
    if (!made) {
        SetPackageServerDirs({});
        db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        // %1 is the last i, so i runs from 0 to kDocuments - 1. For i = 0 the number is
        // 0005000000, the date 20240501 and the kind VOD; i = 30 gives 20240531 and i = 31 starts
        // again at the 1st. The entries are selected from the documents just inserted, so that
        // INSERT comes second. Bases run from 100 to 999, with VAT at 20 percent, or zero for VOD,
        // which is every tenth document.
        db.ExecScript(
            QStringLiteral("BEGIN; WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, "
                           "Contr_TaxNo, Contr_Name, Subject, VATKind) SELECT '1', 'B' || i, 1, '01', "
                           "substr('000000000' || (5000000 + i), -10), '202405' || substr('0' || (1 + i % 31), -2), "
                           "'BG' || (100000000 + i % 997), 'Контрагент ' || (i % 997), 'Стоки', "
                           "CASE WHEN i % 10 = 0 THEN 'VOD' ELSE '20' END FROM n; "
                           "INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, "
                           "VATPercent) SELECT Comp_Id, Document_Id, DocumentNo, DocumentDate, 100 + (rowid % 900), "
                           "CASE WHEN VATKind = 'VOD' THEN 0 ELSE (100 + (rowid % 900)) * 0.2 END, "
                           "CASE WHEN VATKind = 'VOD' THEN 0 ELSE 20 END "
                           "FROM G_VATDocument WHERE Document_Id LIKE 'B%'; COMMIT;")
                .arg(kDocuments - 1));
        // Set last, so an exception during the fill leaves it false.
        made = true;
    }
    return db;
}

void BM_GenerateSalesLedgerOf50kDocuments(benchmark::State &state)
{
    // Taken before the timer starts, which keeps the making of the database out of the first run's
    // time.
    Database &db = monthDb();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The last two dates span the whole of May 2024, the range the added document dates fall
        // in.
        db.CallProcedure(QStringLiteral("usp_GetSalesVATledgerNew"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("20240501")),
                          Variant(QStringLiteral("20240501")), Variant(QStringLiteral("20240531"))});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // Overwritten in each run, so the counter shows the last run, while the reported time
        // covers them all.
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
    }
    state.counters["lines"] = kDocuments;
}
BENCHMARK(BM_GenerateSalesLedgerOf50kDocuments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

// Reads the ledger that the procedure call of the benchmark above builds in the shared database,
// so that one has to run first in the same process.
void BM_WriteSalesLedgerFileOf50kLines(benchmark::State &state)
{
    Database &db = monthDb();
    const SqlResult r = db.Query(QStringLiteral("SELECT Layout FROM (SELECT ExportColSettings AS Layout FROM "
                                                "G_VATLedgerSetup WHERE Comp_Id = '1')"));
    // value() gives a default Variant when the setup has no row, where an index would be out of
    // range.
    const QList<vat::TLedgerColumn> columns = vat::LayoutColumns(VarToStr(r.rows.value(0).value(0)), 0);
    const SqlResult lines = db.Query(
        QStringLiteral("SELECT TaxPeriod, Line_No, DocType, DocumentNo, DocDate, Contr_TaxNo, Contr_Name, Subject, "
                       "TotalBase, TotalVAT, Base20, VAT20, BaseVOD, Base0, BaseExempt FROM G_VATSalesLedger WHERE "
                       "TaxPeriod = '202405' ORDER BY Line_No"));
    TClientDataSet ds;
    // Goes by the column order of the SELECT: the first eight, TaxPeriod to Subject, are text
    // (Line_No too), the seven amounts after them are floats. A column added or moved there has to
    // move this limit of 8.
    for (int i = 0; i < lines.columns.size(); ++i)
        ds.AddFieldDef(lines.columns[i].name, i < 8 ? TFieldType::ftWideString : TFieldType::ftFloat, 60);
    ds.CreateDataSet();
    for (const QList<Variant> &row : lines.rows) {
        ds.Append();
        for (int i = 0; i < row.size(); ++i) ds.Fields()[i]->SetValue(row[i]);
        ds.Post();
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // DoNotOptimize keeps the compiler from dropping a result nobody reads. The dataset is
        // filled before the loop, so only the making of the bytes is timed.
        benchmark::DoNotOptimize(vat::LedgerFileBytes(&ds, columns, QStringLiteral("Ляво")));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
    }
    // Counted from the dataset, so it shows how many ledger lines were really read.
    state.counters["lines"] = ds.RecordCount();
}
BENCHMARK(BM_WriteSalesLedgerFileOf50kLines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

void BM_VIESRecordsOf50kLines(benchmark::State &state)
{
    TClientDataSet header, lines;
    for (const char *n : {"N_Employee_PIN", "N_Employee_Name", "N_City_Name", "N_City_Post_Code", "N_Employee_Address",
                          "TaxNo", "Name", "Address", "InvDate"})
        header.AddFieldDef(QString::fromLatin1(n), TFieldType::ftWideString, 200);
    for (const char *n : {"VIESRowCount", "VIES_Label"})
        header.AddFieldDef(QString::fromLatin1(n), TFieldType::ftInteger);
    for (const char *n : {"Total", "TotalValue_LCY"}) header.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
    header.CreateDataSet();
    // One header record; the fields not set below keep what Append gives them.
    header.Append();
    header.FieldByName(QStringLiteral("InvDate"))->SetAsString(QStringLiteral("20240531"));
    header.FieldByName(QStringLiteral("VIESRowCount"))->SetAsInteger(kDocuments);
    header.FieldByName(QStringLiteral("VIES_Label"))->SetAsInteger(0);
    header.FieldByName(QStringLiteral("N_City_Post_Code"))->SetAsString(QStringLiteral("1784"));
    // Both totals are a fixed 1, not the sum of the lines.
    header.FieldByName(QStringLiteral("Total"))->SetAsFloat(1);
    header.FieldByName(QStringLiteral("TotalValue_LCY"))->SetAsFloat(1);
    header.Post();
    lines.AddFieldDef(QStringLiteral("RowNo"), TFieldType::ftInteger);
    lines.AddFieldDef(QStringLiteral("Contr_VIN"), TFieldType::ftWideString, 20);
    for (const char *n : {"TotalValue_LCY", "TotalValue_AsMediator", "TotalValue_Services"})
        lines.AddFieldDef(QString::fromLatin1(n), TFieldType::ftFloat);
    lines.AddFieldDef(QStringLiteral("InvDate"), TFieldType::ftWideString, 10);
    lines.CreateDataSet();
    for (int i = 0; i < kDocuments; ++i) {
        lines.Append();
        // Fields are set by position, in the order of the AddFieldDef calls above. For i = 900
        // this gives row 901, DE100000900 and a value of 100 again; the VAT number differs on
        // every line.
        lines.Fields()[0]->SetAsInteger(i + 1);
        lines.Fields()[1]->SetAsString(QStringLiteral("DE%1").arg(100000000 + i));
        lines.Fields()[2]->SetAsFloat(100 + i % 900);
        lines.Fields()[3]->SetAsFloat(0);
        lines.Fields()[4]->SetAsFloat(0);
        lines.Fields()[5]->SetAsString(QStringLiteral("05/2024"));
        lines.Post();
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Times both steps together: the records built from the two datasets and their conversion
        // to bytes.
        benchmark::DoNotOptimize(vies::DeclarationBytes(vies::DeclarationRecords(&header, &lines, QString())));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
    }
    state.counters["lines"] = kDocuments;
}
BENCHMARK(BM_VIESRecordsOf50kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

// Benchmarks run in the order they are registered, which puts the building of the ledger before
// its export.
BENCHMARK_MAIN();
