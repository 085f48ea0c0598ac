// The open service order's diagnostics in the running client under a real window manager, against the server
// program, the card opened from the main window's menu ("Сервизни поръчки", its row clicked and Enter pressed;
// pictures in <build>/screenshots). On СП00000001 of company 1 (SO-1-1), given one diagnostic row: its tab
// "Преглед и диагностика" clicked shows the row under the check list with Bulgarian column headers; Ins in that grid
// makes row 2 of the order, the description and result typed into it (and another row begun and left empty), Ctrl+S saves it to D_ServiceOrderDiagnostic under the order, without the empty row, the part and labour
// lines untouched. The card closes by Esc. Its "Документ" → "Вътрешни поръчки"
// lists the order's inner orders, a new one of them taking the order, its vehicle and the vehicle's VIN.
#include "service/inner/uInnerOrder.h"
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOrderDiagnosticsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// Re-exports helpers of MenuRunTest under a type of this test's own. The test class does not
// derive from Menu, yet it calls Menu::whenMenu and Menu::closeByButton without an object, so
// these must stay static.
struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::whenMenu;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}   // namespace

// Each test starts from order SO-1-1 with one diagnostic numbered 1. The helpers find grids,
// columns and tabs through the Qt widgets, while typing and clicks go in as input events. They
// report failure by a return value or by EXPECT, so a test has to check openCard, tableOf, column
// and tab itself before going on.
class QtServiceOrderDiagnosticsTest : public ServerMenuRunTest {
protected:
    void SetUp() override
    {
        SetUpMenuRun(QStringLiteral("service-order-diagnostics-wm"));
        // Inserted before runClient starts the client, so the card finds the row when it opens.
        // Line_No 1 is what the first test builds on: the row it adds must be 2 and the abandoned
        // one 3.
        exec(s("INSERT INTO D_ServiceOrderDiagnostic (Id, Comp_Id, Master_Id, Line_No, Description, Result, C_User_Id, "
               "C_Datetime) VALUES ('SOD-1-1-1', '1', 'SO-1-1', 1, 'Компютърна диагностика', 'Без грешки', "
               "'SYSADMIN', '20240320')"));
    }
    // The grid's widget may be the table view itself or a widget that contains one, and both cases
    // are handled. The result is nullptr when the grid has no widget or no table is found in it.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Captions come in the model's column order with hidden columns left out, so a position in
    // this list is not necessarily a model column; use column() for that.
    static QStringList headers(QTableView *view)
    {
        QStringList out;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) out << view->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The index returned counts hidden columns too, so it can go straight into model()->index().
    // It is -1 when no column has the caption.
    static int column(QTableView *view, const QString &caption)
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
        return -1;
    }
    // Searches the tab bars in the card's window and clicks the first tab that matches. The "&" of
    // a keyboard mnemonic is removed before comparing, so the caption is given as the user sees
    // it. False means no such tab or a failed click.
    static bool tab(TfBase *card, const QString &caption)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) return re::ClickTab(b, i);
        return false;
    }
    // The cell clicked, F2, the text typed key by key (Cyrillic as text) and Enter pressed.
    static void typeInto(TfBase *screen, QTableView *view, int row, int col, const QString &value, bool enter = true)
    {
        // The click needs the cell on screen, so the view is scrolled first and the pending events
        // are processed before the cell is clicked.
        view->scrollTo(view->model()->index(row, col));
        re::ProcessPending();
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(row, col)));
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_F2));
        for (const QChar ch : value) {
            // Qt's key codes for 0 to 9 equal the characters' own codes, so a digit can be cast
            // directly. Anything else is sent as Key_unknown and carried by its text: "2.2" goes
            // as Key_2, an unknown key with ".", then Key_2.
            const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_unknown;
            EXPECT_TRUE(re::PressKey(screen, key, Qt::NoModifier, QString(ch)));
        }
        if (enter) EXPECT_TRUE(re::PressKey(screen, Qt::Key_Return));
        re::ProcessPending();
    }
    // Finds the order by walking the list's dataset, then opens it as a user would, by click and
    // Enter. Returns nullptr if the order is not listed, an input fails or the card does not
    // appear and settle.
    static TfEdServiceOrder *openCard(TfBrServiceOrder *list, const char *order)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        // Counts the records before the order, which gives its grid row: if it is the third
        // record, row ends as 2. This relies on the grid showing the records in the dataset's
        // order.
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QLatin1String(order);
             d->Next())
            ++row;
        if (d->Eof()) return nullptr;
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrder *card = nullptr;
        if (!QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"))
            return nullptr;
        return re::WaitWindowSettled(card) ? card : nullptr;
    }
};

