// The e-shop accounts' server routine behind the method ChangeEShopPassword:
// srv_ChangeEShopPassword(company, group, user, session, ID, OldPassword, NewPassword) sets the password of the
// company's e-shop account ID. It needs the edit right of the password dialog (10890) and acts as the session's own
// user in its company. The password (trimmed) is stored only as a salted digest: a new random salt and the
// lowercase hexadecimal SHA-256 of the salt followed by the password's UTF-8 bytes; nothing answers it. OldPassword
// is the caller's company (the client's dialog sends it so) and changes nothing. An empty password or an account
// the company does not have is refused, nothing written. One row [Result]: 0.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>

namespace {

constexpr int kPasswordDialog = 10890;

QString newSalt()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &b : bytes) b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

SqlResult changeEShopPassword(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_ChangeEShopPassword");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2),
                                                    RoutineRight::Edit, {kPasswordDialog});
    const QString account = RoutineText(args, 4);
    const QString password = RoutineText(args, 6);
    if (db.Query(QStringLiteral("SELECT 1 FROM N_ContragentEShopSettings WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(caller.company), Variant(account)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no e-shop account \"%3\"")
                            .arg(routine, caller.company, account.left(40)));
    if (password.isEmpty()) throw ESqlError(QStringLiteral("%1: an empty password is not set").arg(routine));
    const QString salt = newSalt();
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
    db.Query(QStringLiteral("UPDATE N_ContragentEShopSettings SET PasswordSalt = ?3, PasswordDigest = ?4, "
                            "PasswordChanged = strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'), C_User_Id = ?5, "
                            "C_datetime = strftime('%Y%m%d %H:%M:%S', 'now', 'localtime') "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(caller.company), Variant(account), Variant(salt), Variant(digest), Variant(caller.user)});
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    out.rows = {{Variant(0)}};
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_ChangeEShopPassword"), 7, 7, changeEShopPassword);
}
