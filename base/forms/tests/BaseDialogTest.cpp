// The dialog roots: a dialog opened through RequestForm with dialog parameters shows its first page as asked,
// runs modally, writes its answers into the caller's variant on every close, and is refused without the rights.
#include "base/forms/BaseCommon.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "testkit/ScreenServices.h"
#include "base/connection/LocalData.h"
#include "base/connection/SessionState.h"
#include "platform/data/Field.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/UiFixture.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseDialogTestUnit {

// Exercises the dialog base through a small dialog whose one edit holds its answer. The fixture
// puts that dialog in the form catalogue as 6100, so some tests open it by number through
// RequestForm, while others construct it directly to check rights and ids. Expected modals and
// messages are queued on ui before the call that raises them, because a modal dialog runs and
// closes inside RequestForm. The rights tests depend on LocalData.UserId, which must be set before
// the rights are worked out.
class TfTestQuestion : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    // Hands the edit's text to the variant whose address the opener passed. The check covers an
    // opening without such a variant, as in RequestForm(6100, {so_Normal}).
    void SetResultValues() override
    {
        if (FResultValues) *FResultValues = Variant(edAnswer()->Text());
    }
    // Finds the edit by name on each call. The cast is unchecked, so the name and the TEdit type
    // must stay in step with the declaration below.
    TEdit *edAnswer() const { return static_cast<TEdit *>(FindComponent("edAnswer")); }
};
// The declaration is tied to the class by typeid and has to exist before a dialog is constructed,
// hence the static object. The edit sits on tsBaseSheet, the page whose caption and visibility the
// first test checks.
static const TScreenDeclaration TestQuestionDecl(typeid(TfTestQuestion), R"~(
object edAnswer: TEdit in tsBaseSheet Left=8 Top=8 Width=200 Height=21
)~");

namespace {
class BaseDialogTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfTestQuestion>(QStringLiteral("SYSADMIN"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
        // Links the number 6100 to a caption and a class name. The class name must spell
        // TfTestQuestion exactly, and the caption is compared again once the dialog is open.
        AddFormData("6100", TFormData("Въпрос към потребителя", "TfTestQuestion", "", 0, "", "", 0, "", "", "", false));
    }
    void TearDown() override
    {
        // Dialogs shown modeless are still open when a test ends, so they are freed before the
        // base fixture is torn down.
        FreeScreens<TfBaseCommon>();
        ScreenModuleTest::TearDown();
    }
};
}

TEST_F(BaseDialogTest, ADialogRunsModallyAndHandsItsAnswersBack)
{
    // Caption and button change together: a named page is closed with OK, an unnamed one with
    // Cancel.
    struct Case {
        const char *SheetCaption;
        bool Confirm;
        TModalResult Expected;
    };
    for (const Case &c : {Case{"Отговор", true, mrOk}, Case{"", false, mrCancel}}) {
        SCOPED_TRACE(c.SheetCaption);
        TDialogParams params;
        params.BaseSheetCaption = QString::fromUtf8(c.SheetCaption);
        // A starting value different from the typed one, so the last check proves that the dialog
        // wrote the variant.
        Variant answer = Variant(QStringLiteral("непокътнат"));
        // The lambda runs while RequestForm is still on the stack, so capturing the locals by
        // reference works. It has to end by clicking a button, which is what ends the modal run.
        ui.ExpectModal(
            [&](TCustomForm *f) {
                auto *dlg = dynamic_cast<TfTestQuestion *>(f);
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->Caption(), "Въпрос към потребителя");
                EXPECT_EQ(dlg->tsBaseSheet->TabVisible(), !params.BaseSheetCaption.isEmpty());
                if (!params.BaseSheetCaption.isEmpty()) {
                    EXPECT_EQ(dlg->tsBaseSheet->Caption(), "Отговор");
                }
                // An empty caption hides the tab but not the page: the sheet must be the active
                // one in both cases.
                EXPECT_EQ(dlg->pconControls->ActivePage(), dlg->tsBaseSheet);
                dlg->edAnswer()->SetText(QStringLiteral("да"));
                (c.Confirm ? dlg->btnOk : dlg->btnCancel)->Click();
            },
            "TfTestQuestion");
        EXPECT_EQ(RequestForm(6100, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                              nullptr, nullptr, &params, &answer),
                  c.Expected);
        // The answers are written on every close; the caller tells OK from Cancel by the result.
        EXPECT_EQ(VarToStr(answer), "да");
    }
}

