// The marks the work order card sets when it is shown, and the service offer's warning note, in the running client
// under a real window manager (openbox on the virtual display of the label "xvfb"), against the server program, the
// cards opened from the main window's "Дилърска версия" menu (folder "Сервиз", "Работни карти" and "Сервизни оферти")
// by the demo user of company 2. Pictures go to <build>/screenshots.
// - The co-technician's note box under the comment on "Приемане": open to a user whose resource is a co-technician
//   (position 1), closed to a mechanic (2) and to a user without a resource; what is typed reaches it only when open.
// - "ORZ" on "Допълнително" is pressed (its command checked) when the order's vehicle was checked in ORZ, with who
//   checked it and when; not for an order not checked.
// - The warranty claim's number is green for an approved claim (status 2), red for a refused one (3), else as the
//   other editors.
// - The VAT ledger's subject types are the items of "Описание ДДС дневник", the order's own chosen; another chosen
//   by the mouse is saved with the order; with no types the combo is empty.
// - The offer's "!" beside the registration number exactly while its vehicle has a note; its click shows the note,
//   "Затвори" hides it; F5 after the note was written shows it; a vehicle typed says its note.
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderOfferVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/formbases/BaseBrowseCard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>

#include <functional>
#include <memory>

namespace QtWorkOrderMarksWindowTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::poll;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Every message box that comes up while it lives is read and answered by its button Button.
struct TAnswerer {
    struct TState {
        QStringList Texts;
        QMessageBox::StandardButton Button;
        bool Live = true;
    };
    std::shared_ptr<TState> State;
    const QStringList &Texts;
    explicit TAnswerer(QMessageBox::StandardButton B) : State(std::make_shared<TState>()), Texts(State->Texts)
    {
        State->Button = B;
        watch(State);
    }
    ~TAnswerer() { State->Live = false; }
    static void watch(const std::shared_ptr<TState> &state)
    {
        QTimer::singleShot(40, qApp, [state] {
            if (!state->Live) return;
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                if (box->property("read").isNull()) {
                    box->setProperty("read", true);
                    state->Texts << box->text();
                }
                QAbstractButton *b = box->button(state->Button);
                if (!b) b = box->buttons().value(0);
                if (b) re::ClickWidget(b);
            }
            watch(state);
        });
    }
};

bool shown(TControl *c)
{
    QWidget *w = c ? TQtUIService::WidgetOf(c) : nullptr;
    return w && w->isVisible();
}

// The page of the card whose tab reads Caption in front.
bool showPage(TForm *card, const QString &caption)
{
    for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isVisible() && bar->tabText(i).remove(u'&') == caption) {
                re::ClickTab(bar, i);
                re::RunEventLoop(150);
                return true;
            }
    return false;
}

// The pages of the card in front one by one until Control is seen.
bool bringForward(TForm *card, TControl *control)
{
    QWidget *w = TQtUIService::WidgetOf(control);
    if (!w) return false;
    for (QTabBar *bar : TQtUIService::WindowOf(card)->findChildren<QTabBar *>())
        for (int i = 0; i < bar->count() && !w->isVisible(); ++i)
            if (bar->isVisible()) {
                re::ClickTab(bar, i);
                re::RunEventLoop(100);
            }
    return w->isVisible();
}

TControl *editorOf(TScreenDeclared *card, const char *field)
{
    const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
    return line ? dynamic_cast<TControl *>(line->Editor) : nullptr;
}

}   // namespace

class QtWorkOrderMarksWindowTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("dealer-work-order-marks-wm")); }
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
        re::ClickWidget(strip, QPoint(TAdvToolPanelTab::StripWidth / 2, 20));
        QtHelpers::waitUntil([] { return fMain->AdvTPMainMenu->RolledOut(); }, "the menu out");
    }
    // The list of the menu's node Node, its row of the record Id clicked and Enter pressed: the card of class Card.
    template <class Card, class List> static Card *openFrom(const QString &node, const QString &id, List *&list)
    {
        rollOutMenu();
        list = openNode<List>(6, node);
        if (!list) return nullptr;
        TDataSet *d = list->cdsMaster;
        int row = 0;
        for (d->First(); !d->Eof(); d->Next(), ++row)
            if (d->FieldByName(QStringLiteral("Id"))->AsString() == id) break;
        if (d->Eof()) return nullptr;
        d->First();
        re::ProcessPending();
        if (!qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, row))) return nullptr;
        re::ProcessPending();
        if (!re::PressKey(list, Qt::Key_Return)) return nullptr;
        Card *card = nullptr;
        QtHelpers::waitUntil([&card] { return (card = FindOpenScreen<Card>()) != nullptr && re::IsWindowShown(card); },
                             "the card", 15000);
        if (!card) return nullptr;
        card->SetWindowState(wsMaximized);
        re::WaitWindowSettled(card);
        return card;
    }
    static TfEdServiceOrderVostrel *openOrder(const QString &id, TfBrServiceOrderVostrel *&list)
    {
        return openFrom<TfEdServiceOrderVostrel>(s("Работни карти"), id, list);
    }
    template <class Card, class List> static void closeAll(Card *card, List *list)
    {
        {
            TAnswerer leave(QMessageBox::No);
            card->Close();
            QtHelpers::waitUntil([] { return FindOpenScreen<Card>() == nullptr; }, "closed", 15000);
        }
        if (list) list->Close();
        re::ProcessPending();
    }
};

// The note box by the position of the demo user's resource: open to a co-technician only. What is typed into it by
// the keyboard reaches it only then.
struct TPositionCase {
    const char *Name;
    const char *Setup;
    bool Open;
};

class QtCoTechNoteTest : public QtWorkOrderMarksWindowTest, public ::testing::WithParamInterface<TPositionCase> {};

INSTANTIATE_TEST_SUITE_P(
    Positions, QtCoTechNoteTest,
    ::testing::Values(
        TPositionCase{"CoTechnician", "UPDATE N_Resource SET _Position = 1 WHERE Comp_Id = '2' AND Id = '47'", true},
        TPositionCase{"Mechanic", "UPDATE N_Resource SET _Position = 2 WHERE Comp_Id = '2' AND Id = '47'", false},
        TPositionCase{"NoResource", "UPDATE N_Users SET Resource_Id = NULL WHERE Comp_Id = '2' AND Id = 'DEMO'",
                      false}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_P(QtCoTechNoteTest, TheNoteBoxIsOpenOnlyToACoTechnician)
{
    const TPositionCase c = GetParam();
    exec(QString::fromUtf8(c.Setup));
    bool enabled = !c.Open, under = false;
    QString typed;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(showPage(card, s("Приемане")));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->edtSetCoTechComment); }, "the note box"));
        TControl *memo = editorOf(card, "_CoTechComment");
        ASSERT_NE(memo, nullptr);
        QWidget *box = TQtUIService::WidgetOf(card->edtSetCoTechComment.get());
        QWidget *memoWidget = TQtUIService::WidgetOf(memo);
        QWidget *button = TQtUIService::WidgetOf(card->btnSetCoTechComment.get());
        ASSERT_TRUE(box && memoWidget && button);
        // Under the comment, on one row with its button, inside the comment's section.
        const QPoint b = box->mapToGlobal(QPoint(0, 0)), m = memoWidget->mapToGlobal(QPoint(0, 0));
        under = b.y() >= m.y() + memoWidget->height() && b.x() == m.x() && button->isVisible() &&
            button->mapToGlobal(QPoint(0, 0)).y() == b.y() &&
            box->parentWidget()->rect().contains(QRect(box->pos(), box->size())) &&
            button->parentWidget()->rect().contains(QRect(button->pos(), button->size()));
        enabled = box->isEnabled();
        EXPECT_EQ(card->edtSetCoTechComment->Enabled(), enabled);
        re::Click(card->edtSetCoTechComment.get());
        for (const QChar ch : s("Ок")) re::PressKey(card, Qt::Key_A, Qt::NoModifier, QString(ch));
        re::ProcessPending();
        typed = card->edtSetCoTechComment->Text();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_cotech_note_%1").arg(s(c.Name)));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(under);
    EXPECT_EQ(enabled, c.Open);
    EXPECT_EQ(typed, c.Open ? s("Ок") : QString());
}

// "ORZ" pressed for ПР00000001-02, checked by DEMO on 15.03.2024; not for СП00000001, never checked.
struct TOrzCase {
    const char *Order;
    bool Checked;
    const char *User;
};

class QtOrzMarkTest : public QtWorkOrderMarksWindowTest, public ::testing::WithParamInterface<TOrzCase> {};

