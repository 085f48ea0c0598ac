// The row colour options editor in real windows against the real application server (Qt renderer, offscreen):
// a rule's value typed into its cell, a row appended by Down and by the add button and deleted by Delete, the
// colour button's dialog opened by F4 and left by Esc, the rules saved by OK (which closes the editor); the editor
// closed by its window's close button and by Esc in the grid, with no window left behind.
#include "base/formbases/uEdColorOptions.h"

#include "base/connection/SessionState.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QTableWidget>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtColorOptionsEditorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

class QtColorOptionsEditorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("color-options-qt"));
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
    }
    TfEdColorOptions *shownEditor()
    {
        const Variant filter =
            VarArrayOf({FilterRow(QStringLiteral("q.Form_Id"), QStringLiteral("="), Variant(10196), QString())});
        RequestForm(2255, {so_Normal}, filter);
        auto *editor = FindOpenScreen<TfEdColorOptions>();
        EXPECT_NE(editor, nullptr);
        if (!editor) return nullptr;
        editor->SetBounds(30, 30, 760, 520);
        EXPECT_TRUE(Kit::waitUntil([editor] { return realevents::IsWindowShown(editor); }, "the editor shown"));
        return editor;
    }
    static QTableWidget *table(TColorOptionsGrid *grid)
    {
        return qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(grid));
    }
    static void clickCell(TColorOptionsGrid *grid, int col, int row)
    {
        QTableWidget *t = table(grid);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(realevents::ClickCell(t, t->model()->index(row, col)));
    }
    static void typeKeys(TCustomForm *form, const QString &text)
    {
        for (QChar c : text) {
            EXPECT_TRUE(realevents::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            realevents::ProcessPending();
        }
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

TEST_F(QtColorOptionsEditorTest, ARuleIsTypedRowsAreAddedAndDeletedAndOkSavesAndCloses)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Pages().size(), 1);
    TColorOptionsGrid *grid = editor->Pages()[0].ColorGrid;
    ASSERT_EQ(grid->RowCount(), 4);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(editor), QStringLiteral("color_options_editor"));

    // The value of the first rule typed into its cell.
    clickCell(grid, 2, 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 2);
    typeKeys(editor, QStringLiteral("250"));
    realevents::PressKey(editor, Qt::Key_Return);
    realevents::ProcessPending();
    EXPECT_TRUE(Kit::waitUntil([grid] { return grid->Cells(2, 1) == QLatin1String("250"); }, "the value typed"));
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);

    // Down on the last row appends one; the add button another; Delete removes the current one.
    clickCell(grid, 0, 3);
    realevents::PressKey(editor, Qt::Key_Down);
    realevents::ProcessPending();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_TRUE(realevents::Click(editor->sbtnAddColorRow));
    realevents::ProcessPending();
    EXPECT_EQ(grid->RowCount(), 6);
    clickCell(grid, 0, 5);
    realevents::PressKey(editor, Qt::Key_Delete);
    realevents::ProcessPending();
    EXPECT_EQ(grid->RowCount(), 5);

    // F4 on the colour button's cell opens the colour dialog; Esc leaves it with the colour unchanged.
    bool dialogShown = false;
    Kit::when([] { return qobject_cast<QColorDialog *>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  dialogShown = true;
                  QWidget *d = QApplication::activeModalWidget();
                  qtinput::PressKey(d->windowHandle(), Qt::Key_Escape);
              },
              "the colour dialog");
    clickCell(grid, 5, 2);
    realevents::PressKey(editor, Qt::Key_F4);
    realevents::ProcessPending();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(grid->Cells(4, 2), "12632319");

    EXPECT_TRUE(realevents::Click(editor->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdColorOptions>() == nullptr; }, "the editor closed"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(stored(QStringLiteral("SELECT LineColors FROM S_QueryList WHERE Id = 10196"))));
    EXPECT_EQ(doc.documentElement().firstChildElement().firstChildElement().firstChildElement("Value").text(), "250");
}

TEST_F(QtColorOptionsEditorTest, TheCloseButtonAndEscInTheGridCloseTheEditor)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(realevents::PressCloseButton(editor));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdColorOptions>() == nullptr; }, "closed by its button"));

    editor = shownEditor();
    ASSERT_NE(editor, nullptr);
    clickCell(editor->Pages()[0].ColorGrid, 0, 1);
    realevents::PressKey(editor, Qt::Key_Escape);
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdColorOptions>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtColorOptionsEditorTestUnit
