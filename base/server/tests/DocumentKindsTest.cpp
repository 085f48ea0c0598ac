// The document kinds of the demo database (docs/ledger-conventions.md): every sale and purchase document being
// written has a kind of the code table, and both companies have sub-document types of every kind on both sides,
// each numbered by an active series of its own company, as the sub-type dialog asks for them; the print documents of
// a sub-type name a print form of its company.
#include "testkit/AppServerFixture.h"

#include "appserver/db/Database.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace DocumentKindsTestUnit {

class DocumentKindsTest : public AppServerTest {
protected:
    SqlResult Read(const QString &sql, const QList<Variant> &values = {})
    {
        Database db;
        db.Open(DbPath(), QString());
        SqlParams p;
        p.positional = values;
        return db.Query(sql, p);
    }
};

TEST_F(DocumentKindsTest, TheDemoDocumentsAndSubDocumentTypesCarryKindsOfTheCodeTable)
{
    for (const char *table : {"D_SaleHeader", "D_PurchHeader"}) {
        const SqlResult r = Read(QStringLiteral("SELECT count(*), sum(DocumentType NOT BETWEEN 0 AND 4), "
                                                "sum(DocumentType IN (2, 3, 4)), sum(DocumentType IN (0, 1)) FROM %1")
                                     .arg(QString::fromLatin1(table)));
        SCOPED_TRACE(table);
        EXPECT_GT(r.rows[0][0].ToInt(), 0);
        EXPECT_EQ(r.rows[0][1].ToInt(), 0);
        // Both sides have invoices and offers (the sales orders too, the purchases credit and debit memos).
        EXPECT_GT(r.rows[0][2].ToInt(), 0);
        EXPECT_GT(r.rows[0][3].ToInt(), 0);
    }

    // The sub-type dialog's question, as the client sends it, for each company, side and kind: at least one row, each
    // with a code, a name and an active series of the company.
    for (const char *company : {"1", "2"})
        for (int side = 0; side <= 1; ++side)
            for (int kind = 0; kind <= 4; ++kind) {
                SCOPED_TRACE(std::string("company ") + company + " side " + std::to_string(side) + " kind " +
                             std::to_string(kind));
                const SqlResult r =
                    Read(QStringLiteral("SELECT d.Code, d.Name, (SELECT count(*) FROM N_Series s WHERE s.Comp_Id = "
                                        "d.Comp_Id AND s.Id = d.Series_Id AND s.Active = 1) FROM N_SubDocument d "
                                        "WHERE d.Comp_Id = ?1 AND d.SaleOrPurchase = ?2 AND d.DocumentType = ?3"),
                         {Variant(QString::fromLatin1(company)), Variant(side), Variant(kind)});
                ASSERT_FALSE(r.rows.isEmpty());
                for (const QList<Variant> &row : r.rows) {
                    EXPECT_FALSE(VarToStr(row[0]).isEmpty());
                    EXPECT_FALSE(VarToStr(row[1]).isEmpty());
                    EXPECT_EQ(row[2].ToInt(), 1) << VarToStr(row[0]).toStdString();
                }
            }
    auto c = LoggedIn();
    Variant rows;
    const Variant filter =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_SubDocument.Comp_Id")), Variant(QStringLiteral("=")),
                                Variant(QStringLiteral("'1'")), Variant(QStringLiteral("AND"))}),
                    VarArrayOf({Variant(QStringLiteral("N_SubDocument.SaleOrPurchase")), Variant(QStringLiteral("=")),
                                Variant(1), Variant(QStringLiteral("AND"))}),
                    VarArrayOf({Variant(QStringLiteral("N_SubDocument.DocumentType")), Variant(QStringLiteral("=")),
                                Variant(4), Variant(QString())})});
    ASSERT_EQ(
        c->S().RequestValue(0, QStringLiteral("N_SubDocument"), QStringLiteral("Id, Code, Name"), filter, rows, true),
        1);
    ASSERT_TRUE(rows.IsArray());
    EXPECT_EQ(VarToStr(rows.Elements()[0].Elements()[1]), QStringLiteral("520"));

    // A print document names a sub-type and a print form of its own company. The workshop's rows (SaleOrPurchase 2)
    // name the sale sub-type of the invoice they print, or none: the service order's own form, whatever its sub-type.
    const SqlResult p = Read(QStringLiteral(
        "SELECT p.Comp_Id || ' ' || p.SubDoc_Id, CASE WHEN p.SaleOrPurchase = 2 AND COALESCE(p.SubDoc_Id, '') = '' "
        "THEN 1 ELSE (SELECT count(*) FROM N_SubDocument d WHERE d.Comp_Id = p.Comp_Id AND d.Id = p.SubDoc_Id AND "
        "d.SaleOrPurchase = CASE WHEN p.SaleOrPurchase = 2 THEN 0 ELSE p.SaleOrPurchase END) END, "
        "(SELECT count(*) FROM S_AppPrintForms f WHERE "
        "f.Comp_Id = p.Comp_Id AND f.PrintForm_Id = p.PF_Id AND f.Form_Id = p.Form_id) FROM S_PrintDocuments p"));
    ASSERT_GE(p.rows.size(), 3);
    for (const QList<Variant> &row : p.rows) {
        EXPECT_EQ(row[1].ToInt(), 1) << VarToStr(row[0]).toStdString();
        EXPECT_EQ(row[2].ToInt(), 1) << VarToStr(row[0]).toStdString();
    }
}

}   // namespace DocumentKindsTestUnit
