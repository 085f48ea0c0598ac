// A rich-text field of a grid through real window events against the real application server: its cell's "..."
// editor opens the rich-text editor (4610) with the field's text; what is typed there and confirmed by OK is the
// field's new text, saved to the server. Esc in the editor leaves the field as it was, and a field the screen keeps
// read-only opens the editor without OK. The probe screen's rows are in tests/server.
#include "base/office/urtfEditorSelector.h"

#include "appserver/db/PackageData.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/Selectors.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/report/RtfText.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QTextDocument>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>

namespace QtRtfFieldSelectorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

struct Kit : QtTest {
    using QtTest::focused;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
    using QtTest::whenShown;
};

// The plain text of an RTF text as the codec reads it.
QString plainOf(const QString &rtf)
{
    QTextDocument doc;
    ReadRtf(RtfBytesOf(rtf), doc);
    return doc.toPlainText();
}

class QtRtfFieldSelectorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs + QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/base/office/tests/server")});
        SetUpScreens(QStringLiteral("qt-rtf-field"));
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
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    TfBaseEditGrid *openProbe()
    {
        RequestForm(49946, {so_Normal});
        auto *f = FindOpenScreen<TfBaseEditGrid>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(30, 30, 820, 520);
        EXPECT_TRUE(Kit::waitUntil([f] { return re::IsWindowShown(f); }, "the probe screen shown"));
        EXPECT_TRUE(Kit::waitUntil([f] { return re::ActiveWindowForm() == f; }, "the probe screen active"));
        return f;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        auto *view = qobject_cast<QTableView *>(TQtUIService::WidgetOf(grid));
        return view ? view : TQtUIService::WidgetOf(grid)->findChild<QTableView *>();
    }
    // Clicks the field's cell in the row of record `id` and drops its editor down by Alt+Down; `steps` run inside
    // the rich-text editor's modal loop once its text has the focus. False when the editor did not open.
    bool dropDown(TfBaseEditGrid *f, int id, const char *field, std::function<void(TfRTFEditorSelector *)> steps)
    {
        EXPECT_TRUE(f->cdsMaster->Locate(QStringLiteral("Id"), Variant(id)));
        QTableView *view = tableOf(f->dbgMaster);
        EXPECT_NE(view, nullptr);
        if (!view) return false;
        int column = -1;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (f->cdsMaster->FieldByName(QString::fromLatin1(field))->DisplayLabel() ==
                view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                column = c;
        EXPECT_GE(column, 0) << field;
        if (column < 0) return false;
        const QModelIndex at = view->model()->index(view->currentIndex().row(), column);
        view->scrollTo(at);
        re::ProcessPending();
        EXPECT_TRUE(re::ClickWidget(view->viewport(), view->visualRect(at).center()));
        re::ProcessPending();
        EXPECT_TRUE(re::PressKey(f, Qt::Key_F2));
        QComboBox *box = nullptr;
        if (!Kit::waitUntil([&] { return (box = view->viewport()->findChild<QComboBox *>()) && box->isVisible(); },
                            "the cell's editor shown"))
            return false;
        return whileEditorRuns([f] { EXPECT_TRUE(re::PressKey(f, Qt::Key_Down, Qt::AltModifier)); }, steps);
    }
    // Runs `open`, which shows the rich-text editor modally; `steps` run inside its loop once its text has the
    // focus. False when the editor did not come.
    static bool whileEditorRuns(const std::function<void()> &open, std::function<void(TfRTFEditorSelector *)> steps)
    {
        bool opened = false;
        Kit::when(
            [] {
                auto *e = FindOpenScreen<TfRTFEditorSelector>();
                return e && re::IsWindowShown(e) && e->reDescription &&
                    Kit::focused(TQtUIService::WidgetOf(e->reDescription));
            },
            [&] {
                opened = true;
                steps(FindOpenScreen<TfRTFEditorSelector>());
            },
            "the rich-text editor shown with the focus");
        open();
        re::ProcessPending();
        Kit::settle();
        return opened;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    QStringList savedDirs;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtRtfFieldSelectorTest, TheCellsEditorOpensTheEditorWithTheTextAndOkWritesItBack)
{
    login("DEMO", "demo");
    TfBaseEditGrid *f = openProbe();
    ASSERT_NE(f, nullptr);
    auto *rtf = dynamic_cast<TRTFEdit *>(f->dbgMaster->ColumnEditor(QStringLiteral("Memo")));
    ASSERT_NE(rtf, nullptr);
    QString shown;
    bool okEnabled = false;
    const bool opened = dropDown(f, 1, "Memo", [&](TfRTFEditorSelector *e) {
        TRtfEditorModel &m = e->reDescription->Model();
        shown = m.PlainText();
        okEnabled = e->acOk->Enabled();
        EXPECT_TRUE(re::PressKey(e, Qt::Key_End));
        for (const QString &key : {QStringLiteral(" "), QStringLiteral("н"), QStringLiteral("о"), QStringLiteral("в")})
            EXPECT_TRUE(re::PressKey(e, Qt::Key_A, Qt::NoModifier, key));
        re::ProcessPending();
        EXPECT_TRUE(re::Click(e->btnOk));
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, QStringLiteral("дума"));
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
    // The field holds the edited text as RTF; the cell's editor gives up without changing it.
    TField *memo = f->cdsMaster->FieldByName(QStringLiteral("Memo"));
    EXPECT_EQ(plainOf(memo->AsString()), QStringLiteral("дума нов"));
    EXPECT_EQ(tableOf(f->dbgMaster)->viewport()->findChild<QComboBox *>(), nullptr);
    EXPECT_EQ(f->cdsMaster->State(), dsEdit);
    EXPECT_TRUE(re::PressKey(f, Qt::Key_Escape));
    re::ProcessPending();
    Kit::settle();
    EXPECT_EQ(plainOf(memo->AsString()), QStringLiteral("дума нов"));
    // Saved (the main window's save command, which this test has no main window for), the server keeps it.
    f->acSave->Execute();
    re::ProcessPending();
    EXPECT_EQ(f->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(plainOf(stored(QStringLiteral("SELECT Memo FROM T_RichTextProbe WHERE Id = 1"))),
              QStringLiteral("дума нов"));
    EXPECT_TRUE(re::PressCloseButton(f));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfBaseEditGrid>(), 0);
}

TEST_F(QtRtfFieldSelectorTest, EscInTheEditorKeepsTheTextAndAReadOnlyFieldOpensItWithoutOk)
{
    login("DEMO", "demo");
    TfBaseEditGrid *f = openProbe();
    ASSERT_NE(f, nullptr);
    TField *memo = f->cdsMaster->FieldByName(QStringLiteral("Memo"));
    bool opened = dropDown(f, 1, "Memo", [](TfRTFEditorSelector *e) {
        EXPECT_TRUE(re::PressKey(e, Qt::Key_A, Qt::NoModifier, QStringLiteral("x")));
        EXPECT_TRUE(re::PressKey(e, Qt::Key_Escape));
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
    EXPECT_EQ(plainOf(memo->AsString()), QStringLiteral("дума"));

    // The grid does not edit a read-only cell; its editor's double click opens the rich-text editor all the same,
    // to read.
    auto *locked = dynamic_cast<TRTFEdit *>(f->dbgMaster->ColumnEditor(QStringLiteral("LockedMemo")));
    ASSERT_NE(locked, nullptr);
    QString shown;
    bool okEnabled = true, readOnly = false;
    opened = whileEditorRuns([locked] { locked->SelectorDBClick(locked); },
                             [&](TfRTFEditorSelector *e) {
                                 shown = e->reDescription->Model().PlainText();
                                 okEnabled = e->acOk->Enabled();
                                 readOnly = e->reDescription->ReadOnly();
                                 EXPECT_TRUE(re::PressCloseButton(e));
                             });
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, QStringLiteral("fixed"));
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(CountScreens<TfRTFEditorSelector>(), 0);
    EXPECT_EQ(f->cdsMaster->FieldByName(QStringLiteral("LockedMemo"))->AsString(),
              QStringLiteral("{\\rtf1\\ansi fixed}"));
    // The record the editor was opened for stays in edit: closing asks whether to save it; No closes.
    EXPECT_EQ(f->cdsMaster->State(), dsEdit);
    Kit::whenShown<QMessageBox>([](QMessageBox *box) {
        QAbstractButton *no = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(mbNo)));
        EXPECT_NE(no, nullptr);
        if (no)
            re::ClickWidget(no);
        else
            box->reject();
    });
    EXPECT_TRUE(re::PressCloseButton(f));
    Kit::settle();
    EXPECT_EQ(CountScreens<TfBaseEditGrid>(), 0);
    EXPECT_EQ(plainOf(stored(QStringLiteral("SELECT Memo FROM T_RichTextProbe WHERE Id = 1"))), QStringLiteral("дума"));
}

}   // namespace QtRtfFieldSelectorTestUnit
