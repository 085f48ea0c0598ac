// The contragents' small screens in the running client under a real window manager, against the server program,
// opened from the main window's nomenclatures tree (the folder "Контрагенти") as the user opens them (pictures in
// <build>/screenshots): a delivery address (2730) and a contragent template (413) started by Ins, the lists of their
// choosers opened by "..." and closed by Esc with the card left as it was; the "Забравяне" page of the personal-data
// settings (414) with every label whole and uncovered; a natural person's card (411) opened from the list, its
// personal-data page with the card's buttons in view and its payment terms chosen from their list. Each window
// closes by Esc and by its close button.
#include "nomenclatures/contragents/uBrContragentList.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "nomenclatures/contragents/uEdContragentTemplate.h"
#include "nomenclatures/contragents/uEdDeliveryAddress.h"
#include "nomenclatures/contragents/uGDPRSettings.h"

#include "base/forms/uSearch.h"

#include "appserver/db/Database.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>

namespace QtContragentMenuTestUnit {

namespace {
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::poll;
};

bool editing(TDataSetState state)
{
    return state == dsEdit || state == dsInsert;
}

class QtContragentMenuTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("contragent-menu-wm")); }
    // Opens the screen by a click on its node of the contragents' folder of the nomenclatures tree.
    template <class T> static T *openFromMenu(const QString &node)
    {
        for (int i = 0; i < fMain->Areas.size(); ++i)
            if (fMain->Areas[i].TreeId == 4) fMain->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(fMain->TreeById(4)));
        EXPECT_NE(tw, nullptr);
        if (!tw) return nullptr;
        tw->expandAll();
        QTreeWidgetItem *item = nullptr;
        for (QTreeWidgetItem *i : tw->findItems(node, Qt::MatchExactly | Qt::MatchRecursive))
            if (i->parent() && i->parent()->text(0) == QStringLiteral("Контрагенти")) item = i;
        EXPECT_NE(item, nullptr) << node.toStdString();
        if (!item) return nullptr;
        tw->scrollToItem(item);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(tw->viewport(), tw->visualItemRect(item).center()));
        T *screen = nullptr;
        QtHelpers::waitUntil(
            [&screen] { return (screen = FindOpenScreen<T>()) != nullptr && re::IsWindowShown(screen); },
            "the screen shown");
        return screen;
    }
    // The "..." of the card's editor of the field.
    static TSelectorButton *chooserOf(TfBase *card, const char *field)
    {
        const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
        if (!line || !line->Editor) return nullptr;
        auto *editor = static_cast<TWinControl *>(line->Editor);
        for (int i = 0; i < editor->ComponentCount(); ++i)
            if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
        return nullptr;
    }
    // The screen of the main window's MDI area that answers for the FormID.
    static TfBase *mdiScreen(int formId)
    {
        for (int i = 0; fMain && i < fMain->MDIChildCount(); ++i)
            if (auto *b = Supports<IBaseIntf>(fMain->MDIChildren(i)); b && b->CheckQueryFormID(formId))
                return dynamic_cast<TfBase *>(fMain->MDIChildren(i));
        return nullptr;
    }
    // Ins on the card, the focus in its first editor: a new record is started.
    static bool insertByKey(TfBase *card, const char *firstField)
    {
        auto *editor = static_cast<TControl *>(card->FieldLine(QString::fromLatin1(firstField))->Editor);
        if (!re::Click(editor)) return false;
        if (!re::PressKey(card, Qt::Key_Insert)) return false;
        return QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsInsert; }, "a new record by Ins");
    }
    // "..." of the field opens the list of the FormID in front with its rows; Esc closes the list and leaves the card
    // open with its new record.
    static void chooserClosesByEsc(TfBase *card, const char *field, int formId)
    {
        SCOPED_TRACE(field);
        TSelectorButton *button = chooserOf(card, field);
        ASSERT_NE(button, nullptr) << "no \"...\"";
        ASSERT_TRUE(re::Click(button));
        TfBase *list = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] { return (list = mdiScreen(formId)) != nullptr && re::IsWindowShown(list); }, "the chooser's list"));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "the list in front"));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->Active(); }, "the list's rows read"));
        EXPECT_GT(list->cdsMaster->RecordCount(), 0);
        ASSERT_TRUE(re::PressKey(list, Qt::Key_Escape));
        ASSERT_TRUE(QtHelpers::waitUntil([formId] { return mdiScreen(formId) == nullptr; }, "the list closed by Esc"));
        re::RunEventLoop(200);
        EXPECT_NE(mdiScreen(card->pblForm_Id), nullptr) << "the card stays";
        EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    }
    // Closes the card with its untouched new record, by Esc or by its close button; a question about the record is
    // answered No. True once the screen is gone.
    template <class T> static bool closeCard(T *card, bool byEsc)
    {
        for (int press = 0; press < 2 && FindOpenScreen<T>(); ++press) {
            answerNoIfAsked();
            if (byEsc) {
                if (re::FormInFront() != card) re::ClickWidget(re::WindowOf(card), QPoint(3, 3));
                EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
            } else {
                EXPECT_TRUE(re::PressCloseButton(card));
            }
            QtHelpers::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "the card closed", 3000);
        }
        if (FindOpenScreen<T>()) {
            QWidget *modal = QApplication::activeModalWidget();
            ADD_FAILURE() << "still open; state " << int(card->cdsMaster->State()) << "; modal: "
                          << (modal ? modal->metaObject()->className() + std::string(" ") +
                                      modal->windowTitle().toStdString()
                                    : std::string("none"));
        }
        return FindOpenScreen<T>() == nullptr;
    }
    // Answers No to a question that comes within three seconds, if one comes (the client's message window or a
    // message box): its button "Не" (No) is clicked.
    static void answerNoIfAsked(int tries = 150)
    {
        QTimer::singleShot(20, qApp, [tries] {
            QWidget *box = QApplication::activeModalWidget();
            if (box) {
                QAbstractButton *no = nullptr;
                for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
                    const QString text = b->text().remove(u'&');
                    if (text == QStringLiteral("Не") || text == QStringLiteral("No")) no = b;
                }
                if (no)
                    re::ClickWidget(no);
                else if (auto *dialog = qobject_cast<QDialog *>(box))
                    dialog->reject();
            } else if (tries > 0) {
                answerNoIfAsked(tries - 1);
            }
        });
    }
    // Clicks the pager's tab captioned `caption`; true once its page is shown.
    static bool clickTab(TPageControl *pager, const QString &caption)
    {
        QTabBar *bar = TQtUIService::WidgetOf(pager)->findChild<QTabBar *>();
        if (!bar) return false;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(u'&') == caption && bar->isTabVisible(i)) {
                if (!re::ClickWidget(bar, bar->tabRect(i).center())) return false;
                return QtHelpers::waitUntil(
                    [pager, caption] {
                        return pager->ActivePage() && QString(pager->ActivePage()->Caption()).remove(u'&') == caption;
                    },
                    "the page shown");
            }
        return false;
    }
    // True when the control is wholly inside the visible part of its window's scrolled area.
    static bool inView(TControl *control)
    {
        QWidget *w = TQtUIService::WidgetOf(control);
        auto *scroll = w ? re::WindowOf(static_cast<TCustomForm *>(control->Owner()))
                               ->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"))
                         : nullptr;
        if (!scroll || !w->isVisible()) return false;
        return scroll->viewport()->rect().contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
    }
    // The contragent list from the menu, the contragent of the code made current there and its card opened by a
    // double click on its row.
    static TfEdContragent *openCard(const QString &code)
    {
        auto *list = openFromMenu<TfBrContragentList>(QStringLiteral("Контрагенти"));
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->Active(); }, "the list's rows"));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Code"), Variant(code)));
        re::ProcessPending();
        EXPECT_TRUE(qtinput::DoubleClick(qtinput::SpotOfRow(list->dbgMaster)));
        TfEdContragent *card = nullptr;
        QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdContragent>()) != nullptr && re::IsWindowShown(card); },
            "the card shown");
        if (card)
            QtHelpers::waitUntil([card] { return card->cdsMaster->Active() && !card->cdsMaster->IsEmpty(); },
                                 "the card's record");
        return card;
    }
};
}   // namespace

