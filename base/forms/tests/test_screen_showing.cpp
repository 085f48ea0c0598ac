// How a base screen comes up once its data is open: a normal screen cascades in the main window by the number of
// screens already there (unless maximised), and a screen opened to start an import stays hidden and runs it.
#include "forms/Base.h"
#include "forms/FormCatalogue.h"
#include "forms/FormClasses.h"

#include "connection/LocalData.h"
#include "testkit/ScreenServices.h"
#include "testkit/UiFixture.h"
#include "connection/DataModule.h"
#include "ui/ActnList.h"
#include "ui/DBGrids.h"
#include "utils/ErrLogUtils.h"

#include <gtest/gtest.h>
#include <memory>

// Adds nothing to the base screen, so the tests see how TfBase itself shows a screen.
class TfTestShownList : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestShownListDecl(typeid(TfTestShownList), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

namespace {
// Builds the description of one field as a row of 20 values. Position 4 and those from 8 on stay
// Null.
Variant describe(const char *name, const char *caption)
{
    TVariantArray row;
    for (int i = 0; i < 20; ++i) row.append(Variant::Null());
    row[0] = Variant(QString::fromUtf8(name));
    row[1] = Variant(QString::fromUtf8(caption));
    row[2] = Variant(QStringLiteral("0"));
    row[3] = Variant(QStringLiteral("0"));
    row[5] = Variant(QStringLiteral("1"));
    row[6] = Variant(QStringLiteral("1"));
    row[7] = Variant(QStringLiteral("0"));
    return VarArrayOf(row);
}

// The data behind the list: one record marked as fully fetched, with descriptions in the same
// order as the fields.
TScreenTable names()
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"ID", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 60}};
    t.Data.Rows.append({Variant(1), Variant(QStringLiteral("Арда ООД"))});
    t.Data.AllFetched = true;
    t.Descriptions = VarArrayOf({describe("ID", "Ид"), describe("Name", "Име")});
    return t;
}

// Opens screens through RequestForm against local tables, with an MDI main form to hold them and
// the log collected in a list.
class ScreenShowingTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        InitFormClassList();
        RegisterFormClass<TfTestShownList>();
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("sysadmin");
        // The hook captures this fixture, so TearDown has to take it off before the fixture goes
        // away.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        // The number 5400 ties three things together: this table, the form data added below and
        // the RequestForm calls.
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5400, names()}});
        // The class name must match the one registered above, as the screen is created from it.
        AddFormData("5400", TFormData("Имена", "TfTestShownList", "Name", 54, "", "N_Contragent", 0, "", "Name", "",
                                      false));
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        Application()->SetMainForm(main);
    }
    void TearDown() override
    {
        // Runs from the end because freeing a form takes it out of the list, which would shift the
        // forms still to be visited. The plain forms of openChildren are not TfBase and are freed
        // next.
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i))) FreeComponentNow(f);
        for (TForm *c : children) FreeComponentNow(c);
        // Cleared before the form is freed, so the application does not keep a pointer to a freed
        // main form.
        Application()->SetMainForm(nullptr);
        FreeComponentNow(main);
        Application()->ProcessMessages();
        // Goes after the screens, which work on its data.
        module.reset();
        SetWriteToLogHook(nullptr);
        LocalData = TLocalData();
        UnRegisterFormClass();
        InitFormClassList();
        UiTest::TearDown();
    }
    // Screens already standing in the main window.
    void openChildren(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto *c = new TForm(nullptr);
            c->SetFormStyle(fsMDIChild);
            c->Show();
            children.append(c);
        }
    }
    // The latest list screen not yet closed, or null. Closed ones are skipped because they can
    // remain in the screen list for a while.
    static TfBase *shown()
    {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfTestShownList *>(Screen()->Forms(i)); f && !f->Closed()) return f;
        return nullptr;
    }
    std::unique_ptr<TScreenDataModule> module;
    TForm *main = nullptr;
    QList<TForm *> children;
    QStringList logged;
};
}

TEST_F(ScreenShowingTest, ANormalScreenCascadesByTheScreensAlreadyInTheMainWindow)
{
    struct TCase {
        int Already;
        int Top, Left;
    };
    // Each screen beyond the first moves the new one by 29 down and 22 right: with 3 already open,
    // 2 * 29 = 58 and 2 * 22 = 44; with 5, 4 * 29 = 116 and 4 * 22 = 88. None or one leaves it at
    // 0, 0.
    const TCase cases[] = {{3, 58, 44}, {1, 0, 0}, {0, 0, 0}, {5, 116, 88}};
    for (const TCase &c : cases) {
        // The forms of the previous case go first, so that the count checked below is exactly that
        // of this case.
        for (TForm *f : children) FreeComponentNow(f);
        children.clear();
        openChildren(c.Already);
        ASSERT_EQ(main->MDIChildCount(), c.Already);
        EXPECT_EQ(RequestForm(5400, {so_Normal}), 0);
        TfBase *f = shown();
        ASSERT_NE(f, nullptr) << c.Already;
        EXPECT_EQ(f->FormStyle(), fsMDIChild);
        EXPECT_TRUE(f->Visible());
        EXPECT_EQ(f->Top(), c.Top) << c.Already;
        EXPECT_EQ(f->Left(), c.Left) << c.Already;
        // Freed before the next case, or it would count as one more screen in the main window.
        FreeComponentNow(f);
        Application()->ProcessMessages();
    }
}

TEST_F(ScreenShowingTest, AMaximisedScreenKeepsItsPlace)
{
    openChildren(3);
    EXPECT_EQ(RequestForm(5400, {so_ShowMaximized}), 0);
    TfBase *f = shown();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->WindowState(), wsMaximized);
    // 58 is the top a cascaded screen gets with three already open, so another value shows that no
    // cascading took place.
    EXPECT_NE(f->Top(), 58);
    EXPECT_TRUE(f->Visible());
}

TEST_F(ScreenShowingTest, AScreenOpenedToStartAnImportStaysHiddenAndRunsTheImport)
{
    // The import itself is a later part of the system: running it says so.
    ui.ExpectMessage(mrOk, QStringLiteral("още не е налично"));
    RequestForm(5400, {so_StartImport});
    TfBase *f = shown();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Visible());
    // The screen also must not have become a child of the main window.
    EXPECT_NE(f->FormStyle(), fsMDIChild);
    // The text has to be logged exactly once, besides being shown as a message.
    EXPECT_EQ(logged.filter(QStringLiteral("още не е налично")).size(), 1) << logged.join('\n').toStdString();
}

TEST_F(ScreenShowingTest, TheShellColourDressesTheGridTitlesNotItsCells)
{
    // Set before the request, because the colour is applied while the screen opens.
    DM->gl_Color = 0xF0F0F0;
    EXPECT_EQ(RequestForm(5400, {so_Normal}), 0);
    TfBase *f = shown();
    ASSERT_NE(f, nullptr);
    auto *grid = dynamic_cast<TwwDBGrid *>(f->FindComponent(QStringLiteral("grdMaster")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->TitleColor(), TColor(0xF0F0F0));
    EXPECT_NE(grid->Color(), TColor(0xF0F0F0));
}
