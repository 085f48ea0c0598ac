// The order buffers in the running client under a real window manager, against the server program, opened from the
// main window's menu as the user opens them (pictures in <build>/screenshots):
//   - "Буфери за изпълнение на поръчки" lists the company's six demo buffers; the shipment buffer's card opens by
//     Ctrl+Enter with its operation in the caption and its lines' kind shown by caption ("Артикул"); its four pages
//     ("Общи данни", "Финансови данни", "Други данни", "Външна търговия") are chosen by their tabs; its side panel
//     shows the customer's items, the advance payments fifth; F12 opens the stock by store of the current line's item
//     (880, closed by Esc); its document menu, without attached files, opens the line selection of its order, and both
//     close by Esc;
//   - on the card again, "Осчетов..." - "Осчетоводи" with the questions answered (today's date taken for the buffer's
//     17.06.2024) posts the shipment: the buffer is gone from the list, the order's line shows what was shipped and
//     the shipment is written with today's date; the list closes by its button;
//   - "Предложение за експедиция" made anew from its "Функции" menu lists what is left to ship of the company's
//     orders and closes by Esc;
//   - the shipment-with-invoice buffer's charge line spread over its goods from the line menu ("Разпределение доп.
//     разходи за артикул": the assignment grid offers the buffer's item line, "Функции" - "Начин на разпределение на
//     доп. р-ди" spreads the charge by amount, OK stores it) and posted: the invoice's value entry gives the share
//     to the item entry its shipment took the goods out with; the reason without VAT chosen before by "..." on
//     "Други данни" from the reasons' list (3160, chosen by Enter) is the posted invoice's;
//   - the same buffer deducting the customer's advance: "Добавяне на авансови плащания" of its document menu, the
//     advance marked by "Функции" - "Маркирай всички" and taken by OK, then posted: the invoice debits the advance.
#include "base/office/uEdGenerateAdvancePayment.h"
#include "sales/charges/uEdItemChargeAssigment.h"
#include "sales/documents/uSelectSubDocumentType.h"
#include "sales/orders/uBrSaleOrderBufer.h"
#include "sales/orders/uBrSelectSaleOrder.h"
#include "sales/orders/uEdSaleOrdShipSuggestion.h"
#include "sales/orders/uEdSaleOrderBufer.h"

#include "appserver/db/Database.h"
#include "base/forms/uSelectOptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtOrderBufferMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// The dialogs an answerer has answered already (each once).
QSet<const void *> &answeredForms()
{
    static QSet<const void *> forms;
    return forms;
}

TfSelectOption *shownChoice()
{
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfSelectOption *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) return f;
    return nullptr;
}

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

class QtOrderBufferMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("order-buffer-menu-wm"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        Application()->ClearTerminated();
        Application()->SetExitCode(0);
        ServerProgramTest::TearDown();
    }
    bool runClient(const std::function<void()> &body)
    {
        bool done = false;
        Menu::poll([&done, body] {
            if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
            done = true;
            fMain->SetWindowState(wsNormal);
            fMain->SetBounds(0, 0, 1280, 800);
            body();
            fMain->ConfirmExit = false;
            fMain->Close();
            return true;
        });
        EXPECT_EQ(RunClient({"-u", "SYSADMIN", "-p", "admin", "-c", "1", "-b", "1", "-l", "BUL"}), 0);
        return done;
    }
    // A click on the node of the menu tree.
    template <class T> static T *open(int treeId, const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == treeId) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(treeId)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items = tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1) << node.toStdString();
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // Answers the message boxes as they come with Yes (else their accepting button) and an option choice with its OK
    // (its preselected option), keeping their texts, while the list given is held elsewhere. The answerer holds the
    // list only weakly: once its holder lets it go, the turn still pending answers nothing (a turn of the event loop
    // can end before that turn is due, and the next box shown, the next step's first, would be answered for a list
    // nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(QMessageBox::Yes);
                for (QMessageBox::ButtonRole role : {QMessageBox::YesRole, QMessageBox::AcceptRole})
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            } else if (auto *choice = shownChoice();
                       choice && (texts->isEmpty() || !texts->last().startsWith(QStringLiteral("choice#")))) {
                *texts << QStringLiteral("choice#") + QString::number(choice->rgOptions->ItemIndex());
                re::Click(choice->btnOk);
            }
            if (tries > 0) answerYes(texts, tries - 1);
        });
    }
    void execute(const QString &script)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(script);
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(QtOrderBufferMenuTest, TheShipmentBufferOpensFromTheMenuAndPostsFromItsCard)
{
    EXPECT_EQ(stored(QStringLiteral("SELECT ShippedQty FROM D_SaleLine WHERE Id = 'SOL-1-0001'")), "5");
    // The cement's order line carries the customer's code of the item.
    execute(QStringLiteral("UPDATE D_SaleLine SET Description2 = 'CL-7788' WHERE Id = 'SOL-1-0001';"));
    QStringList customerCodes;
    QString caption, suffix, asked, suggested, advance, credit, kind;
    QStringList suggestedRows, panel, pages, documentMenu, suggestionTabs, combos, selectionUnits;
    QStringList selectionShown, suggestionShown;   // the quantity columns wholly in sight as the windows open
    QSize selectionSize, suggestionSize;
    int rows = -1, lines = -1, selectionRows = -1;
    // The captions of the grid's columns wholly inside its viewport, and the values of one column.
    auto columnsInSight = [](const auto &grid) {
        QStringList shown;
        if (QTableView *view = DataGridViewOf(grid))
            for (int col = 0; col < view->model()->columnCount(); ++col) {
                const int x = view->columnViewportPosition(col);
                if (!view->isColumnHidden(col) && x >= 0 && x + view->columnWidth(col) <= view->viewport()->width())
                    shown << view->model()->headerData(col, Qt::Horizontal).toString();
            }
        return shown;
    };
    auto columnValues = [](const auto &grid, const QString &caption) {
        QStringList values;
        if (QTableView *view = DataGridViewOf(grid))
            for (int col = 0; col < view->model()->columnCount(); ++col)
                if (view->model()->headerData(col, Qt::Horizontal).toString() == caption)
                    for (int row = 0; row < view->model()->rowCount(); ++row)
                        values << view->model()->data(view->model()->index(row, col)).toString();
        return values;
    };
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleOrderBufer>(5, QStringLiteral("Буфери за изпълнение на поръчки"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        rows = list->cdsMaster->RecordCount();
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("order_buffer_list"));

        auto openCard = [list]() -> TfEdSaleOrderBufer * {
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-0")), {}));
            EXPECT_TRUE(re::Click(list->dbgMaster));
            EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-0")), {}));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdSaleOrderBufer *card = nullptr;
            QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdSaleOrderBufer>()) != nullptr && re::IsWindowShown(card); },
                "the card shown");
            return card;
        };
        TfEdSaleOrderBufer *card = openCard();
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        lines = card->cdsDetail->RecordCount();
        // The line grid shows the line kind by its caption.
        if (QTableView *view = DataGridViewOf(card->dbgDetail))
            for (int col = 0; col < view->model()->columnCount(); ++col)
                if (view->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Вид"))
                    kind = view->model()->data(view->model()->index(0, col)).toString();
        caption = card->Caption();
        suffix = QStringLiteral(" - ") + TfEdSaleOrderBufer::OperationCaption(0);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_card"));
        // The sub-type the buffer's invoice is made as, on the main page.
        for (QComboBox *box : TQtUIService::WindowOf(card)->findChildren<QComboBox *>())
            if (box->isVisible()) combos << box->currentText();
        // Each page of the header chosen by a click on its tab, and pictured.
        QWidget *window = TQtUIService::WindowOf(card);
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            if (bar->isVisibleTo(window) && bar->count() > 1 && bar->tabText(0) == QStringLiteral("Общи данни")) {
                for (int i = 0; i < bar->count(); ++i) {
                    pages << bar->tabText(i);
                    EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(i).center()));
                    QtHelpers::waitUntil([bar, i] { return bar->currentIndex() == i; }, "the page shown");
                    re::RunEventLoop(50);
                    QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_card_page_%1").arg(i));
                }
                EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(0).center()));
            }
        if (card->ibFloat && card->ibFloat->PanelCount() > 1 && card->ibFloat->Panels(0)->ItemCount() > 4) {
            TInspectorPanel *customer = card->ibFloat->Panels(0);
            panel << customer->Caption();
            for (int i = 0; i < customer->ItemCount(); ++i) panel << customer->Items(i)->Caption();
            advance = customer->Items(4)->TextValue();
            credit = customer->Items(1)->TextValue();
        }
        // F12: the stock by store of the current line's item.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F12));
        TfBase *stock = nullptr;
        QtHelpers::waitUntil(
            [&stock] {
                for (int i = 0; i < Screen()->FormCount() && !stock; ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        f && f->pblForm_Id == 880 && re::IsWindowShown(f))
                        stock = f;
                return stock != nullptr;
            },
            "the stock by store shown");
        auto stockShown = [] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->pblForm_Id == 880) return true;
            return false;
        };
        if (stock) {
            QtHelpers::save(TQtUIService::Grab(stock), QStringLiteral("order_buffer_stock_by_store"));
            if (re::FormInFront() != stock) re::ClickWidget(re::WindowOf(stock), QPoint(3, 3));
            EXPECT_TRUE(re::PressKey(stock, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([stockShown] { return !stockShown(); }, "the stock closed by Esc"));
        }
        // The line selection of the buffer's order from the document menu.
        bool chosen = false;
        Menu::whenMenu(QStringLiteral("Избор на редове от поръчка"), &chosen);
        EXPECT_TRUE(re::Click(card->btnDocument));
        TfBrSelectSaleOrder *selection = nullptr;
        QtHelpers::waitUntil(
            [&selection] {
                return (selection = FindOpenScreen<TfBrSelectSaleOrder>()) != nullptr && re::IsWindowShown(selection);
            },
            "the line selection shown");
        EXPECT_TRUE(chosen);
        // The document menu as it was shown: no attached files on a buffer.
        for (int i = 0; i < card->pmDocument->Items()->Count(); ++i)
            if (card->pmDocument->Items()->Items(i)->Visible())
                documentMenu << card->pmDocument->Items()->Items(i)->Caption();
        if (selection) {
            selectionRows = selection->cdsMaster->RecordCount();
            selectionSize = TQtUIService::WindowOf(selection)->size();
            selectionShown = columnsInSight(selection->dbgMaster);
            selectionUnits = columnValues(selection->dbgMaster, QStringLiteral("Мярка"));
            QtHelpers::save(TQtUIService::Grab(selection), QStringLiteral("order_line_selection"));
            EXPECT_TRUE(Menu::closeByEsc(selection));
        }
        EXPECT_TRUE(Menu::closeByEsc(card));

        card = openCard();
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil([card] { return VarIsArray(card->LastPosting); }, "the buffer posted", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        asked = answers->join(u'|');
        answers.reset();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_card_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        list->acRefresh->Execute();
        EXPECT_FALSE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-0")), {}));
        EXPECT_TRUE(Menu::closeByButton(list));

        // The shipment suggestion, made anew from its "Функции" menu: the open item lines of the company's orders.
        auto *suggestion = open<TfEdSaleOrdShipSuggestion>(5, QStringLiteral("Предложение за експедиция"));
        ASSERT_NE(suggestion, nullptr);
        re::ProcessPending();
        suggestionSize = TQtUIService::WindowOf(suggestion)->size();
        clicked = false;
        Menu::whenMenu(QStringLiteral("Генериране на предложение"), &clicked);
        auto done = std::make_shared<QStringList>();
        answerYes(done);
        EXPECT_TRUE(re::Click(suggestion->btnFunctions));
        QtHelpers::waitUntil([suggestion] { return suggestion->cdsMaster->RecordCount() > 0; }, "the suggestion made",
                             30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        suggested = done->join(u'|');
        done.reset();
        for (suggestion->cdsMaster->First(); !suggestion->cdsMaster->Eof(); suggestion->cdsMaster->Next())
            suggestedRows << suggestion->cdsMaster->FieldByName(QStringLiteral("SaleLine_Id"))->AsString() + "=" +
                    suggestion->cdsMaster->FieldByName(QStringLiteral("QtyToShip"))->AsString();
        suggestionShown = columnsInSight(suggestion->dbgMaster);
        QtHelpers::save(TQtUIService::Grab(suggestion), QStringLiteral("order_shipment_suggestion"));
        // The grid's customer's-code column, as shown.
        if (QTableView *view = DataGridViewOf(suggestion->dbgMaster))
            for (int col = 0; col < view->model()->columnCount(); ++col)
                if (view->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Код на клиента"))
                    for (int row = 0; row < view->model()->rowCount(); ++row)
                        customerCodes << view->model()->data(view->model()->index(row, col)).toString();
        // The tabs as shown: the filter page's, then the grid's.
        for (QTabBar *bar : TQtUIService::WindowOf(suggestion)->findChildren<QTabBar *>())
            for (int i = 0; bar->isVisible() && i < bar->count(); ++i) suggestionTabs << bar->tabText(i);
        EXPECT_TRUE(Menu::closeByEsc(suggestion));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(kind, QStringLiteral("Артикул"));
    EXPECT_EQ(selectionRows, 3);   // the lines of the buffer's order
    const std::string menuShown = documentMenu.join(u'|').toStdString();
    EXPECT_TRUE(documentMenu.contains(QStringLiteral("Избор на редове от поръчка"))) << menuShown;
    EXPECT_FALSE(documentMenu.contains(QStringLiteral("Прикачени файлове"))) << menuShown;
    // The suffix is the text of str_Shipment, read while the client ran.
    EXPECT_TRUE(suffix.size() > 3 && caption.endsWith(suffix)) << caption.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT ShippedQty || '/' || QtyToShip FROM D_SaleLine WHERE Id = 'SOL-1-0001'")),
              "10/10")
        << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleOrderBufHeader WHERE Id = 'BUF-1-0'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || '|' || printf('%.2f', TotalValue_LCY) || '|' || DocumentDate "
                                    "FROM D_ShipmentHeader WHERE SourceDoc_Id = 'BUF-1-0'")),
              QStringLiteral("ЕБ00000001|107.60|") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The card said what the posting made.
    EXPECT_TRUE(
        asked.contains(QStringLiteral("Документ БФ00000001 е осчетоводен: експедиционна бележка № ЕБ00000001.")))
        << asked.toStdString();
    EXPECT_TRUE(combos.contains(QStringLiteral("101 - Продажба"))) << combos.join(u'|').toStdString();
    // The selection and the suggestion open large enough for the quantities the user works with, inside the
    // 1280x800 screen; the units shown by their codes.
    const std::string selectionColumns = selectionShown.join(u'|').toStdString();
    for (const char *column : {"Количество", "Експедирано", "Фактурирано", "Изчислено количество", "Мярка"})
        EXPECT_TRUE(selectionShown.contains(QString::fromUtf8(column))) << column << ": " << selectionColumns;
    EXPECT_TRUE(selectionSize.width() >= 1000 && selectionSize.width() <= 1280 && selectionSize.height() <= 800)
        << selectionSize.width() << "x" << selectionSize.height();
    EXPECT_EQ(selectionUnits, (QStringList{"бр.", "бр.", ""}));
    const std::string suggestionColumns = suggestionShown.join(u'|').toStdString();
    for (const char *column : {"Поръчано", "Експедирано", "За експедиране"})
        EXPECT_TRUE(suggestionShown.contains(QString::fromUtf8(column))) << column << ": " << suggestionColumns;
    EXPECT_TRUE(suggestionSize.width() >= 1000 && suggestionSize.width() <= 1280 && suggestionSize.height() <= 800)
        << suggestionSize.width() << "x" << suggestionSize.height();
    // The date question came before the posting's confirmation.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Датата на документа е различна от текущата"))) << asked.toStdString();
    EXPECT_EQ(panel,
              (QStringList{"Клиенти", "Карта", "Разполагаем кредит", "Просрочени задължения", "История",
                           "Аванс. плащ.(без ДДС)"}));
    EXPECT_EQ(advance, "0.00");
    EXPECT_EQ(pages, (QStringList{"Общи данни", "Финансови данни", "Други данни", "Външна търговия"}));
    EXPECT_FALSE(credit.isEmpty());
    // What the lines of ПР00000183 still set aside to ship after the shipment, and the glue of the locked order.
    EXPECT_TRUE(suggestionTabs.contains(QStringLiteral("Общи данни"))) << suggestionTabs.join(u'|').toStdString();
    EXPECT_EQ(suggestedRows, (QStringList{"SOL-1-0001=10", "SOL-1-0002=6", "SOL-1-0004=10"}))
        << suggested.toStdString();
    EXPECT_TRUE(suggested.contains(QStringLiteral("успешно"))) << suggested.toStdString();
    // The customer's code of each row is its order line's, none where the line has none (not the item's description).
    EXPECT_EQ(customerCodes, (QStringList{"CL-7788", "", ""}));
}

