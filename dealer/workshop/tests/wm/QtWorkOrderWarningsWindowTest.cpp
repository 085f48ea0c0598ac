// The work order card's warnings and business group in the running client under a real window manager (openbox on
// the virtual display of the label "xvfb"), against the server program, the card opened from the main window's
// "Дилърска версия" menu (folder "Сервиз", "Работни карти") by the demo user of company 2. Pictures go to
// <build>/screenshots.
// - The vehicle's warning note: "!" stands beside the registration number exactly while the order's vehicle has a
//   note; its click opens the note's panel right of it, "Затвори" hides it; F5 after the note was written shows it;
//   a vehicle typed into the card says its note and shows or hides "!".
// - The free quantity of a part: a quantity typed above it brings the item information window up over the card,
//   one within it does not.
// - The business group typed on "Допълнително": the lines take it; on an order whose type sells at unit cost the
//   parts are at their items' cost and only the labour lines' question comes, else the parts' and the labour lines'.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/uItemInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

#include <functional>
#include <memory>

namespace QtWorkOrderWarningsWindowTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::poll;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every message box that comes up while it lives is read and answered by its button Button (its state outlives it
// for the watch's timer still pending).
struct TAnswerer {
    struct TState {
        QStringList Texts;
        QMessageBox::StandardButton Button;
        bool Live = true;
    };
    std::shared_ptr<TState> State;
    const QStringList &Texts;
    explicit TAnswerer(QMessageBox::StandardButton B) : State(std::make_shared<TState>()), Texts(State->Texts)
    {
        State->Button = B;
        watch(State);
    }
    ~TAnswerer() { State->Live = false; }
    static void watch(const std::shared_ptr<TState> &state)
    {
        QTimer::singleShot(40, qApp, [state] {
            if (!state->Live) return;
            // A box is counted once, and clicked again at the next look until the click lands.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                if (box->property("read").isNull()) {
                    box->setProperty("read", true);
                    state->Texts << box->text();
                }
                QAbstractButton *b = box->button(state->Button);
                if (!b) b = box->buttons().value(0);
                if (b) re::ClickWidget(b);
            }
            watch(state);
        });
    }
};

}   // namespace

class QtWorkOrderWarningsWindowTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-warnings-wm")); }
    bool runInCompany2(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
            re::ProcessPending();
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"}), 0);
        return done;
    }
    // The work order list from the menu and the order Id opened by a click on its row and Enter.
    static TfEdServiceOrderVostrel *openOrder(const QString &id, TfBrServiceOrderVostrel *&list)
    {
        if (!fMain->AdvTPMainMenu->RolledOut()) {
            QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
            if (!strip) return nullptr;
            re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20));
            QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out");
        }
        list = openNode<TfBrServiceOrderVostrel>(6, s("Работни карти"));
        if (!list) return nullptr;
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) return nullptr;
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrderVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the card shown", 15000);
        if (!card) return nullptr;
        card->SetWindowState(wsMaximized);
        re::WaitWindowSettled(card);
        return card;
    }
    static void closeAll(TfEdServiceOrderVostrel *card, TfBrServiceOrderVostrel *list)
    {
        {
            TAnswerer leave(QMessageBox::No);
            card->Close();
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; }, "closed", 15000);
        }
        if (list) list->Close();
        re::ProcessPending();
    }
    static bool shown(TControl *c)
    {
        QWidget *w = c ? TQtUIService::WidgetOf(c) : nullptr;
        return w && w->isVisible();
    }
    // A header field's editor: Ctrl+A, the text typed key by key, Tab.
    static void typeField(TfEdServiceOrderVostrel *card, const QString &field, const QString &value)
    {
        const TFieldLine *line = card->FieldLine(field);
        ASSERT_NE(line, nullptr) << field.toStdString();
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        ASSERT_NE(editor, nullptr);
        // Its page in front first.
        QWidget *w = TQtUIService::WidgetOf(editor);
        ASSERT_NE(w, nullptr);
        for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count() && !w->isVisible(); ++i)
                if (bar->isVisible()) {
                    re::ClickTab(bar, i);
                    re::RunEventLoop(100);
                }
        ASSERT_TRUE(w->isVisible()) << field.toStdString();
        ASSERT_TRUE(re::Click(editor));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        for (const QChar ch : value) {
            const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_A;
            EXPECT_TRUE(re::PressKey(card, key, Qt::NoModifier, QString(ch)));
        }
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        re::ProcessPending();
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    static int column(QTableView *view, const QString &caption)
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
        return -1;
    }
    static TfItemInfo *itemInfoShown()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto *info = dynamic_cast<TfItemInfo *>(Screen()->Forms(i)); info && re::IsWindowShown(info))
                return info;
        return nullptr;
    }
};

