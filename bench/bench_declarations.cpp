// The declarations' files: an Intrastat declaration of 10,000 lines in its envelope, the four credit register
// files of 10,000 records each with their zip archives, and a GL report of 100,000 rows as its HTML page. Each run
// writes the whole file (in memory, or into a scratch folder for the archives); the inputs are made before the runs.
#include "accounting/creditreg/CCRExport.h"
#include "accounting/intrastat/IntrastatXml.h"
#include "accounting/reports/ReportHtml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QList<intrastat::TLine> intrastatLines(int n)
{
    QList<intrastat::TLine> lines;
    for (int i = 1; i <= n; ++i) {
        intrastat::TLine l;
        l.RowNo = Variant(i);
        l.RowType = Variant(1);
        l.Item_Id = Variant(QStringLiteral("8703%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        l.CountryOfOrigin = Variant(QStringLiteral("DE"));
        l.Country_Code = Variant(QStringLiteral("RO"));
        l.TransportNationality = Variant(QStringLiteral("BG"));
        l.Weight = Variant(12.5 + i);
        l.Value_LCY = Variant(1000.25 + i);
        l.StatValue_LCY = Variant(1010.5 + i);
        l.Quantity_ExMeasure = Variant(double(i % 7 + 1));
        l.StatProcedure = Variant(QStringLiteral("1"));
        l.DealKind = Variant(QStringLiteral("11"));
        l.TransportType = Variant(QStringLiteral("3"));
        l.Region_Code = Variant(QStringLiteral("22"));
        l.TermsOfDelivery = Variant(QStringLiteral("FCA"));
        lines.append(l);
    }
    return lines;
}

void BM_IntrastatEnvelope10k(benchmark::State &state)
{
    const QList<intrastat::TLine> lines = intrastatLines(10000);
    intrastat::THeader h;
    h.CompBulstat = QStringLiteral("204587166");
    h.EIKTypeIndex = 0;
    h.AccPeriod = QStringLiteral("032024");
    h.FunctionIndex = 0;
    h.FlowIndex = 1;
    qint64 bytes = 0;
    for (auto _ : state) {
        // The check sits inside the loop, so its time counts together with the writing of the XML.
        // A non-empty result marks the benchmark as failed, so refused lines do not pass for a
        // valid timing.
        if (!intrastat::CheckLines(lines, 1).isEmpty()) state.SkipWithError("lines refused");
        const QByteArray xml = intrastat::EnvelopeXml(h, lines, EncodeDate(2024, 4, 5));
        bytes = xml.size();
        // Keeps the compiler from discarding the result as unused.
        benchmark::DoNotOptimize(xml.constData());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_IntrastatEnvelope10k)->Unit(benchmark::kMillisecond);

// Builds one register's rows and hands ownership to the caller. The loop fills fields by position,
// so the order of the AddFieldDef calls must match indexes 0 to 5. Only the names of the interest
// and date fields depend on the register.
std::unique_ptr<TClientDataSet> registerRows(int reg, int n)
{
    auto ds = std::make_unique<TClientDataSet>(nullptr);
    ds->AddFieldDef(QStringLiteral("Id"), TFieldType::ftWideString, 20);
    ds->AddFieldDef(QStringLiteral("CRED_NO"), TFieldType::ftWideString, 20);
    ds->AddFieldDef(QStringLiteral("NAME"), TFieldType::ftWideString, 60);
    ds->AddFieldDef(QStringLiteral("AMOUNT"), TFieldType::ftFloat, 0);
    ds->AddFieldDef(reg == ccr::rCRED ? QStringLiteral("CRED_INTR") : QStringLiteral("CUCR_INTR"), TFieldType::ftFloat,
                    0);
    ds->AddFieldDef(ccr::RegisterDateField(reg), TFieldType::ftDateTime, 0);
    ds->CreateDataSet();
    for (int i = 0; i < n; ++i) {
        ds->Append();
        ds->Fields()[0]->SetAsString(QStringLiteral("R-%1").arg(i));
        // Padding to five digits keeps the number at 12 characters, as in Л-2024-00042 for row 42,
        // which equals the 12 given for CRED_NO in the column list. From row 100000 on it would
        // grow longer.
        ds->Fields()[1]->SetAsString(QStringLiteral("Л-2024-%1").arg(i, 5, 10, QLatin1Char('0')));
        ds->Fields()[2]->SetAsString(QStringLiteral("Кредитополучател %1 ЕООД").arg(i));
        ds->Fields()[3]->SetAsFloat(1000.5 + i);
        ds->Fields()[4]->SetAsFloat(7.25);
        ds->Fields()[5]->SetAsDateTime(EncodeDate(2024, 3, 31));
        ds->Post();
    }
    return ds;
}

void BM_CreditRegisterFourFilesWithZips(benchmark::State &state)
{
    // The folder and the archives in it are removed when the function returns, so nothing is left
    // behind between runs.
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    // These own the data sets for the whole benchmark; the timed loop borrows them through get().
    std::unique_ptr<TClientDataSet> registers[ccr::RegisterCount];
    QList<ccr::TColumn> columns[ccr::RegisterCount];
    for (int r = 0; r < ccr::RegisterCount; ++r) {
        registers[r] = registerRows(r, 10000);
        // The names here must match the fields made by registerRows, including the same choice
        // between CRED_INTR and CUCR_INTR. Id is left out of the columns, though the rows carry
        // it.
        columns[r] = {{QStringLiteral("CRED_NO"), 12, true, r},
                      {QStringLiteral("NAME"), 40, true, r},
                      {QStringLiteral("AMOUNT"), 12, false, r},
                      {r == ccr::rCRED ? QStringLiteral("CRED_INTR") : QStringLiteral("CUCR_INTR"), 6, false, r},
                      {ccr::RegisterDateField(r), 8, false, r}};
    }
    for (auto _ : state) {
        // One iteration covers all the registers, so the reported time is for the full set and not
        // for one file.
        for (int r = 0; r < ccr::RegisterCount; ++r) {
            const QByteArray text = ccr::RegisterText(registers[r].get(), columns[r]);
            ccr::WriteAndPack(folder, ccr::FileStem(r, QStringLiteral("12345"), EncodeDate(2024, 3, 31), false, 0),
                              text);
        }
    }
    // Written out by hand: it has to follow both the number of registers and the 10,000 passed to
    // registerRows.
    state.counters["records"] = 4 * 10000;
}
BENCHMARK(BM_CreditRegisterFourFilesWithZips)->Unit(benchmark::kMillisecond);

void BM_ReportHtml100k(benchmark::State &state)
{
    TClientDataSet ds(nullptr);
    ds.AddFieldDef(QStringLiteral("Line_No"), TFieldType::ftInteger, 0);
    ds.AddFieldDef(QStringLiteral("Description"), TFieldType::ftWideString, 100);
    ds.AddFieldDef(QStringLiteral("Debit"), TFieldType::ftFloat, 0);
    ds.AddFieldDef(QStringLiteral("Credit"), TFieldType::ftFloat, 0);
    ds.AddFieldDef(QStringLiteral("Bold"), TFieldType::ftInteger, 0);
    ds.CreateDataSet();
    // Done after CreateDataSet, once the field exists. The field is hidden but still holds a value
    // for each row.
    ds.FieldByName(QStringLiteral("Bold"))->SetVisible(false);
    for (int i = 0; i < 100000; ++i) {
        ds.Append();
        ds.Fields()[0]->SetAsInteger(i * 100 + 1);
        // The text contains & and <, which HTML reserves, so each row brings characters that need
        // escaping.
        ds.Fields()[1]->SetAsString(QStringLiteral("Сметка %1 & <подсметка>").arg(i));
        ds.Fields()[2]->SetAsFloat(i * 1.25);
        ds.Fields()[3]->SetAsFloat(i * 0.75);
        // Rows 0, 10, 20 and so on get 1, which makes 10,000 of the 100,000 rows.
        ds.Fields()[4]->SetAsInteger(i % 10 == 0 ? 1 : 0);
        ds.Post();
    }
    const reports::THtmlHeader header{QStringLiteral("Демо Трейд ООД"), QString(), QStringLiteral("ОПР"),
                                      QStringLiteral("01.03.2024"), QStringLiteral("31.03.2024")};
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray page = reports::ReportHtml(&ds, header);
        bytes = page.size();
        benchmark::DoNotOptimize(page.constData());
    }
    state.counters["page_bytes"] = double(bytes);
}
BENCHMARK(BM_ReportHtml100k)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
