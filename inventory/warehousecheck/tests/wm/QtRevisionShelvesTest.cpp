// The stock revision of a store that keeps stock by shelves, in the running client under the window manager, against
// the real server program, as the store keeper (MARIA, store 2): an item typed while the revision has no shelf is not
// counted and the shelf field takes the focus; the shelf's chooser (Alt+Down) then lists the store's three shelves
// (the scan's exact matching ends with the scan), and Esc closes it.
#include "inventory/warehousecheck/uEdRevisionCheck.h"

#include "base/connection/DataModule.h"
#include "base/formbases/BaseBrowse.h"
#include "base/forms/SelectorControls.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtMenuRun.h"

#include <QtCore/QProcess>

namespace QtRevisionShelvesTestUnit {

namespace {

using namespace accountingmenu;

// The Cyrillic captions and shelf codes below are plain char literals; decoding them as UTF-8 is
// what lets them compare equal to the client's QString texts.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The keys go through the X server to whatever holds the focus, so each caller focuses its field
// first. True means that xdotool ended within 30 s with exit code 0, not that the client has
// handled the keys; callers wait for the effect. If the program cannot start, the wait fails and
// the result is false.
bool typeByX(const QString &text)
{
    QProcess xdotool;
    // The text is an argument of its own and no shell is involved, so "#" and a trailing "\r"
    // reach xdotool unchanged.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("0"), text});
    return xdotool.waitForFinished(30000) && xdotool.exitCode() == 0;
}

// The shown list of the FormID (a chooser), or null.
TfBaseBrowse *shownList(int formId)
{
    // Hidden forms are skipped, so a chooser that is closed but still listed by Screen counts as
    // gone. The tests use this both ways: non-null for opened, null for closed.
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto *b = dynamic_cast<TfBaseBrowse *>(Screen()->Forms(i)))
            if (b->pblForm_Id == formId && re::IsWindowShown(b)) return b;
    return nullptr;
}

// The "..." of the card's editor of the field.
TSelectorButton *chooserOf(TfBase *card, const char *field)
{
    // Null if the card has no line for the field, the line has no editor, or the editor owns no
    // such button. The search goes through the components the editor owns, one level deep.
    const TFieldLine *line = card->FieldLine(QString::fromLatin1(field));
    if (!line || !line->Editor) return nullptr;
    auto *editor = static_cast<TWinControl *>(line->Editor);
    for (int i = 0; i < editor->ComponentCount(); ++i)
        if (auto *b = dynamic_cast<TSelectorButton *>(editor->Components(i))) return b;
    return nullptr;
}

// Reads the card's open dataset, so a shelf shows here before it is saved; what the database holds
// is asked separately through stored().
QString header(TfEdRevisionCheck *card, const char *field)
{
    return card->cdsMaster->FieldByName(QString::fromLatin1(field))->AsString();
}

class QtRevisionShelvesTest : public MenuRunTest {
protected:
    void SetUp() override
    {
        SetUpClient(QStringLiteral("revision-shelves-wm"));
        // An ASSERT failing inside SetUpClient returns from that function only, so the failure has
        // to be checked here to stop the rest of the setup.
        if (HasFatalFailure()) return;
        // The waits in these tests run in real time, up to 15 s each, so the client's timers must
        // fire from the real event loop too.
        SetTimerHost(nullptr);
        writeIni();
    }
};

}   // namespace