TEST_F(QtServiceOrderDiagnosticsTest, TheOrdersDiagnosticsAreShownAndARowTypedIsSavedUnderTheOrder)
{
    // A snapshot of the order's lines as "Id:Quantity:TotalValue" joined by ";", compared again at
    // the end. The inner ORDER BY gives both readings the same row order, so a difference means a
    // changed line.
    const QString linesBefore =
        stored(s("SELECT group_concat(Id || ':' || Quantity || ':' || TotalValue, ';') FROM "
                 "(SELECT * FROM D_ServiceOrderLine WHERE Comp_Id = '1' AND Master_Id = 'SO-1-1' ORDER BY Id)"));
    // Two empty snapshots would also be equal, so the order must have lines for the final
    // comparison to prove anything.
    ASSERT_FALSE(linesBefore.isEmpty());
    QStringList shownHeaders, firstRow;
    int newLineNo = 0;
    bool saved = false;
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. The results are
    // therefore kept in variables declared outside, whose starting values (0, false, empty lists)
    // fail the checks after the run if a step was not reached.
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(tab(card, s("Преглед и диагностика")));
        ASSERT_NE(card->dbgMasterDiag, nullptr);
        QTableView *view = tableOf(card->dbgMasterDiag);
        ASSERT_NE(view, nullptr);
        // Exactly one row is awaited, the one inserted by SetUp, so the cells are not read before
        // the data has arrived.
        ASSERT_TRUE(QtHelpers::waitUntil([view] { return view->isVisible() && view->model()->rowCount() == 1; },
                                         "the diagnostics shown", 15000));
        shownHeaders = headers(view);
        const int description = column(view, s("Описание")), result = column(view, s("Резултат")),
                  number = column(view, s("Ред"));
        ASSERT_GE(description, 0);
        ASSERT_GE(result, 0);
        ASSERT_GE(number, 0);
        firstRow = QStringList{view->model()->index(0, number).data().toString(),
                               view->model()->index(0, description).data().toString(),
                               view->model()->index(0, result).data().toString()};
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_diagnostics"));

        // Ins in the diagnostics' grid: a new row of the order numbered after the last.
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, description)));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Insert));
        TClientDataSet *diag = card->cdsMasterDiag;
        ASSERT_TRUE(QtHelpers::waitUntil([diag] { return diag->State() == dsInsert; }, "a new diagnostic", 15000));
        newLineNo = diag->FieldByName(QStringLiteral("Line_No"))->AsInteger();
        EXPECT_EQ(diag->FieldByName(QStringLiteral("Master_Id"))->AsString(), QStringLiteral("SO-1-1"));
        // The card has other lines that could take Ins. The detail dataset still in browse state
        // shows that the key reached only the diagnostics.
        EXPECT_EQ(card->cdsDetail->State(), dsBrowse);
        // The new row is the last one in the view: with two rows shown, rowCount() - 1 is index 1.
        typeInto(card, view, view->model()->rowCount() - 1, description, s("Налягане в гумите"));
        // No Enter here, so the value is still being edited when the next click moves to another
        // cell. The stored "2.2" checked below shows that it is not lost that way.
        typeInto(card, view, view->model()->rowCount() - 1, result, s("2.2"), false);
        // Another row begun by Ins and left empty: the save drops it.
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, description)));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [diag] {
                // The state alone would not do, because the dataset may still be in dsInsert from
                // row 2. Number 3 proves that another row was begun.
                return diag->State() == dsInsert && diag->FieldByName(QStringLiteral("Line_No"))->AsInteger() == 3;
            },
            "another row begun", 15000));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_diagnostics_typed"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        saved = card->pblSuccessSave;
        // Rows 1 and 2 remain; the empty row 3 is gone from the client's dataset as well as from
        // the table.
        EXPECT_EQ(card->cdsMasterDiag->RecordCount(), 2);

        // The card may be destroyed on closing, so the wait below goes through a weak reference
        // and accepts either a vanished card or a closed one.
        TWeak<TfBase> weak(card);
        // Esc must reach the card, so if another form is in front, a click near the card's corner
        // brings it forward first.
        if (re::FormInFront() != card) re::ClickWidget(re::WindowOf(card), QPoint(3, 3));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
        EXPECT_TRUE(QtHelpers::waitUntil([&weak] { return !weak || weak->Closed(); }, "the card closed", 15000));
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(shownHeaders.join(u'|'), s("Ред|Описание|Резултат|Ресурс|Потребител|Дата на запис"));
    EXPECT_EQ(firstRow, (QStringList{QStringLiteral("1"), s("Компютърна диагностика"), s("Без грешки")}));
    EXPECT_EQ(newLineNo, 2);
    EXPECT_TRUE(saved);
    EXPECT_EQ(rows(s("SELECT Line_No, Description, Result FROM D_ServiceOrderDiagnostic WHERE Comp_Id = '1' AND "
                     "Master_Id = 'SO-1-1' ORDER BY Line_No")),
              (QList<QStringList>{{QStringLiteral("1"), s("Компютърна диагностика"), s("Без грешки")},
                                  {QStringLiteral("2"), s("Налягане в гумите"), QStringLiteral("2.2")}}));
    // The lines are as they were.
    EXPECT_EQ(stored(s("SELECT group_concat(Id || ':' || Quantity || ':' || TotalValue, ';') FROM "
                       "(SELECT * FROM D_ServiceOrderLine WHERE Comp_Id = '1' AND Master_Id = 'SO-1-1' ORDER BY Id)")),
              linesBefore);
}

