// The server's recalculation of stored global sale documents against the oracle of the sale calculations
// (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from this code): every global
// document of the oracle is stored as a global sale invoice and recalculated by usp_RecalcDocument kind 4 (the
// sale-line rule), and stored as a global sale credit memo and recalculated by kind 6 (the global documents' line
// rule); every stored line figure and header total must be the oracle's to the cent, the lines numbered 1..n. A
// posted document, a foreign-currency document with a factor of 0 and another company's document are refused and
// left as they are.
#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"
#include "sales/documents/server/tests/OracleCases.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace GlobalRecalcTestUnit {

namespace {

// Each name serves twice: as a column in the SELECT and as a key in the oracle's JSON line. JSON
// keys are case-sensitive, so the mix of VATValue and VatValue_LCY must match the oracle's
// spelling; a key that is not found reads as 0 in value(). The order here also fixes the position
// of each figure in the result row.
const char *const kLineFigures[] = {"LineDiscount", "LineDiscountAmount", "UnitCost_ACY",  "UnitCost_LCY",
                                    "TotalPrice",   "TotalValue",         "VATBaseAmount", "VATValue",
                                    "TotalVAT",     "TotalValue_LCY",     "VatValue_LCY",  "TotalVAT_LCY"};
// The header spells some figures differently from the lines (VatValue here, VATValue there), so
// the two lists cannot be shared. TotalVat is the total with VAT included, not the tax alone: the
// second test expects 22.80 for a value of 19.00.
const char *const kHeaderFigures[] = {"TotalValue",     "VatValue",     "TotalVat",
                                      "TotalValue_LCY", "VATValue_LCY", "TotalVAT_LCY"};

// The number is passed to the procedure and also picks the expected result in the oracle's case,
// "kind4" or "kind6"; the table names receive the document and are read back afterwards.
struct TKind {
    int kind;
    const char *header, *lines;
};
const TKind kKinds[] = {{4, "D_GlobalSaleHeader", "D_GlobalSaleLine"},
                        {6, "D_GlobalSaleCrMemoHeader", "D_GlobalSaleCrMemoLine"}};

// An absent, null or non-numeric member gives def. For inputs that supplies the line defaults used
// in store(); for expected figures it means that a figure the oracle leaves out is compared as 0.
double value(const QJsonObject &o, const char *name, double def = 0)
{
    const QJsonValue v = o.value(QString::fromLatin1(name));
    return v.isDouble() ? v.toDouble() : def;
}

class GlobalRecalc : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // The recalculation's error, empty when it ran.
    QString recalc(const QString &document, int kind, const char *company = "1")
    {
        // The exception is turned into text so that one helper serves both outcomes: the tests
        // compare with an empty string for success and search the text for the reason of a
        // refusal.
        try {
            // The id and the company go into the statement between quotes rather than as
            // parameters, so neither may contain a quote.
            db.Execute(QStringLiteral("exec dbo.usp_RecalcDocument '%1', '%2', %3")
                           .arg(document, QString::fromLatin1(company))
                           .arg(kind));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // The oracle's document stored under id in the tables of the kind.
    void store(const TKind &k, const QString &id, const QJsonObject &doc, const char *company = "1")
    {
        const Variant comp(QString::fromLatin1(company));
        const QString currency = doc.value(QStringLiteral("Currency_Id")).toString();
        const int flag = doc.value(QStringLiteral("PriceIncludingVAT")).toInt();
        // The placeholders are numbered, not positional: the company is ?5 and comes last in the
        // list although its column is second. A document without a currency is stored with NULL,
        // and one without a factor gets 1.
        db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, DocumentDate, PriceIncludingVAT, Currency_Id, "
                                "CurrencyFactor) VALUES (?1, ?5, '20240603', ?2, ?3, ?4)")
                     .arg(QString::fromLatin1(k.header)),
                 {Variant(id), Variant(flag), currency.isEmpty() ? Variant::Null() : Variant(currency),
                  Variant(value(doc, "CurrencyFactor", 1)), comp});
        int line = 0;
        for (const QJsonValue &lv : doc.value(QStringLiteral("lines")).toArray()) {
            const QJsonObject l = lv.toObject();
            // Three cases are kept apart: a line that does not mention the flag takes the
            // header's, an explicit null is stored as NULL, and a number is stored as the line's
            // own, even where it differs from the header.
            const QJsonValue own = l.value(QStringLiteral("PriceIncludingVAT"));
            const Variant ownFlag = own.isUndefined() ? Variant(flag)
                : own.isNull()                        ? Variant::Null()
                                                      : Variant(own.toInt());
            ++line;
            // TotalValue and VATBaseAmount are stored as the document gives them, 0 when absent;
            // the refusal test relies on that 0 to see that nothing was calculated.
            db.Query(QStringLiteral("INSERT INTO %1 (Id, Comp_Id, Master_Id, Line_No, PriceIncludingVAT, Quantity, "
                                    "UnitPrice, LineDiscount, VATPercent, TotalValue, VATBaseAmount) "
                                    "VALUES (?1, ?11, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
                         .arg(QString::fromLatin1(k.lines)),
                     {Variant(id + QStringLiteral("-%1").arg(line, 2, 10, QLatin1Char('0'))), Variant(id),
                      Variant(line * 10), ownFlag, Variant(value(l, "Quantity", 1)), Variant(value(l, "UnitPrice")),
                      Variant(value(l, "LineDiscount")), Variant(value(l, "VATPercent", 20)),
                      Variant(value(l, "TotalValue")), Variant(value(l, "VATBaseAmount")), comp});
        }
    }
    // Gives the first row, or an empty list when nothing matches, so a caller that indexes the
    // result must check its size first.
    QList<Variant> row(const QString &sql, const QString &id) { return db.Query(sql, {Variant(id)}).rows.value(0); }
};

QString columns(const char *const *names, size_t count)
{
    QStringList out;
    for (size_t i = 0; i < count; ++i) out << QString::fromLatin1(names[i]);
    return out.join(QStringLiteral(", "));
}

}   // namespace

TEST_F(GlobalRecalc, EveryGlobalDocumentOfTheOracleIsRecalculatedByBothKindsToTheCent)
{
    QString why;
    const QJsonArray cases =
        sale_oracle::Cases(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           QStringLiteral("global-documents-server.json"), &why, 3);
    // Without a lower bound, an empty list of cases would skip the loop and leave every comparison
    // below undone.
    ASSERT_GT(cases.size(), 50) << why.toStdString();
    const QString lineColumns = columns(kLineFigures, std::size(kLineFigures));
    const QString headerColumns = columns(kHeaderFigures, std::size(kHeaderFigures));
    int n = 0, checked = 0, differing = 0;
    for (const QJsonValue &c : cases) {
        const QJsonObject k = c.toObject(), doc = k.value(QStringLiteral("document")).toObject();
        const std::string name = k.value(QStringLiteral("name")).toString().toStdString();
        // Each case has its own precisions, and the setup row keeps those of the previous case
        // until it is overwritten, so this must come before the recalculation. Company 1 is the
        // one store() and recalc() use by default.
        db.Query(QStringLiteral("UPDATE C_CompanySetup SET PrecisionAmount = ?1, PrecisionPrice = ?2 WHERE Id = '1'"),
                 {Variant(doc.value(QStringLiteral("PA")).toInt()), Variant(doc.value(QStringLiteral("PP")).toInt())});
        ++n;
        QList<double> totals[2];   // every figure stored, in one order for both kinds
        for (int which = 0; which < 2; ++which) {
            const TKind &kind = kKinds[which];
            SCOPED_TRACE(name + " kind " + std::to_string(kind.kind));
            // Rows of earlier cases stay in the tables, so each case needs a new id. Both kinds
            // can share it because they use different tables.
            const QString id = QStringLiteral("GORACLE-%1").arg(n);
            store(kind, id, doc);
            ASSERT_EQ(recalc(id, kind.kind), QString());
            const QJsonObject expected = k.value(QStringLiteral("kind%1").arg(kind.kind)).toObject();
            const QJsonArray lines = expected.value(QStringLiteral("lines")).toArray();
            // Ordered by Id and not by Line_No, because Line_No is itself under test; row i then
            // stays the oracle's line i even if the numbering is wrong.
            const SqlResult stored =
                db.Query(QStringLiteral("SELECT Line_No, %1 FROM %2 WHERE Master_Id = ?1 ORDER BY Id")
                             .arg(lineColumns, QString::fromLatin1(kind.lines)),
                         {Variant(id)});
            // Must stop the test on a mismatch, since the loop below indexes the stored rows by
            // the oracle's line count.
            ASSERT_EQ(stored.rows.size(), lines.size());
            for (int i = 0; i < lines.size(); ++i) {
                const QJsonObject want = lines[i].toObject();
                EXPECT_EQ(stored.rows[i][0].ToInt(), i + 1) << "line " << i + 1;
                for (size_t f = 0; f < std::size(kLineFigures); ++f) {
                    // Column 0 is Line_No, so figure f is in column f + 1.
                    const double got = stored.rows[i][int(f) + 1].ToDouble(), exp = value(want, kLineFigures[f]);
                    EXPECT_TRUE(sale_oracle::SameCent(got, exp))
                        << "line " << i + 1 << " " << kLineFigures[f] << ": " << got << " against " << exp;
                    // The stored value is collected, not the expected one, so the comparison of
                    // the two kinds further down speaks of what the procedure really wrote.
                    totals[which] << got;
                    ++checked;
                }
            }
            const QList<Variant> head = row(
                QStringLiteral("SELECT %1 FROM %2 WHERE Id = ?1").arg(headerColumns, QString::fromLatin1(kind.header)),
                id);
            const QJsonObject wantHead = expected.value(QStringLiteral("header")).toObject();
            for (size_t f = 0; f < std::size(kHeaderFigures); ++f) {
                const double got = head.value(int(f)).ToDouble(), exp = value(wantHead, kHeaderFigures[f]);
                EXPECT_TRUE(sale_oracle::SameCent(got, exp)) << kHeaderFigures[f] << ": " << got << " against " << exp;
                totals[which] << got;
                ++checked;
            }
        }
        // Counts a document once, however many of its figures differ between the kinds.
        if (totals[0] != totals[1]) ++differing;
    }
    // A one-line document gives 12 + 6 figures per kind, 36 for both; 51 such documents would give
    // only 1836, so the bound also asks for more cases or longer documents.
    EXPECT_GT(checked, 2000);
    // The two rules part on enough documents that a kind run by the other's rule would fail.
    EXPECT_GT(differing, 10);
}

TEST_F(GlobalRecalc, APostedDocumentAZeroFactorAndAnotherCompanysDocumentAreRefusedAndLeftAsTheyAre)
{
    // The line names no VAT percent and the document no currency, so store() fills in 20 % and
    // NULL. PA and PP are not applied in this test: the setup's own precisions stay in force.
    const QJsonObject doc = QJsonDocument::fromJson(R"({"PA": 2, "PP": 4, "PriceIncludingVAT": 0,
        "lines": [{"Quantity": 2, "UnitPrice": 10, "LineDiscount": 5}]})")
                                .object();
    for (const TKind &kind : kKinds) {
        SCOPED_TRACE(kind.kind);
        const QString lines = QString::fromLatin1(kind.lines), header = QString::fromLatin1(kind.header);
        store(kind, QStringLiteral("G-POSTED"), doc);
        store(kind, QStringLiteral("G-RATELESS"), doc);
        store(kind, QStringLiteral("G-OTHER"), doc, "2");
        // The state that causes the refusal is set after storing, so that the three documents are
        // otherwise alike.
        db.Query(QStringLiteral("UPDATE %1 SET GlobDocIsPosted = 1 WHERE Id = 'G-POSTED'").arg(header));
        db.Query(QStringLiteral("UPDATE %1 SET Currency_Id = 'EUR', CurrencyFactor = 0 WHERE Id = 'G-RATELESS'")
                     .arg(header));
        // Only the guarded row passes false to Guard. It names the company that does own G-OTHER,
        // so the refusal it expects cannot come from the document not being found.
        struct TCase {
            const char *document, *company;
            bool guarded;
            const char *message;
        } cases[] = {
            {"G-POSTED", "1", false, "is posted; it was left as it is"},
            {"G-RATELESS", "1", false, "currency factor of 0"},
            {"G-OTHER", "1", false, "company 1 has no global sale"},
            {"G-OTHER", "2", true, "Refused"},
            {"NO-SUCH", "1", false, "has no global sale"},
        };
        for (const TCase &c : cases) {
            Guard(QStringLiteral("1"), !c.guarded);
            const QString failure = recalc(QString::fromLatin1(c.document), kind.kind, c.company);
            // A call that succeeds returns an empty text, which contains none of the messages, so
            // a missing refusal fails here too.
            EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << c.document << ": " << failure.toStdString();
        }
        // Set explicitly so that the recalculation below does not depend on which row of the table
        // came last.
        Guard(QStringLiteral("1"), true);
        // Nothing was written: the lines keep their numbers and have no figures.
        EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM %1 WHERE Master_Id LIKE 'G-%' AND (Line_No <> 10 "
                                          "OR TotalValue <> 0 OR LineDiscountAmount <> 0)")
                               .arg(lines))
                      .rows[0][0]
                      .ToInt(),
                  0);
        // The same document unposted, with a rate, is recalculated.
        db.Query(QStringLiteral("UPDATE %1 SET GlobDocIsPosted = 0 WHERE Id = 'G-POSTED'").arg(header));
        // Only the posted flag has changed since the refusal, so success here shows that the flag
        // alone caused it.
        ASSERT_EQ(recalc(QStringLiteral("G-POSTED"), kind.kind), QString());
        const QList<Variant> totals =
            row(QStringLiteral("SELECT TotalValue, TotalVat FROM %1 WHERE Id = ?1").arg(header),
                QStringLiteral("G-POSTED"));
        ASSERT_EQ(totals.size(), 2);
        // 2 x 10.00 less 5 % is 19.00; with 20 % VAT it is 22.80.
        EXPECT_TRUE(sale_oracle::SameCent(totals[0].ToDouble(), 19.0)) << totals[0].ToDouble();
        EXPECT_TRUE(sale_oracle::SameCent(totals[1].ToDouble(), 22.8)) << totals[1].ToDouble();
        for (const char *id : {"G-POSTED", "G-RATELESS", "G-OTHER"}) {
            db.Query(QStringLiteral("DELETE FROM %1 WHERE Master_Id = ?1").arg(lines),
                     {Variant(QString::fromLatin1(id))});
            db.Query(QStringLiteral("DELETE FROM %1 WHERE Id = ?1").arg(header), {Variant(QString::fromLatin1(id))});
        }
    }
}

}   // namespace GlobalRecalcTestUnit
