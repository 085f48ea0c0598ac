// The activities' server routines:
// - fn_GetFieldOptCaption(form, dataset index, field, language): the option captions of a screen field (the combo
//   box items of its field description, S_FieldList.OptionCaption of the screen's query of that dataset), one row
//   [OptionIndex, OptionCaption] an option, in their order; none for a field without options. Every language reads
//   the one caption list the descriptions hold.
// - usp_CreateNewActivities(company, activity, start, end, text, reminder index, type index): a reminder activity
//   made from one of the company's activities (the activity card's "Създай напомняне"): a new D_CRMActivities row
//   with the activity's subject, user and related record, the span given ('yyyymmdd h:mm[:ss]' each), the text as
//   its description, the reminder on with the lead time of that index and the type of that index. It needs the
//   insert right of the activity screens and acts as the session's own user in its company. One row [Result]: 0.
//   An activity the company does not have, a time that is no time, an end before the start or an index outside
//   the field's options is refused, nothing written.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

namespace {

constexpr int kActivityList = 2920;
constexpr int kActivityCard = 2921;

QStringList optionCaptions(Database &db, qint64 form, qint64 dataset, const QString &field)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT f.OptionCaption FROM S_FieldList f JOIN S_QueryList q ON q.Id = f.SQL_ID "
                                "WHERE q.Form_Id = ?1 AND q.Ds_Index = ?2 AND f.FieldName = ?3 COLLATE NOCASE "
                                "ORDER BY q.Id LIMIT 1"),
                 {Variant(form), Variant(dataset), Variant(field)});
    if (r.rows.isEmpty() || r.rows.first().first().IsNull()) return {};
    const QString text = VarToStr(r.rows.first().first());
    if (text.trimmed().isEmpty()) return {};
    return text.split(QLatin1Char(','));
}

SqlResult fieldOptionCaptions(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetFieldOptCaption");
    const qint64 form = RoutineWholeNumber(args, 0, routine, QStringLiteral("screen"));
    const qint64 dataset = RoutineWholeNumber(args, 1, routine, QStringLiteral("dataset index"));
    const QStringList captions = optionCaptions(db, form, dataset, RoutineText(args, 2));
    SqlResult out;
    out.columns.append({QStringLiteral("OptionIndex"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("OptionCaption"), QString(), QString(), QString()});
    for (int i = 0; i < captions.size(); ++i) out.rows.append({Variant(i), Variant(captions[i].trimmed())});
    return out;
}

// 'yyyymmdd h:mm' or 'yyyymmdd h:mm:ss' (the client's long time format); invalid when it is neither.
QDateTime moment(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{8})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return {};
    const QDate date = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

SqlResult createNewActivities(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CreateNewActivities");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Insert,
                                                    {kActivityList, kActivityCard});
    const QString activity = RoutineText(args, 1);
    const SqlResult source = db.Query(
        QStringLiteral("SELECT Subject, User_Id, RelatedToType, RelatedToType_Id, RelatedToType_Name, Campaign_Id, "
                       "Priority FROM D_CRMActivities WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(caller.company), Variant(activity)});
    if (source.rows.isEmpty())
        throw ESqlError(
            QStringLiteral("%1: company %2 has no activity \"%3\"").arg(routine, caller.company, activity.left(40)));
    const QDateTime start = moment(RoutineText(args, 2));
    QDateTime end = moment(RoutineText(args, 3));
    if (!start.isValid() || !end.isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" to \"%3\" is no span of the form yyyymmdd hh:mm")
                            .arg(routine, RoutineText(args, 2).left(30), RoutineText(args, 3).left(30)));
    if (end < start)
        throw ESqlError(
            QStringLiteral("%1: the end %2 is before the start %3")
                .arg(routine, end.toString(QStringLiteral("HH:mm")), start.toString(QStringLiteral("HH:mm"))));
    // A reminder as long as nothing ends a minute after it starts, as the activity card saves it.
    if (end == start) end = end.addSecs(60);
    const qint64 remind = RoutineWholeNumber(args, 5, routine, QStringLiteral("reminder"));
    const qint64 type = RoutineWholeNumber(args, 6, routine, QStringLiteral("activity type"));
    const auto inRange = [&](qint64 index, const char *field) {
        const qsizetype n = optionCaptions(db, kActivityCard, 0, QString::fromLatin1(field)).size();
        if (index < 0 || index >= n)
            throw ESqlError(QStringLiteral("%1: %2 is no option of %3 (0 to %4)")
                                .arg(routine)
                                .arg(index)
                                .arg(QString::fromLatin1(field))
                                .arg(n - 1));
    };
    inRange(remind, "RemindTime");
    inRange(type, "ActivityType");
    const QList<Variant> &s = source.rows.first();
    const QString text = args.value(4).IsNull() ? QString() : VarToStr(args.value(4));
    const QString stamp = QStringLiteral("yyyyMMdd HH:mm:ss");
    db.Query(QStringLiteral("INSERT INTO D_CRMActivities (Id, Comp_Id, Subject, ActivityType, Status, Priority, "
                            "User_Id, RelatedToType, RelatedToType_Id, RelatedToType_Name, Campaign_Id, StartDate, "
                            "StartDateTime, EndDate, EndDateTime, Remind, RemindTime, ShowInCalendar, AllDay, "
                            "Description, C_User_Id, C_datetime) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7, ?8, ?9, ?10, "
                            "?11, ?12, ?13, ?14, 1, ?15, 1, 0, ?16, ?17, "
                            "strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))"),
             {Variant(QUuid::createUuid().toString()), Variant(caller.company), s[0], Variant(type), s[6], s[1], s[2],
              s[3], s[4], s[5], Variant(start.date().toString(QStringLiteral("yyyyMMdd"))),
              Variant(start.toString(stamp)), Variant(end.date().toString(QStringLiteral("yyyyMMdd"))),
              Variant(end.toString(stamp)), Variant(remind), text.isEmpty() ? Variant::Null() : Variant(text),
              Variant(caller.user)});
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QString(), QString(), QString()});
    out.rows = {{Variant(0)}};
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetFieldOptCaption"), 4, 4, fieldOptionCaptions);
    registry.AddProcedure(QStringLiteral("usp_CreateNewActivities"), 7, 7, createNewActivities);
}
