// The base screen: opening through RequestForm, the field descriptions, rights and action state, record
// commands, keys, command rows, and the failure paths, on a data module over scripted services.
#include "base/forms/Base.h"
#include "base/forms/BaseUtils.h"
#include "base/connection/uMessageForm.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/HelpTopics.h"
#include "base/utils/CommonUtilsIni.h"
#include "testkit/TestFolder.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Selectors.h"
#include "platform/rtl/DateUtils.h"

#include "testkit/ScreenServices.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/UiFixture.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "base/connection/DataModule.h"
#include "base/connection/SessionState.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <functional>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseTestUnit {

// A list screen: a grid over the master.
class TfTestPartners : public TfBase {
public:
    using TfBase::TfBase;
};
// The catalogue entry finds the class by its name and the class finds this layout by its type. The
// tests look the grid up as grdMaster.
static const TScreenDeclaration TestPartnersDecl(typeid(TfTestPartners), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

// A card with two command rows: one opens the list, the other is replaced by the card's own handler.
class TfTestPartnerCard : public TfBase {
public:
    using TfBase::TfBase;
    // The command row names FormID 5300, for which start() adds no catalogue entry. The handler
    // bound by name below runs instead of opening it, and the counter proves that.
    void acHistoryExecute(TObject *) { ++historyRuns; }
    int historyRuns = 0;
};
// In the first command the placeholder takes the value of the card's current record. With the town
// Пловдив the filter becomes Town,=,Пловдив, and the opened list gets Town as a default value too.
static const TScreenDeclaration TestPartnerCardDecl(typeid(TfTestPartnerCard), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Code "Код" edit
field Name "Име" edit
command acSameTown "Контрагенти от града" form=5100 filter="Town,=,<#Field(Town)#>" defaults="Town=<#Field(Town)#>"
command acHistory "История" form=5300
)~",
                                                    {SCREEN_HANDLER(TfTestPartnerCard, acHistoryExecute)});

// A list whose grid refresh counts its runs and, as a real refresh may, takes the focus from the grid.
class TfTestRefreshing : public TfBase {
public:
    using TfBase::TfBase;
    void RefreshGrid() override
    {
        ++refreshes;
        SetActiveControl(nullptr);
    }
    int refreshes = 0;
};
static const TScreenDeclaration TestRefreshingDecl(typeid(TfTestRefreshing), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

// A card whose declaration misspells a field of its data.
class TfTestMisspelt : public TfBase {
public:
    using TfBase::TfBase;
};
// The line Nmae gives an editor called edNmae, so the error has both the control and the field to
// name.
static const TScreenDeclaration TestMisspeltDecl(typeid(TfTestMisspelt), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Code "Код" edit
field Nmae "Име" edit
)~");

// A list that records the text the find dialog would start with.
class TfTestFinding : public TfBase {
public:
    using TfBase::TfBase;
    // No dialog is opened, so a test can send keys without a window waiting for an answer.
    void FindDialogExecute(const QString &Text) override { found << Text; }
    QStringList found;
};
// The grid is read-only, the browsing case in which a typed character is free to start a search.
static const TScreenDeclaration TestFindingDecl(typeid(TfTestFinding), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster ReadOnly=true
)~");

// A card whose lines disagree with the descriptions of their fields in several ways.
class TfTestFaultyCard : public TfBase {
public:
    using TfBase::TfBase;
};
// The lines are faulty only in comparison with the descriptions a test supplies: Code is an edit
// here but can be described as a selector, and ID is a check box but can be described as plain.
static const TScreenDeclaration TestFaultyCardDecl(typeid(TfTestFaultyCard), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Code "Шифър" edit
field Name "Име" edit
field Town "Град" edit
field ID "Ид" check
)~");

// An owner of choosers that is no screen: the field filter dialog or the table filter, as the choosers see them.
template <class I> class TProbeChooserOwner : public TForm, public I {
public:
    using TForm::TForm;
    bool ProcessSelectedRecords(const TSelectionList &, const TShowOption &) override { return true; }
    // Keeps what the chooser reports about itself, a window while it is open and null once it is
    // gone.
    void SetActiveSelector(TCustomForm *ActiveSelector) override { Active = ActiveSelector; }
    bool CheckFormID(const QString &) override { return false; }
    TCustomForm *Active = nullptr;
};

// A screen whose declaration names a handler nobody has.
class TfTestBroken : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestBrokenDecl(typeid(TfTestBroken), R"~(
object btnGo: TButton
on btnGo.OnClick btnGoClick
)~");

namespace {
// Builds the scripted answer for one screen. Row i gets ID i+1 and Code K(i+1), so partners(2)
// gives K1 and K2, and all rows share one town.
TScreenTable partners(int rows)
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"ID", TFieldType::ftInteger}, TPacketField{"Code", TFieldType::ftWideString, 20},
                     TPacketField{"Name", TFieldType::ftWideString, 100},
                     TPacketField{"Town", TFieldType::ftWideString, 40}};
    const char *names[] = {"Арда ООД", "Бор ЕООД", "Вега АД"};
    // The names repeat after three rows: a fourth would be Арда ООД again.
    for (int i = 0; i < rows; ++i)
        t.Data.Rows.append({Variant(i + 1), Variant(QStringLiteral("K%1").arg(i + 1)),
                            Variant(QString::fromUtf8(names[i % 3])), Variant(QStringLiteral("Пловдив"))});
    t.Data.AllFetched = true;
    // After name and caption come kind, visible and read-only. Code is of kind 2, a selector, and
    // read-only, and ID is hidden. The order given here becomes the order of the fields. Missing
    // describes a field the data lacks, and Town has no description, so both mismatches are
    // covered.
    t.Descriptions =
        VarArrayOf({FieldDescription("Name", "Име", "0", "1", "0"), FieldDescription("Code", "Код", "2", "1", "1"),
                    FieldDescription("ID", "Ид", "0", "0", "1"), FieldDescription("Missing", "Няма", "0", "1", "0")});
    return t;
}

// SetUp registers the screen classes and signs in. A test then calls start() with its tables,
// which builds the data module and the catalogue, and only after that can it request a screen.
class BaseScreenTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TfTestPartners, TfTestPartnerCard, TfTestBroken, TfTestRefreshing, TfTestMisspelt,
                     TfTestFaultyCard, TfTestFinding>(QStringLiteral("sysadmin"));
    }
    void start(QHash<int, TScreenTable> tables)
    {
        // The data module stands before the catalogue is filled, and tests with entries of their
        // own add them after start() as well.
        module = std::make_unique<TScreenDataModule>(tables);
        AddFormData(
            "5100",
            TFormData("Контрагенти", "TfTestPartners", "Name", 51, "", "N_Contragent", 0, "", "Name", "", false));
        AddFormData("5101",
                    TFormData("Контрагент", "TfTestPartnerCard", "", 51, "", "N_Contragent", 0, "", "", "", false));
        AddFormData("5102", TFormData("Счупен", "TfTestBroken", "", 51, "", "N_Contragent", 0, "", "", "", false));
        // The class named here is not registered on purpose, for the test of a catalogue entry
        // that leads nowhere.
        AddFormData("5103", TFormData("Без клас", "TfNoSuchScreen", "", 51, "", "N_Contragent", 0, "", "", "", false));
        AddFormData(
            "5104",
            TFormData("Опресняван", "TfTestRefreshing", "Name", 51, "", "N_Contragent", 0, "", "Name", "", false));
        AddFormData("5110", TFormData("Сгрешен", "TfTestMisspelt", "", 51, "", "N_Contragent", 0, "", "", "", false));
        AddFormData("5112", TFormData("Търсене", "TfTestFinding", "", 51, "", "N_Contragent", 0, "", "", "", false));
        AddFormData("5111",
                    TFormData("Несъгласен", "TfTestFaultyCard", "", 51, "", "N_Contragent", 0, "", "", "", false));
    }
    static TfBase *open(const QString &cls)
    {
        // Closed screens stay in the list until messages are processed. They are skipped, so a
        // null result means that no such screen is open, not that none is left in memory.
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto *f = dynamic_cast<TfBase *>(Screen()->Forms(i)); f && f->ClassName() == cls && !f->Closed())
                return f;
        return nullptr;
    }
    static int baseScreens() { return CountScreens<TfBase>(); }
};
}

