// The edit base against the real application server, over the probe screens of the test kit (a record with lines,
// a numbered document and a lookup field; their server rows are in EditProbe/server): a delete sends only itself and
// a refused one keeps every other pending change; changed lines alone count as unsaved changes for the close
// guard, the save action and the save shortcuts, and moving the master away from them asks first; an empty lookup
// list hands nothing over; a number-series field checks what is typed into it.
#include "base/forms/BaseEdit.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "testkit/ProbeScreens.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Print.h"

#include <gtest/gtest.h>

namespace {
class EditProbeTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});
        SetPackageServerDirs(PackageServerDirs()
                             << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server"));
        registerProbes<TfEditProbeScreen, TfLookupProbeList>();
        SetUpScreens(QStringLiteral("edit-probe"));
    }
    void TearDown() override
    {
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
            EXPECT_EQ(probe->cdsLines()->RecordCount(), 2);   // the lines of the first record
        }
        return probe;
    }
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
    QString names()
    {
        return stored(QStringLiteral("SELECT group_concat(Name, '|') FROM (SELECT Name FROM T_EditProbe ORDER BY Id)"));
    }
    QString quantities()
    {
        return stored(QStringLiteral("SELECT group_concat(Quantity, '|') FROM (SELECT Quantity FROM T_EditProbeLine "
                                     "ORDER BY Id)"));
    }
    static bool locate(TfEditProbeScreen *p, const char *code)
    {
        return p->cdsMaster->Locate(QStringLiteral("Code"), Variant(QString::fromLatin1(code)), {});
    }
    void closeNow(TCustomForm *f)
    {
        f->Close();
        Application()->ProcessMessages();
    }

    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(EditProbeTest, ARefusedDeleteKeepsEveryOtherPendingChangeAndAnAcceptedOneSendsOnlyItself)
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

TEST_F(EditProbeTest, DeletingAChangedRecordSendsItsOriginalValuesAndLeavesNothingToSend)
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

TEST_F(EditProbeTest, ChangedLinesAloneAreUnsavedChangesForTheCloseGuardAndTheSaveAction)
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
        TClientDataSet *lines = probe->cdsLines();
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

TEST_F(EditProbeTest, SaveAndCloseSavesChangedLinesAlone)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *lines = probe->cdsLines();
    setText(lines, "Note", QStringLiteral("Ред 1, променен"));
    // Still being typed: the save shortcut posts it and saves.
    probe->SaveAndClose();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfEditProbeScreen>(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Note FROM T_EditProbeLine WHERE Id = 1")), "Ред 1, променен");
}

TEST_F(EditProbeTest, MovingTheMasterAwayFromChangedLinesAsksFirst)
{
    TfEditProbeScreen *probe = openProbe();
    ASSERT_NE(probe, nullptr);
    TClientDataSet *m = probe->cdsMaster;
    TClientDataSet *lines = probe->cdsLines();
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

TEST_F(EditProbeTest, EnterOnAnEmptyLookupListHandsNothingOver)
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

TEST_F(EditProbeTest, ANumberSeriesFieldChecksTheNumberTypedIntoIt)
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

TEST_F(EditProbeTest, AWrittenLookupValueMatchesExactlyAndOpensTheListUnlessOneRecordMatches)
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

TEST_F(EditProbeTest, ALookupOfAScreenNoCatalogueKnowsIsSaidOnceAndChangesNothing)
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