TEST_F(BaseDialogTest, WithoutDialogParametersTheDialogShowsModelessAndGivesZero)
{
    EXPECT_EQ(RequestForm(6100, {so_Normal}), 0);
    bool shown = false;
    // RequestForm gives back 0 and no pointer, so the open dialog is looked for among the screen's
    // forms.
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *d = dynamic_cast<TfTestQuestion *>(Screen()->Forms(i))) shown = d->Visible() && d->pblFormId == 6100;
    EXPECT_TRUE(shown);
}

TEST_F(BaseDialogTest, ADialogWithoutTheEditRightIsRefusedAndTouchesNothing)
{
    LocalData.UserId = QStringLiteral("DEMO");   // not in a tree: no rights
    TDialogParams params;
    Variant answer = Variant(QStringLiteral("непокътнат"));
    ui.ExpectMessage(mrOk, "6100");
    // The result 0 is also what a modeless opening gives, so the message, the untouched answer and
    // the log entry are what show the refusal.
    EXPECT_EQ(RequestForm(6100, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, nullptr,
                          nullptr, &params, &answer),
              0);
    EXPECT_EQ(VarToStr(answer), "непокътнат");
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.last().contains("6100"));
}

TEST_F(BaseDialogTest, RightsOnADialogComeFromTheUserAndLeaveTheOtherRightsAlone)
{
    TfTestQuestion dlg(nullptr);
    dlg.Construct();
    // Reads the rights anew on each call, so one lambda serves every case.
    auto eight = [&dlg] {
        const TRecFormRights &r = dlg.pblFormRights;
        return QList<bool>{r.ReadRight,   r.EditRight,  r.InsertRight, r.DeleteRight,
                           r.FinishRight, r.PrintRight, r.ExportRight, r.EditPropsRight};
    };
    struct Case {
        const char *User;
        bool Full;
        bool Granted;
    };
    // The administrator in any case gets every right; anyone else, with no screen tree, what the caller asks.
    for (const Case &c : {Case{"sysadmin", false, true}, Case{"SysAdmin", false, true}, Case{"DEMO", true, true},
                          Case{"DEMO", false, false}}) {
        SCOPED_TRACE(std::string(c.User) + (c.Full ? " full" : " none"));
        LocalData.UserId = QString::fromLatin1(c.User);
        dlg.pblFormRights = TRecFormRights();
        // Starts as the opposite of the expected value, so a right that SetFormRights left alone
        // would fail the comparison.
        dlg.pblFormRights.ReadRight = !c.Granted;
        // AnnulRight is not among the eight and must survive the call, while the filter set next
        // must be cleared.
        dlg.pblFormRights.AnnulRight = true;
        dlg.pblFormRights.SecurityFilter = Variant(QStringLiteral("Kind = 1"));
        dlg.SetFormRights(6100, c.Full);
        EXPECT_EQ(dlg.pblFormRights.Form_ID, 6100);
        EXPECT_EQ(eight(), QList<bool>(8, c.Granted));
        EXPECT_TRUE(dlg.pblFormRights.AnnulRight);
        EXPECT_TRUE(VarIsNull(dlg.pblFormRights.SecurityFilter));
    }
}

TEST_F(BaseDialogTest, TwoInstancesShareTheFormIdButNotTheInstanceId)
{
    TfTestQuestion a(nullptr), b(nullptr);
    a.Construct();
    b.Construct();
    // Neither dialog came through RequestForm, so the number is given by hand. CheckFormID tells
    // instances apart; CheckQueryFormID compares this shared number.
    a.pblFormId = b.pblFormId = 6100;
    EXPECT_FALSE(a.InstanceId().isEmpty());
    EXPECT_NE(a.InstanceId(), b.InstanceId());
    EXPECT_TRUE(a.CheckFormID(a.InstanceId()));
    EXPECT_FALSE(a.CheckFormID(b.InstanceId()));
    EXPECT_TRUE(a.CheckQueryFormID(6100) && b.CheckQueryFormID(6100));
    EXPECT_FALSE(a.CheckQueryFormID(6101));
}

