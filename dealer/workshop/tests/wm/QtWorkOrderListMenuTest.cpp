// The dealer edition's work order list in the running client under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program, opened from the main window's "Дилърска версия" menu
// (folder "Сервиз") by the demo user of company 2: it lists the company's work orders, each with its reception's
// number, and no order of the workshop's own (one without a reception); it closes by Esc at 1280x800 and by its
// close button at 800x600. The work order card: its row clicked and Enter pressed in the list opens it; a save of an
// order whose driver is not checked is refused with nothing written; the contact person typed checks the driver; the
// save (Ctrl+S) stores it with its number and check list kept; it closes by its button, and opened again by Esc.
// Posting (F6): after the ORZ reminder a work order whose reception has no certificate is refused and not touched;
// with its certificate it is posted with its invoice and payment (the first kind in the kinds' dialog, in one server
// transaction), its contact person stored on its vehicle, the card closes, and the books have no fault.
// Advances (the document menu): an advance payment generated from the order opens for its invoiced customer; the
// customer's advance chosen in the picker becomes a deducting line, and the order posted on account deducts it.
// Transfers: the needed parts moved from the workshop store, a line cut before they are received: the user is told
// and nothing counts as given back; received, the next save gives back what the line no longer needs in a saved
// return transfer, once; "Трансфери инфо." lists both transfers. A new work order made on the card takes the shown
// order's reception and the empty check list; a card of an order posted meanwhile draws no number at its save.
// The list's own decisions over the row clicked: the print documents of the order's sub-document, the print type of
// a chosen form, the invoiced customer for the sale check, the check list as report parameters; F6 posts nothing;
// the parts' availability in the user's business group by the company's setting.
// Pictures go to <build>/screenshots.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "base/formbases/BaseBrowse.h"
#include "base/forms/Base.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/office/uEdGenerateAdvancePayment.h"
#include "sales/prepayment/uEdSaleAdvancePayment.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/RvProject.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QMap>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>

namespace QtWorkOrderListMenuTestUnit {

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

class QtWorkOrderListMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-orders-wm")); }
    // The client as the demo user of company 2 (its workshop's business group), body once the main window shows.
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
    // The main window's menu rolled out (this user's is rolled in at the left edge: its caption tab clicked).
    static void rollOutMenu()
    {
        if (fMain->AdvTPMainMenu->RolledOut()) return;
        QWidget *strip = TQtUIService::WidgetOf(fMain->AdvTPTMainMenu);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20)));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out"));
    }
    // While the list given is held elsewhere: each message box answered with Yes (else its accepting button), its
    // text kept; the kinds' dialog answered with the option one below the first (Down, Enter). The answerer holds
    // the list only weakly: once its holder lets it go, the turn still pending answers nothing (a turn of the event
    // loop can end before that turn is due, and the next box shown, the next posting's first, would be answered
    // for a list nobody reads).
    static void answerAll(const std::shared_ptr<QStringList> &list, int downs, int tries = 1500)
    {
        QTimer::singleShot(20, qApp, [held = std::weak_ptr<QStringList>(list), downs, tries] {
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
                if (auto *info = dynamic_cast<TfItemInfo *>(Screen()->Forms(i)); info && re::IsWindowShown(info)) {
                    *texts << QStringLiteral("item info ") + info->dbeItem->Text() + u'#' +
                            QString::number(quintptr(info));
                    re::PressKey(info, Qt::Key_Return);
                }
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *kinds = dynamic_cast<TfSelectOption *>(Screen()->Forms(i));
                    kinds && re::IsWindowShown(kinds) && !texts->contains(QStringLiteral("kinds"))) {
                    *texts << QStringLiteral("kinds");
                    QtHelpers::save(TQtUIService::Grab(kinds), QStringLiteral("dealer_work_order_post_kinds"));
                    // The option chosen by the arrows (Down, Up for the first: a choice made, not the one given).
                    re::PressKey(kinds, Qt::Key_Down);
                    if (downs == 0) re::PressKey(kinds, Qt::Key_Up);
                    for (int d = 1; d < downs; ++d) re::PressKey(kinds, Qt::Key_Down);
                    re::PressKey(kinds, Qt::Key_Return);
                }
            if (tries > 0) answerAll(texts, downs, tries - 1);
        });
    }
    // F6 pressed on the card, every question answered as answerAll does until `done` holds; the texts asked.
    static QStringList postByF6(TfEdServiceOrderVostrel *card, int downs, const std::function<bool(int)> &done)
    {
        auto answers = std::make_shared<QStringList>();
        answerAll(answers, downs);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F6));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&answers, done] { return QApplication::activeModalWidget() == nullptr && done(int(answers->size())); },
            "the posting's end", 30000))
            << answers->join(u'|').toStdString() << " / "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "")
            << " "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->windowTitle().toStdString()
                                                  : std::string());
        re::RunEventLoop(300);
        QStringList asked;
        for (const QString &t : *answers) asked << t.section(u'#', 0, 0);
        answers.reset();
        re::RunEventLoop(100);
        return asked;
    }
    // A command of the card's document menu ("Документ") clicked; true once the menu took the click.
    static bool documentCommand(TfEdServiceOrderVostrel *card, const QString &caption)
    {
        bool clicked = false;
        Menu::whenMenu(caption, &clicked);
        EXPECT_TRUE(re::Click(card->btnDocument));
        return QtHelpers::waitUntil([&clicked] { return clicked; }, "the menu command clicked");
    }
    // The line grid's cell of the line with the code, in the column of the caption, clicked.
    static bool clickLineCell(TfEdServiceOrderVostrel *card, const QString &code, const QString &caption)
    {
        QWidget *w = TQtUIService::WidgetOf(card->dbgDetail);
        auto *view = qobject_cast<QTableView *>(w);
        if (!view && w) view = w->findChild<QTableView *>();
        if (!view) return false;
        // The header pages take the card's height: the form is scrolled down to the lines, as a user does by its
        // scroll bar.
        for (QScrollArea *area : TQtUIService::WindowOf(card)->findChildren<QScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!bar || !bar->isVisible() || !area->isAncestorOf(view)) continue;
            for (int i = 0; i < 60 && bar->value() < bar->maximum(); ++i) {
                re::ClickWidget(bar, QPoint(bar->width() / 2, bar->height() - 4));
                re::ProcessPending();
            }
        }
        int row = 0, column = -1;
        TDataSet *d = card->cdsDetail;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Code"))->AsString() == code) break;
        if (d->Eof()) return false;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) column = c;
        if (column < 0) return false;
        return re::ClickCell(view, view->model()->index(row, column));
    }
    // The card's page "Приемане" shown by its tab, the field's editor clicked, the value typed and Tab pressed.
    static void typeOnReceptionPage(TfEdServiceOrderVostrel *card, const char *field, const QString &value)
    {
        typeOnPage(card, QStringLiteral("Приемане"), field, value);
    }
    // The same on the card's page of the caption given (an empty value clears the field).
    static void typeOnPage(TfEdServiceOrderVostrel *card, const QString &caption, const char *field,
                           const QString &value)
    {
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == caption) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(page).center()));
        TControl *editor = re::FindControl(card, QStringLiteral("ed") + QString::fromLatin1(field));
        // A field the card lays out by its declaration: its line's editor.
        if (!editor)
            if (const TFieldLine *line = card->FieldLine(QString::fromLatin1(field)))
                editor = static_cast<TControl *>(line->Editor);
        ASSERT_NE(editor, nullptr) << field;
        ASSERT_TRUE(
            QtHelpers::waitUntil([editor] { return TQtUIService::WidgetOf(editor)->isVisible(); }, "the editor shown"));
        EXPECT_TRUE(re::Click(editor));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
        if (value.isEmpty()) EXPECT_TRUE(re::PressKey(card, Qt::Key_Delete));
        for (const QChar ch : value) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        re::ProcessPending();
    }
    // The transfer card (10411) this test sees open, the newest first.
    static TfBase *transferCard()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->CheckQueryFormID(10411)) return f;
        return nullptr;
    }
    // A screen known by its catalogue id closed by its close button (else by Esc); true once it is gone.
    static bool closeForm(TfBase *form, int formId, bool byEsc)
    {
        if (byEsc) {
            if (re::FormInFront() != form) re::ClickWidget(re::WindowOf(form), QPoint(3, 3));
            EXPECT_TRUE(QtHelpers::waitUntil([form] { return re::FormInFront() == form; }, "the screen in front"));
            EXPECT_TRUE(re::PressKey(form, Qt::Key_Escape));
        } else {
            EXPECT_TRUE(re::PressCloseButton(form));
        }
        return QtHelpers::waitUntil(
            [formId] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        f && f->CheckQueryFormID(formId) && re::IsWindowShown(f))
                        return false;
                return true;
            },
            byEsc ? "closed by Esc" : "closed by its button");
    }
    // What the card's editor of a header field shows (empty when the card has none).
    static QString shownText(TfBase *card, const QString &field)
    {
        TControl *editor = re::FindControl(card, QStringLiteral("ed") + field);
        if (!editor)
            if (const TFieldLine *line = card->FieldLine(field)) editor = static_cast<TControl *>(line->Editor);
        QWidget *w = editor ? TQtUIService::WidgetOf(editor) : nullptr;
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit && w) edit = w->findChild<QLineEdit *>();
        return edit ? edit->text() : QString();
    }
    // The list grid's headers and what its current row shows under them.
    static QMap<QString, QString> shownRow(TfBrServiceOrderVostrel *list)
    {
        QMap<QString, QString> out;
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(list->dbgMaster));
        if (!view) view = TQtUIService::WidgetOf(list->dbgMaster)->findChild<QTableView *>();
        if (!view || !view->currentIndex().isValid()) return out;
        const int row = view->currentIndex().row();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                out.insert(view->model()->headerData(c, Qt::Horizontal).toString(),
                           view->model()->index(row, c).data().toString());
        return out;
    }
    // The row of the list clicked and Enter pressed: the work order card shown.
    static TfEdServiceOrderVostrel *openRow(TfBrServiceOrderVostrel *list, const QString &id)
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
        TfEdServiceOrderVostrel *card = nullptr;
        QtHelpers::waitUntil(
            [&card] {
                return (card = FindOpenScreen<TfEdServiceOrderVostrel>()) != nullptr && re::IsWindowShown(card);
            },
            "the card shown");
        return card;
    }
};

TEST_F(QtWorkOrderListMenuTest, TheListFromTheMenuShowsTheReceptionsWorkOrdersAndCloses)
{
    // What the database holds: company 2's work orders (those of a reception) with their receptions' numbers.
    const QList<QStringList> expected =
        rows(QStringLiteral("SELECT h.Id, m.DocumentNo FROM D_ServiceOrderHeader h JOIN D_MainServiceOrder m ON "
                            "m.Comp_Id = h.Comp_Id AND m.Id = h.ServiceMaster_Id WHERE h.Comp_Id = '2' ORDER BY "
                            "h.DocumentDate, h.DocumentNo"));
    ASSERT_FALSE(expected.isEmpty());
    const QString customer = stored(QStringLiteral(
        "SELECT c.Name FROM D_ServiceOrderHeader h JOIN N_Contragent c ON c.Comp_Id = h.Comp_Id AND c.Id = "
        "h.Contragent_Id WHERE h.Comp_Id = '2' AND h.Id = 'SO-2-3' AND h.InvToContragent_Id = h.Contragent_Id"));
    ASSERT_FALSE(customer.isEmpty());
    // Each work status shown by the list: the orders take the four statuses in turn, the list opened again for each
    // turn; each row shows its status's caption, not the stored number.
    const QStringList statusCaptions{QStringLiteral("Отворена"), QStringLiteral("В работа"),
                                     QStringLiteral("Приключена"), QStringLiteral("Осчетоводена")};
    QStringList statusExpected, statusShown;
    const bool ran = runInCompany2([&] {
        fMain->SetBounds(0, 0, 1280, 800);
        re::ProcessPending();
        for (int turn = 0; turn * expected.size() < 4; ++turn) {
            for (int i = 0; i < expected.size(); ++i) {
                const int status = (turn * expected.size() + i) % 4;
                exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET WorkStatus = %1 WHERE Comp_Id = '2' AND Id = "
                                    "'%2';")
                         .arg(status)
                         .arg(expected[i][0]));
                statusExpected << expected[i][0] + QLatin1Char(':') + statusCaptions[status];
            }
            rollOutMenu();
            auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
            ASSERT_NE(list, nullptr);
            re::RunEventLoop(100);
            for (int row = 0; row < expected.size(); ++row) {
                ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
                re::ProcessPending();
                statusShown << list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() + QLatin1Char(':') +
                        shownRow(list).value(QStringLiteral("Статус на работата"));
            }
            EXPECT_TRUE(Menu::closeByEsc(list));
        }
        for (const QSize &size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString s = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            SCOPED_TRACE(s.toStdString());
            fMain->SetBounds(0, 0, size.width(), size.height());
            re::ProcessPending();
            re::RunEventLoop(200);
            rollOutMenu();
            auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
            ASSERT_NE(list, nullptr);
            TDataSet *d = list->cdsMaster;
            QList<QStringList> shown;
            for (d->First(); !d->Eof(); d->Next())
                shown << QStringList{d->FieldByName(QStringLiteral("Id"))->AsString(),
                                     d->FieldByName(QStringLiteral("MainDocument_No"))->AsString()};
            EXPECT_EQ(shown, expected);
            d->First();
            re::RunEventLoop(100);
            // The ready order's row clicked: its customers by name (no id column), its totals with two decimals.
            if (size.width() == 1280) {
                int row = 0;
                for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != u"SO-2-3"; d->Next())
                    ++row;
                d->First();
                re::ProcessPending();
                ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row)));
                re::ProcessPending();
                const QMap<QString, QString> cells = shownRow(list);
                EXPECT_EQ(cells.value(QStringLiteral("Клиент")), customer) << cells.keys().join(u'|').toStdString();
                EXPECT_EQ(cells.value(QStringLiteral("Фактура на (име)")), customer);
                EXPECT_FALSE(cells.contains(QStringLiteral("Контрагент")));
                EXPECT_FALSE(cells.contains(QStringLiteral("Фактура на")));
                EXPECT_EQ(cells.value(QStringLiteral("Стойност с ДДС")), QStringLiteral("421.10"));
                EXPECT_EQ(cells.value(QStringLiteral("Стойност без ДДС във валута")), QStringLiteral("350.92"));
            }
            QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_orders_%1").arg(s));
            if (size.width() == 1280)
                EXPECT_TRUE(Menu::closeByEsc(list));
            else
                EXPECT_TRUE(Menu::closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(statusShown.join(u'|').toStdString(), statusExpected.join(u'|').toStdString());
}

TEST_F(QtWorkOrderListMenuTest, TheCardOpensByEnterChecksTheDriverAndSavesWithItsNumber)
{
    // The order of the first reception, its driver not yet checked.
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET _DriverChecked = 0, _Contact_Id = NULL WHERE Comp_Id = '2' "
                        "AND Id = 'SO-2-1';"));
    const QString checkList =
        stored(QStringLiteral("SELECT CheckData FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(checkList.isEmpty());
    const QString stamp =
        stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    QString refused;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("MainDocument_No"))->AsString(),
                  QStringLiteral("ПР00000001"));
        // Its parts on "Артикули", its labour on "Услуги".
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        EXPECT_EQ(card->cdsDetailSvr->RecordCount(), 2);
        // Parts are priced for the invoiced customer, whom the sale check reads too.
        EXPECT_EQ(card->GetCheckSaleField(chfnContrId),
                  card->cdsMaster->FindField(QStringLiteral("InvToContragent_Id")));

        // The reception's page: its tab clicked.
        QTabBar *bar = nullptr;
        int page = -1;
        for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
            for (int i = 0; i < b->count(); ++i)
                if (b->tabText(i).remove(u'&') == QStringLiteral("Приемане")) {
                    bar = b;
                    page = i;
                }
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(re::ClickWidget(bar, bar->tabRect(page).center()));
        auto type = [card](const char *field, const QString &value) {
            TControl *editor = re::FindControl(card, QStringLiteral("ed") + QString::fromLatin1(field));
            ASSERT_NE(editor, nullptr) << field;
            ASSERT_TRUE(QtHelpers::waitUntil([editor] { return TQtUIService::WidgetOf(editor)->isVisible(); },
                                             "the editor shown"));
            EXPECT_TRUE(re::Click(editor));
            if (auto *line = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(editor))) line->selectAll();
            for (const QChar ch : value) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
            re::ProcessPending();
        };

        // The driver's name typed and saved with the driver not checked: refused, said, nothing written.
        type("DriverName", QStringLiteral("Иван Петров"));
        Menu::answer(QMessageBox::Ok, &refused);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([&refused] { return !refused.isEmpty(); }, "the refusal"));
        re::ProcessPending();
        EXPECT_EQ(stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                        "'SO-2-1'")),
                  stamp);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DriverName"))->AsString(),
                  QStringLiteral("Иван Петров"));

        // The contact person typed checks the driver.
        type("_Contact_Id", QStringLiteral("Петър Колев"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("_DriverChecked"))->AsInteger(), 1);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_card"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        EXPECT_TRUE(card->pblSuccessSave);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), QStringLiteral("СП00000001"));
        EXPECT_TRUE(Menu::closeByButton(card));

        // Opened again: what was saved is read back; Esc closes it.
        card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("_Contact_Id"))->AsString(),
                  QStringLiteral("Петър Колев"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.contains(QStringLiteral("шофьора"))) << refused.toStdString();
    // One save reached the server: its number, the contact and the checked driver; the check list the workshop's
    // card wrote is kept.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT DocumentNo, _Contact_Id, DriverName, _DriverChecked, CheckData = '%1', "
                            "C_Datetime <> '%2' "
                            "FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")
                 .arg(checkList, stamp)),
        (QList<QStringList>{{QStringLiteral("СП00000001"), QStringLiteral("Петър Колев"), QStringLiteral("Иван Петров"),
                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}}));
}

TEST_F(QtWorkOrderListMenuTest, PostingRefusesAWorkOrderWithoutCertificateAndPostsWithPayment)
{
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    // The reception's certificate taken away for the first try; a contact person with a quote in it.
    exec(QStringLiteral("UPDATE D_CarInspectionVostrel SET SrvOrder_Id = 'MSO-2-X' WHERE Comp_Id = '2' AND Id = "
                        "'CI-2-1'; UPDATE D_ServiceOrderHeader SET _Contact_Id = 'Д''Арсо Колев', _DriverChecked = 1 "
                        "WHERE Comp_Id = '2' AND Id = 'SO-2-1';"));
    const QString stamp =
        stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    const QString vehicle =
        stored(QStringLiteral("SELECT SrvItem_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(vehicle.isEmpty());
    QStringList refusal, posting;
    QString afterRefusal;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        // Two boxes: the reminder, then the refusal.
        refusal = postByF6(card, 0, [](int asked) { return asked >= 2; });
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return re::IsWindowShown(card); }, "the card back"));
        afterRefusal =
            stored(QStringLiteral("SELECT C_Datetime FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));

        // The certificate back: posted with its invoice and payment.
        exec(QStringLiteral("UPDATE D_CarInspectionVostrel SET SrvOrder_Id = 'MSO-2-1' WHERE Comp_Id = '2' AND Id = "
                            "'CI-2-1';"));
        posting = postByF6(card, 0, [this](int) {
            return stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                         "'SO-2-1'")) == QStringLiteral("1");
        });
        // The order is the posted order's now: the card closes instead of showing an empty record.
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; },
                                         "the card closed after the posting"));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_order_posted"));
        // The list read again: the posted order is not among the open ones.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [list] { return !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SO-2-1")), {}); },
            "the list without the posted order"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    ASSERT_GE(refusal.size(), 2) << refusal.join(u'|').toStdString();
    EXPECT_TRUE(refusal[0].contains(QStringLiteral("ORZ"))) << refusal[0].toStdString();
    EXPECT_TRUE(refusal[1].contains(QStringLiteral("свидетелство"))) << refusal[1].toStdString();
    EXPECT_FALSE(refusal.contains(QStringLiteral("kinds")));
    EXPECT_EQ(afterRefusal, stamp);
    EXPECT_TRUE(posting.contains(QStringLiteral("kinds"))) << posting.join(u'|').toStdString();
    EXPECT_TRUE(posting.value(0).contains(QStringLiteral("ORZ"))) << posting.join(u'|').toStdString();
    // The reception keeps its other work order (ПР00000001-02): asked whether the vehicle stays, Yes.
    EXPECT_FALSE(posting.filter(QStringLiteral("остава ли в сервиза")).isEmpty()) << posting.join(u'|').toStdString();
    // The user is told the document the order became.
    const QString invoiceNo = stored(QStringLiteral("SELECT i.DocumentNo FROM D_SaleInvoiceHeader i JOIN "
                                                    "D_PostServiceOrderHeader p ON p.Comp_Id = i.Comp_Id AND "
                                                    "p.Invoice_Id = i.Id WHERE p.Comp_Id = '2' AND p.Id = 'SO-2-1'"));
    ASSERT_FALSE(invoiceNo.isEmpty());
    EXPECT_TRUE(posting.last().contains(invoiceNo)) << posting.join(u'|').toStdString();
    // Posted by the first kind (an invoice and its payment), the edition's columns with it; the vehicle
    // has the order's contact person, quote and all.
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NOT NULL) || ':' || ServiceMaster_Id || "
                                    "':' || IsStayVehicle || ':' || WorkStatus FROM D_PostServiceOrderHeader WHERE "
                                    "Comp_Id = '2' AND Id = 'SO-2-1'")),
              QStringLiteral("0:1:MSO-2-1:1:3"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT _Contact_id FROM N_SrvItem WHERE Comp_Id = '2' AND Id = '%1'").arg(vehicle)),
        QStringLiteral("Д'Арсо Колев"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// ПР00000001-02 is paid "В БРОЙ", its own cash flag (DirectPay) never set: posted by F6 with the first kind (an
// invoice and its payment), it is paid in cash as its payment method says, not left open on the customer's
// account. The invoice has its cash payment (its "/1" document, the cash desk's account debited by the whole),
// nothing of it is left to pay, and the books have no fault.
TEST_F(QtWorkOrderListMenuTest, AWorkOrderPaidInCashIsPostedWithItsCashPayment)
{
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    ASSERT_EQ(stored(QStringLiteral("SELECT PayMethod_Id || ':' || DirectPay FROM D_ServiceOrderHeader WHERE Comp_Id = "
                                    "'2' AND Id = 'SO-2-3'")),
              QStringLiteral("В БРОЙ:0"));
    QStringList posting, shownTotals;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-3"));
        ASSERT_NE(card, nullptr);
        // Its totals shown with their two decimals.
        for (const char *field : {"TotalVAT", "TotalVAT_LCY"})
            if (const QString t = shownText(card, QString::fromLatin1(field)); !t.isEmpty()) shownTotals << t;
        posting = postByF6(card, 0, [this](int) {
            return stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                         "'SO-2-3'")) == QStringLiteral("1");
        });
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_order_posted_in_cash"));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(posting.contains(QStringLiteral("kinds"))) << posting.join(u'|').toStdString();
    const QString invoice =
        QStringLiteral("(SELECT Invoice_Id FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                       "'SO-2-3')");
    const QString number = stored(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Comp_Id = '2' AND "
                                                 "Id = %1")
                                      .arg(invoice));
    ASSERT_FALSE(number.isEmpty()) << posting.join(u'|').toStdString();
    EXPECT_FALSE(shownTotals.isEmpty());
    for (const QString &t : shownTotals) EXPECT_EQ(t, QStringLiteral("421.10"));
    EXPECT_EQ(stored(QStringLiteral("SELECT DirectPay || ':' || printf('%.2f', TotalVAT_LCY) || ':' || printf('%.2f', "
                                    "Remaining) FROM D_SaleInvoiceHeader WHERE Comp_Id = '2' AND Id = %1")
                         .arg(invoice)),
              QStringLiteral("1:421.10:0.00"));
    // The posted work order keeps its own number; the invoice has the number of its own series.
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo FROM D_PostServiceOrderHeader WHERE Comp_Id = '2' AND Id = "
                                    "'SO-2-3'")),
              QStringLiteral("ПР00000001-02"));
    EXPECT_NE(number, QStringLiteral("ПР00000001-02"));
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT Series_Id FROM D_SaleInvoiceHeader WHERE Comp_Id = '2' AND Id = %1").arg(invoice)),
        stored(QStringLiteral("SELECT PostingSeries_Id FROM C_PostingSetup WHERE Comp_Id = '2'")));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(DebitAmount)) FROM G_LEntry WHERE Comp_Id = '2' AND "
                                    "DocumentNo = '%1/1' AND GLAccount_Id = '501'")
                         .arg(number)),
              QStringLiteral("421.10"));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT sum(Opened) FROM G_ContragentEntry WHERE Comp_Id = '2' AND Document_Id = %1")
                   .arg(invoice)),
        QStringLiteral("0"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// Автоцентър Витоша ЕООД, the first work order's invoiced customer, paid 125.00 on the demo's advance АВ-0002 (its
// advance invoice posted and paid in cash while the demo was made); its advance АВ-0001 is not invoiced yet.
TEST_F(QtWorkOrderListMenuTest, AnAdvanceFromTheDocumentMenuIsDeductedWhenTheWorkOrderIsPosted)
{
    // What is left on the advance: its account's credits less its debits under it.
    const QString left = QStringLiteral("SELECT printf('%.2f', sum(CreditAmount - DebitAmount)) FROM G_LEntry WHERE "
                                        "Comp_Id = '2' AND GLAccount_Id = '412' AND AccountDimension_Id = 'АВ-0002'");
    ASSERT_EQ(stored(left), QStringLiteral("125.00"));
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    // The advances' account posts as the company's 20 % goods.
    exec(QStringLiteral("UPDATE G_LAccount SET VATProd_PostingGroup = 'ДДС20' WHERE Comp_Id = '2' AND Id = '412';"));
    const QString customerCode =
        stored(QStringLiteral("SELECT Code FROM N_Contragent WHERE Comp_Id = '2' AND Id = '7'"));
    const QString subDocument =
        stored(QStringLiteral("SELECT DocSubType_Id FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"));
    ASSERT_FALSE(customerCode.isEmpty());
    ASSERT_FALSE(subDocument.isEmpty());
    QString advanceFor, added, total;
    bool noneMarkedAdded = true;
    QStringList posting;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);

        // A new advance payment for the invoiced customer, left unsaved for the user.
        ASSERT_TRUE(documentCommand(card, QStringLiteral("Генериране на авансово плащане")));
        TfEdSaleAdvancePayment *advance = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&advance] {
                return (advance = FindOpenScreen<TfEdSaleAdvancePayment>()) != nullptr && re::IsWindowShown(advance);
            },
            "the advance payment opened"));
        EXPECT_EQ(advance->GetFormCaller(), nullptr);
        advanceFor = advance->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString() + u'|' +
            advance->cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString() + u'|' +
            advance->cdsMaster->FieldByName(QStringLiteral("N_Contragent_Code"))->AsString() + u'|' +
            advance->cdsMaster->FieldByName(QStringLiteral("DocSubType_Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(advance), QStringLiteral("dealer_work_order_new_advance"));
        QString dropAsked;
        Menu::answer(QMessageBox::No, &dropAsked);
        EXPECT_TRUE(Menu::closeByButton(advance));

        // From here every question is answered (Yes), the kinds' dialog with the second kind.
        auto answers = std::make_shared<QStringList>();
        answerAll(answers, 1);
        struct TStop {
            std::shared_ptr<QStringList> &list;
            QStringList &kept;
            ~TStop()
            {
                if (list) kept = *list;
                list.reset();
                re::RunEventLoop(100);
            }
        } stop{answers, posting};

        // The picker's OK with no advance marked: the user is told, no line is added.
        // The advance's line stands on the labour page "Услуги", never among the parts.
        auto deduction = [card] {
            return card->cdsDetailSvr->Locate(QStringLiteral("AccountDimension_Id"), Variant(QStringLiteral("АВ-0002")),
                                              {});
        };
        auto amongParts = [card] {
            return card->cdsDetail->Locate(QStringLiteral("AccountDimension_Id"), Variant(QStringLiteral("АВ-0002")),
                                           {});
        };
        TfEdGenerateAdvancePayment *picker = nullptr;
        auto offered = [&picker] {
            return (picker = FindOpenScreen<TfEdGenerateAdvancePayment>()) != nullptr && re::IsWindowShown(picker) &&
                picker->cdsMaster->Active();
        };
        ASSERT_TRUE(re::WaitWindowSettled(card));
        ASSERT_TRUE(documentCommand(card, QStringLiteral("Добавяне на авансови плащания")));
        ASSERT_TRUE(QtHelpers::waitUntil(offered, "the advances offered"));
        EXPECT_TRUE(re::Click(picker->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&answers] { return !answers->filter(QStringLiteral("Не е маркирано")).isEmpty(); }, "none marked told"));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGenerateAdvancePayment>() == nullptr; },
                                         "the picker closed"));
        noneMarkedAdded = deduction();

        // The paid advance chosen: a line deducting it.
        ASSERT_TRUE(re::WaitWindowSettled(card));
        ASSERT_TRUE(documentCommand(card, QStringLiteral("Добавяне на авансови плащания")));
        ASSERT_TRUE(QtHelpers::waitUntil(offered, "the advances offered"));
        QtHelpers::save(TQtUIService::Grab(picker), QStringLiteral("dealer_work_order_advances"));
        bool marked = false;
        Menu::whenMenu(QStringLiteral("Маркирай всички"), &marked);
        EXPECT_TRUE(re::Click(picker->btnMarks));
        EXPECT_TRUE(QtHelpers::waitUntil([picker] { return picker->SumSelected() > 0; }, "the advance marked"));
        EXPECT_TRUE(re::Click(picker->btnOk));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdGenerateAdvancePayment>() == nullptr; },
                                         "the picker closed by OK"));
        ASSERT_TRUE(QtHelpers::waitUntil(deduction, "the deduction added")) << answers->join(u'|').toStdString();
        TDataSet *labour = card->cdsDetailSvr;
        added = labour->FieldByName(QStringLiteral("Type"))->AsString() + u'|' +
            labour->FieldByName(QStringLiteral("Code"))->AsString() + u'|' +
            labour->FieldByName(QStringLiteral("Quantity"))->AsString() + u'|' +
            labour->FieldByName(QStringLiteral("UnitPrice"))->AsString() + u'|' +
            labour->FieldByName(QStringLiteral("Description"))->AsString() + u'|' +
            labour->FieldByName(QStringLiteral("VATProdPostGroup_Id"))->AsString();
        EXPECT_FALSE(amongParts());
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->State() == dsBrowse && card->cdsDetail->ChangeCount() == 0 &&
                    card->cdsDetailSvr->ChangeCount() == 0;
            },
            "saved"));
        // Read again (F5): still on the labour page.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F5));
        re::RunEventLoop(300);
        EXPECT_TRUE(QtHelpers::waitUntil(deduction, "the deduction read again"));
        EXPECT_FALSE(amongParts());
        total = QString::number(card->cdsMaster->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat(), 'f', 2);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_advance_line"));

        // Posted on the customer's account (the second kind).
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F6));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; },
                                         "the card closed after the posting", 30000))
            << answers->join(u'|').toStdString();
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    // The advance opens for the invoiced customer, by its code too, with the order's sub-document.
    EXPECT_EQ(advanceFor, QStringLiteral("7|2|%1|%2").arg(customerCode, subDocument));
    EXPECT_FALSE(noneMarkedAdded);
    // The line takes the advance's own description and its account's VAT product group.
    EXPECT_EQ(added, QStringLiteral("2|412|-1|125|Аванс по работна карта ПР00000001-02|ДДС20")) << added.toStdString();
    // 246.83 of parts and labour less the advance.
    EXPECT_EQ(total, QStringLiteral("121.83"));
    EXPECT_TRUE(posting.contains(QStringLiteral("kinds"))) << posting.join(u'|').toStdString();
    EXPECT_EQ(posting.filter(QStringLiteral("Грешка")), QStringList());
    // The invoice deducts the advance: 412 debited under the advance, nothing left on it.
    EXPECT_EQ(stored(QStringLiteral("SELECT p.PostKind || '|' || printf('%.2f', i.TotalValue_LCY) || '|' || (SELECT "
                                    "printf('%.2f', sum(e.DebitAmount)) FROM G_LEntry e WHERE e.Document_Id = i.Id "
                                    "AND e.GLAccount_Id = '412' AND e.AccountDimension_Id = 'АВ-0002') FROM "
                                    "D_PostServiceOrderHeader p JOIN D_SaleInvoiceHeader i ON i.Comp_Id = p.Comp_Id "
                                    "AND i.Id = p.Invoice_Id WHERE p.Comp_Id = '2' AND p.Id = 'SO-2-1'")),
              QStringLiteral("1|121.83|125.00"))
        << posting.join(u'|').toStdString();
    EXPECT_EQ(stored(left), QStringLiteral("0.00"));
    // The customer owes the invoice less the advance: its open entry is 121.83 + 20 % VAT.
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', sum(c.Amount)) FROM G_ContragentEntry c JOIN "
                                    "D_PostServiceOrderHeader p ON p.Comp_Id = c.Comp_Id AND p.Invoice_Id = "
                                    "c.Document_Id WHERE p.Comp_Id = '2' AND p.Id = 'SO-2-1'")),
              QStringLiteral("146.20"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The workshop store of the service's business group is the showroom's, through a transit group of company 2.
TEST_F(QtWorkOrderListMenuTest, ACutLineGivesBackWhatWasMovedToTheWorkOrderOnceAndTheTransfersAreListed)
{
    exec(QStringLiteral(
        "INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, IsStore) VALUES ('9', '2', 'Транзит', 0);"
        "UPDATE N_BusinessGroup SET SrvStoreBG_Id = '1' WHERE Comp_Id = '2' AND Id = '2';"
        "UPDATE C_InventorySetup SET DefaultTransitBG = '9' WHERE Id = '2';"
        "UPDATE D_ServiceOrderLine SET Quantity = 3, Quantity_Base = 3 WHERE Comp_Id = '2' AND Id = 'SOL-2-1-1';"));
    const QString item =
        stored(QStringLiteral("SELECT Code FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = 'SOL-2-1-1'"));
    ASSERT_FALSE(item.isEmpty());
    Database books;
    books.Open(databasePath(), QString());
    TLedgerCheck ledger(books);
    const QString stock =
        stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '2'"));
    QStringList asked;
    QString movedAfterTransfer, notBackTold, beforeReceipt, afterCut, afterSecondSave;
    int listed = -1;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        // The lines in sight: the card as large as the main window lets it be.
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(re::WaitWindowSettled(card));
        auto answers = std::make_shared<QStringList>();
        answerAll(answers, 0);
        // The answering stops with the case, however it ends.
        struct TStop {
            std::shared_ptr<QStringList> &list;
            ~TStop()
            {
                list.reset();
                re::RunEventLoop(100);
            }
        } stop{answers};

        // The needed parts: the server writes the transfer, which opens; the moved quantities grow by it.
        ASSERT_TRUE(documentCommand(card, QStringLiteral("Генериране на трансфер от склад")));
        TfBase *transfer = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&transfer] { return (transfer = transferCard()) != nullptr && re::IsWindowShown(transfer); },
            "the needed parts' transfer opened"))
            << answers->join(u'|').toStdString();
        QtHelpers::save(TQtUIService::Grab(transfer), QStringLiteral("dealer_work_order_needed_transfer"));
        movedAfterTransfer = stored(QStringLiteral(
            "SELECT group_concat(Code || ':' || _QtyAddToTransfer || ':' || _QtyAddToReturnTransfer, ' ') FROM (SELECT "
            "* FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Master_Id = 'SO-2-1' AND Type = 1 ORDER BY Line_No)"));
        // The line cut from 3 to 1 and saved while the transfer is still on its way: nothing can go back yet. The
        // user is told, no return transfer is written and the line counts nothing as given back. The work order
        // comes to the front first, by a click on its frame, as a user goes back to it.
        if (re::FormInFront() != card) re::ClickWidget(re::WindowOf(card), QPoint(3, 3));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the work order in front"));
        ASSERT_TRUE(re::WaitWindowSettled(card));
        ASSERT_TRUE(clickLineCell(card, item, QStringLiteral("Количество")));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        ASSERT_TRUE(
            QtHelpers::waitUntil([&answers] { return !answers->filter(QStringLiteral("не са върнати")).isEmpty(); },
                                 "the user told that nothing went back"))
            << answers->join(u'|').toStdString();
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        notBackTold = answers->filter(QStringLiteral("не са върнати")).join(u'|');
        beforeReceipt = stored(
            QStringLiteral("SELECT _QtyAddToTransfer || ':' || _QtyAddToReturnTransfer || ':' || Quantity_Base || ':' "
                           "|| (SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND ServiceOrder_Id = "
                           "'SO-2-1' AND RecvBGroup_Id = '1') FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = "
                           "'SOL-2-1-1'"));

        // The needed parts' card stays open (it keeps the work order as its caller) while the store ships it and
        // the workshop receives it.
        exec(QStringLiteral("UPDATE D_TransferLine SET QtyShipped = Quantity, QtyReceived = Quantity WHERE Comp_Id = "
                            "'2' AND Master_Id IN (SELECT Id FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                            "ServiceOrder_Id = 'SO-2-1');"));

        // Received, the next save gives the 2 back to the store in a saved return transfer.
        ASSERT_TRUE(re::WaitWindowSettled(card));
        ASSERT_TRUE(clickLineCell(card, item, QStringLiteral("Количество")));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_cut_typed"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                                             "ServiceOrder_Id = 'SO-2-1' AND RecvBGroup_Id = '1'")) ==
                    QStringLiteral("1");
            },
            "the return transfer saved"))
            << answers->join(u'|').toStdString() << " / " << card->UpdatedLines().join(u',').toStdString() << " / "
            << card->ItemsToTransfer().join(u',').toStdString() << " / "
            << stored(QStringLiteral("SELECT Quantity || ':' || Quantity_Base || ':' || _QtyAddToTransfer || ':' || "
                                     "_QtyAddToReturnTransfer FROM D_ServiceOrderLine WHERE Id = 'SOL-2-1-1'"))
                   .toStdString()
            << " / " << card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString().toStdString();
        // The return is a transfer of its own, numbered, to the store, of the order; nothing went into the card
        // still open.
        EXPECT_EQ(
            stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                                  "ServiceOrder_Id = 'SO-2-1' AND (DocumentNo IS NULL OR RecvBGroup_Id IS NULL)")),
            QStringLiteral("0"));
        EXPECT_TRUE(stored(QStringLiteral("SELECT DocumentNo FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                                          "ServiceOrder_Id = 'SO-2-1' AND RecvBGroup_Id = '1'"))
                        .startsWith(QStringLiteral("ТР")));
        EXPECT_EQ(transfer->cdsMaster->RecordCount(), 1);
        TfBase *back = transferCard();
        EXPECT_NE(back, transfer);
        if (back == transfer) back = nullptr;
        EXPECT_TRUE(re::PressCloseButton(transfer));
        transfer = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [] {
                int shown = 0;
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        f && f->CheckQueryFormID(10411) && re::IsWindowShown(f))
                        ++shown;
                return shown == 1;
            },
            "the needed parts' card closed"));
        if (back) {
            QtHelpers::save(TQtUIService::Grab(back), QStringLiteral("dealer_work_order_return_transfer"));
            EXPECT_TRUE(closeForm(back, 10411, false));
        }
        afterCut = stored(
            QStringLiteral("SELECT _QtyAddToTransfer || ':' || _QtyAddToReturnTransfer || ':' || Quantity_Base FROM "
                           "D_ServiceOrderLine WHERE Comp_Id = '2' AND Id = 'SOL-2-1-1'"));

        // Saved again with a change elsewhere: nothing more goes back.
        ASSERT_TRUE(re::WaitWindowSettled(card));
        ASSERT_TRUE(clickLineCell(card, item, QStringLiteral("Количество")));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved again"));
        re::RunEventLoop(300);
        afterSecondSave = stored(QStringLiteral("SELECT count(*) FROM D_TransferHeader WHERE Comp_Id = '2' AND "
                                                "ServiceOrder_Id = 'SO-2-1'"));

        // The order's transfers listed.
        ASSERT_TRUE(documentCommand(card, QStringLiteral("Трансфери инфо.")));
        TfBase *info = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&info] {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->CheckQueryFormID(860140))
                        info = f;
                return info && re::IsWindowShown(info) && info->cdsMaster && info->cdsMaster->Active();
            },
            "the order's transfers listed"));
        listed = info->cdsMaster->RecordCount();
        QtHelpers::save(TQtUIService::Grab(info), QStringLiteral("dealer_work_order_transfers"));
        EXPECT_TRUE(closeForm(info, 860140, true));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(movedAfterTransfer, QStringLiteral("%1:3:0 C-00004:1:0").arg(item));
    // Before the receipt: the user told of the item, nothing given back on paper, no return transfer.
    EXPECT_TRUE(notBackTold.contains(item)) << notBackTold.toStdString();
    EXPECT_EQ(beforeReceipt, QStringLiteral("3:0:1:0"));
    EXPECT_EQ(afterCut, QStringLiteral("3:2:1"));
    // The return transfer: from the service to its store, the 2 the line no longer needs.
    EXPECT_EQ(stored(QStringLiteral("SELECT h.Businessgroup_Id || '|' || h.InTransitBGroup_Id || '|' || "
                                    "group_concat(l.Item_Id || ':' || l.Quantity, ' ') FROM D_TransferHeader h JOIN "
                                    "D_TransferLine l ON l.Comp_Id = h.Comp_Id AND l.Master_Id = h.Id WHERE h.Comp_Id "
                                    "= '2' AND h.ServiceOrder_Id = 'SO-2-1' AND h.RecvBGroup_Id = '1'")),
              QStringLiteral("2|9|%1:2").arg(item));
    EXPECT_EQ(afterSecondSave, QStringLiteral("2"));
    EXPECT_EQ(listed, 2);
    // Transfers written and saved move no stock.
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '2'")), stock);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// A new work order made on the card (Ctrl+N) of the first reception's order: it belongs to that reception (its
// customer, vehicle and driver taken), is numbered from it and saved with the empty check list, never the check list
// of the order shown before. The card of the first order, posted meanwhile by another session, is refused at its
// next save: said, and no reception number is drawn for it.
TEST_F(QtWorkOrderListMenuTest, ANewWorkOrderTakesItsReceptionAndAnEmptyCheckListAndAStaleCardDrawsNoNumber)
{
    const QString counter =
        QStringLiteral("SELECT SrvOrderCounter FROM D_MainServiceOrder WHERE Comp_Id = '2' AND Id = 'MSO-2-1'");
    // SO-2-1 and ПР00000001-02 of the demo.
    ASSERT_EQ(stored(counter), QStringLiteral("2"));
    ASSERT_FALSE(
        stored(QStringLiteral("SELECT CheckData FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'"))
            .isEmpty());
    // The first order's driver checked: its save would reach the numbering.
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET _DriverChecked = 1 WHERE Comp_Id = '2' AND Id = 'SO-2-1';"));
    QString newId, stale;
    int postedMeanwhile = -1;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));

        // Ctrl+N on the card: a new work order of the shown order's reception.
        EXPECT_TRUE(re::PressKey(card, Qt::Key_N, Qt::ControlModifier));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsInsert; }, "a new record"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("ServiceMaster_Id"))->AsString(),
                  QStringLiteral("MSO-2-1"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("SrvItem_Id"))->AsString(), QStringLiteral("АС000001"));
        // The contact person typed on the reception's page checks the driver.
        typeOnReceptionPage(card, "_Contact_Id", QStringLiteral("Петър Колев"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        newId = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_new_of_reception"));
        EXPECT_TRUE(Menu::closeByButton(card));

        // The first order opened again, then posted by another session (the server's posting on account).
        card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        Variant created;
        postedMeanwhile =
            DM->GetServerMethods()->PostServiceOrder(QStringLiteral("SO-2-1"), 1, created, Variant::Null());
        // The driver's name typed and Ctrl+S on the stale card: refused and said; what was typed stays, and the
        // close button's question is answered No.
        typeOnReceptionPage(card, "DriverName", QStringLiteral("Иван Петров"));
        Menu::answer(QMessageBox::Ok, &stale);
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([&stale] { return !stale.isEmpty(); }, "the stale card's refusal"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_stale"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DriverName"))->AsString(),
                  QStringLiteral("Иван Петров"));
        QString leave;
        Menu::answer(QMessageBox::No, &leave);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    // The new order: of the reception, its next number, its customer and vehicle, the empty check list.
    EXPECT_EQ(rows(QStringLiteral("SELECT ServiceMaster_Id, DocumentNo, Contragent_Id, SrvItem_Id, CheckData FROM "
                                  "D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = '%1'")
                       .arg(newId)),
              (QList<QStringList>{{QStringLiteral("MSO-2-1"), QStringLiteral("ПР00000001-03"), QStringLiteral("7"),
                                   QStringLiteral("АС000001"), TfEdServiceOrderVostrel::GetCheckXML()}}));
    EXPECT_GE(postedMeanwhile, 0);
    EXPECT_TRUE(stale.contains(QStringLiteral("осчетоводена междувременно"))) << stale.toStdString();
    // No number drawn for the posted order: the counter stays at the new order's.
    EXPECT_EQ(stored(counter), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")),
              QStringLiteral("0"));
}

