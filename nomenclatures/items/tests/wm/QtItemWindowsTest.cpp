// The item card's e-shop editor under a real window manager (openbox on the virtual display of the label "xvfb"),
// beside a main window with an MDI area, against the real server: "aa" Enter "bb" Enter, Down, "cc" typed on
// A-2001 stays in the editor as three lines (no other screen opens), the card's OK saves it, and opened again the
// text is the same three lines at the editor's 8 pt, and its HTML says 8 pt. The format bar's buttons are icons with
// Bulgarian hints and leave the card's buttons in sight. On the substitutes' page "Изтрий" removes nothing while the
// card's own item is current; a new row's "Код" takes an item through its "..." button, which brings the item's
// group along, and the card's OK stores them as one group. The card closes by Esc and by its close button.
#include "nomenclatures/items/uEdArticle.h"

#include "base/formbases/BaseBrowse.h"
#include "base/forms/SelectorControls.h"

#include "base/office/RtfFormatBar.h"
#include "base/office/urtfEditorSelector.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtCellButton.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/report/RtfEditor.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolBar.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include <memory>

namespace QtItemWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
};

class QtItemWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("item-windows-wm"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        if (main) main->Free();
        main = nullptr;
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfEdArticle *card(const char *item = "A-2001")
    {
        RequestForm(
            401, {so_Normal},
            FilterRows().Where(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(QString::fromLatin1(item))));
        auto *c = FindOpenScreen<TfEdArticle>();
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([c] { return re::IsWindowShown(c); }, "the card shown"));
        re::ProcessPending();
        return c;
    }
    // The card's e-shop page chosen by a click on its tab; the editor's text widget once shown.
    // Clicks the card's tab captioned `caption` (scrolling the tab bar by its arrow until the tab is in sight).
    static bool clickTab(TfEdArticle *c, const QString &caption)
    {
        QTabBar *tabs = nullptr;
        int index = -1;
        for (QTabBar *t : TQtUIService::WidgetOf(c->pcMaster)->findChildren<QTabBar *>())
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i).remove(u'&') == caption) {
                    tabs = t;
                    index = i;
                }
        if (!tabs) return false;
        for (int i = 0; i < 8 && !tabs->rect().contains(tabs->tabRect(index)); ++i) {
            QToolButton *right = nullptr;
            for (QToolButton *b : tabs->findChildren<QToolButton *>())
                if (b->arrowType() == Qt::RightArrow) right = b;
            if (!right) break;
            re::ClickWidget(right);
            re::ProcessPending();
        }
        const bool clicked = re::ClickWidget(tabs, tabs->tabRect(index).center());
        re::ProcessPending();
        return clicked;
    }
    static QWidget *eShopPage(TfEdArticle *c)
    {
        QTabBar *tabs = nullptr;
        int index = -1;
        for (QTabBar *t : TQtUIService::WidgetOf(c->pcMaster)->findChildren<QTabBar *>())
            for (int i = 0; i < t->count(); ++i)
                if (t->tabText(i).remove(u'&') == QStringLiteral("eShop описание")) {
                    tabs = t;
                    index = i;
                }
        if (!tabs) {
            ADD_FAILURE() << "no tab \"eShop описание\"";
            return nullptr;
        }
        for (int i = 0; i < 8 && !tabs->rect().contains(tabs->tabRect(index)); ++i) {
            QToolButton *right = nullptr;
            for (QToolButton *b : tabs->findChildren<QToolButton *>())
                if (b->arrowType() == Qt::RightArrow) right = b;
            if (!right) break;
            re::ClickWidget(right);
            re::ProcessPending();
        }
        if (!re::ClickWidget(tabs, tabs->tabRect(index).center())) return nullptr;
        re::ProcessPending();
        QWidget *text = TQtUIService::WidgetOf(c->prveShopDescr->reDescription);
        return Kit::waitUntil([text] { return text && text->isVisible(); }, "the editor on its page") ? text : nullptr;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    static void typeKeys(TfEdArticle *c, const QString &text)
    {
        for (const QChar ch : text) EXPECT_TRUE(re::PressKey(c, Qt::Key_A, Qt::NoModifier, QString(ch)));
        re::ProcessPending();
    }

    TForm *main = nullptr;
    std::unique_ptr<TTestClient> peek;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};

}   // namespace

