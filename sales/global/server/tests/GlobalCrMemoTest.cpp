// The global sale credit memos' routines and the global documents' checks on the demo database with a few posted
// credit memos of its customers: posting writes one posted credit memo (IsGlobalCrMemo 1) with the recalculated
// totals to the cent, its VAT entries below 0 per rate and its ledger document '03', stamps its number on its
// sources and posts once; each refusal writes nothing; the annulment reverses the VAT exactly and releases the
// sources; the delete releases an unposted one's lines; a global invoice's posting stamps its source invoices and its
// annulment takes the stamp off; fn_CheckGlobalDuplicateLine names the lines another global document holds and
// fn_CheckInvoiceDiffBGID the receipts of other business groups. The ledger checker finds no fault after any of it.
#include "appserver/db/tests/RoutineDbTest.h"
#include "testkit/LedgerCheck.h"

#include <gtest/gtest.h>

#include <memory>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GlobalCrMemoTestUnit {

namespace {

class GlobalCrMemo : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // Three posted credit memos outside the VAT ledger (two of Тракия Трейд ООД, one of another customer), and an
        // unposted global credit memo of Тракия Трейд ООД holding the lines of the first two.
        db.ExecScript(QStringLiteral(
            "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, PostingDate, "
            "Contragent_Id, Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger) VALUES "
            "('CMS-1', '1', '1', 'КИ-T-1', '20240605', '20240605', '1', 'BGN', 55.00, 62.25, 1), "
            "('CMS-2', '1', '1', 'КИ-T-2', '20240606', '20240606', '1', 'BGN', 7.35, 8.82, 1), "
            "('CMS-3', '1', '1', 'КИ-T-3', '20240606', '20240606', '2', 'BGN', 5.00, 6.00, 1);"
            "INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
            "UnitPrice_LCY, VATPercent, TotalValue, TotalValue_LCY) VALUES "
            "('CMS-1-L1', '1', 'CMS-1', 1, 1, 'A-1001', 'Цимент', 3, 10.00, 20, 30.00, 30.00), "
            "('CMS-1-L2', '1', 'CMS-1', 2, 2, 'УСЛ', 'Услуга', 2, 12.50, 9, 25.00, 25.00), "
            "('CMS-2-L1', '1', 'CMS-2', 1, 1, 'A-1003', 'Лепило', 1, 7.35, 20, 7.35, 7.35), "
            "('CMS-3-L1', '1', 'CMS-3', 1, 1, 'A-1003', 'Лепило', 1, 5.00, 20, 5.00, 5.00);"
            "INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentDate, "
            "Contragent_Id, Currency_Id, PayMethod_Id) VALUES "
            "('GCM-T-1', '1', '1', 'ГЛОБ-КИ', '20240612', '1', 'BGN', 'БАНКА');"
            "INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, "
            "UnitPrice, VATPercent, SrcLine_Id) VALUES "
            "('GCM-T-1-L1', '1', 'GCM-T-1', 1, 1, 'A-1001', 'Цимент', 3, 10.00, 20, 'CMS-1-L1'), "
            "('GCM-T-1-L2', '1', 'GCM-T-1', 2, 2, 'УСЛ', 'Услуга', 2, 12.50, 9, 'CMS-1-L2'), "
            "('GCM-T-1-L3', '1', 'GCM-T-1', 3, 1, 'A-1003', 'Лепило', 1, 7.35, 20, 'CMS-2-L1');"
            "UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' AND Object_Id IN (10710, 10711);"
            "INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, "
            "DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight) "
            "SELECT '1', 'SALES', 10741, 1, 1, 1, 1, 1, 1, 1, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM "
            "N_UserRightsDetail WHERE Comp_Id = '1' AND Master_Id = 'SALES' AND Object_Id = 10741);"));
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    QList<Variant> call(const char *routine, const QList<Variant> &args, QString *why = nullptr)
    {
        QList<Variant> all{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                           Variant(QStringLiteral("S1"))};
        all.append(args);
        try {
            return db.CallProcedure(QString::fromLatin1(routine), all).rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QList<Variant> post(const char *doc, int kind = 3, QString *why = nullptr)
    {
        return call("srv_PostGlobalDoc", {Variant(QString::fromLatin1(doc)), Variant(kind)}, why);
    }
    QString value(const QString &select, const QList<Variant> &params = {})
    {
        SqlParams bound;
        bound.positional = params;
        return VarToStr(db.Query(select, bound).rows.value(0).value(0));
    }
    // The rows of a query as the client's text sends it (table functions in FROM), each a text of its cells.
    QStringList rows(const QString &select)
    {
        QStringList out;
        for (const QList<Variant> &r : db.Execute(select).rows) {
            QStringList cells;
            for (const Variant &v : r) cells << VarToStr(v);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // What a posting writes, to compare before and after a refusal.
    QString written()
    {
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM D_SaleCrMemoHeader) || '|' || (SELECT count(*) FROM D_SaleCrMemoLine) || '|' "
            "|| (SELECT count(*) FROM G_VATEntry) || '|' || (SELECT count(*) FROM G_VATDocument) || '|' || "
            "(SELECT group_concat(ifnull(GlobalCrMemoNo, '-'), ',') FROM D_SaleCrMemoHeader) || '|' || "
            "(SELECT group_concat(GlobDocIsPosted, ',') FROM D_GlobalSaleCrMemoHeader) || '|' || "
            "(SELECT ifnull(max(LastNo), 0) FROM N_SeriesNo WHERE Serie_Id = 'GKI')"));
    }
    QString user = QStringLiteral("DEMO");   // a seller
    std::unique_ptr<TLedgerCheck> ledger;
};

}   // namespace

TEST_F(GlobalCrMemo, PostingWritesThePostedCreditMemoItsVATAndTheStampsOnce)
{
    const QList<Variant> row = post("GCM-T-1");
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[0].ToInt(), 0);
    const QString id = VarToStr(row[1][VarArrayLowBound(row[1])]);
    const QString number = VarToStr(row[1][VarArrayLowBound(row[1]) + 1]);
    EXPECT_EQ(number, QStringLiteral("ГК00000001"));
    // 3 x 10.00 + 7.35 = 37.35 at 20 % (VAT 7.47), 2 x 12.50 = 25.00 at 9 % (VAT 2.25): 62.35 net, 72.07 in all.
    EXPECT_EQ(value(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVAT_LCY || '|' || IsGlobalCrMemo || '|' || "
                                   "SourceDoc_Id || '|' || Contragent_Id || '|' || DocumentDate || '|' || Series_Id "
                                   "FROM D_SaleCrMemoHeader WHERE Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("62.35|72.07|1|GCM-T-1|1|20240612|GKI"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Line_No || ':' || TotalValue_LCY, ',') FROM (SELECT * FROM "
                                   "D_SaleCrMemoLine WHERE Master_Id = ?1 ORDER BY Line_No)"),
                    {Variant(id)}),
              QStringLiteral("1:30,2:25,3:7.35"));
    EXPECT_EQ(value(QStringLiteral("SELECT GlobDocIsPosted || '|' || PostedDoc_Id || '|' || DocumentNo FROM "
                                   "D_GlobalSaleCrMemoHeader WHERE Id = 'GCM-T-1'")),
              QStringLiteral("1|") + id + QLatin1Char('|') + number);
    // The sources belong to it; the third memo, of another customer, stays free.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Id, ifnull(GlobalCrMemoNo, '-') FROM D_SaleCrMemoHeader WHERE Id LIKE "
                            "'CMS-%' ORDER BY Id")),
        QStringList({QStringLiteral("CMS-1|") + number, QStringLiteral("CMS-2|") + number, QStringLiteral("CMS-3|-")}));
    // Its VAT per rate, taken back (below 0), as its lines give it; the ledger lists it as a credit memo ('03').
    EXPECT_EQ(rows(QStringLiteral("SELECT VATPercent, VATBase, VATAmount FROM G_VATEntry WHERE Document_Id = '") + id +
                   QStringLiteral("' ORDER BY VATPercent")),
              QStringList({QStringLiteral("9|-25|-2.25"), QStringLiteral("20|-37.35|-7.47")}));
    EXPECT_EQ(value(QStringLiteral("SELECT DocType || '|' || DocumentNo || '|' || Side FROM G_VATDocument WHERE "
                                   "Document_Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("03|") + number + QStringLiteral("|1"));
    // A second posting is refused and writes nothing.
    const QString before = written();
    QString why;
    EXPECT_TRUE(post("GCM-T-1", 3, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("вече е осчетоводен"))) << why.toStdString();
    EXPECT_EQ(written(), before);
}

// The further pages' fields of the global credit memo are kept by the posted credit memo it becomes.
TEST_F(GlobalCrMemo, ThePostedCreditMemoKeepsTheFurtherPagesFields)
{
    db.ExecScript(QStringLiteral(
        "UPDATE D_GlobalSaleCrMemoHeader SET Absolute_No = '0000000777', PayTerm_Id = '30', DueDate = '20240712', "
        "GenBusPostGroup_Id = 'ВЪТР', VATBusPostGroup_Id = 'ДДС-БГ', PurchType163a = 1, User_Id = 'DEMO', "
        "ReasonNotCalcVAT = 'чл. 28 от ЗДДС', LedgerSubjectType = 'Стоки', Receiver = 'Иван Петров', "
        "ThirdSideOfDeal = 1, DealKind = '11', StatProcedure = '1', TermsOfDelivery = 'EXW', TransportType = '3', "
        "TransportCountry = 'BG', ToInvoiceNo = 'ФГ-0000000904', ToInvoiceDate = '20240529' WHERE Id = 'GCM-T-1';"));
    const QList<Variant> row = post("GCM-T-1");
    ASSERT_EQ(row.size(), 2);
    ASSERT_EQ(row[0].ToInt(), 0);
    const QString id = VarToStr(row[1][VarArrayLowBound(row[1])]);
    EXPECT_EQ(value(QStringLiteral("SELECT Absolute_No || '|' || PayTerm_Id || '|' || DueDate || '|' || "
                                   "GenBusPostGroup_Id || '|' || VATBusPostGroup_Id || '|' || PurchType163a || '|' || "
                                   "User_Id || '|' || ReasonNotCalcVAT || '|' || LedgerSubjectType || '|' || Receiver "
                                   "|| '|' || ThirdSideOfDeal || '|' || DealKind || '|' || StatProcedure || '|' || "
                                   "TermsOfDelivery || '|' || TransportType || '|' || TransportCountry || '|' || "
                                   "ToInvoiceNo || '|' || ToInvoiceDate FROM D_SaleCrMemoHeader WHERE Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("0000000777|30|20240712|ВЪТР|ДДС-БГ|1|DEMO|чл. 28 от ЗДДС|Стоки|Иван Петров|1|11|1|EXW|3|"
                             "BG|ФГ-0000000904|20240529"));
}

TEST_F(GlobalCrMemo, PostingRefusesWhatItCannotTakeAndWritesNothing)
{
    struct TCase {
        const char *user;
        const char *setup;
        int kind;
        const char *reason;
    } cases[] = {
        {"DEMO", "", 4, "kind 4"},
        {"DEMO", "", 2, "няма глобален документ"},
        {"DEMO", "UPDATE D_SaleCrMemoHeader SET Annulled = 1 WHERE Id = 'CMS-2'", 3,
         "Ред 3 на глобалния документ от 12.06.2024 е от анулирано кредитно известие КИ-T-2"},
        {"DEMO", "UPDATE D_GlobalSaleCrMemoLine SET SrcLine_Id = 'CMS-3-L1' WHERE Id = 'GCM-T-1-L3'", 3,
         "кредитно известие КИ-T-3 на друг контрагент"},
        {"DEMO", "UPDATE D_GlobalSaleCrMemoLine SET SrcLine_Id = 'CMS-1-L1' WHERE Id = 'GCM-T-1-L3'", 3,
         "повтаря ред на кредитно известие"},
        {"DEMO", "UPDATE D_SaleCrMemoHeader SET GlobalCrMemoNo = 'ГК00000077' WHERE Id = 'CMS-2'", 3,
         "взето в глобален документ ГК00000077"},
        {"DEMO", "UPDATE D_SaleCrMemoHeader SET IsGlobalCrMemo = 1 WHERE Id = 'CMS-1'", 3, "на друг глобален документ"},
        {"DEMO", "DELETE FROM D_GlobalSaleCrMemoLine", 3, "няма редове"},
        // A source in the VAT ledger (marked so, or listed by it though marked out) and a line of no source.
        {"DEMO", "UPDATE D_SaleCrMemoHeader SET DoNotIncInVATLedger = 0 WHERE Id = 'CMS-2'", 3,
         "Ред 3 на глобалния документ от 12.06.2024 е от кредитно известие КИ-T-2, включено в дневника за продажби"},
        {"DEMO",
         "INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate) VALUES ('1', "
         "'CMS-1', 1, '03', 'КИ-T-1', '20240605')",
         3, "Ред 1 на глобалния документ от 12.06.2024 е от кредитно известие КИ-T-1, включено в дневника за продажби"},
        {"DEMO", "UPDATE D_GlobalSaleCrMemoLine SET SrcLine_Id = NULL WHERE Id = 'GCM-T-1-L2'", 3,
         "Ред 2 на глобалния документ от 12.06.2024 не е взет от осчетоводено кредитно известие извън дневника"},
        {"DEMO", "UPDATE D_GlobalSaleCrMemoHeader SET DocSubType_Id = NULL", 3, "няма серия"},
        {"MARIA", "", 3, "10741"},
    };
    for (const TCase &c : cases) {
        db.BeginTransaction();
        if (*c.setup) db.Execute(QString::fromUtf8(c.setup));
        const QString before = written();
        user = QString::fromLatin1(c.user);
        QString why;
        EXPECT_TRUE(post("GCM-T-1", c.kind, &why).isEmpty()) << c.setup;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_EQ(written(), before) << c.setup;
        db.Rollback();
    }
}

TEST_F(GlobalCrMemo, AnAnnulmentReversesTheVATAndReleasesTheSources)
{
    const QMap<QString, qint64> before = ledger->Balances();
    const QList<Variant> row = post("GCM-T-1");
    ASSERT_EQ(row.value(0).ToInt(), 0);
    const QString id = VarToStr(row[1][VarArrayLowBound(row[1])]);
    // A seller may not annul; the refusal writes nothing.
    QString why;
    const QString posted = written();
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(QStringLiteral("GCM-T-1")), Variant(3), Variant(QStringLiteral("грешка")),
                      Variant(QStringLiteral("20240615"))},
                     &why)
                    .isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("10741"))) << why.toStdString();
    EXPECT_EQ(written(), posted);
    user = QStringLiteral("SYSADMIN");
    ASSERT_EQ(call("srv_AnnulGlobalDoc",
                   {Variant(id), Variant(3), Variant(QStringLiteral("грешка")), Variant(QStringLiteral("20240615"))})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("SELECT Annulled || '|' || AnnulDescr FROM D_SaleCrMemoHeader WHERE Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("1|грешка"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(CAST(round(VATAmount * 100) AS INTEGER)) || '|' || "
                                   "sum(CAST(round(VATBase * 100) AS INTEGER)) FROM G_VATEntry WHERE Document_Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("0|0"));
    // Its sources carry no stamp (the demo's own global credit memo keeps its source's).
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleCrMemoHeader WHERE GlobalCrMemoNo IS NOT NULL AND Id "
                                   "IN ('CMS-1', 'CMS-2')")),
              QStringLiteral("0"));
    EXPECT_EQ(ledger->Restored(before), QStringList());
    // Released, the sources go into another global credit memo.
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentDate, "
        "Contragent_Id, Currency_Id) VALUES ('GCM-T-2', '1', '1', 'ГЛОБ-КИ', '20240616', '1', 'BGN');"
        "INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, VATPercent, "
        "SrcLine_Id) VALUES ('GCM-T-2-L1', '1', 'GCM-T-2', 1, 1, 7.35, 20, 'CMS-2-L1');"));
    EXPECT_EQ(post("GCM-T-2").value(0).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT GlobalCrMemoNo FROM D_SaleCrMemoHeader WHERE Id = 'CMS-2'")),
              QStringLiteral("ГК00000002"));
}

TEST_F(GlobalCrMemo, ADeleteReleasesAnUnpostedOneOnlyAndTheRemovalTakesOutTheListedMemosLines)
{
    QList<Variant> r = call("srv_ReplaceDocsFromGlobal", {Variant(QStringLiteral("('CMS-2')")), Variant(3)});
    EXPECT_EQ(r.value(0).ToInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_GlobalSaleCrMemoLine WHERE Master_Id = 'GCM-T-1'")),
              QStringLiteral("2"));
    EXPECT_EQ(call("srv_DeleteGlobalDoc", {Variant(QStringLiteral("GCM-T-1")), Variant(3)}).value(0).ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_GlobalSaleCrMemoLine WHERE Master_Id = 'GCM-T-1'")),
              QStringLiteral("0"));
    // A posted one is not deleted.
    db.ExecScript(QStringLiteral("INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Quantity, "
                                 "UnitPrice, VATPercent, SrcLine_Id) VALUES ('GCM-T-1-L9', '1', 'GCM-T-1', 1, 1, "
                                 "7.35, 20, 'CMS-2-L1')"));
    ASSERT_EQ(post("GCM-T-1").value(0).ToInt(), 0);
    const QString before = written();
    QString why;
    EXPECT_TRUE(call("srv_DeleteGlobalDoc", {Variant(QStringLiteral("GCM-T-1")), Variant(3)}, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулирайте"))) << why.toStdString();
    EXPECT_EQ(written(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_GlobalSaleCrMemoLine WHERE Master_Id = 'GCM-T-1'")),
              QStringLiteral("1"));
}

TEST_F(GlobalCrMemo, AGlobalInvoicesPostingStampsItsSourcesAndItsAnnulmentTakesTheStampOff)
{
    const QList<Variant> row = post("GSH-1-0001", 2);
    ASSERT_EQ(row.value(0).ToInt(), 0);
    const QString number = VarToStr(row[1][VarArrayLowBound(row[1]) + 1]);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Id, ifnull(GlobalInvoiceNo, '-'), IsGlobalInvoice FROM D_SaleInvoiceHeader "
                            "WHERE Id IN ('GSRC-1-0005', 'GSRC-1-0006', 'GSRC-1-0003') OR SourceDoc_Id = "
                            "'GSH-1-0001' ORDER BY IsGlobalInvoice, Id")),
        QStringList({QStringLiteral("GSRC-1-0003|-|0"), QStringLiteral("GSRC-1-0005|") + number + QStringLiteral("|0"),
                     QStringLiteral("GSRC-1-0006|") + number + QStringLiteral("|0"),
                     value(QStringLiteral("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = "
                                          "'GSH-1-0001'")) +
                         QStringLiteral("|-|1")}));
    user = QStringLiteral("SYSADMIN");
    ASSERT_EQ(call("srv_AnnulGlobalDoc",
                   {Variant(QStringLiteral("GSH-1-0001")), Variant(2), Variant(QStringLiteral("грешка")),
                    Variant(QStringLiteral("20240615"))})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE GlobalInvoiceNo IS NOT NULL")),
              QStringLiteral("0"));
}

TEST_F(GlobalCrMemo, TheDuplicateCheckNamesTheLinesAnotherGlobalDocumentHolds)
{
    auto duplicates = [&](const char *doc, int kind) {
        return rows(QStringLiteral("SELECT Line_No, DocNo FROM fn_CheckGlobalDuplicateLine('1', '%1', %2)")
                        .arg(QString::fromLatin1(doc))
                        .arg(kind));
    };
    EXPECT_EQ(duplicates("GCM-T-1", 2), QStringList());
    EXPECT_EQ(duplicates("GSH-1-0001", 0), QStringList());
    // Another unposted global credit memo holds the second memo's line; the first line stands twice in it.
    db.ExecScript(
        QStringLiteral("INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, DocumentDate, Contragent_Id) VALUES "
                       "('GCM-T-2', '1', '20240616', '1');"
                       "INSERT INTO D_GlobalSaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, SrcLine_Id) VALUES "
                       "('GCM-T-2-L1', '1', 'GCM-T-2', 1, 'CMS-2-L1'), ('GCM-T-2-L2', '1', 'GCM-T-2', 2, 'CMS-1-L1'), "
                       "('GCM-T-2-L3', '1', 'GCM-T-2', 3, 'CMS-1-L1');"));
    EXPECT_EQ(duplicates("GCM-T-1", 2), QStringList({QStringLiteral("1|КИ-T-1"), QStringLiteral("3|КИ-T-2")}));
    EXPECT_EQ(duplicates("GCM-T-2", 2),
              QStringList({QStringLiteral("1|КИ-T-2"), QStringLiteral("2|КИ-T-1"), QStringLiteral("3|КИ-T-1")}));
    // A global invoice's line whose source invoice another global invoice's posting stamped.
    db.ExecScript(QStringLiteral(
        "INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentDate, Contragent_Id) "
        "VALUES ('GSH-T-9', '1', '1', 'GLB', '20240610', '1');"
        "INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, SrcLine_Id) VALUES "
        "('GSL-T-9', '1', 'GSH-T-9', 1, 1, 3.00, 'GSRC-L-1-0009');"));
    // The open GSH-1-0001 holds the same source line: named before any posting stamped it, and after.
    EXPECT_EQ(duplicates("GSH-T-9", 0), QStringList({QStringLiteral("1|ФГ-0000000905")}));
    ASSERT_EQ(post("GSH-1-0001", 2).value(0).ToInt(), 0);
    EXPECT_EQ(duplicates("GSH-T-9", 0), QStringList({QStringLiteral("1|ФГ-0000000905")}));
    // Another kind, or another company under a session's guard, is refused.
    EXPECT_FALSE(Failure(QStringLiteral("SELECT * FROM fn_CheckGlobalDuplicateLine('1', 'GCM-T-1', 1)")).isEmpty());
    Guard(QStringLiteral("2"));
    EXPECT_FALSE(Failure(QStringLiteral("SELECT * FROM fn_CheckGlobalDuplicateLine('1', 'GCM-T-1', 2)")).isEmpty());
    EXPECT_FALSE(Failure(QStringLiteral("SELECT * FROM fn_CheckInvoiceDiffBGID('1', 'GSH-1-0001')")).isEmpty());
    db.SetGuard(SqlGuardPolicy());
}

TEST_F(GlobalCrMemo, TheReceiptsOfOtherBusinessGroupsAreNamedWithTheirGroup)
{
    auto receipts = [&] {
        return rows(QStringLiteral("SELECT ReceiptNo, BG_Name FROM fn_CheckInvoiceDiffBGID('1', 'GSH-1-0001')"));
    };
    EXPECT_EQ(receipts(), QStringList());
    // A receipt printed in the global invoice's own group is no question; one of another group is.
    db.ExecScript(QStringLiteral("UPDATE D_SaleInvoiceHeader SET FiscalCheckPrinted = 1 WHERE Id IN ('GSRC-1-0005', "
                                 "'GSRC-1-0006'); UPDATE D_SaleInvoiceHeader SET BusinessGroup_Id = '2' WHERE Id = "
                                 "'GSRC-1-0006'"));
    const QString group = value(QStringLiteral("SELECT Name FROM N_BusinessGroup WHERE Comp_Id = '1' AND Id = '2'"));
    ASSERT_FALSE(group.isEmpty());
    EXPECT_EQ(receipts(), QStringList({QStringLiteral("ФГ-0000000906|") + group}));
}

// Every text the global documents' screens fetch has its Bulgarian row.
TEST_F(GlobalCrMemo, TheMessagesTheScreensFetchHaveTheirTexts)
{
    for (const char *key :
         {"err_DuplicateLine", "strReceiptsWithDiffBG", "err_DeleteGlobalDetailRows", "que_SetCurrentDate",
          "msg_MissingVATNotCalcReason", "err_RecalcDocument", "err_OverMaxDiscountNotAllowed", "err_PostingDocument",
          "err_FieldNotDefined", "que_InvalidClientID", "err_NoSelectedRecord"})
        EXPECT_FALSE(value(QStringLiteral("SELECT trim(Caption) FROM S_Constants WHERE Id = ?1"),
                           {Variant(QString::fromLatin1(key))})
                         .isEmpty())
            << key;
}

}   // namespace GlobalCrMemoTestUnit
