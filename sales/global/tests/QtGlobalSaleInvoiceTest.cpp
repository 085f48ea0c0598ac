// The global sale invoice windows drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): the picker of posted invoices ticked by mouse clicks on its check column and moved through
// by keys, its sum following; the card of a global invoice, its lines clicked and moved through; the list, a row
// clicked. Each is closed by its window's close button and, opened again, by Escape; no window is left behind.
// Lines typed into the card by keys, and its price basis switched by a click, show before the save the figures the
// server's recalculation stores after it.
#include "sales/global/uBrGlobalSaleInvoice.h"
#include "sales/global/uEdGlobalSaleInvoice.h"

#include "base/formbases/uBrPostDocumentSelect.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include "appserver/db/Database.h"
#include "base/utils/CommonUtilsNumbers.h"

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
        // The part of the cell the viewport shows (a wide column may be shown in part only).
        const QRect cell = view->visualRect(at).intersected(view->viewport()->rect());
        ASSERT_FALSE(cell.isEmpty()) << field;
        ASSERT_TRUE(realevents::ClickWidget(view->viewport(),
                                            box ? QPoint(cell.left() + 10, cell.center().y()) : cell.center()))
            << field;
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
        EXPECT_EQ(RequestForm(10730, {so_SelectMulty}, filter, Variant::Null(), Variant::Null(), &selection, defaults),
                  0);
    }
    // Types the text as the keyboard does into the focused widget of the form's window.
    static void type(TCustomForm *form, const QString &text)
    {
        for (QChar ch : text) {
            const ushort u = ch.toUpper().unicode();
            realevents::PressKey(form, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
        }
        realevents::ProcessPending();
    }
    // Clicks the current line's cell of the field and types the text, Enter after it.
    static void typeCell(TfEdGlobalSaleInvoice *card, const char *field, const QString &text)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetail));
        if (!view) view = TQtUIService::WidgetOf(card->dbgDetail)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        const int row = view->currentIndex().isValid() ? view->currentIndex().row() : 0;
        clickCell(card->dbgDetail, card->cdsDetail, row, field);
        type(card, text);
        ASSERT_TRUE(realevents::PressKey(card, Qt::Key_Return));
        Kit::settle();
    }
    static constexpr const char *kLineFigures[] = {
        "Line_No",        "LineDiscount", "LineDiscountAmount", "UnitCost_ACY", "UnitCost_LCY",
        "TotalPrice",     "TotalValue",   "VATBaseAmount",      "VATValue",     "TotalVAT",
        "TotalValue_LCY", "VatValue_LCY", "TotalVAT_LCY"};
    static constexpr const char *kHeaderFigures[] = {"TotalValue",     "VatValue",     "TotalVat",
                                                     "TotalValue_LCY", "VATValue_LCY", "TotalVat_LCY"};
    // The lines' figures as the card holds them (the line being typed with its pending values), one text a line
    // in the order shown, and the header's.
    static QStringList cardFigures(TfEdGlobalSaleInvoice *card)
    {
        QStringList out;
        TClientDataSet *d = card->cdsDetail;
        for (int row = 0; row < d->DisplayRecordCount(); ++row) {
            QStringList line;
            for (const char *name : kLineFigures) {
                const int at = int(d->Fields().indexOf(d->FieldByName(QString::fromLatin1(name))));
                line << QString::number(SafeFloatDef(d->DisplayValue(row, at), 0), 'f', 4);
            }
            out << line.join(QLatin1Char('|'));
        }
        QStringList header;
        for (const char *name : kHeaderFigures)
            header << QString::number(card->cdsMaster->FieldByName(QString::fromLatin1(name))->AsFloat(), 'f', 4);
        out << header.join(QLatin1Char('|'));
        return out;
    }
    // The same figures as the server stored them.
    QStringList storedFigures(const QString &document)
    {
        Database db;
        db.Open(server->DbPath());
        QStringList columns, head;
        for (const char *name : kLineFigures)
            columns << QStringLiteral("printf('%.4f', %1)").arg(QString::fromLatin1(name));
        for (const char *name : kHeaderFigures)
            head << QStringLiteral("printf('%.4f', %1)").arg(QString::fromLatin1(name));
        QStringList out;
        SqlParams bound;
        bound.positional = {Variant(document)};
        const SqlResult lines = db.Query(QStringLiteral("SELECT %1 FROM D_GlobalSaleLine WHERE Master_Id = ?1 "
                                                        "ORDER BY Line_No")
                                             .arg(columns.join(QStringLiteral(" || '|' || "))),
                                         bound);
        for (const auto &r : lines.rows) out << VarToStr(r[0]);
        out << VarToStr(db.Query(QStringLiteral("SELECT %1 FROM D_GlobalSaleHeader WHERE Id = ?1")
                                     .arg(head.join(QStringLiteral(" || '|' || "))),
                                 bound)
                            .rows.value(0)
                            .value(0));
        return out;
    }
    static TfEdGlobalSaleInvoice *requestCard(const QString &id)
    {
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_GlobalSaleHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(id), Variant(QString())})});
        EXPECT_EQ(RequestForm(10711, {so_Normal}, filter), 0);
        return FindOpenScreen<TfEdGlobalSaleInvoice>();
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
    // The invoices outside the VAT ledger only: 57.60 and 160.80 by posting date (the other three are in it).
    ASSERT_EQ(m->RecordCount(), 2);
    clickCell(p->dbgMaster, m, 0, "Marked", true);
    clickCell(p->dbgMaster, m, 1, "Marked", true);
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 218.4);
    // A second click on the first row's box unticks it; a key moves on and keeps the ticks.
    clickCell(p->dbgMaster, m, 0, "Marked", true);
    ASSERT_TRUE(realevents::PressKey(p, Qt::Key_Down));
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 160.8);
    QStringList ticks;
    for (int i = 0; i < m->DisplayRecordCount(); ++i) ticks << m->DisplayText(i, m->FieldByName("Marked"));
    EXPECT_EQ(ticks, QStringList({"0", "1"}));
    // A click on another column ticks nothing.
    clickCell(p->dbgMaster, m, 0, "DocumentNo");
    Kit::settle();
    EXPECT_DOUBLE_EQ(p->SumSelected(), 160.8);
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
    // The card whole on the screen: its lines are not under the buttons a scrolled card keeps at its foot.
    c->SetBounds(0, 0, 1200, 760);
    Kit::settle();
    clickCell(c->dbgDetail, c->cdsDetail, 2, "Line_No");
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(c->dbgDetail)));
    Kit::settle();
    EXPECT_EQ(c->cdsDetail->FieldByName("Line_No")->AsInteger(), 3);
    clickCell(c->dbgDetail, c->cdsDetail, 0, "Line_No");
    Kit::settle();
    EXPECT_EQ(c->cdsDetail->FieldByName("Line_No")->AsInteger(), 1);
    EXPECT_TRUE(c->cdsDetail->FieldByName("Code")->ReadOnly());   // taken from a source invoice
    ASSERT_TRUE(realevents::PressKey(c, Qt::Key_Down));
    ASSERT_TRUE(realevents::PressKey(c, Qt::Key_Up));
    Kit::settle();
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