TEST_F(QtServiceOrderDiagnosticsTest, TheOrdersInnerOrdersAreListedANewOneTakingItsVehicleAndItsVin)
{
    // The expected values come from the database: vehicle[0] holds the Id, SerialNo and
    // RegistrationNo of the order's vehicle, in that order.
    const QList<QStringList> vehicle =
        rows(s("SELECT s.Id, s.SerialNo, s.RegistrationNo FROM D_ServiceOrderHeader h JOIN N_SrvItem s ON "
               "s.Comp_Id = h.Comp_Id AND s.Id = h.SrvItem_Id WHERE h.Comp_Id = '1' AND h.Id = 'SO-1-1'"));
    ASSERT_EQ(vehicle.size(), 1);
    // With an empty serial number, a default that was not filled in could pass for a correct one.
    ASSERT_FALSE(vehicle[0][1].isEmpty());
    QStringList taken, listed;
    bool clicked = false;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        TControl *documentMenu = re::FindControl(card, QStringLiteral("btnDocument"));
        ASSERT_NE(documentMenu, nullptr);
        // Arranged before the click that opens the menu, so that the choice is ready when the menu
        // appears. The flag is checked after the run.
        Menu::whenMenu(s("Вътрешни поръчки"), &clicked);
        EXPECT_TRUE(re::Click(documentMenu));
        TfBrInnerOrder *inner = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&inner] {
                // The form is found before its dataset is touched, and the dataset must be active
                // before the records are walked below.
                return (inner = FindOpenScreen<TfBrInnerOrder>()) != nullptr && re::IsWindowShown(inner) &&
                    inner->cdsMaster->Active();
            },
            "the order's inner orders", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([inner] { return re::FormInFront() == inner; }, "in front", 15000));
        for (inner->cdsMaster->First(); !inner->cdsMaster->Eof(); inner->cdsMaster->Next())
            listed << inner->cdsMaster->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString();
        // What a new inner order of the list takes.
        for (const char *f : {"AppliesToDoc_Id", "SrvItem_Id", "SrvItem_SerialNo", "SrvItem_RegistrationNo"})
            for (const TDefaultValue &d : inner->pblDefaultValues)
                if (d.FieldName == QLatin1String(f) && d.CdsIndex == 0) taken << VarToStr(d.Value);
        QtHelpers::save(TQtUIService::Grab(inner), QStringLiteral("service_order_inner_orders"));
        // The inner orders' list is in front of the card, so it is closed first.
        EXPECT_TRUE(Menu::closeByButton(inner));
        EXPECT_TRUE(Menu::closeByButton(card));
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(clicked);
    // The values were gathered field by field in the order named in the loop, so they line up with
    // this list. A missing default makes it shorter and a repeated one longer, and both fail.
    EXPECT_EQ(taken, (QStringList{QStringLiteral("SO-1-1"), vehicle[0][0], vehicle[0][1], vehicle[0][2]}));
    // Only the order's own inner orders, all of them.
    const int own =
        stored(s("SELECT COUNT(*) FROM D_InnerOrderHeader WHERE Comp_Id = '1' AND AppliesToDoc_Id = 'SO-1-1'")).toInt();
    // Without at least one inner order, an empty list would match and prove nothing.
    EXPECT_GT(own, 0);
    // The expected list repeats the order's Id once per stored inner order: for two of them,
    // "SO-1-1" twice. A row of another order or a missing row breaks the equality.
    EXPECT_EQ(listed, QStringList(QList<QString>(own, QStringLiteral("SO-1-1"))));
}

}   // namespace QtServiceOrderDiagnosticsTestUnit
