// What a user meets on the screens of the main window, under a real window manager (openbox on the virtual display
// of the label "xvfb"), against the real server, every step a real event: the grid a screen focuses takes the keys;
// Ins adds a journal line; an amount of thousands is edited in its cell without the display's grouping and with a
// decimal comma; Esc in a cell's editor closes the editor and leaves the window; a menu button opens its menu on one
// click; a click under a grid's rows marks nothing; the server's refusal of a posting shows its reason and a
// posting that succeeds says so in a box with OK; a message longer than the screen keeps its OK button on the screen; a report's
// parameter window opened from the main window or by a double click on its menu node runs the report, which stays in
// front and leaves the program taking input; three scans at full speed all count; a chooser opened on an empty value
// lists its rows; Ctrl+End and the slider dragged to the bottom of a list read in packets show its last record; Ctrl+A
// in a cell's editor selects the editor's text; buttons and titles read whole; the status bar's panels never lie
// over one another on a small screen; a click on another row drops an empty new line; the payment journal's total
// follows an amount edited in its cell; every set of message-box buttons reads in Bulgarian and answers each button
// and Esc.
#include "../ShellFixture.h"

#include "base/formbases/uTableFilter.h"
#include "base/forms/Base.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtUserKeysWmTestUnit {

namespace re = realevents;

namespace {

struct Kit : QtTest {
    using QtTest::settle;
    using QtTest::when;
};

// The screen's grid of its records.
TwwDBGrid *gridOf(TfBase *screen)
{
    return dynamic_cast<TwwDBGrid *>(re::FindControl(screen, QStringLiteral("dbgMaster")));
}

class UserKeysUnderWm : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        scripted = SetUIService(&qtUi);
        // The real timers: the data module's wait for the server polls with one.
        SetTimerHost(previousHost);
        login("SYSADMIN", "admin");
        makeMain();
        ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(main); }, "the main window"));
    }
    void TearDown() override
    {
        // A case that stopped half-way leaves no change to be asked about.
        if (main)
            for (TCustomForm *f : main->OpenScreens())
                if (auto *screen = dynamic_cast<TfBase *>(f); screen && screen->cdsMaster) {
                    if (screen->cdsMaster->State() == dsInsert || screen->cdsMaster->State() == dsEdit)
                        screen->cdsMaster->Cancel();
                    if (screen->cdsMaster->ChangeCount() > 0) screen->cdsMaster->CancelUpdates();
                }
        closeMain();
        re::ProcessPending();
        SetUIService(scripted);
        ShellTest::TearDown();
    }
    // Lets the events come until pred holds (at most 20 s); a failure when it never does.
    static bool waitUntil(const std::function<bool()> &pred, const char *what)
    {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > 20000) {
                ADD_FAILURE() << "never came: " << what;
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    // The screen opened from the main window, as its menu node opens it, once it is shown in front.
    TfBase *open(int formId, bool maximised = false)
    {
        const int before = int(main->OpenScreens().size());
        RequestForm(formId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
        if (!waitUntil([&] { return int(main->OpenScreens().size()) == before + 1; }, "the screen open"))
            return nullptr;
        auto *screen = dynamic_cast<TfBase *>(main->WindowList.last());
        if (!screen) return nullptr;
        waitUntil([&] { return re::IsWindowShown(screen) && re::FrontMdiChild(main) == screen; }, "the screen shown");
        // As large as the frame's area, every column in reach.
        if (maximised) {
            screen->SetWindowState(wsMaximized);
            waitUntil([&] { return screen->WindowState() == wsMaximized; }, "the screen maximised");
        }
        re::ProcessPending();
        return screen;
    }
    static QTableView *viewOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // The grid's cell of the field in the current row.
    static QRect cellRect(TwwDBGrid *grid, const QString &field)
    {
        QTableView *v = viewOf(grid);
        const int column = grid->ColumnIndex(field);
        const int row = grid->CurrentRow();
        if (!v || column < 0 || row < 0) {
            ADD_FAILURE() << "no cell of " << field.toStdString() << " (column " << column << ", row " << row << ")";
            return QRect();
        }
        const QModelIndex at = v->model()->index(row, column);
        v->scrollTo(at);
        re::ProcessPending();
        const QRect r = v->visualRect(at);
        EXPECT_TRUE(v->viewport()->rect().contains(r.center()))
            << field.toStdString() << " at " << r.x() << "," << r.y() << " in " << v->viewport()->width() << "x"
            << v->viewport()->height();
        return r;
    }
    // A key pressed where the keyboard's focus is, in the main window.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString &text = QString())
    {
        re::PressKey(main, k, m, text);
        re::ProcessPending();
    }
    void type(const QString &text)
    {
        for (const QChar c : text) key(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    }
    // The message boxes shown next, one after the other: each one's text is kept and its button of the caption
    // given in turn is clicked by the mouse.
    static void answer(QStringList buttons, QStringList *texts, QPointer<QMessageBox> previous = nullptr)
    {
        if (buttons.isEmpty()) return;
        Kit::when(
            [previous] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && box != previous && box->isVisible();
            },
            [buttons, texts] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                texts->append(box->text());
                QStringList rest = buttons;
                const QString button = rest.takeFirst();
                answer(rest, texts, QPointer<QMessageBox>(box));
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove(u'&') == button) {
                        re::ClickWidget(b);
                        return;
                    }
                ADD_FAILURE() << "no button " << button.toStdString() << " in: " << box->text().toStdString();
                box->reject();
            },
            "a message box");
    }

    TQtUIService qtUi;
    TUIService *scripted = nullptr;
};

}   // namespace

// A list opened from the main window and a journal after Ins: the grid's view has the keyboard, so the arrows move
// the current record and a typed code goes into the new line's cell.
TEST_F(UserKeysUnderWm, TheGridAScreenFocusesTakesTheKeys)
{
    TfBase *list = open(410);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->cdsMaster->RecordCount(), 2);
    QTableView *view = viewOf(gridOf(list));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the list's grid focused"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    list->cdsMaster->First();
    re::ProcessPending();
    key(Qt::Key_Down);
    EXPECT_EQ(list->cdsMaster->RecNo(), 2) << "the arrow reached the grid";

    TfBase *journal = open(830);
    ASSERT_NE(journal, nullptr);
    QTableView *lines = viewOf(gridOf(journal));
    ASSERT_NE(lines, nullptr);
    const int before = journal->cdsMaster->RecordCount();
    key(Qt::Key_Insert);
    ASSERT_TRUE(waitUntil([&] { return journal->cdsMaster->State() == dsInsert; }, "Ins adds a line"));
    ASSERT_TRUE(waitUntil(
        [lines] { return QApplication::focusWidget() == lines || lines->isAncestorOf(QApplication::focusWidget()); },
        "the journal's grid focused"));
    gridOf(journal)->SetSelectedIndex(gridOf(journal)->ColumnIndex(QStringLiteral("Description")));
    re::ProcessPending();
    type(QStringLiteral("A17"));
    key(Qt::Key_Return);
    re::ProcessPending();
    EXPECT_EQ(journal->cdsMaster->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("A17"));
    journal->cdsMaster->Cancel();
    EXPECT_EQ(journal->cdsMaster->RecordCount(), before);
}

