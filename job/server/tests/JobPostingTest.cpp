// The posting of job lines (srv_PostJobJournal) on the demo database: a journal batch, an item shipment line and an
// entry of the card posted, each once; the stock and ledger an item line moves; the refusals that leave the books as
// they were; the invoice mark of a posted entry set once. The ledger checker of the test kit after each.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace JobPostingTestUnit {

// The tests either run srv_PostJobJournal through post(), with books() compared around it, or
// write G_LJobEntry directly. SetUp() runs anew for each test; two of them expect the same number
// ЗП00000003, so none may count on another's postings.
class JobPostingTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // Gives the first row of the routine's answer. A refusal arrives as an exception and becomes
    // an empty list, its text in why; an answer without rows is an empty list too, so a refusal
    // test has to check the text as well. doc may be a batch (ОБЩ), a journal line (SHIP-1) or a
    // job entry (JE-1-3).
    QList<Variant> post(const QString &doc, QString *why = nullptr, const QString &user = QStringLiteral("SYSADMIN"),
                        const QString &company = QStringLiteral("1"))
    {
        try {
            return db
                .CallProcedure(QStringLiteral("srv_PostJobJournal"),
                               {Variant(company), Variant(QStringLiteral("1")), Variant(user),
                                Variant(QStringLiteral("S-1")), Variant(doc)})
                .rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    // What a posting may write, counted: entries, stock, value and ledger entries, journal lines.
    QString books()
    {
        // Six counts over whole tables. 5/3/10/10/20/4 means five job entries, three of them
        // posted, ten stock, ten value and twenty ledger entries, four journal lines. Posting an
        // entry in place moves the second number though no job entry is added. A changed amount
        // does not show here and needs its own query.
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LJobEntry) || '/' || (SELECT count(*) FROM G_LJobEntry WHERE Posted = 1) "
            "|| '/' || (SELECT count(*) FROM G_LItemEntry) || '/' || (SELECT count(*) FROM G_ValueEntry) || '/' || "
            "(SELECT count(*) FROM G_LEntry) || '/' || (SELECT count(*) FROM G_LJobJournalLine)"));
    }
    // An item shipment line of job ПР000001: qty of A-1001 out of store 1.
    void shipment(const QString &id, const QString &qty)
    {
        // %2 fills both Quantity and Quantity_Base, which agree because QtyPerUnit is 1; a line in
        // another unit would need two values. Batch_Id is left out, so the line is posted by its
        // own Id.
        db.Execute(
            QStringLiteral("INSERT INTO G_LJobJournalLine (Id, Comp_Id, Line_No, Job_Id, Type, Code, Description, "
                           "Measure_Id, Quantity, QtyPerUnit, Quantity_Base, UnitCost, Chargeable, EntryType, "
                           "GenBusPostGroup_Id, BusinessGroup_Id, PostingDate) VALUES ('%1', '1', 1, 'ПР000001', 1, "
                           "'A-1001', 'Цимент', 'бр.', %2, 1, %2, 1, 0, 0, 'ВЪТР', '1', '20240610')")
                .arg(id, qty));
    }
};

