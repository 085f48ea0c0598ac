// The service orders in the running client under a real window manager, against the server program, opened from the
// main window's menu (area "Продажби", folder "Сервиз") as the user opens them (pictures in <build>/screenshots):
// "Сервизни поръчки" lists the company's open order; its row clicked and Enter pressed opens its card with its part
// and labour lines; Ctrl+D on the labour line opens its worksheet, where a new row typed gets its base quantity, cost
// and the total, and "Ok" saves it; a value typed into its check list (its page's tab clicked) marks it changed; F6 with the
// question answered and "по сметка на клиента" chosen in the kinds' dialog saves, posts and prints it (Shift+F6): the
// card closes, the order leaves the list and is a posted order with its invoice and check list, the books have no
// fault, and the one print job is the posted order's form with its number, totals and check list;
// "Приключени сервизни поръчки" lists it, Enter opens its card with its part on "Артикули" and its labour line on
// "Услуги", where Ctrl+D opens the labour line's details in a tab per kind with the quantities' total, Esc closes them and the card, and the button the list.
// The open and the posted card's "История на артикули и услуги" list the lines of the vehicle's other posted orders.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uBrSrvLineDetails.h"
#include "service/orders/uEdSrvLineWorksheet.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/orders/uPostServiceOrder.h"
#include "service/paints/uPaintsMIX.h"
#include "nomenclatures/packages/uSelectPackage.h"
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/formbases/uChangeCurrencyRate.h"
#include "base/formbases/uDistributePaymentMethod.h"
#include "device/fiscal/tests/FakeReader.h"
#include "platform/rtl/CodePages.h"

#include "base/connection/DataModule.h"

#include "base/forms/uSelectOptions.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinters.h"
#include "testkit/KeepingPrinters.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/AdvGlowButton.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"
#include "testkit/TestServer.h"
#include "base/connection/uServerMethods.h"
#include "platform/rtl/DateUtils.h"

#include <functional>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>

namespace QtServiceOrderMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::whenMenu;
    using MenuRunTest::whenModal;
};

}   // namespace

class QtServiceOrderMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("service-order-menu-wm")); }
    QString postPaidFromTheCard(const char *golden, const char *cash, const char *rest);
    // The row of the list clicked and Enter pressed: the card of type T shown.
    template <class T> static T *openRow(TfBaseBrowseCardDocument *list, const QString &id)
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
        T *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(card); },
                             "the card shown");
        return card;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Clicks the cell of the grid's current row in the column of the caption.
    static bool clickCell(TwwDBGrid *grid, const QString &caption)
    {
        QTableView *view = tableOf(grid);
        if (!view) return false;
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) column = c;
        if (column < 0) return false;
        const QModelIndex cell = view->model()->index(view->currentIndex().row(), column);
        view->scrollTo(cell);
        re::ProcessPending();
        return re::ClickWidget(view->viewport(), view->visualRect(cell).center());
    }
    // Types the number key by key into the focused cell of the screen.
    static void typeNumber(TfBase *screen, const QString &text)
    {
        for (QChar c : text) {
            const Qt::Key key = c.isDigit() ? Qt::Key(c.unicode()) : Qt::Key_Period;
            EXPECT_TRUE(re::PressKey(screen, key, Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // The card's line of the id made current. The card's line grid is squeezed under its header pages at the
    // card's first size (no row of it can be clicked), so the line is located; the command runs by its key.
    // The tab of that caption clicked, on whichever pager of the window holds it.
    static bool showPage(TfBase *card, const QString &caption)
    {
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) return re::ClickTab(b, i);
        ADD_FAILURE() << "no tab " << caption.toStdString();
        return false;
    }
    // The text its editor shows for the field of the card's declared line.
    static QString shown(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (auto *edit = line ? dynamic_cast<TCustomEdit *>(line->Editor) : nullptr) return edit->Text().trimmed();
        if (auto *combo = line ? dynamic_cast<TCustomComboBox *>(line->Editor) : nullptr) return combo->Text();
        ADD_FAILURE() << "no editor of " << field;
        return QString();
    }
    static bool pickLine(TfBaseEditMasterDetail *card, const QString &id, TDataSet *lines = nullptr)
    {
        TDataSet *d = lines ? lines : card->cdsDetail.get();
        if (!d->Locate(QStringLiteral("Id"), Variant(id), {})) return false;
        re::ProcessPending();
        return d->FieldByName(QStringLiteral("Id"))->AsString() == id;
    }
    // While the list given is held elsewhere: each message box answered with Yes (else its accepting button), its text
    // kept; the kinds' dialog answered with the option Kind places below the first (Down, Enter); the payment split
    // given 30 on its second line (clicked, its text selected and typed) and its OK button clicked; the cash dialog's
    // OK button clicked. The answerer holds the list only weakly: once its holder lets it go, the turn still pending
    // answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the next
    // step's first, would be answered for a list nobody reads).
    static void answer(const std::shared_ptr<QStringList> &list, int tries = 1500, int Kind = 1)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), tries, Kind] {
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
            }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *kinds = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
                    kinds && re::IsWindowShown(kinds) && !texts->contains(QStringLiteral("kinds"))) {
                    *texts << QStringLiteral("kinds");
                    QtHelpers::save(TQtUIService::Grab(kinds), QStringLiteral("service_order_post_kinds"));
                    // Each kind's caption is read whole.
                    for (QRadioButton *b : TQtUIService::WindowOf(kinds)->findChildren<QRadioButton *>())
                        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
                    for (int k = 0; k < Kind; ++k) re::PressKey(kinds, Qt::Key_Down);
                    re::PressKey(kinds, Qt::Key_Return);
                }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *split = dynamic_cast<TfDistributePaymentMethod *>(Screen()->Forms(i)); split &&
                    re::IsWindowShown(split) && split->pblLineArray.size() == 2 &&
                    !texts->contains(QStringLiteral("split"))) {
                    *texts << QStringLiteral("split");
                    TEdit *card = split->pblLineArray[1]->ValueEdit();
                    EXPECT_TRUE(re::Click(card));
                    EXPECT_TRUE(re::PressKey(split, Qt::Key_A, Qt::ControlModifier));
                    EXPECT_TRUE(re::PressKey(split, Qt::Key_3, Qt::NoModifier, QStringLiteral("3")));
                    EXPECT_TRUE(re::PressKey(split, Qt::Key_0, Qt::NoModifier, QStringLiteral("0")));
                    re::ProcessPending();
                    *texts << QStringLiteral("cash ") + split->pblLineArray[0]->ValueEdit()->Text();
                    QtHelpers::save(TQtUIService::Grab(split), QStringLiteral("service_order_payment_split"));
                    EXPECT_TRUE(re::Click(split->btnOk));
                }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *change = dynamic_cast<TfChangeCalculation *>(Screen()->Forms(i));
                    change && re::IsWindowShown(change) && !texts->contains(QStringLiteral("change"))) {
                    *texts << QStringLiteral("change");
                    EXPECT_TRUE(re::Click(change->btnOk));
                }
            if (tries > 0) answer(texts, tries - 1, Kind);
        });
    }
};

