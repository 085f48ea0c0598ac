// The posted sale invoice card in the running client under a real window manager, against the server program,
// opened from the main window's sales tree as the user opens it (pictures in <build>/screenshots): the posted
// invoices' list, by Ctrl+Enter the card of a demo invoice with its four pages; "Документ" - "Анулиране и
// преиздаване" with a reason typed in the annul dialog and the question answered Yes annuls the invoice on the
// server and opens the sale invoice screen on its editable copy, while the card stays and shows it annulled; on
// another invoice "Анулиране на документ" cancelled by Esc in the dialog annuls nothing and closes the card. The
// windows close by their close buttons and by Esc.
#include "sales/documents/uEdSale.h"
#include "sales/posted/uBrPostedSale.h"
#include "sales/posted/uEdPostSaleInvoice.h"

#include "appserver/db/Database.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/ScreenDecl.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

namespace QtPostSaleInvoiceMenuTestUnit {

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
};

class QtPostSaleInvoiceMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("posted-sale-menu-wm")); }
    static TfBrPostedSale *openList()
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 5) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(5)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Осчетоводени документи за продажба"), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty()) return nullptr;
        tw->scrollToItem(items.first());
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(items.first()).center()));
        TfBrPostedSale *list = nullptr;
        QtHelpers::waitUntil(
            [&list] { return (list = FindOpenScreen<TfBrPostedSale>()) != nullptr && re::IsWindowShown(list); },
            "the list shown");
        return list;
    }
    // Ctrl+Enter on the list's row of the invoice opens its card, maximized.
    static TfEdPostSaleInvoice *openCard(TfBrPostedSale *list, const QString &id)
    {
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdPostSaleInvoice *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdPostSaleInvoice>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        if (card) card->SetWindowState(wsMaximized);
        re::ProcessPending();
        return card;
    }
    // Once the annul dialog is shown: the reason typed key by key and Enter pressed (or Esc).
    static void whenAnnulDialog(const QString &reason, bool ok, bool *answered, int tries = 500)
    {
        QTimer::singleShot(20, qApp, [=] {
            TfEdAnnulDocument *d = nullptr;
            for (int i = 0; i < Screen()->FormCount() && !d; ++i)
                d = dynamic_cast<TfEdAnnulDocument *>(Screen()->Forms(i));
            if (!d || !re::IsWindowShown(d)) {
                if (tries > 0)
                    whenAnnulDialog(reason, ok, answered, tries - 1);
                else
                    ADD_FAILURE() << "the annul dialog was never shown";
                return;
            }
            QtHelpers::save(TQtUIService::Grab(d), QStringLiteral("posted_sale_annul_dialog"));
            if (ok) {
                re::Click(d->eAnnulReason);
                for (const QChar c : reason) re::PressKey(d, Qt::Key_A, Qt::NoModifier, QString(c));
                re::ProcessPending();
            }
            *answered = re::PressKey(d, ok ? Qt::Key_Return : Qt::Key_Escape);
        });
    }
    // Scrolls the card's area to the control, as the user scrolls the window.
    static void inSight(TControl *control)
    {
        QWidget *w = TQtUIService::WidgetOf(control);
        for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p)) area->ensureWidgetVisible(w);
        re::ProcessPending();
    }
    // Clicks the tab of the page in the card's header pager.
    static bool showPage(TfEdPostSaleInvoice *card, const char *page)
    {
        auto *sheet = dynamic_cast<TTabSheet *>(card->FindComponent(QString::fromLatin1(page)));
        QWidget *pager = TQtUIService::WidgetOf(card->pcMaster);
        QTabBar *bar = pager ? pager->findChild<QTabBar *>() : nullptr;
        if (!sheet || !bar) return false;
        // The header is taller than the window: its scroll area is scrolled to the tabs, as the user scrolls.
        for (QWidget *w = bar->parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) area->ensureWidgetVisible(bar);
        re::ProcessPending();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(u'&') == sheet->Caption()) {
                re::ClickWidget(bar, bar->tabRect(i).center());
                re::ProcessPending();
                return card->pcMaster->ActivePage() == sheet;
            }
        return false;
    }
    // Answers the message boxes as they come with Yes (else their accepting button), keeping their texts, until the
    // list given is let go. The answerer holds the list only weakly: once its holder lets it go, the turn still pending
    // answers nothing (a turn of the event loop can end before that turn is due, and the next box shown, the next
    // step's first, would be answered for a list nobody reads).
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
            }
            if (tries > 0) answerYes(texts, tries - 1);
        });
    }
};
}   // namespace

