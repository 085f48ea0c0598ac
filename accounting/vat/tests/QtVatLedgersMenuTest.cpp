// The VAT ledgers' screen in the running client, used through real window events: opened by a click on its menu
// node, the sales ledger written from the "Експорт" button's menu shows the progress window with the file's name while
// it writes its lines, and the success message after it; the purchase ledger of a month without lines is written as
// an empty file, with neither the progress window nor a message; the screen closes by Esc and by its button.
#include "accounting/vat/uEdVATLedgers.h"
#include "base/exchange/uImportProgress.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QScrollBar>

namespace QtVatLedgersMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

// The progress window on the screen, if any.
TfImportProgress *progressWindow()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<TfImportProgress *>(Screen()->Forms(i))) return f;
    return nullptr;
}

class QtVatLedgersMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("vat-ledgers-menu-qt"));
        writeIni();
    }
};
}   // namespace

TEST_F(QtVatLedgersMenuTest, TheSalesLedgerIsWrittenUnderTheProgressWindow)
{
    const QString dir = root + QStringLiteral("nap/");
    execute(QStringLiteral("UPDATE G_VATLedgerSetup SET SalesFile = '%1prodagbi.txt' WHERE Comp_Id = '1'").arg(dir));
    // The demo month's sales ledger, generated on the server.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteStoredProcedure(
                  QStringLiteral("usp_GetSalesVATledgerNew"),
                  VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("20240301")),
                              Variant(QStringLiteral("20240301")), Variant(QStringLiteral("20240331"))})),
              0);
    const int lines =
        stored(QStringLiteral("SELECT count(*) FROM G_VATSalesLedger WHERE TaxPeriod = '202403'")).toInt();
    ASSERT_GT(lines, 0);
    QStringList progressShown;
    EXPECT_TRUE(runClient([&] {
        auto *ledgers = openFromMenu<TfEdVATLedgers>(QStringLiteral("ДДС дневници"));
        ASSERT_NE(ledgers, nullptr);
        // The screen's month: the demo month's lines moved into it.
        execute(QStringLiteral("UPDATE G_VATSalesLedger SET TaxPeriod = '%1' WHERE TaxPeriod = '202403'")
                    .arg(ledgers->Period()));
        // Whatever the loop turns while the file is written: the progress window the program shows (a short write may
        // end before the window system has drawn it), and the file it names.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&progressShown] {
            if (auto *w = progressWindow(); w && w->Visible() && w->pblIsExport)
                if (!progressShown.contains(w->lbFileName->Caption())) progressShown << w->lbFileName->Caption();
        });
        watch.start();
        // The screen is taller than the main window's area: the user scrolls down to its buttons.
        QWidget *button = TQtUIService::WidgetOf(re::FindControl(ledgers, QStringLiteral("btnExport")));
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < 20 && !button->visibleRegion().boundingRect().contains(button->rect().center()); ++i)
            for (QScrollBar *bar : re::WindowOf(ledgers)->findChildren<QScrollBar *>())
                if (bar->isVisible() && bar->orientation() == Qt::Vertical)
                    re::ClickWidget(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
        re::ProcessPending();
        bool picked = false;
        whenMenu(QStringLiteral("Експорт дневник продажби"), &picked);
        QStringList said;
        EXPECT_TRUE(clickAndAnswer(re::FindControl(ledgers, QStringLiteral("btnExport")), 1, &said));
        watch.stop();
        EXPECT_TRUE(picked);
        EXPECT_TRUE(said.value(0).contains(QStringLiteral("успешно"))) << said.join(u'|').toStdString();
        EXPECT_EQ(progressWindow(), nullptr);
        EXPECT_TRUE(closeByButton(ledgers));
        ledgers = openFromMenu<TfEdVATLedgers>(QStringLiteral("ДДС дневници"));
        ASSERT_NE(ledgers, nullptr);
        EXPECT_TRUE(closeByEsc(ledgers));
    }));
    ASSERT_EQ(progressShown.size(), 1) << progressShown.join(u'|').toStdString();
    EXPECT_TRUE(progressShown[0].endsWith(QStringLiteral("prodagbi.txt"))) << progressShown[0].toStdString();
    QFile written(dir + QStringLiteral("prodagbi.txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count("\r\n"), lines);
}

TEST_F(QtVatLedgersMenuTest, AnEmptyPurchaseLedgerIsWrittenAsAnEmptyFileWithoutAMessage)
{
    const QString dir = root + QStringLiteral("nap/");
    execute(QStringLiteral("UPDATE G_VATLedgerSetup SET PurchFile = '%1pokupki.txt' WHERE Comp_Id = '1'").arg(dir));
    // A file of an earlier export is overwritten.
    ASSERT_TRUE(QDir().mkpath(dir));
    {
        QFile old(dir + QStringLiteral("pokupki.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier export\r\n");
    }
    bool progress = false;
    EXPECT_TRUE(runClient([&] {
        auto *ledgers = openFromMenu<TfEdVATLedgers>(QStringLiteral("ДДС дневници"));
        ASSERT_NE(ledgers, nullptr);
        ASSERT_EQ(
            stored(
                QStringLiteral("SELECT count(*) FROM G_VATPurchLedger WHERE TaxPeriod = '%1'").arg(ledgers->Period())),
            "0");
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&progress] {
            if (auto *w = progressWindow(); w && w->Visible()) progress = true;
        });
        watch.start();
        QWidget *button = TQtUIService::WidgetOf(re::FindControl(ledgers, QStringLiteral("btnExport")));
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < 20 && !button->visibleRegion().boundingRect().contains(button->rect().center()); ++i)
            for (QScrollBar *bar : re::WindowOf(ledgers)->findChildren<QScrollBar *>())
                if (bar->isVisible() && bar->orientation() == Qt::Vertical)
                    re::ClickWidget(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
        re::ProcessPending();
        bool picked = false;
        whenMenu(QStringLiteral("Експорт дневник покупки"), &picked);
        QStringList said;
        EXPECT_TRUE(clickAndAnswer(re::FindControl(ledgers, QStringLiteral("btnExport")), 0, &said));
        watch.stop();
        EXPECT_TRUE(picked);
        EXPECT_EQ(said, QStringList());
        EXPECT_TRUE(closeByEsc(ledgers));
    }));
    EXPECT_FALSE(progress);
    QFile written(dir + QStringLiteral("pokupki.txt"));
    ASSERT_TRUE(written.exists());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray());
}

}   // namespace QtVatLedgersMenuTestUnit
