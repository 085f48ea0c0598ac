// The posting of sale credit memos through the real server's method PostSaleCrMemo, as the memos' list and card call
// it: a memo applied to its invoice and one not applied, with their entries, their VAT per rate and their document of
// the sales VAT ledger; a memo taking back more than its invoice has left, a memo of an annulled invoice or of none,
// another company's memo and a user without the right are refused with the reason and change nothing. After every
// posting the books of the server's database have no fault (testkit/LedgerCheck.h); two sessions posting at once
// never take back more than the invoice has left.
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "platform/net/NetErrors.h"
#include "platform/rtl/DateUtils.h"

#include <atomic>
#include <thread>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleCrMemoServerTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    if (array.IsArray())
        for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

// The server's refusal of a memo's posting; empty when it posted.
QString refusal(TTestClient &c, const QString &memo, bool apply = true)
{
    Variant created;
    try {
        c.S().PostSaleCrMemo(memo, created, apply);
    } catch (const EServerError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

}   // namespace

class SaleCrMemoServer : public AppServerTest {
protected:
    void TearDown() override
    {
        if (m_ledger) EXPECT_EQ(m_ledger->Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The checker over the server's database, made at the first call (once a login has made the database).
    TLedgerCheck &Books()
    {
        if (!m_ledger) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return *m_ledger;
    }
    // The demo's sale document SD-1-0001 posted (customer 1, by bank: 10 x A-1001 at 9.60 and 2 x A-2001 at 58.00,
    // 212.00 without VAT, 254.40 with it, all of it open): the invoice's id.
    QString postedInvoice(TTestClient &c)
    {
        Variant created;
        EXPECT_EQ(c.S().PostSale(QStringLiteral("SD-1-0001"), created, Variant::Null()), 1);
        EXPECT_EQ(Books().Faults(), QStringList());
        return texts(created).value(0);
    }
    // An unposted credit memo of customer 1 correcting the invoice given, written as the memo card saves it, with
    // lines "Type|Code|quantity|price|VAT percent".
    void memo(TTestClient &c, const QString &id, const QString &invoice, const QStringList &lines)
    {
        QString sql = QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, "
                                     "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                                     "PriceIncludingVAT, Currency_Id, C_User_Id, DocSubType_Id, AppliesToDoc_Id) "
                                     "VALUES ('%1', '1', 3, '1', '%1', '20240610', 0, '1', 'БАНКА', 0, 0, 'BGN', "
                                     "'DEMO', '102', '%2');")
                          .arg(id, invoice);
        int n = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'|');
            ++n;
            sql += QStringLiteral("\nINSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                                  "Quantity, UnitPrice, UnitPrice_LCY, VATPercent) VALUES ('%1-%2', '1', '%1', %2, "
                                  "%3, '%4', '%4', %5, %6, %6, %7);")
                       .arg(id)
                       .arg(n)
                       .arg(f[0], f[1], f[2], f[3], f[4]);
        }
        ASSERT_EQ(c.S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    // One value of a query of the server's database, read beside the server (SQLite), ?1 the id given.
    QString value(const QString &select, const QString &id = QString())
    {
        Books();
        return VarToStr(m_db->Query(select, {Variant(id)}).rows.value(0).value(0));
    }
    // Everything a credit memo's posting writes or changes, counted: a refusal leaves each as it was.
    QString state()
    {
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM D_SaleHeader) || ' ' || (SELECT count(*) FROM D_SaleLine) || ' ' || "
            "(SELECT count(*) FROM D_SaleCrMemoHeader) || ' ' || (SELECT count(*) FROM D_SaleCrMemoLine) || ' ' || "
            "(SELECT count(*) FROM G_LEntry) || ' ' || (SELECT count(*) FROM G_VATEntry) || ' ' || "
            "(SELECT count(*) FROM G_VATDocument) || ' ' || (SELECT count(*) FROM G_LItemEntry) || ' ' || "
            "(SELECT count(*) FROM G_ValueEntry) || ' ' || (SELECT count(*) FROM G_ContragentEntry) || ' ' || "
            "(SELECT count(*) FROM G_ContragentEntryDetail) || ' ' || (SELECT printf('%.3f', sum(ReturnedQty)) "
            "FROM D_SaleInvoiceLine) || ' ' || (SELECT printf('%.2f', sum(ifnull(Remaining, 0))) FROM "
            "D_SaleInvoiceHeader) || ' ' || (SELECT ifnull(max(LastNo), '') FROM N_SeriesNo)"));
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

// Two memos on one invoice: the first, of goods at 20 % and a price reduction at 9 %, applied to the invoice; the
// second not applied. Each is answered [memo id, "", number, applied], brings its goods back into the store, writes
// each rate's VAT as its lines' VAT, and is listed by the sales VAT ledger as a credit memo ('03').
TEST_F(SaleCrMemoServer, AMemoAppliedAndAMemoNotAppliedPostWithTheirVatPerRate)
{
    auto c = LoggedIn();
    const QString inv = postedInvoice(*c);
    ASSERT_FALSE(inv.isEmpty());
    const QString stock =
        QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND Item_Id = ?1");
    const double paintBefore = value(stock, QStringLiteral("A-2001")).toDouble();
    const double cementBefore = value(stock, QStringLiteral("A-1001")).toDouble();

    struct {
        const char *id;
        QStringList lines;
        bool apply;
        const char *vat;    // each rate's percent, base and VAT, as the VAT entries hold them
        double applied;     // the answer's applied amount
        const char *open;   // what is open of the invoice after it, then of the memo
    } cases[] = {
        {"CM-S1",
         {"1|A-2001|2|58|20", "2|702|1|10|9"},
         true,
         "9.00:-10.00:-0.90 20.00:-116.00:-23.20",
         150.10,
         "104.30 0.00"},
        {"CM-S2", {"1|A-1001|1|9.6|20"}, false, "20.00:-9.60:-1.92", 0, "104.30 -11.52"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        const QString id = QString::fromLatin1(k.id);
        memo(*c, id, inv, k.lines);
        Variant created;
        ASSERT_EQ(c->S().PostSaleCrMemo(id, created, k.apply), 1);
        const QStringList answer = texts(created);
        ASSERT_EQ(answer.size(), 4);
        const QString m = answer[0];
        EXPECT_EQ(answer[1], QString());
        EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo FROM D_SaleCrMemoHeader WHERE Id = ?1"), m), answer[2]);
        EXPECT_DOUBLE_EQ(answer[3].toDouble(), k.applied);
        EXPECT_EQ(value(QStringLiteral("SELECT AppliesToDocID || '|' || SourceDoc_Id || '|' || printf('%.2f', Applied) "
                                       "FROM D_SaleCrMemoHeader WHERE Id = ?1"),
                        m),
                  inv + u'|' + id + u'|' + QString::number(k.applied, 'f', 2));
        // The VAT per rate is its lines' VAT, and the ledger lists the memo as a credit memo.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(v, ' ') FROM (SELECT printf('%.2f:%.2f:%.2f', VATPercent, "
                                       "VATBase, VATAmount) AS v FROM G_VATEntry WHERE Document_Id = ?1 ORDER BY "
                                       "VATPercent)"),
                        m),
                  QString::fromLatin1(k.vat));
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DocType) FROM G_VATDocument WHERE Document_Id = ?1"), m),
                  QStringLiteral("03"));
        // What is open of the invoice and of the memo: applying closes what it can, never past zero.
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', (SELECT Remaining FROM dv_ContragentEntry WHERE "
                                       "Document_Id = '") +
                            inv +
                            QStringLiteral("')) || ' ' || printf('%.2f', (SELECT Remaining FROM dv_ContragentEntry "
                                           "WHERE Document_Id = ?1))"),
                        m),
                  QString::fromLatin1(k.open));
        EXPECT_EQ(Books().Faults(), QStringList());
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = ?1"), id), QStringLiteral("0"));
    }
    // The goods came back into the store, and the invoice counts what came back of each line.
    EXPECT_DOUBLE_EQ(value(stock, QStringLiteral("A-2001")).toDouble(), paintBefore + 2);
    EXPECT_DOUBLE_EQ(value(stock, QStringLiteral("A-1001")).toDouble(), cementBefore + 1);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(v, ' ') FROM (SELECT Code || ':' || printf('%.0f', "
                                   "ReturnedQty) AS v FROM D_SaleInvoiceLine WHERE Master_Id = ?1 ORDER BY Line_No)"),
                    inv),
              QStringLiteral("A-1001:1 A-2001:2"));
}

// A memo may take back no more of an item, in quantity or in value, than its invoice has left after the memos
// before it, no item the invoice did not sell, and no more money than is left of the invoice; it must name a standing invoice of the session's
// company. Each refusal reaches the client with its reason and leaves every table as it was.
TEST_F(SaleCrMemoServer, AMemoAboveWhatItsInvoiceHasLeftOrOfNoStandingInvoiceIsRefusedAndChangesNothing)
{
    auto c = LoggedIn();
    auto admin = LoggedIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin"));
    const QString inv = postedInvoice(*c);
    ASSERT_FALSE(inv.isEmpty());
    // All the paint and 4 of the 10 bags of cement come back: 154.40 without VAT, 185.28 with it; 69.12 of the
    // invoice is left.
    memo(*c, QStringLiteral("CM-OK"), inv, {"1|A-2001|2|58|20", "1|A-1001|4|9.6|20"});
    Variant created;
    ASSERT_EQ(c->S().PostSaleCrMemo(QStringLiteral("CM-OK"), created, true), 1);
    EXPECT_DOUBLE_EQ(texts(created).value(3).toDouble(), 185.28);
    EXPECT_EQ(Books().Faults(), QStringList());

    // A second invoice, annulled: a memo of it is refused.
    Variant annulled, reversed;
    ASSERT_EQ(c->S().PostSale(QStringLiteral("SD-1-0003"), annulled, Variant::Null()), 1);
    const QString gone = texts(annulled).value(0);
    ASSERT_EQ(admin->S().AnnulDocument(gone, 2, QStringLiteral("Сгрешен клиент"), EncodeDate(2024, 6, 10),
                                       Variant::Null(), reversed),
              0);
    EXPECT_EQ(Books().Faults(), QStringList());

    struct {
        const char *id;
        QString invoice;
        QStringList lines;
        const char *expected;
    } cases[] = {
        {"CM-X1", inv, {"1|A-2001|1|58|20"}, "връща 1, а по фактура"},
        {"CM-X2", inv, {"1|A-1001|7|9.6|20"}, "връща 7, а по фактура"},
        {"CM-X3", inv, {"1|A-1003|1|14.9|20"}, "връща 1, а по фактура"},
        {"CM-X4", inv, {"1|A-1001|1|57.61|20"}, "взема обратно 57.61 без ДДС, а от стойността на артикула"},
        {"CM-X7", inv, {"2|702|1|57.61|20"}, "остават 69.12 след известията"},
        {"CM-X5", QStringLiteral("NO-SUCH"), {"2|702|1|1|20"}, "фирмата няма осчетоводена фактура \"NO-SUCH\""},
        {"CM-X6", gone, {"1|A-2001|1|58|20"}, "Не може да се осчетоводи кредитно известие към анулиран документ"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.id);
        const QString id = QString::fromLatin1(k.id);
        memo(*c, id, k.invoice, k.lines);
        const QString before = state();
        for (bool apply : {true, false}) {
            const QString why = refusal(*c, id, apply);
            EXPECT_TRUE(why.contains(QString::fromUtf8(k.expected))) << why.toStdString();
            EXPECT_EQ(state(), before);
        }
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = ?1"), id), QStringLiteral("1"));
    }
    // What is left of the invoice, to the cent, still posts: 57.60 without VAT, 69.12 with it.
    memo(*c, QStringLiteral("CM-REST"), inv, {"2|702|1|57.6|20"});
    ASSERT_EQ(c->S().PostSaleCrMemo(QStringLiteral("CM-REST"), created, true), 1);
    EXPECT_DOUBLE_EQ(texts(created).value(3).toDouble(), 69.12);
    EXPECT_EQ(
        value(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"), inv),
        QStringLiteral("0.00"));
    EXPECT_EQ(Books().Faults(), QStringList());

    // The session's company is the company of the posting: company 2's session finds no memo CM-X1.
    auto second = Client();
    ASSERT_EQ(second->LogIn(QStringLiteral("DEMO"), QStringLiteral("demo"), QStringLiteral("1"), QStringLiteral("2")),
              0);
    const QString before = state();
    EXPECT_TRUE(refusal(*second, QStringLiteral("CM-X1")).contains(QStringLiteral("Фирмата няма кредитно известие")));
    EXPECT_EQ(state(), before);
}

// The server checks the session's user: the store's user, who may not finish credit memos, posts none, whatever the
// client asks; the seller then posts the same memo, once.
TEST_F(SaleCrMemoServer, AUserWithoutTheRightPostsNoMemo)
{
    auto store = Client();
    ASSERT_EQ(store->LogIn(QStringLiteral("MARIA"), QStringLiteral("maria2024"), QStringLiteral("2")), 0);
    auto seller = LoggedIn();
    const QString before = state();
    for (bool apply : {true, false})
        EXPECT_TRUE(refusal(*store, QStringLiteral("CM-1-0001"), apply)
                        .contains(QStringLiteral("няма права за приключване на кредитни известия. Документ "
                                                 "CM-1-0001 не е осчетоводен")));
    EXPECT_EQ(state(), before);
    // The demo memo: 3 bags of cement and their transport back of invoice ФГ-0000000904, which is paid: applying it
    // closes nothing.
    Variant created;
    ASSERT_EQ(seller->S().PostSaleCrMemo(QStringLiteral("CM-1-0001"), created, true), 1);
    EXPECT_DOUBLE_EQ(texts(created).value(3).toDouble(), 0.0);
    EXPECT_EQ(Books().Faults(), QStringList());
    const QString after = state();
    EXPECT_TRUE(refusal(*seller, QStringLiteral("CM-1-0001")).contains(QStringLiteral("осчетоводено вече")));
    EXPECT_EQ(state(), after);
}

// Two sessions post at once the same memo, or two memos of one invoice that together take back more than it has
// left: one posts, the other is refused with its reason, and the invoice never gives back more than it sold.
TEST_F(SaleCrMemoServer, TwoSessionsPostingAtOnceNeverTakeBackMoreThanTheInvoiceHasLeft)
{
    auto c = LoggedIn();
    const QString inv = postedInvoice(*c);
    ASSERT_FALSE(inv.isEmpty());
    const quint16 port = Server->Port();
    struct {
        const char *first, *second;
        const char *refusal;
    } rounds[] = {
        {"CM-T1", "CM-T1", "осчетоводено вече"},
        {"CM-T2", "CM-T3", "връща 3, а по фактура"},
    };
    // Of the 10 bags of cement the first round's memo takes 6; then each of the second round's takes 3 of the 4
    // left, so only one of them may post.
    memo(*c, QStringLiteral("CM-T1"), inv, {"1|A-1001|6|9.6|20"});
    memo(*c, QStringLiteral("CM-T2"), inv, {"1|A-1001|3|9.6|20"});
    memo(*c, QStringLiteral("CM-T3"), inv, {"1|A-1001|3|9.6|20"});
    for (const auto &r : rounds) {
        SCOPED_TRACE(r.first);
        std::atomic<int> posted{0}, refused{0}, other{0}, ready{0};
        auto worker = [&](const QString &user, const QString &pass, const QString &memoId) {
            TTestClient client(port);   // a client lives on the thread that uses it
            if (client.LogIn(user, pass) != 0) {
                ++other;
                return;
            }
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            Variant created;
            try {
                if (client.S().PostSaleCrMemo(memoId, created, true) == 1)
                    ++posted;
                else
                    ++other;
            } catch (const EServerError &e) {
                if (QString::fromUtf8(e.what()).contains(QString::fromUtf8(r.refusal)))
                    ++refused;
                else
                    ++other;
            }
        };
        std::thread t1(worker, QStringLiteral("DEMO"), QStringLiteral("demo"), QString::fromLatin1(r.first));
        std::thread t2(worker, QStringLiteral("IVAN"), QStringLiteral("ivan2024"), QString::fromLatin1(r.second));
        t1.join();
        t2.join();
        EXPECT_EQ(posted.load(), 1);
        EXPECT_EQ(refused.load(), 1);
        EXPECT_EQ(other.load(), 0);
        EXPECT_EQ(Books().Faults(), QStringList());
    }
    // 6 and 3 came back, and the invoice is open by its total less the two memos.
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.0f', sum(ReturnedQty)) FROM D_SaleInvoiceLine WHERE Master_Id = "
                                   "?1 AND Code = 'A-1001'"),
                    inv),
              QStringLiteral("9"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || ' ' || printf('%.2f', sum(TotalVAT_LCY)) FROM "
                                   "D_SaleCrMemoHeader WHERE AppliesToDocID = ?1"),
                    inv),
              QStringLiteral("2 103.68"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT printf('%.2f', Remaining) FROM dv_ContragentEntry WHERE Document_Id = ?1"), inv),
        QStringLiteral("150.72"));
}

}   // namespace SaleCrMemoServerTestUnit
