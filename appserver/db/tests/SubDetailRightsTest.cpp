// The sub-detail rights of several rights groups on one screen, as the aggregate corvan_subdetails_any gives them
// to the menu tree: an operation on a detail dataset is allowed when any group allows it; a group without sub-detail
// rights lifts them; one text comes back as it is.
#include "appserver/db/Database.h"
#include "appserver/db/SubDetailRights.h"

#include <gtest/gtest.h>

namespace SubDetailRightsTestUnit {

QString xml(std::initializer_list<const char *> sets)
{
    QString out = QStringLiteral("<Root>");
    for (const char *s : sets)
        out += QStringLiteral("<dsIndex><Insert>%1</Insert><Update>%2</Update><Delete>%3</Delete></dsIndex>")
                   .arg(QChar::fromLatin1(s[0]), QChar::fromLatin1(s[1]), QChar::fromLatin1(s[2]));
    return out + QStringLiteral("</Root>");
}

TEST(SubDetailRightsTest, TheGroupsTextsCombineByDataset)
{
    Database db;
    db.OpenMemory();
    const QString one = xml({"100", "010"});
    const struct {
        const char *name;
        QList<Variant> texts;   // the rows' values (NULL: a group that does not read the screen)
        Variant expected;
    } cases[] = {
        {"one group", {Variant(one)}, Variant(one)},
        {"a group that does not read brings nothing", {Variant(one), Variant::Null()}, Variant(one)},
        {"any group allows", {Variant(one), Variant(xml({"001", "000", "111"}))}, Variant(xml({"101", "010", "111"}))},
        {"a group without sub-detail rights lifts them", {Variant(one), Variant(QString())}, Variant::Null()},
        {"no group reads", {Variant::Null()}, Variant::Null()},
        {"a text that does not parse allows nothing",
         {Variant(one), Variant(QStringLiteral("<Root><dsIndex>"))},
         Variant(xml({"100", "010"}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.ExecScript(QStringLiteral("DROP TABLE IF EXISTS t; CREATE TABLE t (x TEXT);"));
        for (const Variant &v : c.texts) db.Query(QStringLiteral("INSERT INTO t VALUES (?1)"), {v});
        const Variant got = db.Query(QStringLiteral("SELECT corvan_subdetails_any(x) FROM t")).rows.first().first();
        EXPECT_EQ(got.IsNull(), c.expected.IsNull());
        if (!c.expected.IsNull()) EXPECT_EQ(VarToStr(got), VarToStr(c.expected));
    }
}

TEST(SubDetailRightsTest, TheReaderRefusesWhatIsNoSubDetailXml)
{
    QList<SqlSubDetailRight> out;
    EXPECT_TRUE(SqlParseSubDetails(xml({"110", "001"}), out));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], (SqlSubDetailRight{true, true, false}));
    EXPECT_EQ(out[1], (SqlSubDetailRight{false, false, true}));
    for (const char *bad : {"", "<Root>", "<Other/>", "<Root><dsIndex><Insert>2</Insert></dsIndex></Root>",
                            "<Root><dsIndex><Create>1</Create></dsIndex></Root>", "text"}) {
        QString why;
        EXPECT_FALSE(SqlParseSubDetails(QString::fromUtf8(bad), out, &why)) << bad;
        EXPECT_FALSE(why.isEmpty()) << bad;
    }
}

}   // namespace SubDetailRightsTestUnit
