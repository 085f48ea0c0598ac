// The organisation's windows through real window events against the real application server: each opened as the
// menu opens it, worked by the mouse and the keyboard, closed by its close button and by Esc, nothing left behind;
// the copy-company wizard typed into and stepped through by its buttons; the table copy's buttons clicked; the
// currency list's "Курсове" clicked. Pictures go to <build>/screenshots.
#include "CompanyScreensFixture.h"

#include "base/formbases/BaseEditGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeWidget>

namespace QtCompanyScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The test class below derives from CompanyScreensServerTest, so it reaches QtTest's window
// helpers through this struct. The using-declarations make them public, and they are called as
// static functions, with no Kit object made.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

// Runs the server fixture with real Qt windows in place of the scripted user interface. SetUp
// swaps the user interface service and the timer host and TearDown puts both back, so a test in
// between waits for conditions with Kit::waitUntil and answers message boxes by clicks, not by
// ui.ExpectMessage.
class QtCompanyScreensTest : public CompanyScreensServerTest {
protected:
    void SetUp() override
    {
        // The base goes first, so the service and the timer host replaced below are the ones in
        // place once it has finished.
        CompanyScreensServerTest::SetUp();
        // A failed ASSERT in the base's SetUp only leaves that function. Without this check the
        // swap would go on over a fixture that is half set up.
        if (HasFatalFailure()) return;
        // Both setters hand back what they replace, and TearDown needs those pointers.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The screens go while qtUi is still the installed service, because their widgets were
        // made through it. Settling then lets Qt finish the closing before the windows are
        // counted.
        FreeScreens();
        Kit::settle();
        QStringList left;
        // Qt lists hidden top-level widgets too, so only the visible ones count as left behind. A
        // window without a title still adds an empty entry and fails the check.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        // Restored before the base's TearDown, so that it ends with the service and the timer host
        // it had at the end of its own SetUp.
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        CompanyScreensServerTest::TearDown();
    }
    // The screen of the FormID shown in front.
    template <class T> T *shown(int formId, const TShowOption &options = {so_Normal})
    {
        RequestForm(formId, options);
        // Null when the form did not open. Callers check it with ASSERT_NE, since an ASSERT cannot
        // be used in a function that returns a value.
        T *screen = FindOpenScreen<T>();
        if (!screen) return nullptr;
        // A wait that fails is recorded but the screen is still returned, so the test goes on with
        // a screen that may not be in front.
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // The grid's widget may be the table itself or a container around it, so both are tried. Null
    // when the grid has no widget or no table is inside.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // Rows count from 0: in the company list, row 1 is company 2. The click lands in the middle of
    // the row's first cell.
    static bool clickRow(TwwDBGrid *grid, int row)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // table, whose origin also takes in the headers.
        return re::ClickWidget(t->viewport(), t->visualRect(t->model()->index(row, 0)).center());
    }
    // Types one character at a time into whichever control of the form has the focus, so callers
    // wait for the focus first.
    static void typeKeys(TCustomForm *form, const QString &value)
    {
        for (QChar c : value) {
            // The key code is the upper-case character while the text keeps the case typed: "т" is
            // sent with the code of "Т" and the text "т".
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // Answers the message box that comes next by a click on the answer's button; its text into seen.
    void answerWith(TMsgDlgBtn answer, QString *seen = nullptr)
    {
        // Only registers the handler, so it must be called before the step that brings up the box.
        // The string behind seen is written later, when the box shows, and has to live until then.
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            // Read before the click, because the click closes the box.
            if (seen) *seen = box->text();
            Kit::settle();
            // Buttons are found by object name, "mb" followed by the number of the TMsgDlgBtn
            // value, so the lookup does not depend on the caption's language.
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                // The box is closed all the same; otherwise the code that opened it would go on
                // waiting for an answer.
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }
    // Chooses the item `caption` of the pop-up menu the click on `button` shows.
    static bool chooseFromMenu(TControl *button, const QString &caption)
    {
        // Set by the handler below, which is registered before the button is clicked, and read by
        // the wait at the end.
        bool chosen = false;
        Kit::whenShown<QMenu>([&chosen, caption](QMenu *menu) {
            Kit::settle();
            // The "&" that marks a shortcut letter is taken out before the captions are compared.
            // A disabled item counts as not found.
            for (QAction *a : menu->actions())
                if (a->text().remove(u'&') == caption && a->isEnabled()) {
                    chosen = re::ClickWidget(menu, menu->actionGeometry(a).center());
                    return;
                }
            // No such item: the menu is closed so that it does not hold the mouse and the
            // keyboard, chosen stays false and the wait below reports the failure.
            menu->close();
        });
        if (!re::Click(button)) return false;
        re::ProcessPending();
        return Kit::waitUntil([&chosen] { return chosen; }, "the menu's item chosen");
    }
    template <class T> void closedByButton(T *screen)
    {
        ASSERT_TRUE(re::PressCloseButton(screen));
        // Looks for a screen of the type instead of using the pointer, which may no longer be
        // valid once the screen has closed. It therefore expects no second screen of type T to be
        // open.
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by the close button"));
    }
    // The key needs the screen active with a control in focus, which is why several callers wait
    // for the focus just before.
    template <class T> void closedByEsc(T *screen)
    {
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        EXPECT_TRUE(Kit::waitUntil([] { return FindOpenScreen<T>() == nullptr; }, "closed by Esc"));
    }

    // Installed by address, so it has to outlive its use as the service; TearDown puts the former
    // one back before this member is destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtCompanyScreensTest, TheCompanyListOpensTheCardByEnterAndBothCloseByEscAndByTheirButtons)
{
    loginAdmin();
    auto *list = shown<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    // The rows may come after the window is shown, and a click on row 1 needs both of them there.
    ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() == 2; }, "the companies"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(list), QStringLiteral("company_list"));
    ASSERT_TRUE(clickRow(list->dbgMaster, 1));
    re::ProcessPending();
    EXPECT_EQ(text(list->cdsMaster, "Id"), "2");
    // Return opens the card only if it reaches the grid, so the table must have the focus before
    // the key is sent.
    ASSERT_TRUE(Kit::waitFocus(tableOf(list->dbgMaster)));
    EXPECT_TRUE(re::PressKey(list, Qt::Key_Return));
    TfEdCompany *card = nullptr;
    // The condition also assigns card, so the pointer found by the last try is the one used
    // afterwards.
    ASSERT_TRUE(Kit::waitUntil([&card] { return (card = FindOpenScreen<TfEdCompany>()) != nullptr; }, "the card"));
    ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
    EXPECT_EQ(text(card->cdsMaster, "Name"), "Автоцентър Витоша ЕАД");
    Kit::save(TQtUIService::Grab(card), QStringLiteral("company_card"));
    // The card lies in front of the list, so it closes first. The list is then closed by its
    // button, and opened again to be closed by Esc.
    closedByEsc(card);
    closedByButton(list);
    list = shown<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(list->ActiveControl())));
    closedByEsc(list);
}

// "Oбекти" chosen from the card button's pop-up on the second company's row: that company's groups, closed by Esc
// and by the close button.
TEST_F(QtCompanyScreensTest, AnotherCompanysObjectsListItsGroupsAndCloseByEscAndByTheirButton)
{
    loginAdmin();
    auto *list = shown<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Kit::waitUntil([list] { return list->cdsMaster->RecordCount() == 2; }, "the companies"));
    Kit::settle(60);
    ASSERT_TRUE(clickRow(list->dbgMaster, 1));
    re::ProcessPending();
    ASSERT_EQ(text(list->cdsMaster, "Id"), "2");
    // The groups are opened twice from the same row, once for each way of closing. The second
    // round also shows that the list still works after the first.
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        ASSERT_TRUE(chooseFromMenu(list->btnCard, QStringLiteral("Oбекти")));
        TfEdBGroups *groups = nullptr;
        ASSERT_TRUE(Kit::waitUntil([&groups] { return (groups = FindOpenScreen<TfEdBGroups>()) != nullptr; },
                                   "the business groups"));
        ASSERT_TRUE(Kit::waitUntil([groups] { return re::IsWindowShown(groups); }, "the groups shown"));
        EXPECT_EQ(column(groups->cdsMaster, "Id"), "1|2|3");
        EXPECT_EQ(text(groups->cdsMaster, "Comp_Id"), "2");
        EXPECT_EQ(text(groups->cdsMaster, "Name"), "Автосалон София");
        if (byEsc) {
            Kit::save(TQtUIService::Grab(groups), QStringLiteral("company2_business_groups"));
            closedByEsc(groups);
        } else {
            closedByButton(groups);
        }
        // Lets the list come back to the front before the next round clicks its button.
        re::ProcessPending();
    }
    closedByButton(list);
}

TEST_F(QtCompanyScreensTest, TheWizardIsTypedIntoSteppedByItsButtonsAndClosedWithoutAQuestion)
{
    loginAdmin();
    auto *list = shown<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    TfCopyCompanyWizard *w = nullptr;
    ASSERT_TRUE(Kit::waitUntil([&w] { return (w = FindOpenScreen<TfCopyCompanyWizard>()) != nullptr; }, "wizard"));
    ASSERT_TRUE(Kit::waitUntil([w] { return re::ActiveWindowForm() == w; }, "the wizard active"));
    // The first box has to receive the focus by itself when the wizard opens, since nothing is
    // clicked before typing.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->eCompanyCode)));
    typeKeys(w, QStringLiteral("7"));
    ASSERT_TRUE(re::Click(w->eCompanyName));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->eCompanyName)));
    typeKeys(w, QStringLiteral("Тест"));
    EXPECT_EQ(w->eCompanyName->Text(), "Тест");
    EXPECT_EQ(w->eCompanyCode->Text(), "7");
    ASSERT_TRUE(Kit::waitUntil([w] { return w->acNext->Enabled(); }, "Next enabled"));
    Kit::save(TQtUIService::Grab(w), QStringLiteral("company_wizard"));
    ASSERT_TRUE(re::Click(w->btnNext));
    ASSERT_TRUE(Kit::waitUntil([w] { return w->PageNo() == 1; }, "the business-group page"));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->eBGCode)));
    typeKeys(w, QStringLiteral("1"));
    // Only the code is filled in. The page also needs a name, a type and a city before Next is
    // enabled.
    EXPECT_FALSE(w->acNext->Enabled());
    // Back by its button, then Esc: the wizard goes without a question and nothing is made.
    ASSERT_TRUE(re::Click(w->btnPrev));
    ASSERT_TRUE(Kit::waitUntil([w] { return w->PageNo() == 0; }, "the first page again"));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(w->eCompanyCode)));
    closedByEsc(w);
    // The two companies present at the start are still the only ones.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM N_Company")), "2");

    list->acInsertRecord->Execute();
    ASSERT_TRUE(Kit::waitUntil([&w] { return (w = FindOpenScreen<TfCopyCompanyWizard>()) != nullptr; }, "wizard"));
    ASSERT_TRUE(Kit::waitUntil([w] { return re::IsWindowShown(w); }, "the wizard shown"));
    // Text set directly, so the wizard has something entered when its button closes it. A question
    // would keep it open and fail the wait in closedByButton.
    w->eCompanyCode->SetText(QStringLiteral("7"));
    closedByButton(w);
    // The click gives the focus back to the list, so that the Esc below reaches it.
    ASSERT_TRUE(clickRow(list->dbgMaster, 0));
    ASSERT_TRUE(Kit::waitFocus(tableOf(list->dbgMaster)));
    closedByEsc(list);
}

// The business group's type and city chosen in their lists (112, 150) opened by the "..." beside each box: the row
// clicked and Enter take its code into the box.
TEST_F(QtCompanyScreensTest, TheWizardsTypeAndCityAreChosenInTheirLists)
{
    loginAdmin();
    auto *list = shown<TfBrCompany>(431);
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    TfCopyCompanyWizard *w = nullptr;
    ASSERT_TRUE(Kit::waitUntil([&w] { return (w = FindOpenScreen<TfCopyCompanyWizard>()) != nullptr; }, "wizard"));
    ASSERT_TRUE(Kit::waitUntil([w] { return re::IsWindowShown(w); }, "the wizard shown"));
    w->eCompanyCode->SetText(QStringLiteral("7"));
    w->eCompanyName->SetText(QStringLiteral("Тест"));
    ASSERT_TRUE(Kit::waitUntil([w] { return w->acNext->Enabled(); }, "Next enabled"));
    ASSERT_TRUE(re::Click(w->btnNext));
    ASSERT_TRUE(Kit::waitUntil([w] { return w->PageNo() == 1; }, "the business-group page"));
    const struct {
        int formId;
        TControl *button;
        TEdit *box;
        const char *code;
    } cases[] = {{112, w->btnSelBGType, w->eBGType, "СКЛАД"}, {150, w->btnSelBGCity, w->eBGCity, "ВАР"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.formId);
        const QString code = QString::fromUtf8(c.code);
        bool chosen = false;
        // The list comes up modal: the row of the code is clicked and Enter takes it, from a timer set before.
        std::function<void(int)> choose = [&, code](int tries) {
            TfBaseEditGrid *sel = FindOpenScreen<TfBaseEditGrid>();
            // Another edit grid may be open or the list may not be shown yet, so the form's id and
            // its visibility are both checked.
            if (!sel || sel->pblForm_Id != c.formId || !re::IsWindowShown(sel)) {
                // Tries again every 20 ms. With the 250 tries given below that is about 5 seconds;
                // after that it gives up, chosen stays false and the test fails at its wait.
                if (tries > 0) QTimer::singleShot(20, qApp, [&choose, tries] { choose(tries - 1); });
                return;
            }
            Kit::settle();
            int row = 0;
            TDataSet *d = sel->cdsMaster;
            // Counts the records before the code to get its grid row: a code in the third record
            // gives row 2. This relies on the grid showing the records in the dataset's order.
            for (d->First(); !d->Eof() && d->FieldByName(QStringLiteral("Id"))->AsString() != code; d->Next()) ++row;
            // The search has moved the current record. Going back to the first leaves it to the
            // click to select the row.
            d->First();
            chosen = clickRow(sel->dbgMaster, row) && re::PressKey(sel, Qt::Key_Return);
        };
        // Set before the click, because the modal list may keep the click from returning until a
        // row has been taken.
        QTimer::singleShot(20, qApp, [&choose] { choose(250); });
        ASSERT_TRUE(re::Click(c.button));
        ASSERT_TRUE(Kit::waitUntil([&chosen] { return chosen; }, "the row chosen"));
        ASSERT_TRUE(Kit::waitUntil([c, code] { return c.box->Text() == code; }, "the code in the box"));
    }
    // The codes must have reached the wizard's dataset as well as the boxes.
    EXPECT_EQ(text(w->cdsBGroup, "BGType_Id"), "СКЛАД");
    EXPECT_EQ(text(w->cdsBGroup, "BGCity"), "ВАР");
    closedByEsc(w);
    closedByEsc(list);
}