// An amount of thousands: the cell's editor starts without the display's grouping, a typed "2 400,50" is 2400.50;
// Esc in the editor drops what was typed and leaves the journal open.
TEST_F(UserKeysUnderWm, AnAmountOfThousandsIsEditedInItsCellAndEscClosesOnlyTheEditor)
{
    TfBase *journal = open(830);
    ASSERT_NE(journal, nullptr);
    QTableView *lines = viewOf(gridOf(journal));
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(waitUntil([lines] { return QApplication::focusWidget() == lines; }, "the journal's grid focused"));
    key(Qt::Key_Insert);
    ASSERT_TRUE(waitUntil([&] { return journal->cdsMaster->State() == dsInsert; }, "Ins adds a line"));
    // The amount's column, as Tab reaches it.
    gridOf(journal)->SetSelectedIndex(gridOf(journal)->ColumnIndex(QStringLiteral("Amount")));
    re::ProcessPending();
    type(QStringLiteral("2 400,50"));
    key(Qt::Key_Return);
    TField *field = journal->cdsMaster->FieldByName(QStringLiteral("Amount"));
    EXPECT_DOUBLE_EQ(field->AsFloat(), 2400.5);
    EXPECT_TRUE(journal->Visible());
    // The rest of the line, and the line saved: nothing is left to save.
    TDataSet *ds = journal->cdsMaster;
    ds->FieldByName(QStringLiteral("Bal_Account_Id"))->SetValue(Variant(QStringLiteral("3")));
    ds->FieldByName(QStringLiteral("Contragent_Id"))->SetValue(Variant(QStringLiteral("3")));
    ds->Post();
    key(Qt::Key_S, Qt::ControlModifier);   // "Запис"
    ASSERT_TRUE(
        waitUntil([&] { return ds->State() == dsBrowse && journal->cdsMaster->ChangeCount() == 0; }, "the line saved"));

    // F2 opens the editor on the amount as the cell shows it, without the grouping.
    gridOf(journal)->SetSelectedIndex(gridOf(journal)->ColumnIndex(QStringLiteral("Amount")));
    re::ProcessPending();
    EXPECT_EQ(lines->model()
                  ->index(gridOf(journal)->CurrentRow(), gridOf(journal)->ColumnIndex(QStringLiteral("Amount")))
                  .data()
                  .toString(),
              QStringLiteral("2 400.50"))
        << "the cell shows the grouping";
    key(Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->text().contains(u' ')) << editor->text().toStdString();
    EXPECT_DOUBLE_EQ(editor->text().toDouble(), 2400.5) << editor->text().toStdString();
    key(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field->AsFloat(), 2400.5) << "taken back as it was shown";

    // Esc with the editor open on the saved line: the typing goes, the window stays.
    TWeak<TfBase> alive(journal);
    key(Qt::Key_F2);
    ASSERT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr);
    key(Qt::Key_End);
    type(QStringLiteral("9"));
    key(Qt::Key_Escape);
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "the editor closed";
    ASSERT_TRUE(alive && journal->Visible()) << "Esc closed the journal";
    EXPECT_DOUBLE_EQ(field->AsFloat(), 2400.5);
    if (journal->Visible()) journal->cdsMaster->Cancel();
}

// "Документ", "Функции" and "Сметка": one left click drops the menu down.
TEST_F(UserKeysUnderWm, AMenuButtonOpensItsMenuOnOneClick)
{
    const struct {
        int form;
        const char *button;
    } cases[] = {{1100, "btnDocument"}, {2040, "btnAccount"}, {2040, "btnFunctions"}, {980, "btnMarks"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + " " + c.button);
        TfBase *screen = open(c.form);
        ASSERT_NE(screen, nullptr);
        auto *button = dynamic_cast<TButton *>(re::FindControl(screen, QLatin1String(c.button)));
        ASSERT_NE(button, nullptr);
        // The menu runs its own loop until it closes: it is looked at and closed from there.
        bool shown = false;
        Kit::when([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                  [&shown] {
                      shown = true;
                      QApplication::activePopupWidget()->close();
                  },
                  "the button's menu", [] {}, 5000);
        ASSERT_TRUE(re::Click(button));
        EXPECT_TRUE(waitUntil([&shown] { return shown; }, "the button's menu"));
        re::ProcessPending();
        screen->Close();
        re::ProcessPending();
    }
}

// The item choice: a click on the empty area under the rows, in the marks' column, ticks no item's mark.
TEST_F(UserKeysUnderWm, AClickUnderTheRowsMarksNothing)
{
    TfBase *entries = open(2212);
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(entries->cdsMaster->RecordCount(), 2);
    // Two items shown, as a filter of the list leaves them: the grid has room under its rows.
    auto *items = dynamic_cast<TClientDataSet *>(entries->cdsMaster.get());
    ASSERT_NE(items, nullptr);
    items->First();
    const QString first = items->FieldByName(QStringLiteral("Id"))->AsString();
    items->Next();
    const QString second = items->FieldByName(QStringLiteral("Id"))->AsString();
    items->SetFilter(QStringLiteral("Id = '%1' OR Id = '%2'").arg(first, second));
    items->SetFiltered(true);
    re::ProcessPending();
    ASSERT_EQ(items->RecordCount(), 2);
    QTableView *view = viewOf(gridOf(entries));
    ASSERT_NE(view, nullptr);
    const int column = gridOf(entries)->ColumnIndex(QStringLiteral("Marked"));
    ASSERT_GE(column, 0) << [&] {
        QStringList names;
        for (const TDBGridColumn &c : gridOf(entries)->Columns()) names << c.FieldName;
        return names.join(u' ').toStdString();
    }();
    auto marked = [&] {
        int n = 0;
        const TBookmark at = entries->cdsMaster->GetBookmark();
        for (entries->cdsMaster->First(); !entries->cdsMaster->Eof(); entries->cdsMaster->Next())
            n += entries->cdsMaster->FieldByName(QStringLiteral("Marked"))->AsInteger() != 0;
        entries->cdsMaster->GotoBookmark(at);
        return n;
    };
    const int before = marked();
    // The marks' column, below the last row.
    gridOf(entries)->SetSelectedIndex(column);
    re::ProcessPending();
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, column);
    const QRect lastRect = view->visualRect(last);
    ASSERT_LT(lastRect.bottom() + 20, view->viewport()->height()) << "the grid has room under its rows";
    ASSERT_TRUE(re::ClickWidget(view->viewport(), QPoint(lastRect.center().x(), lastRect.bottom() + 15)));
    re::ProcessPending();
    EXPECT_EQ(marked(), before);
    EXPECT_EQ(gridOf(entries)->SelectedIndex(), column) << "the press was on the marks' column";
}