// Lines typed into an empty global invoice by keys: each cell's change is carried through the line's figures and
// the header's totals at once; saved by Ctrl+S, the server's recalculation stores the very figures the card showed,
// and the card shows them again after it read the document back.
TEST_F(QtGlobalSaleInvoiceTest, LinesTypedByKeysShowBeforeTheSaveWhatTheServerStoresAfterIt)
{
    TfEdGlobalSaleInvoice *card = open<TfEdGlobalSaleInvoice>([] { requestCard(QStringLiteral("GSH-1-0002")); });
    ASSERT_NE(card, nullptr);
    card->SetBounds(0, 0, 1260, 780);
    // The main window's Ctrl+S saves the screen in front; without it here, the card's save takes the key.
    card->acSave->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+S")));
    Kit::settle();
    ASSERT_EQ(card->cdsDetail->RecordCount(), 0);
    struct TLine {
        const char *code, *quantity, *price, *discountField, *discount, *vat;
    } lines[] = {
        {"A-1001", "3", "1,005", "LineDiscount", "0", "20"},        // 3.015 -> 3.02
        {"A-1003", "1", "0,03", "LineDiscount", "0", "20"},         // VAT of the 20 % rate on 3.05 together
        {"A-1001", "2,5", "12,34", "LineDiscount", "7,5", "9"},     // a discount percent, another rate
        {"A-2001", "4", "10", "LineDiscountAmount", "1,7", "20"},   // a discount amount: 4.25 %
    };
    for (const TLine &l : lines) {
        ASSERT_TRUE(realevents::Click(card->dbgDetail));
        ASSERT_TRUE(realevents::PressKey(card, Qt::Key_Insert));
        Kit::settle();
        ASSERT_EQ(card->cdsDetail->State(), dsInsert);
        typeCell(card, "Code", QString::fromLatin1(l.code));
        typeCell(card, "Quantity", QString::fromLatin1(l.quantity));
        typeCell(card, "UnitPrice", QString::fromLatin1(l.price));
        typeCell(card, "VATPercent", QString::fromLatin1(l.vat));
        typeCell(card, l.discountField, QString::fromLatin1(l.discount));
    }
    TClientDataSet *d = card->cdsDetail;
    // The last line as typed: 4 x 10 less 1.70 = 38.30, its discount percent 4.25.
    EXPECT_DOUBLE_EQ(d->FieldByName("TotalValue")->AsFloat(), 38.3);
    EXPECT_DOUBLE_EQ(d->FieldByName("LineDiscount")->AsFloat(), 4.25);
    const QStringList shown = cardFigures(card);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("|3.0200|"))) << shown[0].toStdString();   // 3 x 1.005 half up
    // 20 %: 3.02 + 0.03 + 38.30 = 41.35, VAT 8.27; 9 %: 2.5 x 12.34 = 30.85 less 2.3138 = 28.54, VAT 2.57.
    EXPECT_EQ(shown[4].toStdString(), "69.8900|10.8400|80.7300|69.8900|10.8400|80.7300");
    Kit::save(TQtUIService::Grab(card), QStringLiteral("global_sale_card_typed"));
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_S, Qt::ControlModifier));
    Kit::settle();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    EXPECT_EQ(storedFigures(QStringLiteral("GSH-1-0002")).join('\n').toStdString(), shown.join('\n').toStdString());
    EXPECT_EQ(cardFigures(card).join('\n').toStdString(), shown.join('\n').toStdString());
    closeBothWays<TfEdGlobalSaleInvoice>(
        card, [this] { return open<TfEdGlobalSaleInvoice>([] { requestCard(QStringLiteral("GSH-1-0002")); }); },
        [](TfEdGlobalSaleInvoice *f) -> TControl * { return f->dbgDetail; });
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The price basis switched by a click on its box (the focus moved on by Tab): every line's price is brought to the new basis and the figures
// follow before the save; the server stores what the card showed. Switched back, the figures are those of before.
TEST_F(QtGlobalSaleInvoiceTest, ThePriceBasisSwitchedByAClickShowsWhatTheServerStores)
{
    TfEdGlobalSaleInvoice *card = open<TfEdGlobalSaleInvoice>([] { requestCard(QStringLiteral("GSH-1-0001")); });
    ASSERT_NE(card, nullptr);
    card->SetBounds(0, 0, 1260, 780);
    card->acSave->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+S")));
    Kit::settle();
    ASSERT_EQ(card->cdsDetail->RecordCount(), 3);
    // A click on the box itself (at the left of its editor, the caption beside it).
    QWidget *box =
        TQtUIService::WidgetOf(static_cast<TControl *>(card->FieldLine(QStringLiteral("PriceIncludingVAT"))->Editor));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(box, QPoint(8, box->height() / 2)));
    // The box writes its field when the focus leaves it.
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_Tab));
    Kit::settle();
    ASSERT_EQ(card->cdsMaster->FieldByName("PriceIncludingVAT")->AsInteger(), 1);
    const QStringList gross = cardFigures(card);
    // 9.60, 42.00 and 50.00 net become 11.52, 50.40 and 60.00 with VAT; the values stay 182.00 and 218.40.
    EXPECT_EQ(gross.last().toStdString(), "182.0000|36.4000|218.4000|182.0000|36.4000|218.4000");
    Kit::save(TQtUIService::Grab(card), QStringLiteral("global_sale_card_gross"));
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_S, Qt::ControlModifier));
    Kit::settle();
    ASSERT_TRUE(card->pblSuccessSave) << logged.join('\n').toStdString();
    EXPECT_EQ(storedFigures(QStringLiteral("GSH-1-0001")).join('\n').toStdString(), gross.join('\n').toStdString());
    QStringList prices;
    for (int row = 0; row < card->cdsDetail->DisplayRecordCount(); ++row)
        prices << card->cdsDetail->DisplayText(row, card->cdsDetail->FieldByName("UnitPrice"));
    EXPECT_EQ(prices.join(' ').toStdString(), "11.52 50.40 60.00");
    ASSERT_TRUE(realevents::ClickWidget(box, QPoint(8, box->height() / 2)));
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_Tab));
    Kit::settle();
    EXPECT_EQ(card->cdsMaster->FieldByName("PriceIncludingVAT")->AsInteger(), 0);
    EXPECT_EQ(cardFigures(card).last().toStdString(), gross.last().toStdString());
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_S, Qt::ControlModifier));
    Kit::settle();
    EXPECT_EQ(storedFigures(QStringLiteral("GSH-1-0001")).join('\n').toStdString(),
              cardFigures(card).join('\n').toStdString());
    ASSERT_TRUE(realevents::PressCloseButton(card));
    Kit::settle();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtGlobalSaleInvoiceTestUnit
