// The global sale invoice windows drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): the picker of posted invoices ticked by mouse clicks on its check column and moved through
// by keys, its sum following; the card of a global invoice, its lines clicked and moved through; the list, a row
// clicked. Each is closed by its window's close button and, opened again, by Escape; no window is left behind.
#include "sales/global/uBrGlobalSaleInvoice.h"
#include "sales/global/uEdGlobalSaleInvoice.h"

#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtGlobalSaleInvoiceTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtGlobalSaleInvoiceTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-global-sale"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    template <class T> T *open(const std::function<void()> &request)
    {
        request();
        T *f = FindOpenScreen<T>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(40, 40, 900, 520);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the screen shown"));
        return f;
    }
    // Closes by the window's button, opens again and closes by Escape after `focus` was clicked.
    template <class T>
    void closeBothWays(T *f, const std::function<T *()> &reopen, const std::function<TControl *(T *)> &focus)
    {
        TWeak<T> weak(f);
        ASSERT_TRUE(realevents::PressCloseButton(f));
        ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
        Application()->ProcessMessages();
        f = reopen();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(realevents::Click(focus(f)));
        Kit::settle();
        TWeak<T> again(f);
        ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
        Application()->ProcessMessages();
    }
    // Clicks the grid's cell of the row and the column whose title is the field's label (a check column's box, at
    // the left of its cell).
    static void clickCell(TwwDBGrid *grid, TDataSet *ds, int row, const char *field, bool box = false)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        if (!view) view = TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (ds->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        ASSERT_GE(column, 0) << field;
        const QModelIndex at = view->model()->index(row, column);
        view->scrollTo(at);
        realevents::ProcessPending();
        const QRect cell = view->visualRect(at);
        ASSERT_TRUE(realevents::ClickWidget(view->viewport(),
                                            box ? QPoint(cell.left() + 10, cell.center().y()) : cell.center()));
        realevents::ProcessPending();
    }
    static void openPicker()
    {
        TSelectionList selection{TRecordLine{}};
        TDefaultValues defaults;
        defaults.append({QStringLiteral("SaleInvoice"), Variant(2)});
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleInvoiceHeader.Contragent_Id")),
                                    Variant(QStringLiteral("=")), Variant(QStringLiteral("1")), Variant(QString())})});
        EXPECT_EQ(RequestForm(10712, {so_SelectMulty}, filter, Variant::Null(), Variant::Null(), &selection, defaults),
                  0);
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtGlobalSaleInvoiceTest, ThePickerIsTickedByClicksOnItsCheckColumnAndClosedBothWays)
{
    auto *p = open<TfBrPostDocumentSelect>(openPicker);
    ASSERT_NE(p, nullptr);
    TClientDataSet *m = p->cdsMaster;
    ASSERT_EQ(m->RecordCount(), 3);   // 100.00, 250.50, 49.50 by posting date
    clickCell(p->dbgMaster, m, 0, "Marked", true);
    clickCell(p->dbgMaster, m, 2, "Marked", true);
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 149.5);
    // A second click on the first row's box unticks it; a key moves on and keeps the ticks.
    clickCell(p->dbgMaster, m, 0, "Marked", true);
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 49.5);
    QStringList ticks;
    for (int i = 0; i < m->DisplayRecordCount(); ++i) ticks << m->DisplayText(i, m->FieldByName("Marked"));
    EXPECT_EQ(ticks, QStringList({"0", "0", "1"}));
    // A click on another column ticks nothing.
    clickCell(p->dbgMaster, m, 1, "DocumentNo");
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 49.5);
    EXPECT_FALSE(p->edtTotalSelectedRemaining->Text().isEmpty());
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(p), QStringLiteral("global_sale_picker"));
    closeBothWays<TfBrPostDocumentSelect>(
        p, [this] { return open<TfBrPostDocumentSelect>(openPicker); },
        [](TfBrPostDocumentSelect *f) -> TControl * { return f->dbgMaster; });
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(QtGlobalSaleInvoiceTest, TheCardsLinesTakeClicksAndKeysAndItClosesBothWays)
{
    auto request = [] {
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_GlobalSaleHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(QStringLiteral("GSH-1-0001")), Variant(QString())})});
        EXPECT_EQ(RequestForm(10711, {so_Normal}, filter), 0);
    };
    auto *c = open<TfEdGlobalSaleInvoice>(request);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->cdsDetail->RecordCount(), 3);
    clickCell(c->dbgDetail, c->cdsDetail, 0, "Description");
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(c->dbgDetail)));
    ASSERT_TRUE(realevents::PressKey(c, Qt::Key_Down));
    ASSERT_TRUE(realevents::PressKey(c, Qt::Key_Down));
    Kit::settle();
    EXPECT_EQ(c->cdsDetail->FieldByName("Line_No")->AsInteger(), 3);
    EXPECT_FALSE(c->cdsDetail->FieldByName("Code")->ReadOnly());   // entered by hand
    ASSERT_TRUE(realevents::PressKey(c, Qt::Key_Up));
    Kit::settle();
    EXPECT_TRUE(c->cdsDetail->FieldByName("Code")->ReadOnly());   // taken from a source invoice
    EXPECT_EQ(c->cdsDetail->ChangeCount(), 0);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(c), QStringLiteral("global_sale_card"));
    closeBothWays<TfEdGlobalSaleInvoice>(
        c, [this, request] { return open<TfEdGlobalSaleInvoice>(request); },
        [](TfEdGlobalSaleInvoice *f) -> TControl * { return f->dbgDetail; });
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(QtGlobalSaleInvoiceTest, TheListTakesClicksAndClosesBothWays)
{
    auto request = [] { EXPECT_EQ(RequestForm(10710, {so_Normal}), 0); };
    auto *l = open<TfBrGlobalSaleInvoice>(request);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->cdsMaster->RecordCount(), 2);
    clickCell(l->dbgMaster, l->cdsMaster, 1, "DocumentDate");
    Kit::settle();
    EXPECT_EQ(l->cdsMaster->RecNo(), 2);
    ASSERT_TRUE(realevents::PressKey(l, Qt::Key_Up));
    Kit::settle();
    EXPECT_EQ(l->cdsMaster->RecNo(), 1);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(l), QStringLiteral("global_sale_list"));
    closeBothWays<TfBrGlobalSaleInvoice>(
        l, [this, request] { return open<TfBrGlobalSaleInvoice>(request); },
        [](TfBrGlobalSaleInvoice *f) -> TControl * { return f->dbgMaster; });
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtGlobalSaleInvoiceTestUnit
