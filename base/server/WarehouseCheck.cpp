// The warehouse check of documents (WarehouseCheck.h): sending a document, or the documents selected in a list, for
// a check by the warehouse staff, finishing the check, and the gate every posting of a checked kind passes first.
#include "WarehouseCheck.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/server/PostingKit.h"

#include <QtCore/QSet>

namespace {

// A kind of document the warehouse checks: where its documents are kept, whether they are the table's credit memos
// (DocumentType 3) or its other documents (split: the table keeps both), and the screens whose edit right sends one.
struct TCheckKind {
    int kind;
    const char *table;
    bool creditMemo;
    bool split;
    QList<int> forms;
    const char *name;
};

const QList<TCheckKind> &checkKinds()
{
    static const QList<TCheckKind> kinds = {
        {0, "D_SaleHeader", false, true, {10110, 10111}, "документ за продажба"},
        {1, "D_PurchHeader", true, true, {10180, 10181}, "кредитно известие за покупка"},
        {2, "D_TransferHeader", false, false, {10410, 10411}, "трансфер (изпращащ склад)"},
        {3,
         "D_PurchHeader",
         false,
         true,
         {10010, 10011, 10070, 10071, 10080, 10081, 10210, 10211},
         "документ за покупка"},
        {4, "D_SaleHeader", true, true, {10110, 10111}, "кредитно известие за продажба"},
        {5, "D_TransferHeader", false, false, {10410, 10411}, "трансфер (получаващ склад)"},
    };
    return kinds;
}

const TCheckKind *kindOf(qint64 kind)
{
    for (const TCheckKind &k : checkKinds())
        if (k.kind == kind) return &k;
    return nullptr;
}

// The screens of the check card: finishing a check needs their edit right.
const QList<int> kCheckCardForms = {11780, 11781};

SqlResult answerOf(const QString &first, const QString &second, const Variant &value, const Variant &text)
{
    SqlResult out;
    out.columns.append({first, QStringLiteral("NVARCHAR"), QString(), QString()});
    out.columns.append({second, QStringLiteral("NVARCHAR"), QString(), QString()});
    out.rows.append({value, text});
    return out;
}

// Why documents of the kind cannot be checked in this database, or empty when they can.
QString kindRefusal(Database &db, qint64 kind)
{
    const TCheckKind *k = kindOf(kind);
    if (!k) return QStringLiteral("Документи от вид %1 не се проверяват в склада (видовете са от 0 до 5).").arg(kind);
    if (!DatabaseHasTable(db, QString::fromLatin1(k->table)))
        return QStringLiteral("Базата данни не пази документи от вид %1 (%2).")
            .arg(kind)
            .arg(QString::fromUtf8(k->name));
    return QString();
}

// A document of the kind: its number, CheckStatus and whether it is of the kind; empty when the company has none.
struct TSource {
    bool found = false;
    QString number;
    int checkStatus = 0;
    bool ofKind = true;
};

TSource sourceOf(Database &db, const TCheckKind &k, const QString &company, const QString &document)
{
    const QString table = QString::fromLatin1(k.table);
    const QString type = k.split ? QStringLiteral("ifnull(DocumentType, 0)") : QStringLiteral("0");
    const SqlResult r =
        db.Query(QStringLiteral("SELECT ifnull(DocumentNo, ''), CheckStatus, %1 FROM %2 WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(type, table),
                 {Variant(company), Variant(document)});
    TSource s;
    if (r.rows.isEmpty()) return s;
    s.found = true;
    s.number = VarToStr(r.rows[0][0]).trimmed();
    if (s.number.isEmpty()) s.number = document;
    s.checkStatus = r.rows[0][1].ToInt();
    if (k.split) s.ofKind = (r.rows[0][2].ToInt() == kDocumentTypeCreditMemo) == k.creditMemo;
    return s;
}

// The arguments both sending procedures share: company, document(s), kind, user, business group, check type.
struct TCheckRequest {
    QString Company, Documents, User, Group;
    qint64 Kind = 0, CheckType = 0;
    QString KindRefusal;
};

TCheckRequest requestOf(Database &db, const QList<Variant> &args, const QString &routine)
{
    TCheckRequest r;
    r.Kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    r.CheckType = RoutineWholeNumber(args, 5, routine, QStringLiteral("check type"));
    if (r.CheckType != 0 && r.CheckType != 1)
        throw ESqlError(QStringLiteral("%1: the check type %2 is neither 0 nor 1").arg(routine).arg(r.CheckType));
    // A kind this database does not check is answered so before anything else (nothing is written).
    r.KindRefusal = kindRefusal(db, r.Kind);
    if (!r.KindRefusal.isEmpty()) return r;
    // A document in the check waits for it to be posted: the edit right of the kind's document screens.
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3),
                                                    RoutineRight::Edit, kindOf(r.Kind)->forms);
    r.Company = caller.company;
    r.Documents = RoutineText(args, 1);
    r.User = caller.user;
    r.Group = RoutineText(args, 4);
    return r;
}

