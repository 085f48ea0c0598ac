// The id plan of docs/demo-data.md against the packages and the demo catalogue: the table of id ranges is every
// package's ids.json; each id the FormID plan of the documents wave gives an issue lies in the ranges of the package
// of its row and is given once; an id left to "no screen registered" has no catalogue row and no owner; an id a
// screen opens is owned by a row or is in the catalogue; and the screens moved out of the plan's way answer under
// their new ids only, with their menu nodes, rights, secret columns and queries.
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FormIdPlanTestUnit {

namespace {

const QString kSource = QStringLiteral(CORVAN_SOURCE_DIR);

using TIds = std::set<qint64>;

enum TKind { kForm, kQuery, kMenu, kKindCount };
const char *const kKindKeys[kKindCount] = {"FormID", "QueryId", "MenuId"};

struct TDeclaration {
    QString file;
    TIds ids[kKindCount];
};

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

// Every package folder's declaration (<top-level folder>/server/ids.json), by package name.
std::map<QString, TDeclaration> declarations()
{
    std::map<QString, TDeclaration> out;
    const QDir top(kSource);
    for (const QString &d : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString file = top.filePath(d + QStringLiteral("/server/ids.json"));
        if (!QFileInfo::exists(file)) continue;
        const QJsonObject o = QJsonDocument::fromJson(readText(file).toUtf8()).object();
        const QString name = o.value(QLatin1String("package")).toString();
        EXPECT_FALSE(name.isEmpty()) << file.toStdString();
        EXPECT_EQ(out.count(name), 0u) << name.toStdString() << " is declared twice";
        TDeclaration &decl = out[name];
        decl.file = file;
        for (int k = 0; k < kKindCount; ++k)
            for (const QJsonValue &r : o.value(QLatin1String(kKindKeys[k])).toArray())
                for (qint64 id = qint64(r.toArray().at(0).toDouble()); id <= qint64(r.toArray().at(1).toDouble()); ++id)
                    decl.ids[k].insert(id);
    }
    return out;
}

// The rows of the markdown table that follows the line `after` (a heading or a marker): its cells, trimmed, the
// header and the separator left out.
QList<QStringList> tableAfter(const QString &text, const QString &after)
{
    QList<QStringList> rows;
    const qsizetype at = text.indexOf(after);
    EXPECT_GE(at, 0) << after.toStdString();
    if (at < 0) return rows;
    bool inTable = false;
    for (const QString &line : text.mid(at).split(QLatin1Char('\n')).mid(1)) {
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable) break;
            continue;
        }
        inTable = true;
        QStringList cells = line.split(QLatin1Char('|'));
        cells = cells.mid(1, cells.size() - 2);
        for (QString &c : cells) c = c.trimmed();
        if (cells.value(0).startsWith(QLatin1String("---"))) continue;
        rows << cells;
    }
    if (!rows.isEmpty()) rows.removeFirst();   // the header
    return rows;
}

// "880, 10100-10102, query 959, menu 360-379": the ids by kind; a token that is none of these fails.
void parseIds(const QString &cell, TIds out[kKindCount], const std::string &where)
{
    static const QRegularExpression token(QStringLiteral("^(query |menu )?(\\d+)(?:-(\\d+))?$"));
    for (const QString &part : cell.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = token.match(part.trimmed());
        if (!m.hasMatch()) {
            ADD_FAILURE() << where << ": \"" << part.toStdString() << "\" is no id, range, query or menu id";
            continue;
        }
        const TKind kind = m.captured(1).startsWith(QLatin1String("query")) ? kQuery
            : m.captured(1).startsWith(QLatin1String("menu"))               ? kMenu
                                                                            : kForm;
        const qint64 lo = m.captured(2).toLongLong();
        const qint64 hi = m.captured(3).isEmpty() ? lo : m.captured(3).toLongLong();
        EXPECT_LE(lo, hi) << where << ": " << part.toStdString();
        for (qint64 id = lo; id <= hi; ++id) out[kind].insert(id);
    }
}

struct TPlanRow {
    QString issue, package;
    TIds owns[kKindCount], opens[kKindCount], none[kKindCount];
    std::string where() const { return (issue + QStringLiteral(" / ") + package).toStdString(); }
};

QList<TPlanRow> plan()
{
    QList<TPlanRow> out;
    const QString text = readText(kSource + QStringLiteral("/docs/demo-data.md"));
    const qsizetype end = text.indexOf(QStringLiteral("<!-- formid plan: end -->"));
    EXPECT_GT(end, 0) << "the plan's end marker";
    for (const QStringList &cells : tableAfter(text.left(end), QStringLiteral("<!-- formid plan: begin -->"))) {
        EXPECT_EQ(cells.size(), 5) << cells.join(QLatin1Char('|')).toStdString();
        if (cells.size() != 5) continue;
        TPlanRow r;
        r.issue = cells[0];
        r.package = cells[1];
        parseIds(cells[2], r.owns, r.where() + " owns");
        parseIds(cells[3], r.opens, r.where() + " opens");
        parseIds(cells[4], r.none, r.where() + " no screen");
        out << r;
    }
    return out;
}

QString rangesText(const TIds &ids)
{
    QStringList out;
    for (auto it = ids.begin(); it != ids.end();) {
        const qint64 lo = *it;
        qint64 hi = lo;
        while (++it != ids.end() && *it == hi + 1) ++hi;
        out << (lo == hi ? QString::number(lo) : QStringLiteral("%1-%2").arg(lo).arg(hi));
    }
    return out.join(QStringLiteral(", "));
}

}   // namespace

TEST(FormIdPlanTest, TheRangesTableIsEveryPackagesDeclaration)
{
    const std::map<QString, TDeclaration> decls = declarations();
    ASSERT_GE(decls.size(), 16u);   // the ten packages of main and the six of the documents wave
    const QString text = readText(kSource + QStringLiteral("/docs/demo-data.md"));
    std::set<QString> listed;
    for (const QStringList &cells : tableAfter(text, QStringLiteral("## Id ranges"))) {
        ASSERT_EQ(cells.size(), 3) << cells.join(QLatin1Char('|')).toStdString();
        if (cells[0].startsWith(QLatin1String("free"))) continue;
        const QString name = cells[0].section(QLatin1Char(' '), 0, 0);
        const auto it = decls.find(name);
        ASSERT_NE(it, decls.end()) << name.toStdString() << " has no server/ids.json";
        EXPECT_TRUE(listed.insert(name).second) << name.toStdString() << " is listed twice";
        TIds table[kKindCount];
        parseIds(cells[1], table, name.toStdString());
        parseIds(cells[2], table + kMenu, name.toStdString());
        TIds both = it->second.ids[kForm];
        both.insert(it->second.ids[kQuery].begin(), it->second.ids[kQuery].end());
        EXPECT_EQ(rangesText(table[kForm]), rangesText(both)) << name.toStdString() << ": FormID and QueryId";
        EXPECT_EQ(rangesText(table[kMenu]), rangesText(it->second.ids[kMenu])) << name.toStdString() << ": MenuId";
    }
    for (const auto &[name, decl] : decls)
        EXPECT_EQ(listed.count(name), 1u) << name.toStdString() << " (" << decl.file.toStdString() << ") is not listed";
}

TEST(FormIdPlanTest, EachPlannedIdLiesInItsPackagesRangesAndIsOwnedOnce)
{
    const std::map<QString, TDeclaration> decls = declarations();
    const QList<TPlanRow> rows = plan();
    ASSERT_GE(rows.size(), 9);
    std::set<QString> issues;
    std::map<qint64, std::string> owner[kKindCount];
    for (const TPlanRow &r : rows) {
        issues.insert(r.issue);
        const auto it = decls.find(r.package);
        ASSERT_NE(it, decls.end()) << r.where() << ": the package declares no ranges";
        for (int k = 0; k < kKindCount; ++k)
            for (qint64 id : r.owns[k]) {
                EXPECT_EQ(it->second.ids[k].count(id), 1u)
                    << r.where() << ": " << kKindKeys[k] << " " << id << " lies outside " << r.package.toStdString()
                    << "'s ranges";
                const auto [was, fresh] = owner[k].emplace(id, r.where());
                EXPECT_TRUE(fresh) << kKindKeys[k] << " " << id << " is owned by " << was->second << " and "
                                   << r.where();
            }
    }
    // Nine issues: the common ground and the eight that build on it.
    EXPECT_EQ(issues.size(), 9u);
    // An id left to "no screen registered" is nobody's in this wave.
    for (const TPlanRow &r : rows)
        for (int k = 0; k < kKindCount; ++k)
            for (qint64 id : r.none[k])
                EXPECT_EQ(owner[k].count(id), 0u)
                    << r.where() << " leaves " << id << " to no screen, but " << owner[k][id] << " owns it";
    // Each package of the plan is one the server loads: its server folder is among the default ones.
    const QStringList dirs = [] {
        SetPackageServerDirs({});
        return PackageServerDirs();
    }();
    for (const TPlanRow &r : rows) {
        const QString file = QFileInfo(decls.at(r.package).file).canonicalFilePath();
        const bool loaded = std::any_of(dirs.begin(), dirs.end(), [&file](const QString &d) {
            return QFileInfo(d + QStringLiteral("/ids.json")).canonicalFilePath() == file;
        });
        EXPECT_TRUE(loaded) << r.where() << ": " << file.toStdString() << " is in no folder the server loads";
    }
}

class FormIdPlanCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPackageServerDirs({});   // every package of the tree, as the demo database is made
        db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    }
    void TearDown() override { SetPackageServerDirs({}); }
    qint64 count(const QString &sql)
    {
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? -1 : r.rows[0][0].ToInt64();
    }
    QString text(const QString &sql)
    {
        const SqlResult r = db.Query(sql);
        return r.rows.isEmpty() ? QStringLiteral("<none>") : r.rows[0][0].ToString();
    }
    Database db;
};

TEST_F(FormIdPlanCatalogueTest, NoScreenIdsHaveNoRowAndOpenedIdsAreOwnedOrRegistered)
{
    const QList<TPlanRow> rows = plan();
    ASSERT_FALSE(rows.isEmpty());
    TIds owned;
    for (const TPlanRow &r : rows) owned.insert(r.owns[kForm].begin(), r.owns[kForm].end());
    for (const TPlanRow &r : rows) {
        for (qint64 id : r.none[kForm])
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_FormList WHERE Id = %1").arg(id)), 0)
                << r.where() << ": " << id << " is registered";
        for (qint64 id : r.opens[kForm])
            EXPECT_TRUE(owned.count(id) ||
                        count(QStringLiteral("SELECT count(*) FROM S_FormList WHERE Id = %1").arg(id)) == 1)
                << r.where() << " opens " << id << ", which no row owns and the catalogue lacks";
    }
}

TEST_F(FormIdPlanCatalogueTest, TheMovedScreensAnswerUnderTheirNewIdsOnly)
{
    struct TMove {
        int from, to;
        const char *formClass;
        bool menu;   // whether the screen has its node in the menu
    };
    const TMove moves[] = {
        {880, 887, "TfEdProtocol", true},
        {881, 888, "TfEdPostProtocol", true},
        {10150, 10196, "TfBrSaleDocumentsReport", true},
        {2920, 2996, "TfAddToBasket", true},
        {2921, 2997, "TfSendOrderFromBasket", true},
        {2210, 2231, "TfBrSelectDocument", true},
    };
    for (const TMove &m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + " -> " + std::to_string(m.to));
        EXPECT_EQ(text(QStringLiteral("SELECT FormClass FROM S_FormList WHERE Id = %1").arg(m.to)),
                  QLatin1String(m.formClass));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_QueryList WHERE Form_Id = %1 AND Ds_Index = 0 AND "
                                       "Id = %1")
                            .arg(m.to)),
                  1);
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM S_FieldList WHERE SQL_ID = %1").arg(m.to)), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_TreeView WHERE FormID = %1").arg(m.to)), m.menu ? 1 : 0);
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM N_UserRightsDetail WHERE Object_Id = %1 AND "
                                       "Master_Id = 'ADMIN'")
                            .arg(m.to)),
                  0);
        // Nothing is left under the old id, unless the plan gives it to another screen (the CRM activities take
        // the basket's 2920 and 2921): then that screen answers there, not the moved one.
        const QString reused = text(QStringLiteral("SELECT FormClass FROM S_FormList WHERE Id = %1").arg(m.from));
        EXPECT_NE(reused, QLatin1String(m.formClass));
        if (!reused.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM S_SecretColumns WHERE Form_Id = %1").arg(m.from)), 0);
            continue;
        }
        for (const char *sql :
             {"SELECT count(*) FROM S_FormList WHERE Id = %1", "SELECT count(*) FROM S_QueryList WHERE Form_Id = %1",
              "SELECT count(*) FROM S_QueryList WHERE Id = %1", "SELECT count(*) FROM S_FieldList WHERE SQL_ID = %1",
              "SELECT count(*) FROM S_TreeView WHERE FormID = %1",
              "SELECT count(*) FROM N_UserRightsDetail WHERE Object_Id = %1",
              "SELECT count(*) FROM S_SecretColumns WHERE Form_Id = %1"})
            EXPECT_EQ(count(QString::fromLatin1(sql).arg(m.from)), 0) << sql;
    }
    // The partners' passwords are unlocked by the basket's screens under their new ids.
    EXPECT_EQ(text("SELECT group_concat(Form_Id, ',') FROM (SELECT Form_Id FROM S_SecretColumns WHERE TableName = "
                   "'N_PartnerConnectionList' AND ColumnName = 'Password' ORDER BY Form_Id)"),
              QStringLiteral("2996,2997,10201,10501"));   // the purchase orders send orders to the partner
    // The VAT protocols' lines queries follow their screens.
    EXPECT_EQ(text("SELECT group_concat(Id || ':' || Form_Id, ',') FROM (SELECT Id, Form_Id FROM S_QueryList WHERE "
                   "BaseTable = 'D_VATProtocolLine' ORDER BY Id)"),
              QStringLiteral("882:887,883:888"));
    // The price groups are a row of the sales package now, its own screen class, with their rights.
    EXPECT_EQ(text("SELECT FormClass FROM S_FormList WHERE Id = 430"), QStringLiteral("TfEdPriceGroupClient"));
    EXPECT_EQ(count("SELECT count(*) FROM N_UserRightsDetail WHERE Object_Id = 430 AND Master_Id = 'ADMIN'"), 2);
}

}   // namespace FormIdPlanTestUnit
