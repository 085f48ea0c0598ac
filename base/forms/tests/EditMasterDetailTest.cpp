// The master-detail card base against the real application server, over the probe card with lines (FormID 49930,
// MasterProbeScreens.h): the lines load when the card opens and when the master moves; typing into a line of an
// empty master starts a new master and of a browsed one edits it; the user's rights on the lines refuse an edit,
// an insert and a delete with their messages (the user SYSADMIN, in any case, is exempt); the selected lines are
// deleted exactly; a new master hides the lines of the previous one, and after a changed line asks first; the
// footer aggregates are defined through their dialog, shown ("|-|" for none), kept in the user's screen settings
// and removed; the grid print needs the print right and gets the grid in focus; a click on a check-box cell
// toggles it; the card with its lines on an information page (49936) shares the rights and the delete. The same
// cards through real window events: QtEditMasterDetailTest.cpp.
#include "base/forms/BaseEditMasterDetail.h"

#include "MasterProbeScreens.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/GridRoutines.h"
#include "base/print/uPrintSetup.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "testkit/Print.h"

#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EditMasterDetailTestUnit {

namespace {
// The condition becomes T_EditProbe.Id = id. An id that no record has, such as "none", opens the
// card with an empty master, which a test below relies on.
Variant byId(const char *id)
{
    return FilterRows().Where(QStringLiteral("T_EditProbe.Id"), QStringLiteral("="), QString::fromLatin1(id));
}

// Reads the dataset's current record, so the result depends on where the cursor stands when it is
// called.
QString text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

// The column of the field among those the grid shows.
int viewColumn(TwwDBGrid *grid, const char *field)
{
    // The position is counted among the grid's columns, not the dataset's fields, because the
    // callers pass it to SetSelectedIndex. A field the grid does not show gives -1, and the
    // callers do not check for it.
    const QList<TDBGridColumn> columns = grid->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The detail rights of the first line dataset.
TListDetailCDSRights rights(TDetailCDSRights r)
{
    // The list gets a single entry, so it speaks for one line dataset. The value is a set of dr
    // flags, and 0 grants none of them.
    TListDetailCDSRights list;
    list << r;
    return list;
}

// Restores the session's user id.
struct TUserScope {
    // Old is filled in the initialiser list, before the body overwrites the id. The destructor
    // then restores it even when a failed ASSERT leaves the test early. Only the client's idea of
    // the user changes; the server session stays with whoever logged in.
    explicit TUserScope(const QString &id) : Old(LocalData.UserId) { LocalData.UserId = id; }
    ~TUserScope() { LocalData.UserId = Old; }
    QString Old;
};

// The two helpers read what was kept outside the card: lineNotes asks the database for the stored
// lines and settingsValue reads the user's settings document. Tests compare them with the card's
// datasets to tell a pending change from a saved one.
class EditMasterDetailTest : public MasterProbeServerTest {
protected:
    // The inner SELECT sorts the lines before group_concat joins them, so the text has the same
    // "|" form and order as column() gives for the dataset. The id is pasted into the SQL as it
    // is, so it must hold no quote.
    QString lineNotes(const char *masterId)
    {
        return stored(QStringLiteral("SELECT group_concat(Note, '|') FROM (SELECT Note FROM T_MasterDetailProbeLine "
                                     "WHERE Master_Id = '%1' ORDER BY LineNo, Note)")
                          .arg(QString::fromLatin1(masterId)));
    }
    // Looks under the Form_Id49930 node only, so it serves the lines card and not the information
    // page card 49936.
    QString settingsValue(const QString &key)
    {
        TStringList list;
        GetNodeFromXml(dm->xmlSettings(), QStringLiteral("Form_Id49930"), list, false);
        return list.Values(key);
    }
};
}   // namespace

TEST_F(EditMasterDetailTest, TheLinesLoadWhenTheCardOpensAndFollowTheMaster)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    EXPECT_EQ(text(m, "Code"), "P-1");
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Първи ред|Втори ред|Трети ред|Четвърти ред");
    m->Next();
    // The line dataset is not touched by the test; moving the master's cursor alone changes which
    // lines it holds.
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Ред на втория");
    m->Next();
    EXPECT_EQ(text(m, "Code"), "P-3");
    // The third master has no lines. The footer test moves to the last master for this same
    // reason.
    EXPECT_TRUE(card->cdsDetail->IsEmpty());
    m->First();
    EXPECT_EQ(card->cdsDetail->RecordCount(), 4);
    EXPECT_TRUE(card->pblShowOption.Contains(so_SingleRecordView));
    EXPECT_EQ(card->pcMaster->ActivePage(), static_cast<TTabSheet *>(card->tsMainData));
}

TEST_F(EditMasterDetailTest, TypingIntoALineOfAnEmptyMasterStartsANewMasterSavedWithItsLine)
{
    TfMasterDetailProbe *card = openDocument("DEMO", "demo", byId("none"));
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    TClientDataSet *lines = card->cdsDetail;
    ASSERT_TRUE(m->IsEmpty());
    // No question comes (the scripted UI would fail on one): the line being typed stays.
    setText(lines, "Note", QStringLiteral("Първи ред на новия"));
    // The change to the line is what starts the master: both datasets are in insert, although the
    // test wrote to the lines alone.
    EXPECT_EQ(m->State(), dsInsert);
    EXPECT_EQ(lines->State(), dsInsert);
    EXPECT_EQ(text(lines, "Note"), "Първи ред на новия");
    const QString masterId = text(m, "Id");
    ASSERT_FALSE(masterId.isEmpty());
    // The new master has its Id before anything is saved, so the line can be linked to it at once.
    // Without this the typed line would belong to no master.
    EXPECT_EQ(text(lines, "Master_Id"), masterId);
    setText(lines, "Quantity", QStringLiteral("3"));
    // The line is posted while the master is still being inserted, and the master's own fields are
    // filled afterwards. One save then has to store both.
    lines->Post();
    setText(m, "Code", QStringLiteral("P-7"));
    setText(m, "Name", QStringLiteral("Нов с ред"));
    card->acSave->Execute();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM T_EditProbe WHERE Id = '%1'").arg(masterId)), "Нов с ред");
    EXPECT_EQ(lineNotes(masterId.toLatin1().constData()), "Първи ред на новия");
}

TEST_F(EditMasterDetailTest, TypingIntoALineOfABrowsedMasterPutsTheMasterIntoEdit)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsMaster->State(), dsBrowse);
    setText(card->cdsDetail, "Quantity", QStringLiteral("9"));
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    // The count is still 3, which shows that the existing master went into edit and no fourth one
    // was started.
    EXPECT_EQ(card->cdsMaster->RecordCount(), 3);
    card->cdsDetail->Post();
    card->acSave->Execute();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L1'")), "9");
}

TEST_F(EditMasterDetailTest, TheLineRightsRefuseAnEditOrAnInsertWithTheirMessagesAndSysadminIsExempt)
{
    // In each case the flags in rights are the line rights in force, insert picks Append over
    // Edit, and refusal is a part of the expected message.
    struct TCase {
        const char *name;
        TDetailCDSRights rights;
        const char *user;
        bool insert;
        const char *refusal;   // empty: allowed
    };
    // A flag grants its own action and no other: drDelete alone refuses both an edit and an
    // insert. The last two cases give no flag at all and pass through the user name, written in
    // two different cases.
    const TCase cases[] = {
        {"no update right refuses an edit", drDelete, "DEMO", false, "за редакция"},
        {"no insert right refuses an insert", drDelete, "DEMO", true, "за добавяне"},
        {"the update right allows an edit", drUpdate, "DEMO", false, ""},
        {"the insert right allows an insert", drInsert, "DEMO", true, ""},
        {"sysadmin in lower case edits without rights", 0, "sysadmin", false, ""},
        {"SysAdmin inserts without rights", 0, "SysAdmin", true, ""},
    };
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TUserScope user(QString::fromLatin1(c.user));
        // The rights are replaced on a card that is already open, so this also shows that they are
        // looked up when the edit or insert starts, not once at opening.
        card->pblFormRights.DataSubDetails = rights(c.rights);
        auto start = [&] { c.insert ? lines->Append() : lines->Edit(); };
        if (*c.refusal) {
            try {
                start();
                // Reached only when start() did not throw. Without it a missing refusal would pass
                // unnoticed, since the checks in the catch block would not run.
                ADD_FAILURE() << "not refused";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.refusal))) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("49930"))) << e.Message().toStdString();
            }
            // A refused Append must leave no half-made fifth line, so the state and the count are
            // both checked: browse, and still 4 lines.
            EXPECT_EQ(lines->State(), dsBrowse);
            EXPECT_EQ(lines->RecordCount(), 4);
        } else {
            EXPECT_NO_THROW(start());
            EXPECT_EQ(lines->State(), c.insert ? dsInsert : dsEdit);
            lines->Cancel();
        }
        EXPECT_EQ(lines->ChangeCount(), 0);
        // An allowed edit of a line also puts the master into edit. The card is cancelled so that
        // the next case starts from browse again.
        card->acCancel->Execute();
    }
}

TEST_F(EditMasterDetailTest, DeletingLinesNeedsTheDeleteRightWhateverTheClientBelieves)
{
    TfMasterDetailProbe *card = openDocument();   // the sales role deletes no line
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    // The control in focus decides what acDeleteRecord deletes: with the grid active it is the
    // lines, while the test that deletes a master leaves the grid out of focus.
    card->SetActiveControl(card->dbgDetail);
    // The answer has to be queued before Execute, because the message opens and closes inside that
    // call.
    ui.ExpectMessage(mrOk, "за изтриване");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(lines->RecordCount(), 4);
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("за изтриване"))) << logged.join('\n').toStdString();
    EXPECT_EQ(ui.PendingExpectations(), 0);

    // From here the client takes the user for the administrator and lets the delete through, while
    // the server still knows the session of the sales user. The save further down depends on this
    // difference.
    const TUserScope user(QStringLiteral("sysadmin"));
    // No line is selected in the grid, so the delete takes the current record, and Locate makes
    // that L2.
    lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {});
    card->acDeleteRecord->Execute();
    EXPECT_EQ(column(lines, "Note"), "Първи ред|Трети ред|Четвърти ред");
    // Deleting a line counts as a change of the document, so the master goes into edit as it does
    // when a line is typed into.
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    EXPECT_EQ(lineNotes("1"), "Първи ред|Втори ред|Трети ред|Четвърти ред");   // until the save
    // The server checks the session's own user's sub-detail rights, whatever the client believes: the sales role's
    // save deletes no line and says so.
    ui.ExpectMessage(mrOk, "Сървърът не прие промените");
    card->acSave->Execute();
    EXPECT_FALSE(card->pblSuccessSave);
    EXPECT_EQ(lineNotes("1"), "Първи ред|Втори ред|Трети ред|Четвърти ред");
}

TEST_F(EditMasterDetailTest, ThreeSelectedLinesAreDeletedExactlyAndTheCurrentUnselectedOneStays)
{
    // This is a real login as the administrator, not a TUserScope, so the server accepts the
    // deletes when the card is saved.
    TfMasterDetailProbe *card = openDocument("SYSADMIN", "admin");
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    TwwDBGrid *grid = card->dbgDetail;
    // The lines are selected out of their order in the grid, and L1 and L2 stand next to each
    // other. A delete that skips a record after removing its neighbour would leave one of them
    // behind.
    for (const char *id : {"L4", "L1", "L2"}) {
        ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
        grid->SelectRecord();
    }
    // The cursor is put on the one line that is not selected. When there is a selection, the
    // delete goes by it and not by the current record.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L3")), {}));
    card->SetActiveControl(grid);
    card->acDeleteRecord->Execute();
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(text(lines, "Id"), "L3");
    // The selection is emptied along with the lines, so no mark is left that points to a deleted
    // record.
    EXPECT_EQ(grid->SelectedCount(), 0);
    card->acSave->Execute();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(lineNotes("1"), "Трети ред");
    EXPECT_EQ(lineNotes("2"), "Ред на втория");
}

TEST_F(EditMasterDetailTest, DeletingTheMasterAsksAndNeedsTheScreensDeleteRight)
{
    TfMasterDetailProbe *card = openDocument("SYSADMIN", "admin");
    ASSERT_NE(card, nullptr);
    TClientDataSet *m = card->cdsMaster;
    ASSERT_TRUE(m->Locate(QStringLiteral("Code"), Variant(QStringLiteral("P-3")), {}));
    // No: nothing happens.
    ui.ExpectMessage(mrNo, "изтриете");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(m->RecordCount(), 3);
    // Yes without the delete right: refused with its message.
    card->pblFormRights.DeleteRight = false;
    ui.ExpectMessage(mrYes, "изтриете");
    // Two windows are expected in this order: the question first, then the refusal. The right is
    // therefore checked after the user has answered yes.
    ui.ExpectMessage(mrOk, "за изтриване");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(m->RecordCount(), 3);
    // Yes with it: the record goes on the server.
    card->pblFormRights.DeleteRight = true;
    ui.ExpectMessage(mrYes, "изтриете");
    card->acDeleteRecord->Execute();
    // The row is gone from the database without acSave being executed: deleting a master takes
    // effect at once, while deleted lines wait for the save.
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM T_EditProbe WHERE Code = 'P-3'")), "0");
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(EditMasterDetailTest, ANewMasterHidesThePreviousLinesUntilItIsCancelled)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    // The lines are hidden, not deleted. Cancelling the new master below brings the same four
    // back.
    EXPECT_EQ(card->cdsDetail->RecordCount(), 0);
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    // A second insert while inserting does nothing.
    const QString id = text(card->cdsMaster, "Id");
    // Executed although the action is disabled, so the handler itself has to ignore the call. An
    // unchanged Id shows that no other master was started.
    card->acInsertRecord->Execute();
    EXPECT_EQ(text(card->cdsMaster, "Id"), id);
    card->acCancel->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Първи ред|Втори ред|Трети ред|Четвърти ред");
    // A filter left on after the cancel could go on hiding lines, so the test checks that none
    // remains.
    EXPECT_FALSE(card->cdsDetail->Filtered());
    EXPECT_TRUE(card->acInsertRecord->Enabled());
}

TEST_F(EditMasterDetailTest, ANewMasterAfterAChangedLineAsksFirstAndKeepsTheLineOnCancel)
{
    struct TCase {
        const char *name;
        TModalResult answer;
        bool inserting;       // the new master is there afterwards
        const char *shown;    // the lines' quantities on screen afterwards
        const char *stored;   // the first line's stored quantity
    };
    const TCase cases[] = {
        {"cancel keeps the master and the changed line", mrCancel, false, "9|5|1|4", "2"},
        {"no drops the change and starts the new master", mrNo, true, "", "2"},
        {"yes saves it and starts the new master", mrYes, true, "", "9"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TfMasterDetailProbe *card = openDocument();
        ASSERT_NE(card, nullptr);
        TClientDataSet *lines = card->cdsDetail;
        setText(lines, "Quantity", QStringLiteral("9"));
        // The post moves the line out of edit but leaves the change unsaved, and this pending
        // change is what the question is about.
        lines->Post();
        ui.ExpectMessage(c.answer, "запишете");
        try {
            card->acInsertRecord->Execute();
        } catch (const EAbort &) {}
        EXPECT_EQ(card->cdsMaster->State() == dsInsert, c.inserting);
        EXPECT_EQ(column(lines, "Quantity"), c.shown);
        EXPECT_FALSE(lines->Filtered());
        // The stored quantity tells the answers apart where the screen cannot: after no and after
        // yes the lines look equally empty, but the database holds 2 or 9.
        EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L1'")), c.stored);
        EXPECT_EQ(ui.PendingExpectations(), 0);
        card->acCancel->Execute();
        // The screens are freed before the data module they work with, and the next case opens a
        // card of its own.
        FreeScreens();
        dm.reset();
    }
}

// Works on the text form alone, so it needs neither the server nor the fixture.
TEST(EditMasterDetailAggregates, TheListIsWrittenDelimitedWithQuotesAndReadBack)
{
    struct TCase {
        QStringList entries;
        QString text;
    };
    // An entry is quoted when it holds a blank, a ";" or a quote, and a quote inside it is
    // doubled: g_b=say "b" is written as "g_b=say ""b""". Entries without these characters stay
    // bare, as in the second case.
    const TCase cases[] = {
        {{}, QString()},
        {{"dbgDetail_Quantity=SUM(Quantity)"}, "dbgDetail_Quantity=SUM(Quantity)"},
        {{"dbgDetail_Quantity=SUM(Quantity)", "dbgDetail_Price=MAX( Price )"},
         "dbgDetail_Quantity=SUM(Quantity);\"dbgDetail_Price=MAX( Price )\""},
        {{"g_a=SUM(a);x", "g_b=say \"b\""}, "\"g_a=SUM(a);x\";\"g_b=say \"\"b\"\"\""},
    };
    for (const TCase &c : cases) {
        TStringList list;
        for (const QString &e : c.entries) list.Add(e);
        const QString written = AggregateExprsToText(list);
        EXPECT_EQ(written, c.text);
        TStringList back;
        // The blank is added because the settings hold the list with one at its end, as the footer
        // test shows. It must not be read as one more entry, and for an empty list the text is
        // then a single blank.
        AggregateExprsFromText(back, written + QLatin1Char(' '));
        EXPECT_EQ(back.Text(), list.Text());
    }
    // Blanks outside quotes part entries as ";" does.
    TStringList read;
    AggregateExprsFromText(read, QStringLiteral("  g_a=SUM(a)   g_b=SUM(b) ;g_c=SUM(c) "));
    // Runs of blanks, and a blank next to a ";", do not produce empty entries in between, so the
    // count is 3.
    EXPECT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Values(QStringLiteral("g_b")), "SUM(b)");
}

TEST_F(EditMasterDetailTest, FooterAggregatesAreDefinedShownKeptInTheSettingsAndRemoved)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TwwDBGrid *grid = card->dbgDetail;
    ASSERT_TRUE(card->slAggregates->IsEmpty());
    // Defined through the dialog on the selected column.
    grid->SetSelectedIndex(viewColumn(grid, "Quantity"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfAggregateFormula *>(f);
            // The dialog shows the column by its title, while the formula it builds uses the field
            // name, Quantity.
            EXPECT_EQ(d->cbFields->Text(), "Количество");
            d->cbFx->SelectItem(d->cbFx->Items()->IndexOf(QStringLiteral("SUM")));
            EXPECT_EQ(d->edFormula->Text(), "SUM(Quantity)");
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    card->acAggFunction->Execute();
    // The key is the grid's name, an underscore and the field name, which lets one list serve
    // several grids.
    EXPECT_EQ(card->slAggregates->Values(QStringLiteral("dbgDetail_Quantity")), "SUM(Quantity)");
    // The four lines of the first master have the quantities 2, 5, 1 and 4, which make 12.
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "12");
    // A posted line brings the footer up to date; a master without lines shows "|-|".
    setText(card->cdsDetail, "Quantity", QStringLiteral("12"));
    card->cdsDetail->Post();
    // The first line now counts 12 instead of 2, so the sum is 12 + 5 + 1 + 4 = 22, before
    // anything is saved.
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "22");
    // Puts the first line back to 2. The card can then be closed without a pending change, and the
    // sum is 12 again after it is reopened.
    card->acCancel->Execute();
    card->cdsMaster->Last();
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "|-|");
    // A formula naming no field of the lines is refused with its message.
    grid->SetSelectedIndex(viewColumn(grid, "Price"));
    ui.ExpectModal(
        [](TCustomForm *f) {
            static_cast<TfAggregateFormula *>(f)->edFormula->SetText(QStringLiteral("SUM( Nope )"));
            f->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    ui.ExpectMessage(mrOk, "Няма такова поле: 'Nope'");
    card->acAggFunction->Execute();
    // The refused formula is not added, so the earlier sum is still the one entry.
    EXPECT_EQ(card->slAggregates->Count(), 1);

    // Kept in the user's settings of the screen when it closes, and back when it opens again.
    closeNow(card);
    FreeScreens();
    EXPECT_EQ(settingsValue(QStringLiteral("AggregateExprs")), "dbgDetail_Quantity=SUM(Quantity) ");
    RequestForm(49930, {so_Normal});
    // The earlier card was freed, so both the card and its grid have to be fetched again; the old
    // pointers no longer refer to anything.
    card = FindOpenScreen<TfMasterDetailProbe>();
    ASSERT_NE(card, nullptr);
    grid = card->dbgDetail;
    EXPECT_EQ(card->slAggregates->Count(), 1);
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "12");
    // Removing the selected column's one clears its footer; an empty list is written as a single space.
    grid->SetSelectedIndex(viewColumn(grid, "Quantity"));
    card->acRemoveFunc->Execute();
    EXPECT_TRUE(card->slAggregates->IsEmpty());
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "");
    // The dataset's aggregate is named "agg" followed by the list key. It has to go together with
    // the list entry, not just the text in the footer.
    EXPECT_EQ(card->cdsDetail->Aggregates().Find(QStringLiteral("aggdbgDetail_Quantity")), nullptr);
    closeNow(card);
    FreeScreens();
    QDomDocument *xml = dm->xmlSettings();
    ASSERT_NE(xml, nullptr);
    // The element is read directly from the document to see the exact text. A missing element
    // would give an empty string, so the blank proves that the empty list was really written over
    // the old one.
    EXPECT_EQ(xml->documentElement()
                  .firstChildElement(QStringLiteral("Form_Id49930"))
                  .firstChildElement(QStringLiteral("AggregateExprs"))
                  .text(),
              " ");
    RequestForm(49930, {so_Normal});
    card = FindOpenScreen<TfMasterDetailProbe>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->slAggregates->IsEmpty());
}

TEST_F(EditMasterDetailTest, RemovingAllAggregatesKeepsThoseOfOtherGrids)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    card->slAggregates->Add(QStringLiteral("dbgDetail_Quantity=SUM(Quantity)"));
    // There need not be a visible grid of this name: the entry is there to show that the removal
    // goes by the grid prefix of the key.
    card->slAggregates->Add(QStringLiteral("dbgOther_Quantity=SUM(Quantity)"));
    card->slAggregates->Add(QStringLiteral("dbgDetail_Price=MAX(Price)"));
    card->cdsDetail->Close();
    card->cdsDetail->Open();   // the aggregates of the grid are made when its lines open
    EXPECT_EQ(card->dbgDetail->FooterValue(QStringLiteral("Price")), "10");
    EXPECT_EQ(card->dbgDetail->FooterValue(QStringLiteral("Quantity")), "12");
    card->acRemoveAllFunc->Execute();
    // Text ends with a line break, hence the trimming. Both dbgDetail_ entries are gone and the
    // other one is untouched.
    EXPECT_EQ(card->slAggregates->Text().trimmed(), "dbgOther_Quantity=SUM(Quantity)");
    EXPECT_EQ(card->dbgDetail->FooterValue(QStringLiteral("Price")), "");
    EXPECT_EQ(card->cdsDetail->Aggregates().Count(), 0);
}

TEST_F(EditMasterDetailTest, PrintingTheGridNeedsThePrintRight)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    card->SetActiveControl(card->dbgDetail);
    card->pblFormRights.PrintRight = false;
    try {
        // The handler is called directly, and the refusal reaches the test as an exception that
        // names both the missing right and the form number.
        card->acPrintGridExecute(card);
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("печат"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("49930"))) << e.Message().toStdString();
    }
}

TEST_F(EditMasterDetailTest, TheGridInFocusIsPrintedThroughThePrintDialogWithItsDataAndDescriptions)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    // Not a grid in focus: nothing is printed (the scripted UI would fail on a dialog).
    card->SetActiveControl(static_cast<TWinControl *>(card->FieldLine(QStringLiteral("Code"))->Editor));
    card->acPrintGrid->Execute();
    card->SetActiveControl(card->dbgDetail);
    ui.ExpectModal(
        [card](TCustomForm *f) {
            auto *d = static_cast<TfPrintSetup *>(f);
            // The casts bring both sides to the same pointer type for the comparison.
            EXPECT_EQ(d->pblGridPrint, static_cast<TwwDBGrid *>(card->dbgDetail));
            EXPECT_EQ(d->pblcdsPrint, static_cast<TIncClientDataSet *>(card->cdsDetail));
            EXPECT_EQ(d->pblCallerForm_id, 49930);
            EXPECT_EQ(d->pblFormCallerName, card->lbTopInfo->Caption());
            EXPECT_TRUE(VarIsArray(d->pblvFieldsDescr));
            EXPECT_TRUE(VarIsNull(d->pblDisplayFilters));   // no document number, no filter
            // Cancelling ends the dialog without a print. The values above were already set when
            // it opened.
            d->SetModalResult(mrCancel);
        },
        QStringLiteral("TfPrintSetup"));
    card->acPrintGrid->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(EditMasterDetailTest, AClickOnACheckBoxCellTogglesItUnlessReadOnlyOrOnTheTitles)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    TwwDBGrid *grid = card->dbgDetail;
    TField *checked = lines->FieldByName(QStringLiteral("Checked"));
    // Tag holds a set of bits, and this one marks the field as a check box. The clicks below
    // depend on it, so the test stops here if it is missing.
    ASSERT_TRUE(checked->Tag() & ftbCheckBox);
    grid->SetSelectedIndex(viewColumn(grid, "Checked"));
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {}));
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 5);   // the title row
    EXPECT_EQ(checked->AsString(), "1");
    card->dbgDetailMouseDown(grid, mbRight, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    // The two clicks at this place take the value from 1 to 0 and back, so both directions are
    // covered.
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "0");
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    // The toggles left the line in edit. It is posted first so that the browse state checked at
    // the end shows that the read-only click started no edit.
    lines->Post();
    // The bit is added to those already there, so the field is still a check box and the click is
    // refused for being read-only alone.
    checked->SetTag(checked->Tag() | ftbReadOnly);
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    EXPECT_EQ(lines->State(), dsBrowse);
}

TEST_F(EditMasterDetailTest, ALineStartedWhileItsControlsAreDisabledIsCheckedAllTheSame)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    card->pblFormRights.DataSubDetails = rights(drDelete);
    // While controls are disabled, a dataset holds back the notifications to its data sources. A
    // rights check that hung on those alone would be missed here.
    lines->DisableControls();
    try {
        lines->Edit();
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("за редакция"))) << e.Message().toStdString();
    }
    EXPECT_EQ(lines->State(), dsBrowse);
    // Stands after the try block so that the disabling is undone whether or not the edit was
    // refused.
    lines->EnableControls();
    EXPECT_EQ(lines->ChangeCount(), 0);
}

TEST_F(EditMasterDetailTest, AMasterThatCannotGoIntoEditCancelsTheLineAndSaysWhy)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    // The line rights are left as they are, so the line itself may be edited; it is the master
    // that cannot follow it.
    card->pblFormRights.EditRight = false;
    ui.ExpectMessage(mrOk, "за редакция");
    // Unlike a refusal by the line rights, this one shows a message and Edit returns without an
    // exception, so there is nothing to catch. The line started here is cancelled again.
    card->cdsDetail->Edit();
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(card->cdsDetail->State(), dsBrowse);
    EXPECT_EQ(card->cdsDetail->ChangeCount(), 0);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 4);
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(EditMasterDetailTest, TheInformationPageCardSharesTheLineRightsAndRefusesAnEditAlsoInAFieldChange)
{
    struct TCase {
        const char *name;
        int formId;
        bool inFieldChange;
        bool refused;
    };
    // The two cards differ in the second and fourth cases: an edit made during a field change
    // passes on the lines card but is still refused on the information page card.
    const TCase cases[] = {
        {"lines card, typed edit", 49930, false, true},
        {"lines card, edit in a field change", 49930, true, false},
        {"information page card, typed edit", 49936, false, true},
        {"information page card, edit in a field change", 49936, true, true},
    };
    login();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        RequestForm(c.formId, {so_Normal});
        // Both cards are found through their common base class, which is why the lines are looked
        // up by component name below.
        auto *card = FindOpenScreen<TfBaseEditMaster>();
        ASSERT_NE(card, nullptr);
        auto *lines = static_cast<TClientDataSet *>(card->FindComponent(QStringLiteral("cdsDetail")));
        ASSERT_NE(lines, nullptr);
        EXPECT_EQ(lines->RecordCount(), 4);
        card->pblFormRights.DataSubDetails = rights(drDelete);
        card->pblInFieldChange = c.inFieldChange;
        bool refused = false;
        try {
            lines->Edit();
        } catch (const Exception &e) {
            // Only the expected message counts as a refusal. An exception with some other text
            // leaves the flag false and fails the cases that should be refused.
            refused = e.Message().contains(QStringLiteral("за редакция"));
        }
        EXPECT_EQ(refused, c.refused);
        // The flag is cleared before the cancel, so that closing the card runs as it would outside
        // a field change.
        card->pblInFieldChange = false;
        card->acCancel->Execute();
        closeNow(card);
        FreeScreens();
    }
}

TEST_F(EditMasterDetailTest, TheInformationPageCardDeletesLinesUnderTheRightsAndKeepsItsRecalculation)
{
    auto *card = open<TfMasterDetPagesProbe>(49936);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->dbgDetail->Parent(), static_cast<TWinControl *>(card->TabSheet1));
    EXPECT_EQ(card->TabSheet1->Caption(), "Служебна информация ");
    // The actions are brought up to date by hand before their state is read.
    card->UpdateActionState();
    EXPECT_TRUE(card->acReCalcDocument->Enabled());
    card->SetActiveControl(card->dbgDetail);
    ui.ExpectMessage(mrOk, "за изтриване");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(card->cdsDetail->RecordCount(), 4);
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("за изтриване"))) << logged.join('\n').toStdString();
    const TUserScope user(QStringLiteral("SYSADMIN"));
    // No message is queued for this delete, so it has to go through without one. It takes one line
    // from the client's dataset and nothing is saved.
    card->acDeleteRecord->Execute();
    EXPECT_EQ(card->cdsDetail->RecordCount(), 3);
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
}

TEST_F(EditMasterDetailTest, TheReasonForNotChargingVatNeedsItsFieldOnTheMaster)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    // The probe master lacks the field this action needs, so calling its handler must end in an
    // exception.
    EXPECT_THROW(card->acChooseReasonsNotCalcVATExecute(card), Exception);
}

}   // namespace EditMasterDetailTestUnit
