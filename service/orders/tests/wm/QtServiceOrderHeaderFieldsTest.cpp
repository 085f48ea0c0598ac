// The open service order card's header pages, its grid layouts and its document menu in the running client under a
// real window manager, against the server program, the card opened from the main window's menu ("Сервизни поръчки",
// its row clicked and Enter pressed; pictures in <build>/screenshots), on СП00000001 of company 1 (SO-1-1).
// - Fields of "Общи данни", "Продажба" and "Други данни" typed key by key (the check boxes clicked, the ledger
//   description chosen from its list, the sales person through its selector), Ctrl+S: the order's row holds them
//   and the card opened again shows them; the totals read with two decimals.
// - A column of the labour grid widened by its header's border: the card opened again keeps its width, the part
//   lines' grid its own.
// - "Документ" lists its items in their order, "Оценка от DAT" there and off; "Изтегли" on the bottom row, off.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtServiceOrderHeaderFieldsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

// Turns a UTF-8 literal into a QString. The Cyrillic captions and values go through it, since a
// Latin-1 conversion would turn each of their bytes into a character of its own.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}   // namespace

// The helpers that return a value report failure through it (null, false, -1 or an empty text),
// because ASSERT_ macros compile only in functions returning void. A caller has to check the
// result before going on with the card.
class QtServiceOrderHeaderFieldsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-header-fields-wm")); }
    // Finds the order by walking the list's dataset and counting the steps, then clicks the grid
    // row of that number and presses Enter. This relies on the grid showing the records in dataset
    // order. Gives null when the order is not in the list, the input fails or the card does not
    // come up in time.
    static TfEdServiceOrder *openCard(TfBrServiceOrder *list, const char *order)
    {
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QLatin1String(order);
             d->Next())
            ++row;
        // At the end of the data the count equals the number of records, which is no row of the
        // grid.
        if (d->Eof()) return nullptr;
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        TfEdServiceOrder *card = nullptr;
        // The condition itself assigns card through the captured reference. It asks for the window
        // too, since a form can be found before its window is on the screen.
        if (!QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdServiceOrder>()) != nullptr && re::IsWindowShown(card); },
                "the card shown"))
            return nullptr;
        // Keys and clicks sent while the window is still being placed could miss, so the card is
        // handed over once it has settled.
        return re::WaitWindowSettled(card) ? card : nullptr;
    }
    // Looks through the tab bars of the card's window and clicks the first tab with this caption,
    // compared without its "&" mnemonic. A caption used on two bars would give the one found
    // first.
    static bool showPage(TfBase *card, const QString &caption)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) {
                    const bool clicked = re::ClickTab(b, i);
                    // Lets the page change take place before the caller looks for a visible editor
                    // on it.
                    re::RunEventLoop(100);
                    return clicked;
                }
        ADD_FAILURE() << "no tab " << caption.toStdString();
        return false;
    }
    // Gives null both when the card has no line for the field and when the line's editor is not a
    // control, so callers test one result.
    static TControl *editorOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        return line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
    }
    // The page the field is on shown, its editor clicked, Ctrl+A, the text typed key by key, Tab.
    static void typeField(TfEdServiceOrder *card, const QString &page, const char *field, const QString &value)
    {
        ASSERT_TRUE(showPage(card, page));
        TControl *editor = editorOf(card, field);
        ASSERT_NE(editor, nullptr) << field;
        QWidget *w = TQtUIService::WidgetOf(editor);
        // The click lands at a place on the screen, so an editor further down a scrolled page has
        // to be brought into view first.
        ASSERT_TRUE(w && re::ScrollIntoView(w)) << field;
        ASSERT_TRUE(w->isVisible()) << field;
        ASSERT_TRUE(re::Click(editor)) << field;
        // Selects the old value, so that the first character typed replaces it instead of being
        // added to it.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        for (const QChar ch : value) {
            const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_A;
            EXPECT_TRUE(re::PressKey(card, key, Qt::NoModifier, QString(ch)));
        }
        // Tab takes the focus out of the editor, so the field is left, as a user would leave it,
        // before the next page is shown or the order saved.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        re::ProcessPending();
    }
    // One click toggles the box. The "1" the test expects afterwards therefore needs an order
    // whose flag is off at the start.
    static void clickCheck(TfEdServiceOrder *card, const QString &page, const char *field)
    {
        ASSERT_TRUE(showPage(card, page));
        TControl *editor = editorOf(card, field);
        ASSERT_NE(editor, nullptr) << field;
        ASSERT_TRUE(re::ScrollIntoView(TQtUIService::WidgetOf(editor)));
        EXPECT_TRUE(re::Click(editor)) << field;
        re::ProcessPending();
    }
    // Reads the value from the editor, not from the dataset, so it covers what the user sees. A
    // check box gives "1" or "0", the form in which the database column is compared. A null editor
    // fails the three casts and ends in the failure below.
    static QString shown(TfBase *card, const char *field)
    {
        TControl *editor = editorOf(card, field);
        if (auto *edit = dynamic_cast<TCustomEdit *>(editor)) return edit->Text().trimmed();
        if (auto *combo = dynamic_cast<TCustomComboBox *>(editor)) return combo->Text();
        if (auto *box = dynamic_cast<TCustomCheckBox *>(editor)) return box->Checked() ? QStringLiteral("1") : "0";
        ADD_FAILURE() << "no editor of " << field;
        return QString();
    }
    static void closeCard(TfEdServiceOrder *card)
    {
        // The card may be destroyed while it closes, so the wait looks at it through a weak
        // reference: gone or Closed both count. The caller's pointer must not be used after this
        // call.
        TWeak<TfBase> weak(card);
        // Esc has to reach the card, so when another form is in front a click near the corner of
        // the card's window brings it forward first.
        if (re::FormInFront() != card) re::ClickWidget(re::WindowOf(card), QPoint(3, 3));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
        EXPECT_TRUE(QtHelpers::waitUntil([&weak] { return !weak || weak->Closed(); }, "the card closed", 15000));
    }
    // The grid's widget may be the table itself or a frame around it. Null when there is neither.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Gives the model's column number, which columnWidth and the model's index take as well,
    // whatever the order on the screen. Hidden columns are passed over; -1 when no visible one has
    // exactly this caption.
    static int column(QTableView *view, const QString &caption)
    {
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c) && view->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // The texts and states of the next pop-up menu once it is shown; the menu is then closed by Esc.
    struct TMenuRead {
        // Separators stand in Items as "-", so their places can be compared too. A disabled entry
        // is in both lists.
        QStringList Items, Disabled;
        // Tells a menu not yet read from one read and found empty.
        bool Read = false;
    };
    // To be called before the click that opens the menu: the timer then fires even if the click
    // does not return until the menu closes. It tries again every 20 ms, up to 250 times, about 5
    // seconds in all. The caller's out must live that long, which its 15-second wait for Read sees
    // to.
    static void readMenu(TMenuRead *out, int tries = 250)
    {
        QTimer::singleShot(20, qApp, [out, tries] {
            // A pop-up of another kind, such as a combo's list, gives null here and counts as no
            // menu yet.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu) {
                if (tries > 0) readMenu(out, tries - 1);
                return;
            }
            for (QAction *a : menu->actions()) {
                // Invisible actions are left out, so the list is what the user sees in the menu.
                if (!a->isVisible()) continue;
                // The mnemonic and the shortcut after the tab are cut: "&Save\tCtrl+S" becomes
                // "Save".
                const QString text =
                    a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&').section(u'\t', 0, 0);
                out->Items << text;
                if (!a->isEnabled()) out->Disabled << text;
            }
            out->Read = true;
            menu->close();
        });
    }
};

