#include "platform/qt/QtReportPrinters.h"

#include "platform/report/ReportBase.h"
#include "platform/report/RvSystem.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"

namespace QtReportPrintersTestUnit {

class QtReportPrintersTest : public QtTest {};

// A printer service standing in for one a test installs over the Qt one.
class TOtherPrinters final : public IReportPrinters {
public:
    QStringList Printers() override { return {}; }
    QString DefaultPrinter() override { return {}; }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &, const TReportPrintJob &, QString &) override { return false; }
    bool SetupDialog(const QString &) override { return false; }
};

TEST_F(QtReportPrintersTest, TheUiServiceInstallsTheSystemPrintersAndPutsBackTheServiceBefore)
{
    // The fixture's UI service is in place: the report engine prints through the Qt printers.
    IReportPrinters *qtPrinters = InstalledReportPrinters();
    ASSERT_NE(dynamic_cast<TQtReportPrinters *>(qtPrinters), nullptr);
    {
        TQtUIService second;   // services nest: the inner one leaves the outer one's printers in place
    }
    EXPECT_EQ(InstalledReportPrinters(), qtPrinters);

    RemoveQtReportPrinters();   // as the fixture's service does when it goes
    EXPECT_EQ(InstalledReportPrinters(), nullptr);
    TOtherPrinters other;
    SetReportPrinters(&other);
    InstallQtReportPrinters();
    EXPECT_EQ(InstalledReportPrinters(), qtPrinters);
    RemoveQtReportPrinters();
    EXPECT_EQ(InstalledReportPrinters(), &other);
    SetReportPrinters(nullptr);
    InstallQtReportPrinters();   // back to what the fixture's service holds
}

TEST_F(QtReportPrintersTest, AMissingPrinterGivesItsMessageAndNothingElseHappens)
{
    TReportDocument doc;
    {
        TBaseReport r(doc);
        r.PrintLeft(QStringLiteral("ред"), 1);
    }
    TQtReportPrinters printers;
    TReportPrintJob job;
    job.Printer = QStringLiteral("Corvan No Such Queue");
    QString error;
    EXPECT_FALSE(printers.Print(doc, job, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Corvan No Such Queue"))) << error.toStdString();
    EXPECT_FALSE(printers.SupportsDuplex(job.Printer));
    EXPECT_FALSE(printers.SetupDialog(job.Printer));

    // The report system tells the same message and outputs nothing else.
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdPrinter;
    rv.SystemPrinter.Printer = job.Printer;
    rv.SetProducer([](TBaseReport &r, QString &) {
        r.PrintLeft(QStringLiteral("ред"), 1);
        return true;
    });
    EXPECT_FALSE(rv.Execute());
    EXPECT_TRUE(rv.LastError().contains(job.Printer)) << rv.LastError().toStdString();

    // An empty document is refused before any printer is asked.
    error.clear();
    EXPECT_FALSE(printers.Print(TReportDocument(), TReportPrintJob(), error));
    EXPECT_FALSE(error.isEmpty());
}

}   // namespace QtReportPrintersTestUnit
