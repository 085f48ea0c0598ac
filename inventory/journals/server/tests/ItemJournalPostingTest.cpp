// The posting of item journals on the demo database (usp_PostItemJournal): the lines of a batch become item and value
// entries in their stores and leave the journal for the archive with their posted numbers; the revaluation journal
// changes the stock value only. The figures are those of the journal oracle (inventory/journals/tests/oracle/
// journal_oracle.py, decimal arithmetic written apart from this code) to the cent; the ledger checker of the test kit
// finds no fault after each posting; the refusals leave every table as it was.
#include "testkit/LedgerCheck.h"
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace ItemJournalPostingTestUnit {

// Runs the oracle script and returns the JSON object it leaves in journal-oracle.json. The tests
// treat an empty object as a failed run and stop there with the text in *why, since without it
// there are no figures to compare with.
QJsonObject oracle(QString *why)
{
    return testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/journals/tests/oracle/journal_oracle.py"),
                              {QStringLiteral("journal-oracle.json")}, 0, why)
        .object();
}

// Holds the shared steps of the tests: line() puts a line into the journal, post() calls the
// routine, posted() reads back what the line became, and books() takes a picture of the tables
// before and after. SetUp opens the database before each test, so a test needs no other to have
// run first.
class ItemJournalPostingTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    // The routine's answer for the lines, or its refusal in *why.
    QList<Variant> post(int type, const QStringList &ids, QString *why = nullptr,
                        const QString &user = QStringLiteral("SYSADMIN"), const QString &company = QStringLiteral("1"))
    {
        // The ids travel as one array argument, so the routine gets all the lines in a single call
        // and can post or refuse them together.
        TVariantArray lines;
        for (const QString &id : ids) lines.append(Variant(id));
        // An exception becomes an empty list, which keeps a refusal apart from an answer whose
        // first value is 0, meaning that nothing was there to post. Tests of refusals therefore
        // look at isEmpty() and not at the first value.
        try {
            return db
                .CallProcedure(QStringLiteral("usp_PostItemJournal"),
                               {Variant(company), Variant(QStringLiteral("1")), Variant(user),
                                Variant(QStringLiteral("S-1")), Variant(type), Variant(lines)})
                .rows.value(0);
        } catch (const std::exception &e) {
            // *why is written only on a refusal and keeps its old text after a call that succeeds.
            // A test that checks two refusals in a row has to clear it between them, or the first
            // message could satisfy the second check.
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    // Gives the first column of the first row as text. A query without rows gives an empty string,
    // and the physical count test relies on this to see that a line has no entry.
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // A journal line of batch IJB-1-01 (item journal) or IJB-1-03 (revaluation) of item A-1001 in store 1.
    void line(const QString &id, const QString &batch, int entryType, const QString &quantity, double perUnit,
              const QString &unitAmount, const QString &unitCost, const QString &extra = QString())
    {
        // ?1 serves as both Id and DocumentNo, so each line made here is a document of its own.
        // The base quantity is worked out in the statement as ?4 * ?5: 2 units of 12 pieces give
        // 24.
        db.Execute(QStringLiteral("INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, "
                                  "DocumentNo, EntryType, Item_Id, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, "
                                  "Quantity_Base, UnitAmount, UnitCost, BusinessGroup_Id) VALUES (?1, '1', ?2, 1, "
                                  "'20240620', ?1, ?3, 'A-1001', 'IJN', 'IJNP', ?4, ?5, ?4 * ?5, ?6, ?7, '1')"),
                   {Variant(id), Variant(batch), Variant(entryType), Variant(quantity.toDouble()), Variant(perUnit),
                    Variant(unitAmount.toDouble()), Variant(unitCost.toDouble())});
        // The columns to set differ between callers, so extra is pasted into the statement as its
        // SET list and only the id is bound. It must hold complete assignments, such as
        // UnitCost_Revalued = 44.50.
        if (!extra.isEmpty())
            db.Execute(QStringLiteral("UPDATE G_ItemJournalLine SET %1 WHERE Id = ?1").arg(extra), {Variant(id)});
    }
    // The cost (cents) a posted line's value entry carries, and its entry's quantity.
    QString posted(const QString &id)
    {
        // The archived line leads to its item entry by document, company and item, and from there
        // to the value entry. Only the first row is read, so an item should stand once in a
        // document. The cost is rounded before the CAST because CAST cuts off decimals: 293.76 *
        // 100 held as 29375.999... would otherwise give 29375.
        return value(QStringLiteral("SELECT printf('%.3f/%d', e.Quantity, CAST(round(v.CostAmount * 100) AS "
                                    "INTEGER)) FROM G_ItemJrnlLine_Archive a JOIN G_LItemEntry e ON e.Document_Id = "
                                    "a.Document_Id AND e.Comp_Id = a.Comp_Id AND e.Item_Id = a.Item_Id JOIN "
                                    "G_ValueEntry v ON v.ItemEntry_Id = e.Id WHERE a.Id = '%1'")
                         .arg(id));
    }
    // Everything a posting writes, as text: a refusal must leave it as it was.
    QString books()
    {
        // Counts stand beside sums so that two new entries which cancel each other still show. The
        // last numbers of the series are included too, so a refused posting that used up a number
        // is noticed.
        QStringList out;
        // The sum of an empty table is NULL, and NULL joined with || makes the whole text NULL.
        // Without ifnull the count would be lost together with the sum.
        for (const char *sql : {"SELECT count(*) || '/' || ifnull(sum(Quantity), 0) FROM G_LItemEntry",
                                "SELECT count(*) || '/' || ifnull(sum(CostAmount), 0) FROM G_ValueEntry",
                                "SELECT count(*) FROM G_ItemJrnlLine_Archive", "SELECT count(*) FROM G_ItemJournalLine",
                                "SELECT group_concat(Serie_Id || LastNo) FROM N_SeriesNo"})
            out << value(QString::fromLatin1(sql));
        return out.join(u'|');
    }
};

// Each oracle case posts one line in and then one line out of the same item. The cases run one
// after another on the same database, so every posting meets the stock and value that the earlier
// ones left.
TEST_F(ItemJournalPostingTest, LinesInAndOutPostTheOraclesQuantitiesAndCostsAndLeaveForTheArchive)
{
    QString why;
    const QJsonObject o = oracle(&why);
    ASSERT_FALSE(o.isEmpty()) << why.toStdString();
    TLedgerCheck ledger(db);
    int n = 0;
    for (const QJsonValue &cv : o.value(QStringLiteral("post")).toArray()) {
        const QJsonObject c = cv.toObject();
        // Both ids take the same n before it is raised, so a case owns the pair T-IN-0 and
        // T-OUT-0, the next one T-IN-1 and T-OUT-1. The ids also serve as document numbers and
        // must not repeat.
        const QString in = QStringLiteral("T-IN-%1").arg(n), out = QStringLiteral("T-OUT-%1").arg(n);
        ++n;
        const double per = c.value(QStringLiteral("QtyPerUnit")).toDouble();
        line(in, QStringLiteral("IJB-1-01"), c.value(QStringLiteral("EntryType")).toInt(),
             c.value(QStringLiteral("QuantityIn")).toString(), per, c.value(QStringLiteral("UnitAmount")).toString(),
             c.value(QStringLiteral("UnitCost")).toString());
        const QList<Variant> a = post(0, {in}, &why);
        // An ASSERT, because the checks below read the elements of the answer, and a refusal
        // leaves none to read.
        ASSERT_EQ(a.value(0).ToInt(), 1) << why.toStdString();
        // One posted line and the empty closing element.
        const TVariantArray created = a.value(1).Elements();
        ASSERT_EQ(created.size(), 2);
        // An element for a posted line holds the line's id first and its posted document number
        // second. The number must be the one under which the archive keeps the line.
        EXPECT_EQ(VarToStr(created[0].Elements().value(0)), in);
        EXPECT_EQ(VarToStr(created[0].Elements().value(1)),
                  value(QStringLiteral("SELECT DocumentNo FROM G_ItemJrnlLine_Archive WHERE Id = '%1'").arg(in)));
        // The oracle gives the base quantity as decimal text and the cost as whole cents. They are
        // put into the form that posted() returns, so a quantity of 40 costing 293.76 reads
        // 40.000/29376.
        EXPECT_EQ(posted(in),
                  QStringLiteral("%1/%2")
                      .arg(c.value(QStringLiteral("BaseIn")).toString().toDouble(), 0, 'f', 3)
                      .arg(c.value(QStringLiteral("CostIn")).toInteger()))
            << in.toStdString();

        // Entry type 3 takes goods out. The line itself carries a positive quantity and the
        // posting turns the sign, which is why the expected entry quantity below is negated while
        // the oracle's cost is compared with the sign it comes with.
        line(out, QStringLiteral("IJB-1-01"), 3, c.value(QStringLiteral("QuantityOut")).toString(), per,
             QStringLiteral("0"), c.value(QStringLiteral("UnitCostOut")).toString());
        ASSERT_EQ(post(0, {out}, &why).value(0).ToInt(), 1) << why.toStdString();
        EXPECT_EQ(posted(out),
                  QStringLiteral("%1/%2")
                      .arg(-c.value(QStringLiteral("BaseOut")).toString().toDouble(), 0, 'f', 3)
                      .arg(c.value(QStringLiteral("CostOut")).toInteger()))
            << out.toStdString();
        // Posting moves a line: it must be gone from the journal as well as present in the
        // archive, which posted() has already shown by finding it there.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_ItemJournalLine WHERE Id IN ('%1', '%2')").arg(in, out)),
                  QStringLiteral("0"));
    }
    // A missing "post" key would give an empty array and a loop that checks nothing. The fixed
    // count makes that fail; it has to be changed together with the number of cases in the oracle.
    EXPECT_EQ(n, 12);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(ItemJournalPostingTest, ARevaluationChangesTheStoresValueByTheOraclesDifferenceAndNoQuantity)
{
    QString why;
    const QJsonObject o = oracle(&why);
    ASSERT_FALSE(o.isEmpty()) << why.toStdString();
    TLedgerCheck ledger(db);
    int n = 0;
    for (const QJsonValue &cv : o.value(QStringLiteral("reval")).toArray()) {
        const QJsonObject c = cv.toObject();
        // n is already raised when the choice below is made, so the two forms take turns: T-RV-0,
        // T-RV-2 and so on give both the unit costs and the values, T-RV-1, T-RV-3 and so on the
        // unit costs only. The oracle's values are whole cents and are divided by 100 for the
        // columns.
        const QString id = QStringLiteral("T-RV-%1").arg(n++);
        // The first half gives the values, the second only the unit costs (the server works the values out).
        const QString extra = n % 2
            ? QStringLiteral("UnitCost_Calculated = %1, UnitCost_Revalued = %2, InventoryValue_Calculated = "
                             "%3, InventoryValue_Revalued = %4")
                  .arg(c.value(QStringLiteral("UnitCost_Calculated")).toString(),
                       c.value(QStringLiteral("UnitCost_Revalued")).toString())
                  .arg(double(c.value(QStringLiteral("InventoryValue_Calculated")).toInteger()) / 100, 0, 'f', 2)
                  .arg(double(c.value(QStringLiteral("InventoryValue_Revalued")).toInteger()) / 100, 0, 'f', 2)
            : QStringLiteral("UnitCost_Calculated = %1, UnitCost_Revalued = %2")
                  .arg(c.value(QStringLiteral("UnitCost_Calculated")).toString(),
                       c.value(QStringLiteral("UnitCost_Revalued")).toString());
        // UnitAmount and UnitCost are 0, so the change in value can come only from the calculated
        // and revalued columns set through extra. Type 3 in the call below is the revaluation
        // journal.
        line(id, QStringLiteral("IJB-1-03"), 2, c.value(QStringLiteral("Quantity")).toString(), 1, QStringLiteral("0"),
             QStringLiteral("0"), extra);
        const QList<Variant> a = post(3, {id}, &why);
        ASSERT_EQ(a.value(0).ToInt(), 1) << why.toStdString();
        // The line has a quantity of its own, yet the entry must show 0.000. Only the cost moves,
        // by the oracle's signed difference in cents.
        EXPECT_EQ(posted(id), QStringLiteral("0.000/%1").arg(c.value(QStringLiteral("Change")).toInteger()))
            << id.toStdString();
    }
    EXPECT_EQ(n, 8);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(ItemJournalPostingTest, ABatchOfSeveralDocumentsPostsOneNumberPerDocumentAndASecondCallPostsNothing)
{
    // The demo batch IJB-1-01: two lines of document ЖА00000001, one of ЖА00000002.
    const QStringList ids{QStringLiteral("IJL-1-0001"), QStringLiteral("IJL-1-0002"), QStringLiteral("IJL-1-0003")};
    TLedgerCheck ledger(db);
    QString why;
    const QList<Variant> a = post(0, ids, &why);
    ASSERT_EQ(a.value(0).ToInt(), 1) << why.toStdString();
    const TVariantArray created = a.value(1).Elements();
    // Three posted lines and the empty closing element. The size is asserted first because the
    // elements are then read by index.
    ASSERT_EQ(created.size(), 4);
    EXPECT_TRUE(created[3].IsNull());
    const QString first = VarToStr(created[0].Elements().value(1)), third = VarToStr(created[2].Elements().value(1));
    // The first two lines share a journal document and must share one posted number, while the
    // third gets another. The prefix checked below shows that the number comes from the posting
    // series and is not the journal's own ЖА number.
    EXPECT_EQ(VarToStr(created[1].Elements().value(1)), first);
    EXPECT_NE(first, third);
    EXPECT_TRUE(first.startsWith(QStringLiteral("ОЖ"))) << first.toStdString();
    // 40 x 7.344 = 293.76; 6 x 42.10 = 252.60; 3 x 5.40 = 16.20.
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0001")), QStringLiteral("40.000/29376"));
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0002")), QStringLiteral("6.000/25260"));
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0003")), QStringLiteral("3.000/1620"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // Taken after the first posting, so the comparison at the end covers the second call alone.
    // That call finds none of the ids in the journal and answers 0 with an empty list instead of
    // refusing, and uses no number of any series.
    const QString after = books();
    const QList<Variant> again = post(0, ids, &why);
    EXPECT_EQ(again.value(0).ToInt(), 0);
    EXPECT_TRUE(again.value(1).IsNull());
    EXPECT_EQ(books(), after);
}

TEST_F(ItemJournalPostingTest, RefusalsNameTheirReasonAndWriteNothing)
{
    // setup spoils one line, or is empty where the user or the journal type is what is wrong.
    // expected is a piece of the message, enough to show that the refusal came for the intended
    // reason and not for some other one.
    struct Case {
        const char *name, *setup, *expected;
        int type;
        const char *user;
    };
    // Five of the seven spoiled lines are the second or third of the call, with sound lines before
    // them. An unchanged picture of the books then shows that the earlier lines were not posted
    // either. In the series case one column is NULL and the other an empty string, and both count
    // as missing.
    const Case cases[] = {
        {"no finish right", "", "790", 0, "MARIA"},
        {"unknown type", "", "Непознат вид журнал", 5, "SYSADMIN"},
        {"no item", "UPDATE G_ItemJournalLine SET Item_Id = NULL WHERE Id = 'IJL-1-0001'", "няма артикул", 0,
         "SYSADMIN"},
        {"unknown item", "UPDATE G_ItemJournalLine SET Item_Id = 'NO-SUCH' WHERE Id = 'IJL-1-0001'", "NO-SUCH", 0,
         "SYSADMIN"},
        {"no quantity", "UPDATE G_ItemJournalLine SET Quantity = 0 WHERE Id = 'IJL-1-0002'", "няма количество", 0,
         "SYSADMIN"},
        {"unknown entry type", "UPDATE G_ItemJournalLine SET EntryType = 7 WHERE Id = 'IJL-1-0002'",
         "непознат вид движение", 0, "SYSADMIN"},
        {"no series", "UPDATE G_ItemJournalLine SET Series_Id = NULL, Post_Series_Id = '' WHERE Id = 'IJL-1-0003'",
         "няма серия", 0, "SYSADMIN"},
        {"store below zero", "UPDATE G_ItemJournalLine SET EntryType = 3, Quantity = 100000 WHERE Id = 'IJL-1-0003'",
         "A-3001", 0, "SYSADMIN"},
        {"a bad date", "UPDATE G_ItemJournalLine SET PostingDate = 'вчера' WHERE Id = 'IJL-1-0002'", "вчера", 0,
         "SYSADMIN"},
    };
    const QStringList ids{QStringLiteral("IJL-1-0001"), QStringLiteral("IJL-1-0002"), QStringLiteral("IJL-1-0003")};
    // Each case spoils the demo lines its own way; they are put back after it.
    db.ExecScript(QStringLiteral("CREATE TABLE T_SavedLines AS SELECT * FROM G_ItemJournalLine;"));
    for (const Case &c : cases) {
        // The statements hold Cyrillic text such as 'вчера', so they must be read as UTF-8;
        // fromLatin1 would garble it and the message would no longer match.
        if (*c.setup) db.Execute(QString::fromUtf8(c.setup));
        const QString before = books();
        QString why;
        const QList<Variant> a = post(c.type, ids, &why, QString::fromLatin1(c.user));
        EXPECT_TRUE(a.isEmpty()) << c.name;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.expected))) << c.name << ": " << why.toStdString();
        EXPECT_EQ(books(), before) << c.name;
        // Only the journal lines are put back, not entries or archive. That is enough while every
        // case is refused, and since the books are read anew for each case, a wrong posting in one
        // does not fail the comparison in the next.
        db.ExecScript(
            QStringLiteral("DELETE FROM G_ItemJournalLine; INSERT INTO G_ItemJournalLine SELECT * FROM T_SavedLines;"));
    }
    // Another company's lines are not posted from company 2's session: nothing of them is left to post there.
    const QString before = books();
    // The session's company limits which lines are found. Foreign ids are therefore passed over
    // with the answer 0 and raise no error, unlike the cases above.
    const QList<Variant> other = post(0, ids, nullptr, QStringLiteral("SYSADMIN"), QStringLiteral("2"));
    EXPECT_EQ(other.value(0).ToInt(), 0);
    EXPECT_EQ(books(), before);
}

// A physical inventory line of batch IJB-1-04 (series IJF) for item A-1001 in store 1.
void physLine(Database &db, const QString &id, const QJsonObject &c)
{
    // The signed difference comes ready from the oracle as Quantity; it is not worked out here
    // from the counted and calculated quantities. The posting group is the same on every line, so
    // the test can look for it again in the archive.
    db.Execute(QStringLiteral("INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, "
                              "EntryType, Item_Id, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, Quantity_Base, "
                              "UnitAmount, UnitCost, BusinessGroup_Id, Qty_Calculated, Qty_Phys_Inventory, "
                              "Gen_Bus_PostingGroup) VALUES (?1, '1', 'IJB-1-04', 1, '20240629', ?1, ?2, 'A-1001', "
                              "'IJF', 'IJFP', ?3, ?4, ?3 * ?4, ?5, ?6, '1', ?7, ?8, 'ВЪТР')"),
               {Variant(id), Variant(c.value(QStringLiteral("EntryType")).toInt()),
                Variant(c.value(QStringLiteral("Quantity")).toString().toDouble()),
                Variant(c.value(QStringLiteral("QtyPerUnit")).toString().toDouble()),
                Variant(c.value(QStringLiteral("UnitAmount")).toString().toDouble()),
                Variant(c.value(QStringLiteral("UnitCost")).toString().toDouble()),
                Variant(c.value(QStringLiteral("Qty_Calculated")).toString().toDouble()),
                Variant(c.value(QStringLiteral("Qty_Phys_Inventory")).toString().toDouble())});
}

