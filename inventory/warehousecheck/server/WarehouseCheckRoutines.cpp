// The warehouse checks on the stand-in server: the check created from the document sent for it, serial numbers and
// shelf entries recorded on check lines, the availability tests the dialogs ask before they record, moving goods
// between shelves, re-opening and combining checks, the serial-number check of posted documents and the lines and
// serial numbers of stock revisions.
//
// Every routine that writes checks its caller first (the session's company and own user, the edit right of the
// screen that calls it) and then tests everything it will write before the first write: a refusal writes nothing.
// The routines the client reads rows of answer a refusal in their row (the client shows its text); those it runs
// without reading raise it.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <QtCore/QMap>

#include <cmath>
#include <map>

namespace {

using namespace PostingKit;

// The screens whose edit right the routines need.
const QList<int> kCheckForms = {11780, 11781};
const QList<int> kSerialCheckForms = {4230, 4231, 11781};
const QList<int> kRelocationForms = {11820};
const QList<int> kRevisionForms = {670, 671};

QString newId(const char *prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).left(18).toUpper();
}

QString text(const Variant &v)
{
    return VarToStr(v).trimmed();
}

Variant textOrNull(const QString &s)
{
    return s.isEmpty() ? Variant::Null() : Variant(s);
}

SqlResult resultMsg(const QString &result, const QString &msg)
{
    return Answer({QStringLiteral("Result"), QStringLiteral("Msg")}, {Variant(result), textOrNull(msg)});
}

// A quantity argument: a number (a decimal comma taken as a point); else the routine's error.
double quantityOf(const QList<Variant> &args, int i, const QString &routine)
{
    const Variant &v = args.value(i);
    bool ok = false;
    double q = 0;
    if (v.IsNull() || v.IsEmpty())
        ok = false;
    else if (v.IsStr()) {
        q = text(v).replace(u',', u'.').toDouble(&ok);
    } else {
        q = v.ToDouble();
        ok = true;
    }
    if (!ok) throw ESqlError(QStringLiteral("%1: the quantity \"%2\" is no number").arg(routine, text(v)));
    return q;
}

// Whether a kind of check (0 to 5) takes goods out of the warehouse.
bool outgoingKind(int kind)
{
    return kind >= 0 && kind <= 2;
}

// The direction of the kinds of the serial-number check of posted documents: 0 sale shipment, 2 transfer shipment
// and 5 negative journal lines take goods out; 1 purchase receipt, 3 transfer receipt, 4 positive journal lines
// bring them in.
int serialCheckDirection(int type)
{
    return (type == 0 || type == 2 || type == 5) ? -1 : 1;
}

// How many of a serial number of an item the company has in stock (by the directions recorded).
int serialInStock(Database &db, const QString &company, const QString &item, const QString &serial)
{
    return db
        .Query(QStringLiteral("SELECT ifnull(sum(Direction), 0) FROM N_ItemSerialsNo WHERE Comp_id = ?1 AND item_id = "
                              "?2 AND SerialNo = ?3"),
               {Variant(company), Variant(item), Variant(serial)})
        .rows[0][0]
        .ToInt();
}

// What a shelf holds of an item.
double shelfHolds(Database &db, const QString &company, const QString &shelf, const QString &item)
{
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Quantity FROM R_Shelf WHERE Comp_Id = ?1 AND Shelf_Id = ?2 AND Item_Id = ?3"),
                 {Variant(company), Variant(shelf), Variant(item)});
    return r.rows.isEmpty() ? 0.0 : r.rows[0][0].ToDouble();
}

struct TShelf {
    bool found = false;
    QString code, group;
};

TShelf shelfOf(Database &db, const QString &company, const QString &shelf)
{
    const SqlResult r = db.Query(
        QStringLiteral("SELECT Code, BusinessGroup_Id FROM N_Shelf WHERE Comp_Id = ?1 AND Id = ?2 AND Blocked = 0"),
        {Variant(company), Variant(shelf)});
    TShelf s;
    if (r.rows.isEmpty()) return s;
    s.found = true;
    s.code = text(r.rows[0][0]);
    s.group = text(r.rows[0][1]);
    return s;
}

QString itemNotFound(Database &db, const QString &item)
{
    return Message(db, "err_ItemCodeNotFound", QStringLiteral("Артикул с код %s не е намерен!"))
        .replace(QStringLiteral("%s"), item);
}

