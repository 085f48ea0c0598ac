// The purchase order card and its buffer in the running client under a real window manager, against the server
// program, opened from the main window's menu as the user opens them (pictures in <build>/screenshots):
//   - "Поръчка за доставка": the open demo order ПД00000001 reads its vendor's confirmation by "Документ" -
//     "Импорт на потвърждение" (the definition's dialog, the file dialog): a file with a bad row is refused naming
//     its line and changes nothing; a good one goes into the lines and the counts are said;
//   - "Поръчка за доставка": the partly received demo order ПД00000003, "Функции" - "Получаване" with the question
//     answered hands it to a buffer (the order closes): the buffer shows the operation in its caption and the 30 bags
//     still to come; both cards' side panels show the vendor's and the item's panels, the vendor's advances among
//     them; "Цени с ДДС" clicked on its "Финансови данни" re-prices the line with its VAT at once; "Осчетов..." -
//     "Осчетоводи" with the questions answered posts it and says so, the order line is received to its end and the
//     buffer is posted; Esc closes it;
//   - "Буфери на поръчки": the list of the company's buffers; the waiting buffer's card downloads a vendor's invoice
//     by "Документ" - "Изтегляне на документ": the vendor's documents (11710) list the invoices of the vendor's
//     service (a stand-in on this machine), "Ok" takes the chosen one and its lines come into the buffer against
//     the vendor's open order lines, kept by "Ok"; before that its transport charge line opens the item charge
//     assignment from the "Ред" button's "Разпределение на доп. разходи" over the buffer's goods, kept by "Ok"; the list closed by its button;
//   - "Осчетоводени получавания": the demo receipt and the one just posted; the demo receipt's card by Ctrl+Enter,
//     its first line's details from the "Ред" button's "Детайли на ред" (that line's two lots, not the other line's),
//     the card closed by its "Отказ" button; the list closed by Esc;
//   - "Осчетоводени връщания и откази": the demo rejection and a return; each opens the card of its kind by Ctrl+Enter
//     (the return's vendor code shown in its box), closed by Esc;
//   - "Буфери на поръчки": a euro buffer of three lines at 1.01, its vendor's invoice number typed and "Ok", keeps the
//     buffer's own totals: each line's local value 1.98 (the rate times 1.01), the header's 5.93 (the rate times
//     3.03), not the lines' sum; the list closed by Esc.
#include "purchase/orders/uBrPurchOrderBufer.h"
#include "purchase/orders/uEdPurchOrder.h"
#include "purchase/orders/uEdPurchOrderBufer.h"
#include "purchase/orders/uPostedPurchOrders.h"
#include "purchase/orders/uPurchLineDetails.h"

#include "appserver/db/Database.h"
#include "base/formbases/BaseEditDocument.h"
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/forms/SelectorControls.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LocalHttpService.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableView>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

namespace QtPurchOrderMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

class QtPurchOrderMenuTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("purch-order-menu-wm"), ProgramBeside(), QString()); }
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
    // Answers the message boxes as they come with Yes (else their accepting button), keeping their texts, while the
    // list given is held elsewhere. The answerer holds the list only weakly: once its holder lets it go, the turn still
    // pending answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the
    // next step's first, would be answered for a list nobody reads).
    static void answerYes(const std::shared_ptr<QStringList> &list, int tries = 1500,
                          QMessageBox::StandardButton first = QMessageBox::Yes)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries, first] {
            const std::shared_ptr<QStringList> texts = held.lock();
            if (!texts) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible() &&
                (texts->isEmpty() || texts->last() != box->text() + u'#' + QString::number(quintptr(box)))) {
                *texts << box->text() + u'#' + QString::number(quintptr(box));
                QAbstractButton *b = box->button(first);
                const auto roles = first == QMessageBox::No
                    ? std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::NoRole, QMessageBox::RejectRole}
                    : std::initializer_list<QMessageBox::ButtonRole>{QMessageBox::YesRole, QMessageBox::AcceptRole};
                for (QMessageBox::ButtonRole role : roles)
                    for (QAbstractButton *x : box->findChildren<QAbstractButton *>())
                        if (!b && box->buttonRole(x) == role) b = x;
                if (!b || !re::ClickWidget(b)) box->reject();
            }
            if (tries > 0) answerYes(texts, tries - 1, first);
        });
    }
    // The "..." button of a card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        auto *editor = line ? static_cast<TControl *>(line->Editor) : nullptr;
        if (!editor) return nullptr;
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    // A lookup screen shown over the card (a screen other than the card and the main window).
    static TfBase *lookupOver(TfBase *card)
    {
        for (int i = 0; i < ::Screen()->FormCount(); ++i)
            if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i));
                b && b != card && re::IsWindowShown(b) && b->pblForm_Id == 410)
                return b;
        return nullptr;
    }
    void execute(const QString &script)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        db.ExecScript(script);
    }
    // Opens the card of the list's row of the Id by Ctrl+Enter.
    template <class Card, class List> static Card *openCard(List *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        Card *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<Card>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        return card;
    }
    // The text the lines' grid shows in the first row's cell of the column titled `title` (empty: no such column).
    static QString lineCell(TControl *lines, const QString &title)
    {
        auto *view = TQtUIService::WidgetOf(lines)->findChild<QTableView *>();
        if (!view) view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(lines));
        if (!view || view->model()->rowCount() < 1) return QString();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == title)
                return view->model()->data(view->model()->index(0, c)).toString();
        return QString();
    }
    QString stored(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        return VarToStr(db.Query(select).rows.value(0).value(0));
    }
};
}   // namespace

