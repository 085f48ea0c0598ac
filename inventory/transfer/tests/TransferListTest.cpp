// The list of stock transfers against the real application server: a transfer is edited or deleted only while it is
// open and not in a warehouse check; the delete asks first, deletes of the marked transfers only those the server
// says moved nothing, skips the closed ones and names what stays; without the delete right the refusal names the
// screen before the server is asked anything.
#include "inventory/transfer/uEdTransfer.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace TransferListTestUnit {

namespace {

class TransferListTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("transfer-list"));
        if (HasFatalFailure()) return;
        // Beside the demo's open transfer: a closed one, one that shipped goods, one in a warehouse check.
        Database db;
        db.Open(server->DbPath(), QString());
        db.ExecScript(QStringLiteral(
            "INSERT INTO D_TransferHeader (Id, Comp_Id, DocumentNo, DocumentDate, Businessgroup_Id, "
            "InTransitBGroup_Id, RecvBGroup_Id, DocStatus, CheckStatus) VALUES "
            "('TRF-T-CLOSED', '1', 'ТР-ЗАТВОРЕН', '20240618', '1', '2', '3', 1, 0), "
            "('TRF-T-SHIPPED', '1', 'ТР-ИЗПРАТЕН', '20240618', '1', '2', '3', 0, 0), "
            "('TRF-T-CHECK', '1', 'ТР-ПРОВЕРКА', '20240618', '1', '2', '3', 0, 1);"
            "INSERT INTO D_TransferShipmentHeader (Id, Comp_Id, DocumentNo, PostingDate, Transfer_Id) VALUES "
            "('TSH-T-1', '1', 'ЕТ-Т-1', '20240618', 'TRF-T-SHIPPED');"));
    }
    TfBrTransfer *open()
    {
        if (!dm) login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10410, {so_Normal}), 0);
        return FindOpenScreen<TfBrTransfer>();
    }
    QStringList ids()
    {
        Database db;
        db.Open(server->DbPath(), QString());
        QStringList out;
        for (const auto &r :
             db.Query(QStringLiteral("SELECT Id FROM D_TransferHeader WHERE Comp_Id = '1' ORDER BY Id")).rows)
            out << VarToStr(r[0]);
        return out;
    }
};

}   // namespace

TEST_F(TransferListTest, EditAndDeleteOnlyWhileOpenAndNotInACheck)
{
    TfBrTransfer *l = open();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char *id;
        bool editable;
    } cases[] = {{"TRF-1-0001", true}, {"TRF-T-CLOSED", false}, {"TRF-T-SHIPPED", true}, {"TRF-T-CHECK", false}};
    for (const Case &c : cases) {
        ASSERT_TRUE(l->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.id)), {})) << c.id;
        EXPECT_EQ(l->CheckDataModification(true, false, false), c.editable) << c.id;
        EXPECT_EQ(l->CheckDataModification(false, true, false), c.editable) << c.id;
        // An insert question is answered by itself.
        EXPECT_TRUE(l->CheckDataModification(false, false, true)) << c.id;
        EXPECT_FALSE(l->CheckDataModification(false, false, false)) << c.id;
    }
}

TEST_F(TransferListTest, TheDeleteAsksDeletesWhatMovedNothingAndNamesWhatStays)
{
    TfBrTransfer *l = open();
    ASSERT_NE(l, nullptr);
    for (const char *id : {"TRF-1-0001", "TRF-T-CLOSED", "TRF-T-SHIPPED"}) {
        ASSERT_TRUE(l->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
        l->dbgMaster->SelectRecord();
    }
    // The current row is an open one, so the list's own check lets the command go on.
    ASSERT_TRUE(l->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {}));
    // "No" deletes nothing.
    ui.ExpectMessage(mrNo, "изтриете избраните трансфери");
    l->acDeleteRecord->Execute();
    EXPECT_EQ(ids().size(), 6);
    // "Yes": the open transfer that moved nothing goes, the closed and the shipped ones stay and are named.
    ui.ExpectMessage(mrYes, "изтриете избраните трансфери");
    ui.ExpectMessage(mrOk, "ТР-ЗАТВОРЕН, ТР-ИЗПРАТЕН");
    l->acDeleteRecord->Execute();
    // The demo's posted transfers (TRF-1-0002, TRF-1-0003) were not selected and stay.
    EXPECT_EQ(ids(), (QStringList{"TRF-1-0002", "TRF-1-0003", "TRF-T-CHECK", "TRF-T-CLOSED", "TRF-T-SHIPPED"}));
    EXPECT_EQ(l->dbgMaster->SelectedCount(), 0);
    EXPECT_EQ(l->cdsMaster->RecordCount(), 5);
}

TEST_F(TransferListTest, WithoutTheDeleteRightTheRefusalNamesTheScreen)
{
    TfBrTransfer *l = open();
    ASSERT_NE(l, nullptr);
    l->pblFormRights.DeleteRight = false;
    ASSERT_TRUE(l->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("TRF-1-0001")), {}));
    try {
        l->acDeleteRecordExecute(nullptr);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains("10410")) << e.Message().toStdString();
    }
    EXPECT_EQ(ids().size(), 6);
}

}   // namespace TransferListTestUnit
