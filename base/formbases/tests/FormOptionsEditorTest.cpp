// The screen options editor against the real application server, over a probe screen with fields of every kind:
// the criteria and order rows as stored texts and shown again, a lookup's several choices, the row keys and
// menus, rows that cannot be stored, the saved texts on the server and the configured screen opening with them
// without a new login, and who may edit them.
#include "base/formbases/uEdFormOptions.h"

#include "base/connection/SessionState.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "appserver/db/PackageData.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FormOptionsEditorTestUnit {

namespace {

class TfFormOptionsProbe : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
};

CORVAN_SCREEN(TfFormOptionsProbe, R"~(
object grdMaster: TwwDBGrid DataSource=dsMaster Align=alClient ReadOnly=true
)~");

const int kProbe = 49985;

class FormOptionsEditorTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/formbases/tests/FormOptionsProbe/server"));
        classCount = FormClassCount();
        if (!GetRegisterFormClass(QStringLiteral("TfFormOptionsProbe"))) RegisterFormClass<TfFormOptionsProbe>();
        SetUpScreens(QStringLiteral("form-options"));
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        if (classCount >= 0) DropFormClassesFrom(classCount);
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    // The editor on the catalogue row of one screen, as the administrator opens it.
    TfEdFormOptions *open(int formId = kProbe)
    {
        FreeScreens();
        const Variant filter =
            VarArrayOf({FilterRow(QStringLiteral("q.Form_Id"), QStringLiteral("="), Variant(formId), QString())});
        EXPECT_EQ(RequestForm(2690, {so_Normal}, filter), 0);
        auto *editor = FindOpenScreen<TfEdFormOptions>();
        EXPECT_NE(editor, nullptr);
        if (editor) EXPECT_EQ(editor->cdsMaster->FieldByName("ID")->AsInteger(), formId);
        return editor;
    }
    QString stored(const char *column, int formId = kProbe)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(
            QStringLiteral("SELECT ifnull(%1, '<null>') FROM S_QueryList WHERE Form_Id = %2 AND Ds_Index = 0")
                .arg(QLatin1String(column))
                .arg(formId)));
    }
    // A row typed as the user types it: each cell through its editor.
    static void type(TColorOptionsGrid *g, int r, const QStringList &cells)
    {
        while (g->RowCount() <= r) g->AddRow();
        for (int c = 0; c < cells.size(); ++c) {
            g->SelectCell(c, r);
            if (!cells[c].isNull())
                ASSERT_TRUE(g->EnterCellText(c, r, cells[c])) << c << ": " << cells[c].toStdString();
        }
    }
    static void clear(TColorOptionsGrid *g)
    {
        g->SetRowCount(2);
        for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, 1, QString());
    }
    static QStringList row(TColorOptionsGrid *g, int r)
    {
        QStringList cells;
        for (int c = 0; c < g->ColCount(); ++c) cells << g->Cells(c, r);
        return cells;
    }
    // The names of the probe screen's records as it shows them.
    QStringList probeNames()
    {
        FreeScreens();
        EXPECT_EQ(RequestForm(kProbe, {so_Normal}), 0);
        auto *probe = FindOpenScreen<TfFormOptionsProbe>();
        QStringList names;
        if (!probe) {
            ADD_FAILURE() << "the probe screen did not open";
            return names;
        }
        TClientDataSet *cds = probe->cdsMaster;
        for (cds->First(); !cds->Eof(); cds->Next()) names << cds->FieldByName("Name")->AsString();
        FreeScreens();
        return names;
    }
    std::unique_ptr<TTestClient> peek;
    int classCount = -1;
};