INSTANTIATE_TEST_SUITE_P(Orders, QtOrzMarkTest,
                         ::testing::Values(TOrzCase{"SO-2-3", true, "DEMO"}, TOrzCase{"SO-2-1", false, ""}));

TEST_P(QtOrzMarkTest, TheOrzCommandIsCheckedForAnOrderWhoseVehicleWasChecked)
{
    const TOrzCase c = GetParam();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderORZ WHERE Comp_Id = '2' AND "
                                    "ServiceOrder_Id = '%1'")
                         .arg(QString::fromLatin1(c.Order))),
              c.Checked ? QStringLiteral("1") : QStringLiteral("0"));
    bool actionChecked = !c.Checked, pressed = !c.Checked, beside = false;
    QString user, caption;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QString::fromLatin1(c.Order), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->btnCheckORZ); }, "ORZ shown"));
        auto *button = qobject_cast<QPushButton *>(TQtUIService::WidgetOf(card->btnCheckORZ.get()));
        ASSERT_NE(button, nullptr);
        actionChecked = card->acCheckORZ->Checked();
        pressed = button->isChecked();
        caption = button->text();
        TControl *who = editorOf(card, "D_ServiceOrderORZ_UserId");
        ASSERT_NE(who, nullptr);
        QWidget *whoWidget = TQtUIService::WidgetOf(who);
        beside = whoWidget &&
            button->mapToGlobal(QPoint(0, 0)).x() > whoWidget->mapToGlobal(QPoint(0, 0)).x() + whoWidget->width() &&
            std::abs(button->mapToGlobal(QPoint(0, 0)).y() - whoWidget->mapToGlobal(QPoint(0, 0)).y()) < 4;
        if (auto *line = qobject_cast<QLineEdit *>(whoWidget)) user = line->text();
        // The page scrolled to the button, and the button itself, for the pictures.
        for (QWidget *up = button->parentWidget(); up; up = up->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(up)) {
                area->ensureWidgetVisible(button);
                break;
            }
        re::ProcessPending();
        QtHelpers::save(button->grab().toImage(),
                        QStringLiteral("dealer_work_order_orz_button_%1").arg(c.Checked ? 1 : 0));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_orz_%1").arg(c.Checked ? 1 : 0));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(actionChecked, c.Checked);
    EXPECT_EQ(pressed, c.Checked);
    EXPECT_EQ(caption, QStringLiteral("ORZ"));
    EXPECT_TRUE(beside);
    EXPECT_EQ(user, QString::fromLatin1(c.User));
}

// The claim's number of ПР00000001-02 by its status: green approved, red refused, else as the editor beside it.
struct TClaimCase {
    int Status;
    QColor Color;   // invalid: the colour of the other editors
};

class QtClaimMarkTest : public QtWorkOrderMarksWindowTest, public ::testing::WithParamInterface<TClaimCase> {};

INSTANTIATE_TEST_SUITE_P(Statuses, QtClaimMarkTest,
                         ::testing::Values(TClaimCase{1, QColor()}, TClaimCase{2, QColor(0, 128, 0)},
                                           TClaimCase{3, QColor(255, 0, 0)}, TClaimCase{0, QColor()}));

TEST_P(QtClaimMarkTest, TheClaimsNumberShowsItsStatus)
{
    const TClaimCase c = GetParam();
    exec(QStringLiteral("UPDATE D_ServiceOrderHeader SET WCStatus = %1 WHERE Comp_Id = '2' AND Id = 'SO-2-3'")
             .arg(c.Status));
    QColor shownColor, normal;
    QString number;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        TControl *editor = card->dbeWCDocNo();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([editor] { return shown(editor); }, "the claim's number"));
        QWidget *w = TQtUIService::WidgetOf(editor);
        QWidget *other = TQtUIService::WidgetOf(editorOf(card, "D_ServiceOrderORZ_UserId"));
        ASSERT_TRUE(w && other);
        shownColor = w->palette().color(QPalette::Base);
        normal = other->palette().color(QPalette::Base);
        if (auto *line = qobject_cast<QLineEdit *>(w)) number = line->text();
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_claim_%1").arg(c.Status));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(number, s("ГП-0001"));
    EXPECT_EQ(shownColor, c.Color.isValid() ? c.Color : normal) << shownColor.name().toStdString();
    if (!c.Color.isValid()) EXPECT_NE(shownColor, QColor(0, 128, 0));
}