namespace {
// A main window that records the window list it is asked to keep.
class TTestMainWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    void AddMdiChildInTV(TControl *Control) override { listed << Control; }
    void DeleteMdiChildFromTV(TCustomForm *Form) override { listed.removeAll(Form); }
    // Holds plain pointers in the order of listing; a control added twice would appear twice.
    QList<TControl *> listed;
};
}

TEST_F(BaseDialogTest, ADialogIsListedByTheMainWindowWhileShownUnlessItOptsOut)
{
    TTestMainWindow main(nullptr);
    Application()->SetMainForm(&main);
    // Shown modeless: listed; destroyed: gone from the list.
    EXPECT_EQ(RequestForm(6100, {so_Normal}), 0);
    ASSERT_EQ(main.listed.size(), 1);
    auto *shown = dynamic_cast<TfTestQuestion *>(main.listed.first());
    ASSERT_NE(shown, nullptr);
    FreeComponentNow(shown);
    EXPECT_TRUE(main.listed.isEmpty());
    // A window that opts out is not listed when shown, only when it is activated, and is not removed.
    auto *quiet = new TfTestQuestion(nullptr);
    quiet->Construct();
    quiet->pblAddToadvActiveWinTab = false;
    quiet->FormShow(quiet);
    EXPECT_TRUE(main.listed.isEmpty());
    quiet->FormActivate(quiet);
    EXPECT_EQ(main.listed, QList<TControl *>{quiet});
    FreeComponentNow(quiet);
    // The window is freed but its entry stays, so the count is read and the pointer is not.
    EXPECT_EQ(main.listed.size(), 1);
    // The main window is a local of this test, so the application must let go of it before it goes
    // out of scope.
    Application()->SetMainForm(nullptr);
}

TEST_F(BaseDialogTest, RightsOnADialogComeFromItsRowOfTheScreenTree)
{
    static const char *const names[] = {"ReadRight",   "EditRight",  "InsertRight", "DeleteRight",
                                        "FinishRight", "PrintRight", "ExportRight", "EditPropsRight"};
    auto *tree = new TIncClientDataSet(nullptr);
    tree->AddFieldDef("FormId", TFieldType::ftInteger);
    for (const char *n : names) tree->AddFieldDef(n, TFieldType::ftInteger);
    tree->AddFieldDef("SecurityFilter", TFieldType::ftWideString, 200);
    tree->CreateDataSet();
    // Only 1 grants a right; 2 and 0 do not. The row's filter has its placeholders resolved.
    const int values[] = {1, 2, 1, 0, 1, 0, 2, 1};
    tree->Append();
    tree->FieldByName("FormId")->SetAsInteger(6100);
    for (int i = 0; i < 8; ++i) tree->FieldByName(names[i])->SetAsInteger(values[i]);
    tree->FieldByName("SecurityFilter")->SetAsString("UserId,=,<#Param(USER_ID)#>,");
    tree->Post();
    DM->Session().cdsTreeView.reset(tree);
    // Must not be the administrator, who gets every right whatever is asked.
    LocalData.UserId = QStringLiteral("DEMO");
    TfTestQuestion dlg(nullptr);
    dlg.Construct();
    // Asks for full rights, yet the row decides: EditRight holds 2 and stays refused.
    dlg.SetFormRights(6100, true);
    // A reference, so after the second SetFormRights below it shows the new rights.
    const TRecFormRights &r = dlg.pblFormRights;
    EXPECT_EQ((QList<bool>{r.ReadRight, r.EditRight, r.InsertRight, r.DeleteRight, r.FinishRight, r.PrintRight,
                           r.ExportRight, r.EditPropsRight}),
              (QList<bool>{true, false, true, false, true, false, false, true}));
    // The USER_ID placeholder has become DEMO, the user set above.
    EXPECT_EQ(BuildStrFilter(r.SecurityFilter), "UserId,=,DEMO,");
    // A FormID the tree does not list takes what the caller asks, without a filter.
    dlg.SetFormRights(6200, false);
    EXPECT_FALSE(r.ReadRight || r.EditPropsRight);
    EXPECT_TRUE(VarIsNull(r.SecurityFilter));
    DM->Session().cdsTreeView.reset();
    FreeComponentNow(tree);
}
}
