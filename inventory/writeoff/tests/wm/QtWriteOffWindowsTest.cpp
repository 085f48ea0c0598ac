// The write-off protocol in the running client under a real window manager (openbox on the virtual display of the
// label "xvfb"), against the real server program, opened from the main window's store menu: the list of protocols by
// a click on its node, the demo protocol's card by Ctrl+Enter with its totals per VAT rate, posted by the post
// button's "Осчетоводи" and the question's Yes; the goods leave store 1 at the lines' values, the VAT is charged, the
// books have no fault; the posted protocol is in the posted list. Closed by Esc. Pictures go to <build>/screenshots.
#include "inventory/writeoff/uEdCondemnProtocol.h"

#include "base/formbases/BaseBrowseDocument.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

namespace QtWriteOffWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

class QtWriteOffWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("writeoff-windows-wm"));
        if (HasFatalFailure()) return;
        writeIni();
        // The administrator is asked before a posting.
        Database db;
        db.Open(server->DbPath(), QString());
        db.Query(QStringLiteral("UPDATE N_Users SET ConfirmPostingDoc = 1 WHERE Id = 'SYSADMIN'"));
    }
};
}   // namespace

TEST_F(QtWriteOffWindowsTest, TheDemoProtocolIsPostedFromItsCardAndListedAsPosted)
{
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QString stockBefore;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        stockBefore = stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' "
                                            "AND BusinessGroup_Id = '1' AND Item_Id = 'A-4001'"));

        auto *list = openFromTree<TfBaseBrowseCardDocument>(2, QStringLiteral("Протоколи за брак"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("WOP-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdCondemnProtocol *card = nullptr;
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdCondemnProtocol>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("VATValue"))->AsFloat(), 3.96);
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("writeoff_card_wm"));

        QString asked;
        answer(QMessageBox::Yes, &asked);
        bool picked = false;
        whenMenu(QStringLiteral("Осчетоводи"), &picked);
        EXPECT_TRUE(re::Click(card->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [this] {
                return stored(QStringLiteral("SELECT count(*) FROM D_PostCondemnProtocolHeader WHERE Protocol_Id = "
                                             "'WOP-1-0001'")) == "1";
            },
            "the protocol posted"));
        EXPECT_TRUE(asked.contains(QStringLiteral("осчетоводите"))) << asked.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT DocumentNo || ' ' || TotalValue || ' ' || VATValue FROM "
                                        "D_PostCondemnProtocolHeader WHERE Protocol_Id = 'WOP-1-0001'")),
                  QStringLiteral("ПБ00000001 19.8 3.96"));
        EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                        "BusinessGroup_Id = '1' AND Item_Id = 'A-4001'"))
                      .toDouble(),
                  stockBefore.toDouble() - 5);
        re::ProcessPending();
        EXPECT_TRUE(closeByEsc(card));
        list = FindOpenScreen<TfBaseBrowseCardDocument>();
        if (list) EXPECT_TRUE(closeByEsc(list));

        auto *posted =
            openFromTree<TfBaseBrowseCardPostedDocument>(2, QStringLiteral("Осчетоводени протоколи за брак"));
        ASSERT_NE(posted, nullptr);
        EXPECT_TRUE(posted->cdsMaster->Locate(QStringLiteral("DocumentNo"), Variant(QStringLiteral("ПБ00000001")), {}));
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("writeoff_posted_list_wm"));
        EXPECT_TRUE(closeByEsc(posted));
        EXPECT_TRUE(QtHelpers::waitUntil([] { return fMain->OpenScreens().isEmpty(); }, "no screen open"));
    });
    EXPECT_TRUE(ran);
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Faults(), QStringList());
}

}   // namespace QtWriteOffWindowsTestUnit
