// The global sale invoices' server routines: posting a global invoice into a posted sale invoice, taking the lines of
// chosen source invoices out of the global invoices that hold them, releasing the sources of a global invoice that
// is deleted, and annulling a posted global invoice. Each is a package routine of its server method
// (srv_<Method>): its first four arguments are the session's company, business group, user and session, and it runs
// in the method's one transaction, so a refusal (a raise with its reason) writes nothing. The kinds 2 (global sale
// invoices, D_GlobalSaleHeader/Line over posted invoices) and 3 (global sale credit memos, D_GlobalSaleCrMemoHeader/
// Line over posted credit memos) are served; the global documents of the purchase side have no tables here. A source
// document belongs to one global document: the posting stamps the global document's number on its sources
// (D_SaleInvoiceHeader.GlobalInvoiceNo, D_SaleCrMemoHeader.GlobalCrMemoNo), the annulment and the delete take it
// off; no client writes the stamp.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

namespace {

constexpr int kSaleInvoiceKind = 2;
constexpr int kSaleCrMemoKind = 3;

// What a kind of global document is kept in: its own header and lines, the posted documents its lines are taken
// from (the sources) and the posted document its posting writes (of the same tables), the column of a source that
// holds the number of the global document that took it, the column that marks a global document's own posted
// document, and the screens whose rights its routines need.
struct TGlobalKind {
    int kind = kSaleInvoiceKind;
    QString header, line, source, sourceLine, stamp, isGlobal, recalc;
    QList<int> forms;
    QString form;   // the card, named in the refusals
};

TGlobalKind globalKind(int kind)
{
    if (kind == kSaleCrMemoKind)
        return {kSaleCrMemoKind,
                QStringLiteral("D_GlobalSaleCrMemoHeader"),
                QStringLiteral("D_GlobalSaleCrMemoLine"),
                QStringLiteral("D_SaleCrMemoHeader"),
                QStringLiteral("D_SaleCrMemoLine"),
                QStringLiteral("GlobalCrMemoNo"),
                QStringLiteral("IsGlobalCrMemo"),
                QStringLiteral("srv_RecalcDocument_6"),
                {10740, 10741},
                QStringLiteral("10741")};
    return {kSaleInvoiceKind,
            QStringLiteral("D_GlobalSaleHeader"),
            QStringLiteral("D_GlobalSaleLine"),
            QStringLiteral("D_SaleInvoiceHeader"),
            QStringLiteral("D_SaleInvoiceLine"),
            QStringLiteral("GlobalInvoiceNo"),
            QStringLiteral("IsGlobalInvoice"),
            QStringLiteral("srv_RecalcDocument_4"),
            {10710, 10711},
            QStringLiteral("10711")};
}

// The kind argument, read before the caller is checked (the rights are the kind's screens'); another kind is refused.
TGlobalKind checkKind(const QList<Variant> &args, int At, const QString &Routine)
{
    const qint64 kind = RoutineWholeNumber(args, At, Routine, QStringLiteral("document kind"));
    // The purchase side's kinds (0 its invoices, 1 its credit memos): said to the user in Bulgarian.
    if (kind == 0 || kind == 1)
        throw ESqlError(QStringLiteral("%1: глобални документи за покупка (вид %2) не се осчетоводяват и не се "
                                       "анулират в системата; нищо не е променено.")
                            .arg(Routine)
                            .arg(kind));
    if (kind != kSaleInvoiceKind && kind != kSaleCrMemoKind)
        throw ESqlError(QStringLiteral("%1: global documents of kind %2 are not kept here (only %3, the sale invoices, "
                                       "and %4, the sale credit memos)")
                            .arg(Routine)
                            .arg(kind)
                            .arg(kSaleInvoiceKind)
                            .arg(kSaleCrMemoKind));
    return globalKind(int(kind));
}

void needTables(Database &db, const TGlobalKind &k, const QString &Routine)
{
    for (const QString &table : {k.header, k.line, k.source, k.sourceLine})
        if (!DatabaseHasTable(db, table))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(Routine, table));
}

SqlResult answer(const QList<Variant> &Row)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    for (int i = 1; i < Row.size(); ++i)
        out.columns.append({QStringLiteral("Out%1").arg(i), QString(), QString(), QString()});
    out.rows.append(Row);
    return out;
}

// The ids of the source documents whose lines the global document holds.
QString sourcesOf(const TGlobalKind &k)
{
    return QStringLiteral("(SELECT s.Master_Id FROM %1 l JOIN %2 s ON s.Comp_Id = l.Comp_Id AND s.Id = l.SrcLine_Id "
                          "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2)")
        .arg(k.line, k.sourceLine);
}

QString nowText(Database &db)
{
    return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')")).rows[0][0]);
}

// A date the client sends (a date value, "yyyymmdd[ hh:nn:ss]" or "dd.mm.yyyy") as the day it names (yyyymmdd),
// today for none: postings are dated by the day, without a time of day.
QString dayOf(Database &db, const Variant &v, const QString &what)
{
    QString t = v.IsNull() || v.IsEmpty()
        ? QString()
        : VarToStr(db.Query(QStringLiteral("SELECT '' || ?1"), {v}).rows[0][0]).trimmed();
    if (t.isEmpty())
        return VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d', 'now', 'localtime')")).rows[0][0]);
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dotted.match(t); d.hasMatch())
        day = d.captured(3) + d.captured(2).rightJustified(2, u'0') + d.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1 \"%2\" не е дата.").arg(what, t));
    return day;
}

// A day (yyyymmdd) as the user reads it (dd.mm.yyyy).
QString shownDate(const QString &day)
{
    return day.size() < 8 ? day : day.mid(6, 2) + u'.' + day.mid(4, 2) + u'.' + day.left(4);
}

// Refuses a posting or annulment of the document dated on the day (yyyymmdd) when fn_PostingDateClosed finds the day
// in the company's closed period, with the rule's one message (err_PostingDateClosed).
void refuseClosedDate(Database &db, const QString &company, const QString &day, const QString &document)
{
    // The rule and its message are the base package's (fn_PostingDateClosedText): the last closed day, a closed
    // accounting period, the GL setup's allowed posting dates.
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosedText(?1, ?2, ?3)"),
                                 {Variant(company), Variant(day), Variant(document)});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    if (!text.isEmpty()) throw ESqlError(text);
}

// The number of the company's posted invoice, its id when it has none.
QString postedNumber(Database &db, const QString &company, const QString &invoice)
{
    const SqlResult r = db.Query(
        QStringLiteral("SELECT ifnull(DocumentNo, '') FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(invoice)});
    const QString no = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]).trimmed();
    return no.isEmpty() ? invoice : no;
}

// The next number of a series for a posted invoice. Invoices are numbered by the series alone, whatever business
// group the session is in: the series keeps one counter for the company (N_SeriesNo under the empty business group),
// continued from the highest number any business group drew from it, and a number an invoice of the company holds
// already is passed over; the counters of the business groups are raised to it.
QString nextInvoiceNo(Database &db, const QString &company, const QString &series, const QString &what,
                      const QString &table = QStringLiteral("D_SaleInvoiceHeader"))
{
    const SqlResult s =
        db.Query(QStringLiteral("SELECT Prefix, NoLength, Active, Comp_Id, StartNo FROM N_Series WHERE Id = ?1"),
                 {Variant(series)});
    if (s.rows.isEmpty() || VarToStr(s.rows[0][3]).trimmed().compare(company, Qt::CaseInsensitive) != 0)
        throw ESqlError(QStringLiteral("Серията %1 не е на фирмата: %2 не е осчетоводен.").arg(series, what));
    if (s.rows[0][2].ToInt() == 0)
        throw ESqlError(QStringLiteral("Серията %1 не е активна: %2 не е осчетоводен.").arg(series, what));
    const QString prefix = VarToStr(s.rows[0][0]);
    const int length = s.rows[0][1].IsNull() ? 0 : s.rows[0][1].ToInt();
    const int width = qMax(0, length - int(prefix.size()));
    const Variant top =
        db.Query(QStringLiteral("SELECT max(LastNo) FROM N_SeriesNo WHERE Serie_Id = ?1"), {Variant(series)})
            .rows[0][0];
    qint64 last = s.rows[0][4].ToInt64() - 1;
    if (!top.IsNull() && top.ToInt64() > last) last = top.ToInt64();
    QString number;
    for (int tries = 0;; ++tries) {
        ++last;
        number = prefix + QStringLiteral("%1").arg(last, width, 10, QLatin1Char('0'));
        if (tries > 100000 || (length > 0 && number.size() > length))
            throw ESqlError(QStringLiteral("Серията %1 няма свободен номер: %2 не е осчетоводен.").arg(series, what));
        if (db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Comp_Id = ?1 AND DocumentNo = ?2").arg(table),
                     {Variant(company), Variant(number)})
                .rows.isEmpty())
            break;
    }
    // The company's counter is the server's own row, under no business group: written with the guard relaxed
    // (the series was checked to be the session's company's above).
    SqlGuardRelax relax(db);
    db.Query(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES (?1, '', ?2) "
                            "ON CONFLICT (Serie_Id, BusinessGroup_Id) DO UPDATE SET LastNo = ?2"),
             {Variant(series), Variant(last)});
    db.Query(QStringLiteral("UPDATE N_SeriesNo SET LastNo = ?2 WHERE Serie_Id = ?1 AND LastNo < ?2"),
             {Variant(series), Variant(last)});
    return number;
}

// ---- the VAT ledger ---------------------------------------------------------------------------------------------------

