// The posting of write-off protocols on the stand-in server: srv_PostCondemnProtocol, the routine behind the server
// method PostCondemnProtocol(Doc_Id, out outParams), called with the session's company, business group, user and
// session id and the protocol's id, inside one unit of work: a refusal raises with its reason (the texts of this
// folder's rows.sql) and leaves every table as it was.
//
// The server works the figures out again from the lines, whatever the client saved: a line's value is Quantity x
// UnitCost to the cent; the VAT of a rate is the rate's summed value x the rate / 100 to the cent (so the protocol's
// VAT is the sum of its rates' VAT, not of its lines'), half away from zero. The goods leave the protocol's store
// (its business group, else the session's) as negative adjustments at the lines' values; the VAT charged on them is
// an expense of the company (account 609, debit) and VAT to pay (the VAT posting setup's sales VAT account, else 4532,
// credit), with a VAT entry per rate and the protocol listed for the sales VAT ledger (kind '09', a protocol). The
// protocol keeps its number; one saved without a number is numbered here from its series. The posted protocol
// (D_PostCondemnProtocolHeader and its lines) takes its place and the open one is deleted.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

// The write-off protocols' screens: the list and the card; the card's finish right posts.
constexpr int kProtocolList = 630;
constexpr int kProtocolCard = 631;

struct TWriteOffLine {
    QString id, item, description, vatBus, vatProd;
    int lineNo = 0;
    qint64 quantity = 0;   // thousandths
    qint64 unitCost = 0;   // ten-thousandths
    qint64 rate = 0;       // hundredths of a percent
    qint64 value = 0;      // cents
    bool knownItem = false;
};

QString qtyText(qint64 thousandths)
{
    QString s = QString::number(double(thousandths) / 1000.0, 'f', 3);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

// srv_PostCondemnProtocol(company, bgroup, user, session, Doc_Id): [0, posted protocol id]. Refused, with nothing
// written: a user without the finish right of the protocols' screens, a protocol the company does not have, one in a
// warehouse check (CheckStatus 1), one without lines, a line without an item or with an item the company does not
// have, a line without a quantity or with a unit cost or VAT rate below 0, the day in a closed period or a text that
// names no day, a protocol without a number and without a series, a number another posted protocol of the company
// holds, a store going below 0 where the company does not allow it.
SqlResult postCondemnProtocol(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostCondemnProtocol");
    const QString doc = RoutineText(args, 4);
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, {kProtocolList, kProtocolCard});
    const QString company = caller.company, session = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vDoc(doc);

    const SqlResult head =
        db.Query(QStringLiteral("SELECT ifnull(DocumentNo, ''), ifnull(Series_Id, ''), PostingDate, DocumentDate, "
                                "ifnull(BusinessGroup_Id, ''), ifnull(VATBusPostGroup_Id, ''), CheckStatus "
                                "FROM D_CondemnProtocolHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, vDoc});
    if (head.rows.isEmpty())
        Refuse(db, "err_PostCondemnProtocol_NoDocument", QStringLiteral("Фирмата няма протокол за брак \"%1\"."),
               {doc});
    const QList<Variant> &h = head.rows[0];
    QString number = VarToStr(h[0]).trimmed();
    const QString series = VarToStr(h[1]).trimmed();
    const QString name = number.isEmpty() ? doc : number;
    if (h[6].ToInt() == 1)
        Refuse(db, "err_PostCondemnProtocol_InCheck",
               QStringLiteral("Протокол за брак %1 е изпратен за проверка в склада: не може да се осчетоводи."),
               {name});
    QString day = DayOf(db, h[2], QStringLiteral("Датата на осчетоводяване на протокол %1").arg(name));
    if (day.isEmpty()) day = DayOf(db, h[3], QStringLiteral("Датата на протокол %1").arg(name));
    if (day.isEmpty()) day = Today(db);
    RefuseClosedDate(db, company, day, name);
    const QString store = VarToStr(h[4]).trimmed().isEmpty() ? session : VarToStr(h[4]).trimmed();

    const SqlResult rows = db.Query(
        QStringLiteral("SELECT l.ID, ifnull(l.Item_Id, ''), ifnull(l.Description, ifnull(i.Description, '')), "
                       "l.Line_No, l.Quantity, l.UnitCost, l.VATPercent, ifnull(nullif(l.VATBusPostGroup_Id, ''), ?3), "
                       "ifnull(l.VATProdPostGroup_Id, ''), i.Id IS NOT NULL "
                       "FROM D_CondemnProtocolLine l LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Item_Id "
                       "WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No, l.ID"),
        {vCompany, vDoc, h[5]});
    if (rows.rows.isEmpty())
        Refuse(db, "err_PostCondemnProtocol_NoLines", QStringLiteral("Протокол за брак %1 няма редове."), {name});
    QList<TWriteOffLine> lines;
    QMap<qint64, qint64> bases;    // rate -> summed value, cents
    QMap<QString, qint64> taken;   // item -> base quantity, thousandths
    for (const auto &r : rows.rows) {
        TWriteOffLine l;
        l.id = VarToStr(r[0]);
        l.item = VarToStr(r[1]).trimmed();
        l.description = VarToStr(r[2]);
        l.lineNo = r[3].ToInt();
        l.quantity = Thousandths(r[4]);
        l.unitCost = TenThousandths(r[5]);
        l.rate = Hundredths(r[6]);
        l.vatBus = VarToStr(r[7]).trimmed();
        l.vatProd = VarToStr(r[8]).trimmed();
        l.knownItem = r[9].ToInt() == 1;
        const QString line = QString::number(l.lineNo);
        if (l.item.isEmpty())
            Refuse(db, "err_PostCondemnProtocol_NoItem", QStringLiteral("Ред %1 на протокол %2 няма артикул."),
                   {line, name});
        if (!l.knownItem)
            Refuse(db, "err_PostCondemnProtocol_UnknownItem",
                   QStringLiteral("Ред %1 на протокол %2: фирмата няма артикул %3."), {line, name, l.item});
        if (l.quantity <= 0)
            Refuse(db, "err_PostCondemnProtocol_NoQuantity",
                   QStringLiteral("Ред %1 (%2) на протокол %3 няма количество за бракуване."), {line, l.item, name});
        if (l.unitCost < 0 || l.rate < 0)
            Refuse(db, "err_PostCondemnProtocol_Negative",
                   QStringLiteral("Ред %1 (%2) на протокол %3: себестойността и ставката на ДДС не може да са под 0."),
                   {line, l.item, name});
        l.value = DivRound(__int128(l.quantity) * l.unitCost, 100000);
        bases[l.rate] += l.value;
        taken[l.item] += l.quantity;
        lines << l;
    }
    QList<TStockTaken> out;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) out << TStockTaken{it.key(), it.value()};
    RefuseStoreBelowZero(db, company, store, name, out);

    // The number: the protocol's own, else the next of its series.
    if (number.isEmpty()) {
        if (series.isEmpty())
            Refuse(db, "err_PostCondemnProtocol_NoSeries",
                   QStringLiteral("Протокол за брак \"%1\" няма номер и серия, от която да се номерира."), {doc});
        number = NextDocumentNo(db, company, series, doc, {{QStringLiteral("D_PostCondemnProtocolHeader")}});
    } else if (!db.Query(QStringLiteral("SELECT 1 FROM D_PostCondemnProtocolHeader WHERE Comp_Id = ?1 AND "
                                        "DocumentNo = ?2"),
                         {vCompany, Variant(number)})
                    .rows.isEmpty()) {
        Refuse(db, "err_PostCondemnProtocol_NumberTaken",
               QStringLiteral("Вече има осчетоводен протокол за брак с номер %1."), {number});
    }

    // The figures.
    QMap<qint64, qint64> vats;
    qint64 total = 0, vat = 0;
    for (auto it = bases.cbegin(); it != bases.cend(); ++it) {
        vats[it.key()] = VatOf(it.value(), it.key());
        total += it.value();
        vat += vats[it.key()];
    }

    // The posted protocol.
    const QString posted = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
    const QString now = NowText(db);
    db.Query(QStringLiteral("INSERT INTO D_PostCondemnProtocolHeader (Id, Comp_Id, Protocol_Id, Series_Id, DocumentNo, "
                            "DocumentDate, PostingDate, BusinessGroup_Id, GenBusPostGroup_Id, VATBusPostGroup_Id, "
                            "TotalValue, VATValue, TotalVAT, Comment, User_Id, C_User_Id, C_Datetime) "
                            "SELECT ?3, Comp_Id, Id, Series_Id, ?4, ifnull(DocumentDate, ?5), ?5, ?6, "
                            "GenBusPostGroup_Id, VATBusPostGroup_Id, ?7, ?8, ?9, Comment, ?10, ?10, ?11 "
                            "FROM D_CondemnProtocolHeader WHERE Comp_Id = ?1 AND Id = ?2"),
             {vCompany, vDoc, Variant(posted), Variant(number), Variant(day), Variant(store), Money(total), Money(vat),
              Money(total + vat), Variant(user), Variant(now)});
    const TPostedDocument pdoc{company, posted, number, day, session, QString(), store};
    QMap<qint64, QString> rateAccount;
    for (const TWriteOffLine &l : lines) {
        const qint64 lineVat = VatOf(l.value, l.rate);
        db.Query(
            QStringLiteral("INSERT INTO D_PostCondemnProtocolLine (ID, Comp_Id, Master_Id, Line_No, Item_Id, "
                           "Description, Quantity, UnitCost, TotalValue, VATPercent, VATValue, TotalVAT, "
                           "GenBusPostGroup_Id, VATBusPostGroup_Id, VATProdPostGroup_Id) "
                           "SELECT ?3 || '-' || Line_No || '-' || ID, Comp_Id, ?3, Line_No, Item_Id, ?4, Quantity, "
                           "UnitCost, ?5, VATPercent, ?6, ?7, GenBusPostGroup_Id, ?8, VATProdPostGroup_Id "
                           "FROM D_CondemnProtocolLine WHERE Comp_Id = ?1 AND ID = ?2"),
            {vCompany, Variant(l.id), Variant(posted), Variant(l.description), Money(l.value), Money(lineVat),
             Money(l.value + lineVat), Variant(l.vatBus)});
        const double q = double(l.quantity) / 1000.0;
        const qint64 e = WriteItemEntry(db, pdoc, ItemEntryKind::NegativeAdjustment, l.item,
                                        QStringLiteral("Брак по протокол %1").arg(number), -q);
        WriteValueEntry(db, pdoc, ItemEntryKind::NegativeAdjustment, e, l.item, -q, -l.value, 0);
        if (!rateAccount.contains(l.rate))
            rateAccount[l.rate] = VATAccount(db, company, l.vatBus, l.vatProd, QStringLiteral("SalesVATAccount"),
                                             QStringLiteral("4532"), number);
    }
    if (vat != 0) {
        WriteGLEntry(db, pdoc, QStringLiteral("609"), QStringLiteral("ДДС върху бракувани стоки"), vat, 0);
        QMap<QString, qint64> byAccount;
        QStringList accounts;
        for (auto it = vats.cbegin(); it != vats.cend(); ++it) {
            const QString account = rateAccount.value(it.key(), QStringLiteral("4532"));
            if (!byAccount.contains(account)) accounts << account;
            byAccount[account] += it.value();
        }
        for (const QString &account : accounts)
            WriteGLEntry(db, pdoc, account, QStringLiteral("ДДС за начисляване"), 0, byAccount.value(account));
    }
    for (auto it = bases.cbegin(); it != bases.cend(); ++it)
        WriteVATEntry(db, pdoc, it.value(), vats[it.key()], it.key());
    if (vat != 0)
        WriteVATDocument(db, company, posted, 1, number, Variant(day), QString(), true, QString(),
                         QStringLiteral("09"));
    db.Query(QStringLiteral("DELETE FROM D_CondemnProtocolLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
             {vCompany, vDoc});
    db.Query(QStringLiteral("DELETE FROM D_CondemnProtocolHeader WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    LogPosting(db, args, "PostCondemnProtocol", doc,
               QStringLiteral("Document_Id=%1; DocumentNo=%2; Quantity=%3").arg(posted, number, qtyText([&] {
                                                                                    qint64 s = 0;
                                                                                    for (const TWriteOffLine &l : lines)
                                                                                        s += l.quantity;
                                                                                    return s;
                                                                                }())));
    return Answer({Variant(0), Variant(posted)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostCondemnProtocol"), 5, 5, postCondemnProtocol);
}