TEST_F(QtServiceOrderMenuTest, TheOrderFromTheMenuIsPostedOnAccountAndListedAmongThePostedOnes)
{
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    QString asked;
    TKeepingPrinters printers(QStringLiteral("Сервиз"));
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_order_list"));

        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        // The part on "Артикули", the labour on "Услуги".
        EXPECT_EQ(card->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(card->cdsDetailSvr->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_card"));

        // The check list: its page chosen by a click on its tab, a value typed into its first cell, which marks the
        // order changed; the posting saves it first.
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == s("Преглед и диагностика")) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        // The card's window settled (shown, its size the same twice running) before the tab's spot is taken.
        QWidget *window = TQtUIService::WindowOf(card);
        QSize last;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [window, bar, &last] {
                const QSize now = window->size();
                const bool settled = window->isVisible() && bar->isVisible() && now == last;
                last = now;
                return settled;
            },
            "the card settled", 15000));
        EXPECT_TRUE(re::ClickTab(bar, page));
        auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(card->dbgCheck));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([table] { return table->isVisible(); }, "the check list shown", 15000));
        EXPECT_TRUE(re::ClickWidget(table->viewport(), table->visualRect(table->model()->index(2, 1)).center()));
        for (const QChar ch : QStringLiteral("0.7"))
            EXPECT_TRUE(re::PressKey(card, Qt::Key(ch.unicode()), Qt::NoModifier, QString(ch)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
        re::ProcessPending();
        EXPECT_EQ(card->dbgCheck->Cells(1, 2), QStringLiteral("0.7"));
        EXPECT_NE(card->cdsMaster->State(), dsBrowse);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_check_list"));

        // The labour line's worksheet (Ctrl+D with the line current): its one row and cost total; a new row typed (the unit's
        // factor 6, the quantity 3, the unit cost 1.5) has the next number, 18 base units and a cost of 4.50, the
        // total follows once it is posted; "Ok" saves it and closes the window.
        // The labour line on its page "Услуги": the tab clicked, the line's row clicked.
        bool labourTab = false;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count() && !labourTab; ++i)
                if (b->tabText(i).remove(u'&') == s("Услуги")) labourTab = re::ClickTab(b, i);
        ASSERT_TRUE(labourTab);
        QTableView *labourView = tableOf(card->dbgDetailSvr);
        ASSERT_NE(labourView, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([labourView] { return labourView->isVisible(); }, "the labour page", 15000));
        ASSERT_TRUE(re::ClickCell(labourView, labourView->model()->index(0, 0)));
        re::ProcessPending();
        ASSERT_EQ(card->cdsDetailSvr->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("SOL-1-1-2"));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_D, Qt::ControlModifier));
        TfEdSrvLineWorksheet *sheet = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&sheet] {
                return (sheet = FindOpenScreen<TfEdSrvLineWorksheet>()) != nullptr && re::IsWindowShown(sheet) &&
                    sheet->cdsMaster->Active();
            },
            "the worksheet shown", 15000));
        EXPECT_EQ(sheet->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(sheet->edtTotalValue->Text(), QStringLiteral("4.60"));
        QTableView *sheetView = tableOf(sheet->dbgMaster);
        ASSERT_NE(sheetView, nullptr);
        ASSERT_TRUE(
            re::ClickWidget(sheetView->viewport(), sheetView->visualRect(sheetView->model()->index(0, 0)).center()));
        ASSERT_TRUE(re::PressKey(sheet, Qt::Key_Insert));
        TClientDataSet *rows = sheet->cdsMaster;
        ASSERT_TRUE(QtHelpers::waitUntil([rows] { return rows->State() == dsInsert; }, "a new sub-line", 15000));
        EXPECT_EQ(rows->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 2);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("MasterLine_Id"))->AsString(), QStringLiteral("SOL-1-1-2"));
        const std::pair<const char *, const char *> typed[] = {
            {"Количество в мярка", "6"}, {"Количество", "3"}, {"Единична себестойност", "1.5"}};
        for (const auto &[caption, value] : typed) {
            ASSERT_TRUE(clickCell(sheet->dbgMaster, s(caption))) << caption;
            typeNumber(sheet, QString::fromLatin1(value));
            // The typed value is taken (the cell left by Tab) before the next cell is clicked.
            ASSERT_TRUE(re::PressKey(sheet, Qt::Key_Tab));
        }
        ASSERT_TRUE(clickCell(sheet->dbgMaster, s("Описание")));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [rows] { return rows->FieldByName(QStringLiteral("Quantity_Base"))->AsFloat() == 18.0; },
            "the base quantity", 15000));
        EXPECT_DOUBLE_EQ(rows->FieldByName(QStringLiteral("CostAmount"))->AsFloat(), 4.5);
        // The row is posted by a click on the other row: the total follows.
        {
            const int other = sheetView->currentIndex().row() == 0 ? 1 : 0;
            const QModelIndex cell = sheetView->model()->index(other, sheetView->currentIndex().column());
            ASSERT_TRUE(re::ClickWidget(sheetView->viewport(), sheetView->visualRect(cell).center()));
        }
        EXPECT_TRUE(QtHelpers::waitUntil([rows] { return rows->State() == dsBrowse; }, "the sub-line posted", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([sheet] { return sheet->edtTotalValue->Text() == QStringLiteral("9.10"); },
                                         "the total", 15000))
            << sheet->edtTotalValue->Text().toStdString();
        QtHelpers::save(TQtUIService::Grab(sheet), QStringLiteral("service_order_line_worksheet"));
        auto sheetAnswers = std::make_shared<QStringList>();
        answer(sheetAnswers);
        ASSERT_TRUE(re::Click(sheet->btnOk));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdSrvLineWorksheet>() == nullptr; },
                                         "the worksheet saved and closed", 15000))
            << sheetAnswers->join(u'|').toStdString();
        // The grid's "Ok" asks whether the changes are saved (Yes).
        EXPECT_TRUE(sheetAnswers->join(u'|').contains(s("запишете промените")))
            << sheetAnswers->join(u'|').toStdString();
        sheetAnswers.reset();
        // Back on the card, its window active again.
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return TQtUIService::WindowOf(card)->isActiveWindow(); },
                                         "the card active again", 15000));

        // Posted and printed (Shift+F6): the posted order's form goes to the printer, whose jobs are kept.
        IReportPrinters *before = &ReportPrinters();
        SetReportPrinters(&printers);
        auto answers = std::make_shared<QStringList>();
        answer(answers);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F6, Qt::ShiftModifier));
        const bool closed = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrder>() == nullptr; },
                                                 "the card closed", 30000);
        re::RunEventLoop(300);
        asked = answers->join(u'|');
        answers.reset();
        SetReportPrinters(before);
        // The later steps read the posted order: none without it.
        ASSERT_TRUE(closed) << asked.toStdString();
        EXPECT_FALSE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-1-1")), {}));
        ASSERT_TRUE(Menu::closeByButton(list));

        auto *posted = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(posted, nullptr);
        auto *postedCard = openRow<TfEdPostSrvItemOrder>(posted, QStringLiteral("SO-1-1"));
        ASSERT_NE(postedCard, nullptr);
        // The part on "Артикули", the labour line on "Услуги".
        EXPECT_EQ(postedCard->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(postedCard->cdsDetailSvr->RecordCount(), 1);
        QtHelpers::save(TQtUIService::Grab(postedCard), QStringLiteral("posted_service_order_card"));
        // The posted labour line's details (its page shown, Ctrl+D with the line current): a tab per kind, the last
        // kind first; the items' tab, clicked, shows the two rows and the footer the sum of their quantities.
        ASSERT_TRUE(showPage(postedCard, s("Услуги")));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [postedCard] {
                return re::IsWindowShown(postedCard) && TQtUIService::WidgetOf(postedCard->dbgDetailSvr)->isVisible();
            },
            "the labour page shown", 15000));
        ASSERT_TRUE(pickLine(postedCard, QStringLiteral("SOL-1-1-2"), postedCard->cdsDetailSvr));
        ASSERT_TRUE(re::PressKey(postedCard, Qt::Key_D, Qt::ControlModifier));
        TfBrSrvLineDetails *details = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&details] {
                return (details = FindOpenScreen<TfBrSrvLineDetails>()) != nullptr && re::IsWindowShown(details) &&
                    details->cdsMaster->Active() && details->officeTabsetFilter &&
                    details->officeTabsetFilter->Tabs()->Count() == 3;
            },
            "the line details shown", 15000));
        EXPECT_EQ(details->officeTabsetFilter->Tabs()->Strings(0), s("Друг разход"));
        EXPECT_EQ(details->officeTabsetFilter->Tabs()->Strings(2), s("Артикул"));
        EXPECT_EQ(details->cdsMaster->RecordCount(), 0);
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTab(details->officeTabsetFilter, 2)));
        EXPECT_TRUE(QtHelpers::waitUntil([details] { return details->cdsMaster->RecordCount() == 2; }, "the items' tab",
                                         15000));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [details] { return details->dbgMaster->FooterValue(QStringLiteral("Quantity")) == QStringLiteral("4"); },
            "the quantities' total", 15000))
            << details->dbgMaster->FooterValue(QStringLiteral("Quantity")).toStdString();
        QtHelpers::save(TQtUIService::Grab(details), QStringLiteral("posted_service_order_line_details"));
        EXPECT_TRUE(Menu::closeByEsc(details));
        EXPECT_TRUE(Menu::closeByEsc(postedCard));
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(asked.contains(QStringLiteral("kinds"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NOT NULL) || ':' || (Receipts IS NULL) "
                                    "FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("1:1:1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalVAT_LCY) FROM D_SaleInvoiceHeader WHERE "
                                    "AppliesToDocId = 'SO-1-1'")),
              QStringLiteral("88.32"));
    // The typed value went with the order's save into its check list, which the posted order keeps.
    EXPECT_TRUE(stored(QStringLiteral("SELECT CheckData FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'"))
                    .startsWith(QStringLiteral("<Document><Row><Col>MC43</Col><Col>A===</Col>")));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The one print after the posting: the posted order's form with its number, its part line, its totals and the
    // check list's typed value.
    ASSERT_EQ(printers.jobs.size(), 1) << asked.toStdString();
    const QString printed = printers.jobs[0];
    const QString number =
        stored(QStringLiteral("SELECT DocumentNo FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'"));
    ASSERT_FALSE(number.isEmpty());
    for (const QString &part : {s("СЕРВИЗНА ПОРЪЧКА"), number, s("Контролен лист"), QStringLiteral("0.7"), s("A-3001"),
                                QStringLiteral("73.60"), QStringLiteral("88.32")})
        EXPECT_TRUE(printers.jobs[0].split(u'|').contains(part)) << part.toStdString() << "\n" << printed.toStdString();
}