TEST_F(BaseScreenTest, RequestFormOpensTheListAndAppliesTheFieldDescriptions)
{
    start({{5100, partners(3)}});
    EXPECT_EQ(RequestForm(5100, {so_Normal}), 0);   // modeless
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    // The list holds the whole traffic of the opening: one provider is created and one request
    // goes out with its name, so a second request would be noticed.
    EXPECT_EQ(module->server().calls,
              (QStringList{"CreateDynamicProvider P1", "RequestData 5100 0 P1 'Name'"}));   // the catalogue's order
    ASSERT_TRUE(f->cdsMaster->Active());
    EXPECT_EQ(f->cdsMaster->RecordCount(), 3);
    EXPECT_EQ(f->cdsMaster->PacketRecords(), 64);
    // The caption joins the catalogue's title with the Name of the current record and changes as
    // the record does.
    EXPECT_EQ(f->Caption(), "Контрагенти - Арда ООД");
    f->cdsMaster->Next();
    EXPECT_EQ(f->Caption(), "Контрагенти - Бор ЕООД");
    // Labels, visibility, order, and the tag: flags, kind and row index.
    TField *name = f->cdsMaster->FieldByName("Name"), *code = f->cdsMaster->FieldByName("Code");
    TField *id = f->cdsMaster->FieldByName("ID");
    EXPECT_EQ(name->DisplayLabel(), "Име");
    EXPECT_FALSE(id->Visible());
    EXPECT_EQ(name->Index(), 0);
    EXPECT_EQ(code->Index(), 1);
    // The row index sits above bit 15 of the tag. Name is description 0 and adds nothing, Code is
    // description 1 and adds 65536 to its flags.
    EXPECT_EQ(name->Tag(), ftbVisible | ftbFilterable | ftbPlain | (0 << 16));
    EXPECT_EQ(code->Tag(), ftbVisible | ftbFilterable | ftbReadOnly | ftbSelector | (1 << 16));
    // A hidden field keeps its row index: ID is the third description, so 2.
    EXPECT_EQ(EncodeFieldIndexFromTag(id->Tag()), 2);
    Variant caption;
    // Position 1 of a description is its caption.
    f->GetFieldDescription(code, 1, caption);
    EXPECT_EQ(VarToStr(caption), "Код");
    EXPECT_TRUE(f->CheckQueryFormID(5100));
    // A screen answers to two identities: the FormID of its catalogue entry and an identifier of
    // its own instance with 32 characters.
    EXPECT_TRUE(f->CheckFormID(f->InstanceId()));
    EXPECT_EQ(f->InstanceId().size(), 32);
}

TEST_F(BaseScreenTest, TagPackingKeepsTheLowEightBitsOfTheRow)
{
    // 300 is 0x12C. The index has one byte in the tag, so 0x2C, which is 44, comes back.
    EXPECT_EQ(EncodeFieldIndexFromTag(DecodeFieldIndexToTag(300, 0)), 44);
    // The index already in the tag, 0xFF, is replaced, and the low 16 bits with their 9 stay.
    EXPECT_EQ(DecodeFieldIndexToTag(5, 0x00FF0000 | 9), (5 << 16) | 9);
    // The top byte is left alone too: 0x7F remains and the index 1 lands below it.
    EXPECT_EQ(DecodeFieldIndexToTag(1, 0x7F000000), 0x7F010000);
}

TEST_F(BaseScreenTest, FailuresGiveZeroAndLeaveNoScreen)
{
    // The list is empty for the last step, which needs a master without rows. The misspelt card
    // has one, so its failure comes from the field and not from missing data.
    start({{5100, partners(0)}, {5110, partners(1)}});
    const int before = baseScreens();
    // A class no package registered: said once, with the FormID, and logged with the class.
    ui.ExpectMessage(mrOk, "Не е регистриран екран с номер 5103");
    // 0 is also the answer for a modeless screen that did open, so the value alone proves nothing.
    // The box, the log and the number of screens are checked beside it.
    EXPECT_EQ(RequestForm(5103, {so_Normal}), 0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("TfNoSuchScreen"));
    logged.clear();
    // A declared editor bound to a field the data lacks: the screen fails when it opens, naming the field.
    ui.ExpectMessage(mrOk, "edNmae (Nmae)");
    EXPECT_EQ(RequestForm(5110, {so_Normal}), 0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains("TfTestMisspelt: cdsMaster has no field for edNmae (Nmae)"));
    logged.clear();
    // A declaration that names a missing handler: logged, shown, nothing left over.
    ui.ExpectMessage(mrOk, "no handler btnGoClick");
    EXPECT_EQ(RequestForm(5102, {so_Normal}), 0);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.first().contains("TfTestBroken, line 3: no handler btnGoClick"));
    // No read right: a user without the screen in the tree.
    LocalData.UserId = QStringLiteral("DEMO");
    ui.ExpectMessage(mrOk, "5100");
    EXPECT_EQ(RequestForm(5100, {so_Normal}), 0);
    // Refused screens are freed when messages are processed, so the count is taken after that.
    Application()->ProcessMessages();
    EXPECT_EQ(baseScreens(), before);
    // A master that comes back empty with so_CloseOnEmptyCDS: 3 and no screen.
    LocalData.UserId = QStringLiteral("SYSADMIN");
    // 3 sets an empty result apart from a failure, and no box is expected for it.
    EXPECT_EQ(RequestForm(5100, {so_CloseOnEmptyCDS}), 3);
    Application()->ProcessMessages();
    EXPECT_EQ(baseScreens(), before);
}

TEST_F(BaseScreenTest, TheServerRefusingTheDataClosesTheScreen)
{
    TScreenTable refused = partners(2);
    // The rows are in the answer all the same. The negative result alone has to make the screen
    // refuse them.
    refused.Result = -1;
    start({{5100, refused}});
    // The answer is queued beforehand, because the request itself shows the box and goes on only
    // when it is answered.
    ui.ExpectMessage(mrOk, "Няма намерена заявка");
    EXPECT_EQ(RequestForm(5100, {so_Normal}), 0);
    Application()->ProcessMessages();
    EXPECT_EQ(baseScreens(), 0);
}

TEST_F(BaseScreenTest, ActionsFollowTheStateAndTheRights)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->acSave->Enabled());
    EXPECT_FALSE(f->acCancel->Enabled());
    EXPECT_TRUE(f->acRefresh->Enabled());
    // Entering edit changes the actions by itself, with no call to UpdateActionState() here.
    f->cdsMaster->Edit();
    EXPECT_TRUE(f->acSave->Enabled());
    EXPECT_TRUE(f->acCancel->Enabled());
    EXPECT_FALSE(f->acRefresh->Enabled());
    EXPECT_FALSE(f->acPrint->Enabled());
    f->cdsMaster->FieldByName("Name")->SetAsString("Арда 2 ООД");
    f->cdsMaster->Post();
    EXPECT_TRUE(f->acSave->Enabled());   // a pending change
    // Changing this flag announces nothing, so the actions follow it only after
    // UpdateActionState().
    f->prtDoSaveCds = false;
    f->UpdateActionState();
    EXPECT_FALSE(f->acSave->Enabled());
    EXPECT_FALSE(f->acCancel->Enabled());
    // Cancel drops the pending change.
    f->prtDoSaveCds = true;
    f->CancelChanges();   // a disabled action does nothing
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 1);
    // Lets the cancel action see that saving is allowed again. The next CancelChanges() then drops
    // the one pending change, and the name goes back from Арда 2 ООД to Арда ООД.
    f->UpdateActionState();
    f->CancelChanges();
    EXPECT_EQ(f->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(f->cdsMaster->FieldByName("Name")->AsString(), "Арда ООД");

    // Without the edit right, entering edit is refused with the FormID and the change dropped.
    f->pblFormRights.EditRight = false;
    // Written out with try because the message is examined too: it has to name the FormID.
    try {
        f->cdsMaster->Edit();
        ADD_FAILURE() << "edit accepted";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("5100")) << e.Message().toStdString();
    }
    EXPECT_NE(f->cdsMaster->State(), dsEdit);
    f->pblFormRights.InsertRight = false;
    // The right was withdrawn without updating the actions, and the command is still refused: the
    // right is asked for when the command runs.
    EXPECT_THROW(f->acInsertRecord->Execute(), Exception);
    f->pblFormRights.DeleteRight = false;
    EXPECT_THROW(f->acDeleteRecord->Execute(), Exception);
}

TEST_F(BaseScreenTest, AReadOnlyMasterDisablesEditDeleteAndInsert)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // Gives edit, delete and insert in this order and reads the actions anew at each call.
    const auto states = [f] {
        return std::vector<bool>{f->acEditRecord->Enabled(), f->acDeleteRecord->Enabled(),
                                 f->acInsertRecord->Enabled()};
    };
    EXPECT_EQ(states(), std::vector<bool>({true, true, true}));
    f->cdsMaster->SetReadOnly(true);
    // The read-only switch does not reach the actions by itself, so the update is asked for in
    // both directions.
    f->UpdateActionState();
    EXPECT_EQ(states(), std::vector<bool>({false, false, false}));
    EXPECT_TRUE(f->acRefresh->Enabled());   // the other actions do not follow the master's read-only state
    EXPECT_TRUE(f->acCopyNew->Enabled());
    f->cdsMaster->SetReadOnly(false);
    f->UpdateActionState();
    EXPECT_EQ(states(), std::vector<bool>({true, true, true}));
}

TEST_F(BaseScreenTest, ActivationRefreshesTheGridsOnlyAmongSeveralScreensAndKeepsTheFocus)
{
    start({{5100, partners(2)}, {5104, partners(3)}});
    TForm mainWindow(nullptr);
    mainWindow.SetFormStyle(fsMDIForm);
    Application()->SetMainForm(&mainWindow);
    // Takes the main form out again even when an assertion leaves the test early. It is declared
    // after the window and so destroyed before it, which keeps the application from pointing to a
    // window that is gone.
    struct Restore {
        ~Restore() { Application()->SetMainForm(nullptr); }
    } restore;
    mainWindow.Show();
    RequestForm(5104, {so_Normal});
    auto *f = dynamic_cast<TfTestRefreshing *>(open("TfTestRefreshing"));
    ASSERT_NE(f, nullptr);
    // FormActivate counts the children of the main window, so both screens have to be children for
    // the second half to mean anything.
    f->SetFormStyle(fsMDIChild);
    auto *grid = dynamic_cast<TWinControl *>(f->FindComponent("grdMaster"));
    ASSERT_NE(grid, nullptr);
    f->SetActiveControl(grid);
    // The only screen: activating it refreshes nothing.
    f->refreshes = 0;
    f->FormActivate(f);
    EXPECT_EQ(f->refreshes, 0);
    // With a second screen open, coming back refreshes the grids and gives the focus back to the grid.
    RequestForm(5100, {so_Normal});
    TfBase *other = open("TfTestPartners");
    ASSERT_NE(other, nullptr);
    other->SetFormStyle(fsMDIChild);
    ASSERT_EQ(mainWindow.MDIChildCount(), 2);
    // Opening the other screen may have activated this one as well, so the count starts again
    // before the call under test.
    f->refreshes = 0;
    f->FormActivate(f);
    EXPECT_EQ(f->refreshes, 1);
    // The probe's RefreshGrid() drops the active control. The grid can be active here only if
    // FormActivate remembered it before the refresh and set it again.
    EXPECT_EQ(f->ActiveControl(), grid);
}

TEST_F(BaseScreenTest, RightsComeFromTheUserOrStayClosed)
{
    start({});
    // Built by hand and not opened through the catalogue, so no rights have been set before the
    // first call below.
    TfTestPartners f(nullptr);
    f.Construct();
    // The case of the administrator's name does not matter: the tests write it in several ways.
    LocalData.UserId = QStringLiteral("SysAdmin");
    f.SetFormRights(7, false);
    EXPECT_TRUE(f.pblFormRights.ReadRight && f.pblFormRights.AnnulRight && f.pblFormRights.FinishRight);
    LocalData.UserId = QStringLiteral("DEMO");
    // Cleared first, because SetFormRights() leaves some rights as they were and the
    // administrator's would still be there.
    f.pblFormRights = TRecFormRights();
    f.SetFormRights(7, false);
    EXPECT_FALSE(f.pblFormRights.ReadRight);
    // With true, a user for whom no rights were found still gets the ordinary ones, read and edit
    // among them, but not annul.
    f.SetFormRights(7, true);
    EXPECT_TRUE(f.pblFormRights.ReadRight && f.pblFormRights.EditRight);
    EXPECT_FALSE(f.pblFormRights.AnnulRight);   // keeps its value
    EXPECT_EQ(f.pblFormRights.Form_ID, 7);
}

TEST_F(BaseScreenTest, EscClosesOnlyAScreenWithoutChangesAndRefreshKeepsThem)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    f->cdsMaster->Edit();
    f->cdsMaster->FieldByName("Code")->SetAsString("K-9");
    f->cdsMaster->Post();
    // The refresh action is disabled with a pending change; its handler run anyway says so and keeps the data.
    EXPECT_FALSE(f->acRefresh->Enabled());
    ui.ExpectMessage(mrOk, "незаписани");
    f->acRefreshExecute(f);
    EXPECT_EQ(f->cdsMaster->FieldByName("Code")->AsString(), "K-9");
    // K-9 is posted in the dataset but not saved, which counts as a change, so Esc leaves the
    // screen open. After CancelChanges() the same key closes it.
    f->PressKey(VK_ESCAPE);
    Application()->ProcessMessages();
    ASSERT_EQ(open("TfTestPartners"), f);
    f->CancelChanges();
    f->PressKey(VK_ESCAPE);
    Application()->ProcessMessages();
    EXPECT_EQ(open("TfTestPartners"), nullptr);
}

TEST_F(BaseScreenTest, APrintOnAServerWithoutPrintFormsEndsWithTheRunsErrorBox)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // The default print is there: a server without print forms ends the run with the print run's error box.
    ui.ExpectMessage(mrOk, "The print forms could not be read from the server");
    f->Print();
    // The text of the box goes into the log as well.
    EXPECT_TRUE(logged.last().contains("The print forms could not be read from the server"));
}

TEST_F(BaseScreenTest, ACommandRowOpensTheListWithItsFilterAndAnOverriddenRowRunsItsHandler)
{
    start({{5100, partners(3)}, {5101, partners(1)}});
    EXPECT_EQ(RequestForm(5101, {so_Normal}), 0);
    auto *card = dynamic_cast<TfTestPartnerCard *>(open("TfTestPartnerCard"));
    ASSERT_NE(card, nullptr);
    // The word edit in the declaration gives an editor bound to the field, not a plain edit box.
    EXPECT_EQ(card->FieldLine("Name")->Editor->ClassName(), "TDBEdit");
    // Runs the first command row, which replaces its placeholders from the card's current record
    // and opens the list.
    static_cast<TAction *>(card->FindComponent("acSameTown"))->Execute();
    TfBase *list = open("TfTestPartners");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFormCaller(), card);
    EXPECT_EQ(list->Owner(), card);   // command rows open with the screen as owner
    // The defaults part of the row arrives as one pair of field and value with the placeholder
    // already replaced, so a new record in the list can start with the card's town.
    ASSERT_EQ(list->pblDefaultValues.size(), 1);
    EXPECT_EQ(list->pblDefaultValues[0].FieldName, "Town");
    EXPECT_EQ(VarToStr(list->pblDefaultValues[0].Value), "Пловдив");
    // The row's filter reached the server with the list's request.
    const Variant sent = module->server().filters.last();
    ASSERT_TRUE(VarIsArray(sent));
    // Each condition holds the field at 0 and the value at 2. The array is asked for its lower
    // bound, so the test does not assume where it starts.
    EXPECT_EQ(VarToStr(sent[VarArrayLowBound(sent)][0]), "Town");
    EXPECT_EQ(VarToStr(sent[VarArrayLowBound(sent)][2]), "Пловдив");
    // The second row's handler is the card's own.
    static_cast<TAction *>(card->FindComponent("acHistory"))->Execute();
    EXPECT_EQ(card->historyRuns, 1);
}

TEST_F(BaseScreenTest, DetailRightsBlankTextsAndTheAnnulAndAttachGuards)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // Detail rights: all three when none are defined; else by index, insert bringing update.
    EXPECT_EQ(f->GetDetailCDSRight(3), drInsert | drUpdate | drDelete);
    // Entry n of this list is the right of detail n+1. Index 0 is the master and index 3 lies past
    // the end, so both give 0. Insert at index 1 comes back as insert with update, since a new
    // line also has to be filled in.
    f->pblFormRights.DataSubDetails = {drInsert, drDelete};
    const std::pair<int, TDetailCDSRights> cases[] = {{0, 0}, {1, drInsert | drUpdate}, {2, drDelete}, {3, 0}};
    for (const auto &[index, rights] : cases) EXPECT_EQ(f->GetDetailCDSRight(index), rights) << index;
    // The master stands at position 0 of the screen's datasets. A missing field gives -1 and a
    // missing dataset an entry without one, so callers can ask without checking first.
    EXPECT_EQ(f->GetCdsOptPos(f->cdsMaster), 0);
    EXPECT_EQ(f->GetCdsOptsPosByFld(f->cdsMaster->FieldByName("Name")), 0);
    EXPECT_EQ(f->GetCdsOptsPosByFld(nullptr), -1);
    EXPECT_EQ(f->GetCdsOpts(nullptr).CDS, nullptr);

    // Blank texts are stored as Null when the record is posted, without the fields' change handlers.
    int changes = 0;
    f->cdsMaster->FieldByName("Town")->OnChange = [&changes](TField *) { ++changes; };
    f->cdsMaster->Edit();
    f->cdsMaster->FieldByName("Town")->SetAsString("   ");
    // Setting the spaces has already run the handler. The count starts again here, so what remains
    // is what the post does.
    changes = 0;
    f->cdsMaster->Post();
    EXPECT_TRUE(f->cdsMaster->FieldByName("Town")->IsNull());
    EXPECT_EQ(changes, 0);
    // The handler must not run while Null is stored, but it has to be in place again afterwards
    // for the user's next change.
    EXPECT_TRUE(bool(f->cdsMaster->FieldByName("Town")->OnChange));
    EXPECT_EQ(f->cdsMaster->FieldByName("Name")->AsString(), "Арда ООД");

    // Annulling needs its right; attaching files needs a saved record with an id.
    f->pblFormRights.AnnulRight = false;
    try {
        f->acAnnulDocumentExecute(f);
        ADD_FAILURE() << "annulled without the right";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("5100"));
    }
    f->pblFormRights.AnnulRight = true;
    // With the right granted the base screen's handler goes through without an exception.
    EXPECT_NO_THROW(f->acAnnulDocumentExecute(f));
    // Opening the record for editing makes it an unsaved one, which is enough for attaching to be
    // refused.
    f->cdsMaster->Edit();
    EXPECT_THROW(f->acAttachFileExecute(f), Exception);
    f->cdsMaster->Cancel();
    QChar encoding;
    QString charset;
    f->EMailMessageInitializeISO(encoding, charset);
    // One letter for the encoding and then the character set, joined here so that both are checked
    // at once.
    EXPECT_EQ(QString(encoding) + charset, "BWindows-1251");
}