// The order type typed on the card gives its series and its invoice's sub-document (the VAT-ledger flag with it),
// and, the order having lines, asks whether to price them again; the invoiced customer typed again gives the
// empty payment method his and asks whether his prices apply. Saved, the server has all of it.
TEST_F(QtWorkOrderListMenuTest, TheOrderTypeGivesItsSubDocumentAndTheInvoicedCustomerHisPaymentMethod)
{
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET _DriverChecked = 1, PayMethod_Id = NULL WHERE Comp_Id = '2' "
                        "AND Id = 'SO-2-1';"
                        "UPDATE N_Contragent SET PaymentMethodCode = 'В БРОЙ' WHERE Comp_Id = '2' AND Id = '7';"));
    ASSERT_EQ(rows(QStringLiteral("SELECT ServiceOrderType_Id, DocSubType_Id, DoNotIncInVATLedger FROM "
                                  "D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")),
              (QList<QStringList>{{QStringLiteral("РЕМ"), QStringLiteral("130"), QStringLiteral("0")}}));
    QStringList asked, questions;
    QList<QStringList> onCard;
    const bool ran = runInCompany2([&] {
        questions << MessageTextOr(QStringLiteral("queReCalculateDiscount"),
                                   QStringLiteral("Да се преизчислят ли цените и отстъпките на редовете?"))
                  << MessageTextOr(QStringLiteral("queChangeContragent"),
                                   QStringLiteral("Да се преизчислят ли цените за новия контрагент?"));
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(re::WaitWindowSettled(card));
        auto answers = std::make_shared<QStringList>();
        answerAll(answers, 0);
        typeOnPage(card, QStringLiteral("Общи данни"), "ServiceOrderType_Id", QStringLiteral("ВЪТР"));
        EXPECT_TRUE(QtHelpers::waitUntil([&answers] { return answers->size() >= 1; }, "the re-pricing question"));
        re::RunEventLoop(200);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_type_changed"));
        // The invoiced customer's code cleared and typed again (K-0001, contragent 7).
        typeOnPage(card, QStringLiteral("Допълнително"), "InvCntr_Code", QString());
        typeOnPage(card, QStringLiteral("Допълнително"), "InvCntr_Code", QStringLiteral("K-0001"));
        EXPECT_TRUE(QtHelpers::waitUntil([&answers] { return answers->size() >= 2; }, "the customer's question"));
        re::RunEventLoop(200);
        for (const QString &t : *answers) asked << t.section(u'#', 0, 0);
        answers.reset();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_invoiced_customer"));
        QStringList values;
        for (const char *name : {"ServiceOrderType_Id", "Series_Id", "PostingSerie_Id", "DocSubType_Id",
                                 "N_SubDocument_Code", "DoNotIncInVATLedger", "PayMethod_Id", "Contragent_Id"})
            values << card->cdsMaster->FieldByName(QString::fromLatin1(name))->AsString();
        onCard << values;
        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved"));
        EXPECT_TRUE(card->pblSuccessSave);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(onCard,
              (QList<QStringList>{{QStringLiteral("ВЪТР"), QStringLiteral("SO2"), QStringLiteral("SRI2"),
                                   QStringLiteral("131"), QStringLiteral("131"), QStringLiteral("1"),
                                   QStringLiteral("В БРОЙ"), QStringLiteral("7")}}));
    // The re-pricing question, then the new customer's.
    EXPECT_EQ(asked, questions);
    EXPECT_EQ(rows(QStringLiteral("SELECT ServiceOrderType_Id, DocSubType_Id, DoNotIncInVATLedger, PayMethod_Id FROM "
                                  "D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1'")),
              (QList<QStringList>{
                  {QStringLiteral("ВЪТР"), QStringLiteral("131"), QStringLiteral("1"), QStringLiteral("В БРОЙ")}}));
}

// The vehicle's chooser opened by its "..." and the card behind it clicked: the chooser comes back to the front, the
// program goes on (the two screens never hand the activation to each other without end), and the chooser closes.
TEST_F(QtWorkOrderListMenuTest, AClickOnTheCardBehindItsOpenChooserBringsTheChooserBack)
{
    bool shown = false, back = false;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(re::WaitWindowSettled(card));
        const TFieldLine *line = card->FieldLine(QStringLiteral("SrvItem_Id"));
        ASSERT_NE(line, nullptr);
        auto *editor = static_cast<TWinControl *>(line->Editor);
        TSelectorButton *dots = nullptr;
        for (int i = 0; i < editor->ComponentCount() && !dots; ++i)
            dots = dynamic_cast<TSelectorButton *>(editor->Components(i));
        ASSERT_NE(dots, nullptr);
        EXPECT_TRUE(re::Click(dots));
        TfBase *chooser = nullptr;
        shown = QtHelpers::waitUntil(
            [&chooser, card] {
                chooser = dynamic_cast<TfBase *>(re::FormInFront());
                return chooser && chooser != card && chooser->pblForm_Id == 2210 && re::IsWindowShown(chooser);
            },
            "the vehicles' chooser in front", 15000);
        ASSERT_TRUE(shown);
        // A click on an editor of the card that the chooser does not cover.
        const QRect over = re::WindowOf(chooser)->frameGeometry();
        TControl *beside = nullptr;
        for (const TFieldLine &l : card->FieldLines()) {
            auto *c = dynamic_cast<TControl *>(l.Editor);
            QWidget *w = c ? TQtUIService::WidgetOf(c) : nullptr;
            if (!w || !w->isVisible() || !w->isEnabled()) continue;
            const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!at.intersects(over) && w->window()->frameGeometry().contains(at)) {
                beside = c;
                break;
            }
        }
        ASSERT_NE(beside, nullptr);
        EXPECT_TRUE(re::Click(beside));
        back = QtHelpers::waitUntil([chooser] { return re::FormInFront() == chooser; }, "the chooser in front again",
                                    15000);
        re::RunEventLoop(300);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("dealer_work_order_chooser_behind"));
        EXPECT_EQ(re::FormInFront(), chooser);
        EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Escape));
        EXPECT_TRUE(
            QtHelpers::waitUntil([chooser, card] { return re::FormInFront() == card; }, "the chooser closed", 15000));
        EXPECT_TRUE(closeForm(card, 860051, false));
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(back);
}