// A charge of 12.00 on BUF-1-4 (shipment with invoice of 2 x A-1003 and the transport), spread and posted from the
// card.
TEST_F(QtOrderBufferMenuTest, AChargeSpreadOnTheBufferFromItsLineMenuPostsWithItsInvoice)
{
    execute(QStringLiteral(
        "INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
        "QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, OriginalPrice, UnitPrice_LCY, "
        "VATPercent, BusinessGroup_Id, TotalPrice, TotalValue, VATBaseAmount, TotalValue_LCY, VATValue, VatValue_LCY, "
        "TotalVAT, TotalVAT_LCY, UnitCost_ACY, UnitCost_LCY) VALUES ('BUF-1-4-3', '1', 'BUF-1-4', 3, 4, 'ТРАНСПОРТ', "
        "'Доставка до склада на клиента', 1, 1, 1, 0, 'BGN', 12, 12, 12, 20, '1', 12, 12, 12, 12, 2.4, 2.4, 14.4, "
        "14.4, 12, 12);"
        "UPDATE D_SaleOrderBufHeader SET TotalValue = TotalValue + 12, TotalValue_LCY = TotalValue_LCY + 12, "
        "VatValue = VatValue + 2.4, VATValue_LCY = VATValue_LCY + 2.4, TotalVat = TotalVat + 14.4, "
        "TotalVAT_LCY = TotalVAT_LCY + 14.4 WHERE Id = 'BUF-1-4';"));
    QString offered, spreadAsked, postAsked;
    int reasonsListed = -1;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleOrderBufer>(5, QStringLiteral("Буфери за изпълнение на поръчки"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleOrderBufer *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleOrderBufer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown", 15000);
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        // "..." beside the reason without VAT on "Други данни": the reasons' list, one chosen by Enter.
        QWidget *window = TQtUIService::WindowOf(card);
        // The window's size settled (the same over 20 polls) before the tab's point is taken.
        QSize size;
        int same = 0;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [window, &size, &same] {
                same = window->isVisible() && window->size() == size ? same + 1 : 0;
                size = window->size();
                return same >= 20;
            },
            "the card's size settled", 15000));
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            if (bar->isVisibleTo(window) && bar->count() > 2 && bar->tabText(2) == QStringLiteral("Други данни")) {
                EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(2).center()));
                QtHelpers::waitUntil([bar] { return bar->currentIndex() == 2; }, "the page shown", 15000);
            }
        auto *dots = dynamic_cast<TButton *>(card->FindComponent(QStringLiteral("btnReasonNotCalcVAT")));
        ASSERT_NE(dots, nullptr);
        QtHelpers::waitUntil([dots] { return TQtUIService::WidgetOf(dots)->isVisible(); }, "the button shown", 15000);
        EXPECT_TRUE(re::Click(dots));
        TfBase *reasons = nullptr;
        QtHelpers::waitUntil(
            [&reasons] {
                for (int i = 0; i < Screen()->FormCount() && !reasons; ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->pblForm_Id == 3160 &&
                        re::IsWindowShown(f) && f->cdsMaster->Active() && f->cdsMaster->RecordCount() > 0)
                        reasons = f;
                return reasons != nullptr;
            },
            "the reasons' list shown", 15000);
        ASSERT_NE(reasons, nullptr);
        reasonsListed = reasons->cdsMaster->RecordCount();
        QtHelpers::save(TQtUIService::Grab(reasons), QStringLiteral("order_buffer_vat_reasons"));
        EXPECT_TRUE(reasons->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("28")), {}));
        EXPECT_TRUE(re::PressKey(reasons, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->FieldByName(QStringLiteral("ReasonNotCalcVAT"))->AsString() ==
                    QStringLiteral("чл. 28 от ЗДДС");
            },
            "the reason chosen", 15000));
        // The charge line made current, its shares opened from the line menu.
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4-3")), {}));
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Разпределение доп. разходи за артикул"), &clicked);
        EXPECT_TRUE(re::Click(card->btnLine));
        TfEdItemChargeAssigment *grid = nullptr;
        QtHelpers::waitUntil(
            [&grid] {
                return (grid = FindOpenScreen<TfEdItemChargeAssigment>()) != nullptr && re::IsWindowShown(grid) &&
                    grid->cdsMaster->Active() && grid->cdsMaster->RecordCount() > 0;
            },
            "the assignment grid shown with the buffer's goods", 15000);
        EXPECT_TRUE(clicked);
        ASSERT_NE(grid, nullptr);
        for (grid->cdsMaster->First(); !grid->cdsMaster->Eof(); grid->cdsMaster->Next())
            offered += grid->cdsMaster->FieldByName(QStringLiteral("AppliesToDocLine_Id"))->AsString() + u':' +
                grid->cdsMaster->FieldByName(QStringLiteral("Item_Id"))->AsString() + u' ';
        clicked = false;
        Menu::whenMenu(QStringLiteral("Начин на разпределение на доп. р-ди"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(grid->btnFunc));
        QtHelpers::waitUntil(
            [grid] {
                grid->cdsMaster->First();
                return grid->cdsMaster->FieldByName(QStringLiteral("AmountToAssign"))->AsFloat() > 0;
            },
            "the charge spread", 15000);
        EXPECT_TRUE(clicked);
        QtHelpers::save(TQtUIService::Grab(grid), QStringLiteral("order_buffer_charge_spread"));
        EXPECT_TRUE(re::Click(grid->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdItemChargeAssigment>() == nullptr; },
                                         "the grid closed by OK", 15000));
        spreadAsked = answers->join(u'|');
        answers.reset();

        clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto posting = std::make_shared<QStringList>();
        answerYes(posting);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil([card] { return VarIsArray(card->LastPosting); }, "the buffer posted", 30000);
        EXPECT_TRUE(clicked);
        postAsked = posting->join(u'|');
        posting.reset();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_charge_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(offered, QStringLiteral("BUF-1-4-1:A-1003 ")) << offered.toStdString();
    EXPECT_EQ(reasonsListed, 5);
    EXPECT_EQ(stored(QStringLiteral("SELECT ReasonNotCalcVAT FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = "
                                    "'BUF-1-4-INV'")),
              QStringLiteral("чл. 28 от ЗДДС"));
    EXPECT_TRUE(spreadAsked.contains(QStringLiteral("choice#0"))) << spreadAsked.toStdString();
    // The invoice's share sits on the item entry of the shipment that took A-1003 out.
    EXPECT_EQ(stored(QStringLiteral(
                  "SELECT group_concat(e.Item_Id || ':' || printf('%.2f', v.SalesAmount) || ':' || (e.Document_Id = "
                  "(SELECT Id FROM D_ShipmentHeader WHERE SourceDoc_Id = 'BUF-1-4' AND DocKind = 0)), ' ') FROM "
                  "G_ValueEntry v JOIN G_LItemEntry e ON e.Id = v.ItemEntry_Id JOIN D_SaleInvoiceHeader h ON h.Id = "
                  "v.Document_Id WHERE h.SourceDoc_Id = 'BUF-1-4-INV' AND v.Quantity = 0")),
              "A-1003:12.00:1")
        << postAsked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || '|' || printf('%.2f', sum(AmountToAssign)) FROM "
                                    "D_PostItemChargeAssigment WHERE Document_Id = 'BUF-1-4'")),
              "1|12.00");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ItemChargeAssignment WHERE Document_Id = 'BUF-1-4'")), "0");
}