TEST(ShowOptionTest, ThirtyOneMembersByOrdinalAndName)
{
    // Position i has to be the member with ordinal i. The loop checks the name, the way back and
    // the bit from it, so a new member belongs at its own place in this list.
    const char *names[] = {"so_Normal",
                           "so_SelectSingle",
                           "so_SelectMulty",
                           "so_SelectNew",
                           "so_SelectPreview",
                           "so_SelectEdit",
                           "so_NewRecord",
                           "so_EditRecord",
                           "so_ShowMaximized",
                           "so_CopyRecord",
                           "so_CannotSelect",
                           "so_ReusableArticles",
                           "so_ImportData",
                           "so_SingleRecordView",
                           "so_ShowModal",
                           "so_AllowEdit",
                           "so_AllowDelete",
                           "so_AllowInsert",
                           "so_DoNotShow",
                           "so_StartImport",
                           "so_Card",
                           "so_PostDocument",
                           "so_EditPostDocument",
                           "so_DoNotParseDefValue",
                           "so_ShowSelector",
                           "so_CloseOnEmptyCDS",
                           "so_StartForm",
                           "so_LockMainPanel",
                           "so_InsertInNewLine",
                           "so_ReconnectForm",
                           "so_HideReportFilterOnShow"};
    // Stops the build when the number of options changes and this list does not follow.
    static_assert(std::size(names) == ShowOptionCount);
    for (int i = 0; i < ShowOptionCount; ++i) {
        EXPECT_EQ(ShowOptionName(ShowOption(i)), names[i]);
        ShowOption o;
        ASSERT_TRUE(ShowOptionByName(names[i], o));
        EXPECT_EQ(int(o), i);
        // Member i is bit i: so_SelectMulty with ordinal 2 gives 4. The last one, ordinal 30,
        // still fits into 32 bits.
        EXPECT_EQ(TShowOption{o}.Bits(), 1u << i);
    }
    const TShowOption set = TShowOption::FromNames({"so_ShowModal", "so_SelectSingle"});
    EXPECT_TRUE(set.Contains(so_ShowModal) && set.Contains(so_SelectSingle) && !set.Contains(so_Normal));
    // Built with the modal option first, the set gives its names in ordinal order: 1 before 14.
    EXPECT_EQ(set.Names(), (QStringList{"so_SelectSingle", "so_ShowModal"}));
    // An unknown name is an error and is not skipped.
    EXPECT_THROW(TShowOption::FromNames({"so_Sometimes"}), EConvertError);
}

TEST_F(BaseScreenTest, LineColourRulesAreReadPerDatasetWithTheirPlaceholdersResolved)
{
    start({});
    TfTestPartners f(nullptr);
    f.Construct();
    // The value that the company placeholder in the second rule has to take.
    LocalData.CompanyID = QStringLiteral("7");
    TDSColorOptionList nodes;
    EXPECT_FALSE(f.LoadColorOptionsFromXML(nodes, QString()));
    // Each DsIndex element holds the rules of one dataset and each OptionsRow one rule. Type_Ind 0
    // colours the background and 1 the text. The first dataset has rules of both kinds, the second
    // none.
    const QString xml = QStringLiteral(
        "<ColorOptions><DsIndex>"
        "<OptionsRow><FieldName>Blocked</FieldName><Operator>=</Operator><Value>1</Value><Type>Фон</Type>"
        "<Type_Ind>0</Type_Ind><Color>255</Color></OptionsRow>"
        "<OptionsRow><FieldName>Comp_Id</FieldName><Operator>=</Operator><Value>&lt;#Param(COMPANY_ID)#&gt;</Value>"
        "<Type_Ind>1</Type_Ind><Color>-16777211</Color></OptionsRow>"
        "<OptionsRow><FieldName>Made</FieldName><Operator>&gt;</Operator><Value>&lt;#Param(20240305)#&gt;</Value>"
        "<Type_Ind>1</Type_Ind><Color>32768</Color></OptionsRow>"
        "</DsIndex><DsIndex/></ColorOptions>");
    ASSERT_TRUE(f.LoadColorOptionsFromXML(nodes, xml));
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_TRUE(nodes[0].HasBGColor && nodes[0].HasTextColor);
    // A dataset without rules keeps its empty place, so the position in the list stays the number
    // of the dataset.
    EXPECT_TRUE(nodes[1].ColorOptionsList.isEmpty());
    ASSERT_EQ(nodes[0].ColorOptionsList.size(), 3);
    EXPECT_EQ(nodes[0].ColorOptionsList[0].Color, TColor(255));
    // The placeholder is replaced while the rules are read, so the rule holds the value 7 and not
    // its text.
    EXPECT_EQ(VarToStr(nodes[0].ColorOptionsList[1].FieldValue), "7");
    // Eight digits inside Param are read as year, month and day: 20240305 is midnight of 5 March
    // 2024.
    EXPECT_EQ(double(nodes[0].ColorOptionsList[2].FieldValue.ToDouble()),
              double(EncodeDateTime(2024, 3, 5, 0, 0, 0, 0)));
    // A rule whose colour is not a number: logged, False, the rules read so far stay.
    EXPECT_FALSE(
        f.LoadColorOptionsFromXML(nodes,
                                  "<ColorOptions><DsIndex><OptionsRow><FieldName>A</FieldName><Type_Ind>0</Type_Ind>"
                                  "<Color>red</Color></OptionsRow></DsIndex></ColorOptions>"));
    // The log names the element that could not be read.
    EXPECT_TRUE(logged.last().contains("Color"));
}

TEST_F(BaseScreenTest, AMessageShownForTheServerGoesToTheMessageWindowInItsLevelsColour)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // The message window is a global that the first message creates, so none may be left from an
    // earlier test.
    ASSERT_EQ(fMessageForm, nullptr);
    struct TCase {
        int Level;
        TColor Color;
        bool Heading;
        bool Logged;
    };
    // Level -1 is red, has a heading and is also logged. Level 0 is black without a heading, level
    // 2 green with one, and neither of these is logged.
    const TCase cases[] = {{-1, clRed, true, true}, {0, clBlack, false, false}, {2, clGreen, true, false}};
    for (const TCase &c : cases) {
        logged.clear();
        // The level is part of the text, so the log is searched for this case's message and cannot
        // match another one.
        const QString text = QStringLiteral("Наличността е обновена %1").arg(c.Level);
        f->SimulateMessageFromServer(text, c.Level, true);
        ASSERT_NE(fMessageForm, nullptr);
        const TServerMessageBlock &b = fMessageForm->Blocks().last();
        EXPECT_EQ(b.Text, text) << c.Level;
        EXPECT_EQ(b.Color, c.Color) << c.Level;
        // The heading carries the time of the message.
        EXPECT_EQ(b.Heading.contains(QRegularExpression("\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d")), c.Heading)
            << c.Level;
        EXPECT_EQ(!logged.filter(text).isEmpty(), c.Logged) << c.Level;
    }
    // All three messages were appended to one window instead of replacing each other.
    EXPECT_EQ(fMessageForm->Blocks().size(), 3);
    EXPECT_TRUE(fMessageForm->Visible());
    FreeComponentNow(fMessageForm);
    // The pointer is global and would otherwise refer to a freed window, on which the next message
    // would be shown.
    fMessageForm = nullptr;
}

// The screen's help topic is its FormID: its page of the help folder beside the program is handed to the desktop as
// a file address; without that page, or without the folder, a message says so and nothing is logged. The contents
// are the folder's index page.
TEST_F(BaseScreenTest, HelpTakesTheScreensFormIdAsItsTopic)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // Opening the screen does not set the topic. The help action does, as the check after the
    // steps shows.
    EXPECT_NE(f->HelpContext(), 5100);
    const auto folder = MakeTestFolder(QStringLiteral("help"));
    ASSERT_TRUE(folder->isValid());
    const QString bin = folder->path() + QStringLiteral("/bin/");
    // The help folder is looked for beside the program, so the program's path is moved into the
    // test folder and reset at the end.
    SetExecutablePath(bin + QStringLiteral("CorvanClient"));
    // Writes one page and returns the address it should be opened under. The first call also
    // creates the help folder, so until then the folder is really missing, as the first step
    // needs.
    auto page = [&bin](const QString &name) {
        QDir().mkpath(bin + QStringLiteral("help"));
        QFile p(bin + QStringLiteral("help/") + name);
        EXPECT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("<html><body>Помощ</body></html>");
        return QUrl::fromLocalFile(bin + QStringLiteral("help/") + name).toString();
    };
    logged.clear();
    struct TStep {
        const char *what;
        std::function<QString()> prepare;   // the address expected, empty: the message
        std::function<void()> run;
        const char *message;
    };
    // The steps build on each other, since written pages stay: 5101 is there when 5100 is still
    // missing, and 5100 is there when the contents page is still missing. Their order matters.
    const TStep steps[] = {
        {"no help folder", [] { return QString(); }, [f] { f->acHelp->Execute(); }, "Няма помощ за този екран."},
        {"a page of another screen",
         [&] {
             page(QStringLiteral("5101.html"));
             return QString();
         },
         [f] { f->acHelp->Execute(); }, "Няма помощ за този екран."},
        {"the screen's page", [&] { return page(QStringLiteral("5100.html")); }, [f] { f->acHelp->Execute(); }, ""},
        {"no contents page", [] { return QString(); }, [] { ShowHelpContents(QStringLiteral("test")); },
         "Няма помощ за програмата."},
        {"the contents page", [&] { return page(QStringLiteral("index.html")); },
         [] { ShowHelpContents(QStringLiteral("test")); }, ""},
        {"a screen without a FormID", [] { return QString(); }, [] { ShowHelpTopic(0, QStringLiteral("test")); },
         "Няма помощ за този екран."},
    };
    for (const TStep &s : steps) {
        SCOPED_TRACE(s.what);
        // Drops the addresses and messages of the step before, which would otherwise be counted
        // again.
        ui.Clear();
        // Runs before the help call, because it writes the page that the call has to find.
        const QString address = s.prepare();
        if (*s.message) ui.ExpectMessage(mrOk, QString::fromUtf8(s.message));
        s.run();
        EXPECT_EQ(ui.PendingExpectations(), 0);
        QStringList opened;
        for (const TShownItem &i : ui.ShownOf(TShownKind::Url)) opened << i.Text;
        // Either the message appears or one address is opened, not both.
        EXPECT_EQ(opened, address.isEmpty() ? QStringList() : QStringList{address});
    }
    EXPECT_EQ(f->HelpContext(), 5100);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    SetExecutablePath(QString());
}

TEST_F(BaseScreenTest, SelectAllMarksEveryRowOfTheActiveGrid)
{
    start({{5100, partners(3)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    auto *grid = static_cast<TwwDBGrid *>(f->FindComponent("grdMaster"));
    ASSERT_NE(grid, nullptr);
    // With no active control there is no grid to act on and nothing is marked, although the screen
    // has one.
    f->SetActiveControl(nullptr);
    f->SelectAll();
    EXPECT_EQ(grid->SelectedCount(), 0);
    f->SetActiveControl(grid);
    f->SelectAll();
    EXPECT_EQ(grid->SelectedCount(), 3);
}

// A card whose records can be locked against editing, with an edit, a memo and a combo box.
class TfTestLockedCard : public TfBase {
public:
    using TfBase::TfBase;
    // Gives the same answer for whatever operation is asked about. SetEditControlsReadOnly() takes
    // a refusal as the sign to lock the editors.
    bool CheckDataModification(bool, bool, bool) override { return !locked; }
    bool locked = false;
};
static const TScreenDeclaration TestLockedCardDecl(typeid(TfTestLockedCard), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Code "Код" edit
field Name "Име" memo
field Town "Град" combo
)~");

TEST_F(BaseScreenTest, EditControlsTurnReadOnlyAndTakeTheReadOnlyColourWhenEditingIsRefused)
{
    start({{5105, partners(1)}});
    // The class is declared after the fixture and so is not among those SetUp registers.
    RegisterFormClass<TfTestLockedCard>();
    AddFormData("5105", TFormData("Заключван", "TfTestLockedCard", "", 51, "", "N_Contragent", 0, "", "", "", false));
    RequestForm(5105, {so_Normal});
    auto *f = dynamic_cast<TfTestLockedCard *>(open("TfTestLockedCard"));
    ASSERT_NE(f, nullptr);
    auto *code = dynamic_cast<TDBEdit *>(f->FindComponent("edCode"));
    auto *name = dynamic_cast<TDBMemo *>(f->FindComponent("edName"));
    auto *town = dynamic_cast<TDBComboBox *>(f->FindComponent("edTown"));
    ASSERT_TRUE(code && name && town);
    struct TCase {
        bool Locked;
        bool CodeReadOnly, NameReadOnly, TownReadOnly;
    };
    // Code is read-only by its description whatever the lock.
    for (const TCase &c : {TCase{false, true, false, false}, TCase{true, true, true, true}}) {
        f->locked = c.Locked;
        // Has to be called after each change of the lock. The unlocked case goes first, so the
        // locked one shows the controls really turning.
        f->SetEditControlsReadOnly();
        EXPECT_EQ(code->ReadOnly(), c.CodeReadOnly) << c.Locked;
        EXPECT_EQ(name->ReadOnly(), c.NameReadOnly) << c.Locked;
        EXPECT_EQ(town->ReadOnly(), c.TownReadOnly) << c.Locked;
        // A control that cannot be typed into takes the menu bar's colour and one that can the
        // window's, so colour and read-only state have to agree.
        EXPECT_EQ(code->Color(), c.CodeReadOnly ? clMenuBar : clWindow) << c.Locked;
        EXPECT_EQ(name->Color(), c.NameReadOnly ? clMenuBar : clWindow) << c.Locked;
        EXPECT_EQ(town->Color(), c.TownReadOnly ? clMenuBar : clWindow) << c.Locked;
    }
}

TEST_F(BaseScreenTest, TheDetailGuardsRefuseTheirOperationAndLeaveTheDatasetAsItWas)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    TIncClientDataSet *ds = f->cdsMaster;
    // The guards meant for details are put on the master in place of its own handlers, so each
    // operation below meets the detail's guard.
    ds->BeforeInsert = TDataSetNotifyEvent(f, &TfBase::CDS_BeforeInsert);
    ds->BeforeEdit = TDataSetNotifyEvent(f, &TfBase::CDS_BeforeEdit);
    ds->BeforeDelete = TDataSetNotifyEvent(f, &TfBase::CDS_BeforeDelete);
    struct TCase {
        std::function<void()> Run;
        const char *Text;
    };
    const TCase cases[] = {{[ds] { ds->Append(); }, "Нямате право да добавяте !"},
                           {[ds] { ds->Edit(); }, "Нямате право да редактирате !"},
                           {[ds] { ds->Delete(); }, "Нямате право да изтривате !"}};
    for (const TCase &c : cases) {
        try {
            c.Run();
            ADD_FAILURE() << c.Text;
        } catch (const Exception &e) {
            // The whole text is compared, because the three refusals differ in one word and a
            // mixed-up guard would still throw.
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Text));
        }
        // The refusal comes before the operation starts, so nothing has to be undone: the dataset
        // is browsing, with both rows and no change recorded.
        EXPECT_EQ(ds->State(), dsBrowse) << c.Text;
        EXPECT_EQ(ds->RecordCount(), 2) << c.Text;
        EXPECT_EQ(ds->ChangeCount(), 0) << c.Text;
    }
}

TEST_F(BaseScreenTest, TheDatasetsCreatedAtRunTimeAreFreedAndForgotten)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // Taken before the two datasets are made. One of them adds itself to the screen's components,
    // so an equal count at the end proves that it has left again.
    const int components = f->ComponentCount();
    // One dataset belongs to the screen and one to nobody. Both have to be freed through the list
    // of created datasets, whoever owns them.
    auto *owned = new TIncClientDataSet(f);
    auto *free = new TIncClientDataSet(nullptr);
    // Weak pointers turn null when their object is freed, so the test can see it without touching
    // freed memory.
    TWeak<TIncClientDataSet> a(owned), b(free);
    f->CreatedCDS = {owned, free};
    f->DestroyCreatedDataSets();
    EXPECT_TRUE(f->CreatedCDS.isEmpty());
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(f->ComponentCount(), components);
    f->DestroyCreatedDataSets();   // nothing left: nothing happens
    // The master is not in the list and keeps its data.
    EXPECT_EQ(f->cdsMaster->RecordCount(), 1);
}

TEST_F(BaseScreenTest, ACashReceiptWithoutPaymentRowsPrintsNothingAndAsksNothing)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // No payment rows: no cash, no question, no receipt (the cases with rows: formbases/tests/CashPrintServerTest).
    for (const Variant &payments : {Variant::Null(), VarArrayOf({})}) {
        logged.clear();
        EXPECT_FALSE(f->DoCashPrint("7", "", "1", payments, 1, false));
        EXPECT_TRUE(logged.isEmpty());
    }
    EXPECT_EQ(f->cdsMaster->RecordCount(), 1);
}

