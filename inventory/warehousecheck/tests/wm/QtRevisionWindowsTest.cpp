// The stock revision in the running client under a real window manager (openbox on the virtual display of the label
// "xvfb"), against the real server program: the list opened from the store menu's node, a new revision by "Нов" (Ctrl+N),
// items scanned (the scanner types with no delay), one of them twice, a tracked item scanned with its
// serial number typed into the serial-number dialog, an unknown code refused and nothing counted, the item list
// import for a shelf the store lacks refused with the server's reason, a generation of a revision another user
// locked refused with the server's reason, then
// "Генериране на физ. журнал" with posting: the store's stock of each counted
// item becomes the count, the ledger checker finds no fault; the posted revision opens read-only and closes by Esc,
// the list by its close button. Pictures go to <build>/screenshots.
#include "inventory/warehousecheck/uEdRevisionCheck.h"
#include "inventory/warehousecheck/uSerialShelfDialogs.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/formbases/BaseBrowse.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/LedgerCheck.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QProcess>

namespace QtRevisionWindowsTestUnit {

namespace {

[[maybe_unused]] ::testing::Environment *const displayEnv =
    ::testing::AddGlobalTestEnvironment(new QtVirtualDisplayEnvironment);

using namespace accountingmenu;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Types the text with the keyboard of the X server, as a scanner does (no delay between the keys).
bool typeByX(const QString &text)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

template <class T> T *openDialog()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *f = dynamic_cast<T *>(Screen()->Forms(i)); f && f->Visible()) return f;
    return nullptr;
}

class QtRevisionWindowsTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("revision-windows-wm"));
        if (HasFatalFailure()) return;
        // The client's timers run on the real event loop here, as in the program (the fixture's clock stands still).
        SetTimerHost(nullptr);
        writeIni();
    }
    // The lines of the revision: "item:quantity" in item order.
    QString lines(const QString &revision)
    {
        return stored(QStringLiteral("SELECT group_concat(Item_Id || ':' || printf('%g', Quantity), ';') FROM (SELECT "
                                     "Item_Id, sum(Quantity) AS Quantity FROM D_RevisionCheckLine WHERE Master_Id = "
                                     "'%1' GROUP BY Item_Id ORDER BY Item_Id)")
                          .arg(revision));
    }
    QString stockOf(const QString &item)
    {
        return stored(QStringLiteral("SELECT printf('%g', ifnull(sum(Quantity), 0)) FROM G_LItemEntry WHERE Comp_Id = "
                                     "'1' AND BusinessGroup_Id = '1' AND Item_Id = '%1'")
                          .arg(item));
    }
};

}   // namespace