// F6 in the cash receipts: a payment above the document's rest is refused by the server, and its reason is in the
// box; a payment within it is posted and the journal says so.
TEST_F(UserKeysUnderWm, ARefusedPostingShowsTheServersReasonAndAPostingSaysItIsDone)
{
    TfBase *journal = open(830);
    ASSERT_NE(journal, nullptr);
    auto line = [&](double amount) {
        TDataSet *ds = journal->cdsMaster;
        ds->Append();
        ds->FieldByName(QStringLiteral("Bal_Account_Id"))->SetValue(Variant(QStringLiteral("3")));
        ds->FieldByName(QStringLiteral("Contragent_Id"))->SetValue(Variant(QStringLiteral("3")));
        ds->FieldByName(QStringLiteral("PostingDate"))->SetValue(Variant(EncodeDate(2024, 6, 10)));
        ds->FieldByName(QStringLiteral("CurrencyFactor"))->SetValue(Variant(1.0));
        ds->FieldByName(QStringLiteral("Amount"))->SetValue(Variant(amount));
        ds->FieldByName(QStringLiteral("AppliesToDoc_Id"))->SetValue(Variant(QStringLiteral("SI-2024-0009")));
        ds->FieldByName(QStringLiteral("ExternalDocumentNo"))->SetValue(Variant(QStringLiteral("SI-2024-0009")));
        ds->FieldByName(QStringLiteral("Remaining"))->SetValue(Variant(2400.0));
        ds->Post();
        re::ProcessPending();
    };
    line(3000.0);
    QStringList boxes;
    // Post? Above the document's rest: go on? The server's refusal.
    answer({QStringLiteral("Да"), QStringLiteral("Да"), QStringLiteral("OK")}, &boxes);
    key(Qt::Key_F6);
    ASSERT_TRUE(waitUntil([&] { return boxes.size() == 3; }, "three boxes")) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[2].contains(QStringLiteral("по-голяма от остатъчната му стойност (2400.00)")))
        << boxes.join('\n').toStdString();
    EXPECT_EQ(journal->cdsMaster->RecordCount(), 1) << "nothing posted";

    journal->cdsMaster->First();
    journal->cdsMaster->Delete();
    line(1000.0);
    boxes.clear();
    // Post? The box that says it is done, which stays until its OK is clicked.
    answer({QStringLiteral("Да"), QStringLiteral("OK")}, &boxes);
    key(Qt::Key_F6);
    ASSERT_TRUE(waitUntil([&] { return boxes.size() == 2; }, "the box that says the journal is posted"))
        << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[1], QStringLiteral("Осчетоводяването приключи успешно.")) << boxes.join('\n').toStdString();
    EXPECT_TRUE(waitUntil([&] { return journal->cdsMaster->IsEmpty(); }, "the line posted"));
}

// A report of 400 lines: the box fits the screen, its text scrolls and its OK button is clicked where it is shown.
TEST_F(UserKeysUnderWm, AMessageLongerThanTheScreenKeepsItsButtonOnTheScreen)
{
    QStringList lines;
    for (int i = 1; i <= 400; ++i) lines << QStringLiteral("Клиент %1 SMS: Изпратен").arg(i);
    bool fits = false, clicked = false;
    Kit::when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                  auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                  Kit::settle(100);
                  const QRect room = box->screen()->availableGeometry();
                  QAbstractButton *ok = box->buttons().value(0);
                  const QRect okAt(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                  fits = room.contains(box->frameGeometry()) && room.contains(okAt);
                  clicked = re::ClickWidget(ok);
                  if (!clicked) box->reject();
              },
              "the long box");
    const int result = MessageDlgEx(lines.join(QStringLiteral("\r\n")), mtInformation, MsgButtons({mbOK}), 0);
    EXPECT_TRUE(fits);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, mrOk);
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The sales report by documents opened from the main window: its parameter window first; the two dates typed into
// their cells and "Филтрирай" clicked, the report shows in front and stays there while the events run.
TEST_F(UserKeysUnderWm, AReportsParameterWindowOpensTheReportFromTheMainWindow)
{
    const int before = int(main->OpenScreens().size());
    RequestForm(10196, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    TfTableFilter *filter = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = Screen()->FormCount() - 1; i >= 0 && !filter; --i)
                if (auto *f = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) filter = f;
            return filter != nullptr;
        },
        "the parameter window"));
    auto rowOf = [filter](const QString &caption) {
        for (int r = 1; r < filter->sgMain->RowCount(); ++r)
            if (filter->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
        return -1;
    };
    auto typeIntoCell = [&](int row, const QString &text) {
        auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(filter->sgMain.get()));
        ASSERT_NE(t, nullptr);
        ASSERT_GE(row, 1);
        ASSERT_TRUE(re::ClickWidget(t->viewport(), t->visualItemRect(t->item(row, TfTableFilter::colValue)).center()));
        re::ProcessPending();
        for (const QChar c : text) {
            const ushort u = c.toUpper().unicode();
            re::PressKey(filter, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(c));
        }
        re::PressKey(filter, Qt::Key_Return);
        re::ProcessPending();
    };
    typeIntoCell(rowOf(QStringLiteral("От дата")), QStringLiteral("01.06.2024"));
    typeIntoCell(rowOf(QStringLiteral("До дата")), QStringLiteral("30.06.2024"));
    ASSERT_TRUE(re::Click(filter->btnOk));
    ASSERT_TRUE(waitUntil([&] { return int(main->OpenScreens().size()) > before; }, "the report open"));
    TCustomForm *report = main->WindowList.last();
    EXPECT_TRUE(waitUntil([&] { return re::IsWindowShown(report) && re::FrontMdiChild(main) == report; },
                          "the report in front"));
    for (int i = 0; i < 30; ++i) re::RunEventLoop(10);
    EXPECT_EQ(re::FrontMdiChild(main), report);
}