// "Обекти на контрагенти" from the menu: Ins starts a new address; the "..." of the contragent's "Код" opens the
// contragent list in front, and Esc closes the list only. The address closes by Esc and by its close button, and
// nothing is stored.
TEST_F(QtContragentMenuTest, InsStartsADeliveryAddressAndEscClosesItsContragentChooserOnly)
{
    const QString count = QStringLiteral("SELECT count(*) FROM N_DeliveryAddress WHERE Comp_Id = '1'");
    const QString before = stored(count);
    const bool ran = runClient([&] {
        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            auto *address = openFromMenu<TfEdDeliveryAddress>(QStringLiteral("Обекти на контрагенти"));
            ASSERT_NE(address, nullptr);
            ASSERT_TRUE(insertByKey(address, "Description"));
            chooserClosesByEsc(address, "N_Contragent_Code", 410);
            if (HasFatalFailure()) return;
            QtHelpers::save(TQtUIService::Grab(address), QStringLiteral("delivery_address_menu_ins"));
            EXPECT_TRUE(closeCard(address, byEsc));
        }
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(count), before);
}

// "Шаблони за контрагенти" from the menu: Ins starts a new template, and each code of the card (posting groups,
// currency, country, price and discount groups, payment method) has its "..." whose list comes in front with rows
// and closes by Esc, the card left with its new record. The card closes by Esc and by its close button; nothing is
// stored.
TEST_F(QtContragentMenuTest, TheTemplateCardsCodesHaveChoosersThatCloseByEsc)
{
    const QString count = QStringLiteral("SELECT count(*) FROM N_ContragentTemplate WHERE Comp_Id = '1'");
    const QString before = stored(count);
    const struct {
        const char *field;
        int formId;
    } choosers[] = {{"InventoryPostGroup_Id", 423}, {"GenBusPostGroup_Id", 802}, {"VATBusPostGroup_Id", 803},
                    {"Currency_Id", 434},           {"Country_Id", 439},         {"CustomerPriceGroup_Id", 430},
                    {"CustomerDisc_Group", 470},    {"PaymentMethodCode", 477}};
    const bool ran = runClient([&] {
        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            auto *card = openFromMenu<TfEdContragentTemplate>(QStringLiteral("Шаблони за контрагенти"));
            ASSERT_NE(card, nullptr);
            ASSERT_TRUE(insertByKey(card, "Id"));
            if (byEsc)
                for (const auto &c : choosers) {
                    chooserClosesByEsc(card, c.field, c.formId);
                    if (HasFatalFailure()) return;
                }
            else
                for (const auto &c : choosers) EXPECT_NE(chooserOf(card, c.field), nullptr) << c.field;
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("contragent_template_choosers"));
            EXPECT_TRUE(closeCard(card, byEsc));
        }
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(stored(count), before);
}

