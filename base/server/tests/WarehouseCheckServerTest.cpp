// The warehouse check of the kinds 0 to 5 against the running server, as the client runs its procedures (exec through
// RequestValue): each kind goes to its own table or is refused with the reason, a document in the check is refused
// by the sale and the purchase posting with nothing written, and finishing the check lets the posting through. The
// books of the server's database balance after the postings (the ledger checker, read beside the server).
#include "testkit/AppServerFixture.h"
#include "testkit/LedgerCheck.h"

#include "appserver/db/Database.h"

#include <exception>

// Its own scope: the test files of an executable are compiled together in batches.
namespace WarehouseCheckServerTestUnit {

namespace {

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

}   // namespace

class WarehouseCheckServer : public AppServerTest {
protected:
    void TearDown() override
    {
        if (m_ledger) EXPECT_EQ(m_ledger->Faults(), QStringList());
        m_ledger.reset();
        m_db.reset();
        AppServerTest::TearDown();
    }
    // The ledger checker over the server's database, made at the first call (once a login has made the database).
    TLedgerCheck &Ledger()
    {
        if (!m_ledger) {
            m_db = std::make_unique<Database>();
            m_db->Open(DbPath(), QString());
            m_ledger = std::make_unique<TLedgerCheck>(*m_db);
        }
        return *m_ledger;
    }
    // [first value, second value] of the procedure's one row, as texts.
    QStringList Exec(TTestClient &c, const QString &sql)
    {
        Variant v;
        EXPECT_EQ(c.S().RequestValue(-1, sql, QString(), Variant::Null(), v, false), 1) << sql.toStdString();
        QStringList out;
        if (v.IsArray())
            for (const Variant &e : v.Elements()) out << VarToStr(e);
        return out;
    }
    // Sent as DEMO; finished as SYSADMIN (the check card's right).
    QStringList Send(TTestClient &c, const char *document, int kind)
    {
        return Exec(
            c,
            QStringLiteral("exec usp_AddDocumentForCheck '1','%1','%2','DEMO','1','0'").arg(text(document)).arg(kind));
    }
    QStringList Finish(TTestClient &c, const char *document, int kind)
    {
        return Exec(c,
                    QStringLiteral("exec usp_UnlockDocumentFormCheck '1','%1','%2','SYSADMIN','1'")
                        .arg(text(document))
                        .arg(kind));
    }
    QString Peek(const QString &sql)
    {
        Database db;
        db.Open(DbPath(), QString());
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows.first().first());
    }
    QString Status(const char *table, const char *document)
    {
        return Peek(QStringLiteral("SELECT CheckStatus FROM %1 WHERE Id = '%2'").arg(text(table), text(document)));
    }
    // What a posting writes, and the posting's refusal (empty when it posted).
    QString Books()
    {
        return Peek(QStringLiteral(
            "SELECT (SELECT count(*) FROM D_SaleInvoiceHeader) || ' ' || (SELECT count(*) FROM D_PurchInvoiceHeader) "
            "|| ' ' || (SELECT count(*) FROM G_LItemEntry) || ' ' || (SELECT count(*) FROM G_LEntry) || ' ' || "
            "(SELECT count(*) FROM G_ContragentEntry) || ' ' || (SELECT count(*) FROM S_PostingLog)"));
    }
    template <class F> QString Refusal(F post)
    {
        try {
            post();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<TLedgerCheck> m_ledger;
};

TEST_F(WarehouseCheckServer, EachKindGoesToItsTableOrIsRefusedWithItsReason)
{
    auto demo = Client();
    ASSERT_EQ(demo->LogIn(text("DEMO"), text("demo")), 0);
    // A sale document made a credit memo (DocumentType 3) to be sent as one; the demo user's sales role may edit
    // transfers, whose documents (kinds 2 and 5) the inventory package keeps.
    {
        Database db;
        db.Open(DbPath(), QString());
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET DocumentType = 3 WHERE Id = 'SD-1-0002'"));
        db.Query(QStringLiteral("UPDATE N_UserRightsDetail SET EditRight = 1 WHERE Comp_Id = '1' AND Master_Id = "
                                "'SALES' AND Object_Id IN (10410, 10411)"));
    }
    demo = Client();
    ASSERT_EQ(demo->LogIn(text("DEMO"), text("demo")), 0);
    struct TCase {
        const char *document;
        int kind;
        const char *result;
        const char *reason;   // part of the refusal; nullptr: sent
        const char *table;    // where CheckStatus is read after
        const char *status;
    };
    const TCase cases[] = {
        {"SD-1-0001", 0, "1", nullptr, "D_SaleHeader", "1"},
        {"SD-1-0001", 0, "0", "вече е изпратен за проверка", "D_SaleHeader", "1"},
        {"PD-1-0001", 3, "1", nullptr, "D_PurchHeader", "1"},
        {"SD-1-0002", 0, "0", "не е документ за продажба", "D_SaleHeader", "0"},
        {"SD-1-0002", 4, "1", nullptr, "D_SaleHeader", "1"},
        {"PD-1-0002", 1, "0", "не е кредитно известие за покупка", "D_PurchHeader", "0"},
        {"PD-1-0002", 0, "0", "\"PD-1-0002\" не съществува", "D_PurchHeader", "0"},
        {"T-1", 2, "0", "не съществува", "D_TransferHeader", ""},
        {"TRF-1-0001", 2, "1", nullptr, "D_TransferHeader", "1"},
        {"T-1", 5, "0", "не съществува", "D_TransferHeader", ""},
        {"SD-1-0003", 6, "0", "от 0 до 5", "D_SaleHeader", "0"},
        {"SD-2-0001", 0, "0", "не съществува", "D_SaleHeader", "0"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.document) + " kind " + std::to_string(c.kind));
        const QStringList answer = Send(*demo, c.document, c.kind);
        ASSERT_EQ(answer.size(), 2);
        EXPECT_EQ(answer[0], text(c.result));
        if (c.reason)
            EXPECT_TRUE(answer[1].contains(text(c.reason))) << answer[1].toStdString();
        else
            EXPECT_TRUE(answer[1].isEmpty()) << answer[1].toStdString();
        EXPECT_EQ(Status(c.table, c.document), text(c.status));
    }
    // A list is sent all or nothing, of one kind.
    const QStringList list = Exec(*demo,
                                  QStringLiteral("exec usp_AddDocumentsForCheck '1','PD-1-0002;PD-1-0001','3',"
                                                 "'DEMO','1','0'"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], QStringLiteral("-1"));
    EXPECT_TRUE(list[1].contains(QStringLiteral("ДП00000001 вече е изпратен"))) << list[1].toStdString();
    EXPECT_EQ(Status("D_PurchHeader", "PD-1-0002"), QStringLiteral("0"));
}

TEST_F(WarehouseCheckServer, APostingWaitsForTheCheckAndFinishingLetsItThrough)
{
    auto demo = Client();
    ASSERT_EQ(demo->LogIn(text("DEMO"), text("demo")), 0);
    auto admin = Client();
    ASSERT_EQ(admin->LogIn(text("SYSADMIN"), text("admin")), 0);
    Ledger();
    ASSERT_EQ(Send(*demo, "SD-1-0001", 0).value(0), QStringLiteral("1"));
    ASSERT_EQ(Send(*demo, "PD-1-0001", 3).value(0), QStringLiteral("1"));

    // In the check: both postings refused first of all by the gate, in the message table's words, naming the
    // document; nothing written.
    {
        Database db;
        db.Open(DbPath(), QString());
        db.Query(QStringLiteral("UPDATE S_Constants SET Caption = 'Проверката на %1 не е приключила.' "
                                "WHERE Id = 'err_PostDocumentInCheck'"));
    }
    const QString before = Books();
    Variant created;
    EXPECT_EQ(Refusal([&] { demo->S().PostSale(text("SD-1-0001"), created, Variant::Null()); }),
              QStringLiteral("Проверката на ПД00000001 не е приключила."));
    EXPECT_EQ(Refusal([&] { demo->S().PostPurchase(text("PD-1-0001"), created); }),
              QStringLiteral("Проверката на ДП00000001 не е приключила."));
    EXPECT_EQ(Books(), before);
    EXPECT_EQ(Ledger().Faults(), QStringList());

    // Finishing needs the check card's right; it sets CheckStatus 2 once, of the kind's table only.
    EXPECT_LT(demo->S().RequestValue(-1, text("exec usp_UnlockDocumentFormCheck '1','SD-1-0001','0','DEMO','1'"),
                                     QString(), Variant::Null(), created, false),
              0);
    EXPECT_EQ(Status("D_SaleHeader", "SD-1-0001"), QStringLiteral("1"));
    EXPECT_EQ(Finish(*admin, "SD-1-0001", 3),
              (QStringList{QStringLiteral("1"), QStringLiteral("Документ \"SD-1-0001\" не съществува.")}));
    EXPECT_EQ(Finish(*admin, "SD-1-0001", 0), (QStringList{QStringLiteral("0"), QString()}));
    EXPECT_EQ(Status("D_SaleHeader", "SD-1-0001"), QStringLiteral("2"));
    EXPECT_EQ(Finish(*admin, "SD-1-0001", 0).value(1), QStringLiteral("Документ ПД00000001 не е в проверка."));
    EXPECT_EQ(Finish(*admin, "PD-1-0001", 3).value(0), QStringLiteral("0"));
    EXPECT_EQ(Status("D_PurchHeader", "PD-1-0001"), QStringLiteral("2"));
    // A checked document is not sent again.
    EXPECT_TRUE(Send(*demo, "SD-1-0001", 0).value(1).contains(QStringLiteral("вече е проверен")));

    // Checked: both post.
    EXPECT_EQ(Refusal([&] { EXPECT_EQ(demo->S().PostSale(text("SD-1-0001"), created, Variant::Null()), 1); }),
              QString());
    EXPECT_EQ(Refusal([&] { EXPECT_GE(demo->S().PostPurchase(text("PD-1-0001"), created), 0); }), QString());
    EXPECT_NE(Books(), before);
    EXPECT_EQ(Ledger().Faults(), QStringList());
}

}   // namespace WarehouseCheckServerTestUnit
