// The row colour options editor against the real application server: the stored rules of a screen shown in its
// pages (one per dataset), rules typed, coloured in the colour dialog, moved and deleted, and stored in the
// screen's catalogue row; the stored form of each kind of value and how it is shown again; a page without rules
// keeps its place; an invalid row saves nothing.
#include "base/formbases/uEdColorOptions.h"

#include "base/formbases/BaseBrowseFields.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/FormCatalogue.h"
#include "base/connection/SessionState.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ColorOptionsEditorTestUnit {

namespace {

class ColorOptionsEditorTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("color-options")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The editor on the catalogue row of one screen, as the administrator opens it.
    TfEdColorOptions *open(int formId)
    {
        FreeScreens();
        const Variant filter =
            VarArrayOf({FilterRow(QStringLiteral("q.Form_Id"), QStringLiteral("="), Variant(formId), QString())});
        EXPECT_EQ(RequestForm(2255, {so_Normal}, filter), 0);
        auto *editor = FindOpenScreen<TfEdColorOptions>();
        EXPECT_NE(editor, nullptr);
        if (editor) EXPECT_EQ(editor->cdsMaster->FieldByName("ID")->AsInteger(), formId);
        return editor;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString storedColours(int queryId)
    {
        return stored(
            QStringLiteral("SELECT ifnull(LineColors, '<null>') FROM S_QueryList WHERE Id = %1").arg(queryId));
    }
    static QStringList row(TColorOptionsGrid *g, int r)
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c) cells << g->Cells(c, r);
        return cells;
    }
    // A rule typed as the user types it: each cell through its editor.
    static void type(TColorOptionsGrid *g, int r, const QStringList &cells)
    {
        while (g->RowCount() <= r) g->AddRow();
        for (int c = 0; c < cells.size() && c < 4; ++c) {
            g->SelectCell(c, r);
            if (!cells[c].isNull())
                ASSERT_TRUE(g->EnterCellText(c, r, cells[c])) << c << ": " << cells[c].toStdString();
        }
    }
    std::unique_ptr<TTestClient> peek;
};

// The rules of each "DsIndex" of a stored text, as "FieldName Operator Value Type_Ind Color".
QList<QStringList> rulesOf(const QString &xml)
{
    QList<QStringList> pages;
    QDomDocument doc;
    if (!doc.setContent(xml)) return pages;
    for (QDomElement ds = doc.documentElement().firstChildElement(); !ds.isNull(); ds = ds.nextSiblingElement()) {
        QStringList rules;
        for (QDomElement r = ds.firstChildElement(); !r.isNull(); r = r.nextSiblingElement()) {
            QStringList parts;
            for (const char *name : {"FieldName", "Operator", "Value", "Type_Ind", "Color"})
                parts << r.firstChildElement(QString::fromLatin1(name)).text();
            rules << parts.join(QLatin1Char(' '));
        }
        pages << rules;
    }
    return pages;
}

TEST_F(ColorOptionsEditorTest, TheStoredRulesOfAScreenAreShownOnTheirDatasetsPage)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = open(410);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Pages().size(), 1);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;
    EXPECT_EQ(editor->pcDynamicPages->Pages(0)->Caption(), "Контрагенти");
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(row(g, 1), (QStringList{"Блокиран", "=", "Да", "Фон", "12632319"}));
    EXPECT_EQ(row(g, 2), (QStringList{"Кредитен лимит", ">=", "40000", "Фон", "16772829"}));
    EXPECT_EQ(row(g, 3), (QStringList{"Кредитен лимит", "=", "0", "Текст", "8388608"}));
    // The field drop-down offers the filterable captions, an empty entry first.
    EXPECT_EQ(editor->Pages()[0].slFields.value(0), QString());
    EXPECT_TRUE(editor->Pages()[0].slFields.contains(QStringLiteral("Кредитен лимит")));
    // The preview paints each row by its own rule.
    TColor brush = clNone, font = clNone;
    g->CellColors(0, 1, brush, font);
    EXPECT_EQ(int(brush), 12632319);
    g->CellColors(0, 3, brush, font);
    EXPECT_EQ(int(font), 8388608);
    EXPECT_EQ(editor->cdsMaster->State(), dsBrowse);
}

TEST_F(ColorOptionsEditorTest, ARuleTypedAndColouredInTheDialogIsStoredAndShownAgain)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = open(410);
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;
    editor->SetActiveControl(g);
    // Down on the last row appends one; the new rule goes there.
    g->SelectCell(0, 3);
    Word down = VK_DOWN;
    editor->sgFilterKeyDown(g, down, 0);
    ASSERT_EQ(g->RowCount(), 5);
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    type(g, 4, {"Име", "Съдържа", "балкан", "Текст"});
    EXPECT_FALSE(g->EnterCellText(1, 4, QStringLiteral("!="))) << "the operator drop-down takes only its items";
    ui.ExpectColor(true, TColor(255));
    g->ClickCellButton(5, 4);
    EXPECT_EQ(g->Cells(4, 4), "255");
    // The new rule moves to the top: it wins over the others of its kind.
    g->SelectCell(0, 4);
    for (int i = 0; i < 3; ++i) editor->acLevelUp->Execute();
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(row(g, 1), (QStringList{"Име", "Съдържа", "балкан", "Текст", "255"}));
    editor->acLevelUp->Update();
    EXPECT_FALSE(editor->acLevelUp->Enabled());
    editor->acSave->Execute();
    EXPECT_EQ(editor->cdsMaster->State(), dsBrowse);
    const QList<QStringList> pages = rulesOf(storedColours(410));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0],
              (QStringList{"Name LIKE балкан 1 255", "Blocked = 1 0 12632319", "CreditLimit_LCY >= 40000 0 16772829",
                           "CreditLimit_LCY = 0 1 8388608"}));
    editor = open(410);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(row(editor->Pages()[0].ColorGrid, 1), (QStringList{"Име", "Съдържа", "балкан", "Текст", "255"}));
}

TEST_F(ColorOptionsEditorTest, EachKindOfValueIsStoredInItsFormAndShownAsTyped)
{
    login("SYSADMIN", "admin");
    struct Case {
        const char *field, *op, *value, *type;
        const char *storedRule;   // FieldName Operator Value Type_Ind Color
        const char *shownValue;
    };
    const Case cases[] = {
        {"Дата", "=", "15.03.2024", "Фон", "DocumentDate = 45366 0 -16777211", "15.03.2024"},
        {"Дата", ">=", "-1M", "Фон", "DocumentDate >= <#Param(-1M)#> 0 -16777211", "-1M"},
        {"Дата", "<", "<#Param(CURRENT_DATE)#>", "Текст", "DocumentDate < <#Param(CURRENT_DATE)#> 1 -16777211",
         "<#Param(CURRENT_DATE)#>"},
        {"Плащане в брой", "=", "Да", "Текст", "DirectPay = 1 1 -16777211", "Да"},
        {"Плащане в брой", "=", "Не", "Фон", "DirectPay = 0 0 -16777211", "Не"},
        {"Статус", "=", "Завършен", "Фон", "DocStatus = 1 0 -16777211", "Завършен"},
        {"Контрагент", "Съдържа", "ООД", "Фон", "N_Contragent_Name LIKE ООД 0 -16777211", "ООД"},
        {"Стойност без ДДС", ">", "<#Field(TotalVAT_LCY)#>", "Фон",
         "TotalValue_LCY > <#Field(TotalVAT_LCY)#> 0 -16777211", "<#Field(TotalVAT_LCY)#>"},
    };
    TfEdColorOptions *editor = open(10196);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Pages().size(), 1);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;
    g->SetRowCount(2);
    g->SetRows(1, {});
    int r = 1;
    for (const Case &c : cases) {
        type(g, r,
             {QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.value),
              QString::fromUtf8(c.type)});
        ++r;
    }
    // A type cell of another language is a background rule.
    type(g, r, {"Номер", "=", "ПД00000001", "Фон"});
    g->SetCells(3, r, QStringLiteral("Background"));
    editor->acSave->Execute();
    ASSERT_EQ(editor->cdsMaster->State(), dsBrowse);
    const QList<QStringList> pages = rulesOf(storedColours(10196));
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].size(), int(std::size(cases)) + 1);
    for (int i = 0; i < int(std::size(cases)); ++i) EXPECT_EQ(pages[0][i], QString::fromUtf8(cases[i].storedRule));
    EXPECT_EQ(pages[0].last(), "DocumentNo = ПД00000001 0 -16777211");
    editor = open(10196);
    ASSERT_NE(editor, nullptr);
    g = editor->Pages()[0].ColorGrid;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(g->Cells(0, i + 1), QString::fromUtf8(cases[i].field));
        EXPECT_EQ(g->Cells(1, i + 1), QString::fromUtf8(cases[i].op));
        EXPECT_EQ(g->Cells(2, i + 1), QString::fromUtf8(cases[i].shownValue)) << i;
    }
    EXPECT_EQ(g->Cells(3, int(std::size(cases)) + 1), "Фон");
}