bool itemExists(Database &db, const QString &company, const QString &item)
{
    return !db.Query(QStringLiteral("SELECT 1 FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(item)})
                .rows.isEmpty();
}

// One move onto (quantity above 0) or off a shelf: its entry and what the shelf holds.
void moveShelf(Database &db, const QString &company, const QString &group, const QString &shelf, const QString &item,
               double quantity, const QString &serial, int documentType, const QString &document, const QString &line,
               const QString &user)
{
    db.Query(QStringLiteral("INSERT INTO G_ShelfEntry (Comp_Id, BusinessGroup_Id, Shelf_Id, Item_Id, Quantity, "
                            "SerialNo, DocumentType, SourceDocument_Id, SourceDocumentLine_Id, C_User_Id, C_DateTime) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
             {Variant(company), Variant(group), Variant(shelf), Variant(item), Variant(quantity), textOrNull(serial),
              Variant(documentType), textOrNull(document), textOrNull(line), Variant(user), Variant(NowText(db))});
    const SqlParams key = {Variant(company), Variant(shelf), Variant(item), Variant(quantity)};
    if (db.Query(QStringLiteral("SELECT 1 FROM R_Shelf WHERE Comp_Id = ?1 AND Shelf_Id = ?2 AND Item_Id = ?3 AND ?4 "
                                "IS NOT NULL"),
                 key)
            .rows.isEmpty())
        db.Query(QStringLiteral("INSERT INTO R_Shelf (Comp_Id, Shelf_Id, Item_Id, Quantity) VALUES (?1, ?2, ?3, ?4)"),
                 key);
    else
        db.Query(
            QStringLiteral("UPDATE R_Shelf SET Quantity = round(Quantity + ?4, 3) WHERE Comp_Id = ?1 AND Shelf_Id = "
                           "?2 AND Item_Id = ?3"),
            key);
}

// ---------------------------------------------------------------------------------------------------------------
// The check created from a document sent for it.

struct TSourceLine {
    QString item;
    double quantity = 0;
};

struct TSourceDocument {
    bool found = false;
    QString number, date, group, receiver, contragent;
    QList<TSourceLine> lines;   // one per item, in the order of the document
};

void addSourceLine(TSourceDocument &d, const QString &item, double quantity)
{
    if (item.isEmpty() || quantity <= 0.0005) return;
    for (TSourceLine &l : d.lines)
        if (l.item.compare(item, Qt::CaseInsensitive) == 0) {
            l.quantity += quantity;
            return;
        }
    d.lines.append({item, quantity});
}

TSourceDocument sourceDocument(Database &db, const QString &company, const QString &document, int kind)
{
    TSourceDocument d;
    QString header, lines;
    switch (kind) {
    case 0:
    case 4:
        if (!DatabaseHasTable(db, QStringLiteral("D_SaleHeader"))) return d;
        header = QStringLiteral("SELECT DocumentNo, DocumentDate, BusinessGroup_Id, NULL, Contragent_Id FROM "
                                "D_SaleHeader WHERE Comp_Id = ?1 AND Id = ?2");
        lines = QStringLiteral("SELECT Code, Quantity FROM D_SaleLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND Type = "
                               "1 ORDER BY Line_No");
        break;
    case 1:
    case 3:
        if (!DatabaseHasTable(db, QStringLiteral("D_PurchHeader"))) return d;
        header = QStringLiteral("SELECT DocumentNo, DocumentDate, BusinessGroup_Id, NULL, Contragent_Id FROM "
                                "D_PurchHeader WHERE Comp_Id = ?1 AND Id = ?2");
        lines = QStringLiteral("SELECT Code, Quantity FROM D_PurchaseLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND "
                               "Type = 1 ORDER BY Line_No");
        break;
    case 2:
    case 5:
        if (!DatabaseHasTable(db, QStringLiteral("D_TransferHeader"))) return d;
        header = QStringLiteral("SELECT DocumentNo, DocumentDate, Businessgroup_Id, RecvBGroup_Id, NULL FROM "
                                "D_TransferHeader WHERE Comp_Id = ?1 AND Id = ?2");
        lines = kind == 2 ? QStringLiteral("SELECT Item_Id, Quantity - (QtyShipped - QtyReturned) FROM D_TransferLine "
                                           "WHERE Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No")
                          : QStringLiteral("SELECT Item_Id, QtyShipped - QtyReceived - QtyReturned FROM "
                                           "D_TransferLine WHERE Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No");
        break;
    default:
        return d;
    }
    const SqlResult h = db.Query(header, {Variant(company), Variant(document)});
    if (h.rows.isEmpty()) return d;
    d.found = true;
    d.number = text(h.rows[0][0]);
    d.date = text(h.rows[0][1]);
    d.group = text(h.rows[0][2]);
    d.receiver = text(h.rows[0][3]);
    d.contragent = text(h.rows[0][4]);
    for (const auto &row : db.Query(lines, {Variant(company), Variant(document)}).rows)
        addSourceLine(d, text(row[0]), row[1].ToDouble());
    return d;
}

// usp_CreateDocumentForCheck(company, document, kind, user, business group, check type): the check of a document
// with one line per item of the document (its quantity to check); one row [Result, Msg]: "1" and the check's id,
// or "0" and why nothing was written (no such document, no lines to check). An open check of the document left
// from before closes. The sending routines call it as they mark the document sent.
SqlResult createDocumentForCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_CreateDocumentForCheck");
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    const qint64 checkType = RoutineWholeNumber(args, 5, routine, QStringLiteral("check type"));
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3), RoutineRight::Edit, kCheckForms);
    const QString document = RoutineText(args, 1);
    if (kind < 0 || kind > 5)
        return resultMsg(QStringLiteral("0"), QStringLiteral("Непознат вид документ %1.").arg(kind));
    const TSourceDocument d = sourceDocument(db, caller.company, document, int(kind));
    if (!d.found) return resultMsg(QStringLiteral("0"), QStringLiteral("Документ \"%1\" не съществува.").arg(document));
    if (d.lines.isEmpty())
        return resultMsg(
            QStringLiteral("0"),
            Message(db, "err_DocumentForCheck_NoLines", QStringLiteral("Документът няма редове за проверка.")));
    // An open check of the document left from before (the document is not in a check: the sending routines refuse
    // one that is) gives way to the new one.
    db.Query(QStringLiteral("UPDATE D_DocumentForCheck SET isClosed = 1 WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                            "DocumentType = ?3 AND isClosed = 0 AND CombinedNo IS NULL"),
             {Variant(caller.company), Variant(document), Variant(kind)});
    const QString id = newId("DFC-");
    const QString now = NowText(db);
    // A transfer goes from its sender to its receiver; the other documents are the business group's own: out of
    // it for the outgoing kinds, into it for the incoming.
    QString sender, receiver;
    if (kind == 2 || kind == 5) {
        sender = d.group;
        receiver = d.receiver;
    } else if (outgoingKind(int(kind))) {
        sender = d.group.isEmpty() ? RoutineText(args, 4) : d.group;
    } else {
        receiver = d.group.isEmpty() ? RoutineText(args, 4) : d.group;
    }
    db.Query(QStringLiteral("INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, "
                            "DocumentDate, Sender_Id, Receiver_Id, Contragent_Id, CheckType, isClosed, C_User_Id, "
                            "C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0, ?11, ?12)"),
             {Variant(id), Variant(caller.company), Variant(kind), Variant(document), textOrNull(d.number),
              textOrNull(d.date), textOrNull(sender), textOrNull(receiver), textOrNull(d.contragent),
              Variant(checkType), Variant(caller.user), Variant(now)});
    int no = 0;
    for (const TSourceLine &l : d.lines) {
        ++no;
        db.Query(QStringLiteral("INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, "
                                "DocumentQuantity, Quantity, C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                                "0, ?7, ?8)"),
                 {Variant(QStringLiteral("%1-%2").arg(id).arg(no)), Variant(caller.company), Variant(id), Variant(no),
                  Variant(l.item), Variant(l.quantity), Variant(caller.user), Variant(now)});
    }
    return resultMsg(QStringLiteral("1"), id);
}

// ---------------------------------------------------------------------------------------------------------------
// Serial numbers and shelves of check lines.

// The line a serial number or a shelf entry is recorded on: a check line or a line of the serial-number check of
// posted documents, with the document it belongs to and the direction of its goods.
struct TRecordLine {
    bool found = false;
    QString document;   // the check's id, or the posted document's
    int direction = 1;
    int shelfType = 0;   // G_ShelfEntry.DocumentType
    bool closed = false;
};

TRecordLine recordLine(Database &db, const QString &company, const QString &line)
{
    TRecordLine r;
    SqlResult q = db.Query(QStringLiteral("SELECT h.Id, h.DocumentType, h.isClosed, ifnull(h.CombinedNo, '') FROM "
                                          "D_DocumentForCheckLine l JOIN D_DocumentForCheck h ON h.Comp_Id = l.Comp_id "
                                          "AND h.Id = l.Master_Id WHERE l.Comp_id = ?1 AND l.Id = ?2"),
                           {Variant(company), Variant(line)});
    if (!q.rows.isEmpty()) {
        r.found = true;
        r.document = text(q.rows[0][0]);
        const int kind = q.rows[0][1].ToInt();
        r.direction = outgoingKind(kind) ? -1 : 1;
        r.shelfType = kind;
        r.closed = q.rows[0][2].ToInt() == 1 || !text(q.rows[0][3]).isEmpty();
        return r;
    }
    q = db.Query(
        QStringLiteral("SELECT Document_Id, Document_Type FROM D_DocumentItemCheck WHERE Comp_Id = ?1 AND Id = "
                       "?2"),
        {Variant(company), Variant(line)});
    if (!q.rows.isEmpty()) {
        r.found = true;
        r.document = text(q.rows[0][0]);
        const int type = q.rows[0][1].ToInt();
        r.direction = serialCheckDirection(type);
        r.shelfType = 10 + type;
    }
    return r;
}

// Why a serial number cannot be recorded for an item of a document in a direction, or empty when it can.
QString serialRefusal(Database &db, const QString &company, const QString &item, const QString &serial,
                      const QString &document, int direction)
{
    if (!db.Query(QStringLiteral("SELECT 1 FROM N_ItemSerialsNo WHERE Comp_id = ?1 AND item_id = ?2 AND SerialNo = ?3 "
                                 "AND Document_Id = ?4"),
                  {Variant(company), Variant(item), Variant(serial), Variant(document)})
             .rows.isEmpty())
        return Message(db, "err_SerialNoIsAlredyIn", QStringLiteral("Серийният номер вече е въведен!"));
    const int stock = serialInStock(db, company, item, serial);
    if (direction < 0 && stock <= 0)
        return Message(db, "err_SerialNotAvailable", QStringLiteral("Серийният номер не е наличен!"));
    if (direction > 0 && stock > 0)
        return Message(db, "err_SerialIsAvailable", QStringLiteral("Серийният номер вече е наличен!"));
    return QString();
}

QString shelfShortText(Database &db, const QString &code, const QString &item)
{
    return Message(db, "err_ShelfNotEnoughQty",
                   QStringLiteral("Недостатъчно наличност на рафт \"%1\" за артикул \"%2\""), {code, item});
}

// usp_AddItemSerialAndShelf(company, document, document type, line, item, serial number, shelf, quantity, business
// group, user): records a serial number (when given) and a shelf entry (when a shelf is given: one unit with a
// serial number, else the quantity) for a line of a check or of the serial-number check. One row [Result, Msg]:
// "0" recorded, "1" and why nothing was written (a serial number recorded on the document already or not in
// stock for goods going out or in stock already for goods coming in, a shelf that is not the business group's or
// that holds less than goes off it, a finished check).
SqlResult addItemSerialAndShelf(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddItemSerialAndShelf");
    QList<int> forms = kCheckForms;
    forms << kSerialCheckForms;
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 9), RoutineRight::Edit, forms);
    const QString line = RoutineText(args, 3), item = RoutineText(args, 4), serial = RoutineText(args, 5);
    const QString shelf = RoutineText(args, 6), group = RoutineText(args, 8);
    const QString refused = QStringLiteral("1");
    const TRecordLine l = recordLine(db, caller.company, line);
    if (!l.found) return resultMsg(refused, QStringLiteral("Редът \"%1\" не съществува.").arg(line));
    if (l.closed)
        return resultMsg(refused, Message(db, "err_wms_CheckIsClosed", QStringLiteral("Проверката е приключена!")));
    if (!itemExists(db, caller.company, item)) return resultMsg(refused, itemNotFound(db, item));
    double quantity = serial.isEmpty() ? quantityOf(args, 7, routine) : 1.0;
    if (!serial.isEmpty()) {
        const QString why = serialRefusal(db, caller.company, item, serial, l.document, l.direction);
        if (!why.isEmpty()) return resultMsg(refused, why);
    }
    if (!shelf.isEmpty()) {
        const TShelf s = shelfOf(db, caller.company, shelf);
        if (!s.found || (!group.isEmpty() && s.group.compare(group, Qt::CaseInsensitive) != 0))
            return resultMsg(refused, QStringLiteral("Рафтът \"%1\" не е на текущия обект.").arg(shelf));
        if (quantity <= 0) return resultMsg(refused, QStringLiteral("Количеството трябва да е над 0."));
        if (l.direction < 0 && shelfHolds(db, caller.company, shelf, item) + 0.0005 < quantity)
            return resultMsg(refused, shelfShortText(db, s.code, item));
    }
    if (!serial.isEmpty())
        db.Query(QStringLiteral("INSERT INTO N_ItemSerialsNo (Id, Comp_id, Master_id, Document_Id, DocumentType, "
                                "item_id, SerialNo, Shelf_Id, BusinessGroup_Id, Direction, C_User_Id, C_DateTime) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
                 {Variant(newId("SN-")), Variant(caller.company), Variant(line), Variant(l.document),
                  Variant(l.shelfType), Variant(item), Variant(serial), textOrNull(shelf), textOrNull(group),
                  Variant(l.direction), Variant(caller.user), Variant(NowText(db))});
    if (!shelf.isEmpty())
        moveShelf(db, caller.company, shelfOf(db, caller.company, shelf).group, shelf, item, l.direction * quantity,
                  serial, l.shelfType, l.document, line, caller.user);
    return resultMsg(QStringLiteral("0"), QString());
}

// fn_SerialAvailability(company, item, serial number, document number, document, direction): one row [Available]:
// "1" when the serial number cannot be taken (recorded on the document already, or not in stock for goods going
// out), "4" when goods coming in carry a serial number that is in stock already, else "0". The direction is "1" or
// "-1"; empty: the document's (a check's kind, or the kind of the serial-number check of a posted document).
SqlResult serialAvailability(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_SerialAvailability");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const QString item = RoutineText(args, 1), serial = RoutineText(args, 2), document = RoutineText(args, 4);
    int direction = 0;
    const QString given = RoutineText(args, 5);
    if (given == QStringLiteral("1"))
        direction = 1;
    else if (given == QStringLiteral("-1"))
        direction = -1;
    else {
        SqlResult r =
            db.Query(QStringLiteral("SELECT DocumentType FROM D_DocumentForCheck WHERE Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(document)});
        if (!r.rows.isEmpty())
            direction = outgoingKind(r.rows[0][0].ToInt()) ? -1 : 1;
        else {
            r = db.Query(QStringLiteral("SELECT Document_Type FROM D_DocumentItemCheck WHERE Comp_Id = ?1 AND "
                                        "Document_Id = ?2 LIMIT 1"),
                         {Variant(company), Variant(document)});
            if (!r.rows.isEmpty()) direction = serialCheckDirection(r.rows[0][0].ToInt());
        }
    }
    QString available = QStringLiteral("0");
    const bool onDocument =
        !db.Query(QStringLiteral("SELECT 1 FROM N_ItemSerialsNo WHERE Comp_id = ?1 AND item_id = ?2 "
                                 "AND SerialNo = ?3 AND Document_Id = ?4"),
                  {Variant(company), Variant(item), Variant(serial), Variant(document)})
             .rows.isEmpty();
    const int stock = serialInStock(db, company, item, serial);
    if (onDocument || (direction < 0 && stock <= 0))
        available = QStringLiteral("1");
    else if (direction > 0 && stock > 0)
        available = QStringLiteral("4");
    return Answer({QStringLiteral("Available")}, {Variant(available)});
}

// fn_CheckShelfQty(company, business group, serial number, shelf, item, quantity): one row [Available], "1" when
// the shelf (one of the business group's) holds at least the quantity of the item, else "0".
SqlResult checkShelfQty(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckShelfQty");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const QString group = RoutineText(args, 1), shelf = RoutineText(args, 3), item = RoutineText(args, 4);
    const double quantity = quantityOf(args, 5, routine);
    const TShelf s = shelfOf(db, company, shelf);
    const bool ok = s.found && (group.isEmpty() || s.group.compare(group, Qt::CaseInsensitive) == 0) &&
        shelfHolds(db, company, shelf, item) + 0.0005 >= quantity;
    return Answer({QStringLiteral("Available")}, {Variant(ok ? QStringLiteral("1") : QStringLiteral("0"))});
}

// fn_CheckRevisionSerials(company, item, serial number, business group): one row [Result], "1" when an open
// revision of the business group has the serial number of the item already, else "0".
SqlResult checkRevisionSerials(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckRevisionSerials");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const bool found = !db.Query(QStringLiteral("SELECT 1 FROM D_RevisionCheckSerials s JOIN D_RevisionCheck h ON "
                                                "h.Comp_Id = s.Comp_id AND h.Id = s.Master_Id WHERE s.Comp_id = ?1 AND "
                                                "s.Item_Id = ?2 AND s.SerialNo = ?3 AND h.BusinessGroup_Id = ?4 AND "
                                                "h.State = 0"),
                                 {Variant(company), Variant(RoutineText(args, 1)), Variant(RoutineText(args, 2)),
                                  Variant(RoutineText(args, 3))})
                            .rows.isEmpty();
    return Answer({QStringLiteral("Result")}, {Variant(found ? QStringLiteral("1") : QStringLiteral("0"))});
}

// usp_ItemRelocation(company, from shelf, to shelf, item, quantity, business group, comment): moves a quantity of an
// item from one shelf of the business group to another. One row [Result, Msg]: "0" moved, "-1" and the message key
// of the refusal (nothing written): the same shelf twice, a shelf not the business group's, no whole quantity
// above 0, more than the source shelf holds.
SqlResult itemRelocation(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_ItemRelocation");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kRelocationForms);
    const QString from = RoutineText(args, 1), to = RoutineText(args, 2), item = RoutineText(args, 3);
    const QString group = RoutineText(args, 5);
    const QString refused = QStringLiteral("-1");
    bool ok = false;
    const double quantity = RoutineText(args, 4).replace(u',', u'.').toDouble(&ok);
    if (!ok || quantity <= 0) return resultMsg(refused, QStringLiteral("err_Relocation_InvalidQuantity"));
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return resultMsg(refused, QStringLiteral("err_Relocation_SameShelf"));
    const TShelf a = shelfOf(db, caller.company, from), b = shelfOf(db, caller.company, to);
    if (!a.found || !b.found || a.group.compare(group, Qt::CaseInsensitive) != 0 ||
        b.group.compare(group, Qt::CaseInsensitive) != 0)
        return resultMsg(refused, QStringLiteral("err_Relocation_ShelfNotInBG"));
    if (shelfHolds(db, caller.company, from, item) + 0.0005 < quantity)
        return resultMsg(refused, QStringLiteral("err_Relocation_NotEnoughQty"));
    const QString move = newId("REL-");
    moveShelf(db, caller.company, group, from, item, -quantity, QString(), 20, move, QString(), caller.user);
    moveShelf(db, caller.company, group, to, item, quantity, QString(), 20, move, QString(), caller.user);
    return resultMsg(QStringLiteral("0"), QString());
}

// ---------------------------------------------------------------------------------------------------------------
// Re-opening and combining checks.

