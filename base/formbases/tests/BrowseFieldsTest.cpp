// The field choice dialog: its items show a field's caption, else its name, else "n/a"; choosing an item gives the
// name of its row; without a list, or cancelled, nothing is chosen.
#include "base/formbases/BaseBrowseFields.h"

#include "platform/rtl/Variant.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BrowseFieldsTestUnit {

namespace {
class BrowseFieldsTest : public UiTest {};

Variant row(const Variant &name, const Variant &caption)
{
    return VarArrayOf({name, caption});
}
}

TEST_F(BrowseFieldsTest, TheItemsShowTheCaptionsAndTheChoiceGivesTheFieldName)
{
    const Variant fields = VarArrayOf({row(Variant(QStringLiteral("Qty")), Variant::Null()),
                                       row(Variant(QStringLiteral("Price")), Variant(QStringLiteral("Цена"))),
                                       row(Variant::Null(), Variant::Null())});
    QStringList shown;
    ui.ExpectModal(
        [&shown](TCustomForm *d) {
            auto *f = static_cast<TfBrFields *>(d);
            for (int i = 0; i < f->lbFields->Items()->Count(); ++i) shown << f->lbFields->Items()->Strings(i);
            f->lbFields->SetItemIndex(1);
            QChar enter(VK_RETURN);
            f->FormKeyPress(f, enter);
        },
        QStringLiteral("TfBrFields"));
    QString chosen;
    EXPECT_TRUE(SelectField(chosen, fields));
    EXPECT_EQ(shown, QStringList({"Qty", "Цена", "n/a"}));
    EXPECT_EQ(chosen, "Price");
}

TEST_F(BrowseFieldsTest, NothingIsChosenWithoutAListWithoutAnItemOrWhenCancelled)
{
    QString chosen = QStringLiteral("old");
    EXPECT_FALSE(SelectField(chosen, Variant::Null()));
    EXPECT_FALSE(SelectField(chosen, Variant(QStringLiteral("Qty"))));
    EXPECT_EQ(ui.Shown().size(), 0);

    const Variant fields = VarArrayOf({row(Variant(QStringLiteral("Qty")), Variant::Null())});
    // Enter with no item chosen confirms nothing; Esc cancels.
    ui.ExpectModal(
        [](TCustomForm *d) {
            auto *f = static_cast<TfBrFields *>(d);
            QChar enter(VK_RETURN), esc(VK_ESCAPE);
            f->FormKeyPress(f, enter);
            EXPECT_EQ(f->ModalResult(), mrNone);
            f->FormKeyPress(f, esc);
        },
        QStringLiteral("TfBrFields"));
    EXPECT_FALSE(SelectField(chosen, fields));
    EXPECT_EQ(chosen, "old");

    // A double click on an item confirms it.
    ui.ExpectModal(
        [](TCustomForm *d) {
            auto *f = static_cast<TfBrFields *>(d);
            f->lbFields->SetItemIndex(0);
            f->lbFieldsDblClick(f->lbFields);
        },
        QStringLiteral("TfBrFields"));
    EXPECT_TRUE(SelectField(chosen, fields));
    EXPECT_EQ(chosen, "Qty");
}
}
