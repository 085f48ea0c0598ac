// The dealer edition's service offers in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu
// (folder "Сервиз") by the demo user of company 2: the list shows the company's offers and closes by its button at
// 800x600; at 1280x800 the open offer's row clicked and Enter pressed opens its card, whose send button offers to
// send it; "Документ" → "Генерирай работна карта" asks, and Yes makes a work order of a new reception of the offer's
// customer and vehicle (their only reception is closed), numbered from it, carrying the offer's lines to the cent; the
// new work order opens in its card; the offer, read again, is marked turned into a work order. A typed change of the
// offer not saved yet is not converted: the user is told to save first and nothing is made. The cards close by their
// button and Esc. Pictures go to <build>/screenshots.
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/BaseBrowseCard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOfferMenuTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

}   // namespace

class QtServiceOfferMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-offers-wm")); }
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
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // The row of the list clicked and Enter pressed: the offer card shown.
    static TfEdServiceOrderOfferVostrel *openRow(TfBaseBrowseCard *list, const QString &id)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) {
            ADD_FAILURE() << "no row " << id.toStdString();
            return nullptr;
        }
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) {
            ADD_FAILURE() << "the row of " << id.toStdString() << " not clicked";
            return nullptr;
        }
        re::ProcessPending();
        EXPECT_EQ(d->FieldByName(QStringLiteral("Id"))->AsString(), id);
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrderOfferVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderOfferVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the offer card shown");
        return card;
    }
    // The captions of the next pop-up menu, read and the menu closed.
    static void readMenu(QStringList *items, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [items, tries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0) readMenu(items, tries - 1);
                return;
            }
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible() && a->isEnabled())
                    *items << a->text().remove(u'&').section(u'\t', 0, 0);
            menu->close();
        });
    }
    // What the list's grid shows in its column of the caption on the row of the offer.
    static QString shownCell(TfBaseBrowseCard *list, const QString &id, const QString &caption)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
        if (!view) view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
        if (!view) return QStringLiteral("<no grid>");
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != id; d->Next()) ++row;
        d->First();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return view->model()->index(row, c).data().toString();
        return QStringLiteral("<no column>");
    }
    // "Документ" → "Генерирай работна карта", the message box it shows answered with the button given; its text.
    static QString generate(TfEdServiceOrderOfferVostrel *card, QMessageBox::StandardButton button)
    {
        QString said;
        bool clicked = false;
        Menu::answer(button, &said);
        Menu::whenMenu(QStringLiteral("Генерирай работна карта"), &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the message", 15000));
        EXPECT_TRUE(clicked);
        re::ProcessPending();
        return said;
    }
};