// Values are gathered while the client runs and compared after it ends. An ASSERT_ inside the
// lambda leaves just the lambda, so the variables outside it then keep their starting values.
TEST_F(QtServiceOrderHeaderFieldsTest, HeaderFieldsTypedOnTheirPagesAreSavedAndShownAgain)
{
    const QString person =
        stored(QStringLiteral("SELECT Id FROM N_SalesPerson WHERE Comp_Id = '1' ORDER BY Id LIMIT 1"));
    ASSERT_FALSE(person.isEmpty());
    // The Id doubles as the text in the combo's list: it is looked up there with findText and
    // later compared with the saved column.
    const QString subject = stored(QStringLiteral("SELECT Id FROM N_LedgerSubjectTypes ORDER BY Id DESC LIMIT 1"));
    ASSERT_FALSE(subject.isEmpty());
    struct TTyped {
        const char *page, *field, *text;
    };
    // The texts are as the editors show them, since the same ones are typed and expected back. A
    // field added here also needs its column in the SELECT at the end of the test and its value at
    // the same place in the expected row.
    const TTyped typed[] = {{"Общи данни", "DamageNo", "Щ-2024/77"},     {"Общи данни", "ServiceOrderStatus", "2"},
                            {"Общи данни", "Symphtom_Id", "СИМ1"},       {"Общи данни", "Fault_Id", "ПОВ2"},
                            {"Общи данни", "Resolution_Id", "РЕШ3"},     {"Общи данни", "VehicleClass", "4"},
                            {"Продажба", "Receiver", "Иван Колев"},      {"Продажба", "DeliveryAddress_Id", "АДР1"},
                            {"Продажба", "CntrPostingGroup_Id", "ВЪТР"}, {"Продажба", "BankAccount_Id", "BG11"},
                            {"Продажба", "DueDate", "15.04.2024"},       {"Други данни", "Location", "Клетка 3"},
                            {"Други данни", "StartTime", "08:30"},       {"Други данни", "FinishTime", "12:45"},
                            {"Други данни", "StartDate", "21.03.2024"}};
    QMap<QString, QString> after;
    QString totalShown, totalLcyShown, listTotalShown;
    bool saved = false;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        // The list's total of the order as its grid shows it.
        if (QTableView *grid = tableOf(list->dbgMaster)) {
            ASSERT_TRUE(QtHelpers::waitUntil([grid] { return grid->isVisible(); }, "the list", 15000));
            const int col = column(grid, s("Стойност без ДДС"));
            ASSERT_GE(col, 0);
            TDataSet *d = list->cdsMaster;
            int row = 0;
            for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != QLatin1String("SO-1-1");
                 d->Next())
                ++row;
            listTotalShown = grid->model()->index(row, col).data().toString();
        }
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        for (const TTyped &t : typed) typeField(card, s(t.page), t.field, s(t.text));
        typeField(card, s("Други данни"), "SalesPerson_Id", person);
        clickCheck(card, s("Общи данни"), "NotifyCustomer");
        clickCheck(card, s("Продажба"), "DirectPay");
        // The ledger description chosen from its list.
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        // The same editor is needed in two forms: the control for the click, the Qt combo box
        // below for its list.
        auto *combo = dynamic_cast<TCustomComboBox *>(editorOf(card, "LedgerSubjectType"));
        ASSERT_NE(combo, nullptr);
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(combo));
        ASSERT_NE(box, nullptr);
        // The items may come after the box is shown, and findText needs them there.
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->isVisible() && box->count() > 0; }, "the combo"));
        EXPECT_TRUE(re::Click(combo));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Down, Qt::AltModifier));
        // The rectangle of a row can be clicked once the list is open, so the list is waited for
        // before the row is looked up.
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->view() && box->view()->isVisible(); }, "the list"));
        const int row = box->findText(subject);
        ASSERT_GE(row, 0);
        QAbstractItemView *view = box->view();
        // visualRect is in the viewport's coordinates, so the click goes to the viewport and not
        // to the view around it.
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, 0)).center()));
        EXPECT_TRUE(QtHelpers::waitUntil([view] { return !view->isVisible(); }, "the list closed"));
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_header_fields_typed"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        // The dataset going back to browse shows that editing has ended, not that the save
        // succeeded; that is what the flag read next is for. It is read before closeCard, after
        // which the card may be gone.
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        saved = card->pblSuccessSave;
        closeCard(card);

        // Opened again: the editors show what was saved.
        card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        for (const TTyped &t : typed) {
            // The page is shown first, so the editor is read in the state the user would find it
            // in.
            ASSERT_TRUE(showPage(card, s(t.page)));
            after[QString::fromLatin1(t.field)] = shown(card, t.field);
        }
        after[QStringLiteral("SalesPerson_Id")] = shown(card, "SalesPerson_Id");
        after[QStringLiteral("NotifyCustomer")] = shown(card, "NotifyCustomer");
        after[QStringLiteral("DirectPay")] = shown(card, "DirectPay");
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        after[QStringLiteral("LedgerSubjectType")] = shown(card, "LedgerSubjectType");
        ASSERT_TRUE(showPage(card, s("Продажба")));
        // The two totals are on different pages: this one on the sale page, the one in local
        // currency on the general page.
        totalShown = shown(card, "TotalValue");
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_header_sale_page"));
        ASSERT_TRUE(showPage(card, s("Общи данни")));
        totalLcyShown = shown(card, "TotalValue_LCY");
        closeCard(card);
        list->Close();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(saved);
    for (const TTyped &t : typed) EXPECT_EQ(after.value(QString::fromLatin1(t.field)), s(t.text)) << t.field;
    EXPECT_EQ(after.value(QStringLiteral("SalesPerson_Id")), person);
    EXPECT_EQ(after.value(QStringLiteral("NotifyCustomer")), QStringLiteral("1"));
    EXPECT_EQ(after.value(QStringLiteral("DirectPay")), QStringLiteral("1"));
    EXPECT_EQ(after.value(QStringLiteral("LedgerSubjectType")), subject);
    // The row itself is checked as well, since editors could show the right texts over wrong data.
    // Dates change form on the way: "15.04.2024" typed is "20240415" in the first eight characters
    // of the column.
    EXPECT_EQ(
        rows(s("SELECT DamageNo, ServiceOrderStatus, Symphtom_Id, Fault_Id, Resolution_Id, VehicleClass, Receiver, "
               "DeliveryAddress_Id, CntrPostingGroup_Id, BankAccount_Id, substr(DueDate, 1, 8), Location, "
               "StartTime, FinishTime, substr(StartDate, 1, 8), SalesPerson_Id, NotifyCustomer, DirectPay, "
               "LedgerSubjectType FROM D_ServiceOrderHeader WHERE Comp_Id = '1' AND Id = 'SO-1-1'")),
        (QList<QStringList>{{s("Щ-2024/77"), "2", s("СИМ1"), s("ПОВ2"), s("РЕШ3"), "4", s("Иван Колев"), s("АДР1"),
                             s("ВЪТР"), "BG11", "20240415", s("Клетка 3"), "08:30", "12:45", "20240321", person, "1",
                             "1", subject}}));
    // The totals with two decimals, as the order holds them.
    const QString total = stored(QStringLiteral("SELECT printf('%.2f', TotalValue) FROM D_ServiceOrderHeader WHERE "
                                                "Comp_Id = '1' AND Id = 'SO-1-1'"));
    const QString totalLcy = stored(QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_ServiceOrderHeader "
                                                   "WHERE Comp_Id = '1' AND Id = 'SO-1-1'"));
    // Grouping spaces, plain or non-breaking, are removed and the decimal comma made a point, so
    // "1 234,50" compares as "1234.50" whatever the locale's signs.
    EXPECT_EQ(QString(totalShown).remove(u' ').remove(u'\u00a0').replace(u',', u'.'), total);
    EXPECT_EQ(QString(totalLcyShown).remove(u' ').remove(u'\u00a0').replace(u',', u'.'), totalLcy);
    // The list's column is compared with the total in local currency, not with TotalValue.
    EXPECT_EQ(QString(listTotalShown).remove(u' ').remove(u'\u00a0').replace(u',', u'.'), totalLcy);
    // Looks at the text as displayed, before any of these replacements: it must end in a separator
    // and two digits, so "1 234,5" would not do.
    EXPECT_TRUE(totalLcyShown.contains(QRegularExpression(QStringLiteral("[.,]\\d\\d$"))))
        << totalLcyShown.toStdString();
}