// The card maximised in the 1280x800 main window shows its main page and its commands without scrolling: every
// editor and label of the page and the "Документ" button lie whole in the window's view, and each label reads whole.
TEST_F(QtPostSaleInvoiceMenuTest, TheMaximisedCardShowsItsMainPageAndItsDocumentButtonWhole)
{
    const bool ran = runClient([&] {
        TfBrPostedSale *list = openList();
        ASSERT_NE(list, nullptr);
        TfEdPostSaleInvoice *card = openCard(list, QStringLiteral("GSRC-1-0003"));
        ASSERT_NE(card, nullptr);
        re::RunEventLoop(200);
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_sale_card_maximised"));
        auto whole = [](TControl *c) {
            QWidget *w = TQtUIService::WidgetOf(c);
            return w && w->isVisible() && w->visibleRegion().boundingRect() == w->rect();
        };
        EXPECT_TRUE(whole(card->btnDocument));
        int lines = 0;
        auto *page = dynamic_cast<TWinControl *>(card->FindComponent(QStringLiteral("tsMainData")));
        ASSERT_NE(page, nullptr);
        for (const TFieldLine &line : card->FieldLines()) {
            auto *editor = dynamic_cast<TControl *>(line.Editor);
            if (!editor || editor->Parent() != page) continue;
            ++lines;
            EXPECT_TRUE(whole(editor)) << line.Field.toStdString();
            auto *label = dynamic_cast<TLabel *>(line.Label);
            if (!label) continue;
            EXPECT_TRUE(whole(label)) << line.Field.toStdString();
            QWidget *w = TQtUIService::WidgetOf(label);
            ASSERT_NE(w, nullptr);
            EXPECT_FALSE(label->Caption().endsWith(QStringLiteral("..."))) << label->Caption().toStdString();
            EXPECT_LE(w->fontMetrics().horizontalAdvance(label->Caption()), w->width())
                << label->Caption().toStdString();
            // No editor of the page lies over the label's text.
            QRect text = w->geometry();
            text.setWidth(w->fontMetrics().horizontalAdvance(label->Caption()));
            for (const TFieldLine &other : card->FieldLines())
                if (auto *e = dynamic_cast<TControl *>(other.Editor); e && e->Parent() == page)
                    EXPECT_FALSE(TQtUIService::WidgetOf(e)->geometry().intersects(text))
                        << label->Caption().toStdString() << " under " << other.Field.toStdString();
        }
        EXPECT_GE(lines, 18);
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

// In an 800x600 main window the maximised card's "Документ" button and the last line of its main page are reached
// by scrolling the card.
TEST_F(QtPostSaleInvoiceMenuTest, TheCardsCommandsAreReachedInASmallWindow)
{
    const bool ran = runClient([&] {
        fMain->SetBounds(0, 0, 800, 600);
        re::ProcessPending();
        TfBrPostedSale *list = openList();
        ASSERT_NE(list, nullptr);
        TfEdPostSaleInvoice *card = openCard(list, QStringLiteral("GSRC-1-0003"));
        ASSERT_NE(card, nullptr);
        auto whole = [](TControl *c) {
            QWidget *w = TQtUIService::WidgetOf(c);
            return w && w->isVisible() && w->visibleRegion().boundingRect() == w->rect();
        };
        const TFieldLine *last = card->FieldLine(QStringLiteral("CourierWasRequested"));
        ASSERT_NE(last, nullptr);
        for (TControl *c : {dynamic_cast<TControl *>(last->Editor), static_cast<TControl *>(card->btnDocument.get())}) {
            ASSERT_NE(c, nullptr);
            inSight(c);
            EXPECT_TRUE(whole(c)) << c->Name().toStdString();
        }
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_sale_card_800"));
        EXPECT_TRUE(Menu::closeByButton(card));
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

TEST_F(QtPostSaleInvoiceMenuTest, AnInvoiceFromTheMenuIsAnnulledAndIssuedAgainAndACancelledAnnulmentAnnulsNothing)
{
    const QString documents = stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader"));
    QString question;
    const bool ran = runClient([&] {
        TfBrPostedSale *list = openList();
        ASSERT_NE(list, nullptr);
        QtHelpers::save(TQtUIService::Grab(list), QStringLiteral("posted_sale_list"));

        TfEdPostSaleInvoice *card = openCard(list, QStringLiteral("GSRC-1-0003"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->AsString(), "ФГ-0000000903");
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger(), 0);
        EXPECT_DOUBLE_EQ(card->cdsMaster->FieldByName(QStringLiteral("VATValue_LCY"))->AsFloat(), 8.25);
        for (const char *page : {"tsFinancialdata", "tsOtherData", "tsForeignTrade", "tsMainData"}) {
            EXPECT_TRUE(showPage(card, page)) << page;
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("posted_sale_card_") + QLatin1String(page));
        }

        // "Анулиране и преиздаване": the dialog, the question, the annulment and the editable copy.
        bool clicked = false, answered = false;
        inSight(card->btnDocument);
        Menu::whenMenu(QStringLiteral("Анулиране и преиздаване"), &clicked);
        whenAnnulDialog(QStringLiteral("Сгрешен получател"), true, &answered);
        auto answers = std::make_shared<QStringList>();
        answerYes(answers);
        EXPECT_TRUE(re::Click(card->btnDocument));
        re::RunEventLoop(300);
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("posted_sale_document_menu"));
        TfBase *sale = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&sale] {
                for (int i = 0; i < Screen()->FormCount() && !sale; ++i)
                    if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        f && !f->Closed() && f->pblForm_Id == 10111 && re::IsWindowShown(f))
                        sale = f;
                return sale != nullptr;
            },
            "the sale invoice screen on the copy"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(answered);
        question = answers->join(u'|');
        ASSERT_NE(sale, nullptr);
        EXPECT_EQ(sale->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), "1");
        auto *lines = dynamic_cast<TDataSet *>(sale->FindComponent(QStringLiteral("cdsDetail")));
        EXPECT_EQ(lines ? lines->RecordCount() : -1, 1);
        QtHelpers::save(TQtUIService::Grab(sale), QStringLiteral("posted_sale_issued_again"));
        answers.reset();
        auto *saleCard = dynamic_cast<TfEdSale *>(sale);
        ASSERT_NE(saleCard, nullptr);
        EXPECT_TRUE(Menu::closeByEsc(saleCard));
        ASSERT_EQ(FindOpenScreen<TfEdPostSaleInvoice>(), card);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Annul"))->AsInteger(), 1);
        EXPECT_TRUE(Menu::closeByButton(card));

        // "Анулиране на документ" cancelled in the dialog: nothing annulled, the card closes.
        card = openCard(list, QStringLiteral("GSRC-1-0004"));
        ASSERT_NE(card, nullptr);
        clicked = answered = false;
        inSight(card->btnDocument);
        Menu::whenMenu(QStringLiteral("Анулиране на документ"), &clicked);
        whenAnnulDialog(QString(), false, &answered);
        EXPECT_TRUE(re::Click(card->btnDocument));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdPostSaleInvoice>() == nullptr; },
                                         "the card closed after the dialog"));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
    // The re-creation asked, then whether the invoice's paid payment is annulled with it.
    EXPECT_TRUE(question.contains(QStringLiteral("преиздаден"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("платежния журнал"))) << question.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Annulled || ' ' || AnnulDescr FROM D_SaleInvoiceHeader "
                                    "WHERE Id = 'GSRC-1-0003'")),
              "1 Сгрешен получател");
    EXPECT_EQ(stored(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = 'GSRC-1-0004'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM D_SaleHeader")), QString::number(documents.toInt() + 1));
    EXPECT_EQ(stored(QStringLiteral("SELECT DocumentType || ' ' || Contragent_Id || ' ' || TotalVAT_LCY || ' ' || "
                                    "(SELECT COUNT(*) FROM D_SaleLine l WHERE l.Master_Id = h.Id) FROM D_SaleHeader h "
                                    "WHERE DocumentNo IS NULL AND TotalVAT_LCY = 49.5")),
              "2 1 49.5 1");
}

}   // namespace QtPostSaleInvoiceMenuTestUnit
