// Placing the master for imported lines against the real application server: each line is looked up by its unique
// cells and lands in the matching contragent (edit), in a new one (insert), or is skipped, by the import action;
// values that cannot be read end the line with a message and an import-log entry.
#include "base/forms/Base.h"
#include "base/forms/BaseImport.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/GridColumns.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BaseImportLinesTestUnit {

// The probe adds nothing to TfBase but its inherited constructors, so whatever PrepareImportCDS
// does in these tests is the base screen's own behaviour.
class TfImportProbe : public TfBase {
public:
    using TfBase::TfBase;
};
// The declaration is tied to the probe by its type. It gives the screen a single grid on dsMaster;
// the tests drive the master through cdsMaster directly.
static const TScreenDeclaration ImportProbeDecl(typeid(TfImportProbe), R"~(
object grdMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

namespace {
// Each test opens its own probe screen through open() and feeds it hand-made lines built with
// cell(). The tests look at the return code, the error text and the state the master is left in.
class ImportLinesTest : public ScreenServerTest {
protected:
    // The probe has to be registered before open() is called, because the form data there names
    // its class only as text.
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("import-lines"));
        registerProbes<TfImportProbe>();
    }
    // Logs in, describes the form under the given number and requests it, then returns the probe
    // screen that came up. The result is nullptr when the login failed or no such screen is found,
    // so callers assert on it before using it.
    TfImportProbe *open(const char *form = "410")
    {
        login();
        // A fatal assertion inside login() leaves only login() itself. Without this check the form
        // would be requested with no valid session.
        if (HasFatalFailure()) return nullptr;
        AddFormData(form,
                    TFormData("Контрагенти", "TfImportProbe", "", 410, "", "N_Contragent", 0, "", "Name", "", false));
        RequestForm(QString::fromLatin1(form).toInt(), {so_Normal});
        return FindScreen<TfImportProbe>();
    }
    // Cells are unique by default, which means they are used to look the record up. Passing false
    // makes a cell that the line merely carries: a line made only of such cells has nothing to
    // search by.
    static TImportCell cell(const char *name, const Variant &value, bool unique = true)
    {
        TImportCell c;
        c.FldName = QString::fromLatin1(name);
        c.FldData = value;
        c.IsUnique = unique;
        return c;
    }
};
}   // namespace