TEST_F(QtPurchOrderMenuTest, TheOrderFromTheMenuGoesToABufferThatReceivesItsGoods)
{
    EXPECT_EQ(stored(QStringLiteral("SELECT ReceivedQty FROM D_PurchaseLine WHERE Id = 'POL-1-0003-1'")), "20");
    // A posted return of two cans of the first receipt beside the demo rejection (the list opens either).
    execute(QStringLiteral(
        "INSERT INTO D_PurchReturnHeader (Id, Comp_Id, Operation, BusinessGroup_Id, DocSubType_Id, DocumentNo, "
        "DocumentDate, PostingDate, Contragent_Id, AppliedToDoc_Id, OrderNo, TotalValue_LCY, PostingUser_Id) VALUES "
        "('PRT-1-T', '1', 1, '1', '520', 'БВ-Т1', '20240706', '20240706', '2', 'PO-1-0003', 'ПД00000003', 45, 'DEMO');"
        "INSERT INTO D_PurchReturnLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, Quantity, Quantity_Base, "
        "UnitPrice_LCY, TotalValue_LCY) VALUES ('PRTL-1-T', '1', 'PRT-1-T', 1, 'A-2002', 'Грунд', 2, 2, 22.5, 45);"));
    QString asked, caption, receiptVendor, rejectNo, returnCode, refused, counted, confirmedLines, downloaded;
    int vendorDocs = -1, chargeRows = -1;
    // The vendor's partner service: its invoice list first, then the chosen invoice's lines.
    TLocalHttpService vendor;
    ASSERT_TRUE(vendor.IsListening());
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
                            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    const QByteArray data = " xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\"";
    auto answer = [&vendor](const QByteArray &body) {
        vendor.SetAnswer("/api", {200, "OK", {{"Content-Type", "text/xml; charset=utf-8"}}, body});
    };
    answer(head +
           "<GetInvoiceListResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceListResult>0"
           "</GetInvoiceListResult><invoices><Invoice" +
           data +
           "><Currency_Id>BGN</Currency_Id><DocumentDate>2024-07-09T00:00:00</DocumentDate><DocumentNo>0000000777"
           "</DocumentNo><Id>I-777</Id><TotalVAT>361.2</TotalVAT><TotalValue>301</TotalValue></Invoice></invoices>"
           "<totalInvoices>1</totalInvoices><errMsg/></GetInvoiceListResponse></s:Body></s:Envelope>");
    execute(
        QStringLiteral("UPDATE N_PartnerConnectionList SET URLAddress = '%1', ValidUntil = NULL WHERE Comp_Id = '1' "
                       "AND Contragent_Id = '2' AND BusinessGroup_Id = '1'")
            .arg(vendor.Url(QStringLiteral("/api"))));
    // A transport charge on the waiting buffer PB-1-0002.
    execute(QStringLiteral("INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                           "Quantity, QtyPerUnitOfMeasure, DirectUnitCost_ACY, VATPercent, VATLedger, Currency_Id, "
                           "BusinessGroup_Id, TotalValue_LCY) VALUES ('PBL-1-0002-CH', '1', 'PB-1-0002', 9, 3, "
                           "'ТРАНСПОРТ', 'Транспорт', 1, 1, 12, 20, 1, 'BGN', '1', 12)"));
    // What was paid to the vendor ahead: 150.00 on its advance dimension, 30.50 of it taken back.
    execute(QStringLiteral(
        "INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id) VALUES "
        "('AV-V2', '1', '402', 'Аванс доставчик 2', 0, '2');"
        "INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, DebitAmount, CreditAmount, "
        "AccountDimension_Id) VALUES ('1', 'ADV-T', 'ADV-T', '20240701', '402', 150, 0, 'AV-V2'), "
        "('1', 'ADV-T2', 'ADV-T2', '20240702', '402', 0, 30.5, 'AV-V2');"));
    QStringList orderPanel, bufferPanel;
    // The side panel's captions and values as "panel: caption=value|...".
    const auto panel = [](TfEdBasePurchDocument *card) {
        QStringList out;
        for (int p = 0; p < card->ibFloat->PanelCount(); ++p) {
            QStringList items;
            for (int i = 0; i < card->ibFloat->Panels(p)->ItemCount(); ++i)
                items << card->ibFloat->Panels(p)->Items(i)->Caption();
            out << card->ibFloat->Panels(p)->Caption() + u':' + items.join(u'|');
        }
        return out;
    };
    const auto advanceShown = [](TfEdBasePurchDocument *card) {
        return card->ibFloat->PanelCount() > 0 && card->ibFloat->Panels(0)->ItemCount() > 4 &&
            card->ibFloat->Panels(0)->Items(4)->TextValue() == QStringLiteral("119.50");
    };
    double handed = -1, grossPrice = -1, salePrice = -1;
    QString bufferBulstat;
    bool boxFocused = false;
    int receipts = -1, receiptLines = -1, lots = -1, returns = -1;
    const bool ran = runClient([&] {
        auto *order = open<TfEdPurchOrder>(1, QStringLiteral("Поръчка за доставка"));
        ASSERT_NE(order, nullptr);
        order->SetWindowState(wsMaximized);
        re::ProcessPending();

        ASSERT_TRUE(order->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PO-1-0003")), {}));
        re::ProcessPending();
        // The side panel: the vendor's panel with what was paid to it ahead, the item's panel.
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return advanceShown(order); }, "the vendor's advances on the panel"));
        orderPanel = panel(order);
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("purchase_order"));

        bool clicked = false;
        Menu::whenMenu(QStringLiteral("Получаване"), &clicked);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(order->bntFunctions));
        TfEdPurchOrderBufer *buffer = nullptr;
        QtHelpers::waitUntil(
            [&buffer] {
                return (buffer = FindOpenScreen<TfEdPurchOrderBufer>()) != nullptr && re::IsWindowShown(buffer);
            },
            "the buffer shown", 30000);
        EXPECT_TRUE(clicked);
        ASSERT_NE(buffer, nullptr);
        QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOrder>() == nullptr; }, "the order closed");
        caption = buffer->Caption();
        bufferBulstat = buffer->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Bulstat"))->AsString();
        ASSERT_EQ(buffer->cdsDetail->RecordCount(), 1);
        handed = buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat();
        salePrice = buffer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->AsFloat();
        buffer->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(buffer), QStringLiteral("purchase_order_buffer"));

        // "Финансови данни": "Цени с ДДС" clicked re-prices the line with its VAT at once (8.00 -> 9.60) and keeps
        // the focus on the box.
        {
            QTabBar *tabs = nullptr;
            int finance = -1;
            for (QTabBar *bar : TQtUIService::WindowOf(buffer)->findChildren<QTabBar *>())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->tabText(i).remove(u'&') == QStringLiteral("Финансови данни")) tabs = bar, finance = i;
            ASSERT_NE(tabs, nullptr);
            EXPECT_TRUE(re::ClickWidget(tabs, tabs->tabRect(finance).center()));
            auto *box = dynamic_cast<TDBCheckBox *>(re::FindControl(buffer, QStringLiteral("edPriceIncludingVAT")));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(QtHelpers::waitUntil(
                [box] {
                    QWidget *w = TQtUIService::WidgetOf(box);
                    return w && w->isVisible();
                },
                "the page shown"));
            // On the box's square (its text may end before the middle of the box).
            QWidget *boxWidget = TQtUIService::WidgetOf(box);
            ASSERT_NE(boxWidget, nullptr);
            EXPECT_TRUE(re::ClickWidget(boxWidget, QPoint(8, boxWidget->height() / 2)));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [buffer] {
                    return buffer->cdsMaster->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger() == 1 &&
                        std::abs(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat() -
                                 9.6) < 0.001;
                },
                "the line priced with its VAT"));
            grossPrice = buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat();
            boxFocused = buffer->ActiveControl() == box;
            QtHelpers::save(TQtUIService::Grab(buffer), QStringLiteral("purchase_order_buffer_prices_with_vat"));
        }

        EXPECT_TRUE(QtHelpers::waitUntil([&] { return advanceShown(buffer); }, "the vendor's advances on the panel"));
        bufferPanel = panel(buffer);
        // "Осчетов..." - "Осчетоводи": the buffer saved and posted, the questions answered.
        bool postItem = false;
        Menu::whenMenu(QStringLiteral("Осчетоводи"), &postItem);
        auto *post = dynamic_cast<TAdvGlowButton *>(re::FindControl(buffer, QStringLiteral("btnPost")));
        ASSERT_NE(post, nullptr);
        EXPECT_TRUE(re::Click(post));
        QtHelpers::waitUntil([&] { return buffer->cdsMaster->FieldByName(QStringLiteral("Posted"))->AsInteger() == 1; },
                             "the buffer posted", 30000);
        re::RunEventLoop(300);
        EXPECT_TRUE(postItem);
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return answers->join(u'|').contains(QStringLiteral("е осчетоводен")); },
                                         "the posting said"));
        asked = answers->join(u'|');
        answers.reset();
        QtHelpers::save(TQtUIService::Grab(buffer), QStringLiteral("purchase_order_buffer_posted"));
        EXPECT_TRUE(Menu::closeByEsc(buffer));

        auto *list = open<TfBrPurchOrderBufer>(1, QStringLiteral("Буфери на поръчки"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 4);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("purchase_order_buffers"));
        // The waiting buffer downloads the vendor's invoice 0000000777.
        {
            auto *waiting = openCard<TfEdPurchOrderBufer>(list, QStringLiteral("PB-1-0002"));
            ASSERT_NE(waiting, nullptr);
            // Its transport charge line spread by the item charge assignment over the buffer's goods.
            ASSERT_TRUE(waiting->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PBL-1-0002-CH")), {}));
            re::ProcessPending();
            bool chargeItem = false;
            Menu::whenMenu(QStringLiteral("Разпределение на доп. разходи"), &chargeItem);
            EXPECT_TRUE(re::Click(waiting->btnLine));
            TfBaseEdit *assignment = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&assignment] {
                    for (int i = 0; i < ::Screen()->FormCount(); ++i)
                        if (auto *f = dynamic_cast<TfBaseEdit *>(::Screen()->Forms(i));
                            f && f->ClassName() == QLatin1String("TfEdItemChargeAssigment") && re::IsWindowShown(f))
                            assignment = f;
                    return assignment != nullptr;
                },
                "the item charge assignment shown", 30000));
            EXPECT_TRUE(chargeItem);
            ASSERT_NE(assignment, nullptr);
            chargeRows = assignment->cdsMaster->RecordCount();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_buffer_charge_assignment"));
            // "Ok" keeps its rows: the charge's share of the buffer's goods, stored for the buffer's posting.
            auto saved = std::make_shared<QStringList>();
            answerYes(saved);
            EXPECT_TRUE(re::Click(assignment->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [] {
                    for (int i = 0; i < ::Screen()->FormCount(); ++i)
                        if (::Screen()->Forms(i)->ClassName() == QLatin1String("TfEdItemChargeAssigment")) return false;
                    return true;
                },
                "the item charge assignment closed by Ok", 30000));
            saved.reset();
            const int before = waiting->cdsDetail->RecordCount();
            bool item = false;
            Menu::whenMenu(QStringLiteral("Изтегляне на документ"), &item);
            EXPECT_TRUE(re::Click(waiting->btnDocument));
            TfBaseEdit *docs = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&docs] {
                    for (int i = 0; i < ::Screen()->FormCount(); ++i)
                        if (auto *f = dynamic_cast<TfBaseEdit *>(::Screen()->Forms(i));
                            f && f->ClassName() == QLatin1String("TfSelectDocFromVendor") && re::IsWindowShown(f))
                            docs = f;
                    return docs != nullptr;
                },
                "the vendor's documents shown", 30000));
            EXPECT_TRUE(item);
            ASSERT_NE(docs, nullptr);
            vendorDocs = docs->cdsMaster->RecordCount();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_vendor_documents"));
            answer(head +
                   "<GetInvoiceLinesResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceLinesResult>0"
                   "</GetInvoiceLinesResult><invoiceLines><InvoiceLine" +
                   data +
                   "><Code>A-1001</Code><Description>Цимент</Description><LineDiscount>0</LineDiscount><Quantity>41"
                   "</Quantity><SinglePriceWithoutVAT>7.35</SinglePriceWithoutVAT><Type>0</Type></InvoiceLine>"
                   "</invoiceLines><errMsg/></GetInvoiceLinesResponse></s:Body></s:Envelope>");
            EXPECT_TRUE(re::Click(docs->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return waiting->cdsDetail->RecordCount() == before + 2; },
                                             "the vendor's lines in the buffer", 30000));
            QStringList lines;
            for (waiting->cdsDetail->First(); !waiting->cdsDetail->Eof(); waiting->cdsDetail->Next())
                if (waiting->cdsDetail->RecNo() > before)
                    lines << waiting->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + u'/' +
                            QString::number(waiting->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat()) +
                            u'/' + waiting->cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->AsString();
            downloaded = lines.join(u' ') + u' ' +
                waiting->cdsMaster->FieldByName(QStringLiteral("VendorInvoiceNo"))->AsString();
            QtHelpers::save(TQtUIService::Grab(waiting), QStringLiteral("purchase_buffer_downloaded"));
            // "Ok" keeps them: the buffer saved and closed.
            EXPECT_TRUE(re::Click(waiting->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOrderBufer>() == nullptr; },
                                             "the buffer saved and closed", 30000));
        }
        // The buffer card of the list's row at 800x600: the window check's picture.
        fMain->SetBounds(0, 0, 800, 600);
        re::ProcessPending();
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPurchOrderBufer *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPurchOrderBufer>()) != nullptr && re::IsWindowShown(card); },
            "the buffer card shown"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("purchase_order_buffer_800x600"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        fMain->SetBounds(0, 0, 1280, 800);
        re::ProcessPending();
        EXPECT_TRUE(Menu::closeByButton(list));

        // The posted receipts: the demo one and the one just posted; the demo one's card and its first line's lots.
        auto *received = open<TfBrPostedReceipt>(1, QStringLiteral("Осчетоводени получавания"));
        ASSERT_NE(received, nullptr);
        receipts = received->cdsMaster->RecordCount();
        auto *receipt = openCard<TfEdPostPurchOrder>(received, QStringLiteral("PR-1-0001"));
        ASSERT_NE(receipt, nullptr);
        receipt->SetWindowState(wsMaximized);
        re::ProcessPending();
        receiptVendor = receipt->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Name"))->AsString();
        receiptLines = receipt->cdsDetail->RecordCount();
        EXPECT_FALSE(receipt->acInsertRecord->Enabled());
        QtHelpers::save(TQtUIService::Grab(receipt), QStringLiteral("purchase_posted_receipt"));
        ASSERT_TRUE(receipt->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PRL-1-0001-1")), {}));
        clicked = false;
        Menu::whenMenu(QStringLiteral("Детайли на ред"), &clicked);
        EXPECT_TRUE(re::Click(receipt->btnLine));
        TfEdPostPurchLineDetail *details = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&details] {
                return (details = FindOpenScreen<TfEdPostPurchLineDetail>()) != nullptr && re::IsWindowShown(details);
            },
            "the line's details shown"));
        EXPECT_TRUE(clicked);
        ASSERT_NE(details, nullptr);
        lots = details->cdsMaster->RecordCount();
        EXPECT_TRUE(Menu::closeByEsc(details));
        EXPECT_TRUE(re::Click(receipt->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostPurchOrder>() == nullptr; },
                                         "the receipt closed by its button"));
        EXPECT_TRUE(Menu::closeByEsc(received));

        // The posted returns and rejections: each row opens the card of its kind.
        auto *back = open<TfBrPostPurchReturnOrder>(1, QStringLiteral("Осчетоводени връщания и откази"));
        ASSERT_NE(back, nullptr);
        returns = back->cdsMaster->RecordCount();
        auto *reject = openCard<TfEdPostPurchRejectOrder>(back, QStringLiteral("PRJ-1-0001"));
        ASSERT_NE(reject, nullptr);
        rejectNo = reject->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString();
        QtHelpers::save(TQtUIService::Grab(reject), QStringLiteral("purchase_posted_rejection"));
        EXPECT_TRUE(Menu::closeByEsc(reject));
        auto *ret = openCard<TfEdPostPurchReturnOrder>(back, QStringLiteral("PRT-1-T"));
        ASSERT_NE(ret, nullptr);
        for (int i = 0; i < ret->ComponentCount(); ++i)
            if (auto *e = dynamic_cast<TDBEdit *>(ret->Components(i));
                e && e->DataField() == QLatin1String("N_Contragetn_Code"))
                returnCode = e->Text();
        QtHelpers::save(TQtUIService::Grab(ret), QStringLiteral("purchase_posted_return"));
        EXPECT_TRUE(Menu::closeByEsc(ret));
        EXPECT_TRUE(Menu::closeByEsc(back));

        // The vendor's confirmation of the open order from a file: first one with a bad row, then a good one.
        auto *confirming = open<TfEdPurchOrder>(1, QStringLiteral("Поръчка за доставка"));
        ASSERT_NE(confirming, nullptr);
        confirming->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(confirming->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PO-1-0001")), {}));
        re::ProcessPending();
        const QString path = tmp->path() + QStringLiteral("/confirmation.txt");
        auto confirm = [&](const QString &body) {
            {
                QFile f(path);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(body.toUtf8());
            }
            bool item = false, chosen = false;
            QString said;
            Menu::whenMenu(QStringLiteral("Импорт на потвърждение"), &item);
            Menu::whenModal(QStringLiteral("Импортиране на данни"), [](QWidget *w) {
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                    if (b->text() == QStringLiteral("Ok")) re::ClickWidget(b);
            });
            QtHelpers::whenShown<QFileDialog>([&chosen, path](QFileDialog *dialog) {
                dialog->setDirectory(QFileInfo(path).absolutePath());
                auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (!edit) {
                    dialog->reject();
                    return;
                }
                edit->setText(QFileInfo(path).fileName());
                chosen = true;
                static_cast<QDialog *>(dialog)->accept();
            });
            Menu::answer(QMessageBox::Ok, &said);
            EXPECT_TRUE(re::Click(confirming->btnDocument));
            EXPECT_TRUE(QtHelpers::waitUntil([&said] { return !said.isEmpty(); }, "the import's end said", 30000));
            EXPECT_TRUE(item);
            EXPECT_TRUE(chosen);
            return said;
        };
        const QString confirmed = QStringLiteral(
            "SELECT group_concat(printf('%s/%g/%d/%d', Code, ifnull(ConfirmQuantity, -1), ifnull(QtyDiff, -1), "
            "ifnull(PriceDiff, -1)), ' ') FROM (SELECT * FROM D_PurchaseLine WHERE Master_Id = 'PO-1-0001' ORDER BY "
            "Line_No)");
        const QString before = stored(confirmed);
        refused = confirm(QStringLiteral("Номер;Количество;Цена;Отстъпка\nA-1001;40;7.35;0\nA-2001;осем;42.10;0\n"));
        EXPECT_EQ(stored(confirmed), before);
        counted = confirm(QStringLiteral("Номер;Количество;Цена;Отстъпка\nA-1001;40;7.35;0\nA-2001;8;42.10;0\n"));
        QtHelpers::save(TQtUIService::Grab(confirming), QStringLiteral("purchase_order_confirmation"));
        confirmedLines = stored(confirmed);
        EXPECT_TRUE(Menu::closeByEsc(confirming));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(vendorDocs, 1);
    EXPECT_EQ(chargeRows, 1);
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(DocumentLine_Id || '>' || l.Code, ' ') FROM "
                              "D_ItemChargeAssignment a JOIN D_PurchOrderBufLine l ON l.Id = a.AppliesToDocLine_Id "
                              "WHERE a.Document_Id = 'PB-1-0002'")),
        QStringLiteral("PBL-1-0002-CH>A-1002"));
    const QString vendorItems = QStringLiteral("Доставчици :Карта|Разполагаем кредит|Просрочени задълж.|История|"
                                               "Аванс. плащ.(без ДДС)");
    EXPECT_EQ(orderPanel,
              QStringList({vendorItems,
                           QStringLiteral("Артикул :Карта (F11)|История (F10)|Нал. по обекти "
                                          "(F12)|Заменими артикули|Цени|Отстъпки|Свободно "
                                          "количество|Количество на поръчка|Минимално к-во "
                                          "за поръчка")}));
    EXPECT_EQ(bufferPanel,
              QStringList({vendorItems,
                           QStringLiteral("Артикул:Карта (F11)|История (F10)|Нал. по обекти "
                                          "(F12)|Заменими артикули|Цени|Отстъпки|Свободно "
                                          "количество|Количество на поръчка")}));
    EXPECT_EQ(downloaded, QStringLiteral("A-1001/40/POL-1-0001-1 A-1001/1/ 0000000777"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT group_concat(printf('%s/%g/%s', Code, Quantity, ifnull(OrderLine_Id, '')), ' ') "
                              "FROM (SELECT * FROM D_PurchOrderBufLine WHERE Master_Id = 'PB-1-0002' AND Code = "
                              "'A-1001' ORDER BY Line_No)")),
        QStringLiteral("A-1001/40/POL-1-0001-1 A-1001/1/"));
    EXPECT_TRUE(refused.contains(QStringLiteral("Ред 3 "))) << refused.toStdString();
    EXPECT_TRUE(counted.contains(QStringLiteral("количеството: 1; с разлика в цената: 0; неразпознати артикули: 0")))
        << counted.toStdString();
    EXPECT_EQ(confirmedLines, QStringLiteral("A-1001/40/0/0 A-2001/8/1/0"));
    EXPECT_EQ(receipts, 2);
    EXPECT_EQ(receiptLines, 2);
    EXPECT_FALSE(receiptVendor.isEmpty());
    EXPECT_EQ(lots, 2);
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(rejectNo, QStringLiteral("БО00000001"));
    EXPECT_EQ(returnCode, stored(QStringLiteral("SELECT Code FROM N_Contragent WHERE Id = '2'")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral(" - Получаване"))) << caption.toStdString();
    EXPECT_DOUBLE_EQ(handed, 30.0);
    EXPECT_EQ(bufferBulstat, stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Id = '2'")));
    EXPECT_FALSE(bufferBulstat.isEmpty());
    // The line's sale price is its item's, without VAT.
    EXPECT_NEAR(salePrice,
                stored(QStringLiteral("SELECT CASE WHEN PriceIncludesVAT = 1 THEN UnitPrice / 1.2 ELSE UnitPrice END "
                                      "FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1002'"))
                    .toDouble(),
                0.0001);
    EXPECT_GT(salePrice, 0);
    EXPECT_DOUBLE_EQ(grossPrice, 9.6);
    EXPECT_TRUE(boxFocused);
    EXPECT_TRUE(asked.contains(QStringLiteral("получите стоките"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT ReceivedQty FROM D_PurchaseLine WHERE Id = 'POL-1-0003-1'")), "50");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchReceiptHeader WHERE AppliedToDoc_Id = 'PO-1-0003'")),
              "2");
    EXPECT_EQ(stored(QStringLiteral("SELECT sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = 'A-1002' "
                                    "AND EntryType = 0 AND Contragent_Id = '2'")),
              "50");
    // The goods received come in their item's unit, as every item line of the demo orders of both companies is.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM G_LItemEntry e WHERE e.Comp_Id = '1' AND e.Item_Id = 'A-1002' "
                              "AND e.EntryType = 0 AND (e.Measure_Id IS NULL OR e.Measure_Id IS NOT (SELECT "
                              "i.Measure_Id FROM N_Item i WHERE i.Comp_Id = '1' AND i.Id = 'A-1002'))")),
        "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchaseLine l JOIN D_PurchHeader h ON h.Id = l.Master_Id "
                                    "WHERE h.DocumentType = 1 AND l.Type = 1 AND l.Measure_Id IS NULL")),
              "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(DISTINCT l.Comp_Id) FROM D_PurchaseLine l JOIN D_PurchHeader h "
                                    "ON h.Id = l.Master_Id WHERE h.DocumentType = 1 AND l.Type = 1")),
              "2");
}

