// The write-off protocol in the running client under a real window manager (openbox on the virtual display of the
// label "xvfb"), against the real server program, opened from the main window's store menu: the list of protocols by
// a click on its node, the demo protocol's card by Ctrl+Enter with its totals per VAT rate, posted by the post
// button's "Осчетоводи" and the question's Yes; the goods leave store 1 at the lines' values, the VAT is charged, the
// books have no fault; the posted protocol is in the posted list. Closed by Esc. Pictures go to <build>/screenshots.
#include "inventory/writeoff/uEdCondemnProtocol.h"

#include "base/formbases/BaseBrowseDocument.h"
#include "base/forms/ScreenDecl.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

namespace QtWriteOffWindowsTestUnit {

namespace {

// The environment is registered while static objects are initialised, before the tests run.
// GoogleTest takes ownership of it, so it must not be deleted here; the pointer exists only to
// make the call happen.
[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

// Fixture that prepares the client and switches on the question before a posting, which the test
// answers and whose text it checks.
class QtWriteOffWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("writeoff-windows-wm"));
        // A failed ASSERT inside SetUpClient leaves only that function, so its failure has to be
        // looked for before going on.
        if (HasFatalFailure()) return;
        writeIni();
        // The administrator is asked before a posting.
        Database db;
        db.Open(server->DbPath(), QString());
        // Without this the question's text would stay empty in the test, and the check that it
        // contains "осчетоводите" would fail.
        db.Query(QStringLiteral("UPDATE N_Users SET ConfirmPostingDoc = 1 WHERE Id = 'SYSADMIN'"));
    }
};
}   // namespace

TEST_F(QtWriteOffWindowsTest, TheDemoProtocolIsPostedFromItsCardAndListedAsPosted)
{
    // Declared outside the client run so that the books can still be checked after it. ledger is
    // built on *books and therefore declared second: locals are destroyed in reverse order, so it
    // goes first.
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QString stockBefore;
    // A failed ASSERT in this lambda returns from the lambda only. The checks after runClient
    // still run, which is why ledger is tested for null there.
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);
        // Read before the posting, to be compared with the sum afterwards. ifnull gives 0 when
        // there are no entries, so the text always converts to a number.
        stockBefore = stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' "
                                            "AND BusinessGroup_Id = '1' AND Item_Id = 'A-4001'"));

        auto *list = openFromTree<TfBaseBrowseCardDocument>(2, QStringLiteral("Протоколи за брак"));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // Puts the list on the demo protocol's row, so that Ctrl+Enter opens that one and not
        // whichever row the click selected.
        EXPECT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("WOP-1-0001")), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        TfEdCondemnProtocol *card = nullptr;
        // The condition also stores the card it finds. It waits for the window to be shown, not
        // just for the screen to exist, because the later clicks need it visible.
        EXPECT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdCondemnProtocol>()) != nullptr && re::IsWindowShown(card); },
            "the card shown"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->cdsDetail->RecordCount(), 2);
        EXPECT_EQ(card->cdsMaster->FieldByName(QStringLiteral("VATValue"))->AsFloat(), 3.96);
        card->SetWindowState(wsMaximized);
        ASSERT_TRUE(re::WaitWindowSettled(fMain));
        // The totals' labels are bold.
        for (const char *total : {"TotalValue", "VATValue", "TotalVAT"}) {
            const TFieldLine *line = card->FieldLine(QString::fromLatin1(total));
            auto *label = line ? dynamic_cast<TLabel *>(line->Label) : nullptr;
            ASSERT_NE(label, nullptr) << total;
            EXPECT_TRUE(label->Font()->Style() & fsBold) << total;
        }
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("writeoff_card_wm"));
        // Each business group of the header is chosen by its "...": the chooser lists the groups, Enter takes one.
        for (const auto &[field, formId] :
             {std::pair{"GenBusPostGroup_Id", 802}, std::pair{"VATBusPostGroup_Id", 803}}) {
            const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
            ASSERT_NE(line, nullptr) << field;
            auto *editor = static_cast<TWinControl *>(line->Editor);
            TSelectorButton *dots = nullptr;
            // The "..." button is a component of the field's editor and has no accessor here, so
            // the first TSelectorButton among the components is taken.
            for (int i = 0; i < editor->ComponentCount() && !dots; ++i)
                dots = dynamic_cast<TSelectorButton *>(editor->Components(i));
            ASSERT_NE(dots, nullptr) << field;
            EXPECT_TRUE(re::Click(dots));
            TfBase *chooser = nullptr;
            // The init-capture copies formId because a structured binding cannot be captured by
            // name before C++20. The lambda serves both waits: a result means the chooser is ready
            // with its data open, nullptr that it has closed.
            auto shown = [formId = formId]() -> TfBase * {
                for (int i = 0; i < Screen()->FormCount(); ++i)
                    if (auto *b = dynamic_cast<TfBase *>(Screen()->Forms(i));
                        b && b != FindOpenScreen<TfEdCondemnProtocol>())
                        if (b->pblForm_Id == formId && re::IsWindowShown(b) && b->cdsMaster->Active()) return b;
                return nullptr;
            };
            // Being shown is not enough: the chooser must also be in front, or the Enter sent
            // below could reach another window.
            EXPECT_TRUE(
                QtHelpers::waitUntil([&] { return (chooser = shown()) != nullptr && re::FormInFront() == chooser; },
                                     "the groups' chooser", 15000))
                << field;
            // Goes on with the other field instead of ending the test, so one run reports on both
            // choosers.
            if (!chooser) continue;
            EXPECT_GE(chooser->cdsMaster->RecordCount(), 1);
            // ВЪТР is the domestic group that keeps the lines at 20 %; the VAT of 3.96 expected
            // after the posting rests on this choice.
            EXPECT_TRUE(chooser->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromUtf8("ВЪТР")), {}));
            EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Return));
            EXPECT_TRUE(QtHelpers::waitUntil([&] { return shown() == nullptr; }, "the chooser closed", 15000));
            EXPECT_EQ(card->cdsMaster->FieldByName(QString::fromLatin1(field))->AsString(), QString::fromUtf8("ВЪТР"));
        }

        QString asked;
        // The answer and the menu pick are both set up before the click, since the menu and the
        // question appear only as a result of it.
        answer(QMessageBox::Yes, &asked);
        bool picked = false;
        whenMenu(QStringLiteral("Осчетоводи"), &picked);
        EXPECT_TRUE(re::Click(card->btnPost));
        EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the menu item clicked"));
        // Waits on the database and not on the screen: Protocol_Id holds the open protocol's id,
        // so a count of 1 means that its posting has been stored.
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
        // The demo protocol writes off 5 of A-4001, so the store's sum must be lower by exactly
        // that quantity.
        EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                        "BusinessGroup_Id = '1' AND Item_Id = 'A-4001'"))
                      .toDouble(),
                  stockBefore.toDouble() - 5);
        re::ProcessPending();
        EXPECT_TRUE(closeByEsc(card));
        // The list is looked up again instead of reusing the earlier pointer, and it is closed
        // only if it is still open.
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