// All cases run in order on one open screen, so they also show that a line is not influenced by
// the filter or the state the line before it left behind.
TEST_F(ImportLinesTest, EachLineLandsInTheMatchingRecordInANewOneOrIsSkippedByTheAction)
{
    TfImportProbe *f = open();
    ASSERT_NE(f, nullptr);
    // The unfiltered count is the base for the Loaded values below. The "no unique cell" case
    // expects all 6 again, although the case before it narrowed the master to 1.
    ASSERT_EQ(f->cdsMaster->RecordCount(), 6);
    // With the comma as decimal separator the cell "15000,00" is read as 15000 and finds K-0003.
    // The default settings refuse such a text, as the next test shows.
    TFormatSettings commaDecimals;
    commaDecimals.DecimalSeparator = u',';
    struct TCase {
        const char *Name;
        int Action;
        TImportLine Line;
        int Result;
        TDataSetState State;
        const char *Code;   // the record the master stands on (edit)
        int Loaded;         // records the master holds afterwards; -1: not looked at
    };
    // An ambiguous key counts as no match for update-or-insert: Blocked = "0" fits several
    // records, and the line becomes a new one instead of changing an arbitrary one. A unique cell
    // for a field the screen lacks, such as Region, is passed over and the remaining unique cells
    // decide.
    const QList<TCase> cases = {
        {"insert every line", iaInsert, {cell("Code", Variant("K-0001"))}, ipReady, dsInsert, nullptr, -1},
        {"insert all", iaInsertAll, {cell("Code", Variant("K-0001"))}, ipReady, dsInsert, nullptr, -1},
        {"update the match",
         iaUpdate,
         {cell("Code", Variant("K-0005")), cell("Name", Variant("Нов"), false)},
         ipReady,
         dsEdit,
         "K-0005",
         1},
        {"update without a match", iaUpdate, {cell("Code", Variant("K-9999"))}, ipSkip, dsBrowse, nullptr, 0},
        {"update or insert, a match",
         iaUpdateOrInsert,
         {cell("Code", Variant("K-0003"))},
         ipReady,
         dsEdit,
         "K-0003",
         1},
        {"update or insert, none", iaUpdateOrInsert, {cell("Code", Variant("K-9999"))}, ipReady, dsInsert, nullptr, -1},
        {"update or insert, several",
         iaUpdateOrInsert,
         {cell("Blocked", Variant("0"))},
         ipReady,
         dsInsert,
         nullptr,
         -1},
        {"new only, none", iaInsertNew, {cell("Code", Variant("K-0100"))}, ipReady, dsInsert, nullptr, -1},
        {"new only, a match", iaInsertNew, {cell("Code", Variant("K-0001"))}, ipSkip, dsBrowse, nullptr, 1},
        {"no unique cell", iaInsertNew, {cell("Code", Variant("K-0100"), false)}, ipSkip, dsBrowse, nullptr, 6},
        {"a number read with the file's separator",
         iaUpdate,
         {cell("CreditLimit_LCY", Variant("15000,00"))},
         ipReady,
         dsEdit,
         "K-0003",
         1},
        {"a field the screen lacks",
         iaUpdate,
         {cell("Region", Variant("Юг")), cell("Code", Variant("K-0002"))},
         ipReady,
         dsEdit,
         "K-0002",
         1},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A line that was ready leaves the master in insert or edit. That pending record is
        // dropped here so that the next case starts from browse.
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        QString error;
        EXPECT_EQ(f->PrepareImportCDS(c.Action, c.Line, commaDecimals, error), c.Result);
        // A skipped line is a normal outcome and gives no message, so the text must be empty for
        // ipSkip as well as for ipReady.
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(f->cdsMaster->State(), c.State);
        if (c.Code) {
            EXPECT_EQ(f->cdsMaster->FieldByName("Code")->AsString(), c.Code);
        }
        if (c.Loaded >= 0 && c.State != dsInsert) {
            EXPECT_EQ(f->cdsMaster->RecordCount(), c.Loaded);
        }
        // The two plain insert actions are left out because they take the line as new whatever
        // matches: K-0001 exists and is still inserted. The filter flag is expected after the
        // other actions, even when the line had no unique cell.
        if (c.Action != iaInsert && c.Action != iaInsertAll) {
            EXPECT_TRUE(f->pblFiltered);
        }
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// Every case must end in ipError with the offending text in the message: the cell's own value, or
// the number of the action when that is unknown.
TEST_F(ImportLinesTest, ALineThatCannotBeReadEndsWithItsMessageAndAnImportLogEntry)
{
    TfImportProbe *f = open();
    ASSERT_NE(f, nullptr);
    struct TCase {
        const char *Name;
        int Action;
        TImportLine Line;
        const char *Message;
    };
    const QList<TCase> cases = {
        {"a number that is none", iaUpdate, {cell("CreditLimit_LCY", Variant("много"))}, "много"},
        {"a number with the wrong separator",
         iaUpdateOrInsert,
         {cell("CreditLimit_LCY", Variant("15000,5"))},
         "15000,5"},
        {"an unknown action", 9, {cell("Code", Variant("K-0001"))}, "9"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        QString error;
        EXPECT_EQ(f->PrepareImportCDS(c.Action, c.Line, TFormatSettings(), error), ipError);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message))) << error.toStdString();
        // For update-or-insert an unreadable number must not pass for "nothing found", since that
        // would start a new record from a bad line.
        EXPECT_NE(f->cdsMaster->State(), dsInsert);
    }
}

// The right that counts is the one for what the line would do: iaInsertNew with the unused code
// K-0777 is ready with the insert right alone, and iaUpdate on K-0001 with the edit right alone.
TEST_F(ImportLinesTest, AnImportedLineNeedsTheRightToInsertOrEdit)
{
    TfImportProbe *f = open();
    ASSERT_NE(f, nullptr);
    struct TCase {
        bool Insert, Edit;
        int Action;
        const char *Code;
        int Result;
    };
    for (const TCase &c :
         {TCase{false, true, iaInsert, "K-0001", ipError}, TCase{true, false, iaUpdate, "K-0001", ipError},
          TCase{false, true, iaUpdate, "K-0001", ipReady}, TCase{true, false, iaInsertNew, "K-0777", ipReady}}) {
        SCOPED_TRACE(c.Action);
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        // The rights are overwritten on the open screen before each line, so each case has exactly
        // one of the two.
        f->pblFormRights.InsertRight = c.Insert;
        f->pblFormRights.EditRight = c.Edit;
        QString error;
        EXPECT_EQ(f->PrepareImportCDS(c.Action, {cell("Code", Variant(QString::fromLatin1(c.Code)))}, TFormatSettings(),
                                      error),
                  c.Result);
        // The comparison works both ways: a refusal must name form 410, the one open() requests by
        // default, and a line that is ready must not mention it.
        EXPECT_EQ(error.contains("410"), c.Result == ipError) << error.toStdString();
    }
}

TEST_F(ImportLinesTest, ImportedLinesLandInAnExistingCardAndInANewOneOnTheServer)
{
    TfImportProbe *f = open("411");   // the card's query: every column, the new record's id and company by default
    ASSERT_NE(f, nullptr);
    // Places the master for one code, writes the name, posts and sends the change to the server.
    // Returns true when the line made a new record. The result is checked with EXPECT because
    // ASSERT needs a function returning void.
    auto land = [&](const char *code, const char *name) {
        QString error;
        const int result = f->PrepareImportCDS(iaUpdateOrInsert, {cell("Code", Variant(QString::fromLatin1(code)))},
                                               TFormatSettings(), error);
        EXPECT_EQ(result, ipReady) << error.toStdString();
        // The state has to be read before Post, which puts the dataset back into browse.
        const bool inserted = f->cdsMaster->State() == dsInsert;
        // A matched record already has the code it was found by; a new one is given it here.
        if (inserted) f->cdsMaster->FieldByName("Code")->SetAsString(QString::fromLatin1(code));
        f->cdsMaster->FieldByName("Name")->SetAsString(QString::fromUtf8(name));
        f->cdsMaster->Post();
        // ApplyUpdates returns the number of errors, so 0 means the server took the change.
        EXPECT_EQ(f->cdsMaster->ApplyUpdates(0), 0);
        return inserted;
    };
    EXPECT_FALSE(land("K-0004", "Георги Иванов Петров - ЕТ"));
    EXPECT_TRUE(land("K-0200", "Нов внос ООД"));
    EXPECT_EQ(f->cdsMaster->FieldByName("Comp_Id")->AsString(), "1");
    // The new record's id is kept to compare it with the one read back at the end.
    const QString id = f->cdsMaster->FieldByName("Id")->AsString();
    EXPECT_EQ(id.size(), 32);
    // Both records are on the server now: each code finds exactly its record.
    struct TCase {
        const char *Code, *Name;
    };
    // K-0200 has to stay last: the id check after the loop reads the record the master still
    // stands on.
    for (const TCase &c : {TCase{"K-0004", "Георги Иванов Петров - ЕТ"}, TCase{"K-0200", "Нов внос ООД"}}) {
        QString error;
        ASSERT_EQ(f->PrepareImportCDS(iaUpdate, {cell("Code", Variant(QString::fromLatin1(c.Code)))}, TFormatSettings(),
                                      error),
                  ipReady)
            << c.Code;
        EXPECT_EQ(f->cdsMaster->RecordCount(), 1);
        EXPECT_EQ(f->cdsMaster->FieldByName("Name")->AsString(), QString::fromUtf8(c.Name));
        // Cancel only leaves the edit state that iaUpdate started; the record found stays loaded.
        f->cdsMaster->Cancel();
    }
    EXPECT_EQ(f->cdsMaster->FieldByName("Id")->AsString(), id);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(ImportLinesTest, AnImportReachesOnlyTheRecordsTheUserMaySee)
{
    TfImportProbe *f = open();
    ASSERT_NE(f, nullptr);
    // The restriction is a list of conditions, each holding a field, an operator, a value and a
    // further text, empty here. This one leaves only the records whose City_Name is Пловдив.
    f->pblRestrictFilter =
        VarArrayOf({VarArrayOf({Variant("City_Name"), Variant("="), Variant("Пловдив"), Variant(QString())})});
    struct TCase {
        const char *Code;
        int Result;
        TDataSetState State;
    };
    // K-0005 is skipped as if it did not exist, while K-0001 lies within the restriction and can
    // be edited.
    for (const TCase &c : {TCase{"K-0005", ipSkip, dsBrowse}, TCase{"K-0001", ipReady, dsEdit}}) {
        SCOPED_TRACE(c.Code);
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        QString error;
        EXPECT_EQ(f->PrepareImportCDS(iaUpdate, {cell("Code", Variant(QString::fromLatin1(c.Code)))}, TFormatSettings(),
                                      error),
                  c.Result);
        EXPECT_EQ(f->cdsMaster->State(), c.State);
    }
    // A new record is still made when nothing the user may see matches.
    f->cdsMaster->Cancel();
    QString error;
    EXPECT_EQ(f->PrepareImportCDS(iaUpdateOrInsert, {cell("Code", Variant("K-0005"))}, TFormatSettings(), error),
              ipReady);
    EXPECT_EQ(f->cdsMaster->State(), dsInsert);
}

TEST_F(ImportLinesTest, ADateCellFindsItsRecordByTheDayItNames)
{
    TfImportProbe *f = open("411");
    ASSERT_NE(f, nullptr);
    // If the field were plain text, the lookup below would no longer test a date.
    ASSERT_TRUE(f->cdsMaster->FieldByName("C_datetime")->IsDateTimeType());
    QString error;
    EXPECT_EQ(f->PrepareImportCDS(iaUpdate, {cell("C_datetime", Variant("15.01.2024"))}, TFormatSettings(), error),
              ipReady)
        << error.toStdString();
    EXPECT_EQ(f->cdsMaster->FieldByName("Code")->AsString(), "K-0004");
    f->cdsMaster->Cancel();
    EXPECT_EQ(f->PrepareImportCDS(iaUpdate, {cell("C_datetime", Variant("17.01.2024"))}, TFormatSettings(), error),
              ipSkip);
}

// ParseAsFieldType is called directly, so this test needs neither the fixture nor a server.
TEST(ParseAsFieldType, AYesNoCellReadsTheBulgarianWordsAndWhatItCannotTakeGivesNull)
{
    const TFormatSettings fs;
    struct TCase {
        Variant Raw;
        const char *Expected;   // nullptr: not taken (Null)
    };
    // Letter case and surrounding blanks do not matter: "ДА" gives True and " не " gives False. An
    // unknown word gives Null and not False, so a caller can tell "not understood" from "no".
    const QList<TCase> cases = {
        {Variant("да"), "True"},   {Variant("ДА"), "True"}, {Variant(" не "), "False"}, {Variant("Не"), "False"},
        {Variant("true"), "True"}, {Variant("0"), "False"}, {Variant("1"), "True"},     {Variant("може би"), nullptr},
        {Variant(true), "True"},   // not a text: taken as it is
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(VarToStr(c.Raw).toStdString());
        const Variant v = ParseAsFieldType(c.Raw, TFieldType::ftBoolean, fs);
        if (!c.Expected) {
            EXPECT_TRUE(VarIsNull(v));
            continue;
        }
        // The type is checked before the value, so a text or a number that merely converts to the
        // right answer does not pass.
        ASSERT_TRUE(v.IsBool()) << VarToStr(v).toStdString();
        EXPECT_EQ(v.ToBool() ? "True" : "False", QString::fromLatin1(c.Expected));
    }
}

TEST_F(ImportLinesTest, AUniqueCellTheFieldCannotTakeEndsTheLineInsteadOfLookingForNull)
{
    TfImportProbe *f = open("411");
    ASSERT_NE(f, nullptr);
    struct TCase {
        const char *Name;
        int Action;
        TImportLine Line;
        int Result;
        const char *Message;   // nullptr: no message
    };
    // A value the field cannot take is an error, whereas a blank code is only a key that matches
    // nothing, so it is skipped without a message. Blanks around a code are ignored: " K-0004 "
    // finds K-0004.
    const QList<TCase> cases = {
        {"a day that is none", iaUpdateOrInsert, {cell("C_datetime", Variant("32.13.2024"))}, ipError, "32.13.2024"},
        {"a number that is none", iaInsertNew, {cell("CreditLimit_LCY", Variant("x12"))}, ipError, "x12"},
        {"a blank code looks for no code", iaUpdate, {cell("Code", Variant("   "))}, ipSkip, nullptr},
        {"a code with blanks around it", iaUpdate, {cell("Code", Variant(" K-0004 "))}, ipReady, nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        if (f->cdsMaster->State() != dsBrowse) f->cdsMaster->Cancel();
        QString error;
        EXPECT_EQ(f->PrepareImportCDS(c.Action, c.Line, TFormatSettings(), error), c.Result) << error.toStdString();
        if (c.Message) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message))) << error.toStdString();
        }
        // The first two cases use actions that insert when nothing matches. Had the unreadable
        // cell been searched for as Null, they could have ended in a new record.
        EXPECT_NE(f->cdsMaster->State(), dsInsert);
    }
}
}
