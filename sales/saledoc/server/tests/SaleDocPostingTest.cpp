// The sale documents of the sale document screens (10440, 10441) through the server's routines on the demo database:
// the demo document of company 1, one of its lines with the VAT typed by hand (its base 50.00), posts with the VAT of
// the rate on the summed base, the sales VAT ledger's '01' document and the books balanced, and its annulment is the
// exact inverse; documents whose VAT was typed by hand, as the oracle (sales/documents/tests/oracle/sale_oracle.py)
// works them out, post the oracle's totals and VAT to the cent; the posting asks for the right of these screens,
// not of the other sale documents', and a refused or repeated posting writes nothing.
#include "testkit/LedgerCheck.h"
#include "testkit/OracleRun.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace SaleDocPostingTestUnit {

namespace {

QStringList texts(const Variant &array)
{
    QStringList out;
    for (const Variant &v : array.Elements()) out << VarToStr(v);
    return out;
}

QString money(double x)
{
    return QString::number(x, 'f', 2);
}

}   // namespace

class SaleDocPosting : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET AnnulRight = 1 WHERE Master_Id = 'SALES' "
                                     "AND Object_Id IN (10120, 10121)"));
        ledger = std::make_unique<TLedgerCheck>(db);
    }
    void TearDown() override
    {
        EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        RoutineDbTest::TearDown();
    }
    QList<Variant> call(const char *routine, const QList<Variant> &args)
    {
        QList<Variant> all{Variant(QStringLiteral("1")), Variant(QStringLiteral("1")), Variant(user),
                           Variant(QStringLiteral("S-1"))};
        all += args;
        const SqlResult r = db.CallProcedure(QString::fromLatin1(routine), all);
        EXPECT_EQ(r.rows.size(), 1) << routine;
        return r.rows.value(0);
    }
    QString refusal(const char *routine, const QList<Variant> &args)
    {
        try {
            call(routine, args);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QString text(const QString &sql, const QList<Variant> &params = {})
    {
        SqlParams p;
        p.positional = params;
        return VarToStr(db.Query(sql, p).rows.value(0).value(0));
    }
    QStringList postSale(const QString &id)
    {
        const QList<Variant> a = call("srv_PostSale", {Variant(id), Variant::Null()});
        return a.size() > 1 ? texts(a[1]) : QStringList();
    }
    // Everything a posting writes, counted: a refusal must leave each count as it was.
    QString counts()
    {
        return text(QStringLiteral(
            "SELECT (SELECT count(*) FROM G_LEntry) || '|' || (SELECT count(*) FROM G_VATEntry) || '|' || "
            "(SELECT count(*) FROM G_LItemEntry) || '|' || (SELECT count(*) FROM G_ValueEntry) || '|' || "
            "(SELECT count(*) FROM G_ContragentEntry) || '|' || (SELECT count(*) FROM G_VATDocument) || '|' || "
            "(SELECT count(*) FROM D_SaleInvoiceHeader) || '|' || (SELECT count(*) FROM D_SaleHeader) || '|' || "
            "(SELECT count(*) FROM D_SaleLine)"));
    }
    QString user = QStringLiteral("DEMO");
    std::unique_ptr<TLedgerCheck> ledger;
};

// The demo document: 20 reinforcing bars at 9.60 and a helmet at 58.00 whose VAT was typed as 10.00.
TEST_F(SaleDocPosting, TheDemoDocumentPostsItsVATByHandAndItsAnnulmentIsTheInverse)
{
    const QMap<QString, qint64> before = ledger->Balances();
    // What the card's pages hold beside the lines goes to the posted invoice.
    db.ExecScript(QStringLiteral(
        "UPDATE D_SaleHeader SET Receiver = 'Иван Петров', SalesPerson_Id = 'ТП-2', PurchType163a = 1, "
        "BankAccount_Id = 'BG-1', CntrPostingGroup_Id = 'КЛИЕНТИ', AbsoluteNo = '0000077', DeliveryAddress_ID = "
        "'АД-3', LedgerSubjectType = 'ДДС-1' WHERE Id = 'SDOC-1-0001';"));
    const QStringList posted = postSale(QStringLiteral("SDOC-1-0001"));
    ASSERT_EQ(posted.size(), 4);
    const Variant inv(posted[0]);
    EXPECT_EQ(text(QStringLiteral("SELECT Receiver || '|' || SalesPerson_Id || '|' || PurchType163a || '|' || "
                                  "BankAccount_Id || '|' || CntrPostingGroup_Id || '|' || Absolute_No || '|' || "
                                  "DeliveryAddress_Id || '|' || LedgerSubjectType FROM D_SaleInvoiceHeader "
                                  "WHERE Id = ?1"),
                   {inv}),
              QStringLiteral("Иван Петров|ТП-2|1|BG-1|КЛИЕНТИ|0000077|АД-3|ДДС-1"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', TotalValue_LCY, TotalVAT_LCY, Remaining) || '|' || "
                                  "SourceDocumentNo FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                   {inv}),
              QStringLiteral("250.00|298.40|298.40|ДП00000001"));
    // The helmet's base as typed stays on the posted line; the rate's VAT is 20 % of 192.00 + 50.00.
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(printf('%.2f', VATBaseAmount), '|') FROM (SELECT "
                                  "VATBaseAmount FROM D_SaleInvoiceLine WHERE Master_Id = ?1 ORDER BY Line_No)"),
                   {inv}),
              QStringLiteral("192.00|50.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f|%g', VATBase, VATAmount, VATPercent) FROM G_VATEntry "
                                  "WHERE Document_Id = ?1"),
                   {inv}),
              QStringLiteral("242.00|48.40|20"));
    EXPECT_EQ(text(QStringLiteral("SELECT group_concat(GLAccount_Id || ':' || printf('%.2f', DebitAmount) || ':' || "
                                  "printf('%.2f', CreditAmount), ' ') FROM (SELECT * FROM G_LEntry WHERE Document_Id "
                                  "= ?1 ORDER BY GLAccount_Id)"),
                   {inv}),
              QStringLiteral("411:298.40:0.00 4532:0.00:48.40 702:0.00:250.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT DocType || '|' || Side || '|' || DocumentNo FROM G_VATDocument WHERE "
                                  "Document_Id = ?1"),
                   {inv}),
              QStringLiteral("01|1|") + posted[2]);
    EXPECT_EQ(text(QStringLiteral("SELECT count(*) FROM D_SaleHeader WHERE Id = 'SDOC-1-0001'")), QStringLiteral("0"));
    EXPECT_EQ(ledger->Faults(), QStringList());

    const QString before2 = counts();
    EXPECT_TRUE(refusal("srv_PostSale", {Variant(QStringLiteral("SDOC-1-0001")), Variant::Null()})
                    .contains(QStringLiteral("осчетоводен вече")));
    EXPECT_EQ(counts(), before2);

    EXPECT_EQ(refusal("srv_AnnulDocument",
                      {inv, Variant(1), Variant(QStringLiteral("Грешка")), Variant(QStringLiteral("20240615")),
                       Variant::Null()}),
              QString());
    EXPECT_EQ(ledger->Restored(before), QStringList());
}

// The right asked is the sale document screens': a group that may post the other sale documents (10110, 10111) but
// not these is refused with nothing written; given it, the same user posts.
TEST_F(SaleDocPosting, ThePostingAsksForTheRightOfTheSaleDocumentScreens)
{
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 0 WHERE Master_Id = 'SALES' AND "
                                 "Object_Id IN (10440, 10441)"));
    const QString before = counts();
    const QString why = refusal("srv_PostSale", {Variant(QStringLiteral("SDOC-1-0001")), Variant::Null()});
    EXPECT_TRUE(why.contains(QStringLiteral("ДП00000001"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("няма права"))) << why.toStdString();
    EXPECT_EQ(counts(), before);
    // The other sale documents still post with the rights of their own screens.
    EXPECT_EQ(postSale(QStringLiteral("SD-1-0001")).size(), 4);
    db.ExecScript(QStringLiteral("UPDATE N_UserRightsDetail SET FinishRight = 1 WHERE Master_Id = 'SALES' AND "
                                 "Object_Id = 10441"));
    EXPECT_EQ(postSale(QStringLiteral("SDOC-1-0001")).size(), 4);
}

// Every case of the oracle's VAT typed by hand, written as a sale document of the screen with the figures its lines
// have after the typing, posts the oracle's totals and VAT per rate to the cent.
TEST_F(SaleDocPosting, DocumentsWithTheirVATByHandPostTheOraclesFigures)
{
    QString why;
    QStringList files = testkit::FourTables(QStringLiteral("sale-oracle-vat-by-hand.json"));
    files << QStringLiteral("4-sale-oracle-vat-by-hand.json");
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"), files, 4,
                           &why)
            .array();
    ASSERT_GE(cases.size(), 8) << why.toStdString();
    int n = 0;
    for (const QJsonValue &cv : cases) {
        const QJsonObject c = cv.toObject(), doc = c.value(QStringLiteral("document")).toObject(),
                          head = c.value(QStringLiteral("header")).toObject();
        const std::string name = c.value(QStringLiteral("name")).toString().toStdString();
        const QString id = QStringLiteral("VBH-%1").arg(++n);
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString(QStringLiteral("BGN"));
        const double factor = doc.value(QStringLiteral("CurrencyFactor")).toDouble(1);
        const int gross = doc.value(QStringLiteral("PriceIncludingVAT")).toInt();
        SqlParams hp;
        hp.positional = {Variant(id), Variant(QStringLiteral("ДП9%1").arg(n, 7, 10, QLatin1Char('0'))), Variant(gross),
                         Variant(currency), Variant(factor)};
        db.Query(QStringLiteral("INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, "
                                "DocumentNo, DocumentDate, DocStatus, Contragent_Id, PayMethod_Id, DirectPay, "
                                "PriceIncludingVAT, Currency_Id, CurrencyFactor, C_User_Id, DocSubType_Id, "
                                "DocForm_Id) VALUES (?1, '1', 2, '1', 'SAL', ?2, '20240612', 0, '5', 'БАНКА', 0, ?3, "
                                "?4, ?5, 'DEMO', '101', 10441)"),
                 hp);
        const QJsonArray src = doc.value(QStringLiteral("lines")).toArray(),
                         lines = c.value(QStringLiteral("lines")).toArray();
        for (int i = 0; i < src.size(); ++i) {
            const QJsonObject s = src[i].toObject(), l = lines[i].toObject();
            const QJsonValue own = s.value(QStringLiteral("PriceIncludingVAT"));
            SqlParams lp;
            lp.positional = {Variant(QStringLiteral("%1-%2").arg(id).arg(i + 1)),
                             Variant(id),
                             Variant(i + 1),
                             Variant(s.value(QStringLiteral("Quantity")).toDouble(1)),
                             Variant(s.value(QStringLiteral("UnitPrice")).toDouble()),
                             Variant(s.value(QStringLiteral("VATPercent")).toDouble(20)),
                             Variant(l.value(QStringLiteral("TotalValue")).toDouble()),
                             Variant(l.value(QStringLiteral("VATBaseAmount")).toDouble()),
                             Variant(own.isUndefined() ? gross : own.toInt()),
                             Variant(currency)};
            db.Query(QStringLiteral("INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, "
                                    "Description, Quantity, QtyPerUnitOfMeasure, Quantity_Base, UnitPrice, "
                                    "OriginalPrice, VATPercent, TotalValue, VATBaseAmount, PriceIncludingVAT, "
                                    "Currency_Id, BusinessGroup_Id) VALUES (?1, '1', ?2, ?3, 1, 'A-1001', 'Цимент', "
                                    "?4, 1, ?4, ?5, ?5, ?6, ?7, ?8, ?9, ?10, '1')"),
                     lp);
        }
        const QStringList posted = postSale(id);
        ASSERT_EQ(posted.size(), 4) << name;
        const Variant inv(posted[0]);
        EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f|%.2f', TotalValue_LCY, TotalVAT_LCY) FROM "
                                      "D_SaleInvoiceHeader WHERE Id = ?1"),
                       {inv}),
                  money(head.value(QStringLiteral("TotalValue_LCY")).toDouble()) + u'|' +
                      money(head.value(QStringLiteral("TotalVAT_LCY")).toDouble()))
            << name;
        EXPECT_EQ(text(QStringLiteral("SELECT printf('%.2f', ifnull(sum(VATAmount), 0)) FROM G_VATEntry WHERE "
                                      "Document_Id = ?1"),
                       {inv}),
                  money(head.value(QStringLiteral("VATValue_LCY")).toDouble()))
            << name;
    }
    EXPECT_EQ(ledger->Faults(), QStringList());
}

// The list's print form, read back from the demo database of both companies: the file as it stands, its report
// over the master and detail connections of the card's datasets, every field it prints a column of the header's or
// the lines' query.
TEST_F(SaleDocPosting, ThePrintFormIsStoredForBothCompaniesAndPrintsTheCardsFields)
{
    QFile file(QStringLiteral(CORVAN_SOURCE_DIR "/sales/saledoc/server/printforms/sale-document.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const SqlResult rows = db.Query(QStringLiteral("SELECT Comp_Id, hex(PrintForm) FROM S_AppPrintForms WHERE "
                                                   "Form_Id = 10440 AND DefaultPF = 1 ORDER BY Comp_Id"));
    ASSERT_EQ(rows.rows.size(), 2);
    for (const auto &r : rows.rows)
        EXPECT_EQ(VarToStr(r[1]), QString::fromLatin1(bytes.toHex().toUpper())) << VarToStr(r[0]).toStdString();
    const QJsonObject report =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("reports")).toArray().first().toObject();
    EXPECT_EQ(report.value(QStringLiteral("description")).toString(),
              QStringLiteral("dscMaster;cdsMaster##dscDetail;cdsDetail"));
    // The columns of the card's two queries (10441 the header, 10199 the lines).
    const auto columns = [this](const char *table) {
        QStringList out;
        for (const auto &r :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(QString::fromLatin1(table))).rows)
            out << VarToStr(r[0]);
        return out;
    };
    QStringList master = columns("D_SaleHeader"), detail = columns("D_SaleLine");
    master << QStringLiteral("N_Contragent_Name") << QStringLiteral("N_Contragent_BulStat");
    EXPECT_TRUE(text(QStringLiteral("SELECT SQLText FROM S_QueryList WHERE Id = 10441"))
                    .contains(QStringLiteral("AS N_Contragent_BulStat")));
    int fields = 0;
    for (const QJsonValue &b : report.value(QStringLiteral("bands")).toArray())
        for (const QJsonValue &e : b.toObject().value(QStringLiteral("elements")).toArray()) {
            const QJsonObject el = e.toObject();
            const QString field = el.value(QStringLiteral("field")).toString();
            if (field.isEmpty()) continue;
            const QString view = el.value(QStringLiteral("view")).toString();
            ++fields;
            if (view == QLatin1String("dscMaster"))
                EXPECT_TRUE(master.contains(field, Qt::CaseInsensitive)) << field.toStdString();
            else if (view == QLatin1String("dscDetail"))
                EXPECT_TRUE(detail.contains(field, Qt::CaseInsensitive)) << field.toStdString();
            else
                ADD_FAILURE() << "a field of another view: " << view.toStdString();
        }
    EXPECT_GE(fields, 12);
}

}   // namespace SaleDocPostingTestUnit
