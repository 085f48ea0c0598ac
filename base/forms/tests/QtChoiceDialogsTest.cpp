// The choice dialogs drawn by the Qt renderer offscreen (pictures in <build>/screenshots): each shows its controls
// filled as a caller fills them.
#include "base/forms/uChoiceFromCheckList.h"
#include "base/forms/uEdSetQuantity.h"
#include "base/forms/uEditGrid.h"
#include "base/forms/uSelectGrid.h"
#include "base/forms/uSelectListItem.h"
#include "base/forms/uSelectOptions.h"
#include "base/forms/uSelectXMLSchemas.h"

#include "platform/qt/QtUIService.h"
#include "testkit/QtFixture.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsIds.h"

#include <QtGui/QImage>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtChoiceDialogsTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Both tests share one caller form, which SetUp builds and each dialog receives as its owner. A
// test fills a dialog's controls directly, passes it to shoot, then frees it before making the
// next, so the pictures don't depend on each other.
class QtChoiceDialogsTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        owner = New<TForm>(nullptr);
        owner->SetName(QStringLiteral("fCaller"));
        owner->SetBounds(60, 60, 640, 420);
        owner->SetCaption(QStringLiteral("Продажба"));
    }
    void TearDown() override
    {
        // The caller form goes first and its leftover events are run while the Qt fixture is still
        // up; the base teardown comes last. The pick list popup, which its test doesn't free
        // itself, was created with this form as owner.
        FreeComponentNow(owner);
        settle();
        QtTest::TearDown();
    }
    // Shows the dialog, draws it and saves the picture; the picture.
    QImage shoot(TCustomForm *dialog, const char *name)
    {
        // Show returns at once, unlike a modal run, so the test can go on to draw the dialog;
        // settling then lets the window process its pending events before it is grabbed.
        dialog->Show();
        settle(60);
        QWidget *window = TQtUIService::WindowOf(dialog);
        EXPECT_NE(window, nullptr);
        // EXPECT_NE records a failure but doesn't stop the function, so a null window must be kept
        // away from isVisible.
        if (window) {
            EXPECT_TRUE(window->isVisible());
        }
        const QImage picture = TQtUIService::Grab(dialog);
        EXPECT_FALSE(picture.isNull());
        save(picture, QString::fromLatin1(name));
        return picture;
    }
    TForm *owner = nullptr;
};
}   // namespace

TEST_F(QtChoiceDialogsTest, OptionsCheckedListsAndSchemas)
{
    auto *options = New<TfSelectOption>(owner);
    options->SetCaption(QStringLiteral("Количество"));
    for (const char *o : {"Осчетоводеното количество", "Количеството без връщанията"})
        options->rgOptions->Items()->Add(QString::fromUtf8(o));
    // Indexes count from zero, so 1 picks the second option, and it can only be set once both
    // options are added.
    options->rgOptions->SetItemIndex(1);
    // For the two options added above this gives 2 * 35 + 50 = 120; the factor 2 has to follow the
    // number of options.
    options->SetHeight(2 * 35 + 50);
    const QImage a = shoot(options, "choice_select_option");
    EXPECT_EQ(a.height() > 0, true);
    FreeComponentNow(options);

    auto *items = New<TfSelectListItem>(owner);
    // One outer array holds a row per item, and each row is itself an array of a number and the
    // text that goes with it.
    items->AddListItems(VarArrayOf({VarArrayOf({Variant(7), Variant("Ремонт на двигател")}),
                                    VarArrayOf({Variant(9), Variant("Боядисване")}),
                                    VarArrayOf({Variant(11), Variant("Смяна на масло")})}));
    items->lvSelectListItem->Items(1)->Checked = true;
    // The tick is set on the item itself, then the list is told which item changed.
    items->lvSelectListItem->ItemChanged(items->lvSelectListItem->Items(1));
    shoot(items, "choice_select_list_item");
    FreeComponentNow(items);

    auto *check = New<TfChoiceFromCheckList>(owner);
    check->clbItems->AddColumn(QStringLiteral("Склад"), 260);
    for (const char *name : {"Централен склад", "Магазин Пловдив", "Магазин Варна"})
        check->clbItems->Add()->Caption = QString::fromUtf8(name);
    check->clbItems->Items(0)->Checked = true;
    check->clbItems->ItemChanged(check->clbItems->Items(0));
    shoot(check, "choice_from_check_list");
    FreeComponentNow(check);

    auto *schemas = New<TfSelectXMLSchemas>(owner);
    schemas->SetCaption(QStringLiteral("XML схема"));
    // Each line carries a TIdStore beside its visible text; both of its values are passed as
    // strings, even the numeric "12".
    schemas->lbXMLSchemas->Items()->AddObject(QStringLiteral("Декларация по ЗДДС"), new TIdStore("12", "VAT"));
    schemas->lbXMLSchemas->Items()->AddObject(QStringLiteral("Интрастат"), new TIdStore("14", "INTRA"));
    schemas->lbXMLSchemas->SetItemIndex(0);
    shoot(schemas, "choice_select_xml_schemas");
    FreeComponentNow(schemas);
}

TEST_F(QtChoiceDialogsTest, PickListQuantityAndEditGrid)
{
    auto *edCode = new TEdit(owner);
    edCode->SetName(QStringLiteral("edCode"));
    edCode->SetParent(owner);
    edCode->SetBounds(20, 20, 140, 23);
    // The form with the edit is shown and settled before the popup is created, because Create2 is
    // given that edit and should find it already on screen.
    owner->Show();
    settle(60);
    TfSelectGrid *popup = TfSelectGrid::Create2(owner, edCode, Variant::Null());
    TStringGrid *grid = popup->sgSelect;
    // Row 0 holds the headings, so three records need four rows.
    grid->SetRowCount(4);
    grid->SetColWidths(0, 64);
    grid->SetColWidths(1, 262);
    grid->SetRows(0, {"Код", "Име"});
    grid->SetRows(1, {"K-0001", "Тракия Трейд ООД"});
    grid->SetRows(2, {"K-0005", "Балкан Логистик ООД"});
    grid->SetRows(3, {"K-0003", "Агро Дунав ЕООД"});
    const QImage pick = shoot(popup, "choice_select_grid");
    // The two columns take 64 + 262 = 326, so the expected width leaves 40 for everything beside
    // them. It is read after shoot, once the popup has been shown.
    EXPECT_EQ(popup->Width(), 366);

    auto *quantity = New<TfEdSetQuantity>(owner);
    // The maximum is set before the value; 2.5 lies under 12 and also shows a fractional quantity.
    quantity->sedtQuantuty->SetMaxValue(12);
    quantity->sedtQuantuty->SetValue(2.5);
    shoot(quantity, "choice_set_quantity");
    FreeComponentNow(quantity);

    auto *weights = New<TfEditGrid>(owner);
    weights->SetCaption(QStringLiteral("Тегла на пакетите"));
    TStringGrid *cells = weights->sgEditGrid;
    cells->SetRowCount(3);
    cells->SetColWidths(0, 80);
    cells->SetColWidths(1, 120);
    cells->SetRows(0, {"Пакет", "Тегло, кг"});
    cells->SetRows(1, {"1", "2.5"});
    cells->SetRows(2, {"2", "0.75"});
    shoot(weights, "choice_edit_grid");
    FreeComponentNow(weights);
}
}
