// The Intrastat journal in the running client, used through real window events: the arrivals' screen, opened by a
// click on its menu node, passes over the default batch holding dispatches (of the demo month) for the default batch
// without dispatches (the arrivals of the same month), lists arrivals only and closes by Esc; the dispatches' screen lists its dispatches and closes
// by its button; both name the batch in "Папка".
#include "accounting/intrastat/uEdIntrastatJournal.h"
#include "testkit/QtMenuRun.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "testkit/QtRealEvents.h"

namespace QtIntrastatMenuTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using namespace accountingmenu;

class QtIntrastatMenuTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("intrastat-menu-qt"));
        writeIni();
    }
    // The flows of the screen's lines, in their order ("1 1" for two dispatches).
    static QString flows(TfEdIntrastatJournal *screen)
    {
        QStringList out;
        for (screen->cdsMaster->First(); !screen->cdsMaster->Eof(); screen->cdsMaster->Next())
            out << screen->cdsMaster->FieldByName(QStringLiteral("RowType"))->AsString();
        screen->cdsMaster->First();
        return out.join(u' ');
    }
};
}   // namespace

TEST_F(QtIntrastatMenuTest, EachFlowsScreenListsItsOwnFlowInABatchOfItsFlow)
{
    // One arrival in the default batch without dispatches (the demo's March arrivals); the demo's two dispatches in
    // the first default batch.
    execute(QStringLiteral(
        "INSERT INTO G_IntrastatDeclaration (Comp_Id, JournalBatch_Id, RowNo, RowType, Item_Id, Country_Code, "
        "CountryOfOrigin, DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportNationality, Region_Code, "
        "Weight, Quantity_ExMeasure, Value_LCY, StatValue_LCY, AccPeriod) VALUES ('1', 'ИНТР-П-0324', 1, 0, "
        "'84713000', 'DE', 'CN', '11', '1', 'DAP', '3', 'DE', '22', 12, 10, 38400, 38900, '032024')"));
    EXPECT_TRUE(runClient([&] {
        auto *arrivals = openFromMenu<TfEdIntrastatJournal>(QStringLiteral("Интрастат - пристигания"));
        ASSERT_NE(arrivals, nullptr);
        EXPECT_EQ(flows(arrivals), QStringLiteral("0"));
        // "Папка" names the batch the screen shows: the default one without dispatches, not the one holding them.
        const QString batch = stored(QStringLiteral("SELECT Batchname FROM G_LJournalBatch WHERE Comp_Id = '1' AND "
                                                    "Id = 'ИНТР-И-0324'"));
        ASSERT_FALSE(batch.isEmpty());
        EXPECT_EQ(arrivals->dbcbBatchName->Text(), QStringLiteral("Пристигания 03.2024"));
        EXPECT_EQ(arrivals->cdsMaster->FieldByName(QStringLiteral("Value_LCY"))->AsFloat(), 38400.0);
        EXPECT_TRUE(closeByEsc(arrivals));
        auto *dispatches = openFromMenu<TfEdIntrastatJournal>(QStringLiteral("Интрастат - изпращания"));
        ASSERT_NE(dispatches, nullptr);
        EXPECT_EQ(flows(dispatches), QStringLiteral("1 1"));
        EXPECT_EQ(dispatches->dbcbBatchName->Text(), batch);
        EXPECT_TRUE(closeByButton(dispatches));
    }));
}

}   // namespace QtIntrastatMenuTestUnit