// usp_ReOpenDocumentFormCheck(company, check, document, kind, user, business group): a finished check is open again
// and its document back in the check (CheckStatus 1 from 2; a combined check: the documents of the checks it holds).
// One row [Result, Msg]: "0" re-opened, "1" and the message key of the refusal: a check not finished, a combined
// one, one whose document (any of them) is posted (gone) already.
SqlResult reopenDocumentForCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_ReOpenDocumentFormCheck");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 4), RoutineRight::Edit, kCheckForms);
    const QString check = RoutineText(args, 1);
    const SqlResult h = db.Query(QStringLiteral("SELECT DocumentType, ifnull(Document_Id, ''), isClosed, "
                                                "ifnull(CombinedNo, '') FROM D_DocumentForCheck WHERE Comp_Id = ?1 AND "
                                                "Id = ?2"),
                                 {Variant(caller.company), Variant(check)});
    const QString refused = QStringLiteral("1");
    if (h.rows.isEmpty()) return resultMsg(refused, QStringLiteral("err_DocumentForCheck_NotFound"));
    if (h.rows[0][2].ToInt() != 1) return resultMsg(refused, QStringLiteral("err_DocumentForCheck_NotClosed"));
    if (!text(h.rows[0][3]).isEmpty()) return resultMsg(refused, QStringLiteral("err_wms_CheckIsAlredyCombined"));
    const int kind = h.rows[0][0].ToInt();
    const char *table = (kind == 0 || kind == 4) ? "D_SaleHeader"
        : (kind == 1 || kind == 3)               ? "D_PurchHeader"
                                                 : "D_TransferHeader";
    // The documents back in the check: the check's own, or those of the checks a combined check holds.
    QStringList documents;
    const QString combinedIds = text(db.Query(QStringLiteral("SELECT Combined_Ids FROM D_DocumentForCheck WHERE "
                                                             "Comp_Id = ?1 AND Id = ?2"),
                                              {Variant(caller.company), Variant(check)})
                                         .rows.value(0)
                                         .value(0));
    if (combinedIds.isEmpty())
        documents << text(h.rows[0][1]);
    else
        for (const QString &held : combinedIds.split(u';', Qt::SkipEmptyParts))
            documents << text(db.Query(QStringLiteral("SELECT Document_Id FROM D_DocumentForCheck WHERE Comp_Id = ?1 "
                                                      "AND Id = ?2"),
                                       {Variant(caller.company), Variant(held.trimmed())})
                                  .rows.value(0)
                                  .value(0));
    documents.removeAll(QString());
    if (DatabaseHasTable(db, QString::fromLatin1(table))) {
        for (const QString &document : documents)
            if (db.Query(QStringLiteral("SELECT CheckStatus FROM %1 WHERE Comp_Id = ?1 AND Id = ?2")
                             .arg(QString::fromLatin1(table)),
                         {Variant(caller.company), Variant(document)})
                    .rows.isEmpty())
                return resultMsg(refused, QStringLiteral("err_DocumentForCheck_DocumentPosted"));
        for (const QString &document : documents)
            db.Query(QStringLiteral("UPDATE %1 SET CheckStatus = 1 WHERE Comp_Id = ?1 AND Id = ?2 AND CheckStatus = 2")
                         .arg(QString::fromLatin1(table)),
                     {Variant(caller.company), Variant(document)});
    }
    db.Query(QStringLiteral("UPDATE D_DocumentForCheck SET isClosed = 0 WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(caller.company), Variant(check)});
    return resultMsg(QStringLiteral("0"), QString());
}

// usp_wms_CombineChecks(checks separated by ";", company, business group): a new check holding the lines (summed
// per item) and the allocation lines of the open checks of one kind whose store is the business group's; each of
// them names it in CombinedNo and is checked no more. The new check names itself as its document: finishing it
// (usp_UnlockDocumentFormCheck) finishes the documents of the checks it holds. One row [Code, Msg]: Code 0 and the new check's id, or 1 and
// why nothing was written (fewer than two checks, one named twice, of two kinds, finished, combined already, of
// another business group or company).
SqlResult combineChecks(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_wms_CombineChecks");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 1), QString(), RoutineRight::Edit, kCheckForms);
    const QString group = RoutineText(args, 2);
    auto answer = [](int code, const QString &msg) {
        return Answer({QStringLiteral("Code"), QStringLiteral("Msg")}, {Variant(code), Variant(msg)});
    };
    QStringList ids;
    QSet<QString> seen;
    for (const QString &part : RoutineText(args, 0).split(u';')) {
        const QString id = part.trimmed();
        if (id.isEmpty()) continue;
        if (seen.contains(id.toUpper()))
            return answer(1, QStringLiteral("Проверка \"%1\" е избрана два пъти.").arg(id));
        seen.insert(id.toUpper());
        ids << id;
    }
    if (ids.size() < 2) return answer(1, QStringLiteral("Изберете поне две проверки за комбиниране."));
    int kind = -1;
    QString sender, receiver;
    for (const QString &id : ids) {
        const SqlResult h = db.Query(QStringLiteral("SELECT DocumentType, isClosed, ifnull(CombinedNo, ''), "
                                                    "ifnull(Sender_Id, ''), ifnull(Receiver_Id, ''), "
                                                    "ifnull(DocumentNo, Id) FROM D_DocumentForCheck WHERE Comp_Id = ?1 "
                                                    "AND Id = ?2"),
                                     {Variant(caller.company), Variant(id)});
        if (h.rows.isEmpty()) return answer(1, QStringLiteral("Проверка \"%1\" не съществува.").arg(id));
        const QList<Variant> &r = h.rows[0];
        const int k = r[0].ToInt();
        if (kind < 0) {
            kind = k;
            sender = text(r[3]);
            receiver = text(r[4]);
        }
        if (k != kind)
            return answer(
                1,
                Message(db, "err_wms_MoreThanOneTypeSelected", QStringLiteral("Избрани са проверки от различен вид!")));
        if (!text(r[2]).isEmpty())
            return answer(
                1,
                Message(db, "err_wms_CheckIsAlredyCombined", QStringLiteral("Проверката вече е комбинирана!")) +
                    QStringLiteral(" ") + text(r[5]));
        if (r[1].ToInt() != 0)
            return answer(1,
                          Message(db, "err_wms_CheckIsClosed", QStringLiteral("Проверката е приключена!")) +
                              QStringLiteral(" ") + text(r[5]));
        const QString store = outgoingKind(k) ? text(r[3]) : text(r[4]);
        if (store.compare(group, Qt::CaseInsensitive) != 0)
            return answer(1,
                          Message(db, "err_wms_CannotBeCombinedFromCurrentBG",
                                  QStringLiteral("Проверката не може да бъде комбинирана от текущия обект!")) +
                              QStringLiteral(" ") + text(r[5]));
    }
    const QString id = newId("DFC-");
    const QString now = NowText(db);
    const QString number = QStringLiteral("КОМБ-%1").arg(id.mid(4, 8));
    db.Query(QStringLiteral("INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, "
                            "DocumentDate, Sender_Id, Receiver_Id, CheckType, isClosed, Combined_Ids, C_User_Id, "
                            "C_DateTime) VALUES (?1, ?2, ?3, ?1, ?4, ?5, ?6, ?7, 0, 0, ?8, ?9, ?10)"),
             {Variant(id), Variant(caller.company), Variant(kind), Variant(number), Variant(now.left(8)),
              textOrNull(sender), textOrNull(receiver), Variant(ids.join(u';')), Variant(caller.user), Variant(now)});
    // The lines summed per item in the order the items first come; the allocation lines one after another.
    std::map<QString, std::pair<double, double>> sums;
    QStringList order;
    int subNo = 0;
    for (const QString &source : ids) {
        for (const auto &r : db.Query(QStringLiteral("SELECT Item_Id, DocumentQuantity, Quantity FROM "
                                                     "D_DocumentForCheckLine WHERE Comp_id = ?1 AND Master_Id = ?2 "
                                                     "ORDER BY Line_No"),
                                      {Variant(caller.company), Variant(source)})
                                 .rows) {
            const QString item = text(r[0]).toUpper();
            if (!sums.count(item)) order << text(r[0]);
            auto &s = sums[item];
            s.first += r[1].ToDouble();
            s.second += r[2].ToDouble();
        }
        for (const auto &r :
             db.Query(QStringLiteral("SELECT Item_Id, DocumentQuantity, DocumentType, DocumentNo, "
                                     "ContragentName, BusinessGroup_Id, Comment FROM "
                                     "D_DocumentForCheckSubDetail WHERE Comp_Id = ?1 AND Master_Id = ?2 "
                                     "ORDER BY Line_No"),
                      {Variant(caller.company), Variant(source)})
                 .rows) {
            ++subNo;
            db.Query(QStringLiteral("INSERT INTO D_DocumentForCheckSubDetail (Id, Comp_Id, Master_Id, Line_No, "
                                    "Item_Id, DocumentQuantity, DocumentType, DocumentNo, ContragentName, "
                                    "BusinessGroup_Id, Comment) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                     {Variant(QStringLiteral("%1-S%2").arg(id).arg(subNo)), Variant(caller.company), Variant(id),
                      Variant(subNo), r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
        }
    }
    int no = 0;
    for (const QString &item : order) {
        ++no;
        const auto &s = sums[item.toUpper()];
        db.Query(QStringLiteral("INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, "
                                "DocumentQuantity, Quantity, C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, "
                                "round(?6, 3), round(?7, 3), ?8, ?9)"),
                 {Variant(QStringLiteral("%1-%2").arg(id).arg(no)), Variant(caller.company), Variant(id), Variant(no),
                  Variant(item), Variant(s.first), Variant(s.second), Variant(caller.user), Variant(now)});
    }
    for (const QString &source : ids)
        db.Query(QStringLiteral("UPDATE D_DocumentForCheck SET CombinedNo = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(caller.company), Variant(source), Variant(id)});
    return answer(0, number);
}

// ---------------------------------------------------------------------------------------------------------------
// The serial-number check of posted documents.

// The posted document of a kind of the serial-number check: its lines' items and quantities, and its contragent's
// code (for the cross references of the contragent). Kinds 4 and 5: the posted item-journal lines of the chosen
// line's document number and entry type 2 or 3, each its own document.
struct TPostedLine {
    QString document, number, item;
    double quantity = 0;
};

QList<TPostedLine> postedLines(Database &db, const QString &company, const QString &document, int type,
                               QString *contragentCode)
{
    QList<TPostedLine> out;
    QString sql;
    switch (type) {
    case 0:
        if (!DatabaseHasTable(db, QStringLiteral("D_ShipmentHeader"))) return out;
        sql =
            QStringLiteral("SELECT l.Master_Id, h.DocumentNo, l.Code, l.Quantity, c.Code FROM D_ShipmentLine l JOIN "
                           "D_ShipmentHeader h ON h.Id = l.Master_Id LEFT JOIN N_Contragent c ON c.Comp_Id = "
                           "h.Comp_Id AND c.Id = h.Contragent_Id WHERE h.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type "
                           "= 1 ORDER BY l.Line_No");
        break;
    case 1:
        if (!DatabaseHasTable(db, QStringLiteral("D_PurchReceiptHeader"))) return out;
        sql =
            QStringLiteral("SELECT l.Master_Id, h.DocumentNo, l.Code, l.Quantity, c.Code FROM D_PurchReceiptLine l "
                           "JOIN D_PurchReceiptHeader h ON h.Id = l.Master_Id LEFT JOIN N_Contragent c ON c.Comp_Id = "
                           "h.Comp_Id AND c.Id = h.Contragent_Id WHERE h.Comp_Id = ?1 AND l.Master_Id = ?2 AND l.Type "
                           "= 1 ORDER BY l.Line_No");
        break;
    case 2:
    case 3: {
        const QString t = type == 2 ? QStringLiteral("D_TransferShipment") : QStringLiteral("D_TransferReceipt");
        if (!DatabaseHasTable(db, t + QStringLiteral("Header"))) return out;
        sql = QStringLiteral("SELECT l.Master_Id, h.DocumentNo, l.Item_Id, l.Quantity, NULL FROM %1Line l JOIN "
                             "%1Header h ON h.Id = l.Master_Id WHERE h.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY "
                             "l.Line_No")
                  .arg(t);
        break;
    }
    case 4:
    case 5:
        if (!DatabaseHasTable(db, QStringLiteral("G_ItemJrnlLine_Archive"))) return out;
        sql = QStringLiteral("SELECT a.Id, a.DocumentNo, a.Item_Id, a.Quantity, NULL FROM G_ItemJrnlLine_Archive a "
                             "JOIN G_ItemJrnlLine_Archive c ON c.Comp_Id = a.Comp_Id AND c.DocumentNo = a.DocumentNo "
                             "AND c.EntryType = a.EntryType WHERE a.Comp_Id = ?1 AND c.Id = ?2 AND a.EntryType = %1 "
                             "ORDER BY a.Line_No")
                  .arg(type == 4 ? 2 : 3);
        break;
    default:
        return out;
    }
    for (const auto &r : db.Query(sql, {Variant(company), Variant(document)}).rows) {
        out.append({text(r[0]), text(r[1]), text(r[2]), r[3].ToDouble()});
        if (contragentCode && contragentCode->isEmpty()) *contragentCode = text(r[4]);
    }
    return out;
}

int serialCheckType(const QList<Variant> &args, int i, const QString &routine)
{
    const qint64 type = RoutineWholeNumber(args, i, routine, QStringLiteral("document type"));
    if (type < 0 || type > 5)
        throw ESqlError(QStringLiteral("%1: the document type %2 is not one of 0 to 5").arg(routine).arg(type));
    return int(type);
}

// usp_GetItemsFromDocs(company, document, document type, business group, user): the lines of the serial-number
// check of a posted document: one per item of it, the document's quantity kept up to date, the counted quantity
// left as it is. Raises for a document the company does not have.
SqlResult getItemsFromDocs(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GetItemsFromDocs");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 4),
                                                    RoutineRight::Edit, kSerialCheckForms);
    const int type = serialCheckType(args, 2, routine);
    QString contragent;
    const QList<TPostedLine> lines = postedLines(db, caller.company, RoutineText(args, 1), type, &contragent);
    if (lines.isEmpty())
        throw ESqlError(QStringLiteral("Документ \"%1\" не съществува или няма редове.").arg(RoutineText(args, 1)));
    std::map<std::pair<QString, QString>, double> sums;
    QList<TPostedLine> order;
    for (const TPostedLine &l : lines) {
        const auto key = std::make_pair(l.document.toUpper(), l.item.toUpper());
        if (!sums.count(key)) order << l;
        sums[key] += l.quantity;
    }
    const QString now = NowText(db);
    for (const TPostedLine &l : order) {
        const double q = sums[std::make_pair(l.document.toUpper(), l.item.toUpper())];
        db.Query(QStringLiteral("INSERT INTO D_DocumentItemCheck (Id, Comp_Id, Document_Id, Document_Type, DocumentNo, "
                                "Item_Id, DocumentQuantity, Quantity, Delivered_Quantity, ContrCode, BusinessGroup_Id, "
                                "C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, ?8, ?9, ?10, ?11) "
                                "ON CONFLICT (Comp_Id, Document_Id, Item_Id) DO UPDATE SET DocumentQuantity = "
                                "excluded.DocumentQuantity"),
                 {Variant(newId("DIC-")), Variant(caller.company), Variant(l.document), Variant(type),
                  textOrNull(l.number), Variant(l.item), Variant(q), textOrNull(contragent),
                  textOrNull(RoutineText(args, 3)), Variant(caller.user), Variant(now)});
    }
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// usp_AddDocSerialLine(company, document type, document, item, quantity, business group, user, state): the line of
// the item in the serial-number check of the document (created when missing) with the quantity added; one row
// [Id]. Kinds 4 and 5 (journal lines, each a document) count on the item's line of the chosen line's document
// number where the chosen line is of another item. Raises for an unknown item or a quantity that would make the
// line's count negative.
SqlResult addDocSerialLine(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddDocSerialLine");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 6),
                                                    RoutineRight::Edit, kSerialCheckForms);
    const int type = serialCheckType(args, 1, routine);
    const QString document = RoutineText(args, 2), item = RoutineText(args, 3);
    const double quantity = quantityOf(args, 4, routine);
    if (document.isEmpty()) throw ESqlError(Message(db, "err_DocNotSelected", QStringLiteral("Не е избран документ!")));
    if (!itemExists(db, caller.company, item)) throw ESqlError(itemNotFound(db, item));
    SqlResult r = db.Query(QStringLiteral("SELECT Id, Quantity FROM D_DocumentItemCheck WHERE Comp_Id = ?1 AND "
                                          "Document_Id = ?2 AND Item_Id = ?3"),
                           {Variant(caller.company), Variant(document), Variant(item)});
    if (r.rows.isEmpty() && type >= 4)
        // A journal document's lines are documents of their own: the item's line of the chosen line's document
        // number and kind.
        r = db.Query(QStringLiteral("SELECT Id, Quantity FROM D_DocumentItemCheck WHERE Comp_Id = ?1 AND "
                                    "Document_Type = ?2 AND Item_Id = ?3 AND DocumentNo = (SELECT DocumentNo FROM "
                                    "D_DocumentItemCheck WHERE Comp_Id = ?1 AND Document_Id = ?4 LIMIT 1) ORDER BY "
                                    "Document_Id LIMIT 1"),
                     {Variant(caller.company), Variant(type), Variant(item), Variant(document)});
    if (!r.rows.isEmpty()) {
        if (r.rows[0][1].ToDouble() + quantity < -0.0005)
            throw ESqlError(QStringLiteral("Количеството на артикул %1 не може да стане отрицателно.").arg(item));
        db.Query(QStringLiteral("UPDATE D_DocumentItemCheck SET Quantity = round(Quantity + ?2, 3) WHERE Id = ?1"),
                 {r.rows[0][0], Variant(quantity)});
        return Answer({QStringLiteral("Id")}, {r.rows[0][0]});
    }
    if (quantity < 0)
        throw ESqlError(QStringLiteral("Количеството на артикул %1 не може да стане отрицателно.").arg(item));
    QString number;
    const SqlResult any = db.Query(QStringLiteral("SELECT DocumentNo, ContrCode FROM D_DocumentItemCheck WHERE Comp_Id "
                                                  "= ?1 AND Document_Id = ?2 LIMIT 1"),
                                   {Variant(caller.company), Variant(document)});
    const QString id = newId("DIC-");
    db.Query(QStringLiteral("INSERT INTO D_DocumentItemCheck (Id, Comp_Id, Document_Id, Document_Type, DocumentNo, "
                            "Item_Id, DocumentQuantity, Quantity, Delivered_Quantity, ContrCode, BusinessGroup_Id, "
                            "C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, 0, ?8, ?9, ?10, ?11)"),
             {Variant(id), Variant(caller.company), Variant(document), Variant(type),
              any.rows.isEmpty() ? Variant::Null() : any.rows[0][0], Variant(item), Variant(quantity),
              any.rows.isEmpty() ? Variant::Null() : any.rows[0][1], textOrNull(RoutineText(args, 5)),
              Variant(caller.user), Variant(NowText(db))});
    return Answer({QStringLiteral("Id")}, {Variant(id)});
}

// usp_DeliveryOfGoods(company, document, business group, user): the counted quantities of the serial-number check
// of a document are delivered (added to Delivered_Quantity, the count starts again at 0).
SqlResult deliveryOfGoods(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_DeliveryOfGoods");
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3),
                                                    RoutineRight::Edit, kSerialCheckForms);
    db.Query(QStringLiteral("UPDATE D_DocumentItemCheck SET Delivered_Quantity = round(Delivered_Quantity + Quantity, "
                            "3), Quantity = 0 WHERE Comp_Id = ?1 AND Document_Id = ?2 AND Quantity <> 0"),
             {Variant(caller.company), Variant(RoutineText(args, 1))});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

// ---------------------------------------------------------------------------------------------------------------
// Revisions.

struct TRevision {
    QString group;
    int state = 0;
    int closed = 0;
};

TRevision openRevision(Database &db, const QString &company, const QString &revision)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT ifnull(BusinessGroup_Id, ''), State, _Closed FROM "
                                                "D_RevisionCheck WHERE Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(company), Variant(revision)});
    if (r.rows.isEmpty()) throw ESqlError(QStringLiteral("Ревизия \"%1\" не съществува.").arg(revision));
    TRevision t{text(r.rows[0][0]), r.rows[0][1].ToInt(), r.rows[0][2].ToInt()};
    if (t.state != 0)
        throw ESqlError(Message(db, "err_RevisionCheck_Posted", QStringLiteral("Ревизията е осчетоводена.")));
    if (t.closed != 0)
        throw ESqlError(Message(db, "err_RevisionCheck_Closed", QStringLiteral("Ревизията е заключена.")));
    return t;
}

// usp_AddRevisionLines(company, revision, item, quantity, user, shelf): the quantity added to the revision's line of
// the item on the shelf (created when missing); one row [Id] of the line. Raises (nothing written) for a revision
// that is posted, locked or missing, an unknown item, a shelf not the revision's business group's, or a count
// that would go below 0.
SqlResult addRevisionLines(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddRevisionLines");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 4), RoutineRight::Edit, kRevisionForms);
    const QString revision = RoutineText(args, 1), item = RoutineText(args, 2), shelf = RoutineText(args, 5);
    const double quantity = quantityOf(args, 3, routine);
    const TRevision rev = openRevision(db, caller.company, revision);
    if (!itemExists(db, caller.company, item)) throw ESqlError(itemNotFound(db, item));
    if (!shelf.isEmpty()) {
        const TShelf s = shelfOf(db, caller.company, shelf);
        if (!s.found || s.group.compare(rev.group, Qt::CaseInsensitive) != 0)
            throw ESqlError(QStringLiteral("Рафтът \"%1\" не е на обекта на ревизията.").arg(shelf));
    }
    const SqlResult r = db.Query(QStringLiteral("SELECT Id, Quantity FROM D_RevisionCheckLine WHERE Comp_Id = ?1 AND "
                                                "Master_Id = ?2 AND Item_Id = ?3 AND ifnull(Shelf_Id, '') = ?4"),
                                 {Variant(caller.company), Variant(revision), Variant(item), Variant(shelf)});
    if (!r.rows.isEmpty()) {
        if (r.rows[0][1].ToDouble() + quantity < -0.0005)
            throw ESqlError(QStringLiteral("Количеството на артикул %1 не може да стане отрицателно.").arg(item));
        db.Query(QStringLiteral("UPDATE D_RevisionCheckLine SET Quantity = round(Quantity + ?2, 3) WHERE Id = ?1"),
                 {r.rows[0][0], Variant(quantity)});
        return Answer({QStringLiteral("Id")}, {r.rows[0][0]});
    }
    if (quantity < 0)
        throw ESqlError(QStringLiteral("Количеството на артикул %1 не може да стане отрицателно.").arg(item));
    const QString id = newId("RCL-");
    db.Query(QStringLiteral("INSERT INTO D_RevisionCheckLine (Id, Comp_Id, Master_Id, Item_Id, Quantity, Shelf_Id, "
                            "C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
             {Variant(id), Variant(caller.company), Variant(revision), Variant(item), Variant(quantity),
              textOrNull(shelf), Variant(caller.user), Variant(NowText(db))});
    return Answer({QStringLiteral("Id")}, {Variant(id)});
}

// usp_AddRevisionSerials(company, revision, line, item, serial number): a serial number counted on a line of an
// open revision. Raises (nothing written) for a serial number the revision has already, a line of another
// revision or item, or a line with as many serial numbers as units.
SqlResult addRevisionSerials(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddRevisionSerials");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kRevisionForms);
    const QString revision = RoutineText(args, 1), line = RoutineText(args, 2), item = RoutineText(args, 3);
    const QString serial = RoutineText(args, 4);
    openRevision(db, caller.company, revision);
    if (serial.isEmpty()) throw ESqlError(QStringLiteral("Няма сериен номер."));
    const SqlResult l = db.Query(QStringLiteral("SELECT Quantity, (SELECT count(*) FROM D_RevisionCheckSerials s WHERE "
                                                "s.Comp_id = l.Comp_Id AND s.Detail_Id = l.Id) FROM "
                                                "D_RevisionCheckLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 AND "
                                                "l.Id = ?3 AND l.Item_Id = ?4"),
                                 {Variant(caller.company), Variant(revision), Variant(line), Variant(item)});
    if (l.rows.isEmpty())
        throw ESqlError(QStringLiteral("Редът \"%1\" не е ред на артикул %2 от ревизията.").arg(line, item));
    if (!db.Query(QStringLiteral("SELECT 1 FROM D_RevisionCheckSerials WHERE Comp_id = ?1 AND Master_Id = ?2 AND "
                                 "Item_Id = ?3 AND SerialNo = ?4"),
                  {Variant(caller.company), Variant(revision), Variant(item), Variant(serial)})
             .rows.isEmpty())
        throw ESqlError(Message(db, "err_SerialExist", QStringLiteral("Серийният номер вече е въведен!")));
    if (l.rows[0][1].ToInt() + 1 > int(l.rows[0][0].ToDouble() + 0.0005))
        throw ESqlError(QStringLiteral("Редът има серийни номера за всички бройки."));
    db.Query(QStringLiteral("INSERT INTO D_RevisionCheckSerials (Id, Comp_id, Master_Id, Detail_Id, Item_Id, SerialNo) "
                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
             {Variant(newId("RCS-")), Variant(caller.company), Variant(revision), Variant(line), Variant(item),
              Variant(serial)});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

QStringList listOf(const QString &s)
{
    QStringList out;
    for (QString part : s.split(QRegularExpression(QStringLiteral("[,;]")))) {
        part = part.trimmed();
        if (!part.isEmpty()) out << part;
    }
    return out;
}

// usp_RevisionLoadItemList(company, revision, business group, product groups, product classes, shelf codes, mode):
// lines of count 0 for the items to count: the items of the given product groups and classes (lists separated by
// "," or ";", none given: every one) that the business group has in stock, or that lie on the given shelves. Mode
// "0" replaces the revision's lines, "1" adds the items it has no line of. One row [Code, eMessage]: 1 and how many
// lines were added, or 0 and why nothing was written.
SqlResult revisionLoadItemList(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_RevisionLoadItemList");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Edit, kRevisionForms);
    auto answer = [](int code, const QString &msg) {
        return Answer({QStringLiteral("Code"), QStringLiteral("eMessage")}, {Variant(code), Variant(msg)});
    };
    const QString revision = RoutineText(args, 1);
    TRevision rev;
    try {
        rev = openRevision(db, caller.company, revision);
    } catch (const ESqlError &e) {
        return answer(0, QString::fromUtf8(e.what()));
    }
    const QString group = rev.group.isEmpty() ? RoutineText(args, 2) : rev.group;
    const QString mode = RoutineText(args, 6);
    if (mode != QStringLiteral("0") && mode != QStringLiteral("1"))
        return answer(0, QStringLiteral("Непознат начин на зареждане \"%1\".").arg(mode));
    const QStringList groups = listOf(RoutineText(args, 3)), classes = listOf(RoutineText(args, 4));
    const QStringList shelves = listOf(RoutineText(args, 5));
    QList<QStringList> wanted;   // [item, shelf id]
    QSet<QString> seen;
    auto take = [&](const QString &item, const QString &shelf) {
        const QString key = item.toUpper() + u'|' + shelf.toUpper();
        if (seen.contains(key)) return;
        seen.insert(key);
        wanted.append({item, shelf});
    };
    auto itemPasses = [&](const QString &pg, const QString &pc) {
        auto in = [](const QStringList &l, const QString &v) {
            if (l.isEmpty()) return true;
            for (const QString &x : l)
                if (x.compare(v, Qt::CaseInsensitive) == 0) return true;
            return false;
        };
        return in(groups, pg) && in(classes, pc);
    };
    if (!shelves.isEmpty()) {
        for (const QString &code : shelves) {
            const SqlResult s =
                db.Query(QStringLiteral("SELECT Id FROM N_Shelf WHERE Comp_Id = ?1 AND BusinessGroup_Id "
                                        "= ?2 AND Code = ?3"),
                         {Variant(caller.company), Variant(group), Variant(code)});
            if (s.rows.isEmpty()) return answer(0, QStringLiteral("Рафт \"%1\" не е на обекта.").arg(code));
            for (const auto &r :
                 db.Query(QStringLiteral("SELECT r.Item_Id, ifnull(i.ProductGroup_Id, ''), "
                                         "ifnull(i.ProductClass_Id, '') FROM R_Shelf r JOIN N_Item i ON "
                                         "i.Comp_Id = r.Comp_Id AND i.Id = r.Item_Id WHERE r.Comp_Id = "
                                         "?1 AND r.Shelf_Id = ?2 AND r.Quantity > 0 ORDER BY r.Item_Id"),
                          {Variant(caller.company), s.rows[0][0]})
                     .rows)
                if (itemPasses(text(r[1]), text(r[2]))) take(text(r[0]), text(s.rows[0][0]));
        }
    } else {
        for (const auto &r : db.Query(QStringLiteral("SELECT e.Item_Id, ifnull(i.ProductGroup_Id, ''), "
                                                     "ifnull(i.ProductClass_Id, '') FROM G_LItemEntry e JOIN N_Item i "
                                                     "ON i.Comp_Id = e.Comp_Id AND i.Id = e.Item_Id WHERE e.Comp_Id = "
                                                     "?1 AND e.BusinessGroup_Id = ?2 GROUP BY e.Item_Id HAVING "
                                                     "sum(e.Quantity) > 0 ORDER BY e.Item_Id"),
                                      {Variant(caller.company), Variant(group)})
                                 .rows)
            if (itemPasses(text(r[1]), text(r[2]))) take(text(r[0]), QString());
    }
    if (mode == QStringLiteral("0"))
        db.Query(QStringLiteral("DELETE FROM D_RevisionCheckLine WHERE Comp_Id = ?1 AND Master_Id = ?2"),
                 {Variant(caller.company), Variant(revision)});
    int added = 0;
    const QString now = NowText(db);
    for (const QStringList &w : wanted) {
        if (!db.Query(QStringLiteral("SELECT 1 FROM D_RevisionCheckLine WHERE Comp_Id = ?1 AND Master_Id = ?2 AND "
                                     "Item_Id = ?3 AND ifnull(Shelf_Id, '') = ?4"),
                      {Variant(caller.company), Variant(revision), Variant(w[0]), Variant(w[1])})
                 .rows.isEmpty())
            continue;
        db.Query(QStringLiteral("INSERT INTO D_RevisionCheckLine (Id, Comp_Id, Master_Id, Item_Id, Quantity, Shelf_Id, "
                                "C_User_Id, C_DateTime) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7)"),
                 {Variant(newId("RCL-")), Variant(caller.company), Variant(revision), Variant(w[0]), textOrNull(w[1]),
                  Variant(caller.user), Variant(now)});
        ++added;
    }
    return answer(1, QStringLiteral("Заредени артикули: %1.").arg(added));
}

// srv_PostRevisionCheck(company, business group, user, session, revision, business group, kind, post): the
// physical-inventory lines of a revision: per item the counted quantity (the revision's lines summed over their
// shelves) against the store's stock, the difference a positive (entry type 2) or negative (3) adjustment at the
// item's unit cost. Kind 2: the counted items; 1: only their positive differences; 0: every item of the store, an
// item not counted counting 0. Post 0 writes the lines into the company's default physical-inventory batch (State
// 1); post 1 posts them at once on the posting kit, item and value entries and the posted journal lines (State 2).
// PostedDocumentNo names the journal document. One row [0]; a refusal (a revision posted, locked or of another
// business group, a kind or choice not known, nothing to adjust) raises and writes nothing.
SqlResult postRevisionCheck(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostRevisionCheck");
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, kRevisionForms);
    const QString company = caller.company, revision = RoutineText(args, 4), group = RoutineText(args, 5);
    const qint64 kind = RoutineWholeNumber(args, 6, routine, QStringLiteral("RevType"));
    const qint64 post = RoutineWholeNumber(args, 7, routine, QStringLiteral("PostAfterGen"));
    if (kind < 0 || kind > 2)
        Refuse(db, "err_RevisionCheck_Kind", QStringLiteral("Непознат вид ревизия %1."), {QString::number(kind)});
    if (post != 0 && post != 1)
        Refuse(db, "err_RevisionCheck_Post", QStringLiteral("Непознат избор на осчетоводяване %1."),
               {QString::number(post)});
    const SqlResult h =
        db.Query(QStringLiteral("SELECT ifnull(BusinessGroup_Id, ''), State, _Closed, ifnull(DocumentNo, "
                                "Id) FROM D_RevisionCheck WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(revision)});
    if (h.rows.isEmpty())
        Refuse(db, "err_RevisionCheck_NotFound", QStringLiteral("Ревизия \"%1\" не съществува."), {revision});
    const QString store = text(h.rows[0][0]), number = text(h.rows[0][3]);
    if (h.rows[0][1].ToInt() != 0) Refuse(db, "err_RevisionCheck_Posted", QStringLiteral("Ревизията е осчетоводена."));
    if (h.rows[0][2].ToInt() != 0) Refuse(db, "err_RevisionCheck_Closed", QStringLiteral("Ревизията е заключена."));
    if (store.compare(group, Qt::CaseInsensitive) != 0)
        Refuse(db, "err_RevisionCheck_OtherBG", QStringLiteral("Ревизия %1 е на друг обект."), {number});

    // Per item: counted, in stock, unit cost, description.
    struct TItem {
        double counted = 0, book = 0, unitCost = 0;
        QString description;
    };
    std::map<QString, TItem> items;
    QMap<QString, QString> names;   // upper-case key -> the item's id as written
    auto item = [&](const QString &id) -> TItem & {
        names.insert(id.toUpper(), id);
        return items[id.toUpper()];
    };
    for (const auto &r :
         db.Query(QStringLiteral("SELECT Item_Id, sum(Quantity) FROM D_RevisionCheckLine WHERE Comp_Id = ?1 "
                                 "AND Master_Id = ?2 GROUP BY Item_Id"),
                  {Variant(company), Variant(revision)})
             .rows)
        item(text(r[0])).counted = r[1].ToDouble();
    const bool wholeStore = kind == 0;
    for (const auto &r :
         db.Query(QStringLiteral("SELECT Item_Id, sum(Quantity) FROM G_LItemEntry WHERE Comp_Id = ?1 AND "
                                 "BusinessGroup_Id = ?2 GROUP BY Item_Id"),
                  {Variant(company), Variant(store)})
             .rows) {
        const QString id = text(r[0]);
        if (wholeStore || items.count(id.toUpper())) item(id).book = r[1].ToDouble();
    }
    struct TAdjust {
        QString item, description;
        double quantity = 0;   // signed
        double unitCost = 0;
    };
    QList<TAdjust> adjust;
    for (auto &[key, it] : items) {
        const SqlResult i =
            db.Query(QStringLiteral("SELECT ifnull(Description, ''), ifnull(UnitCost, 0) FROM N_Item WHERE "
                                    "Comp_Id = ?1 AND Id = ?2"),
                     {Variant(company), Variant(names.value(key))});
        if (!i.rows.isEmpty()) {
            it.description = text(i.rows[0][0]);
            it.unitCost = i.rows[0][1].ToDouble();
        }
        const double diff = std::round((it.counted - it.book) * 1000.0) / 1000.0;
        if (std::abs(diff) < 0.0005 || (kind == 1 && diff < 0)) continue;
        adjust.append({names.value(key), it.description, diff, it.unitCost});
    }
    if (adjust.isEmpty())
        Refuse(db, "err_RevisionCheck_NothingToAdjust", QStringLiteral("Ревизия %1 няма разлики за осчетоводяване."),
               {number});

    const QString day = Today(db), now = NowText(db);
    const QString docNo = QStringLiteral("ФЖ-%1").arg(number);
    if (post == 0) {
        SqlResult b =
            db.Query(QStringLiteral("SELECT Id FROM G_ItemJournalBatch WHERE Comp_Id = ?1 AND JournalType = 2 "
                                    "ORDER BY IsDefault DESC, Batchname LIMIT 1"),
                     {Variant(company)});
        QString batch;
        if (b.rows.isEmpty()) {
            batch = newId("IJB-");
            db.Query(QStringLiteral("INSERT INTO G_ItemJournalBatch (Id, Comp_Id, Batchname, Description, JournalType, "
                                    "IsDefault, C_User_Id, C_Datetime) VALUES (?1, ?2, 'РЕВИЗИИ', 'Физически журнал от "
                                    "ревизии', 2, 1, ?3, ?4)"),
                     {Variant(batch), Variant(company), Variant(caller.user), Variant(now)});
        } else {
            batch = text(b.rows[0][0]);
        }
        int lineNo =
            db.Query(QStringLiteral("SELECT ifnull(max(Line_No), 0) FROM G_ItemJournalLine WHERE Batch_Id = ?1"),
                     {Variant(batch)})
                .rows[0][0]
                .ToInt();
        for (const TAdjust &a : adjust) {
            const double q = std::abs(a.quantity);
            db.Query(QStringLiteral(
                         "INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, "
                         "EntryType, Item_Id, Description, Quantity, QtyPerUnit, Quantity_Base, "
                         "InvoicedQuantity, UnitAmount, Amount, UnitCost, BusinessGroup_Id, C_User_Id, "
                         "C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?10, ?10, ?11, "
                         "round(?10 * ?11, 2), ?11, ?12, ?13, ?14)"),
                     {Variant(newId("IJL-")), Variant(company), Variant(batch), Variant(++lineNo), Variant(day),
                      Variant(docNo), Variant(a.quantity > 0 ? 2 : 3), Variant(a.item), Variant(a.description),
                      Variant(q), Variant(a.unitCost), Variant(store), Variant(caller.user), Variant(now)});
        }
    } else {
        TPostedDocument doc;
        doc.company = company;
        doc.id = revision;
        doc.number = docNo;
        doc.day = day;
        doc.group = store;
        doc.store = store;
        int lineNo = 0;
        for (const TAdjust &a : adjust) {
            const ItemEntryKind k =
                a.quantity > 0 ? ItemEntryKind::PositiveAdjustment : ItemEntryKind::NegativeAdjustment;
            const qint64 cost =
                DivRound(__int128(std::llround(a.quantity * 1000.0)) * std::llround(a.unitCost * 10000.0), 100000);
            const qint64 entry = WriteItemEntry(db, doc, k, a.item, a.description, a.quantity);
            WriteValueEntry(db, doc, k, entry, a.item, a.quantity, cost, 0);
            const double q = std::abs(a.quantity);
            db.Query(
                QStringLiteral("INSERT INTO G_ItemJrnlLine_Archive (Id, Comp_Id, Line_No, PostingDate, DocumentNo, "
                               "Document_Id, EntryType, Item_Id, Description, Quantity, QtyPerUnit, Quantity_Base, "
                               "InvoicedQuantity, UnitAmount, Amount, UnitCost, BusinessGroup_Id, C_User_Id, "
                               "C_Datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?10, ?10, ?11, "
                               "round(?10 * ?11, 2), ?11, ?12, ?13, ?14)"),
                {Variant(newId("IJA-")), Variant(company), Variant(++lineNo), Variant(day), Variant(docNo),
                 Variant(revision), Variant(a.quantity > 0 ? 2 : 3), Variant(a.item), Variant(a.description),
                 Variant(q), Variant(a.unitCost), Variant(store), Variant(caller.user), Variant(now)});
        }
        LogPosting(db, args, "PostRevisionCheck", revision,
                   QStringLiteral("RevType=%1; PostAfterGen=%2; DocumentNo=%3").arg(kind).arg(post).arg(docNo));
    }
    db.Query(
        QStringLiteral("UPDATE D_RevisionCheck SET State = ?3, PostedDocumentNo = ?4 WHERE Comp_Id = ?1 AND Id = ?2"),
        {Variant(company), Variant(revision), Variant(post == 0 ? 1 : 2), Variant(docNo)});
    return Answer({Variant(0)});
}

// usp_wms_LogScan(company, check, line, code, item, quantity, user): one scan of an open check recorded in its scan
// log (the code read, the item it was taken for, the quantity it added). Raises (nothing written) for a check the
// company does not have, a finished or combined one, or a line of another check or item.
SqlResult logScan(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_wms_LogScan");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 6), RoutineRight::Edit, kCheckForms);
    const QString check = RoutineText(args, 1), line = RoutineText(args, 2), item = RoutineText(args, 4);
    const double quantity = quantityOf(args, 5, routine);
    const SqlResult h = db.Query(QStringLiteral("SELECT isClosed, ifnull(CombinedNo, '') FROM D_DocumentForCheck WHERE "
                                                "Comp_Id = ?1 AND Id = ?2"),
                                 {Variant(caller.company), Variant(check)});
    if (h.rows.isEmpty()) throw ESqlError(QStringLiteral("Проверка \"%1\" не съществува.").arg(check));
    if (h.rows[0][0].ToInt() != 0 || !text(h.rows[0][1]).isEmpty())
        throw ESqlError(Message(db, "err_wms_CheckIsClosed", QStringLiteral("Проверката е приключена!")));
    if (db.Query(
              QStringLiteral("SELECT 1 FROM D_DocumentForCheckLine WHERE Comp_id = ?1 AND Master_Id = ?2 AND Id = ?3 "
                             "AND Item_Id = ?4"),
              {Variant(caller.company), Variant(check), Variant(line), Variant(item)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("Редът \"%1\" не е ред на артикул %2 от проверката.").arg(line, item));
    db.Query(QStringLiteral("INSERT INTO D_DocumentForCheckLog (Comp_Id, DocumentForCheck_Id, DocumentForCheckLine_Id, "
                            "Code, Item_Id, Quantity, User_Id, ScanDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
             {Variant(caller.company), Variant(check), Variant(line), textOrNull(RoutineText(args, 3)), Variant(item),
              Variant(quantity), Variant(caller.user), Variant(NowText(db))});
    return Answer({QStringLiteral("Result")}, {Variant(0)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_CreateDocumentForCheck"), 6, 6, createDocumentForCheck);
    registry.AddProcedure(QStringLiteral("usp_AddItemSerialAndShelf"), 10, 10, addItemSerialAndShelf);
    registry.AddTableFunction(QStringLiteral("fn_SerialAvailability"), 5, 6, serialAvailability);
    registry.AddTableFunction(QStringLiteral("fn_CheckShelfQty"), 6, 6, checkShelfQty);
    registry.AddTableFunction(QStringLiteral("fn_CheckRevisionSerials"), 4, 4, checkRevisionSerials);
    registry.AddProcedure(QStringLiteral("usp_ItemRelocation"), 6, 7, itemRelocation);
    registry.AddProcedure(QStringLiteral("usp_ReOpenDocumentFormCheck"), 6, 6, reopenDocumentForCheck);
    registry.AddProcedure(QStringLiteral("usp_wms_CombineChecks"), 3, 3, combineChecks);
    registry.AddProcedure(QStringLiteral("usp_GetItemsFromDocs"), 5, 5, getItemsFromDocs);
    registry.AddProcedure(QStringLiteral("usp_AddDocSerialLine"), 8, 8, addDocSerialLine);
    registry.AddProcedure(QStringLiteral("usp_DeliveryOfGoods"), 4, 4, deliveryOfGoods);
    registry.AddProcedure(QStringLiteral("usp_AddRevisionLines"), 6, 6, addRevisionLines);
    registry.AddProcedure(QStringLiteral("usp_AddRevisionSerials"), 5, 5, addRevisionSerials);
    registry.AddProcedure(QStringLiteral("usp_RevisionLoadItemList"), 7, 7, revisionLoadItemList);
    registry.AddProcedure(QStringLiteral("srv_PostRevisionCheck"), 8, 8, postRevisionCheck);
    registry.AddProcedure(QStringLiteral("usp_wms_LogScan"), 7, 7, logScan);
}
