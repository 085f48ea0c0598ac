// How a base screen comes up once its data is open: a normal screen cascades in the main window by the number of
// screens already there (unless maximised), and a screen opened to start an import stays hidden and runs it (an
// edit screen its import command).
#include "base/forms/Base.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/LocalData.h"
#include "testkit/ScreenServices.h"
#include "testkit/ScreenModuleFixture.h"
#include "base/connection/DataModule.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "testkit/TestFolder.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenShowingTestUnit {

class TfTestShownList : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestShownListDecl(typeid(TfTestShownList), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

// An edit screen over the same rows: its import is the whole import command.
class TfTestShownCard : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
};
static const TScreenDeclaration TestShownCardDecl(typeid(TfTestShownCard), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
TScreenTable names()
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"ID", TFieldType::ftInteger}, TPacketField{"Name", TFieldType::ftWideString, 60}};
    t.Data.Rows.append({Variant(1), Variant(QStringLiteral("Арда ООД"))});
    t.Data.AllFetched = true;
    t.Descriptions = VarArrayOf({FieldDescription("ID", "Ид"), FieldDescription("Name", "Име")});
    return t;
}

class ScreenShowingTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfTestShownList, TfTestShownCard>(QStringLiteral("sysadmin"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5400, names()}, {5401, names()}});
        AddFormData("5400",
                    TFormData("Имена", "TfTestShownList", "Name", 54, "", "N_Contragent", 0, "", "Name", "", false));
        AddFormData("5401",
                    TFormData("Име", "TfTestShownCard", "Name", 54, "", "N_Contragent", 0, "", "Name", "", false));
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        Application()->SetMainForm(main);
    }
    void TearDown() override
    {
        FreeScreens();
        for (TForm *c : children) FreeComponentNow(c);
        Application()->SetMainForm(nullptr);
        FreeComponentNow(main);
        ScreenModuleTest::TearDown();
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
    static TfBase *shown() { return FindOpenScreen<TfTestShownList>(); }
    TForm *main = nullptr;
    QList<TForm *> children;
};
}

TEST_F(ScreenShowingTest, ANormalScreenCascadesByTheScreensAlreadyInTheMainWindow)
{
    struct TCase {
        int Already;
        int Top, Left;
    };
    const TCase cases[] = {{3, 58, 44}, {1, 0, 0}, {0, 0, 0}, {5, 116, 88}};
    for (const TCase &c : cases) {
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
    EXPECT_NE(f->Top(), 58);
    EXPECT_TRUE(f->Visible());
}

TEST_F(ScreenShowingTest, AScreenOpenedToStartAnImportStaysHiddenAndRunsTheImport)
{
    // A list screen's import is only the rights step (the edit screens import): nothing is asked or logged.
    RequestForm(5400, {so_StartImport});
    TfBase *f = shown();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Visible());
    EXPECT_NE(f->FormStyle(), fsMDIChild);
    EXPECT_TRUE(logged.filter(QStringLiteral("още не е налично")).isEmpty()) << logged.join('\n').toStdString();

    // An edit screen runs the import command itself, hidden: the import logs open and the choice of the screen's
    // import definitions asks the server, which this module has not (the import's error log says so).
    const auto home = MakeTestFolder(QStringLiteral("start-import"));
    SetMyDocumentsDirOverride(home->path());
    RequestForm(5401, {so_StartImport});
    SetMyDocumentsDirOverride(QString());
    auto *card = FindOpenScreen<TfTestShownCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->Visible());
    EXPECT_FALSE(DM->Gl_ImportData);
    QFile log(ImportLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << ImportLogFileName().toStdString();
    QStringDecoder cp1251("windows-1251");
    const QString text = cp1251(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Процедура: SelectImportFilter"))) << text.toStdString();
    EXPECT_TRUE(logged.filter(QStringLiteral("още не е налично")).isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ScreenShowingTest, TheShellColourDressesTheGridTitlesNotItsCells)
{
    DM->gl_Color = 0xF0F0F0;
    EXPECT_EQ(RequestForm(5400, {so_Normal}), 0);
    TfBase *f = shown();
    ASSERT_NE(f, nullptr);
    auto *grid = dynamic_cast<TwwDBGrid *>(f->FindComponent(QStringLiteral("grdMaster")));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->TitleColor(), TColor(0xF0F0F0));
    EXPECT_NE(grid->Color(), TColor(0xF0F0F0));
}
}