// The demo advance of company 1 given to Тракия Трейд ООД with 100.00 paid on it; BUF-1-4 (132.80 without VAT)
// deducts it.
TEST_F(QtOrderBufferMenuTest, AnAdvanceAddedFromTheBuffersDocumentMenuIsDeductedByItsInvoice)
{
    execute(QStringLiteral(
        "UPDATE G_LAccountDimension SET Reference_Id = '1', Reference_Name = 'Тракия Трейд ООД' WHERE Comp_Id = '1' "
        "AND Id = 'АВ-0001';"
        "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, "
        "CreditAmount, Reversal, AccountDimension_Id) VALUES ('1', 'ADV-T-1', 'АВ-Т-1', '20240612', '412', 0, 100, "
        "0, 'АВ-0001');"));
    QString added, postAsked;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleOrderBufer>(5, QStringLiteral("Буфери за изпълнение на поръчки"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleOrderBufer *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleOrderBufer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown", 15000);
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Добавяне на авансови плащания"), &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        auto deduction = [card] {
            return card->cdsDetail->Locate(QStringLiteral("AccountDimension_Id"), Variant(QStringLiteral("АВ-0001")),
                                           {});
        };
        TfEdGenerateAdvancePayment *picker = nullptr;
        QtHelpers::waitUntil(
            [&picker, deduction] {
                return ((picker = FindOpenScreen<TfEdGenerateAdvancePayment>()) != nullptr &&
                        re::IsWindowShown(picker) && picker->cdsMaster->Active()) ||
                    deduction();
            },
            "the advances offered", 15000);
        EXPECT_TRUE(clicked);
        if (picker && !deduction()) {
            QtHelpers::save(TQtUIService::Grab(picker), QStringLiteral("order_buffer_advances"));
            bool marked = false;
            Menu::whenMenu(QStringLiteral("Маркирай всички"), &marked);
            EXPECT_TRUE(re::Click(picker->btnMarks));
            QtHelpers::waitUntil([picker] { return picker->SumSelected() > 0; }, "the advance marked", 15000);
            EXPECT_TRUE(marked);
            EXPECT_TRUE(re::Click(picker->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGenerateAdvancePayment>() == nullptr; },
                                             "the picker closed by OK", 15000));
        }
        ASSERT_TRUE(QtHelpers::waitUntil(deduction, "the deduction added", 15000));
        added = card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + u'|' +
            card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString() + u'|' +
            card->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsString();
        clicked = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &clicked);
        auto posting = std::make_shared<QStringList>();
        answerYes(posting);
        EXPECT_TRUE(re::Click(card->btnPost));
        QtHelpers::waitUntil([card] { return VarIsArray(card->LastPosting); }, "the buffer posted", 30000);
        EXPECT_TRUE(clicked);
        postAsked = posting->join(u'|');
        posting.reset();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_advance_posted"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(added, QStringLiteral("412|-1|100")) << added.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) || '|' || (SELECT e.GLAccount_Id || ':' || "
                                    "printf('%.2f', e.DebitAmount) FROM G_LEntry e WHERE e.Document_Id = h.Id AND "
                                    "e.AccountDimension_Id = 'АВ-0001') FROM D_SaleInvoiceHeader h WHERE "
                                    "h.SourceDoc_Id = 'BUF-1-4-INV'")),
              QStringLiteral("32.80|412:100.00"))
        << postAsked.toStdString();
}

// BUF-1-4 (shipment with invoice on ПР00000183) given its order's lines by "Избор на редове от поръчка" of its
// document menu ("Изчисли" - "Количество за отказване", then "Избор"), the cement's order line with 5 % off: each
// new line carries its order line's price, discount and VAT, its value follows them, and the buffer saved by "Ok"
// keeps them with its total.
TEST_F(QtOrderBufferMenuTest, LinesChosenFromTheOrderArriveWithTheirOrderLinesPrices)
{
    execute(QStringLiteral("UPDATE D_SaleLine SET LineDiscount = 5 WHERE Id = 'SOL-1-0001';"));
    int before = -1, after = -1;
    QString asked;
    const bool ran = runClient([&] {
        auto *list = open<TfBrSaleOrderBufer>(5, QStringLiteral("Буфери за изпълнение на поръчки"));
        ASSERT_NE(list, nullptr);
        list->SetWindowState(wsMaximized);
        re::ProcessPending();
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("BUF-1-4")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdSaleOrderBufer *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdSaleOrderBufer>()) != nullptr && re::IsWindowShown(card); },
            "the card shown", 15000);
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        before = card->cdsDetail->RecordCount();
        bool chosen = false;
        Menu::whenMenu(QStringLiteral("Избор на редове от поръчка"), &chosen);
        EXPECT_TRUE(re::Click(card->btnDocument));
        TfBrSelectSaleOrder *selection = nullptr;
        QtHelpers::waitUntil(
            [&selection] {
                return (selection = FindOpenScreen<TfBrSelectSaleOrder>()) != nullptr && re::IsWindowShown(selection) &&
                    selection->cdsMaster->Active() && selection->cdsMaster->RecordCount() > 0;
            },
            "the line selection shown", 15000);
        EXPECT_TRUE(chosen);
        ASSERT_NE(selection, nullptr);
        bool calculated = false;
        Menu::whenMenu(QStringLiteral("Количество за отказване"), &calculated);
        EXPECT_TRUE(re::Click(selection->btnFunctions));
        QtHelpers::waitUntil([&calculated] { return calculated; }, "the quantities worked out", 15000);
        re::RunEventLoop(200);
        EXPECT_TRUE(re::Click(selection->btnOK));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfBrSelectSaleOrder>() == nullptr; },
                                         "the selection closed by its button", 15000));
        re::RunEventLoop(200);
        after = card->cdsDetail->RecordCount();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("order_buffer_lines_chosen"));
        // "Ok": saved and closed.
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdSaleOrderBufer>() == nullptr; },
                                         "the card saved and closed by Ok", 15000));
        asked = answers->join(u'|');
        answers.reset();
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(after, before + 3) << asked.toStdString();
    // Each chosen line against its order line: price, discount and VAT as the order's, the value worked out.
    EXPECT_EQ(
        stored(QStringLiteral(
            "SELECT group_concat(b.OrderLine_Id || ':' || printf('%.2f', b.Quantity) || ':' || "
            "(b.UnitPrice = o.UnitPrice) || (b.LineDiscount = o.LineDiscount) || (b.VATPercent = o.VATPercent) "
            "|| ':' || printf('%.2f', b.TotalValue) || ':' || printf('%.2f', b.VATValue), ' ') FROM "
            "(SELECT * FROM D_SaleOrderBufLine WHERE Master_Id = 'BUF-1-4' AND OrderLine_Id IS NOT NULL AND "
            "Id NOT LIKE 'BUF-1-4-%' ORDER BY OrderLine_Id) b JOIN D_SaleLine o ON o.Id = b.OrderLine_Id")),
        QStringLiteral(
            "SOL-1-0001:15.00:111:136.80:27.36 SOL-1-0002:10.00:111:149.00:29.80 SOL-1-0003:1.00:111:103.00:20.60"))
        << asked.toStdString();
    // The buffer's total is its lines'.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', h.TotalValue) = printf('%.2f', (SELECT sum(TotalValue) FROM "
                                    "D_SaleOrderBufLine l WHERE l.Master_Id = h.Id)) FROM D_SaleOrderBufHeader h "
                                    "WHERE h.Id = 'BUF-1-4'")),
              "1");
}

