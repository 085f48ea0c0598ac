// The type of a computed field of a provider's packet: the one its CAST or CONVERT states, else the numeric type of
// the column its field description names, else a float for a number, never the kind of the first row's value (a
// sum of decimals whose first value is whole must not arrive as an integer and cut the values after it).
#include "testkit/AppServerFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"
#include "testkit/Print.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace ComputedTypesTestUnit {

TEST_F(AppServerTest, ComputedFieldsTakeTheTypeTheirCastOrDescriptionStatesNotTheFirstValuesKind)
{
    {
        Database db;
        db.Open(DbPath());
        db.ExecScript(QStringLiteral(
            "CREATE TABLE T_Amount (Id INTEGER PRIMARY KEY, Grp NVARCHAR(10), Amount DECIMAL(18, 2), Qty INTEGER);"
            "INSERT INTO T_Amount VALUES (1, 'a', 10, 1), (2, 'a', 20, 2), (3, 'b', 2.5, 3), (4, 'b', 0.25, 4);"
            "INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, SQLText) VALUES (99001, 99001, 0, 'sums', "
            "'SELECT Grp, SUM(Amount) AS Total, CAST(SUM(Qty) AS decimal(18, 3)) AS CastQty, "
            "CONVERT(int, SUM(Amount)) AS WholeAmount, COUNT(*) AS Lines, SUM(Qty) AS Described, "
            "ISNULL(SUM(Amount), 0) AS Plain FROM T_Amount GROUP BY Grp ORDER BY Grp');"
            "INSERT INTO S_FieldList (SQL_ID, FieldName, Origin, FieldIndex) VALUES (99001, 'Described', "
            "'T_Amount.Qty', 0);"));
    }
    auto c = LoggedIn();
    const QString prov = c->NewProvider();
    Variant descr;
    ASSERT_EQ(c->S().RequestData(99001, 0, prov, Variant::Null(), QString(), Variant::Null(), descr, 0), 0);
    TClientDataSet cds;
    cds.SetRemoteServer(&c->Broker);
    cds.SetProviderName(prov);
    cds.Open();
    struct TCase {
        const char *field;
        TFieldType type;
        double first, second;   // group a (whole sums), group b
    } cases[] = {
        {"Total", TFieldType::ftFloat, 30, 2.75},        // no stated type: a number is a float
        {"Plain", TFieldType::ftFloat, 30, 2.75},        // an expression around the sum, likewise
        {"CastQty", TFieldType::ftFloat, 3, 7},          // CAST(... AS decimal)
        {"WholeAmount", TFieldType::ftInteger, 30, 2},   // CONVERT(int, ...)
        {"Lines", TFieldType::ftInteger, 2, 2},          // COUNT
        {"Described", TFieldType::ftInteger, 3, 7},      // the description's column of origin
    };
    ASSERT_EQ(cds.RecordCount(), 2);
    for (const TCase &tc : cases) {
        SCOPED_TRACE(tc.field);
        TField *f = cds.FieldByName(QString::fromLatin1(tc.field));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DataType(), tc.type);
        cds.First();
        EXPECT_DOUBLE_EQ(f->AsFloat(), tc.first);
        cds.Next();
        EXPECT_DOUBLE_EQ(f->AsFloat(), tc.second);
    }
}
}