TEST_F(ColorOptionsEditorTest, APageWithoutRulesKeepsItsPlaceAndNoRulesStoreNothing)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = open(10111);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Pages().size(), 2);
    EXPECT_EQ(editor->pcDynamicPages->Pages(1)->Caption(), "Редове на документ за продажба");
    type(editor->Pages()[1].ColorGrid, 1, {"Количество", ">", "5", "Фон"});
    editor->acSave->Execute();
    const QList<QStringList> pages = rulesOf(storedColours(10111));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].isEmpty());
    EXPECT_EQ(pages[1], (QStringList{"Quantity > 5 0 -16777211"}));
    // The only rule deleted: nothing is stored at all.
    editor = open(10111);
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *lines = editor->Pages()[1].ColorGrid;
    EXPECT_EQ(lines->Cells(0, 1), "Количество");
    editor->pcDynamicPages->SetActivePageIndex(1);
    editor->SetActiveControl(lines);
    lines->SelectCell(0, 1);
    editor->acDeleteColorRow->Update();
    ASSERT_TRUE(editor->acDeleteColorRow->Enabled());
    editor->acDeleteColorRow->Execute();
    EXPECT_EQ(lines->Cells(0, 1), QString());
    editor->acSave->Execute();
    EXPECT_EQ(storedColours(10111), "<null>");
}

TEST_F(ColorOptionsEditorTest, AnInvalidRowSavesNothingAndKeepsWhatWasTyped)
{
    login("SYSADMIN", "admin");
    const QString before = storedColours(410);
    TfEdColorOptions *editor = open(410);
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;
    // A field cell that names no field of the page (typed past the drop-down), and a date that is none.
    g->SetCells(0, 2, QStringLiteral("Няма такова"));
    editor->SetCdsState();
    ui.ExpectMessage(mrOk);
    editor->acSave->Execute();
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    EXPECT_TRUE(editor->StoreDataFailed());
    EXPECT_EQ(g->Cells(0, 2), "Няма такова");
    EXPECT_EQ(storedColours(410), before);

    editor = open(10196);
    ASSERT_NE(editor, nullptr);
    g = editor->Pages()[0].ColorGrid;
    type(g, 4, {"Дата", "=", "31.02.2024", "Фон"});
    ui.ExpectMessage(mrOk, QStringLiteral("31.02.2024"));
    const QString beforeReport = storedColours(10196);
    editor->acSave->Execute();
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    EXPECT_EQ(storedColours(10196), beforeReport);
}

TEST_F(ColorOptionsEditorTest, KeysAndMenusWorkTheRowsAndPutPlaceholdersIntoTheValue)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = open(410);
    ASSERT_NE(editor, nullptr);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;
    editor->SetActiveControl(g);
    g->SelectCell(2, 2);
    // The value column's menu is the placeholders', the others' the rows'.
    g->RightClickCell(2, 2);
    EXPECT_EQ(g->PopupMenu(), editor->pmValues.get());
    g->RightClickCell(1, 2);
    EXPECT_EQ(g->PopupMenu(), editor->pmStrGrid.get());
    const std::pair<TMenuItem *, const char *> items[] = {{editor->miCurrCompany, "<#Param(COMPANY_ID)#>"},
                                                          {editor->miCurrBG, "<#Param(BUSINESSGROUP_ID)#>"},
                                                          {editor->miCurrUser, "<#Param(USER_ID)#>"},
                                                          {editor->miCurrDate, "<#Param(CURRENT_DATE)#>"}};
    for (const auto &[item, text] : items) {
        item->Click();
        EXPECT_EQ(g->Cells(2, 2), QString::fromLatin1(text));
    }
    EXPECT_EQ(editor->cdsMaster->State(), dsEdit);
    // Delete removes the current row while more than one rule is left; the add action appends one.
    Word del = VK_DELETE;
    editor->sgFilterKeyDown(g, del, 0);
    EXPECT_EQ(g->RowCount(), 3);
    EXPECT_EQ(g->Cells(0, 2), "Кредитен лимит");
    editor->acAddColorRow->Execute();
    EXPECT_EQ(g->RowCount(), 4);
    g->SelectCell(0, 1);
    editor->acLevelDown->Execute();
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Cells(0, 2), "Блокиран");
    // The record is never inserted or deleted here.
    EXPECT_FALSE(editor->CheckDataModification(false, true, false));
    EXPECT_FALSE(editor->CheckDataModification(false, false, true));
    editor->acCancel->Execute();
}

TEST_F(ColorOptionsEditorTest, TheValueButtonPicksADayALookedUpValueAndTheMenuAFieldOfTheRecord)
{
    login("SYSADMIN", "admin");
    TfEdColorOptions *editor = open(10111);
    ASSERT_NE(editor, nullptr);
    editor->pcDynamicPages->SetActivePageIndex(0);
    TColorOptionsGrid *g = editor->Pages()[0].ColorGrid;

    // A date rule: the button opens the drop-down calendar; the day chosen there is the value.
    type(g, 1, {"Дата", "="});
    ASSERT_EQ(g->EditorType(2, 1), TColorGridEditor::edEditBtn);
    g->ClickCellButton(2, 1);
    auto *picker = dynamic_cast<TfDateSelectorForm *>(editor->DateSelector());
    ASSERT_NE(picker, nullptr);
    picker->Calendar->SetDate(EncodeDate(2024, 3, 15));
    Word enter = VK_RETURN;
    picker->FormKeyDown(picker, enter, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(g->Cells(2, 1), "15.03.2024");   // "/" is the date separator of the day format
    EXPECT_EQ(editor->DateSelector(), nullptr);

    // A lookup field's rule: the chosen records' values of the field, joined by "|".
    type(g, 2, {"Код на контрагент", "="});
    ASSERT_EQ(g->EditorType(2, 2), TColorGridEditor::edEditBtn);
    g->SetTag(2);
    auto line = [](const char *id, const char *code) {
        TRecordLine l;
        for (const auto &[name, value] : {std::pair{"Id", id}, std::pair{"Code", code}}) {
            TFieldSet f;
            f.FieldName = QString::fromLatin1(name);
            f.FieldValue = Variant(QString::fromUtf8(value));
            l << f;
        }
        return l;
    };
    EXPECT_TRUE(editor->ProcessSelectedRecords(TSelectionList{line("1", "K-0001"), line("3", "K-0003")},
                                               {so_SelectMulty}, false));
    EXPECT_EQ(g->Cells(2, 2), "K-0001|K-0003");

    // The value menu's field item: the field chosen in the field list stands for the record's value.
    type(g, 3, {"Стойност без ДДС", ">"});
    g->SelectCell(2, 3);
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfBrFields *>(f);
            ASSERT_NE(d, nullptr);
            d->lbFields->SetItemIndex(d->lbFields->Items()->IndexOf(QStringLiteral("Стойност с ДДС")));
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfBrFields"));
    editor->miFields->Click();
    EXPECT_EQ(g->Cells(2, 3), "<#Field(TotalVAT_LCY)#>");
    editor->acSave->Execute();
    const QList<QStringList> pages = rulesOf(storedColours(10111));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0],
              (QStringList{"DocumentDate = 45366 0 -16777211", "N_Contragent_Code = K-0001|K-0003 0 -16777211",
                           "TotalValue_LCY > <#Field(TotalVAT_LCY)#> 0 -16777211"}));
}

}   // namespace
}   // namespace ColorOptionsEditorTestUnit