// The VAT a posted global invoice brings to the sales VAT ledger: one VAT entry per rate of its lines (the rate's VAT
// computed in the document's currency on the rate's summed net value, as its recalculation does, converted with its
// factor: the rates in ascending order take the steps of the converted running sum, so that they add up to the
// invoice's VAT; the base the rate's local values) and, unless the invoice stays out of the ledger
// (DoNotIncInVATLedger 1), the document the ledger lists. Its sources were posted outside the ledger (the posting
// takes no other) and stay so: their entries carry the VAT the ledger now lists once, under the global invoice.
void writeVAT(Database &db, const TGlobalKind &k, const QString &company, const QString &invoice, const QString &number,
              const QString &day)
{
    auto divRound = [](__int128 n, qint64 d) {
        const __int128 a = n < 0 ? -n : n;
        const __int128 m = a / d + (2 * (a % d) >= d ? 1 : 0);
        return qint64(n < 0 ? -m : m);
    };
    const Variant vCompany(company), vInvoice(invoice);
    const SqlResult h = db.Query(QStringLiteral("SELECT CAST(round(CurrencyFactor * 1000000) AS INTEGER), "
                                                "DoNotIncInVATLedger, ifnull(Contragent_Id, ''), DocumentDate FROM "
                                                "%1 WHERE Comp_Id = ?1 AND Id = ?2")
                                     .arg(k.source),
                                 {vCompany, vInvoice});
    const qint64 factor = h.rows[0][0].ToInt64();
    const SqlResult rates = db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                                    "sum(CAST(round(TotalValue * 100) AS INTEGER)), "
                                                    "sum(CAST(round(TotalValue_LCY * 100) AS INTEGER)) "
                                                    "FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                                    "GROUP BY 1 ORDER BY 1")
                                         .arg(k.sourceLine),
                                     {vCompany, vInvoice});
    // A credit memo takes its VAT back: its entries are below 0.
    const qint64 sign = k.kind == kSaleCrMemoKind ? -1 : 1;
    qint64 running = 0, largest = -1, largestRate = 2000;
    bool zeroRate = false;
    for (const QList<Variant> &r : rates.rows) {
        const qint64 rate = r[0].ToInt64(), base = r[1].ToInt64(), baseLcy = r[2].ToInt64();
        const qint64 before = divRound(__int128(running) * factor, 1000000);
        running += divRound(__int128(base) * rate, 10000);
        const qint64 vat = divRound(__int128(running) * factor, 1000000) - before;
        db.Query(QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, "
                                "VATAmount, VATPercent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                 {vCompany, vInvoice, Variant(number), Variant(day), Variant(double(sign * baseLcy) / 100.0),
                  Variant(double(sign * vat) / 100.0), Variant(double(rate) / 100.0)});
        if (rate == 0 && baseLcy != 0) zeroRate = true;
        if (qAbs(baseLcy) > largest) {
            largest = qAbs(baseLcy);
            largestRate = rate;
        }
    }
    if (!DatabaseHasTable(db, QStringLiteral("G_VATDocument"))) return;
    if (h.rows[0][1].ToInt() == 1) return;
    const QString contragent = VarToStr(h.rows[0][2]);
    const SqlResult c = db.Query(QStringLiteral("SELECT coalesce(nullif(trim(VATRegistrationNo), ''), BULSTAT), Name, "
                                                "ifnull(VATBus_PostingGroup, '') FROM N_Contragent WHERE Comp_Id = ?1 "
                                                "AND Id = ?2"),
                                 {vCompany, Variant(contragent)});
    // The kind of its base as the sale invoices' (the rate of its largest base; a 0 % base: an intra-Community
    // supply for a customer of the EU's VAT group, else 0).
    QString kind = largestRate == 2000 ? QStringLiteral("20") : QString::number(double(largestRate) / 100.0, 'g', 6);
    if (zeroRate)
        kind = !c.rows.isEmpty() &&
                VarToStr(c.rows[0][2]).trimmed().compare(QStringLiteral("ЕС"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("VOD")
            : QStringLiteral("0");
    const bool goods = !db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                                "AND Type = 1 LIMIT 1")
                                     .arg(k.sourceLine),
                                 {vCompany, vInvoice})
                            .rows.isEmpty();
    db.Query(QStringLiteral("INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, "
                            "Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES (?1, ?2, 1, ?9, ?3, ?4, ?5, ?6, ?7, "
                            "?8)"),
             {vCompany, vInvoice, Variant(number), h.rows[0][3],
              c.rows.isEmpty() ? Variant::Null() : Variant(VarToStr(c.rows[0][0]).left(15)),
              c.rows.isEmpty() ? Variant::Null() : c.rows[0][1],
              Variant(goods ? QStringLiteral("Стоки") : QStringLiteral("Услуги")), Variant(kind),
              Variant(k.kind == kSaleCrMemoKind ? QStringLiteral("03") : QStringLiteral("01"))});
}

