// The edit base against the real application server, over the probe screens of the test kit (a record with lines,
// a numbered document and a lookup field, and a list of the records; their server rows are in EditProbe/server):
// insert, edit, save, cancel and delete; refused saves keep what was typed and say why; the close guard's answers;
// the save shortcuts, OK and Cancel; copy as new; the list as a single and as a multiple chooser (select without
// close). A delete sends only itself and a refused one keeps every other pending change; changed lines alone count
// as unsaved changes for the close guard, the save action and the save shortcuts, and moving the master away from
// them asks first; an empty lookup list hands nothing over; a number-series field checks what is typed into it; the
// filter a print query reads the card's record with follows the query.
#include "base/forms/BaseEdit.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ProbeScreens.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseEditServerTestUnit {

namespace {
// A screen that receives chosen records into a master of its own (Code, Name).
class TfTestReceiver : public TfBase {
public:
    using TfBase::TfBase;
};

class TTestMainWindow : public TNullMainWindow {
public:
    using TNullMainWindow::TNullMainWindow;
    void ShowToastMessage(TComponent *, const QString &Msg, int ImageIndex) override
    {
        toasts << QStringLiteral("%1 (%2)").arg(Msg).arg(ImageIndex);
    }
    QStringList toasts;
};

class BaseEditServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server"));
        registerProbes<TfEditProbeScreen, TfLookupProbeList, TfEditProbeList>();
        SetUpScreens(QStringLiteral("edit-probe"));
    }
    void TearDown() override
    {
        FreeScreens();
        Application()->SetMainForm(nullptr);
        mainWindow.reset();
        peek.reset();
        ScreenServerTest::TearDown();
        SetPackageServerDirs({});
    }
    TfEditProbeScreen *openProbe()
    {
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        RequestForm(49920, {so_Normal});
        auto *probe = FindOpenScreen<TfEditProbeScreen>();
        EXPECT_NE(probe, nullptr);
        if (probe) {
            EXPECT_EQ(probe->cdsMaster->RecordCount(), 3);
            EXPECT_EQ(probe->cdsLines->RecordCount(), 2);   // the lines of the first record
        }
        return probe;
    }
    // The filter row of one record, as the list opens its card.
    static Variant byId(const char *id)
    {
        return FilterRows().Where(QStringLiteral("T_EditProbe.Id"), QStringLiteral("="), QString::fromLatin1(id));
    }
    // The card of one record: it shows that record only, and after a save the saved one.
    static TfEditProbeScreen *card(const char *id)
    {
        RequestForm(49920, {so_Card, so_SingleRecordView}, byId(id));
        return FindOpenScreen<TfEditProbeScreen>();
    }
    static TCustomEdit *editor(TfEditProbeScreen *c, const char *field)
    {
        return static_cast<TCustomEdit *>(c->FieldLine(QString::fromLatin1(field))->Editor);
    }
    static QString value(TfEditProbeScreen *c, const char *field) { return text(c->cdsMaster, field); }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    static QStringList column(TDataSet *ds, const char *field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, field);
        return out;
    }
    static void setText(TDataSet *ds, const char *field, const QString &value)
    {
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        ds->FieldByName(field)->SetAsString(value);
    }
    // What the database holds, read by a session of its own.
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    QString storedName(const char *id)
    {
        return stored(QStringLiteral("SELECT Name FROM T_EditProbe WHERE Id = '%1'").arg(QString::fromLatin1(id)));
    }
    // The records' names in the order they were written.
    QString names()
    {
        return stored(
            QStringLiteral("SELECT group_concat(Name, '|') FROM (SELECT Name FROM T_EditProbe ORDER BY rowid)"));
    }
    QString quantities()
    {
        return stored(QStringLiteral("SELECT group_concat(Quantity, '|') FROM (SELECT Quantity FROM T_EditProbeLine "
                                     "ORDER BY Id)"));
    }
    static bool locate(TfBase *p, const char *code)
    {
        return p->cdsMaster->Locate(QStringLiteral("Code"), Variant(QString::fromLatin1(code)), {});
    }
    void closeNow(TCustomForm *f)
    {
        f->Close();
        Application()->ProcessMessages();
    }
    static TfTestReceiver *receiver()
    {
        auto *r = new TfTestReceiver(Application());
        r->Construct();
        r->pblFormRights.ReadRight = r->pblFormRights.EditRight = r->pblFormRights.InsertRight = true;
        r->cdsMaster->AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
        r->cdsMaster->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 100);
        r->cdsMaster->CreateDataSet();
        return r;
    }
    static TSelectionList codeAndName()
    {
        TRecordLine line;
        for (const char *f : {"Code", "Name"}) {
            TFieldSet fs;
            fs.FieldName = QString::fromLatin1(f);
            line << fs;
        }
        return TSelectionList{line};
    }
    static QStringList rows(TDataSet *ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << text(ds, "Code") + " " + text(ds, "Name");
        return out;
    }

    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<TTestMainWindow> mainWindow;
};
}   // namespace

TEST_F(BaseEditServerTest, ARefusedDeleteKeepsEveryOtherPendingChangeAndAnAcceptedOneSendsOnlyItself)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    const QString before = names();
    // A changed record and a typed new one, posted but not saved.
    setText(m, "Name", QStringLiteral("Първи, променен"));
    m->Post();
    probe->acInsertRecord->Execute();
    setText(m, "Code", QStringLiteral("P-9"));
    setText(m, "Name", QStringLiteral("Нов запис"));
    m->Post();
    ASSERT_EQ(m->ChangeCount(), 2);

    // The server refuses to delete the locked record: it stays, and so does everything typed.
    ASSERT_TRUE(locate(probe, "P-2"));
    ui.ExpectMessage(mrOk, "не прие изтриването");
    probe->acDeleteRecord->Execute();
    EXPECT_EQ(text(m, "Code"), "P-2");
    EXPECT_EQ(m->ChangeCount(), 2);
    EXPECT_EQ(column(m, "Name"), (QStringList{"Нов запис", "Първи, променен", "Заключен запис", "Трети запис"}));
    EXPECT_EQ(names(), before);   // nothing else went with the delete

    // An accepted delete takes only its record; the changes waiting for a save stay on screen.
    ASSERT_TRUE(locate(probe, "P-3"));
    probe->acDeleteRecord->Execute();
    EXPECT_EQ(names(), "Първи запис|Заключен запис");
    EXPECT_EQ(m->ChangeCount(), 2);
    EXPECT_EQ(column(m, "Name"), (QStringList{"Нов запис", "Първи, променен", "Заключен запис"}));
    EXPECT_TRUE(probe->acSave->Enabled());

    // The save sends them.
    probe->acSave->Execute();
    EXPECT_TRUE(probe->pblSuccessSave);
    EXPECT_EQ(names(), "Първи, променен|Заключен запис|Нов запис");
    EXPECT_EQ(m->ChangeCount(), 0);
}

TEST_F(BaseEditServerTest, DeletingAChangedRecordSendsItsOriginalValuesAndLeavesNothingToSend)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    ASSERT_TRUE(locate(probe, "P-3"));
    setText(m, "Name", QStringLiteral("Трети, променен"));
    m->Post();
    probe->acDeleteRecord->Execute();
    EXPECT_EQ(names(), "Първи запис|Заключен запис");
    EXPECT_EQ(m->ChangeCount(), 0);
    EXPECT_EQ(column(m, "Code"), (QStringList{"P-1", "P-2"}));
    EXPECT_FALSE(probe->acSave->Enabled());
}

TEST_F(BaseEditServerTest, ChangedLinesAloneAreUnsavedChangesForTheCloseGuardAndTheSaveAction)
{
    struct TCase {
        const char *name;
        TModalResult answer;
        bool closes;
        const char *stored;   // the lines' quantities afterwards
    };
    const TCase cases[] = {
        {"cancel stays open", mrCancel, false, "2|5|1"},
        {"no drops the change", mrNo, true, "2|5|1"},
        {"yes saves it", mrYes, true, "2|7.5|1"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        TfEditProbeScreen *probe = openProbe();
        ASSERT_NE(probe, nullptr);
        TClientDataSet *lines = probe->cdsLines;
        lines->Last();
        setText(lines, "Quantity", QStringLiteral("7.5"));
        lines->Post();
        EXPECT_EQ(probe->cdsMaster->ChangeCount(), 0);
        EXPECT_TRUE(probe->acSave->Enabled());
        EXPECT_TRUE(probe->acSaveAndClose->Enabled());
        ui.ExpectMessage(c.answer, "запишете промените");
        closeNow(probe);
        EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>() == nullptr, c.closes);
        EXPECT_EQ(quantities(), c.stored);
        FreeScreens();
        dm.reset();
    }
}

TEST_F(BaseEditServerTest, SaveAndCloseSavesChangedLinesAlone)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *lines = probe->cdsLines;
    setText(lines, "Note", QStringLiteral("Ред 1, променен"));
    // Still being typed: the save shortcut posts it and saves.
    probe->SaveAndClose();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Note FROM T_EditProbeLine WHERE Id = 1")), "Ред 1, променен");
}