// SO-1-1 (88.32) posted from its card (F6) with an invoice and payment (the first kind, Enter) by the demo
// administrator, a cashier, the answers given as they come (the split's card line 30, the cash dialog's OK): the
// cash paid, the invoice's rest, the receipt of the cash reaching the fiscal printer's folder (the Eltrade driver the
// client ini names) as its golden command file, the payment marked printed; the books have no fault after the
// posting and after the posted order's annulment, which brings every balance back. What was asked is returned.
QString QtServiceOrderMenuTest::postPaidFromTheCard(const char *golden, const char *cash, const char *rest)
{
    const QString folder = root + QStringLiteral("kasa");
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    {
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[Devices]\nFPType1=TFPEltrade\nFPMeth1='В БРОЙ'\n[TFPEltrade_1]\nLocation=0\n"
                                 "LocalDirectory=%1\n")
                      .arg(folder)
                      .toUtf8());
    }
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    const QMap<QString, qint64> before = ledger.Balances();
    QString asked;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        auto answers = std::make_shared<QStringList>();
        answer(answers, 1500, 0);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F6));
        const bool closed = QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrder>() == nullptr; },
                                                 "the card closed", 30000);
        re::RunEventLoop(300);
        asked = answers->join(u'|');
        answers.reset();
        ASSERT_TRUE(closed) << asked.toStdString();
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    const QString invoice = stored(QStringLiteral("SELECT Invoice_Id FROM D_PostServiceOrderHeader WHERE Id = "
                                                  "'SO-1-1' AND PostKind = 0"));
    EXPECT_FALSE(invoice.isEmpty()) << asked.toStdString();
    const QString receipts =
        stored(QStringLiteral("SELECT Receipts FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'"));
    EXPECT_FALSE(receipts.isEmpty()) << asked.toStdString();
    if (invoice.isEmpty() || receipts.isEmpty()) return asked;
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT printf('%.2f', sum(Amount)) FROM G_LJnlLine_Archive WHERE Id = '%1'").arg(receipts)),
        QString::fromLatin1(cash));
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT printf('%.2f', Remaining) FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(invoice)),
        QString::fromLatin1(rest));
    EXPECT_TRUE(reader.WaitFor(1)) << asked.toStdString();
    if (reader.Taken().isEmpty()) return asked;
    const auto file = reader.Taken().at(0);
    const QString number =
        stored(QStringLiteral("SELECT DocumentNo FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'"));
    EXPECT_TRUE(file.first.startsWith(number + QLatin1Char('_'))) << file.first.toStdString();
    QFile expected(QStringLiteral(CORVAN_SOURCE_DIR "/service/orders/tests/golden/") + QString::fromLatin1(golden));
    EXPECT_TRUE(expected.open(QIODevice::ReadOnly)) << "taken:\n" << Win1251ToString(file.second).toStdString();
    EXPECT_EQ(file.second, expected.readAll()) << Win1251ToString(file.second).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT FiscalCheckPrinted FROM G_LJnlLine_Archive WHERE Id = '%1'").arg(receipts)),
              QStringLiteral("1"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // The annulment reverses the invoice and its payment.
    TTestClient admin(server->Port());
    EXPECT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    EXPECT_GE(admin.S().AnnulServiceOrder(QStringLiteral("SO-1-1"), s("Грешно плащане"), Date()), 0)
        << admin.S().ReasonOf(QStringLiteral("AnnulServiceOrder")).toStdString();
    EXPECT_EQ(ledger.Faults(), QStringList());
    EXPECT_EQ(ledger.Balances(), before);
    return asked;
}

