// The selector controls drawn by the Qt renderer offscreen (pictures in <build>/screenshots): a screen whose
// field descriptions make a "..." button inside an item edit and a "▼" button beside a date, with a declared
// selector edit, over a scripted server.
#include "base/forms/Base.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/ScreenServices.h"
#include "testkit/Screens.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtItemSelectorTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Adds nothing to TfBase; it exists as a type of its own, to which the declaration below and the
// form's registration can be tied.
class TfQtSelectorProbe : public TfBase {
public:
    using TfBase::TfBase;
};
// The layout is bound to the class by its typeid. The three field lines leave edits, labels and
// buttons to be made from the descriptions, while the combo and the grid are placed by hand.
// Contragent_Code has no field line and is reached only through the combo's DataField.
const TScreenDeclaration QtProbeDeclaration(typeid(TfQtSelectorProbe), R"~(
object pnlClient: TPanel Align=alClient
dataset cdsMaster
field Item_Id "Артикул" selector
field ItemName "Наименование" edit Width=320
field DocDate "Дата" date
object lblContragent: TLabel in pnlClient Left=16 Top=110 Width=100 Height=15 Caption="Контрагент"
object slctContragent: TSelectorEdit in pnlClient DataSource=dsMaster DataField=Contragent_Code Left=130 Top=107 Width=200
object grdLines: TwwDBGrid in pnlClient DataSource=dsMaster Left=16 Top=140 Width=480 Height=50
)~");

// Makes one row of field descriptions. Only the name, caption, kind, selector text and two fixed
// marks are filled; a field without a selector keeps the empty default, and the test checks that
// its grid column then gets no selector editor.
Variant description(const char *name, const char *caption, const char *kind, const char *selector = "")
{
    TVariantArray row;
    // All twenty places are made first, since the assignments below go by index, up to 16, and
    // need them to exist.
    for (int i = 0; i < 20; ++i) row << Variant(QString());
    row[0] = Variant(QString::fromUtf8(name));
    row[1] = Variant(QString::fromUtf8(caption));
    row[2] = Variant(QString::fromUtf8(kind));
    row[3] = Variant(QStringLiteral("0"));
    row[5] = Variant(QStringLiteral("1"));
    row[16] = Variant(QString::fromUtf8(selector));
    return VarArrayOf(row);
}

// The scripted answer for the form: a single row of data and the descriptions of its fields.
TScreenTable probe()
{
    TScreenTable t;
    // The values of the row below follow this order of fields, so a field added here needs its
    // value at the same place there.
    t.Data.Fields = {
        TPacketField{"Item_Id", TFieldType::ftWideString, 20}, TPacketField{"ItemName", TFieldType::ftWideString, 100},
        TPacketField{"DocDate", TFieldType::ftDateTime}, TPacketField{"Contragent_Code", TFieldType::ftWideString, 20}};
    t.Data.Rows << QList<Variant>{Variant(QStringLiteral("A-1001")),
                                  Variant(QStringLiteral("Цимент CEM II 42,5 R, чувал 25 кг")),
                                  Variant(EncodeDate(2024, 5, 20)), Variant(QStringLiteral("K-0003"))};
    t.Data.AllFetched = true;
    // The date's caption differs on purpose from the one in the declaration, "Дата на документ"
    // against "Дата", so the test can tell which of the two the label shows. The number in a
    // selector text is the form it opens: 400 for the item, 410 for the contragent.
    t.Descriptions =
        VarArrayOf({description("Item_Id", "Артикул", "2",
                                ";400;Id,Description;Item_Id,ItemName;N_Item.Id,LIKE,<#Field(Item_Id)#>,;"),
                    description("ItemName", "Наименование", "0"), description("DocDate", "Дата на документ", "7"),
                    description("Contragent_Code", "Контрагент", "2", ";410;Code;Contragent_Code;;")});
    return t;
}

// Gives the screen a signed-in user, a company and a scripted data module. LocalData is global, so
// the whole of it is saved and put back, or the values set here would reach other tests of the
// same executable.
class QtItemSelectorTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        RegisterFormClass<TfQtSelectorProbe>();
        saved = LocalData;
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("SYSADMIN");
        LocalData.CompanyID = QStringLiteral("1");
        // The number 9401 ties three things together: the table served here, the form data added
        // below and the request in the test. The class name in the form data must likewise be that
        // of the class registered above.
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{{9401, probe()}});
        AddFormData("9401",
                    TFormData("Проба на избор", "TfQtSelectorProbe", "", 94, "", "T_Probe", 0, "", "", "", false));
    }
    void TearDown() override
    {
        // The screens go first, while the module that serves them and the session values they were
        // opened with are still there.
        FreeScreens();
        module.reset();
        LocalData = saved;
        QtTest::TearDown();
    }
    std::unique_ptr<TScreenDataModule> module;
    TLocalData saved;
};
}

// Checks the controls first as objects, with their fields and selectors, and only then as widgets
// in the window, because the widgets are looked for after the events have settled.
TEST_F(QtItemSelectorTest, TheSelectorButtonsAndTheSelectorEditAreDrawn)
{
    EXPECT_EQ(RequestForm(9401, {so_Normal}), 0);
    TfQtSelectorProbe *f = FindScreen<TfQtSelectorProbe>();
    ASSERT_NE(f, nullptr);
    f->SetBounds(40, 40, 520, 220);
    auto *itemEdit = static_cast<TDBEdit *>(f->FieldLine("Item_Id")->Editor);
    auto *dateEdit = static_cast<TDBEdit *>(f->FieldLine("DocDate")->Editor);
    TSelectorButton *button = nullptr;
    // The button is a component of the edit, not of the form, so it is looked for there; the loop
    // stops at the first one.
    for (int i = 0; i < itemEdit->ComponentCount() && !button; ++i)
        button = dynamic_cast<TSelectorButton *>(itemEdit->Components(i));
    ASSERT_NE(button, nullptr);
    // The date's button is found by name, "btn_" followed by the field's name.
    auto *dateButton = dynamic_cast<TDateSelectorButton *>(dateEdit->FindComponent("btn_DocDate"));
    ASSERT_NE(dateButton, nullptr);
    // The grid's selector column edits through a selector combo of the field's description; the field runs one
    // selector when it changes.
    auto *grid = static_cast<TwwDBGrid *>(f->FindComponent("grdLines"));
    auto *cell = dynamic_cast<TSelectorEdit *>(grid->ColumnEditor("Item_Id"));
    ASSERT_NE(cell, nullptr);
    // 400 is the number written in the description of Item_Id, which shows that the column's
    // editor was built from the description.
    EXPECT_EQ(cell->Selector()->items.value(0).FormID, 400);
    EXPECT_EQ(cell->DataField(), "Item_Id");
    EXPECT_EQ(grid->ColumnEditor("ItemName"), nullptr);
    EXPECT_EQ(f->pblUsedCDS[0].ChangeFields.size(), 2);   // Item_Id and Contragent_Code
    // The label of the date takes its field's caption.
    EXPECT_EQ(static_cast<TLabel *>(f->FieldLine("DocDate")->Label)->Caption(), "Дата на документ");

    auto *combo = static_cast<TSelectorEdit *>(f->FindComponent("slctContragent"));
    ASSERT_NE(combo, nullptr);
    // The text comes from the row served by probe(), so this also shows that the combo is bound to
    // the data.
    EXPECT_EQ(combo->Text(), "K-0003");
    settle();
    EXPECT_NE(PeerOf(combo), nullptr);
    QWidget *window = TQtUIService::WindowOf(f);
    ASSERT_NE(window, nullptr);
    // The buttons are widgets of the window, over the right ends of their edits.
    int shown = 0;
    // Only visible buttons with one of the two captions count: "..." for the item and "▼" for the
    // date make 2. Any other visible button so captioned, such as one from a cell editor left
    // open, would raise the number.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && (b->text() == QStringLiteral("...") || b->text() == QStringLiteral("▼"))) ++shown;
    EXPECT_EQ(shown, 2);
    // The picture is only required to exist and is saved for viewing; it is not compared with
    // another.
    const QImage picture = TQtUIService::Grab(f);
    EXPECT_FALSE(picture.isNull());
    save(picture, QStringLiteral("item_selector_controls"));
}
}
