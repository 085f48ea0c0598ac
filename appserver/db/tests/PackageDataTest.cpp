// The server side of a package: its scripts and the field descriptions expanded from its tables' columns with
// the package's overrides; a malformed description fails the database's creation with a message that names
// the place, and leaves nothing behind.
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "appserver/db/ProcedureRegistry.h"

#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PackageDataTestUnit {

namespace {

// CORVAN_SOURCE_DIR must be defined by the build as a quoted string, because it is joined to the
// literal beside it at compile time. The paths therefore lead into the source tree whatever the
// working directory is.
const QString kSqlDir = QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
// The tests only read from this folder. Those that need a changed package copy its scripts, or
// write their bytes, into a scratch folder and set that one instead.
const QString kPackage = QStringLiteral(CORVAN_SOURCE_DIR "/appserver/db/tests/TestPackage/server");

// The package folders are a process-wide setting: each test sets its own and puts the default back.
class PackageDataTest : public ::testing::Test {
protected:
    // Runs before the test body, so a test that builds its own folders calls SetPackageServerDirs
    // again before it opens a database. The list is read when a database is created, not when it
    // is set here.
    void SetUp() override { SetPackageServerDirs({kPackage}); }
    // An empty list takes the explicit setting away, so the default lookup applies again.
    // GoogleTest also calls this after a fatal assertion, so an aborted test leaves no folder of
    // its own behind in the setting.
    void TearDown() override { SetPackageServerDirs({}); }

