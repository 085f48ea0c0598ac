// A base screen brought forward: the main window's MDI area stops drawing while the windows change places and draws
// once afterwards, and the renderer is asked to raise the screen's window even when it is the active form already.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/LocalData.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/ScreenServices.h"

#include <gtest/gtest.h>
#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenZOrderTestUnit {

class TfTestZOrderList : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestZOrderListDecl(typeid(TfTestZOrderList), R"~(
object pnlClient: TPanel Align=alClient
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

// Records what the renderer is asked around a change of the window in front.
class TZOrderService : public TScriptedUIService {
public:
    void FormToFront(TCustomForm *form) override { calls << QStringLiteral("front ") + form->Name(); }
    void SetMDIAreaRedraw(TCustomForm *, bool on) override
    {
        calls << (on ? QStringLiteral("redraw on") : QStringLiteral("redraw off"));
    }
    QStringList calls;
};

class ScreenZOrderTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfTestZOrderList>(QStringLiteral("sysadmin"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5410, names()}});
        AddFormData("5410",
                    TFormData("Имена", "TfTestZOrderList", "Name", 54, "", "N_Contragent", 0, "", "Name", "", false));
        main = new TForm(nullptr);
        main->SetFormStyle(fsMDIForm);
        Application()->SetMainForm(main);
        main->Show();
    }
    void TearDown() override
    {
        if (installed) SetUIService(&ui);
        FreeScreens();
        if (other) FreeComponentNow(other);
        Application()->SetMainForm(nullptr);
        FreeComponentNow(main);
        ScreenModuleTest::TearDown();
    }
    TForm *main = nullptr;
    TForm *other = nullptr;
    TZOrderService recorder;
    bool installed = false;
};
}   // namespace

TEST_F(ScreenZOrderTest, BringingAScreenForwardRedrawsTheMdiAreaOnceAroundRaisingIt)
{
    ASSERT_EQ(RequestForm(5410, {so_Normal}), 0);
    TfBase *screen = FindOpenScreen<TfTestZOrderList>();
    ASSERT_NE(screen, nullptr);
    screen->SetName(QStringLiteral("fList"));
    other = new TForm(nullptr);
    other->SetName(QStringLiteral("fOther"));
    other->SetFormStyle(fsMDIChild);
    other->Show();
    ASSERT_EQ(main->ActiveMDIChild(), other);
    recorder.OnFailure = ui.OnFailure;
    SetUIService(&recorder);
    installed = true;
    screen->BringToFront();
    EXPECT_EQ(main->ActiveMDIChild(), screen);
    EXPECT_EQ(Screen()->ActiveForm(), screen);
    ASSERT_FALSE(recorder.calls.isEmpty());
    EXPECT_EQ(recorder.calls.first(), QStringLiteral("redraw off"));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("redraw on"));
    EXPECT_EQ(recorder.calls.count(QStringLiteral("redraw on")), 1) << "the area is drawn once";
    EXPECT_TRUE(recorder.calls.contains(QStringLiteral("front fList")));
    // Already the active screen: its window is raised all the same (it may lie behind another window).
    recorder.calls.clear();
    screen->BringToFront();
    EXPECT_EQ(recorder.calls,
              (QStringList{QStringLiteral("redraw off"), QStringLiteral("front fList"), QStringLiteral("redraw on")}));
}
}