TEST_F(QtCompanyScreensTest, TheTableCopysButtonsTickTheTablesAndItClosesByEscAndByItsButton)
{
    loginAdmin();
    auto *copy = shown<TfCopyTables>(124);
    ASSERT_NE(copy, nullptr);
    // The hint is read whole: it wraps inside its label, which is tall enough for its lines.
    auto *hint = qobject_cast<QLabel *>(TQtUIService::WidgetOf(re::FindControl(copy, QStringLiteral("lbHintText"))));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->wordWrap());
    // Compares the height the wrapped text needs at the label's present width with the height the
    // label has. A longer text or a narrower label fails here.
    EXPECT_LE(hint->heightForWidth(hint->width()), hint->height()) << hint->text().toStdString();
    ASSERT_GT(copy->clbTables->Items()->Count(), 0);
    ASSERT_TRUE(re::Click(re::FindControl(copy, QStringLiteral("btnSelectAll"))));
    ASSERT_TRUE(Kit::waitUntil([copy] { return copy->clbTables->Checked(0); }, "all ticked"));
    ASSERT_TRUE(re::Click(re::FindControl(copy, QStringLiteral("btnInvert"))));
    // Inverting after everything was ticked must leave the first table unticked.
    ASSERT_TRUE(Kit::waitUntil([copy] { return !copy->clbTables->Checked(0); }, "inverted"));
    Kit::save(TQtUIService::Grab(copy), QStringLiteral("copy_tables"));
    closedByEsc(copy);
    // OK into the current company (the first): refused with a message, the screen stays.
    copy = shown<TfCopyTables>(124);
    ASSERT_NE(copy, nullptr);
    QString said;
    // Registered before OK is clicked, since the refusal is a message box that waits for its
    // answer.
    answerWith(mbOK, &said);
    ASSERT_TRUE(re::Click(copy->btnOK));
    // said is filled only when the box appears, so an empty string means that no refusal has come
    // yet.
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty(); }, "the refusal"));
    EXPECT_TRUE(said.contains(QStringLiteral("текущата компания"))) << said.toStdString();
    EXPECT_EQ(FindOpenScreen<TfCopyTables>(), copy);
    closedByButton(copy);
}

TEST_F(QtCompanyScreensTest, TheCurrencyRatesOpenByTheButtonAndTheGridsCloseByEscAndByTheirButtons)
{
    loginAdmin();
    auto *currencies = shown<TfBrCurrency>(434);
    ASSERT_NE(currencies, nullptr);
    ASSERT_TRUE(Kit::waitUntil([currencies] { return currencies->cdsMaster->RecordCount() == 3; }, "currencies"));
    // Row 1 is EUR in the order BGN, EUR, USD, so one Down moves to USD. This tests the keyboard
    // as well as the mouse.
    ASSERT_TRUE(clickRow(currencies->dbgMaster, 1));
    ASSERT_TRUE(Kit::waitFocus(tableOf(currencies->dbgMaster)));
    EXPECT_TRUE(re::PressKey(currencies, Qt::Key_Down));
    re::ProcessPending();
    EXPECT_EQ(text(currencies->cdsMaster, "Id"), "USD");
    ASSERT_TRUE(re::Click(re::FindControl(currencies, QStringLiteral("btnRates"))));
    TfEdCurrencyRates *rates = nullptr;
    ASSERT_TRUE(
        Kit::waitUntil([&rates] { return (rates = FindOpenScreen<TfEdCurrencyRates>()) != nullptr; }, "the rates"));
    ASSERT_TRUE(Kit::waitUntil([rates] { return re::ActiveWindowForm() == rates; }, "the rates active"));
    // One entry for each of the four dollar rates, and none of another currency.
    EXPECT_EQ(column(rates->cdsMaster, "Currency_Id"), "USD|USD|USD|USD");
    Kit::save(TQtUIService::Grab(rates), QStringLiteral("currency_rates"));
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(rates->ActiveControl())));
    closedByEsc(rates);
    closedByButton(currencies);
}

TEST_F(QtCompanyScreensTest, EachCardAndGridOpensTakesAClickAndAKeyAndClosesByEscAndByItsButton)
{
    loginAdmin();
    struct Case {
        int formId;
        TShowOption options;
        // Finds the open screen by its own class, or as any TfBase for the last three forms. Those
        // lookups are only certain if no other screen is open, so each round must close its screen
        // before the next begins.
        std::function<TfBase *()> find;
        const char *picture;
    } cases[] = {
        {110, {so_Normal}, [] { return static_cast<TfBase *>(FindOpenScreen<TfEdBGroups>()); }, "business_groups"},
        {435, {so_Card}, [] { return static_cast<TfBase *>(FindOpenScreen<TfEdCompanySetup>()); }, "company_setup"},
        {436, {so_Normal}, [] { return static_cast<TfBase *>(FindOpenScreen<TfEdSeriesNo>()); }, "series"},
        {438, {so_Card}, [] { return static_cast<TfBase *>(FindOpenScreen<TfEdBankAccount>()); }, "bank_account"},
        {432, {so_Card}, [] { return static_cast<TfBase *>(FindOpenScreen<TfEdCompany>()); }, "company_card"},
        {112, {so_Normal}, [] { return FindOpenScreen<TfBase>(); }, "business_group_types"},
        {150, {so_Normal}, [] { return FindOpenScreen<TfBase>(); }, "cities"},
        {437, {so_Normal}, [] { return FindOpenScreen<TfBase>(); }, "bank_accounts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formId);
        // Round 0 takes the picture and closes by Esc, round 1 closes by the window's button.
        for (int round = 0; round < 2; ++round) {
            RequestForm(c.formId, c.options);
            TfBase *screen = c.find();
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
            Kit::settle(40);
            if (round == 0) Kit::save(TQtUIService::Grab(screen), QString::fromLatin1(c.picture));
            TWinControl *focus = screen->ActiveControl();
            ASSERT_NE(focus, nullptr);
            // A click into the control with the focus, and Tab: the focus moves on, nothing is changed.
            ASSERT_TRUE(re::Click(focus));
            ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(focus)));
            EXPECT_TRUE(re::PressKey(screen, Qt::Key_Tab));
            re::ProcessPending();
            // An unmodified dataset also matters for the closing below, where no handler is set to
            // answer a question about saving.
            EXPECT_FALSE(screen->cdsMaster->Modified());
            // Becomes empty when the screen is destroyed, so the wait can test it without touching
            // a pointer that is no longer valid.
            TWeak<TfBase> alive(screen);
            if (round == 0) {
                EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
            } else {
                ASSERT_TRUE(re::PressCloseButton(screen));
            }
            EXPECT_TRUE(Kit::waitUntil([&alive] { return !alive; }, "the screen closed"));
        }
    }
}

TEST_F(QtCompanyScreensTest, TheSetupsPrecisionIsSteppedByTheMouseAndTheQuestionOnCloseAnsweredNo)
{
    loginAdmin();
    auto *setup = shown<TfEdCompanySetup>(435, {so_Card});
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(setup->seAmountPrecision->Value(), 2);
    // The box's up arrow clicked (Up in a card's editor moves to the editor before it).
    QWidget *spin = TQtUIService::WidgetOf(setup->seAmountPrecision);
    ASSERT_NE(spin, nullptr);
    // The point lies 6 pixels from the right edge and 5 from the top, inside the upper of the two
    // arrows.
    ASSERT_TRUE(re::ClickWidget(spin, QPoint(spin->width() - 6, 5)));
    ASSERT_TRUE(Kit::waitUntil([setup] { return setup->seAmountPrecision->Value() == 3; }, "one up"));
    // The step reaches the dataset at once, before any save, so closing the card now has a change
    // to ask about.
    EXPECT_EQ(setup->cdsMaster->FieldByName("PrecisionAmount")->AsInteger(), 3);
    QString asked;
    // Registered before the close button is pressed, because the question comes up while the card
    // is closing.
    answerWith(mbNo, &asked);
    ASSERT_TRUE(re::PressCloseButton(setup));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdCompanySetup>() == nullptr; }, "closed"));
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    // The dataset held 3, but after "No" the database still has 2.
    EXPECT_EQ(stored(QStringLiteral("SELECT PrecisionAmount FROM C_CompanySetup WHERE Id = '1'")), "2");
}

}   // namespace QtCompanyScreensTestUnit