// ПР00000001's work order СП00000001 is of the vehicle CB 7788 KA, whose note is "Клиентът иска старите части.":
// "!" beside its registration number, its click shows the note right of it, "Затвори" hides it.
TEST_F(QtWorkOrderWarningsWindowTest, TheVehiclesWarningNoteHasItsIndicatorAndPanel)
{
    const QString note = s("Клиентът иска старите части.");
    ASSERT_EQ(stored(s("SELECT WarningNote FROM N_SrvItem WHERE Comp_Id = '2' AND Id = 'АС000001'")), note);
    bool seen = false;
    QString panelText;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-1"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "the indicator shown"));
        EXPECT_FALSE(shown(card->pShowWarning));
        ASSERT_TRUE(re::Click(card->btnWarnings));
        seen = QtHelpers::waitUntil([card] { return shown(card->pShowWarning); }, "the note's panel shown");
        panelText = card->mWarningNote->Text();
        QWidget *indicator = TQtUIService::WidgetOf(card->pWarnings.get());
        QWidget *panel = TQtUIService::WidgetOf(card->pShowWarning.get());
        ASSERT_TRUE(indicator && panel);
        const QPoint i = indicator->mapToGlobal(QPoint(0, 0)), p = panel->mapToGlobal(QPoint(0, 0));
        // Right of the indicator, above it or, without room above, under it.
        EXPECT_EQ(p.x(), i.x() + indicator->width() + 1);
        EXPECT_TRUE(p.y() + panel->height() + 1 == i.y() || p.y() == i.y() + indicator->height() + 1) << p.y();
        // Nothing of it cut off by the card's window.
        const QRect inWindow(panel->mapTo(panel->window(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(panel->window()->rect().contains(inWindow));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_warning_note"));
        ASSERT_TRUE(re::Click(card->btnpWarningClose));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return !shown(card->pShowWarning); }, "the panel hidden"));
        EXPECT_TRUE(shown(card->pWarnings));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(seen);
    EXPECT_EQ(panelText, note);
}

// With the note gone from the vehicle before the card opens, no "!"; the note written meanwhile, F5 shows it.
TEST_F(QtWorkOrderWarningsWindowTest, ANoteWrittenMeanwhileIsShownByTheRefresh)
{
    exec(s("UPDATE N_SrvItem SET WarningNote = NULL WHERE Comp_Id = '2' AND Id = 'АС000001'"));
    bool hiddenAtFirst = false, shownAfterRefresh = false;
    const bool ranAgain = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-1"), list);
        ASSERT_NE(card, nullptr);
        re::RunEventLoop(300);
        hiddenAtFirst = !shown(card->pWarnings) && card->cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote"));
        exec(s("UPDATE N_SrvItem SET WarningNote = 'Спирачките скърцат.' WHERE Comp_Id = '2' AND Id = 'АС000001'"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F5));
        shownAfterRefresh = QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "shown after F5", 15000);
        ASSERT_TRUE(re::Click(card->btnWarnings));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pShowWarning); }, "the panel"));
        EXPECT_EQ(card->mWarningNote->Text(), s("Спирачките скърцат."));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_warning_note_refreshed"));
        closeAll(card, list);
    });
    EXPECT_TRUE(ranAgain);
    EXPECT_TRUE(hiddenAtFirst);
    EXPECT_TRUE(shownAfterRefresh);
}

