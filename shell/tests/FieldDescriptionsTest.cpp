// Every query of a screen a loaded package registers has its field descriptions in the demo database the server
// makes, and every column it shows by default is captioned in Bulgarian (not by its field name). The queries that
// fall short today are listed, so that no new one does; one that is mended must leave the list.
#include "ShellFixture.h"

#include "appserver/db/Database.h"
#include "base/forms/FormClasses.h"
#include "testkit/Print.h"
#include "testkit/TestServer.h"

#include <QtCore/QSet>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FieldDescriptionsTestUnit {

namespace {

// The queries whose descriptions are missing, or whose shown columns are headed by field names: the document
// navigation's and the resource calendar's, whose tables come with packages not here yet (their columns are not
// known), and the custom SMS lists', left for their owners.
const QSet<int> &queriesLeft()
{
    static const QSet<int> left{474, 2034, 2036, 2051, 2053, 2054, 2056, 2057, 180101, 180102};
    return left;
}

}   // namespace

TEST_F(ShellTest, EveryQueryOfAScreenHasItsFieldDescriptionsWithBulgarianCaptions)
{
    login("SYSADMIN", "admin");
    makeMain();   // the packages of the executables' folder loaded: their screen classes registered
    Database db;
    db.Open(server->DbPath());
    const SqlResult r = db.Query(QStringLiteral(
        "SELECT q.Id, q.Form_Id, q.Ds_Index, f.FormClass, "
        "       (SELECT count(*) FROM S_FieldList x WHERE x.SQL_ID = q.Id), "
        "       (SELECT group_concat(x.FieldName, ', ') FROM S_FieldList x WHERE x.SQL_ID = q.Id AND x.Visible = '1' "
        "        AND x.DefaultColumn = '1' AND (x.Caption IS NULL OR x.Caption = x.FieldName "
        "        OR x.Caption NOT GLOB '*[А-я]*')) "
        "FROM S_QueryList q JOIN S_FormList f ON f.Id = q.Form_Id WHERE ifnull(f.FormClass, '') <> '' ORDER BY q.Id"));
    ASSERT_GT(r.rows.size(), 100);
    QStringList faults, mended;
    int checked = 0;
    for (const QList<Variant> &row : r.rows) {
        if (!GetRegisterFormClass(VarToStr(row[3]))) continue;
        ++checked;
        const int id = row[0].ToInt();
        QString fault;
        if (row[4].ToInt() == 0)
            fault = QStringLiteral("query %1 (FormID %2, dataset %3) has no field descriptions")
                        .arg(id)
                        .arg(row[1].ToInt())
                        .arg(row[2].ToInt());
        else if (!VarToStr(row[5]).isEmpty())
            fault = QStringLiteral("query %1 (FormID %2): no Bulgarian caption for %3")
                        .arg(id)
                        .arg(row[1].ToInt())
                        .arg(VarToStr(row[5]));
        if (!fault.isEmpty() && !queriesLeft().contains(id)) faults << fault;
        if (fault.isEmpty() && queriesLeft().contains(id)) mended << QString::number(id);
    }
    EXPECT_GT(checked, 100);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(mended.isEmpty()) << "described now, to be taken off the list: " << mended.join(u',').toStdString();
}

// The kind of a sale document (offer, order, invoice, memo) is described on the sale documents' list (10110) and
// card (10111): captioned "Вид документ" with its kinds as options, and not shown among their columns (the
// documents of these screens are all of one kind).
TEST_F(ShellTest, TheSaleDocumentsKindIsDescribedAndNotShownOnTheirListAndCard)
{
    login("SYSADMIN", "admin");
    Database db;
    db.Open(server->DbPath());
    for (const int query : {10110, 10111}) {
        const SqlResult r = db.Query(
            QStringLiteral("SELECT Caption || '|' || ifnull(Visible, '') || '|' || ifnull(OptionCaption, '') FROM "
                           "S_FieldList WHERE SQL_ID = ?1 AND FieldName = 'DocumentType'"),
            {Variant(query)});
        ASSERT_EQ(r.rows.size(), 1) << query;
        EXPECT_EQ(
            VarToStr(r.rows[0][0]),
            QStringLiteral("Вид документ|0|Оферта,Поръчка,Документ за продажба,Кредитно известие,Дебитно известие"))
            << query;
    }
}

}   // namespace FieldDescriptionsTestUnit
