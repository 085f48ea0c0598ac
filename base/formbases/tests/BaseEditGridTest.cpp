// The grid edit bases without a server: what each class is made of once created.
#include "base/formbases/BaseEditGrid.h"
#include "base/formbases/BaseEditGridFilter.h"

#include "platform/rtl/StringList.h"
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
    screen->AfterConstruction();
    return screen;
}
}   // namespace

class BaseEditGridTest : public UiTest {};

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
    EXPECT_EQ(small->Caption(), QStringLiteral("fBaseEditGridSmall"));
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

}   // namespace BaseEditGridTestUnit