// A foreign-currency buffer saved from its card keeps the buffer's own totals.
TEST_F(QtPurchOrderMenuTest, AEuroBufferSavedFromItsCardKeepsItsOwnTotals)
{
    execute(QStringLiteral(
        "UPDATE D_PurchOrderBufHeader SET Currency_Id = 'EUR', CurrencyFactor = 1.95583 WHERE Id = 'PB-1-0002';"
        "DELETE FROM D_ItemChargeAssignment WHERE Document_Id = 'PB-1-0002';"
        "DELETE FROM D_PurchOrderBufLine WHERE Master_Id = 'PB-1-0002';"
        "INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, "
        "Quantity, QtyPerUnitOfMeasure, Quantity_Base, DirectUnitCost_ACY, PriceIncludingVAT, Currency_Id, VATPercent, "
        "VATLedger, VATBusPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id) "
        "SELECT 'PBL-EUR-' || n, '1', 'PB-1-0002', n, 1, 1, 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 1, 1, 1, "
        "1.01, 0, 'EUR', 20, 1, 'ВЪТР', 'ДДС20', '1' FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3);"));
    auto asked = std::make_shared<QStringList>();
    const bool ran = runClient([&] {
        auto *list = open<TfBrPurchOrderBufer>(1, QStringLiteral("Буфери на поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openCard<TfEdPurchOrderBufer>(list, QStringLiteral("PB-1-0002"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the card in front", 15000));
        auto *number = dynamic_cast<TControl *>(card->FindComponent(QStringLiteral("edVendorInvoiceNo")));
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(re::Click(number));
        for (const QChar c : QStringLiteral("F-77")) re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(c));
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("purchase_buffer_euro"));
        answerYes(asked, 600);
        EXPECT_TRUE(re::Click(card->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOrderBufer>() == nullptr; },
                                         "the buffer saved and closed", 30000));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    const QStringList said = *asked;
    asked.reset();
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(QStringLiteral("SELECT VendorInvoiceNo FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'")),
              "F-77")
        << said.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(printf('%.2f', TotalValue_LCY), ' ') FROM (SELECT "
                                    "TotalValue_LCY FROM D_PurchOrderBufLine WHERE Master_Id = 'PB-1-0002' ORDER BY "
                                    "Line_No)")),
              "1.98 1.98 1.98");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f|%.2f|%.2f|%.2f', TotalValue, VatValue, TotalVat, "
                                    "TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) FROM D_PurchOrderBufHeader WHERE Id = "
                                    "'PB-1-0002'")),
              "3.03|0.61|3.64|5.93|1.19|7.12");
}

