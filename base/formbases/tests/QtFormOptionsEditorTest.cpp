// The screen options editor and the automatic e-mail settings card in real windows against the real application
// server (Qt renderer, offscreen): a criterion and an order typed into their cells by mouse and keys, Down adding
// a row joined with "И", Delete taking one out, OK saving and closing; a password typed into the card saved
// encoded; both closed by their window's close button and by Esc, with no window left behind.
#include "base/formbases/uEdFormOptions.h"
#include "base/formbases/uEdQuillasetOptions.h"

#include "appserver/db/PackageData.h"
#include "base/connection/SessionState.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtFormOptionsEditorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
};

const int kProbe = 49985;

class QtFormOptionsEditorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/formbases/tests/FormOptionsProbe/server"));
        SetUpScreens(QStringLiteral("form-options-qt"));
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    TfEdFormOptions *shownEditor()
    {
        const Variant filter =
            VarArrayOf({FilterRow(QStringLiteral("q.Form_Id"), QStringLiteral("="), Variant(kProbe), QString())});
        RequestForm(2690, {so_Normal}, filter);
        auto *editor = FindOpenScreen<TfEdFormOptions>();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        editor->SetBounds(30, 30, 680, 600);
        EXPECT_TRUE(Kit::waitUntil([editor] { return realevents::IsWindowShown(editor); }, "the editor shown"));
        return editor;
    }
    TfEdQuillasetOptions *shownCard()
    {
        RequestForm(2691, {so_Normal});
        auto *card = FindOpenScreen<TfEdQuillasetOptions>();
        EXPECT_NE(card, nullptr);
        if (!card) return nullptr;
        card->SetBounds(30, 30, 540, 340);
        EXPECT_TRUE(Kit::waitUntil([card] { return realevents::IsWindowShown(card); }, "the card shown"));
        return card;
    }
    static QTableWidget *table(TColorOptionsGrid *grid)
    {
        return qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
    }
    static void clickCell(TColorOptionsGrid *grid, int col, int row)
    {
        QTableWidget *t = table(grid);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->item(row, col), nullptr);
        ASSERT_TRUE(realevents::ClickCell(t, t->model()->index(row, col)));
        // The grid has the keyboard, as the window manager gives it to the clicked window (the offscreen platform
        // leaves no window active once a cell's drop-down has closed).
        ASSERT_TRUE(Kit::waitFocus(t));
    }
    static void typeKeys(TCustomForm *form, const QString &text)
    {
        for (QChar c : text) {
            EXPECT_TRUE(realevents::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            realevents::ProcessPending();
        }
    }
    // A cell's text typed as the user types it: a click on the cell, the keys, Enter.
    static void typeCell(TCustomForm *form, TColorOptionsGrid *grid, int col, int row, const QString &text)
    {
        clickCell(grid, col, row);
        typeKeys(form, text);
        realevents::PressKey(form, Qt::Key_Return);
        realevents::ProcessPending();
        EXPECT_TRUE(Kit::waitUntil([&] { return grid->Cells(col, row) == text; }, "the cell typed"))
            << text.toStdString();
    }
    // A choice of a cell's list as the user makes it: a double click drops the list down, a click on the item.
    static void chooseCell(TColorOptionsGrid *grid, int col, int row, const QString &text)
    {
        QTableWidget *t = table(grid);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{t->viewport(), t->visualItemRect(t->item(row, col))}));
        QComboBox *box = nullptr;
        ASSERT_TRUE(Kit::waitUntil(
            [&] {
                box = t->viewport()->findChild<QComboBox *>();
                return box && box->view()->isVisible();
            },
            "the cell's list dropped down"));
        EXPECT_FALSE(box->isEditable()) << "only the list's items";
        const int at = box->findText(text);
        ASSERT_GE(at, 0) << text.toStdString();
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(realevents::ClickWidget(list->viewport(), list->visualRect(list->model()->index(at, 0)).center()));
        EXPECT_TRUE(Kit::waitUntil([&] { return grid->Cells(col, row) == text; }, "the cell chosen"))
            << text.toStdString();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtFormOptionsEditorTest, ACriterionAndAnOrderAreEnteredRowsAddedAndDeletedAndOkSavesAndCloses)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *filter = editor->sgFilter;
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(editor), QStringLiteral("form_options_editor"));

    // The field, operator and value of the first criterion, each a choice of its cell's list.
    chooseCell(filter, 0, 1, QStringLiteral("Име"));
    chooseCell(filter, 1, 1, QStringLiteral("="));
    typeCell(editor, filter, 2, 1, QStringLiteral("ABC"));
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);

    // Down on the last row appends one and joins the row left with "И"; Delete takes the current row out.
    clickCell(filter, 0, 1);
    realevents::PressKey(editor, Qt::Key_Down);
    realevents::ProcessPending();
    EXPECT_EQ(filter->RowCount(), 3);
    EXPECT_EQ(filter->Cells(3, 1), "И");
    EXPECT_EQ(filter->Row(), 2);
    realevents::PressKey(editor, Qt::Key_Down);
    realevents::ProcessPending();
    EXPECT_EQ(filter->RowCount(), 4);
    clickCell(filter, 0, 3);
    realevents::PressKey(editor, Qt::Key_Delete);
    realevents::ProcessPending();
    EXPECT_EQ(filter->RowCount(), 3);
    // The empty row after the criterion ends the filter: its joiner is not stored.

    chooseCell(editor->sgOrder, 0, 1, QStringLiteral("Дата"));
    chooseCell(editor->sgOrder, 1, 1, QStringLiteral("Низходящ"));
    Kit::save(TQtUIService::Grab(editor), QStringLiteral("form_options_editor_filled"));

    EXPECT_TRUE(realevents::Click(editor->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdFormOptions>() == nullptr; }, "the editor closed"));
    EXPECT_EQ(stored(QStringLiteral("SELECT FormFilter FROM S_QueryList WHERE Form_Id = 49985")), "N.Name,=,ABC");
    EXPECT_EQ(stored(QStringLiteral("SELECT OrderBy FROM S_QueryList WHERE Form_Id = 49985")), "N.DocDate DESC");
}

TEST_F(QtFormOptionsEditorTest, AFieldIsChosenFromItsCellsListAndADateValuesButtonOpensTheCalendar)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *filter = editor->sgFilter;
    QTableWidget *t = table(filter);
    ASSERT_NE(t, nullptr);
    chooseCell(filter, 0, 1, QStringLiteral("Дата"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(filter->Cells(0, 1), QStringLiteral("Дата"));
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);

    // The value of a date criterion has a "..." button: it opens the calendar.
    clickCell(filter, 2, 1);
    realevents::PressKey(editor, Qt::Key_F2);
    QToolButton *button = nullptr;
    ASSERT_TRUE(Kit::waitUntil(
        [&] {
            button = t->viewport()->findChild<QToolButton *>(QStringLiteral("cellButton"));
            return button && button->isVisible();
        },
        "the value's button"));
    ASSERT_TRUE(realevents::ClickWidget(button));
    ASSERT_TRUE(Kit::waitUntil([&] { return editor->DateSelector() && editor->DateSelector()->Visible(); },
                               "the calendar shown"));
    editor->DateSelector()->Close();
    Kit::settle();

    // A right click on the value cell opens its menu of run-time parameters; the choice goes into the cell.
    Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
              [] {
                  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                  for (QAction *a : menu->actions())
                      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("При изпълнение")) {
                          realevents::ClickWidget(menu, menu->actionGeometry(a).center());
                          return;
                      }
                  menu->close();
              },
              "the value's menu");
    ASSERT_TRUE(qtinput::Click(TQtSpot{t->viewport(), t->visualItemRect(t->item(1, 2))}, Qt::RightButton));
    EXPECT_TRUE(Kit::waitUntil([&] { return filter->Cells(2, 1) == QStringLiteral("<#Param(USER_FILTER)#>"); },
                               "the parameter in the cell"))
        << filter->Cells(2, 1).toStdString();
    editor->cdsMaster->Cancel();
    EXPECT_TRUE(realevents::PressCloseButton(editor));
    Kit::waitUntil([] { return FindOpenScreen<TfEdFormOptions>() == nullptr; }, "closed");
}

TEST_F(QtFormOptionsEditorTest, TheCloseButtonAndEscInTheGridCloseTheEditor)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(realevents::PressCloseButton(editor));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdFormOptions>() == nullptr; }, "closed by its button"));

    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    clickCell(editor->sgOrder, 0, 1);
    realevents::PressKey(editor, Qt::Key_Escape);
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdFormOptions>() == nullptr; }, "closed by Esc"));
}

TEST_F(QtFormOptionsEditorTest, APasswordTypedIntoTheMailCardIsSavedEncoded)
{
    login("SYSADMIN", "admin");
    TfEdQuillasetOptions *card = shownCard();
    ASSERT_NE(card, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(card), QStringLiteral("quillaset_options_card"));
    ASSERT_TRUE(realevents::Click(card->dbePassword));
    realevents::ProcessPending();
    realevents::PressKey(card, Qt::Key_End);
    for (int i = 0; i < 40; ++i) realevents::PressKey(card, Qt::Key_Backspace);
    typeKeys(card, QStringLiteral("pw7"));
    realevents::PressKey(card, Qt::Key_Tab);
    realevents::ProcessPending();
    EXPECT_EQ(card->cdsMaster->FieldByName("MailFromPassword")->AsString(), StrEncode(QStringLiteral("pw7"), 21845));
    EXPECT_TRUE(realevents::Click(card->btnOk));
    ASSERT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdQuillasetOptions>() == nullptr; }, "the card closed by OK"));
    EXPECT_EQ(StrDecode(stored(QStringLiteral("SELECT MailFromPassword FROM S_Quillaset WHERE Id = 1")), 21845), "pw7");
}

TEST_F(QtFormOptionsEditorTest, TheCloseButtonAndEscCloseTheMailCard)
{
    login("SYSADMIN", "admin");
    TfEdQuillasetOptions *card = shownCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(realevents::PressCloseButton(card));
    ASSERT_TRUE(
        Kit::waitUntil([] { return FindOpenScreen<TfEdQuillasetOptions>() == nullptr; }, "closed by its button"));

    card = shownCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(realevents::Click(card->dbeHost));
    realevents::ProcessPending();
    realevents::PressKey(card, Qt::Key_Escape);
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdQuillasetOptions>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtFormOptionsEditorTestUnit
