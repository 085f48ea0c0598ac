// The field descriptions a screen applies to a dataset that has just opened: rows naming fields set their labels,
// rows of kind "6" add the dataset's aggregates.
#include "base/forms/Base.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseFieldDescriptionsTestUnit {

namespace {
// A description row: FieldName, Caption, FieldType, the rest "0" up to SelectorDesc (16) and beyond.
Variant descr(const QString &name, const QString &caption, const QString &kind, const QString &selectorDesc = {})
{
    TVariantArray row;
    for (int i = 0; i < 20; ++i) row.append(Variant(QStringLiteral("0")));
    row[0] = name;
    row[1] = caption;
    row[2] = kind;
    row[5] = QStringLiteral("1");
    row[16] = selectorDesc;
    return VarArrayOf(row);
}

using FieldDescriptionsTest = UiTest;
}   // namespace

TEST_F(FieldDescriptionsTest, AggregateRowsAddActiveAggregatesToTheDataset)
{
    auto *screen = new TfBase(nullptr);
    auto *cds = new TClientDataSet(screen);
    cds->AddFieldDef("Qty", TFieldType::ftInteger);
    cds->AddFieldDef("Price", TFieldType::ftFloat);
    cds->CreateDataSet();
    for (const auto &[qty, price] : {std::pair{2, 1.5}, std::pair{3, 4.0}}) {
        cds->Append();
        cds->FieldByName("Qty")->SetAsInteger(qty);
        cds->FieldByName("Price")->SetAsFloat(price);
        cds->Post();
    }
    TCDSOptions options;
    options.CDS = cds;
    options.vFieldsDescr = VarArrayOf({descr("Qty", "Количество", "0"), descr("aggQty", "", "6", "SUM(Qty)"),
                                       descr("Price", "Цена", "0"), descr("aggMaxPrice", "", "6", "MAX(Price)"),
                                       descr("aggBad", "", "6", "SUM(Gone)"), descr("Missing", "Няма", "0")});
    screen->pblUsedCDS.append(options);
    screen->CDS_AfterOpen(cds);

    EXPECT_EQ(cds->FieldByName("Qty")->DisplayLabel(), "Количество");
    EXPECT_TRUE(cds->AggregatesActive());
    const struct {
        const char *name;
        double value;
    } expected[] = {{"aggQty", 5}, {"aggMaxPrice", 4.0}};
    for (const auto &e : expected) {
        TAggregate *a = cds->Aggregates().Find(e.name);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_TRUE(a->Active()) << e.name;
        EXPECT_EQ(a->Value().ToDouble(), e.value) << e.name;
    }
    // An expression naming no field adds nothing; the other rows are still applied.
    EXPECT_EQ(cds->Aggregates().Find("aggBad"), nullptr);
    EXPECT_EQ(cds->Aggregates().Count(), 2);
    EXPECT_EQ(cds->FieldByName("Price")->DisplayLabel(), "Цена");
    FreeComponentNow(screen);
}
}