// The order's own pages: "Общи данни" holds its sub-type with its name and its currency with "$" beside it, which
// opens the rate dialog (closed by Esc); the lines' "Вид" shows the kind's caption; "Функции" drops its menu from the
// button, at its left edge; on
// "Други данни" the wished hour is typed in its time picker "HH:mm" ("1430": "14:30", the minutes kept) and "Описание ДДС дневник" lists the ledger subject
// types, one chosen by the keyboard: "Ok" stores both.
TEST_F(QtPurchOrderMenuTest, TheOrderCardShowsItsSubTypeCurrencyHourAndLedgerDescription)
{
    QString subTypeName, kindShown, hourShown, ledgerChosen;
    QStringList ledgerItems;
    QRect button, menu;
    bool dollarBeside = false, rateShown = false;
    const bool ran = runClient([&] {
        auto *order = open<TfEdPurchOrder>(1, QStringLiteral("Поръчка за доставка"));
        ASSERT_NE(order, nullptr);
        order->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(order->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PO-1-0001")), {}));
        re::ProcessPending();
        EXPECT_TRUE(QtHelpers::waitUntil([order] { return re::FormInFront() == order; }, "the order in front", 15000));

        // The sub-type and its name; "$" right of the currency, on the same page.
        const TFieldLine *name = order->FieldLine(QStringLiteral("N_SubDocument_Name"));
        ASSERT_TRUE(name && name->Editor);
        ASSERT_NE(order->FieldLine(QStringLiteral("N_SubDocument_Code")), nullptr);
        subTypeName = dynamic_cast<TCustomEdit *>(static_cast<TControl *>(name->Editor))->Text();
        const TFieldLine *currency = order->FieldLine(QStringLiteral("Currency_Id"));
        ASSERT_TRUE(currency && currency->Editor);
        auto *currencyEditor = static_cast<TControl *>(currency->Editor);
        auto *dollar = re::FindControl(order, QStringLiteral("btnSetCurrencyFactor"));
        ASSERT_NE(dollar, nullptr);
        QWidget *dollarWidget = TQtUIService::WidgetOf(dollar),
                *currencyWidget = TQtUIService::WidgetOf(currencyEditor);
        ASSERT_TRUE(dollarWidget && currencyWidget);
        dollarBeside = dollarWidget->isVisible() && currencyWidget->isVisible() &&
            dollarWidget->mapToGlobal(QPoint(0, 0)).x() >=
                currencyWidget->mapToGlobal(QPoint(currencyWidget->width(), 0)).x() &&
            std::abs(dollarWidget->mapToGlobal(QPoint(0, 0)).y() - currencyWidget->mapToGlobal(QPoint(0, 0)).y()) < 4;
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("purchase_order_main_page"));
        QtHelpers::when(
            [] {
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (auto *d = dynamic_cast<TfChangeCurrencyRate *>(::Screen()->Forms(i)); d && re::IsWindowShown(d))
                        return true;
                return false;
            },
            [&rateShown] {
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (auto *d = dynamic_cast<TfChangeCurrencyRate *>(::Screen()->Forms(i))) {
                        rateShown = d->eCurrency->Text() == QLatin1String("BGN");
                        re::PressKey(d, Qt::Key_Escape);
                    }
            },
            "the rate dialog");
        EXPECT_TRUE(re::Click(dollar));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [] {
                for (int i = 0; i < ::Screen()->FormCount(); ++i)
                    if (dynamic_cast<TfChangeCurrencyRate *>(::Screen()->Forms(i))) return false;
                return true;
            },
            "the rate dialog closed", 15000));

        // The lines' kind by its caption.
        kindShown = lineCell(order->dbgDetail, QStringLiteral("Вид"));

        // "Функции": where its menu is shown.
        QtHelpers::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                        [&menu] {
                            auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                            menu = QRect(m->mapToGlobal(QPoint(0, 0)), m->size());
                            m->close();
                        },
                        "the functions' menu");
        QWidget *functions = TQtUIService::WidgetOf(order->bntFunctions.get());
        ASSERT_NE(functions, nullptr);
        button = QRect(functions->mapToGlobal(QPoint(0, 0)), functions->size());
        EXPECT_TRUE(re::Click(order->bntFunctions));
        EXPECT_TRUE(QtHelpers::waitUntil([&menu] { return !menu.isNull(); }, "the functions' menu read", 15000));
        re::ProcessPending();

        // "Други данни": the hour typed, a ledger description chosen.
        QTabBar *tabs = nullptr;
        int other = -1;
        for (QTabBar *bar : TQtUIService::WindowOf(order)->findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&').startsWith(QStringLiteral("Други данни"))) tabs = bar, other = i;
        ASSERT_NE(tabs, nullptr);
        EXPECT_TRUE(re::ClickTab(tabs, other));
        ASSERT_NE(order->dtpRequestedReceiptHour, nullptr);
        ASSERT_NE(order->cbxLedgerSubjectType, nullptr);
        QWidget *hour = TQtUIService::WidgetOf(order->dtpRequestedReceiptHour.get());
        ASSERT_NE(hour, nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil([hour] { return hour->isVisible(); }, "the hour shown", 15000));
        EXPECT_TRUE(re::ClickWidget(hour, QPoint(6, hour->height() / 2)));
        for (QChar ch : QStringLiteral("1430")) re::PressKey(order, Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch));
        re::PressKey(order, Qt::Key_Tab);
        re::ProcessPending();
        if (auto *edit = hour->findChild<QLineEdit *>()) hourShown = edit->text();
        if (hourShown.isEmpty())
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(hour)) hourShown = spin->text();
        for (int i = 0; i < order->cbxLedgerSubjectType->Items()->Count(); ++i)
            ledgerItems << order->cbxLedgerSubjectType->Items()->Strings(i);
        EXPECT_TRUE(re::Click(order->cbxLedgerSubjectType));
        re::ProcessPending();
        if (QApplication::activePopupWidget()) re::PressKey(order, Qt::Key_Escape);
        EXPECT_TRUE(re::PressKey(order, Qt::Key_Down));
        re::ProcessPending();
        ledgerChosen = order->cbxLedgerSubjectType->Text();
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("purchase_order_other_data"));
        auto answers = std::make_shared<QStringList>();
        answerYes(answers, 600);
        EXPECT_TRUE(re::Click(order->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOrder>() == nullptr; },
                                         "the order saved and closed", 30000));
        answers.reset();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(subTypeName,
              stored(QStringLiteral("SELECT s.Name FROM N_SubDocument s JOIN D_PurchHeader h ON "
                                    "h.Comp_Id = s.Comp_Id AND h.DocSubType_Id = s.Id WHERE h.Id = 'PO-1-0001'")));
    EXPECT_FALSE(subTypeName.isEmpty());
    EXPECT_TRUE(dollarBeside);
    EXPECT_TRUE(rateShown);
    EXPECT_EQ(kindShown, QStringLiteral("Артикул"));
    // Dropped from the button at its left edge: under it, or over it where the screen has no room under it.
    EXPECT_LE(std::abs(menu.left() - button.left()), 2) << menu.left() << " " << button.left();
    EXPECT_TRUE(std::abs(menu.top() - (button.bottom() + 1)) <= 2 || std::abs(menu.bottom() + 1 - button.top()) <= 2)
        << menu.top() << "-" << menu.bottom() << " " << button.top() << "-" << button.bottom();
    EXPECT_EQ(hourShown, QStringLiteral("14:30"));
    EXPECT_EQ(ledgerItems.join(u'|'), stored(QStringLiteral("SELECT group_concat(Id, '|') FROM N_LedgerSubjectTypes")));
    EXPECT_FALSE(ledgerChosen.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT LedgerSubjectType FROM D_PurchHeader WHERE Id = 'PO-1-0001'")),
              ledgerChosen);
    EXPECT_TRUE(stored(QStringLiteral("SELECT RequestedReceiptHour FROM D_PurchHeader WHERE Id = 'PO-1-0001'"))
                    .contains(QStringLiteral("14:30")))
        << stored(QStringLiteral("SELECT RequestedReceiptHour FROM D_PurchHeader WHERE Id = 'PO-1-0001'"))
               .toStdString();
}

