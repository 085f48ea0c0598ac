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
#include "platform/report/RvProject.h"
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
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error) override
    {
        if (!Refusal.isEmpty()) {
            Error = Refusal;
            return false;
        }
        jobs.append({Doc, Job.Printer});
        return true;
    }
    QString Refusal;   // the queue's answer to every job, when set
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

class ContragentReportTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/firstdemo"),
                                         QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/server")});
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-report"));
        SetReportPrinters(&printers);
        SetCurrentReportPrinter(QString());
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetReportPrinters(nullptr);
        SetCurrentReportPrinter(QString());
        SetPackageServerDirs(savedDirs);
    }
    TfBrContragentList *openList()
    {
        RequestForm(410, {so_Normal});
        auto *list = FindOpenScreen<TfBrContragentList>();
        EXPECT_NE(list, nullptr);
        return list;
    }
    // The server's sum of the company's credit limits, of one city when given.
    double serverSum(const QString &city = QString())
    {
        QList<Variant> rows{VarArrayOf(
            {Variant("N_Contragent.Comp_Id"), Variant("="), Variant("'1'"), Variant(city.isEmpty() ? "" : "AND")})};
        if (!city.isEmpty())
            rows << VarArrayOf({Variant("N_Contragent.City_Name"), Variant("="), Variant(city), Variant("")});
        Variant row;
        EXPECT_EQ(dm->GetServerMethods()->RequestValue(0, "N_Contragent", "SUM(CreditLimit_LCY)",
                                                       VarArrayOf(TVariantArray(rows.begin(), rows.end())), row, false),
                  1);
        return VarIsArray(row) ? row[VarArrayLowBound(row)].ToDouble() : row.ToDouble();
    }
    QString file(const char *name) const { return root + QString::fromLatin1(name); }
    TKeepingPrinters printers;
    QStringList savedDirs;
};
// The demo database as the program creates it, without the tests' rows.
class DemoPrintFormsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(
            savedDirs + QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/contragents/tests/firstdemo")});
        SetUpScreens(QStringLiteral("demo-print-forms"));
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    QStringList savedDirs;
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

TEST_F(ContragentReportTest, TheListPrintsByCityOnSeveralPagesWithTheServersSums)
{
    login();
    TfBrContragentList *list = openList();
    ASSERT_NE(list, nullptr);
    DM->RvSystem->DefaultDest = rdFile;
    DM->RvSystem->OutputFileName = file("list.pdf");
    list->SetRaveProject("4102", 410, QString(), 1, QString());
    const QStringList pages = pdfPages(file("list.pdf"));
    const int n = pdfPageCount(file("list.pdf"));
    ASSERT_GE(n, 3);
    ASSERT_EQ(pages.size(), n);
    static const QRegularExpression cityHeader(QStringLiteral("Град:\\s+(\\S[^\\n]*\\S)"));
    QList<QStringList> citiesOf;
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(pages[i].contains("Контрагенти по градове")) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("%1/%2").arg(i + 1).arg(n))) << i;
        EXPECT_TRUE(pages[i].contains(LocalData.CurrentUserPersonName)) << i;
        QStringList cities;
        for (auto m = cityHeader.globalMatch(pages[i]); m.hasNext();) cities << m.next().captured(1).trimmed();
        citiesOf << cities;
    }
    // A city whose records go on over a page break: its header again at the top of the next page, and its sum there.
    QString crossing;
    int crossingPage = -1;
    for (int i = 0; i + 1 < n && crossing.isEmpty(); ++i)
        if (!citiesOf[i].isEmpty() && !citiesOf[i + 1].isEmpty() && citiesOf[i].last() == citiesOf[i + 1].first()) {
            crossing = citiesOf[i].last();
            crossingPage = i + 1;
        }
    ASSERT_FALSE(crossing.isEmpty()) << "no group goes over a page break";
    const QString rest = pages[crossingPage].mid(pages[crossingPage].indexOf(crossing));
    EXPECT_NEAR(amountIn(rest, "Общо за града:"), serverSum(crossing), 0.001) << crossing.toStdString();
    // The summary on the last page: the count and the sum the server gives.
    EXPECT_TRUE(pages.last().contains(QRegularExpression(QStringLiteral("Брой контрагенти:\\s+66"))))
        << pages.last().toStdString();
    EXPECT_NEAR(amountIn(pages.last(), "Общо кредитен лимит:"), serverSum(), 0.001);
    EXPECT_TRUE(list->CreatedCDS.isEmpty());   // the run's datasets are gone
}

TEST_F(ContragentReportTest, TheCardPrintsTheContragentWithTheLogoAndABarcodeOfItsCode)
{
    login();
    TfBrContragentList *list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant("K-0005"), {}));
    list->acShowCard->Execute();
    auto *card = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(card, nullptr);
    // The default print of the card (411) takes the default form of the list's FormID, to the printer.
    card->acPrintExecute(card);
    ASSERT_EQ(printers.jobs.size(), 1);
    const TReportDocument &doc = printers.jobs[0].Doc;
    EXPECT_EQ(printers.jobs[0].Printer, "Офис");
    EXPECT_EQ(doc.Copies, 1);
    ASSERT_EQ(doc.Pages.size(), 1u);
    // The logo of the form is drawn as it is stored.
    QFile form(QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/server/printforms/contragent-card.json"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    QByteArray logo;
    for (const QJsonValue b : QJsonDocument::fromJson(form.readAll())["reports"][0]["bands"].toArray())
        for (const QJsonValue e : b["elements"].toArray())
            if (e["kind"] == "image") logo = QByteArray::fromBase64(e["data"].toString().toLatin1());
    ASSERT_FALSE(logo.isEmpty());
    int images = 0;
    bool logoDrawn = false;
    for (const TPageItem &item : doc.Pages[0].Items)
        if (item.Kind == TPageItemKind::Image) {
            ++images;
            logoDrawn = logoDrawn || item.Image == logo;
        }
    EXPECT_EQ(images, 2);   // the logo and the barcode
    EXPECT_TRUE(logoDrawn);
    ASSERT_TRUE(writePdf(doc, file("card.pdf")));
    const QStringList pages = pdfPages(file("card.pdf"));
    ASSERT_EQ(pages.size(), 1);
    for (const char *text : {"Карта на контрагент", "K-0005", "Балкан Логистик ООД", "131245785", "1/1"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(decodePage(file("card.pdf"), 1), QStringList{"K-0005"});
}

TEST_F(ContragentReportTest, LabelsOfTheChosenRecordsGoToTheLabelPrinterAsOneJob)
{
    login();
    LocalData.LabelPrinterName = QStringLiteral("Етикети");
    SetCurrentReportPrinter(QStringLiteral("Офис"));
    TfBrContragentList *list = openList();
    ASSERT_NE(list, nullptr);
    // Label data of its own (three contragents with quantities): every record of it, as many times as its quantity
    // or the copy count, in one job.
    const QString k1 = "K-0001", k2 = "K-0002", k3 = "K-0003";
    const struct {
        bool perQuantity;
        int copies;
        QStringList labels;
    } cases[] = {{true, 1, {k1, k1, k2, k3, k3, k3, k3, k3}}, {false, 2, {k1, k1, k2, k2, k3, k3}}};
    for (const auto &c : cases) {
        printers.jobs.clear();
        list->SetLabelRaveProject("94404", 9440, c.perQuantity, QString(), c.copies);
        ASSERT_EQ(printers.jobs.size(), 1);
        EXPECT_EQ(printers.jobs[0].Doc.Copies, 1);
        QStringList codes;
        for (const TReportPage &page : printers.jobs[0].Doc.Pages)
            for (const TPageItem &item : page.Items)
                if (item.Kind == TPageItemKind::Text && item.Text.startsWith("K-")) codes << item.Text;
        EXPECT_EQ(codes, c.labels);
    }
    // The default label form of the list, with nothing asked: the current contragent's label on the label printer;
    // the office printer is the current one again afterwards.
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant("K-0005"), {}));
    printers.jobs.clear();
    list->PrintLabel(false);
    ASSERT_EQ(printers.jobs.size(), 1);
    EXPECT_EQ(printers.jobs[0].Printer, "Етикети");
    EXPECT_EQ(CurrentReportPrinter(), "Офис");
    ASSERT_EQ(printers.jobs[0].Doc.Pages.size(), 1u);
    ASSERT_TRUE(writePdf(printers.jobs[0].Doc, file("label.pdf")));
    EXPECT_EQ(decodePage(file("label.pdf"), 1), QStringList{"K-0005"});
    // Three marked contragents: one job of one sheet with their three labels, side by side as the form lays them.
    QStringList names, codes;
    for (const char *code : {"K-0001", "K-0003", "K-0004"}) {
        ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(code), {}));
        list->dbgMaster->SelectRecord();
        names << list->cdsMaster->FieldByName("Name")->AsString();
        codes << QString::fromLatin1(code);
    }
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant("K-0002"), {}));   // the current record is not marked
    printers.jobs.clear();
    list->PrintLabel(false);
    ASSERT_EQ(printers.jobs.size(), 1);
    EXPECT_EQ(list->cdsMaster->FieldByName("Code")->AsString(), "K-0002");
    ASSERT_TRUE(writePdf(printers.jobs[0].Doc, file("labels.pdf")));
    const QStringList pages = pdfPages(file("labels.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &name : names) {
        EXPECT_TRUE(pages[0].contains(name)) << name.toStdString();
        EXPECT_TRUE(lines[0].contains(name)) << lines[0].toStdString();   // one row of the sheet
    }
    QStringList read = decodePage(file("labels.pdf"), 1);
    read.sort();
    EXPECT_EQ(read, codes);

    // A label printer that refuses the job: the error box with the printer's answer, and the log; nothing printed.
    printers.jobs.clear();
    printers.Refusal = QStringLiteral("Принтерът \"Етикети\" отказа печата: Destination is not accepting jobs.");
    logged.clear();
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка: \r\n") + printers.Refusal);
    list->PrintLabel(false);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_TRUE(printers.jobs.isEmpty());
    EXPECT_FALSE(logged.filter(printers.Refusal).isEmpty()) << logged.join('\n').toStdString();
    printers.Refusal.clear();
}

