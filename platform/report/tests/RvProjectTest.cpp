/*
 * Takes TRvProject through its life with a JSON form held in memory: load, open, select a report,
 * execute, close. Loading alone leaves the project inactive, and Open must follow before reports
 * can be listed or selected. Execute takes its rows from the connections owned by the project's
 * module and gives the pages to the attached TRvSystem, whose PDF is read back as text. Failing
 * paths are judged by the message in LastError as well as by the result.
 */
#include "platform/report/RvProject.h"

#include "FormTestData.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace RvProjectTestUnit {

// Two reports: a document with its master in the title and its lines in the detail, and a plain list.
const QByteArray kForm = R"({"format": "corvan-print-form", "version": 1, "name": "Document",
  "reports": [
    {"name": "Invoice", "description": "dscMaster;cdsMaster##dscDetail;cdsDetail##dscTotals;;212;;2",
     "page": {"size": "A5", "margins": [10, 10, 10, 10]},
     "bands": [
      {"kind": "pageHeader", "height": 8, "elements": [
        {"kind": "text", "x": 0, "y": 0, "width": 60, "height": 6, "text": "ФАКТУРА"},
        {"kind": "data", "name": "DocNo", "x": 60, "y": 0, "width": 60, "height": 6, "view": "dscMaster", "field": "DocNo"}]},
      {"kind": "detail", "view": "dscDetail", "height": 7, "elements": [
        {"kind": "data", "name": "Item", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Name"},
        {"kind": "data", "name": "Amount", "x": 90, "y": 0, "width": 35, "height": 6, "field": "Amount", "format": "0.00", "align": "right"}]},
      {"kind": "summary", "height": 16, "elements": [
        {"kind": "text", "x": 0, "y": 0, "width": 40, "height": 6, "text": "Общо:"},
        {"kind": "data", "name": "Total", "x": 90, "y": 0, "width": 35, "height": 6, "expr": "sum", "field": "Amount", "format": "0.00", "align": "right"},
        {"kind": "data", "name": "Words", "x": 0, "y": 8, "width": 125, "height": 6, "param": "SPELLNUMBER"}]},
      {"kind": "pageFooter", "height": 8, "elements": [
        {"kind": "data", "name": "PrintedBy", "x": 0, "y": 0, "width": 80, "height": 6, "param": "SYS_PRINTED_BY"},
        {"kind": "data", "name": "PageNo", "x": 100, "y": 0, "width": 25, "height": 6, "expr": "page", "align": "right"}]}]},
    {"name": "Short list", "description": "dscDetail;cdsDetail",
     "bands": [{"kind": "detail", "view": "dscDetail", "height": 6, "elements": [
        {"kind": "data", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Name"}]}]}
  ]})";

// Module must stay first: the connections and the project take its address while they are built.
// Members are destroyed in reverse order, so the connections still exist when their datasets are
// freed.
struct Fixture {
    TComponent Module{nullptr};   // the data module: it owns the connections
    TRvDataSetConnection *Master = new TRvDataSetConnection(&Module);
    TRvDataSetConnection *Detail = new TRvDataSetConnection(&Module);
    std::unique_ptr<TClientDataSet> MasterSet;
    std::unique_ptr<TClientDataSet> DetailSet;
    TRvSystem System{nullptr};
    // The project is given the module and no list of connections; it has to find them there by
    // name.
    TRvProject Project{&Module};

    explicit Fixture(int lines)
    {
        // These names tie the connections to the form, whose bands and elements refer to their
        // data as dscMaster and dscDetail.
        Master->SetName(QStringLiteral("dscMaster"));
        Detail->SetName(QStringLiteral("dscDetail"));
        MasterSet =
            MakeFormDataSet(QStringLiteral("cdsMaster"), {{QStringLiteral("DocNo"), TFieldType::ftWideString, 10}}, 1,
                            [](TDataSet &d, int) {
                                d.FieldByName(QStringLiteral("DocNo"))->SetAsString(QStringLiteral("0000004711"));
                            });
        DetailSet = MakeFormDataSet(
            QStringLiteral("cdsDetail"),
            {{QStringLiteral("Name"), TFieldType::ftWideString, 40},
             {QStringLiteral("Amount"), TFieldType::ftCurrency}},
            lines, [](TDataSet &d, int i) {
                d.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Ред %1").arg(i + 1));
                // Raw units are ten-thousandths, so row 1 holds 1.2345 and row 2 holds 2.4690. The
                // digits past the cents matter for the total checked later.
                d.FieldByName(QStringLiteral("Amount"))->SetAsCurrency(Currency::fromRaw(qint64(i + 1) * 12345));
            });
        Master->SetDataSet(MasterSet.get());
        Detail->SetDataSet(DetailSet.get());
        Project.SetEngine(&System);
        // A file run needs neither a printer nor a preview hook. Tests that expect output set
        // OutputFileName themselves.
        System.DefaultDest = rdFile;
        System.SystemOptions = 0;
    }
};

// Relies on the external pdftotext tool being on the PATH. The layout option keeps text of one row
// on one line, and a form feed ends each page, which the caller splits on. If the tool does not
// start or needs over a minute, the marker text comes back without a form feed, so the caller's
// check for two pages fails.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(RvProject, SelectsAReportAndPrintsItOverTheConnectionsToPdf)
{
    Fixture f(40);
    const QString pdf = TestScratchFolder(QStringLiteral("rvproject")) + QStringLiteral("invoice.pdf");
    // A PDF left by an earlier run would satisfy the existence check after Execute.
    QFile::remove(pdf);
    QBuffer blob;
    blob.setData(kForm);
    ASSERT_TRUE(f.Project.LoadRaveBlob(blob)) << f.Project.LastError().toStdString();
    EXPECT_FALSE(f.Project.Active());
    EXPECT_TRUE(f.Project.ReportList().isEmpty()) << "an inactive project lists no reports";
    ASSERT_TRUE(f.Project.Open());
    EXPECT_EQ(f.Project.ReportList(), (QStringList{QStringLiteral("Invoice"), QStringLiteral("Short list")}));
    // Names match without regard to case, so this picks the second report.
    EXPECT_TRUE(f.Project.SelectReport(QStringLiteral("short LIST"), false));
    EXPECT_EQ(f.Project.ReportDesc(), QStringLiteral("dscDetail;cdsDetail"));
    // Indexes start at 0, so with two reports 2 is one past the end.
    EXPECT_FALSE(f.Project.SelectReport(2));
    EXPECT_FALSE(f.Project.SelectReport(QStringLiteral("Missing"), false));
    ASSERT_TRUE(f.Project.SelectReport(0));
    EXPECT_EQ(f.Project.ReportDesc(), QStringLiteral("dscMaster;cdsMaster##dscDetail;cdsDetail##dscTotals;;212;;2"));
    EXPECT_EQ(f.Project.FindConnection(QStringLiteral("dscdetail")), f.Detail);
    // The description mentions dscTotals, but the module has no component of that name.
    EXPECT_EQ(f.Project.FindConnection(QStringLiteral("dscTotals")), nullptr);

    f.Project.SetParam(QStringLiteral("SPELLNUMBER"), QStringLiteral("сто и една лева"));
    f.Project.SetParam(QStringLiteral("SYS_PRINTED_BY"), QStringLiteral("Иван Петров"));
    f.System.OutputFileName = pdf;
    ASSERT_TRUE(f.Project.Execute()) << f.Project.LastError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Forty detail bands of height 7 need 280 mm, more than the 210 mm of an upright A5 sheet, so
    // the lines must run onto a second page.
    ASSERT_GE(pages.size(), 2);
    // The sum is made in raw units and rounded once: 820 * 12345 = 10122900, which gives 101229
    // cents and the text 1012.29. Rounding the rows half up before adding them would give 1012.30.
    qint64 raw = 0;
    for (int i = 1; i <= 40; ++i) raw += qint64(i) * 12345;
    const QString total = FormatFloat(QStringLiteral("0.00"), double((raw + 50) / 100) / 100.0);
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("ФАКТУРА"))) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("0000004711")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Иван Петров")));
        // The page expression prints the number and the count, so the first of two pages reads
        // 1/2. The count must therefore be known for the first page too.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("%1/%2").arg(p + 1).arg(pages.size())));
        all += pages[p];
    }
    // The space after the number keeps row 1 from being found inside row 10; the amount column
    // further right provides it.
    for (int i = 1; i <= 40; ++i) EXPECT_TRUE(all.contains(QStringLiteral("Ред %1 ").arg(i))) << i;
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Общо:")));
    EXPECT_TRUE(pages.back().contains(total)) << total.toStdString();
    EXPECT_TRUE(pages.back().contains(QStringLiteral("сто и една лева")));
}

// A good form is opened first to show what a rejected load does to it: afterwards opening, listing
// and running are refused as well.
TEST(RvProject, BadFormIsRefusedWithTheValidatorsMessage)
{
    Fixture f(1);
    ASSERT_TRUE(f.Project.LoadFromBytes(kForm));
    ASSERT_TRUE(f.Project.Open());
    QByteArray bad = kForm;
    // This text occurs once in the form, in the third band of Invoice. Bands are counted from 1,
    // hence band #3 in the message.
    bad.replace("\"kind\": \"summary\"", "\"kind\": \"summery\"");
    QBuffer blob;
    blob.setData(bad);
    EXPECT_FALSE(f.Project.LoadFromStream(blob));
    EXPECT_TRUE(f.Project.LastError().startsWith(
        QStringLiteral("form Document: report Invoice, band #3 summery: unknown band kind \"summery\"")))
        << f.Project.LastError().toStdString();
    EXPECT_FALSE(f.Project.Active()) << "the form loaded before is gone";
    EXPECT_FALSE(f.Project.Open());
    EXPECT_TRUE(f.Project.ReportList().isEmpty());
    EXPECT_FALSE(f.Project.Execute());
}

TEST(RvProject, ConnectionsForgetFreedDatasetsAndARunWithoutDataPrintsNothing)
{
    Fixture f(3);
    const QString pdf = TestScratchFolder(QStringLiteral("rvproject")) + QStringLiteral("nodata.pdf");
    QFile::remove(pdf);
    f.System.OutputFileName = pdf;
    ASSERT_TRUE(f.Project.LoadFromBytes(kForm));
    ASSERT_TRUE(f.Project.Open());
    ASSERT_TRUE(f.Project.SelectReport(0));
    // Frees the dataset while it is still connected. The connection must clear its pointer by
    // itself, or Execute would reach freed memory.
    f.DetailSet.reset();
    EXPECT_EQ(f.Detail->DataSet(), nullptr);
    // The master set is still connected, so the message names the second band and its view.
    EXPECT_FALSE(f.Project.Execute());
    EXPECT_TRUE(f.Project.LastError().contains(QStringLiteral(
        "form Document: report Invoice, band #2 detail: no dataset is connected to the data view \"dscDetail\"")))
        << f.Project.LastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Closing forgets the form, its choice and the parameters.
    f.Project.SetParam(QStringLiteral("HEADER"), QStringLiteral("x"));
    f.Project.Close();
    EXPECT_FALSE(f.Project.Active());
    EXPECT_EQ(f.Project.ReportDesc(), QString());
    EXPECT_EQ(f.Project.GetParam(QStringLiteral("HEADER")), QString());
    // Index 0 was valid until Close; without a form there is no report to choose.
    EXPECT_FALSE(f.Project.SelectReport(0));
}

TEST(RvProject, ForgetsAFreedEngine)
{
    TComponent module(nullptr);
    TRvProject project(&module);
    auto *engine = new TRvSystem(nullptr);
    project.SetEngine(engine);
    EXPECT_EQ(project.Engine(), engine);
    // SetEngine does not take ownership, so the test deletes the engine, and the project has to
    // notice and clear its pointer.
    delete engine;
    EXPECT_EQ(project.Engine(), nullptr);
    ASSERT_TRUE(project.LoadFromBytes(kForm));
    ASSERT_TRUE(project.Open());
    ASSERT_TRUE(project.SelectReport(1));
    // Loading, opening and selecting work without an engine; it is the run that is refused, with a
    // message.
    EXPECT_FALSE(project.Execute());
    EXPECT_FALSE(project.LastError().isEmpty());
}

}   // namespace RvProjectTestUnit