TEST_F(BaseEditServerTest, MovingTheMasterAwayFromChangedLinesAsksFirst)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    TClientDataSet *lines = probe->cdsLines;
    auto changeLine = [&] {
        lines->First();
        setText(lines, "Quantity", QStringLiteral("9"));
        lines->Post();
    };
    // Cancel: the master stays where it is, the changed line too.
    changeLine();
    ui.ExpectMessage(mrCancel, "запишете промените");
    EXPECT_THROW(m->Next(), EAbort);
    EXPECT_EQ(text(m, "Code"), "P-1");
    EXPECT_EQ(lines->ChangeCount(), 1);
    EXPECT_EQ(column(lines, "Quantity"), (QStringList{"9", "5"}));
    // No: the change is dropped and the lines of the next record come.
    ui.ExpectMessage(mrNo, "запишете промените");
    m->Next();
    EXPECT_EQ(text(m, "Code"), "P-2");
    EXPECT_EQ(column(lines, "Note"), (QStringList{"Ред на втория"}));
    EXPECT_EQ(quantities(), "2|5|1");
    // Yes: the change is saved before the master moves on.
    m->First();
    changeLine();
    ui.ExpectMessage(mrYes, "запишете промените");
    m->Next();
    EXPECT_EQ(text(m, "Code"), "P-2");
    EXPECT_EQ(quantities(), "9|5|1");
    // Unchanged lines let the master move without a question.
    m->First();
    m->Last();
    EXPECT_EQ(text(m, "Code"), "P-3");
    EXPECT_EQ(lines->RecordCount(), 0);
}

TEST_F(BaseEditServerTest, EnterOnAnEmptyLookupListHandsNothingOver)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    // No record matches the typed value: the lookup list opens empty, for a new record.
    setText(m, "Lookup_Id", QStringLiteral("Z-9"));
    auto *list = FindOpenScreen<TfLookupProbeList>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->pblShowOption.Contains(so_SelectNew));
    ASSERT_TRUE(list->cdsMaster->IsEmpty());
    Word key = VK_RETURN;
    list->FormKeyDown(list, key, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(text(m, "Lookup_Id"), "Z-9");
    EXPECT_EQ(text(m, "LookupName"), "Първи избор");
    EXPECT_EQ(FindOpenScreen<TfLookupProbeList>(), list);   // still there to search again or add
    closeNow(list);
    // A list that shows records hands the chosen one over.
    probe->cdsMaster->FieldByName("Lookup_Id")->SetAsString(QStringLiteral("L-%"));
    list = FindOpenScreen<TfLookupProbeList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("L-2")), {}));
    key = VK_RETURN;
    list->FormKeyDown(list, key, 0);
    Application()->ProcessMessages();
    EXPECT_EQ(text(m, "Lookup_Id"), "L-2");
    EXPECT_EQ(text(m, "LookupName"), "Втори избор");
}

TEST_F(BaseEditServerTest, ANumberSeriesFieldChecksTheNumberTypedIntoIt)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TField *number = probe->cdsMaster->FieldByName("DocNo");
    ASSERT_EQ(number->Tag() & ftbSeries, ftbSeries);
    // The edit of the field has its series button, and the field's changes are checked.
    auto *edit = static_cast<TDBEdit *>(probe->FieldLine("DocNo")->Editor);
    bool hasButton = false;
    for (int i = 0; i < edit->ComponentCount(); ++i)
        hasButton = hasButton || dynamic_cast<TSelectorButton *>(edit->Components(i));
    EXPECT_TRUE(hasButton);
    struct TCase {
        const char *typed;
        bool refused;
    } cases[] = {{"АБВ", true}, {"Б-17", false}, {"  ", false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.typed);
        probe->cdsMaster->Cancel();
        if (c.refused) ui.ExpectMessage(mrOk, "цифр");
        setText(probe->cdsMaster, "DocNo", QString::fromUtf8(c.typed));
        EXPECT_EQ(number->AsString().trimmed(),
                  c.refused ? QStringLiteral("0000000001") : QString::fromUtf8(c.typed).trimmed());
    }
}

TEST_F(BaseEditServerTest, AWrittenLookupValueMatchesExactlyAndOpensTheListUnlessOneRecordMatches)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    struct TCase {
        const char *value;
        bool opens;         // the lookup list opens, for a new record
        const char *name;   // LookupName afterwards
    } cases[] = {
        {"L-2", false, "Втори избор"},   // one exact match fills at once
        {"L-%", true, "Първи избор"},    // a pattern is no value: nothing matches it exactly
        {"Z-9", true, "Първи избор"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.value);
        probe->SetCdsValues(
            {TDefaultValue{QStringLiteral("Lookup_Id"), Variant(QString::fromLatin1(c.value)), 0, false}}, true, false,
            false);
        auto *list = FindOpenScreen<TfLookupProbeList>();
        EXPECT_EQ(list != nullptr, c.opens);
        if (list) {
            EXPECT_TRUE(list->pblShowOption.Contains(so_SelectNew));
            closeNow(list);
        }
        EXPECT_EQ(text(probe->cdsMaster, "Lookup_Id"), QString::fromLatin1(c.value));
        EXPECT_EQ(text(probe->cdsMaster, "LookupName"), QString::fromUtf8(c.name));
        probe->cdsMaster->Cancel();
    }
}

TEST_F(BaseEditServerTest, ALookupOfAScreenNoCatalogueKnowsIsSaidOnceAndChangesNothing)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    const QString before = text(m, "Lookup_Id");
    logged.clear();
    ui.ExpectMessage(mrOk, "49999");
    bool inSelector = false;
    const int result = GetSelector(49999, QStringLiteral("Id,Name"), QStringLiteral("Lookup_Id,LookupName"), m,
                                   Variant::Null(), Variant::Null(), false, inSelector, false, {so_SelectSingle}, {},
                                   probe, QStringLiteral("Lookup_Id"));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ui.PendingExpectations(), 0);   // the one message was shown
    EXPECT_EQ(logged.filter(QStringLiteral("49999")).size(), 1) << logged.join('\n').toStdString();
    EXPECT_EQ(text(m, "Lookup_Id"), before);
    EXPECT_FALSE(inSelector);
}

TEST_F(BaseEditServerTest, AnEditIsSavedAndTheCallingListShowsIt)
{
    login();
    ASSERT_EQ(RequestForm(49923, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfEditProbeList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(locate(list, "P-3"));
    static_cast<TAction *>(list->FindComponent("acOpenCard"))->Execute();
    auto *c = FindOpenScreen<TfEditProbeScreen>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->lbTopInfo->Caption(), "Проба на редакция");
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    editor(c, "Name")->SetText(QStringLiteral("Трети, променен"));
    EXPECT_EQ(c->cdsMaster->State(), dsEdit);
    EXPECT_TRUE(c->acSave->Enabled());
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(value(c, "Name"), "Трети, променен");
    EXPECT_FALSE(c->pblSaveing);
    EXPECT_EQ(storedName("3"), "Трети, променен");
    // The list that opened the card reads its rows again.
    ASSERT_TRUE(locate(list, "P-3"));
    EXPECT_EQ(text(list->cdsMaster, "Name"), "Трети, променен");
    // Nothing left to save: the save goes through and says nothing.
    c->pblSuccessSave = false;
    c->cdsMaster->Edit();
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(storedName("3"), "Трети, променен");
    EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
}

// The dataset closed and opened again (as a filter does): the aggregate its field descriptions declare and the one
// the screen made itself are both there again, over the rows read anew.
TEST_F(BaseEditServerTest, TheDeclaredAndTheScreensAggregatesOutliveTheDatasetsReopening)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *ds = probe->cdsMaster;
    const auto aggregates = [ds] {
        QStringList out;
        for (const char *name : {"Agg_Amount", "Agg_Own"}) {
            TAggregate *a = ds->Aggregates().Find(QString::fromLatin1(name));
            out << QStringLiteral("%1=%2").arg(QLatin1String(name), a ? VarToStr(a->Value()) : QStringLiteral("none"));
        }
        return out.join(u' ');
    };
    CreateDynamicAggregate(ds, QStringLiteral("Agg_Own"), QStringLiteral("COUNT(*)"));
    const QString before = aggregates();
    EXPECT_FALSE(before.contains(QStringLiteral("none"))) << before.toStdString();
    for (int reopening = 1; reopening <= 2; ++reopening) {
        SCOPED_TRACE(reopening);
        ds->Close();
        ds->Open();
        EXPECT_EQ(aggregates(), before);
    }
}