// Both grids have a column titled "Код". If they shared one stored layout, widening it in the
// labour grid would show in the part lines when the card is opened again.
TEST_F(QtServiceOrderHeaderFieldsTest, TheLabourGridsColumnWidthIsKeptApartFromThePartLines)
{
    int widened = -1, partsBefore = -1, labourAfter = -1, partsAfter = -1;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        QTableView *parts = tableOf(card->dbgDetail);
        ASSERT_NE(parts, nullptr);
        // The part lines are on the page the card opens with, so they are waited for without
        // choosing a tab.
        ASSERT_TRUE(QtHelpers::waitUntil([parts] { return parts->isVisible(); }, "the parts", 15000));
        const int partsCode = column(parts, s("Код"));
        ASSERT_GE(partsCode, 0);
        // Taken before the labour grid is touched, as the width to find unchanged later.
        partsBefore = parts->columnWidth(partsCode);
        ASSERT_TRUE(showPage(card, s("Услуги")));
        QTableView *labour = tableOf(card->dbgDetailSvr);
        ASSERT_NE(labour, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([labour] { return labour->isVisible(); }, "the labour", 15000));
        const int code = column(labour, s("Код"));
        ASSERT_GE(code, 0);
        // The border right of the code's title dragged 70 pixels to the right.
        QHeaderView *header = labour->horizontalHeader();
        const int before = labour->columnWidth(code);
        // The last pixel of the column's section, in the header viewport's coordinates: a section
        // at 0 that is 100 wide gives 99. A drag begun there takes hold of the border and resizes,
        // while one begun in the middle of the title would not.
        const int edge = header->sectionViewportPosition(code) + header->sectionSize(code) - 1;
        const int y = header->height() / 2;
        // The pointer goes in steps of 20, 25 and 25 pixels, as a drag is followed through its
        // moves and not just its end.
        ASSERT_TRUE(re::DragWidget(
            header->viewport(), {QPoint(edge, y), QPoint(edge + 20, y), QPoint(edge + 45, y), QPoint(edge + 70, y)}));
        re::ProcessPending();
        widened = labour->columnWidth(code);
        // Leaves room for pixels lost at the start of the drag: from a width of 100 the drag aims
        // at 170, and more than 140 is enough. The width really reached is what the opened card is
        // compared with.
        EXPECT_GT(widened, before + 40);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_labour_widened"));
        closeCard(card);

        // A new card has new grids, so both tables are looked up again; the old pointers belong to
        // the closed card.
        card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        parts = tableOf(card->dbgDetail);
        ASSERT_TRUE(QtHelpers::waitUntil([parts] { return parts->isVisible(); }, "the parts again", 15000));
        partsAfter = parts->columnWidth(column(parts, s("Код")));
        ASSERT_TRUE(showPage(card, s("Услуги")));
        labour = tableOf(card->dbgDetailSvr);
        ASSERT_TRUE(QtHelpers::waitUntil([labour] { return labour->isVisible(); }, "the labour again", 15000));
        labourAfter = labour->columnWidth(column(labour, s("Код")));
        closeCard(card);
        list->Close();
    });
    ASSERT_TRUE(ran);
    // Exact equality: the width has to come back to the pixel, not merely stay wider than at
    // first.
    EXPECT_EQ(labourAfter, widened);
    EXPECT_EQ(partsAfter, partsBefore);
    // The user's settings the server keeps hold the labour and the diagnostics grids' layouts under keys of their own.
    const QString settings =
        stored(QStringLiteral("SELECT Settings FROM s_UserSettings WHERE ID = 'SYSADMIN' AND Comp_ID = '1'"));
    // Looks for the keys alone; the widths kept under them are covered by the comparisons above.
    for (const char *key : {"Form_Id10481Tag_Id2", "Form_Id10481Tag_Id3"})
        EXPECT_TRUE(settings.contains(QLatin1String(key))) << key;
}

