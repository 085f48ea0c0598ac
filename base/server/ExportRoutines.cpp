// The server routines of the screens' export: the record of every export (usp_ExportLogInfo, table S_ExportLog of
// export.sql) and the captions a screen's filter is described with (fn_GetFilterCation), read from the field
// descriptions of the screen's queries. The folder's registration also adds the document screens' routines
// (DocumentRoutines.h), the closed-period rule of the postings (PostingPeriod.h), the remote-support options
// (RemoteSupportOptions.h) and the warehouse check (WarehouseCheck.h).
#include "DocumentRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "PaymentPosting.h"
#include "PostingPeriod.h"
#include "RemoteSupportOptions.h"
#include "WarehouseCheck.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// usp_ExportLogInfo(company, user, FormID, caption, master columns, detail columns, record count, filter text):
// one row of S_ExportLog. A session records its own company and user only.
SqlResult exportLogInfo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_ExportLogInfo");
    if (RoutineText(args, 1).isEmpty()) throw ESqlError(QStringLiteral("%1: no user given").arg(routine));
    // The session's own record of its own export.
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 1), RoutineRight::None, {});
    const QString company = caller.company, user = caller.user;
    const qint64 formId = RoutineWholeNumber(args, 2, routine, QStringLiteral("FormID"));
    const qint64 count = RoutineWholeNumber(args, 6, routine, QStringLiteral("record count"));
    if (!DatabaseHasTable(db, QStringLiteral("S_ExportLog")))
        throw ESqlError(QStringLiteral("%1: the database keeps no S_ExportLog").arg(routine));
    auto value = [&](int i) { return i < args.size() && !args[i].IsNull() ? Variant(VarToStr(args[i])) : Variant(); };
    // The routine writes the server's own record: the session's guard opens no screen's right on the table.
    SqlGuardRelax relax(db);
    SqlResult r = db.Query(
        QStringLiteral("INSERT INTO S_ExportLog (Comp_Id, User_Id, Form_Id, FormCaption, "
                       "MasterFields, DetailFields, RecordCount, FilterText, ExportDate) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, getdate())"),
        {Variant(company), Variant(user), Variant(formId), value(3), value(4), value(5), Variant(count), value(7)});
    return SqlResult{{}, {}, r.rowsAffected};
}

// The caption of a description in a language: its "<language>=text" part of CaptionML, else Caption.
QString captionIn(const QString &caption, const QString &captionMl, const QString &language)
{
    if (!language.isEmpty())
        for (const QString &part : captionMl.split(QLatin1Char(';'))) {
            const int eq = part.indexOf(QLatin1Char('='));
            if (eq > 0 && part.left(eq).trimmed().compare(language, Qt::CaseInsensitive) == 0) {
                const QString text = part.mid(eq + 1).trimmed();
                if (!text.isEmpty()) return text;
            }
        }
    return caption;
}

// fn_GetFilterCation(company, FormID, names, language): rows [FieldName, FilterCaption, FieldType], one per name
// asked (comma-separated: a field's name, its origin "table.column" or an alias-qualified name, or a parameter's
// name) that a field description of one of the screen's queries answers, the FieldName as it was asked.
SqlResult filterCaptions(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetFilterCation");
    CheckRoutineCompany(db, routine, RoutineText(args, 0));
    const qint64 formId = RoutineWholeNumber(args, 1, routine, QStringLiteral("FormID"));
    const QString language = RoutineText(args, 3);
    SqlResult out;
    out.columns = {SqlColumn{QStringLiteral("FieldName"), QStringLiteral("NVARCHAR"), {}, {}},
                   SqlColumn{QStringLiteral("FilterCaption"), QStringLiteral("NVARCHAR"), {}, {}},
                   SqlColumn{QStringLiteral("FieldType"), QStringLiteral("NVARCHAR"), {}, {}}};
    const SqlResult fields = db.Query(
        QStringLiteral("SELECT f.FieldName, f.Origin, f.Caption, f.CaptionML, f.FieldType FROM S_FieldList f "
                       "JOIN S_QueryList q ON q.Id = f.SQL_ID WHERE q.Form_Id = ?1 ORDER BY q.Ds_Index, f.FieldIndex"),
        {Variant(formId)});
    QStringList done;
    for (const QString &raw : RoutineText(args, 2).split(QLatin1Char(','))) {
        const QString name = raw.trimmed();
        if (name.isEmpty() || done.contains(name, Qt::CaseInsensitive)) continue;
        const QString bare = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
        const QList<Variant> *hit = nullptr;
        // The origin names the column exactly; a field name matches the whole name or its part after the point.
        for (const QList<Variant> &row : fields.rows)
            if (VarToStr(row[1]).compare(name, Qt::CaseInsensitive) == 0) {
                hit = &row;
                break;
            }
        if (!hit)
            for (const QList<Variant> &row : fields.rows) {
                const QString field = VarToStr(row[0]);
                if (field.compare(name, Qt::CaseInsensitive) == 0 || field.compare(bare, Qt::CaseInsensitive) == 0) {
                    hit = &row;
                    break;
                }
            }
        if (!hit) continue;
        done << name;
        QString caption = captionIn(VarToStr((*hit)[2]), VarToStr((*hit)[3]), language);
        if (caption.isEmpty()) caption = VarToStr((*hit)[0]);
        out.rows.append({Variant(name), Variant(caption), Variant(VarToStr((*hit)[4]))});
    }
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_ExportLogInfo"), 8, 8, exportLogInfo);
    registry.AddTableFunction(QStringLiteral("fn_GetFilterCation"), 4, 4, filterCaptions);
    RegisterPostingPeriodRoutines(registry);
    RegisterPaymentRoutines(registry);
    RegisterRemoteSupportRoutines(registry);
    AddDocumentRoutines(registry);
    RegisterWarehouseCheckRoutines(registry);
}
