// The master-detail card base against the real application server, over the probe card with lines (FormID 49930,
// MasterProbeScreens.h): the lines load when the card opens and when the master moves; typing into a line of an
// empty master starts a new master and of a browsed one edits it; the user's rights on the lines refuse an edit,
// an insert and a delete with their messages (the user SYSADMIN, in any case, is exempt); the selected lines are
// deleted exactly; a new master hides the lines of the previous one; the footer aggregates are defined through
// their dialog, shown ("|-|" for none), kept in the user's screen settings and removed; the grid print needs the
// print right; a click on a check-box cell toggles it. Through real window events: the card opened, its lines
// worked by mouse and keys, moving the master away from a typed line asks first (Yes saves, No drops, Cancel
// stays), and the card closed by its close button and by Esc with no window left. Pictures go to
// <build>/screenshots.
#include "base/forms/BaseEditMasterDetail.h"

#include "MasterProbeScreens.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/GridRoutines.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/FilterRows.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTableView>
#include <QtXml/QDomDocument>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EditMasterDetailTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

// The waits and the picture folder of the renderer tests.
struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitFocus;
    using QtTest::waitUntil;
    using QtTest::whenShown;
};

Variant byId(const char *id)
{
    return FilterRows().Where(QStringLiteral("T_EditProbe.Id"), QStringLiteral("="), QString::fromLatin1(id));
}

QString text(TDataSet *ds, const char *field)
{
    return ds->FieldByName(QString::fromLatin1(field))->AsString();
}

// The column of the field among those the grid shows.
int viewColumn(TwwDBGrid *grid, const char *field)
{
    const QList<TDBGridColumn> columns = grid->Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].FieldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// The detail rights of the first line dataset.
TListDetailCDSRights rights(TDetailCDSRights r)
{
    TListDetailCDSRights list;
    list << r;
    return list;
}

// Restores the session's user id.
struct TUserScope {
    explicit TUserScope(const QString &id) : Old(LocalData.UserId) { LocalData.UserId = id; }
    ~TUserScope() { LocalData.UserId = Old; }
    QString Old;
};

class EditMasterDetailTest : public MasterProbeServerTest {
protected:
    QString lineNotes(const char *masterId)
    {
        return stored(QStringLiteral("SELECT group_concat(Note, '|') FROM (SELECT Note FROM T_MasterDetailProbeLine "
                                     "WHERE Master_Id = '%1' ORDER BY LineNo, Note)")
                          .arg(QString::fromLatin1(masterId)));
    }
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
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Ред на втория");
    m->Next();
    EXPECT_EQ(text(m, "Code"), "P-3");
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
    EXPECT_EQ(m->State(), dsInsert);
    EXPECT_EQ(lines->State(), dsInsert);
    EXPECT_EQ(text(lines, "Note"), "Първи ред на новия");
    const QString masterId = text(m, "Id");
    ASSERT_FALSE(masterId.isEmpty());
    EXPECT_EQ(text(lines, "Master_Id"), masterId);
    setText(lines, "Quantity", QStringLiteral("3"));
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
    EXPECT_EQ(card->cdsMaster->RecordCount(), 3);
    card->cdsDetail->Post();
    card->acSave->Execute();
    EXPECT_TRUE(card->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L1'")), "9");
}

TEST_F(EditMasterDetailTest, TheLineRightsRefuseAnEditOrAnInsertWithTheirMessagesAndSysadminIsExempt)
{
    struct TCase {
        const char *name;
        TDetailCDSRights rights;
        const char *user;
        bool insert;
        const char *refusal;   // empty: allowed
    };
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
        card->pblFormRights.DataSubDetails = rights(c.rights);
        auto start = [&] { c.insert ? lines->Append() : lines->Edit(); };
        if (*c.refusal) {
            try {
                start();
                ADD_FAILURE() << "not refused";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.refusal))) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("49930"))) << e.Message().toStdString();
            }
            EXPECT_EQ(lines->State(), dsBrowse);
            EXPECT_EQ(lines->RecordCount(), 4);
        } else {
            EXPECT_NO_THROW(start());
            EXPECT_EQ(lines->State(), c.insert ? dsInsert : dsEdit);
            lines->Cancel();
        }
        EXPECT_EQ(lines->ChangeCount(), 0);
        card->acCancel->Execute();
    }
}

TEST_F(EditMasterDetailTest, DeletingLinesNeedsTheDeleteRightExceptForSysadmin)
{
    TfMasterDetailProbe *card = openDocument();   // the sales role deletes no line
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    card->SetActiveControl(card->dbgDetail);
    ui.ExpectMessage(mrOk, "за изтриване");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(lines->RecordCount(), 4);
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("за изтриване"))) << logged.join('\n').toStdString();
    EXPECT_EQ(ui.PendingExpectations(), 0);

    const TUserScope user(QStringLiteral("sysadmin"));
    lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {});
    card->acDeleteRecord->Execute();
    EXPECT_EQ(column(lines, "Note"), "Първи ред|Трети ред|Четвърти ред");
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    EXPECT_EQ(lineNotes("1"), "Първи ред|Втори ред|Трети ред|Четвърти ред");   // until the save
    card->acSave->Execute();
    EXPECT_EQ(lineNotes("1"), "Първи ред|Трети ред|Четвърти ред");
}

TEST_F(EditMasterDetailTest, ThreeSelectedLinesAreDeletedExactlyAndTheCurrentUnselectedOneStays)
{
    TfMasterDetailProbe *card = openDocument("SYSADMIN", "admin");
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    TwwDBGrid *grid = card->dbgDetail;
    for (const char *id : {"L4", "L1", "L2"}) {
        ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QString::fromLatin1(id)), {}));
        grid->SelectRecord();
    }
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L3")), {}));
    card->SetActiveControl(grid);
    card->acDeleteRecord->Execute();
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(text(lines, "Id"), "L3");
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
    ui.ExpectMessage(mrOk, "за изтриване");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(m->RecordCount(), 3);
    // Yes with it: the record goes on the server.
    card->pblFormRights.DeleteRight = true;
    ui.ExpectMessage(mrYes, "изтриете");
    card->acDeleteRecord->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM T_EditProbe WHERE Code = 'P-3'")), "0");
    EXPECT_EQ(ui.PendingExpectations(), 0);
}

TEST_F(EditMasterDetailTest, ANewMasterHidesThePreviousLinesUntilItIsCancelled)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    card->acInsertRecord->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsInsert);
    EXPECT_EQ(card->cdsDetail->RecordCount(), 0);
    EXPECT_FALSE(card->acInsertRecord->Enabled());
    // A second insert while inserting does nothing.
    const QString id = text(card->cdsMaster, "Id");
    card->acInsertRecord->Execute();
    EXPECT_EQ(text(card->cdsMaster, "Id"), id);
    card->acCancel->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Първи ред|Втори ред|Трети ред|Четвърти ред");
    EXPECT_FALSE(card->cdsDetail->Filtered());
    EXPECT_TRUE(card->acInsertRecord->Enabled());
}

TEST(EditMasterDetailAggregates, TheListIsWrittenDelimitedWithQuotesAndReadBack)
{
    struct TCase {
        QStringList entries;
        QString text;
    };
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
        const QString written = TfBaseEditMasterDetail::AggregatesToText(list);
        EXPECT_EQ(written, c.text);
        TStringList back;
        TfBaseEditMasterDetail::AggregatesFromText(back, written + QLatin1Char(' '));
        EXPECT_EQ(back.Text(), list.Text());
    }
    // Blanks outside quotes part entries as ";" does.
    TStringList read;
    TfBaseEditMasterDetail::AggregatesFromText(read, QStringLiteral("  g_a=SUM(a)   g_b=SUM(b) ;g_c=SUM(c) "));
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
            EXPECT_EQ(d->cbFields->Text(), "Количество");
            d->cbFx->SelectItem(d->cbFx->Items()->IndexOf(QStringLiteral("SUM")));
            EXPECT_EQ(d->edFormula->Text(), "SUM(Quantity)");
            d->SetModalResult(mrOk);
        },
        QStringLiteral("TfAggregateFormula"));
    card->acAggFunction->Execute();
    EXPECT_EQ(card->slAggregates->Values(QStringLiteral("dbgDetail_Quantity")), "SUM(Quantity)");
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "12");
    // A posted line brings the footer up to date; a master without lines shows "|-|".
    setText(card->cdsDetail, "Quantity", QStringLiteral("12"));
    card->cdsDetail->Post();
    EXPECT_EQ(grid->FooterValue(QStringLiteral("Quantity")), "22");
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
    EXPECT_EQ(card->slAggregates->Count(), 1);

    // Kept in the user's settings of the screen when it closes, and back when it opens again.
    closeNow(card);
    FreeScreens();
    EXPECT_EQ(settingsValue(QStringLiteral("AggregateExprs")), "dbgDetail_Quantity=SUM(Quantity) ");
    RequestForm(49930, {so_Normal});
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
    EXPECT_EQ(card->cdsDetail->Aggregates().Find(QStringLiteral("aggdbgDetail_Quantity")), nullptr);
    closeNow(card);
    FreeScreens();
    QDomDocument *xml = dm->xmlSettings();
    ASSERT_NE(xml, nullptr);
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
    card->slAggregates->Add(QStringLiteral("dbgOther_Quantity=SUM(Quantity)"));
    card->slAggregates->Add(QStringLiteral("dbgDetail_Price=MAX(Price)"));
    card->cdsDetail->Close();
    card->cdsDetail->Open();   // the aggregates of the grid are made when its lines open
    EXPECT_EQ(card->dbgDetail->FooterValue(QStringLiteral("Price")), "10");
    EXPECT_EQ(card->dbgDetail->FooterValue(QStringLiteral("Quantity")), "12");
    card->acRemoveAllFunc->Execute();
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
        card->acPrintGridExecute(card);
        ADD_FAILURE() << "not refused";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("печат"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("49930"))) << e.Message().toStdString();
    }
}

TEST_F(EditMasterDetailTest, AClickOnACheckBoxCellTogglesItUnlessReadOnlyOrOnTheTitles)
{
    TfMasterDetailProbe *card = openDocument();
    ASSERT_NE(card, nullptr);
    TClientDataSet *lines = card->cdsDetail;
    TwwDBGrid *grid = card->dbgDetail;
    TField *checked = lines->FieldByName(QStringLiteral("Checked"));
    ASSERT_TRUE(checked->Tag() & ftbCheckBox);
    grid->SetSelectedIndex(viewColumn(grid, "Checked"));
    ASSERT_TRUE(lines->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {}));
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 5);   // the title row
    EXPECT_EQ(checked->AsString(), "1");
    card->dbgDetailMouseDown(grid, mbRight, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "0");
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    lines->Post();
    checked->SetTag(checked->Tag() | ftbReadOnly);
    card->dbgDetailMouseDown(grid, mbLeft, 0, 20, 60);
    EXPECT_EQ(checked->AsString(), "1");
    EXPECT_EQ(lines->State(), dsBrowse);
}

// ---------------------------------------------------------------------------------------------------------------
// Real window events

namespace {
class QtEditMasterDetailTest : public EditMasterDetailTest {
protected:
    void SetUp() override
    {
        EditMasterDetailTest::SetUp();
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        EditMasterDetailTest::TearDown();
    }
    // The card opened (after a log-in, unless the session is there) and shown in front.
    TfMasterDetailProbe *shownDocument()
    {
        TfMasterDetailProbe *card = nullptr;
        if (dm) {
            RequestForm(49930, {so_Normal});
            card = FindOpenScreen<TfMasterDetailProbe>();
        } else {
            card = openDocument();
        }
        if (!card) return nullptr;
        card->SetBounds(30, 30, 720, 520);
        card->dbgDetail->SetColumnWidth(QStringLiteral("Note"), 24);
        EXPECT_TRUE(Kit::waitUntil([card] { return re::IsWindowShown(card); }, "the card shown"));
        EXPECT_TRUE(Kit::waitUntil([card] { return re::ActiveWindowForm() == card; }, "the card active"));
        return card;
    }
    static QTableView *tableOf(TwwDBGrid *grid)
    {
        QWidget *w = TQtUIService::WidgetOf(grid);
        if (auto *t = qobject_cast<QTableView *>(w)) return t;
        return w ? w->findChild<QTableView *>() : nullptr;
    }
    // A click on a cell of the grid (row of the view, column by field).
    static bool clickCell(TwwDBGrid *grid, int row, const char *field)
    {
        QTableView *t = tableOf(grid);
        if (!t || viewColumn(grid, field) < 0) return false;
        const QRect r = t->visualRect(t->model()->index(row, viewColumn(grid, field)));
        return re::ClickWidget(t->viewport(), r.center());
    }
    // Types a value into the current cell of the grid and leaves it with Enter. The keys go to the grid's table
    // (a click leaves the focus on the box around it).
    void typeIntoCell(TfMasterDetailProbe *form, const QString &value)
    {
        EXPECT_TRUE(Kit::waitFocus(tableOf(form->dbgDetail)));
        for (QChar c : value) {
            EXPECT_TRUE(re::PressKey(form, Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c)));
            re::ProcessPending();
        }
        EXPECT_TRUE(re::PressKey(form, Qt::Key_Return));
        re::ProcessPending();
    }
    // Answers the message box that comes with a press of the button, by a click on the answer's button.
    void answerWith(TMsgDlgBtn answer, QString *seen)
    {
        Kit::whenShown<QMessageBox>([answer, seen](QMessageBox *box) {
            if (seen) *seen = box->text();
            Kit::settle();
            QAbstractButton *b = box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(answer)));
            if (!b) {
                ADD_FAILURE() << "no such button";
                box->reject();
                return;
            }
            re::ClickWidget(b);
        });
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtEditMasterDetailTest, TheCardIsWorkedByMouseAndKeysAndClosedByItsButtonAndByEsc)
{
    TfMasterDetailProbe *card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsDetail->RecordCount() == 4; }, "the lines shown"));
    // The buttons under the lines, the lines under the master's pager.
    Kit::settle(60);
    EXPECT_GE(card->pMainHolder->Top(), card->pDetailHolder->Top() + card->pDetailHolder->Height());
    EXPECT_GE(card->pDetailHolder->Top(), card->pcMaster->Top() + card->pcMaster->Height());
    Kit::save(TQtUIService::Grab(card), QStringLiteral("master_detail_card"));
    // A click on the second line's quantity, a value typed and Enter: the line changes, the master goes into edit.
    ASSERT_TRUE(clickCell(card->dbgDetail, 1, "Quantity"));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsDetail, "Id"), "L2");
    typeIntoCell(card, QStringLiteral("8"));
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L2")), {}));
    EXPECT_EQ(text(card->cdsDetail, "Quantity"), "8");
    // The close button asks about the change; No drops it and the card goes.
    QString asked;
    answerWith(mbNo, &asked);
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfMasterDetailProbe>() == nullptr; }, "the card closed"));
    EXPECT_TRUE(asked.contains(QStringLiteral("запишете"))) << asked.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L2'")), "5");
    re::ProcessPending();
    EXPECT_EQ(CountScreens<TfMasterDetailProbe>(), 0);

    // Opened again and closed by Esc, with nothing changed.
    card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitFocus(TQtUIService::WidgetOf(card->ActiveControl())));
    EXPECT_TRUE(re::PressKey(card, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetailProbe>() == 0; }, "the card closed by Esc"));
}

TEST_F(QtEditMasterDetailTest, MovingTheMasterAwayFromATypedLineAsksFirst)
{
    TfMasterDetailProbe *card = shownDocument();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(Kit::waitUntil([card] { return card->cdsDetail->RecordCount() == 4; }, "the lines shown"));
    auto typeLine = [&](const QString &value) {
        ASSERT_TRUE(clickCell(card->dbgDetail, 0, "Quantity"));
        re::ProcessPending();
        typeIntoCell(card, value);
        ASSERT_TRUE(card->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L1")), {}));
        ASSERT_EQ(text(card->cdsDetail, "Quantity"), value);
    };
    auto storedL1 = [&] {
        return stored(QStringLiteral("SELECT Quantity FROM T_MasterDetailProbeLine WHERE Id = 'L1'"));
    };
    // Cancel: the master stays, the typed line too.
    typeLine(QStringLiteral("6"));
    answerWith(mbCancel, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(text(card->cdsDetail, "Quantity"), "6");
    EXPECT_EQ(storedL1(), "2");
    // No: the typed line is dropped and the next master's lines come.
    answerWith(mbNo, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-2");
    EXPECT_EQ(column(card->cdsDetail, "Note"), "Ред на втория");
    EXPECT_EQ(storedL1(), "2");
    // Yes: saved first; the card, which keeps to one record, then shows the saved one alone.
    card->cdsMaster->First();
    re::ProcessPending();
    typeLine(QStringLiteral("7"));
    answerWith(mbYes, nullptr);
    ASSERT_TRUE(re::Click(card->btnNext));
    re::ProcessPending();
    EXPECT_EQ(storedL1(), "7");
    EXPECT_EQ(text(card->cdsMaster, "Code"), "P-1");
    EXPECT_EQ(card->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(card->cdsDetail->ChangeCount(), 0);
    EXPECT_EQ(column(card->cdsDetail, "Quantity"), "7|5|1|4");
    ASSERT_TRUE(re::PressCloseButton(card));
    ASSERT_TRUE(Kit::waitUntil([] { return CountScreens<TfMasterDetailProbe>() == 0; }, "the card closed"));
}

}   // namespace EditMasterDetailTestUnit
