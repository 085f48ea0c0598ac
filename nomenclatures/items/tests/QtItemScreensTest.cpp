// The item screens through real window events against the real application server: each window opened from the
// catalogue, a click into its first grid or editor and keys pressed there, then closed by its close button (a
// question about changes answered No) and, opened again, by Esc; no window is left behind. The item card is also
// worked on its pictures' page: the page chosen by a click on its tab, the next picture by a click on its button;
// and on its e-shop page: a text typed into the embedded rich-text editor, a word made bold by the editor's button,
// the card saved by its OK button and opened again with the text and its format as saved. Pictures go to
// <build>/screenshots.
#include "nomenclatures/groups/uBrVINTemplet.h"
#include "nomenclatures/groups/uEdItemTemplate.h"
#include "nomenclatures/items/uBrArticle.h"
#include "nomenclatures/items/uEdArticle.h"
#include "nomenclatures/packages/uEdPackage.h"
#include "nomenclatures/packages/uSelectPackage.h"
#include "nomenclatures/prices/uEdDiscount.h"
#include "nomenclatures/prices/uEdPrices.h"
#include "nomenclatures/prices/uItemCostCorrection.h"

#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/RtfEditor.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

namespace QtItemScreensTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// Makes QtTest's helpers public, so that code outside QtTest's own descendants can call them. The
// fixture below derives from ScreenServerTest instead, and calls them as Kit::settle() and the
// like, without an object.
struct Kit : QtTest {
    using QtTest::focused;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

// Runs each test with the real Qt interface and without the timer host that was in place: SetUp
// swaps both, TearDown puts both back. Tests open a window through shown(), work it with real
// events and read what was saved through stored(), which asks the server and not the screen.
class QtItemScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-item-screens"));
        // A fatal failure inside SetUpScreens leaves only that function, so it is asked for here;
        // otherwise the services would be swapped over a half-made environment.
        if (HasFatalFailure()) return;
        // The service that was in place is returned and kept, because TearDown has to hand the
        // same one back.
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // The order matters: the screens are freed while qtUi is still the service in force, and
        // settling gives their windows time to go before the visible ones are looked for.
        FreeScreens();
        Kit::settle();
        // The titles are collected rather than a count, so that a failure names the windows left.
        // A window without a title still adds an empty entry and still fails the check.
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        // The client holds a connection to the test's server, so it goes before the base class
        // tears down.
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The newest open screen, shown in front and active.
    TfBase *shown(int formId, const Variant &filter = Variant::Null(), const TDefaultValues &defaults = {})
    {
        // The result of the request is not looked at; whether a screen opened is told by the
        // search that follows, and nullptr goes back to the caller, who must check it.
        RequestForm(formId, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, defaults);
        TfBase *screen = FindOpenScreen<TfBase>();
        if (!screen) return nullptr;
        screen->SetBounds(30, 30, 820, 520);
        // These two waits report a failure but do not stop: the screen is returned even when a
        // wait runs out. A window can be shown before it is active, and the callers press keys
        // next, so both are awaited.
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // The first grid of the screen that shows rows, or nullptr.
    static QTableView *firstTable(TfBase *screen)
    {
        // Components are tried in the order the screen holds them, so with several filled grids
        // the first one wins.
        for (int i = 0; i < screen->ComponentCount(); ++i)
            if (auto *grid = dynamic_cast<TwwDBGrid *>(screen->Components(i))) {
                QWidget *w = TQtUIService::WidgetOf(grid);
                auto *t = qobject_cast<QTableView *>(w);
                // The grid's widget may be the table itself or a holder with the table inside;
                // both are tried, and a grid without a widget gives nullptr and is passed over.
                if (!t && w) t = w->findChild<QTableView *>();
                // Hidden and empty tables are skipped, so a caller may take the cell at row 0,
                // column 0 of the result without checking the row count.
                if (t && t->isVisible() && t->model() && t->model()->rowCount() > 0) return t;
            }
        return nullptr;
    }
    // Answers the next message box, if one comes, with No.
    void answerNoIfAsked()
    {
        // Only sets up a handler and returns at once, so it has to be called before the action
        // that may raise the question. When no box comes, nothing fails here.
        Kit::whenShown<QMessageBox>([](QMessageBox *box) {
            Kit::settle();
            // The button is found by its object name, "mb" and the number of mbNo, so the language
            // of its caption does not matter. A box without such a button is rejected, so that it
            // does not stay open and block the test.
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
            if (b)
                re::ClickWidget(b);
            else
                box->reject();
        });
    }

    // The tab bar of the card's pages, scrolled by its arrow until the page's tab is in sight, and the tab clicked.
    static bool clickTab(TfBase *card, TPageControl *pages, int index)
    {
        QTabBar *tabs = nullptr;
        // Pages may hold tab bars of their own, so the card's bar is known by having as many tabs
        // as the control has pages. If several match, the last one found is used.
        for (QTabBar *t : TQtUIService::WidgetOf(pages)->findChildren<QTabBar *>())
            if (t->count() == pages->PageCount()) tabs = t;
        if (!tabs) return false;
        // Stays nullptr when the bar has no right arrow; the loop below then does not run and the
        // tab is clicked where it lies.
        QToolButton *right = nullptr;
        for (QToolButton *b : tabs->findChildren<QToolButton *>())
            if (b->arrowType() == Qt::RightArrow) right = b;
        // The scroll arrows lie over the bar's right end, so a tab counts as in sight only when it
        // ends before the width of two arrows. With a bar of 600 and arrows of 16 the limit is
        // 568: a tab ending at 590 asks for another click. The rectangle is read anew each time,
        // as scrolling moves it; a disabled arrow or eight clicks end the loop.
        for (int i = 0; i < 8 && right && right->isVisible() && right->isEnabled() &&
             tabs->tabRect(index).right() > tabs->width() - 2 * right->width();
             ++i) {
            re::ClickWidget(right);
            re::ProcessPending();
        }
        if (!re::ClickWidget(tabs, tabs->tabRect(index).center())) return false;
        // A delivered click does not prove that the page changed, so the result depends on the
        // control's active page.
        return Kit::waitUntil([card, pages, index] { return pages->ActivePage() == pages->Pages(index); },
                              "the page chosen");
    }
    QString stored(const QString &select)
    {
        // The client is made and logged in at the first call and reused by later ones in the same
        // test. A failed login is reported, but the query is still sent.
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    // Owned by the fixture and in force only between SetUp and TearDown, which must replace it
    // before the fixture is destroyed.
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    // Empty until stored() is first called; tests that read nothing from the server open no second
    // connection.
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

// Each form is opened twice. The first window gets a click and a key and is closed by its button;
// the second is fresh and gets only Esc, so that closing by key is tried on a window nobody has
// touched.
TEST_F(QtItemScreensTest, EachItemWindowIsWorkedByMouseAndKeysAndClosedByItsButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    // The name serves both as the trace of a failure and as the picture's name: form 390 is saved
    // as "items_item_entries".
    const struct {
        int form;
        const char *name;
    } screens[] = {{390, "item_entries"},     {690, "value_entries"},
                   {440, "sale_prices"},      {710, "purchase_prices"},
                   {620, "sale_discounts"},   {720, "purchase_discounts"},
                   {445, "discounts"},        {465, "vin_templates"},
                   {330, "producers"},        {470, "customer_discount_groups"},
                   {560, "cross_references"}, {680, "units_of_measure"},
                   {4130, "price_history"},   {450, "package_card"},
                   {460, "item_template"},    {4450, "package_dialog"}};
    for (const auto &c : screens) {
        SCOPED_TRACE(c.name);
        TfBase *screen = shown(c.form);
        ASSERT_NE(screen, nullptr);
        Kit::settle(40);
        // Taken before any click, so the picture shows the window as it opened.
        Kit::save(TQtUIService::Grab(screen), QStringLiteral("items_%1").arg(QString::fromLatin1(c.name)));
        // A window without a filled grid skips this step and is only opened and closed.
        if (QTableView *t = firstTable(screen)) {
            // visualRect gives viewport coordinates, so the click goes to the viewport; sent to
            // the table itself, it would be off by the height of the header.
            const QRect r = t->visualRect(t->model()->index(0, 0));
            EXPECT_TRUE(re::ClickWidget(t->viewport(), r.center()));
            re::ProcessPending();
            EXPECT_TRUE(re::PressKey(screen, Qt::Key_Down));
            re::ProcessPending();
        }
        // Arranged before the close button is pressed, because the question, if there is one,
        // comes up during the closing.
        answerNoIfAsked();
        ASSERT_TRUE(re::PressCloseButton(screen));
        // The pointer is only compared, never followed, since the screen may already be destroyed
        // when the condition is asked again.
        ASSERT_TRUE(Kit::waitUntil([screen] { return FindOpenScreen<TfBase>() != screen; }, "closed by its button"));
        Kit::settle();
        // Clears away the closed screen, so that the next request for the same form starts from
        // nothing.
        FreeScreens();
        screen = shown(c.form);
        ASSERT_NE(screen, nullptr);
        // Esc is pressed only once the active control has the focus. Nothing was edited in this
        // window, so no answer to a question is arranged.
        ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(screen->ActiveControl())));
        EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
        ASSERT_TRUE(Kit::waitUntil([screen] { return FindOpenScreen<TfBase>() != screen; }, "closed by Esc"));
        Kit::settle();
        FreeScreens();
    }
}

TEST_F(QtItemScreensTest, TheCostCorrectionTakesATypedDateAndClosesByItsButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    // Shared by both rounds. Though the dialog is asked for as modal, the request has to return
    // while it is still up, because the lambda goes on to find it and wait for its window.
    auto open = [] {
        RequestForm(2660, {so_ShowModal});
        TfItemCostCorrection *d = FindScreen<TfItemCostCorrection>();
        EXPECT_NE(d, nullptr);
        if (!d) return d;
        EXPECT_TRUE(Kit::waitUntil([d] { return re::IsWindowShown(d); }, "the dialog shown"));
        return d;
    };
    TfItemCostCorrection *d = open();
    ASSERT_NE(d, nullptr);
    // A click into the date, its text replaced by keys.
    QWidget *date = TQtUIService::WidgetOf(d->ePostDate);
    ASSERT_TRUE(re::ClickWidget(date));
    ASSERT_TRUE(Kit::waitFocus(date));
    // Ctrl+A selects the old text, so the first character typed replaces it instead of being added
    // to it.
    EXPECT_TRUE(re::PressKey(d, Qt::Key_A, Qt::ControlModifier));
    // Qt's key codes for digits and the full stop equal their character codes, so the cast gives
    // the right key: '0' is 0x30, which is Key_0. The character goes along as text too, since that
    // is what an edit inserts.
    for (QChar c : QStringLiteral("01.02.2024")) {
        EXPECT_TRUE(re::PressKey(d, Qt::Key(c.unicode()), Qt::NoModifier, QString(c)));
        re::ProcessPending();
    }
    EXPECT_EQ(d->ePostDate->Text(), QStringLiteral("01.02.2024"));
    Kit::save(TQtUIService::Grab(d), QStringLiteral("items_cost_correction"));
    ASSERT_TRUE(re::PressCloseButton(d));
    // The dialog itself is asked here, so it must still exist after closing; it goes only with
    // FreeScreens below.
    ASSERT_TRUE(Kit::waitUntil([d] { return !re::IsWindowShown(d); }, "closed by its button"));
    Kit::settle();
    FreeScreens<TCustomForm>();
    d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(d->ActiveControl())));
    EXPECT_TRUE(re::PressKey(d, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([d] { return !re::IsWindowShown(d); }, "closed by Esc"));
    Kit::settle();
    FreeScreens<TCustomForm>();
}

