// The basket's two windows in the client, against the real application server and a stand-in of the vendors' B2B
// service on this machine, through real window events: the add-to-basket window (2996) asks the vendors for stock
// as it opens (the vendor without stock leaves it), a quantity is typed into its grid and its button adds the
// line and closes it; the basket (2997) gets its line marked through its "Функции" menu, an order number typed, and the order
// sent by its button (the vendor receives the Order XML, the line leaves the basket); each window is then opened
// again and closed by its close button and by Esc. No window is left behind. Pictures go to <build>/screenshots.
#include "base/exchange/OrderXml.h"
#include "base/exchange/uAddToBasket.h"
#include "base/exchange/uSendOrderFromBasket.h"

#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/LocalHttpService.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QRegularExpression>

#include <functional>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

namespace QtTradeBasketTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The using-declarations republish these QtTest helpers as public names, so the fixture below,
// which derives from ScreenServerTest and not from QtTest, can call them as Kit::settle() and so
// on.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

// The body goes in as it stands, without escaping: it must be well-formed XML and declare its own
// namespaces, as the envelope declares only the prefix s.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
           "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<s:Body>" +
        body + "</s:Body></s:Envelope>";
}

class QtBasketTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("basket-qt"));
        // An ASSERT that fails inside SetUpScreens returns from that function alone, so the
        // failure has to be checked here before going on.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(vendors.IsListening());
        // Both calls hand back what was installed before; TearDown needs those pointers to restore
        // it.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        // The demo vendors' connections point at the stand-in: Стройинвест has stock, Балкан Логистик none.
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        // The addresses must be stored before window 2996 opens, since it asks the vendors while
        // opening. The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the
        // first address is not taken for a placeholder.
        ASSERT_EQ(peek->S().ExecuteSQLScript(
                      QStringLiteral("UPDATE N_PartnerConnectionList SET URLAddress = '%1' WHERE Id = 1; "
                                     "UPDATE N_PartnerConnectionList SET URLAddress = '%2' WHERE Id = 2")
                          .arg(vendors.Url(QStringLiteral("/stroy")), vendors.Url(QStringLiteral("/balkan")))),
                  0);
        // The answer names no item, so every item asked about gets the same stock. The test
        // expects FreeQty 12.5 as the quantity and DiscountedPrice 9.5 as the price; FreeQtyBG 3
        // and Price 10 differ from them so that a mix-up of the fields would show.
        vendors.SetAnswer(
            "/stroy",
            {200,
             "OK",
             {{"Content-Type", "text/xml"}},
             envelope("<GetItemQtyResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetItemQtyResult>0"
                      "</GetItemQtyResult><items><ItemQty xmlns=\"http://schemas.datacontract.org/2004/07/"
                      "CorvanAPI.OM\"><Currency_Id>BGN</Currency_Id><DiscountedPrice>9.5</DiscountedPrice>"
                      "<FreeQty>12.5</FreeQty><FreeQtyBG>3</FreeQtyBG><Price>10</Price></ItemQty></items>"
                      "<errMsg/></GetItemQtyResponse>")});
        // Result 0 with an empty item list is a successful answer without stock, unlike the
        // refusal with result 2 in the last test.
        vendors.SetAnswer("/balkan",
                          {200,
                           "OK",
                           {{"Content-Type", "text/xml"}},
                           envelope("<GetItemQtyResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetItemQtyResult>0"
                                    "</GetItemQtyResult><items/><errMsg/></GetItemQtyResponse>")});
    }
    void TearDown() override
    {
        // The screens are freed while the Qt service that shows them is still installed, and the
        // pending events run before the windows are counted. Otherwise a window just closing could
        // be taken for one left behind.
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        // An EXPECT and not an ASSERT, so that the services below are restored even when a window
        // was left. qtUi is a member of the fixture and must not stay installed once the fixture
        // is destroyed.
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // Gives nullptr only when the screen is not found. A window that is not shown or not active in
    // time records a failure but is still returned, because ASSERT cannot be used in a function
    // that returns a value.
    template <class T> T *open(int formId)
    {
        RequestForm(formId, {so_Normal});
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        screen->SetBounds(30, 30, 1000, 460);
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the window shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the window active"));
        return screen;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        // The grid's widget may be the table view itself or a container with the table view
        // inside; null when there is neither.
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the cell of the row and of the column that shows the field (found by its caption in the header).
    static bool clickCell(TwwDBGrid *grid, TDataSet *ds, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        TField *f = ds->FindField(QString::fromLatin1(field));
        if (!t || !f) return false;
        // The header shows captions and not field names, so the field's DisplayLabel is the link
        // between the two. If two columns had the same caption, the leftmost would be clicked.
        for (int c = 0; c < t->model()->columnCount(); ++c)
            if (t->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == f->DisplayLabel())
                return re::ClickCell(t, t->model()->index(row, c));
        return false;
    }
    static void typeKeys(TCustomForm *form, const QString &value)
    {
        // Qt's key codes for digits and Latin letters equal the upper-case character codes: '5'
        // gives Key_5, 'a' gives Key_A, while the text sent with the key keeps the case as typed.
        // Each key's events are handled before the next key is sent.
        for (QChar c : value) {
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // The next message box: its text is kept and its first button clicked.
    void acceptBox(QString *seen)
    {
        // Call this before the action that opens the box: a modal box may hold that action until
        // it is answered. The text is written through the pointer, so the caller's string must
        // live until then. One call serves one box.
        Kit::whenShown<QMessageBox>([seen](QMessageBox *box) {
            *seen = box->text();
            Kit::settle();
            const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
            if (buttons.isEmpty()) {
                ADD_FAILURE() << "a box without buttons";
                // Without this the box would stay open and could block the test instead of letting
                // it fail.
                box->reject();
                return;
            }
            re::ClickWidget(buttons.first());
        });
    }
    // Values come back as text, so the tests compare strings, such as "1/5/9.5" or "0".
    QString stored(const QString &select) { return VarToStr(peek->Value(select)); }
    // The company's items out of stock, which the basket offers at every vendor.
    int outOfStock()
    {
        // A value that is no number becomes 0 here, which the tests' check for at least 4 items
        // catches.
        return stored(
                   QStringLiteral("SELECT COUNT(*) FROM N_Item WHERE Comp_Id = '1' AND Inventory <= 0 AND Blocked = 0"))
            .toInt();
    }
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }

    // gtest makes a new fixture for each test, so the list of requests starts empty every time.
    TLocalHttpService vendors;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    // Created in SetUp and not with the fixture, because it needs the port of the running server.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// One quantity is followed all the way: 5 is typed into the grid, stored as a basket line at the
// price 9.5, sent in the order XML, and the line is then deleted. Each step is checked in the
// window, in the database or in the vendor's received request.
TEST_F(QtBasketTest, ALineIsAddedToTheBasketAndSentAsAnOrderByMouseAndKeys)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());

    // Adding: the vendor without stock is gone; the items out of stock stay at the other vendor.
    const int items = outOfStock();
    // With no items out of stock the row counts below would agree without proving anything.
    ASSERT_GE(items, 4);
    TfAddToBasket *add = open<TfAddToBasket>(2996);
    ASSERT_NE(add, nullptr);
    TClientDataSet *m = add->cdsMaster;
    // The count also shows that the second vendor's rows are gone: had they stayed, there would be
    // 2 * items rows.
    ASSERT_TRUE(Kit::waitUntil([m, items] { return m->Active() && m->RecordCount() == items; }, "the vendor's rows"));
    m->First();
    EXPECT_EQ(text(m, "Name"), QStringLiteral("Стройинвест Варна АД"));
    EXPECT_EQ(text(m, "Item_id"), QStringLiteral("G-00250"));
    EXPECT_DOUBLE_EQ(m->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 12.5);
    EXPECT_DOUBLE_EQ(m->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 9.5);
    EXPECT_EQ(text(m, "Currency_id"), QStringLiteral("BGN"));
    int asked = 0;
    // contains() adds 1 or 0 per request, however often the name occurs in its body. With 4 items
    // the sum is 8.
    for (const TLocalHttpRequest &r : vendors.Requests()) asked += r.Body.contains("GetItemQty");
    EXPECT_EQ(asked, 2 * items);   // the items out of stock at each of the two vendors

    ASSERT_TRUE(clickCell(add->dbgMaster, m, 0, "QtyForBasket"));
    ASSERT_TRUE(Kit::waitFocus(tableOf(add->dbgMaster)));
    typeKeys(add, QStringLiteral("5"));
    EXPECT_TRUE(re::PressKey(add, Qt::Key_Return));
    re::ProcessPending();
    // text() reads the current record, so the cursor is put back on the first row wherever the
    // Return key has left it.
    m->First();
    EXPECT_EQ(text(m, "QtyForBasket"), QStringLiteral("5"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(add), QStringLiteral("basket_add"));

    QString report;
    acceptBox(&report);
    ASSERT_TRUE(re::Click(add->btnAddToBasket));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfAddToBasket>() == nullptr; }, "the window closed"));
    EXPECT_TRUE(report.contains(QStringLiteral("Добавени в кошницата:"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Стройинвест Варна АД -> G-00250 : 5"))) << report.toStdString();
    // There is one line, so each MAX is simply that line's value. The price is the discounted 9.5
    // and not the list price 10.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) || '/' || MAX(Quantity) || '/' || MAX(UnitPrice) FROM "
                                    "D_OrderBasket WHERE User_Id = 'DEMO'")),
              QStringLiteral("1/5/9.5"));

    // Sending: the line marked by a click on its mark, the order number typed, the order sent by the button.
    TfSendOrderFromBasket *send = open<TfSendOrderFromBasket>(2997);
    ASSERT_NE(send, nullptr);
    TClientDataSet *b = send->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([b] { return b->Active() && b->RecordCount() == 1; }, "the basket's line"));
    // "Функции", then "Маркирай всички" in its menu, by mouse.
    bool marked = false;
    // Set up before the click, as the menu may run its own event loop inside it. The ampersand
    // that marks a shortcut letter is removed from a copy of the text, so the caption compares
    // plainly and the action keeps its own.
    Kit::whenShown<QMenu>([&marked](QMenu *menu) {
        Kit::settle();
        for (QAction *a : menu->actions())
            if (a->text().remove(u'&') == QStringLiteral("Маркирай всички")) {
                marked = re::ClickWidget(menu, menu->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << "no mark item in the menu";
        // An open popup would hold the mouse and keyboard, so it is closed even when the item is
        // not found.
        menu->close();
    });
    ASSERT_TRUE(re::Click(send->btnFunctions));
    ASSERT_TRUE(Kit::waitUntil([b] { return text(b, "Checked") == QLatin1String("1"); }, "the line marked"));
    EXPECT_TRUE(marked);
    ASSERT_TRUE(re::Click(send->edtOrderNo));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(send->edtOrderNo)));
    typeKeys(send, QStringLiteral("77"));
    EXPECT_EQ(send->edtOrderNo->Text(), QStringLiteral("77"));
    vendors.SetAnswer("/stroy",
                      {200,
                       "OK",
                       {{"Content-Type", "text/xml"}},
                       envelope("<PlaceOrderResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><PlaceOrderResult>0"
                                "</PlaceOrderResult><documentNo>ПР-1001</documentNo><errMsg/>"
                                "</PlaceOrderResponse>")});
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(send), QStringLiteral("basket_send"));
    QString sent;
    acceptBox(&sent);
    ASSERT_TRUE(re::Click(send->btnSendOrder));
    ASSERT_TRUE(Kit::waitUntil([this] { return stored(QStringLiteral("SELECT COUNT(*) FROM D_OrderBasket")) == "0"; },
                               "the line out of the basket"));
    EXPECT_TRUE(sent.contains(QStringLiteral("Бяха направени следните документи при доставчици:")))
        << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("Стройинвест Варна АД : ПР-1001"))) << sent.toStdString();
    // The list still holds the stock requests made by the first window; the order is the latest
    // one.
    const TLocalHttpRequest order = vendors.Requests().last();
    EXPECT_EQ(order.Header("SOAPAction"), QByteArray("\"http://www.corvan.bg/CorvanAPI/PlaceOrder\""));
    // The pattern accepts a namespace prefix before xmlOrder. The captured text runs to the next
    // tag, which is sound because Base64 contains no '<'; decoded, it is the order as UTF-8 XML.
    const QRegularExpressionMatch xml =
        QRegularExpression(QStringLiteral("<[^>]*xmlOrder>([^<]*)<")).match(QString::fromUtf8(order.Body));
    ASSERT_TRUE(xml.hasMatch());
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(xml.captured(1).toLatin1()));
    EXPECT_TRUE(decoded.contains(QStringLiteral("<Username>demotrade</Username><Password>Dm-2024-si</Password>")))
        << decoded.toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("<ContragentOrderNo>77</ContragentOrderNo>"))) << decoded.toStdString();
    EXPECT_TRUE(decoded.contains(QStringLiteral("<Code>G-00250</Code><Quantity>5"))) << decoded.toStdString();
    EXPECT_EQ(b->RecordCount(), 0);

    // Closed by its close button, then the other window opened again and closed by Esc.
    ASSERT_TRUE(re::PressCloseButton(send));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfSendOrderFromBasket>() == nullptr; }, "closed by button"));
    // The first vendor's path still gives the PlaceOrder answer here, also to stock questions, so
    // only opening and closing are checked and not the rows.
    add = open<TfAddToBasket>(2996);
    ASSERT_NE(add, nullptr);
    // A key goes to the control that has the focus, so Esc is pressed only once the active control
    // has it.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(add->ActiveControl())));
    EXPECT_TRUE(re::PressKey(add, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfAddToBasket>() == nullptr; }, "closed by Esc"));
    EXPECT_EQ(FindOpenScreen<TfSendOrderFromBasket>(), nullptr);
}

