/*
 * Argument reading and permission checks that server routines share. CheckRoutineCaller settles
 * the company, then the user, then the right, and returns the identity the routine should act
 * under; CheckRoutineCompany covers the company alone. Where the database enforces a guard, its
 * company and user decide who is calling; otherwise the arguments do. Rights come from
 * RoutineUserHolds, which reads them per form, and a refusal is raised as ESqlError.
 */
#include "appserver/db/RoutineChecks.h"

#include "appserver/db/Database.h"

QString RoutineText(const QList<Variant> &args, int i)
{
    // value() returns a default Variant for an index past the end, so an omitted trailing argument
    // does not break the access.
    return VarToStr(args.value(i)).trimmed();
}

qint64 RoutineWholeNumber(const QList<Variant> &args, int i, const QString &routine, const QString &what)
{
    bool ok = false;
    // Parsing covers the whole trimmed text: " 12 " gives 12, while an empty text, "1.5" or a
    // number beyond 64 bits leaves ok false and raises the error.
    const qint64 n = RoutineText(args, i).toLongLong(&ok);
    if (!ok)
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" is no whole number").arg(routine, what, RoutineText(args, i)));
    return n;
}

bool DatabaseHasTable(Database &db, const QString &table)
{
    // Only real tables count, because a view has another type in sqlite_master; NOCASE ignores
    // case for ASCII letters only.
    return !db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
                     {Variant(table)})
                .rows.isEmpty();
}

void CheckRoutineCompany(Database &db, const QString &routine, const QString &company)
{
    if (company.isEmpty()) throw ESqlError(QStringLiteral("%1: no company given").arg(routine));
    // Another company passes only if the session administers it; without an enforced guard, any
    // non-empty company is accepted.
    if (db.GuardEnforced() && company.compare(db.Guard().company, Qt::CaseInsensitive) != 0 &&
        !SqlAdministers(db.Guard(), company))
        throw ESqlError(
            QStringLiteral("Refused: %1 for company %2 (a session reads its own company)").arg(routine, company));
}

namespace {

// Maps a right to its column in v_UserFormRights. None and Administer have no column and give
// nullptr, which the caller must test before building SQL.
const char *rightColumn(RoutineRight right)
{
    switch (right) {
    case RoutineRight::Read:
        return "ReadRight";
    case RoutineRight::Edit:
        return "EditRight";
    case RoutineRight::Insert:
        return "InsertRight";
    case RoutineRight::Delete:
        return "DeleteRight";
    case RoutineRight::Finish:
        return "FinishRight";
    case RoutineRight::Annul:
        return "AnnulRight";
    case RoutineRight::Print:
        return "PrintRight";
    case RoutineRight::EditProps:
        return "EditPropsRight";
    case RoutineRight::None:
    case RoutineRight::Administer:
        break;
    }
    return nullptr;
}

bool isAdministratorName(const QString &user)
{
    return user.compare(QLatin1String("SYSADMIN"), Qt::CaseInsensitive) == 0;
}

// The message table's text for a user without the right on the screen, or the fallback.
QString rightRefusal(Database &db, RoutineRight right, int form)
{
    // The Edit key and text are the starting values, so Edit needs no case of its own below.
    const char *key = "err_EditNotAllowed";
    QString fallback = QStringLiteral("Нямате право за редакция на екран %s!");
    switch (right) {
    case RoutineRight::Read:
        key = "err_ReadNotAllowed";
        fallback = QStringLiteral("Нямате право за преглед на екран %s!");
        break;
    case RoutineRight::Insert:
        key = "err_InsertNotAllowed";
        fallback = QStringLiteral("Нямате право за добавяне на записи в екран %s!");
        break;
    case RoutineRight::Delete:
        key = "err_DeleteNotAllowed";
        fallback = QStringLiteral("Нямате право за изтриване на записи в екран %s!");
        break;
    case RoutineRight::Finish:
        key = "err_FinishDocType_NotAllowed";
        fallback = QStringLiteral(
            "Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s");
        break;
    case RoutineRight::Annul:
        key = "err_AnnullNotAllowed";
        fallback = QStringLiteral("Нямате право за анулиране на документи в екран %s!");
        break;
    case RoutineRight::Print:
        key = "err_PrintNotAllowed";
        fallback = QStringLiteral("Текущият потребител няма права за печат за форма с код : %s");
        break;
    case RoutineRight::EditProps:
        key = "err_EditPropsRightNotAllowed";
        fallback = QStringLiteral("Текущият потребител няма права за редакция на реквизити за форма с код : %s.");
        break;
    default:
        break;
    }
    QString text;
    // The table is looked for first because selecting from a missing S_Constants would fail and
    // hide the refusal itself.
    if (DatabaseHasTable(db, QStringLiteral("S_Constants"))) {
        const SqlResult r = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"),
                                     {Variant(QString::fromLatin1(key))});
        if (!r.rows.isEmpty()) text = VarToStr(r.rows[0][0]).trimmed();
    }
    // A missing table, a missing row and a blank caption all end here with the built-in text.
    if (text.isEmpty()) text = fallback;
    // Puts the form number in place of the marker: for form 410, "екран %s!" becomes "екран 410!".
    // A caption without the marker stays as it is.
    return text.replace(QStringLiteral("%s"), QString::number(form));
}

}   // namespace

// Answers without raising a refusal. Administrators hold every right; for others one form out of
// the list is enough, so forms 410 and 420 pass if either grants the right.
bool RoutineUserHolds(Database &db, const QString &company, const QString &user, RoutineRight right,
                      const QList<int> &forms)
{
    if (right == RoutineRight::None) return true;
    // With a guard enforced, the administrator shortcut applies only when the user asked about is
    // the session's own; the SYSADMIN name counts only without one.
    if (db.GuardEnforced()
            ? SqlAdministers(db.Guard(), company) && user.compare(db.Guard().user, Qt::CaseInsensitive) == 0
            : isAdministratorName(user))
        return true;
    const char *column = rightColumn(right);
    // Administer has no column, so it ends here as not held for anyone who did not pass the
    // administrator test above.
    if (!column || forms.isEmpty() || user.isEmpty()) return false;
    QStringList ids;
    for (int f : forms) ids << QString::number(f);
    // Column names cannot be bound as parameters, so the column is put into the text from the
    // fixed list above, along with integer form ids; company and user are bound. An inactive user
    // matches no row and so holds nothing.
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Users u JOIN v_UserFormRights r ON r.Comp_Id = u.Comp_Id "
                                    "AND r.User_Id = u.Id WHERE u.Comp_Id = ?1 AND u.Id = ?2 AND u.Is_Active = 1 "
                                    "AND r.Form_Id IN (%1) AND r.%2 = 1 LIMIT 1")
                         .arg(ids.join(u','), QString::fromLatin1(column)),
                     {Variant(company), Variant(user)})
                .rows.isEmpty();
}

RoutineCaller CheckRoutineCaller(Database &db, const QString &routine, const QString &company, const QString &user,
                                 RoutineRight right, const QList<int> &forms, const std::function<QString()> &refusal)
{
    const bool guarded = db.GuardEnforced();
    const SqlGuardPolicy &g = db.Guard();
    RoutineCaller caller;
    caller.company = company.trimmed();
    if (caller.company.isEmpty()) throw ESqlError(QStringLiteral("%1: no company given").arg(routine));
    if (guarded && caller.company.compare(g.company, Qt::CaseInsensitive) != 0 && !SqlAdministers(g, caller.company))
        throw ESqlError(QStringLiteral("Refused: %1 for company %2 (a session acts in its own company)")
                            .arg(routine, caller.company));
    const QString named = user.trimmed();
    if (guarded) {
        // An empty user is allowed and stands for the session's user; a different name is refused
        // rather than ignored.
        if (!named.isEmpty() && named.compare(g.user, Qt::CaseInsensitive) != 0)
            throw ESqlError(
                QStringLiteral("Refused: %1 for user %2 (a session acts as its own user)").arg(routine, named));
        // Takes the guard's spelling, so the routine gets the session's user even when the
        // argument was empty or differed in case.
        caller.user = g.user;
        caller.administrator = SqlAdministers(g, caller.company);
    } else {
        caller.user = named;
        caller.administrator = isAdministratorName(named);
    }
    // A routine the server calls from a routine that has checked its caller runs on that check.
    const bool checkRight =
        right != RoutineRight::None && !db.RoutineCallerChecked(true) && (guarded || !named.isEmpty());
    // The right is not looked up when None is asked for, when the caller was already checked, when
    // there is neither a guard nor a user name, or for an administrator.
    if (checkRight && !caller.administrator) {
        // Handled before the form lookup because this right belongs to no form, so the form-based
        // refusal text would not fit.
        if (right == RoutineRight::Administer)
            throw ESqlError(
                refusal
                    ? refusal()
                    : QStringLiteral("Refused: %1 is the administrators' (user %2 is none)").arg(routine, caller.user));
        // The refusal callback runs only when access is denied. Without one, the message names the
        // last form of the list, 420 for 410 and 420, or 0 for an empty list.
        if (!RoutineUserHolds(db, caller.company, caller.user, right, forms))
            throw ESqlError(refusal ? refusal() : rightRefusal(db, right, forms.isEmpty() ? 0 : forms.last()));
    }
    // Reached only after the checks above have passed, since each refusal throws; moving it up
    // would mark a refused caller as checked.
    db.MarkRoutineCallerChecked();
    return caller;
}
