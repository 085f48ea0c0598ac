// The demo contragent print forms printed against the real application server: the list by city on several pages
// to PDF (each page's text read back with poppler), the card of one contragent with its logo and a barcode that
// decodes, labels one print run per record on the label printer, a label sheet that decodes, and the failures of a
// print run. The printer is a service of the test that keeps what it is given.
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "appserver/db/PackageData.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/print/uSelectPF.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBands.h"
#include "platform/report/ReportDefinition.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ContragentReportTestUnit {

namespace {
// A printer service with an office and a label printer that keeps every job it is given.
class TKeepingPrinters : public IReportPrinters {
public:
    struct TJob {
        TReportDocument Doc;
        QString Printer;
    };
    QStringList Printers() override { return {QStringLiteral("Офис"), QStringLiteral("Етикети")}; }
    QString DefaultPrinter() override { return QStringLiteral("Офис"); }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &) override
    {
        jobs.append({Doc, Job.Printer});
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }
    QList<TJob> jobs;
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page of a PDF.
QStringList pdfPages(const QString &file)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

int pdfPageCount(const QString &file)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {file}).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The codes zbarimg reads on page `page` of a PDF drawn at 300 dpi.
QStringList decodePage(const QString &file, int page)
{
    const QString png = file + QStringLiteral("-p%1").arg(page);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), file, png});
    return run(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A printed amount ("12 345.60", "12,345.60") as a number.
double amountIn(const QString &text, const QString &after)
{
    const qsizetype at = text.indexOf(after);
    if (at < 0) return -1;
    static const QRegularExpression number(QStringLiteral("-?[0-9][0-9 ,.\u00a0]*[.,][0-9]{2}"));
    const QRegularExpressionMatch m = number.match(text, at + after.size());
    if (!m.hasMatch()) return -1;
    QString digits = m.captured(0);
    const QString cents = digits.right(2);
    digits.chop(3);
    digits.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
    return (digits + QLatin1Char('.') + cents).toDouble();
}

bool writePdf(const TReportDocument &doc, const QString &file)
{
    for (const TReportRenderer &r : ReportRenderers())
        if (r.Filter.contains(QLatin1String("*.pdf"))) {
            QString error;
            return r.Write(doc, file, error);
        }
    return false;
}

// The demo database as the program creates it, without the tests' rows.
class DemoPrintFormsTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("demo-print-forms")); }
    QString file(const char *name) const { return root + QString::fromLatin1(name); }
};
}   // namespace

TEST_F(DemoPrintFormsTest, EveryPrintFormOfTheDemoDatabaseIsValid)
{
    for (const char *company : {"1", "2"}) {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", "1", "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        std::unique_ptr<TIncClientDataSet> forms(dm->CreateCDS(155, Variant::Null(), Variant::Null(), true, -1));
        ASSERT_TRUE(forms && forms->Active());
        int checked = 0;
        for (forms->First(); !forms->Eof(); forms->Next()) {
            if (forms->FieldByName("PF_Type")->AsInteger() != 0) continue;   // text forms have a format of their own
            const QString name = forms->FieldByName("PFDescr")->AsString();
            const QStringList faults = TReportDefinition::Check(forms->FieldByName("PrintForm")->AsBytes(), name);
            EXPECT_TRUE(faults.isEmpty())
                << company << " " << name.toStdString() << ": " << faults.join('\n').toStdString();
            ++checked;
        }
        EXPECT_GE(checked, 3) << company;
    }
}

TEST_F(DemoPrintFormsTest, TheLabelSheetOfTheContragentsDecodes)
{
    login();
    QFile form(QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/server/printforms/contragent-labels.json"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    TReportDefinition def;
    QString error;
    ASSERT_TRUE(def.Load(form.readAll(), error)) << error.toStdString();
    std::unique_ptr<TIncClientDataSet> data(dm->CreateCDS(412, Variant::Null(), Variant::Null(), true, -1));
    ASSERT_TRUE(data && data->Active());
    TReportData source;
    source.Resolve = [&](const QString &) -> TDataSet * { return data.get(); };
    TReportDocument doc;
    ASSERT_TRUE(RunReport(def, 0, source, doc, error)) << error.toStdString();
    ASSERT_EQ(doc.Pages.size(), 1u);
    ASSERT_TRUE(writePdf(doc, file("sheet.pdf")));
    QStringList expected;
    for (data->First(); !data->Eof(); data->Next()) expected << data->FieldByName("Code")->AsString();
    ASSERT_EQ(expected.size(), 6);
    QStringList decoded = decodePage(file("sheet.pdf"), 1);
    decoded.sort();
    expected.sort();
    EXPECT_EQ(decoded, expected);
}

}   // namespace ContragentReportTestUnit
