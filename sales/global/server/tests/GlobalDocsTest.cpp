// The global sale invoices' routines on the demo database: posting writes one posted invoice with the global
// invoice's lines, a number of its series and the totals of the server's recalculation of the global invoice, and
// posts once; the removal of
// source invoices reads its list text strictly as quoted ids and takes out only the lines of those invoices from
// unposted global invoices; a delete releases the lines of an unposted global invoice only; an annulment reopens
// the global invoice. Every refusal writes nothing.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GlobalDocsTestUnit {

namespace {

class GlobalDocs : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // The routine's row, or an empty row with the error in *why.
    QList<Variant> call(const char *routine, const QList<Variant> &args, QString *why = nullptr)
    {
        QList<Variant> all{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                           Variant(QStringLiteral("S1"))};
        all.append(args);
        try {
            const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), all);
            return r.rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QList<Variant> post(const char *doc, int kind = 2, QString *why = nullptr)
    {
        return call("srv_PostGlobalDoc", {Variant(QString::fromLatin1(doc)), Variant(kind)}, why);
    }
    QString value(const QString &select, const QList<Variant> &params = {})
    {
        SqlParams bound;
        bound.positional = params;
        return VarToStr(db.Query(select, bound).rows.value(0).value(0));
    }
    int count(const QString &select, const QList<Variant> &params = {}) { return value(select, params).toInt(); }
    QString user = QStringLiteral("DEMO");   // the session's user: a seller, who may post but not annul
    // Every line of no source of the global invoice given a source: a posted invoice outside the VAT ledger of its
    // customer with the same lines.
    void sourced(const char *doc)
    {
        const Variant d(QString::fromLatin1(doc));
        db.Query(QStringLiteral("INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, "
                                "DocumentDate, PostingDate, Contragent_Id, Currency_Id, DoNotIncInVATLedger) SELECT "
                                "'SRC-' || Id, Comp_Id, '1', 'ФТ-' || Id, DocumentDate, DocumentDate, Contragent_Id, "
                                "'BGN', 1 FROM D_GlobalSaleHeader WHERE Id = ?1"),
                 {d});
        db.Query(QStringLiteral("INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, "
                                "UnitPrice_LCY, VATPercent, TotalValue_LCY) SELECT 'SRC-' || Id, Comp_Id, 'SRC-' || "
                                "Master_Id, Line_No, ifnull(Type, 1), Code, Quantity, ifnull(UnitPrice, 0), "
                                "ifnull(VATPercent, 20), ifnull(TotalValue_LCY, 0) FROM D_GlobalSaleLine WHERE "
                                "Master_Id = ?1 AND ifnull(SrcLine_Id, '') = ''"),
                 {d});
        db.Query(QStringLiteral("UPDATE D_GlobalSaleLine SET SrcLine_Id = 'SRC-' || Id WHERE Master_Id = ?1 AND "
                                "ifnull(SrcLine_Id, '') = ''"),
                 {d});
    }
    int globalLines(const char *doc)
    {
        return count(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE Master_Id = ?1"),
                     {Variant(QString::fromLatin1(doc))});
    }
};

}   // namespace

// The number a draft's first save drew is the posted invoice's; one a posted invoice holds already is not taken
// again: the series gives its next free number.
TEST_F(GlobalDocs, ADraftsNumberFromItsFirstSaveIsKeptUnlessAPostedInvoiceHoldsIt)
{
    const struct {
        const char *doc, *drafted, *posted;
    } cases[] = {
        {"GSH-1-0001", "ГФ00000005", "ГФ00000005"},
        // ФГ-0000000901 is the demo's posted source invoice GSRC-1-0001.
        {"GSH-1-0002", "ФГ-0000000901", "ГФ00000001"},
    };
    db.Query(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Code, Quantity, UnitPrice, "
                            "VATPercent, TotalValue_LCY) VALUES ('GSL-T-2', '1', 'GSH-1-0002', 1, 'A-1003', 1, 10, "
                            "20, 10)"));
    sourced("GSH-1-0002");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.doc);
        db.Query(QStringLiteral("UPDATE D_GlobalSaleHeader SET DocumentNo = ?1 WHERE Id = ?2"),
                 {Variant(QString::fromUtf8(c.drafted)), Variant(QString::fromLatin1(c.doc))});
        QString why;
        const QList<Variant> row = post(c.doc, 2, &why);
        ASSERT_EQ(row.size(), 2) << why.toStdString();
        EXPECT_EQ(VarToStr(row[1][VarArrayLowBound(row[1]) + 1]), QString::fromUtf8(c.posted));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE Comp_Id = '1' AND DocumentNo = "
                                       "?1"),
                        {Variant(QString::fromUtf8(c.posted))}),
                  1);
    }
}

TEST_F(GlobalDocs, PostingWritesOnePostedInvoiceNumberedFromTheSeriesAndPostsOnce)
{
    const int invoicesBefore = count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader"));
    // What the card's further pages hold goes into the posted invoice.
    const QString pages = QStringLiteral(
        "PayTerm_Id, DueDate, BankAccount_Id, CntrPostingGroup_Id, PurchType163a, SalesPerson_Id, User_Id, "
        "ReasonNotCalcVAT, LedgerSubjectType, DeliveryAddress_Id, InputStockNumber, DateOfInputStockNumber, "
        "ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportCountry, Receiver, "
        "ToContragentOrdeDate, ToContragentOrdeNo, Comment");
    db.Execute(QStringLiteral(
        "UPDATE D_GlobalSaleHeader SET PayTerm_Id = '30Д', DueDate = '20240714', BankAccount_Id = 'BG80BNBG9661', "
        "CntrPostingGroup_Id = 'КЛ-1', PurchType163a = 1, SalesPerson_Id = 'ТП-7', User_Id = 'DEMO', "
        "ReasonNotCalcVAT = 'чл. 113', LedgerSubjectType = '2', DeliveryAddress_Id = 'ADR-1', "
        "InputStockNumber = 'ВХ-42', DateOfInputStockNumber = '20240613', ThirdSideOfDeal = 1, DealKind = '11', "
        "StatProcedure = '1', TermsOfDelivery = 'EXW', TransportType = '3', TransportCountry = 'DE', "
        "Receiver = 'Иван Петров', ToContragentOrdeDate = '20240610', ToContragentOrdeNo = 'П-15', "
        "Comment = 'с пропуск' WHERE Id = 'GSH-1-0001'"));
    const QString typed =
        value(QStringLiteral("SELECT ") + pages.split(QStringLiteral(", ")).join(QStringLiteral(" || '|' || ")) +
              QStringLiteral(" FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'"));
    const QList<Variant> row = post("GSH-1-0001");
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(row[0].ToInt(), 0);
    ASSERT_TRUE(VarIsArray(row[1]));
    const QString id = VarToStr(row[1][VarArrayLowBound(row[1])]);
    const QString number = VarToStr(row[1][VarArrayLowBound(row[1]) + 1]);
    EXPECT_FALSE(id.isEmpty());
    // The first number of the series ГФ (prefix and ten digits in all).
    EXPECT_EQ(number, QStringLiteral("ГФ00000001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader")), invoicesBefore + 1);
    // 5 x 9.60 + 2 x 42.00 + 50.00 = 182.00 net; 20 % VAT on each line: 57.60 + 100.80 + 60.00 = 218.40.
    EXPECT_EQ(value(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVAT_LCY || '|' || DocumentNo || '|' || "
                                   "SourceDoc_Id || '|' || Contragent_Id FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("182|218.4|") + number + QStringLiteral("|GSH-1-0001|1"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceLine WHERE Master_Id = ?1"), {Variant(id)}), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT ") + pages.split(QStringLiteral(", ")).join(QStringLiteral(" || '|' || ")) +
                        QStringLiteral(" FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                    {Variant(id)}),
              typed);
    EXPECT_EQ(typed.count(u'|'), 21);
    EXPECT_FALSE(typed.contains(QStringLiteral("||")));
    EXPECT_EQ(value(QStringLiteral("SELECT GlobDocIsPosted || '|' || PostedDoc_Id || '|' || DocumentNo "
                                   "FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")),
              QStringLiteral("1|") + id + QLatin1Char('|') + number);
    // A second post is refused with its reason and writes nothing.
    QString why;
    EXPECT_TRUE(post("GSH-1-0001", 2, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("вече е осчетоводен"))) << why.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader")), invoicesBefore + 1);
}