// The lines' pages and rules by real events on the reception's work order: the parts on "Артикули", the labour on
// "Услуги"; the vehicle chosen again through its chooser keeps the labour lines' prices (the chooser writes the
// customer too, whose rule prices the lines again: a labour line is priced as its service); the promo card typed on
// "Приемане" goes into a new part line; a new labour line (Ins on its page) takes its service's price for the
// invoiced customer and the norm hours of the vehicle's make and model (0.6 h for the oil change on this vehicle,
// its service says 0.5); saved, the server holds both lines and the totals the card showed. The new part (brake
// pads, none free in the service's business group) brings the item information window up, closed by its Ok.
TEST_F(QtWorkOrderListMenuTest, TheLabourPageKeepsItsPricesAndTakesTheNormHoursAndThePartsThePromoCard)
{
    QMap<QString, double> labourBefore, labourAfter;
    double shownTotal = 0;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-1"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(re::WaitWindowSettled(card));
        TDataSet *parts = card->cdsDetail, *labour = card->cdsDetailSvr;
        for (parts->First(); !parts->Eof(); parts->Next())
            EXPECT_NE(parts->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        auto labourPrices = [labour] {
            QMap<QString, double> prices;
            for (labour->First(); !labour->Eof(); labour->Next()) {
                EXPECT_EQ(labour->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
                prices.insert(labour->FieldByName(QStringLiteral("Code"))->AsString(),
                              labour->FieldByName(QStringLiteral("UnitPrice"))->AsFloat());
            }
            return prices;
        };
        labourBefore = labourPrices();
        EXPECT_EQ(labourBefore.size(), 2);

        // The vehicle's "...": the chooser 2210, the order's own vehicle clicked and taken by Enter.
        const QString vehicle = card->cdsMaster->FieldByName(QStringLiteral("SrvItem_Id"))->AsString();
        const TFieldLine *line = card->FieldLine(QStringLiteral("SrvItem_Id"));
        ASSERT_NE(line, nullptr);
        auto *editor = static_cast<TWinControl *>(line->Editor);
        TSelectorButton *dots = nullptr;
        for (int i = 0; i < editor->ComponentCount() && !dots; ++i)
            dots = dynamic_cast<TSelectorButton *>(editor->Components(i));
        ASSERT_NE(dots, nullptr);
        EXPECT_TRUE(re::Click(dots));
        TfBaseBrowse *chooser = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&chooser] {
                chooser = dynamic_cast<TfBaseBrowse *>(re::FormInFront());
                return chooser && chooser->pblForm_Id == 2210 && re::IsWindowShown(chooser) &&
                    chooser->cdsMaster->Active();
            },
            "the vehicles' chooser in front", 15000));
        int row = 0;
        TDataSet *v = chooser->cdsMaster;
        for (v->First(); !v->Eof(); v->Next(), ++row)
            if (v->FieldByName(QStringLiteral("Id"))->AsString() == vehicle) break;
        ASSERT_FALSE(v->Eof()) << vehicle.toStdString();
        v->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(chooser->dbgMaster, row)));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [v, &vehicle] { return v->FieldByName(QStringLiteral("Id"))->AsString() == vehicle; }, "the row current"));
        EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Return));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return re::FormInFront() == card; }, "the vehicle taken", 15000));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("SrvItem_Id"))->AsString(), vehicle);
        labourAfter = labourPrices();

        // The promo card typed on the reception's page.
        auto tab = [card](const QString &caption) {
            for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
                for (int i = 0; i < b->count(); ++i)
                    if (b->tabText(i).remove(u'&') == caption) return re::ClickTab(b, i);
            return false;
        };
        EXPECT_TRUE(tab(QStringLiteral("Приемане")));
        TControl *promo = re::FindControl(card, QStringLiteral("edPromoCard"));
        ASSERT_NE(promo, nullptr);
        ASSERT_TRUE(re::ScrollIntoView(TQtUIService::WidgetOf(promo)));
        EXPECT_TRUE(re::Click(promo));
        if (auto *edit = qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(promo))) edit->selectAll();
        for (const QChar ch : QStringLiteral("PR-74"))
            EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsMaster->FieldByName(QStringLiteral("PromoCard"))->AsString() == "PR-74"; },
            "the promo card typed"));

        auto viewOf = [](TwwDBGrid *grid) {
            auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
            if (!view) view = TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
            return view;
        };
        auto column = [](QTableView *view, const QString &caption) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (view->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
            return -1;
        };
        auto typeInto = [card](QTableView *view, int row, int col, const QString &value) {
            EXPECT_TRUE(re::ClickCell(view, view->model()->index(row, col)));
            for (const QChar ch : value) EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch)));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
        };
        // Ins on "Артикули": a new part line with the promo card, the part's code typed.
        QTableView *partsView = viewOf(card->dbgDetail);
        ASSERT_NE(partsView, nullptr);
        const int partCode = column(partsView, QStringLiteral("Код"));
        ASSERT_GE(partCode, 0);
        EXPECT_TRUE(re::ClickCell(partsView, partsView->model()->index(0, partCode)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([parts] { return parts->State() == dsInsert; }, "a new part line"));
        EXPECT_EQ(parts->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);
        EXPECT_EQ(parts->FieldByName(QStringLiteral("PromoCode"))->AsString(), QStringLiteral("PR-74"));
        // The service's business group has no brake pads free: the item's information comes up, closed by its Ok.
        QString shortItem;
        bool watching = true;
        std::function<void()> watch = [&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *info = dynamic_cast<TfItemInfo *>(Screen()->Forms(i)); info && re::IsWindowShown(info)) {
                    shortItem = info->dbeItem->Text();
                    EXPECT_TRUE(re::Click(info->btnOk));
                    watching = false;
                    return;
                }
            if (watching) QTimer::singleShot(30, qApp, watch);
        };
        QTimer::singleShot(30, qApp, watch);
        typeInto(partsView, partsView->model()->rowCount() - 1, partCode, QStringLiteral("C-00004"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [parts] { return parts->FieldByName(QStringLiteral("Code"))->AsString() == QStringLiteral("C-00004"); },
            "the part's code", 15000));
        EXPECT_TRUE(QtHelpers::waitUntil([&shortItem] { return !shortItem.isEmpty(); }, "the item's shortage", 15000));
        watching = false;
        EXPECT_EQ(shortItem, QStringLiteral("C-00004"));

        // "Услуги": Ins there makes a labour line; the oil change's code typed.
        EXPECT_TRUE(tab(QStringLiteral("Услуги")));
        QTableView *labourView = viewOf(card->dbgDetailSvr);
        ASSERT_NE(labourView, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([labourView] { return labourView->isVisible(); }, "the labour page"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_labour_page"));
        const int labourCode = column(labourView, QStringLiteral("Код"));
        ASSERT_GE(labourCode, 0);
        EXPECT_TRUE(re::ClickCell(labourView, labourView->model()->index(0, labourCode)));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Insert));
        EXPECT_TRUE(QtHelpers::waitUntil([labour] { return labour->State() == dsInsert; }, "a new labour line"));
        EXPECT_EQ(labour->FieldByName(QStringLiteral("Type"))->AsInteger(), 3);
        // Numbered after the order's last line (parts 1-2 and labour 3-4, the new part line 5).
        EXPECT_EQ(labour->FieldByName(QStringLiteral("Line_No"))->AsInteger(), 6);
        typeInto(labourView, labourView->model()->rowCount() - 1, labourCode, QStringLiteral("СУ000005"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [labour] { return std::abs(labour->FieldByName(QStringLiteral("Norm"))->AsFloat() - 0.6) < 1e-9; },
            "the vehicle's norm hours", 15000))
            << labour->FieldByName(QStringLiteral("Code"))->AsString().toStdString() << " "
            << labour->FieldByName(QStringLiteral("Norm"))->AsFloat();
        EXPECT_NEAR(labour->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 0.6, 1e-9);
        EXPECT_NEAR(labour->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 30.0, 1e-9);
        EXPECT_EQ(labour->FieldByName(QStringLiteral("Description"))->AsString(),
                  QStringLiteral("Смяна на двигателно масло"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_labour_line"));

        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
        EXPECT_TRUE(card->pblSuccessSave);
        shownTotal = card->cdsMaster->FieldByName(QStringLiteral("TotalVAT"))->AsFloat();
        EXPECT_EQ(parts->RecordCount(), 3);
        EXPECT_EQ(labour->RecordCount(), 3);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(labourAfter, labourBefore);
    for (double price : labourAfter) EXPECT_GT(price, 0);
    // The new part line keeps the promo card; the labour line its hours and price; the header what the card showed.
    EXPECT_EQ(rows(QStringLiteral("SELECT Type, Code, ifnull(PromoCode, ''), CASE Type WHEN 3 THEN Norm || ':' || "
                                  "Quantity || ':' || UnitPrice ELSE '' END FROM D_ServiceOrderLine WHERE Comp_Id = "
                                  "'2' AND Master_Id = 'SO-2-1' AND Id NOT LIKE 'SOL-%' ORDER BY Type")),
              (QList<QStringList>{
                  {QStringLiteral("1"), QStringLiteral("C-00004"), QStringLiteral("PR-74"), QString()},
                  {QStringLiteral("3"), QStringLiteral("СУ000005"), QString(), QStringLiteral("0.6:0.6:30")}}));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalVAT) FROM D_ServiceOrderHeader WHERE Comp_Id = '2' "
                                    "AND Id = 'SO-2-1'")),
              QString::number(shownTotal, 'f', 2));
}

