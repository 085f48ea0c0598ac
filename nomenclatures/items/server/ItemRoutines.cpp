// The item card's server methods: srv_SetReusableGroup_Id (the reusable group of the card's item) and
// srv_ItemCostCorrection (the cost of outgoing stock from a posting date on). Tables: N_Item (this folder) and the
// shared ledgers G_LItemEntry, G_ValueEntry, C_PostingSetup (base/server/ledgers.sql).
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QDate>
#include <QtCore/QSet>

#include <cmath>

namespace {

SqlResult resultRow(int result)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    out.rows.append({Variant(result)});
    return out;
}

QString messageText(Database &db, const char *key, const QString &fallback)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(QString::fromLatin1(key))});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    return text.isEmpty() ? fallback : text;
}

// srv_SetReusableGroup_Id(company, group, user, session, members, group id, item): the members listed (pairs [item,
// its former group]; a pair whose item is "''" or empty stands for none) join the group; its former members that
// are not listed leave it. The card's item itself is left to the card, which saves its group id with the item. An empty group id with members listed, an unknown
// item of the company or members that are no array of pairs are refused, and nothing is written.
SqlResult setReusableGroup(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_SetReusableGroup_Id");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, {401}).company;
    const QString group = RoutineText(args, 5), item = RoutineText(args, 6);
    const Variant &data = args.value(4);
    if (!VarIsArray(data)) throw ESqlError(QStringLiteral("%1: the members are no array").arg(routine));
    QStringList members;
    for (int i = VarArrayLowBound(data); i <= VarArrayHighBound(data); ++i) {
        const Variant &pair = data[i];
        if (!VarIsArray(pair) || VarArrayHighBound(pair) < VarArrayLowBound(pair))
            throw ESqlError(QStringLiteral("%1: member %2 is no pair [item, group]").arg(routine).arg(i));
        const QString id = VarToStr(pair[VarArrayLowBound(pair)]).trimmed();
        if (id.isEmpty() || id == QLatin1String("''")) continue;
        if (!members.contains(id, Qt::CaseInsensitive)) members.append(id);
    }
    QStringList all = members;
    all.prepend(item);
    for (const QString &id : all)
        if (db.Query(QStringLiteral("SELECT 1 FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id)})
                .rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: company %2 has no item \"%3\"").arg(routine, company, id));
    if (group.isEmpty()) {
        if (!members.isEmpty())
            throw ESqlError(
                QStringLiteral("%1: %2 members are listed without a group id").arg(routine).arg(members.size()));
        return resultRow(0);
    }
    // The former members that are not listed leave the group; the listed ones and the item join it.
    const SqlResult former =
        db.Query(QStringLiteral("SELECT Id FROM N_Item WHERE Comp_Id = ?1 AND ReusableGroup_Id = ?2"),
                 {Variant(company), Variant(group)});
    for (const auto &row : former.rows) {
        const QString id = VarToStr(row[0]);
        if (!all.contains(id, Qt::CaseInsensitive))
            db.Query(QStringLiteral("UPDATE N_Item SET ReusableGroup_Id = NULL WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id)});
    }
    for (const QString &id : members)
        db.Query(QStringLiteral("UPDATE N_Item SET ReusableGroup_Id = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(id), Variant(group)});
    return resultRow(0);
}

// srv_ItemCostCorrection(company, group, user, session, date): from the posting date on, every outgoing value
// entry (Quantity below 0) of the company's items takes the average cost of the item's incoming entries (Quantity
// above 0) posted up to its own date: CostPerUnit that average, CostAmount the quantity times it (rounded to the
// cent). Each item's UnitCost becomes the average of all its incoming entries. A date in the closed period is
// refused (err_PostingDateClosed); an item without incoming entries keeps its costs.
SqlResult itemCostCorrection(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_ItemCostCorrection");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, {2660}).company;
    const Variant &v = args.value(4);
    QString day;
    if (v.IsDate() || v.IsNumeric()) {
        int y = 0, m = 0, d = 0;
        DecodeDate(v.ToDateTime(), y, m, d);
        day = QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
    } else {
        const QDate d = QDate::fromString(VarToStr(v).trimmed().left(8), QStringLiteral("yyyyMMdd"));
        if (d.isValid()) day = d.toString(QStringLiteral("yyyyMMdd"));
    }
    if (day.isEmpty()) throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, VarToStr(v)));
    const SqlResult closed =
        db.Query(QStringLiteral("SELECT fn_PostingDateClosed(?1, ?2)"), {Variant(company), Variant(day)});
    if (!closed.rows.isEmpty() && closed.rows[0][0].ToInt() == 1)
        throw ESqlError(
            messageText(db, "err_PostingDateClosed", QStringLiteral("Периодът е приключен: %1 е в него.").arg(day)));
    const SqlResult items =
        db.Query(QStringLiteral("SELECT DISTINCT Item_Id FROM G_ValueEntry WHERE Comp_Id = ?1 ORDER BY Item_Id"),
                 {Variant(company)});
    for (const auto &itemRow : items.rows) {
        const Variant item = itemRow[0];
        const SqlResult entries =
            db.Query(QStringLiteral("SELECT Id, substr(PostingDate, 1, 8), Quantity, CostAmount FROM "
                                    "G_ValueEntry WHERE Comp_Id = ?1 AND Item_Id = ?2 "
                                    "ORDER BY substr(PostingDate, 1, 8), Quantity < 0, Id"),
                     {Variant(company), item});
        double inQty = 0, inCost = 0;
        for (const auto &e : entries.rows) {
            const double qty = e[2].ToDouble();
            if (qty > 0) {
                inQty += qty;
                inCost += e[3].ToDouble();
            } else if (qty < 0 && VarToStr(e[1]) >= day && inQty > 0) {
                const double perUnit = inCost / inQty;
                db.Query(QStringLiteral("UPDATE G_ValueEntry SET CostPerUnit = ?2, CostAmount = ?3 WHERE Id = ?1"),
                         {e[0], Variant(perUnit), Variant(std::round(qty * perUnit * 100) / 100)});
            }
        }
        if (inQty > 0)
            db.Query(QStringLiteral("UPDATE N_Item SET UnitCost = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), item, Variant(inCost / inQty)});
    }
    return resultRow(0);
}

}   // namespace

void RegisterItemRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("srv_SetReusableGroup_Id"), 7, 7, setReusableGroup);
    registry.AddProcedure(QStringLiteral("srv_ItemCostCorrection"), 5, 5, itemCostCorrection);
}
