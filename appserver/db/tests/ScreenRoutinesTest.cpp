// The routines screens call, on the demo database with the nomenclatures package: a screen's document defaults,
// and the nodes of an item-group or product-class tree below a node, read alone and through the list's filter
// row exactly as a screen sends it.
#include "db/SqlFilter.h"

#include "testkit/Print.h"
#include "RoutineDbTest.h"

#include <gtest/gtest.h>

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ScreenRoutines : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith({QStringLiteral(CORVAN_SOURCE_DIR "/nomenclatures/server")}); }
    // The first column of every row, in the order read, joined by ",".
    static QString Column(const SqlResult &r)
    {
        QStringList out;
        for (const auto &row : r.rows) out << VarToStr(row.first());
        return out.join(u',');
    }
};

const char *const kDefaultColumns = "DocSubTypeFld, Contragentfld, PayMethodFld, PaymentTermsFld, DocSubTypeValue, "
                                    "ContragentValue, PayMethodValue, PaymentTermsValue";

}   // namespace

TEST_F(ScreenRoutines, DocumentDefaultsAreTheRowOfTheCompanysScreenOrNone)
{
    db.Execute(s("INSERT INTO S_DocumentDefaults VALUES ('1', 2100, 'DocSubType_Id', 'Contragent_Id', 'PayMethod_Id', "
                 "'PaymentTerms_Id', '01', 'K-0001', 'В брой', NULL), "
                 "('2', 2100, 'DocSubType_Id', NULL, NULL, NULL, '07', NULL, NULL, NULL)"));
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *args;
        QStringList row;   // empty: no row
    } cases[] = {
        {"'1', '2100'",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"'1', 2100",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"' 1 ', ' 2100 '",
         {"DocSubType_Id", "Contragent_Id", "PayMethod_Id", "PaymentTerms_Id", "01", "K-0001", "В брой", ""}},
        {"'1', '410'", {}},   // a screen without defaults
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.args);
        const SqlResult r = db.Execute(QStringLiteral("SELECT %1 FROM fn_DefaultValueField(%2)")
                                           .arg(QString::fromLatin1(kDefaultColumns), QString::fromLatin1(c.args)));
        ASSERT_EQ(r.columns.size(), 8);
        if (c.row.isEmpty()) {
            EXPECT_TRUE(r.rows.isEmpty());
            continue;
        }
        ASSERT_EQ(r.rows.size(), 1);
        QStringList got;
        for (const Variant &v : r.rows[0]) got << VarToStr(v);
        EXPECT_EQ(got, c.row);
        EXPECT_TRUE(r.rows[0][7].IsNull());
    }
    // A database made before the defaults table existed answers no row rather than an error.
    db.SetGuard(SqlGuardPolicy());
    db.Query(s("DROP TABLE S_DocumentDefaults"));
    Guard(QStringLiteral("1"));
    const SqlResult none = db.Execute(
        QStringLiteral("SELECT %1 FROM fn_DefaultValueField('1', 2100)").arg(QString::fromLatin1(kDefaultColumns)));
    EXPECT_EQ(none.columns.size(), 8);
    EXPECT_TRUE(none.rows.isEmpty());
}

TEST_F(ScreenRoutines, DocumentDefaultsRefuseABadScreenIdAnotherCompanyAndAWrongCall)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_DefaultValueField('1', 'x')", "the screen id \"x\" is no whole number"},
        {"fn_DefaultValueField('1', '1; DROP TABLE S_DocumentDefaults')", "is no whole number"},
        {"fn_DefaultValueField('', 2100)", "no company given"},
        {"fn_DefaultValueField('2', 2100)", "Refused: fn_DefaultValueField for company 2"},
        {"fn_DefaultValueField('1')", "fn_DefaultValueField"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.call)));
        EXPECT_TRUE(failure.contains(QString::fromUtf8(c.message))) << c.call << ": " << failure.toStdString();
    }
    EXPECT_EQ(db.Execute(s("SELECT count(*) FROM S_DocumentDefaults")).rows[0][0].ToInt(), 0);
    Guard(QStringLiteral("1"), true);   // an administrator reads any company
    EXPECT_EQ(Failure(s("SELECT * FROM fn_DefaultValueField('2', 2100)")), QString());
}

TEST_F(ScreenRoutines, ATreeNodeBringsItselfAndEveryNodeBelowIt)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *company;
        int kind;
        const char *node, *ids;
    } cases[] = {
        {"1", 1, "СТРОИТ", "БОИ,ДОВЪРШ,МЕТАЛ,СМЕСИ,СТРОИТ"},   // three levels
        {"1", 1, "ДОВЪРШ", "БОИ,ДОВЪРШ"},
        {"1", 1, "БОИ", "БОИ"},                                // a leaf
        {"1", 1, "строит", "БОИ,ДОВЪРШ,МЕТАЛ,СМЕСИ,СТРОИТ"},   // codes compare without regard to case
        {"1", 1, "НЯМА", ""},                                  // an unknown node
        {"1", 0, "ОСН", "ДОП,ОСН"},                            // the product classes
        {"1", 0, "СМЕСИ", ""},                                 // a group is no class
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(s(c.node).toStdString());
        const SqlResult r = db.Execute(QStringLiteral("SELECT Id FROM fn_GetTreeRecursionItems('%1', %2, '%3')")
                                           .arg(QString::fromLatin1(c.company))
                                           .arg(c.kind)
                                           .arg(s(c.node)));
        EXPECT_EQ(Column(r), s(c.ids));
    }
    // Another company's tree of the same name is not read, even by an administrator asking for this company.
    Guard(QStringLiteral("2"), true);
    EXPECT_EQ(Column(db.Execute(s("SELECT Id FROM fn_GetTreeRecursionItems('2', 1, 'СТРОИТ')"))), QString());
    EXPECT_EQ(Column(db.Execute(s("SELECT Id FROM fn_GetTreeRecursionItems('2', 1, 'АВТО')"))),
              s("АВТО,СПИРАЧКИ,ФИЛТРИ"));
}

TEST_F(ScreenRoutines, AParentLinkThatLoopsBackEndsTheWalk)
{
    db.Execute(s("UPDATE N_ProductGroup SET Parent_Id = 'БОИ' WHERE Comp_Id = '1' AND Id = 'СТРОИТ'"));
    EXPECT_EQ(Column(db.Execute(s("SELECT Id FROM fn_GetTreeRecursionItems('1', 1, 'ДОВЪРШ')"))),
              s("БОИ,ДОВЪРШ,МЕТАЛ,СМЕСИ,СТРОИТ"));
}

TEST_F(ScreenRoutines, TheTreeRefusesAnUnknownKindAMissingTreeAndAnotherCompany)
{
    Guard(QStringLiteral("1"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_GetTreeRecursionItems('1', 5, 'СТРОИТ')", "no tree of kind 5"},
        {"fn_GetTreeRecursionItems('1', 'група', 'СТРОИТ')", "the tree kind \"група\" is no whole number"},
        {"fn_GetTreeRecursionItems('1', 2, 'УСЛУГИ')", "the database keeps no N_ServiceGroup"},
        {"fn_GetTreeRecursionItems('2', 1, 'АВТО')", "Refused: fn_GetTreeRecursionItems for company 2"},
        {"fn_GetTreeRecursionItems('1', 1)", "fn_GetTreeRecursionItems"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QStringLiteral("SELECT * FROM %1").arg(s(c.call)));
        EXPECT_TRUE(failure.contains(s(c.message))) << c.call << ": " << failure.toStdString();
    }
}

TEST_F(ScreenRoutines, TheItemListFiltersByTheSubQueryRowAsAScreenSendsIt)
{
    Guard(QStringLiteral("1"));
    const QString select = VarToStr(db.Execute(s("SELECT SQLText FROM S_QueryList WHERE Id = 400")).rows[0][0]);
    auto read = [&](const char *field, const QString &value) {
        const Variant filter(TVariantArray{
            Variant(TVariantArray{Variant(s(field)), Variant(s("in (SELECT Id FROM fn_GetTreeRecursionItems(")),
                                  Variant(value), Variant(QString())})});
        const SqlFilter f = SqlBuildFilter(filter);
        SqlParams params = f.params;
        params.add(QStringLiteral("@Comp_Id"), Variant(QStringLiteral("1")));
        return Column(db.Execute(SqlComposeSelect(select, f.condition, QStringLiteral("Id")), params));
    };
    struct TCase {
        const char *field, *value, *items;
    } cases[] = {
        {"N_Item.ProductGroup_Id", "'1',1,'СТРОИТ'))", "A-1001,A-1002,A-1003,A-2001,A-2002,A-5001,A-5002"},
        {"N_Item.ProductGroup_Id", "'1',1,'ДОВЪРШ'))", "A-2001,A-2002"},
        {"N_Item.ProductGroup_Id", "'1',1,'ЖЕЛЕЗАР'))", "A-3001,A-3002,A-4001,A-4002"},
        {"N_Item.ProductGroup_Id", "'1',1,'НЯМА'))", ""},
        {"N_Item.ProductClass_Id", "'1',0,'ОСН'))",
         "A-1001,A-1002,A-1003,A-2001,A-2002,A-3001,A-3002,A-4001,A-4002,A-5001,A-5002"},
        {"N_Item.ProductClass_Id", "'1',0,'УСЛ'))", "S-0001"},
    };
    for (const TCase &c : cases) EXPECT_EQ(read(c.field, s(c.value)), s(c.items)) << c.value;
    // A value holding SQL stays a node code.
    EXPECT_EQ(read("N_Item.ProductGroup_Id", s("'1',1,'x'' OR ''1''=''1'))")), QString());
    // A parameter the statement does not give is an error that names it.
    const QString missing = Failure(
        s("SELECT Id FROM N_Item WHERE ProductGroup_Id IN (SELECT Id FROM fn_GetTreeRecursionItems('1', 1, :node))"));
    EXPECT_TRUE(missing.contains(s("No value for parameter :node of fn_GetTreeRecursionItems")))
        << missing.toStdString();
}