// The list's own decisions over its current row, the row clicked: the print documents of the order's sub-document
// as S_PrintDocuments holds them, the invoiced customer for the sale check, the order's check list as the report's
// X parameters (read up to the first cell that is not Base64, the stored grid's third row); F6 and Shift+F6 post
// nothing and ask nothing, and the posting button is hidden. The parts' availability against the stock of the user's
// business group (the service, 2) by the company's setting: 0 true unread; 2 the short parts said, false; 1 asked,
// Yes true and No false; the order whose parts were moved to the service (ПР00000001-02) is short of nothing.
TEST_F(QtWorkOrderListMenuTest, TheListReadsTheCurrentOrderForPrintingAndTheSaleCheckAndPostsNothing)
{
    exec(QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 0 WHERE Id = '2';"));
    const QList<QStringList> printDocuments =
        rows(QStringLiteral("SELECT PF_Id, Form_id, Copies, PF_Type, Doc_Type FROM S_PrintDocuments WHERE "
                            "SaleOrPurchase = 2 AND SubDoc_Id = '130' AND Comp_Id = '2'"));
    ASSERT_FALSE(printDocuments.isEmpty());
    const QString posted = QStringLiteral("SELECT (SELECT count(*) FROM D_PostServiceOrderHeader) || '/' || "
                                          "(SELECT count(*) FROM D_ServiceOrderHeader WHERE Comp_Id = '2')");
    const QString postedBefore = stored(posted);
    // The parts of the first order lie in the showroom's store (the service is an oil filter short: the demo's
    // posted cash order took it); those of ПР00000001-02 were brought to the service.
    ASSERT_EQ(stored(QStringLiteral("SELECT group_concat(Code || ':' || printf('%g', Quantity_Base) || ':' || (SELECT "
                                    "printf('%g', ifnull(sum(e.Quantity), 0)) FROM G_LItemEntry e WHERE e.Comp_Id = "
                                    "'2' AND e.BusinessGroup_Id = '2' AND e.Item_Id = l.Code), ';') FROM (SELECT * "
                                    "FROM D_ServiceOrderLine WHERE Comp_Id = '2' AND Master_Id IN ('SO-2-1', "
                                    "'SO-2-3') AND Type = 1 ORDER BY Master_Id, Line_No) l")),
              QStringLiteral("C-00010:1:-1;C-00004:1:0;C-00008:4:4;C-00006:4:4"));
    QList<QStringList> shownPrint;
    QString contragentField, bulstatField, bulstat;
    QMap<QString, QString> params;
    QStringList saidShort;
    QList<bool> available;
    QString modalAfterPost, withoutCheckList;
    QStringList printTypes;
    const bool ran = runInCompany2([&] {
        rollOutMenu();
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->btnPost, nullptr);
        EXPECT_FALSE(TQtUIService::WidgetOf(list->btnPost)->isVisible());
        EXPECT_EQ(list->btnPost->Caption(), QStringLiteral("Осчетов..."));
        EXPECT_EQ(list->btnPost->Hint(), QStringLiteral("Осчетоводяване"));
        // The row clicked.
        auto clickRow = [list](const QString &id) {
            TDataSet *d = list->cdsMaster;
            int row = 0;
            for (d->First(); !d->Eof(); d->Next(), ++row)
                if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
            if (d->Eof()) return false;
            d->First();
            re::ProcessPending();
            if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return false;
            re::ProcessPending();
            return d->FieldByName(QStringLiteral("Id"))->AsString() == id;
        };
        ASSERT_TRUE(clickRow(QStringLiteral("SO-2-1")));
        Variant doc;
        list->GetPrintDocument(doc);
        ASSERT_TRUE(VarIsArray(doc));
        for (int i = VarArrayLowBound(doc); i <= VarArrayHighBound(doc); ++i) {
            QStringList r;
            for (int k = VarArrayLowBound(doc[i]); k <= VarArrayHighBound(doc[i]); ++k) r << VarToStr(doc[i][k]);
            shownPrint << r;
        }
        if (TField *f = list->GetCheckSaleField(chfnContrId)) contragentField = f->FieldName();
        if (TField *f = list->GetCheckSaleField(chfnBulStat)) {
            bulstatField = f->FieldName();
            bulstat = f->AsString();
        }
        TRvProject project(nullptr);
        TDataSet *none = nullptr;
        list->SetRaveParams(&project, none);
        for (int i = 2; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) {
                const QString name = QStringLiteral("X%1%2").arg(j).arg(i);
                params[name] = project.GetParam(name);
            }

        // F6 and Shift+F6 on the list: nothing posted, nothing asked.
        EXPECT_TRUE(re::PressKey(list, Qt::Key_F6));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_F6, Qt::ShiftModifier));
        re::RunEventLoop(300);
        if (QWidget *m = QApplication::activeModalWidget()) modalAfterPost = m->windowTitle() + u'|' + m->objectName();

        // The availability: 0, then 2 (the short parts said), then 1 answered Yes and No.
        available << list->CheckItemQTYAvailable();
        EXPECT_EQ(list->cdsDetails->RecordCount(), 4);
        exec(QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 2 WHERE Id = '2';"));
        QString said;
        Menu::answer(QMessageBox::Ok, &said);
        available << list->CheckItemQTYAvailable();
        saidShort << said;
        exec(QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 1 WHERE Id = '2';"));
        for (auto button : {QMessageBox::Yes, QMessageBox::No}) {
            said.clear();
            Menu::answer(button, &said);
            available << list->CheckItemQTYAvailable();
            saidShort << said;
        }
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_orders_availability"));
        // The order whose parts are at the service: nothing short, nothing asked.
        ASSERT_TRUE(clickRow(QStringLiteral("SO-2-3")));
        exec(QStringLiteral("UPDATE C_ServiceSetup SET PostSrvOrderUnderAvailQty = 2 WHERE Id = '2';"));
        // A message shown would be unexpected: it is closed and kept.
        said.clear();
        QTimer::singleShot(1500, qApp, [&said] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said = box->text();
                box->reject();
            }
        });
        available << list->CheckItemQTYAvailable();
        re::RunEventLoop(1700);
        saidShort << said;
        // Without a check list: no X parameter.
        TRvProject bare(nullptr);
        TDataSet *noData = nullptr;
        list->SetRaveParams(&bare, noData);
        for (int i = 2; i <= 4; ++i)
            for (int j = 1; j <= 4; ++j) withoutCheckList += bare.GetParam(QStringLiteral("X%1%2").arg(j).arg(i));
        // The document type of a chosen print form: the posted invoice's forms print the invoice (2), any other the
        // posted work order (5).
        for (const char *form : {"10120", "10490", ""})
            printTypes << list->GetPrintDocumentType(QString::fromLatin1(form));
        QStringList codes;
        for (list->cdsDetails->First(); !list->cdsDetails->Eof(); list->cdsDetails->Next())
            codes << list->cdsDetails->FieldByName(QStringLiteral("Code"))->AsString();
        EXPECT_EQ(codes,
                  (QStringList{QStringLiteral("C-00008"), QStringLiteral("C-00006"), QStringLiteral("СУ000005")}));
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("dealer_work_orders_moved_parts"));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(shownPrint, printDocuments);
    EXPECT_EQ(contragentField, QStringLiteral("InvToContragent_Id"));
    EXPECT_EQ(bulstatField, QStringLiteral("InvCntr_Bulstat"));
    EXPECT_EQ(bulstat, stored(QStringLiteral("SELECT Bulstat FROM N_Contragent WHERE Comp_Id = '2' AND Id = '7'")));
    // The stored grid: 0.5 0.45 0.3 0.2 / 120 95 80 60 / 1.02 1.01 and two cells that are not Base64.
    const QMap<QString, QString> grid{{"X12", "0.5"},  {"X22", "0.45"}, {"X32", "0.3"}, {"X42", "0.2"},
                                      {"X13", "120"},  {"X23", "95"},   {"X33", "80"},  {"X43", "60"},
                                      {"X14", "1.02"}, {"X24", "1.01"}, {"X34", ""},    {"X44", ""}};
    EXPECT_EQ(params, grid);
    EXPECT_EQ(withoutCheckList, QString());
    EXPECT_EQ(printTypes, (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("5")}));
    EXPECT_EQ(modalAfterPost, QString());
    EXPECT_EQ(stored(posted), postedBefore);
    EXPECT_EQ(available, (QList<bool>{true, false, true, false, true}));
    ASSERT_EQ(saidShort.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(saidShort[i].contains(QStringLiteral("C-00010")) &&
                    saidShort[i].contains(QStringLiteral("C-00004")))
            << i << ' ' << saidShort[i].toStdString();
        EXPECT_TRUE(saidShort[i].startsWith(QStringLiteral("Наличното количество не стига")))
            << saidShort[i].toStdString();
    }
    EXPECT_TRUE(saidShort[0].contains(QStringLiteral("не е приключена"))) << saidShort[0].toStdString();
    EXPECT_TRUE(saidShort[1].contains(QStringLiteral("продължите"))) << saidShort[1].toStdString();
    EXPECT_EQ(saidShort[3], QString());
}

