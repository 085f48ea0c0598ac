// Through real window events: the journal types screen (930) against the real application server, a cell clicked
// and typed into, closed by its close button (the question answered No, nothing saved) and by Esc; the check-type
// dialog of the warehouse gate chosen by a click and by keys and closed by its buttons, Esc and its close button,
// freeing itself each time. No window is left behind. Pictures go to <build>/screenshots.
#include "JournalTypesFixture.h"

#include "base/formbases/uDocumentForCheckType.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

namespace QtJournalTypeTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The screen's fixture derives from the journal types fixture, not from QtTest, so it reaches the
// static helpers through these public names.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

// Settles first, so that windows already closing have a chance to go, and then fails with the
// titles of those still visible. Both fixtures' tests use it.
void expectNoWindowLeft()
{
    Kit::settle();
    QStringList left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) left << w->windowTitle();
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

// Adds the Qt renderer to the journal types fixture and offers grid helpers that work on the real
// table widget, so clicks and keys take the same path as a user's.
class QtJournalTypeTest : public JournalTypesServerTest {
protected:
    void SetUp() override
    {
        JournalTypesServerTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        // Screens are freed and the window check made while the Qt service is still installed; the
        // former services return only after that.
        FreeScreens();
        expectNoWindowLeft();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        JournalTypesServerTest::TearDown();
    }
    // Returns null when the screen could not be opened, so callers must check. Waiting for the
    // active state as well as the shown one matters because the tests send keys right afterwards.
    // The waits use EXPECT because a fatal assertion cannot be used in a function that returns a
    // value.
    TfEdJournalType *shown()
    {
        TfEdJournalType *screen = journalTypes();
        if (!screen) return nullptr;
        screen->SetBounds(30, 30, 900, 420);
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::IsWindowShown(screen); }, "the screen shown"));
        EXPECT_TRUE(Kit::waitUntil([screen] { return re::ActiveWindowForm() == screen; }, "the screen active"));
        return screen;
    }
    // The grid's widget may be the table view itself or a container around it; both are handled,
    // and a grid without a widget gives null.
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // The position in the grid's column list serves as the column index in the view, so the two
    // must keep the same order. Names are compared without regard to case; -1 means no such
    // column.
    static int viewColumn(TwwDBGrid *grid, const char *field)
    {
        const QList<TDBGridColumn> columns = grid->Columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Rows count from 0, so row 1 is the second one. A missing table or field gives false without
    // a click.
    static bool clickCell(TwwDBGrid *grid, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        if (!t || viewColumn(grid, field) < 0) return false;
        return re::ClickCell(t, t->model()->index(row, viewColumn(grid, field)));
    }
    static void typeKeys(TCustomForm *form, const QString &value)
    {
        for (QChar c : value) {
            // The key code is taken from the upper-case letter, while the event's text keeps the
            // letter as typed: "о" (U+043E) is sent with key code U+041E and the text "о".
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
    }
    // Must be armed before the action that raises the question. The text pointer may be null. If
    // the wanted button is missing, the test fails but the box is still rejected, so its modal
    // loop ends.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

// The check-type dialog is tested without a server or login, so the plain Qt fixture is enough.
class QtCheckTypeDialogTest : public QtTest {};
}   // namespace

TEST_F(QtJournalTypeTest, ACellIsTypedIntoAndTheScreenClosesByItsButtonAndByEsc)
{
    login("SYSADMIN", "admin");
    TfEdJournalType *screen = shown();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    // The expected number of rows is read from the server for company 1. The test clicks the
    // second row and needs at least 4 batches to start from.
    const int batches = stored(QStringLiteral("SELECT count(*) FROM G_LJournalBatch WHERE Comp_Id = '1'")).toInt();
    ASSERT_GE(batches, 4);
    ASSERT_TRUE(Kit::waitUntil([m, batches] { return m->RecordCount() == batches; }, "the rows shown"));
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(screen), QStringLiteral("journal_types"));

    // A click on the second row's name and a text typed: the row is edited in place.
    ASSERT_TRUE(clickCell(screen->dbgMaster, 1, "Batchname"));
    re::ProcessPending();
    // Read after the click, when the clicked row is the current record. The id is needed twice: to
    // find the row again after Enter, which may move the current record, and to query the same row
    // on the server.
    const QString id = text(m, "Id");
    ASSERT_TRUE(Kit::waitFocus(tableOf(screen->dbgMaster)));
    typeKeys(screen, QStringLiteral("Нов"));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Return));
    re::ProcessPending();
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(id), {}));
    EXPECT_EQ(text(m, "Batchname"), "Нов");

    // The close button asks about the change; No drops it and the screen goes.
    QString asked;
    answerWith(mbNo, &asked);
    ASSERT_TRUE(re::PressCloseButton(screen));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdJournalType>() == nullptr; }, "the screen closed"));
    // A non-empty text proves that the question was really asked. The server must then still hold
    // a name other than the typed one, so the edit lived only in the screen's dataset.
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_NE(stored(QStringLiteral("SELECT Batchname FROM G_LJournalBatch WHERE Comp_Id = '1' AND Id = '%1'").arg(id)),
              "Нов");
    re::ProcessPending();
    EXPECT_EQ(CountScreens<TfEdJournalType>(), 0);

    // Opened again and closed by Esc, with nothing changed.
    screen = shown();
    ASSERT_NE(screen, nullptr);
    // Esc goes to the focused control, so focus is awaited first. No answer is armed this time,
    // because an unchanged screen should close without a question.
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(screen->ActiveControl())));
    EXPECT_TRUE(re::PressKey(screen, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfEdJournalType>() == 0; }, "the screen closed by Esc"));
}

// Each way of closing gets a fresh dialog and an expected result: 1 for picking confirmed by OK, 0
// for Enter with the initial choice, -1 for a cancel of any kind. Picking followed by Esc still
// gives -1, so the cancel outweighs the selection.
TEST_F(QtCheckTypeDialogTest, TheCheckTypeIsChosenByMouseOrKeysAndTheDialogFreesItself)
{
    auto *owner = New<TForm>(nullptr);
    struct TWay {
        const char *name;
        std::function<void(TfDocumentForCheckType *)> act;
        int result;
    } ways[] = {
        {"a click on picking, then OK",
         [](TfDocumentForCheckType *d) {
             re::Click(d->rbTypeItem2);
             re::ProcessPending();
             Kit::save(TQtUIService::Grab(d), QStringLiteral("document_check_type"));
             re::Click(d->btnOk);
         },
         1},
        {"Enter", [](TfDocumentForCheckType *d) { re::PressKey(d, Qt::Key_Return); }, 0},
        {"a click on picking, then Esc",
         [](TfDocumentForCheckType *d) {
             re::Click(d->rbTypeItem2);
             re::ProcessPending();
             re::PressKey(d, Qt::Key_Escape);
         },
         -1},
        {"the Cancel button", [](TfDocumentForCheckType *d) { re::Click(d->btnCancel); }, -1},
        {"the close button", [](TfDocumentForCheckType *d) { re::PressCloseButton(d); }, -1},
    };
    for (const TWay &w : ways) {
        SCOPED_TRACE(w.name);
        auto *d = New<TfDocumentForCheckType>(owner);
        // The weak reference turns empty when the dialog is destroyed. The owner lives until after
        // the loop, so an empty reference here means the dialog freed itself and was not freed
        // along with its owner.
        TWeak<TfDocumentForCheckType> weak(d);
        // Armed before SelectedType, which runs the dialog and returns once it is closed. From
        // then on the raw pointer must not be used; only the weak reference is.
        when([d] { return re::IsWindowShown(d) && re::ActiveWindowForm() == d; }, [d, &w] { w.act(d); },
             "the dialog active");
        EXPECT_EQ(d->SelectedType(), w.result);
        re::ProcessPending();
        EXPECT_TRUE(waitUntil([&weak] { return !weak; }, "the dialog freed"));
    }
    FreeComponentNow(owner);
    expectNoWindowLeft();
}

}