// The vendor's "..." on an order with lines asks before the vendors' list opens: "Не" opens nothing and keeps the
// vendor, its name and the lines as they were. Another vendor's code typed over the vendor's asks too: "Не" puts the
// vendor's code back and keeps everything, "Да" takes the vendor typed. Alt+Down in the box asks, "Да" opens the
// vendors' list (closed by Esc, nothing chosen). The card is then cancelled: the order stored keeps its vendor.
TEST_F(QtPurchOrderMenuTest, TheOrdersVendorButtonAsksBeforeTheVendorChanges)
{
    QStringList askedNo, askedTypedNo, askedTypedYes, askedKey;
    QString vendorBefore, codeBefore, nameBefore, linesBefore, after[2], codeAfterTypedNo, vendorTyped, codeTyped;
    QString vendorAfterList, bulstatTyped;
    bool listAfterNo = true, listByKey = false;
    const bool ran = runClient([&] {
        auto *order = open<TfEdPurchOrder>(1, QStringLiteral("Поръчка за доставка"));
        ASSERT_NE(order, nullptr);
        order->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(order->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PO-1-0001")), {}));
        re::ProcessPending();
        EXPECT_TRUE(QtHelpers::waitUntil([order] { return re::FormInFront() == order; }, "the order in front", 15000));
        ASSERT_GT(order->cdsDetail->RecordCount(), 0);
        auto field = [order](const char *name) {
            return order->cdsMaster->FieldByName(QString::fromLatin1(name))->AsString();
        };
        // The vendor, its code and name and the lines' prices and values.
        auto state = [order, field] {
            QStringList out{field("Contragent_Id"), field("N_Contragent_Code"), field("N_Contragent_Name")};
            for (order->cdsDetail->First(); !order->cdsDetail->Eof(); order->cdsDetail->Next())
                out << order->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + u' ' +
                        order->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsString() + u' ' +
                        order->cdsDetail->FieldByName(QStringLiteral("TotalValue"))->AsString();
            return out.join(u'|');
        };
        vendorBefore = field("Contragent_Id");
        codeBefore = field("N_Contragent_Code");
        linesBefore = state();
        TSelectorButton *dots = chooserOf(order, "N_Contragent_Code");
        ASSERT_NE(dots, nullptr);
        auto *codeBox = static_cast<TControl *>(order->FieldLine(QStringLiteral("N_Contragent_Code"))->Editor);
        auto typeCode = [order, codeBox](const QString &code) {
            EXPECT_TRUE(re::Click(codeBox));
            re::PressKey(order, Qt::Key_A, Qt::ControlModifier);
            for (const QChar ch : code)
                re::PressKey(order, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                             Qt::NoModifier, QString(ch));
            re::PressKey(order, Qt::Key_Tab);
        };

        // "..." answered "Не": no list, nothing changed.
        auto no = std::make_shared<QStringList>();
        answerYes(no, 1500, QMessageBox::No);
        EXPECT_TRUE(re::Click(dots));
        EXPECT_TRUE(QtHelpers::waitUntil([no] { return !no->isEmpty(); }, "the question answered No", 15000));
        re::RunEventLoop(600);
        askedNo = *no;
        no.reset();
        listAfterNo = lookupOver(order) != nullptr;
        after[0] = state();
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("purchase_order_vendor_kept"));

        // Another vendor's code typed, "Не": the code put back.
        auto typedNo = std::make_shared<QStringList>();
        answerYes(typedNo, 1500, QMessageBox::No);
        typeCode(QStringLiteral("K-0003"));
        EXPECT_TRUE(QtHelpers::waitUntil([typedNo] { return !typedNo->isEmpty(); }, "the typed code asked", 15000));
        re::RunEventLoop(600);
        askedTypedNo = *typedNo;
        typedNo.reset();
        after[1] = state();
        codeAfterTypedNo = dynamic_cast<TCustomEdit *>(codeBox)->Text();

        // Typed again, "Да": the vendor typed taken.
        auto typedYes = std::make_shared<QStringList>();
        answerYes(typedYes);
        typeCode(QStringLiteral("K-0003"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&] {
                return field("N_Contragent_Code") == QLatin1String("K-0003") && field("Contragent_Id") != vendorBefore;
            },
            "the typed vendor taken", 15000));
        re::RunEventLoop(600);
        askedTypedYes = *typedYes;
        typedYes.reset();
        vendorTyped = field("Contragent_Id");
        codeTyped = field("N_Contragent_Code");
        bulstatTyped = field("N_Contragent_Bulstat");
        QtHelpers::save(TQtUIService::Grab(order), QStringLiteral("purchase_order_vendor_changed"));

        // Alt+Down in the box, "Да": the vendors' list, closed by Esc.
        QtHelpers::when([order] { return lookupOver(order) != nullptr && lookupOver(order)->cdsMaster->Active(); },
                        [order, &listByKey] {
                            TfBase *list = lookupOver(order);
                            listByKey = true;
                            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("purchase_order_vendor_list"));
                            re::PressKey(list, Qt::Key_Escape);
                        },
                        "the vendors' list");
        auto key = std::make_shared<QStringList>();
        answerYes(key);
        EXPECT_TRUE(re::Click(codeBox));
        EXPECT_TRUE(re::PressKey(order, Qt::Key_Down, Qt::AltModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([&listByKey] { return listByKey; }, "the list by Alt+Down", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([order] { return lookupOver(order) == nullptr; }, "the list closed", 15000));
        re::RunEventLoop(300);
        askedKey = *key;
        key.reset();
        vendorAfterList = field("Contragent_Id");

        // Cancelled, the change dropped.
        auto cancelling = std::make_shared<QStringList>();
        answerYes(cancelling, 1500, QMessageBox::No);
        EXPECT_TRUE(re::Click(order->btnCancel));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPurchOrder>() == nullptr; },
                                         "the order closed by its button", 20000));
        cancelling.reset();
    });
    EXPECT_TRUE(ran);
    for (const QStringList *asked : {&askedNo, &askedTypedNo, &askedTypedYes, &askedKey}) {
        ASSERT_EQ(asked->size(), 1) << asked->join(u'|').toStdString();
        EXPECT_TRUE(asked->first().contains(QStringLiteral("контрагент"))) << asked->first().toStdString();
    }
    EXPECT_FALSE(listAfterNo);
    EXPECT_EQ(after[0], linesBefore);
    EXPECT_EQ(after[1], linesBefore);
    EXPECT_EQ(codeAfterTypedNo, codeBefore);
    EXPECT_EQ(codeTyped, QStringLiteral("K-0003"));
    EXPECT_EQ(vendorTyped,
              stored(QStringLiteral("SELECT Id FROM N_Contragent WHERE Comp_Id = '1' AND Code = 'K-0003'")));
    // The vendor's ЕИК shown is the new vendor's.
    EXPECT_EQ(bulstatTyped,
              stored(QStringLiteral("SELECT BULSTAT FROM N_Contragent WHERE Comp_Id = '1' AND "
                                    "Code = 'K-0003'")));
    EXPECT_FALSE(bulstatTyped.isEmpty());
    EXPECT_TRUE(listByKey);
    EXPECT_EQ(vendorAfterList, vendorTyped);
    EXPECT_EQ(stored(QStringLiteral("SELECT Contragent_Id FROM D_PurchHeader WHERE Id = 'PO-1-0001'")), vendorBefore);
}