TEST_F(BaseScreenTest, AStringGridsColumnWidthsAreKeptOnlyWithTheGridPropertiesOption)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // The settings document and the options are shared state. Both are kept and put back at the
    // end, and the test works on an empty document in which no widths are stored.
    const auto savedSettings = DM->Session().xmlSettings;
    const TIniOptions savedOptions = IniOptions;
    DM->Session().xmlSettings = std::make_shared<QDomDocument>();
    auto *grid = new TStringGrid(f);
    grid->SetTag(3);
    grid->SetColCount(2);
    for (bool option : {false, true}) {
        IniOptions.GridProperties = option;
        grid->SetColWidths(0, 40);
        grid->SetColWidths(1, 70);
        f->DoSaveStaticGridView(grid);
        // Other widths are set between saving and loading. 90 means that nothing was loaded, while
        // 40 and 70 can come back only if both saving and loading took place.
        grid->SetColWidths(0, 90);
        grid->SetColWidths(1, 90);
        f->DoLoadStaticGridView(grid);
        EXPECT_EQ(grid->ColWidths(0), option ? 40 : 90) << option;
        EXPECT_EQ(grid->ColWidths(1), option ? 70 : 90) << option;
    }
    IniOptions = savedOptions;
    DM->Session().xmlSettings = savedSettings;
}

// A list whose showing fails once armed, as a failing insert or edit command would.
class TfTestFailingShow : public TfBase {
public:
    using TfBase::TfBase;
    void InitGridColumns() override
    {
        // Runs while the screen is being shown. The flag lets the first opening succeed, so the
        // test can prepare changes before a second showing fails.
        if (failShowing) throw Exception(QStringLiteral("Показването се провали"));
    }
    bool failShowing = false;
};
static const TScreenDeclaration TestFailingShowDecl(typeid(TfTestFailingShow), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

TEST_F(BaseScreenTest, AFailedShowingCancelsThePendingChangesOfEveryDatasetAndCloses)
{
    RegisterFormClass<TfTestFailingShow>();
    start({{5190, partners(2)}});
    AddFormData("5190",
                TFormData("Провал", "TfTestFailingShow", "Name", 51, "", "N_Contragent", 0, "", "Name", "", false));
    RequestForm(5190, {so_Normal});
    auto *f = dynamic_cast<TfTestFailingShow *>(open("TfTestFailingShow"));
    ASSERT_NE(f, nullptr);
    // The detail gets a posted row that is still unsaved and an edit on top of it, so the failure
    // path has both an open record and a pending change to drop.
    auto *detail = new TClientDataSet(f);
    detail->AddFieldDef("Qty", TFieldType::ftInteger);
    detail->CreateDataSet();
    detail->Append();
    detail->FieldByName("Qty")->SetAsInteger(3);
    detail->Post();
    detail->Edit();
    detail->FieldByName("Qty")->SetAsInteger(5);
    // The screen knows its datasets through this list, so the detail has to be entered there for
    // the failure path to reach it.
    TCDSOptions entry;
    entry.CDS = detail;
    f->pblUsedCDS.append(entry);
    const QString code = f->cdsMaster->FieldByName("Code")->AsString();
    f->cdsMaster->Edit();
    f->cdsMaster->FieldByName("Code")->SetAsString("K-9");
    // Makes sure the scroll handler is set now, so that finding it gone afterwards means
    // something.
    ASSERT_TRUE(f->cdsMaster->AfterScroll);

    f->failShowing = true;
    logged.clear();
    ui.ExpectMessage(mrOk, "Показването се провали");
    // Shows the open screen once more, this time with the failure armed.
    f->FormShow(f);

    EXPECT_EQ(f->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(f->cdsMaster->FieldByName("Code")->AsString(), code);
    // The handler is taken off, so no scroll work runs on a screen that is going away.
    EXPECT_FALSE(f->cdsMaster->AfterScroll);
    EXPECT_EQ(detail->State(), dsBrowse);
    EXPECT_EQ(detail->ChangeCount(), 0);
    // The row was a pending insert. Dropping the changes removes it altogether, and neither 5 nor
    // the earlier 3 is left.
    EXPECT_EQ(detail->RecordCount(), 0);
    // One line in the log, so the failure is not reported again on its way out.
    EXPECT_EQ(logged.filter(QStringLiteral("Показването се провали")).size(), 1);
    Application()->ProcessMessages();   // the screen closes and is freed
    EXPECT_EQ(open("TfTestFailingShow"), nullptr);
}

TEST_F(BaseScreenTest, SaleCheckFieldsRequiredFieldEditErrorsAndReadOnlyColumns)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    TIncClientDataSet *ds = f->cdsMaster;

    // The sale-check fields: the master's "ID" is the document id; it has none of the others.
    EXPECT_EQ(f->GetCheckSaleField(chfnDocId), ds->FieldByName("ID"));
    for (TCHSaleDocFN kind :
         {chfnContrId, chfnPayMethodId, chfnTotalValue, chfnDirectPay, chfnBulStat, chfnDoNotIncInVatLedger})
        EXPECT_EQ(f->GetCheckSaleField(kind), nullptr) << int(kind);

    // The master's edit errors: a missing required value names the field and aborts; others are left alone.
    ASSERT_TRUE(ds->OnEditError);
    struct TEditCase {
        const char *Message;
        const char *Shown;   // nullptr: no message, the action untouched
    };
    // From 'ID Code' the leading ID is dropped and Code is shown, and a caption such as Име is
    // shown as it stands. The key violation is no missing value, so no box appears and the action
    // stays as it was.
    const TEditCase edits[] = {{"Field 'ID Code' must have a value", "Code"},
                               {"Field 'Име' must have a value", "Име"},
                               {"Key violation", nullptr}};
    for (const TEditCase &c : edits) {
        ui.Clear();
        if (c.Shown) ui.ExpectMessage(mrOk, QString::fromUtf8(c.Shown));
        EDatabaseError e(QString::fromUtf8(c.Message));
        // Starts with a value other than daAbort, so an untouched action can be told from a
        // changed one.
        TDataAction action = daFail;
        ds->OnEditError(ds, e, action);
        EXPECT_EQ(action, c.Shown ? daAbort : daFail) << c.Message;
        EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), c.Shown ? 1 : 0) << c.Message;
        if (c.Shown) {
            EXPECT_FALSE(ui.ShownOf(TShownKind::MessageBox)[0].Box.Text.contains(QStringLiteral("ID "))) << c.Message;
        }
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.Message;
    }

    // Entering a read-only column marks it read-only in the column list; a grid without a list gets the list of
    // the columns it shows, so no column comes or goes.
    auto *grid = dynamic_cast<TwwDBGrid *>(f->FindComponent(QStringLiteral("grdMaster")));
    ASSERT_NE(grid, nullptr);
    // Code itself can be changed, which leaves the bit in its tag as the one reason for read-only.
    // Name and Town are the other way round, so both sources are tested.
    ds->FieldByName("Code")->SetReadOnly(false);
    ds->FieldByName("Name")->SetReadOnly(true);
    ds->FieldByName("Town")->SetReadOnly(true);
    // A column entry is a text divided by tabs: field, width, title and T or F for read-only, with
    // a group as an optional fifth part.
    const QString town = QStringLiteral("Town\t10\t") + ds->FieldByName("Town")->DisplayLabel() + QStringLiteral("\tT");
    struct TColCase {
        QStringList Before;
        const char *Field;
        QStringList After;
    };
    // Code is read-only by its description (the tag's bit), though the field itself could change.
    const QString code = QStringLiteral("Code\t10\t") + ds->FieldByName("Code")->DisplayLabel() + QStringLiteral("\tT");
    // The entry written as name still matches the field Name, and its title and group survive
    // while F becomes T. The entry that is just Town is filled up with the width 10 and an empty
    // title so that the T gets its place.
    const TColCase columns[] = {
        {{}, "Code", {code}},
        {{}, "Town", {town}},
        {{QStringLiteral("Code\t8"), QStringLiteral("name\t30\tНаименование\tF\tГрупа")},
         "Name",
         {QStringLiteral("Code\t8"), QStringLiteral("name\t30\tНаименование\tT\tГрупа")}},
        {{QStringLiteral("Code\t8"), QStringLiteral("Town")},
         "Town",
         {QStringLiteral("Code\t8"), QStringLiteral("Town\t10\t\tT")}},
    };
    for (const TColCase &c : columns) {
        grid->SetSelected(c.Before);
        int index = -1;
        // Taken before the column is entered, so the number of columns can be compared with it
        // afterwards.
        const QList<TDBGridColumn> shown = grid->Columns();
        // The position is searched for, because it depends on the list just set and on hidden
        // fields.
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].FieldName == QLatin1String(c.Field)) index = i;
        ASSERT_GE(index, 0) << c.Field;
        grid->SetSelectedIndex(index);
        ASSERT_EQ(grid->SelectedField(), ds->FieldByName(c.Field)) << c.Field;
        QStringList after = c.After;
        // Without a list beforehand the expected one is built from the columns shown: T for the
        // column entered and for those already read-only, F for the rest.
        if (c.Before.isEmpty()) {
            after.clear();
            for (const TDBGridColumn &col : shown)
                after << QStringList{col.FieldName, QString::number(col.DisplayWidth), col.Title,
                                     col.FieldName == QLatin1String(c.Field) || col.ReadOnly ? "T" : "F"}
                             .join(QLatin1Char('\t'));
        }
        f->DBG_ColEnter(grid);
        EXPECT_EQ(grid->Selected(), after) << c.Field;
        EXPECT_EQ(grid->ColumnCount(), shown.size()) << c.Field;
        TField *field = ds->FieldByName(c.Field);
        // The grid has to agree with the two sources, the field's own flag and the bit in its tag.
        EXPECT_EQ(grid->ColumnReadOnly(QString::fromLatin1(c.Field)), field->ReadOnly() || (field->Tag() & ftbReadOnly))
            << c.Field;
    }
    // Neither the tag's bit nor the field: the column is left alone.
    ds->FieldByName("Town")->SetReadOnly(false);
    // Town has no description, so nothing set the bit. With the field's flag cleared too, no
    // reason for read-only is left.
    ASSERT_FALSE(ds->FieldByName("Town")->Tag() & ftbReadOnly);
    grid->SetSelected({});
    for (int i = 0; i < grid->Columns().size(); ++i)
        if (grid->Columns()[i].FieldName == QLatin1String("Town")) grid->SetSelectedIndex(i);
    ASSERT_EQ(grid->SelectedField(), ds->FieldByName("Town"));
    f->DBG_ColEnter(grid);
    // The list stays empty: it is created when a column has to be marked, not on each entry.
    EXPECT_TRUE(grid->Selected().isEmpty());
}