TEST_F(BaseEditServerTest, ANewRecordIsSavedWithItsOwnKeyAndShown)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    // The defaults of the field descriptions: a key of its own and the company.
    const QString id = value(c, "Id");
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(value(c, "Comp_Id"), "1");
    editor(c, "Code")->SetText(QStringLiteral("P-100"));
    editor(c, "Name")->SetText(QStringLiteral("Нов запис"));
    editor(c, "Note")->SetText(QStringLiteral("ул. Кирил и Методий 8, Смолян"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    // The card shows the saved record only.
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(value(c, "Id"), id);
    EXPECT_EQ(value(c, "Name"), "Нов запис");
    EXPECT_EQ(stored("SELECT Comp_Id || ' ' || Code || ' ' || Note FROM T_EditProbe WHERE Id = '" + id + "'"),
              "1 P-100 ул. Кирил и Методий 8, Смолян");
}

TEST_F(BaseEditServerTest, CancelDropsWhatWasTyped)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    editor(c, "Name")->SetText(QStringLiteral("Друго име"));
    c->acCancel->Execute();
    EXPECT_EQ(c->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    EXPECT_EQ(value(c, "Name"), "Трети запис");
    EXPECT_EQ(editor(c, "Name")->Text(), "Трети запис");
    // A new record cancelled leaves nothing behind.
    c->acInsertRecord->Execute();
    editor(c, "Code")->SetText(QStringLiteral("P-200"));
    c->acCancel->Execute();
    EXPECT_EQ(c->cdsMaster->RecordCount(), 1);
    EXPECT_EQ(value(c, "Code"), "P-3");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T_EditProbe WHERE Code = 'P-200'"), "0");
}

TEST_F(BaseEditServerTest, DeletingIsRefusedWhileEditingAndWhenTheServerRefusesAndNeedsTheRight)
{
    login("SYSADMIN", "admin");
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    // With unsaved changes the delete is refused before anything goes.
    editor(c, "Name")->SetText(QStringLiteral("Трети, променен"));
    EXPECT_THROW(c->acDeleteRecord->Execute(), Exception);
    EXPECT_EQ(storedName("3"), "Трети запис");
    c->acCancel->Execute();
    c->acDeleteRecord->Execute();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T_EditProbe WHERE Id = '3'"), "0");
    EXPECT_TRUE(c->cdsMaster->IsEmpty());
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    closeNow(c);
    // A record another session removed meanwhile: the server refuses, the card keeps it and says so.
    c = card("1");
    ASSERT_NE(c, nullptr);
    c->acInsertRecord->Execute();
    editor(c, "Code")->SetText(QStringLiteral("P-800"));
    editor(c, "Name")->SetText(QStringLiteral("Временен запис"));
    c->acSave->Execute();
    ASSERT_TRUE(c->pblSuccessSave);
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("DELETE FROM T_EditProbe WHERE Code = 'P-800'")), 0);
    ui.ExpectMessage(mrOk, "не прие изтриването");
    c->acDeleteRecord->Execute();
    EXPECT_EQ(value(c, "Name"), "Временен запис");
    EXPECT_EQ(c->cdsMaster->ChangeCount(), 0);
    closeNow(c);

    // The sales role may not delete the probe's records.
    dm.reset();
    login();
    c = card("1");
    ASSERT_NE(c, nullptr);
    EXPECT_THROW(c->acDeleteRecord->Execute(), Exception);
    EXPECT_EQ(storedName("1"), "Първи запис");
}

// A save that cannot go through keeps every typed value on screen and says why; once corrected it saves.
TEST_F(BaseEditServerTest, ARefusedSaveKeepsTheTypedValuesAndSaysWhy)
{
    struct Case {
        const char *what;
        bool insert;
        const char *code, *name;
        const char *message;   // what the user is told
        TDataSetState state;   // the master afterwards
    } cases[] = {
        {"a required field left empty", true, "P-300", "", "Име", dsInsert},
        {"a code another record has (the server refuses)", false, "P-1", "Трети запис", "не прие", dsEdit},
        {"a new record with a code in use", true, "P-2", "Заключен 2", "не прие", dsEdit},
    };
    login();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("3");
        ASSERT_NE(c, nullptr);
        if (k.insert) c->acInsertRecord->Execute();
        editor(c, "Code")->SetText(QString::fromUtf8(k.code));
        editor(c, "Name")->SetText(QString::fromUtf8(k.name));
        ui.ExpectMessage(mrOk, QString::fromUtf8(k.message));
        c->acSave->Execute();
        EXPECT_FALSE(c->pblSuccessSave);
        EXPECT_EQ(c->cdsMaster->State(), k.state);
        EXPECT_EQ(editor(c, "Code")->Text(), QString::fromUtf8(k.code));
        EXPECT_EQ(editor(c, "Name")->Text(), QString::fromUtf8(k.name));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM T_EditProbe WHERE Comp_Id = '1' AND Code = '" +
                         QString::fromUtf8(k.code) + "'"),
                  k.insert && k.state == dsInsert ? "0" : "1");
        EXPECT_EQ(storedName("3"), "Трети запис");
        // Corrected, the same changes save.
        editor(c, "Code")->SetText(QStringLiteral("P-399"));
        editor(c, "Name")->SetText(QStringLiteral("Поправен запис"));
        c->acSave->Execute();
        EXPECT_TRUE(c->pblSuccessSave);
        EXPECT_EQ(stored("SELECT Name FROM T_EditProbe WHERE Code = 'P-399'"), "Поправен запис");
        ASSERT_TRUE(c->cdsMaster->ChangeCount() == 0);
        // Back as it was for the next case.
        if (!k.insert) {
            editor(c, "Code")->SetText(QStringLiteral("P-3"));
            editor(c, "Name")->SetText(QStringLiteral("Трети запис"));
        } else {
            editor(c, "Code")->SetText(QStringLiteral("P-398-") + QString::fromUtf8(k.code));
        }
        c->acSave->Execute();
        ASSERT_TRUE(c->pblSuccessSave);
        closeNow(c);
        ASSERT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    }
}

TEST_F(BaseEditServerTest, ClosingWithUnsavedChangesAsksFirst)
{
    struct Case {
        const char *what;
        TModalResult answer;
        const char *code;   // typed into the card
        bool refused;       // the save is refused (a code in use)
        bool closes;
        const char *storedCode;   // afterwards
    } cases[] = {
        {"yes saves and closes", mrYes, "P-501", false, true, "P-501"},
        {"yes with a refused save stays open", mrYes, "P-1", true, false, "P-501"},
        {"no drops the changes and closes", mrNo, "P-502", false, true, "P-501"},
        {"cancel stays open with the changes", mrCancel, "P-503", false, false, "P-501"},
    };
    login();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("3");
        ASSERT_NE(c, nullptr);
        editor(c, "Code")->SetText(QString::fromUtf8(k.code));
        ui.ExpectMessage(k.answer, "запишете промените");
        if (k.refused) ui.ExpectMessage(mrOk, "не прие");
        closeNow(c);
        EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>() == nullptr, k.closes);
        EXPECT_EQ(stored("SELECT Code FROM T_EditProbe WHERE Id = '3'"), QString::fromUtf8(k.storedCode));
        if (!k.closes) {
            EXPECT_EQ(editor(c, "Code")->Text(), QString::fromUtf8(k.code));
            EXPECT_GT(c->cdsMaster->ChangeCount() + (c->cdsMaster->State() == dsEdit ? 1 : 0), 0);
            // Without the question once the changes are dropped.
            c->acCancel->Execute();
            closeNow(c);
            EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
        }
    }
}

TEST_F(BaseEditServerTest, TheSaveShortcutsSaveThenCloseOrStartANewRecord)
{
    struct Case {
        const char *what;
        std::function<void(TfEditProbeScreen *)> run;
        bool closes, inserts;
    } cases[] = {
        {"save", [](TfEditProbeScreen *c) { c->acSave->Execute(); }, false, false},
        {"save and close (action)", [](TfEditProbeScreen *c) { c->acSaveAndClose->Execute(); }, true, false},
        {"save and new (action)", [](TfEditProbeScreen *c) { c->acSaveAndNew->Execute(); }, false, true},
        {"save and close (main window)", [](TfEditProbeScreen *c) { Supports<IBaseIntf>(c)->SaveAndClose(); }, true,
         false},
        {"save and new (main window)", [](TfEditProbeScreen *c) { Supports<IBaseIntf>(c)->SaveAndNew(); }, false, true},
    };
    login();
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        auto *c = card("3");
        ASSERT_NE(c, nullptr);
        const QString name = QStringLiteral("Трети запис %1").arg(++n);
        editor(c, "Name")->SetText(name);
        k.run(c);
        Application()->ProcessMessages();
        EXPECT_EQ(storedName("3"), name);
        EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>() == nullptr, k.closes);
        if (k.inserts) {
            EXPECT_EQ(c->cdsMaster->State(), dsInsert);
            EXPECT_EQ(value(c, "Code"), "");
            EXPECT_EQ(value(c, "Id").size(), 32);
        }
        // A failing save neither closes nor starts a new record.
        if (!k.closes) {
            if (c->cdsMaster->State() != dsInsert) c->acInsertRecord->Execute();
            editor(c, "Code")->SetText(QStringLiteral("P-700"));
            ui.ExpectMessage(mrOk, "Име");
            k.run(c);
            Application()->ProcessMessages();
            EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), c);
            EXPECT_EQ(value(c, "Code"), "P-700");
            EXPECT_EQ(c->cdsMaster->State(), dsInsert);
            c->acCancel->Execute();
            closeNow(c);
        }
    }
}

TEST_F(BaseEditServerTest, OkSavesAndClosesCancelClosesThroughTheGuardAndAChooserCardSelects)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->btnOk->Caption(), "&Ok");
    // OK with a save that fails stays open; once it goes through, OK closes.
    editor(c, "Name")->SetText(QString());
    ui.ExpectMessage(mrOk, "Име");
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), c);
    editor(c, "Name")->SetText(QStringLiteral("Трети запис, проверен"));
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    EXPECT_EQ(storedName("3"), "Трети запис, проверен");
    // Cancel closes; unsaved changes go through the close guard.
    c = card("3");
    ASSERT_NE(c, nullptr);
    editor(c, "Name")->SetText(QStringLiteral("Не се записва"));
    ui.ExpectMessage(mrNo, "запишете промените");
    c->btnCancel->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    EXPECT_EQ(storedName("3"), "Трети запис, проверен");
    // A card opened to choose a record: its OK button says so and hands the record to the owner.
    TfTestReceiver *r = receiver();
    TSelectionList selection = codeAndName();
    RequestForm(49920, {so_SelectSingle}, byId("3"), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    c = FindOpenScreen<TfEditProbeScreen>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->btnOk->Caption(), "Избор");
    c->btnOk->Click();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    EXPECT_EQ(text(r->cdsMaster, "Code"), "P-3");
    EXPECT_EQ(text(r->cdsMaster, "Name"), "Трети запис, проверен");
}

TEST_F(BaseEditServerTest, CopyAsNewStartsANewRecordFromTheCopyableFields)
{
    login();
    auto *c = card("1");
    ASSERT_NE(c, nullptr);
    c->acCopyNew->Execute();
    ASSERT_EQ(c->cdsMaster->State(), dsInsert);
    // The copyable fields come along; the key and the company are the new record's own, a field marked so stays
    // behind.
    EXPECT_EQ(value(c, "Name"), "Първи запис");
    EXPECT_EQ(value(c, "LookupName"), "Първи избор");
    EXPECT_EQ(value(c, "Amount"), "1250.5");
    EXPECT_EQ(value(c, "Note"), "");
    EXPECT_EQ(value(c, "Comp_Id"), "1");
    EXPECT_EQ(value(c, "Id").size(), 32);
    // Saved as it is the copy repeats the code, which the server refuses; with a code of its own it is saved.
    ui.ExpectMessage(mrOk, "не прие");
    c->acSave->Execute();
    EXPECT_FALSE(c->pblSuccessSave);
    editor(c, "Code")->SetText(QStringLiteral("P-11"));
    c->acSave->Execute();
    EXPECT_TRUE(c->pblSuccessSave);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T_EditProbe WHERE Name = 'Първи запис'"), "2");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM T_EditProbe WHERE Note IS NULL AND Code = 'P-11'"), "1");
    EXPECT_EQ(value(c, "Code"), "P-11");
    // Opening the card to copy does the same at once.
    closeNow(c);
    RequestForm(49920, {so_CopyRecord}, byId("3"));
    c = FindOpenScreen<TfEditProbeScreen>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cdsMaster->State(), dsInsert);
    EXPECT_EQ(value(c, "Name"), "Трети запис");
}

TEST_F(BaseEditServerTest, TheListAsASingleChooserHandsBackOneRecord)
{
    login();
    TfTestReceiver *r = receiver();
    // Modeless: Enter hands the current row to the owner, which keeps it in an unposted record, and closes.
    TSelectionList selection = codeAndName();
    EXPECT_EQ(
        RequestForm(49923, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r),
        0);
    auto *list = FindOpenScreen<TfEditProbeList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(locate(list, "P-2"));
    list->PressKey(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeList>(), nullptr);
    EXPECT_EQ(r->cdsMaster->State(), dsInsert);
    EXPECT_EQ(text(r->cdsMaster, "Code"), "P-2");
    EXPECT_EQ(text(r->cdsMaster, "Name"), "Заключен запис");
    r->cdsMaster->Cancel();

    // Modal: the chooser answers OK and the opener's list carries the values.
    selection = codeAndName();
    ui.ExpectModal([](TCustomForm *f) {
        auto *chooser = static_cast<TfEditProbeList *>(f);
        ASSERT_TRUE(locate(chooser, "P-3"));
        chooser->PressKey(VK_RETURN);
    });
    EXPECT_EQ(RequestForm(49923, {so_SelectSingle, so_ShowModal}, Variant::Null(), Variant::Null(), Variant::Null(),
                          &selection, {}, r, r),
              mrOk);
    ASSERT_EQ(selection.size(), 1);
    EXPECT_EQ(VarToStr(selection[0][0].FieldValue), "P-3");
    EXPECT_EQ(VarToStr(selection[0][1].FieldValue), "Трети запис");
    EXPECT_EQ(text(r->cdsMaster, "Code"), "P-3");
}

TEST_F(BaseEditServerTest, TheListAsAMultipleChooserHandsOverEachChoiceAndStaysOpen)
{
    login();
    mainWindow = std::make_unique<TTestMainWindow>(nullptr);
    TTestMainWindow &main = *mainWindow;
    Application()->SetMainForm(&main);
    TfTestReceiver *r = receiver();
    TSelectionList selection = codeAndName();
    RequestForm(49923, {so_SelectMulty}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    auto *list = FindOpenScreen<TfEditProbeList>();
    ASSERT_NE(list, nullptr);
    TWinControl *focused = list->ActiveControl();
    for (const char *code : {"P-1", "P-3"}) {
        ASSERT_TRUE(locate(list, code));
        list->PressKey(Word('Q'), ssCtrl);
        Application()->ProcessMessages();
        EXPECT_EQ(FindOpenScreen<TfEditProbeList>(), list);
        EXPECT_EQ(list->ActiveControl(), focused);
        // Ready for the next hand-over: one record, its values unassigned.
        ASSERT_EQ(list->pblSelectedRecords.size(), 1);
        EXPECT_TRUE(list->pblSelectedRecords[0][0].FieldValue.IsEmpty());
        EXPECT_FALSE(list->pblSelectWithoutClose);
    }
    EXPECT_EQ(main.toasts, QStringList({"Данните бяха прехвърлени (-1)", "Данните бяха прехвърлени (-1)"}));
    // Each choice arrived as a posted record of the owner.
    EXPECT_EQ(r->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(rows(r->cdsMaster), QStringList({"P-1 Първи запис", "P-3 Трети запис"}));
    // A list of the root class fills no lines from its marked rows (the list bases do): the current record goes.
    TwwDBGrid *grid = list->grdMaster;
    ASSERT_EQ(list->ActiveControl(), grid);
    ASSERT_TRUE(locate(list, "P-1"));
    grid->SelectRecord();
    ASSERT_TRUE(locate(list, "P-2"));
    grid->SelectRecord();
    list->PressKey(Word('Q'), ssCtrl);
    EXPECT_EQ(rows(r->cdsMaster), QStringList({"P-1 Първи запис", "P-3 Трети запис", "P-2 Заключен запис"}));
    grid->UnselectAll();
    // Enter hands over the last choice and closes the list.
    ASSERT_TRUE(locate(list, "P-1"));
    list->PressKey(VK_RETURN);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeList>(), nullptr);
    EXPECT_EQ(rows(r->cdsMaster).last(), "P-1 Първи запис");

    // Ctrl+Q of a list opened for a single choice does nothing.
    selection = codeAndName();
    RequestForm(49923, {so_SelectSingle}, Variant::Null(), Variant::Null(), Variant::Null(), &selection, {}, r, r);
    list = FindOpenScreen<TfEditProbeList>();
    ASSERT_NE(list, nullptr);
    list->PressKey(Word('Q'), ssCtrl);
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeList>(), list);
    EXPECT_EQ(r->cdsMaster->RecordCount(), 4);
    EXPECT_EQ(main.toasts.size(), 3);
}