TEST_F(FormOptionsEditorTest, TheFieldChoiceOffersTheFilterableCaptionsButNotTheExpressionKinds)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cdsMaster->FieldByName("Caption")->AsString(), "Проба на настройки на екран");
    // Sorted, an empty entry first; the date-time field (kind 9) and the hidden ones are not offered.
    EXPECT_EQ(editor->Fields(), (QStringList{"", "Активен", "Вид", "Група", "Дата", "Име"}));
    EXPECT_EQ(editor->Operators(), (QStringList{"=", ">", "<", ">=", "<=", "<>", "Съдържа"}));
    EXPECT_EQ(editor->Unions(), (QStringList{"", "И", "ИЛИ"}));
    EXPECT_EQ(editor->sgFilter->Cells(0, 0), "Поле");
    EXPECT_EQ(editor->sgOrder->Cells(1, 0), "Подредба");
    // The value cell's editor follows the field's kind.
    TColorOptionsGrid *g = editor->sgFilter;
    const std::pair<const char *, TColorGridEditor> kinds[] = {{"Име", TColorGridEditor::edNormal},
                                                               {"Дата", TColorGridEditor::edEditBtn},
                                                               {"Активен", TColorGridEditor::edComboList},
                                                               {"Вид", TColorGridEditor::edComboList},
                                                               {"Група", TColorGridEditor::edEditBtn}};
    for (const auto &[field, kind] : kinds) {
        type(g, 1, {QString::fromUtf8(field)});
        EXPECT_EQ(g->EditorType(2, 1), kind) << field;
    }
    type(g, 1, {"Вид"});
    g->EditorType(2, 1);
    EXPECT_EQ(g->ComboItems(), (QStringList{"Стока", "Услуга", "Комплект"}));
    EXPECT_FALSE(g->EnterCellText(0, 1, QStringLiteral("Създаден"))) << "kind 9 is not in the field choice";
    EXPECT_FALSE(g->EnterCellText(1, 1, QStringLiteral("!=")));
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit) << "a typed cell puts the record into edit";
    editor->acCancel->Execute();
}

TEST_F(FormOptionsEditorTest, CriteriaRowsAreStoredAsTheCompactFilterTextAndShownAgain)
{
    login("SYSADMIN", "admin");
    struct Case {
        QList<QStringList> rows;   // field, operator, value, joiner
        const char *stored;
        QList<QStringList> shown;   // as the grid shows the stored text again (empty: as typed)
    };
    const Case cases[] = {
        // The last piece keeps its comma when its joiner is empty...
        {{{"Име", "=", "ABC", "И"}, {"Дата", ">=", "-1M", ""}}, "N.Name,=,ABC,&N.DocDate,>=,<#Param(-1M)#>,", {}},
        // ...and loses comma and joiner when it has one.
        {{{"Име", "=", "ABC", "И"}, {"Дата", ">=", "-1M", "И"}},
         "N.Name,=,ABC,&N.DocDate,>=,<#Param(-1M)#>",
         {{"Име", "=", "ABC", "И"}, {"Дата", ">=", "-1M", ""}}},
        {{{"Име", "Съдържа", "Б%", "ИЛИ"}, {"Активен", "=", "Да", ""}}, "N.Name,LIKE,Б%,|N.Active,=,1,", {}},
        {{{"Активен", "<>", "Не", ""}}, "N.Active,<>,0,", {}},
        {{{"Вид", "=", "Комплект", ""}}, "N.Kind,=,2,", {}},
        {{{"Дата", "<", "15.03.2024", ""}}, "N.DocDate,<,20240315,", {{"Дата", "<", "20240315", ""}}},
        {{{"Дата", "<=", "<#Param(CURRENT_DATE)#>", ""}}, "N.DocDate,<=,<#Param(CURRENT_DATE)#>,", {}},
        {{{"Име", "=", "<#Param(USER_FILTER)#>", ""}}, "N.Name,=,<#Param(USER_FILTER)#>,", {}},
        // Several choices of a lookup are a bracketed group of OR rows, read back as one value.
        {{{"Група", "=", "G1|G2", "И"}, {"Активен", "=", "Да", ""}},
         "(N.Group_Id,=,G1,|N.Group_Id,=,G2,)&N.Active,=,1,",
         {}},
        {{{"Активен", "=", "Да", "И"}, {"Група", "=", "G1|G2|G3", ""}},
         "N.Active,=,1,&(N.Group_Id,=,G1,|N.Group_Id,=,G2,|N.Group_Id,=,G3,)",
         {}},
    };
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        clear(editor->sgFilter);
        for (int r = 0; r < c.rows.size(); ++r) type(editor->sgFilter, r + 1, c.rows[r]);
        QString text;
        ASSERT_TRUE(editor->GenerateFilter(text));
        EXPECT_EQ(text, QString::fromUtf8(c.stored));
        clear(editor->sgFilter);
        int next = 1;
        editor->FillGridFromFilter(text, next);
        const QList<QStringList> &shown = c.shown.isEmpty() ? c.rows : c.shown;
        EXPECT_EQ(next, int(shown.size()) + 1);
        EXPECT_EQ(editor->sgFilter->RowCount(), qMax(next, 2));
        for (int r = 0; r < shown.size(); ++r) EXPECT_EQ(row(editor->sgFilter, r + 1), shown[r]) << r;
    }
    editor->acCancel->Execute();
}