TEST_F(BaseScreenTest, APostingCheckWantsACashierForADirectPaymentAndAsksAboutAnInvalidClientId)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    struct TCase {
        const char *User;
        const char *ClientId;
        int NotInLedger, PayKind;
        TModalResult Answer;   // mrNone: no question
        const char *Shown;     // the message expected, nullptr for none
        bool Result;
    };
    // Payment kind 1 is the direct one and needs a cashier, which pesho is not; with kind 3 the
    // same user passes. In the last two cases the client id 123 raises the question, and its
    // answer is the result.
    const TCase cases[] = {
        {"SYSADMIN", "", 1, 1, mrNone, nullptr, true},
        {"pesho", "", 1, 1, mrOk, "Няматe права за работа с каса!\r\nОперацията е прекратена!", false},
        {"pesho", "", 1, 3, mrNone, nullptr, true},
        {"sysadmin", "123", 0, 1, mrNo, "сгрешен идентиф", false},
        {"sysadmin", "123", 0, 1, mrYes, "сгрешен идентиф", true},
    };
    for (const TCase &c : cases) {
        // Clears the boxes of the case before, since the number shown is compared with exactly one
        // or none.
        ui.Clear();
        LocalData.UserId = QString::fromLatin1(c.User);
        if (c.Shown) ui.ExpectMessage(c.Answer, QString::fromUtf8(c.Shown));
        EXPECT_EQ(f->CheckCanPostDocument("1", QString::fromLatin1(c.ClientId), c.NotInLedger, c.PayKind), c.Result)
            << c.User << c.ClientId << c.PayKind;
        EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), c.Shown ? 1 : 0) << c.User << c.ClientId;
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.User << c.ClientId;
    }
}

// A screen whose showing fails after the master has started a new record nobody typed into.
class TfTestFailingInsert : public TfBase {
public:
    using TfBase::TfBase;
    // Runs during the opening, when the master already has its rows. The screen notes itself
    // first, because the request returns just a number and open() passes over closed screens.
    int SetFormProperties() override
    {
        opened = this;
        cdsMaster->Append();
        throw Exception(QStringLiteral("Новият запис не може да се покаже"));
    }
    // Valid only until messages are processed, which frees the failed screen.
    static inline TfTestFailingInsert *opened = nullptr;
};
static const TScreenDeclaration TestFailingInsertDecl(typeid(TfTestFailingInsert), R"~(
object pnlClient: TPanel Align=alClient
object grdMaster: TwwDBGrid in pnlClient Align=alClient DataSource=dsMaster
)~");

TEST_F(BaseScreenTest, AFailedOpeningLeavesNoUntouchedNewMasterRecordInInsert)
{
    RegisterFormClass<TfTestFailingInsert>();
    start({{5191, partners(2)}});
    AddFormData(
        "5191",
        TFormData("Провал при нов", "TfTestFailingInsert", "Name", 51, "", "N_Contragent", 0, "", "Name", "", false));
    // Reset first, so a pointer from an earlier run cannot pass for this opening.
    TfTestFailingInsert::opened = nullptr;
    logged.clear();
    ui.ExpectMessage(mrOk, "Новият запис не може да се покаже");
    EXPECT_EQ(RequestForm(5191, {so_Normal}), 0);
    // Released, not yet freed: the new record is gone and the master is back to browsing.
    ASSERT_NE(TfTestFailingInsert::opened, nullptr);
    EXPECT_EQ(TfTestFailingInsert::opened->cdsMaster->State(), dsBrowse);
    // The two rows of the data remain, and the appended one left nothing behind.
    EXPECT_EQ(TfTestFailingInsert::opened->cdsMaster->RecordCount(), 2);
    EXPECT_FALSE(TfTestFailingInsert::opened->cdsMaster->AfterScroll);
    Application()->ProcessMessages();   // the screen is freed
    EXPECT_EQ(open("TfTestFailingInsert"), nullptr);
    EXPECT_EQ(logged.filter(QStringLiteral("Новият запис не може да се покаже")).size(), 1);
}

TEST_F(BaseScreenTest, APostLeavingARequiredFieldEmptyNamesItAndAbortsQuietly)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // The post handler has to be on all datasets the screen lists, not on the master alone.
    for (const TCDSOptions &e : f->pblUsedCDS) EXPECT_TRUE(e.CDS->OnPostError) << e.CDS->Name().toStdString();

    struct TPostCase {
        const char *Message;
        const char *Shown;   // nullptr: no message, the action untouched
    };
    // The last message names a field too but speaks of read-only and not of a missing value, so it
    // is left to the usual handling.
    const TPostCase cases[] = {{"Field 'ID Name' must have a value", "Name"},
                               {"Field 'Град' must have a value", "Град"},
                               {"Key violation", nullptr},
                               {"Field 'Code' is read-only", nullptr}};
    TClientDataSet *ds = f->pblUsedCDS.value(0).CDS;
    for (const TPostCase &c : cases) {
        ui.Clear();
        if (c.Shown) ui.ExpectMessage(mrOk, QString::fromUtf8(c.Shown));
        EDatabaseError e(QString::fromUtf8(c.Message));
        TDataAction action = daFail;
        // The handler is called directly with made-up errors, which tests how it reads the text
        // apart from a real post.
        ds->OnPostError(ds, e, action);
        EXPECT_EQ(action, c.Shown ? daAbort : daFail) << c.Message;
        EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), c.Shown ? 1 : 0) << c.Message;
        if (c.Shown) {
            EXPECT_FALSE(ui.ShownOf(TShownKind::MessageBox)[0].Box.Text.contains(QStringLiteral("ID ")));
        }
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.Message;
    }

    // A real post of a new record without its required value: one message naming the field, the record kept.
    ui.Clear();
    TField *name = ds->FieldByName("Name");
    name->SetRequired(true);
    ds->Append();
    ds->FieldByName("Code")->SetAsString("K-77");
    // The box names the field by its display name, the one the user sees on the screen.
    ui.ExpectMessage(mrOk, name->DisplayName());
    // EAbort is the quiet exception: it stops the post, and no second box follows the one already
    // shown.
    EXPECT_THROW(ds->Post(), EAbort);
    // The record stays in insert with what was typed, so the user can fill in the missing value
    // and post again.
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->FieldByName("Code")->AsString(), QStringLiteral("K-77"));
    EXPECT_EQ(ui.ShownOf(TShownKind::MessageBox).size(), 1);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    // Drops the unfinished record, so the screen has nothing open when it is torn down.
    ds->Cancel();
}

// A chooser that frees itself leaves no trace in its owner, whatever kind of owner opened it: the owner's active
// selector is cleared, so that activating the owner later reaches for no freed window.
TEST_F(BaseScreenTest, AChooserClearsItsOwnersActiveSelectorWhenItIsFreed)
{
    start({{5100, partners(2)}});
    // The owner comes as a plain form, which has no member for the active selector. The function
    // passed beside it reads that member, once while the chooser is open and once after it is
    // freed.
    auto check = [this](TForm *owner, std::function<TCustomForm *()> active) {
        ASSERT_EQ(RequestForm(5100, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {},
                              owner, nullptr),
                  0);
        TfBase *chooser = open("TfTestPartners");
        ASSERT_NE(chooser, nullptr);
        // The chooser reports itself to its owner while opening, so there is something to clear
        // later.
        EXPECT_EQ(active(), chooser);
        chooser->Close();
        Application()->ProcessMessages();   // freed
        EXPECT_EQ(open("TfTestPartners"), nullptr);
        EXPECT_EQ(active(), nullptr);
    };
    {
        SCOPED_TRACE("the field filter dialog");
        auto *owner = new TProbeChooserOwner<IFieldFilterIntf>(nullptr);
        check(owner, [owner] { return owner->Active; });
        // The owner was made without an owner of its own, so the test frees it.
        FreeComponentNow(owner);
    }
    {
        SCOPED_TRACE("the table filter");
        auto *owner = new TProbeChooserOwner<ITableFilterIntf>(nullptr);
        check(owner, [owner] { return owner->Active; });
        FreeComponentNow(owner);
    }
}