// The filter a print query reads the card's record with: by the record's Id, or by Master_Id when the query's
// columns name it; none for a query marked so, the screen's own filter for a query marked so.
TEST_F(BaseEditServerTest, ThePrintFilterFollowsThePrintQuery)
{
    login();
    auto *c = card("3");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(stored("SELECT COUNT(*) FROM S_QueryList WHERE Id = 49920"), "1");
    const QString lines = QStringLiteral("SELECT l.Master_Id, l.Quantity FROM T_EditProbeLine l WHERE 1 = 1");
    ASSERT_EQ(
        peek->S().ExecuteSQLScript(
            QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, SQLText) VALUES "
                           "(9901, 9901, 0, 'lines', 'T_EditProbeLine', '%1'), "
                           "(9902, 9902, 0, 'lines', '', '%1'), "
                           "(9903, 9903, 0, 'all', 'T_EditProbe', 'SELECT * /*NOIDFILTER*/ FROM T_EditProbe'), "
                           "(9904, 9904, 0, 'list', 'T_EditProbe', 'SELECT * FROM T_EditProbe /*USEPBLFILTER*/'), "
                           "(9905, 9905, 0, 'by id', '', 'SELECT p.Name FROM T_EditProbe p WHERE p.Master_Id IS NULL')")
                .arg(lines)),
        0);
    auto describe = [](const Variant &f) -> QString {
        if (VarIsNull(f)) return QStringLiteral("none");
        if (!VarIsArray(f) || VarArrayHighBound(f) != VarArrayLowBound(f)) return BuildStrFilter(f);
        const Variant &row = f[VarArrayLowBound(f)];
        return VarToStr(row[0]) + " " + VarToStr(row[1]) + " " + VarToStr(row[2]) + "|" + VarToStr(row[3]);
    };
    struct Case {
        const char *Query;
        int FormId;
        const char *DocId;
        QString Expected;
    };
    const QString own = describe(GetAllFilter(c->pblFilter, c->pblRestrictFilter));
    for (const Case &k :
         {Case{"49920", 49920, "", "T_EditProbe.Id = 3|"},
          Case{"49920", 49920, "77", "T_EditProbe.Id = 3|"},   // the screen's own: its record
          Case{"49920", 500, "77", "T_EditProbe.Id = 77|"},    // another screen's document
          Case{"49920", 500, "", "T_EditProbe.Id = 3|"}, Case{"9901", 49920, "", "T_EditProbeLine.Master_Id = 3|"},
          Case{"9902", 49920, "", "Master_Id = 3|"}, Case{"9903", 49920, "", "none"}, Case{"9904", 49920, "", own},
          Case{"9905", 49920, "", "Id = 3|"}}) {   // Master_Id only after FROM
        SCOPED_TRACE(k.Query + std::string(" ") + k.DocId);
        EXPECT_EQ(describe(c->BuildRaveFilter(QString::fromLatin1(k.Query), k.FormId, QString::fromLatin1(k.DocId))),
                  k.Expected);
    }
    EXPECT_FALSE(own.isEmpty());
    // A query the catalogue does not have: no filter, and the reason is logged.
    logged.clear();
    EXPECT_TRUE(VarIsNull(c->BuildRaveFilter(QStringLiteral("987654"), 49920, QString())));
    EXPECT_EQ(logged.filter("987654").size(), 1) << logged.join('\n').toStdString();
}
}