    // Answers the query's single row as texts. With no row or several it records a failure and
    // returns an empty list, so the caller's comparison with its expected texts fails as well and
    // the test goes on.
    QStringList row(const QString &sql, const SqlParams &p = {})
    {
        const SqlResult r = db.Query(sql, p);
        if (r.rows.size() != 1) {
            ADD_FAILURE() << "rows of " << sql.toStdString() << ": " << r.rows.size();
            return {};
        }
        QStringList out;
        // NULL and the empty string both come out as "<null>", so an expectation written that way
        // accepts either of them.
        for (const Variant &v : r.rows[0]) out << (v.IsNull() || v.IsEmpty() ? QStringLiteral("<null>") : v.ToString());
        return out;
    }
    // GoogleTest builds a new fixture for each test, so no data passes from one to the next. It is
    // left closed here because the package folders have to be settled before the creation reads
    // them.
    Database db;
};

TEST_F(PackageDataTest, APackagesTablesRowsMenuAndRightsLoadAfterTheServersOwnData)
{
    db.OpenMemory(kSqlDir);
    EXPECT_EQ(row("SELECT count(*) FROM T_Widget WHERE Comp_Id = '1'"), QStringList{"2"});
    EXPECT_EQ(row("SELECT Caption, FormClass FROM S_FormList WHERE Id = 9101"),
              QStringList({"Джаджи", "TfTestWidgets"}));
    EXPECT_EQ(row("SELECT Parent_Id, TreeId, Caption FROM S_TreeView WHERE FormID = 9101"),
              QStringList({"9100", "91", "Джаджи"}));
    // The inner ORDER BY puts the rows in order before they are joined. Each piece is the master's
    // id, a colon and the two flags side by side: "ADMIN:11" may read and edit, "SALES:10" may
    // only read.
    EXPECT_EQ(row("SELECT group_concat(Master_Id || ':' || ReadRight || EditRight, ',') FROM "
                  "(SELECT * FROM N_UserRightsDetail WHERE Object_Id = 9101 ORDER BY Master_Id)"),
              QStringList{"ADMIN:11,SALES:10"});
    // The server's own data is still there.
    EXPECT_EQ(row("SELECT count(*) > 0 FROM N_UserRights WHERE ID = 'SALES'"), QStringList{"1"});
}

TEST_F(PackageDataTest, FieldDescriptionsTakeTheColumnsDefaultsAndTheOverrides)
{
    db.OpenMemory(kSqlDir);
    // The thirteen columns stand in the order of the expected lists below, so a column added or
    // moved here has to be added or moved in every list. For Price, the fifth text "1" is
    // Updatable and the ninth is the display format.
    const QString cols = QStringLiteral(
        "SELECT FieldIndex, Caption, FieldType, Required, Updatable, Visible, ReadOnly, CopyField, DisplayFormat, "
        "Origin, DefaultValue, DefaultColumn, CaptionML FROM S_FieldList WHERE SQL_ID = 9101 AND FieldName = ?");
    struct Case {
        const char *field;
        QStringList expected;
    } const cases[] = {
        // An INTEGER PRIMARY KEY: numbered by the database, read-only, not copied.
        {"Id", {"0", "Id", "0", "0", "0", "1", "1", "0", "<null>", "T_Widget.Id", "<null>", "1", "<null>"}},
        // NOT NULL without a default is required; Comp_Id is omitted, so Code follows Id.
        {"Code", {"1", "Код", "0", "1", "1", "1", "0", "1", "<null>", "T_Widget.Code", "<null>", "1", "<null>"}},
        {"Name",
         {"2", "Наименование", "0", "1", "1", "1", "0", "1", "<null>", "T_Widget.Name", "<null>", "1",
          "BUL=Наименование;ENG=Name"}},
        {"Kind_Id", {"3", "Вид", "0", "0", "1", "0", "0", "1", "<null>", "T_Widget.Kind_Id", "<null>", "0", "<null>"}},
        // NOT NULL with a default: not required, the default is the field's.
        {"Price", {"4", "Цена", "1", "0", "1", "1", "0", "1", "#,##0.00", "T_Widget.Price", "0", "1", "<null>"}},
        {"Unit", {"5", "Unit", "0", "0", "1", "1", "0", "1", "<null>", "T_Widget.Unit", "бр.", "1", "<null>"}},
        // A date column gets the date format unless the override clears it.
        {"Made",
         {"6", "Произведена", "0", "0", "1", "1", "0", "1", "<null>", "T_Widget.Made", "<null>", "1", "<null>"}},
        // A field of the query that is no column of the table follows the columns, read-only.
        {"Kind_Name",
         {"7", "Вид", "0", "0", "0", "1", "1", "0", "<null>", "T_WidgetKind.Name", "<null>", "1", "<null>"}},
    };
    // The field's name is bound to the query's one placeholder and repeated in the failure text,
    // since the compared lists alone do not say which field they belong to.
    for (const Case &c : cases) EXPECT_EQ(row(cols, {Variant(c.field)}), c.expected) << c.field;
    // The loop looks only at the names it lists. The count shows that there is no ninth
    // description, such as one for the omitted Comp_Id.
    EXPECT_EQ(row("SELECT count(*) FROM S_FieldList WHERE SQL_ID = 9101"), QStringList{"8"});
}

TEST_F(PackageDataTest, AMalformedPackageFailsTheCreationNamingThePlaceAndLeavesNoFile)
{
    // Each text becomes the whole fields.json of one creation, so each fault is met alone. Where
    // the message is just "fields.json: " or "field Name: ", only the place is checked and not the
    // wording of the reason.
    struct Case {
        const char *name;
        const char *fields;    // the fields.json written beside the package's scripts
        const char *message;   // part of the error
    } const cases[] = {
        {"not JSON", "{\"9101\": {", "fields.json: "},
        {"unknown query", "{\"9999\": {}}", "query 9999: no such query"},
        {"query not a number", "{\"abc\": {}}", "query abc: a query is named by its number"},
        {"unknown description column", "{\"9101\": {\"fields\": {\"Name\": {\"Captoin\": \"x\"}}}}",
         "query 9101, field Name: \"Captoin\" is no description column"},
        {"omitting a missing column", "{\"9101\": {\"omit\": [\"Nope\"]}}",
         "\"omit\" names [\"Nope\"], which is no column of T_Widget"},
        {"unknown table", "{\"9101\": {\"table\": \"T_Nothing\"}}", "query 9101: no table T_Nothing"},
        {"a list as a value", "{\"9101\": {\"fields\": {\"Name\": {\"Caption\": [1]}}}}",
         "field Name: a value is a text"},
        {"a flag cleared", "{\"9101\": {\"fields\": {\"Name\": {\"Visible\": null}}}}", "field Name: "},
        {"a negative index", "{\"9101\": {\"fields\": {\"Name\": {\"FieldIndex\": -1}}}}", "FieldIndex is a number"},
        {"unknown entry", "{\"9101\": {\"colums\": []}}", "unknown entry \"colums\""},
    };
    auto tmp = MakeTestFolder(QStringLiteral("package-data"));
    ASSERT_TRUE(tmp->isValid());
    const QString package = tmp->path() + QStringLiteral("/server");
    ASSERT_TRUE(QDir().mkpath(package));
    // Only the two scripts are copied, without any field descriptions, so the text a case writes
    // is the only fields.json the creation finds. A failed copy ends the test, because every later
    // error would then have another cause.
    for (const char *script : {"tables.sql", "rows.sql"})
        ASSERT_TRUE(QFile::copy(kPackage + QLatin1Char('/') + QLatin1String(script),
                                package + QLatin1Char('/') + QLatin1String(script)));
    SetPackageServerDirs({package});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(package + QStringLiteral("/fields.json"));
        // Truncating clears the previous case's text; the tail of a longer one would otherwise
        // follow the new text and change the fault being tested.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.fields);
        // The creation reads the file through a handle of its own, so the buffered bytes have to
        // reach the disk first.
        f.close();
        // A database on disk is needed here: one in memory could not show whether a failed
        // creation leaves a file behind.
        const QString path = tmp->path() + QStringLiteral("/demo.db");
        try {
            db.Open(path, kSqlDir);
            ADD_FAILURE() << "the database opened";
            // Reached only when the creation succeeds against expectation. Closing lets the next
            // round use the same object again.
            db.Close();
        } catch (const ESqlError &e) {
            // The messages carry UTF-8, so they are decoded before being searched.
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_TRUE(msg.contains(QLatin1String(c.message))) << msg.toStdString();
            // Checked apart from the case's own fragment, since fragments such as "query 9999: no
            // such query" do not include the file's name.
            EXPECT_TRUE(msg.contains(QLatin1String("fields.json"))) << msg.toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
    // A failing script names its file.
    QFile::remove(package + QStringLiteral("/fields.json"));
    // With the last faulty fields.json removed, this script is the one thing left that can fail:
    // it inserts into a table that does not exist.
    QFile bad(package + QStringLiteral("/zz-rows.sql"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("INSERT INTO T_Nothing VALUES (1);");
    bad.close();
    try {
        db.OpenMemory(kSqlDir);
        ADD_FAILURE() << "the database opened";
    } catch (const ESqlError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("zz-rows.sql"))) << e.what();
    }
}

// A package folder of a scratch tree: its files (name, text), and an ids.json declaring the package's ranges when
// the package is given.
QString writePackage(const QString &root, const QString &folder, const QList<std::pair<QString, QByteArray>> &files)
{
    const QString dir = root + QLatin1Char('/') + folder;
    // mkpath also succeeds when the folder is there already, so the function can be called again
    // for the same folder. It then replaces the files it is given and leaves the others, which the
    // print form test relies on to change rows.sql alone.
    QDir().mkpath(dir);
    for (const auto &[name, text] : files) {
        QFile f(dir + QLatin1Char('/') + name);
        // The ASSERT macros work only in functions returning void, so a file that cannot be opened
        // is recorded as a failure and the loop continues.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << name.toStdString();
        // The file is closed, and so flushed, when f goes out of scope at the end of the round;
        // the package is complete on disk once the function returns.
        f.write(text);
    }
    // The path goes straight into SetPackageServerDirs in the tests that load the folder as a
    // package.
    return dir;
}

QByteArray ids(const char *package, const char *forms, const char *queries = "[]", const char *menu = "[]")
{
    // The ranges are passed as JSON text and inserted unchecked, so a caller decides their shape.
    // ids("Beta", "[[9100, 9199]]") gives {"package": "Beta", "FormID": [[9100, 9199]], "QueryId":
    // [], "MenuId": []}.
    return QStringLiteral("{\"package\": \"%1\", \"FormID\": %2, \"QueryId\": %3, \"MenuId\": %4}")
        .arg(QLatin1String(package), QLatin1String(forms), QLatin1String(queries), QLatin1String(menu))
        .toUtf8();
}

QByteArray form(int id)
{
    // Only the Id varies between calls, as the range and collision checks concern nothing else;
    // the caption and class are filler.
    return QStringLiteral("INSERT INTO S_FormList (Id, Caption, FormClass) VALUES (%1, 'x', 'TfX');").arg(id).toUtf8();
}

TEST_F(PackageDataTest, RowsOutsideAPackagesRangesOrTakenByAnotherPackageStopTheCreationNamingBoth)
{
    auto tmp = MakeTestFolder(QStringLiteral("package-ids"));
    ASSERT_TRUE(tmp->isValid());
    const QString root = tmp->path();
    // Package Alpha: forms 9000-9099, its part's folder shares the declaration; Beta: 9100-9199.
    const QString alpha =
        writePackage(root, QStringLiteral("alpha/server"),
                     {{"ids.json", ids("Alpha", "[[9000, 9099]]", "[[9000, 9099]]", "[[900, 909]]")}});
    // This folder has no ids.json of its own. Two levels up from alpha/part/server lies
    // alpha/server, whose declaration covers form 9001 (9000-9099) and menu node 901 (900-909);
    // without it these rows would belong to no declared package.
    const QString alphaPart = writePackage(
        root, QStringLiteral("alpha/part/server"),
        {{"rows.sql",
          form(9001) + "INSERT INTO S_TreeView (Id, TreeId, FormID, Caption) VALUES (901, 9, 9001, 'x');"}});
    // The valid case uses 9100, the first number of the range 9100-9199, and the refused one 9200,
    // the first number after it, so both ends are exercised. Empty betaIds mean that no ids.json
    // is written: no range can then be checked, and the collision over row 9001 itself is what
    // gets reported.
    struct TCase {
        const char *name;
        QByteArray betaIds, betaRows;
        QStringList message;   // parts of the message; empty: the database is created
    } cases[] = {
        {"in range", ids("Beta", "[[9100, 9199]]"), form(9100), {}},
        {"outside the range",
         ids("Beta", "[[9100, 9199]]"),
         form(9200),
         {"S_FormList row 9200 of package Beta lies outside its FormID ranges (9100-9199)"}},
        {"a menu node outside",
         ids("Beta", "[[9100, 9199]]", "[]", "[[910, 919]]"),
         "INSERT INTO S_TreeView (Id, TreeId, FormID, Caption) VALUES (920, 9, 0, 'x');",
         {"S_TreeView row 920 of package Beta", "MenuId"}},
        {"another package's row",
         ids("Beta", "[[9000, 9001]]"),
         form(9001),
         {"package Alpha", "package Beta", "overlap"}},
        {"a row the other package took, undeclared",
         QByteArray(),
         form(9001),
         {"S_FormList row 9001", "collides with the row of package Alpha"}},
        {"no id",
         ids("Beta", "[[9100, 9199]]"),
         "INSERT INTO S_FormList (Caption) VALUES ('x');",
         {"a row of S_FormList of package Beta names no Id"}},
        {"a malformed declaration",
         "{\"package\": \"Beta\", \"FormID\": [[9200, 9100]]}",
         form(9100),
         {"ids.json", "FormID is a list of ranges"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // writePackage does not delete files, so without this the ids.json of the previous case
        // would still be there for the case that declares nothing.
        QDir(root + QStringLiteral("/beta")).removeRecursively();
        QList<std::pair<QString, QByteArray>> files{{QStringLiteral("rows.sql"), c.betaRows}};
        if (!c.betaIds.isEmpty()) files.append({QStringLiteral("ids.json"), c.betaIds});
        const QString beta = writePackage(root, QStringLiteral("beta/server"), files);
        // The order decides who came first: Alpha's part has inserted row 9001 by the time Beta's
        // script runs, so the collision is Beta's and the message refers to the row of package
        // Alpha.
        SetPackageServerDirs({alpha, alphaPart, beta});
        const QString path = root + QStringLiteral("/demo.db");
        try {
            db.Open(path, kSqlDir);
            // Success is right only for a case without message parts; in the catch below the
            // opposite check covers a valid case that is refused.
            EXPECT_TRUE(c.message.isEmpty()) << "the database opened";
            // Form 9001 comes from Alpha's part and 9100 from Beta, so a count of 2 shows that the
            // rows of both packages were loaded.
            EXPECT_EQ(row("SELECT count(*) FROM S_FormList WHERE Id IN (9001, 9100)"), QStringList{"2"});
            db.Close();
            // The next case uses the same path. A finished database left there would be found
            // instead of a new one being created, and the check that no file remains would fail.
            QFile::remove(path);
        } catch (const ESqlError &e) {
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_FALSE(c.message.isEmpty()) << msg.toStdString();
            for (const QString &part : c.message) EXPECT_TRUE(msg.contains(part)) << msg.toStdString();
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

TEST_F(PackageDataTest, TwoRegistrationsOfOneRoutineStopTheCreationNamingBoth)
{
    // Its body does not matter: conflicts arise from registering a name, so one empty routine
    // serves for all the registrations.
    auto routine = [](Database &, const QList<Variant> &) { return SqlResult(); };
    struct TCase {
        const char *first, *second, *name;
    } cases[] = {
        {"Alpha", "Beta", "fn_Twice"},
        {"Alpha", "Beta", "FN_TWICE"},        // names compare without regard to case
        {"", "Beta", "fn_GetFormsToStart"},   // the core's own
    };
    // A new registry is filled in each round, so a conflict of one case cannot be counted in the
    // next.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = std::make_shared<ProcedureRegistry>();
        RegisterStandardRoutines(*r);
        // An empty first name means the core. RegisterStandardRoutines has then already entered
        // fn_GetFormsToStart, so Beta's registration below is the second one without any further
        // step.
        if (*c.first) {
            // The registrant applies to the additions that follow it, so it has to be set before
            // AddTableFunction and changed before the other package's routine is added.
            r->SetRegistrant(ProcedureRegistry::Package(QLatin1String(c.first)));
            r->AddTableFunction(QStringLiteral("fn_Twice"), 0, 0, routine);
        }
        r->SetRegistrant(ProcedureRegistry::Package(QLatin1String(c.second)));
        r->AddTableFunction(QLatin1String(c.name), 0, 0, routine);
        r->SetRegistrant(QString());
        // Exactly one also shows that the standard routines bring no conflict among themselves.
        // Registering a name twice only records the conflict; it is the opening below that throws.
        ASSERT_EQ(r->Conflicts().size(), 1);
        Database twice;
        twice.SetProcedures(r);
        try {
            twice.OpenMemory(kSqlDir);
            ADD_FAILURE() << "the database opened";
        } catch (const ESqlError &e) {
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_TRUE(msg.contains(*c.first ? QStringLiteral("package Alpha") : QStringLiteral("the server core")))
                << msg.toStdString();
            EXPECT_TRUE(msg.contains(QStringLiteral("package Beta"))) << msg.toStdString();
        }
    }
    // A server's own addition to a copy of the routines (no registrant) replaces the entry and is no conflict.
    auto own = std::make_shared<ProcedureRegistry>();
    RegisterStandardRoutines(*own);
    own->AddTableFunction(QStringLiteral("fn_GetFormsToStart"), 0, 0, routine);
    // The same name under a package's registrant gave one conflict in the last case above. Here no
    // registrant was set after the standard routines were added, and the list stays empty.
    EXPECT_TRUE(own->Conflicts().isEmpty());
}

TEST_F(PackageDataTest, APrintFormIsReadFromItsFileAndABadFileStopsTheCreationNamingIt)
{
    auto tmp = MakeTestFolder(QStringLiteral("package-printforms"));
    ASSERT_TRUE(tmp->isValid());
    // The text has line breaks, indentation and Cyrillic letters, so a copy that was parsed and
    // written again, or encoded differently, would not equal it.
    const QByteArray good = "{\n  \"format\": \"corvan-print-form\", \"version\": 1, \"name\": \"Проба\",\n"
                            "  \"reports\": [{\"name\": \"Main\", \"bands\": []}]\n}\n";
    const QString package = writePackage(tmp->path(), QStringLiteral("forms/server"),
                                         {{"tables.sql", "CREATE TABLE T_Form (Id INTEGER PRIMARY KEY, Body BLOB);"}});
    // The faulty files differ in how far they get: broken.json and empty.json do not parse,
    // list.json parses but is no object, fields.json is an object of another kind,
    // other-format.json has a report but the wrong format, and no-reports.json has the right
    // format but an empty list.
    writePackage(tmp->path(), QStringLiteral("forms/server/printforms"),
                 {{"good.json", good},
                  {"broken.json", "{\"format\": \"corvan-print-form\", \"version\": 1, \"reports\": [{\"name\": "},
                  {"empty.json", ""},
                  {"fields.json", "{\"9101\": {\"omit\": [\"Comp_Id\"]}}"},
                  {"other-format.json", "{\"format\": \"other\", \"version\": 1, \"reports\": [{}]}"},
                  {"no-reports.json", "{\"format\": \"corvan-print-form\", \"version\": 1, \"reports\": []}"},
                  {"list.json", "[1, 2]"}});
    SetPackageServerDirs({package});
    struct TCase {
        const char *name;
        QStringList message;   // parts of the message; empty: the database is created
    } const cases[] = {
        {"good.json", {}},
        {"missing.json", {"forms/server/printforms/missing.json", "does not exist"}},
        {"broken.json", {"forms/server/printforms/broken.json", "not valid JSON", "at character"}},
        {"empty.json", {"forms/server/printforms/empty.json", "not valid JSON"}},
        {"fields.json", {"forms/server/printforms/fields.json", "not a print form"}},
        {"other-format.json", {"forms/server/printforms/other-format.json", "not a print form"}},
        {"no-reports.json", {"forms/server/printforms/no-reports.json", "not a print form"}},
        {"list.json", {"forms/server/printforms/list.json", "not a print form"}},
        // Only a file of the folder's printforms/ is read.
        {"../tables.sql", {"print_form_file('../tables.sql')", "printforms/ (name.json)"}},
        {"/etc/passwd", {"print_form_file('/etc/passwd')", "printforms/ (name.json)"}},
    };
    const QString path = tmp->path() + QStringLiteral("/demo.db");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Only rows.sql is replaced between cases; tables.sql and the printforms folder stay as
        // written above. The case's name goes into the SQL text as it is, so it must not contain a
        // quote.
        writePackage(tmp->path(), QStringLiteral("forms/server"),
                     {{"rows.sql",
                       QStringLiteral("INSERT INTO T_Form (Id, Body) VALUES (1, print_form_file('%1'));")
                           .arg(QLatin1String(c.name))
                           .toUtf8()}});
        try {
            db.Open(path, kSqlDir);
            EXPECT_TRUE(c.message.isEmpty()) << "the database opened";
            // The row holds the file's bytes as they stand, as a blob.
            const SqlResult r = db.Query(QStringLiteral("SELECT typeof(Body), Body FROM T_Form WHERE Id = 1"));
            ASSERT_EQ(r.rows.size(), 1);
            EXPECT_EQ(r.rows[0][0].ToString(), QStringLiteral("blob"));
            // toLatin1 turns each character back into the one byte it stands for. toUtf8 would
            // write two bytes for each one above 7F: the letter "П", stored as D0 9F, would become
            // four bytes and the comparison would fail.
            EXPECT_EQ(r.rows[0][1].ToString().toLatin1(), good);   // a blob reads as its bytes, one a character
            // Once the data is loaded no statement reads a file.
            EXPECT_THROW(db.Query(QStringLiteral("SELECT print_form_file('good.json')")), ESqlError);
            db.Close();
            // The one case that succeeds must clear the path, or the following cases would meet a
            // finished database and their rows.sql would not be what decides the outcome.
            QFile::remove(path);
        } catch (const ESqlError &e) {
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_FALSE(c.message.isEmpty()) << msg.toStdString();
            // The message has to name two places: the script that makes the call, checked here for
            // all cases, and the form file or the call itself, which the case's parts cover.
            EXPECT_TRUE(msg.contains(QLatin1String("rows.sql"))) << msg.toStdString();
            for (const QString &part : c.message) EXPECT_TRUE(msg.contains(part)) << msg.toStdString();
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

// Every form's text lives in its file: no script of the tree (the packages', the server's, the tests') holds one,
// each file a script names is in the script's printforms/ folder, and each form file there is named by a script.
TEST_F(PackageDataTest, NoScriptOfTheTreeHoldsAPrintFormsText)
{
    const QDir root(QStringLiteral(CORVAN_SOURCE_DIR));
    QStringList scripts, formFiles;
    // A list of folders still to visit takes the place of recursion: the last one is taken off,
    // and its subfolders are added to the end until none remain.
    QStringList pending{root.absolutePath()};
    while (!pending.isEmpty()) {
        const QDir dir(pending.takeLast());
        const bool top = dir == root;
        // Leaving out symbolic links keeps the walk inside the tree and prevents a link to a
        // parent folder from making it endless.
        for (const QFileInfo &e :
             dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            // Names beginning with a dot are skipped at every depth, but those beginning with
            // "build" only directly under the root, so a source folder of that name deeper down is
            // still searched.
            if (e.fileName().startsWith(QLatin1Char('.')) || (top && e.fileName().startsWith(QLatin1String("build"))))
                continue;
            if (e.isDir())
                pending << e.absoluteFilePath();
            else if (e.suffix() == QLatin1String("sql"))
                scripts << e.absoluteFilePath();
            else if (e.suffix() == QLatin1String("json") && dir.dirName() == QLatin1String("printforms"))
                formFiles << e.absoluteFilePath();
        }
    }
    // The checks below are loops, which pass when there is nothing to go through. These lower
    // bounds make a walk that went wrong fail instead.
    ASSERT_GT(scripts.size(), 50);
    ASSERT_GE(formFiles.size(), 5);
    // Matches only a quoted literal placed directly between the parentheses and captures the name.
    // A call with a space after the parenthesis, or a name put together by an expression, is not
    // seen, and its form file would then be reported as named by no script.
    static const QRegularExpression named(QStringLiteral("print_form_file\\('([^']*)'\\)"));
    QSet<QString> namedFiles;
    for (const QString &s : scripts) {
        QFile f(s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << s.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        // The format's name, which a form file carries in its "format" entry, serves as the mark
        // of a form's text. A script that mentions it even in a comment fails too.
        EXPECT_FALSE(text.contains(QLatin1String("corvan-print-form"))) << s.toStdString() << " holds a print form";
        for (auto m = named.globalMatch(text); m.hasNext();) {
            // The name is resolved against the folder of the script itself, so a script in a
            // subfolder needs a printforms folder beside it.
            const QString file = QFileInfo(s).dir().filePath(QStringLiteral("printforms/") + m.next().captured(1));
            EXPECT_TRUE(QFileInfo::exists(file)) << s.toStdString() << " names " << file.toStdString();
            namedFiles << QFileInfo(file).absoluteFilePath();
        }
    }
    // The other direction: a form file that no script names would be dead data. Both sides hold
    // absolute paths, so they can be compared as texts.
    for (const QString &f : formFiles)
        EXPECT_TRUE(namedFiles.contains(f)) << f.toStdString() << " is named by no script of its folder";
}

// The routine the postings of the cases below call: usp_TestMakeWidget(company, code, name) writes a widget and
// answers [Result, ErrMsg, Widget_Id, Made]: 1, the widget's row id and [its code, its name]; or 0 and the reason for
// a code the company has already. An empty name raises.
std::shared_ptr<ProcedureRegistry> widgetRoutines()
{
    auto r = std::make_shared<ProcedureRegistry>();
    RegisterStandardRoutines(*r);
    // The routine works on the database passed to it, the one being created, and not on a
    // fixture's. It takes exactly three arguments, which is why a posting that gives one is
    // refused.
    r->AddProcedure(QStringLiteral("usp_TestMakeWidget"), 3, 3, [](Database &db, const QList<Variant> &args) {
        // Thrown before any statement runs. This is the refusal by exception, which stops the
        // creation even if the posting has no "expect".
        if (VarToStr(args[2]).isEmpty()) throw ESqlError(QStringLiteral("a widget needs a name"));
        SqlResult answer;
        // Postings refer to these names in "expect" and "keep", so renaming a column here breaks
        // the JSON texts below.
        answer.columns = {{QStringLiteral("Result"), {}, {}, {}},
                          {QStringLiteral("ErrMsg"), {}, {}, {}},
                          {QStringLiteral("Widget_Id"), {}, {}, {}},
                          {QStringLiteral("Made"), {}, {}, {}}};
        // A code is taken only within its company: "W-POSTED" can be made for company 1 and again
        // for company 2, but not twice for one of them.
        if (!db.Query(QStringLiteral("SELECT 1 FROM T_Widget WHERE Comp_Id = ?1 AND Code = ?2"), {args[0], args[1]})
                 .rows.isEmpty()) {
            // This refusal is an ordinary answer with Result 0. The creation goes on unless the
            // posting expects another value, and Widget_Id and Made are null.
            answer.rows.append({Variant(0), Variant(QStringLiteral("код %1 е зает").arg(VarToStr(args[1]))),
                                Variant::Null(), Variant::Null()});
            return answer;
        }
        db.Query(QStringLiteral("INSERT INTO T_Widget (Comp_Id, Code, Name) VALUES (?1, ?2, ?3)"),
                 {args[0], args[1], args[2]});
        // last_insert_rowid gives the connection's latest insert, so no other insert may come
        // between it and the statement above.
        const Variant id = db.Query(QStringLiteral("SELECT last_insert_rowid()")).rows[0][0];
        // Made counts from zero for the postings that keep a part of it: Made[0] is the code and
        // Made[1] the name.
        answer.rows.append({Variant(1), Variant(QString()), id, Variant(TVariantArray{args[1], args[2]})});
        return answer;
    });
    return r;
}

TEST_F(PackageDataTest, APackagesPostingsRunThroughItsRoutinesAfterEveryScriptAndAFailureStopsTheCreation)
{
    auto tmp = MakeTestFolder(QStringLiteral("package-postings"));
    ASSERT_TRUE(tmp->isValid());
    QFile tables(kPackage + QStringLiteral("/tables.sql")), rows(kPackage + QStringLiteral("/rows.sql"));
    ASSERT_TRUE(tables.open(QIODevice::ReadOnly) && rows.open(QIODevice::ReadOnly));
    const QByteArray tablesSql = tables.readAll(), rowsSql = rows.readAll();
    // A second package whose rows come after the first one's scripts: the postings of the first see them.
    const QByteArray later = "INSERT INTO T_Widget (Comp_Id, Code, Name) VALUES ('1', 'W-LATER', 'от втория пакет');";
    const QByteArray good = R"([
        {"routine": "usp_TestMakeWidget", "args": ["1", "W-POSTED", "осчетоводена"],
         "expect": {"column": "Result", "value": 1}},
        {"routine": "dbo.usp_TestMakeWidget", "args": ["1", "W-LATER", "втори път"]},
        {"routine": "usp_TestMakeWidget", "args": ["2", "W-POSTED", "друга фирма"],
         "expect": {"column": "result", "value": "1"}, "note": "a note is for the reader"}])";
    // Touches only rows that the postings make, so a price of 12.5 in the result proves that it
    // ran after them. Run any earlier, it would update nothing and the price would stay 0.
    const QByteArray posted = "UPDATE T_Widget SET Price = 12.5 WHERE Code = 'W-POSTED';";
    // Writes the two packages, creates a database from them and returns the error text, empty on
    // success, with the widgets found. Without a second text the second package has its row but no
    // postings.
    auto open = [&](const QByteArray &postings, const QByteArray &secondPostings = {}) {
        // The folder is named by the hash of both texts, so different postings get separate
        // folders and database files, and no call meets what another one left.
        const QString root = tmp->path() + QStringLiteral("/%1").arg(qHash(postings + secondPostings));
        const QString first = writePackage(root, QStringLiteral("first/server"),
                                           {{QStringLiteral("tables.sql"), tablesSql},
                                            {QStringLiteral("rows.sql"), rowsSql},
                                            {QStringLiteral("postings.json"), postings},
                                            {QStringLiteral("waybills.posted.sql"), posted}});
        QList<std::pair<QString, QByteArray>> second{{QStringLiteral("rows.sql"), later}};
        if (!secondPostings.isEmpty()) second.append({QStringLiteral("postings.json"), secondPostings});
        SetPackageServerDirs({first, writePackage(root, QStringLiteral("second/server"), second)});
        const QString path = root + QStringLiteral("/demo.db");
        Database created;
        // The registry has to be in place before Open, because the postings call the routine while
        // the database is being created.
        created.SetProcedures(widgetRoutines());
        QString fault;
        try {
            created.Open(path, kSqlDir);
        } catch (const ESqlError &e) {
            fault = QString::fromUtf8(e.what());
        }
        if (!fault.isEmpty()) EXPECT_FALSE(QFile::exists(path)) << "the file of a failed creation stays";
        QStringList widgets;
        // A failed creation leaves the database closed, so the list stays empty. Otherwise a
        // widget reads "company code name price", sorted as text, which puts "1 W-LATER" before "1
        // W-POSTED" and company 2 last.
        if (created.IsOpen())
            for (const auto &r :
                 created
                     .Query(QStringLiteral(
                         "SELECT Comp_Id || ' ' || Code || ' ' || Name || ' ' || "
                         "Price FROM T_Widget WHERE Code IN ('W-POSTED', 'W-LATER', 'W-NAMED') ORDER BY 1"))
                     .rows)
                widgets << VarToStr(r[0]);
        return std::make_pair(fault, widgets);
    };

    // The calls ran in their order after both packages' scripts (the second call met the second package's row and
    // answered 0, which no expectation refuses), then the posted rows of the package.
    const auto [none, widgets] = open(good);
    EXPECT_EQ(none, QString());
    // The W-LATER row keeps the name its script gave it and price 0, so the second call changed
    // nothing. The third call's "result" and "1" were accepted for the column Result and the
    // number 1.
    EXPECT_EQ(
        widgets,
        QStringList({"1 W-LATER от втория пакет 0", "1 W-POSTED осчетоводена 12.5", "2 W-POSTED друга фирма 12.5"}));

    // Entries are counted from one in the messages. In the first case entry 1 makes W-1 and entry
    // 2 finds it taken, answers 0 where 1 is expected, and so the failure names entry 2 and quotes
    // ErrMsg.
    struct TCase {
        const char *name;
        const char *postings;
        const char *message;   // what the failure says after the file's name
    } const cases[] = {
        {"an answer of failure",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-1", "а"]},
             {"routine": "usp_TestMakeWidget", "args": ["1", "W-1", "б"], "expect": {"column": "Result", "value": 1}}])",
         "postings.json, entry 2 (usp_TestMakeWidget): refused: Result is 0, not 1 (ErrMsg код W-1 е зает)"},
        {"a raised refusal", R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-2", ""]}])",
         "postings.json, entry 1 (usp_TestMakeWidget): refused: a widget needs a name"},
        {"an unknown routine", R"([{"routine": "usp_Nothing", "args": []}])",
         "postings.json, entry 1 (usp_Nothing): refused: Unknown server procedure: usp_Nothing"},
        {"a wrong number of arguments", R"([{"routine": "usp_TestMakeWidget", "args": ["1"]}])",
         "postings.json, entry 1 (usp_TestMakeWidget): refused: "},
        {"an answer without the column",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-3", "в"], "expect": {"column": "Error", "value": 0}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): the answer has no column Error"},
        {"not JSON", R"([{"routine": )", "postings.json: "},
        {"not an array", R"({"routine": "usp_TestMakeWidget"})", "postings.json: the file is an array of calls"},
        {"no routine", R"([{"args": []}])", "postings.json, entry 1: an entry is an object naming its \"routine\""},
        {"arguments not a list", R"([{"routine": "usp_TestMakeWidget", "args": "1"}])",
         "postings.json, entry 1 (usp_TestMakeWidget): \"args\" is an array of the routine's arguments"},
        {"an argument a list", R"([{"routine": "usp_TestMakeWidget", "args": ["1", [2], "г"]}])",
         "postings.json, entry 1 (usp_TestMakeWidget): an argument is a text, a number, true, false or null"},
        {"an expectation without its value",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-4", "д"], "expect": {"column": "Result"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): \"expect\" is {\"column\""},
        {"a misspelt entry", R"([{"routine": "usp_TestMakeWidget", "arsg": []}])",
         "postings.json, entry 1 (usp_TestMakeWidget): unknown entry \"arsg\""},
    };
    // Each file of a table stops the creation with its message; nothing is made.
    auto expectRefused = [&open](const auto &table) {
        // The table is taken by reference to its own array type, so the same loop serves both
        // tables below although their lengths differ.
        for (const TCase &c : table) {
            SCOPED_TRACE(c.name);
            const auto [fault, left] = open(QByteArray(c.postings));
            // The prefix fixes the folder as well as the file: the message has to point to the
            // first package, the only one given postings here.
            EXPECT_TRUE(fault.contains(QStringLiteral("/first/server/") + QString::fromUtf8(c.message)))
                << fault.toStdString();
            EXPECT_EQ(left, QStringList());
        }
    };
    expectRefused(cases);

    // A value an entry keeps of its answer is a later entry's argument, in its own file or a later package's: the
    // widget's row id and an element of the array the answer holds.
    const auto [kept, made] = open(R"([
        {"routine": "usp_TestMakeWidget", "args": ["1", "W-POSTED", "първа"],
         "expect": {"column": "Result", "value": 1}, "keep": {"first": "Widget_Id", "code": "Made[0]"}},
        {"routine": "usp_TestMakeWidget", "args": ["2", "$code", "$first"], "keep": {"name": "Made[1]"}}])",
                                   R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-NAMED", "$name"]}])");
    EXPECT_EQ(kept, QString());
    // Fatal, because the next line reads the fourth element.
    ASSERT_EQ(made.size(), 4);
    // The fourth text is "2 W-POSTED <id> 12.5". Split at the spaces and counted from zero, part 2
    // is the widget's name, which "$first" filled with the row id of company 1's widget.
    const QString firstId = made[3].section(u' ', 2, 2);
    // toInt gives 0 for a text that is no number, so a "$first" left unreplaced fails here.
    EXPECT_GT(firstId.toInt(), 0) << made[3].toStdString();
    // The id appears twice. Entry 2 passes it as a name and keeps that name from Made[1]; the
    // second package then names W-NAMED with it, so the value has crossed from one file to the
    // other.
    EXPECT_EQ(
        made,
        QStringList({QStringLiteral("1 W-LATER от втория пакет 0"), QStringLiteral("1 W-NAMED %1 0").arg(firstId),
                     QStringLiteral("1 W-POSTED първа 12.5"), QStringLiteral("2 W-POSTED %1 12.5").arg(firstId)}));

    // The first case names what the same entry keeps: a value becomes known only after its call
    // has answered, so it is no argument for that call. Arguments are counted from one but
    // elements from zero, so Made[2] is the first place past the array's two elements.
    const TCase keeping[] = {
        {"a name no entry keeps",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-5", "$nobody"], "keep": {"nobody": "Widget_Id"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): argument 3 names $nobody, which no earlier entry keeps"},
        {"a name kept twice",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-6", "е"], "keep": {"w": "Widget_Id"}},
             {"routine": "usp_TestMakeWidget", "args": ["1", "W-7", "ж"], "keep": {"w": "Widget_Id"}}])",
         "postings.json, entry 2 (usp_TestMakeWidget): \"w\" is kept already by an earlier entry"},
        {"a column the answer lacks",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-8", "з"], "keep": {"w": "Doc_Id"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): the answer has no column Doc_Id to keep"},
        {"an element the array lacks",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-9", "и"], "keep": {"w": "Made[2]"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): the answer's Made has no element 2 to keep"},
        {"an element of a value that is no array",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-10", "й"], "keep": {"w": "Widget_Id[0]"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): the answer's Widget_Id has no element 0 to keep"},
        {"a malformed keep", R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-11", "к"], "keep": {"w": 1}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): \"keep\" is {\"<name>\""},
        {"a malformed place",
         R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-12", "л"], "keep": {"w": "Made[x]"}}])",
         "postings.json, entry 1 (usp_TestMakeWidget): \"keep\" names the answer's column as"},
    };
    expectRefused(keeping);
    // A later package names what an earlier one kept; a name kept later is not known before.
    const auto [early, none2] = open(R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-13", "$later"]}])",
                                     R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-14", "м"],
                                          "keep": {"later": "Widget_Id"}}])");
    // The second package does keep "later", but the first package's postings run before it, so the
    // error belongs to the first file.
    EXPECT_TRUE(early.contains(QStringLiteral("/first/server/postings.json, entry 1 (usp_TestMakeWidget): argument 3 "
                                              "names $later, which no earlier entry keeps")))
        << early.toStdString();
}

