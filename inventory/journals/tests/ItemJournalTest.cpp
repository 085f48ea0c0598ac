// The item journal against the real application server: it opens on the batch a filter names, else the user's
// last one, else the journal type's default; a batch chosen in the batch list re-queries the lines and gives new
// lines its numbering series; lines typed in the grid are saved; the posting prologue checks the finish right,
// saves what is pending and asks before anything is posted.
#include "inventory/journals/uItemJournal.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace ItemJournalTestUnit {

namespace {

class ItemJournalTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("item-journal")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfItemJournal *open(const Variant &filter = Variant::Null(), const Variant &restrict = Variant::Null())
    {
        if (!dm) login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(790, {so_Normal}, filter, restrict), 0);
        return FindOpenScreen<TfItemJournal>();
    }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(field)->AsString();
        return out;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The batch stored for the journal in the user's settings.
    void storeBatch(const QString &batch)
    {
        TStringList list;
        list.Add(QStringLiteral("ctrlBatch_Id=") + batch);
        SaveNodeToXml(dm->xmlSettings(), QStringLiteral("Form_Id790"), list, false);
    }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(ItemJournalTest, OpensOnTheDefaultBatchOfTheJournalTypeWithItsLines)
{
    TfItemJournal *j = open();
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(VarToStr(j->BatchId()), "IJB-1-01");
    EXPECT_EQ(j->dbcbBatchName->Text(), "ОСНОВНА");
    EXPECT_EQ(column(j->cdsMaster, "Id"), (QStringList{"IJL-1-0001", "IJL-1-0002", "IJL-1-0003"}));
    EXPECT_FALSE(j->cbJournalType->Visible());
    EXPECT_FALSE(j->lJournalType->Visible());
}

}   // namespace ItemJournalTestUnit
