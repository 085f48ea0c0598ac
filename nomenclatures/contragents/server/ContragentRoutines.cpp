// The contragents' server routines besides the dues: the identifier check of the card (other contragents of one
// Bulstat), the personal-data purposes of a contragent and their recording, forgetting personal data, and the two
// server methods the contragent screens call (srv_ApplyCntrEntries, srv_SetLinkedContragentsGroup). Every routine
// runs in one unit of work: a refusal (a raise with its reason) writes nothing.
#include "ContragentRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

SqlResult table(const QStringList &columns, const QList<QList<Variant>> &rows)
{
    SqlResult out;
    for (const QString &c : columns) out.columns.append({c, QString(), QString(), QString()});
    out.rows = rows;
    return out;
}

SqlResult result(const QList<Variant> &row)
{
    QStringList columns{QStringLiteral("Result")};
    for (int i = 1; i < row.size(); ++i) columns << QStringLiteral("Out%1").arg(i);
    return table(columns, {row});
}

QString nowText(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
}

// The rule of the writing routines (CheckRoutineCaller): the session's company and own user, with the right on one of
// the screens; the refusal names the screens.
RoutineCaller needRight(Database &db, const QString &routine, const QString &company, const QString &user,
                        RoutineRight right, const QList<int> &forms)
{
    return CheckRoutineCaller(db, routine, company, user, right, forms, [&] {
        QStringList ids;
        for (int f : forms) ids << QString::number(f);
        return QStringLiteral("Refused: %1: the user %2 may not change the data of the screens %3")
            .arg(routine, user.isEmpty() ? db.Guard().user : user, ids.join(QStringLiteral(", ")));
    });
}

// The contragent of the company, or a raise naming it.
void needContragent(Database &db, const QString &routine, const QString &company, const QString &contragent)
{
    if (db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(contragent)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no contragent \"%3\"").arg(routine, company, contragent));
}

// fn_CheckContragentBulstat(company, contragent, bulstat): rows [Contragent_Id, Contragent_Name, Contragent_Bulstat]
// of the company's other contragents with that Bulstat (blanks around it and letter case aside), by code; none for
// an empty Bulstat.
SqlResult checkContragentBulstat(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckContragentBulstat");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 1), bulstat = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    const QStringList columns{QStringLiteral("Contragent_Id"), QStringLiteral("Contragent_Name"),
                              QStringLiteral("Contragent_Bulstat")};
    if (bulstat.isEmpty()) return table(columns, {});
    const SqlResult r = db.Query(QStringLiteral("SELECT Id, Name, BULSTAT FROM N_Contragent WHERE Comp_Id = ?1 "
                                                "AND trim(BULSTAT) = ?2 AND Id <> ?3 ORDER BY Code"),
                                 {Variant(company), Variant(bulstat), Variant(contragent)});
    return table(columns, r.rows);
}

// fn_GDPRCollectionReasonByCntr(company, contragent): rows [Id, Description, Checked, IsDefault] of the company's
// purposes by Id, Checked 1 for those recorded for the contragent (none for an unknown or new contragent).
SqlResult collectionReasonByCntr(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GDPRCollectionReasonByCntr");
    const QString company = RoutineText(args, 0), contragent = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    const SqlResult r = db.Query(
        QStringLiteral("SELECT r.Id, r.Description, CASE WHEN c.Reason_Id IS NULL THEN 0 ELSE 1 END, r.IsDefault "
                       "FROM N_GDPRCollectionReason r LEFT JOIN N_CntrCollectionReason c ON c.Comp_Id = r.Comp_Id "
                       "AND c.Contragent_Id = ?2 AND c.Reason_Id = r.Id WHERE r.Comp_Id = ?1 ORDER BY r.Id"),
        {Variant(company), Variant(contragent)});
    return table(
        {QStringLiteral("Id"), QStringLiteral("Description"), QStringLiteral("Checked"), QStringLiteral("IsDefault")},
        r.rows);
}

// A list of purpose ids, each followed by ";" ("1;4;"); an empty text is none. Anything else is refused.
QList<qint64> reasonList(const QString &routine, const QString &text)
{
    QList<qint64> ids;
    static const QRegularExpression form(QStringLiteral("^(\\s*\\d{1,9}\\s*;)*\\s*$"));
    if (!form.match(text).hasMatch())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no list of purpose numbers each followed by \";\"")
                            .arg(routine, text.left(100)));
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) ids.append(part.trimmed().toLongLong());
    return ids;
}

// usp_SetCntrCollectionReason(company, user, contragent, added, removed): records the purposes of the added list for
// the contragent and drops those of the removed list; each id must be a purpose of the company. The user must be the
// session's and hold the edit right of the contragent card.
SqlResult setCntrCollectionReason(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_SetCntrCollectionReason");
    const RoutineCaller caller =
        needRight(db, routine, RoutineText(args, 0), RoutineText(args, 1), RoutineRight::Edit, {411});
    const QString company = caller.company, user = caller.user, contragent = RoutineText(args, 2);
    needContragent(db, routine, company, contragent);
    const QList<qint64> added = reasonList(routine, RoutineText(args, 3));
    const QList<qint64> removed = reasonList(routine, RoutineText(args, 4));
    const QString now = nowText(db);
    for (qint64 id : added + removed)
        if (db.Query(QStringLiteral("SELECT 1 FROM N_GDPRCollectionReason WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(id)})
                .rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: company %2 has no purpose %3").arg(routine, company).arg(id));
    for (qint64 id : added)
        db.Query(QStringLiteral("INSERT INTO N_CntrCollectionReason (Comp_Id, Contragent_Id, Reason_Id, User_Id, "
                                "C_datetime) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO NOTHING"),
                 {Variant(company), Variant(contragent), Variant(id), Variant(user), Variant(now)});
    for (qint64 id : removed)
        db.Query(QStringLiteral("DELETE FROM N_CntrCollectionReason WHERE Comp_Id = ?1 AND Contragent_Id = ?2 "
                                "AND Reason_Id = ?3"),
                 {Variant(company), Variant(contragent), Variant(id)});
    return result({Variant(0)});
}

// The columns each kind of personal data clears (kinds 0 to 6; 100 is all of them).
QString forgetAssignments(int kind, bool all)
{
    QStringList sets;
    if (all || kind == 0) sets << QStringLiteral("Name = ?4, Name2 = NULL, Contact = NULL, ContactPerson = NULL");
    if (all || kind == 1)
        sets << QStringLiteral("BULSTAT = ?5, PersonalNo = NULL, IdDocNo = NULL, DateOfPublish = NULL, "
                               "DateOfExpiry = NULL, PublishedBy = NULL");
    if (all || kind == 2)
        sets << QStringLiteral("Address = NULL, Address2 = NULL, City_Id = NULL, City_Name = NULL, "
                               "Country_Id = NULL, Country_Name = NULL");
    if (all || kind == 3) sets << QStringLiteral("PhoneNo = NULL, MobileNo = NULL, Fax = NULL");
    if (all || kind == 4) sets << QStringLiteral("E_Mail = NULL");
    if (all || kind == 5)
        sets << QStringLiteral(
            "BankName = NULL, BankBranch = NULL, BankAccount = NULL, BankCode = NULL, Holder = NULL");
    return sets.join(QStringLiteral(", "));
}

// usp_GDPRForgetData(company, user, scope, contragent, kind): forgets the personal data of one kind (0 name, 1
// personal number, 2 address, 3 telephones, 4 e-mail, 5 bank account, 6 IP addresses, 100 all) of the company's
// natural persons (scope 0) or of the one contragent (scope 1, which must be a natural person). A forgotten name
// becomes the company's ForgottenCntrName (else "N/A"), a forgotten personal number the company's ForeignBulstat
// placeholder (else "N/A"); kind 100 marks the contragents forgotten, by whom and when. No IP address is kept, so
// kind 6 clears nothing. The user must be the session's and hold the edit right of the card (scope 1) or of the
// settings (scope 0).
SqlResult forgetData(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GDPRForgetData");
    const QString contragent = RoutineText(args, 3);
    const qint64 scope = RoutineWholeNumber(args, 2, routine, QStringLiteral("scope"));
    const qint64 kind = RoutineWholeNumber(args, 4, routine, QStringLiteral("kind"));
    if (scope != 0 && scope != 1)
        throw ESqlError(QStringLiteral("%1: the scope %2 is neither 0 nor 1").arg(routine).arg(scope));
    if (!((kind >= 0 && kind <= 6) || kind == 100))
        throw ESqlError(QStringLiteral("%1: no kind of personal data %2").arg(routine).arg(kind));
    const RoutineCaller caller = needRight(db, routine, RoutineText(args, 0), RoutineText(args, 1), RoutineRight::Edit,
                                           {scope == 1 ? 411 : 414});
    const QString company = caller.company, user = caller.user;
    QString where = QStringLiteral("Comp_Id = ?1 AND CustomerType = 1");
    if (scope == 1) {
        needContragent(db, routine, company, contragent);
        if (db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2 AND CustomerType = 1"),
                     {Variant(company), Variant(contragent)})
                .rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: the contragent \"%2\" is no natural person").arg(routine, contragent));
        where += QStringLiteral(" AND Id = ?2");
    }
    const bool all = kind == 100;
    QString sets = forgetAssignments(int(kind), all);
    if (all) sets += QStringLiteral(", GDPRForgotten = 1, GDPRForgottenOnDate = ?6, GDPRForgotByUser_Id = ?3");
    if (sets.isEmpty()) return result({Variant(0)});
    const SqlResult names =
        db.Query(QStringLiteral(
                     "SELECT coalesce((SELECT nullif(trim(ForgottenCntrName), '') FROM N_GDPRSettings WHERE Id = ?1), "
                     "'N/A'), coalesce((SELECT nullif(nullif(trim(ForeignBulstat), ''), '0') FROM C_CompanySetup "
                     "WHERE Id = ?1), 'N/A')"),
                 {Variant(company)});
    db.Query(QStringLiteral("UPDATE N_Contragent SET ") + sets +
                 QStringLiteral(", C_User_Id = ?3, C_datetime = ?6 WHERE ") + where,
             {Variant(company), Variant(contragent), Variant(user), names.rows[0][0], names.rows[0][1],
              Variant(nowText(db))});
    if (all)
        db.Query(QStringLiteral("DELETE FROM N_CntrCollectionReason WHERE Comp_Id = ?1 AND Contragent_Id IN "
                                "(SELECT Id FROM N_Contragent WHERE ") +
                     where + QStringLiteral(")"),
                 {Variant(company), Variant(contragent)});
    return result({Variant(0)});
}

// The id an element of the apply array names: a bare value or the first value of a row.
QString elementId(const Variant &v)
{
    if (v.IsArray()) return v.Elements().isEmpty() ? QString() : VarToStr(v.Elements().first()).trimmed();
    return v.IsNull() || v.IsEmpty() ? QString() : VarToStr(v).trimmed();
}

struct TEntry {
    qint64 id = 0;
    QString contragent;
    int postingType = 0;
    qint64 remaining = 0;   // hundredths
    QString document;
};

qint64 hundredths(const Variant &v)
{
    return v.IsNull() || v.IsEmpty() ? 0 : qint64(std::llround(v.ToDouble() * 100.0));
}

TEntry entry(Database &db, const QString &routine, const QString &company, const QString &id)
{
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    if (!ok) throw ESqlError(QStringLiteral("%1: \"%2\" is no entry number").arg(routine, id.left(40)));
    const SqlResult r = db.Query(QStringLiteral("SELECT Contragent_Id, Gen_PostingType, Remaining, Opened, Annul, "
                                                "Document_Id FROM dv_ContragentEntry WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(n)});
    if (r.rows.isEmpty()) throw ESqlError(QStringLiteral("%1: company %2 has no entry %3").arg(routine, company, id));
    const QList<Variant> &row = r.rows.first();
    if (row[3].ToInt() != 1 || row[4].ToInt() != 0)
        throw ESqlError(QStringLiteral("%1: the entry %2 is closed or annulled").arg(routine, id));
    return {n, VarToStr(row[0]), row[1].ToInt(), hundredths(row[2]), VarToStr(row[5])};
}

// srv_ApplyCntrEntries(company, group, user, session, records): one row [Result, records]. records is an array
// whose element 0 is the entry to apply, followed by the entries to apply it against (bare ids or rows whose first
// value is the id) and one empty element. The entry is applied against each in turn, as much as both have left,
// until nothing of it is left: each gets a detail row of the applied amount (the entry's of the opposite sign of its
// own), and an entry with nothing left is closed. Refused: an entry of another company or contragent, a closed or
// annulled one, one of another posting type or of the same sign, or a user without the edit right of the entries'
// screens (380, 416) or of the application screen (1180).
SqlResult applyCntrEntries(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_ApplyCntrEntries");
    const RoutineCaller caller =
        needRight(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, {380, 416, 1180});
    const QString company = caller.company, user = caller.user;
    const Variant records = args.value(4);
    if (!records.IsArray() || records.Elements().size() < 2)
        throw ESqlError(
            QStringLiteral("%1: the entries come as an array of the entry and those to apply it against").arg(routine));
    const TVariantArray &items = records.Elements();
    TEntry applied = entry(db, routine, company, elementId(items.first()));
    const QString now = nowText(db);
    const QString day = now.left(8);
    for (int i = 1; i < items.size() && applied.remaining != 0; ++i) {
        const QString id = elementId(items[i]);
        if (id.isEmpty()) continue;
        const TEntry other = entry(db, routine, company, id);
        if (other.id == applied.id)
            throw ESqlError(QStringLiteral("%1: the entry %2 is applied to itself").arg(routine, id));
        if (other.contragent.compare(applied.contragent, Qt::CaseInsensitive) != 0 ||
            other.postingType != applied.postingType)
            throw ESqlError(
                QStringLiteral("%1: the entry %2 is of another contragent or posting type than the entry %3")
                    .arg(routine, id)
                    .arg(applied.id));
        if ((other.remaining > 0) == (applied.remaining > 0) || other.remaining == 0)
            throw ESqlError(QStringLiteral("%1: the entry %2 has nothing left of the sign opposite to the entry %3")
                                .arg(routine, id)
                                .arg(applied.id));
        const qint64 amount = qMin(std::llabs(applied.remaining), std::llabs(other.remaining));
        const qint64 sign = applied.remaining > 0 ? 1 : -1;
        auto detail = [&](const TEntry &e, const TEntry &against, qint64 cents) {
            db.Query(QStringLiteral("INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, "
                                    "PostingDate, Contragent_Id, Document_Id, AppliedCntrEntry_Id, Amount, User_Id, "
                                    "C_datetime) VALUES (?1, ?2, 2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
                     {Variant(company), Variant(e.id), Variant(day), Variant(e.contragent), Variant(e.document),
                      Variant(against.id), Variant(double(cents) / 100.0), Variant(user), Variant(now)});
        };
        detail(applied, other, -sign * amount);
        detail(other, applied, sign * amount);
        applied.remaining -= sign * amount;
        if (std::llabs(other.remaining) == amount)
            db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = ?3, ClosedAtDate = ?4 "
                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(other.id), Variant(applied.id), Variant(day)});
        if (applied.remaining == 0)
            db.Query(QStringLiteral("UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = ?3, ClosedAtDate = ?4 "
                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(applied.id), Variant(other.id), Variant(day)});
    }
    return result({Variant(0), records});
}

// srv_SetLinkedContragentsGroup(company, group, user, session, contragents, group id): one row [Result]. contragents
// is an array of pairs [Id, LinkedContragentsGroup] as the card holds them; they all join the group id, or, when it
// is empty, the one group some of them already share, else a new group "LG-<n>". Refused: no contragent, one of
// another company, one whose group changed since the card read it, one already in another group (it leaves that
// group first), a user without the edit right of the card. A group left with one member is dissolved.
SqlResult setLinkedContragentsGroup(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_SetLinkedContragentsGroup");
    const RoutineCaller caller =
        needRight(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, {411});
    const QString company = caller.company, businessGroup = RoutineText(args, 1), user = caller.user;
    const Variant data = args.value(4);
    QString group = RoutineText(args, 5);
    if (!data.IsArray() || data.Elements().isEmpty())
        throw ESqlError(QStringLiteral("%1: no contragent to link").arg(routine));
    QStringList ids;
    QSet<QString> held;
    for (const Variant &pair : data.Elements()) {
        if (!pair.IsArray() || pair.Elements().isEmpty())
            throw ESqlError(QStringLiteral("%1: each contragent comes as a pair [Id, group]").arg(routine));
        const QString id = VarToStr(pair.Elements()[0]).trimmed();
        const QString sent = pair.Elements().size() > 1 ? VarToStr(pair.Elements()[1]).trimmed() : QString();
        const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(LinkedContragentsGroup, ''), Name FROM N_Contragent "
                                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                                     {Variant(company), Variant(id)});
        if (r.rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: company %2 has no contragent \"%3\"").arg(routine, company, id));
        const QString stored = VarToStr(r.rows[0][0]).trimmed();
        const QString name = VarToStr(r.rows[0][1]);
        if (stored.compare(sent, Qt::CaseInsensitive) != 0)
            throw ESqlError(QStringLiteral("Групата на контрагент \"%1\" е променена от друг потребител. Опреснете "
                                           "списъка.")
                                .arg(name));
        if (!stored.isEmpty()) held.insert(stored.toUpper());
        if (!stored.isEmpty() && !group.isEmpty() && stored.compare(group, Qt::CaseInsensitive) != 0)
            throw ESqlError(
                QStringLiteral("Контрагент \"%1\" вече е в друга група свързани контрагенти (%2). Премахнете "
                               "го от нея първо.")
                    .arg(name, stored));
        if (!ids.contains(id, Qt::CaseInsensitive)) ids << id;
    }
    if (group.isEmpty()) {
        if (held.size() > 1)
            throw ESqlError(QStringLiteral("Избраните контрагенти са в различни групи свързани контрагенти."));
        if (held.size() == 1) {
            group = *held.begin();
        } else {
            const SqlResult n = db.Query(
                QStringLiteral("SELECT ifnull(max(CAST(substr(LinkedContragentsGroup, 4) AS INTEGER)), 0) + 1 FROM "
                               "N_Contragent WHERE Comp_Id = ?1 AND LinkedContragentsGroup LIKE 'LG-%'"),
                {Variant(company)});
            group = QStringLiteral("LG-%1").arg(n.rows[0][0].ToInt(), 4, 10, QLatin1Char('0'));
        }
    }
    const QString now = nowText(db);
    for (const QString &id : ids)
        db.Query(QStringLiteral("UPDATE N_Contragent SET LinkedContragentsGroup = ?3, C_User_Id = ?4, "
                                "C_BusinessGroup_Id = ?5, C_datetime = ?6 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(id), Variant(group), Variant(user), Variant(businessGroup), Variant(now)});
    // A group of one is no group.
    db.Query(QStringLiteral("UPDATE N_Contragent SET LinkedContragentsGroup = NULL WHERE Comp_Id = ?1 AND "
                            "LinkedContragentsGroup = ?2 AND (SELECT count(*) FROM N_Contragent WHERE Comp_Id = ?1 AND "
                            "LinkedContragentsGroup = ?2) = 1"),
             {Variant(company), Variant(group)});
    return result({Variant(0)});
}

}   // namespace

void AddContragentRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_CheckContragentBulstat"), 3, 3, checkContragentBulstat);
    registry.AddTableFunction(QStringLiteral("fn_GDPRCollectionReasonByCntr"), 2, 2, collectionReasonByCntr);
    registry.AddProcedure(QStringLiteral("usp_SetCntrCollectionReason"), 5, 5, setCntrCollectionReason);
    registry.AddProcedure(QStringLiteral("usp_GDPRForgetData"), 5, 5, forgetData);
    registry.AddProcedure(QStringLiteral("srv_ApplyCntrEntries"), 5, 5, applyCntrEntries);
    registry.AddProcedure(QStringLiteral("srv_SetLinkedContragentsGroup"), 6, 6, setLinkedContragentsGroup);
}