// Why a document of the company cannot be sent, or empty when it can: one that does not exist (or is another
// company's), one of another kind and one that is in a check already are refused.
QString sendRefusal(Database &db, const TCheckKind &k, const QString &company, const QString &document)
{
    const TSource s = sourceOf(db, k, company, document);
    if (!s.found) return QStringLiteral("Документ \"%1\" не съществува.").arg(document);
    if (!s.ofKind) return QStringLiteral("Документ %1 не е %2.").arg(s.number, QString::fromUtf8(k.name));
    if (s.checkStatus == 1) return QStringLiteral("Документ %1 вече е изпратен за проверка.").arg(s.number);
    if (s.checkStatus != 0) return QStringLiteral("Документ %1 вече е проверен в склада.").arg(s.number);
    return QString();
}

// Where the inventory package's check tables are loaded, the check itself (header and lines from the document) is
// created as the document is marked sent; empty, or why nothing can be sent (nothing written).
QString createCheck(Database &db, const TCheckRequest &r, const QString &document)
{
    if (!DatabaseHasTable(db, QStringLiteral("D_DocumentForCheck"))) return QString();
    const SqlResult a = db.CallProcedure(QStringLiteral("usp_CreateDocumentForCheck"),
                                         {Variant(r.Company), Variant(document), Variant(r.Kind), Variant(r.User),
                                          Variant(r.Group), Variant(r.CheckType)});
    if (!a.rows.isEmpty() && VarToStr(a.rows[0].value(0)) == QStringLiteral("1")) return QString();
    const QString why = a.rows.isEmpty() ? QString() : VarToStr(a.rows[0].value(1));
    return why.isEmpty() ? QStringLiteral("Проверката на документ \"%1\" не може да бъде създадена.").arg(document)
                         : why;
}

void markSent(Database &db, const TCheckKind &k, const QString &company, const QString &document)
{
    db.Query(QStringLiteral("UPDATE %1 SET CheckStatus = 1 WHERE Comp_Id = ?1 AND Id = ?2 AND CheckStatus = 0")
                 .arg(QString::fromLatin1(k.table)),
             {Variant(company), Variant(document)});
}

// usp_AddDocumentForCheck(company, document, kind, user, business group, check type): one row [Result, Msg]:
// Result "1" when the document was sent, else "0" and the reason in Msg (nothing written).
SqlResult addDocumentForCheck(Database &db, const QList<Variant> &args)
{
    const TCheckRequest r = requestOf(db, args, QStringLiteral("usp_AddDocumentForCheck"));
    auto answer = [](const char *result, const QString &text) {
        return answerOf(QStringLiteral("Result"), QStringLiteral("Msg"), Variant(QString::fromLatin1(result)),
                        text.isEmpty() ? Variant() : Variant(text));
    };
    if (!r.KindRefusal.isEmpty()) return answer("0", r.KindRefusal);
    const TCheckKind &k = *kindOf(r.Kind);
    const QString refusal = sendRefusal(db, k, r.Company, r.Documents);
    if (!refusal.isEmpty()) return answer("0", refusal);
    SqlUnitOfWork work(db);
    if (const QString why = createCheck(db, r, r.Documents); !why.isEmpty()) return answer("0", why);
    markSent(db, k, r.Company, r.Documents);
    work.Commit();
    return answer("1", QString());
}

// usp_AddDocumentsForCheck(company, ids separated by ";", kind, user, business group, check type): one row
// [Code, Msg]: Code 1 and how many were sent, or -1 and the reasons when any document of the list cannot be sent
// (then none is).
SqlResult addDocumentsForCheck(Database &db, const QList<Variant> &args)
{
    const TCheckRequest r = requestOf(db, args, QStringLiteral("usp_AddDocumentsForCheck"));
    auto answer = [](int code, const QString &text) {
        return answerOf(QStringLiteral("Code"), QStringLiteral("Msg"), Variant(code), Variant(text));
    };
    if (!r.KindRefusal.isEmpty()) return answer(-1, r.KindRefusal);
    const TCheckKind &k = *kindOf(r.Kind);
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
        const QString refusal = sendRefusal(db, k, r.Company, id);
        if (!refusal.isEmpty()) refusals << refusal;
    }
    if (!refusals.isEmpty()) return answer(-1, refusals.join(QLatin1Char('\n')));
    SqlUnitOfWork work(db);
    for (const QString &id : ids) {
        if (const QString why = createCheck(db, r, id); !why.isEmpty()) return answer(-1, why);
        markSent(db, k, r.Company, id);
    }
    work.Commit();
    return answer(1, QStringLiteral("Изпратени за проверка документи: %1.").arg(ids.size()));
}

// usp_UnlockDocumentFormCheck(company, document, kind, user, business group): finishes the check of a document:
// its CheckStatus 1 becomes 2 (checked), which lets it be posted. One row [Result, Msg]: "0" finished, "1" and the
// reason (nothing written) for a kind not checked here, a document the company does not have or one not in a check.
// Given a combined check, the documents of the checks it holds are finished together (all or none).
SqlResult unlockDocumentFromCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_UnlockDocumentFormCheck");
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3),
                                                    RoutineRight::Edit, kCheckCardForms);
    const QString document = RoutineText(args, 1);
    auto answer = [](const char *result, const QString &text) {
        return answerOf(QStringLiteral("Result"), QStringLiteral("Msg"), Variant(QString::fromLatin1(result)),
                        text.isEmpty() ? Variant() : Variant(text));
    };
    if (const QString refusal = kindRefusal(db, kind); !refusal.isEmpty()) return answer("1", refusal);
    const TCheckKind &k = *kindOf(kind);
    // A combined check names itself as its document: finishing it finishes the checks it holds and their documents.
    if (DatabaseHasTable(db, QStringLiteral("D_DocumentForCheck"))) {
        const SqlResult c = db.Query(QStringLiteral("SELECT isClosed, Combined_Ids FROM D_DocumentForCheck WHERE "
                                                    "Comp_Id = ?1 AND Id = ?2 AND DocumentType = ?3 AND "
                                                    "Combined_Ids IS NOT NULL"),
                                     {Variant(caller.company), Variant(document), Variant(kind)});
        if (!c.rows.isEmpty()) {
            if (c.rows[0][0].ToInt() != 0) return answer("1", QStringLiteral("err_wms_CheckIsClosed"));
            QStringList documents;
            for (const QString &held : VarToStr(c.rows[0][1]).split(u';', Qt::SkipEmptyParts)) {
                const QString id = VarToStr(db.Query(QStringLiteral("SELECT Document_Id FROM D_DocumentForCheck "
                                                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                                                     {Variant(caller.company), Variant(held.trimmed())})
                                                .rows.value(0)
                                                .value(0));
                const TSource s = sourceOf(db, k, caller.company, id);
                if (!s.found) return answer("1", QStringLiteral("Документ \"%1\" не съществува.").arg(id));
                if (s.checkStatus != 1)
                    return answer("1", QStringLiteral("Документ %1 не е в проверка.").arg(s.number));
                documents << id;
            }
            SqlUnitOfWork work(db);
            for (const QString &id : documents)
                db.Query(QStringLiteral("UPDATE %1 SET CheckStatus = 2 WHERE Comp_Id = ?1 AND Id = ?2 AND "
                                        "CheckStatus = 1")
                             .arg(QString::fromLatin1(k.table)),
                         {Variant(caller.company), Variant(id)});
            db.Query(QStringLiteral("UPDATE D_DocumentForCheck SET isClosed = 1 WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(caller.company), Variant(document)});
            work.Commit();
            return answer("0", QString());
        }
    }
    const TSource s = sourceOf(db, k, caller.company, document);
    if (!s.found) return answer("1", QStringLiteral("Документ \"%1\" не съществува.").arg(document));
    if (!s.ofKind) return answer("1", QStringLiteral("Документ %1 не е %2.").arg(s.number, QString::fromUtf8(k.name)));
    if (s.checkStatus != 1) return answer("1", QStringLiteral("Документ %1 не е в проверка.").arg(s.number));
    db.Query(QStringLiteral("UPDATE %1 SET CheckStatus = 2 WHERE Comp_Id = ?1 AND Id = ?2 AND CheckStatus = 1")
                 .arg(QString::fromLatin1(k.table)),
             {Variant(caller.company), Variant(document)});
    // The document's open check (where the inventory package keeps checks) is finished with it.
    if (DatabaseHasTable(db, QStringLiteral("D_DocumentForCheck")))
        db.Query(
            QStringLiteral("UPDATE D_DocumentForCheck SET isClosed = 1 WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                           "DocumentType = ?3 AND isClosed = 0 AND CombinedNo IS NULL"),
            {Variant(caller.company), Variant(document), Variant(kind)});
    return answer("0", QString());
}

// The kinds of check a posting of the kind finishes: a table's documents and its credit memos post through one gate
// kind (a credit memo's posting names its table's kind); each side of a transfer posts on its own.
QList<int> postedKinds(qint64 kind)
{
    if (kind == 0 || kind == 4) return {0, 4};
    if (kind == 1 || kind == 3) return {1, 3};
    return {int(kind)};
}

// A posting of the document: its finished checks (where the inventory package keeps checks) move to their posted
// twins with their lines, allocation lines and scan log, the same ids; the open rows go. Inside the posting's own
// unit of work: a posting refused later leaves them where they were.
void postFinishedChecks(Database &db, const QString &company, const QString &document, qint64 kind)
{
    if (!DatabaseHasTable(db, QStringLiteral("D_PostDocumentForCheck"))) return;
    QStringList kinds;
    for (int k : postedKinds(kind)) kinds << QString::number(k);
    const SqlResult checks = db.Query(
        QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Comp_Id = ?1 AND Document_Id = ?2 AND isClosed = 1 "
                       "AND CombinedNo IS NULL AND DocumentType IN (%1)")
            .arg(kinds.join(u',')),
        {Variant(company), Variant(document)});
    for (const QList<Variant> &row : checks.rows) {
        const SqlParams key = {Variant(company), row.value(0)};
        db.Query(
            QStringLiteral("INSERT INTO D_PostDocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, "
                           "DocumentNo, DocumentDate, Sender_Id, Receiver_Id, Contragent_Id, CheckType, CombinedNo, "
                           "PostingDate, C_User_Id, C_DateTime) SELECT Id, Comp_Id, DocumentType, Document_Id, "
                           "DocumentNo, DocumentDate, Sender_Id, Receiver_Id, Contragent_Id, CheckType, CombinedNo, "
                           "?3, C_User_Id, C_DateTime FROM "
                           "D_DocumentForCheck WHERE Comp_Id = ?1 AND Id = ?2"),
            {Variant(company), row.value(0), Variant(PostingKit::NowText(db))});
        db.Query(QStringLiteral("INSERT INTO D_PostDocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, "
                                "DocumentQuantity, Quantity) SELECT Id, Comp_id, Master_Id, Line_No, Item_Id, "
                                "DocumentQuantity, Quantity FROM D_DocumentForCheckLine WHERE Comp_id = ?1 AND "
                                "Master_Id = ?2"),
                 key);
        db.Query(
            QStringLiteral("INSERT INTO D_PostDocumentForCheckSubDetail (Id, Comp_Id, Master_Id, Line_No, Item_Id, "
                           "DocumentQuantity, DocumentType, DocumentNo, ContragentName, BusinessGroup_Id, Comment) "
                           "SELECT Id, Comp_Id, Master_Id, Line_No, Item_Id, DocumentQuantity, DocumentType, "
                           "DocumentNo, ContragentName, BusinessGroup_Id, Comment FROM D_DocumentForCheckSubDetail "
                           "WHERE Comp_Id = ?1 AND Master_Id = ?2"),
            key);
        db.Query(
            // The scans are numbered by each log on its own: the posted log numbers them anew, in their order.
            QStringLiteral("INSERT INTO D_PostDocumentForCheckLog (Comp_Id, DocumentForCheck_Id, "
                           "DocumentForCheckLine_Id, Code, Item_Id, Quantity, User_Id, ScanDate) SELECT Comp_Id, "
                           "DocumentForCheck_Id, DocumentForCheckLine_Id, Code, Item_Id, Quantity, User_Id, ScanDate "
                           "FROM D_DocumentForCheckLog WHERE Comp_Id = ?1 AND DocumentForCheck_Id = ?2 ORDER BY Id"),
            key);
        db.Query(QStringLiteral("DELETE FROM D_DocumentForCheckLog WHERE Comp_Id = ?1 AND DocumentForCheck_Id = ?2"),
                 key);
        // The lines and allocation lines go with their header (ON DELETE CASCADE), said here all the same.
        db.Query(QStringLiteral("DELETE FROM D_DocumentForCheckSubDetail WHERE Comp_Id = ?1 AND Master_Id = ?2"), key);
        db.Query(QStringLiteral("DELETE FROM D_DocumentForCheckLine WHERE Comp_id = ?1 AND Master_Id = ?2"), key);
        db.Query(QStringLiteral("DELETE FROM D_DocumentForCheck WHERE Comp_Id = ?1 AND Id = ?2"), key);
    }
}

// usp_RefusePostingInCheck(company, document, kind): raises, naming the document, when the document is in a check
// that has not finished (CheckStatus 1); else one row [0]. A document the company does not have, or a kind whose
// table this database does not keep, passes: the posting refuses it by its own rules. Called by a posting (a routine
// that checked its caller; on the server's own connections, any call), the document's finished checks move to their
// posted twins; a client's own call of the gate moves nothing.
SqlResult refusePostingInCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_RefusePostingInCheck");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    const TCheckKind *k = kindOf(kind);
    if (!k) throw ESqlError(QStringLiteral("%1: the document kind %2 is not one of 0 to 5").arg(routine).arg(kind));
    if (DatabaseHasTable(db, QString::fromLatin1(k->table))) {
        const TSource s = sourceOf(db, *k, company, RoutineText(args, 1));
        if (s.found && s.checkStatus == 1) {
            QString text = QStringLiteral(
                "Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се осчетоводи.");
            if (DatabaseHasTable(db, QStringLiteral("S_Constants"))) {
                const SqlResult m = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"),
                                             {Variant(QStringLiteral("err_PostDocumentInCheck"))});
                if (!m.rows.isEmpty() && !VarToStr(m.rows[0][0]).isEmpty()) text = VarToStr(m.rows[0][0]);
            }
            throw ESqlError(text.replace(QStringLiteral("%1"), s.number));
        }
    }
    if (!db.GuardEnforced() || db.RoutineCallerChecked(true))
        postFinishedChecks(db, company, RoutineText(args, 1), kind);
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    out.rows.append({Variant(0)});
    return out;
}

}   // namespace

void RegisterWarehouseCheckRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_AddDocumentForCheck"), 6, 6, addDocumentForCheck);
    registry.AddProcedure(QStringLiteral("usp_AddDocumentsForCheck"), 6, 6, addDocumentsForCheck);
    registry.AddProcedure(QStringLiteral("usp_UnlockDocumentFormCheck"), 5, 5, unlockDocumentFromCheck);
    registry.AddProcedure(QStringLiteral("usp_RefusePostingInCheck"), 3, 3, refusePostingInCheck);
}
