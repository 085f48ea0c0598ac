// The VAT routine's server routines:
//   usp_GetSalesVATledgerNew(company, period's first day, from, to) and usp_GetPurchaseVATledgerNew(...): the
//     sales (purchase) ledger of the tax period (yyyymm of the first day) built anew from the documents of the side
//     (G_VATDocument) dated from..to and their VAT entries: one line per document, numbered in date order; the
//     base and VAT of a sale document in the columns of their rates (20 %, 9 %; 0 % by the document's VATKind:
//     VOD, EXEMPT or the 0 % supplies), of a purchase by its VATKind (FULL, PART, NOCREDIT). A sale entry of
//     another rate is refused with its document named: the ledger has no column for it.
//   usp_GetVATMonthLedger(company, period's first day): the monthly return of the period from the two ledgers'
//     lines (cells 01 to 60, the 9 % supplies in cells 13 and 24); the cells the accountant enters (33, 43, 70 to
//     82) of an existing return are kept.
//   fn_GetDeclarVATledger(company, period's first day): the return as the one record of "deklar.txt", each column
//     in its fixed width (texts left-aligned and padded, counts and amounts right-aligned, amounts "0.00"); a value
//     longer than its column is refused with the column named, a missing return too.
//   srv_PostProtocol(company, group, user, session, protocol): posts a VAT protocol through the posting kit
//     (base/server/PostingKit.h): its VAT entry (the margin's
//     base and VAT at its rate), the GL entries (the protocol's account debited, 4532 credited with the VAT) and
//     the document the sales ledger reads; refused for a protocol dated in the closed period
//     (fn_PostingDateClosed), posted already or annulled. Answers [0, [protocol id, number]].
//   srv_AnnulProtocol(company, group, user, session, protocol, reason, date): reverses them (the kit's annulment
//     writer) at the annulment date (the ledgers count the reversal in the annulment's period, the filed period keeps the protocol); refused in the closed period, for an unposted or annulled protocol. Answers [0].
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/server/PostingKit.h"

#include "platform/rtl/SysUtils.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

SqlResult rowsOf(const QStringList &Columns, const QList<QList<Variant>> &Rows)
{
    SqlResult out;
    for (const QString &c : Columns) out.columns.append({c, QString(), QString(), QString()});
    out.rows = Rows;
    return out;
}

QString constantText(Database &db, const QString &Key, const QString &Default)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Caption FROM S_Constants WHERE Id = ?1"), {Variant(Key)});
    const QString t = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    return t.isEmpty() ? Default : t;
}

// A day the client sends (yyyymmdd[ time], yyyy-mm-dd, dd.mm.yyyy or a date value) as yyyymmdd; raises for none.
QString dayOf(const QString &Routine, const Variant &Value)
{
    if (Value.IsNull() || Value.IsEmpty()) throw ESqlError(QStringLiteral("%1: no date").arg(Routine));
    if (Value.VarType() == varDate) return FormatDateTime(QStringLiteral("yyyymmdd"), VarToDateTime(Value));
    static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
    static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
    const QString t = VarToStr(Value).trimmed();
    QString day;
    if (const auto m = compact.match(t); m.hasMatch())
        day = m.captured(1);
    else if (const auto d = dashed.match(t); d.hasMatch())
        day = d.captured(1) + d.captured(2) + d.captured(3);
    else if (const auto p = dotted.match(t); p.hasMatch())
        day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
    if (day.isEmpty() || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
        throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(Routine, t));
    return day;
}

void needTables(Database &db, const QString &Routine, std::initializer_list<const char *> Tables)
{
    for (const char *table : Tables)
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(QStringLiteral("%1: the table %2 is missing").arg(Routine, QString::fromLatin1(table)));
}

SqlParams bound(const QList<Variant> &Values)
{
    SqlParams p;
    p.positional = Values;
    return p;
}

// ---- the ledgers ----------------------------------------------------------------------------------------------------

// The sales ledger's amounts of one document in hundredths: the whole and each column's.
struct TSaleLine {
    QList<Variant> head;   // Document_Id, DocType, DocumentNo, day, Contr_TaxNo, Contr_Name, Subject, VATKind
    qint64 base = 0, vat = 0, base20 = 0, vat20 = 0, base9 = 0, vat9 = 0, vod = 0, base0 = 0, exempt = 0;
};

// Adds a document's entries of one rate (hundredths of a percent) to its line: 20 % and 9 % in their own columns,
// 0 % in the column of the document's kind (VOD intra-Community supply, EXEMPT, else the 0 % supplies); another
// rate has no column of the ledger and is refused with the document named.
void addRate(TSaleLine &Line, const QString &Routine, const Variant &Rate, qint64 Base, qint64 Vat)
{
    Line.base += Base;
    Line.vat += Vat;
    if (Rate.IsNull()) return;   // a document without entries: a line of zeros
    const qint64 rate = Rate.ToInt64();
    const QString kind = VarToStr(Line.head[7]);
    if (rate == 2000) {
        Line.base20 += Base;
        Line.vat20 += Vat;
    } else if (rate == 900) {
        Line.base9 += Base;
        Line.vat9 += Vat;
    } else if (rate == 0) {
        (kind == u"VOD" ? Line.vod : kind == u"EXEMPT" ? Line.exempt : Line.base0) += Base;
    } else
        throw ESqlError(QStringLiteral("%1: документ %2 (%3) има ДДС по ставка %4 %, за която дневникът за продажбите "
                                       "няма колона")
                            .arg(Routine, VarToStr(Line.head[2]), VarToStr(Line.head[0]),
                                 QString::number(double(rate) / 100.0, 'g', 6)));
}

// A period's entries of a document: the document's own in the period of its date, an annulment's reversal in the
// period of the annulment. So a filed period keeps its lines when a document of it is annulled later, and the
// annulling period carries the reversal.
#define kPeriodEntries                                                                                                 \
    "e.Comp_Id = d.Comp_Id AND e.Document_Id = d.Document_Id AND substr(CASE WHEN e.Reversal = 1 THEN e.PostingDate "  \
    "ELSE d.DocumentDate END, 1, 8) BETWEEN ?2 AND ?3 "
// The documents of a period: dated in it, or annulled in it.
#define kPeriodDocuments                                                                                               \
    "(substr(d.DocumentDate, 1, 8) BETWEEN ?2 AND ?3 OR EXISTS (SELECT 1 FROM G_VATEntry r WHERE r.Comp_Id = "         \
    "d.Comp_Id AND r.Document_Id = d.Document_Id AND r.Reversal = 1 AND substr(r.PostingDate, 1, 8) BETWEEN ?2 AND "   \
    "?3)) "

// Whether the document's annulment falls within the period (its reversal entries are dated in it).
bool annulledWithin(Database &db, const QString &Company, const QString &Document, const QString &From,
                    const QString &To)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM G_VATEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 AND Reversal = 1 "
                                    "AND substr(PostingDate, 1, 8) BETWEEN ?3 AND ?4 LIMIT 1"),
                     {Variant(Company), Variant(Document), Variant(From), Variant(To)})
                .rows.isEmpty();
}

