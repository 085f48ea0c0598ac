// The purchase order's way to stock and books on an in-memory demo database, each run in a unit of work rolled back
// after it: BM_1000LineOrderReceivedAndInvoiced hands a 1,000-line order of company 1 to a buffer (its lines as the
// copy template writes them, not timed), has the server recalculate the buffer (srv_RecalcDocument_8) and posts it
// received and invoiced at once (srv_PostPurchOrder, operation 4): a receipt, an invoice and their entries. Counters:
// the time of one run (ms) and the item entries written. BM_1000LinePostedInvoiceAnnulled annuls the 1,000-line invoice
// such a posting wrote. BM_10000InvoicesListed100Posted lists 10,000 purchase invoices being written as the invoice list
// (10010) reads them, posts the 100 marked ones (every hundredth) one after the other as the list does
// (srv_PostPurchase) and reads the list again: counters listed, posted and left (the rows the second read lists).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_purch_order.
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both the size of the order and the number the final checks expect, since each order line should
// give one item entry and one invoice line.
const int kLines = BenchSize(1000, 10);

// One database for all benchmarks here, built on first use and never deleted. They rely on each
// other's rollback: a committed run would leave behind the fixed Ids 'PO-BENCH' and 'PB-BENCH',
// which the next one inserts again.
Database &orderDatabase()
{
    static Database *db = [] {
        auto *d = new Database;
        SetPackageServerDirs({});
        d->OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
        return d;
    }();
    return *db;
}

// The order PO-BENCH of vendor 2 with n lines over the company's five demo items, and its buffer PB-BENCH with every
// line's quantity to receive and invoice.
void orderAndBuffer(Database &db, int n)
{
    // The caller must already have a unit of work open, because nothing here removes an earlier
    // order with the same Ids.
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, "
        "OrderDate, DocSubType_Id, Contragent_Id, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor, "
        "VATBusPostGroup_Id, DocStatus, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES ('PO-BENCH', '1', 1, '1', "
        "'PORD', 'ПД-БЕНЧ', '20240710', '20240710', '520', '2', 'БАНКА', 0, 'BGN', 1, 'ВЪТР', 1, 'DEMO', "
        "'20240710 09:00:00', '1');"));
    db.Query(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
                 "items(k, code) AS (VALUES (0, 'A-1001'), (1, 'A-1002'), (2, 'A-1003'), (3, 'A-2001'), (4, 'A-2002')) "
                 "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, "
                 "Description, Quantity, DirectUnitCost_ACY, ReceivedQty, VATProdPostGroup_Id) "
                 "SELECT 'POL-BENCH-' || i, '1', 'PO-BENCH', i, 1, 1, 0, code, 'Ред ' || i, 3, 7.35, 0, 'ДДС20' "
                 "FROM n JOIN items ON items.k = i % 5")
                 .arg(n));
    // The update must run before the buffer is filled, since the buffer's lines copy VATPercent,
    // VATLedger and Currency_Id from the order's lines. With quantity 3 at 7.35 each line's value
    // is 22.05. OrderLine_Id keeps the order line's Id and AppliesToDoc_Id the order's, which link
    // the buffer back to the order.
    db.ExecScript(QStringLiteral(
        "UPDATE D_PurchaseLine SET QtyPerUnitOfMeasure = 1, Quantity_Base = Quantity, UnitCost_ACY = "
        "DirectUnitCost_ACY, UnitCost_LCY = DirectUnitCost_ACY, PriceIncludingVAT = 0, Currency_Id = 'BGN', "
        "VATPercent = 20, VATLedger = 1, TotalPrice = round(Quantity * DirectUnitCost_ACY, 2), TotalValue = "
        "round(Quantity * DirectUnitCost_ACY, 2), VATBaseAmount = round(Quantity * DirectUnitCost_ACY, 2), "
        "VATBusPostGroup_Id = 'ВЪТР', BusinessGroup_Id = '1', QtyToReceive = Quantity, QtyToReceive_Base = Quantity "
        "WHERE Master_Id = 'PO-BENCH';"
        "INSERT INTO D_PurchOrderBufHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, DocSubType_Id, "
        "Contragent_Id, PayMethod_Id, Currency_Id, CurrencyFactor, VATBusPostGroup_Id, AppliesToDoc_Id, ToOrderNo, "
        "Operation, VendorInvoiceNo, C_User_Id) VALUES ('PB-BENCH', '1', '1', 'БП-БЕНЧ', '20240711', '520', '2', "
        "'БАНКА', 'BGN', 1, 'ВЪТР', 'PO-BENCH', 'ПД-БЕНЧ', 4, 'Д-БЕНЧ-1', 'DEMO');"
        "INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, OrderLine_Id, Code, Description, "
        "Measure_Id, Quantity, QtyPerUnitOfMeasure, DirectUnitCost_ACY, LineDiscount, VATPercent, VATLedger, "
        "Currency_Id, GenProdPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id) SELECT 'PBL-BENCH-' || Line_No, "
        "Comp_Id, 'PB-BENCH', Line_No, Type, Id, Code, Description, Measure_Id, Quantity, 1, DirectUnitCost_ACY, "
        "LineDiscount, VATPercent, VATLedger, Currency_Id, GenProdPostGroup_Id, VATProdPostGroup_Id, '1' FROM "
        "D_PurchaseLine WHERE Master_Id = 'PO-BENCH';"));
}