TEST_F(BaseScreenTest, LineColoursThatAreNoXmlAreLoggedAndGiveFalse)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    TDSColorOptionList options;
    // An element left open, a text without any element and crossed tags: three ways of not being
    // XML, each of which gives one log line and False.
    for (const char *text : {"<LineColors><DsIndex>", "LineColors", "<a><b></a>"}) {
        SCOPED_TRACE(text);
        logged.clear();
        EXPECT_FALSE(f->LoadColorOptionsFromXML(options, QString::fromUtf8(text)));
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.first().contains("no XML")) << logged.first().toStdString();
    }
}

// The print right on a posted document: the screen's own, or that of the posting screen the tree lists.
TEST_F(BaseScreenTest, ThePrintRightOfAPostedDocumentIsThatOfThePostingScreen)
{
    start({{5100, partners(1)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // Takes the place of the user's screen tree: posting screen 1100 may not print, 1200 may, and
    // 1300 is not listed.
    auto *tree = new TIncClientDataSet(nullptr);
    tree->AddFieldDef("FormId", TFieldType::ftInteger);
    tree->AddFieldDef("PrintRight", TFieldType::ftInteger);
    tree->CreateDataSet();
    for (const auto &[formId, right] : {std::pair{1100, 0}, std::pair{1200, 1}}) {
        tree->Append();
        tree->FieldByName("FormId")->SetAsInteger(formId);
        tree->FieldByName("PrintRight")->SetAsInteger(right);
        tree->Post();
    }
    // The right is looked up in the session's tree, so the rows have to be there before the first
    // question.
    DM->Session().cdsTreeView.reset(tree);
    // With -1 there is no posting screen and the own right decides. Otherwise the tree does: 1100
    // refuses despite the own right, 1200 allows without it, and 1300, being absent, refuses. The
    // administrator may print even where the tree says no.
    struct Case {
        const char *user;
        int postForm;
        bool ownRight;
        bool expected;
    } cases[] = {
        {"DEMO", -1, true, true},    {"DEMO", -1, false, false},  {"DEMO", 1100, true, false},
        {"DEMO", 1200, false, true}, {"DEMO", 1300, true, false}, {"sysAdmin", 1100, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.postForm));
        LocalData.UserId = QString::fromLatin1(c.user);
        f->pblPostForm_id = c.postForm;
        f->pblFormRights.PrintRight = c.ownRight;
        EXPECT_EQ(f->CanPrintPostedDoc(), c.expected);
    }
    LocalData.UserId = QStringLiteral("SYSADMIN");
    // The session lets go of the tree before it is freed, so it does not keep pointing to a freed
    // dataset.
    DM->Session().cdsTreeView.reset();
    FreeComponentNow(tree);
}

// A field's caption has one source, its description; the line's label stands only where no description names
// one. The faults of the lines against the descriptions are listed for the self-test.
TEST_F(BaseScreenTest, CaptionsComeFromTheDescriptionsAndDisagreeingLinesAreListed)
{
    TScreenTable card = partners(1);
    // These replace the descriptions of partners(). Town is left out on purpose, and Name is
    // described by its own column name.
    card.Descriptions = VarArrayOf({FieldDescription("Code", "Код", "2"), FieldDescription("Name", "Name", "0"),
                                    FieldDescription("ID", "Ид", "0")});
    start({{5111, card}});
    RequestForm(5111, {so_Normal});
    TfBase *f = open("TfTestFaultyCard");
    ASSERT_NE(f, nullptr);
    // The caption of the description wins even when it is just the column name, so Name is shown
    // and not the line's Име. Town has no description and keeps the line's Град.
    struct Case {
        const char *field;
        const char *caption;   // the field's and its label's
    } cases[] = {{"Code", "Код"}, {"Name", "Name"}, {"Town", "Град"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(f->cdsMaster->FieldByName(c.field)->DisplayLabel(), QString::fromUtf8(c.caption));
        EXPECT_EQ(static_cast<TLabel *>(f->FieldLine(c.field)->Label)->Caption(), QString::fromUtf8(c.caption));
    }
    // The faults come in the order of the card's lines. Town is not among them, because there is
    // no description to disagree with.
    EXPECT_EQ(DeclaredFieldFaults(f),
              (QStringList{"TfTestFaultyCard.Code: declared edit, described as kind \"2\" (selector)",
                           "TfTestFaultyCard.Name: the caption is the column name",
                           "TfTestFaultyCard.ID: declared check, described as kind \"0\" (edit or number or memo)"}));
}

// Each scroll of a dataset records, for every selector depending on one of its fields, the item that applies to
// the record now current (what a later change of that field compares against).
TEST_F(BaseScreenTest, AScrollRecordsTheItemEachDependentSelectorAppliesTo)
{
    start({{5100, partners(2)}});
    RequestForm(5100, {so_Normal});
    TfBase *f = open("TfTestPartners");
    ASSERT_NE(f, nullptr);
    // The $ divides two items. The first applies when Code is K1, the second has no condition and
    // applies to other records.
    TSelector selector(f, nullptr, QStringLiteral("<#Field(Code)#>,=,K1,;5100;ID;ID;;$;5100;ID;ID;;"), f->cdsMaster);
    ASSERT_EQ(selector.items.size(), 2);
    // The link between field and selector is entered by hand, since the selector was made here and
    // not by the screen.
    TSelectorDependantField d;
    d.Field = f->cdsMaster->FieldByName("Code");
    d.DependantSelector = &selector;
    f->SelectorDependantFields.append(d);
    f->cdsMaster->First();
    ASSERT_EQ(f->cdsMaster->FieldByName("Code")->AsString(), "K1");
    f->cdsMaster->Next();
    // The second record has Code K2, which fails the first item's condition, so item 1 is
    // recorded. Going back to K1 records item 0.
    EXPECT_EQ(selector.oldSelectorIndex, 1);
    f->cdsMaster->Prior();
    EXPECT_EQ(selector.oldSelectorIndex, 0);
    // The selector is a local variable. The list must let go of its address before it is
    // destroyed, or a later scroll would use it.
    f->SelectorDependantFields.clear();
}

namespace {
// A main window that records the window tabs it is asked to select.
class TTabsMainWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    // Keeps the controls in the order of the calls, so the last entry is the tab that ends up
    // selected.
    void AddMdiChildInTV(TControl *Control) override { selected << Control; }
    QList<TControl *> selected;
};
}   // namespace

// Activating a screen whose chooser is open brings the chooser forward and selects the chooser's window tab.
TEST_F(BaseScreenTest, ActivatingAScreenWithAnOpenChooserSelectsTheChoosersTab)
{
    start({{5100, partners(2)}, {5104, partners(1)}});
    TTabsMainWindow main(nullptr);
    Application()->SetMainForm(&main);
    RequestForm(5100, {so_Normal});
    TfBase *list = open("TfTestPartners");
    ASSERT_NE(list, nullptr);
    RequestForm(5104, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, list, list);
    TfBase *chooser = open("TfTestRefreshing");
    ASSERT_NE(chooser, nullptr);
    // Opening the two screens has already selected tabs, so the record starts again before the
    // activation under test.
    main.selected.clear();
    list->FormActivate(list);
    ASSERT_FALSE(main.selected.isEmpty());
    EXPECT_EQ(main.selected.last(), chooser);
    // The screen's own tab is not even selected in passing.
    EXPECT_FALSE(main.selected.contains(list));
    // The screens are freed while the main window still exists, and the application lets go of the
    // window before it leaves the scope.
    FreeScreens();
    Application()->SetMainForm(nullptr);
}

// A character typed in a browsing grid opens the find dialog with it when it is a digit or a Latin or Cyrillic
// letter.
TEST_F(BaseScreenTest, TypingADigitOrALetterInAGridStartsTheSearch)
{
    start({{5112, partners(2)}});
    RequestForm(5112, {so_Normal});
    auto *f = dynamic_cast<TfTestFinding *>(open("TfTestFinding"));
    ASSERT_NE(f, nullptr);
    auto *grid = static_cast<TwwDBGrid *>(f->FindComponent("grdMaster"));
    f->SetActiveControl(grid);
    ASSERT_EQ(f->ActiveControl(), grid);
    // The refused letters show how narrow the ranges are: ї is Cyrillic but outside the run from А
    // to я, and À and é are Latin but accented. The sign and the space are no letters at all.
    struct Case {
        char16_t key;
        bool starts;
    } cases[] = {{u'5', true},  {u'k', true},       {u'Z', true},       {u'Ж', true},  {u'я', true},
                 {u'ї', false}, {u'\u00C0', false}, {u'\u00E9', false}, {u'-', false}, {u' ', false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        f->found.clear();
        // A fresh copy for each case, because the handler gets the key by reference and clears it
        // to keep it from going any further.
        QChar key(c.key);
        f->FormKeyPress(f, key);
        EXPECT_EQ(f->found, c.starts ? QStringList{QString(QChar(c.key))} : QStringList{});
        EXPECT_EQ(key.isNull(), c.starts);   // the key is consumed when it starts the search
    }
}
}