TEST_F(ItemJournalPostingTest, APhysicalCountPostsItsDifferenceInOrOutAtTheOraclesCost)
{
    QString why;
    const QJsonObject o = oracle(&why);
    ASSERT_FALSE(o.isEmpty()) << why.toStdString();
    // Enough of the item in store 1 for every shortage.
    line(QStringLiteral("T-STOCK"), QStringLiteral("IJB-1-01"), 0, QStringLiteral("500"), 1, QStringLiteral("3"),
         QStringLiteral("3"));
    // Must succeed before the loop: the shortages are taken from this stock, and a shortage above
    // the stock is refused.
    ASSERT_EQ(post(0, {QStringLiteral("T-STOCK")}, &why).value(0).ToInt(), 1) << why.toStdString();
    TLedgerCheck ledger(db);
    int n = 0, none = 0;
    for (const QJsonValue &cv : o.value(QStringLiteral("phys")).toArray()) {
        const QJsonObject c = cv.toObject();
        const QString id = QStringLiteral("T-PH-%1").arg(n++);
        physLine(db, id, c);
        // Read again for every case, because each earlier count has already changed the stock.
        const QString stock =
            value(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                 "BusinessGroup_Id = '1' AND Item_Id = 'A-1001'"));
        const QList<Variant> a = post(2, {id}, &why);
        ASSERT_EQ(a.value(0).ToInt(), 1) << why.toStdString();
        const double base = c.value(QStringLiteral("Base")).toString().toDouble();
        // An exact comparison is enough here, as the value is parsed from the oracle's text and a
        // written zero gives exactly 0.
        if (base == 0) {
            // A count that agrees with the books goes to the archive with no entry.
            ++none;
            // posted() joins the archive with the item entries, so a line that is archived without
            // an entry yields no row and an empty text. The check below it shows that the line did
            // reach the archive.
            EXPECT_EQ(posted(id), QString());
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_ItemJrnlLine_Archive WHERE Id = '%1'").arg(id)),
                      QStringLiteral("1"));
        } else {
            EXPECT_EQ(posted(id),
                      QStringLiteral("%1/%2").arg(base, 0, 'f', 3).arg(c.value(QStringLiteral("Cost")).toInteger()))
                << id.toStdString();
        }
        // The stock must move by the signed base quantity, down for a shortage and up for a
        // surplus. The margin of 0.0005, half of the third decimal, absorbs the error of summing
        // floating point quantities.
        EXPECT_NEAR(value(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                         "BusinessGroup_Id = '1' AND Item_Id = 'A-1001'"))
                        .toDouble(),
                    stock.toDouble() + base, 0.0005)
            << id.toStdString();
        // Six characters are compared: the four of the group, the space and the first letter of
        // the posted number. This shows in one check that the group was carried over and the
        // number replaced, as the journal line had its T-PH id for a number.
        EXPECT_EQ(value(QStringLiteral("SELECT Gen_Bus_PostingGroup || ' ' || DocumentNo FROM G_ItemJrnlLine_Archive "
                                       "WHERE Id = '%1'")
                            .arg(id))
                      .left(6),
                  QStringLiteral("ВЪТР О"));
    }
    EXPECT_EQ(n, 10);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The journal type decides which object's finish right is asked for: 790 for type 0, 641 for type
// 2 and 640 for type 3. Maria first gets 790 alone and must be stopped at the other two, then gets
// those as well and posts the same lines.
TEST_F(ItemJournalPostingTest, EachJournalTypePostsUnderItsOwnScreensFinishRight)
{
    // The store keepers may finish the item journal only.
    db.Execute(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 1 WHERE Comp_Id = '1' AND Master_Id = "
                              "'STORE' AND Object_Id = 790"));
    const QString maria = QStringLiteral("MARIA");
    QString why;
    const QString before = books();
    EXPECT_TRUE(post(3, {QStringLiteral("IJL-1-0201")}, &why, maria).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("640"))) << why.toStdString();
    // post() leaves the text alone when it does not refuse, so the message about 640 is removed
    // before the one about 641 is looked for.
    why.clear();
    EXPECT_TRUE(post(2, {QStringLiteral("IJL-1-0101"), QStringLiteral("IJL-1-0102")}, &why, maria).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("641"))) << why.toStdString();
    EXPECT_EQ(books(), before);
    // A physical inventory line is not posted as an item journal's, nor an item journal's as a revaluation.
    EXPECT_EQ(post(0, {QStringLiteral("IJL-1-0101")}, &why, maria).value(0).ToInt(), 0);
    // Posted as SYSADMIN, the default user: Maria has no right on 640 yet and would be refused,
    // while this check is about an answer of 0 for a line of another journal type.
    EXPECT_EQ(post(3, {QStringLiteral("IJL-1-0001")}).value(0).ToInt(), 0);
    EXPECT_EQ(books(), before);

    // With the revaluation journal's finish right the revaluation posts: 4 x (44.50 - 42.10) = 9.60.
    TLedgerCheck ledger(db);
    db.Execute(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 1 WHERE Comp_Id = '1' AND Master_Id = "
                              "'STORE' AND Object_Id IN (640, 641)"));
    ASSERT_EQ(post(3, {QStringLiteral("IJL-1-0201")}, &why, maria).value(0).ToInt(), 1) << why.toStdString();
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0201")), QStringLiteral("0.000/960"));
    // The demo count: 2 short of A-1001 at 7.20, 1 over of A-2001 at 42.10.
    ASSERT_EQ(post(2, {QStringLiteral("IJL-1-0101"), QStringLiteral("IJL-1-0102")}, &why, maria).value(0).ToInt(), 1)
        << why.toStdString();
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0101")), QStringLiteral("-2.000/-1440"));
    EXPECT_EQ(posted(QStringLiteral("IJL-1-0102")), QStringLiteral("1.000/4210"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

// The demo batches of company 2: the count (1 short of P-0101 at 9.80) and the revaluation (5 x (10.50 - 9.80)).
TEST_F(ItemJournalPostingTest, TheSecondCompanysDemoCountAndRevaluationPost)
{
    TLedgerCheck ledger(db);
    QString why;
    ASSERT_EQ(
        post(2, {QStringLiteral("IJL-2-0101")}, &why, QStringLiteral("SYSADMIN"), QStringLiteral("2")).value(0).ToInt(),
        1)
        << why.toStdString();
    ASSERT_EQ(
        post(3, {QStringLiteral("IJL-2-0201")}, &why, QStringLiteral("SYSADMIN"), QStringLiteral("2")).value(0).ToInt(),
        1)
        << why.toStdString();
    // The journal had 1 piece too many at 9.80, so the entry reads -1.000 and -980 cents.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.3f/%d', e.Quantity, CAST(round(v.CostAmount * 100) AS INTEGER)) "
                                   "FROM G_ItemJrnlLine_Archive a JOIN G_LItemEntry e ON e.Document_Id = a.Document_Id "
                                   "JOIN G_ValueEntry v ON v.ItemEntry_Id = e.Id WHERE a.Id = 'IJL-2-0101' AND "
                                   "e.Comp_Id = '2'")),
              QStringLiteral("-1.000/-980"));
    // Goes from the archive straight to the value entries by document and adds them up, without
    // the item entry: 5 x 0.70 = 3.50, or 350 cents.
    EXPECT_EQ(
        value(QStringLiteral("SELECT CAST(round(sum(v.CostAmount) * 100) AS INTEGER) FROM G_ItemJrnlLine_Archive a "
                             "JOIN G_ValueEntry v ON v.Document_Id = a.Document_Id WHERE a.Id = 'IJL-2-0201'")),
        QStringLiteral("350"));
    // Looks at the whole batches and not at the two ids, so it also shows that nothing else is
    // left waiting in them.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_ItemJournalLine WHERE Comp_Id = '2' AND Batch_Id IN "
                                   "('IJB-2-02', 'IJB-2-03')")),
              QStringLiteral("0"));
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(ItemJournalPostingTest, APhysicalLineOfAnotherEntryTypeOrAShortageAboveTheStockIsRefusedWithNothingWritten)
{
    // Each row holds the spoiling statement, a piece of the expected message and the name printed
    // on failure. A shortage is a negative quantity here, and Quantity_Base is changed with it so
    // that the two still agree.
    const char *cases[][3] = {
        {"UPDATE G_ItemJournalLine SET EntryType = 1 WHERE Id = 'IJL-1-0101'", "непознат вид движение", "entry type"},
        {"UPDATE G_ItemJournalLine SET Quantity = -100000, Quantity_Base = -100000 WHERE Id = 'IJL-1-0101'", "A-1001",
         "shortage above the stock"},
    };
    db.ExecScript(QStringLiteral("CREATE TABLE T_SavedLines AS SELECT * FROM G_ItemJournalLine;"));
    for (const auto &c : cases) {
        db.Execute(QString::fromUtf8(c[0]));
        const QString before = books();
        QString why;
        // The spoiled line is sent together with the sound IJL-1-0102. The call must be refused as
        // a whole, so the second line may not be posted on its own.
        EXPECT_TRUE(post(2, {QStringLiteral("IJL-1-0101"), QStringLiteral("IJL-1-0102")}, &why).isEmpty()) << c[2];
        EXPECT_TRUE(why.contains(QString::fromUtf8(c[1]))) << c[2] << ": " << why.toStdString();
        EXPECT_EQ(books(), before) << c[2];
        db.ExecScript(
            QStringLiteral("DELETE FROM G_ItemJournalLine; INSERT INTO G_ItemJournalLine SELECT * FROM T_SavedLines;"));
    }
}

}   // namespace ItemJournalPostingTestUnit
