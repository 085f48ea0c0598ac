// The warehouse-check routines on the demo database: a document sent for a check gets its check with one line per
// item, finishing and re-opening move it and its document together; serial numbers and shelf entries are recorded
// only where the goods can come from or go to (a serial number twice, one not in stock going out or in stock coming
// in, a shelf giving more than it holds are refused); goods move between shelves; open checks combine once; the
// serial-number check of a posted document and the revision lines and serial numbers. Every refusal leaves the
// tables as they were, and after every step what the shelves hold is the sum of their entries and never below 0.
#include "testkit/LedgerCheck.h"
#include "appserver/db/tests/RoutineDbTest.h"

#include <gtest/gtest.h>

namespace WarehouseCheckRoutinesTestUnit {

QString t(const char *s)
{
    return QString::fromUtf8(s);
}

class WarehouseCheckRoutinesTest : public RoutineDbTest {
protected:
    void SetUp() override { OpenWith(BuiltPackages()); }

    // The routine's first row, or its refusal in *why.
    QList<Variant> call(const char *routine, const QList<const char *> &args, QString *why = nullptr)
    {
        QList<Variant> a;
        for (const char *s : args) a << (s ? Variant(t(s)) : Variant::Null());
        try {
            return db.CallProcedure(t(routine), a).rows.value(0);
        } catch (const std::exception &e) {
            if (why) *why = QString::fromUtf8(e.what());
            return {};
        }
    }
    QString value(const QString &sql) { return VarToStr(db.Query(sql).rows.value(0).value(0)); }
    QString fn(const QString &call)
    {
        return VarToStr(db.Execute(QStringLiteral("SELECT * FROM ") + call).rows.value(0).value(0));
    }
    // Everything the routines write, as text.
    QString books()
    {
        QStringList out;
        for (const char *sql :
             {"SELECT group_concat(Id || Master_Id || item_id || SerialNo || Direction, ';') FROM N_ItemSerialsNo",
              "SELECT group_concat(Shelf_Id || Item_Id || Quantity, ';') FROM G_ShelfEntry",
              "SELECT group_concat(Shelf_Id || Item_Id || Quantity, ';') FROM R_Shelf",
              "SELECT group_concat(Id || isClosed || ifnull(CombinedNo, '-'), ';') FROM D_DocumentForCheck",
              "SELECT group_concat(Id || Quantity || DocumentQuantity, ';') FROM D_DocumentForCheckLine",
              "SELECT group_concat(Id || Quantity || Delivered_Quantity, ';') FROM D_DocumentItemCheck",
              "SELECT group_concat(Id || Quantity || ifnull(Shelf_Id, '-'), ';') FROM D_RevisionCheckLine",
              "SELECT group_concat(Id || SerialNo, ';') FROM D_RevisionCheckSerials",
              "SELECT group_concat(Id || CheckStatus, ';') FROM D_PurchHeader"})
            out << value(QString::fromUtf8(sql));
        return out.join(u'\n');
    }
    // What a shelf holds of an item (R_Shelf), and the rows where R_Shelf is not the sum of the entries or below 0.
    QString holds(const char *shelf, const char *item)
    {
        return value(QStringLiteral("SELECT printf('%g', ifnull((SELECT Quantity FROM R_Shelf WHERE Comp_Id = '1' AND "
                                    "Shelf_Id = '%1' AND Item_Id = '%2'), 0))")
                         .arg(t(shelf), t(item)));
    }
    QString shelfFaults()
    {
        return value(QStringLiteral(
            "SELECT group_concat(k, ';') FROM (SELECT r.Shelf_Id || '/' || r.Item_Id AS k FROM R_Shelf r LEFT JOIN "
            "(SELECT Comp_Id, Shelf_Id, fItem_Id, sum(sQuantity) AS q FROM G_ShelfEntry_0 GROUP BY Comp_Id, Shelf_Id, "
            "fItem_Id) e ON e.Comp_Id = r.Comp_Id AND e.Shelf_Id = r.Shelf_Id AND e.fItem_Id = r.Item_Id WHERE "
            "abs(r.Quantity - ifnull(e.q, 0)) > 0.0005 OR r.Quantity < 0 UNION ALL SELECT e.Shelf_Id || '/' || "
            "e.fItem_Id FROM G_ShelfEntry_0 e LEFT JOIN R_Shelf r ON r.Comp_Id = e.Comp_Id AND r.Shelf_Id = "
            "e.Shelf_Id AND r.Item_Id = e.fItem_Id WHERE r.Shelf_Id IS NULL AND abs(e.sQuantity) > 0.0005)"));
    }
};

TEST_F(WarehouseCheckRoutinesTest, SendingCreatesTheCheckAndFinishingAndReopeningMoveItWithItsDocument)
{
    // A purchase (kind 3): one line per item with the document's quantity, nothing counted yet.
    QList<Variant> r = call("usp_AddDocumentForCheck", {"1", "PD-1-0001", "3", "MARIA", "2", "0"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("1")) << VarToStr(r.value(1)).toStdString();
    const QString check = value(QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Document_Id = 'PD-1-0001'"));
    ASSERT_FALSE(check.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentType || '/' || Receiver_Id || '/' || isClosed || '/' || "
                                   "DocumentNo FROM D_DocumentForCheck WHERE Id = '%1'")
                        .arg(check)),
              t("3/1/0/ДП00000001"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || '=' || printf('%g', DocumentQuantity) || '/' || "
                                   "printf('%g', Quantity), ';') FROM (SELECT * FROM D_DocumentForCheckLine WHERE "
                                   "Master_Id = '%1' ORDER BY Line_No)")
                        .arg(check)),
              QStringLiteral("A-1001=100/0;A-2001=6/0"));
    EXPECT_EQ(value(QStringLiteral("SELECT CheckStatus FROM D_PurchHeader WHERE Id = 'PD-1-0001'")),
              QStringLiteral("1"));

