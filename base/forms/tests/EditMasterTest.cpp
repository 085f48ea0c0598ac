// The single-record card base against the real application server, over the probe card (FormID 49934,
// MasterProbeScreens.h), without a renderer: once shown the card keeps to one record, on the first page of its
// pager; a save then reads the saved record alone; a new record is inserted once (a second insert while it is
// being typed does nothing) and the insert command is off meanwhile; removing the filter reads the records again.
// The keys, the focus and the window: QtEditMasterTest.cpp.
#include "base/forms/BaseEditMaster.h"

#include "MasterProbeScreens.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "base/utils/FilterRows.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EditMasterTestUnit {

namespace {
class EditMasterTest : public MasterProbeServerTest {
protected:
    static QString text(TDataSet *ds, const char *field)
    {
        return ds->FieldByName(QString::fromLatin1(field))->AsString();
    }
};
}   // namespace

TEST_F(EditMasterTest, ShownTheCardKeepsToOneRecordAndASaveReadsTheSavedOneAlone)
{
    auto *card = open<TfMasterProbe>(49934);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->pblShowOption.Contains(so_SingleRecordView));
    EXPECT_EQ(card->pcMaster->ActivePage(), static_cast<TTabSheet *>(card->tsMainData));
    EXPECT_EQ(card->pcMaster->PageCount(), 2);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 3);
    card->cdsMaster->Last();
    setText(card->cdsMaster, "Name", QStringLiteral("Трети, променен"));
    card->acSave->Execute();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-3");
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM T_EditProbe WHERE Code = 'P-3'")), "Трети, променен");
}

TEST_F(EditMasterTest, ANewRecordIsInsertedOnceAndTheInsertCommandIsOffMeanwhile)
{
    auto *card = open<TfMasterProbe>(49934);
    ASSERT_NE(card, nullptr);
    card->UpdateActionState();
    EXPECT_TRUE(card->acInsertRecord->Enabled());
    card->acInsertRecord->Execute();
    ASSERT_EQ(card->cdsMaster->State(), dsInsert);
    const QString id = text(card->cdsMaster, "Id");
    EXPECT_FALSE(id.isEmpty());
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    card->acInsertRecordExecute(card);
    EXPECT_EQ(text(card->cdsMaster, "Id"), id);
    card->acCancel->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_TRUE(card->acInsertRecord->Enabled());
}

TEST_F(EditMasterTest, RemovingTheFilterReadsEveryRecordAgain)
{
    auto *card = open<TfMasterProbe>(
        49934, "DEMO", "demo",
        FilterRows().Where(QStringLiteral("T_EditProbe.Code"), QStringLiteral("="), QStringLiteral("P-2")));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_TRUE(card->acRemoveFilter->Enabled());
    card->acRemoveFilter->Execute();
    EXPECT_EQ(card->cdsMaster->RecordCount(), 3);
    EXPECT_TRUE(VarIsNull(card->pblFilter));
}

}   // namespace EditMasterTestUnit