// Paid by the combined method: the payment split shows the method's two payment methods, 30 typed on the card leaves
// 58.32 in cash, its OK button posts the order.
TEST_F(QtServiceOrderMenuTest, TheOrderIsPostedWithThePaymentSplitAndItsCashReceiptReachesThePrinter)
{
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET PayMethod_Id = 'КОМБИНИРАНО' WHERE Id = 'SO-1-1'"));
    const QString asked = postPaidFromTheCard("service-order-receipt.bon", "58.32", "30.00");
    EXPECT_TRUE(asked.contains(QStringLiteral("kinds|")) && asked.contains(QStringLiteral("split|cash 58.32")))
        << asked.toStdString();
}

// Paid in cash as the demo order stands: the method does not split, so the whole is paid in cash and the receipt
// names the invoice's lines.
TEST_F(QtServiceOrderMenuTest, TheOrderPaidInCashIsPostedWithItsPaymentAndItsReceiptReachesThePrinter)
{
    const QString asked = postPaidFromTheCard("service-order-cash-receipt.bon", "88.32", "0.00");
    EXPECT_TRUE(asked.contains(QStringLiteral("kinds")) && !asked.contains(QStringLiteral("split")))
        << asked.toStdString();
}

// The paint-mixing import of the order card: the client made the driver from its ini settings at start; the document
// menu's "Импорт бои" (its button clicked, the item clicked) shows "Опции за импортиране", which Esc closes with
// nothing imported; again, its OK button sums the file's screws onto the order's line; the card's "Ok" saves the
// order, and only then is the file removed.
TEST_F(QtServiceOrderMenuTest, ThePaintMixFileOfTheOrderIsImportedFromTheDocumentMenu)
{
    const QString folder = root + QStringLiteral("paintmix");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/") + s("сп00000001.xml");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<mix><formula><ingredient><code>A-3001</code><amount>1500</amount><density>1,5</density>"
                "</ingredient></formula></mix>");
    }
    {
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(
            QStringLiteral("\n[Devices]\nPMixType=TPMixBASFv14\nPMixName=BASF v14\n[TPMixBASFv14]\nPMixLocation=0\n"
                           "PMixPath=%1/\n")
                .arg(folder)
                .toUtf8());
    }
    QString said;
    const bool ran = runClient([&] {
        ASSERT_NE(DM ? dynamic_cast<TPMixBASFv14 *>(DM->PaintMIX) : nullptr, nullptr);
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        TControl *button = re::FindControl(card, QStringLiteral("btnDocument"));
        ASSERT_NE(button, nullptr);
        for (const bool ok : {false, true}) {
            bool clicked = false;
            bool shown = false;
            Menu::whenMenu(s("Импорт бои"), &clicked);
            Menu::whenModal(s("Опции за импортиране"), [&shown, ok](QWidget *) {
                TfPaintsSumQty *d = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                    d = dynamic_cast<TfPaintsSumQty *>(Screen()->Forms(i));
                if (!d) return;
                shown = true;
                QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("service_order_paint_options"));
                EXPECT_TRUE(d->rbSumQty->Checked());
                if (ok)
                    EXPECT_TRUE(re::Click(d->btnOk));
                else
                    EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
            });
            if (ok) Menu::answer(QMessageBox::Ok, &said);
            EXPECT_TRUE(re::Click(button));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return clicked && shown && (!ok || !said.isEmpty()); },
                                             "the options and the import", 20000));
            re::RunEventLoop(200);
            EXPECT_TRUE(card->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-3001"))));
            EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), ok ? 3.0 : 2.0);
        }
        EXPECT_TRUE(said.contains(s("успешно"))) << said.toStdString();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_paint_imported"));
        // Every component was found: the file stays until the order holding the lines is saved.
        EXPECT_TRUE(QFile::exists(file));
        // The card's "Ok" saves and closes it.
        TControl *ok = re::FindControl(card, QStringLiteral("btnOk"));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(re::Click(ok));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrder>() == nullptr; },
                                         "the order saved and closed"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM D_ServiceOrderLine WHERE Id = 'SOL-1-1-1'")),
              QStringLiteral("3"));
    EXPECT_FALSE(QFile::exists(file));
}

