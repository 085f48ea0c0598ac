// The package dialog (4450) under a real window manager (openbox on the virtual display of the label "xvfb"), beside
// a main window with an MDI area, against the real server, opened as a sale document opens it (the document's id and
// kind as default values): a quantity typed into "Количество за добавяне" and "Добави" clicked while the typed value
// is still in the cell's editor put the package's lines into the document. The dialog closes by Esc and by its close
// button. Pictures go to <build>/screenshots.
#include "nomenclatures/packages/uSelectPackage.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

namespace QtPackageWindowsTestUnit {

namespace re = realevents;

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

struct Kit : QtTest {
    using QtTest::findDialog;
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class QtPackageWindowsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("package-windows-wm"));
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
    void showMain()
    {
        main = new TForm(nullptr);
        main->SetCaption(QStringLiteral("Corvan"));
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(10, 10, 1240, 760);
        Application()->SetMainForm(main);
        main->Show();
        ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(main); }, "the main window shown"));
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The dialog as a sale document opens it: the document's id and kind 0 as default values.
    TfSelectPackage *dialog(const char *doc)
    {
        TDefaultValues defaults{{QStringLiteral("Id"), Variant(QString::fromLatin1(doc))},
                                {QStringLiteral("DocumentType"), Variant(0)}};
        RequestForm(4450, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults);
        auto *d = FindOpenScreen<TfSelectPackage>();
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        EXPECT_TRUE(Kit::waitUntil([d] { return re::IsWindowShown(d); }, "the dialog shown"));
        re::ProcessPending();
        return d;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // The grid's column that shows the field, -1 when none does.
    static int columnOf(TwwDBGrid *grid, const char *field)
    {
        const QList<TDBGridColumn> cols = grid->Columns();
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].FieldName.compare(QString::fromLatin1(field), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // The text the grid shows in the cell.
    static QString shownText(TwwDBGrid *grid, int row, int column)
    {
        QTableView *t = tableOf(grid);
        return t ? t->model()->index(row, column).data(Qt::DisplayRole).toString() : QString();
    }
    static bool clickCell(TwwDBGrid *grid, int row, int column)
    {
        QTableView *t = tableOf(grid);
        if (!t) return false;
        return re::ClickCell(t, t->model()->index(row, column));
    }

    TForm *main = nullptr;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(QtPackageWindowsTest, AQuantityTypedAndAddedPutsThePackagesLinesIntoTheDocument)
{
    login("SYSADMIN", "admin");
    showMain();
    const int before = stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).toInt();
    auto *d = dialog("SD-1-0001");
    ASSERT_NE(d, nullptr);
    TDataSet *m = d->cdsMaster;
    ASSERT_TRUE(Kit::waitUntil([m] { return m->RecordCount() == 2; }, "company 1's two packages"));
    const int code = columnOf(d->dbgMaster, "Id"), qty = columnOf(d->dbgMaster, "QtyToAdd");
    ASSERT_GE(code, 0);
    ASSERT_GE(qty, 0);
    // The grid shows the packages' codes and not the company; the window is titled.
    EXPECT_LT(columnOf(d->dbgMaster, "Comp_Id"), 0);
    EXPECT_EQ(re::WindowOf(d)->windowTitle(), s("Добавяне на пакети"));
    m->First();
    const QString firstCode = m->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(shownText(d->dbgMaster, 0, code), firstCode);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(d), QStringLiteral("package_dialog"));
    const int packLines =
        stored(QStringLiteral("SELECT count(*) FROM N_ItemPackageLine WHERE Comp_Id = '1' AND Master_id = '%1'")
                   .arg(firstCode))
            .toInt();
    ASSERT_GT(packLines, 0);

    // A digit typed into the quantity's cell is the quantity, not a search.
    ASSERT_TRUE(clickCell(d->dbgMaster, 0, qty));
    re::ProcessPending();
    ASSERT_TRUE(re::PressKey(d, Qt::Key_2, Qt::NoModifier, QStringLiteral("2")));
    re::ProcessPending();
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(d), QStringLiteral("package_quantity_typed"));
    EXPECT_EQ(FindOpenScreen<TfSelectPackage>(), d);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a window came up over the dialog";

    // "Добави" clicked with the 2 still in the editor: the report answered, the lines in the document.
    QString report;
    Kit::whenShown<QMessageBox>([&report](QMessageBox *box) {
        report = box->text();
        Kit::settle();
        if (QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbOK))))
            re::ClickWidget(b);
        else
            box->accept();
    });
    ASSERT_TRUE(re::Click(d->btnOK));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfSelectPackage>() == nullptr; }, "added and closed"));
    EXPECT_TRUE(report.contains(s("е добавен към документа"))) << report.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).toInt(),
              before + packLines);

    // Closed by Esc and by its close button, nothing added.
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "close button");
        d = dialog("SD-1-0001");
        ASSERT_NE(d, nullptr);
        if (byEsc)
            ASSERT_TRUE(re::PressKey(d, Qt::Key_Escape));
        else
            ASSERT_TRUE(re::PressCloseButton(d));
        ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfSelectPackage>() == nullptr; }, "closed"));
    }
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).toInt(),
              before + packLines);
}

// Opened as the menu opens it (no document): the window is titled, "Добави" is off and a click on it neither adds
// nor closes; Esc closes the dialog.
TEST_F(QtPackageWindowsTest, OpenedWithoutADocumentTheAddButtonIsOff)
{
    login("SYSADMIN", "admin");
    showMain();
    const QString lines = stored(QStringLiteral("SELECT count(*) FROM D_SaleLine"));
    RequestForm(4450, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {});
    auto *d = FindOpenScreen<TfSelectPackage>();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(Kit::waitUntil([d] { return re::IsWindowShown(d); }, "the dialog shown"));
    re::ProcessPending();
    EXPECT_EQ(re::WindowOf(d)->windowTitle(), s("Добавяне на пакети"));
    QWidget *add = TQtUIService::WidgetOf(d->btnOK);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(d->btnOK->Hint().contains(s("документ")));
    re::ClickWidget(add);
    re::ProcessPending();
    Kit::settle(60);
    EXPECT_EQ(FindOpenScreen<TfSelectPackage>(), d);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(re::PressKey(d, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfSelectPackage>() == nullptr; }, "closed by Esc"));
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleLine")), lines);
}

}   // namespace QtPackageWindowsTestUnit