TEST_F(QtServiceOrderHeaderFieldsTest, TheDocumentMenuListsItsItemsInOrderAndTheOutsideServicesAreOff)
{
    TMenuRead menu;
    // The starting values are the opposite of what is expected, so a button that was not reached
    // cannot pass.
    bool insurerShown = false, insurerEnabled = true;
    QString insurerCaption;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrder *card = openCard(list, "SO-1-1");
        ASSERT_NE(card, nullptr);
        TControl *insurer = re::FindControl(card, QStringLiteral("btnGetDocFromInsurer"));
        ASSERT_NE(insurer, nullptr);
        QWidget *w = TQtUIService::WidgetOf(insurer);
        insurerShown = w && w->isVisible();
        insurerEnabled = w && w->isEnabled();
        if (auto *b = qobject_cast<QAbstractButton *>(w)) insurerCaption = b->text().remove(u'&');
        TControl *documentMenu = re::FindControl(card, QStringLiteral("btnDocument"));
        ASSERT_NE(documentMenu, nullptr);
        // Started before the click, as readMenu needs; it also closes the menu, which nothing else
        // here does.
        readMenu(&menu);
        EXPECT_TRUE(re::Click(documentMenu));
        // Waits for the menu to be gone as well as read, so that the picture shows the bottom row
        // without a pop-up over it.
        EXPECT_TRUE(QtHelpers::waitUntil([&menu] { return menu.Read && !QApplication::activePopupWidget(); },
                                         "the menu read", 15000));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_document_menu_bottom_row"));
        closeCard(card);
        list->Close();
    });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(insurerShown);
    EXPECT_FALSE(insurerEnabled);
    EXPECT_EQ(insurerCaption, s("Изтегли"));
    // The order's own items, in their order, after the document base's.
    const QStringList own = {s("Вътрешни поръчки"),
                             s("Генериране на авансово плащане"),
                             s("Добавяне на авансови плащания"),
                             s("Генериране на трансфер от склад"),
                             s("Трансфер на свободни количества"),
                             s("Трансфери инфо."),
                             QStringLiteral("-"),
                             s("История на артикули и услуги"),
                             s("Импорт бои"),
                             QStringLiteral("-"),
                             s("Оценка от DAT"),
                             s("Добави пакети")};
    // The position of the order's first item splits the list. If five items of the base came
    // before it, at would be 5 and the comparison would start there.
    const int at = int(menu.Items.indexOf(own.first()));
    ASSERT_GE(at, 0) << menu.Items.join(u'|').toStdString();
    // mid runs to the end of the menu, so an item added after the last one fails the test just as
    // a missing or moved one does.
    EXPECT_EQ(menu.Items.mid(at), own) << menu.Items.join(u'|').toStdString();
    EXPECT_FALSE(menu.Items.contains(s("Валутен курс")));
    EXPECT_TRUE(menu.Disabled.contains(s("Оценка от DAT")));
    // The counterpart of the check above: it shows that the menu is not off as a whole.
    EXPECT_FALSE(menu.Disabled.contains(s("Вътрешни поръчки")));
}

}   // namespace QtServiceOrderHeaderFieldsTestUnit