// "Добави пакети" of the service order card's document menu opens the package choice, a quantity of 2
// typed and "Добави" clicked add the package's three items as part lines, which the card shows read again; the
// complaint's "..." opens the complaint templates, both marked (a click, a Ctrl+click) and Enter add their texts
// after the complaint's; "Ok" saves the order.
TEST_F(QtServiceOrderMenuTest, APackageAndTwoComplaintTemplatesAreAddedFromTheCard)
{
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        QWidget *window = TQtUIService::WindowOf(card);
        QSize last;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [window, &last] {
                const QSize now = window->size();
                const bool settled = window->isVisible() && now == last;
                last = now;
                return settled;
            },
            "the card settled", 15000));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_card_before_package"));

        // A package of the document menu.
        TControl *documentMenu = re::FindControl(card, QStringLiteral("btnDocument"));
        ASSERT_NE(documentMenu, nullptr);
        bool clicked = false;
        Menu::whenMenu(s("Добави пакети"), &clicked);
        EXPECT_TRUE(re::Click(documentMenu));
        TfSelectPackage *packages = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&packages] {
                return (packages = FindOpenScreen<TfSelectPackage>()) != nullptr && re::IsWindowShown(packages) &&
                    packages->cdsMaster->Active() && packages->cdsMaster->RecordCount() == 2;
            },
            "the package choice shown", 15000));
        EXPECT_TRUE(clicked);
        EXPECT_EQ(packages->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), s("PK-БАНЯ"));
        ASSERT_TRUE(clickCell(packages->dbgMaster, s("Количество за добавяне")));
        ASSERT_TRUE(re::PressKey(packages, Qt::Key_2, Qt::NoModifier, QStringLiteral("2")));
        re::ProcessPending();
        QString report;
        QtHelpers::whenShown<QMessageBox>([&report](QMessageBox *box) {
            report = box->text();
            QAbstractButton *b = box->button(QMessageBox::Ok);
            if (!b || !re::ClickWidget(b)) box->accept();
        });
        ASSERT_TRUE(re::Click(packages->btnOK));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfSelectPackage>() == nullptr; },
                                         "the package added and the choice closed", 15000));
        EXPECT_TRUE(report.contains(s("е добавен към документа"))) << report.toStdString();
        // The order's part and the package's three items on "Артикули" (its labour is on "Услуги").
        TDataSet *detail = card->cdsDetail;
        ASSERT_TRUE(
            QtHelpers::waitUntil([detail] { return detail->RecordCount() == 4; }, "the package's lines", 15000));
        EXPECT_TRUE(detail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-1003")), {}));
        EXPECT_EQ(detail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 8.0);
        EXPECT_EQ(detail->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);

        // Two complaint templates from the complaint's "...".
        ASSERT_NE(card->fsbLoadClientComplains.get(), nullptr);
        QWidget *dots = TQtUIService::WidgetOf(card->fsbLoadClientComplains.get());
        ASSERT_NE(dots, nullptr);
        bool picked = false;
        Menu::whenModal(s("Шаблони за оплаквания"), [&picked](QWidget *) {
            TfBaseEditGrid *picker = nullptr;
            if (!QtHelpers::waitUntil(
                    [&picker] {
                        return (picker = FindOpenScreen<TfBaseEditGrid>()) != nullptr && re::IsWindowShown(picker) &&
                            picker->cdsMaster->Active() && picker->cdsMaster->RecordCount() == 2;
                    },
                    "the complaint templates shown", 15000))
                return;
            QtHelpers::save(TQtUIService::Grab(picker), QStringLiteral("service_order_complaint_templates"));
            // The first row made current by a plain click, then each marked by a Ctrl click; a failure closes the
            // chooser (Esc) so that the card comes back.
            QTableView *view = tableOf(picker->dbgMaster);
            TwwDBGrid *grid = picker->dbgMaster;
            bool marked = view && re::ClickCell(view, view->model()->index(0, 1));
            for (int row = 0; marked && row < 2; ++row)
                marked = re::ClickCell(view, view->model()->index(row, 1), Qt::ControlModifier);
            if (!marked || !QtHelpers::waitUntil([grid] { return grid->SelectedCount() == 2; }, "both marked", 15000)) {
                re::PressKey(picker, Qt::Key_Escape);
                return;
            }
            picked = re::PressKey(picker, Qt::Key_Return);
        });
        EXPECT_TRUE(re::ClickWidget(dots));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked && FindOpenScreen<TfBaseEditGrid>() == nullptr; },
                                         "the templates chosen", 20000));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("CustomerComplain"))->AsString(),
                  s("Монтаж на багажник; Шум при спиране; Свети контролна лампа на двигателя"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_complaints_added"));

        TControl *ok = re::FindControl(card, QStringLiteral("btnOk"));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(re::Click(ok));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrder>() == nullptr; },
                                         "the order saved and closed", 15000));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(QStringLiteral("SELECT CustomerComplain FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              s("Монтаж на багажник; Шум при спиране; Свети контролна лампа на двигателя"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine WHERE Master_Id = 'SO-1-1' AND Type = 1")),
              QStringLiteral("4"));
}

// While it lives: the entry of the caption chosen by a click in the pop-up menu that opens.
struct MenuChooser {
    explicit MenuChooser(QString Entry) : entry(std::move(Entry))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || entry.isEmpty()) return;
            // An entry's text is its caption and, after a tab, its shortcut.
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&').section(u'\t', 0, 0) == entry) {
                    entry.clear();
                    const QPoint at = menu->actionGeometry(a).center();
                    QTimer::singleShot(0, menu, [menu, at] { re::ClickWidget(menu, at); });
                    return;
                }
        });
        timer.start(30);
    }
    QString entry;
    QTimer timer;
};