// Times the recalculation and the posting together. The results of the two calls are not looked
// at; whether they worked is judged by the number of item entries found afterwards.
void BM_1000LineOrderReceivedAndInvoiced(benchmark::State &state)
{
    Database &db = orderDatabase();
    int entries = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        orderAndBuffer(db, kLines);
        QElapsedTimer t;
        t.start();
        // The buffer's lines are inserted without any totals, so the recalculation has to come
        // before the posting.
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_8"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("PB-BENCH"))});
        // The last argument, 4, is the same operation that the buffer's header carries; the two
        // should be changed together.
        db.CallProcedure(QStringLiteral("srv_PostPurchOrder"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")),
                          Variant(QStringLiteral("PB-BENCH")), Variant::Null(), Variant(4)});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        // Joining the receipt header by Buffer_Id leaves out entries that other documents of the
        // demo wrote. Calling value(0) on an empty list gives a default value instead of reading
        // past its end.
        entries = db.Query(QStringLiteral("SELECT count(*) FROM G_LItemEntry e JOIN D_PurchReceiptHeader h ON "
                                          "h.Comp_Id = e.Comp_Id AND h.Id = e.Document_Id WHERE h.Buffer_Id = "
                                          "'PB-BENCH'"))
                      .rows.value(0)
                      .value(0)
                      .ToInt();
        // Counts every receipt in the database, not only this buffer's. The rollback keeps the
        // number from growing with the rounds.
        state.counters["receipts"] =
            db.Query(QStringLiteral("SELECT count(*) FROM D_PurchReceiptHeader")).rows.value(0).value(0).ToInt();
        // Undoes the order, the buffer and all that the posting wrote; the counts above have to be
        // taken before it.
        work.reset();
    }
    // The temporary string made for the message lives until the call returns, so the pointer
    // passed to it is valid for that time.
    if (entries != kLines)
        state.SkipWithError(
            QStringLiteral("the buffer was not received whole: %1 item entries").arg(entries).toStdString().c_str());
    state.counters["entries"] = entries;
}
BENCHMARK(BM_1000LineOrderReceivedAndInvoiced)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

// The 1,000-line invoice the buffer's posting wrote, annulled (usp_AnnulPurchInvoice: its entries reversed, no
// payments of it to undo); the order, the buffer and its posting are not timed.
void BM_1000LinePostedInvoiceAnnulled(benchmark::State &state)
{
    // Every round needs an invoice not yet annulled, so the whole way from order to posted invoice
    // is repeated in each one, before the timer starts.
    Database &db = orderDatabase();
    int annulled = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        orderAndBuffer(db, kLines);
        db.CallProcedure(QStringLiteral("srv_RecalcDocument_8"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("PB-BENCH"))});
        db.CallProcedure(QStringLiteral("srv_PostPurchOrder"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")),
                          Variant(QStringLiteral("PB-BENCH")), Variant::Null(), Variant(4)});
        // The posting gives the invoice its own Id, so it is looked up by the buffer it came from.
        // If none was written, the count below finds no lines either and the benchmark reports an
        // error.
        const Variant invoice =
            db.Query(QStringLiteral("SELECT Id FROM D_PurchInvoiceHeader WHERE SourceDoc_Id = 'PB-BENCH'"))
                .rows.value(0)
                .value(0);
        QElapsedTimer t;
        t.start();
        // The first four arguments are the same session values that the posting gets, followed by
        // the invoice. The date given, 15 July 2024, is later than the buffer's document date of
        // 11 July.
        db.CallProcedure(QStringLiteral("usp_AnnulPurchInvoice"),
                         {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                          Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")), invoice, Variant(0),
                          Variant(QStringLiteral("бенчмарк")), Variant(QStringLiteral("20240715")), Variant(0)});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        // The Annul flag is on the header, so an invoice's lines are counted all together or not
        // at all. Reaching kLines shows both that the invoice was flagged and that it had every
        // line.
        annulled = db.Query(QStringLiteral("SELECT count(*) FROM D_PurchInvoiceLine l JOIN D_PurchInvoiceHeader h ON "
                                           "h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id WHERE h.SourceDoc_Id = "
                                           "'PB-BENCH' AND h.Annul = 1"))
                       .rows.value(0)
                       .value(0)
                       .ToInt();
        work.reset();
    }
    if (annulled != kLines) state.SkipWithError("the invoice was not annulled whole");
    state.counters["lines"] = annulled;
}
BENCHMARK(BM_1000LinePostedInvoiceAnnulled)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

// 10,000 invoices of company 1 being written, each a copy of the demo invoice PD-1-0001 (its two lines) under its own
// Id and number; not timed.
void invoices(Database &db, int n)
{
    // Reads a table's column names from SQLite, whose table_info returns the name as the second
    // value of each row. Since the lists come from the table itself, a column added to it is
    // copied without a change here.
    auto columns = [&db](const QString &table) {
        QStringList names;
        for (const auto &r : db.Query(QStringLiteral("PRAGMA table_info(%1)").arg(table)).rows) names << VarToStr(r[1]);
        return names;
    };
    // A WITH clause holds for one statement only, so this text is put in front of each of the two
    // inserts.
    const QString numbers =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
    // Two lists in the same order: the columns to fill and the expressions to fill them from. Only
    // entries of the second are replaced, so each expression stays opposite its column.
    QStringList head = columns(QStringLiteral("D_PurchHeader")), headFrom = head;
    // The ^ and $ are needed because replaceInStrings changes any part that matches: without them
    // the "Id" inside Comp_Id or Contragent_Id would be replaced as well.
    headFrom.replaceInStrings(QRegularExpression(QStringLiteral("^Id$")), QStringLiteral("'PI-BENCH-' || i"));
    // Pads the number to eight digits: i = 7 gives БФ00000007.
    headFrom.replaceInStrings(QRegularExpression(QStringLiteral("^DocumentNo$")),
                              QStringLiteral("'БФ' || printf('%08d', i)"));
    // The one source row is joined with all n numbers, which gives n headers. Both lists go to a
    // single arg() call, which fills them in one pass, so the %08d inside the second is not taken
    // for a place marker.
    db.Query(numbers +
             QStringLiteral("INSERT INTO D_PurchHeader (%1) SELECT %2 FROM n, D_PurchHeader WHERE Comp_Id = "
                            "'1' AND Id = 'PD-1-0001'")
                 .arg(head.join(u','), headFrom.join(u',')));
    QStringList line = columns(QStringLiteral("D_PurchaseLine")), lineFrom = line;
    // Line_No is part of the Id because every invoice copies more than one line: invoice 7 gets
    // 'PIL-BENCH-7-1' for its line number 1.
    lineFrom.replaceInStrings(QRegularExpression(QStringLiteral("^Id$")),
                              QStringLiteral("'PIL-BENCH-' || i || '-' || Line_No"));
    // Must build the same text as the header's Id above, or the copied lines would belong to no
    // invoice.
    lineFrom.replaceInStrings(QRegularExpression(QStringLiteral("^Master_Id$")), QStringLiteral("'PI-BENCH-' || i"));
    // The copies get another Master_Id and so do not match the WHERE themselves; two source lines
    // and n = 10,000 give 20,000 rows.
    db.Query(numbers +
             QStringLiteral("INSERT INTO D_PurchaseLine (%1) SELECT %2 FROM n, D_PurchaseLine WHERE Comp_Id "
                            "= '1' AND Master_Id = 'PD-1-0001'")
                 .arg(line.join(u','), lineFrom.join(u',')));
}

void BM_10000InvoicesListed100Posted(benchmark::State &state)
{
    Database &db = orderDatabase();
    // step both selects the invoices to post and gives the expected number, n / step: 10,000 / 100
    // = 100.
    const int n = BenchSize(10000, 200), step = 100;
    int listed = 0, posted = 0, left = 0;
    for (auto _ : state) {
        auto work = std::make_unique<SqlUnitOfWork>(db);   // never committed
        invoices(db, n);
        // The list's own SQL is taken from the database, so the benchmark follows any change made
        // to that query. It is fetched before the timer starts.
        const SqlResult q =
            db.Query(QStringLiteral("SELECT SQLText, OrderBy FROM S_QueryList WHERE Form_Id = 10010 AND Ds_Index = 0"));
        QString list = VarToStr(q.rows.value(0).value(0));
        // The company is written into the text as a literal, because the statement is run below
        // without parameters.
        list.replace(QStringLiteral("@Comp_Id"), QStringLiteral("'1'"));
        if (const QString order = VarToStr(q.rows.value(0).value(1)); !order.isEmpty())
            list += QStringLiteral(" ORDER BY ") + order;
        // The time covers both readings of the list, the choice of the marked invoices and all the
        // postings.
        QElapsedTimer t;
        t.start();
        QStringList marked;
        const SqlResult first = db.Execute(list);
        // The list can also hold the demo's own invoices, so this may be more than n.
        listed = int(first.rows.size());
        const int id = first.columnIndex(QStringLiteral("Id"));
        // The prefix is 9 characters long, so mid(9) is the number: PI-BENCH-300 gives 300 and is
        // marked, PI-BENCH-301 is not. The prefix test is needed because toInt() returns 0 for
        // text that is no number, and 0 % 100 is 0, so other invoices would be marked too.
        for (int i = 0; i < listed; ++i) {
            const QString doc = VarToStr(first.rows[i].value(id));
            if (doc.startsWith(QStringLiteral("PI-BENCH-")) && doc.mid(9).toInt() % step == 0) marked << doc;
        }
        // Declared outside the loop for the final check, so it must start again from 0 in each
        // round.
        posted = 0;
        for (const QString &doc : marked) {
            const SqlResult r =
                db.CallProcedure(QStringLiteral("srv_PostPurchase"),
                                 {Variant(QStringLiteral("1")), Variant(QStringLiteral("1")),
                                  Variant(QStringLiteral("SYSADMIN")), Variant(QStringLiteral("bench")), Variant(doc)});
            // A negative first value means that the invoice was not posted.
            if (r.rows.value(0).value(0).ToInt() >= 0) ++posted;
        }
        // Read inside the same unit of work, before the rollback, so that it sees the postings
        // just made.
        left = int(db.Execute(list).rows.size());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.counters["ms"] = t.nsecsElapsed() / 1e6;
        work.reset();
    }
    // Two conditions: every marked invoice was posted, and each posted one has left the list. With
    // 10,000 listed and 100 posted, 9,900 must remain.
    if (posted != n / step || left != listed - posted)
        state.SkipWithError(QStringLiteral("%1 of %2 marked invoices posted, %3 of %4 left listed")
                                .arg(posted)
                                .arg(n / step)
                                .arg(left)
                                .arg(listed)
                                .toStdString()
                                .c_str());
    state.counters["listed"] = listed;
    state.counters["posted"] = posted;
    state.counters["left"] = left;
}
BENCHMARK(BM_10000InvoicesListed100Posted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