// The actions are executed directly, without the mouse. The first vendor's lines are inserted with
// G-00500 before G-00250, so the order XML shows sorting by item and not the order of insertion.
// The second vendor's address leads to a port where a connection is expected to fail.
TEST_F(QtBasketTest, OrdersGoPerVendorAndAnUnreachableVendorKeepsItsLines)
{
    // Three basket lines of DEMO: two at Стройинвест, one at Балкан Логистик, whose service cannot be reached.
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_PartnerConnectionList SET URLAddress = 'http://127.0.0.1:1/none' WHERE Id = 2; "
                  "INSERT INTO D_OrderBasket (Id, Comp_Id, Contragent_Id, Item_Id, Quantity, UnitPrice, "
                  "CustomerPrice, User_Id, BusinessGroup_Id) VALUES "
                  "('b1', '1', '2', 'G-00500', 2, 1, 1, 'DEMO', '1'), "
                  "('b2', '1', '2', 'G-00250', 1.5, 1, 1, 'DEMO', '1'), "
                  "('b3', '1', '5', 'G-00750', 4, 1, 1, 'DEMO', '1')")),
              0);
    vendors.SetAnswer("/stroy",
                      {200,
                       "OK",
                       {{"Content-Type", "text/xml"}},
                       envelope("<PlaceOrderResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><PlaceOrderResult>0"
                                "</PlaceOrderResult><documentNo>ПР-2002</documentNo><errMsg/>"
                                "</PlaceOrderResponse>")});
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    TfSendOrderFromBasket *send = open<TfSendOrderFromBasket>(2997);
    ASSERT_NE(send, nullptr);
    TClientDataSet *b = send->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([b] { return b->Active() && b->RecordCount() == 3; }, "the basket's lines"));

    // Nothing marked: the message, and no call.
    QString seen;
    acceptBox(&seen);
    // Execute returns after the box was answered, so the text can be checked at once without
    // waiting.
    send->acSendOrder->Execute();
    EXPECT_EQ(seen, QStringLiteral("Няма маркирани редове за изпращане!"));
    // As nothing was sent so far, the single request counted further down can only be the order
    // itself.
    EXPECT_TRUE(vendors.Requests().isEmpty());

    send->acMarkAll->Execute();
    send->edtOrderNo->SetText(QStringLiteral("П-9"));
    send->edtComment->SetText(QStringLiteral("Спешно,\r\nдо петък"));
    // The same string is used again: the callback assigns the whole text, so nothing of the
    // earlier message remains in it.
    acceptBox(&seen);
    send->acSendOrder->Execute();
    // Of 3 lines the 2 at the reachable vendor are deleted and 1 stays. A failure at one vendor
    // neither stops the other's order nor loses the lines that were not placed.
    ASSERT_TRUE(Kit::waitUntil([this] { return stored(QStringLiteral("SELECT COUNT(*) FROM D_OrderBasket")) == "1"; },
                               "the placed lines out of the basket"));
    EXPECT_EQ(stored(QStringLiteral("SELECT Id FROM D_OrderBasket")), QStringLiteral("b3"));
    EXPECT_TRUE(seen.contains(QStringLiteral("Стройинвест Варна АД : ПР-2002"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Възникнаха следните грешки:"))) << seen.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("Балкан Логистик ООД -> Не беше установена връзка със сървиса!")))
        << seen.toStdString();
    // Two lines made one request, so the lines of a vendor travel together. The failed call went
    // to another address and does not appear here.
    ASSERT_EQ(vendors.Requests().size(), 1);
    const QRegularExpressionMatch xml = QRegularExpression(QStringLiteral("<[^>]*xmlOrder>([^<]*)<"))
                                            .match(QString::fromUtf8(vendors.Requests().first().Body));
    ASSERT_TRUE(xml.hasMatch());
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(xml.captured(1).toLatin1()));
    // One order of the vendor's lines in item order; the comment as UTF-8 without its line break.
    EXPECT_TRUE(decoded.contains(QStringLiteral("<Comment>Спешно,до петък</Comment><Items><Item><Code>G-00250</Code>"
                                                "<Quantity>1.5</Quantity></Item><Item><Code>G-00500</Code>")))
        << decoded.toStdString();
    EXPECT_EQ(b->RecordCount(), 1);
}

// The second vendor refuses each stock question with a message box of its own, while the first
// vendor's rows must still arrive. The quantity -1 then has to reach the basket table with its
// sign.
TEST_F(QtBasketTest, AVendorsRefusalIsShownAndANegativeQuantityIsAddedLikeAnyOther)
{
    vendors.SetAnswer("/balkan",
                      {200,
                       "OK",
                       {{"Content-Type", "text/xml"}},
                       envelope("<GetItemQtyResponse xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetItemQtyResult>2"
                                "</GetItemQtyResult><errMsg>Клиентът е блокиран</errMsg></GetItemQtyResponse>")});
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    int refusals = 0;
    const int items = outOfStock();
    ASSERT_GE(items, 4);
    // Declared before it is assigned, so that the lambda can call itself by name. It captures the
    // locals by reference, which holds because the boxes appear while this test body is still
    // running.
    std::function<void()> again;
    again = [&] {
        Kit::whenShown<QMessageBox>([&](QMessageBox *box) {
            if (box->text() == QStringLiteral("Клиентът е блокиран")) ++refusals;
            box->accept();
            // Waits for another box only while refusals are outstanding: with 4 items it is set
            // four times and not a fifth. A waiter left over would take the report box that
            // acceptBox is to answer below. A box with another text is accepted but not counted.
            if (refusals < items) again();
        });
    };
    // The first waiter must be in place before the window opens, because the refusals appear
    // during the opening.
    again();
    TfAddToBasket *add = open<TfAddToBasket>(2996);
    ASSERT_NE(add, nullptr);
    TClientDataSet *m = add->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m, items] { return m->Active() && m->RecordCount() == items; }, "the rows with stock"));
    EXPECT_EQ(refusals, items);
    m->First();
    // The value is set through the data set and not typed, so Post is needed to store it in the
    // row before the action reads it.
    m->Edit();
    m->FieldByName(QStringLiteral("QtyForBasket"))->SetAsString(QStringLiteral("-1"));
    m->Post();
    QString report;
    acceptBox(&report);
    add->acAddToBasket->Execute();
    EXPECT_TRUE(report.contains(QStringLiteral("Стройинвест Варна АД -> G-00250 : -1"))) << report.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM D_OrderBasket WHERE User_Id = 'DEMO'")),
              QStringLiteral("-1"));
}

}   // namespace QtTradeBasketTestUnit