// "Описание ДДС дневник" of ПР00000001-02, set to "Доставчик": the three types, that one chosen; "Служител" chosen by
// the mouse and "Ok" saves it.
TEST_F(QtWorkOrderMarksWindowTest, TheLedgerSubjectTypesAreTheCombosItemsAndTheChosenOneIsSaved)
{
    exec(s("UPDATE D_ServiceOrderHeader SET LedgerSubjectType = 'Доставчик' WHERE Comp_Id = '2' AND Id = 'SO-2-3'"));
    QStringList expected;
    for (const QStringList &r : rows(QStringLiteral("SELECT Id FROM N_LedgerSubjectTypes"))) expected << r.value(0);
    ASSERT_EQ(expected.size(), 3);
    QStringList items;
    QString current;
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-3"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        TCustomComboBox *combo = card->cbxLedgerSubjectType();
        ASSERT_NE(combo, nullptr);
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(combo));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->isVisible(); }, "the combo"));
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        current = box->currentText();
        // Its list opened (Alt+Down in it), "Служител" clicked in the list.
        EXPECT_TRUE(re::Click(combo));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Down, Qt::AltModifier));
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->view() && box->view()->isVisible(); }, "the list"));
        const int row = box->findText(s("Служител"));
        ASSERT_GE(row, 0);
        QAbstractItemView *view = box->view();
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(row, 0)).center()));
        EXPECT_TRUE(QtHelpers::waitUntil([view] { return !view->isVisible(); }, "the list closed"));
        re::ProcessPending();
        EXPECT_EQ(box->currentText(), s("Служител"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
        re::ProcessPending();
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsEdit; }, "the order changed"));
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("LedgerSubjectType"))->AsString(), s("Служител"));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_work_order_ledger_subject"));
        {
            TAnswerer ok(QMessageBox::Ok);
            EXPECT_TRUE(re::Click(card->btnOk));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdServiceOrderVostrel>() == nullptr; },
                                             "saved and closed", 20000));
        }
        if (list) list->Close();
        re::ProcessPending();
    });
    EXPECT_TRUE(ran);
    QStringList sortedItems = items, sortedExpected = expected;
    sortedItems.sort();
    sortedExpected.sort();
    EXPECT_EQ(sortedItems, sortedExpected);
    EXPECT_EQ(current, s("Доставчик"));
    EXPECT_EQ(stored(QStringLiteral("SELECT LedgerSubjectType FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND "
                                    "Id = 'SO-2-3'")),
              s("Служител"));
}

// With no ledger subject types at all the combo has no items and shows nothing.
TEST_F(QtWorkOrderMarksWindowTest, WithoutLedgerSubjectTypesTheComboIsEmpty)
{
    exec(QStringLiteral("DELETE FROM N_LedgerSubjectTypes"));
    int count = -1;
    QString current = QStringLiteral("?");
    const bool ran = runInCompany2([&] {
        TfBrServiceOrderVostrel *list = nullptr;
        TfEdServiceOrderVostrel *card = openOrder(QStringLiteral("SO-2-1"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(showPage(card, s("Допълнително")));
        auto *box = qobject_cast<QComboBox *>(TQtUIService::WidgetOf(card->cbxLedgerSubjectType()));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([box] { return box->isVisible(); }, "the combo"));
        count = box->count();
        current = box->currentText();
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(current, QString());
}

// The offer СО00000001 of the vehicle CB 1020 PT (АС000002): "!" with its note, the panel right of it; without a note
// none until F5 after the note was written; АС000001 typed says its note.
TEST_F(QtWorkOrderMarksWindowTest, TheOffersWarningNoteHasItsIndicatorAndPanel)
{
    const QString note = s("Стъклото е спукано.");
    exec(QStringLiteral("UPDATE N_SrvItem SET WarningNote = '%1' WHERE Comp_Id = '2' AND Id = '%2'")
             .arg(note, s("АС000002")));
    QString panelText;
    bool panelPlaced = false;
    const bool ran = runInCompany2([&] {
        TfBaseBrowseCard *list = nullptr;
        auto *card = openFrom<TfEdServiceOrderOfferVostrel>(s("Сервизни оферти"), QStringLiteral("SQ-2-1"), list);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "the indicator shown"));
        EXPECT_FALSE(shown(card->pShowWarning));
        ASSERT_TRUE(re::Click(card->btnWarnings));
        ASSERT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pShowWarning); }, "the note's panel"));
        panelText = card->mWarningNote->Text();
        QWidget *indicator = TQtUIService::WidgetOf(card->pWarnings.get());
        QWidget *panel = TQtUIService::WidgetOf(card->pShowWarning.get());
        ASSERT_TRUE(indicator && panel);
        const QPoint i = indicator->mapToGlobal(QPoint(0, 0)), p = panel->mapToGlobal(QPoint(0, 0));
        panelPlaced = p.x() == i.x() + indicator->width() + 1 &&
            (p.y() + panel->height() + 1 == i.y() || p.y() == i.y() + indicator->height() + 1) &&
            panel->window()->rect().contains(QRect(panel->mapTo(panel->window(), QPoint(0, 0)), panel->size()));
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_offer_warning_note"));
        ASSERT_TRUE(re::Click(card->btnpWarningClose));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return !shown(card->pShowWarning); }, "the panel hidden"));
        EXPECT_TRUE(shown(card->pWarnings));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(panelText, note);
    EXPECT_TRUE(panelPlaced);
}