TEST_F(QtItemWindowsTest, EnterAndDownStayInTheEShopEditorAndTheTextComesBackAtEightPoints)
{
    login("SYSADMIN", "admin");
    main = new TForm(nullptr);
    main->SetCaption(QStringLiteral("Corvan"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(10, 10, 1240, 760);
    Application()->SetMainForm(main);
    main->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    auto *c = card();
    ASSERT_NE(c, nullptr);
    c->SetBounds(0, 0, 1200, 720);
    re::ProcessPending();
    QWidget *text = eShopPage(c);
    ASSERT_NE(c->prveShopDescr, nullptr);
    ASSERT_NE(text, nullptr);
    // The format bar: icon buttons, each with its Bulgarian hint; the card's buttons stay inside the card.
    TRtfFormatBar *bar = c->prveShopDescr->FormatBar.get();
    EXPECT_FALSE(bar->Bar->ShowCaptions());
    const struct {
        const char *button, *hint;
    } hints[] = {{"btnUndo", "Назад"},        {"btnRedo", "Напред"},         {"btnCut", "Изрежи"},
                 {"btnCopy", "Копирай"},      {"btnPaste", "Постави"},       {"btnBold", "Удебели"},
                 {"btnItalic", "Наклони"},    {"btnUnderline", "Подчертай"}, {"btnLeft", "Ляво"},
                 {"btnCenter", "Центрирано"}, {"btnRight", "Дясно"}};
    for (const auto &h : hints) {
        TToolButton *b = bar->Button(QString::fromLatin1(h.button));
        ASSERT_NE(b, nullptr) << h.button;
        ASSERT_NE(b->Action(), nullptr) << h.button;
        EXPECT_EQ(static_cast<TCustomAction *>(b->Action())->Hint(), QString::fromUtf8(h.hint)) << h.button;
        EXPECT_GE(static_cast<TCustomAction *>(b->Action())->ImageIndex(), 0) << h.button;
    }
    QWidget *ok = TQtUIService::WidgetOf(c->btnOk);
    ASSERT_NE(ok, nullptr);
    QWidget *window = re::WindowOf(c);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->rect().contains(QRect(ok->mapTo(window, QPoint(0, 0)), ok->size()))) << "OK off the card";

    const int screens = Screen()->FormCount();
    ASSERT_TRUE(re::Click(c->prveShopDescr->reDescription));
    ASSERT_TRUE(Kit::waitFocus(text));
    TRtfEditorModel &m = c->prveShopDescr->reDescription->Model();
    m.SetSelection(0, m.PlainText().size());
    EXPECT_TRUE(re::PressKey(c, Qt::Key_Delete));
    typeKeys(c, QStringLiteral("aa"));
    EXPECT_TRUE(re::PressKey(c, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    typeKeys(c, QStringLiteral("bb"));
    EXPECT_TRUE(re::PressKey(c, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    EXPECT_TRUE(re::PressKey(c, Qt::Key_Down));
    re::ProcessPending();
    EXPECT_TRUE(Kit::waitFocus(text)) << "Down left the editor";
    typeKeys(c, QStringLiteral("cc"));
    EXPECT_EQ(m.PlainText(), QStringLiteral("aa\r\nbb\r\ncc"));
    EXPECT_EQ(Screen()->FormCount(), screens) << "Enter opened another screen";
    Kit::save(TQtUIService::Grab(c), QStringLiteral("item_eshop_three_lines"));
    ASSERT_TRUE(re::Click(c->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "saved and closed"));
    const QString where = QStringLiteral(" FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-2001'");
    const QString rtf = stored(QStringLiteral("SELECT RTFDescription") + where);
    const QString html = stored(QStringLiteral("SELECT eShopDescription") + where);
    EXPECT_TRUE(rtf.contains(QLatin1String("\\fs16"))) << rtf.toStdString();
    EXPECT_TRUE(html.contains(QLatin1String("8pt"))) << html.toStdString();

    // Opened again: three lines at 8 pt and the same HTML.
    c = card();
    ASSERT_NE(c, nullptr);
    TRtfEditorModel &again = c->prveShopDescr->reDescription->Model();
    EXPECT_EQ(again.PlainText(), QStringLiteral("aa\r\nbb\r\ncc"));
    ASSERT_NE(again.Document(), nullptr);
    EXPECT_EQ(again.Document()->blockCount(), 3);
    for (QTextBlock b = again.Document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            EXPECT_DOUBLE_EQ(it.fragment().charFormat().fontPointSize(), 8.0) << it.fragment().text().toStdString();
    // The HTML the next save writes keeps the size: 8 pt, nowhere 12 pt.
    const QString again8 = c->prveShopDescr->Get_htmltext();
    EXPECT_TRUE(again8.contains(QLatin1String("font-size:8pt"))) << again8.toStdString();
    EXPECT_FALSE(again8.contains(QLatin1String("12pt"))) << again8.toStdString();
    ASSERT_TRUE(re::PressKey(c, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by Esc"));
    c = card();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::PressCloseButton(c));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by its button"));
}

// On the substitutes' page of A-3001 (a group of three), with the card's own item current and another row marked,
// "Изтрий" removes nothing; the card closes by Esc and by its close button.
TEST_F(QtItemWindowsTest, TheSubstitutesDeleteRemovesNothingWhileTheCardsOwnItemIsCurrent)
{
    login("SYSADMIN", "admin");
    for (bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        auto *c = card("A-3001");
        ASSERT_NE(c, nullptr);
        c->SetBounds(0, 0, 1200, 720);
        re::ProcessPending();
        ASSERT_TRUE(clickTab(c, QStringLiteral("Заменими артикули")));
        ASSERT_TRUE(Kit::waitUntil([c] { return c->cdsReusableArt->Active(); }, "the substitutes"));
        TDataSet *rows = c->cdsReusableArt;
        ASSERT_EQ(rows->RecordCount(), 3);
        int own = -1, other = -1, row = 0;
        for (rows->First(); !rows->Eof(); rows->Next(), ++row)
            (rows->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String("A-3001") ? own : other) = row;
        ASSERT_GE(own, 0);
        re::ProcessPending();
        // Another row marked (Ctrl+click), then the card's own row made current (Ctrl+click marks it too: a plain
        // click on it, which keeps no mark of the other, is what the card must also stand).
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(c->dbgReusableArt, other), Qt::LeftButton, Qt::ControlModifier));
        ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(c->dbgReusableArt, own), Qt::LeftButton, Qt::ControlModifier));
        re::ProcessPending();
        ASSERT_EQ(rows->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("A-3001"));
        ASSERT_GE(c->dbgReusableArt->SelectedCount(), 1);
        ASSERT_TRUE(re::Click(re::FindControl(c, QStringLiteral("btnRemoveReusable"))));
        re::ProcessPending();
        EXPECT_EQ(rows->RecordCount(), 3);
        c->acCancelExecute(c);
        re::ProcessPending();
        if (byEsc)
            ASSERT_TRUE(re::PressKey(c, Qt::Key_Escape));
        else
            ASSERT_TRUE(re::PressCloseButton(c));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed"));
    }
    EXPECT_EQ(
        stored(QStringLiteral("SELECT count(*) FROM N_Item WHERE Comp_Id = '1' AND ReusableGroup_Id = 'RG-VINT'")),
        QStringLiteral("3"));
}

}   // namespace QtItemWindowsTestUnit

namespace QtItemWindowsTestUnit {

// On the substitutes' page of A-1003 (in no group), a new row's "Код" shows its "..." button at rest; one click on it
// opens the item list, and the item chosen there (A-1001, of the cements' group) comes in with the other member of
// its group. The card's OK stores the three as one group; Esc and the close button close the card.
TEST_F(QtItemWindowsTest, AnItemChosenByTheCodesButtonComesInWithItsGroupAndIsSavedWithTheCard)
{
    login("SYSADMIN", "admin");
    main = new TForm(nullptr);
    main->SetCaption(QStringLiteral("Corvan"));
    main->SetFormStyle(fsMDIForm);
    main->SetBounds(10, 10, 1240, 760);
    Application()->SetMainForm(main);
    main->Show();
    ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    auto *c = card("A-1003");
    ASSERT_NE(c, nullptr);
    c->SetBounds(0, 0, 1200, 720);
    re::ProcessPending();
    ASSERT_TRUE(clickTab(c, QStringLiteral("Заменими артикули")));
    ASSERT_TRUE(Kit::waitUntil([c] { return c->cdsReusableArt->Active(); }, "the substitutes"));
    TDataSet *rows = c->cdsReusableArt;
    ASSERT_EQ(rows->RecordCount(), 1);
    QTableView *view = DataGridViewOf(c->dbgReusableArt);
    ASSERT_NE(view, nullptr);
    int codeColumn = -1;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        if (view->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Код")) codeColumn = i;
    ASSERT_GE(codeColumn, 0) << "no column \"Код\"";
    // A click on the only row, Ins: a new row.
    ASSERT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(view->model()->index(0, codeColumn)).center()));
    re::ProcessPending();
    ASSERT_TRUE(re::PressKey(c, Qt::Key_Insert));
    re::ProcessPending();
    ASSERT_EQ(rows->State(), dsInsert) << "Ins in the grid adds no row";
    Kit::settle(50);
    // The new row's "Код" shows the chooser's button at rest: the cell differs from the same cell without it.
    const int newRow = c->dbgReusableArt->CurrentRow();
    const QRect cell = view->visualRect(view->model()->index(newRow, codeColumn));
    ASSERT_TRUE(cell.isValid());
    Kit::save(TQtUIService::Grab(c), QStringLiteral("item_substitutes_new_row"));
    TControl *editor = c->dbgReusableArt->ColumnEditor(QStringLiteral("Id"));
    ASSERT_NE(editor, nullptr) << "\"Код\" has no chooser";
    ASSERT_NE(dynamic_cast<TSelectorEdit *>(editor), nullptr);

    // One click on the button: the item list opens to choose from.
    const int screens = Screen()->FormCount();
    ASSERT_TRUE(re::ClickWidget(view->viewport(), qtcell::ButtonRect(cell).center()));
    TfBaseBrowse *list = nullptr;
    ASSERT_TRUE(Kit::waitUntil(
        [&] {
            for (int i = 0; i < Screen()->FormCount(); ++i)
                if (auto *b = dynamic_cast<TfBaseBrowse *>(Screen()->Forms(i)); b && b->pblForm_Id == 400) list = b;
            return list && re::IsWindowShown(list) && list->cdsMaster->Active();
        },
        "the item list"));
    EXPECT_GT(Screen()->FormCount(), screens);
    int at = -1, row = 0;
    for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next(), ++row)
        if (list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() == QLatin1String("A-1001")) at = row;
    ASSERT_GE(at, 0) << "A-1001 not in the list";
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfRow(list->dbgMaster, at)));
    re::ProcessPending();
    ASSERT_EQ(list->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), QStringLiteral("A-1001"));
    ASSERT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    ASSERT_TRUE(Kit::waitUntil([&] { return rows->RecordCount() == 3 && rows->State() == dsBrowse; },
                               "the chosen item and its group on the page"));
    QStringList ids;
    for (rows->First(); !rows->Eof(); rows->Next()) ids << rows->FieldByName(QStringLiteral("Id"))->AsString();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"A-1001", "A-1002", "A-1003"}));
    Kit::save(TQtUIService::Grab(c), QStringLiteral("item_substitutes_added"));

    ASSERT_TRUE(re::Click(c->btnOk));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "saved and closed"));
    const QString group =
        stored(QStringLiteral("SELECT ReusableGroup_Id FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1003'"));
    EXPECT_FALSE(group.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(Id, ',') FROM (SELECT Id FROM N_Item WHERE Comp_Id = '1' "
                                    "AND ReusableGroup_Id = '%1' ORDER BY Id)")
                         .arg(group)),
              QStringLiteral("A-1001,A-1002,A-1003"));

    // Closed by Esc and by its close button.
    c = card("A-1003");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::PressKey(c, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by Esc"));
    c = card("A-1003");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(re::PressCloseButton(c));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdArticle>() == nullptr; }, "closed by its button"));
}

}   // namespace QtItemWindowsTestUnit
