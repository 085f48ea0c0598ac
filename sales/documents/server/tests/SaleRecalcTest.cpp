// The server's recalculation of a stored sale document (usp_RecalcDocument, kind 1) against the oracle of the sale
// calculations (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from this code): every
// case's document is stored in D_SaleHeader / D_SaleLine of the demo database and recalculated by the server; every
// stored line figure and header total must be the oracle's to the cent. Also: the demo documents keep their figures,
// and a foreign-currency document with a factor of 0 is refused and left as it is.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include "testkit/OracleRun.h"
#include <cmath>

#include <gtest/gtest.h>

namespace SaleRecalcTestUnit {

namespace {

// Stores generated sale documents, has the server recalculate them and reads the results back out
// of the tables. Each case travels from the oracle's JSON into a header row and its line rows,
// through recalc, and back column by column through number, where sameCent weighs it against the
// figure in the same JSON case. The two oracle tests share checkEveryCase and differ in the case
// file, the pair of tables and the kind; the others call recalc directly on demo documents. The
// company's precision, the header and the lines must all be stored before recalc runs.
const char *const kLineFigures[] = {"UnitPrice",    "LineDiscount", "LineDiscountAmount", "UnitCost_ACY",
                                    "UnitCost_LCY", "TotalPrice",   "TotalValue",         "VATBaseAmount",
                                    "VATValue",     "TotalVAT",     "TotalValue_LCY",     "VatValue_LCY",
                                    "TotalVAT_LCY"};
// Each name in these two tables serves as an SQL column and as a key of the oracle's JSON. JSON
// keys are case-sensitive, so the spelling must follow the oracle: a key that is not found reads
// as 0 and would be compared as such.
const char *const kHeaderFigures[] = {"TotalValue",   "TotalValue_LCY", "TotalVat",
                                      "TotalVAT_LCY", "VatValue",       "VATValue_LCY"};

QJsonArray oracleCases(QString *why)
{
    // A result that is not a JSON array comes back as an empty array, which the size check in
    // checkEveryCase then stops, printing what was put in why.
    return testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                              {QStringLiteral("sale-oracle-server.json")}, 0, why)
        .array();
}

double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    // A missing key, a null and a number written as a string all give def, so an expected figure
    // the oracle leaves out must be 0 in the database.
    return v.isDouble() ? v.toDouble() : def;
}

bool sameCent(double a, double b)
{
    // Half a cent is the limit: 11.6000001 passes for 11.60, while 11.61 does not. A NaN on either
    // side fails, as its comparison is false.
    return std::fabs(a - b) < 0.005;
}

// The helpers work on the fixture's one db, so number reads what recalc has just written.
class SaleRecalc : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    double number(const QString &sql, const SqlParams &params)
    {
        const SqlResult r = db.Query(sql, params);
        // No row and a NULL both read as 0.0, so a figure expected to be 0 does not prove by
        // itself that its row exists.
        return r.rows.isEmpty() || r.rows[0][0].IsNull() ? 0.0 : r.rows[0][0].ToDouble();
    }
    // The table names must suit the kind, since the procedure is told only the kind and the
    // document's id: the sale tables go with 1, the order buffer's with 7.
    void checkEveryCase(const QJsonArray &cases, const QString &why, const QString &header, const QString &lineTable,
                        int kind);
    // The recalculation's error, empty when it ran.
    QString recalc(const QString &document, int kind = 1)
    {
        try {
            // The id is put into the statement's text, not bound, so it must hold no quote; the
            // ids used here are plain literals or ORACLE-n.
            db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument '%1', '1', %2").arg(document).arg(kind));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
};

}   // namespace

// Every case of the oracle's table stored as a document of the header and line tables and recalculated by the
// server as the kind gives its figures.
void SaleRecalc::checkEveryCase(const QJsonArray &cases, const QString &why, const QString &header,
                                const QString &lineTable, int kind)
{
    // Without this floor an oracle that failed to run would leave the loop empty.
    ASSERT_GT(cases.size(), 100) << why.toStdString();
    int n = 0, checked = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        // Ids come from the case's position, not its name: the first case is ORACLE-1 and its
        // second line ORACLE-1-2. Earlier cases stay in the tables, so the ids must differ.
        const QString id = QStringLiteral("ORACLE-%1").arg(++n);
        // Precision belongs to the company, not to the document, so it is set anew for each case
        // before its recalculation.
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        // An empty currency is stored as NULL, and a case without a factor gets 1, since 0 is a
        // value the server refuses for a foreign currency.
        db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, DocumentDate, PriceIncludingVAT, Currency_Id, "
                                "CurrencyFactor) VALUES (?1, '1', '20240603', ?2, ?3, ?4)")
                     .arg(header),
                 {Variant(id), Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt()),
                  currency.isEmpty() ? Variant::Null() : Variant(currency), Variant(value(doc, "CurrencyFactor", 1))});
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            const QJsonValue flag = l.value(QStringLiteral("PriceIncludingVAT"));
            // Three cases are kept apart: a line without the key takes the document's flag, an
            // explicit null is stored as NULL, and a number is stored as it is.
            const Variant ownFlag = flag.isUndefined() ? Variant(doc.value(QStringLiteral("PriceIncludingVAT")).toInt())
                : flag.isNull()                        ? Variant::Null()
                                                       : Variant(flag.toInt());
            ++line;
            // The statement skips ?5, and the NULL in fifth place of the list keeps the later
            // values on their numbers. The original price falls back to the unit price, and a
            // discount above 100 is stored as 100.
            db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, Master_Id, Line_No, Type, "
                                    "PriceIncludingVAT, Quantity, UnitPrice, OriginalPrice, LineDiscount, VATPercent, "
                                    "TotalValue, VATBaseAmount, InvDiscAmount) "
                                    "VALUES (?1, '1', ?2, ?3, ?4, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)")
                         .arg(lineTable),
                     {Variant(id + QStringLiteral("-%1").arg(line)), Variant(id), Variant(line * 10),
                      Variant(int(value(l, "Type", 1))), Variant::Null(), ownFlag, Variant(value(l, "Quantity", 1)),
                      Variant(value(l, "UnitPrice")), Variant(value(l, "OriginalPrice", value(l, "UnitPrice"))),
                      Variant(std::min(100.0, value(l, "LineDiscount"))), Variant(value(l, "VATPercent", 20)),
                      Variant(value(l, "TotalValue")), Variant(value(l, "VATBaseAmount")),
                      Variant(value(l, "InvDiscAmount"))});
            // An order buffer's lines carry no account dimension.
            if (kind == 1)
                db.Query(QStringLiteral("UPDATE D_SaleLine SET AccountDimension_Id = ?2 WHERE Id = ?1"),
                         {Variant(id + QStringLiteral("-%1").arg(line)),
                          Variant(l.value(QStringLiteral("AccountDimension_Id")).toString())});
        }
        // A refused case ends the whole run here, as its figures would only be the ones inserted
        // above.
        ASSERT_EQ(recalc(id, kind), QString()) << name;
        const QJsonArray expected = k.value(QStringLiteral("lines")).toArray();
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject e = expected[i].toObject();
            // Lines are stored with numbers 10, 20 and so on, and the recalculation must leave 1,
            // 2. This also proves that the row exists, which a figure of 0 would not.
            EXPECT_EQ(number(QStringLiteral("SELECT Line_No FROM %1 WHERE Id = ?1").arg(lineTable),
                             {Variant(id + QStringLiteral("-%1").arg(i + 1))}),
                      i + 1)
                << name;
            for (const char *f : kLineFigures) {
                // A column or table name cannot be bound as a parameter, so both are put into the
                // text; only the id is bound.
                const double got =
                    number(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?1").arg(QLatin1String(f), lineTable),
                           {Variant(id + QStringLiteral("-%1").arg(i + 1))});
                EXPECT_TRUE(sameCent(got, value(e, f)))
                    << name << " line " << i + 1 << " " << f << ": " << got << " against " << value(e, f);
                ++checked;
            }
        }
        const QJsonObject h = k.value(QStringLiteral("header")).toObject();
        for (const char *f : kHeaderFigures) {
            const double got =
                number(QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?1").arg(QLatin1String(f), header), {Variant(id)});
            EXPECT_TRUE(sameCent(got, value(h, f)))
                << name << " header " << f << ": " << got << " against " << value(h, f);
            ++checked;
        }
    }
    // Each expected line adds 13 comparisons and each header 6. With 101 cases and no expected
    // lines the count would be 606, which fails.
    EXPECT_GT(checked, 1000);
}

TEST_F(SaleRecalc, EveryCaseOfTheOracleIsStoredWithItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases = oracleCases(&why);
    checkEveryCase(cases, why, QStringLiteral("D_SaleHeader"), QStringLiteral("D_SaleLine"), 1);
}

// An order buffer (kind 7) moves no currency difference onto a line and groups its lines' values.
TEST_F(SaleRecalc, EveryBufferOfTheOracleIsStoredWithItsFiguresToTheCent)
{
    QString why;
    const QJsonArray cases =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("buffer-oracle-server.json")}, 0, &why)
            .array();
    checkEveryCase(cases, why, QStringLiteral("D_SaleOrderBufHeader"), QStringLiteral("D_SaleOrderBufLine"), 7);
}

// The demo documents are stored as the recalculation gives them: recalculating them changes no figure.
TEST_F(SaleRecalc, TheDemoDocumentsKeepTheirFigures)
{
    for (const char *doc : {"SD-1-0001", "SD-1-0002", "SD-1-0003"}) {
        // The inner query orders the lines so that both readings join them in the same order, and
        // two decimals keep differences far below a cent out of the comparison.
        const QString sql = QStringLiteral(
            "SELECT group_concat(printf('%.2f|%.2f|%.2f', TotalValue_LCY, VatValue_LCY, TotalVAT_LCY), ';') "
            "FROM (SELECT * FROM D_SaleLine WHERE Master_Id = ?1 ORDER BY Line_No)");
        const QString head =
            QStringLiteral("SELECT printf('%.2f|%.2f|%.2f', TotalValue_LCY, VATValue_LCY, TotalVAT_LCY) "
                           "FROM D_SaleHeader WHERE Id = ?1");
        const Variant d(QString::fromLatin1(doc));
        // Both texts must be read before recalc, which overwrites the columns they are made of.
        const QString lines = VarToStr(db.Query(sql, {d}).rows[0][0]),
                      header = VarToStr(db.Query(head, {d}).rows[0][0]);
        ASSERT_EQ(recalc(QString::fromLatin1(doc)), QString());
        EXPECT_EQ(VarToStr(db.Query(sql, {d}).rows[0][0]), lines) << doc;
        EXPECT_EQ(VarToStr(db.Query(head, {d}).rows[0][0]), header) << doc;
    }
}

// A document whose totals disagree with its lines is stored with the server's figures.
TEST_F(SaleRecalc, TotalsThatDisagreeWithTheLinesAreReplacedByTheServers)
{
    // Header and line are both put wrong, so the right totals cannot come from adding up the
    // stored line values: 57.99 has to become 58.0 again.
    db.Query(QStringLiteral("UPDATE D_SaleHeader SET TotalValue_LCY = 1, TotalVAT_LCY = 2 WHERE Id = 'SD-1-0003'"));
    db.Query(QStringLiteral("UPDATE D_SaleLine SET TotalValue_LCY = 57.99, VATValue = 0 WHERE Id = 'SL-1-0005'"));
    ASSERT_EQ(recalc(QStringLiteral("SD-1-0003")), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = ?1"),
                     {Variant(QStringLiteral("SD-1-0003"))}),
              58.0);
    // The net 58.0 and the VAT of 11.6 give 69.6. The comparison is exact, so the stored value
    // must be the very double of the literal.
    EXPECT_EQ(number(QStringLiteral("SELECT TotalVAT_LCY FROM D_SaleHeader WHERE Id = ?1"),
                     {Variant(QStringLiteral("SD-1-0003"))}),
              69.6);
    EXPECT_EQ(
        number(QStringLiteral("SELECT VATValue FROM D_SaleLine WHERE Id = ?1"), {Variant(QStringLiteral("SL-1-0005"))}),
        11.6);
}

// A foreign currency with a factor of 0 would zero every local amount: refused, nothing written.
TEST_F(SaleRecalc, AForeignCurrencyWithAFactorOfZeroIsRefusedAndLeftAsItIs)
{
    // Only the currency and its factor are changed; the stored amounts stay as the demo data has
    // them, so any write by the refused run would show.
    db.Query(QStringLiteral("UPDATE D_SaleHeader SET Currency_Id = 'EUR', CurrencyFactor = 0 WHERE Id = 'SD-1-0003'"));
    EXPECT_TRUE(recalc(QStringLiteral("SD-1-0003")).contains(QStringLiteral("currency factor of 0")));
    EXPECT_EQ(number(QStringLiteral("SELECT TotalValue_LCY FROM D_SaleHeader WHERE Id = ?1"),
                     {Variant(QStringLiteral("SD-1-0003"))}),
              58.0);
    // An unknown id must give an error of its own, since recalc's empty answer would mean that the
    // recalculation ran.
    EXPECT_TRUE(recalc(QStringLiteral("NO-SUCH")).contains(QStringLiteral("no sale document")));
}

}   // namespace SaleRecalcTestUnit
