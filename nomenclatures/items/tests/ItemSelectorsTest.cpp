// The item list and the lookup selectors against the real application server: a probe screen (its server rows are
// in tests/server, loaded after the packages' own) whose selector fields open the item list (400) and the
// contragent list (410), through a selector button beside an edit, a selector edit and a typed value; the faulty
// descriptions of three more fields.
#include "nomenclatures/items/uBrArticle.h"
#include "nomenclatures/items/uEdArticle.h"
#include "nomenclatures/contragents/uBrContragentList.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ItemSelectorsTestUnit {

namespace {
class TfSelectorProbe : public TfBase {
public:
    using TfBase::TfBase;
};

const TScreenDeclaration ProbeDeclaration(typeid(TfSelectorProbe), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Kind "Вид" number
field Item_Id "Артикул" selector
field ItemName "Наименование" edit
field ItemPrice "Цена" number
field Contragent_Name "Контрагент" edit
field Note "Бележка" selector
field Note2 "Бележка 2" selector
field Note3 "Бележка 3" selector
object slctContragent: TSelectorEdit in pnlClient DataSource=dsMaster DataField=Contragent_Code Left=130 Top=230 Width=200
)~");

class ItemSelectorsTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/items/tests/server")});
        RegisterFormClass<TfSelectorProbe>();
        SetUpScreens(QStringLiteral("item-selectors"));
    }
    void TearDown() override
    {
        ScreenServerTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    template <class T> static T *open() { return FindOpenScreen<T>(); }
    TfSelectorProbe *openProbe()
    {
        RequestForm(49910, {so_Normal});
        TfSelectorProbe *probe = open<TfSelectorProbe>();
        EXPECT_NE(probe, nullptr);
        if (probe) {
            EXPECT_EQ(probe->cdsMaster->RecordCount(), 1);
        }
        return probe;
    }
    static QString text(TfBase *f, const char *field) { return f->cdsMaster->FieldByName(field)->AsString(); }
    QStringList savedDirs;
};
}

TEST_F(ItemSelectorsTest, TheItemListShowsTheCompanysItems)
{
    login();
    EXPECT_EQ(RequestForm(400, {so_Normal}), 0);
    auto *list = open<TfBrArticle>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Active());
    EXPECT_EQ(list->cdsMaster->RecordCount(), 64);   // company 1's first packet of its 900 and more items
    EXPECT_EQ(text(list, "Description"), "Арматурно желязо Ф10, прът 6 м");   // by description
    EXPECT_EQ(list->cdsMaster->FieldByName("UnitPrice")->DisplayLabel(), "Ед. цена");
    EXPECT_FALSE(list->cdsMaster->FieldByName("ReusableGroup_Id")->Visible());
    EXPECT_EQ(list->cdsMaster->FieldByName("Blocked")->Tag() & ftbCheckBox, ftbCheckBox);
    EXPECT_TRUE(list->dbgMaster->IsCheckBoxColumn("Blocked"));
    // Outside a selection a double click opens the item card (401) of the current item.
    list->dbgMasterDblClick(list);
    Application()->ProcessMessages();
    auto *card = open<TfEdArticle>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "Id"), text(list, "Id"));
}

TEST_F(ItemSelectorsTest, ATypedValueThatMatchesOneItemFillsTheRecordWithoutAList)
{
    login();
    TfSelectorProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TField *item = probe->cdsMaster->FieldByName("Item_Id");
    ASSERT_EQ(item->Tag() & ftbSelector, ftbSelector);
    // The selector field got its button, inside the right end of its edit.
    auto *edit = static_cast<TDBEdit *>(probe->FieldLine("Item_Id")->Editor);
    TSelectorButton *button = nullptr;
    for (int i = 0; i < edit->ComponentCount() && !button; ++i)
        button = dynamic_cast<TSelectorButton *>(edit->Components(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Left() + button->Width(), edit->Left() + edit->Width() - 2);
    GetFromDataObject("400", 0);   // the catalogue entry is read once, before the count
    logged.clear();

    const int mark = markRequests();
    probe->cdsMaster->Edit();
    item->SetAsString("A-1001");
    EXPECT_EQ(requestsSince(mark), 1) << requestLines().mid(mark).join('\n').toStdString();   // the count only
    EXPECT_EQ(open<TfBrArticle>(), nullptr);
    EXPECT_EQ(text(probe, "ItemName"), "Цимент CEM II 42,5 R, чувал 25 кг");
    EXPECT_DOUBLE_EQ(probe->cdsMaster->FieldByName("ItemPrice")->AsFloat(), 9.60);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ItemSelectorsTest, ATypedPatternOpensTheListToChooseFromAndNoMatchOpensItForANewItem)
{
    login();
    TfSelectorProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TField *item = probe->cdsMaster->FieldByName("Item_Id");
    probe->cdsMaster->Edit();
    item->SetAsString("A-10%");
    auto *list = open<TfBrArticle>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->pblShowOption.Contains(so_SelectSingle));
    EXPECT_EQ(list->Owner(), probe);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 3);   // A-1001, A-1002, A-1003
    ASSERT_TRUE(list->cdsMaster->Locate("Id", Variant(QStringLiteral("A-1003")), {}));
    list->dbgMasterDblClick(list);
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrArticle>(), nullptr);
    EXPECT_EQ(text(probe, "Item_Id"), "A-1003");
    EXPECT_EQ(text(probe, "ItemName"), "Лепило за плочки С1Т, 25 кг");
    EXPECT_DOUBLE_EQ(probe->cdsMaster->FieldByName("ItemPrice")->AsFloat(), 14.90);

    // No item matches: the list is opened for a new item and at once hands over to the item card (401) with the
    // typed code as the new item's default; the list does not stay.
    item->SetAsString("Z-9");
    Application()->ProcessMessages();
    EXPECT_EQ(open<TfBrArticle>(), nullptr);
    EXPECT_NE(open<TfEdArticle>(), nullptr);
    EXPECT_EQ(text(probe, "Item_Id"), "Z-9");
}