// srv_PostGlobalDoc(company, group, user, session, document, kind): one row [Result, [created id, number]]. Posts
// the company's unposted global document of the kind: a global sale invoice (kind 2) into a posted sale invoice
// (D_SaleInvoiceHeader/Line), a global sale credit memo (kind 3) into a posted credit memo (D_SaleCrMemoHeader/Line,
// IsGlobalCrMemo 1), SourceDoc_Id the global document, numbered from the global document's series (else its
// sub-type's), with the totals of the server's recalculation of the global document (usp_RecalcDocument kind 4 or
// 6), run first; the global document takes the number and GlobDocIsPosted 1, and its source documents take the
// number as their stamp (GlobalInvoiceNo, GlobalCrMemoNo). The stock and the entries moved with the sources already,
// so posting writes no other entries than the VAT the sales ledger counts under the global document (writeVAT).
// Refused: another kind, a document the company does not have, one already posted, one dated in the company's closed
// period, one without lines or contragent or series, a user without the finish right of the kind's screens, a line
// taken from no source, a source line taken twice in it, from an annulled source or a global document's own, from a
// source in the sales VAT ledger, from a debit memo, from a source of another contragent, one another posted global
// document (not annulled) took already, and a source stamped with another global document's number. The number is the series' next for the company.
SqlResult postGlobalDoc(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostGlobalDoc");
    const QString document = RoutineText(args, 4);
    const TGlobalKind k = checkKind(args, 5, routine);
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish, k.forms, [&] {
            QString day;
            if (DatabaseHasTable(db, k.header)) {
                const SqlResult d = db.Query(
                    QStringLiteral("SELECT '' || DocumentDate FROM %1 WHERE Comp_Id = ?1 AND Id = ?2").arg(k.header),
                    {Variant(RoutineText(args, 0)), Variant(document)});
                if (!d.rows.isEmpty()) day = VarToStr(d.rows[0][0]).left(8);
            }
            return QStringLiteral("Текущият потребител няма права за приключване на документи от "
                                  "текущия тип за форма с код : %1. Глобалният документ от %2 "
                                  "не е осчетоводен.")
                .arg(k.form, shownDate(day));
        });
    const QString company = caller.company, group = RoutineText(args, 1), user = caller.user;
    needTables(db, k, routine);
    const bool memo = k.kind == kSaleCrMemoKind;
    const Variant vCompany(company), vDocument(document);
    const SqlResult head =
        db.Query(QStringLiteral(
                     "SELECT GlobDocIsPosted, ifnull(Contragent_Id, ''), ifnull(Series_Id, ''), "
                     "ifnull(DocSubType_Id, ''), PriceIncludingVAT, ifnull(BusinessGroup_Id, ''), '' || DocumentDate, "
                     "ifnull(DocumentNo, '') FROM %1 WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(k.header),
                 {vCompany, vDocument});
    if (head.rows.isEmpty()) throw ESqlError(QStringLiteral("Фирмата няма глобален документ \"%1\".").arg(document));
    const QList<Variant> &h = head.rows.first();
    const QString day = dayOf(db, h[6], QStringLiteral("Датата на глобалния документ"));
    const QString what = QStringLiteral("глобалния документ от %1").arg(shownDate(day));
    if (h[0].ToInt() == 1)
        throw ESqlError(QStringLiteral("Глобалният документ вече е осчетоводен: не се осчетоводява втори път."));
    {
        const QString no = VarToStr(h[7]).trimmed();
        refuseClosedDate(db, company, day, no.isEmpty() ? document : no);
    }
    const QString contragent = VarToStr(h[1]).trimmed();
    if (contragent.isEmpty()) throw ESqlError(QStringLiteral("Глобалният документ няма контрагент."));
    QString series = VarToStr(h[2]).trimmed();
    if (series.isEmpty() && DatabaseHasTable(db, QStringLiteral("N_SubDocument"))) {
        const SqlResult sub =
            db.Query(QStringLiteral("SELECT ifnull(Series_Id, '') FROM N_SubDocument WHERE Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, Variant(VarToStr(h[3]))});
        if (!sub.rows.isEmpty()) series = VarToStr(sub.rows[0][0]).trimmed();
    }
    if (series.isEmpty()) throw ESqlError(QStringLiteral("Глобалният документ няма серия за номера."));
    if (db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2 LIMIT 1").arg(k.line),
                 {vCompany, vDocument})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("Глобалният документ няма редове."));
    // Every source line once: not twice in this document, from a posted source of the company that is not annulled
    // and is no global document's own, and not taken by another posted global document whose posted document stands.
    const SqlResult twice =
        db.Query(QStringLiteral("SELECT l.SrcLine_Id, min(l.Line_No) FROM %1 l WHERE l.Comp_Id = ?1 "
                                "AND l.Master_Id = ?2 AND ifnull(l.SrcLine_Id, '') <> '' GROUP BY l.SrcLine_Id "
                                "HAVING count(*) > 1 LIMIT 1")
                     .arg(k.line),
                 {vCompany, vDocument});
    const QString sourceWord = memo ? QStringLiteral("кредитно известие") : QStringLiteral("фактура");
    if (!twice.rows.isEmpty())
        throw ESqlError(QStringLiteral("Ред %1 на %2 повтаря ред на %3, взет вече в същия документ: документът не "
                                       "е осчетоводен.")
                            .arg(VarToStr(twice.rows[0][1]), what, sourceWord));
    // A line of no source declares VAT that no entry carries: the global document's posting writes no revenue,
    // receivable or VAT account entry of its own (its sources posted them), so every line must come from a source.
    {
        const SqlResult free =
            db.Query(QStringLiteral("SELECT min(Line_No) FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                    "AND ifnull(SrcLine_Id, '') = ''")
                         .arg(k.line),
                     {vCompany, vDocument});
        if (!free.rows.isEmpty() && !free.rows[0][0].IsNull())
            throw ESqlError(QStringLiteral("Ред %1 на %2 не е взет от осчетоводен%3 %4 извън дневника за продажби: "
                                           "глобалният документ събира само такива редове; документът не е "
                                           "осчетоводен.")
                                .arg(VarToStr(free.rows[0][0]), what, memo ? QStringLiteral("о") : QStringLiteral("а"),
                                     memo ? QStringLiteral("кредитно известие") : QStringLiteral("фактура")));
    }
    // Whether a source is in the sales VAT ledger: marked to be in it, or listed by it.
    const QString inLedger = DatabaseHasTable(db, QStringLiteral("G_VATDocument"))
        ? QStringLiteral("(ifnull(p.DoNotIncInVATLedger, 0) <> 1 OR EXISTS (SELECT 1 FROM G_VATDocument v WHERE "
                         "v.Comp_Id = p.Comp_Id AND v.Document_Id = p.Id AND v.Side = 1))")
        : QStringLiteral("(ifnull(p.DoNotIncInVATLedger, 0) <> 1)");
    // A debit memo is kept with the sale invoices (AppliesToDoc_Type 4) and is no source of a global invoice.
    const QString debitMemo = memo ? QStringLiteral("0") : QStringLiteral("(ifnull(p.AppliesToDoc_Type, 0) = 4)");
    const SqlResult source = db.Query(
        QStringLiteral("SELECT l.Line_No, p.Id, ifnull(p.DocumentNo, ''), ifnull(p.Annulled, 0), "
                       "(SELECT count(*) FROM %1 g WHERE g.Comp_Id = ?1 AND (g.Id = p.SourceDoc_Id "
                       "OR g.PostedDoc_Id = p.Id)) + ifnull(p.%5, 0), ifnull(p.%6, ''), ifnull(p.Contragent_Id, ''), "
                       "%7, %8 "
                       "FROM %2 l "
                       "LEFT JOIN %3 s ON s.Comp_Id = l.Comp_Id AND s.Id = l.SrcLine_Id "
                       "LEFT JOIN %4 p ON p.Comp_Id = s.Comp_Id AND p.Id = s.Master_Id "
                       "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND ifnull(l.SrcLine_Id, '') <> '' "
                       "ORDER BY l.Line_No")
            .arg(k.header, k.line, k.sourceLine, k.source, k.isGlobal, k.stamp, inLedger, debitMemo),
        {vCompany, vDocument});
    for (const QList<Variant> &r : source.rows) {
        const QString line = VarToStr(r[0]), sourceNo = VarToStr(r[2]);
        if (r[1].IsNull())
            throw ESqlError(
                QStringLiteral("Ред %1 на %2 е от %3 фирмата няма: документът не е осчетоводен.")
                    .arg(line, what,
                         memo ? QStringLiteral("кредитно известие, което") : QStringLiteral("фактура, която")));
        if (r[3].ToInt() != 0)
            throw ESqlError(
                QStringLiteral("Ред %1 на %2 е от анулиран%3 %4 %5: документът не е осчетоводен.")
                    .arg(line, what, memo ? QStringLiteral("о") : QStringLiteral("а"), sourceWord, sourceNo));
        if (r[4].ToInt() != 0)
            throw ESqlError(QStringLiteral("Ред %1 на %2 е от %3 %4 на друг глобален документ: документът не е "
                                           "осчетоводен.")
                                .arg(line, what, sourceWord, sourceNo));
        if (r[8].ToInt() != 0)
            throw ESqlError(QStringLiteral("Ред %1 на %2 е от дебитно известие %3: глобалната фактура събира само "
                                           "фактури; документът не е осчетоводен.")
                                .arg(line, what, sourceNo));
        if (r[7].ToInt() != 0)
            throw ESqlError(
                QStringLiteral("Ред %1 на %2 е от %3 %4, включен%5 в дневника за продажби: глобалният "
                               "документ събира само документи извън дневника; документът не е "
                               "осчетоводен.")
                    .arg(line, what, sourceWord, sourceNo, memo ? QStringLiteral("о") : QStringLiteral("а")));
        if (VarToStr(r[6]).trimmed().compare(contragent, Qt::CaseInsensitive) != 0)
            throw ESqlError(QStringLiteral("Ред %1 на %2 е от %3 %4 на друг контрагент: документът не е "
                                           "осчетоводен.")
                                .arg(line, what, sourceWord, sourceNo));
    }
    const SqlResult taken =
        db.Query(QStringLiteral("SELECT l.Line_No FROM %1 l WHERE l.Comp_Id = ?1 AND "
                                "l.Master_Id = ?2 AND ifnull(l.SrcLine_Id, '') <> '' AND EXISTS (SELECT 1 FROM %1 o "
                                "INNER JOIN %2 oh ON oh.Id = o.Master_Id INNER JOIN %3 p "
                                "ON p.Id = oh.PostedDoc_Id WHERE o.Comp_Id = ?1 AND o.SrcLine_Id = l.SrcLine_Id "
                                "AND o.Master_Id <> ?2 AND oh.GlobDocIsPosted = 1 AND p.Annulled = 0) LIMIT 1")
                     .arg(k.line, k.header, k.source),
                 {vCompany, vDocument});
    if (!taken.rows.isEmpty())
        throw ESqlError(QStringLiteral("Ред %1 на %2 е взет вече в друг осчетоводен глобален документ: документът не е "
                                       "осчетоводен.")
                            .arg(VarToStr(taken.rows[0][0]), what));
    // A source stamped with the number of another global document belongs to that one.
    for (const QList<Variant> &r : source.rows)
        if (!VarToStr(r[5]).trimmed().isEmpty())
            throw ESqlError(QStringLiteral("Ред %1 на %2 е от %3 %4, взет%5 в глобален документ %6: документът не е "
                                           "осчетоводен.")
                                .arg(VarToStr(r[0]), what, sourceWord, VarToStr(r[2]),
                                     memo ? QStringLiteral("о") : QStringLiteral("а"), VarToStr(r[5]).trimmed()));
    // The totals the server's recalculation of the global document gives (usp_RecalcDocument kind 4 or 6, the rule
    // the card computes by): its lines and header are computed again first, whatever a client stored.
    if (const SqlRoutineEntry *recalc = db.Procedures().Find(k.recalc);
        recalc && recalc->kind == SqlRoutineKind::Procedure)
        db.CallProcedure(recalc->name, {vCompany, vDocument});
    const SqlResult totals =
        db.Query(QStringLiteral(
                     "SELECT TotalValue_LCY, TotalVat_LCY, TotalValue, TotalVat FROM %1 WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(k.header),
                 {vCompany, vDocument});
    const Variant net = totals.rows[0][0], gross = totals.rows[0][1];
    const QString bgroup = group.isEmpty() ? VarToStr(h[5]).trimmed() : group;
    // The number the draft's first save drew from its series stays the document's unless a posted document of the
    // company holds it; without one the series gives its next free number.
    const QString drafted = VarToStr(h[7]).trimmed();
    const bool keep = !drafted.isEmpty() &&
        db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE Comp_Id = ?1 AND DocumentNo = ?2 LIMIT 1").arg(k.source),
                 {vCompany, Variant(drafted)})
            .rows.isEmpty();
    const QString number = keep
        ? drafted
        : nextInvoiceNo(db, company, series, QStringLiteral("глобалният документ от %1").arg(shownDate(day)), k.source);
    const QString posted = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const Variant vPosted(posted), vNumber(number), vNow(nowText(db));
    if (!memo) {
        db.Query(QStringLiteral(
                     "INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                     "DocumentDate, PostingDate, Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, "
                     "PriceIncludingVAT, Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id, "
                     "N_Print_Check, C_User_Id, C_Datetime, C_Businessgroup_Id, CurrencyFactor, IsGlobalInvoice, "
                     "Absolute_No, DocSubType_Id, PayTerm_Id, DueDate, BankAccount_Id, GenBusPostGroup_Id, "
                     "VATBusPostGroup_Id, CntrPostingGroup_Id, PurchType163a, SalesPerson_Id, Comment, User_Id, "
                     "ReasonNotCalcVAT, LedgerSubjectType, DeliveryAddress_Id, InputStockNumber, "
                     "DateOfInputStockNumber, ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, "
                     "TransportType, TransportCountry, Receiver, ToContragentOrdeDate, ToContragentOrdeNo) "
                     "SELECT ?3, Comp_Id, BusinessGroup_Id, ?4, ?5, ?11, ?11, Contragent_Id, "
                     "PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT, Currency_Id, ?6, ?7, "
                     "DoNotIncInVATLedger, Id, N_Print_Check, ?8, ?9, ?10, CurrencyFactor, 1, Absolute_No, "
                     "DocSubType_Id, PayTerm_Id, DueDate, BankAccount_Id, GenBusPostGroup_Id, VATBusPostGroup_Id, "
                     "CntrPostingGroup_Id, PurchType163a, SalesPerson_Id, Comment, User_Id, ReasonNotCalcVAT, "
                     "LedgerSubjectType, DeliveryAddress_Id, InputStockNumber, DateOfInputStockNumber, "
                     "ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, TransportType, TransportCountry, "
                     "Receiver, ToContragentOrdeDate, ToContragentOrdeNo "
                     "FROM D_GlobalSaleHeader "
                     "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDocument, vPosted, Variant(series), vNumber, net, gross, Variant(user), vNow,
                  Variant(bgroup), Variant(day)});
        db.Query(QStringLiteral(
                     "INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                     "Measure_Id, Quantity, UnitPrice_LCY, LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY, "
                     "ReturnedQty, VATProdPostGroup_Id, TotalValue, VATBaseAmount) "
                     "SELECT newid(), Comp_Id, ?3, Line_No, Type, Code, Description, Measure_Id, Quantity, UnitPrice, "
                     "LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY, 0, VATProdPostGroup_Id, TotalValue, "
                     "TotalValue "
                     "FROM D_GlobalSaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No"),
                 {vCompany, vDocument, vPosted});
    } else {
        db.Query(QStringLiteral(
                     "INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                     "DocumentDate, PostingDate, Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, "
                     "Currency_Id, CurrencyFactor, TotalValue, TotalVAT, TotalValue_LCY, TotalVAT_LCY, "
                     "DoNotIncInVATLedger, SourceDoc_Id, DocSubType_Id, IsGlobalCrMemo, Comment, PostingUser_Id, "
                     "C_User_Id, C_Datetime, C_Businessgroup_Id, Absolute_No, PayTerm_Id, DueDate, "
                     "GenBusPostGroup_Id, VATBusPostGroup_Id, PurchType163a, User_Id, ReasonNotCalcVAT, "
                     "LedgerSubjectType, Receiver, ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, "
                     "TransportType, TransportCountry, ToInvoiceNo, ToInvoiceDate) "
                     "SELECT ?3, Comp_Id, BusinessGroup_Id, ?4, ?5, ?11, ?11, Contragent_Id, PayMethod_Id, DirectPay, "
                     "PriceIncludingVAT, Currency_Id, CurrencyFactor, ?12, ?13, ?6, ?7, DoNotIncInVATLedger, Id, "
                     "DocSubType_Id, 1, Comment, ?8, ?8, ?9, ?10, Absolute_No, PayTerm_Id, DueDate, "
                     "GenBusPostGroup_Id, VATBusPostGroup_Id, PurchType163a, User_Id, ReasonNotCalcVAT, "
                     "LedgerSubjectType, Receiver, ThirdSideOfDeal, DealKind, StatProcedure, TermsOfDelivery, "
                     "TransportType, TransportCountry, ToInvoiceNo, ToInvoiceDate FROM D_GlobalSaleCrMemoHeader "
                     "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDocument, vPosted, Variant(series), vNumber, net, gross, Variant(user), vNow,
                  Variant(bgroup), Variant(day), totals.rows[0][2], totals.rows[0][3]});
        db.Query(QStringLiteral(
                     "INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                     "Quantity, UnitPrice_LCY, LineDiscount, VATPercent, TotalValue, TotalValue_LCY, UnitCost_LCY) "
                     "SELECT newid(), Comp_Id, ?3, Line_No, Type, Code, Description, Quantity, UnitPrice, "
                     "LineDiscount, VATPercent, TotalValue, TotalValue_LCY, UnitCost_LCY "
                     "FROM D_GlobalSaleCrMemoLine WHERE Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No"),
                 {vCompany, vDocument, vPosted});
    }
    db.Query(QStringLiteral("UPDATE %1 SET GlobDocIsPosted = 1, PostedDoc_Id = ?3, DocumentNo = ?4, "
                            "Series_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2")
                 .arg(k.header),
             {vCompany, vDocument, vPosted, vNumber, Variant(series)});
    // The sources belong to this global document from now on.
    db.Query(QStringLiteral("UPDATE %1 SET %2 = ?3 WHERE Comp_Id = ?1 AND Id IN ").arg(k.source, k.stamp) +
                 sourcesOf(k),
             {vCompany, vDocument, vNumber});
    writeVAT(db, k, company, posted, number, day);
    return answer({Variant(0), Variant(TVariantArray{vPosted, vNumber})});
}

// The ids of a list text "('a','b'" as the posted-document picker sends it (a closing parenthesis allowed): every
// id quoted, without an apostrophe inside, separated by commas. Anything else is refused, so the text only ever
// gives values that are bound, never SQL.
QStringList parseIdList(const QString &Text, const QString &Routine)
{
    QString t = Text.trimmed();
    auto refuse = [&] {
        throw ESqlError(QStringLiteral("%1: \"%2\" is no list of quoted document ids").arg(Routine, Text));
    };
    if (!t.startsWith(QLatin1Char('('))) refuse();
    t.remove(0, 1);
    if (t.endsWith(QLatin1Char(')'))) t.chop(1);
    QStringList ids;
    int i = 0;
    while (i < t.size()) {
        while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
        if (i >= t.size() || t[i] != QLatin1Char('\'')) refuse();
        const int close = t.indexOf(QLatin1Char('\''), i + 1);
        if (close < 0) refuse();
        const QString id = t.mid(i + 1, close - i - 1);
        if (id.trimmed().isEmpty()) refuse();
        ids << id;
        i = close + 1;
        while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
        if (i < t.size()) {
            if (t[i] != QLatin1Char(',')) refuse();
            ++i;
            if (i >= t.size()) refuse();
        }
    }
    if (ids.isEmpty()) refuse();
    return ids;
}

// srv_ReplaceDocsFromGlobal(company, group, user, session, list, kind): one row [Result]: the number of lines taken
// out. The lines of the company's unposted global documents of the kind whose source line belongs to one of the
// listed posted sources (invoices for kind 2, credit memos for kind 3) are deleted (posted global documents keep
// theirs). A malformed list or another kind is refused.
SqlResult replaceDocsFromGlobal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_ReplaceDocsFromGlobal");
    const TGlobalKind k = checkKind(args, 5, routine);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Edit, k.forms)
            .company;
    const QStringList ids = parseIdList(RoutineText(args, 4), routine);
    needTables(db, k, routine);
    int removed = 0;
    for (const QString &id : ids) {
        const QString condition =
            QStringLiteral("FROM %1 WHERE Comp_Id = ?1 AND SrcLine_Id IN (SELECT s.Id FROM %2 s "
                           "WHERE s.Comp_Id = ?1 AND s.Master_Id = ?2) AND Master_Id IN (SELECT h.Id FROM %3 h "
                           "WHERE h.Comp_Id = ?1 AND h.GlobDocIsPosted = 0)")
                .arg(k.line, k.sourceLine, k.header);
        removed += db.Query(QStringLiteral("SELECT count(*) ") + condition, {Variant(company), Variant(id)})
                       .rows[0][0]
                       .ToInt();
        db.Query(QStringLiteral("DELETE ") + condition, {Variant(company), Variant(id)});
    }
    return answer({Variant(removed)});
}

