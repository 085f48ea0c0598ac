// The sales history drawn by the Qt renderer and worked through real window events (pictures in
// <build>/screenshots): opened for a contragent, a click on a kind of its quick-links panel lists that kind's lines,
// the keys move through them; closed by its window's close button and, opened again, by Escape. No window is left.
// Opened beside a main window from a contragent card's "История на контрагент", another contragent is chosen in the
// contragent lookup its combo opens, by one click on the row and "Избор".
#include "sales/history/uBrSalesHistory.h"

#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "platform/data/ClientDataSet.h"
#include "base/utils/FilterRows.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QWidget>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtSalesHistoryTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtSalesHistoryTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-sales-history"));
        if (HasFatalFailure()) return;
        writeIni();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login();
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
    static TfBrSalesHistory *open()
    {
        TDefaultValues v;
        v.append({QStringLiteral("Contragent_Id"), Variant(QStringLiteral("1"))});
        v.append({QStringLiteral("N_Contragent_Code"), Variant(QStringLiteral("K-0001"))});
        v.append({QStringLiteral("N_Contragent_Name"), Variant(QStringLiteral("Балкан Логистик ООД"))});
        TSelectionList none;
        EXPECT_EQ(RequestForm(2060, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, v), 0);
        auto *h = FindOpenScreen<TfBrSalesHistory>();
        EXPECT_NE(h, nullptr);
        if (!h) return nullptr;
        h->SetBounds(40, 40, 1000, 560);
        EXPECT_TRUE(Kit::waitUntil([h] { return realevents::IsWindowShown(h); }, "the screen shown"));
        return h;
    }
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

// The history beside the program's main window (an MDI area), opened from a contragent's card.
class QtSalesHistoryFromCardTest : public QtSalesHistoryTest {
protected:
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        QtSalesHistoryTest::TearDown();
    }
    void showMain()
    {
        main = new TForm(nullptr);
        main->SetCaption(QStringLiteral("Corvan"));
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(10, 10, 1240, 760);
        Application()->SetMainForm(main);
        main->Show();
        ASSERT_TRUE(Kit::waitUntil([this] { return realevents::IsWindowShown(main); }, "the main window shown"));
    }
    // The card of the contragent (its Id) and, from its "Контрагент" menu, its history.
    TfBrSalesHistory *historyFromCard(const char *id)
    {
        const Variant filter = FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QString::fromLatin1(id));
        RequestForm(411, {so_Card}, filter);
        auto *card = FindOpenScreen<TfEdContragent>();
        EXPECT_NE(card, nullptr);
        if (!card) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
        bool chosen = false;
        Kit::whenShown<QMenu>([&chosen](QMenu *menu) {
            Kit::settle();
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == s("История на контрагент") && a->isEnabled()) {
                    chosen = realevents::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        EXPECT_TRUE(realevents::Click(realevents::FindControl(card, QStringLiteral("btnContragent"))));
        EXPECT_TRUE(Kit::waitUntil([&chosen] { return chosen; }, "the card's command chosen"));
        TfBrSalesHistory *h = nullptr;
        EXPECT_TRUE(Kit::waitUntil(
            [&h] { return (h = FindOpenScreen<TfBrSalesHistory>()) != nullptr && realevents::IsWindowShown(h); },
            "the history shown"));
        return h;
    }
    TForm *main = nullptr;
};

}   // namespace

// From Агро Дунав's card: the history shows Агро Дунав; the combo's drop-down opens the contragent lookup in front,
// with no list of the combo's own over it; one click on Балкан Логистик's row and "Избор" make it the history's
// contragent, with its counts. The history closes by its close button and, opened again, by Escape.
TEST_F(QtSalesHistoryFromCardTest, OneClickOnARowOfTheLookupAndSelectChooseThatContragent)
{
    showMain();
    TfBrSalesHistory *h = historyFromCard("3");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ContragentId(), QStringLiteral("3"));
    EXPECT_EQ(h->cbContragentId->Text(), s("Агро Дунав ЕООД"));
    auto counts = [](TfBrSalesHistory *x) {
        QList<int> out;
        for (int i = 0; i < x->ibFloat->Panels(0)->ItemCount(); ++i) out << x->ibFloat->Panels(0)->Items(i)->IntValue();
        return out;
    };
    const QList<int> agro = counts(h);
    // The combo's button (its right end) clicked.
    QWidget *combo = TQtUIService::WidgetOf(h->cbContragentId);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(combo, QPoint(combo->width() - 8, combo->height() / 2)));
    TfBrContragentList *lookup = nullptr;
    ASSERT_TRUE(Kit::waitUntil(
        [&lookup] {
            return (lookup = FindOpenScreen<TfBrContragentList>()) != nullptr && realevents::IsWindowShown(lookup);
        },
        "the lookup shown"));
    ASSERT_TRUE(
        Kit::waitUntil([this, lookup] { return realevents::FrontMdiChild(main) == lookup; }, "the lookup in front"));
    Kit::settle(60);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a list dropped over the lookup";
    TDataSet *d = lookup->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([d] { return d->Active() && d->RecordCount() > 1; }, "the contragents listed"));
    int row = 0;
    for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QStringLiteral("5"); d->Next())
        ++row;
    ASSERT_FALSE(d->Eof());
    d->First();
    ASSERT_NE(row, 0) << "Балкан Логистик is not the first row";
    realevents::ProcessPending();
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(lookup->dbgMaster, row)));
    realevents::ProcessPending();
    Kit::settle(60);
    TControl *select = realevents::FindControl(lookup, QStringLiteral("btnOK"));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->Caption(), s("Избор"));
    ASSERT_TRUE(realevents::Click(select));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfBrContragentList>() == nullptr; }, "the lookup closed"));
    EXPECT_EQ(h->ContragentId(), QStringLiteral("5"));
    EXPECT_EQ(h->ContragentNo(), QStringLiteral("K-0005"));
    EXPECT_EQ(h->cbContragentId->Text(), s("Балкан Логистик ООД"));
    EXPECT_EQ(qobject_cast<QComboBox *>(combo) ? qobject_cast<QComboBox *>(combo)->currentText() : QString(),
              s("Балкан Логистик ООД"));
    EXPECT_NE(counts(h), agro);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(h), QStringLiteral("sales_history_contragent_chosen"));

    TWeak<TfBrSalesHistory> weak(h);
    ASSERT_TRUE(realevents::PressCloseButton(h));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
    h = historyFromCard("3");
    ASSERT_NE(h, nullptr);
    TWeak<TfBrSalesHistory> again(h);
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
    auto *card = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(card, nullptr);
    // The card, in front again, clicked and closed by Escape.
    ASSERT_TRUE(realevents::Click(static_cast<TControl *>(card->FieldLine(QStringLiteral("Name"))->Editor)));
    ASSERT_TRUE(Kit::waitUntil([this, card] { return realevents::FrontMdiChild(main) == card; }, "the card in front"));
    TWeak<TfEdContragent> cardAlive(card);
    ASSERT_TRUE(realevents::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&cardAlive] { return !cardAlive || cardAlive->Closed(); }, "the card closed"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(QtSalesHistoryTest, AClickOnAKindListsItsLinesTheKeysMoveThroughThemAndTheWindowClosesBothWays)
{
    TfBrSalesHistory *h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ibFloat->Panels(0)->Items(8)->IntValue(), 5);
    EXPECT_EQ(h->cbContragentId->Text(), "Балкан Логистик ООД");
    Kit::settle(60);
    // The row of "Осч. Продажби" on the panel, clicked by the mouse.
    QWidget *bar = TQtUIService::WidgetOf(h->ibFloat);
    ASSERT_NE(bar, nullptr);
    QWidget *row = bar->findChild<QWidget *>(QStringLiteral("item0_8"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(realevents::ClickWidget(row));
    ASSERT_TRUE(Kit::waitUntil([h] { return h->UsedCDSIndex() == 10 && h->cdsMaster->Active(); }, "the posted sales"));
    const int lines = h->cdsMaster->RecordCount();
    ASSERT_GT(lines, 3);
    // The grid by the mouse and the keys: Down moves to the next line, Up back.
    auto *view = TQtUIService::WidgetOf(h->dbgMaster)->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndex second = view->model()->index(1, 2);
    ASSERT_TRUE(realevents::ClickWidget(view->viewport(), view->visualRect(second).center()));
    ASSERT_TRUE(Kit::waitUntil([h] { return h->cdsMaster->RecNo() == 2; }, "the clicked line"));
    const int first = h->cdsMaster->RecNo();
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Down));
    EXPECT_TRUE(Kit::waitUntil([h, first] { return h->cdsMaster->RecNo() == first + 1; }, "the next line"));
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Up));
    EXPECT_TRUE(Kit::waitUntil([h, first] { return h->cdsMaster->RecNo() == first; }, "the line before"));
    EXPECT_EQ(h->cdsMaster->RecordCount(), lines);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(h), QStringLiteral("sales_history"));

    TWeak<TfBrSalesHistory> weak(h);
    ASSERT_TRUE(realevents::PressCloseButton(h));
    ASSERT_TRUE(Kit::waitUntil([&weak] { return !weak || weak->Closed(); }, "closed by its button"));
    Application()->ProcessMessages();
    h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(realevents::Click(h->dbgMaster));
    Kit::settle();
    TWeak<TfBrSalesHistory> again(h);
    ASSERT_TRUE(realevents::PressKey(h, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([&again] { return !again || again->Closed(); }, "closed by Escape"));
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrSalesHistory>(), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace QtSalesHistoryTestUnit