SqlResult generateLedger(Database &db, const QList<Variant> &args, bool Sales)
{
    const QString routine =
        Sales ? QStringLiteral("usp_GetSalesVATledgerNew") : QStringLiteral("usp_GetPurchaseVATledgerNew");
    // The ledgers are rebuilt from the VAT ledgers' screen: its edit right.
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {1150}).company;
    needTables(db, routine, {"G_VATDocument", "G_VATEntry", "G_VATSalesLedger", "G_VATPurchLedger"});
    const QString period = dayOf(routine, args.value(1)).left(6);
    const QString from = dayOf(routine, args.value(2)), to = dayOf(routine, args.value(3));
    // The period's lines are replaced; a refused document leaves them as they were.
    auto clear = [&](const char *Table) {
        db.Query(QStringLiteral("DELETE FROM %1 WHERE Comp_Id = ?1 AND TaxPeriod = ?2").arg(QString::fromLatin1(Table)),
                 {Variant(company), Variant(period)});
    };
    auto money = [](qint64 c) { return Variant(double(c) / 100.0); };
    auto head = [&](int Line, const QList<Variant> &d) {
        const QString day = VarToStr(d[3]);
        const QString shown = day.mid(6, 2) + u'/' + day.mid(4, 2) + u'/' + day.left(4);
        return QList<Variant>{Variant(company), Variant(period), Variant(Line), d[1], d[0], d[2],
                              Variant(day),     Variant(shown),  d[4],          d[5], d[6]};
    };
    if (Sales) {
        // Each document's entries summed by rate, the documents in date order.
        const SqlResult rates =
            db.Query(QStringLiteral("SELECT d.Document_Id, d.DocType, d.DocumentNo, substr(d.DocumentDate, 1, 8), "
                                    "d.Contr_TaxNo, d.Contr_Name, d.Subject, upper(d.VATKind), "
                                    "CAST(round(e.VATPercent * 100) AS INTEGER), "
                                    "total(CAST(round(e.VATBase * 100) AS INTEGER)), "
                                    "total(CAST(round(e.VATAmount * 100) AS INTEGER)) "
                                    "FROM G_VATDocument d LEFT JOIN G_VATEntry e ON " kPeriodEntries
                                    "WHERE d.Comp_Id = ?1 AND d.Side = 1 AND " kPeriodDocuments
                                    "GROUP BY d.Document_Id, CAST(round(e.VATPercent * 100) AS INTEGER) "
                                    "ORDER BY substr(d.DocumentDate, 1, 8), d.DocumentNo, d.Document_Id, 9"),
                     {Variant(company), Variant(from), Variant(to)});
        QList<TSaleLine> lines;
        for (const QList<Variant> &r : rates.rows) {
            if (lines.isEmpty() || VarToStr(lines.last().head[0]) != VarToStr(r[0])) {
                lines.append(TSaleLine());
                lines.last().head = r.mid(0, 8);
            }
            addRate(lines.last(), routine, r[8], qint64(r[9].ToDouble()), qint64(r[10].ToDouble()));
        }
        // A document posted and annulled within the period is no line of it.
        lines.removeIf([&](const TSaleLine &l) {
            return l.base == 0 && l.vat == 0 && annulledWithin(db, company, VarToStr(l.head[0]), from, to);
        });
        clear("G_VATSalesLedger");
        int line = 0;
        for (const TSaleLine &l : lines) {
            QList<Variant> values = head(++line, l.head);
            values << money(l.base) << money(l.vat) << money(l.base20) << money(l.vat20) << money(l.base9)
                   << money(l.vat9) << money(l.vod) << money(l.base0) << money(l.exempt);
            db.Query(
                QStringLiteral("INSERT INTO G_VATSalesLedger (Comp_Id, TaxPeriod, Line_No, DocType, Document_Id, "
                               "DocumentNo, DocumentDate, DocDate, Contr_TaxNo, Contr_Name, Subject, TotalBase, "
                               "TotalVAT, Base20, VAT20, Base9, VAT9, BaseVOD, Base0, BaseExempt) VALUES (?1, ?2, "
                               "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"),
                bound(values));
        }
        return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
    }
    const SqlResult docs = db.Query(
        QStringLiteral("SELECT d.Document_Id, d.DocType, d.DocumentNo, substr(d.DocumentDate, 1, 8), d.Contr_TaxNo, "
                       "d.Contr_Name, d.Subject, upper(d.VATKind), "
                       "(SELECT total(CAST(round(e.VATBase * 100) AS INTEGER)) FROM G_VATEntry e "
                       " WHERE " kPeriodEntries "), "
                       "(SELECT total(CAST(round(e.VATAmount * 100) AS INTEGER)) FROM G_VATEntry e "
                       " WHERE " kPeriodEntries ") "
                       "FROM G_VATDocument d WHERE d.Comp_Id = ?1 AND d.Side = 0 AND " kPeriodDocuments
                       "ORDER BY substr(d.DocumentDate, 1, 8), d.DocumentNo, d.Document_Id"),
        {Variant(company), Variant(from), Variant(to)});
    clear("G_VATPurchLedger");
    int line = 0;
    for (const QList<Variant> &d : docs.rows) {
        if (d[8].ToDouble() == 0 && d[9].ToDouble() == 0 && annulledWithin(db, company, VarToStr(d[0]), from, to))
            continue;
        const QString kind = VarToStr(d[7]);
        const double base = d[8].ToDouble() / 100.0, vat = d[9].ToDouble() / 100.0;
        QList<Variant> values = head(++line, d);
        values << Variant(kind == u"NOCREDIT" ? base + vat : 0.0) << Variant(kind == u"FULL" ? base : 0.0)
               << Variant(kind == u"FULL" ? vat : 0.0) << Variant(kind == u"PART" ? base : 0.0)
               << Variant(kind == u"PART" ? vat : 0.0);
        db.Query(QStringLiteral("INSERT INTO G_VATPurchLedger (Comp_Id, TaxPeriod, Line_No, DocType, Document_Id, "
                                "DocumentNo, DocumentDate, DocDate, Contr_TaxNo, Contr_Name, Subject, "
                                "BaseNoCredit, BaseFullCredit, VATFullCredit, BasePartCredit, VATPartCredit) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"),
                 bound(values));
    }
    return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
}

SqlResult salesLedger(Database &db, const QList<Variant> &args)
{
    return generateLedger(db, args, true);
}
SqlResult purchaseLedger(Database &db, const QList<Variant> &args)
{
    return generateLedger(db, args, false);
}

// Half away from zero, to hundredths.
qint64 cents(double Value)
{
    return qint64(Value < 0 ? Value * 100 - 0.5 : Value * 100 + 0.5);
}

SqlResult monthLedger(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GetVATMonthLedger");
    const QString company =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, {1150}).company;
    needTables(db, routine, {"G_VATMonthLedger", "G_VATSalesLedger", "G_VATPurchLedger", "G_VATLedgerSetup"});
    const QString period = dayOf(routine, args.value(1)).left(6);
    auto sums = [&](const QString &select, const QString &table) {
        return db
            .Query(QStringLiteral("SELECT %1 FROM %2 WHERE Comp_Id = ?1 AND TaxPeriod = ?2").arg(select, table),
                   {Variant(company), Variant(period)})
            .rows.value(0);
    };
    const QList<Variant> s = sums(QStringLiteral("count(*), total(CAST(round(Base20 * 100) AS INTEGER)), "
                                                 "total(CAST(round(VAT20 * 100) AS INTEGER)), "
                                                 "total(CAST(round(BaseVOD * 100) AS INTEGER)), "
                                                 "total(CAST(round(Base0 * 100) AS INTEGER)), "
                                                 "total(CAST(round(BaseExempt * 100) AS INTEGER)), "
                                                 "total(CAST(round(Base9 * 100) AS INTEGER)), "
                                                 "total(CAST(round(VAT9 * 100) AS INTEGER))"),
                                  QStringLiteral("G_VATSalesLedger"));
    const QList<Variant> p = sums(QStringLiteral("count(*), total(CAST(round(BaseNoCredit * 100) AS INTEGER)), "
                                                 "total(CAST(round(BaseFullCredit * 100) AS INTEGER)), "
                                                 "total(CAST(round(VATFullCredit * 100) AS INTEGER)), "
                                                 "total(CAST(round(BasePartCredit * 100) AS INTEGER)), "
                                                 "total(CAST(round(VATPartCredit * 100) AS INTEGER))"),
                                  QStringLiteral("G_VATPurchLedger"));
    const QList<Variant> kept =
        db.Query(QStringLiteral("SELECT ResultKoeficientPoCH73, CAST(round(PurchYearlyCorrection * 100) AS INTEGER) "
                                "FROM G_VATMonthLedger WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(period)})
            .rows.value(0);
    const double coefficient = kept.isEmpty() ? 0.0 : kept[0].ToDouble();
    const qint64 correction = kept.isEmpty() ? 0 : kept[1].ToInt64();
    auto c = [](const Variant &v) { return qint64(v.ToDouble()); };
    const qint64 base20 = c(s[1]), vat20 = c(s[2]), vod = c(s[3]), base0 = c(s[4]), exempt = c(s[5]);
    const qint64 base9 = c(s[6]), vat9 = c(s[7]);
    const qint64 noCredit = c(p[1]), fullBase = c(p[2]), fullVat = c(p[3]), partBase = c(p[4]), partVat = c(p[5]);
    // Cell 01 is cells 11 (20 %), 13 (9 %), 14 (0 %) and 15 (VOD); cell 20 is cells 21 (20 %) and 24 (9 %).
    const qint64 base = base20 + base9 + base0 + vod, charged = vat20 + vat9;
    const qint64 credit = cents((partVat / 100.0) * coefficient + fullVat / 100.0 + correction / 100.0);
    const qint64 d = charged - credit;
    const QString person = VarToStr(
        db.Query(QStringLiteral("SELECT AuthorizedPerson FROM G_VATLedgerSetup WHERE Comp_Id = ?1"), {Variant(company)})
            .rows.value(0)
            .value(0));
    auto m = [](qint64 v) { return Variant(double(v) / 100.0); };
    db.Query(QStringLiteral("INSERT INTO G_VATMonthLedger (Comp_Id, Id) VALUES (?1, ?2) ON CONFLICT (Comp_Id, Id) "
                            "DO NOTHING"),
             {Variant(company), Variant(period)});
    db.Query(QStringLiteral("UPDATE G_VATMonthLedger SET AuthorizedPerson = ?3, VATSalesLedgerCount = ?4, "
                            "VATPurchLedgerCount = ?5, SaleVATBaseAmount = ?6, SaleVATAmount = ?7, "
                            "SaleVATBaseAmount20 = ?8, SaleVATAmount20 = ?9, SaleVATBaseAmount0 = ?10, "
                            "SaleVATBaseAmount0VOP = ?11, SaleVATBaseAmountFreeVopiPurch = ?12, "
                            "SaleVATBaseAmount7 = ?21, SaleVATAmount7 = ?22, "
                            "PurchVATBaseWithoutTaxCredit = ?13, PurchVATBaseFullTaxCredit = ?14, "
                            "PurchVATAmountFullTaxCredit = ?15, PurchVATBasePartTaxCredit = ?16, "
                            "PurchVATAmountPartTaxCredit = ?17, ResultALLVATAmount = ?18, "
                            "ResultVATAmountForImport = ?19, ResultVATAmountForGet = ?20, "
                            "C_DateTime = strftime('%Y%m%d %H:%M:%S', 'now', 'localtime') "
                            "WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(period),   Variant(person), s[0],        p[0],       m(base),
              m(charged),       m(base20),         m(vat20),        m(base0),    m(vod),     m(exempt),
              m(noCredit),      m(fullBase),       m(fullVat),      m(partBase), m(partVat), m(credit),
              m(d > 0 ? d : 0), m(d < 0 ? -d : 0), m(base9),        m(vat9)});
    return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
}

// The columns of the return's record: name, width, kind (t text left, n count right, a amount right, k coefficient).
struct TDeclarColumn {
    const char *name;
    int width;
    char kind;
};
const TDeclarColumn kDeclarColumns[] = {
    {"CompanyBulstat", 15, 't'},
    {"CompanyName", 50, 't'},
    {"Period", 6, 't'},
    {"AuthorizedPerson", 50, 't'},
    {"VATSalesLedgerCount", 15, 'n'},
    {"VATPurchLedgerCount", 15, 'n'},
    {"SaleVATBaseAmount", 15, 'a'},
    {"SaleVATAmount", 15, 'a'},
    {"SaleVATBaseAmount20", 15, 'a'},
    {"SaleVATAmount20", 15, 'a'},
    {"SaleVATBaseAmountVOPCH82", 15, 'a'},
    {"SaleVATAmountVOPiCH82", 15, 'a'},
    {"SaleVATAmount20Other", 15, 'a'},
    {"SaleVATBaseAmount7", 15, 'a'},
    {"SaleVATAmount7", 15, 'a'},
    {"SaleVATBaseAmount0", 15, 'a'},
    {"SaleVATBaseAmount0VOP", 15, 'a'},
    {"SaleVATBaseAmount0140", 15, 'a'},
    {"SaleVATBaseAmountCH21", 15, 'a'},
    {"SaleVATBaseAmountCH69", 15, 'a'},
    {"SaleVATBaseAmountFreeVopiPurch", 15, 'a'},
    {"PurchVATBaseWithoutTaxCredit", 15, 'a'},
    {"PurchVATBaseFullTaxCredit", 15, 'a'},
    {"PurchVATAmountFullTaxCredit", 15, 'a'},
    {"PurchVATBasePartTaxCredit", 15, 'a'},
    {"PurchVATAmountPartTaxCredit", 15, 'a'},
    {"PurchYearlyCorrection", 15, 'a'},
    {"ResultKoeficientPoCH73", 4, 'k'},
    {"ResultALLVATAmount", 15, 'a'},
    {"ResultVATAmountForImport", 15, 'a'},
    {"ResultVATAmountForGet", 15, 'a'},
    {"ResultVATAmountWithoutCH92", 15, 'a'},
    {"ResultVATAmountEffectiv", 15, 'a'},
    {"ResultVATAmountForGet45", 15, 'a'},
    {"ResultVATAmountForGet30A3", 15, 'a'},
    {"ResultVATAmountForGet30A4", 15, 'a'},
};

QString amountText(double Value)
{
    const qint64 c = cents(Value);
    const qint64 a = c < 0 ? -c : c;
    return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u'.' +
        QString::number(a % 100).rightJustified(2, u'0');
}

SqlResult declarVATLedger(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetDeclarVATledger");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    needTables(db, routine, {"G_VATMonthLedger"});
    const QString period = dayOf(routine, args.value(1)).left(6);
    QStringList select{QStringLiteral("ifnull(c.TaxNo, '')"), QStringLiteral("ifnull(c.Name, '')"),
                       QStringLiteral("m.Id"), QStringLiteral("ifnull(m.AuthorizedPerson, '')")};
    for (const TDeclarColumn &col : kDeclarColumns)
        if (col.kind != 't') select << QStringLiteral("m.") + QString::fromLatin1(col.name);
    const SqlResult r = db.Query(QStringLiteral("SELECT %1 FROM G_VATMonthLedger m INNER JOIN N_Company c ON c.Id = "
                                                "m.Comp_Id WHERE m.Comp_Id = ?1 AND m.Id = ?2")
                                     .arg(select.join(QStringLiteral(", "))),
                                 {Variant(company), Variant(period)});
    if (r.rows.isEmpty())
        throw ESqlError(constantText(db, QStringLiteral("msg_NoMonthDeclaration"),
                                     QStringLiteral("Не е генерирана месечна декларация за %s."))
                            .replace(QStringLiteral("%s"), period));
    QStringList columns;
    QList<Variant> row;
    int i = 0;
    for (const TDeclarColumn &col : kDeclarColumns) {
        const Variant &v = r.rows[0][i++];
        const QString name = QString::fromLatin1(col.name);
        if (v.IsNull()) throw ESqlError(QStringLiteral("%1: %2 (период %3) няма стойност").arg(routine, name, period));
        QString text;
        switch (col.kind) {
        case 't':
            text = VarToStr(v);
            break;
        case 'n':
            text = QString::number(v.ToInt64());
            break;
        case 'k':
            text = amountText(v.ToDouble());
            break;
        default:
            text = amountText(v.ToDouble());
        }
        if (text.size() > col.width)
            throw ESqlError(QStringLiteral("%1: %2 (период %3) \"%4\" е по-дълго от %5 знака")
                                .arg(routine, name, period, text)
                                .arg(col.width));
        columns << name;
        row << Variant(col.kind == 't' ? text.leftJustified(col.width, u' ') : text.rightJustified(col.width, u' '));
    }
    return rowsOf(columns, {row});
}

// ---- the VAT protocols ----------------------------------------------------------------------------------------------

void refuseClosedDate(Database &db, const QString &Company, const QString &Day, const QString &Document)
{
    // The rule and its message are the base package's (fn_PostingDateClosedText): the last closed day, a closed
    // accounting period, the GL setup's allowed posting dates.
    const SqlResult r = db.Query(QStringLiteral("SELECT fn_PostingDateClosedText(?1, ?2, ?3)"),
                                 {Variant(Company), Variant(Day), Variant(Document)});
    const QString text = r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][0]);
    if (!text.isEmpty()) throw ESqlError(text);
}

struct TProtocol {
    QString number, day, account, contragent, bulstat;
    qint64 base = 0, vat = 0, total = 0;
    double percent = 0;
    int posted = 0, annul = 0;
};

TProtocol readProtocol(Database &db, const QString &Routine, const QString &Company, const QString &Id)
{
    const SqlResult r =
        db.Query(QStringLiteral(
                     "SELECT ifnull(ProtocolNo, Id), substr(ifnull(ProtocolDate, ''), 1, 8), ifnull(GLAccount_Id, ''), "
                     "CAST(round(TotalValue * 100) AS INTEGER), CAST(round(VATValue * 100) AS INTEGER), "
                     "CAST(round(TotalVAT * 100) AS INTEGER), VATPercent, Posted, Annul, "
                     "ifnull(N_Contragent_Name, ''), ifnull(N_Contragent_Bulstat, '') "
                     "FROM D_VATProtocol WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(Company), Variant(Id)});
    if (r.rows.isEmpty()) throw ESqlError(QStringLiteral("%1: протокол %2 не е намерен").arg(Routine, Id));
    const QList<Variant> &d = r.rows[0];
    TProtocol p;
    p.number = VarToStr(d[0]);
    p.day = VarToStr(d[1]);
    p.account = VarToStr(d[2]);
    p.base = d[3].ToInt64();
    p.vat = d[4].ToInt64();
    p.total = d[5].ToInt64();
    p.percent = d[6].ToDouble();
    p.posted = d[7].ToInt();
    p.annul = d[8].ToInt();
    p.contragent = VarToStr(d[9]);
    p.bulstat = VarToStr(d[10]);
    if (p.day.isEmpty()) throw ESqlError(QStringLiteral("%1: протокол %2 няма дата").arg(Routine, p.number));
    return p;
}

// The protocol's VAT entry (the margin's base and VAT at its rate) and its GL entries (the protocol's account debited,
// 4532 credited with the VAT), written by the posting kit.
void protocolEntries(Database &db, const QString &Company, const QString &Group, const QString &Id, const TProtocol &p)
{
    const PostingKit::TPostedDocument doc{Company, Id, p.number, p.day, Group, QString(), QString()};
    PostingKit::WriteVATEntry(db, doc, p.base, p.vat, qint64(std::llround(p.percent * 100)));
    if (p.vat != 0) {
        const QString what = QStringLiteral("Протокол по чл. 163а ") + p.number;
        PostingKit::WriteGLEntry(db, doc, p.account, what, p.vat, 0);
        PostingKit::WriteGLEntry(db, doc, QStringLiteral("4532"), what, 0, p.vat);
    }
}

SqlResult postProtocol(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostProtocol");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Finish, {887, 888});
    const QString company = caller.company, user = caller.user, id = RoutineText(args, 4);
    needTables(db, routine, {"D_VATProtocol", "G_VATEntry", "G_LEntry", "G_VATDocument", "C_PostingSetup"});
    const TProtocol p = readProtocol(db, routine, company, id);
    if (p.posted == 1) throw ESqlError(QStringLiteral("Протокол %1 вече е осчетоводен.").arg(p.number));
    if (p.annul == 1) throw ESqlError(QStringLiteral("Протокол %1 е анулиран.").arg(p.number));
    refuseClosedDate(db, company, p.day, p.number);
    if (p.vat != 0 && p.account.isEmpty())
        throw ESqlError(QStringLiteral("Протокол %1 няма счетоводна сметка (GLAccount_Id).").arg(p.number));
    // The document the sales ledger lists first, so that the entries the kit completes take its kind.
    db.Query(
        QStringLiteral("INSERT OR REPLACE INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, "
                       "DocumentDate, Contr_TaxNo, Contr_Name, Subject, VATKind) VALUES (?1, ?2, 1, '09', ?3, ?4, "
                       "?5, ?6, 'Марж', '20')"),
        {Variant(company), Variant(id), Variant(p.number), Variant(p.day), Variant(p.bulstat), Variant(p.contragent)});
    protocolEntries(db, company, RoutineText(args, 1), id, p);
    db.Query(QStringLiteral("UPDATE D_VATProtocol SET Posted = 1, PostingDate = ?3, PostingUser_Id = ?4 WHERE "
                            "Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(id), Variant(p.day), Variant(user)});
    PostingKit::LogPosting(db, args, "PostProtocol", id, QStringLiteral("ProtocolNo=%1").arg(p.number));
    return rowsOf({QStringLiteral("Result"), QStringLiteral("outCreatedDocuments")},
                  {{Variant(0), Variant(TVariantArray{Variant(id), Variant(p.number)})}});
}

SqlResult annulProtocol(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_AnnulProtocol");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 2), RoutineRight::Annul, {887, 888});
    const QString company = caller.company, user = caller.user, id = RoutineText(args, 4);
    needTables(db, routine, {"D_VATProtocol", "G_VATEntry", "G_LEntry", "G_VATDocument", "C_PostingSetup"});
    const TProtocol p = readProtocol(db, routine, company, id);
    if (p.posted != 1) throw ESqlError(QStringLiteral("Протокол %1 не е осчетоводен.").arg(p.number));
    if (p.annul == 1) throw ESqlError(QStringLiteral("Протокол %1 вече е анулиран.").arg(p.number));
    const QString day = dayOf(routine, args.value(6));
    refuseClosedDate(db, company, day, p.number);
    // The kit's annulment writer reverses on the day exactly what the posting wrote.
    const QString now = PostingKit::NowText(db);
    PostingKit::ReverseDocuments(db, company, QStringLiteral("(?2)"), {Variant(id)}, day, user, now);
    db.Query(QStringLiteral("UPDATE D_VATProtocol SET Annul = 1, AnnulDate = ?3, AnnulDescription = ?4, "
                            "AnnulUser_Id = ?5 WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(id), Variant(day), Variant(RoutineText(args, 5)), Variant(user)});
    PostingKit::LogPosting(db, args, "AnnulProtocol", id, QStringLiteral("ProtocolNo=%1").arg(p.number),
                           RoutineText(args, 5), Variant(day));
    return rowsOf({QStringLiteral("Result")}, {{Variant(0)}});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_GetSalesVATledgerNew"), 4, 4, salesLedger);
    registry.AddProcedure(QStringLiteral("usp_GetPurchaseVATledgerNew"), 4, 4, purchaseLedger);
    registry.AddProcedure(QStringLiteral("usp_GetVATMonthLedger"), 2, 2, monthLedger);
    registry.AddTableFunction(QStringLiteral("fn_GetDeclarVATledger"), 2, 2, declarVATLedger);
    registry.AddProcedure(QStringLiteral("srv_PostProtocol"), 5, 5, postProtocol);
    registry.AddProcedure(QStringLiteral("srv_AnnulProtocol"), 7, 7, annulProtocol);
}
