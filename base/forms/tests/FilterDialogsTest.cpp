// The sort, search, field filter and column-setup dialogs on a local dataset: the order the sort grid makes,
// the search's direction, scope, whole-word and stop rules, the value the field filter hands on, and the column
// list's order, ticks, drags and what applying does to the grid.
#include "base/forms/SelectorControls.h"
#include "base/forms/uColumnsProps.h"
#include "base/forms/uFieldFilter.h"
#include "base/forms/uSearch.h"
#include "base/forms/uSort.h"

#include "base/forms/Base.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/FormCatalogue.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"
#include "testkit/ScreenServices.h"
#include "testkit/Screens.h"
#include "testkit/UiFixture.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FilterDialogsTestUnit {

namespace {
class FilterDialogsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        owner = New<TForm>(nullptr);
        cds = new TClientDataSet(owner);
        cds->AddFieldDef("Id", TFieldType::ftInteger);
        cds->AddFieldDef("Code", TFieldType::ftWideString, 20);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 60);
        cds->AddFieldDef("City", TFieldType::ftWideString, 30);
        cds->CreateDataSet();
        const char *rows[][3] = {{"K-1", "Агро Дунав ЕООД", "Русе"},
                                 {"K-2", "Балкан Логистик ООД", "София"},
                                 {"K-3", "Логистик Плюс АД", "Варна"},
                                 {"K-4", "Нова Логистика ООД", "София"},
                                 {"K-5", "Тракия Трейд ООД", "Пловдив"}};
        int id = 1;
        for (const auto &r : rows) {
            cds->Append();
            cds->FieldByName("Id")->SetAsInteger(id++);
            cds->FieldByName("Code")->SetAsString(QString::fromUtf8(r[0]));
            cds->FieldByName("Name")->SetAsString(QString::fromUtf8(r[1]));
            cds->FieldByName("City")->SetAsString(QString::fromUtf8(r[2]));
            cds->Post();
        }
        const char *labels[] = {"Номер", "Код", "Име", "Град"};
        for (int i = 0; i < 4; ++i) {
            TField *f = cds->Fields()[i];
            f->SetDisplayLabel(QString::fromUtf8(labels[i]));
            f->SetOrigin("c." + f->FieldName());
            f->SetVisible(i > 0);
            f->SetTag(i > 0 ? ftbVisible | ftbFilterable : 0);
        }
        cds->First();
    }
    void TearDown() override
    {
        FreeComponentNow(owner);
        UiTest::TearDown();
    }
    QString current() const { return cds->FieldByName("Code")->AsString(); }
    TForm *owner = nullptr;
    TClientDataSet *cds = nullptr;
};
}

TEST_F(FilterDialogsTest, TheSortGridMakesTheOrderAndReadsTheCurrentOne)
{
    auto *dlg = New<TfSort>(owner);
    dlg->PrepareSortForm(cds, "c.City DESC, c.Code");
    EXPECT_EQ(dlg->SortedCount(), 2);
    EXPECT_EQ(dlg->sgSorted->Cells(0, 1), "Град");
    EXPECT_EQ(dlg->sgSorted->Cells(1, 1), "Низходящ");
    EXPECT_EQ(dlg->sgSorted->Cells(1, 2), "Възходящ");
    EXPECT_EQ(dlg->lbUnsorted->Items()->ToStringList(), QStringList{"Име"});   // hidden and sorted ones are not offered
    EXPECT_EQ(dlg->BuildOrder(), "c.City DESC, c.Code ASC");
    // The direction box shows the selected row's direction, from the start and as the selection moves.
    EXPECT_EQ(dlg->sgSorted->Row(), 1);
    EXPECT_EQ(dlg->cbxOrder->ItemIndex(), 1);
    dlg->sgSorted->SetRow(2);
    EXPECT_EQ(dlg->cbxOrder->ItemIndex(), 0);
    dlg->sgSorted->SetRow(1);
    EXPECT_EQ(dlg->cbxOrder->ItemIndex(), 1);
    // Two rows, the second set descending: origins with their directions joined by ", ".
    dlg->sgSorted->SetRow(1);
    dlg->acRemoveFromSort->Execute();
    EXPECT_EQ(dlg->SortedCount(), 1);
    EXPECT_EQ(dlg->cbxOrder->ItemIndex(), 0);   // the row that moved up: c.Code ascending
    EXPECT_EQ(dlg->lbUnsorted->Items()->ToStringList(), (QStringList{"Град", "Име"}));
    dlg->lbUnsorted->SetItemIndex(dlg->lbUnsorted->Items()->IndexOf("Име"));
    dlg->acTransfToSort->Execute();
    dlg->sgSorted->SetRow(2);
    dlg->cbxOrder->SelectItem(1);
    EXPECT_EQ(dlg->BuildOrder(), "c.Code ASC, c.Name DESC");
    // The items of an order without blanks, for matching.
    EXPECT_EQ(dlg->SortOrderToStringList("c.Code ASC, c.Name"), (QStringList{"c.CodeASC", "c.Name"}));
    // An order naming a field the dataset lacks keeps only the fields it has.
    auto *other = New<TfSort>(owner);
    other->PrepareSortForm(cds, "c.Gone DESC, c.Name");
    EXPECT_EQ(other->BuildOrder(), "c.Name ASC");
    FreeComponentNow(other);
    FreeComponentNow(dlg);
}

TEST_F(FilterDialogsTest, TheSearchFollowsDirectionScopeCaseAndWholeWords)
{
    auto *dlg = New<TfSearch>(owner);
    dlg->PrepareSearch(cds, cds->FieldByName("Name"), QString());
    struct Case {
        const char *name;
        const char *text;
        int direction, scope;
        bool caseSensitive, wholeWords;
        const char *startAt;   // code of the record the search starts on
        int action;            // 0 search, 1 next
        const char *found;     // code of the record found, or "" for none (the start record stays)
    } cases[] = {
        {"forward from the start", "логистик", 0, 0, false, false, "K-5", 0, "K-2"},
        {"next moves on first", "логистик", 0, 1, false, false, "K-2", 1, "K-3"},
        {"from the current record examines it", "логистик", 0, 1, false, false, "K-3", 0, "K-3"},
        {"backward from the end", "логистик", 1, 0, false, false, "K-1", 0, "K-4"},
        {"backward next starts before", "логистик", 1, 1, false, false, "K-4", 1, "K-3"},
        {"case sensitive", "логистик", 0, 0, true, false, "K-1", 0, ""},
        {"case sensitive match", "Логистик", 0, 0, true, false, "K-1", 0, "K-2"},
        // Whole words: only the first occurrence counts ("Логистика" holds "Логистик" inside a word).
        {"whole word", "Логистик", 0, 0, false, true, "K-1", 0, "K-2"},
        {"whole word not inside a word", "Логистик", 0, 1, false, true, "K-4", 0, ""},
        {"nothing found", "няма", 0, 0, false, false, "K-3", 0, ""},
        // An empty text occurs nowhere: the search finds nothing and stays where it was.
        {"empty text", "", 0, 0, false, false, "K-3", 0, ""},
        {"empty text, next", "", 0, 1, false, false, "K-3", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cds->Locate("Code", Variant(QString::fromLatin1(c.startAt))));
        dlg->eSearchValue->SetText(QString::fromUtf8(c.text));
        dlg->rgDirection->SetItemIndex(c.direction);
        dlg->rgScope->SetItemIndex(c.scope);
        dlg->cbCaseSensitive->SetChecked(c.caseSensitive);
        dlg->cbWholeWords->SetChecked(c.wholeWords);
        if (!*c.found) ui.ExpectMessage(mrOk, QString::fromUtf8("[%1] не е намерена").arg(QString::fromUtf8(c.text)));
        (c.action == 1 ? dlg->acSearchNext : dlg->acSearch)->Execute();
        EXPECT_EQ(dlg->LastSearchFound(), *c.found != 0);
        EXPECT_EQ(current(), QString::fromLatin1(*c.found ? c.found : c.startAt));
        EXPECT_EQ(ui.PendingExpectations(), 0);
    }
    // Typing searches without a message when the option is on.
    cds->First();
    dlg->cbWholeWords->SetChecked(false);
    dlg->cbCaseSensitive->SetChecked(false);
    dlg->cbEditOnTyping->SetChecked(true);
    dlg->eSearchValue->SetText("тракия");
    EXPECT_EQ(current(), "K-5");
    dlg->eSearchValue->SetText("тракияx");
    EXPECT_EQ(current(), "K-5");   // no match: back where it was, no message
    FreeComponentNow(dlg);
}

TEST_F(FilterDialogsTest, StopEndsALongSearchAsOneWithoutAMatch)
{
    auto *dlg = New<TfSearch>(owner);
    dlg->PrepareSearch(cds, cds->FieldByName("Name"), "няма такъв");
    cds->Locate("Code", Variant("K-2"));
    // "Стоп" pressed while the search lets pending work run.
    Application()->Queue([dlg] { dlg->btnStop->Click(); });
    ui.ExpectMessage(mrOk, "не е намерена");
    dlg->acSearch->Execute();
    EXPECT_TRUE(dlg->Stopped);
    EXPECT_FALSE(dlg->LastSearchFound());
    EXPECT_EQ(current(), "K-2");
    FreeComponentNow(dlg);
}

TEST_F(FilterDialogsTest, ASearchSwitchesFetchingOnDemandBackOn)
{
    auto *dlg = New<TfSearch>(owner);
    dlg->PrepareSearch(cds, cds->FieldByName("Name"), QStringLiteral("Тракия"));
    for (const char *text : {"Тракия", "няма"}) {
        SCOPED_TRACE(text);
        cds->SetFetchOnDemand(false);   // as a save leaves it while it runs
        dlg->eSearchValue->SetText(QString::fromUtf8(text));
        if (QByteArray(text) == "няма") ui.ExpectMessage(mrOk, "не е намерена");
        dlg->acSearch->Execute();
        EXPECT_TRUE(cds->FetchOnDemand());
    }
    FreeComponentNow(dlg);
}

namespace {
// A list with a read-only grid over the rows of the fixture.
class TfFindOnTypeProbe : public TfBase {
public:
    using TfBase::TfBase;
};
const TScreenDeclaration FindOnTypeProbeDecl(typeid(TfFindOnTypeProbe), R"~(
object grdList: TwwDBGrid DataSource=dsMaster Align=alClient ReadOnly=true
)~");
}   // namespace

TEST_F(FilterDialogsTest, TypingADigitOrALatinOrCyrillicLetterInAListStartsTheSearchWithIt)
{
    auto *list = new TfFindOnTypeProbe(nullptr);
    list->Construct();
    list->dsMaster->SetDataSet(cds);
    auto *grid = static_cast<TwwDBGrid *>(list->FindComponent("grdList"));
    list->SetActiveControl(grid);
    grid->SetSelectedIndex(0);
    struct TCase {
        const char16_t *key;
        bool starts;
    } cases[] = {{u"Ж", true},  {u"я", true},  {u"А", true},  {u"k", true}, {u"7", true},
                 {u"À", false}, {u"ÿ", false}, {u"-", false}, {u"Ё", false}};
    for (const TCase &c : cases) {
        const QChar typed(c.key[0]);
        SCOPED_TRACE(QString(typed).toStdString());
        QString searched;
        if (c.starts)
            ui.ExpectModal(
                [&](TCustomForm *f) {
                    searched = static_cast<TfSearch *>(f)->eSearchValue->Text();
                    f->SetModalResult(mrCancel);
                },
                QStringLiteral("TfSearch"));
        QChar key = typed;
        list->FormKeyPress(list, key);
        EXPECT_EQ(key.isNull(), c.starts);
        EXPECT_EQ(searched, c.starts ? QString(typed) : QString());
    }
    list->dsMaster->SetDataSet(nullptr);
    FreeComponentNow(list);
}

TEST_F(FilterDialogsTest, TheFieldFilterValueFollowsTheFullMatchOption)
{
    auto *dlg = New<TfFilterFields>(owner);
    dlg->Fld = cds->FieldByName("Name");
    struct Case {
        const char *typed;
        bool fullMatch;
        const char *value;
    } cases[] = {{"abc", false, "*abc*"}, {"abc", true, "abc"}, {"  abc ", false, "*abc*"}, {"ab*", false, "ab*"},
                 {"a%c", false, "a%c"},   {"", false, ""},      {"a|b", false, "a|b"}};
    for (const Case &c : cases) {
        dlg->cbxFilter->SetText(QString::fromUtf8(c.typed));
        dlg->chbFullMatch->SetChecked(c.fullMatch);
        EXPECT_EQ(dlg->FilterValue(), QString::fromUtf8(c.value)) << c.typed;
    }
    // A number field takes the text as typed.
    dlg->Fld = cds->FieldByName("Id");
    dlg->cbxFilter->SetText("12");
    dlg->chbFullMatch->SetChecked(false);
    EXPECT_EQ(dlg->FilterValue(), "12");
    FreeComponentNow(dlg);
}

TEST_F(FilterDialogsTest, TheColumnListOrdersTicksDragsAndApplies)
{
    auto *ds = new TDataSource(owner);
    ds->SetDataSet(cds);
    auto *grid = new TwwDBGrid(owner);
    grid->SetDataSource(ds);
    grid->SetFixedCols(1);
    cds->FieldByName("City")->SetVisible(false);
    auto *dlg = New<TfColumnsProps>(owner);
    dlg->SetPblGrid(grid);
    dlg->Form_Id = 410;
    dlg->FillColumns();
    // Shown columns in their order, the separator, the hidden ones; the id (not flagged visible) never.
    EXPECT_EQ(dlg->lbxColumns->Items()->ToStringList(), (QStringList{"Код", "Име", " ", "Град"}));
    EXPECT_TRUE(dlg->lbxColumns->Checked(0));
    EXPECT_FALSE(dlg->lbxColumns->Checked(3));
    EXPECT_FALSE(dlg->cbMarkAll->Checked());
    EXPECT_EQ(dlg->edFixedCol->Value(), 1);
    // Ticking below the separator only updates the mark-all box; the entry moves when the list is sorted.
    dlg->lbxColumns->ClickCheck(3);
    EXPECT_TRUE(dlg->cbMarkAll->Checked());
    EXPECT_EQ(dlg->SeparatorIndex(), 2);
    dlg->lbxColumns->ClickCheck(3);
    // Dragging from below the separator to the top shows the column; the separator cannot be dragged.
    EXPECT_FALSE(dlg->DragEntry(2, 0));
    EXPECT_TRUE(dlg->DragEntry(3, 0));
    EXPECT_EQ(dlg->lbxColumns->Items()->ToStringList(), (QStringList{"Град", "Код", "Име", " "}));
    EXPECT_TRUE(dlg->lbxColumns->Checked(0));
    // Dragging "Код" below the separator hides it.
    EXPECT_TRUE(dlg->DragEntry(1, 3));
    EXPECT_FALSE(dlg->lbxColumns->Checked(3));
    dlg->edFixedCol->SetValue(2);
    dlg->DoShowGrig();
    EXPECT_TRUE(cds->FieldByName("City")->Visible());
    EXPECT_FALSE(cds->FieldByName("Code")->Visible());
    EXPECT_FALSE(cds->FieldByName("Id")->Visible());   // not listed: left as it was
    EXPECT_LT(cds->FieldByName("City")->Index(), cds->FieldByName("Name")->Index());
    EXPECT_EQ(grid->FixedCols(), 2);
    EXPECT_EQ(dlg->lbxColumns->Items()->ToStringList(), (QStringList{"Град", "Име", " ", "Код"}));
    // The mark-all box ticks every entry, and then unticks them all.
    dlg->cbMarkAll->SetChecked(true);
    for (int i : {0, 1, 3}) EXPECT_TRUE(dlg->lbxColumns->Checked(i)) << i;
    dlg->cbMarkAll->SetChecked(false);
    for (int i : {0, 1, 3}) EXPECT_FALSE(dlg->lbxColumns->Checked(i)) << i;
    FreeComponentNow(dlg);
}

TEST_F(FilterDialogsTest, ASelectorFieldTakesTheValuesChosenInItsLookUp)
{
    auto *dlg = New<TfFilterFields>(owner);
    TVariantArray descr(17);
    descr[0] = Variant("Code");
    descr[1] = Variant("Код");
    descr[2] = Variant("2");
    descr[6] = Variant("1");
    descr[16] = Variant(";410;Code,Name;Code,City;;");
    dlg->cdsLocal = cds;
    dlg->Fld = cds->FieldByName("Code");
    dlg->FldDescr = Variant(descr);
    dlg->OleFieldDescr = VarArrayOf({Variant(descr)});
    dlg->FldValue = "K-1";
    dlg->DoShowFieldFilter();
    ASSERT_NE(dlg->Selector, nullptr);
    EXPECT_TRUE(dlg->btnSelector->Visible());
    EXPECT_EQ(dlg->cbxFilter->Text(), "K-1");
    EXPECT_EQ(dlg->cbxFilterFields->Items()->ToStringList(), (QStringList{QString(), "Код"}));
    // Two chosen records: their "Code" values (the source that fills the filtered field), joined by "|".
    auto record = [](const char *code, const char *name) {
        return TRecordLine{TFieldSet{0, "Name", Variant(QString::fromUtf8(name))},
                           TFieldSet{0, "Code", Variant(QString::fromLatin1(code))}};
    };
    EXPECT_TRUE(
        dlg->ProcessSelectedRecords(TSelectionList{record("K-2", "Балкан"), record("K-4", "Нова")}, TShowOption()));
    EXPECT_EQ(dlg->cbxFilter->Text(), "K-2|K-4");
    EXPECT_EQ(dlg->FilterValue(), "K-2|K-4");   // a list is no pattern
    EXPECT_TRUE(dlg->CheckFormID(dlg->InstanceId()));
    dlg->btnCancel->Click();
    Application()->ProcessMessages();
}

TEST_F(FilterDialogsTest, ADateFieldGetsTheDateButtonInTheValueBoxOnce)
{
    auto *dates = new TClientDataSet(owner);
    dates->AddFieldDef("Id", TFieldType::ftInteger);
    dates->AddFieldDef("DocDate", TFieldType::ftDate);
    dates->AddFieldDef("Note", TFieldType::ftWideString, 20);
    dates->CreateDataSet();
    auto describe = [](const char *name, const char *kind) {
        TVariantArray d(17);
        d[0] = Variant(QString::fromLatin1(name));
        d[1] = Variant(QString::fromLatin1(name));
        d[2] = Variant(QString::fromLatin1(kind));
        d[6] = Variant("1");
        return d;
    };
    struct Case {
        const char *field, *kind;
        bool button;
    } cases[] = {{"DocDate", "7", true}, {"DocDate", "0", false}, {"Note", "7", false}};
    for (const Case &c : cases) {
        auto *dlg = New<TfFilterFields>(owner);
        dlg->cdsLocal = dates;
        dlg->Fld = dates->FieldByName(QString::fromLatin1(c.field));
        dlg->FldDescr = Variant(describe(c.field, c.kind));
        dlg->OleFieldDescr = VarArrayOf({dlg->FldDescr});
        dlg->FldValue = "01.03.2026";
        dlg->DoShowFieldFilter();
        const QString name = QStringLiteral("btn_") + QString::fromLatin1(c.field);
        auto *button = dynamic_cast<TDateSelectorButton *>(dlg->cbxFilter->FindComponent(name));
        EXPECT_EQ(button != nullptr, c.button) << c.field << " " << c.kind;
        EXPECT_EQ(dlg->cbxFilter->Text(), "01.03.2026");
        // The field list offers the filtered field, chosen.
        EXPECT_EQ(dlg->cbxFilterFields->Text(), QString::fromLatin1(c.field));
        if (button) {
            EXPECT_EQ(button->pblField, nullptr) << "the button writes into no field of the record";
            EXPECT_EQ(button->Caption(), QStringLiteral("▼"));
            // Inside the right end of the value box.
            EXPECT_EQ(button->Left() + button->Width(), dlg->cbxFilter->Left() + dlg->cbxFilter->Width() - 2);
            EXPECT_EQ(button->Parent(), dlg->cbxFilter->Parent());
            // Shown again, the dialog keeps its one button.
            dlg->DoShowFieldFilter();
            int buttons = 0;
            for (int i = 0; i < dlg->cbxFilter->ComponentCount(); ++i)
                buttons += dynamic_cast<TDateSelectorButton *>(dlg->cbxFilter->Components(i)) != nullptr;
            EXPECT_EQ(buttons, 1);
            // Its click opens the dialog's own date chooser, at the box's date.
            bool opened = false;
            ui.ExpectModal([&](TCustomForm *chooser) {
                opened = true;
                EXPECT_EQ(chooser->Owner(), dlg);
                auto *picker = dynamic_cast<TDateTimePicker *>(chooser->FindComponent("dtpDate"));
                ASSERT_NE(picker, nullptr);
                EXPECT_EQ(FormatDateTime("yyyymmdd", picker->Date()), "20260301");
                chooser->SetModalResult(mrCancel);
            });
            button->Click();
            EXPECT_TRUE(opened);
            EXPECT_EQ(dlg->cbxFilter->Text(), "01.03.2026") << "a cancelled choice changes nothing";
        }
        FreeComponentNow(dlg);
    }
}

// A list of documents with a date, for the field filter over a real screen.
class TfTestDatedDocs : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestDatedDocsDecl(typeid(TfTestDatedDocs), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
class FieldFilterScreenTest : public ScreenModuleTest {
protected:
    void SetUp() override { SetUpScreens<TfTestDatedDocs>(QStringLiteral("sysadmin")); }
    TfTestDatedDocs *open()
    {
        TScreenTable t;
        auto field = [](const char *name, TFieldType type, int size = 0) {
            TPacketField f;
            f.Name = QString::fromLatin1(name);
            f.DataType = type;
            f.Size = size;
            return f;
        };
        t.Data.Fields = {field("ID", TFieldType::ftInteger), field("DocDate", TFieldType::ftDate),
                         field("Note", TFieldType::ftWideString, 20)};
        t.Data.Rows.append({Variant(1), Variant(EncodeDate(2026, 3, 1)), Variant(QStringLiteral("първи"))});
        t.Data.Rows.append({Variant(2), Variant(EncodeDate(2026, 3, 15)), Variant(QStringLiteral("втори"))});
        t.Data.AllFetched = true;
        t.Descriptions = VarArrayOf({FieldDescription("DocDate", "Дата", "7"), FieldDescription("Note", "Бележка"),
                                     FieldDescription("ID", "Ид", "0", "0")});
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{5300, t}});
        AddFormData("5300", TFormData("Документи", "TfTestDatedDocs", "", 53, "", "D_Docs", 0, "", "", "", false));
        RequestForm(5300, {so_Normal});
        return FindScreen<TfTestDatedDocs>();
    }
};
}

TEST_F(FieldFilterScreenTest, TheDateButtonFillsTheBoxAloneAndTheFilterTakesTheDate)
{
    TfTestDatedDocs *screen = open();
    ASSERT_NE(screen, nullptr);
    TField *date = screen->cdsMaster->FieldByName("DocDate");
    ASSERT_TRUE(screen->cdsMaster->Locate("ID", Variant(1), {}));
    // The field filter of the grid's date column.
    auto *grid = static_cast<TwwDBGrid *>(screen->FindComponent("grdMaster"));
    grid->SetSelectedIndex(grid->ColumnIndex("DocDate"));
    screen->SetActiveControl(grid);
    ASSERT_EQ(grid->SelectedField(), date);
    screen->acFieldFilter->Execute();
    TfFilterFields *dlg = nullptr;
    for (int i = 0; i < screen->ComponentCount(); ++i)
        if (auto *d = dynamic_cast<TfFilterFields *>(screen->Components(i))) dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->cbxFilter->Text(), "01.03.2026");
    auto *button = dynamic_cast<TDateSelectorButton *>(dlg->cbxFilter->FindComponent("btn_DocDate"));
    ASSERT_NE(button, nullptr);
    // The chooser starts at the box's date; the date chosen there becomes the box's text.
    ui.ExpectModal([&](TCustomForm *chooser) {
        auto *picker = dynamic_cast<TDateTimePicker *>(chooser->FindComponent("dtpDate"));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(FormatDateTime("yyyymmdd", picker->Date()), "20260301");
        picker->UserSetDateTime(EncodeDate(2026, 3, 15));
        chooser->SetModalResult(mrOk);
    });
    button->Click();
    EXPECT_EQ(dlg->cbxFilter->Text(), "15.03.2026");
    // The record under the cursor is as it was, and not being edited.
    EXPECT_EQ(screen->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(screen->cdsMaster->FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(FormatDateTime("yyyymmdd", date->AsDateTime()), "20260301");
    EXPECT_EQ(screen->cdsMaster->ChangeCount(), 0);
    // "Филтрирай" reloads the screen filtered by the chosen date.
    const int requests = int(module->server().filters.size());
    dlg->btnOk->Click();
    Application()->ProcessMessages();
    ASSERT_GT(module->server().filters.size(), requests);
    EXPECT_EQ(BuildStrFilter(screen->pblFilter), "DocDate,=,20260315,")
        << BuildStrFilter(module->server().filters.last()).toStdString();
    EXPECT_TRUE(screen->pblFiltered);
}
}