// srv_DeleteGlobalDoc(company, group, user, session, document, kind): one row [Result 0]. Before the client deletes
// an unposted global document of the kind, its lines are deleted and any stamp of its number taken off its sources,
// which releases them; the client's delete then takes the header. A posted global document, or one the company does
// not have, is refused.
SqlResult deleteGlobalDoc(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_DeleteGlobalDoc");
    const TGlobalKind k = checkKind(args, 5, routine);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Delete, k.forms)
            .company;
    const QString document = RoutineText(args, 4);
    needTables(db, k, routine);
    const SqlResult head =
        db.Query(QStringLiteral("SELECT GlobDocIsPosted, ifnull(DocumentNo, '') FROM %1 WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(k.header),
                 {Variant(company), Variant(document)});
    if (head.rows.isEmpty()) throw ESqlError(QStringLiteral("Фирмата няма глобален документ \"%1\".").arg(document));
    if (head.rows[0][0].ToInt() == 1)
        throw ESqlError(QStringLiteral("Осчетоводен глобален документ не се изтрива; анулирайте го."));
    const QString number = VarToStr(head.rows[0][1]).trimmed();
    if (!number.isEmpty())
        db.Query(
            QStringLiteral("UPDATE %1 SET %2 = NULL WHERE Comp_Id = ?1 AND %2 = ?3 AND Id IN ").arg(k.source, k.stamp) +
                sourcesOf(k),
            {Variant(company), Variant(document), Variant(number)});
    db.Query(QStringLiteral("DELETE FROM %1 WHERE Comp_Id = ?1 AND Master_Id = ?2").arg(k.line),
             {Variant(company), Variant(document)});
    return answer({Variant(0)});
}

// srv_AnnulGlobalDoc(company, group, user, session, document, kind, reason, date): one row [Result 0]. The posted
// document of a posted global document of the kind (named by the global document's id or by the posted document's)
// is annulled with the reason and date: its VAT entries are reversed on the day, its sources (outside the VAT ledger,
// as they were posted) lose the stamp of its number, their lines free for another global document. The global document
// stays posted, as the annulled document stays. Refused: a user without the annul right, an empty reason, a date in
// the closed period, a global document the company does not have or that is not posted, a posted document annulled
// already.
SqlResult annulGlobalDoc(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulGlobalDoc");
    const TGlobalKind k = checkKind(args, 5, routine);
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Annul, k.forms, [&] {
            return QStringLiteral("Текущият потребител няма права за анулиране на документи от "
                                  "текущия тип за форма с код : %1. Глобалният документ не е "
                                  "анулиран.")
                .arg(k.form);
        }).company;
    const QString document = RoutineText(args, 4);
    const QString reason = RoutineText(args, 6).trimmed();
    needTables(db, k, routine);
    if (reason.isEmpty()) throw ESqlError(QStringLiteral("Въведете основание за анулирането!"));
    const SqlResult head =
        db.Query(QStringLiteral("SELECT Id, GlobDocIsPosted, ifnull(PostedDoc_Id, ''), ifnull(DocumentNo, '') FROM %1 "
                                "WHERE Comp_Id = ?1 AND (Id = ?2 OR PostedDoc_Id = ?2)")
                     .arg(k.header),
                 {Variant(company), Variant(document)});
    if (head.rows.isEmpty()) throw ESqlError(QStringLiteral("Фирмата няма глобален документ \"%1\".").arg(document));
    const QString posted = VarToStr(head.rows[0][2]);
    if (head.rows[0][1].ToInt() != 1 || posted.isEmpty())
        throw ESqlError(QStringLiteral("Глобалният документ не е осчетоводен."));
    const SqlResult inv =
        db.Query(QStringLiteral("SELECT Annulled, DocumentNo FROM %1 WHERE Comp_Id = ?1 AND Id = ?2").arg(k.source),
                 {Variant(company), Variant(posted)});
    if (inv.rows.isEmpty() || inv.rows[0][0].ToInt() != 0) throw ESqlError(QStringLiteral("Документът е анулиран!"));
    const QString day = dayOf(db, args.value(7), QStringLiteral("Датата на анулиране"));
    {
        const QString no = VarToStr(inv.rows[0][1]).trimmed();
        refuseClosedDate(db, company, day, no.isEmpty() ? posted : no);
    }
    db.Query(
        QStringLiteral("UPDATE %1 SET Annulled = 1, AnnulDescr = ?3, AnnulDate = ?4 WHERE Comp_Id = ?1 AND Id = ?2")
            .arg(k.source),
        {Variant(company), Variant(posted), Variant(reason), Variant(day)});
    // Its VAT leaves the ledger: its VAT entries are reversed on the day, which the ledgers count in the annulment's
    // period (the period it was filed in keeps it; annulled within its own period it is no line of it). Its sources
    // lose the stamp, their lines free for another global document.
    db.Query(
        QStringLiteral("INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, "
                       "VATPercent, Reversal) SELECT Comp_Id, Document_Id, DocumentNo, ?3, -VATBase, -VATAmount, "
                       "VATPercent, 1 FROM G_VATEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND Reversal = 0 "
                       "ORDER BY Id"),
        {Variant(company), Variant(posted), Variant(day)});
    const QString sources = sourcesOf(k);
    const QString global = VarToStr(head.rows[0][0]);
    const QString number = VarToStr(head.rows[0][3]).trimmed();
    if (!number.isEmpty())
        db.Query(
            QStringLiteral("UPDATE %1 SET %2 = NULL WHERE Comp_Id = ?1 AND %2 = ?3 AND Id IN ").arg(k.source, k.stamp) +
                sources,
            {Variant(company), Variant(global), Variant(number)});
    return answer({Variant(0)});
}

// The source lines of the company's global document that it cannot take: rows [Line_No, DocNo], DocNo the number of
// the source document the line came from. A line is named when its source line stands twice in the document, is held
// by another global document of the kind (posted and not annulled, or not posted yet), or its source is stamped with
// another global document's number.
SqlResult duplicateLines(Database &db, const TGlobalKind &k, const QString &company, const QString &document)
{
    SqlResult out;
    out.columns.append({QStringLiteral("Line_No"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("DocNo"), QString(), QString(), QString()});
    if (!DatabaseHasTable(db, k.header) || !DatabaseHasTable(db, k.source)) return out;
    const SqlResult r = db.Query(
        QStringLiteral(
            "SELECT l.Line_No, ifnull(p.DocumentNo, '') FROM %1 l "
            "LEFT JOIN %2 s ON s.Comp_Id = l.Comp_Id AND s.Id = l.SrcLine_Id "
            "LEFT JOIN %3 p ON p.Comp_Id = s.Comp_Id AND p.Id = s.Master_Id "
            "LEFT JOIN %4 me ON me.Comp_Id = l.Comp_Id AND me.Id = l.Master_Id "
            "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND ifnull(l.SrcLine_Id, '') <> '' AND ("
            "EXISTS (SELECT 1 FROM %1 d WHERE d.Comp_Id = ?1 AND d.Master_Id = ?2 AND d.SrcLine_Id = l.SrcLine_Id "
            "AND d.Id <> l.Id) "
            "OR EXISTS (SELECT 1 FROM %1 o JOIN %4 oh ON oh.Comp_Id = o.Comp_Id AND oh.Id = o.Master_Id "
            "LEFT JOIN %3 op ON op.Comp_Id = oh.Comp_Id AND op.Id = oh.PostedDoc_Id WHERE o.Comp_Id = ?1 "
            "AND o.SrcLine_Id = l.SrcLine_Id AND o.Master_Id <> ?2 AND (oh.GlobDocIsPosted = 0 OR "
            "ifnull(op.Annulled, 0) = 0)) "
            "OR (ifnull(p.%5, '') <> '' AND p.%5 <> ifnull(me.DocumentNo, ''))) "
            "ORDER BY l.Line_No")
            .arg(k.line, k.sourceLine, k.source, k.header, k.stamp),
        {Variant(company), Variant(document)});
    out.rows = r.rows;
    return out;
}

// fn_CheckGlobalDuplicateLine(company, document, kind): the lines of a global document that another global document
// holds or that stand twice in it (duplicateLines), before the card posts it: kind 0 a global sale invoice, 2 a
// global sale credit memo. Another kind is an error; under a session's guard only the session's company.
SqlResult checkGlobalDuplicateLine(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckGlobalDuplicateLine");
    const QString company = RoutineText(args, 0), document = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    if (kind != 0 && kind != 2)
        throw ESqlError(
            QStringLiteral("%1: kind %2 is no global sale document (0 invoice, 2 credit memo)").arg(routine).arg(kind));
    return duplicateLines(db, globalKind(kind == 0 ? kSaleInvoiceKind : kSaleCrMemoKind), company, document);
}

// fn_CheckInvoiceDiffBGID(company, document): rows [ReceiptNo, BG_Name]: the source invoices of the company's global
// sale invoice whose fiscal receipt was printed (FiscalCheckPrinted 1) in another business group than the global
// invoice's, each by its number and the name of its business group, in the order of their numbers. Under a session's
// guard only the session's company.
SqlResult checkInvoiceDiffBGID(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckInvoiceDiffBGID");
    const QString company = RoutineText(args, 0), document = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    SqlResult out;
    out.columns.append({QStringLiteral("ReceiptNo"), QString(), QString(), QString()});
    out.columns.append({QStringLiteral("BG_Name"), QString(), QString(), QString()});
    const TGlobalKind k = globalKind(kSaleInvoiceKind);
    if (!DatabaseHasTable(db, k.header) || !DatabaseHasTable(db, k.source)) return out;
    const SqlResult r = db.Query(
        QStringLiteral("SELECT DISTINCT p.DocumentNo, ifnull(b.Name, ifnull(p.BusinessGroup_Id, '')) FROM "
                       "D_GlobalSaleHeader g JOIN D_GlobalSaleLine l ON l.Comp_Id = g.Comp_Id AND l.Master_Id = g.Id "
                       "JOIN D_SaleInvoiceLine s ON s.Comp_Id = l.Comp_Id AND s.Id = l.SrcLine_Id "
                       "JOIN D_SaleInvoiceHeader p ON p.Comp_Id = s.Comp_Id AND p.Id = s.Master_Id "
                       "LEFT JOIN N_BusinessGroup b ON b.Comp_Id = p.Comp_Id AND b.Id = p.BusinessGroup_Id "
                       "WHERE g.Comp_Id = ?1 AND g.Id = ?2 AND p.FiscalCheckPrinted = 1 "
                       "AND ifnull(p.BusinessGroup_Id, '') <> ifnull(g.BusinessGroup_Id, '') ORDER BY 1"),
        {Variant(company), Variant(document)});
    out.rows = r.rows;
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostGlobalDoc"), 6, 6, postGlobalDoc);
    registry.AddProcedure(QStringLiteral("srv_ReplaceDocsFromGlobal"), 6, 6, replaceDocsFromGlobal);
    registry.AddProcedure(QStringLiteral("srv_DeleteGlobalDoc"), 6, 6, deleteGlobalDoc);
    registry.AddProcedure(QStringLiteral("srv_AnnulGlobalDoc"), 8, 8, annulGlobalDoc);
    registry.AddTableFunction(QStringLiteral("fn_CheckGlobalDuplicateLine"), 3, 3, checkGlobalDuplicateLine);
    registry.AddTableFunction(QStringLiteral("fn_CheckInvoiceDiffBGID"), 2, 2, checkInvoiceDiffBGID);
}
