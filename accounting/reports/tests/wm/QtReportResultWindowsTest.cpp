// A GL report generated from the main window's accounting menu under a real window manager (openbox on the virtual
// display of the label "xvfb"), against the server program: "Функции" → "Генериране" of the report list opens the
// parameter window, the period typed into its cells and its OK show the result in front with a row per line of the
// report; the main window's "Файл" → "Преглед" writes the page the desktop's opener is handed (the opener is the one
// step stood in for) and "Файл" → "Печат" sends it to the printer, which this machine lacks, as the user is told; the
// result closes by Esc and the list by its close button. Pictures go to <build>/screenshots.
#include "accounting/reports/uReportScreens.h"

#include "appserver/db/Database.h"
#include "base/formbases/uTableFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtMenuRun.h"
#include "testkit/ServerMenuRun.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTableWidget>

namespace QtReportResultWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

namespace re = realevents;
using accountingmenu::QtHelpers;

struct Menu : accountingmenu::MenuRunTest {
    using MenuRunTest::answer;
    using MenuRunTest::closeByButton;
    using MenuRunTest::closeByEsc;
    using MenuRunTest::openFromMenu;
    using MenuRunTest::poll;
    using MenuRunTest::whenMenu;
};

}   // namespace

class QtReportResultWindowsTest : public ServerMenuRunTest {
protected:
    void SetUp() override { SetUpMenuRun(QStringLiteral("report-result-windows-wm")); }
    int count(const QString &select)
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        const SqlResult r = db.Query(select);
        return r.rows.isEmpty() || r.rows.first().isEmpty() ? -1 : r.rows.first().first().ToInt();
    }
    // Clicks the item of the main window's menu bar menu.
    static void mainMenu(const QString &menu, const QString &item)
    {
        auto *bar = TQtUIService::WindowOf(fMain)->findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        QAction *top = nullptr;
        for (QAction *a : bar->actions())
            if (a->text().remove(u'&') == menu) top = a;
        ASSERT_NE(top, nullptr) << menu.toStdString();
        bool picked = false;
        Menu::whenMenu(item, &picked);
        EXPECT_TRUE(re::ClickWidget(bar, bar->actionGeometry(top).center()));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
    }
};

TEST_F(QtReportResultWindowsTest, TheResultOfAReportIsPreviewedAndPrintedFromTheMainWindowsMenu)
{
    const int lines =
        count(QStringLiteral("SELECT count(*) FROM G_LReportLine WHERE Comp_Id = '1' AND Report_Id = 'ОПР'"));
    ASSERT_GT(lines, 0);
    // The grid's titles: the line's number and text, then the report's common columns in their order.
    QStringList expectedTitles{QStringLiteral("Ред №"), QStringLiteral("Описание")};
    {
        Database db;
        db.Open(tmp->path() + QStringLiteral("/server.db"), QString());
        for (const QList<Variant> &r :
             db.Query(QStringLiteral(
                          "SELECT Description FROM G_LReportColumns WHERE Comp_Id = '1' AND Report_Id = 'ОПР' AND "
                          "Master_Id IS NULL ORDER BY Line_No"))
                 .rows)
            expectedTitles << VarToStr(r.value(0));
    }
    const bool ran = runClient([&] {
        auto *list = Menu::openFromMenu<TfEdAccountReports>(QStringLiteral("Счетоводни справки"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("ОПР")), {}));
        bool picked = false;
        Menu::whenMenu(QStringLiteral("Генериране"), &picked);
        ASSERT_TRUE(re::Click(re::FindControl(list, QStringLiteral("btnFunctions"))));
        ASSERT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "Генериране clicked"));

        // The parameter window: the period typed into its cells, then its OK.
        TfTableFilter *filter = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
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
            ASSERT_GE(row, 1);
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
        typeIntoCell(rowOf(QStringLiteral("Начална дата")), QStringLiteral("01.03.2024"));
        typeIntoCell(rowOf(QStringLiteral("Крайна дата")), QStringLiteral("31.03.2024"));
        QtHelpers::save(TQtUIService::Grab(filter), QStringLiteral("report_result_parameters"));
        ASSERT_TRUE(re::Click(filter->btnOk));

        TfBrAccountReportResult *result = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&] {
                result = FindOpenScreen<TfBrAccountReportResult>();
                return result && re::IsWindowShown(result) && re::FrontMdiChild(fMain) == result;
            },
            "the result in front"));
        ASSERT_TRUE(QtHelpers::waitUntil([result] { return result->cdsMaster->Active(); }, "the rows read"));
        EXPECT_EQ(result->cdsMaster->RecordCount(), lines);
        QtHelpers::save(TQtUIService::Grab(result), QStringLiteral("report_result"));
        // The conditions page names the report run.
        EXPECT_TRUE(result->mFilter->Text().contains(QStringLiteral("Справка = ОПР")))
            << result->mFilter->Text().toStdString();
        // ... and its period in days as typed, not as the server keeps them.
        for (const char *line : {"Начална дата = 01.03.2024", "Крайна дата = 31.03.2024"})
            EXPECT_TRUE(result->mFilter->Text().contains(QString::fromUtf8(line)))
                << line << " / " << result->mFilter->Text().toStdString();
        QWidget *gridWidget = TQtUIService::WidgetOf(result->dbgMaster.get());
        auto *view = qobject_cast<QTableView *>(gridWidget);
        if (!view && gridWidget) view = gridWidget->findChild<QTableView *>();
        ASSERT_NE(view, nullptr);
        // The report's figures are columns of the grid, with their titles: its common columns' names.
        QStringList titles;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c)) titles << view->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titles, expectedTitles)
            << titles.join(u'|').toStdString() << " / " << expectedTitles.join(u'|').toStdString();

        // "Файл" → "Преглед": the page written and handed to the desktop's opener.
        QString opened;
        result->ShellOpen = [&opened](const QString &, const QString &file) { opened = file; };
        mainMenu(QStringLiteral("Файл"), QStringLiteral("Преглед"));
        ASSERT_TRUE(QtHelpers::waitUntil([&opened] { return !opened.isEmpty(); }, "the page handed over"));
        QFile page(opened);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QStringDecoder("windows-1251").decode(page.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("Справка : ОПР"))) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("01.03.2024"))) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("31.03.2024"))) << text.left(300).toStdString();

        // "Файл" → "Печат": to the printer; this machine has none, which the user is told.
        QString told;
        Menu::answer(QMessageBox::Ok, &told);
        mainMenu(QStringLiteral("Файл"), QStringLiteral("Печат"));
        EXPECT_TRUE(QtHelpers::waitUntil([&told] { return !told.isEmpty(); }, "the print's answer"));
        EXPECT_TRUE(told.contains(QStringLiteral("Няма инсталиран принтер."))) << told.toStdString();

        EXPECT_TRUE(Menu::closeByEsc(result));
        EXPECT_TRUE(Menu::closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtReportResultWindowsTestUnit
