// The posting of write-off protocols on the demo database (srv_PostCondemnProtocol): the goods leave the protocol's
// store at the lines' values, the VAT of each rate is charged (VAT entries, the ledger's VAT account, the sales VAT
// ledger's document), the posted protocol takes the open one's place. The figures are those of the write-off oracle
// (inventory/writeoff/tests/oracle/writeoff_oracle.py, decimal arithmetic written apart from this code) to the cent,
// whatever totals the client saved; the ledger checker of the test kit finds no fault; refusals write nothing.
#include "testkit/LedgerCheck.h"
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace CondemnPostingTestUnit {

// Fixture for the posting tests. post() makes the call, value() and cents() read one cell back,
// and books() condenses the tables a posting touches into one string, so that a refusal is proved
// by comparing that string before and after.
class CondemnPostingTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    // Returns the first row of the procedure's result. An exception becomes an empty list with its
    // text in why, which is how the tests recognise a refusal. why is written only on failure, so
    // after a successful call it still holds whatever an earlier call left there.
    QList<Variant> post(const QString &doc, QString *why = nullptr, const QString &user = QStringLiteral("SYSADMIN"),
                        const QString &company = QStringLiteral("1"))
    {
        try {
            // The arguments go by position. Company, user and document vary by test, while the
            // second and the fourth are the same for each call.
            return db
                .CallProcedure(QStringLiteral("srv_PostCondemnProtocol"),
                               {Variant(company), Variant(QStringLiteral("1")), Variant(user),
                                Variant(QStringLiteral("S-1")), Variant(doc)})
                .rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    // Only the first column of the first row counts, so a query that needs several figures joins
    // them with || into one text.
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // Does no scaling itself: the query has to multiply by 100, round and cast. The comparison is
    // then between whole cents, 1980 against 1980 for 19.80, and not between binary fractions.
    qint64 cents(const QString &sql) { return db.Query(sql).rows.value(0).value(0).ToInt64(); }
    QString books()
    {
        QStringList out;
        // The count notices rows added or removed, the sum a changed amount. ifnull is needed
        // because sum() over an empty table is NULL and would turn the whole joined text into
        // NULL. The last query lists each series with its last number, so a number drawn by a
        // refused posting shows up too.
        for (const char *sql :
             {"SELECT count(*) || '/' || ifnull(sum(Quantity), 0) FROM G_LItemEntry",
              "SELECT count(*) || '/' || ifnull(sum(CostAmount), 0) FROM G_ValueEntry",
              "SELECT count(*) || '/' || ifnull(sum(DebitAmount), 0) FROM G_LEntry", "SELECT count(*) FROM G_VATEntry",
              "SELECT count(*) FROM D_PostCondemnProtocolHeader", "SELECT count(*) FROM D_CondemnProtocolLine",
              "SELECT group_concat(Serie_Id || LastNo) FROM N_SeriesNo"})
            out << value(QString::fromLatin1(sql));
        return out.join(u'|');
    }
};

TEST_F(CondemnPostingTest, TheOraclesProtocolsPostTheirValuesAndTheVATOfEachRateToTheCent)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/inventory/writeoff/tests/oracle/writeoff_oracle.py"),
                           {QStringLiteral("writeoff-oracle.json")}, 0, &why)
            .array();
    // With an empty array the loop below would check nothing and the test would pass, so a failed
    // oracle run has to stop it here.
    ASSERT_FALSE(cases.isEmpty()) << why.toStdString();
    TLedgerCheck ledger(db);
    int n = 0;
    for (const QJsonValue &cv : cases) {
        const QJsonObject c = cv.toObject();
        // The ids run T-WO-0, T-WO-1 and so on. Line ids are built from them as T-WO-0-1, so they
        // stay unique across the protocols as well. The insert below gives no DocumentNo but names
        // the series WOP, which is enough for a posting; a protocol with neither is refused.
        const QString doc = QStringLiteral("T-WO-%1").arg(n++);
        // The header's totals as a careless client saved them: the server works them out itself.
        db.Execute(QStringLiteral("INSERT INTO D_CondemnProtocolHeader (Id, Comp_Id, Series_Id, DocumentDate, "
                                  "PostingDate, BusinessGroup_Id, VATBusPostGroup_Id, TotalValue, VATValue, TotalVAT) "
                                  "VALUES (?1, '1', 'WOP', '20240620', '20240620', '1', 'ВЪТР', 1, 2, 3)"),
                   {Variant(doc)});
        int no = 0;
        for (const QJsonValue &lv : c.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            // Kept as text because it is used twice: as a number for the line's VATPercent and as
            // the key to its product group. Exactly "9" takes ДДС9, any other rate ДДС20.
            const QString rate = l.value(QStringLiteral("VATPercent")).toString();
            ++no;
            // TotalValue and VATValue go in as 0, so the line amounts checked below can only come
            // from the posting. Odd lines take A-1001 and even lines A-2001; a protocol of three
            // lines therefore draws on A-1001 twice.
            db.Execute(
                QStringLiteral("INSERT INTO D_CondemnProtocolLine (ID, Comp_Id, Master_Id, Line_No, Item_Id, "
                               "Quantity, UnitCost, VATPercent, TotalValue, VATValue, VATProdPostGroup_Id) VALUES "
                               "(?1 || '-' || ?2, '1', ?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7)"),
                {Variant(doc), Variant(no), Variant(no % 2 ? QStringLiteral("A-1001") : QStringLiteral("A-2001")),
                 Variant(l.value(QStringLiteral("Quantity")).toString().toDouble()),
                 Variant(l.value(QStringLiteral("UnitCost")).toString().toDouble()), Variant(rate.toDouble()),
                 Variant(rate == QLatin1String("9") ? QStringLiteral("ДДС9") : QStringLiteral("ДДС20"))});
        }
        const QList<Variant> a = post(doc, &why);
        ASSERT_EQ(a.value(0).ToInt(), 0) << doc.toStdString() << ": " << why.toStdString();
        // The second value of the result is the id of the posted protocol. The queries below go by
        // it, except the last one, which looks for the open protocol under its own id.
        const QString posted = VarToStr(a.value(1));
        SCOPED_TRACE(doc.toStdString());
        EXPECT_EQ(cents(QStringLiteral("SELECT CAST(round(TotalValue * 100) AS INTEGER) FROM "
                                       "D_PostCondemnProtocolHeader WHERE Id = '%1'")
                            .arg(posted)),
                  c.value(QStringLiteral("TotalValue")).toInteger());
        EXPECT_EQ(cents(QStringLiteral("SELECT CAST(round(VATValue * 100) AS INTEGER) FROM "
                                       "D_PostCondemnProtocolHeader WHERE Id = '%1'")
                            .arg(posted)),
                  c.value(QStringLiteral("VATValue")).toInteger());
        // TotalVAT is the value with the VAT added, not the VAT alone: 19.80 + 3.96 = 23.76 for
        // the demo protocol.
        EXPECT_EQ(cents(QStringLiteral("SELECT CAST(round(TotalVAT * 100) AS INTEGER) FROM "
                                       "D_PostCondemnProtocolHeader WHERE Id = '%1'")
                            .arg(posted)),
                  c.value(QStringLiteral("TotalVAT")).toInteger());
        // Each line's value and VAT.
        no = 0;
        for (const QJsonValue &lv : c.value(QStringLiteral("lines")).toArray()) {
            // Lines are matched by position. The count starts again from 0 and must give the same
            // Line_No as at the insert, so this also fails if the posting reorders or renumbers
            // the lines.
            ++no;
            const QJsonObject l = lv.toObject();
            // Both amounts are compared as one text of whole cents: a line of 8.00 at 20 % reads
            // 800/160.
            EXPECT_EQ(value(QStringLiteral("SELECT CAST(round(TotalValue * 100) AS INTEGER) || '/' || "
                                           "CAST(round(VATValue * 100) AS INTEGER) FROM D_PostCondemnProtocolLine "
                                           "WHERE Master_Id = '%1' AND Line_No = %2")
                                .arg(posted)
                                .arg(no)),
                      QStringLiteral("%1/%2")
                          .arg(l.value(QStringLiteral("TotalValue")).toInteger())
                          .arg(l.value(QStringLiteral("VATValue")).toInteger()));
        }
        // The VAT entries: one per rate, the rate's base and VAT.
        const QJsonObject rates = c.value(QStringLiteral("rates")).toObject();
        QStringList expected;
        // The rate is the key of a JSON object and so a text. It is brought to two decimals, "9"
        // to "9.00", to match the printf('%.2f') of the query below.
        for (auto it = rates.begin(); it != rates.end(); ++it)
            expected << QStringLiteral("%1:%2/%3")
                            .arg(it.key().toDouble(), 0, 'f', 2)
                            .arg(it.value().toObject().value(QStringLiteral("base")).toInteger())
                            .arg(it.value().toObject().value(QStringLiteral("vat")).toInteger());
        // Sorted as text to match the ORDER BY x of the query, where "20.00:..." comes before
        // "9.00:...". Sorting by the number on one side only would make a protocol with both rates
        // fail.
        expected.sort();
        // One comparison covers the number of entries, their rates, bases and VAT: a missing
        // entry, an extra one or a rate split in two changes the joined text.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT printf('%.2f', VATPercent) || ':' || "
                                       "CAST(round(VATBase * 100) AS INTEGER) || '/' || CAST(round(VATAmount * 100) AS "
                                       "INTEGER) AS x FROM G_VATEntry WHERE Document_Id = '%1' ORDER BY x)")
                            .arg(posted)),
                  expected.join(u' '));
        // The goods out of store 1 at the lines' values.
        EXPECT_EQ(cents(QStringLiteral("SELECT CAST(round(-sum(v.CostAmount) * 100) AS INTEGER) FROM G_ValueEntry v "
                                       "WHERE v.Document_Id = '%1' AND v.BusinessGroup_Id = '1'")
                            .arg(posted)),
                  c.value(QStringLiteral("TotalValue")).toInteger());
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_CondemnProtocolHeader WHERE Id = '%1'").arg(doc)),
                  QStringLiteral("0"));
    }
    // Asked once after the loop, so the books are judged with all the oracle's protocols posted
    // one after another.
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(CondemnPostingTest, TheDemoProtocolsPostInBothCompaniesAndAnUnnumberedOneIsNumberedByTheServer)
{
    TLedgerCheck ledger(db);
    QString why;
    const QList<Variant> first = post(QStringLiteral("WOP-1-0001"), &why);
    ASSERT_EQ(first.value(0).ToInt(), 0) << why.toStdString();
    // 5 x 1.60 = 8.00 and 2 x 5.90 = 11.80 at 20 %: 19.80, VAT 3.96.
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo || ' ' || TotalValue || ' ' || VATValue || ' ' || TotalVAT FROM "
                                   "D_PostCondemnProtocolHeader WHERE Id = '%1'")
                        .arg(VarToStr(first.value(1)))),
              QStringLiteral("ПБ00000001 19.8 3.96 23.76"));
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT DocType FROM G_VATDocument WHERE Document_Id = '%1'").arg(VarToStr(first.value(1)))),
        QStringLiteral("09"));
    // The company has to be given here, since post() works in company 1 by default and a protocol
    // is not found from another company's session.
    const QList<Variant> second =
        post(QStringLiteral("WOP-2-0001"), &why, QStringLiteral("SYSADMIN"), QStringLiteral("2"));
    ASSERT_EQ(second.value(0).ToInt(), 0) << why.toStdString();
    // Both companies get number 1 under their own prefix, ПБ and БР, so the second posting does
    // not count on from the first.
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo FROM D_PostCondemnProtocolHeader WHERE Id = '%1'")
                        .arg(VarToStr(second.value(1)))),
              QStringLiteral("БР00000001"));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // Posted: it is gone, a second call finds nothing.
    const QString after = books();
    // The returned row is dropped on purpose: the text in why and the unchanged books() prove the
    // refusal.
    post(QStringLiteral("WOP-1-0001"), &why);
    EXPECT_TRUE(why.contains(QStringLiteral("няма протокол за брак"))) << why.toStdString();
    EXPECT_EQ(books(), after);
}

// Table-driven: each case spoils one thing in the demo protocol or posts as another user, expects
// a piece of the message and unchanged books, and then puts the tables back for the next case.
TEST_F(CondemnPostingTest, RefusalsNameTheirReasonAndWriteNothing)
{
    struct Case {
        // setup is one SQL statement and may be empty. expected is only a fragment of the message,
        // so the wording around it can change without breaking the case.
        const char *name, *setup, *expected, *user;
    };
    // The first case leaves the data alone and differs only in its user. The others post as
    // SYSADMIN, so their refusal comes from the changed data.
    const Case cases[] = {
        {"no finish right", "", "631", "MARIA"},
        {"in a warehouse check", "UPDATE D_CondemnProtocolHeader SET CheckStatus = 1 WHERE Id = 'WOP-1-0001'",
         "проверка", "SYSADMIN"},
        {"no lines", "DELETE FROM D_CondemnProtocolLine WHERE Master_Id = 'WOP-1-0001'", "няма редове", "SYSADMIN"},
        {"no item", "UPDATE D_CondemnProtocolLine SET Item_Id = NULL WHERE ID = 'WOL-1-0002'", "няма артикул",
         "SYSADMIN"},
        {"unknown item", "UPDATE D_CondemnProtocolLine SET Item_Id = 'NO-SUCH' WHERE ID = 'WOL-1-0002'", "NO-SUCH",
         "SYSADMIN"},
        {"no quantity", "UPDATE D_CondemnProtocolLine SET Quantity = 0 WHERE ID = 'WOL-1-0002'", "няма количество",
         "SYSADMIN"},
        {"a negative cost", "UPDATE D_CondemnProtocolLine SET UnitCost = -1 WHERE ID = 'WOL-1-0002'", "под 0",
         "SYSADMIN"},
        {"no number nor series",
         "UPDATE D_CondemnProtocolHeader SET DocumentNo = '', Series_Id = NULL WHERE Id = 'WOP-1-0001'", "няма номер",
         "SYSADMIN"},
        {"more than the store holds", "UPDATE D_CondemnProtocolLine SET Quantity = 1000000 WHERE ID = 'WOL-1-0002'",
         "A-3001", "SYSADMIN"},
        {"a bad date", "UPDATE D_CondemnProtocolHeader SET PostingDate = 'утре' WHERE Id = 'WOP-1-0001'", "утре",
         "SYSADMIN"},
        {"a closed period", "UPDATE D_CondemnProtocolHeader SET PostingDate = '20230505' WHERE Id = 'WOP-1-0001'",
         "2023", "SYSADMIN"},
    };
    // Full copies taken before the first case. INSERT ... SELECT * below goes by column order,
    // which CREATE TABLE AS keeps.
    db.ExecScript(QStringLiteral("CREATE TABLE T_SavedHeaders AS SELECT * FROM D_CondemnProtocolHeader; "
                                 "CREATE TABLE T_SavedLines AS SELECT * FROM D_CondemnProtocolLine;"));
    for (const Case &c : cases) {
        if (*c.setup) db.Execute(QString::fromUtf8(c.setup));
        // Taken after the setup, because a setup can itself change what books() counts: the "no
        // lines" case deletes rows of D_CondemnProtocolLine and would fail if this came first.
        const QString before = books();
        QString why;
        const QList<Variant> a = post(QStringLiteral("WOP-1-0001"), &why, QString::fromLatin1(c.user));
        EXPECT_TRUE(a.isEmpty()) << c.name;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.expected))) << c.name << ": " << why.toStdString();
        EXPECT_EQ(books(), before) << c.name;
        // Lines are deleted before headers and come back after them, so no line is ever without
        // its header. Both tables are restored whole, not just the protocol of the case.
        db.ExecScript(QStringLiteral("DELETE FROM D_CondemnProtocolLine; DELETE FROM D_CondemnProtocolHeader; "
                                     "INSERT INTO D_CondemnProtocolHeader SELECT * FROM T_SavedHeaders; "
                                     "INSERT INTO D_CondemnProtocolLine SELECT * FROM T_SavedLines;"));
    }
    // Another company's protocol is not found from company 2's session.
    QString why;
    // The loop has restored the protocol, so the company is the only thing that differs from a
    // call that posts.
    EXPECT_TRUE(post(QStringLiteral("WOP-1-0001"), &why, QStringLiteral("SYSADMIN"), QStringLiteral("2")).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("WOP-1-0001"))) << why.toStdString();
}

}   // namespace CondemnPostingTestUnit