TEST_F(QtServiceOfferMenuTest, AnOfferFromTheMenuBecomesAWorkOrderOfANewReception)
{
    const QList<QStringList> expected = rows(QStringLiteral(
        "SELECT Id, DocumentNo FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2' ORDER BY DocumentDate, DocumentNo"));
    ASSERT_GE(expected.size(), 2);
    const QString offerLines = QStringLiteral(
        "SELECT group_concat(Type || ':' || Code || ':' || Quantity || ':' || TotalValue || ':' || TotalVAT, ';') FROM "
        "(SELECT * FROM D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1' ORDER BY Line_No)");
    const QString lines = stored(offerLines);
    ASSERT_FALSE(lines.isEmpty());
    const QString receptionsBefore = stored(QStringLiteral("SELECT count(*) FROM D_MainServiceOrder"));
    QString caption, captionAfter, saveFirst, question, openedId, statusBefore, statusAfter, totalShown;
    QString receptionShown, receptionBefore, receptionAfter;
    QStringList documentMenu;
    const QString total = stored(QStringLiteral(
        "SELECT printf('%.2f', TotalVAT) FROM D_ServiceOrderOfferHeader WHERE Comp_Id = '2' AND Id = 'SQ-2-1'"));
    const bool ran = runInCompany2([&] {
        // The list at 800x600: the company's offers, closed by its button.
        fMain->SetBounds(0, 0, 800, 600);
        re::ProcessPending();
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Сервизни оферти"));
        ASSERT_NE(list, nullptr);
        QList<QStringList> shown;
        TDataSet *d = list->cdsMaster;
        for (d->First(); !d->Eof(); d->Next())
            shown << QStringList{d->FieldByName(QStringLiteral("Id"))->AsString(),
                                 d->FieldByName(QStringLiteral("DocumentNo"))->AsString()};
        EXPECT_EQ(shown, expected);
        d->First();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_offers_800x600"));
        EXPECT_TRUE(Menu::closeByButton(list));

        fMain->SetBounds(0, 0, 1280, 800);
        re::ProcessPending();
        re::RunEventLoop(200);
        rollOutMenu();
        list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Сервизни оферти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderOfferVostrel *card = openRow(list, QStringLiteral("SQ-2-1"));
        ASSERT_NE(card, nullptr);
        caption = card->btnSendToWEQWeb->Caption();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_offer_card"));
        // Its document menu: the conversion, no advance payment (an offer takes none).
        readMenu(&documentMenu);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([&documentMenu] { return !documentMenu.isEmpty(); }, "the document menu"));
        re::ProcessPending();
        statusBefore = shownCell(list, QStringLiteral("SQ-2-1"), QStringLiteral("Статус на офертата"));
        totalShown = shownCell(list, QStringLiteral("SQ-2-1"), QStringLiteral("Стойност с ДДС"));
        receptionShown = shownCell(list, QStringLiteral("SQ-2-1"), QStringLiteral("Приемане"));

        // A comment typed on the page "Допълнително" and not saved: not converted, the user is told to save first.
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Допълнително")) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(re::ClickTab(bar, page));
        TControl *editor = re::FindControl(card, QStringLiteral("edComment"));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([editor] { return TQtUIService::WidgetOf(editor)->isVisible(); },
                                         "the comment shown"));
        EXPECT_TRUE(re::Click(editor));
        for (const QChar ch : QStringLiteral("Спешно")) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, {}, QString(ch)));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsEdit; }, "the offer in edit"));
        saveFirst = generate(card, QMessageBox::Ok);
        EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_MainServiceOrder")), receptionsBefore);
        // The labour lines' page "Услуги": Ins there makes a labour line; the oil change's code typed takes the norm
        // hours of the offer's vehicle's make and model (0.7 h; its service says 0.5).
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Услуги")) EXPECT_TRUE(re::ClickTab(b, i));
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(card->dbgDetailSvr));
        if (!view) view = TQtUIService::WidgetOf(card->dbgDetailSvr)->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([view] { return view->isVisible(); }, "the labour page"));
        int code = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Код")) code = c;
        ASSERT_GE(code, 0);
        TDataSet *labour = card->cdsDetailSvr;
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(0, code)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([labour] { return labour->State() == dsInsert; }, "a new labour line"));
        EXPECT_TRUE(re::ClickCell(view, view->model()->index(view->model()->rowCount() - 1, code)));
        for (const QChar ch : QStringLiteral("СУ000005")) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, {}, QString(ch)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [labour] { return std::abs(labour->FieldByName(QStringLiteral("Norm"))->AsFloat() - 0.7) < 1e-9; },
            "the vehicle's norm hours", 15000))
            << labour->FieldByName(QStringLiteral("Norm"))->AsFloat();
        EXPECT_EQ(labour->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_offer_labour_page"));
        // Saved (Ctrl+S), then converted.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        question = generate(card, QMessageBox::Yes);
        TfEdServiceOrderVostrel *order = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&order] {
                return (order = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(order);
            },
            "the work order card shown"));
        ASSERT_NE(order, nullptr);
        openedId = order->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        EXPECT_EQ(order->cdsMaster->RecordCount(), 1);
        // The offer's lines: its parts on the work order's "Артикули", its labour on "Услуги".
        EXPECT_EQ(order->cdsDetail->RecordCount(),
                  stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1' AND "
                                        "Type <> 3"))
                      .toInt());
        EXPECT_EQ(order->cdsDetailSvr->RecordCount(),
                  stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderOfferLine WHERE Master_Id = 'SQ-2-1' AND "
                                        "Type = 3"))
                      .toInt());
        re::RunEventLoop(100);
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("dealer_offer_work_order"));
        EXPECT_TRUE(Menu::closeByButton(order));
        // The offer read again: turned into a work order, its button now opens it on the site.
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return re::IsWindowShown(card); }, "the offer back"));
        captionAfter = card->btnSendToWEQWeb->Caption();
        // The list behind it shows the offer as it is now, without being read again by hand.
        statusAfter = shownCell(list, QStringLiteral("SQ-2-1"), QStringLiteral("Статус на офертата"));
        receptionBefore = receptionShown;
        receptionAfter = shownCell(list, QStringLiteral("SQ-2-1"), QStringLiteral("Приемане"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(caption, QStringLiteral("Изпрати към WEQ Web"));
    EXPECT_TRUE(saveFirst.contains(QStringLiteral("запишете"))) << saveFirst.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("работна карта"))) << question.toStdString();
    EXPECT_EQ(captionAfter, QStringLiteral("Отвори в WEQ Web"));
    EXPECT_TRUE(documentMenu.contains(QStringLiteral("Генерирай работна карта")))
        << documentMenu.join(u'|').toStdString();
    EXPECT_FALSE(documentMenu.contains(QStringLiteral("Генериране на авансово плащане")))
        << documentMenu.join(u'|').toStdString();
    EXPECT_FALSE(documentMenu.contains(QStringLiteral("Добавяне на авансови плащания")));
    EXPECT_EQ(statusBefore, QStringLiteral("Отворена"));
    EXPECT_EQ(statusAfter, QStringLiteral("Приета"));
    // The list's "Приемане": empty for the offer made without a reception, the new reception's number after.
    EXPECT_EQ(receptionBefore, QString());
    EXPECT_EQ(receptionAfter, QStringLiteral("ПР00000004"));
    // The list's money with its two decimals.
    EXPECT_EQ(totalShown, total);
    // The work order opened is the one made: of a new open reception of the offer's customer and vehicle, numbered
    // from it, with the saved comment and the offer's lines.
    ASSERT_FALSE(openedId.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT m.DocumentNo, m.DocStatus, m.Contragent_Id, m.SrvItem_Id, h.DocumentNo, "
                                  "h.Comment FROM D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON m.Comp_Id = "
                                  "h.Comp_Id AND m.Id = h.ServiceMaster_Id WHERE h.Id = '%1'")
                       .arg(openedId)),
              (QList<QStringList>{{QStringLiteral("ПР00000004"), QStringLiteral("0"), QStringLiteral("G2-0003"),
                                   QStringLiteral("АС000002"), QStringLiteral("ПР00000004-01"),
                                   stored(QStringLiteral("SELECT Comment FROM D_ServiceOrderOfferHeader WHERE Id = "
                                                         "'SQ-2-1'"))}}));
    EXPECT_TRUE(stored(QStringLiteral("SELECT Comment FROM D_ServiceOrderOfferHeader WHERE Id = 'SQ-2-1'"))
                    .endsWith(QStringLiteral("Спешно")));
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Type || ':' || Code || ':' || Quantity || ':' || TotalValue "
                                    "|| ':' || TotalVAT, ';') FROM (SELECT * FROM D_ServiceOrderLine WHERE Master_Id "
                                    "= '%1' ORDER BY Line_No)")
                         .arg(openedId)),
              stored(offerLines));
    // The saved offer holds the labour line added on its page.
    EXPECT_EQ(stored(offerLines).count(QStringLiteral("3:СУ000005:0.7:")),
              lines.count(QStringLiteral("3:СУ000005:0.7:")) + 1)
        << stored(offerLines).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT OfferStatus FROM D_ServiceOrderOfferHeader WHERE Id = 'SQ-2-1'")),
              QStringLiteral("1"));
}