// Walks from the first picture to the next and tells them apart by width. The card is then opened
// afresh with the same filter to be closed by Esc.
TEST_F(QtItemScreensTest, TheCardsPicturesAreSteppedByClicksAndTheCardClosesByButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    const Variant item =
        FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QStringLiteral("A-1001")));
    // The cast gives nullptr both when nothing opened and when a screen of another class did, so
    // the one check covers both.
    auto *card = dynamic_cast<TfEdArticle *>(shown(401, item));
    ASSERT_NE(card, nullptr);
    card->SetBounds(10, 10, 1240, 700);   // every tab in sight
    Kit::settle(40);
    // The pictures' page by a click on its tab, the tab bar scrolled by its arrow until the tab is in sight.
    QTabBar *tabs = nullptr;
    // The bar is recognised as in clickTab, by its number of tabs.
    for (QTabBar *t : TQtUIService::WidgetOf(card->pcMaster)->findChildren<QTabBar *>())
        if (t->count() == card->pcMaster->PageCount()) tabs = t;
    ASSERT_NE(tabs, nullptr);
    QToolButton *right = nullptr;
    for (QToolButton *b : tabs->findChildren<QToolButton *>())
        if (b->arrowType() == Qt::RightArrow) right = b;
    // The same limit as in clickTab, here for the fixed index 6, the seventh page. A page added
    // before it would shift the index.
    for (int i = 0; i < 8 && right && right->isVisible() && right->isEnabled() &&
         tabs->tabRect(6).right() > tabs->width() - 2 * right->width();
         ++i) {
        re::ClickWidget(right);
        re::ProcessPending();
    }
    ASSERT_TRUE(re::ClickWidget(tabs, tabs->tabRect(6).center()));
    ASSERT_TRUE(
        Kit::waitUntil([card] { return card->pcMaster->ActivePage() == card->pcMaster->Pages(6); }, "the pictures"));
    // The item's first picture is 24 pixels wide and the next 8. Data that cannot be decoded gives
    // an empty image of width 0, which matches neither.
    EXPECT_EQ(QImage::fromData(card->dbiPicture->PictureData()).width(), 24);
    ASSERT_TRUE(re::ClickWidget(TQtUIService::WidgetOf(card->btnNext)));
    ASSERT_TRUE(Kit::waitUntil([card] { return QImage::fromData(card->dbiPicture->PictureData()).width() == 8; },
                               "the next picture"));
    Kit::save(TQtUIService::Grab(card), QStringLiteral("item_card_pictures"));
    // No answer is arranged, so the card is expected to close without a question: looking through
    // pictures must not count as a change.
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "the card closed"));
    Kit::settle();
    FreeScreens();
    card = dynamic_cast<TfEdArticle *>(shown(401, item));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->ActiveControl())));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "the card closed by Esc"));
}

// Follows one text all the way: keys, the editor's model, the card's record, the server's columns,
// and back into a newly opened card. Each stage needs the one before, so the steps cannot be
// reordered.
TEST_F(QtItemScreensTest, TheEShopDescriptionIsTypedFormattedSavedAndReadBack)
{
    login("SYSADMIN", "admin");
    const Variant item =
        FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QStringLiteral("A-1003")));
    auto *card = dynamic_cast<TfEdArticle *>(shown(401, item));
    ASSERT_NE(card, nullptr);
    card->SetBounds(10, 10, 1240, 700);
    Kit::settle(40);
    ASSERT_NE(card->prveShopDescr, nullptr);
    // The description is the last page; the caption is checked next, so that a page added after it
    // fails here and not later in the wrong place.
    const int page = card->pcMaster->PageCount() - 1;
    ASSERT_EQ(card->pcMaster->Pages(page)->Caption(), QStringLiteral("eShop описание"));
    ASSERT_TRUE(clickTab(card, card->pcMaster, page));
    TfRTFEditorSelector *editor = card->prveShopDescr;
    QWidget *text = TQtUIService::WidgetOf(editor->reDescription);
    ASSERT_TRUE(Kit::waitUntil([text] { return text && text->isVisible(); }, "the editor on its page"));
    EXPECT_FALSE(editor->btnOk->Visible());
    // A click into the editor, a text typed: the card becomes modified.
    ASSERT_TRUE(re::Click(editor->reDescription));
    ASSERT_TRUE(Kit::waitFocus(text));
    // The item must start without a description, because the checks below compare the whole text
    // and not just the part typed.
    ASSERT_TRUE(editor->Get_Text().isEmpty());
    // Each letter is its own key press. The key code is Key_A for all of them; what differs is the
    // text carried along, from which the nine presses give "Нов модел".
    for (const QString &key :
         {QStringLiteral("Н"), QStringLiteral("о"), QStringLiteral("в"), QStringLiteral(" "), QStringLiteral("м"),
          QStringLiteral("о"), QStringLiteral("д"), QStringLiteral("е"), QStringLiteral("л")})
        EXPECT_TRUE(re::PressKey(card, Qt::Key_A, Qt::NoModifier, key));
    re::ProcessPending();
    TRtfEditorModel &m = editor->reDescription->Model();
    EXPECT_EQ(m.PlainText(), QStringLiteral("Нов модел"));
    // Typing must have put the record into editing; the test relies on this for OK to have
    // something to save.
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    // The last word selected by keys and made bold by the editor's button.
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier));
    re::ProcessPending();
    EXPECT_EQ(m.SelectedText(), QStringLiteral("модел"));
    ASSERT_TRUE(re::Click(editor->FormatBar->Button(QStringLiteral("btnBold"))));
    re::ProcessPending();
    // The button must reflect the format of the selected word, not merely have been clicked.
    EXPECT_TRUE(editor->FormatBar->acBold->Checked());
    Kit::save(TQtUIService::Grab(card), QStringLiteral("item_card_eshop"));
    // Enter in the editor breaks the line; it neither saves nor closes the card.
    ASSERT_TRUE(Kit::waitFocus(text));
    // End also drops the selection; with "модел" still selected, Enter would replace the word by
    // the line break.
    EXPECT_TRUE(re::PressKey(card, Qt::Key_End));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    re::ProcessPending();
    // The model gives a line break as two characters, so the text is now 11 long: nine typed and
    // "\r\n".
    EXPECT_EQ(m.PlainText(), QStringLiteral("Нов модел\r\n"));
    EXPECT_TRUE(re::IsWindowShown(card));
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    // A copy, because m refers to a model inside the card, and the card is about to close.
    const QString typed = m.PlainText();
    // The card's OK button saves the item and closes the card: the RTF and its HTML are on the server.
    ASSERT_TRUE(re::Click(card->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "the card saved and closed"));
    const QString where = QStringLiteral(" FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1003'");
    // The same text is kept in two columns, as RTF for the editor and as HTML, so both are read
    // and checked.
    const QString rtf = stored(QStringLiteral("SELECT RTFDescription") + where);
    const QString html = stored(QStringLiteral("SELECT eShopDescription") + where);
    EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1"))) << rtf.toStdString();
    // The space after "\b" belongs to the search: it ends the control word, so neither "\b0",
    // which turns bold off, nor a longer word beginning with b can match.
    EXPECT_TRUE(rtf.contains(QLatin1String("\\b "))) << rtf.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("модел"))) << html.toStdString();
    // 700 is the CSS number for bold.
    EXPECT_TRUE(html.contains(QLatin1String("font-weight:700"))) << html.toStdString();
    Kit::settle();
    FreeScreens();
    // Opened again: the text and its bold word as saved; Esc closes the card with nothing to ask.
    card = dynamic_cast<TfEdArticle *>(shown(401, item));
    ASSERT_NE(card, nullptr);
    Kit::settle(40);
    ASSERT_NE(card->prveShopDescr, nullptr);
    TRtfEditorModel &again = card->prveShopDescr->reDescription->Model();
    EXPECT_EQ(again.PlainText(), typed);
    // Counting from 0, "Нов" takes positions 0 to 2 and "модел" 4 to 8, so position 5 falls in the
    // bold word and position 1, used below, in the plain one.
    again.SetSelection(5, 6);
    // The selection was set on the model and not by keys or mouse, so the bar is told to read the
    // format at the new place before its button is checked.
    card->prveShopDescr->FormatBar->UpdateFromText();
    EXPECT_TRUE(card->prveShopDescr->FormatBar->acBold->Checked());
    again.SetSelection(1, 2);
    card->prveShopDescr->FormatBar->UpdateFromText();
    EXPECT_FALSE(card->prveShopDescr->FormatBar->acBold->Checked());
    // Loading the text and moving the selection must not count as editing; otherwise Esc would
    // meet a question that no one here answers.
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->ActiveControl())));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "the card closed by Esc"));
}

}   // namespace QtItemScreensTestUnit