TEST_F(ItemSelectorsTest, TheButtonAlwaysOpensTheListAndTheChoiceLandsInTheTargets)
{
    login();
    TfSelectorProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    probe->cdsMaster->Edit();
    probe->cdsMaster->FieldByName("Item_Id")->SetAsString("A-1001");   // one match: filled at once
    ASSERT_EQ(open<TfBrArticle>(), nullptr);
    auto *edit = static_cast<TDBEdit *>(probe->FieldLine("Item_Id")->Editor);
    TSelectorButton *button = nullptr;
    for (int i = 0; i < edit->ComponentCount() && !button; ++i)
        button = dynamic_cast<TSelectorButton *>(edit->Components(i));
    ASSERT_NE(button, nullptr);
    button->Click();
    auto *list = open<TfBrArticle>();
    ASSERT_NE(list, nullptr);   // one match, but a button shows the list
    EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(probe->GetActiveSelectorForm(), list);
    // The list is filtered on the typed code; without its filter it shows the company's unblocked items.
    list->SetPblFilter(Variant::Null(), Variant::Null(), false);
    list->Refresh();
    EXPECT_EQ(list->cdsMaster->RecordCount(), 64);   // the first packet
    ASSERT_TRUE(list->cdsMaster->Locate("Id", Variant(QStringLiteral("A-5001")), {}));
    list->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(text(probe, "Item_Id"), "A-5001");
    EXPECT_EQ(text(probe, "ItemName"), "Арматурно желязо Ф10, прът 6 м");
    EXPECT_DOUBLE_EQ(probe->cdsMaster->FieldByName("ItemPrice")->AsFloat(), 8.25);
    // Alt+Down in the edit opens it again; a read-only edit opens it for looking only.
    edit->SetReadOnly(true);
    Word key = VK_DOWN;
    edit->OnKeyDown(edit, key, ssAlt);
    EXPECT_EQ(key, 0);
    list = open<TfBrArticle>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->pblShowOption.Contains(so_CannotSelect));
}

TEST_F(ItemSelectorsTest, ASelectorEditStoresTypedTextThenOpensTheContragentList)
{
    login();
    TfSelectorProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    auto *combo = static_cast<TSelectorEdit *>(probe->FindComponent("slctContragent"));
    ASSERT_NE(combo, nullptr);
    GetFromDataObject("410", 0);
    probe->cdsMaster->Edit();
    // Typed text and Alt+Down: the text goes into the field, whose one match fills the name without a list.
    combo->TypeText("K-0003");
    const int mark = markRequests();
    Word key = VK_DOWN;
    combo->OnKeyDown(combo, key, ssAlt);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(requestsSince(mark), 1) << requestLines().mid(mark).join('\n').toStdString();
    EXPECT_EQ(open<TfBrContragentList>(), nullptr);
    EXPECT_EQ(text(probe, "Contragent_Code"), "K-0003");
    EXPECT_EQ(text(probe, "Contragent_Name"), "Агро Дунав ЕООД");
    // The drop-down with the field's own text opens the list.
    combo->DropDown();
    auto *list = open<TfBrContragentList>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(combo->DroppedDown());
    list->SetPblFilter(Variant::Null(), Variant::Null(), false);
    list->Refresh();
    ASSERT_TRUE(list->cdsMaster->Locate("Code", Variant(QStringLiteral("K-0005")), {}));
    list->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(text(probe, "Contragent_Code"), "K-0005");
    EXPECT_EQ(text(probe, "Contragent_Name"), "Балкан Логистик ООД");
}

TEST_F(ItemSelectorsTest, FaultyDescriptionsAreLoggedAndTheScreenStaysUsable)
{
    login();
    TfSelectorProbe *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    // The malformed description (four parts) was reported when its selector was made.
    ASSERT_FALSE(logged.filter("Note").isEmpty()) << logged.join('\n').toStdString();
    probe->cdsMaster->Edit();
    logged.clear();
    probe->cdsMaster->FieldByName("Note")->SetAsString("x");   // no item: nothing runs
    EXPECT_EQ(text(probe, "Note"), "x");

    // A screen the catalogue and the server do not know: the message, logged; the value stays.
    ui.ExpectMessage(mrOk, "49999");
    probe->cdsMaster->FieldByName("Note2")->SetAsString("y");
    EXPECT_FALSE(logged.filter("49999").isEmpty()) << logged.join('\n').toStdString();
    EXPECT_EQ(text(probe, "Note2"), "y");

    // A source field the list lacks and a target field the record lacks: both named in the log. Nothing is found
    // by them, so the list opens for a new item and hands over to the item card (401).
    logged.clear();
    probe->cdsMaster->FieldByName("Note3")->SetAsString("A-1001");
    EXPECT_FALSE(logged.filter("NoSuchTarget").isEmpty()) << logged.join('\n').toStdString();
    EXPECT_FALSE(logged.filter("NoSuchColumn").isEmpty()) << logged.join('\n').toStdString();
    FreeScreens<TfEdArticle>();
    FreeScreens<TfBrArticle>();

    // The screen goes on: its other selector works and the record saves.
    probe->cdsMaster->FieldByName("Item_Id")->SetAsString("A-3001");
    EXPECT_EQ(text(probe, "ItemName"), "Винт за дърво 4x40, кутия 200 бр.");
    probe->cdsMaster->Post();
    EXPECT_EQ(probe->cdsMaster->State(), dsBrowse);
}
}