// The same parameter windows opened as the user opens them, by a double click on their node of the main window's
// menu: "Филтрирай" runs the report, which comes in front, and the program goes on taking the user's input.
TEST_F(UserKeysUnderWm, AReportsParameterWindowOpenedFromTheMenuRunsTheReport)
{
    const struct {
        int tree;
        const char *node;
        const char *fromCaption, *from, *toCaption, *to;
    } cases[] = {
        {5, "Справка продажби по документи", "От дата", "01.01.2024", "До дата", "31.12.2026"},
        {3, "VIES декларация", "Начална дата", "01.06.2024", "Крайна дата", "30.06.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.node);
        for (int i = 0; i < main->Areas.size(); ++i)
            if (main->Areas[i].TreeId == c.tree) main->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(main->TreeById(c.tree)));
        ASSERT_NE(tw, nullptr);
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QString::fromUtf8(c.node), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tw->scrollToItem(items.first());
        re::ProcessPending();
        const int before = int(main->OpenScreens().size());
        ASSERT_TRUE(qtinput::DoubleClick(TQtSpot{tw->viewport(), tw->visualItemRect(items.first())}));
        TfTableFilter *filter = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int i = Screen()->FormCount() - 1; i >= 0 && !filter; --i)
                    if (auto *f = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); f && re::IsWindowShown(f))
                        filter = f;
                return filter != nullptr;
            },
            "the parameter window"));
        auto rowOf = [filter](const QString &caption) {
            for (int r = 1; r < filter->sgMain->RowCount(); ++r)
                if (filter->sgMain->Cells(TfTableFilter::colField, r) == caption) return r;
            return -1;
        };
        auto typeIntoCell = [&](int row, const QString &text) {
            auto *t = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(filter->sgMain.get()));
            ASSERT_NE(t, nullptr);
            QStringList rows;
            for (int r = 1; r < filter->sgMain->RowCount(); ++r)
                rows << filter->sgMain->Cells(TfTableFilter::colField, r);
            ASSERT_GE(row, 1) << rows.join(u'|').toStdString();
            ASSERT_TRUE(
                re::ClickWidget(t->viewport(), t->visualItemRect(t->item(row, TfTableFilter::colValue)).center()));
            re::ProcessPending();
            for (const QChar ch : text) {
                const ushort u = ch.toUpper().unicode();
                re::PressKey(filter, u < 128 ? Qt::Key(u) : Qt::Key_unknown, Qt::NoModifier, QString(ch));
            }
            re::PressKey(filter, Qt::Key_Return);
            re::ProcessPending();
        };
        typeIntoCell(rowOf(QString::fromUtf8(c.fromCaption)), QString::fromUtf8(c.from));
        typeIntoCell(rowOf(QString::fromUtf8(c.toCaption)), QString::fromUtf8(c.to));
        ASSERT_TRUE(re::Click(filter->btnOk));
        ASSERT_TRUE(waitUntil([&] { return int(main->OpenScreens().size()) > before; }, "the report open"));
        TCustomForm *report = main->WindowList.last();
        EXPECT_TRUE(waitUntil([&] { return re::IsWindowShown(report) && re::FrontMdiChild(main) == report; },
                              "the report in front"));
        for (int i = 0; i < 30; ++i) re::RunEventLoop(10);
        EXPECT_EQ(re::FrontMdiChild(main), report);
        // The program takes input: Esc closes the report.
        TWeak<TCustomForm> alive(report);
        re::PressKey(report, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !alive || !alive->Visible(); }, "the report closed by Esc"));
    }
}

