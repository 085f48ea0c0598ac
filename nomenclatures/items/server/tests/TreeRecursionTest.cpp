// The items' server routine on the demo database: the nodes of an item-group or product-class tree below a node,
// read alone and through the item list's filter row exactly as a screen sends it.
#include "appserver/db/SqlFilter.h"

#include "testkit/Print.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace TreeRecursionTestUnit {

namespace {

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class TreeRecursion : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }
    // The first column of every row, in the order read, joined by ",".
    static QString Column(const SqlResult &r)
    {
        QStringList out;
        for (const auto &row : r.rows) out << VarToStr(row.first());
        return out.join(u',');
    }
};

}   // namespace

TEST_F(TreeRecursion, ATreeNodeBringsItselfAndEveryNodeBelowIt)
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

TEST_F(TreeRecursion, AParentLinkThatLoopsBackEndsTheWalk)
{
    db.Execute(s("UPDATE N_ProductGroup SET Parent_Id = 'БОИ' WHERE Comp_Id = '1' AND Id = 'СТРОИТ'"));
    EXPECT_EQ(Column(db.Execute(s("SELECT Id FROM fn_GetTreeRecursionItems('1', 1, 'ДОВЪРШ')"))),
              s("БОИ,ДОВЪРШ,МЕТАЛ,СМЕСИ,СТРОИТ"));
}

TEST_F(TreeRecursion, TheTreeRefusesAnUnknownKindAMissingTreeAndAnotherCompany)
{
    Guard(QStringLiteral("1"));
    // The service groups' tree is kind 2.
    EXPECT_EQ(Column(db.Execute(s("SELECT Id FROM fn_GetTreeRecursionItems('1', 2, 'МОНТ')"))), s("МОНТ"));
    struct TCase {
        const char *call, *message;
    } cases[] = {
        {"fn_GetTreeRecursionItems('1', 5, 'СТРОИТ')", "no tree of kind 5"},
        {"fn_GetTreeRecursionItems('1', 'група', 'СТРОИТ')", "the tree kind \"група\" is no whole number"},
        {"fn_GetTreeRecursionItems('2', 1, 'АВТО')", "Refused: fn_GetTreeRecursionItems for company 2"},
        {"fn_GetTreeRecursionItems('1', 1)", "fn_GetTreeRecursionItems"},
    };
    for (const TCase &c : cases) {
        const QString failure = Failure(QStringLiteral("SELECT * FROM %1").arg(s(c.call)));
        EXPECT_TRUE(failure.contains(s(c.message))) << c.call << ": " << failure.toStdString();
    }
}

TEST_F(TreeRecursion, TheItemListFiltersByTheSubQueryRowAsAScreenSendsIt)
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
        // The generated demo items (G-00001 ...) are left out: the hand-written ones show the tree.
        QStringList ids = Column(db.Execute(SqlComposeSelect(select, f.condition, QStringLiteral("Id")), params))
                              .split(u',', Qt::SkipEmptyParts);
        ids.removeIf([](const QString &id) { return id.startsWith(QLatin1String("G-")); });
        return ids.join(u',');
    };
    struct TCase {
        const char *field, *value, *items;
    } cases[] = {
        {"N_Item.ProductGroup_Id", "'1',1,'СТРОИТ'))", "A-1001,A-1002,A-1003,A-2001,A-2002,A-5001,A-5002,P-1001"},
        {"N_Item.ProductGroup_Id", "'1',1,'ДОВЪРШ'))", "A-2001,A-2002"},
        {"N_Item.ProductGroup_Id", "'1',1,'ЖЕЛЕЗАР'))", "A-3001,A-3002,A-4001,A-4002,P-1002"},
        {"N_Item.ProductGroup_Id", "'1',1,'НЯМА'))", ""},
        {"N_Item.ProductClass_Id", "'1',0,'ОСН'))",
         "A-1001,A-1002,A-1003,A-2001,A-2002,A-3001,A-3002,A-4001,A-4002,A-5001,A-5002,P-1001,P-1002"},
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
}
