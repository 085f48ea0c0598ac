// The warehouse check of the sale documents: a client sends a document, or the documents selected in a list, for a
// check by the warehouse staff (the procedures whose names the message table keeps under proc_AddDocumentForCheck
// and proc_AddDocumentsForCheck); a document sent has CheckStatus 1 until the warehouse ends its check, and posting
// waits for that. Only the sale documents of this folder (kind 0) are kept here.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QSet>

namespace {

const int kSaleDocument = 0;

SqlResult answerOf(const QString &first, const QString &second, const Variant &value, const Variant &text)
{
    SqlResult out;
    out.columns.append({first, QStringLiteral("NVARCHAR"), QString(), QString()});
    out.columns.append({second, QStringLiteral("NVARCHAR"), QString(), QString()});
    out.rows.append({value, text});
    return out;
}

// The arguments both procedures share: company, document(s), kind, user, business group, check type.
struct TCheckRequest {
    QString Company, Documents, User, Group;
    qint64 Kind = 0, CheckType = 0;
};

TCheckRequest requestOf(Database &db, const QList<Variant> &args, const QString &routine)
{
    TCheckRequest r;
    r.Company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, r.Company);
    r.Documents = RoutineText(args, 1);
    r.Kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    r.User = RoutineText(args, 3);
    r.Group = RoutineText(args, 4);
    r.CheckType = RoutineWholeNumber(args, 5, routine, QStringLiteral("check type"));
    if (r.CheckType != 0 && r.CheckType != 1)
        throw ESqlError(QStringLiteral("%1: the check type %2 is neither 0 nor 1").arg(routine).arg(r.CheckType));
    if (!DatabaseHasTable(db, QStringLiteral("D_SaleHeader")))
        throw ESqlError(QStringLiteral("%1: the database keeps no sale documents").arg(routine));
    return r;
}

// Why a sale document of the company cannot be sent, or empty when it can: one that does not exist (or is another
// company's) and one that is in a check already are refused.
QString refusalOf(Database &db, const QString &company, const QString &document)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT DocumentNo, CheckStatus FROM D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(document)});
    if (r.rows.isEmpty()) return QStringLiteral("Документ \"%1\" не съществува.").arg(document);
    if (r.rows.first()[1].ToInt() != 0)
        return QStringLiteral("Документ %1 вече е изпратен за проверка.").arg(VarToStr(r.rows.first()[0]));
    return QString();
}

void markSent(Database &db, const QString &company, const QString &document)
{
    db.Query(
        QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Comp_Id = ?1 AND Id = ?2 AND CheckStatus = 0"),
        {Variant(company), Variant(document)});
}

// usp_AddDocumentForCheck(company, document, kind, user, business group, check type): one row [Result, Msg]:
// Result "1" when the document was sent, else "0" and the reason in Msg (nothing written).
SqlResult addDocumentForCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddDocumentForCheck");
    const TCheckRequest r = requestOf(db, args, routine);
    if (r.Kind != kSaleDocument)
        return answerOf(QStringLiteral("Result"), QStringLiteral("Msg"), Variant(QStringLiteral("0")),
                        Variant(QStringLiteral("Документи от вид %1 не се проверяват в склада.").arg(r.Kind)));
    const QString refusal = refusalOf(db, r.Company, r.Documents);
    if (!refusal.isEmpty())
        return answerOf(QStringLiteral("Result"), QStringLiteral("Msg"), Variant(QStringLiteral("0")),
                        Variant(refusal));
    markSent(db, r.Company, r.Documents);
    return answerOf(QStringLiteral("Result"), QStringLiteral("Msg"), Variant(QStringLiteral("1")), Variant());
}

// usp_AddDocumentsForCheck(company, ids separated by ";", kind, user, business group, check type): one row
// [Code, Msg]: Code 1 and how many were sent, or -1 and the reasons when any document of the list cannot be sent
// (then none is).
SqlResult addDocumentsForCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddDocumentsForCheck");
    const TCheckRequest r = requestOf(db, args, routine);
    auto answer = [](int code, const QString &text) {
        return answerOf(QStringLiteral("Code"), QStringLiteral("Msg"), Variant(code), Variant(text));
    };
    if (r.Kind != kSaleDocument)
        return answer(-1, QStringLiteral("Документи от вид %1 не се проверяват в склада.").arg(r.Kind));
    QStringList ids;
    QSet<QString> seen;
    for (const QString &part : r.Documents.split(QLatin1Char(';'))) {
        const QString id = part.trimmed();
        if (id.isEmpty() || seen.contains(id.toUpper())) continue;
        seen.insert(id.toUpper());
        ids << id;
    }
    if (ids.isEmpty()) return answer(-1, QStringLiteral("Няма документи за изпращане."));
    QStringList refusals;
    for (const QString &id : ids) {
        const QString refusal = refusalOf(db, r.Company, id);
        if (!refusal.isEmpty()) refusals << refusal;
    }
    if (!refusals.isEmpty()) return answer(-1, refusals.join(QLatin1Char('\n')));
    for (const QString &id : ids) markSent(db, r.Company, id);
    return answer(1, QStringLiteral("Изпратени за проверка документи: %1.").arg(ids.size()));
}

}   // namespace

void RegisterWarehouseCheckRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_AddDocumentForCheck"), 6, 6, addDocumentForCheck);
    registry.AddProcedure(QStringLiteral("usp_AddDocumentsForCheck"), 6, 6, addDocumentsForCheck);
}