// A list opened by a click or a double click on its node of the menu takes the keyboard: Down moves its grid's
// record, not the menu's selection.
TEST_F(UserKeysUnderWm, AListOpenedFromTheMenuTakesTheKeys)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "a double click" : "a click");
        for (int i = 0; i < main->Areas.size(); ++i)
            if (main->Areas[i].TreeId == 3) main->ShowArea(i);
        re::ProcessPending();
        auto *tw = qobject_cast<QTreeWidget *>(TQtUIService::WidgetOf(main->TreeById(3)));
        ASSERT_NE(tw, nullptr);
        tw->expandAll();
        const QList<QTreeWidgetItem *> items =
            tw->findItems(QStringLiteral("Сметкоплан"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        tw->scrollToItem(items.first());
        re::ProcessPending();
        const TQtSpot node{tw->viewport(), tw->visualItemRect(items.first())};
        ASSERT_TRUE(twice ? qtinput::DoubleClick(node) : qtinput::Click(node));
        TfBase *chart = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                chart = dynamic_cast<TfBase *>(main->FindOpenScreen(800));
                return chart && re::IsWindowShown(chart) && re::FrontMdiChild(main) == chart;
            },
            "the chart of accounts in front"));
        for (int i = 0; i < 20; ++i) re::RunEventLoop(10);
        QTreeWidgetItem *selected = tw->currentItem();
        const int before = chart->cdsMaster->RecNo();
        re::PressKey(main, Qt::Key_Down);
        EXPECT_TRUE(waitUntil([&] { return chart->cdsMaster->RecNo() == before + 1; }, "the grid's next record"));
        EXPECT_EQ(tw->currentItem(), selected) << "the menu's selection moved";
        TWeak<TCustomForm> alive(chart);
        re::PressKey(chart, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !alive || !alive->Visible(); }, "the list closed by Esc"));
    }
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// A screen whose caption follows its document: its window tab reads the new caption, without any step of the user.
TEST_F(UserKeysUnderWm, AWindowTabFollowsItsScreensCaption)
{
    TfBase *list = open(410);
    ASSERT_NE(list, nullptr);
    const int tab = int(main->WindowList.indexOf(list));
    ASSERT_GE(tab, 0);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Strings(tab), list->Caption());
    list->SetCaption(QStringLiteral("Контрагенти - Иван Петров ЕООД"));
    // The program's loop runs, idling when it has nothing to do.
    for (int i = 0; i < 50 && main->advActiveWinTab->Tabs()->Strings(tab) != list->Caption(); ++i) re::RunEventLoop(20);
    EXPECT_EQ(main->advActiveWinTab->Tabs()->Strings(tab), QStringLiteral("Контрагенти - Иван Петров ЕООД"));
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The cash receipts' current line: its read-only cells are drawn in a text colour that stands out from the
// selection colour they lie on (grey on it was hardly readable), and grey on the other lines.
TEST_F(UserKeysUnderWm, TheCurrentRowsReadOnlyCellsAreReadableOnTheSelectionColour)
{
    TfBase *journal = open(830);
    ASSERT_NE(journal, nullptr);
    TDataSet *ds = journal->cdsMaster;
    for (const char *contragent : {"3", "3"}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Bal_Account_Id"))->SetValue(Variant(QStringLiteral("3")));
        ds->FieldByName(QStringLiteral("Contragent_Id"))->SetValue(Variant(QString::fromLatin1(contragent)));
        ds->FieldByName(QStringLiteral("Amount"))->SetValue(Variant(10.0));
        ds->Post();
    }
    re::ProcessPending();
    TwwDBGrid *grid = gridOf(journal);
    QTableView *view = viewOf(grid);
    ASSERT_NE(view, nullptr);
    const int current = grid->CurrentRow();
    ASSERT_GE(current, 0);
    const int other = current == 0 ? 1 : 0;
    int checked = 0;
    const QList<TDBGridColumn> columns = grid->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        TField *f = ds->FindField(columns[c].FieldName);
        if (!f || !(f->Tag() & ftbReadOnly)) continue;
        SCOPED_TRACE(columns[c].FieldName.toStdString());
        const QModelIndex cell = view->model()->index(current, c);
        const QVariant fg = cell.data(Qt::ForegroundRole), bg = cell.data(Qt::BackgroundRole);
        const QColor text = fg.isValid() ? fg.value<QColor>() : view->palette().color(QPalette::HighlightedText);
        const QColor back = bg.isValid() ? bg.value<QColor>() : view->palette().color(QPalette::Highlight);
        EXPECT_GE(qAbs(text.lightness() - back.lightness()), 100)
            << text.name().toStdString() << " on " << back.name().toStdString();
        EXPECT_EQ(view->model()->index(other, c).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        ++checked;
    }
    EXPECT_GT(checked, 0) << "the journal has read-only columns";
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// A keyboard-wedge scanner at full speed on the stock-keeping units (2080), opened from the main window: its start
// character, the code and Enter come from the X server itself (xdotool), three scans of one item with no pause or
// 0.3 s between them, queued while the screen still looks up the first one. The company sums repeated scans: every
// scan counts, the item's line holds three.
TEST_F(UserKeysUnderWm, EveryScanAtFullSpeedCounts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_FAIL() << "xdotool is not installed (scripts/install-deps.sh)";
    for (const char *pause : {"0", "0.3"}) {
        SCOPED_TRACE(std::string("pause ") + pause);
        TfBase *units = open(2080);
        ASSERT_NE(units, nullptr);
        TwwDBGrid *grid = gridOf(units);
        ASSERT_NE(grid, nullptr);
        QTableView *view = viewOf(grid);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, 0)).center()));
        ASSERT_TRUE(waitUntil(
            [&] {
                return QApplication::focusWidget() == view && units->ActiveControl() == grid &&
                    QGuiApplication::focusWindow() == re::TopWindowOf(main);
            },
            "the grid has the keyboard"));
        TDataSet *ds = units->cdsMaster;
        const int rows = ds->RecordCount();
        // The scanner: each scan's keys sent with no delay between them, the scans the pause apart.
        QString script;
        for (int i = 0; i < 3; ++i)
            script += QStringLiteral("xdotool type --delay 0 '^A-3002\r'; sleep %1; ").arg(QLatin1String(pause));
        // A box the scans bring up is kept and answered, so the keys after it still come.
        QStringList boxes;
        QTimer boxWatch;
        QObject::connect(&boxWatch, &QTimer::timeout, [&boxes] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box->isVisible()) {
                boxes << box->text();
                box->reject();
            }
        });
        boxWatch.start(50);
        QProcess scanner;
        scanner.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        ASSERT_TRUE(scanner.waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return scanner.state() == QProcess::NotRunning; }, "the scans sent"));
        auto quantity = [&] {
            return ds->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-3002")), {})
                ? ds->FieldByName(QStringLiteral("Quantity"))->AsFloat()
                : 0.0;
        };
        // The keys taken, the lookups done (at most 5 s): no more than three counted.
        for (int n = 0; n < 500 && quantity() < 3.0; ++n) re::RunEventLoop(10);
        re::RunEventLoop(300);
        boxWatch.stop();
        EXPECT_DOUBLE_EQ(quantity(), 3.0) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(ds->RecordCount(), rows + 1) << "one line of the item";
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        if (ds->State() == dsInsert || ds->State() == dsEdit) ds->Cancel();
        if (units->cdsMaster->ChangeCount() > 0) units->cdsMaster->CancelUpdates();
        units->Close();
        re::ProcessPending();
    }
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The stock-keeping units' new line has no item yet: a click on its item cell's chooser button opens the item list
// on every item (a lookup on the empty code listed none).
TEST_F(UserKeysUnderWm, AChooserOpenedOnAnEmptyValueListsItsRows)
{
    TfBase *units = open(2080);
    ASSERT_NE(units, nullptr);
    TwwDBGrid *grid = gridOf(units);
    QTableView *view = viewOf(grid);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the grid focused"));
    key(Qt::Key_Insert);
    ASSERT_TRUE(waitUntil([&] { return units->cdsMaster->State() == dsInsert; }, "Ins adds a line"));
    ASSERT_TRUE(units->cdsMaster->FieldByName(QStringLiteral("Item_Id"))->AsString().isEmpty());
    grid->SetSelectedIndex(grid->ColumnIndex(QStringLiteral("Item_Id")));
    re::ProcessPending();
    const QRect cell = cellRect(grid, QStringLiteral("Item_Id"));
    // The lookup that opens, whether in its own loop or beside the others: its rows are counted and it is closed.
    int rows = -1;
    TfBase *lookup = nullptr;
    auto findLookup = [&]() -> TfBase * {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i));
                f && f != units && re::IsWindowShown(f) && f->cdsMaster && f->cdsMaster->Active())
                return f;
        return nullptr;
    };
    Kit::when([&] { return findLookup() != nullptr; },
              [&] {
                  lookup = findLookup();
                  rows = lookup->cdsMaster->RecordCount();
                  lookup->Close();
              },
              "the item lookup", [] {}, 15000);
    ASSERT_TRUE(re::ClickWidget(view->viewport(), qtcell::ButtonRect(cell).center()));
    ASSERT_TRUE(waitUntil([&] { return rows >= 0; }, "the item lookup"));
    EXPECT_GT(rows, 5) << "the lookup lists the items";
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The stock-keeping units close on Esc while nothing is changed: with a cell's editor open (F2 on a saved line's
// quantity, nothing typed) the first Esc closes the editor only, the next one the window.
TEST_F(UserKeysUnderWm, EscWithACellEditorOpenClosesTheEditorNotTheWindow)
{
    TfBase *units = open(2080);
    ASSERT_NE(units, nullptr);
    TwwDBGrid *grid = gridOf(units);
    QTableView *view = viewOf(grid);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the grid focused"));
    ASSERT_EQ(units->cdsMaster->ChangeCount(), 0);
    grid->SetSelectedIndex(grid->ColumnIndex(QStringLiteral("Quantity")));
    re::ProcessPending();
    TWeak<TfBase> alive(units);
    key(Qt::Key_F2);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; },
                          "the cell's editor"));
    key(Qt::Key_Escape);
    re::ProcessPending();
    ASSERT_TRUE(alive && units->Visible()) << "Esc closed the window, not the editor";
    EXPECT_EQ(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "the editor closed";
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(units->cdsMaster->ChangeCount(), 0);
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !alive || !units->Visible(); }, "the window closed by the next Esc"));
}