// A vehicle typed into the card: PB 3344 AK (АС000003) has no note, "!" goes; CB 7788 KA (АС000001) again: its note is
// said and "!" is back.
TEST_F(QtWorkOrderWarningsWindowTest, AVehicleTypedSaysItsNoteAndShowsOrHidesTheIndicator)
{
    QStringList said;
    bool goneForTheOther = false, backForTheFirst = false;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-1"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "the indicator shown"));
        {
            TAnswerer ok(QMessageBox::Ok);
            typeField(card, QStringLiteral("SrvItem_Id"), s("АС000003"));
            goneForTheOther = QtHelpers::waitUntil([card] { return !shown(card->pWarnings); }, "the indicator gone");
            EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("SrvItem_Id"))->AsString(), s("АС000003"));
            re::RunEventLoop(300);
            said << ok.Texts;
        }
        EXPECT_EQ(said, QStringList());
        {
            TAnswerer ok(QMessageBox::Ok);
            typeField(card, QStringLiteral("SrvItem_Id"), s("АС000001"));
            EXPECT_TRUE(QtHelpers::waitUntil([&ok] { return !ok.Texts.isEmpty(); }, "the note said", 15000));
            backForTheFirst = QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "the indicator back");
            said << ok.Texts;
        }
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_vehicle_typed"));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(goneForTheOther);
    EXPECT_TRUE(backForTheFirst);
    EXPECT_EQ(said, QStringList({s("Клиентът иска старите части.")}));
}

// The first part line of ПР00000001-02 (the gearbox oil C-00008, 4 cans): a quantity typed above the business group's
// free quantity brings the item information window up with the item, the quantity and a shortage; one within it
// does not. On an order of the type ВЪТР (sold at unit cost) alike, the line then at the item's cost.
struct TQtyCase {
    const char *Type;
    const char *Quantity;
    bool Warned;
};

class QtWorkOrderFreeQtyTest : public QtWorkOrderWarningsWindowTest, public ::testing::WithParamInterface<TQtyCase> {};

INSTANTIATE_TEST_SUITE_P(Quantities, QtWorkOrderFreeQtyTest,
                         ::testing::Values(TQtyCase{"РЕМ", "9999", true}, TQtyCase{"РЕМ", "1", false},
                                           TQtyCase{"ВЪТР", "9999", true}));

TEST_P(QtWorkOrderFreeQtyTest, AQuantityAboveTheFreeQuantityIsWarned)
{
    const TQtyCase c = GetParam();
    exec(s("UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = '%1' WHERE Comp_Id = '2' AND Id = 'SO-2-3'")
             .arg(s(c.Type)));
    const double cost =
        stored(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '2' AND Id = 'C-00008'")).toDouble();
    ASSERT_GT(cost, 0);
    QStringList figures;
    double price = -1;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->SellsAtUnitCost(), QString::fromUtf8(c.Type) == s("ВЪТР"));
        TDataSet *l = card->cdsDetail;
        QTableView *view = tableOf(card->dbgDetail);
        ASSERT_NE(view, nullptr);
        const int quantity = column(view, s("Количество"));
        ASSERT_GE(quantity, 0);
        int row = 0;
        for (l->First(); !l->Eof() && l->FieldByName(QStringLiteral("Code"))->AsString() != "C-00008"; l->Next()) ++row;
        ASSERT_FALSE(l->Eof());
        bool watching = true;
        std::function<void()> watch = [&] {
            if (TfItemInfo *info = itemInfoShown()) {
                QtHelpers::save(TQtUIService::Grab(info),
                                QStringLiteral("dealer_work_order_part_short_%1")
                                    .arg(QString::fromUtf8(c.Type) == s("ВЪТР") ? 2 : 1));
                figures << info->dbeItem->Text() << QString::number(TfItemInfo::FloatValue(info->dbeCurrent))
                        << (TfItemInfo::FloatValue(info->dbeDivide) < 0 ? QStringLiteral("short")
                                                                        : QStringLiteral("enough"));
                EXPECT_TRUE(re::Click(info->btnOk));
                watching = false;
                return;
            }
            if (watching) QTimer::singleShot(30, qApp, watch);
        };
        QTimer::singleShot(30, qApp, watch);
        view->scrollTo(view->model()->index(row, quantity));
        re::ProcessPending();
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(row, quantity)));
        for (const QChar ch : QString::fromUtf8(c.Quantity))
            EXPECT_TRUE(re::PressKey(card, Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
        if (c.Warned)
            EXPECT_TRUE(QtHelpers::waitUntil([&figures] { return !figures.isEmpty(); }, "the item's figures", 15000));
        else
            re::RunEventLoop(1500);
        watching = false;
        EXPECT_TRUE(QtHelpers::waitUntil([] { return itemInfoShown() == nullptr; }, "no item window"));
        EXPECT_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), QString::fromUtf8(c.Quantity).toDouble());
        price = l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        QtHelpers::save(TQtUIService::Grab(card),
                        QStringLiteral("dealer_work_order_part_quantity_%1_%2")
                            .arg(QString::fromUtf8(c.Quantity))
                            .arg(c.Warned ? 1 : 0));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    if (c.Warned)
        EXPECT_EQ(figures,
                  QStringList({QStringLiteral("C-00008"), QString::fromUtf8(c.Quantity), QStringLiteral("short")}));
    else
        EXPECT_EQ(figures, QStringList());
    if (QString::fromUtf8(c.Type) == s("ВЪТР")) EXPECT_NEAR(price, cost, 1e-9);
}

