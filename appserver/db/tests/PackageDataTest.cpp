// The server side of a package: its scripts and the field descriptions expanded from its tables' columns with
// the package's overrides; a malformed description fails the database's creation with a message that names
// the place, and leaves nothing behind.
#include "db/Database.h"
#include "db/PackageData.h"

#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

const QString kSqlDir = QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql");
const QString kPackage = QStringLiteral(CORVAN_SOURCE_DIR "/appserver/db/tests/TestPackage/server");

// The package folders are a process-wide setting: each test sets its own and puts the default back.
class PackageDataTest : public ::testing::Test {
protected:
    void SetUp() override { SetPackageServerDirs({kPackage}); }
    void TearDown() override { SetPackageServerDirs({}); }

    QStringList row(const QString &sql, const SqlParams &p = {})
    {
        const SqlResult r = db.Query(sql, p);
        if (r.rows.size() != 1) {
            ADD_FAILURE() << "rows of " << sql.toStdString() << ": " << r.rows.size();
            return {};
        }
        QStringList out;
        for (const Variant &v : r.rows[0]) out << (v.IsNull() || v.IsEmpty() ? QStringLiteral("<null>") : v.ToString());
        return out;
    }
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
    EXPECT_EQ(row("SELECT group_concat(Role_Id || ':' || ReadRight || EditRight, ',') FROM "
                  "(SELECT * FROM S_RoleRights WHERE Form_Id = 9101 ORDER BY Role_Id)"),
              QStringList{"ADMIN:11,SALES:10"});
    // The server's own data is still there.
    EXPECT_EQ(row("SELECT count(*) > 0 FROM S_Roles WHERE Id = 'SALES'"), QStringList{"1"});
}

TEST_F(PackageDataTest, FieldDescriptionsTakeTheColumnsDefaultsAndTheOverrides)
{
    db.OpenMemory(kSqlDir);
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
    for (const Case &c : cases) EXPECT_EQ(row(cols, {Variant(c.field)}), c.expected) << c.field;
    EXPECT_EQ(row("SELECT count(*) FROM S_FieldList WHERE SQL_ID = 9101"), QStringList{"8"});
}

TEST_F(PackageDataTest, AMalformedPackageFailsTheCreationNamingThePlaceAndLeavesNoFile)
{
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
    for (const char *script : {"tables.sql", "rows.sql"})
        ASSERT_TRUE(QFile::copy(kPackage + QLatin1Char('/') + QLatin1String(script),
                                package + QLatin1Char('/') + QLatin1String(script)));
    SetPackageServerDirs({package});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(package + QStringLiteral("/fields.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.fields);
        f.close();
        const QString path = tmp->path() + QStringLiteral("/demo.db");
        try {
            db.Open(path, kSqlDir);
            ADD_FAILURE() << "the database opened";
            db.Close();
        } catch (const ESqlError &e) {
            const QString msg = QString::fromUtf8(e.what());
            EXPECT_TRUE(msg.contains(QLatin1String(c.message))) << msg.toStdString();
            EXPECT_TRUE(msg.contains(QLatin1String("fields.json"))) << msg.toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
    // A failing script names its file.
    QFile::remove(package + QStringLiteral("/fields.json"));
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

TEST_F(PackageDataTest, TheFoldersComeFromTheSettingElseTheEnvironment)
{
    SetPackageServerDirs({QStringLiteral("/a"), QStringLiteral("/b")});
    EXPECT_EQ(PackageServerDirs(), QStringList({"/a", "/b"}));
    SetPackageServerDirs({QString()});
    EXPECT_TRUE(PackageServerDirs().isEmpty());
    SetPackageServerDirs({});
    qputenv("CORVAN_PACKAGE_DIRS", "/x:/y");
    EXPECT_EQ(PackageServerDirs(), QStringList({"/x", "/y"}));
    qunsetenv("CORVAN_PACKAGE_DIRS");
}

}   // namespace