TEST_F(GlobalDocs, PostingRefusesWhatItCannotPost)
{
    struct TCase {
        const char *doc;
        int kind;
        const char *setup;
        const char *reason;
    } cases[] = {
        {"GSH-1-0001", 4, nullptr, "kind 4"},
        {"GSH-NONE", 2, nullptr, "няма глобален документ"},
        {"GSH-1-0002", 2, nullptr, "няма редове"},
        {"GSH-1-0001", 2, "UPDATE D_GlobalSaleHeader SET Series_Id = NULL, DocSubType_Id = NULL", "няма серия"},
        {"GSH-1-0001", 2, "UPDATE D_GlobalSaleHeader SET Contragent_Id = NULL", "няма контрагент"},
    };
    const int before = count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader"));
    for (const TCase &c : cases) {
        db.BeginTransaction();
        if (c.setup) db.Execute(QString::fromLatin1(c.setup));
        QString why;
        EXPECT_TRUE(post(c.doc, c.kind, &why).isEmpty()) << c.doc;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        db.Rollback();
    }
    // Another company's session may not post company 1's documents.
    Guard(QStringLiteral("2"));
    QString why;
    EXPECT_TRUE(post("GSH-1-0001", 2, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    db.SetGuard(SqlGuardPolicy());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader")), before);
}

TEST_F(GlobalDocs, ASourceLineTakenByAPostedGlobalInvoiceIsNotPostedTwice)
{
    db.Execute(QStringLiteral(
        "INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentDate, Contragent_Id) "
        "VALUES ('GSH-T-9', '1', '1', 'GLB', '20240610', '1')"));
    db.Execute(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, "
                              "SrcLine_Id) VALUES ('GSL-T-9', '1', 'GSH-T-9', 1, 5, 9.60, 'GSRC-L-1-0009')"));
    ASSERT_EQ(post("GSH-1-0001").value(0).ToInt(), 0);
    QString why;
    EXPECT_TRUE(post("GSH-T-9", 2, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("Ред 1 на глобалния документ от 10.06.2024 е взет вече в друг "
                                            "осчетоводен глобален документ")))
        << why.toStdString();
}

// A source line is taken once: not twice in one document, never from an annulled invoice nor from a global invoice's
// own; and a user without the finish right posts nothing. Each refusal names the document and writes nothing.
TEST_F(GlobalDocs, PostingRefusesALineTakenTwiceAnAnnulledSourceAndAUserWithoutTheRight)
{
    struct TCase {
        const char *user;
        const char *setup;
        const char *reason;
    } cases[] = {
        {"MARIA", nullptr,
         "няма права за приключване на документи от текущия тип за форма с код : 10711. Глобалният "
         "документ от 03.06.2024 не е осчетоводен"},
        {"DEMO",
         "INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, SrcLine_Id) VALUES "
         "('GSL-T-2', '1', 'GSH-1-0001', 4, 5, 9.60, 'GSRC-L-1-0009')",
         "Ред 1 на глобалния документ от 03.06.2024 повтаря ред на фактура"},
        {"DEMO",
         "UPDATE D_SaleInvoiceHeader SET Annulled = 1 WHERE Id = (SELECT Master_Id FROM D_SaleInvoiceLine WHERE Id = "
         "'GSRC-L-1-0010')",
         "Ред 2 на глобалния документ от 03.06.2024 е от анулирана фактура"},
        {"DEMO",
         "UPDATE D_SaleInvoiceHeader SET SourceDoc_Id = 'GSH-1-0002' WHERE Id = (SELECT Master_Id FROM "
         "D_SaleInvoiceLine WHERE Id = 'GSRC-L-1-0009')",
         "Ред 1 на глобалния документ от 03.06.2024 е от фактура"},
        {"DEMO", "UPDATE D_GlobalSaleLine SET SrcLine_Id = 'NO-SUCH' WHERE Id = 'GSL-1-0001'",
         "е от фактура, която фирмата няма"},
    };
    for (const TCase &c : cases) {
        db.BeginTransaction();
        user = QString::fromLatin1(c.user);
        if (c.setup) db.Execute(QString::fromLatin1(c.setup));
        const int before = count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader"));
        QString why;
        EXPECT_TRUE(post("GSH-1-0001", 2, &why).isEmpty()) << c.user;
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader")), before);
        EXPECT_EQ(value(QStringLiteral("SELECT GlobDocIsPosted FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")), "0");
        db.Rollback();
    }
}

// Global invoices are numbered by their series whatever business group posts them, past a number an invoice holds.
TEST_F(GlobalDocs, TheNumberComesFromTheSeriesWhateverTheBusinessGroup)
{
    db.Execute(QStringLiteral("INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, DocumentNo, DocumentDate, PostingDate) "
                              "VALUES ('OLD', '1', 'ГФ00000001', '20240101', '20240101')"));
    db.Execute(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice) "
                              "VALUES ('GSL-T-3', '1', 'GSH-1-0002', 1, 1, 10)"));
    sourced("GSH-1-0002");
    const QList<Variant> first = post("GSH-1-0001");
    QList<Variant> all{Variant(QStringLiteral("1")),  Variant(QStringLiteral("3")),          Variant(user),
                       Variant(QStringLiteral("S1")), Variant(QStringLiteral("GSH-1-0002")), Variant(2)};
    const SqlResult second = db.CallProcedure(QStringLiteral("srv_PostGlobalDoc"), all);
    ASSERT_TRUE(VarIsArray(first.value(1)));
    ASSERT_EQ(second.rows.size(), 1);
    EXPECT_EQ(VarToStr(first.value(1)[VarArrayLowBound(first.value(1)) + 1]), QStringLiteral("ГФ00000002"));
    const Variant made = second.rows[0].value(1);
    EXPECT_EQ(VarToStr(made[VarArrayLowBound(made) + 1]), QStringLiteral("ГФ00000003"));
}

// The posted invoice takes the totals of the global invoice's recalculation (VAT once per rate on the rate's summed
// net value), whatever the global invoice stored; the global invoice keeps the same figures.
TEST_F(GlobalDocs, PostingTakesTheTotalsOfTheRecalculation)
{
    struct TCase {
        int headerGross;
        const char *lines;    // rows of (Id, Line_No, Quantity, UnitPrice, LineDiscount, VATPercent, PriceIncludingVAT)
        const char *totals;   // net | with VAT
    } cases[] = {
        // Three lines of 0.03 at 20 %: 0.09 net, its VAT 0.018 -> 0.02 (not three line VATs of 0.01).
        {0, "('T1', 1, 1, 0.03, 0, 20, 0), ('T2', 2, 1, 0.03, 0, 20, 0), ('T3', 3, 1, 0.03, 0, 20, 0)", "0.09|0.11"},
        // Gross prices: 3 x 1.20 with VAT is 3.00 net.
        {1, "('T1', 1, 3, 1.20, 0, 20, 1)", "3|3.6"},
        // Two rates and a discount: 10.05 less 10 % (1.005) = 9.05 at 9 %, 0.05 at 20 %; VAT 0.81 + 0.01.
        {0, "('T1', 1, 1, 10.05, 10, 9, 0), ('T2', 2, 1, 0.05, 0, 20, 0)", "9.1|9.92"},
    };
    for (const TCase &c : cases) {
        db.BeginTransaction();
        db.Execute(QStringLiteral(
                       "INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, "
                       "DocumentDate, Contragent_Id, PayMethod_Id, Currency_Id, PriceIncludingVAT, TotalValue_LCY, "
                       "TotalVat_LCY) VALUES ('GSH-T', '1', '1', 'ГЛОБ', 'GLB', '20240605', '1', 'БАНКА', 'BGN', %1, "
                       "999, 999)")
                       .arg(c.headerGross));
        db.Execute(
            QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Line_No, Quantity, UnitPrice, LineDiscount, "
                           "VATPercent, PriceIncludingVAT, Comp_Id, Master_Id) SELECT column1, column2, column3, "
                           "column4, column5, column6, column7, '1', 'GSH-T' FROM (VALUES %1)")
                .arg(QString::fromLatin1(c.lines)));
        sourced("GSH-T");
        QString why;
        const QList<Variant> row = post("GSH-T", 2, &why);
        ASSERT_EQ(row.size(), 2) << why.toStdString();
        const QString id = VarToStr(row[1][VarArrayLowBound(row[1])]);
        EXPECT_EQ(value(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVAT_LCY FROM D_SaleInvoiceHeader "
                                       "WHERE Id = ?1"),
                        {Variant(id)}),
                  QString::fromLatin1(c.totals))
            << c.lines;
        EXPECT_EQ(value(QStringLiteral("SELECT TotalValue_LCY || '|' || TotalVat_LCY FROM D_GlobalSaleHeader "
                                       "WHERE Id = 'GSH-T'")),
                  QString::fromLatin1(c.totals))
            << c.lines;
        db.Rollback();
    }
}

TEST_F(GlobalDocs, TheRemovalTakesOutTheListedInvoicesLinesFromUnpostedGlobalInvoicesOnly)
{
    // GSH-1-0001 holds the line of GSRC-1-0005 and the two of GSRC-1-0006.
    const QList<Variant> row =
        call("srv_ReplaceDocsFromGlobal", {Variant(QStringLiteral("('GSRC-1-0005'")), Variant(2)});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].ToInt(), 1);
    EXPECT_EQ(globalLines("GSH-1-0001"), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM D_GlobalSaleLine WHERE SrcLine_Id = 'GSRC-L-1-0009'")), 0);
    // A posted global invoice keeps its lines.
    db.Execute(QStringLiteral("UPDATE D_GlobalSaleHeader SET GlobDocIsPosted = 1 WHERE Id = 'GSH-1-0001'"));
    EXPECT_EQ(call("srv_ReplaceDocsFromGlobal", {Variant(QStringLiteral("('GSRC-1-0006','GSRC-1-0003')")), Variant(2)})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(globalLines("GSH-1-0001"), 2);
}

TEST_F(GlobalDocs, TheRemovalListIsReadOnlyAsQuotedIds)
{
    const char *bad[] = {"GSRC-1-0001",
                         "('GSRC-1-0001') OR 1=1 --",
                         "('GSRC-1-0001' OR '1'='1'",
                         "('GSRC-1-0001',",
                         "('GSRC-1-0001';DELETE FROM D_GlobalSaleLine",
                         "()",
                         "('')",
                         ""};
    for (const char *text : bad) {
        QString why;
        EXPECT_TRUE(call("srv_ReplaceDocsFromGlobal", {Variant(QString::fromUtf8(text)), Variant(2)}, &why).isEmpty())
            << text;
        EXPECT_TRUE(why.contains(QStringLiteral("no list of quoted document ids"))) << text << why.toStdString();
    }
    QString why;
    EXPECT_TRUE(
        call("srv_ReplaceDocsFromGlobal", {Variant(QStringLiteral("('GSRC-1-0001'")), Variant(4)}, &why).isEmpty());
    EXPECT_EQ(globalLines("GSH-1-0001"), 3);
    // Of kind 3 the list names credit memos: no invoice's line is taken out.
    EXPECT_EQ(
        call("srv_ReplaceDocsFromGlobal", {Variant(QStringLiteral("('GSRC-1-0001'")), Variant(3)}).value(0).ToInt(), 0);
    EXPECT_EQ(globalLines("GSH-1-0001"), 3);
}

TEST_F(GlobalDocs, ADeleteReleasesTheLinesOfAnUnpostedGlobalInvoiceOnly)
{
    EXPECT_EQ(call("srv_DeleteGlobalDoc", {Variant(QStringLiteral("GSH-1-0001")), Variant(2)}).value(0).ToInt(), 0);
    EXPECT_EQ(globalLines("GSH-1-0001"), 0);
    db.Execute(QStringLiteral("UPDATE D_GlobalSaleHeader SET GlobDocIsPosted = 1 WHERE Id = 'GSH-1-0002'"));
    db.Execute(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice) "
                              "VALUES ('GSL-T-1', '1', 'GSH-1-0002', 1, 1, 10)"));
    QString why;
    EXPECT_TRUE(call("srv_DeleteGlobalDoc", {Variant(QStringLiteral("GSH-1-0002")), Variant(2)}, &why).isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("анулирайте"))) << why.toStdString();
    EXPECT_EQ(globalLines("GSH-1-0002"), 1);
    EXPECT_TRUE(call("srv_DeleteGlobalDoc", {Variant(QStringLiteral("GSH-NONE")), Variant(2)}).isEmpty());
}

TEST_F(GlobalDocs, AnAnnulmentAnnulsThePostedInvoiceAndFreesItsSourceLines)
{
    user = QStringLiteral("SYSADMIN");
    QString why;
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(QStringLiteral("GSH-1-0001")), Variant(2), Variant(QStringLiteral("грешка")),
                      Variant(QStringLiteral("20240615"))},
                     &why)
                    .isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("не е осчетоводен"))) << why.toStdString();
    const QList<Variant> posted = post("GSH-1-0001");
    ASSERT_TRUE(VarIsArray(posted.value(1)));
    const QString id = VarToStr(posted.value(1)[VarArrayLowBound(posted.value(1))]);
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(id), Variant(2), Variant(QStringLiteral("  ")), Variant(QStringLiteral("20240615"))})
                    .isEmpty());
    // A seller may not annul, and no annulment is dated in the closed period (company 1 closed 2023).
    user = QStringLiteral("DEMO");
    why.clear();
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(id), Variant(2), Variant(QStringLiteral("x")), Variant(QStringLiteral("20240615"))}, &why)
                    .isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("няма права за анулиране"))) << why.toStdString();
    user = QStringLiteral("SYSADMIN");
    why.clear();
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(id), Variant(2), Variant(QStringLiteral("x")), Variant(QStringLiteral("20231130"))}, &why)
                    .isEmpty());
    EXPECT_TRUE(why.contains(QStringLiteral("Периодът до 31.12.2023 е приключен"))) << why.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Annulled FROM D_SaleInvoiceHeader WHERE Id = ?1"), {Variant(id)}), "0");
    const QList<Variant> row = call("srv_AnnulGlobalDoc",
                                    {Variant(id), Variant(2), Variant(QStringLiteral("Сгрешена цена")),
                                     Variant(QStringLiteral("20240615 11:20:00"))});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].ToInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Annulled || '|' || AnnulDescr || '|' || AnnulDate FROM D_SaleInvoiceHeader "
                                   "WHERE Id = ?1"),
                    {Variant(id)}),
              QStringLiteral("1|Сгрешена цена|20240615"));
    // A second annulment is refused; the global invoice stays posted.
    EXPECT_TRUE(call("srv_AnnulGlobalDoc",
                     {Variant(QStringLiteral("GSH-1-0001")), Variant(2), Variant(QStringLiteral("пак")),
                      Variant(QStringLiteral("20240616"))})
                    .isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT GlobDocIsPosted FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001'")), "1");
    // Its source lines may go into another global invoice now.
    db.Execute(QStringLiteral(
        "INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentDate, Contragent_Id) "
        "VALUES ('GSH-T-8', '1', '1', 'GLB', '20240617', '1')"));
    db.Execute(QStringLiteral("INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Quantity, UnitPrice, "
                              "SrcLine_Id) VALUES ('GSL-T-8', '1', 'GSH-T-8', 1, 5, 9.60, 'GSRC-L-1-0009')"));
    const QList<Variant> again = post("GSH-T-8");
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(VarToStr(again[1][VarArrayLowBound(again[1]) + 1]), QStringLiteral("ГФ00000002"));
}

}   // namespace GlobalDocsTestUnit

namespace GlobalDocsTestUnit {

// A global invoice takes only posted invoices outside the VAT ledger, of its own customer, and no line of no source:
// a source in the ledger (marked so, or listed by it though marked out), a debit memo, another customer's invoice or
// a line typed by hand is refused, naming the line, and nothing is written.
TEST_F(GlobalDocs, PostingRefusesASourceInTheLedgerADebitMemoAnotherCustomersAndAFreeLine)
{
    const struct {
        const char *setup, *reason;
    } cases[] = {
        {"UPDATE D_GlobalSaleLine SET SrcLine_Id = 'GSRC-L-1-0002' WHERE Id = 'GSL-1-0001'",
         "Ред 1 на глобалния документ от 03.06.2024 е от фактура ФГ-0000000901, включена в дневника за продажби"},
        {"UPDATE D_SaleInvoiceHeader SET DoNotIncInVATLedger = 1 WHERE Id = 'GSRC-1-0001'; UPDATE D_GlobalSaleLine SET "
         "SrcLine_Id = 'GSRC-L-1-0002' WHERE Id = 'GSL-1-0001'",
         "Ред 1 на глобалния документ от 03.06.2024 е от фактура ФГ-0000000901, включена в дневника за продажби"},
        {"UPDATE D_SaleInvoiceHeader SET AppliesToDoc_Type = 4, AppliesToDocId = 'GSRC-1-0001' WHERE Id = "
         "'GSRC-1-0006'",
         "Ред 2 на глобалния документ от 03.06.2024 е от дебитно известие ФГ-0000000906"},
        {"UPDATE D_SaleInvoiceHeader SET Contragent_Id = '2' WHERE Id = 'GSRC-1-0005'",
         "Ред 1 на глобалния документ от 03.06.2024 е от фактура ФГ-0000000905 на друг контрагент"},
        {"UPDATE D_GlobalSaleLine SET SrcLine_Id = NULL WHERE Id = 'GSL-1-0003'",
         "Ред 3 на глобалния документ от 03.06.2024 не е взет от осчетоводена фактура извън дневника за продажби"},
    };
    const QString written = QStringLiteral(
        "SELECT (SELECT count(*) FROM D_SaleInvoiceHeader) || '|' || (SELECT count(*) FROM G_VATEntry) || '|' || "
        "(SELECT count(*) || ':' || total(Side) FROM G_VATDocument) || '|' || (SELECT total(DoNotIncInVATLedger) || "
        "':' || count(GlobalInvoiceNo) FROM D_SaleInvoiceHeader) || '|' || (SELECT GlobDocIsPosted || ':' || "
        "ifnull(DocumentNo, '-') FROM D_GlobalSaleHeader WHERE Id = 'GSH-1-0001') || '|' || (SELECT "
        "ifnull(max(LastNo), 0) FROM N_SeriesNo WHERE Serie_Id = 'GLB')");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setup);
        db.BeginTransaction();
        db.ExecScript(QString::fromUtf8(c.setup));
        const QString before = value(written);
        QString why;
        EXPECT_TRUE(post("GSH-1-0001", 2, &why).isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
        EXPECT_EQ(value(written), before);
        db.Rollback();
    }
}

// Posted, the demo global invoice of Тракия Трейд ООД (all the lines of its two invoices outside the VAT ledger) is
// listed by the ledger once with its VAT, 182.00 and 36.40, which is what its sources' entries carry; the sources
// stay out of the ledger as they were posted, and the rest of the ledger is as it was. Annulled, the ledger's VAT is
// that of before again and the sources are free.
TEST_F(GlobalDocs, APostedGlobalInvoiceListsItsSourcesVATOnceAndLeavesTheRestOfTheLedger)
{
    const QString sourcesVat = QStringLiteral(
        "SELECT printf('%.2f/%.2f', sum(VATBase), sum(VATAmount)) FROM G_VATEntry WHERE Document_Id IN ('GSRC-1-0005', "
        "'GSRC-1-0006')");
    const QString ledgerVat = QStringLiteral(
        "SELECT printf('%.2f/%.2f', total(e.VATBase), total(e.VATAmount)) FROM G_VATEntry e JOIN G_VATDocument d ON "
        "d.Comp_Id = e.Comp_Id AND d.Document_Id = e.Document_Id AND d.Side = 1 WHERE e.Comp_Id = '1'");
    const QString sources = QStringLiteral(
        "SELECT group_concat(Id || ':' || DoNotIncInVATLedger || ':' || ifnull(GlobalInvoiceNo, '-') || ':' || (SELECT "
        "count(*) FROM G_VATDocument v WHERE v.Document_Id = h.Id), ',') FROM (SELECT * FROM D_SaleInvoiceHeader "
        "WHERE Id IN ('GSRC-1-0005', 'GSRC-1-0006') ORDER BY Id) h");
    const QString ledgerRows = QStringLiteral(
        "SELECT group_concat(Document_Id || ':' || Side, ',') FROM (SELECT * FROM G_VATDocument ORDER BY rowid)");
    ASSERT_EQ(value(sourcesVat), "182.00/36.40");
    const QString vatBefore = value(ledgerVat), rowsBefore = value(ledgerRows);
    const double before = vatBefore.section(u'/', 1).toDouble();
    const QList<Variant> row = post("GSH-1-0001");
    ASSERT_EQ(row.size(), 2);
    const QString posted = VarToStr(row[1][VarArrayLowBound(row[1])]);
    const QString number = VarToStr(row[1][VarArrayLowBound(row[1]) + 1]);
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f/%.2f', sum(VATBase), sum(VATAmount)) FROM G_VATEntry WHERE "
                                   "Document_Id = ?1"),
                    {Variant(posted)}),
              "182.00/36.40");
    EXPECT_EQ(value(QStringLiteral("SELECT Side || ':' || DocType || ':' || DocumentNo FROM G_VATDocument WHERE "
                                   "Document_Id = ?1"),
                    {Variant(posted)}),
              QStringLiteral("1:01:") + number);
    EXPECT_NEAR(value(ledgerVat).section(u'/', 1).toDouble(), before + 36.40, 0.001);
    EXPECT_EQ(value(ledgerRows), rowsBefore + u',' + posted + QStringLiteral(":1"));
    EXPECT_EQ(value(sources), QStringLiteral("GSRC-1-0005:1:%1:0,GSRC-1-0006:1:%1:0").arg(number));

    user = QStringLiteral("SYSADMIN");
    ASSERT_EQ(call("srv_AnnulGlobalDoc",
                   {Variant(QStringLiteral("GSH-1-0001")), Variant(2), Variant(QStringLiteral("грешка")),
                    Variant(QStringLiteral("20240603"))})
                  .value(0)
                  .ToInt(),
              0);
    EXPECT_EQ(value(ledgerVat), vatBefore);
    EXPECT_EQ(value(sources), QStringLiteral("GSRC-1-0005:1:-:0,GSRC-1-0006:1:-:0"));
}

}   // namespace GlobalDocsTestUnit