// "Защита на лични данни" from the menu, its page "Забравяне" clicked: every label of the page shows its whole text,
// lies inside the page and is covered by no button or editor. The window closes by Esc and by its close button.
TEST_F(QtContragentMenuTest, TheForgetPageShowsEveryLabelWhole)
{
    const bool ran = runClient([&] {
        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            auto *settings = openFromMenu<TfGDPRSettings>(QStringLiteral("Защита на лични данни"));
            ASSERT_NE(settings, nullptr);
            QTabBar *bar = TQtUIService::WidgetOf(settings->pcMaster)->findChild<QTabBar *>();
            ASSERT_NE(bar, nullptr);
            int tab = -1;
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i).remove(u'&') == QStringLiteral("Забравяне")) tab = i;
            ASSERT_GE(tab, 0);
            ASSERT_TRUE(re::ClickWidget(bar, bar->tabRect(tab).center()));
            auto *page = dynamic_cast<TControl *>(settings->FindComponent(QStringLiteral("tsForget")));
            ASSERT_NE(page, nullptr);
            QWidget *pageWidget = TQtUIService::WidgetOf(page);
            ASSERT_TRUE(QtHelpers::waitUntil([pageWidget] { return pageWidget->isVisible(); }, "the page shown"));
            re::ProcessPending();
            QtHelpers::save(TQtUIService::Grab(settings), QStringLiteral("gdpr_forget_page"));
            const QList<QLabel *> labels = pageWidget->findChildren<QLabel *>();
            ASSERT_GE(labels.size(), 4);
            QList<QWidget *> others;
            for (QWidget *w : pageWidget->findChildren<QWidget *>())
                if (w->isVisible() && !qobject_cast<QLabel *>(w) &&
                    (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)))
                    others << w;
            const QRect inside = pageWidget->rect();
            for (QLabel *label : labels) {
                if (!label->isVisible() || label->text().isEmpty()) continue;
                SCOPED_TRACE(label->text().toStdString());
                const QRect r(label->mapTo(pageWidget, QPoint(0, 0)), label->size());
                EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "text cut";
                EXPECT_TRUE(inside.contains(r)) << "outside the page";
                for (QWidget *w : others) {
                    const QRect o(w->mapTo(pageWidget, QPoint(0, 0)), w->size());
                    // The text's own extent, not the label's box, must stay clear.
                    const QRect text(r.topLeft(),
                                     QSize(label->fontMetrics().horizontalAdvance(label->text()), r.height()));
                    EXPECT_FALSE(text.intersects(o)) << "covered by " << w->objectName().toStdString();
                }
            }
            if (byEsc)
                EXPECT_TRUE(Menu::closeByEsc(settings));
            else
                EXPECT_TRUE(Menu::closeByButton(settings));
        }
    });
    EXPECT_TRUE(ran);
}