// Ctrl+A in a cell's editor selects the editor's text, as in any text box: the grid's records stay unmarked and the
// editor stays open; with the editor closed, Ctrl+A marks every record (the main window's "Избери всички").
TEST_F(UserKeysUnderWm, CtrlAInACellEditorSelectsItsTextNotTheRecords)
{
    TfBase *units = open(2080);
    ASSERT_NE(units, nullptr);
    TwwDBGrid *grid = gridOf(units);
    QTableView *view = viewOf(grid);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the grid focused"));
    ASSERT_GT(units->cdsMaster->RecordCount(), 1);
    grid->SetSelectedIndex(grid->ColumnIndex(QStringLiteral("Quantity")));
    re::ProcessPending();
    key(Qt::Key_F2);
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; },
                          "the cell's editor"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    key(Qt::Key_Home);
    ASSERT_FALSE(editor->hasSelectedText());
    ASSERT_FALSE(editor->text().isEmpty());
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), editor) << "the editor closed";
    EXPECT_EQ(editor->selectedText(), editor->text());
    EXPECT_EQ(grid->SelectedCount(), 0) << "Ctrl+A marked the grid's records";

    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the editor closed by Esc"));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedCount(), units->cdsMaster->RecordCount());
    grid->UnselectAll();
    TWeak<TfBase> alive(units);
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !alive || !units->Visible(); }, "the window closed by Esc"));
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The item list read in packets of a few rows, fewer than it has: Ctrl+End, Shift+Ctrl+End and the scroll bar's
// slider dragged to the bottom each reach the last record, not the last row fetched.
TEST_F(UserKeysUnderWm, CtrlEndAndTheSliderDraggedToTheBottomReachTheLastRecord)
{
    TfBase *items = open(400);
    ASSERT_NE(items, nullptr);
    auto *ds = dynamic_cast<TClientDataSet *>(items->cdsMaster.get());
    ASSERT_NE(ds, nullptr);
    QTableView *view = viewOf(gridOf(items));
    ASSERT_NE(view, nullptr);
    ds->FetchAll();
    const int all = ds->RecordCount();
    ds->Last();
    const QString last = ds->FieldByName(QStringLiteral("Id"))->AsString();
    // A packet: more rows than the grid shows, fewer than the list has.
    const int packet = qMax(40, 2 * view->viewport()->height() / qMax(1, view->rowHeight(0)));
    ASSERT_GT(all, packet + 2) << "the list has more rows than a packet";
    QStringList shown;
    for (TField *f : ds->Fields())
        if (f->Visible()) shown << f->FieldName();
    auto reopen = [&] {
        ds->Close();
        ds->SetPacketRecords(packet);
        ds->Open();
        // The fields come anew with the packet: shown as the screen's descriptions showed them.
        for (TField *f : ds->Fields()) f->SetVisible(shown.contains(f->FieldName()));
        ds->First();
        re::ProcessPending();
        return ds->RecordCount() < all && !ds->AllFetched() && view->model()->columnCount() > 1;
    };
    const struct {
        const char *how;
        std::function<void()> act;
    } cases[] = {
        {"Ctrl+End",
         [&] {
             ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the grid focused"));
             key(Qt::Key_End, Qt::ControlModifier);
         }},
        {"Shift+Ctrl+End",
         [&] {
             ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the grid focused"));
             key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"the slider dragged to the bottom",
         [&] {
             QScrollBar *bar = view->verticalScrollBar();
             ASSERT_TRUE(waitUntil([bar] { return bar->isVisible() && bar->maximum() > 0; }, "the scroll bar"));
             QStyleOptionSlider option;
             option.initFrom(bar);
             option.orientation = bar->orientation();
             option.minimum = bar->minimum();
             option.maximum = bar->maximum();
             option.sliderPosition = bar->sliderPosition();
             option.sliderValue = bar->value();
             option.singleStep = bar->singleStep();
             option.pageStep = bar->pageStep();
             const QRect handle =
                 bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
             const QPoint from = handle.center();
             QList<QPoint> path{from};
             for (int y = from.y() + 10; y < bar->height() + 40; y += 10) path << QPoint(from.x(), y);
             ASSERT_TRUE(re::DragWidget(bar, path));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(reopen()) << ds->RecordCount() << " of " << all;
        c.act();
        // The rest comes in steps (once the slider is let go): the whole list in the end.
        EXPECT_TRUE(waitUntil([&] { return ds->AllFetched(); }, "the whole list read"));
        EXPECT_EQ(ds->RecordCount(), all);
        if (c.how[0] != 't') EXPECT_EQ(ds->FieldByName(QStringLiteral("Id"))->AsString(), last);
        if (c.how[0] == 'S') {
            // The marks reach from the first record, where the cursor stood, to the last; the view has every row.
            EXPECT_EQ(gridOf(items)->SelectedCount(), all);
            EXPECT_EQ(view->model()->rowCount(), all);
        }
        // The last row in the view.
        EXPECT_TRUE(waitUntil(
            [&] {
                const int y = view->rowViewportPosition(view->model()->rowCount() - 1);
                return view->model()->rowCount() == all && y >= 0 && y < view->viewport()->height();
            },
            "the last row in the view"));
    }
}

}   // namespace QtUserKeysWmTestUnit

namespace QtUserKeysWmTestUnit {

// The journals' and a report's parameter window's buttons read their captions whole, as do the main window's tool
// buttons with their captions shown; the parameter window's titles too (the operator's column reads "Оператор").
TEST_F(UserKeysUnderWm, TheScreensButtonsShowTheirCaptionsWhole)
{
    auto cutOff = [](const TCustomForm *form) {
        QStringList out;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(form))
            if (f.Text.contains(QStringLiteral("is cut off:"))) out << f.Control + QStringLiteral(": ") + f.Text;
        return out.join(u'\n').toStdString();
    };
    for (const int form : {1040, 2040}) {
        SCOPED_TRACE(form);
        TfBase *screen = open(form);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(cutOff(screen), "");
        screen->Close();
        re::ProcessPending();
    }
    RequestForm(10196, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, main, main);
    TfTableFilter *filter = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int i = Screen()->FormCount() - 1; i >= 0 && !filter; --i)
                if (auto *f = dynamic_cast<TfTableFilter *>(Screen()->Forms(i)); f && re::IsWindowShown(f)) filter = f;
            return filter != nullptr;
        },
        "the parameter window"));
    EXPECT_EQ(cutOff(filter), "");
    auto *table = qobject_cast<QTableWidget *>(TQtUIService::WidgetOf(filter->sgMain.get()));
    ASSERT_NE(table, nullptr);
    for (int col = 0; col < table->columnCount(); ++col) {
        const QString title = filter->sgMain->Cells(col, 0);
        if (title.isEmpty() || table->columnWidth(col) == 0) continue;
        EXPECT_GE(table->columnWidth(col), table->fontMetrics().horizontalAdvance(title) + 4)
            << title.toStdString() << " in " << table->columnWidth(col);
    }
    filter->Close();
    re::ProcessPending();

    TAction *captions = main->Action(QStringLiteral("acShowCaption"));
    ASSERT_NE(captions, nullptr);
    captions->SetChecked(true);
    main->acShowCaptionExecute(nullptr);
    re::ProcessPending();
    QStringList clipped;
    for (TToolBar *bar : main->ToolBars())
        for (int i = 0; i < bar->ButtonCount(); ++i) {
            auto *b = qobject_cast<QToolButton *>(TQtUIService::WidgetOf(bar->Buttons(i)));
            if (!b || !b->isVisible() || b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            if (b->fontMetrics().horizontalAdvance(b->text()) + 6 > b->width())
                clipped << QStringLiteral("%1 (%2 in %3)")
                               .arg(b->text())
                               .arg(b->fontMetrics().horizontalAdvance(b->text()))
                               .arg(b->width());
        }
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    captions->SetChecked(false);
    main->acShowCaptionExecute(nullptr);
}