TEST_F(QtWorkOrderMarksWindowTest, TheOffersIndicatorFollowsTheRefreshAndTheVehicleTyped)
{
    exec(s("UPDATE N_SrvItem SET WarningNote = NULL WHERE Comp_Id = '2' AND Id = 'АС000002'"));
    bool hiddenAtFirst = false, shownAfterRefresh = false, goneForTheOther = false;
    QStringList said;
    const bool ran = runInCompany2([&] {
        TfBaseBrowseCard *list = nullptr;
        auto *card = openFrom<TfEdServiceOrderOfferVostrel>(s("Сервизни оферти"), QStringLiteral("SQ-2-1"), list);
        ASSERT_NE(card, nullptr);
        re::RunEventLoop(300);
        hiddenAtFirst = !shown(card->pWarnings) && card->cdsMaster->FindField(QStringLiteral("N_SrvItem_WarningNote"));
        exec(s("UPDATE N_SrvItem SET WarningNote = 'Спирачките скърцат.' WHERE Comp_Id = '2' AND Id = 'АС000002'"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_F5));
        shownAfterRefresh = QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "shown after F5", 15000);
        // PB 3344 AK (АС000003, no note) typed: "!" goes; CB 7788 KA (АС000001): its note said, "!" back.
        const TFieldLine *line = card->FieldLine(QStringLiteral("SrvItem_Id"));
        ASSERT_NE(line, nullptr);
        auto *editor = dynamic_cast<TControl *>(line->Editor);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(bringForward(card, editor));
        for (const char *vehicle : {"АС000003", "АС000001"}) {
            TAnswerer ok(QMessageBox::Ok);
            ASSERT_TRUE(re::Click(editor));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::ControlModifier));
            for (const QChar ch : s(vehicle)) {
                const Qt::Key key = ch.isDigit() ? Qt::Key(ch.unicode()) : Qt::Key_A;
                EXPECT_TRUE(re::PressKey(card, key, Qt::NoModifier, QString(ch)));
            }
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Tab));
            if (s(vehicle) == s("АС000003")) {
                goneForTheOther =
                    QtHelpers::waitUntil([card] { return !shown(card->pWarnings); }, "the indicator gone", 15000);
                re::RunEventLoop(300);
            } else {
                EXPECT_TRUE(QtHelpers::waitUntil([&ok] { return !ok.Texts.isEmpty(); }, "the note said", 15000));
                EXPECT_TRUE(QtHelpers::waitUntil([card] { return shown(card->pWarnings); }, "the indicator back"));
            }
            said << ok.Texts;
        }
        QtHelpers::save(TQtUIService::Grab(card), QStringLiteral("dealer_offer_vehicle_typed"));
        closeAll(card, list);
    });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(hiddenAtFirst);
    EXPECT_TRUE(shownAfterRefresh);
    EXPECT_TRUE(goneForTheOther);
    EXPECT_EQ(said, QStringList({s("Клиентът иска старите части.")}));
}

}   // namespace QtWorkOrderMarksWindowTestUnit