// The script is handed to poll before RunClient starts the client. It answers false until the main
// window is visible, then drives the whole case in one call and answers true. The results it
// leaves in locals are checked after the client has ended.
TEST_F(QtRevisionShelvesTest, AnItemTypedWithoutAShelfSendsTheUserToTheShelfsChooserListingTheStoresShelves)
{
    // The demo's revision of store 2 without its shelf; the store keeper keeps the menu pinned open.
    execute(QStringLiteral("UPDATE D_RevisionCheck SET Shelf_Id = NULL WHERE Id = 'REV-1-0001'; UPDATE "
                           "s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE Comp_Id = '1' AND "
                           "Id = 'DEMO') WHERE Comp_Id = '1' AND Id = 'MARIA'"));
    // One "item@shelf:quantity" per line, sorted by item and shelf, with "-" for a null shelf; %g
    // drops trailing zeros. An item wrongly counted without a shelf would therefore show up as an
    // extra entry such as "A-2001@-:1".
    auto lines = [this] {
        return stored(QStringLiteral("SELECT group_concat(Item_Id || '@' || ifnull(Shelf_Id, '-') || ':' || "
                                     "printf('%g', Quantity), ';') FROM (SELECT * FROM D_RevisionCheckLine WHERE "
                                     "Master_Id = 'REV-1-0001' ORDER BY Item_Id, Shelf_Id)"));
    };
    const QString before = lines();
    // Pins the starting data: A-2001 already has 3 units on one shelf, so a wrong count of it
    // would change this text whether it added a line or raised the quantity.
    EXPECT_EQ(before, "A-2001@SH-1-B01:3;G-00900@SH-1-A01:2");
    bool ran = false;
    // No list has -1 records, so a script that stops before reading the chooser fails the final
    // comparison with 3.
    int offered = -1;
    poll([&] {
        // The order matters: fMain may still be null, and then its window may not exist yet, when
        // the first calls come.
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        ran = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
        re::ProcessPending();
        // ASSERT macros need a function returning void, while the poll callback returns bool. The
        // inner lambda gives them one to leave, and the client is still closed below after a
        // failure.
        [&] {
            auto *list = openFromTree<TfBrRevisionCheck>(2, s("Ревизии"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(re::Click(list->dbgMaster));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdRevisionCheck *card = nullptr;
            // The condition also stores the card it finds, so the pointer is valid once the wait
            // succeeds; ASSERT keeps a null one from being used below.
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(card); },
                "the revision's card", 15000));
            // A precondition of the case: the missing shelf can hold up the count only in a
            // revision that uses shelves.
            EXPECT_TRUE(card->pblUseShelfs);

            // The item typed, its quantity, Enter: nothing counted, the shelf field has the focus.
            EXPECT_TRUE(re::Click(card->edArticleId));
            // Typing before the focus has arrived would send the keys to another control.
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the code", 15000));
            EXPECT_TRUE(typeByX(QStringLiteral("A-2001")));
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Text() == "A-2001"; }, "typed", 15000));
            EXPECT_TRUE(re::Click(card->edtQty));
            EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edtQty->Focused(); }, "the quantity", 15000));
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Return));
            TWinControl *shelf = card->dbeShelfCode();
            ASSERT_NE(shelf, nullptr);
            // The focus reaching the shelf is the sign that Enter has been handled, so the stored
            // lines can be compared right after it without a further wait.
            EXPECT_TRUE(QtHelpers::waitUntil([shelf] { return shelf->Focused(); }, "the shelf focused", 15000));
            EXPECT_EQ(card->edArticleId->Text(), "A-2001");
            EXPECT_EQ(lines(), before);

            // The shelf's chooser (Alt+Down) lists the store's shelves; closed by Esc.
            EXPECT_TRUE(re::PressKey(card, Qt::Key_Down, Qt::AltModifier));
            TfBaseBrowse *chooser = nullptr;
            EXPECT_TRUE(QtHelpers::waitUntil([&chooser] { return (chooser = shownList(11810)) != nullptr; },
                                             "the shelves' chooser", 15000));
            // Leaves the inner lambda only: offered stays -1 and the client is closed as usual.
            if (!chooser) return;
            EXPECT_TRUE(QtHelpers::waitUntil([chooser] { return re::FormInFront() == chooser; }, "in front", 15000));
            // Read while the chooser is open; after Esc its pointer is not used again, only a
            // fresh search by the form's number.
            offered = chooser->cdsMaster->RecordCount();
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revision_shelf_chooser_wm"));
            EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Escape));
            EXPECT_TRUE(QtHelpers::waitUntil([] { return shownList(11810) == nullptr; }, "the chooser closed", 15000));

            // Nothing counted meanwhile; the typed item stays for the shelf to come.
            EXPECT_EQ(card->edArticleId->Text(), "A-2001");
            EXPECT_EQ(lines(), before);
            QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revision_shelf_first_wm"));
            EXPECT_TRUE(closeByButton(card));
            EXPECT_TRUE(closeByEsc(list));
        }();
        // Runs after a failed ASSERT in the inner lambda as well; without the Close the client
        // would stay open and RunClient would not return.
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    // Returns once the client has closed, so the checks after it use only values copied into
    // locals, not the client's forms.
    EXPECT_EQ(RunClient({"-u", "MARIA", "-p", "maria2024", "-c", "1", "-b", "2", "-l", "BUL"}), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(offered, 3);
}

// The header's shelf is chosen in the shelves' chooser ("..." of "Рафт") by its button and by Enter; each is saved.
TEST_F(QtRevisionShelvesTest, TheRevisionsShelfIsChosenInItsChooserByItsButtonAndByEnter)
{
    // The shelf starts as null, so the first choice has to change the record to pass.
    execute(QStringLiteral("UPDATE D_RevisionCheck SET Shelf_Id = NULL WHERE Id = 'REV-1-0001'; UPDATE "
                           "s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE Comp_Id = '1' AND "
                           "Id = 'DEMO') WHERE Comp_Id = '1' AND Id = 'MARIA';"));
    // Asks the database, not the card, so it proves that Ctrl+S has really stored the shelf; "-"
    // stands for null.
    auto savedShelf = [this] {
        return stored(QStringLiteral("SELECT ifnull(Shelf_Id, '-') FROM D_RevisionCheck WHERE Id = 'REV-1-0001'"));
    };
    bool ran = false;
    // Each case adds one entry to both lists. A script that leaves early leaves them short, and
    // the comparisons at the end fail.
    QStringList chosen, saved;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        ran = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
        re::ProcessPending();
        [&] {
            auto *list = openFromTree<TfBrRevisionCheck>(2, s("Ревизии"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(re::Click(list->dbgMaster));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdRevisionCheck *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(card); },
                "the revision's card", 15000));
            TSelectorButton *dots = chooserOf(card, "N_Shelf_Code");
            ASSERT_NE(dots, nullptr);

            // A shelf by the chooser's button, another by Enter in its list.
            struct TCase {
                const char *Id, *Code;
                bool ByEnter;
            };
            // The order counts: the first case opens the chooser on an empty shelf field, the
            // second finds "П-Б01" there and has to clear it before "П-А01" can be listed.
            for (const TCase &c : {TCase{"SH-1-B01", "П-Б01", false}, TCase{"SH-1-A01", "П-А01", true}}) {
                if (c.ByEnter) {
                    // The chooser lists the shelves like the code shown: the code is cleared first.
                    TWinControl *shelf = card->dbeShelfCode();
                    EXPECT_TRUE(re::Click(shelf));
                    EXPECT_TRUE(QtHelpers::waitUntil([shelf] { return shelf->Focused(); }, "the shelf focused", 15000));
                    EXPECT_TRUE(re::PressKey(card, Qt::Key_End));
                    // "П-Б01" has five characters; with the caret at the end, six Backspaces empty
                    // the field, and the spare one finds nothing to delete.
                    for (int i = 0; i < 6; ++i) EXPECT_TRUE(re::PressKey(card, Qt::Key_Backspace));
                    // Waits for the id in the dataset rather than the text of the field, since the
                    // record must have lost its shelf before the chooser opens.
                    EXPECT_TRUE(QtHelpers::waitUntil([card] { return header(card, "Shelf_Id").isEmpty(); },
                                                     "the shelf cleared", 15000));
                }
                EXPECT_TRUE(re::Click(dots));
                TfBaseBrowse *chooser = nullptr;
                EXPECT_TRUE(QtHelpers::waitUntil(
                    [&chooser] {
                        // Locate needs the chooser's dataset open, and clicks and keys need the
                        // chooser in front, so being shown is not enough.
                        return (chooser = shownList(11810)) != nullptr && chooser->cdsMaster->Active() &&
                            re::FormInFront() == chooser;
                    },
                    "the shelves' chooser", 15000));
                if (!chooser) return;
                if (!c.ByEnter) {
                    // A click on the card behind its open chooser brings the chooser back to the front (the card
                    // waits for it), and the program goes on.
                    EXPECT_TRUE(re::Click(card->dbeShelfCode()));
                    EXPECT_TRUE(QtHelpers::waitUntil(
                        [chooser] { return re::FormInFront() == chooser && re::IsWindowShown(chooser); },
                        "the chooser in front again", 15000));
                    // The wait above ends at the first moment the chooser is in front; this checks
                    // that it still is after 300 ms of further events.
                    re::RunEventLoop(300);
                    EXPECT_EQ(re::FormInFront(), chooser);
                }
                // Makes the wanted shelf the chooser's current record, the one that the button or
                // Enter then takes.
                EXPECT_TRUE(chooser->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.Id)), {}));
                if (c.ByEnter) {
                    // The click gives the grid the focus for Enter but may land on another row, so
                    // the record is located again after it.
                    EXPECT_TRUE(re::Click(chooser->dbgMaster));
                    EXPECT_TRUE(
                        chooser->cdsMaster->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(c.Id)), {}));
                    EXPECT_TRUE(re::PressKey(chooser, Qt::Key_Return));
                } else {
                    EXPECT_EQ(chooser->btnOK->Caption(), s("Избор"));
                    EXPECT_TRUE(re::Click(chooser->btnOK));
                }
                EXPECT_TRUE(
                    QtHelpers::waitUntil([] { return shownList(11810) == nullptr; }, "the chooser closed", 15000));
                // The chooser closing and the card receiving the shelf are separate steps, so each
                // has its own wait.
                EXPECT_TRUE(QtHelpers::waitUntil([card, c] { return header(card, "Shelf_Id") == c.Id; },
                                                 "the shelf set", 15000));
                // The id and the code together show that the displayed code followed the id, as in
                // "SH-1-B01=П-Б01".
                chosen << header(card, "Shelf_Id") + QLatin1Char('=') + header(card, "N_Shelf_Code");
                QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revision_shelf_chosen_wm"));
                EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
                // The dataset back in browse state means that no edit is pending; only then is the
                // database asked.
                EXPECT_TRUE(
                    QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; }, "saved", 15000));
                saved << savedShelf();
            }

            EXPECT_TRUE(closeByButton(card));
            EXPECT_TRUE(closeByEsc(list));
        }();
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    EXPECT_EQ(RunClient({"-u", "MARIA", "-p", "maria2024", "-c", "1", "-b", "2", "-l", "BUL"}), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(chosen.join(u';'), s("SH-1-B01=П-Б01;SH-1-A01=П-А01"));
    EXPECT_EQ(saved.join(u';'), "SH-1-B01;SH-1-A01");
}