TEST_F(QtRevisionWindowsTest, ARevisionIsScannedAndPostedFromTheStoreMenu)
{
    execute(QStringLiteral("UPDATE N_Item SET ItemTracking = 1 WHERE Comp_Id = '1' AND Id = 'A-1002'; UPDATE "
                           "N_BusinessGroup SET UseShelfs = 0 WHERE Comp_Id = '1' AND Id = '1'"));
    std::unique_ptr<Database> books;
    std::unique_ptr<TLedgerCheck> ledger;
    QString revision;
    const bool ran = runClient([&] {
        books = std::make_unique<Database>();
        books->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*books);

        auto *list = openFromTree<TfBrRevisionCheck>(2, s("Ревизии"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
        EXPECT_TRUE(re::Click(list->dbgMaster));
        // "Нов" of the main window (Ctrl+N) on the list: the card of a new revision.
        EXPECT_TRUE(re::PressKey(list, Qt::Key_N, Qt::ControlModifier));
        TfEdRevisionCheck *card = nullptr;
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(card); },
            "the new revision's card"));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the item code focused"));

        // A scanned item: the first scan saves the new revision and counts one unit.
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-1001\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsDetail->RecordCount() == 1; }, "the scan counted"));
        revision = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        ASSERT_FALSE(revision.isEmpty());
        EXPECT_EQ(stored(QStringLiteral("SELECT BusinessGroup_Id || '/' || State FROM D_RevisionCheck WHERE Id = '%1'")
                             .arg(revision)),
                  "1/0");
        EXPECT_EQ(lines(revision), "A-1001:1");

        // Another item scanned, then the first again: it adds to its line.
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the code focused again"));
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-2001\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([this, &revision] { return lines(revision) == "A-1001:1;A-2001:1"; },
                                         "the second item counted"));
        EXPECT_EQ(card->edtQty->Text(), "1");
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-1001\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([this, &revision] { return lines(revision) == "A-1001:2;A-2001:1"; },
                                         "the second scan summed"));

        // An unknown code: said, nothing counted.
        QString unknown;
        answer(QMessageBox::Ok, &unknown);
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("NO-SUCH-9\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([&unknown] { return !unknown.isEmpty(); }, "the unknown code said"));
        EXPECT_TRUE(unknown.contains(QStringLiteral("NO-SUCH-9"))) << unknown.toStdString();
        EXPECT_EQ(lines(revision), "A-1001:2;A-2001:1");

        // A tracked item: the serial-number dialog takes the scanned unit's serial number; line and serial stored.
        bool typed = false;
        whenModal(s("Добавяне на серийни номера"), [&typed](QWidget *w) {
            QtHelpers::save(w->grab().toImage(), QStringLiteral("revision_serials_wm"));
            EXPECT_TRUE(QtHelpers::waitUntil(
                [] {
                    auto *d = openDialog<TfAddRevisionSerials>();
                    return d && re::FormInFront() == d && d->edtBarcode->Focused();
                },
                "the serial number's edit focused"));
            EXPECT_EQ(openDialog<TfAddRevisionSerials>()->lbSerialsNo->Column(2).Caption, s("Код на рафт"));
            typed = typeByX(QStringLiteral("SN-RV-1\r"));
        });
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the code focused"));
        EXPECT_TRUE(typeByX(QString(DM->gl_BarcodeStartSymbol) + QStringLiteral("A-1002\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([&typed] { return typed; }, "the serial number typed"));
        EXPECT_TRUE(QtHelpers::waitUntil([this, &revision] { return lines(revision) == "A-1001:2;A-1002:1;A-2001:1"; },
                                         "the tracked line"));
        EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(s.SerialNo) FROM D_RevisionCheckSerials s JOIN "
                                        "D_RevisionCheckLine l ON l.Id = s.Detail_Id WHERE s.Master_Id = '%1' AND "
                                        "l.Item_Id = 'A-1002'")
                             .arg(revision)),
                  "SN-RV-1");
        // The serial panel shows the tracked line's serial number once its line is current.
        // (The cursor is set beside the tracked line, and the arrow key moves it there.)
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Item_Id"), Variant(QStringLiteral("A-1002")), {}));
        const bool first = card->cdsDetail->RecNo() == 1;
        first ? card->cdsDetail->Next() : card->cdsDetail->Prior();
        EXPECT_TRUE(re::Click(card->dbgDetail));
        EXPECT_TRUE(re::PressKey(card, first ? Qt::Key_Up : Qt::Key_Down));
        EXPECT_TRUE(QtHelpers::waitUntil(
            [card] { return card->cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString() == "A-1002"; },
            "the tracked line current"));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsSerials->RecordCount() == 1; }, "its serial shown"));
        EXPECT_FALSE(card->btnAddSerial->Enabled());
        EXPECT_TRUE(card->btnDeleteSerial->Enabled());
        card->SetWindowState(wsMaximized);
        re::ProcessPending();
        QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revision_card_wm"));

        // A code typed by hand, letters, "-" and digits, then its quantity, Enter: the line counted.
        EXPECT_TRUE(re::Click(card->edArticleId));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the code clicked"));
        EXPECT_TRUE(typeByX(QStringLiteral("A-2001")));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Text() == "A-2001"; }, "the code typed"))
            << card->edArticleId->Text().toStdString() << " / quantity " << card->edtQty->Text().toStdString();
        EXPECT_TRUE(re::Click(card->edtQty));
        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edtQty->Focused(); }, "the quantity clicked"));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_End));
        EXPECT_TRUE(re::PressKey(card, Qt::Key_Backspace));
        EXPECT_TRUE(typeByX(QStringLiteral("3\r")));
        EXPECT_TRUE(QtHelpers::waitUntil([this, &revision] { return lines(revision) == "A-1001:2;A-1002:1;A-2001:4"; },
                                         "the typed line counted"))
            << lines(revision).toStdString();

        // The item list import for a shelf the store does not have: the lines kept (No), the server's refusal said
        // with its reason, nothing loaded.
        {
            QString keep, refusal;
            bool importPicked = false, confirmed = false;
            answer(QMessageBox::No, &keep);
            whenModal(s("Импорт на артикули"), [&refusal, &confirmed](QWidget *) {
                auto *filter = openDialog<TfProductFilter>();
                ASSERT_NE(filter, nullptr);
                EXPECT_TRUE(QtHelpers::waitUntil([filter] { return re::FormInFront() == filter; }, "the filter"));
                EXPECT_TRUE(re::Click(filter->edtShelfCode));
                EXPECT_TRUE(QtHelpers::waitUntil([filter] { return filter->edtShelfCode->Focused(); }, "shelf"));
                EXPECT_TRUE(typeByX(QStringLiteral("NO-SHELF-9")));
                EXPECT_TRUE(QtHelpers::waitUntil([filter] { return filter->edtShelfCode->Text() == "NO-SHELF-9"; },
                                                 "the shelf code typed"));
                answer(QMessageBox::Ok, &refusal);
                confirmed = re::Click(filter->btnOk);
            });
            whenMenu(s("Импорт на артикули"), &importPicked);
            EXPECT_TRUE(re::Click(card->btnFunctions));
            EXPECT_TRUE(QtHelpers::waitUntil([&importPicked] { return importPicked; }, "the import chosen"));
            EXPECT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal said"));
            EXPECT_TRUE(confirmed);
            EXPECT_TRUE(keep.contains(s("редове"))) << keep.toStdString();
            EXPECT_TRUE(refusal.contains(s("NO-SHELF-9"))) << refusal.toStdString();
            EXPECT_EQ(lines(revision), "A-1001:2;A-1002:1;A-2001:4");
        }

        // Generation: the question, the kind (Enter: the counted items), the posting chosen by a click; a refusal of
        // the server (Refusal given) answered in its box.
        auto generate = [card](QString &Question, QString *Refusal) {
            answer(QMessageBox::Yes, &Question);
            bool kindChosen = false, postChosen = false;
            whenModal(s("Генериране на физ. журнал"), [&kindChosen, &postChosen, Refusal](QWidget *) {
                auto *kind = openDialog<TfRevisionType>();
                ASSERT_NE(kind, nullptr);
                EXPECT_TRUE(kind->rbTypeItem2->Checked());
                EXPECT_TRUE(kind->rbTypeItem1->Enabled());
                QtHelpers::waitUntil([kind] { return re::FormInFront() == kind; }, "the kind in front");
                kindChosen = re::PressKey(kind, Qt::Key_Return);
                whenModal(s("Генериране на физ. журнал"), [&postChosen, Refusal](QWidget *w) {
                    auto *post = openDialog<TfPostJurnals>();
                    if (!post) {
                        ADD_FAILURE() << "no posting choice";
                        return;
                    }
                    QtHelpers::save(w->grab().toImage(), QStringLiteral("revision_post_choice_wm"));
                    EXPECT_TRUE(re::Click(post->rbTypeItem1));
                    EXPECT_TRUE(
                        QtHelpers::waitUntil([post] { return post->rbTypeItem1->Checked(); }, "posting chosen"));
                    if (Refusal) answer(QMessageBox::Ok, Refusal);
                    postChosen = re::PressKey(post, Qt::Key_Return);
                });
            });
            bool picked = false;
            whenMenu(s("Генериране на физ. журнал"), &picked);
            EXPECT_TRUE(re::Click(card->btnFunctions));
            EXPECT_TRUE(QtHelpers::waitUntil([&picked] { return picked; }, "the command chosen"));
            EXPECT_TRUE(QtHelpers::waitUntil([&postChosen] { return postChosen; }, "both dialogs answered"));
            EXPECT_TRUE(kindChosen);
        };

        // Locked meanwhile by another user: the server's refusal is said, the card stays open, nothing posted.
        execute(QStringLiteral("UPDATE D_RevisionCheck SET _Closed = 1 WHERE Id = '%1'").arg(revision));
        {
            QString asked, refusal;
            generate(asked, &refusal);
            EXPECT_TRUE(QtHelpers::waitUntil([&refusal] { return !refusal.isEmpty(); }, "the refusal said"));
            EXPECT_TRUE(refusal.contains(s("заключена"))) << refusal.toStdString();
            EXPECT_NE(FindOpenScreen<TfEdRevisionCheck>(), nullptr);
            EXPECT_EQ(stored(QStringLiteral("SELECT State FROM D_RevisionCheck WHERE Id = '%1'").arg(revision)), "0");
        }
        execute(QStringLiteral("UPDATE D_RevisionCheck SET _Closed = 0 WHERE Id = '%1'").arg(revision));

        // Generated and posted.
        const QString before1001 = stockOf(QStringLiteral("A-1001"));
        QString question;
        generate(question, nullptr);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return FindOpenScreen<TfEdRevisionCheck>() == nullptr; },
                                         "the card closed after posting"));
        EXPECT_TRUE(question.contains(QStringLiteral("осчетоводите"))) << question.toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT State || '/' || (PostedDocumentNo IS NOT NULL) FROM D_RevisionCheck "
                                        "WHERE Id = '%1'")
                             .arg(revision)),
                  "2/1");
        // The store now holds what was counted.
        EXPECT_EQ(stockOf(QStringLiteral("A-1001")), "2") << "before: " << before1001.toStdString();
        EXPECT_EQ(stockOf(QStringLiteral("A-1002")), "1");
        EXPECT_EQ(stockOf(QStringLiteral("A-2001")), "4");
        EXPECT_EQ(ledger->Faults(), QStringList());

        // The list shows the posted revision; opened, it is read-only; Esc closes it.
        EXPECT_TRUE(QtHelpers::waitUntil([list] { return list->cdsMaster->RecordCount() == 2; }, "the list refreshed"));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(revision), {}));
        EXPECT_FALSE(list->CheckDataModification(true, false, false));
        EXPECT_TRUE(re::Click(list->dbgMaster));
        ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(revision), {}));
        EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
        ASSERT_TRUE(QtHelpers::waitUntil(
            [&card] { return (card = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(card); },
            "the posted revision's card"));
        EXPECT_TRUE(card->pblPosted);
        EXPECT_TRUE(card->edArticleId->ReadOnly());
        EXPECT_FALSE(card->acGenPhysJurnal->Enabled());
        EXPECT_TRUE(closeByEsc(card));
        EXPECT_TRUE(closeByButton(list));
    });
    EXPECT_TRUE(ran);
}

}   // namespace QtRevisionWindowsTestUnit