// The sale order's "Поръчки за доставка" of a line ("Ред"): the purchase order lines of the line's item ordered for
// that sale order (ПД00000001's cement for ПР00000183), with what is still to come; read only; closed by Esc. A line
// whose item nothing was ordered for lists none.
TEST_F(QtPurchOrderMenuTest, TheSaleOrdersLineListsThePurchaseOrdersOfItsItem)
{
    QStringList rows, noneRows;
    QString caption;
    bool editable = true;
    const bool ran = runClient([&] {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        ASSERT_NE(tw, nullptr);
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Поръчка за продажба"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        auto screenOf = [](int formId) -> TfBaseEditDocument * {
            for (int i = 0; i < ::Screen()->FormCount(); ++i)
                if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i));
                    b && b->pblForm_Id == formId && re::IsWindowShown(b))
                    return dynamic_cast<TfBaseEditDocument *>(b);
            return nullptr;
        };
        TfBaseEditDocument *order = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return (order = screenOf(10171)) != nullptr; }, "the sale order"));
        order->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(order->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-1-0001")), {}));
        re::ProcessPending();
        auto listOf = [&](const QString &lineId, QStringList &out) {
            ASSERT_TRUE(order->cdsDetail->Locate(QStringLiteral("Id"), Variant(lineId), {}));
            re::ProcessPending();
            bool clicked = false;
            Menu::whenMenu(QStringLiteral("Поръчки за доставка"), &clicked);
            EXPECT_TRUE(re::Click(order->btnLine));
            EXPECT_TRUE(QtHelpers::waitUntil([&clicked] { return clicked; }, "Поръчки за доставка", 15000));
            TfBase *lines = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&] {
                    for (int i = 0; i < ::Screen()->FormCount() && !lines; ++i)
                        if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i));
                            b && b->pblForm_Id == 3270 && re::IsWindowShown(b) && b->cdsMaster->Active())
                            lines = b;
                    return lines != nullptr;
                },
                "the purchase order lines", 20000));
            re::WaitWindowSettled(lines);
            for (lines->cdsMaster->First(); !lines->cdsMaster->Eof(); lines->cdsMaster->Next()) {
                QStringList cells;
                for (const char *f : {"DocumentNo", "N_Contragent_Name", "Item_Id", "Measure_Id", "Quantity",
                                      "ReceivedQty", "OutstandingQty"})
                    cells << lines->cdsMaster->FieldByName(QString::fromLatin1(f))->AsString();
                out << cells.join(u'/');
            }
            caption = lines->Caption();
            if (auto *grid = dynamic_cast<TfBaseBrowse *>(lines)) editable = !grid->dbgMaster->ReadOnly();
            QtHelpers::save(TQtUIService::Grab(lines), QStringLiteral("sale_order_purchase_orders_") + lineId);
            EXPECT_TRUE(QtHelpers::waitUntil([lines] { return re::FormInFront() == lines; }, "the lines in front"));
            EXPECT_TRUE(re::PressKey(lines, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [] {
                    for (int i = 0; i < ::Screen()->FormCount(); ++i)
                        if (auto *b = dynamic_cast<TfBase *>(::Screen()->Forms(i)); b && b->pblForm_Id == 3270)
                            return false;
                    return true;
                },
                "the lines closed by Esc"));
        };
        listOf(QStringLiteral("SOL-1-0001"), rows);
        listOf(QStringLiteral("SOL-1-0002"), noneRows);
        EXPECT_TRUE(re::PressKey(order, Qt::Key_Escape));
        EXPECT_TRUE(QtHelpers::waitUntil([&] { return screenOf(10171) == nullptr; }, "the sale order closed by Esc"));
    });
    EXPECT_TRUE(ran);
    const QString expected =
        stored(QStringLiteral("SELECT h.DocumentNo || '/' || c.Name || '/A-1001/' || l.Measure_Id || '/40/0/40' "
                              "FROM D_PurchaseLine l JOIN D_PurchHeader h ON h.Id = l.Master_Id "
                              "JOIN N_Contragent c ON c.Id = h.Contragent_Id WHERE l.Id = 'POL-1-0001-1'"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(rows, QStringList{expected});
    EXPECT_TRUE(noneRows.isEmpty()) << noneRows.join(u'|').toStdString();
    EXPECT_EQ(caption, QStringLiteral("Поръчки за доставка на ред"));
    EXPECT_FALSE(editable);
}

}   // namespace QtPurchOrderMenuTestUnit