// The main window on an 800x600 screen: the status bar's panels (the office, the user, the server) stand side by
// side at their places, none over another; the ones past the bar's end are cut off there.
TEST_F(UserKeysUnderWm, TheStatusBarsPanelsNeverLieOverOneAnotherOnASmallScreen)
{
    for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        main->SetWindowState(wsNormal);
        main->SetBounds(0, 0, size.width(), size.height());
        re::ProcessPending();
        QWidget *bar = TQtUIService::WidgetOf(main->statBar);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return bar->isVisible() && bar->width() <= size.width(); }, "the bar's width"));
        QList<QLabel *> panels = bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
        panels.removeIf([](QLabel *l) { return !l->isVisible(); });
        std::sort(panels.begin(), panels.end(), [](QLabel *a, QLabel *b) { return a->x() < b->x(); });
        ASSERT_EQ(panels.size(), main->statBar->PanelCount());
        int left = 0;
        for (int i = 0; i < panels.size(); ++i) {
            if (i > 0) EXPECT_GE(panels[i]->x(), panels[i - 1]->geometry().right() + 1) << "panel " << i;
            if (i + 1 < panels.size()) EXPECT_EQ(panels[i]->width(), main->statBar->PanelWidth(i)) << "panel " << i;
            EXPECT_GE(panels[i]->x(), left + i * 2) << "panel " << i;
            left += main->statBar->PanelWidth(i);
        }
        // The office's and the server's texts are there, the server's whole on the small screen too.
        EXPECT_FALSE(main->statBar->PanelText(0).isEmpty());
        EXPECT_FALSE(main->statBar->PanelText(2).isEmpty());
        EXPECT_LE(panels[2]->geometry().right(), bar->width());
    }
}

// The accounting journal: Ins adds an empty line; a click on another row drops the empty line, as a grid does, and
// the clicked row is the current one; a line with a typed text is kept (posted) by the same click.
TEST_F(UserKeysUnderWm, AClickOnAnotherRowDropsTheEmptyNewLineAndMovesThere)
{
    TfBase *journal = open(2040, true);
    ASSERT_NE(journal, nullptr);
    TDataSet *ds = journal->cdsMaster;
    for (const QString text : {QStringLiteral("Ред А"), QStringLiteral("Ред Б"), QStringLiteral("Ред В")}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Description"))->SetValue(Variant(text));
        ds->Post();
    }
    re::ProcessPending();
    const int lines = ds->RecordCount();
    QTableView *view = viewOf(gridOf(journal));
    ASSERT_NE(view, nullptr);
    const int descr = gridOf(journal)->ColumnIndex(QStringLiteral("Description"));
    ASSERT_GE(descr, 0);
    auto rowOf = [&](const QString &text) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, descr).data().toString() == text) return r;
        return -1;
    };
    auto clickRow = [&](const QString &text) {
        const int r = rowOf(text);
        ASSERT_GE(r, 0) << text.toStdString();
        const QModelIndex at = view->model()->index(r, descr);
        view->scrollTo(at);
        re::ProcessPending();
        ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        re::ProcessPending();
    };
    clickRow(QStringLiteral("Ред В"));
    ASSERT_EQ(ds->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Ред В"));

    key(Qt::Key_Insert);
    ASSERT_TRUE(waitUntil([&] { return ds->State() == dsInsert; }, "Ins adds a line"));
    clickRow(QStringLiteral("Ред А"));
    EXPECT_EQ(ds->State(), dsBrowse) << "the empty line was dropped";
    EXPECT_EQ(ds->RecordCount(), lines);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Ред А"));
    EXPECT_EQ(view->currentIndex().row(), rowOf(QStringLiteral("Ред А")));

    // A new line with a text typed into it stays, posted, when another row is clicked.
    key(Qt::Key_Insert);
    ASSERT_TRUE(waitUntil([&] { return ds->State() == dsInsert; }, "Ins adds a line"));
    gridOf(journal)->SetSelectedIndex(descr);
    re::ProcessPending();
    type(QStringLiteral("D"));
    key(Qt::Key_Return);
    clickRow(QStringLiteral("Ред Б"));
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), lines + 1) << "the typed line is kept";
    EXPECT_GE(rowOf(QStringLiteral("D")), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Description"))->AsString(), QStringLiteral("Ред Б"));
}