// The offer's lines on both pages, opened from the list: each money cell shows its stored amount with two decimals
// (prices with up to four), as the offer's totals do.
TEST_F(QtServiceOfferMenuTest, TheLinesOfTheOfferShowTheirMoneyWithTwoDecimals)
{
    const QStringList captions{QStringLiteral("Ед. цена"), QStringLiteral("Стойност без ДДС във валута"),
                               QStringLiteral("Стойност с ДДС")};
    QStringList seen;
    const bool ran = runInCompany2([&] {
        auto viewOf = [](TwwDBGrid *grid) {
            auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
            if (!view) view = TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
            return view;
        };
        // Every row of the grid: the cells under the captions against the stored amounts of its line.
        auto check = [&](TDataSet *d, TwwDBGrid *grid, const QString &what) {
            QTableView *view = viewOf(grid);
            ASSERT_NE(view, nullptr) << what.toStdString();
            QMap<QString, int> column;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c)) column.insert(view->model()->headerData(c, Qt::Horizontal).toString(), c);
            for (const QString &caption : captions) ASSERT_TRUE(column.contains(caption)) << caption.toStdString();
            ASSERT_GT(d->RecordCount(), 0) << what.toStdString();
            int row = 0;
            for (d->First(); !d->Eof(); d->Next(), ++row) {
                const QString id = d->FieldByName(QStringLiteral("Id"))->AsString();
                const QStringList expected =
                    rows(QStringLiteral("SELECT printf('%.2f', UnitPrice), printf('%.2f', TotalValue), printf('%.2f', "
                                        "TotalVAT) FROM D_ServiceOrderOfferLine WHERE Comp_Id = '2' AND Id = '%1'")
                             .arg(id))
                        .value(0);
                ASSERT_EQ(expected.size(), 3) << id.toStdString();
                for (int k = 0; k < 3; ++k) {
                    const QString shown = view->model()->index(row, column.value(captions[k])).data().toString();
                    EXPECT_EQ(shown, expected[k])
                        << what.toStdString() << " " << id.toStdString() << " " << captions[k].toStdString();
                    seen << shown;
                }
            }
        };
        rollOutMenu();
        auto *list = openNode<TfBaseBrowseCard>(6, QStringLiteral("Сервизни оферти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderOfferVostrel *card = openRow(list, QStringLiteral("SQ-2-1"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(re::WaitWindowSettled(card));
        check(card->cdsDetail, card->dbgDetail, QStringLiteral("parts"));
        bool labourTab = false;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !labourTab; ++i)
                if (b->tabText(i).remove(u'&') == u"Услуги") labourTab = re::ClickTab(b, i);
        EXPECT_TRUE(labourTab);
        re::ProcessPending();
        check(card->cdsDetailSvr, card->dbgDetailSvr, QStringLiteral("labour"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_offer_labour_money"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    // The labour line's 30 a unit shows as 30.00 (it showed "30" without the format).
    EXPECT_TRUE(seen.contains(QStringLiteral("30.00"))) << seen.join(u'|').toStdString();
}

}   // namespace QtServiceOfferMenuTestUnit