TEST_F(JobPostingTest, TheBatchPostsEachLineAsOneEntryOnceAndLeavesTheJournal)
{
    TLedgerCheck ledger(db);
    const QString before = books();
    EXPECT_EQ(post(QStringLiteral("ОБЩ")).value(0).ToInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LJobJournalLine WHERE Comp_Id = '1' AND Batch_Id = 'ОБЩ'")),
              "0");
    // SourceLine_Id leads from the entry back to the journal line, which is gone by now. In a text
    // joined with || one NULL makes the whole NULL, so a column left unfilled fails the comparison
    // too.
    EXPECT_EQ(value(QStringLiteral("SELECT Posted || ' ' || DocumentNo || ' ' || Job_Id || ' ' || Quantity || ' ' || "
                                   "TotalValue || ' ' || Contragent_Id || ' ' || '' || PostingDate FROM G_LJobEntry "
                                   "WHERE SourceLine_Id = 'JJL-1-1'")),
              "1 ЗП00000003 ПР000001 6 180 1 20240520");
    // A resource's time moves no stock and no ledger.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM G_LEntry e JOIN G_LJobEntry j ON j.Id = e.Document_Id")), "0");
    EXPECT_EQ(ledger.Faults(), QStringList());

    const QString once = books();
    // Shows that books() reacts to a posting; without this the equality after the second attempt
    // could hold for counts that never move.
    EXPECT_NE(once, before);
    QString why;
    EXPECT_TRUE(post(QStringLiteral("ОБЩ"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("няма редове"))) << qPrintable(why);
    EXPECT_EQ(books(), once);
}

TEST_F(JobPostingTest, AnItemShippedToAJobLeavesItsStoreAtTheItemsCostIntoTheJobCostAccount)
{
    TLedgerCheck ledger(db);
    shipment(QStringLiteral("SHIP-1"), QStringLiteral("10"));
    const QString stock =
        value(QStringLiteral("SELECT printf('%.3f', ifnull(sum(Quantity), 0)) FROM G_LItemEntry "
                             "WHERE Comp_Id = '1' AND Item_Id = 'A-1001' AND BusinessGroup_Id = '1'"));
    const double unitCost =
        value(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1001'")).toDouble();
    ASSERT_GT(unitCost, 0);
    EXPECT_EQ(post(QStringLiteral("SHIP-1")).value(0).ToInt(), 1);
    // The entry's Id is the Document_Id of the stock, value and ledger rows it causes; the checks
    // below find them by it.
    const QString entry = value(QStringLiteral("SELECT Id FROM G_LJobEntry WHERE SourceLine_Id = 'SHIP-1'"));
    // Rounded to hundredths first, then written with two decimals: a unit cost of 7.1236 gives
    // 71.236 for ten, 7123.6 hundredths, 7124 after rounding, and the text 71.24.
    const QString cost = QString::number(qRound64(unitCost * 10 * 100) / 100.0, 'f', 2);
    // One entry at the server's cost (the line said 1.00 a unit), the stock out of store 1, 611 debited, 304 credited.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', TotalCost) || ' ' || Chargeable FROM G_LJobEntry "
                                   "WHERE Id = '%1'")
                        .arg(entry)),
              cost + QStringLiteral(" 0"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.3f', Quantity) || ' ' || EntryType || ' ' || BusinessGroup_Id "
                                   "FROM G_LItemEntry WHERE Document_Id = '%1'")
                        .arg(entry)),
              "-10.000 6 1");
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT printf('%.2f', -CostAmount) FROM G_ValueEntry WHERE Document_Id = '%1'").arg(entry)),
        cost);
    // The inner select puts 611 before 304 to match the expected text. With a cost of 71.24 that
    // is 611:71.24:0.00 304:0.00:71.24; a third ledger row for the entry would lengthen the text
    // and fail.
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount) || ':' || "
                             "printf('%.2f', CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id = "
                             "'%1' ORDER BY GLAccount_Id DESC)")
                  .arg(entry)),
        QStringLiteral("611:%1:0.00 304:0.00:%1").arg(cost));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.3f', sum(Quantity)) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                                   "Item_Id = 'A-1001' AND BusinessGroup_Id = '1'")),
              QString::number(stock.toDouble() - 10, 'f', 3));
    EXPECT_EQ(ledger.Faults(), QStringList());

    // Posted twice: the line left the journal, nothing more is written.
    const QString once = books();
    QString why;
    EXPECT_TRUE(post(QStringLiteral("SHIP-1"), &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("SHIP-1"))) << qPrintable(why);
    EXPECT_EQ(books(), once);
}

TEST_F(JobPostingTest, AnEntryOfTheCardIsPostedInPlaceOnce)
{
    TLedgerCheck ledger(db);
    EXPECT_EQ(post(QStringLiteral("JE-1-3")).value(0).ToInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Posted || ' ' || DocumentNo FROM G_LJobEntry WHERE Id = 'JE-1-3'")),
              "1 ЗП00000003");
    const QString once = books();
    QString why;
    EXPECT_TRUE(post(QStringLiteral("JE-1-3"), &why).isEmpty());
    // Unlike a posted journal line, the entry is still there to be found, so the refusal says that
    // it is posted already.
    EXPECT_TRUE(why.contains(QStringLiteral("осчетоводен вече"))) << qPrintable(why);
    EXPECT_EQ(books(), once);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(JobPostingTest, RefusalsWriteNothing)
{
    shipment(QStringLiteral("SHIP-0"), QStringLiteral("0"));
    shipment(QStringLiteral("SHIP-BIG"), QStringLiteral("100000000"));
    db.Execute(QStringLiteral("UPDATE N_Job SET Blocked = 1 WHERE Comp_Id = '1' AND Id = 'ПР000002'"));
    db.Execute(QStringLiteral("INSERT INTO G_LJobJournalLine (Id, Comp_Id, Job_Id, Type, Code, Quantity) VALUES "
                              "('L-BLOCKED', '1', 'ПР000002', 0, '1', 2), ('L-NOJOB', '1', 'НЯМА', 0, '1', 2), "
                              "('L-NOITEM', '1', 'ПР000001', 1, 'НЯМА', 2), ('L-KIND', '1', 'ПР000001', 7, '1', 2)"));
    // The text pins the reason, since an empty answer would also come from a refusal for some
    // other cause. JJL-1-1 is a line the batch test posts, so in its two rows it is the company or
    // the user that is refused, not the line.
    const struct {
        QString doc, user, company, text;
    } cases[] = {
        {"SHIP-0", "SYSADMIN", "1", "нулево количество"},
        {"SHIP-BIG", "SYSADMIN", "1", "A-1001"},
        {"L-BLOCKED", "SYSADMIN", "1", "блокиран"},
        {"L-NOJOB", "SYSADMIN", "1", "няма проект"},
        {"L-NOITEM", "SYSADMIN", "1", "няма артикул"},
        {"L-KIND", "SYSADMIN", "1", "непознат вид"},
        {"JJL-1-1", "SYSADMIN", "2", "няма неосчетоводен"},   // another company's line
        {"JJL-1-1", "IVAN", "1", "няма права"},               // a seller without the finish right
        {"NOTHING", "SYSADMIN", "1", "няма неосчетоводен"},
    };
    TLedgerCheck ledger(db);
    // Counted after the set-up: the two shipments and four lines above raise the last number by
    // six, which an earlier count would blame on the first refusal.
    const QString before = books();
    for (const auto &c : cases) {
        QString why;
        EXPECT_TRUE(post(c.doc, &why, c.user, c.company).isEmpty()) << qPrintable(c.doc);
        EXPECT_TRUE(why.contains(c.text)) << qPrintable(c.doc + QStringLiteral(": ") + why);
        EXPECT_EQ(books(), before) << qPrintable(c.doc);
    }
    EXPECT_EQ(ledger.Faults(), QStringList());
}

TEST_F(JobPostingTest, APostedChargeableEntryIsInvoicedOnceAndKeepsItsAmounts)
{
    // These statements reach the table without the posting routine, so the refusals below must
    // hold for a plain UPDATE or DELETE. Failure() gives an empty text when a statement passes.
    EXPECT_EQ(
        Failure(QStringLiteral("UPDATE G_LJobEntry SET SaleInvoice_Id = 'INV-1', Invoiced = 1 WHERE Id = 'JE-1-1'")),
        QString());
    EXPECT_TRUE(Failure(QStringLiteral("UPDATE G_LJobEntry SET SaleInvoice_Id = 'INV-2' WHERE Id = 'JE-1-1'"))
                    .contains(QStringLiteral("фактуриран вече")));
    // Not posted yet: no invoice takes it.
    EXPECT_FALSE(
        Failure(QStringLiteral("UPDATE G_LJobEntry SET SaleInvoice_Id = 'INV-1' WHERE Id = 'JE-1-3'")).isEmpty());
    // The annulment of the invoice clears the mark; another invoice may take it then.
    EXPECT_EQ(Failure(QStringLiteral("UPDATE G_LJobEntry SET SaleInvoice_Id = NULL, Invoiced = 0 WHERE Id = 'JE-1-1'")),
              QString());
    EXPECT_EQ(
        Failure(QStringLiteral("UPDATE G_LJobEntry SET SaleInvoice_Id = 'INV-2', Invoiced = 1 WHERE Id = 'JE-1-1'")),
        QString());
    EXPECT_FALSE(Failure(QStringLiteral("UPDATE G_LJobEntry SET TotalValue = 1 WHERE Id = 'JE-1-1'")).isEmpty());
    EXPECT_FALSE(Failure(QStringLiteral("DELETE FROM G_LJobEntry WHERE Id = 'JE-1-1'")).isEmpty());
    // Covers both refusals above: an accepted update would show 1, an accepted delete would leave
    // no row to read.
    EXPECT_EQ(value(QStringLiteral("SELECT TotalValue FROM G_LJobEntry WHERE Id = 'JE-1-1'")), "120");
}

}   // namespace JobPostingTestUnit