// The business group of ПР00000001-02 typed "1" on "Допълнително": every line takes it. Of the type РЕМ the parts'
// and the labour lines' questions come (answered No: the prices stay); of the type ВЪТР (sold at unit cost) only the
// labour lines' question, the parts at their items' cost.
struct TGroupCase {
    const char *Type;
    int Questions;
    bool AtCost;
};

class QtWorkOrderBusinessGroupTest : public QtWorkOrderWarningsWindowTest,
                                     public ::testing::WithParamInterface<TGroupCase> {};

INSTANTIATE_TEST_SUITE_P(Types, QtWorkOrderBusinessGroupTest,
                         ::testing::Values(TGroupCase{"РЕМ", 2, false}, TGroupCase{"ВЪТР", 1, true}));

TEST_P(QtWorkOrderBusinessGroupTest, TheLinesTakeTheBusinessGroupTyped)
{
    const TGroupCase c = GetParam();
    exec(s("UPDATE D_ServiceOrderHeader SET ServiceOrderType_Id = '%1' WHERE Comp_Id = '2' AND Id = 'SO-2-3'")
             .arg(s(c.Type)));
    const QList<QStringList> before = rows(QStringLiteral(
        "SELECT l.Code, printf('%.4f', l.UnitPrice), printf('%.4f', i.UnitCost) FROM D_ServiceOrderLine l "
        "JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Code WHERE l.Comp_Id = '2' AND l.Master_Id = 'SO-2-3' "
        "AND l.Type = 1 ORDER BY l.Line_No"));
    ASSERT_EQ(before.size(), 2);
    QStringList asked, groups, prices;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        {
            TAnswerer no(QMessageBox::No);
            typeField(card, QStringLiteral("BusinessGroup_Id"), QStringLiteral("1"));
            QtHelpers::waitUntil([&no, c] { return no.Texts.size() >= c.Questions; }, "the questions", 15000);
            re::RunEventLoop(500);
            asked = no.Texts;
        }
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), QStringLiteral("1"));
        for (TDataSet *lines :
             {static_cast<TDataSet *>(card->cdsDetail.get()), static_cast<TDataSet *>(card->cdsDetailSvr.get())})
            for (lines->First(); !lines->Eof(); lines->Next()) {
                groups << lines->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString();
                if (lines == card->cdsDetail.get())
                    prices << QString::asprintf("%.4f", lines->FieldByName(QStringLiteral("UnitPrice"))->AsFloat());
            }
        QtHelpers::save(TQtUIService::Grab(card),
                        QStringLiteral("dealer_work_order_business_group_%1").arg(c.AtCost ? 2 : 1));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(asked.size(), c.Questions) << asked.join(u'|').toStdString();
    EXPECT_EQ(groups, QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    const int column = c.AtCost ? 2 : 1;
    EXPECT_EQ(prices, QStringList({before[0][column], before[1][column]}));
}

}   // namespace QtWorkOrderWarningsWindowTestUnit