// Posting from the list: the current order (SO-1-1, dated 20.03.2024) is posted by "Осчетов..." → "Осчетоводи", the
// posting confirmed, "по сметка на клиента" chosen and today's date taken: it leaves the list, is posted today with
// its work status 3 and an invoice, and the books have no fault.
TEST_F(QtServiceOrderMenuTest, TheCurrentOrderIsPostedFromTheListOnAccountWithTodaysDate)
{
    auto texts = std::make_shared<QStringList>();
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->cdsMaster->RecordCount(), 1);
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, 0)));
        answer(texts, 1500, 1);
        {
            MenuChooser chooser(s("Осчетоводи"));
            auto *button = re::FindControl(list, QStringLiteral("btnPost"));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(re::Click(button));
            EXPECT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() == 0; },
                                             "the order gone from the list", 30000));
        }
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("service_order_list_posted"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    const QString told = texts->join(u'|');
    EXPECT_TRUE(told.contains(s("осчетоводите"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("kinds"))) << told.toStdString();
    EXPECT_TRUE(told.contains(s("Датата на документ СП00000001 е различна от текущата"))) << told.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("0"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT PostKind || '|' || WorkStatus || '|' || (PostingDate = DocumentDate) || "
                              "'|' || (Invoice_Id IS NOT NULL) FROM D_PostServiceOrderHeader WHERE Id = 'SO-1-1'")),
        QStringLiteral("1|3|1|1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT substr(PostingDate, 1, 8) = strftime('%Y%m%d', 'now', 'localtime') FROM "
                                    "D_PostServiceOrderHeader WHERE Id = 'SO-1-1'")),
              QStringLiteral("1"));
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The posted card of the demo's cash order SO-1-P1: its header pages, the part on "Артикули" and the service on
// "Услуги", the receiver and ledger description on "Продажба", who posted it and the work's hours on "Други данни",
// the check list read only with the order's values and the diagnostics under it, then "Документ" → "Генериране на продажба" opens a new sale document filled from the order by the copy
// template (its customer and its part, the order named), and the card closes.
// "История на артикули и услуги" of the card's "Документ" menu, on the open order СП00000001 (vehicle СИ000002) and on
// its vehicle's posted order СП00000101: the history of lines lists the lines of the vehicle's other posted orders,
// the newest first, and Esc closes it.
TEST_F(QtServiceOrderMenuTest, TheHistoryOfLinesListsTheVehiclesOtherPostedOrdersLines)
{
    QStringList seen;
    const bool ran = runClient([&] {
        // The history opened from the card's document menu: its codes in their order, its picture, closed by Esc.
        auto history = [&seen](TfBase *card, const char *picture) {
            TControl *documentMenu = re::FindControl(card, QStringLiteral("btnDocument"));
            ASSERT_NE(documentMenu, nullptr);
            bool clicked = false;
            Menu::whenMenu(s("История на артикули и услуги"), &clicked);
            EXPECT_TRUE(re::Click(documentMenu));
            auto shownHistory = []() -> TfBase * {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *b = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        b && b->pblForm_Id == 11460 && re::IsWindowShown(b) && b->cdsMaster->Active())
                        return b;
                return nullptr;
            };
            TfBase *list = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return (list = shownHistory()) != nullptr; }, "the history", 15000));
            EXPECT_TRUE(clicked);
            EXPECT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "in front", 15000));
            EXPECT_TRUE(dynamic_cast<TfBaseBrowse *>(list) != nullptr);
            EXPECT_EQ(TQtUIService::WindowOf(list)->windowTitle(), s("История на артикули и услуги"));
            QStringList codes;
            for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next())
                codes << list->cdsMaster->FieldByName(QStringLiteral("PostServiceOrder_Id"))->AsString() + u'/' +
                        list->cdsMaster->FieldByName(QStringLiteral("Code"))->AsString();
            list->cdsMaster->First();
            seen << codes.join(u',');
            // The columns the user reads, with their captions.
            QTableView *view = tableOf(dynamic_cast<TwwDBGrid *>(list->FindComponent(QStringLiteral("dbgMaster"))));
            ASSERT_NE(view, nullptr);
            QStringList captions;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                captions << view->model()->headerData(c, Qt::Horizontal).toString();
            for (const char *caption :
                 {"Номер на поръчка", "Дата", "Километраж", "Вид", "Код", "Описание", "Количество", "Стойност"})
                EXPECT_TRUE(captions.contains(s(caption))) << caption << " in " << captions.join(u',').toStdString();
            EXPECT_FALSE(captions.contains(QStringLiteral("Master_Id")));
            QtHelpers::save(TQtUIService::Grab(list), QString::fromLatin1(picture));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return shownHistory() == nullptr; }, "closed by Esc", 15000));
        };
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        history(card, "service_order_history_of_lines");
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));

        auto *posted = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(posted, nullptr);
        auto *view = openRow<TfEdPostSrvItemOrder>(posted, QStringLiteral("SO-1-P1"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(view));
        history(view, "posted_service_order_history_of_lines");
        EXPECT_TRUE(Menu::closeByButton(view));
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, QStringList({s("SO-1-P3/A-3002,SO-1-P1/A-3001,SO-1-P1/У000001"), s("SO-1-P3/A-3002")}));
}

TEST_F(QtServiceOrderMenuTest, ThePostedOrderShowsItsPagesAndMakesASaleFromItsDocumentMenu)
{
    const bool ran = runClient([&] {
        auto *posted = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(posted, nullptr);
        EXPECT_EQ(posted->cdsMaster->RecordCount(), 3);
        auto *card = openRow<TfEdPostSrvItemOrder>(posted, QStringLiteral("SO-1-P1"));
        ASSERT_NE(card, nullptr);
        QStringList tabs;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i) tabs << b->tabText(i).remove(u'&');
        for (const char *page : {"Общи данни", "Сервизно изделие", "Преглед и диагностика", "Продажба", "Други данни"})
            EXPECT_TRUE(tabs.contains(s(page))) << page << " in " << tabs.join(u',').toStdString();
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Cntr_Name"))->AsString(), s("Агро Дунав ЕООД"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("N_Make_MakeDescr"))->AsString(), s("Валмер"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("N_SubDocument_Name"))->AsString(),
                  s("Сервизна фактура на клиент"));
        // The parts' page first, with the order's part; the labour's page, clicked, with its service.
        auto rowsShown = [](TwwDBGrid *grid) {
            QTableView *view = tableOf(grid);
            return view && view->isVisible() && view->model() ? view->model()->rowCount() : -1;
        };
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return rowsShown(card->dbgDetail) == 1; }, "the part shown", 15000));
        EXPECT_EQ(card->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A-3001"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_card"));
        ASSERT_TRUE(showPage(card, s("Услуги")));
        ASSERT_TRUE(
            QtHelpers::waitUntil([&] { return rowsShown(card->dbgDetailSvr) == 1; }, "the labour shown", 15000));
        EXPECT_EQ(card->cdsDetailSvr->FieldByName(QStringLiteral("Code"))->AsString(), s("У000001"));
        EXPECT_EQ(rowsShown(card->dbgDetail), -1);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_labour"));
        // Back on "Артикули", Ctrl+D opens the details of the current part, not of the labour line.
        ASSERT_TRUE(showPage(card, s("Артикули")));
        ASSERT_TRUE(QtHelpers::waitUntil([&] { return rowsShown(card->dbgDetail) == 1; }, "the parts again", 15000));
        ASSERT_TRUE(re::PressKey(card, Qt::Key_D, Qt::ControlModifier));
        TfBrSrvLineDetails *details = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&details] {
                return (details = FindOpenScreen<TfBrSrvLineDetails>()) != nullptr && re::IsWindowShown(details) &&
                    details->cdsMaster->Active();
            },
            "the part's details shown", 15000));
        QStringList restricted;
        std::function<void(const Variant &)> flatten = [&](const Variant &v) {
            if (VarIsArray(v))
                for (const Variant &e : v.Elements()) flatten(e);
            else
                restricted << VarToStr(v);
        };
        flatten(details->pblRestrictFilter);
        EXPECT_TRUE(restricted.contains(QStringLiteral("SOL-1-P1-1"))) << restricted.join(u',').toStdString();
        EXPECT_FALSE(restricted.contains(QStringLiteral("SOL-1-P1-2"))) << restricted.join(u',').toStdString();
        EXPECT_TRUE(Menu::closeByEsc(details));
        // The sale's page: the invoice's receiver and the ledger description the order had.
        ASSERT_TRUE(showPage(card, s("Продажба")));
        re::ProcessPending();
        EXPECT_EQ(shown(card, "Receiver"), s("Петър Димитров"));
        EXPECT_EQ(shown(card, "LedgerSubjectType"), s("Клиент"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_sale"));
        // The other data: who posted it, where and when the work was done, the vehicle's response time.
        ASSERT_TRUE(showPage(card, s("Други данни")));
        re::ProcessPending();
        struct {
            const char *field, *text;
        } other[] = {{"PostUser_Id", "IVAN"},      {"SalesPerson_Id", "ТП-01"}, {"Location", "Клетка 2"},
                     {"StartTime", "09:15"},       {"FinishTime", "11:40"},     {"OrderTime", "09:00"},
                     {"DefaultResponseTime", "24"}};
        for (const auto &o : other) EXPECT_EQ(shown(card, o.field), s(o.text)) << o.field;
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_other"));
        // The check list's page: the order's values, no cell typed into; the diagnostics under it.
        EXPECT_TRUE(showPage(card, s("Преглед и диагностика")));
        ASSERT_TRUE(
            QtHelpers::waitUntil([&] { return rowsShown(card->dbgMasterDiag) == 1; }, "the diagnostics shown", 15000));
        EXPECT_EQ(card->cdsMasterDiag->FieldByName(QStringLiteral("Result"))->AsString(), s("До 75 кг"));
        auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(card->dbgCheck));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([table] { return table->isVisible(); }, "the check list shown", 15000));
        EXPECT_EQ(card->dbgCheck->Cells(1, 2), QStringLiteral("0.5"));
        EXPECT_EQ(card->dbgCheck->Cells(1, 3), QStringLiteral("110"));
        // The sheet's labels in Bulgarian.
        EXPECT_EQ(card->dbgCheck->Cells(2, 1), s("средни"));
        EXPECT_EQ(card->dbgCheck->Cells(1, 5), s("Да"));
        // The eight cylinders one text in the first cell of their row, the row's other cells empty.
        EXPECT_EQ(card->dbgCheck->Cells(1, 6), s("1ц. 2ц. 3ц. 4ц. 5ц. 6ц. 7ц. 8ц."));
        for (int col = 2; col <= 4; ++col) EXPECT_EQ(card->dbgCheck->Cells(col, 6), QString()) << col;
        EXPECT_TRUE(re::ClickWidget(table->viewport(), table->visualRect(table->model()->index(2, 1)).center()));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_7, Qt::NoModifier, QStringLiteral("7")));
        re::ProcessPending();
        EXPECT_EQ(card->dbgCheck->Cells(1, 2), QStringLiteral("0.5"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_service_order_check_list"));

        TfBase *sale = nullptr;
        {
            MenuChooser chooser(s("Генериране на продажба"));
            EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnDocument"))));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [&sale] {
                    for (int i = 0; i < Screen()->FormCount(); ++i)
                        if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                            f && f->pblForm_Id == 10111 && re::IsWindowShown(f))
                            sale = f;
                    return sale != nullptr;
                },
                "the sale document shown", 30000));
        }
        ASSERT_NE(sale, nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostSrvItemOrder>() == nullptr; },
                                         "the posted card closed", 15000));
        auto *doc = dynamic_cast<TfBaseEditMasterDetail *>(sale);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("3"));
        EXPECT_EQ(doc->cdsMaster->FieldByName(QStringLiteral("AppliesToDoc_Id"))->AsString(),
                  QStringLiteral("SO-1-P1"));
        EXPECT_EQ(doc->cdsMaster->FieldByName(QStringLiteral("ContragentOrderNo"))->AsString(),
                  QStringLiteral("2097000001"));
        // The order's part (its labour is no sale line).
        EXPECT_EQ(doc->cdsDetail->RecordCount(), 1);
        EXPECT_EQ(doc->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString(), QStringLiteral("A-3001"));
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("sale_from_posted_service_order"));
        // The new document is left unsaved: the question on closing it answered No.
        QTimer no;
        QObject::connect(&no, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible())
                for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
                    if (b->text().remove(u'&') == s("Не")) {
                        re::ClickWidget(b);
                        return;
                    }
        });
        no.start(50);
        EXPECT_TRUE(re::PressCloseButton(sale));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->pblForm_Id == 10111) return false;
                return true;
            },
            "the sale document closed", 15000));
        no.stop();
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    EXPECT_TRUE(ran);
}

