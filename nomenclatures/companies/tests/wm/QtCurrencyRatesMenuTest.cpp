// The currency rates (140) in the running client under a real window manager, against the server program, opened
// from the main window's nomenclatures tree ("Организация", "Валутни курсове") as the user opens them (pictures in
// <build>/screenshots): Esc on a new rate row (Ins), untouched or with a rate typed into it, drops the row and leaves
// the window open; the next Esc closes it; so does Esc on a stored row typed over, which gets its rate back. Nothing is
// stored. The window closes by Esc and by its close button.
#include "nomenclatures/companies/uEdCurrencyRates.h"

#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QTableView>

#include <cmath>

namespace QtCurrencyRatesMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

struct Kit : QtTest {
    using QtTest::waitFocus;
};

class QtCurrencyRatesMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("rates-menu-wm")); }
    // The rates, by a click on their node of the nomenclatures tree.
    static TfEdCurrencyRates *openRates()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i :
             tw->findItems(QStringLiteral("Валутни курсове"), Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Организация")) item = i;
        EXPECT_NE(item, nullptr);
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        TfEdCurrencyRates *rates = nullptr;
        QtHelpers::waitUntil(
            [&rates] {
                return (rates = FindOpenScreen<TfEdCurrencyRates>()) != nullptr && re::IsWindowShown(rates) &&
                    rates->cdsMaster->Active() && rates->cdsMaster->RecordCount() > 0;
            },
            "the rates shown");
        return rates;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the cell of the grid's current row in the column of the caption.
    static bool clickCell(TwwDBGrid *grid, const QString &caption)
    {
        QTableView *view = tableOf(grid);
        if (!view) return false;
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) column = c;
        if (column < 0) return false;
        return re::ClickCell(view, view->model()->index(view->currentIndex().row(), column));
    }
};
}   // namespace

TEST_F(QtCurrencyRatesMenuTest, EscDropsANewRateRowUntouchedOrTypedAndTheNextEscClosesTheWindow)
{
    const QString count = QStringLiteral("SELECT count(*) FROM N_CurrencyRate WHERE Comp_Id = '1'");
    const QString before = stored(count);
    const bool ran = runClient([&] {
        for (bool typed : {false, true}) {
            SCOPED_TRACE(typed ? "a rate typed" : "untouched");
            TfEdCurrencyRates *rates = openRates();
            ASSERT_NE(rates, nullptr);
            TClientDataSet *d = rates->cdsMaster;
            const int rows = d->RecordCount();
            QTableView *view = tableOf(rates->dbgMaster);
            ASSERT_NE(view, nullptr);
            ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 0)).center()));
            ASSERT_TRUE(Kit::waitFocus(view));
            ASSERT_TRUE(re::PressKey(rates, Qt::Key_Insert));
            ASSERT_TRUE(QtHelpers::waitUntil([d] { return d->State() == dsInsert; }, "a new rate row"));
            if (typed) {
                ASSERT_TRUE(clickCell(rates->dbgMaster, QStringLiteral("Курс")));
                for (QChar c : QStringLiteral("2.5")) {
                    ASSERT_TRUE(re::PressKey(rates, c == u'.' ? Qt::Key_Period : Qt::Key(c.unicode()), Qt::NoModifier,
                                             QString(c)));
                    re::ProcessPending();
                }
                // A click on another cell of the row writes the typing into the row (Enter in the last column
                // would go on to the next row).
                ASSERT_TRUE(re::ClickWidget(
                    view->viewport(), view->visualRect(view->model()->index(view->currentIndex().row(), 0)).center()));
                ASSERT_TRUE(QtHelpers::waitUntil(
                    [d] { return std::abs(d->FieldByName(QStringLiteral("Rate"))->AsFloat() - 2.5) < 1e-9; },
                    "the rate typed into the new row"));
                ASSERT_EQ(d->State(), dsInsert);
            }
            QtHelpers::save(TQtUIService::Grab(rates),
                            typed ? QStringLiteral("currency_rate_new_typed") : QStringLiteral("currency_rate_new"));
            ASSERT_TRUE(re::PressKey(rates, Qt::Key_Escape));
            if (!QtHelpers::waitUntil([d] { return d->State() == dsBrowse; }, "the new row dropped")) {
                d->Cancel();   // the row Esc left, so that the window closes without a question
                ASSERT_TRUE(Menu::closeByButton(rates));
                continue;
            }
            re::RunEventLoop(300);
            ASSERT_EQ(FindOpenScreen<TfEdCurrencyRates>(), rates) << "the window stays";
            EXPECT_EQ(d->RecordCount(), rows);
            EXPECT_EQ(d->ChangeCount(), 0);
            if (typed)
                EXPECT_TRUE(Menu::closeByEsc(rates));
            else
                EXPECT_TRUE(Menu::closeByButton(rates));
        }
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(count), before);
}

// A rate of a stored row typed over: Esc puts the row's rate back and leaves the window open; the next Esc closes it.
// The stored rate stays.
TEST_F(QtCurrencyRatesMenuTest, EscOnAChangedRateRowPutsItsRateBack)
{
    QString id;
    double rate = 0;
    const bool ran = runClient([&] {
        TfEdCurrencyRates *rates = openRates();
        ASSERT_NE(rates, nullptr);
        TClientDataSet *d = rates->cdsMaster;
        QTableView *view = tableOf(rates->dbgMaster);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 0)).center()));
        ASSERT_TRUE(Kit::waitFocus(view));
        id = d->FieldByName(QStringLiteral("Id"))->AsString();
        rate = d->FieldByName(QStringLiteral("Rate"))->AsFloat();
        ASSERT_TRUE(clickCell(rates->dbgMaster, QStringLiteral("Курс")));
        for (QChar c : QStringLiteral("9.75")) {
            ASSERT_TRUE(
                re::PressKey(rates, c == u'.' ? Qt::Key_Period : Qt::Key(c.unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
        ASSERT_TRUE(re::ClickWidget(view->viewport(),
                                    view->visualRect(view->model()->index(view->currentIndex().row(), 0)).center()));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [d] { return std::abs(d->FieldByName(QStringLiteral("Rate"))->AsFloat() - 9.75) < 1e-9; },
            "the rate typed over"));
        ASSERT_EQ(d->State(), dsEdit);
        ASSERT_TRUE(re::PressKey(rates, Qt::Key_Escape));
        if (!QtHelpers::waitUntil([d] { return d->State() == dsBrowse; }, "the change dropped")) {
            d->Cancel();
            ASSERT_TRUE(Menu::closeByButton(rates));
            return;
        }
        re::RunEventLoop(300);
        ASSERT_EQ(FindOpenScreen<TfEdCurrencyRates>(), rates) << "the window stays";
        EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), id);
        EXPECT_DOUBLE_EQ(d->FieldByName(QStringLiteral("Rate"))->AsFloat(), rate);
        EXPECT_EQ(d->ChangeCount(), 0);
        EXPECT_TRUE(Menu::closeByEsc(rates));
    });
    EXPECT_TRUE(ran);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT Rate FROM N_CurrencyRate WHERE Id = '%1'").arg(id)).toDouble(),
                     rate);
}

}   // namespace QtCurrencyRatesMenuTestUnit