// The payments of invoices: the total under the grid follows an amount typed into its cell, before the line is
// posted and after, and a dropped edit gives the stored total back.
TEST_F(UserKeysUnderWm, ThePaymentJournalsTotalFollowsAnAmountEditedInItsCell)
{
    TfBase *journal = open(1040, true);
    ASSERT_NE(journal, nullptr);
    TDataSet *ds = journal->cdsMaster;
    auto *total =
        qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(re::FindControl(journal, QStringLiteral("edtTotalValue"))));
    ASSERT_NE(total, nullptr);
    for (const double amount : {100.0, 40.0}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("CurrencyFactor"))->SetValue(Variant(1.0));
        ds->FieldByName(QStringLiteral("Amount"))->SetValue(Variant(amount));
        ds->Post();
    }
    re::ProcessPending();
    ASSERT_EQ(total->text(), QStringLiteral("140.00"));
    ds->First();
    re::ProcessPending();
    ASSERT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("Amount"))->AsFloat(), 100.0);
    gridOf(journal)->SetSelectedIndex(gridOf(journal)->ColumnIndex(QStringLiteral("Amount")));
    re::ProcessPending();
    QTableView *view = viewOf(gridOf(journal));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([view] { return QApplication::focusWidget() == view; }, "the journal's grid focused"));
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("250"));
    key(Qt::Key_Return);
    ASSERT_EQ(ds->State(), dsEdit) << "the line is still being edited";
    EXPECT_EQ(total->text(), QStringLiteral("290.00")) << "the total while the line is edited";
    ds->Post();
    re::ProcessPending();
    EXPECT_EQ(total->text(), QStringLiteral("290.00")) << "the total of the posted line";

    // Typed and dropped: the stored total again.
    gridOf(journal)->SetSelectedIndex(gridOf(journal)->ColumnIndex(QStringLiteral("Amount")));
    re::ProcessPending();
    key(Qt::Key_F2);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    ASSERT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("Amount"))->AsFloat(), 7.0);
    EXPECT_EQ(total->text(), QStringLiteral("47.00"));
    ds->Cancel();
    re::ProcessPending();
    EXPECT_EQ(total->text(), QStringLiteral("290.00"));
    dynamic_cast<TClientDataSet *>(ds)->CancelUpdates();
}

// Every set of buttons a message box is asked with: each button shows its Bulgarian caption, a click on it answers
// its result, and Esc answers the set's cancelling button (Cancel, else No, else OK; the one button of a set of
// one; Abort and Close where they stand for cancel).
TEST_F(UserKeysUnderWm, EveryButtonSetShowsItsBulgarianButtonsAndAnswersEachOne)
{
    struct TButtonCase {
        TMsgDlgBtn button;
        const char *caption;
        TModalResult result;
    };
    const TButtonCase kinds[] = {
        {mbYes, "Да", mrYes},
        {mbNo, "Не", mrNo},
        {mbOK, "OK", mrOk},
        {mbCancel, "Отказ", mrCancel},
        {mbAbort, "Прекъсни", mrAbort},
        {mbRetry, "Повтори", mrRetry},
        {mbIgnore, "Пропусни", mrIgnore},
        {mbAll, "Всички", mrAll},
        {mbNoToAll, "Не за всички", mrNoToAll},
        {mbYesToAll, "Да за всички", mrYesToAll},
        {mbClose, "Затвори", mrClose},
    };
    const struct {
        const char *name;
        TMsgDlgButtons set;
        TModalResult esc;
    } sets[] = {
        {"OK", MsgButtons({mbOK}), mrOk},
        {"Yes, No", mbYesNo, mrNo},
        {"Yes, No, Cancel", mbYesNoCancel, mrCancel},
        {"OK, Cancel", mbOKCancel, mrCancel},
        {"Abort, Retry, Ignore", mbAbortRetryIgnore, mrAbort},
        {"Yes, No, No to all, Yes to all", MsgButtons({mbYes, mbNo, mbNoToAll, mbYesToAll}), mrNo},
        {"Yes, No, Yes to all", MsgButtons({mbYes, mbNo, mbYesToAll}), mrNo},
        {"Yes to all, No to all, All, Close", MsgButtons({mbYesToAll, mbNoToAll, mbAll, mbClose}), mrClose},
        {"Yes", MsgButtons({mbYes}), mrYes},
        {"No", MsgButtons({mbNo}), mrNo},
    };
    for (const auto &set : sets) {
        SCOPED_TRACE(set.name);
        QStringList expected;
        for (const TButtonCase &k : kinds)
            if (set.set.Contains(k.button)) expected << QString::fromUtf8(k.caption);
        // A click on each button, then Esc.
        QList<const TButtonCase *> presses;
        for (const TButtonCase &k : kinds)
            if (set.set.Contains(k.button)) presses << &k;
        presses << nullptr;
        for (const TButtonCase *press : presses) {
            SCOPED_TRACE(press ? press->caption : "Esc");
            QStringList shown;
            bool done = false;
            Kit::when([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr; },
                      [&] {
                          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                          Kit::settle(20);
                          for (QAbstractButton *b : box->buttons()) shown << b->text().remove(u'&');
                          if (press) {
                              for (QAbstractButton *b : box->buttons())
                                  if (b->text().remove(u'&') == QString::fromUtf8(press->caption))
                                      done = re::ClickWidget(b);
                          } else {
                              done = qtinput::PressKey(box->windowHandle(), Qt::Key_Escape);
                          }
                          if (!done) box->reject();
                      },
                      "the message box");
            const int result = MessageDlg(QStringLiteral("Продължаване на действието?"), mtConfirmation, set.set, 0);
            EXPECT_TRUE(done);
            std::sort(shown.begin(), shown.end());
            QStringList sortedExpected = expected;
            std::sort(sortedExpected.begin(), sortedExpected.end());
            EXPECT_EQ(shown, sortedExpected) << shown.join(u'|').toStdString();
            EXPECT_EQ(result, press ? press->result : set.esc);
        }
    }
}

}   // namespace QtUserKeysWmTestUnit