// A shelf scanned into the item box with no delay (its "#", its code, Enter): a code of no shelf is named and sets
// nothing, the program going on (no chooser opens on the unknown code while the scanner's keys still come); a
// shelf's code sets the revision's shelf, saved, nothing counted, and another's changes it. The X server's test
// keyboard types Latin letters only: the case's shelves have Latin codes.
TEST_F(QtRevisionShelvesTest, AShelfScannedIntoTheItemBoxSetsTheRevisionsShelf)
{
    // The two added shelves belong to business group 2, the store the client is started with
    // below, and are in place before it starts.
    execute(QStringLiteral("UPDATE D_RevisionCheck SET Shelf_Id = NULL WHERE Id = 'REV-1-0001'; UPDATE "
                           "s_UserSettings SET Settings = (SELECT Settings FROM s_UserSettings WHERE Comp_Id = '1' AND "
                           "Id = 'DEMO') WHERE Comp_Id = '1' AND Id = 'MARIA'; INSERT INTO N_Shelf (Id, Comp_Id, "
                           "BusinessGroup_Id, Code, Description) VALUES ('SH-1-L01', '1', '2', 'L-01', 'Rack L1'), "
                           "('SH-1-L02', '1', '2', 'L-02', 'Rack L2');"));
    auto savedShelf = [this] {
        return stored(QStringLiteral("SELECT ifnull(Shelf_Id, '-') FROM D_RevisionCheck WHERE Id = 'REV-1-0001'"));
    };
    // The number of lines and the total of their quantities: two lines of 3 and 2 units give
    // "2:5". total() yields 0 where sum() would yield null, so a revision without lines gives
    // "0:0".
    auto lines = [this] {
        return stored(QStringLiteral("SELECT count(*) || ':' || printf('%g', total(Quantity)) FROM "
                                     "D_RevisionCheckLine WHERE Master_Id = 'REV-1-0001'"));
    };
    const QString before = lines();
    bool ran = false;
    QStringList chosen, saved, said;
    // Every message of the case is answered (OK) and kept, in turn.
    QStringList answered;
    poll([&] {
        if (!fMain || !TQtUIService::WindowOf(fMain) || !TQtUIService::WindowOf(fMain)->isVisible()) return false;
        ran = true;
        fMain->SetWindowState(wsNormal);
        fMain->SetBounds(0, 0, 1280, 800);
        EXPECT_TRUE(QtHelpers::waitUntil([] { return re::IsWindowShown(fMain); }, "the main window shown"));
        re::ProcessPending();
        [&] {
            auto *list = openFromTree<TfBrRevisionCheck>(2, s("Ревизии"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(re::Click(list->dbgMaster));
            EXPECT_TRUE(re::PressKey(list, Qt::Key_Return, Qt::ControlModifier));
            TfEdRevisionCheck *card = nullptr;
            ASSERT_TRUE(QtHelpers::waitUntil(
                [&card] { return (card = FindOpenScreen<TfEdRevisionCheck>()) != nullptr && re::IsWindowShown(card); },
                "the revision's card", 15000));
            ASSERT_TRUE(re::WaitWindowSettled(card));
            // Three answers are ready though one message is expected: a wrong message on a known
            // shelf is then closed and recorded instead of blocking the script, and the count
            // check below reports it.
            answerInTurn({QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}, &answered);
            struct TCase {
                const char *Code, *Id;
            };
            // The unknown code comes first, while the revision has no shelf; L-01 then sets one
            // and L-02 replaces it.
            for (const TCase &c : {TCase{"NOPE-9", "-"}, TCase{"L-01", "SH-1-L01"}, TCase{"L-02", "SH-1-L02"}}) {
                const bool known = QLatin1String(c.Id) != QLatin1String("-");
                const QString had = header(card, "Shelf_Id");
                EXPECT_TRUE(re::Click(card->edArticleId));
                EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); }, "the code", 15000));
                // Taken before the keys are sent, so any message of this scan makes the list
                // longer than told.
                const qsizetype told = answered.size();
                // The whole scan goes out in one call, for example "#L-01" and Enter, with no
                // chance for the script to wait between the keys.
                EXPECT_TRUE(typeByX(QLatin1Char('#') + QLatin1String(c.Code) + QLatin1Char('\r')));
                if (known) {
                    EXPECT_TRUE(QtHelpers::waitUntil([card, c] { return header(card, "Shelf_Id") == c.Id; },
                                                     "the scanned shelf set", 15000))
                        << answered.join(u'|').toStdString();
                    EXPECT_EQ(answered.size(), told);
                    // The next scan needs the focus back here, without the user's click.
                    EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->edArticleId->Focused(); },
                                                     "the item's code focused again", 15000));
                    chosen << header(card, "Shelf_Id") + QLatin1Char('=') + header(card, "N_Shelf_Code");
                    QtHelpers::save(TQtUIService::Grab(fMain), QStringLiteral("revision_shelf_scanned_wm"));
                    // Ctrl+S is pressed only if the scan has left an edit pending; either way the
                    // dataset is in browse state when the database is read.
                    if (card->cdsMaster->State() != dsBrowse) {
                        EXPECT_TRUE(re::PressKey(card, Qt::Key_S, Qt::ControlModifier));
                        EXPECT_TRUE(QtHelpers::waitUntil([card] { return card->cdsMaster->State() == dsBrowse; },
                                                         "saved", 15000));
                    }
                    saved << savedShelf();
                } else {
                    EXPECT_TRUE(
                        QtHelpers::waitUntil([&] { return answered.size() > told; }, "the unknown shelf named", 15000));
                    // The answer may be recorded before the box is gone; the shelf and the chooser
                    // are checked only when no modal window is left.
                    EXPECT_TRUE(QtHelpers::waitUntil([] { return QApplication::activeModalWidget() == nullptr; },
                                                     "the message closed", 15000));
                    // Compared with the shelf from before the scan, so an unknown code may neither
                    // set a shelf nor clear one.
                    EXPECT_EQ(header(card, "Shelf_Id"), had);
                    EXPECT_EQ(shownList(11810), nullptr);
                }
                EXPECT_EQ(lines(), before);
            }
            EXPECT_TRUE(closeByButton(card));
            EXPECT_TRUE(closeByEsc(list));
        }();
        fMain->ConfirmExit = false;
        fMain->Close();
        return true;
    });
    EXPECT_EQ(RunClient({"-u", "MARIA", "-p", "maria2024", "-c", "1", "-b", "2", "-l", "BUL"}), 0);
    EXPECT_TRUE(ran);
    said = answered;
    // The join also checks the number of messages: a second one in any of the three scans would
    // add a "|" and its text.
    EXPECT_EQ(said.join(u'|'), s("Рафт \"NOPE-9\" не е намерен.")) << said.join(u'|').toStdString();
    EXPECT_EQ(chosen.join(u';'), "SH-1-L01=L-01;SH-1-L02=L-02");
    // Two entries for three scans, since the unknown code adds nothing to either list.
    EXPECT_EQ(saved.join(u';'), "SH-1-L01;SH-1-L02");
}

}   // namespace QtRevisionShelvesTestUnit