TEST_F(FormOptionsEditorTest, OrderRowsAreStoredAsAnOrderListAndShownAgain)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->sgOrder;
    type(g, 1, {"Име", "Низходящ"});
    type(g, 2, {"Дата", "Възходящ"});
    EXPECT_EQ(editor->GenerateOrder(), "N.Name DESC,N.DocDate ASC");
    clear(g);
    EXPECT_EQ(editor->GenerateOrder(), "");
    editor->FillGridFromOrder(QStringLiteral("N.Name DESC,N.DocDate ASC"));
    EXPECT_EQ(row(g, 1), (QStringList{"Име", "Низходящ"}));
    EXPECT_EQ(row(g, 2), (QStringList{"Дата", "Възходящ"}));
    // An item without a direction is ascending; one of a column that is no filter field stays as it stands, so
    // the items after it are not lost.
    clear(g);
    editor->FillGridFromOrder(QStringLiteral("N.Kind, Id DESC, N.Name DESC"));
    EXPECT_EQ(row(g, 1), (QStringList{"Вид", "Възходящ"}));
    EXPECT_EQ(row(g, 2), (QStringList{"Id", "Низходящ"}));
    EXPECT_EQ(row(g, 3), (QStringList{"Име", "Низходящ"}));
    EXPECT_EQ(editor->GenerateOrder(), "N.Kind ASC,Id DESC,N.Name DESC");
    // A typed text that names no field is not written.
    g->SetCells(0, 2, QStringLiteral("Няма такова"));
    EXPECT_EQ(editor->GenerateOrder(), "N.Kind ASC,N.Name DESC");
    editor->acCancel->Execute();
}

TEST_F(FormOptionsEditorTest, ALookupsChoicesAreJoinedAndTheDateButtonPicksADay)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->sgFilter;
    type(g, 1, {"Група", "="});
    ASSERT_EQ(g->EditorType(2, 1), TColorGridEditor::edEditBtn);
    g->SetTag(1);
    auto line = [](const char *id) {
        TFieldSet f;
        f.FieldName = QStringLiteral("Id");
        f.FieldValue = Variant(QString::fromUtf8(id));
        return TRecordLine{f};
    };
    EXPECT_TRUE(editor->ProcessSelectedRecords(TSelectionList{line("A"), line("B")}, {so_SelectMulty}, false));
    EXPECT_EQ(g->Cells(2, 1), "A|B");
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);

    type(g, 1, {QString(), QString(), QString(), "И"});
    type(g, 2, {"Дата", "="});
    g->ClickCellButton(2, 2);
    auto *picker = dynamic_cast<TfDateSelectorForm *>(editor->DateSelector());
    ASSERT_NE(picker, nullptr);
    picker->Calendar->SetDate(EncodeDate(2024, 3, 15));
    Word enter = VK_RETURN;
    picker->FormKeyDown(picker, enter, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(g->Cells(2, 2), "15.03.2024");
    QString text;
    ASSERT_TRUE(editor->GenerateFilter(text));
    EXPECT_EQ(text, "(N.Group_Id,=,A,|N.Group_Id,=,B,)&N.DocDate,=,20240315,");
    editor->acCancel->Execute();
}

TEST_F(FormOptionsEditorTest, KeysAndMenusAddAndDeleteRowsAndPutParametersIntoTheValue)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->sgFilter;
    editor->SetActiveControl(g);
    type(g, 1, {"Име", "=", "ABC"});
    editor->acCancel->Execute();
    // Delete with one data row does nothing; the menu's delete blanks the only row.
    g->SelectCell(0, 1);
    Word del = VK_DELETE;
    editor->sgFilterKeyDown(g, del, 0);
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(0, 1), "Име");
    EXPECT_EQ(editor->cdsMaster->State(), dsBrowse);
    editor->miDeleteRow->Click();
    EXPECT_EQ(row(g, 1), (QStringList{"", "", "", ""}));
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    // Down on the last row adds one and joins the row left with "И" (a joiner chosen stays).
    type(g, 1, {"Име", "=", "ABC"});
    g->SelectCell(0, 1);
    Word down = VK_DOWN;
    editor->sgFilterKeyDown(g, down, 0);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(3, 1), "И");
    type(g, 2, {"Активен", "=", "Да", "ИЛИ"});
    g->SelectCell(0, 2);
    down = VK_DOWN;
    editor->sgFilterKeyDown(g, down, 0);
    EXPECT_EQ(g->Cells(3, 2), "ИЛИ");
    EXPECT_EQ(g->RowCount(), 4);
    // Delete with more rows takes the current one out.
    g->SelectCell(0, 1);
    del = VK_DELETE;
    editor->sgFilterKeyDown(g, del, 0);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(0, 1), "Активен");
    // The value column's menu holds the parameters, the other columns' the rows.
    g->RightClickCell(2, 1);
    EXPECT_EQ(g->PopupMenu(), editor->pmValues.get());
    g->RightClickCell(0, 1);
    EXPECT_EQ(g->PopupMenu(), editor->pmStrGrid.get());
    g->SelectCell(2, 1);
    const std::pair<TMenuItem *, const char *> items[] = {{editor->miCurrCompany, "<#Param(COMPANY_ID)#>"},
                                                          {editor->miCurrBG, "<#Param(BUSINESSGROUP_ID)#>"},
                                                          {editor->miCurrUser, "<#Param(USER_ID)#>"},
                                                          {editor->miCurrDate, "<#Param(CURRENT_DATE)#>"},
                                                          {editor->miRuntime, "<#Param(USER_FILTER)#>"}};
    for (const auto &[item, text] : items) {
        item->Click();
        EXPECT_EQ(g->Cells(2, 1), QString::fromLatin1(text));
    }
    editor->miAddRow->Click();
    EXPECT_EQ(g->RowCount(), 4);
    // The record is never inserted or deleted here: insert means edit.
    EXPECT_FALSE(editor->CheckDataModification(false, true, false));
    EXPECT_FALSE(editor->CheckDataModification(false, false, true));
    editor->acCancel->Execute();
    editor->UpdateActionState();
    EXPECT_FALSE(editor->acInsertRecord->Enabled());
    EXPECT_FALSE(editor->acDeleteRecord->Enabled());
    editor->acInsertRecordExecute(editor);
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    editor->acCancel->Execute();
}

