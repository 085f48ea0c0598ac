// The VAT ledgers' line screens in the running client under a real window manager (openbox on the virtual display of
// the label "xvfb"), against the server program, opened from the main window's accounting menu as the user opens them
// (pictures in <build>/screenshots): opened without a period, "Дата начало" and "Дата край" show the tax periods of
// the lines listed (the first day of the earliest, the last day of the latest), or the current month when the ledger
// has no lines; each closes by Esc and by its close button.
#include "accounting/vat/uEdVATReport.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QDate>

namespace QtVatLedgerWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The menu-run helpers of the test kit, without its in-process server.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
};

}   // namespace

class QtVatLedgerWindowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("vat-ledger-windows-wm")); }
    void execute(const QString &sql)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(sql);
    }
    static QString shownDay(TDateTimePicker *picker)
    {
        return QDate(1899, 12, 30).addDays(int(picker->Date().Value)).toString(QStringLiteral("dd.MM.yyyy"));
    }
};

// The ledgers' nodes, their tables and the tax periods of the lines put into them.
struct TLedgerCase {
    const char *node;
    const char *table;
    const char *columns;
};

const TLedgerCase kLedgers[] = {
    {"ДДС дневник покупки", "G_VATPurchLedger", "BaseFullCredit, VATFullCredit"},
    {"ДДС дневник продажби", "G_VATSalesLedger", "TotalBase, TotalVAT"},
};

TEST_F(QtVatLedgerWindowsTest, OpenedFromTheMenuTheDatesShowThePeriodsOfTheLinesOrTheCurrentMonth)
{
    execute(QStringLiteral("DELETE FROM G_VATPurchLedger; DELETE FROM G_VATSalesLedger;"));
    const QDate today = QDate::currentDate();
    const QString monthStart = QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy"));
    const QString monthEnd =
        QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy"));
    const bool ran = runClient([&] {
        for (const TLedgerCase &c : kLedgers) {
            SCOPED_TRACE(c.node);
            const QString node = QString::fromUtf8(c.node);
            // No lines: the current month.
            auto *screen = Menu::openFromMenu<TfEdVatReport>(node);
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->cdsMaster->RecordCount(), 0);
            EXPECT_EQ(shownDay(screen->eStartDate), monthStart);
            EXPECT_EQ(shownDay(screen->eFinalDate), monthEnd);
            ASSERT_TRUE(Menu::closeByEsc(screen));

            // Lines of March and April 2024 (and of the other company, which is not listed): 01.03.2024 - 30.04.2024.
            execute(QStringLiteral("INSERT INTO %1 (Comp_Id, TaxPeriod, Line_No, DocumentNo, DocumentDate, %2) VALUES "
                                   "('1', '202404', 1, 'Д-2', '20240412', 100, 20), "
                                   "('1', '202403', 1, 'Д-1', '20240305', 50, 10), "
                                   "('2', '202312', 1, 'Д-3', '20231205', 70, 14)")
                        .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.columns)));
            screen = Menu::openFromMenu<TfEdVatReport>(node);
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(screen->cdsMaster->RecordCount(), 2);
            EXPECT_EQ(shownDay(screen->eStartDate), QStringLiteral("01.03.2024"));
            EXPECT_EQ(shownDay(screen->eFinalDate), QStringLiteral("30.04.2024"));
            QtHelpers::save(TQtUIService::Grab(screen), QStringLiteral("vat_ledger_lines_%1").arg(c.table));
            EXPECT_TRUE(Menu::closeByButton(screen));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtVatLedgerWindowsTestUnit
