// The change of a posted sale document's contragent on the demo database: the document and its contragent entries
// take the new contragent; a refusal (no such document or contragent in the company, an annulled document) answers
// 1 and writes nothing; a kind other than 2, 3 and 20 and another company's session are errors.
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ChangeContragentTestUnit {

namespace {

class ChangeContragent : public RoutineDbTest {
protected:
    void SetUp() override
    {
        OpenWith(BuiltPackages());
        // The posted sale invoices are the posting's table; the columns the routine reads are made here when the
        // build has no posting yet.
        db.ExecScript(
            QStringLiteral("CREATE TABLE IF NOT EXISTS D_SaleInvoiceHeader (Id NVARCHAR(40) PRIMARY KEY, "
                           "Comp_Id NVARCHAR(10), BusinessGroup_Id NVARCHAR(10), DocumentNo NVARCHAR(20), "
                           "DocumentDate DATETIME_TEXT, PostingDate DATETIME_TEXT, Contragent_Id NVARCHAR(40), "
                           "Annulled INTEGER NOT NULL DEFAULT 0)"));
        db.ExecScript(QStringLiteral(
            "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, PostingDate, "
            "Contragent_Id, Annulled) VALUES ('PI-1', '1', '1', 'SI-2024-0009', '20240402', '20240402', '3', 0), "
            "('PI-2', '1', '1', 'SI-2024-0010', '20240403', '20240403', '3', 1), "
            "('PI-9', '2', '1', 'SI-2024-0011', '20240404', '20240404', '7', 0)"));
        db.ExecScript(QStringLiteral("UPDATE G_ContragentEntry SET Document_Id = 'PI-1' WHERE Id = 3"));
    }
    // The routine's answer, or -1 with the error in *why.
    int change(const char *company, const char *document, const char *contragent, int kind, QString *why = nullptr)
    {
        try {
            const SqlResult r =
                db.CallProcedure(QStringLiteral("usp_ChangePostDocContragent"),
                                 {Variant(QString::fromLatin1(company)), Variant(QString::fromLatin1(document)),
                                  Variant(QString::fromLatin1(contragent)), Variant(kind), Variant(0), Variant(0)});
            if (r.rows.size() != 1) return -2;
            return r.rows[0][0].ToInt();
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return -1;
        }
    }
    QString contragentOf(const char *document)
    {
        return VarToStr(db.Query(QStringLiteral("SELECT Contragent_Id FROM D_SaleInvoiceHeader WHERE Id = ?1"),
                                 {Variant(QString::fromLatin1(document))})
                            .rows.value(0)
                            .value(0));
    }
    QString entryContragent()
    {
        return VarToStr(db.Query(QStringLiteral("SELECT Contragent_Id FROM G_ContragentEntry WHERE Id = 3"))
                            .rows.value(0)
                            .value(0));
    }
};

}   // namespace

TEST_F(ChangeContragent, TheDocumentAndItsEntriesTakeTheNewContragentForEachKind)
{
    // A seller without the right to edit a posted invoice's attributes changes nothing.
    Guard(QStringLiteral("1"));
    QString why;
    EXPECT_EQ(change("1", "PI-1", "2", 2, &why), -1);
    EXPECT_TRUE(why.contains(QStringLiteral("редакция на реквизити"))) << why.toStdString();
    EXPECT_EQ(contragentOf("PI-1"), QStringLiteral("3"));
    EXPECT_EQ(entryContragent(), QStringLiteral("3"));
    Guard(QStringLiteral("1"), true);   // the administrator holds the right
    for (int kind : {2, 3, 20}) {
        const char *target = kind == 3 ? "4" : (kind == 2 ? "2" : "5");
        EXPECT_EQ(change("1", "PI-1", target, kind), 0) << kind;
        EXPECT_EQ(contragentOf("PI-1"), QString::fromLatin1(target)) << kind;
        EXPECT_EQ(entryContragent(), QString::fromLatin1(target)) << kind;
    }
}

TEST_F(ChangeContragent, ARefusalAnswersOneAndWritesNothing)
{
    struct TCase {
        const char *document, *contragent;
    } cases[] = {
        {"PI-2", "2"},      // annulled
        {"NO-SUCH", "2"},   // no such document
        {"PI-9", "2"},      // another company's document
        {"PI-1", "7"},      // another company's contragent
        {"PI-1", "999"},    // no such contragent
        {"PI-1", ""},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(change("1", c.document, c.contragent, 2), 1) << c.document << " " << c.contragent;
        EXPECT_EQ(contragentOf("PI-1"), "3");
        EXPECT_EQ(contragentOf("PI-2"), "3");
        EXPECT_EQ(contragentOf("PI-9"), "7");
        EXPECT_EQ(entryContragent(), "3");
    }
}

TEST_F(ChangeContragent, AnUnknownKindAndAnotherCompanysSessionAreErrors)
{
    QString why;
    EXPECT_EQ(change("1", "PI-1", "2", 1, &why), -1);
    EXPECT_TRUE(why.contains("none of 2, 3 and 20")) << why.toStdString();
    Guard(QStringLiteral("2"));
    why.clear();
    EXPECT_EQ(change("1", "PI-1", "2", 2, &why), -1);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(contragentOf("PI-1"), "3");
}

}