TEST_F(FormOptionsEditorTest, TheSavedFilterAndOrderAreWhatTheConfiguredScreenOpensWithWithoutANewLogin)
{
    login("SYSADMIN", "admin");
    // The screen opened once: its catalogue entry is in memory from then on.
    EXPECT_EQ(probeNames(), (QStringList{"Алфа", "Бета", "Гама", "Делта", "Епсилон"}));
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    type(editor->sgFilter, 1, {"Активен", "=", "Да", "И"});
    type(editor->sgFilter, 2, {"Група", "=", "G1|G2"});
    type(editor->sgOrder, 1, {"Име", "Низходящ"});
    editor->acSave->Execute();
    EXPECT_EQ(editor->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(stored("FormFilter"), "N.Active,=,1,&(N.Group_Id,=,G1,|N.Group_Id,=,G2,)");
    EXPECT_EQ(stored("OrderBy"), "N.Name DESC");
    EXPECT_EQ(probeNames(), (QStringList{"Делта", "Гама", "Алфа"}));
    // Shown again as saved.
    editor = open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(row(editor->sgFilter, 1), (QStringList{"Активен", "=", "Да", "И"}));
    EXPECT_EQ(row(editor->sgFilter, 2), (QStringList{"Група", "=", "G1|G2", ""}));
    EXPECT_EQ(row(editor->sgOrder, 1), (QStringList{"Име", "Низходящ"}));
    // Every row taken out: the screen opens unfiltered in its own order.
    editor->SetActiveControl(editor->sgFilter.get());
    editor->sgFilter->SelectCell(0, 1);
    editor->miDeleteRow->Click();
    editor->miDeleteRow->Click();
    editor->SetActiveControl(editor->sgOrder.get());
    editor->miDeleteRow->Click();
    editor->acSave->Execute();
    EXPECT_EQ(stored("FormFilter"), "<null>");
    EXPECT_EQ(stored("OrderBy"), "<null>");
    EXPECT_EQ(probeNames(), (QStringList{"Алфа", "Бета", "Гама", "Делта", "Епсилон"}));
}

TEST_F(FormOptionsEditorTest, ARowThatCannotBeStoredSavesNothingAndTheCatalogueKeepsItsFilter)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    type(editor->sgFilter, 1, {"Активен", "=", "Да", ""});
    editor->acSave->Execute();
    ASSERT_EQ(stored("FormFilter"), "N.Active,=,1,");
    EXPECT_EQ(probeNames(), (QStringList{"Алфа", "Гама", "Делта", "Епсилон"}));
    struct Case {
        QStringList row;   // set as they stand, past the drop-downs
        const char *said;
    };
    const Case cases[] = {
        {{"Дата", "=", "31.02.2024", ""}, "31.02.2024"},   // no date
        {{"Име", "=", "a,b", ""}, "a,b"},                  // the text's own separators
        {{"Име", "=", "a&b", ""}, "a&b"},
        {{"Няма такова", "=", "1", ""}, "Няма такова"},   // no field of the screen
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        editor = open();
        ASSERT_NE(editor, nullptr);
        type(editor->sgFilter, 1, {"Име", "=", "Алфа", "И"});
        editor->sgFilter->SetRowCount(3);
        for (int col = 0; col < 4; ++col) editor->sgFilter->SetCells(col, 2, c.row[col]);
        ui.ExpectMessage(mrOk, QString::fromUtf8(c.said));
        editor->acSave->Execute();
        EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
        EXPECT_EQ(editor->sgFilter->Cells(2, 2), c.row[2]) << "what was typed stays";
        EXPECT_EQ(stored("FormFilter"), "N.Active,=,1,");
        editor->acCancel->Execute();
    }
    // The screen still opens with the filter the server holds.
    EXPECT_EQ(probeNames(), (QStringList{"Алфа", "Гама", "Делта", "Епсилон"}));
}

TEST_F(FormOptionsEditorTest, AStoredCriterionOfAFieldTheScreenLacksIsSaidWhenShown)
{
    login("SYSADMIN", "admin");
    TfEdFormOptions *editor = open();
    ASSERT_NE(editor, nullptr);
    clear(editor->sgFilter);
    int next = 1;
    ui.ExpectMessage(mrOk, QStringLiteral("X.Gone"));
    editor->FillGridFromFilter(QStringLiteral("X.Gone,=,1,&N.Name,LIKE,А%,"), next);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(row(editor->sgFilter, 1), (QStringList{"Име", "Съдържа", "А%", ""}));
}

TEST_F(FormOptionsEditorTest, OnlyAnAdministratorOpensOrWritesTheScreensOptions)
{
    login("DEMO", "demo");
    ui.ExpectMessage(mrOk, QStringLiteral("2690"));
    const Variant filter =
        VarArrayOf({FilterRow(QStringLiteral("q.Form_Id"), QStringLiteral("="), Variant(kProbe), QString())});
    EXPECT_EQ(RequestForm(2690, {so_Normal}, filter), 0);
    Application()->ProcessMessages();
    TfEdFormOptions *refused = FindOpenScreen<TfEdFormOptions>();
    EXPECT_TRUE(!refused || !refused->Visible());
    // Nor past the screen, through the free SQL of the session.
    EXPECT_NE(dm->GetServerMethods()->ExecuteSQLScript(
                  QStringLiteral("UPDATE S_QueryList SET FormFilter = 'N.Active,=,0,' WHERE Form_Id = 49985")),
              0);
    EXPECT_EQ(stored("FormFilter"), "<null>");
}

}   // namespace
}   // namespace FormOptionsEditorTestUnit