// The administrator annuls the demo's cash order SO-1-P1 from its posted card: "Документ" → "Анулиране", the dialog
// dated by the order's posting day, a reason typed and Enter pressed, the question answered Yes: the order and its
// invoice are annulled with the reason, the card closes and the books have no fault. A second annulment of the
// annulled order opens no dialog and leaves the card open.
TEST_F(QtServiceOrderMenuTest, TheAdministratorAnnulsAPostedOrderFromItsCardWhichThenCloses)
{
    QString dated;
    const bool ran = runClient([&] {
        auto *posted = openNode<TfBrPostSrvItemOrder>(5, s("Приключени сервизни поръчки"));
        ASSERT_NE(posted, nullptr);
        auto *card = openRow<TfEdPostSrvItemOrder>(posted, QStringLiteral("SO-1-P1"));
        ASSERT_NE(card, nullptr);
        // Once the annul dialog is shown: its date kept, the reason typed key by key and Enter pressed.
        QTimer annulDialog;
        QObject::connect(&annulDialog, &QTimer::timeout, [&dated, &annulDialog] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *d = dynamic_cast<TfEdAnnulDocument *>(Screen()->Forms(i)); d && re::IsWindowShown(d)) {
                    annulDialog.stop();
                    dated = FormatDateTime(QStringLiteral("yyyymmdd"), d->eAnnulDate->Date());
                    QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("posted_service_order_annul"));
                    re::Click(d->eAnnulReason);
                    for (const QChar c : s("Грешка")) re::PressKey(d, Qt::Key_A, Qt::NoModifier, QString(c));
                    re::ProcessPending();
                    re::PressKey(d, Qt::Key_Return);
                    return;
                }
        });
        annulDialog.start(30);
        auto texts = std::make_shared<QStringList>();
        answer(texts);
        {
            MenuChooser chooser(s("Анулиране"));
            EXPECT_TRUE(re::Click(re::FindControl(card, QStringLiteral("btnDocument"))));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostSrvItemOrder>() == nullptr; },
                                             "the posted card closed", 30000));
        }
        EXPECT_TRUE(texts->join(u'|').contains(s("анулирате"))) << texts->join(u'|').toStdString();
        // Annulled already: the command does nothing and the card stays open.
        card = openRow<TfEdPostSrvItemOrder>(posted, QStringLiteral("SO-1-P1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger(), 1);
        card->acAnnul->Execute();
        re::ProcessPending();
        EXPECT_NE(FindOpenScreen<TfEdPostSrvItemOrder>(), nullptr);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(posted));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(dated, QStringLiteral("20240410"));
    EXPECT_EQ(stored(QStringLiteral("SELECT h.Annul || '|' || h.AnnulDescription || '|' || i.Annulled FROM "
                                    "D_PostServiceOrderHeader h JOIN D_SaleInvoiceHeader i ON i.Id = h.Invoice_Id "
                                    "WHERE h.Id = 'SO-1-P1'")),
              s("1|Грешка|1"));
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The card's header from its pages and tool bar: on "Допълнително" the invoiced customer's code typed (K-0002) and
// Tab pressed asks queChangeContragent (the order has part lines; No) and shows the new customer invoiced by name,
// the order's customer unchanged; "$" beside the currency opens the rate dialog, whose 1.5 becomes the order's factor;
// "Осчетов..." opens the menu of the two postings. Esc and No leave the stored order as it was.
TEST_F(QtServiceOrderMenuTest, TheInvoicedCustomerIsTypedAndTheRateAndPostButtonsOpenTheirChoices)
{
    {
        Database db;
        db.Open(databasePath());
        db.ExecScript(s("UPDATE N_SrvItem SET WarningNote = 'Клиентът иска старите части.' WHERE Comp_Id = '1' AND "
                        "Id = 'СИ000002'"));
    }
    QString asked, dropAsked, rateOffered, noteShown;
    bool noteHidden = false;
    QStringList postItems;
    const bool ran = runClient([&] {
        auto *list = openNode<TfBrServiceOrder>(5, s("Сервизни поръчки"));
        ASSERT_NE(list, nullptr);
        auto *card = openRow<TfEdServiceOrder>(list, QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        QWidget *window = TQtUIService::WindowOf(card);
        QSize last;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [window, &last] {
                const QSize now = window->size();
                const bool settled = window->isVisible() && now == last;
                last = now;
                return settled;
            },
            "the card settled", 15000));
        ASSERT_GT(card->cdsDetail->RecordCount(), 0);

        // The invoiced customer's code on the page "Допълнително".
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : window->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == s("Допълнително")) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(re::ClickTab(bar, page));
        re::ProcessPending();
        const TFieldLine *code = card->FieldLine(QStringLiteral("InvCntr_Code"));
        ASSERT_NE(code, nullptr);
        QWidget *codeEditor = TQtUIService::WidgetOf(static_cast<TControl *>(code->Editor));
        ASSERT_NE(codeEditor, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([codeEditor] { return codeEditor->isVisible(); },
                                         "the invoiced customer's code shown", 15000));
        EXPECT_TRUE(re::Click(static_cast<TControl *>(code->Editor)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        Menu::answer(QMessageBox::No, &asked);
        for (QChar ch : QStringLiteral("K-0002"))
            re::PressKey(card, Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
        re::PressKey(card, Qt::Key_Tab);
        re::ProcessPending();
        TDataSet *h = card->cdsMaster;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [h] { return h->FieldByName(QStringLiteral("InvToContragent_Id"))->AsString() == QLatin1String("2"); },
            "the customer invoiced taken", 15000));
        EXPECT_EQ(h->FieldByName(QStringLiteral("InvCntr_Name"))->AsString(), s("Стройинвест Варна АД"));
        EXPECT_EQ(h->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), QStringLiteral("3"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_invoiced_customer"));

        // "$" beside the currency on the first page.
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(u'&') == s("Общи данни")) EXPECT_TRUE(re::ClickTab(bar, i));
        re::ProcessPending();
        TControl *dollar = re::FindControl(card, QStringLiteral("btnCurrRate"));
        ASSERT_NE(dollar, nullptr);
        const TFieldLine *currency = card->FieldLine(QStringLiteral("Currency_Id"));
        ASSERT_NE(currency, nullptr);
        auto *currencyEditor = static_cast<TControl *>(currency->Editor);
        EXPECT_EQ(dollar->Parent(), currencyEditor->Parent());
        EXPECT_GE(dollar->Left(), currencyEditor->Left() + currencyEditor->Width());
        bool typed = false;
        QtHelpers::when(
            [] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i)); d && re::IsWindowShown(d))
                        return true;
                return false;
            },
            [&typed, &rateOffered] {
                TfChangeCurrencyRate *d = nullptr;
                for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                    d = dynamic_cast<TfChangeCurrencyRate *>(Screen()->Forms(i));
                rateOffered = d->eCurrency->Text() + u'|' + d->eFixing->Text();
                QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("service_order_rate_dialog"));
                re::Click(d->eFixing);
                re::PressKey(d, Qt::Key_A, Qt::ControlModifier);
                for (QChar ch : QStringLiteral("1.5"))
                    re::PressKey(d, ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_Period, Qt::NoModifier, QString(ch));
                typed = true;
                re::Click(d->btnOK);
            },
            "the rate dialog");
        EXPECT_TRUE(re::Click(dollar));
        EXPECT_TRUE(QtHelpers::waitUntil([&typed] { return typed; }, "the rate typed"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [h] { return h->FieldByName(QStringLiteral("CurrencyFactor"))->AsFloat() == 1.5; }, "the rate taken"));

        // "!" beside the vehicle: its warning note in the panel, "Затвори" hides it.
        TControl *warnings = re::FindControl(card, QStringLiteral("btnWarnings"));
        ASSERT_NE(warnings, nullptr);
        QWidget *panel = TQtUIService::WidgetOf(card->pShowWarning.get());
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        EXPECT_TRUE(re::Click(warnings));
        EXPECT_TRUE(QtHelpers::waitUntil([panel] { return panel->isVisible(); }, "the warning note shown"));
        noteShown = card->mWarningNote->Text();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("service_order_warning_note"));
        EXPECT_TRUE(re::Click(card->btnpWarningClose.get()));
        noteHidden = QtHelpers::waitUntil([panel] { return !panel->isVisible(); }, "the warning note hidden");

        // "Осчетов..." on the tool bar: its menu read and closed.
        TControl *post = re::FindControl(card, QStringLiteral("btnPost"));
        ASSERT_NE(post, nullptr);
        QtHelpers::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                        [&postItems] {
                            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                            for (QAction *a : menu->actions())
                                if (!a->isSeparator()) postItems << a->text().remove(u'&').section(u'\t', 0, 0);
                            menu->close();
                        },
                        "the posting menu");
        EXPECT_TRUE(re::Click(post));
        EXPECT_TRUE(QtHelpers::waitUntil([&postItems] { return !postItems.isEmpty(); }, "the posting menu read"));
        re::ProcessPending();

        Menu::answer(QMessageBox::No, &dropAsked);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(asked.contains(s("При промяна на контрагент"))) << asked.toStdString();
    EXPECT_EQ(rateOffered, QStringLiteral("BGN|1"));
    EXPECT_EQ(noteShown, s("Клиентът иска старите части."));
    EXPECT_TRUE(noteHidden);
    EXPECT_EQ(postItems, QStringList({s("Приключване"), s("Осчетоводяване и печат")}));
    EXPECT_EQ(stored(QStringLiteral("SELECT InvToContragent_Id || '/' || CurrencyFactor FROM D_ServiceOrderHeader "
                                    "WHERE Id = 'SO-1-1'")),
              QStringLiteral("3/1"));
}

}   // namespace QtServiceOrderMenuTestUnit