// A natural person's card (K-0004) opened from the contragent list of the menu at the window's opening size: its
// personal-data page shows the purposes beside the consents, covering none of them, and leaves the card's OK and
// "Отказ" in view without scrolling; "Условия" on "Плащания" is chosen in the list of payment terms by its "...",
// a click on the row and Enter, and OK stores it. The card opened again shows it and closes by Esc, then by its close
// button.
TEST_F(QtContragentMenuTest, APersonsCardKeepsItsButtonsInViewOnThePersonalDataPageAndTakesItsTermsFromTheirList)
{
    const bool ran = runClient([&] {
        TfEdContragent *card = openCard(QStringLiteral("K-0004"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(clickTab(card->pcMaster, QStringLiteral("Защита на лични данни")));
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("contragent_personal_data_page"));
        EXPECT_TRUE(inView(card->btnOk)) << "OK out of view";
        EXPECT_TRUE(inView(card->btnCancel)) << "\"Отказ\" out of view";
        QWidget *panel = TQtUIService::WidgetOf(re::FindControl(card, QStringLiteral("pnlGDPRBottom")));
        ASSERT_NE(panel, nullptr);
        const QRect panelRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
        for (const char *field :
             {"GDPRCollectName", "GDPRCollectIP", "GDPRCollectPeriodInMonth", "GDPRConfirmType", "GDPRFromDate",
              "GDPRUser_Id", "GDPRForgotten", "GDPRForgottenOnDate", "GDPRForgotByUser_Id"}) {
            QWidget *editor =
                TQtUIService::WidgetOf(static_cast<TControl *>(card->FieldLine(QString::fromLatin1(field))->Editor));
            ASSERT_NE(editor, nullptr) << field;
            EXPECT_FALSE(panelRect.intersects(QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()))) << field;
            EXPECT_TRUE(inView(static_cast<TControl *>(card->FieldLine(QString::fromLatin1(field))->Editor))) << field;
        }
        EXPECT_TRUE(inView(card->btnForgetCntrData));

        ASSERT_TRUE(clickTab(card->pcMaster, QStringLiteral("Плащания")));
        TSelectorButton *button = chooserOf(card, "PaymentTermsCode");
        ASSERT_NE(button, nullptr) << "\"Условия\" has no \"...\"";
        ASSERT_TRUE(re::Click(button));
        TfBase *terms = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                return (terms = mdiScreen(478)) != nullptr && re::IsWindowShown(terms) && terms->cdsMaster->Active();
            },
            "the payment terms"));
        ASSERT_TRUE(QtHelpers::waitUntil([terms] { return re::FormInFront() == terms; }, "the terms in front"));
        EXPECT_EQ(terms->cdsMaster->RecordCount(), 3);
        auto *grid = dynamic_cast<TwwDBGrid *>(terms->FindComponent(QStringLiteral("dbgMaster")));
        ASSERT_NE(grid, nullptr);
        int row = 0;
        for (terms->cdsMaster->First(); !terms->cdsMaster->Eof(); terms->cdsMaster->Next(), ++row)
            if (terms->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("30Д")) break;
        ASSERT_FALSE(terms->cdsMaster->Eof());
        terms->cdsMaster->First();
        re::ProcessPending();
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(grid, row)));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [terms] {
                return terms->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QStringLiteral("30Д");
            },
            "the row clicked"));
        ASSERT_TRUE(re::PressKey(terms, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        ASSERT_TRUE(QtHelpers::waitUntil([] { return mdiScreen(478) == nullptr; }, "the terms chosen"));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [card] {
                return card->cdsMaster->FieldByName(QStringLiteral("PaymentTermsCode"))->AsString() ==
                    QStringLiteral("30Д");
            },
            "the terms on the card"));
        ASSERT_TRUE(re::Click(card->btnOk));
        ASSERT_TRUE(
            QtHelpers::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "saved and closed"));
        EXPECT_EQ(stored(QStringLiteral("SELECT PaymentTermsCode FROM N_Contragent WHERE Id = '4'")),
                  QStringLiteral("30Д"));

        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            if (auto *list = FindOpenScreen<TfBrContragentList>()) {
                if (byEsc)
                    EXPECT_TRUE(Menu::closeByEsc(list));
                else
                    EXPECT_TRUE(Menu::closeByButton(list));
            }
            card = openCard(QStringLiteral("K-0004"));
            ASSERT_NE(card, nullptr);
            auto *terms = dynamic_cast<TDBEdit *>(
                static_cast<TControl *>(card->FieldLine(QStringLiteral("PaymentTermsCode"))->Editor));
            ASSERT_NE(terms, nullptr);
            EXPECT_EQ(terms->Text(), QStringLiteral("30Д"));
            EXPECT_TRUE(closeCard(card, byEsc));
        }
    });
    EXPECT_TRUE(ran);
}

// K-0001's card opened from the contragent list of the menu in an 800x600 main window: its fields need more height
// than the card has and scroll, while OK and "Отказ" stay in view at the top of the scroll, half way and at its end,
// never over the field the end of the scroll shows last. A click on "Отказ" where it is seen closes the card.
TEST_F(QtContragentMenuTest, OnASmallScreenTheCardsButtonsStayInViewWhileItsFieldsScroll)
{
    const bool ran = runClient(
        [&] {
            TfEdContragent *card = openCard(QStringLiteral("K-0001"));
            ASSERT_NE(card, nullptr);
            re::ProcessPending();
            auto *scroll = re::WindowOf(card)->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
            ASSERT_NE(scroll, nullptr);
            QScrollBar *bar = scroll->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the card does not scroll at this size: the case shows nothing";
            for (const int at : {bar->minimum(), bar->maximum() / 2, bar->maximum()}) {
                SCOPED_TRACE(at);
                bar->setValue(at);
                re::ProcessPending();
                EXPECT_TRUE(inView(card->btnOk)) << "OK out of view";
                EXPECT_TRUE(inView(card->btnCancel)) << "\"Отказ\" out of view";
            }
            QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("contragent_card_800x600_scrolled"));
            // At the end of the scroll the bar lies where the layout put it, below every field of the page.
            QWidget *buttons = TQtUIService::WidgetOf(card->pMainHolder.get());
            QWidget *pages = TQtUIService::WidgetOf(card->pcMaster.get());
            ASSERT_NE(buttons, nullptr);
            ASSERT_NE(pages, nullptr);
            EXPECT_GE(buttons->mapToGlobal(QPoint(0, 0)).y(), pages->mapToGlobal(QPoint(0, pages->height())).y());
            bar->setValue(bar->minimum());
            re::ProcessPending();
            ASSERT_TRUE(re::Click(card->btnCancel));
            EXPECT_TRUE(
                QtHelpers::waitUntil([] { return FindOpenScreen<TfEdContragent>() == nullptr; }, "closed by Отказ"));
            if (auto *list = FindOpenScreen<TfBrContragentList>()) EXPECT_TRUE(Menu::closeByEsc(list));
        },
        QSize(800, 600));
    EXPECT_TRUE(ran);
}

// The contragent list opened from the menu, as large as the main window's area lets it open: another screen opened
// from the menu ("Обекти на контрагенти") leaves it its size, and so does the other screen's closing. Maximised (as
// its title bar's button does it), the list stays maximised when the other screen opens and after it closes.
TEST_F(QtContragentMenuTest, AListKeepsItsSizeAndItsMaximisedStateWhenAnotherScreenOpens)
{
    const bool ran = runClient([&] {
        auto *list = openFromMenu<TfBrContragentList>(QStringLiteral("Контрагенти"));
        ASSERT_NE(list, nullptr);
        auto *sub = qobject_cast<QMdiSubWindow *>(re::WindowOf(list));
        ASSERT_NE(sub, nullptr);
        re::ProcessPending();
        const QSize opened = sub->size();
        auto other = [] {
            auto *address = openFromMenu<TfEdDeliveryAddress>(QStringLiteral("Обекти на контрагенти"));
            EXPECT_NE(address, nullptr);
            re::ProcessPending();
            return address;
        };
        TfEdDeliveryAddress *address = other();
        ASSERT_NE(address, nullptr);
        EXPECT_EQ(sub->size(), opened) << "the list was " << opened.width() << "x" << opened.height();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("contragent_list_beside_another"));
        EXPECT_TRUE(closeCard(address, true));
        re::ProcessPending();
        EXPECT_EQ(sub->size(), opened);

        // Maximised as the title bar's button does it.
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "the list in front"));
        sub->showMaximized();
        ASSERT_TRUE(QtHelpers::waitUntil([sub] { return sub->isMaximized(); }, "the list maximised"));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->WindowState() == wsMaximized; }, "the form too"));
        const QSize maximised = sub->size();
        address = other();
        ASSERT_NE(address, nullptr);
        EXPECT_TRUE(sub->isMaximized()) << "the list left its maximised state";
        EXPECT_EQ(list->WindowState(), wsMaximized);
        EXPECT_TRUE(closeCard(address, false));
        ASSERT_TRUE(QtHelpers::waitUntil([list] { return re::FormInFront() == list; }, "the list in front again"));
        re::ProcessPending();
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_EQ(sub->size(), maximised);
        EXPECT_TRUE(Menu::closeByEsc(list));
    });
    EXPECT_TRUE(ran);
}

// The contragent list from the menu: a letter typed on its rows opens the search in the clicked column ("Търсене в
// [...]") with that letter, and the letters typed next go on after it in the search's text. The search closes by Esc, the
// list by Esc and by its close button.
TEST_F(QtContragentMenuTest, LettersTypedOnTheListGoOnIntoTheSearchTheFirstOneOpened)
{
    const bool ran = runClient([&] {
        for (bool byEsc : {true, false}) {
            SCOPED_TRACE(byEsc ? "Esc" : "close button");
            auto *list = openFromMenu<TfBrContragentList>(QStringLiteral("Контрагенти"));
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->Active(); }, "the list's rows"));
            ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster)));
            re::ProcessPending();
            ASSERT_NE(list->dbgMaster->SelectedField(), nullptr);
            const QString column = list->dbgMaster->SelectedField()->DisplayLabel();
            // The search shown (a dialog, not a screen), or nullptr.
            auto searchShown = []() -> TfSearch * {
                for (int i = Screen()->FormCount() - 1; i >= 0; --i)
                    if (auto *f = dynamic_cast<TfSearch *>(Screen()->Forms(i)); f && f->Visible()) return f;
                return nullptr;
            };
            // The search is modal: it is read and closed from within its own loop.
            QString typed, caption;
            bool seen = false;
            std::function<void(int)> whenSearch = [&](int tries) {
                QTimer::singleShot(20, qApp, [&, searchShown, tries] {
                    auto *search = searchShown();
                    if (!search || !re::IsWindowShown(search)) {
                        if (tries > 0) whenSearch(tries - 1);
                        return;
                    }
                    seen = true;
                    QtHelpers::waitUntil([search] { return re::FormInFront() == search; }, "the search in front");
                    caption = search->Caption();
                    re::PressKey(search, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("а"));
                    re::PressKey(search, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("л"));
                    re::ProcessPending();
                    typed = search->eSearchValue->Text();
                    QtHelpers::save(TQtUIService::Grab(search), QStringLiteral("contragent_list_search"));
                    re::PressKey(search, Qt::Key_Escape);
                });
            };
            whenSearch(250);
            ASSERT_TRUE(re::PressKey(list, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Б")));
            ASSERT_TRUE(QtHelpers::waitUntil([&seen] { return seen; }, "the search shown"));
            ASSERT_TRUE(QtHelpers::waitUntil([&] { return searchShown() == nullptr; }, "the search closed"));
            EXPECT_EQ(typed, QStringLiteral("Бал"));
            EXPECT_TRUE(caption.endsWith(QStringLiteral("[%1]").arg(column))) << caption.toStdString();
            if (byEsc)
                EXPECT_TRUE(Menu::closeByEsc(list));
            else
                EXPECT_TRUE(Menu::closeByButton(list));
        }
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtContragentMenuTestUnit
