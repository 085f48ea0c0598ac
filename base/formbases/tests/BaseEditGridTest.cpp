// The grid edit bases without a server: what each class is made of once created; the tab grid's client filter and
// new rows; the filter grid's control values, the filters shown in its controls (matched by the fields' origins, a
// LIKE value stripped of its percent signs), the pick lists from the field descriptions, the old values its
// controls remember and a change that only stores the value while the screen imports.
#include "base/formbases/BaseEditGrid.h"
#include "base/formbases/BaseEditGridFilter.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvStyles.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

namespace BaseEditGridTestUnit {

namespace {
template <class T> T *make()
{
    auto *screen = new T(nullptr);
    screen->Construct();
    return screen;
}

struct TDef {
    const char *Name;
    TFieldType Type;
    const char *Origin;
};

// The master's fields and rows, none of them a pending change.
void fill(TClientDataSet *ds, std::initializer_list<TDef> defs, std::initializer_list<QList<Variant>> rows)
{
    ds->Close();
    ds->FieldDefs().clear();
    for (const TDef &d : defs)
        ds->AddFieldDef(QString::fromLatin1(d.Name), d.Type, d.Type == TFieldType::ftWideString ? 40 : 0);
    ds->CreateDataSet();
    for (const TDef &d : defs)
        if (d.Origin) ds->FieldByName(QString::fromLatin1(d.Name))->SetOrigin(QString::fromLatin1(d.Origin));
    for (const QList<Variant> &row : rows) {
        ds->Append();
        int i = 0;
        for (const TDef &d : defs) ds->FieldByName(QString::fromLatin1(d.Name))->SetValue(row.value(i++));
        ds->Post();
    }
    ds->MergeChangeLog();
    ds->First();
}

QString column(TDataSet *ds, const char *field)
{
    QStringList values;
    for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(QString::fromLatin1(field))->AsString();
    return values.join(QLatin1Char('|'));
}

// A tab grid with a tab per store.
class TfTabGridProbe : public TfBaseEditTabGrid {
public:
    using TfBaseEditTabGrid::TfBaseEditTabGrid;
    int Inits = 0;
    void InitTabs() override
    {
        ++Inits;
        officeTabsetFilter->Tabs()->Clear();
        officeTabsetFilter->Tabs()->Add(QStringLiteral("Склад А"));
        officeTabsetFilter->Tabs()->Add(QStringLiteral("Склад Б"));
        officeTabsetFilter->Tabs()->Add(QStringLiteral("Грешен"));
        pblTabFieldName = QStringLiteral("Store");
        pblTabValues = VarArrayOf({Variant(QStringLiteral("'Склад А'")), Variant(QStringLiteral("'Склад Б'")),
                                   Variant(QStringLiteral("'без край"))});
    }
};
const TScreenDeclaration TabGridProbeDeclaration(typeid(TfTabGridProbe), "");

// A filter grid with a plain combo box, a lookup combo box and an edit.
class TfFilterGridProbe : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    CORVAN_DECLARED(TComboBox, cbKind);
    CORVAN_DECLARED(TwwDBComboBox, cbItem);
    CORVAN_DECLARED(TEdit, edNote);
    void FormCreate(TObject *Sender) override
    {
        TfBaseEditGridFilter::FormCreate(Sender);
        prFilterControls.resize(4);
        prFilterControls[0].fControl = cbKind;
        prFilterControls[0].fField = QStringLiteral("Kind");
        prFilterControls[1].fControl = cbItem;
        prFilterControls[1].fField = QStringLiteral("Item_Id");
        prFilterControls[2].fControl = edNote;
        prFilterControls[2].fField = QStringLiteral("Note");
        // A second control on the same field: a row fills only the first.
        prFilterControls[3].fControl = edNote;
        prFilterControls[3].fField = QStringLiteral("Note");
    }
    using TfBaseEditGridFilter::inCheckPblFilter;
    using TfBaseEditGridFilter::prFilterControls;
};
const TScreenDeclaration FilterGridProbeDeclaration(typeid(TfFilterGridProbe), R"~(
object cbKind: TComboBox in TabSheet1 Items="Продажба|Покупка|Връщане"
object cbItem: TwwDBComboBox in TabSheet1
object edNote: TEdit in TabSheet1
)~");
}   // namespace

class BaseEditGridTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        SetWriteToLogHook([this](const QString &m) { logged << m; });
    }
    void TearDown() override
    {
        SetWriteToLogHook(nullptr);
        UiTest::TearDown();
    }
    QStringList logged;
};

TEST_F(BaseEditGridTest, EachGridBaseIsMadeOfItsDeclaredParts)
{
    auto *grid = make<TfBaseEditGrid>();
    ASSERT_TRUE(grid->dbgMaster);
    EXPECT_EQ(grid->dbgMaster->Parent(), static_cast<TWinControl *>(grid->tsMaster.get()));
    EXPECT_EQ(grid->pGridHolder->ActivePage(), grid->tsMaster.get());
    EXPECT_EQ(grid->acAggFunction->Caption(), QStringLiteral("Функция..."));
    EXPECT_EQ(grid->acRemoveFunc->Caption(), QStringLiteral("Махни израза"));
    EXPECT_EQ(grid->acRemoveAllFunc->Caption(), QStringLiteral("Махни всички изрази"));
    EXPECT_EQ(grid->miGridPrint->Caption(), QStringLiteral("Печат"));
    ASSERT_TRUE(grid->slAggregates);
    EXPECT_TRUE(grid->pblSaveAfterDeleteRow);
    EXPECT_TRUE(grid->pblAppendMasterFromSelector);
    ASSERT_TRUE(grid->AdvOfficePagerOfficeStyler1);
    FreeComponentNow(grid);

    auto *small = make<TfBaseEditGridSmall>();
    // Its caption is the catalogue's (or its caller's): never the name of its class.
    EXPECT_EQ(small->Caption(), QString());
    FreeComponentNow(small);
    auto *med = make<TfBaseEditGridMed>();
    EXPECT_TRUE(med->dbgMaster);
    FreeComponentNow(med);

    auto *tabs = make<TfBaseEditTabGrid>();
    ASSERT_TRUE(tabs->officeTabsetFilter);
    EXPECT_EQ(tabs->officeTabsetFilter->Parent(), static_cast<TWinControl *>(tabs->tsMaster.get()));
    EXPECT_EQ(tabs->officeTabsetFilter->TabIndex(), -1);
    FreeComponentNow(tabs);

    auto *filter = make<TfBaseEditGridFilter>();
    ASSERT_TRUE(filter->TabSheet1);
    EXPECT_EQ(filter->TabSheet1->Caption(), QStringLiteral("Общи данни"));
    EXPECT_EQ(filter->pcFilterOptions->Parent(), static_cast<TWinControl *>(filter->pTabHolder.get()));
    FreeComponentNow(filter);
}

TEST_F(BaseEditGridTest, TheTabGridFiltersTheRowsOnTheClientAndANewRowTakesTheActiveTab)
{
    auto *screen = make<TfTabGridProbe>();
    screen->pblFormRights.InsertRight = screen->pblFormRights.EditRight = true;
    TClientDataSet *m = screen->cdsMaster;
    fill(m,
         {{"Id", TFieldType::ftWideString, nullptr},
          {"Store", TFieldType::ftWideString, nullptr},
          {"Line_No", TFieldType::ftInteger, nullptr},
          {"Kind", TFieldType::ftInteger, nullptr}},
         {{Variant("1"), Variant("Склад А"), Variant(1), Variant(1)},
          {Variant("2"), Variant("Склад Б"), Variant(2), Variant(1)},
          {Variant("3"), Variant("Склад А"), Variant(3), Variant(2)}});
    screen->FormShow(screen);
    EXPECT_EQ(screen->Inits, 1);
    screen->FormShow(screen);
    EXPECT_EQ(screen->Inits, 2);   // the tabs are made at every show
    // The tab's value goes after "=" exactly as it is; the server is not asked.
    screen->officeTabsetFilter->SetTabIndex(1);
    screen->officeTabsetFilterChange(screen->officeTabsetFilter);
    EXPECT_EQ(m->Filter(), "Store='Склад Б'");
    EXPECT_TRUE(m->Filtered());
    EXPECT_EQ(column(m, "Id"), "2");
    screen->officeTabsetFilter->SetTabIndex(0);
    screen->officeTabsetFilterChange(screen->officeTabsetFilter);
    EXPECT_EQ(column(m, "Id"), "1|3");
    // A new row takes the active tab's value; without the aggregate "Agg_Line_No" its line number stays.
    screen->pblTabFieldName = QStringLiteral("Kind");
    screen->pblTabValues = VarArrayOf({Variant(7), Variant(8), Variant(9)});
    m->SetFiltered(false);
    m->Append();
    EXPECT_EQ(m->FieldByName("Kind")->AsInteger(), 7);
    EXPECT_TRUE(m->FieldByName("Line_No")->IsNull());
    m->Cancel();
    // With it, the next number.
    CreateDynamicAggregate(m, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    m->SetAggregatesActive(true);
    m->Append();
    EXPECT_EQ(m->FieldByName("Line_No")->AsInteger(), 4);
    m->Cancel();
    screen->InitTabs();
    // A value the client filter cannot read is logged; the rows stay unfiltered.
    logged.clear();
    screen->officeTabsetFilter->SetTabIndex(2);
    screen->officeTabsetFilterChange(screen->officeTabsetFilter);
    EXPECT_FALSE(m->Filtered());
    EXPECT_EQ(m->RecordCount(), 3);
    EXPECT_FALSE(logged.isEmpty());
    FreeComponentNow(screen);
}

TEST_F(BaseEditGridTest, ControlValuesAreReadAndWrittenByTheControlsKind)
{
    auto *screen = make<TfFilterGridProbe>();
    struct Case {
        TWinControl *control;
        Variant put;
        QString shown;
        Variant read;
    };
    const Case cases[] = {
        {screen->cbKind, Variant(1), "Покупка", Variant(1)},
        {screen->cbKind, Variant(QStringLiteral("2")), "Връщане", Variant(2)},
        {screen->cbKind, Variant(QStringLiteral("x")), "", Variant(-1)},
        {screen->cbKind, Variant::Null(), "", Variant(-1)},
        {screen->cbItem, Variant(QStringLiteral("A-1001")), "A-1001", Variant(QStringLiteral("A-1001"))},
        {screen->cbItem, Variant::Null(), "", Variant(QString())},
        {screen->edNote, Variant(QStringLiteral("бележка")), "бележка", Variant(QStringLiteral("бележка"))},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(screen->SetValueToControl(c.control, c.put));
        EXPECT_EQ(static_cast<TWinControl *>(c.control)->Text(), c.shown) << c.control->Name().toStdString();
        EXPECT_TRUE(screen->GetValueFromControl(c.control) == c.read) << c.control->Name().toStdString();
    }
    // Another kind of control is none of the three.
    EXPECT_FALSE(screen->SetValueToControl(screen->pTabHolder, Variant(1)));
    EXPECT_TRUE(VarIsNull(screen->GetValueFromControl(screen->pTabHolder)));
    FreeComponentNow(screen);
}

TEST_F(BaseEditGridTest, TheScreensFiltersAreShownInTheControlsByTheFieldsOrigins)
{
    auto *screen = make<TfFilterGridProbe>();
    fill(screen->cdsMaster,
         {{"Kind", TFieldType::ftInteger, "T_Doc.Kind"},
          {"Item_Id", TFieldType::ftWideString, "T_Doc.Item_Id"},
          {"Note", TFieldType::ftWideString, "T_Doc.Note"}},
         {});
    struct Case {
        const char *field, *op, *value;
        const char *kind, *item, *note;
    };
    const Case cases[] = {
        {"t_doc.item_id", "LIKE", "%abc%", "", "abc", ""}, {"T_DOC.ITEM_ID", "LIKE", "'%abc%'", "", "%abc%", ""},
        {"T_Doc.Item_Id", "LIKE", "%", "", "", ""},        {"T_Doc.Item_Id", "=", "'O''Neil'", "", "O'Neil", ""},
        {"T_Doc.Kind", "=", "2", "Връщане", "", ""},       {"T_Doc.Kind", "=", "9", "", "", ""},
        {"T_Doc.Note", "=", "бележка", "", "", "бележка"}, {"T_Other.Note", "=", "бележка", "", "", ""},
    };
    for (const Case &c : cases) {
        screen->pblFilter = FilterRows().Where(QString::fromLatin1(c.field), QString::fromLatin1(c.op),
                                               Variant(QString::fromUtf8(c.value)));
        screen->CheckPblFilter();
        EXPECT_EQ(screen->cbKind->Text(), QString::fromUtf8(c.kind)) << c.field << " " << c.value;
        EXPECT_EQ(screen->cbItem->Text(), QString::fromUtf8(c.item)) << c.field << " " << c.value;
        EXPECT_EQ(screen->edNote->Text(), QString::fromUtf8(c.note)) << c.field << " " << c.value;
        EXPECT_FALSE(screen->inCheckPblFilter);
    }
    // Only the first entry of a field takes its row; the restricting filter is shown too.
    screen->pblFilter = Variant::Null();
    screen->pblRestrictFilter = FilterRows().Where(QStringLiteral("T_Doc.Note"), QStringLiteral("="), Variant("x"));
    screen->prFilterControls[3].fValue = Variant(QStringLiteral("before"));
    screen->CheckPblFilter();
    EXPECT_EQ(VarToStr(screen->prFilterControls[2].fValue), "x");
    EXPECT_EQ(VarToStr(screen->prFilterControls[3].fValue), "before");
    EXPECT_FALSE(screen->pblFiltered);   // a restricting filter alone is no user filter
    FreeComponentNow(screen);
}

TEST_F(BaseEditGridTest, APlainComboBoxTakesItsListFromTheFieldDescriptionAtTheFirstOpening)
{
    auto *screen = make<TfFilterGridProbe>();
    TClientDataSet *m = screen->cdsMaster;
    // The description row of Kind (the first): element 15 holds its values.
    TVariantArray kind;
    for (int i = 0; i < 20; ++i) kind << Variant(QString());
    kind[0] = Variant(QStringLiteral("Kind"));
    kind[15] = Variant(QStringLiteral("Нова,Приключена,Анулирана"));
    screen->pblUsedCDS[0].vFieldsDescr = VarArrayOf({VarArrayOf(kind)});
    screen->cbKind->SetItemIndex(1);
    fill(m, {{"Kind", TFieldType::ftInteger, "T_Doc.Kind"}}, {});
    EXPECT_EQ(screen->cbKind->Items()->Count(), 3);
    EXPECT_EQ(screen->cbKind->Items()->Strings(2), "Анулирана");
    EXPECT_EQ(screen->cbKind->ItemIndex(), 1);
    // Only at the first opening.
    kind[15] = Variant(QStringLiteral("Друга"));
    screen->pblUsedCDS[0].vFieldsDescr = VarArrayOf({VarArrayOf(kind)});
    screen->cdsMasterAfterOpen(m);
    EXPECT_EQ(screen->cbKind->Items()->Count(), 3);
    FreeComponentNow(screen);

    // A description without a list keeps the control's own items.
    screen = make<TfFilterGridProbe>();
    kind[15] = Variant(QString());
    screen->pblUsedCDS[0].vFieldsDescr = VarArrayOf({VarArrayOf(kind)});
    fill(screen->cdsMaster, {{"Kind", TFieldType::ftInteger, "T_Doc.Kind"}}, {});
    EXPECT_EQ(screen->cbKind->Items()->Count(), 3);
    EXPECT_EQ(screen->cbKind->Items()->Strings(0), "Продажба");
    FreeComponentNow(screen);
}

TEST_F(BaseEditGridTest, EnteredControlsRememberTheirValuesAndAnImportingScreenOnlyStoresAChange)
{
    auto *screen = make<TfFilterGridProbe>();
    screen->prFilterControls[0].fValue = Variant(2);
    screen->prFilterControls[2].fValue = Variant(QStringLiteral("стара"));
    screen->cbKind->SetItemIndex(2);
    screen->edNote->SetText(QStringLiteral("показана"));
    // Every control entered records its old value, the second and third as the first.
    screen->OnEnter(screen->cbKind);
    screen->OnEnter(screen->edNote);
    EXPECT_TRUE(screen->prFilterControls[0].fOldValue == Variant(2));
    EXPECT_TRUE(screen->prFilterControls[0].fOldDiplayValue == Variant(2));
    EXPECT_EQ(VarToStr(screen->prFilterControls[2].fOldValue), "стара");
    EXPECT_EQ(VarToStr(screen->prFilterControls[2].fOldDiplayValue), "показана");
    // An importing screen stores the value and asks nothing of the server (there is none here).
    screen->pblShowOption.Include(so_ImportData);
    logged.clear();
    screen->edNote->SetText(QStringLiteral("нова"));
    screen->OnChange(screen->edNote);
    EXPECT_EQ(VarToStr(screen->prFilterControls[2].fValue), "нова");
    EXPECT_TRUE(VarIsNull(screen->pblFilter));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    // So does a change while the controls are being loaded from the filters.
    screen->pblShowOption.Exclude(so_ImportData);
    screen->inCheckPblFilter = true;
    screen->edNote->SetText(QStringLiteral("още"));
    screen->OnChange(screen->edNote);
    EXPECT_EQ(VarToStr(screen->prFilterControls[2].fValue), "още");
    EXPECT_TRUE(VarIsNull(screen->pblFilter));
    EXPECT_TRUE(logged.isEmpty());
    screen->inCheckPblFilter = false;
    FreeComponentNow(screen);
}

}   // namespace BaseEditGridTestUnit