// The lines of the ready order on both pages, opened from the list: each money cell shows its stored amount with
// two decimals (prices with up to four), as the order's totals do.
TEST_F(QtWorkOrderListMenuTest, TheLinesOfTheCardShowTheirMoneyWithTwoDecimals)
{
    // The stored amounts of a line, formatted as the grid is to show them.
    auto expectedOf = [this](const QString &table, const QString &id) {
        const QList<QStringList> r = rows(
            QStringLiteral("SELECT printf('%.2f', UnitPrice), printf('%.2f', TotalValue), printf('%.2f', TotalVAT) "
                           "FROM %1 WHERE Comp_Id = '2' AND Id = '%2'")
                .arg(table, id));
        return r.value(0);
    };
    const QStringList captions{QStringLiteral("Ед. цена"), QStringLiteral("Стойност без ДДС във валута"),
                               QStringLiteral("Стойност с ДДС")};
    QStringList seen;
    const bool ran = runInCompany2([&] {
        auto tab = [](TfBase *card, const QString &caption) {
            for (QTabBar *b : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
                for (int i = 0; i < b->count(); ++i)
                    if (b->tabText(i).remove(u'&') == caption) return re::ClickTab(b, i);
            return false;
        };
        auto viewOf = [](TwwDBGrid *grid) {
            auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
            if (!view) view = TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
            return view;
        };
        // Every row of the grid: the cells under the captions against the stored amounts of its line.
        auto check = [&](TDataSet *d, TwwDBGrid *grid, const QString &table, const QString &what) {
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
                const QStringList expected = expectedOf(table, id);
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
        auto *list = openNode<TfBrServiceOrderVostrel>(6, QStringLiteral("Работни карти"));
        ASSERT_NE(list, nullptr);
        TfEdServiceOrderVostrel *card = openRow(list, QStringLiteral("SO-2-3"));
        ASSERT_NE(card, nullptr);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        ASSERT_TRUE(re::WaitWindowSettled(card));
        check(card->cdsDetail, card->dbgDetail, QStringLiteral("D_ServiceOrderLine"), QStringLiteral("parts"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_parts_money"));
        EXPECT_TRUE(tab(card, QStringLiteral("Услуги")));
        re::ProcessPending();
        check(card->cdsDetailSvr, card->dbgDetailSvr, QStringLiteral("D_ServiceOrderLine"), QStringLiteral("labour"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_labour_money"));
        EXPECT_TRUE(Menu::closeByEsc(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    // The labour line's 30 a unit shows as 30.00 (it showed "30" without the format).
    EXPECT_TRUE(seen.contains(QStringLiteral("30.00"))) << seen.join(u'|').toStdString();
}

}   // namespace QtWorkOrderListMenuTestUnit