// A package's closing script (*.closing.sql) runs once every package's postings and posted rows are in: the first
// package's sum of the widgets' prices counts the second package's posted widget and the first one's posted price;
// its final script (*.final.sql), run before the postings, counts neither.
TEST_F(PackageDataTest, APackagesClosingScriptsRunOnceEveryPackagesPostingsAreIn)
{
    auto tmp = MakeTestFolder(QStringLiteral("package-closing"));
    ASSERT_TRUE(tmp->isValid());
    QFile tables(kPackage + QStringLiteral("/tables.sql"));
    ASSERT_TRUE(tables.open(QIODevice::ReadOnly));
    // The sum's own rows are coded S-..., outside the pattern W-P%, so the final script's row does
    // not enter the closing count. total gives 0.0 where no row matches, while sum would give
    // NULL. Only "%1" is replaced, so the percent sign of the pattern stays.
    const QByteArray sum = "INSERT INTO T_Widget (Comp_Id, Code, Name, Price) SELECT '1', '%1', count(*), "
                           "total(Price) FROM T_Widget WHERE Code LIKE 'W-P%';";
    // Only the tables are taken from the test package, not its rows. The replacement changes a
    // byte array in place, so each script starts from its own copy of the sum.
    const QString first = writePackage(
        tmp->path(), QStringLiteral("first/server"),
        {{QStringLiteral("tables.sql"), tables.readAll()},
         {QStringLiteral("postings.json"), R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-P1", "първа"]}])"},
         {QStringLiteral("price.posted.sql"), "UPDATE T_Widget SET Price = 2.5 WHERE Code = 'W-P1';"},
         {QStringLiteral("sums.final.sql"), QByteArray(sum).replace("%1", "S-FINAL")},
         {QStringLiteral("sums.closing.sql"), QByteArray(sum).replace("%1", "S-CLOSING")}});
    const QString second = writePackage(
        tmp->path(), QStringLiteral("second/server"),
        {{QStringLiteral("postings.json"), R"([{"routine": "usp_TestMakeWidget", "args": ["1", "W-P2", "втора"]}])"},
         {QStringLiteral("price.posted.sql"), "UPDATE T_Widget SET Price = 4 WHERE Code = 'W-P2';"}});
    SetPackageServerDirs({first, second});
    Database created;
    created.SetProcedures(widgetRoutines());
    created.Open(tmp->path() + QStringLiteral("/demo.db"), kSqlDir);
    QStringList sums;
    for (const auto &r : created
                             .Query(QStringLiteral("SELECT Code || ' ' || Name || ' ' || printf('%.2f', Price) FROM "
                                                   "T_Widget WHERE Code LIKE 'S-%' ORDER BY Code"))
                             .rows)
        sums << VarToStr(r[0]);
    // The closing script finds W-P1 at 2.5 and W-P2 at 4, which makes two widgets and 6.50. The
    // final script ran before either existed and recorded none and 0.00.
    EXPECT_EQ(sums, QStringList({"S-CLOSING 2 6.50", "S-FINAL 0 0.00"}));
}

TEST_F(PackageDataTest, EveryPackageOfTheTreeDeclaresItsRangesAndRegistersItsRoutinesUnderItsName)
{
    // Clears the test package that SetUp has set, so the list asked for next comes from the
    // default lookup.
    SetPackageServerDirs({});
    const QStringList dirs = PackageServerDirs();
    // With no folders the loop would check nothing and pass.
    ASSERT_FALSE(dirs.isEmpty());
    for (const QString &d : dirs) {
        // A package's part has no declaration of its own, so the one two levels up, in the
        // package's server folder, counts for it.
        const bool declared = QFileInfo::exists(d + QStringLiteral("/ids.json")) ||
            QFileInfo::exists(d + QStringLiteral("/../../server/ids.json"));
        EXPECT_TRUE(declared) << d.toStdString();
    }
    // The routines of the registry are the core's or a package's, none twice.
    EXPECT_TRUE(ProcedureRegistry::Standard().Conflicts().isEmpty());
    // An entry whose registrant is empty or has another form fails here, as neither the core nor a
    // package would answer for it.
    for (const SqlRoutineEntry *e : ProcedureRegistry::Standard().Entries())
        EXPECT_TRUE(e->registrant == ProcedureRegistry::Core() || e->registrant.startsWith(QStringLiteral("package ")))
            << e->name.toStdString();
}

TEST_F(PackageDataTest, TheFoldersComeFromTheSettingElseTheEnvironment)
{
    SetPackageServerDirs({QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_EQ(PackageServerDirs(), QStringList({"/a", "/b"}));
    // A list with one empty text means that there are no packages, unlike an empty list, which
    // hands the choice back to the default lookup.
    SetPackageServerDirs({QString()});
    EXPECT_TRUE(PackageServerDirs().isEmpty());
    // An explicit setting wins over the environment, so it has to be cleared before the variable
    // can show any effect.
    SetPackageServerDirs({});
    qputenv("CORVAN_PACKAGE_DIRS", "/x:/y");
    EXPECT_EQ(PackageServerDirs(), QStringList({"/x", "/y"}));
    // The variable belongs to the whole process. Left set, it would send later tests that use the
    // default lookup to /x and /y.
    qunsetenv("CORVAN_PACKAGE_DIRS");
}

}   // namespace
}