    // Sent again: refused, nothing written.
    QString before = books();
    r = call("usp_AddDocumentForCheck", {"1", "PD-1-0001", "3", "MARIA", "2", "0"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("0"));
    EXPECT_EQ(books(), before);

    // A transfer from the sending side: what is still to ship; the demo check of it left open gives way.
    r = call("usp_AddDocumentForCheck", {"1", "TRF-1-0001", "2", "MARIA", "1", "0"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("1")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || '=' || printf('%g', DocumentQuantity), ';') FROM "
                                   "(SELECT l.* FROM D_DocumentForCheckLine l JOIN D_DocumentForCheck h ON h.Id = "
                                   "l.Master_Id WHERE h.Document_Id = 'TRF-1-0001' AND h.isClosed = 0 AND h.Id <> "
                                   "'DFC-1-0003' ORDER BY l.Line_No)")),
              QStringLiteral("A-1001=10;A-2001=2"));
    EXPECT_EQ(value(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = 'DFC-1-0003'")),
              QStringLiteral("1"));

    // Finished: the check closes and the document may post; re-opened: both back in the check.
    r = call("usp_UnlockDocumentFormCheck", {"1", "PD-1-0001", "3", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = '%1'").arg(check)),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT CheckStatus FROM D_PurchHeader WHERE Id = 'PD-1-0001'")),
              QStringLiteral("2"));
    r = call("usp_ReOpenDocumentFormCheck", {"1", check.toUtf8().constData(), "PD-1-0001", "3", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = '%1'").arg(check)),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT CheckStatus FROM D_PurchHeader WHERE Id = 'PD-1-0001'")),
              QStringLiteral("1"));
    // Re-opening an open check is refused with its message key, nothing written.
    before = books();
    r = call("usp_ReOpenDocumentFormCheck", {"1", check.toUtf8().constData(), "PD-1-0001", "3", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_EQ(VarToStr(r.value(1)), QStringLiteral("err_DocumentForCheck_NotClosed"));
    EXPECT_EQ(books(), before);
}

TEST_F(WarehouseCheckRoutinesTest, SerialNumbersAndShelvesAreRecordedOnlyWhereTheGoodsCanGo)
{
    ASSERT_EQ(shelfFaults(), QString());
    EXPECT_EQ(holds("SH-1-A01", "G-00900"), QStringLiteral("2"));
    // The open sale check (out of store 2): a serial number in stock taken off the shelf it is on.
    QString why;
    QList<Variant> r =
        call("usp_AddItemSerialAndShelf",
             {"1", "DFC-1-0002", "0", "DFC-1-0002-2", "G-00900", "КС-2024-0001", "SH-1-A01", "1", "2", "MARIA"}, &why);
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString() << why.toStdString();
    EXPECT_EQ(holds("SH-1-A01", "G-00900"), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Direction) FROM N_ItemSerialsNo WHERE SerialNo = 'КС-2024-0001'")),
              QStringLiteral("0"));
    EXPECT_EQ(shelfFaults(), QString());

    struct TCase {
        const char *what;
        QList<const char *> args;
        const char *why;   // part of the refusal
    };
    const QList<TCase> refused = {
        {"a serial number recorded twice",
         {"1", "DFC-1-0002", "0", "DFC-1-0002-2", "G-00900", "КС-2024-0001", "", "1", "2", "MARIA"},
         "вече е въведен"},
        {"a serial number not in stock going out",
         {"1", "DFC-1-0002", "0", "DFC-1-0002-2", "G-00900", "НЯМА-1", "", "1", "2", "MARIA"},
         "не е наличен"},
        {"a shelf giving more than it holds",
         {"1", "DFC-1-0002", "0", "DFC-1-0002-1", "A-1001", "", "SH-1-B01", "4", "2", "MARIA"},
         "Недостатъчно наличност на рафт \"П-Б01\" за артикул \"A-1001\""},
        {"a serial number off a shelf that does not hold its item",
         {"1", "DFC-1-0002", "0", "DFC-1-0002-2", "G-00900", "КС-2024-0003", "SH-1-B01", "1", "2", "MARIA"},
         "Недостатъчно наличност на рафт \"П-Б01\" за артикул \"G-00900\""},
        {"a shelf of another business group",
         {"1", "DFC-1-0002", "0", "DFC-1-0002-1", "A-1001", "", "SH-1-B01", "1", "3", "MARIA"},
         "не е на текущия обект"},
        {"a line of a finished check",
         {"1", "DFC-1-0001", "3", "DFC-1-0001-2", "A-2001", "", "SH-1-B01", "1", "2", "MARIA"},
         "приключена"},
        {"a line of another company",
         {"1", "DFC-2-0001", "3", "DFC-2-0001-1", "P-0101", "X", "", "1", "2", "SYSADMIN"},
         "Редът"},
    };
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.what);
        const QString before = books();
        r = call("usp_AddItemSerialAndShelf", c.args);
        EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
        EXPECT_TRUE(VarToStr(r.value(1)).contains(t(c.why))) << VarToStr(r.value(1)).toStdString();
        EXPECT_EQ(books(), before);
    }

    // Coming in (a purchase sent for a check): onto a shelf without a test; a serial number in stock is refused.
    r = call("usp_AddDocumentForCheck", {"1", "PD-1-0003", "3", "MARIA", "2", "0"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    const QString line = value(QStringLiteral("SELECT l.Id FROM D_DocumentForCheckLine l JOIN D_DocumentForCheck h ON "
                                              "h.Id = l.Master_Id WHERE h.Document_Id = 'PD-1-0003' AND h.isClosed = 0 "
                                              "AND l.Item_Id = 'A-2001'"));
    const QByteArray lineId = line.toUtf8();
    r = call("usp_AddItemSerialAndShelf",
             {"1", "x", "3", lineId.constData(), "A-2001", "", "SH-1-B01", "5", "2", "MARIA"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(holds("SH-1-B01", "A-2001"), QStringLiteral("8"));
    const QString before = books();
    r = call("usp_AddItemSerialAndShelf",
             {"1", "x", "3", lineId.constData(), "G-00900", "КС-2024-0002", "", "1", "2", "MARIA"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_TRUE(VarToStr(r.value(1)).contains(t("вече е наличен")));
    EXPECT_EQ(books(), before);
    EXPECT_EQ(shelfFaults(), QString());
}

TEST_F(WarehouseCheckRoutinesTest, TheAvailabilityFunctionsAnswerAsTheDialogsRead)
{
    struct TCase {
        const char *call;
        const char *answer;
    };
    const QList<TCase> cases = {
        // Going out of the open sale check: in stock 0, not in stock 1; recorded on the document already 1.
        {"fn_SerialAvailability('1', 'G-00900', 'КС-2024-0002', 'SD-1-0001', 'DFC-1-0002', '')", "0"},
        {"fn_SerialAvailability('1', 'G-00900', 'НЯМА', 'SD-1-0001', 'DFC-1-0002', '')", "1"},
        {"fn_SerialAvailability('1', 'G-00900', 'КС-2024-0001', 'x', 'DFC-1-0001', '')", "1"},
        // Coming in: in stock already 4, new 0; the direction given wins over the document's.
        {"fn_SerialAvailability('1', 'G-00900', 'КС-2024-0002', 'x', 'DFC-2-none', '1')", "4"},
        {"fn_SerialAvailability('1', 'G-00900', 'НОВ-1', 'x', 'DFC-2-none', '1')", "0"},
        {"fn_SerialAvailability('1', 'G-00900', 'КС-2024-0002', 'x', 'DFC-1-0002', '1')", "4"},
        // The serial-number check of a posted receipt brings goods in.
        {"fn_SerialAvailability('1', 'G-00900', 'КС-2024-0002', 'БП00000001', 'PR-1-0001', '')", "4"},
        // Shelves: what they hold of the item, of the business group.
        {"fn_CheckShelfQty('1', '2', '', 'SH-1-A01', 'G-00900', '2')", "1"},
        {"fn_CheckShelfQty('1', '2', '', 'SH-1-A01', 'G-00900', '3')", "0"},
        {"fn_CheckShelfQty('1', '3', '', 'SH-1-A01', 'G-00900', '1')", "0"},
        {"fn_CheckShelfQty('1', '2', '', 'SH-1-B01', 'G-00900', '1')", "0"},
        // The open revision of store 2 has one serial number.
        {"fn_CheckRevisionSerials('1', 'G-00900', 'КС-2024-0001', '2')", "1"},
        {"fn_CheckRevisionSerials('1', 'G-00900', 'КС-2024-0002', '2')", "0"},
        {"fn_CheckRevisionSerials('1', 'G-00900', 'КС-2024-0001', '3')", "0"},
    };
    for (const TCase &c : cases) EXPECT_EQ(fn(t(c.call)), t(c.answer)) << c.call;
}

TEST_F(WarehouseCheckRoutinesTest, GoodsMoveBetweenShelvesOfTheBusinessGroup)
{
    QString why;
    QList<Variant> r = call("usp_ItemRelocation", {"1", "SH-1-A01", "SH-1-A02", "G-00900", "2", "2", ""}, &why);
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString() << why.toStdString();
    EXPECT_EQ(holds("SH-1-A01", "G-00900"), QStringLiteral("0"));
    EXPECT_EQ(holds("SH-1-A02", "G-00900"), QStringLiteral("3"));
    EXPECT_EQ(shelfFaults(), QString());
    struct TCase {
        QList<const char *> args;
        const char *key;
    };
    const QList<TCase> refused = {
        {{"1", "SH-1-A02", "SH-1-A01", "G-00900", "4", "2", ""}, "err_Relocation_NotEnoughQty"},
        {{"1", "SH-1-A02", "SH-1-A02", "G-00900", "1", "2", ""}, "err_Relocation_SameShelf"},
        {{"1", "SH-1-A02", "SH-1-A01", "G-00900", "0", "2", ""}, "err_Relocation_InvalidQuantity"},
        {{"1", "SH-1-A02", "SH-1-A01", "G-00900", "x", "2", ""}, "err_Relocation_InvalidQuantity"},
        {{"1", "SH-1-A02", "SH-1-A01", "G-00900", "1", "3", ""}, "err_Relocation_ShelfNotInBG"},
        {{"1", "SH-1-A02", "SH-2-01", "G-00900", "1", "2", ""}, "err_Relocation_ShelfNotInBG"},
    };
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.key);
        const QString before = books();
        r = call("usp_ItemRelocation", c.args);
        EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("-1"));
        EXPECT_EQ(VarToStr(r.value(1)), t(c.key));
        EXPECT_EQ(books(), before);
    }
}

TEST_F(WarehouseCheckRoutinesTest, OpenChecksOfOneKindCombineOnce)
{
    // A second open sale check out of store 2.
    db.ExecScript(t("INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, Sender_Id, "
                    "isClosed) VALUES ('DFC-T-1', '1', 0, 'SD-1-0002', 'SD-1-0002', '2', 0), ('DFC-T-2', '1', 0, "
                    "'SD-1-0003', 'SD-1-0003', '3', 0);"
                    "INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, DocumentQuantity, "
                    "Quantity) VALUES ('DFC-T-1-1', '1', 'DFC-T-1', 1, 'G-00900', 2, 1), ('DFC-T-1-2', '1', 'DFC-T-1', "
                    "2, 'A-3001', 4, 4);"));
    struct TCase {
        const char *ids;
        const char *group;
        const char *why;
    };
    const QList<TCase> refused = {
        {"DFC-1-0002", "2", "поне две"},
        {"DFC-1-0002;DFC-1-0002", "2", "два пъти"},
        {"DFC-1-0002;DFC-1-0003", "2", "различен вид"},
        {"DFC-1-0002;DFC-T-2", "2", "текущия обект"},
        {"DFC-1-0002;DFC-1-0001", "2", "различен вид"},
        {"DFC-1-0002;DFC-T-1", "3", "текущия обект"},
    };
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.ids);
        const QString before = books();
        const QList<Variant> r = call("usp_wms_CombineChecks", {c.ids, "1", c.group});
        EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
        EXPECT_TRUE(VarToStr(r.value(1)).contains(t(c.why))) << VarToStr(r.value(1)).toStdString();
        EXPECT_EQ(books(), before);
    }
    QList<Variant> r = call("usp_wms_CombineChecks", {"DFC-1-0002;DFC-T-1", "1", "2"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    const QString combined =
        value(QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Combined_Ids = 'DFC-1-0002;DFC-T-1'"));
    ASSERT_FALSE(combined.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Item_Id || '=' || printf('%g', DocumentQuantity) || '/' || "
                                   "printf('%g', Quantity), ';') FROM (SELECT * FROM D_DocumentForCheckLine WHERE "
                                   "Master_Id = '%1' ORDER BY Line_No)")
                        .arg(combined)),
              QStringLiteral("A-1001=5/2;G-00900=3/1;A-3001=4/4"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM D_DocumentForCheck WHERE CombinedNo = '%1'").arg(combined)),
              QStringLiteral("2"));
    // Combined twice: refused.
    const QString before = books();
    r = call("usp_wms_CombineChecks", {"DFC-1-0002;DFC-T-1", "1", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_TRUE(VarToStr(r.value(1)).contains(t("вече е комбинирана")));
    EXPECT_EQ(books(), before);
    // The blocked quantities no longer count the combined checks, only the one they went into.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(DISTINCT DocumentForCheck_Id) FROM dv_BlockedQty WHERE "
                                   "BusinessGroup_Id = '2'")),
              combined);
}

TEST_F(WarehouseCheckRoutinesTest, FinishingACombinedCheckFinishesTheDocumentsItHolds)
{
    // Two sale documents in their checks, combined.
    db.ExecScript(t("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id IN ('SD-1-0001', 'SD-1-0002');"
                    "INSERT INTO D_DocumentForCheck (Id, Comp_Id, DocumentType, Document_Id, DocumentNo, Sender_Id, "
                    "isClosed) VALUES ('DFC-T-1', '1', 0, 'SD-1-0002', 'SD-1-0002', '2', 0);"
                    "INSERT INTO D_DocumentForCheckLine (Id, Comp_id, Master_Id, Line_No, Item_Id, DocumentQuantity, "
                    "Quantity) VALUES ('DFC-T-1-1', '1', 'DFC-T-1', 1, 'A-1003', 8, 8);"));
    QList<Variant> r = call("usp_wms_CombineChecks", {"DFC-1-0002;DFC-T-1", "1", "2"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    const QString combined =
        value(QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Combined_Ids = 'DFC-1-0002;DFC-T-1'"));
    ASSERT_FALSE(combined.isEmpty());
    // What the card passes: the header's document and kind.
    const QString document =
        value(QStringLiteral("SELECT Document_Id FROM D_DocumentForCheck WHERE Id = '%1'").arg(combined));
    const QByteArray d = document.toUtf8(), c = combined.toUtf8();
    auto states = [&] {
        return value(QStringLiteral("SELECT group_concat(Id || '=' || CheckStatus, ';') FROM (SELECT * FROM "
                                    "D_SaleHeader WHERE Id IN ('SD-1-0001', 'SD-1-0002') ORDER BY Id)")) +
            QStringLiteral(" ") +
            value(QStringLiteral("SELECT isClosed FROM D_DocumentForCheck WHERE Id = '%1'").arg(combined));
    };
    // A held document gone from its check: nothing is finished.
    db.Execute(QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 0 WHERE Id = 'SD-1-0002'"));
    r = call("usp_UnlockDocumentFormCheck", {"1", d.constData(), "0", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_EQ(states(), QStringLiteral("SD-1-0001=1;SD-1-0002=0 0"));
    db.Execute(QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0002'"));
    // Finished: both documents checked (they can post), the combined check closed; a second finish is refused.
    r = call("usp_UnlockDocumentFormCheck", {"1", d.constData(), "0", "MARIA", "2"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(states(), QStringLiteral("SD-1-0001=2;SD-1-0002=2 1"));
    r = call("usp_UnlockDocumentFormCheck", {"1", d.constData(), "0", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    // Re-opened: both documents back in the check.
    r = call("usp_ReOpenDocumentFormCheck", {"1", c.constData(), d.constData(), "0", "MARIA", "2"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(states(), QStringLiteral("SD-1-0001=1;SD-1-0002=1 0"));
}

TEST_F(WarehouseCheckRoutinesTest, TheSerialCheckOfAPostedReceiptCountsAndDelivers)
{
    QList<Variant> r = call("usp_GetItemsFromDocs", {"1", "PR-1-0001", "1", "2", "MARIA"});
    ASSERT_FALSE(r.isEmpty());
    // The demo lines keep their count; the document's quantity stays.
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '=' || printf('%g', DocumentQuantity) || '/' || printf('%g', "
                      "Quantity), ';') FROM (SELECT * FROM D_DocumentItemCheck WHERE Document_Id = 'PR-1-0001' ORDER "
                      "BY Item_Id)")),
              QStringLiteral("A-1002=20/12;A-2002=20/0"));
    r = call("usp_AddDocSerialLine", {"1", "1", "PR-1-0001", "A-2002", "3", "2", "MARIA", "1"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("DIC-1-0002"));
    r = call("usp_AddDocSerialLine", {"1", "1", "PR-1-0001", "G-00900", "1", "2", "MARIA", "1"});
    const QString added = VarToStr(r.value(0));
    ASSERT_FALSE(added.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT DocumentNo || '/' || printf('%g', Quantity) FROM D_DocumentItemCheck WHERE "
                                   "Id = '%1'")
                        .arg(added)),
              t("БП00000001/1"));
    // An unknown item and a count below 0 are refused, nothing written.
    for (const QList<const char *> &args :
         {QList<const char *>{"1", "1", "PR-1-0001", "НЯМА", "1", "2", "MARIA", "1"},
          QList<const char *>{"1", "1", "PR-1-0001", "A-2002", "-4", "2", "MARIA", "1"}}) {
        const QString before = books();
        QString why;
        r = call("usp_AddDocSerialLine", args, &why);
        EXPECT_TRUE(r.isEmpty());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(books(), before);
    }
    call("usp_DeliveryOfGoods", {"1", "PR-1-0001", "2", "MARIA"});
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '=' || printf('%g', Quantity) || '/' || printf('%g', "
                      "Delivered_Quantity), ';') FROM (SELECT * FROM D_DocumentItemCheck WHERE Document_Id = "
                      "'PR-1-0001' ORDER BY Item_Id)")),
              QStringLiteral("A-1002=0/12;A-2002=0/3;G-00900=0/1"));
}

// The journal kinds: a posted journal document of positive (kind 4) and negative (kind 5) adjustments, each line its
// own document of the check. The lines of the chosen line's number and entry type are laid out, those of the other
// entry type are not; a scan of an item of another line of the document counts on that line, not on a new one; a
// kind that does not match the chosen line's entry type finds nothing and writes nothing.
TEST_F(WarehouseCheckRoutinesTest, TheSerialCheckOfAPostedJournalLaysOutItsLinesOfTheEntryType)
{
    db.Query(t("INSERT INTO G_ItemJrnlLine_Archive (Id, Comp_Id, Line_No, DocumentNo, EntryType, Item_Id, Quantity, "
               "BusinessGroup_Id) VALUES ('IJA-1', '1', 1, 'ФЖ-7', 2, 'A-1002', 4, '2'), ('IJA-2', '1', 2, 'ФЖ-7', 2, "
               "'A-2002', 1, '2'), ('IJA-3', '1', 3, 'ФЖ-7', 3, 'A-1001', 2, '2'), ('IJA-4', '1', 4, 'ФЖ-7', 3, "
               "'A-2001', 5, '2'), ('IJA-5', '2', 1, 'ФЖ-7', 2, 'P-0102', 9, '2')"));
    auto laidOut = [this](int kind) {
        return value(QStringLiteral("SELECT group_concat(Document_Id || ':' || Item_Id || '=' || printf('%g', "
                                    "DocumentQuantity) || '/' || DocumentNo, ';') FROM (SELECT * FROM "
                                    "D_DocumentItemCheck WHERE Document_Type = %1 ORDER BY Document_Id)")
                         .arg(kind));
    };
    const struct {
        int kind;
        const char *line;
        const char *expected;
    } cases[] = {
        {4, "IJA-2", "IJA-1:A-1002=4/ФЖ-7;IJA-2:A-2002=1/ФЖ-7"},
        {5, "IJA-3", "IJA-3:A-1001=2/ФЖ-7;IJA-4:A-2001=5/ФЖ-7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QByteArray kind = QByteArray::number(c.kind);
        EXPECT_FALSE(call("usp_GetItemsFromDocs", {"1", c.line, kind.constData(), "2", "MARIA"}).isEmpty());
        EXPECT_EQ(laidOut(c.kind), t(c.expected));
        // The other entry type's line under this kind: nothing found, nothing written.
        const QString before = books();
        QString why;
        EXPECT_TRUE(
            call("usp_GetItemsFromDocs", {"1", c.kind == 4 ? "IJA-3" : "IJA-1", kind.constData(), "2", "MARIA"}, &why)
                .isEmpty());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(books(), before);
    }
    // Company 2's line of the same number is not company 1's.
    EXPECT_EQ(value(t("SELECT count(*) FROM D_DocumentItemCheck WHERE Document_Id = 'IJA-5'")), "0");

    // Scanned with the first line chosen: the second line's item counts on the second line.
    QList<Variant> r = call("usp_AddDocSerialLine", {"1", "4", "IJA-1", "A-2002", "1", "2", "MARIA", "1"});
    EXPECT_EQ(VarToStr(r.value(0)), value(t("SELECT Id FROM D_DocumentItemCheck WHERE Document_Id = 'IJA-2'")));
    r = call("usp_AddDocSerialLine", {"1", "5", "IJA-3", "A-2001", "2", "2", "MARIA", "1"});
    EXPECT_EQ(VarToStr(r.value(0)), value(t("SELECT Id FROM D_DocumentItemCheck WHERE Document_Id = 'IJA-4'")));
    EXPECT_EQ(value(t("SELECT group_concat(Document_Id || ':' || printf('%g', Quantity), ';') FROM (SELECT * FROM "
                      "D_DocumentItemCheck WHERE Document_Type IN (4, 5) ORDER BY Document_Id)")),
              t("IJA-1:0;IJA-2:1;IJA-3:0;IJA-4:2"));
    // An item no line of the document holds gets its own line under the chosen one, as for the other kinds.
    r = call("usp_AddDocSerialLine", {"1", "4", "IJA-1", "G-00900", "1", "2", "MARIA", "1"});
    EXPECT_EQ(value(QStringLiteral("SELECT Document_Id || '/' || DocumentNo || '/' || printf('%g', Quantity) FROM "
                                   "D_DocumentItemCheck WHERE Id = '%1'")
                        .arg(VarToStr(r.value(0)))),
              t("IJA-1/ФЖ-7/1"));
}

TEST_F(WarehouseCheckRoutinesTest, RevisionLinesAndSerialNumbers)
{
    QList<Variant> r = call("usp_AddRevisionLines", {"1", "REV-1-0001", "G-00900", "1", "MARIA", "SH-1-A01"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("RCL-1-0001"));
    r = call("usp_AddRevisionLines", {"1", "REV-1-0001", "A-1001", "2,5", "MARIA", "SH-1-B01"});
    const QString line = VarToStr(r.value(0));
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '@' || Shelf_Id || '=' || printf('%g', Quantity), ';') FROM "
                      "(SELECT * FROM D_RevisionCheckLine WHERE Master_Id = 'REV-1-0001' ORDER BY Item_Id)")),
              QStringLiteral("A-1001@SH-1-B01=2.5;A-2001@SH-1-B01=3;G-00900@SH-1-A01=3"));
    r = call("usp_AddRevisionSerials", {"1", "REV-1-0001", "RCL-1-0001", "G-00900", "КС-2024-0002"});
    EXPECT_FALSE(r.isEmpty());

    struct TCase {
        const char *routine;
        QList<const char *> args;
    };
    db.ExecScript(t("INSERT INTO D_RevisionCheck (Id, Comp_Id, BusinessGroup_Id, State) VALUES ('REV-T-P', '1', '2', "
                    "2);"));
    const QList<TCase> refused = {
        {"usp_AddRevisionSerials", {"1", "REV-1-0001", "RCL-1-0001", "G-00900", "КС-2024-0001"}},   // twice
        {"usp_AddRevisionSerials", {"1", "REV-1-0001", "RCL-1-0002", "G-00900", "НОВ"}},   // another item's line
        {"usp_AddRevisionLines", {"1", "REV-1-0001", "НЯМА", "1", "MARIA", ""}},
        {"usp_AddRevisionLines", {"1", "REV-1-0001", "A-1001", "1", "MARIA", "SH-2-01"}},
        {"usp_AddRevisionLines", {"1", "REV-1-0001", "A-1001", "-3", "MARIA", "SH-1-B01"}},
        {"usp_AddRevisionLines", {"1", "REV-T-P", "A-1001", "1", "MARIA", ""}},   // posted
        {"usp_AddRevisionLines", {"1", "REV-1-0001", "A-1001", "много", "MARIA", ""}},
    };
    for (const TCase &c : refused) {
        SCOPED_TRACE(c.args.value(2));
        const QString before = books();
        QString why;
        r = call(c.routine, c.args, &why);
        EXPECT_TRUE(r.isEmpty());
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(books(), before);
    }
    // A third serial number on a line of three units, then a fourth: refused.
    call("usp_AddRevisionSerials", {"1", "REV-1-0001", "RCL-1-0001", "G-00900", "КС-2024-0003"});
    QString why;
    r = call("usp_AddRevisionSerials", {"1", "REV-1-0001", "RCL-1-0001", "G-00900", "НОВ-4"}, &why);
    EXPECT_TRUE(why.contains(t("всички бройки"))) << why.toStdString();

    // The item list of one shelf replaces the lines; a shelf of another store is refused.
    r = call("usp_RevisionLoadItemList", {"1", "REV-1-0001", "2", "", "", "П-А02", "0"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '@' || Shelf_Id || '=' || printf('%g', Quantity), ';') FROM "
                      "D_RevisionCheckLine WHERE Master_Id = 'REV-1-0001'")),
              QStringLiteral("G-00900@SH-1-A02=0"));
    const QString before = books();
    r = call("usp_RevisionLoadItemList", {"1", "REV-1-0001", "2", "", "", "С-01", "1"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("0"));
    EXPECT_EQ(books(), before);
}

TEST_F(WarehouseCheckRoutinesTest, ScansOfAnOpenCheckAreLogged)
{
    const QString before = value(t("SELECT count(*) FROM D_DocumentForCheckLog"));
    QString why;
    EXPECT_FALSE(
        call("usp_wms_LogScan", {"1", "DFC-1-0002", "DFC-1-0002-1", "0001", "A-1001", "1", "MARIA"}, &why).isEmpty())
        << why.toStdString();
    EXPECT_EQ(value(t("SELECT Code || '/' || Item_Id || '/' || printf('%g', Quantity) || '/' || User_Id FROM "
                      "D_DocumentForCheckLog WHERE DocumentForCheckLine_Id = 'DFC-1-0002-1' ORDER BY Id DESC LIMIT 1")),
              QStringLiteral("0001/A-1001/1/MARIA"));
    // A finished check, a line of another item or check: refused, nothing logged.
    for (const QList<const char *> &args :
         {QList<const char *>{"1", "DFC-1-0001", "DFC-1-0001-1", "x", "A-1002", "1", "MARIA"},
          QList<const char *>{"1", "DFC-1-0002", "DFC-1-0002-1", "x", "A-2001", "1", "MARIA"},
          QList<const char *>{"1", "DFC-1-0002", "DFC-1-0003-1", "x", "A-1001", "1", "MARIA"}}) {
        why.clear();
        EXPECT_TRUE(call("usp_wms_LogScan", args, &why).isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(value(t("SELECT count(*) FROM D_DocumentForCheckLog")).toInt(), before.toInt() + 1);
}

TEST_F(WarehouseCheckRoutinesTest, ARevisionPostsItsDifferencesAsAdjustmentsOnce)
{
    auto stock = [this](const char *item) {
        return value(
                   QStringLiteral("SELECT printf('%g', ifnull(sum(Quantity), 0)) FROM G_LItemEntry WHERE Comp_Id = '1' "
                                  "AND BusinessGroup_Id = '2' AND Item_Id = '%1'")
                       .arg(t(item)))
            .toDouble();
    };
    auto unitCost = [this](const char *item) {
        return value(QStringLiteral("SELECT UnitCost FROM N_Item WHERE Comp_Id = '1' AND Id = '%1'").arg(t(item)))
            .toDouble();
    };
    auto post = [this](const QList<const char *> &tail, QString *why) {
        QList<const char *> a{"1", "2", "MARIA", "S-1"};
        a << tail;
        return call("srv_PostRevisionCheck", a, why);
    };
    TLedgerCheck ledger(db);
    const double g = stock("G-00900"), p = stock("A-2001"), other = stock("A-1001");
    // Refused, nothing written: another business group, a kind or choice not known, a user without the finish right.
    struct TCase {
        QList<const char *> tail;
        const char *user;
    };
    const QList<TCase> refused = {
        {{"REV-1-0001", "3", "2", "1"}, "MARIA"}, {{"REV-1-0001", "2", "3", "1"}, "MARIA"},
        {{"REV-1-0001", "2", "2", "2"}, "MARIA"}, {{"REV-1-0001", "2", "2", "1"}, "DEMO"},
        {{"REV-НЯМА", "2", "2", "1"}, "MARIA"},
    };
    for (const TCase &c : refused) {
        const QString before = books();
        const QString stockBefore = value(t("SELECT count(*) || '/' || ifnull(sum(Quantity), 0) FROM G_LItemEntry"));
        QString why;
        QList<const char *> a{"1", "2", c.user, "S-1"};
        a << c.tail;
        EXPECT_TRUE(call("srv_PostRevisionCheck", a, &why).isEmpty()) << c.tail.value(1) << c.user;
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(books(), before);
        EXPECT_EQ(value(t("SELECT count(*) || '/' || ifnull(sum(Quantity), 0) FROM G_LItemEntry")), stockBefore);
    }

    // Kind 2, posted at once: the counted items' stock becomes the count, each difference at the item's unit cost.
    QString why;
    QList<Variant> r = post({"REV-1-0001", "2", "2", "1"}, &why);
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << why.toStdString();
    EXPECT_DOUBLE_EQ(stock("G-00900"), 2.0);
    EXPECT_DOUBLE_EQ(stock("A-2001"), 3.0);
    EXPECT_DOUBLE_EQ(stock("A-1001"), other);
    const double expected = std::round((2.0 - g) * unitCost("G-00900") * 100.0) / 100.0 +
        std::round((3.0 - p) * unitCost("A-2001") * 100.0) / 100.0;
    EXPECT_NEAR(value(t("SELECT sum(CostAmount) FROM G_ValueEntry WHERE Document_Id = 'REV-1-0001'")).toDouble(),
                expected, 0.005);
    EXPECT_EQ(value(t("SELECT State || '/' || PostedDocumentNo FROM D_RevisionCheck WHERE Id = 'REV-1-0001'")),
              t("2/ФЖ-РВ00000001"));
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '=' || EntryType || '/' || printf('%g', Quantity), ';') FROM "
                      "(SELECT * FROM G_ItemJrnlLine_Archive WHERE Document_Id = 'REV-1-0001' ORDER BY Item_Id)")),
              QStringLiteral("A-2001=%1/%2;G-00900=%3/%4")
                  .arg(3.0 - p > 0 ? 2 : 3)
                  .arg(std::abs(3.0 - p))
                  .arg(2.0 - g > 0 ? 2 : 3)
                  .arg(std::abs(2.0 - g)));
    EXPECT_EQ(ledger.Faults(), QStringList());
    // Posted twice: refused.
    const QString before = books();
    why.clear();
    EXPECT_TRUE(post({"REV-1-0001", "2", "2", "1"}, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(books(), before);
}

TEST_F(WarehouseCheckRoutinesTest, ARevisionOfPositiveDifferencesOnlyWritesJournalLines)
{
    // A revision counting more of A-3001 and none of A-1001 than store 2 has.
    const double had = value(t("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '1' AND "
                               "BusinessGroup_Id = '2' AND Item_Id = 'A-3001'"))
                           .toDouble();
    db.ExecScript(
        QStringLiteral("INSERT INTO D_RevisionCheck (Id, Comp_Id, DocumentNo, BusinessGroup_Id, State) VALUES "
                       "('REV-T-1', '1', 'РВ-Т1', '2', 0);"
                       "INSERT INTO D_RevisionCheckLine (Id, Comp_Id, Master_Id, Item_Id, Quantity) VALUES "
                       "('RCL-T-1', '1', 'REV-T-1', 'A-3001', %1), ('RCL-T-2', '1', 'REV-T-1', 'A-1001', 0);")
            .arg(had + 4));
    const QString entries = value(t("SELECT count(*) FROM G_LItemEntry"));
    QString why;
    const QList<Variant> r = call("srv_PostRevisionCheck", {"1", "2", "MARIA", "S-1", "REV-T-1", "2", "1", "0"}, &why);
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << why.toStdString();
    EXPECT_EQ(value(t("SELECT count(*) FROM G_LItemEntry")), entries);
    EXPECT_EQ(value(t("SELECT group_concat(Item_Id || '=' || EntryType || '/' || printf('%g', Quantity), ';') FROM "
                      "G_ItemJournalLine WHERE DocumentNo = 'ФЖ-РВ-Т1'")),
              QStringLiteral("A-3001=2/4"));
    EXPECT_EQ(value(t("SELECT j.JournalType FROM G_ItemJournalLine l JOIN G_ItemJournalBatch j ON j.Id = l.Batch_Id "
                      "WHERE l.DocumentNo = 'ФЖ-РВ-Т1'")),
              QStringLiteral("2"));
    EXPECT_EQ(value(t("SELECT State FROM D_RevisionCheck WHERE Id = 'REV-T-1'")), QStringLiteral("1"));
}

// The check of a purchase through to its posting: a posting while the check runs is refused and the check stays as
// it was; a finish refused writes nothing; once finished, the purchase's posting moves the check to its posted twin
// with its lines, allocation lines and scan log under the same ids, and the open rows go with it (a client's own call
// of the posting gate moves nothing). The books balance.
TEST_F(WarehouseCheckRoutinesTest, APostedDocumentTakesItsFinishedCheckToThePostedTwin)
{
    TLedgerCheck ledger(db);
    QList<Variant> r = call("usp_AddDocumentForCheck", {"1", "PD-1-0001", "3", "MARIA", "2", "0"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("1")) << VarToStr(r.value(1)).toStdString();
    const QString check = value(QStringLiteral("SELECT Id FROM D_DocumentForCheck WHERE Document_Id = 'PD-1-0001'"));
    const QByteArray c = check.toUtf8();
    const QString line = value(QStringLiteral("SELECT Id FROM D_DocumentForCheckLine WHERE Master_Id = '%1' AND "
                                              "Item_Id = 'A-2001'")
                                   .arg(check));
    db.Query(QStringLiteral("UPDATE D_DocumentForCheckLine SET Quantity = DocumentQuantity WHERE Master_Id = ?1"),
             {Variant(check)});
    QString why;
    ASSERT_FALSE(
        call("usp_wms_LogScan", {"1", c.constData(), line.toUtf8().constData(), "0002", "A-2001", "1", "MARIA"}, &why)
            .isEmpty())
        << why.toStdString();
    db.Query(
        QStringLiteral("INSERT INTO D_DocumentForCheckSubDetail (Id, Comp_Id, Master_Id, Line_No, Item_Id, "
                       "DocumentQuantity, DocumentType, DocumentNo) VALUES ('SUB-T-1', '1', ?1, 1, 'A-2001', 6, 3, "
                       "'PD-1-0001')"),
        {Variant(check)});
    // An earlier posted check's scan holds the number the open log gave this one (each log numbers its own).
    db.Query(QStringLiteral("INSERT INTO D_PostDocumentForCheckLog (Id, Comp_Id, DocumentForCheck_Id, Code, Quantity) "
                            "SELECT max(Id), '1', 'PDFC-EARLIER', 'X', 1 FROM D_DocumentForCheckLog WHERE "
                            "DocumentForCheck_Id = ?1"),
             {Variant(check)});
    auto twin = [this] {
        return value(t("SELECT (SELECT count(*) FROM D_DocumentForCheck) || '/' || (SELECT count(*) FROM "
                       "D_DocumentForCheckLine) || '/' || (SELECT count(*) FROM D_DocumentForCheckSubDetail) || '/' || "
                       "(SELECT count(*) FROM D_DocumentForCheckLog) || ' ' || (SELECT count(*) FROM "
                       "D_PostDocumentForCheck) || '/' || (SELECT count(*) FROM D_PostDocumentForCheckLine) || '/' || "
                       "(SELECT count(*) FROM D_PostDocumentForCheckSubDetail) || '/' || (SELECT count(*) FROM "
                       "D_PostDocumentForCheckLog)"));
    };
    auto post = [this](QString *refusal) {
        return call("srv_PostPurchase", {"1", "2", "SYSADMIN", "S-1", "PD-1-0001"}, refusal);
    };
    const QString open = twin();

    // Posted while the check runs: refused by the gate, the check where it was.
    why.clear();
    EXPECT_TRUE(post(&why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(twin(), open);
    // A finish refused (the document of another kind): nothing written.
    const QString before = books();
    r = call("usp_UnlockDocumentFormCheck", {"1", "PD-1-0001", "0", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_EQ(books(), before);
    EXPECT_EQ(twin(), open);

    // Finished, the check stays open until the purchase posts (it can be re-opened meanwhile).
    r = call("usp_UnlockDocumentFormCheck", {"1", "PD-1-0001", "3", "MARIA", "2"});
    ASSERT_EQ(VarToStr(r.value(0)), QStringLiteral("0")) << VarToStr(r.value(1)).toStdString();
    EXPECT_EQ(twin(), open);
    const QString lines = value(QStringLiteral("SELECT group_concat(Id || Item_Id || Line_No || printf('%g/%g', "
                                               "DocumentQuantity, Quantity), ';') FROM (SELECT * FROM "
                                               "D_DocumentForCheckLine WHERE Master_Id = '%1' ORDER BY Id)")
                                    .arg(check));
    const QString log = value(QStringLiteral("SELECT group_concat(Code || Item_Id || User_Id, ';') FROM (SELECT * "
                                             "FROM D_DocumentForCheckLog WHERE DocumentForCheck_Id = '%1' ORDER BY Id)")
                                  .arg(check));
    // Under a session's guard: the gate called by a client itself moves nothing; the posting does.
    Guard(QStringLiteral("1"), true);
    why.clear();
    EXPECT_FALSE(call("usp_RefusePostingInCheck", {"1", "PD-1-0001", "3"}, &why).isEmpty()) << why.toStdString();
    EXPECT_EQ(twin(), open);
    why.clear();
    EXPECT_FALSE(post(&why).isEmpty()) << why.toStdString();
    db.SetGuard(SqlGuardPolicy());
    EXPECT_EQ(
        value(QStringLiteral("SELECT DocumentType || '/' || Document_Id || '/' || Receiver_Id || '/' || "
                             "DocumentNo || '/' || (PostingDate IS NOT NULL) FROM D_PostDocumentForCheck WHERE Id "
                             "= '%1'")
                  .arg(check)),
        t("3/PD-1-0001/1/ДП00000001/1"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Id || Item_Id || Line_No || printf('%g/%g', DocumentQuantity, "
                                   "Quantity), ';') FROM (SELECT * FROM D_PostDocumentForCheckLine WHERE Master_Id = "
                                   "'%1' ORDER BY Id)")
                        .arg(check)),
              lines);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(Code || Item_Id || User_Id, ';') FROM (SELECT * FROM "
                                   "D_PostDocumentForCheckLog WHERE DocumentForCheck_Id = '%1' ORDER BY Id)")
                        .arg(check)),
              log);
    EXPECT_EQ(value(QStringLiteral("SELECT Item_Id || printf('%g', DocumentQuantity) FROM "
                                   "D_PostDocumentForCheckSubDetail WHERE Id = 'SUB-T-1' AND Master_Id = '%1'")
                        .arg(check)),
              QStringLiteral("A-20016"));
    EXPECT_EQ(
        value(QStringLiteral("SELECT (SELECT count(*) FROM D_DocumentForCheck WHERE Id = '%1') + (SELECT count(*) "
                             "FROM D_DocumentForCheckLine WHERE Master_Id = '%1') + (SELECT count(*) FROM "
                             "D_DocumentForCheckSubDetail WHERE Master_Id = '%1') + (SELECT count(*) FROM "
                             "D_DocumentForCheckLog WHERE DocumentForCheck_Id = '%1')")
                  .arg(check)),
        QStringLiteral("0"));
    // Gone from the open checks: it is re-opened no more.
    const QString posted = twin();
    r = call("usp_ReOpenDocumentFormCheck", {"1", c.constData(), "PD-1-0001", "3", "MARIA", "2"});
    EXPECT_EQ(VarToStr(r.value(0)), QStringLiteral("1"));
    EXPECT_EQ(twin(), posted);
    EXPECT_EQ(ledger.Faults(), QStringList());
}

}   // namespace WarehouseCheckRoutinesTestUnit