// "Изпълни поръчка" of the shipment suggestion, made anew from its "Функции" menu, with the second customer's row
// raised above what its order has left (11 of 10): the questions answered (no printing, the sub-type "101" the
// choice offers first taken by OK, each buffer posted). The first customer's buffer posts at its order's prices with
// the sub-type and the order's payment method; the second's posting is refused with its reason, its buffer stays
// saved, and the run ends in "with errors", never in success.
TEST_F(QtOrderBufferMenuTest, TheSuggestionsBuffersPostAtTheirOrdersPricesAndARefusalEndsTheRunInError)
{
    QStringList said;
    // msg_OperNotCompleted, as the server's rows or the built-in text have it.
    auto notCompleted = [](const QString &text) {
        return text.contains(QStringLiteral("не е завършена")) || text.contains(QStringLiteral("с грешки"));
    };
    const bool ran = runClient([&] {
        auto *suggestion = open<TfEdSaleOrdShipSuggestion>(5, QStringLiteral("Предложение за експедиция"));
        ASSERT_NE(suggestion, nullptr);
        suggestion->SetWindowState(wsMaximized);
        re::ProcessPending();
        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Генериране на предложение"), &clicked);
        auto made = std::make_shared<QStringList>();
        answerYes(made);
        EXPECT_TRUE(re::Click(suggestion->btnFunctions));
        QtHelpers::waitUntil([suggestion] { return suggestion->cdsMaster->RecordCount() > 0; }, "the suggestion made",
                             30000);
        re::RunEventLoop(300);
        made.reset();
        ASSERT_TRUE(
            suggestion->cdsMaster->Locate(QStringLiteral("SaleLine_Id"), Variant(QStringLiteral("SOL-1-0004")), {}));
        suggestion->cdsMaster->Edit();
        suggestion->cdsMaster->FieldByName(QStringLiteral("QtyToShip"))->SetAsFloat(11);
        suggestion->cdsMaster->Post();
        // Every box answered Yes (OK), but "no" to printing; the sub-type choice by its OK.
        auto texts = std::make_shared<QStringList>();
        std::function<void(int)> answer = [held = std::weak_ptr<QStringList>(texts), &answer](int tries) {
            QTimer::singleShot(20, qApp, [held, &answer, tries] {
                const std::shared_ptr<QStringList> t = held.lock();
                if (!t) return;
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    box && box->isVisible() && !box->property("answered").toBool()) {
                    box->setProperty("answered", true);
                    *t << box->text();
                    QAbstractButton *b = box->text().contains(QStringLiteral("отпечатате"))
                        ? box->button(QMessageBox::No)
                        : box->button(QMessageBox::Yes);
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b &&
                            (box->buttonRole(x) == QMessageBox::YesRole ||
                             box->buttonRole(x) == QMessageBox::AcceptRole))
                            b = x;
                    if (!b || !re::ClickWidget(b)) box->reject();
                } else {
                    for (int i = 0; i < Screen()->FormCount(); ++i)
                        if (auto *d = dynamic_cast<TfSelectSubDocumentType *>(Screen()->Forms(i));
                            d && re::IsWindowShown(d) && !answeredForms().contains(d)) {
                            answeredForms().insert(d);
                            *t << QStringLiteral("choice:") + d->cboxSubDocumentType->Text();
                            re::Click(d->btnOk);
                        }
                    if (auto *choice = shownChoice(); choice && !answeredForms().contains(choice)) {
                        answeredForms().insert(choice);
                        re::Click(choice->btnOk);
                    }
                }
                if (tries > 0) answer(tries - 1);
            });
        };
        answer(3000);
        clicked = false;
        Menu::whenMenu(QStringLiteral("Изпълни поръчка"), &clicked);
        EXPECT_TRUE(re::Click(suggestion->btnFunctions));
        QtHelpers::waitUntil([texts, notCompleted] { return !texts->isEmpty() && notCompleted(texts->last()); },
                             "the run ended", 60000);
        re::RunEventLoop(300);
        EXPECT_TRUE(clicked);
        said = *texts;
        texts.reset();
        QtHelpers::save(TQtUIService::Grab(suggestion), QStringLiteral("order_suggestion_run_refused"));
        EXPECT_TRUE(Menu::closeByEsc(suggestion));
    });
    EXPECT_TRUE(ran);
    const std::string shown = said.join(u'|').toStdString();
    // The refusal said with its reason, then "with errors"; success never said.
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(notCompleted(said.last())) << shown;
    EXPECT_TRUE(said.filter(QStringLiteral("експедираното и отказаното стават повече от поръчаното")).size() == 1)
        << shown;
    EXPECT_TRUE(said.filter(QStringLiteral("успешно")).isEmpty()) << shown;
    EXPECT_TRUE(said.contains(QStringLiteral("choice:101 - Продажба"))) << shown;
    // The first customer's buffer posted: its invoice at the order's prices (15 x 9.60 + 10 x 14.90), with the
    // sub-type and the order's payment method.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', i.TotalValue_LCY) || '|' || printf('%.2f', i.TotalVAT_LCY) "
                                    "|| '|' || coalesce(s.Code, '') || '|' || coalesce(i.PayMethod_Id, '') FROM "
                                    "D_SaleInvoiceHeader i LEFT JOIN N_SubDocument s ON s.Comp_Id = i.Comp_Id AND "
                                    "s.Id = i.DocSubType_Id WHERE i.Comp_Id = '1' ORDER BY i.rowid DESC LIMIT 1")),
              QStringLiteral("293.00|351.60|101|БАНКА"))
        << shown;
    // The second's stays saved, unposted, priced.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', h.TotalValue) || '|' || coalesce(h.PayMethod_Id, '') FROM "
                                    "D_SaleOrderBufHeader h JOIN N_Contragent c ON c.Id = h.Contragent_Id WHERE "
                                    "c.Code = 'K-0003' AND h.Operation = 4")),
              QStringLiteral("163.90|БАНКА"))
        << shown;
    // Each made buffer is numbered from the buffers' series (after the demo's БФ00000006) and names its order: the
    // first one's number went with its posting onto its shipment, the second's stays on it.
    EXPECT_EQ(stored(QStringLiteral("SELECT SourceDocumentNo || '|' || OrderNo FROM D_ShipmentHeader WHERE Comp_Id = "
                                    "'1' ORDER BY rowid DESC LIMIT 1")),
              QStringLiteral("БФ00000007|ПР00000183"))
        << shown;
    EXPECT_EQ(stored(QStringLiteral("SELECT h.DocumentNo || '|' || h.ToOrderNo || '|' || h.Order_Id || '|' || "
                                    "substr(h.OrderDate, 1, 8) FROM D_SaleOrderBufHeader h JOIN N_Contragent c ON "
                                    "c.Id = h.Contragent_Id WHERE c.Code = 'K-0003' AND h.Operation = 4")),
              QStringLiteral("БФ00000008|ПР00000184|SO-1-0002|20240614"))
        << shown;
}

}   // namespace QtOrderBufferMenuTestUnit