TEST_F(ContragentReportTest, TheFailuresOfAPrintRun)
{
    login();
    TfBrContragentList *list = openList();
    ASSERT_NE(list, nullptr);
    // A card's odd FormID prints the default form of the list: with sub-type 5 the first default the server gives
    // (the one without a sub-type).
    list->SetRaveProject(QString(), 9441, "5", 1, QString());
    ASSERT_EQ(printers.jobs.size(), 1);
    bool first = false;
    for (const TPageItem &item : printers.jobs[0].Doc.Pages[0].Items) first = first || item.Text == "Форма без подтип";
    EXPECT_TRUE(first);
    // No default form: the error box.
    printers.jobs.clear();
    ui.ExpectMessage(mrOk, "Не е дефинирана подразбрана форма за печат.");
    list->SetRaveProject(QString(), 9460, QString(), 1, QString());
    // A connection the data module does not have: the report runs without it, the log says so.
    logged.clear();
    list->SetRaveProject(QString(), 9480, QString(), 1, QString());
    EXPECT_EQ(printers.jobs.size(), 1);
    EXPECT_FALSE(logged.filter("The data module has no data connection \"dscNoSuchConnection\"").isEmpty())
        << logged.join('\n').toStdString();
    // A query that is no number: the form is refused as it is loaded, naming the form and the item; nothing printed.
    ui.ExpectMessage(mrOk, "form Грешна заявка: report Main: description item \"dscList;;abc;;\"");
    list->SetRaveProject(QString(), 9490, QString(), 1, QString());
    EXPECT_EQ(printers.jobs.size(), 1);
    EXPECT_TRUE(list->CreatedCDS.isEmpty());
}

}   // namespace ContragentReportTestUnit
