// The master-detail card bases through real window events against the real application server, over the probe
// cards of MasterProbeScreens.h: the card with lines opened, a line clicked and typed into, closed by its close
// button (its question answered No) and by Esc; moving the master away from a typed line asks first (Yes saves, No
// drops, Cancel stays); the toggle between the master and the lines and the appending of a line; the card with its
// lines on an information page opened, clicked and closed by Esc and by its button; no window is left behind.
// Pictures go to <build>/screenshots.
#include "base/forms/BaseEditMasterDetPages.h"
#include "base/forms/BaseEditMasterDetail.h"

#include "MasterProbeScreens.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtEditMasterDetailTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The waits and the picture folder of the renderer tests.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

// The column of the field among those the grid shows.
int viewColumn(TwwDBGrid *grid, const char *field)
{
    const QList<TDBGridColumn> columns = grid->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
}   // namespace

namespace {
class QtEditMasterDetailTest : public MasterProbeServerTest {
protected:
    void SetUp() override
    {
        MasterProbeServerTest::SetUp();
        if (HasFatalFailure()) return;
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
        MasterProbeServerTest::TearDown();
    }
    // The card opened (after a log-in, unless the session is there) and shown in front.
    TfMasterDetailProbe *shownDocument()
    {
        TfMasterDetailProbe *card = nullptr;
        if (dm) {
            RequestForm(49930, {so_Normal});
            card = FindOpenScreen<TfMasterDetailProbe>();
        } else {
            card = openDocument();
        }
        if (!card) return nullptr;
        card->SetBounds(30, 30, 720, 520);
        card->dbgDetail->SetColumnWidth(QStringLiteral("Note"), 24);
        EXPECT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        EXPECT_TRUE(Kit::waitUntil([card] { return re::ActiveWindowForm() == card; }, "the card active"));
        return card;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // A click on a cell of the grid (row of the view, column by field).
    static bool clickCell(TwwDBGrid *grid, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        if (!t || viewColumn(grid, field) < 0) return false;
        return re::ClickCell(t, t->model()->index(row, viewColumn(grid, field)));
    }
    // Types a value into the current cell of the grid and leaves it with Enter. The keys go to the grid's table
    // (a click leaves the focus on the box around it).
    void typeIntoCell(TfMasterDetailProbe *form, const QString &value)
    {
        EXPECT_TRUE(Kit::waitFocus(tableOf(form->dbgDetail)));
        for (QChar c : value) {
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
        EXPECT_TRUE(re::PressKey(form, Qt::Key_Return));
        re::ProcessPending();
    }
    // Answers the message box that comes with a press of the button, by a click on the answer's button.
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
}   // namespace

TEST_F(QtEditMasterDetailTest, TheCardIsWorkedByMouseAndKeysAndClosedByItsButtonAndByEsc)
{
    TfMasterDetailProbe *card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsDetail->RecordCount() == 4; }, "the lines shown"));
    // The buttons under the lines, the lines under the master's pager.
    Kit::settle(60);
    EXPECT_GE(card->pMainHolder->Top(), card->pDetailHolder->Top() + card->pDetailHolder->Height());
    EXPECT_GE(card->pDetailHolder->Top(), card->pcMaster->Top() + card->pcMaster->Height());
    Kit::save(TQtUIService::Grab(card), QStringLiteral("master_detail_card"));
    // A click on the second line's quantity, a value typed and Enter: the line changes, the master goes into edit.
    ASSERT_TRUE(clickCell(card->dbgDetail, 1, "Quantity"));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsDetail, "Id"), "L2");
    typeIntoCell(card, QStringLiteral("8"));
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {}));
    EXPECT_EQ(text(card->cdsDetail, "Quantity"), "8");
    // The close button asks about the change; No drops it and the card goes.
    QString asked;
    answerWith(mbNo, &asked);
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfMasterDetailProbe>() == nullptr; }, "the card closed"));
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L2'")), "5");
    re::ProcessPending();
    EXPECT_EQ(CountScreens<TfMasterDetailProbe>(), 0);

    // Opened again and closed by Esc, with nothing changed.
    card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->ActiveControl())));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetailProbe>() == 0; }, "the card closed by Esc"));
}

TEST_F(QtEditMasterDetailTest, MovingTheMasterAwayFromATypedLineAsksFirst)
{
    TfMasterDetailProbe *card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsDetail->RecordCount() == 4; }, "the lines shown"));
    auto typeLine = [&](const QString &value) {
        ASSERT_TRUE(clickCell(card->dbgDetail, 0, "Quantity"));
        re::ProcessPending();
        typeIntoCell(card, value);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L1")), {}));
        ASSERT_EQ(text(card->cdsDetail, "Quantity"), value);
    };
    auto storedL1 = [&] {
        return stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L1'"));
    };
    // Cancel: the master stays, the typed line too.
    typeLine(QStringLiteral("6"));
    answerWith(mbCancel, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(text(card->cdsDetail, "Quantity"), "6");
    EXPECT_EQ(storedL1(), "2");
    // No: the typed line is dropped and the next master's lines come.
    answerWith(mbNo, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-2");
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Ред на втория");
    EXPECT_EQ(storedL1(), "2");
    // Yes: saved first; the card, which keeps to one record, then shows the saved one alone.
    card->cdsMaster->First();
    re::ProcessPending();
    typeLine(QStringLiteral("7"));
    answerWith(mbYes, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(storedL1(), "7");
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->cdsDetail->ChangeCount(), 0);
    EXPECT_EQ(column(card->cdsDetail, "Quantity"), "7|5|1|4");
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetailProbe>() == 0; }, "the card closed"));
}

TEST_F(QtEditMasterDetailTest, TheToggleMovesBetweenTheMasterAndTheLinesAndAppendAddsALineThere)
{
    TfMasterDetailProbe *card = shownDocument();
    ASSERT_NE(card, nullptr);
    auto *code = static_cast<TWinControl *>(card->FieldLine(QStringLiteral("Code"))->Editor);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(code)));
    // Append does nothing while the lines are not in focus.
    card->acAppendDetail->Execute();
    EXPECT_EQ(card->cdsDetail->State(), dsBrowse);
    card->acToggleMasterDetail->Execute();
    EXPECT_EQ(card->ActiveControl(), static_cast<TWinControl *>(card->dbgDetail));
    card->acAppendDetail->Execute();
    EXPECT_EQ(card->cdsDetail->State(), dsInsert);
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    card->cdsDetail->Cancel();
    card->acToggleMasterDetail->Execute();
    EXPECT_EQ(card->ActiveControl(), code);
    card->acCancel->Execute();
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetailProbe>() == 0; }, "the card closed"));
}

TEST_F(QtEditMasterDetailTest, TheInformationPageCardShowsItsLinesAndClosesByEscAndByItsButton)
{
    login();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "Esc" : "close button");
        RequestForm(49936, {so_Normal});
        auto *card = FindOpenScreen<TfMasterDetPagesProbe>();
        ASSERT_NE(card, nullptr);
        card->SetBounds(30, 30, 720, 520);
        ASSERT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        ASSERT_TRUE(Kit::waitUntil([card] { return re::ActiveWindowForm() == card; }, "the card active"));
        EXPECT_EQ(card->cdsDetail->RecordCount(), 4);
        EXPECT_GE(card->pMainHolder->Top(), card->pDetailHolder->Top() + card->pDetailHolder->Height());
        // A click on the third line makes it current.
        ASSERT_TRUE(clickCell(card->dbgDetail, 2, "LineNo"));
        re::ProcessPending();
        EXPECT_EQ(text(card->cdsDetail, "Id"), "L3");
        if (round == 0) {
            Kit::settle(60);
            Kit::save(TQtUIService::Grab(card), QStringLiteral("master_detail_pages_card"));
            ASSERT_TRUE(Kit::waitFocus(
                TQtUIService::WidgetOf(static_cast<TControl *>(card->FieldLine(QStringLiteral("Code"))->Editor))));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
        } else {
            EXPECT_TRUE(re::PressCloseButton(card));
        }
        ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetPagesProbe>() == 0; }, "the card closed"));
    }
}

}   // namespace QtEditMasterDetailTestUnit
