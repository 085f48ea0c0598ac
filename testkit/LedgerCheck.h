// The ledger checker of the posting tests: reads a database (the routine tests' in-memory one, or the file of a
// test server opened beside it) and names every way its books do not balance:
//   - a document whose general-ledger debits differ from its credits;
//   - a posted sale invoice whose VAT entries are not its VAT per rate by the document's rule (each rate's VAT
//     computed in the document's currency on the rate's summed base, a base set by hand in place of a line's net
//     value, converted with the invoice's factor; the local base of each rate the sum of its lines' local values),
//     or do not add up to the header's VAT, an invoice with VAT and no VAT entry, and a document whose VAT
//     entries differ from its VAT accounts' entries (4531 debit, 4532 credit);
//   - a contragent entry whose remaining amount (dv_ContragentEntry) is not its amount with its applications, that
//     crossed zero (an amount owed turned into one paid, or the other way), that is closed with an amount left or
//     open with nothing left,
//     or whose application has no counterpart of the opposite amount on the entry it was applied against;
//   - a posted payment line that applies to a document whose contragent entry it is not applied to;
//   - an annulment that does not reverse exactly what its document's posting wrote: a document whose reversing
//     entries (Reversal 1) of an account, item or VAT rate are not the opposite of its own entries there (a payment
//     reversed twice, by its own annulment and again by its invoice's), a payment line or invoice marked annulled
//     whose entries stand unreversed, one still standing whose entries are reversed, and an annulled contragent
//     entry without its reversing entry;
//   - a numbering counter that moved back or went away since the checker last looked, two posted invoices of a
//     company with one number (the posted purchase invoices' table refuses that itself: UNIQUE (Comp_Id,
//     DocumentNo)), and one posted payment number held by the payments of two journals or business groups;
//   - the stock: an item entry without its store (BusinessGroup_Id), a store's or a company's stock of an item as
//     the stock view gives it (G_LItemEntry_0, SLevel 3 and 2) that is not the sum of the entries, and a store's
//     stock of an item below 0 in a company whose setup does not allow it (C_CompanySetup.AllowNegativeQTY 0;
//     services, product class 'УСЛ', keep no stock);
//   - a posted purchase invoice whose VAT entries do not add up to its VAT (nothing when it gives no tax credit), or,
//     with tax credit, whose VAT base at a rate is not its lines' local net value at the rate (a base typed in place
//     of a line's net value counting for it, converted with the invoice's factor);
//   - the asset books: a fixed-asset entry put in the general ledger whose document's ledger entries do not carry its
//     amount (or have none), one kept out of it whose document has ledger entries, an asset's value in a book below 0
//     where the book does not allow it, a document whose reversing asset entries are not the opposite of its own,
//     and a posted fixed-asset line marked annulled whose entries stand unreversed (or one standing, reversed).
// The faults the books have when the checker is made (rows of the demo data) are not counted: Faults() names what
// came after, Known() what was there. Balances() takes the balances a posting moves (general-ledger accounts, VAT by
// rate, contragents, stock of items in the company and in each store, cost of items) so a test can ask
// Restored(before) after an annulment.
//
//   TLedgerCheck ledger(db);            // remembers the counters
//   ... post ...
//   EXPECT_EQ(ledger.Faults(), QStringList());
#pragma once

#include "appserver/db/Database.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>

class TLedgerCheck {
public:
    explicit TLedgerCheck(Database &db) : m_db(db)
    {
        m_series = counters();
        m_known = all();
    }

    // Every fault of the books now that was not there when the checker was made; the counters seen become the ones
    // the next call compares with.
    QStringList Faults()
    {
        QStringList out;
        for (const QString &f : all())
            if (!m_known.contains(f)) out << f;
        return out;
    }
    // The faults the books had when the checker was made.
    const QStringList &Known() const { return m_known; }

private:
    QStringList all()
    {
        QStringList out;
        debitsAndCredits(out);
        vatPerRate(out);
        contragentEntries(out);
        appliedPayments(out);
        reversals(out);
        seriesForward(out);
        stockByStore(out);
        purchaseVat(out);
        assetBooks(out);
        return out;
    }

public:
    // The balances a posting moves, by name ("GL 1/411", "VAT 1/20.00 base", "CE 1/3", "STOCK 1/A-1003", a store's
    // "STORE 1/2/A-1003", ...), in cents (quantities in thousandths); zero balances are left out.
    QMap<QString, qint64> Balances()
    {
        QMap<QString, qint64> b;
        auto take = [&](const char *table, const QString &sql) {
            if (!has(QString::fromLatin1(table))) return;
            for (const auto &r : m_db.Query(sql).rows)
                if (r[1].ToInt64() != 0) b.insert(VarToStr(r[0]), r[1].ToInt64());
        };
        take("G_LEntry",
             QStringLiteral("SELECT 'GL ' || Comp_Id || '/' || GLAccount_Id, "
                            "sum(CAST(round(DebitAmount * 100) AS INTEGER)) - "
                            "sum(CAST(round(CreditAmount * 100) AS INTEGER)) "
                            "FROM G_LEntry GROUP BY Comp_Id, upper(GLAccount_Id)"));
        take("G_VATEntry",
             QStringLiteral("SELECT 'VAT ' || Comp_Id || '/' || printf('%.2f', VATPercent) || ' base', "
                            "sum(CAST(round(VATBase * 100) AS INTEGER)) FROM G_VATEntry "
                            "GROUP BY Comp_Id, printf('%.2f', VATPercent)"));
        take("G_VATEntry",
             QStringLiteral("SELECT 'VAT ' || Comp_Id || '/' || printf('%.2f', VATPercent), "
                            "sum(CAST(round(VATAmount * 100) AS INTEGER)) FROM G_VATEntry "
                            "GROUP BY Comp_Id, printf('%.2f', VATPercent)"));
        take("G_ContragentEntry",
             QStringLiteral("SELECT 'CE ' || Comp_Id || '/' || Contragent_Id, "
                            "sum(CAST(round(Remaining * 100) AS INTEGER)) FROM dv_ContragentEntry "
                            "GROUP BY Comp_Id, upper(Contragent_Id)"));
        take("G_LItemEntry",
             QStringLiteral("SELECT 'STOCK ' || Comp_Id || '/' || Item_Id, "
                            "sum(CAST(round(Quantity * 1000) AS INTEGER)) FROM G_LItemEntry "
                            "GROUP BY Comp_Id, upper(Item_Id)"));
        take("G_LItemEntry",
             QStringLiteral("SELECT 'STORE ' || Comp_Id || '/' || ifnull(BusinessGroup_Id, '') || '/' || Item_Id, "
                            "sum(CAST(round(Quantity * 1000) AS INTEGER)) FROM G_LItemEntry "
                            "GROUP BY Comp_Id, upper(ifnull(BusinessGroup_Id, '')), upper(Item_Id)"));
        take("G_LFAEntry",
             QStringLiteral("SELECT 'FA ' || Comp_Id || '/' || FA_Id || '/' || DepreciationBook_Id, "
                            "sum(CAST(round(Amount * 100) AS INTEGER)) FROM G_LFAEntry "
                            "GROUP BY Comp_Id, upper(FA_Id), upper(DepreciationBook_Id)"));
        take("G_ValueEntry",
             QStringLiteral("SELECT 'COST ' || Comp_Id || '/' || Item_Id, "
                            "sum(CAST(round(CostAmount * 100) AS INTEGER)) FROM G_ValueEntry "
                            "GROUP BY Comp_Id, upper(Item_Id)"));
        return b;
    }

    // The balances that differ from before ("GL 1/411: 0.00 before, 173.66 now"); empty when every one is restored.
    QStringList Restored(const QMap<QString, qint64> &before)
    {
        const QMap<QString, qint64> now = Balances();
        QStringList out;
        QStringList keys = before.keys() + now.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString &k : keys)
            if (before.value(k) != now.value(k))
                out << QStringLiteral("%1: %2 before, %3 now").arg(k, amount(before.value(k)), amount(now.value(k)));
        return out;
    }

private:
    bool has(const QString &table)
    {
        return !m_db.Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 "
                                          "COLLATE NOCASE"),
                           {Variant(table)})
                    .rows.isEmpty();
    }
    static QString amount(qint64 cents) { return QString::number(double(cents) / 100.0, 'f', 2); }
    // n / d (d > 0) rounded half away from zero.
    static qint64 roundedDiv(__int128 n, qint64 d)
    {
        const __int128 a = n < 0 ? -n : n;
        const __int128 m = a / d + (2 * (a % d) >= d ? 1 : 0);
        return qint64(n < 0 ? -m : m);
    }
    bool column(const QString &table, const QString &name)
    {
        return !m_db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"),
                           {Variant(table), Variant(name)})
                    .rows.isEmpty();
    }
    static QString text(const Variant &v) { return VarToStr(v); }
    QList<QList<Variant>> rows(const QString &sql) { return m_db.Query(sql).rows; }

    void debitsAndCredits(QStringList &out)
    {
        if (!has(QStringLiteral("G_LEntry"))) return;
        for (const auto &r : rows(QStringLiteral(
                 "SELECT Comp_Id, Document_Id, max(DocumentNo), sum(CAST(round(DebitAmount * 100) AS INTEGER)) AS d, "
                 "sum(CAST(round(CreditAmount * 100) AS INTEGER)) AS c FROM G_LEntry "
                 "GROUP BY Comp_Id, Document_Id HAVING d <> c ORDER BY 1, 2")))
            out << QStringLiteral("document %1/%2 (%3): debits %4, credits %5")
                       .arg(text(r[0]), text(r[1]), text(r[2]), amount(r[3].ToInt64()), amount(r[4].ToInt64()));
    }

    void vatPerRate(QStringList &out)
    {
        if (!has(QStringLiteral("G_VATEntry"))) return;
        // VAT entries against the VAT accounts' entries of the same document. A posted global sale invoice lists
        // for the ledger the VAT its source invoices put on the accounts: its entries are checked against its lines
        // below, and it has no VAT accounts' entries of its own.
        QString globals = has(QStringLiteral("D_GlobalSaleHeader")) && has(QStringLiteral("D_SaleInvoiceHeader"))
            ? QStringLiteral(" AND v.Document_Id NOT IN (SELECT i.Id FROM D_SaleInvoiceHeader i JOIN "
                             "D_GlobalSaleHeader g ON g.Comp_Id = i.Comp_Id AND g.Id = i.SourceDoc_Id)")
            : QString();
        // So does a posted global sale credit memo for its source credit memos' VAT; its entries (below 0) are
        // checked against its lines below.
        if (has(QStringLiteral("D_GlobalSaleCrMemoHeader")) && has(QStringLiteral("D_SaleCrMemoHeader"))) {
            globals += QStringLiteral(" AND v.Document_Id NOT IN (SELECT m.Id FROM D_SaleCrMemoHeader m JOIN "
                                      "D_GlobalSaleCrMemoHeader g ON g.Comp_Id = m.Comp_Id AND g.Id = "
                                      "m.SourceDoc_Id)");
            // Its VAT entries that are not reversals, rate by rate: the rate's VAT on its lines' summed net value
            // (a factor of 1 here: the demo's global credit memos are in the local currency), below 0.
            for (const auto &r : rows(QStringLiteral(
                     "SELECT m.Comp_Id, m.Id, l.VATPercent, sum(CAST(round(l.TotalValue_LCY * 100) AS INTEGER)), "
                     "ifnull((SELECT sum(CAST(round(e.VATAmount * 100) AS INTEGER)) FROM G_VATEntry e WHERE "
                     "e.Comp_Id = m.Comp_Id AND e.Document_Id = m.Id AND e.Reversal = 0 AND e.VATPercent = "
                     "l.VATPercent), 0) FROM D_SaleCrMemoHeader m JOIN D_GlobalSaleCrMemoHeader g ON g.Comp_Id = "
                     "m.Comp_Id AND g.Id = m.SourceDoc_Id JOIN D_SaleCrMemoLine l ON l.Comp_Id = m.Comp_Id AND "
                     "l.Master_Id = m.Id WHERE m.CurrencyFactor = 1 GROUP BY m.Comp_Id, m.Id, l.VATPercent "
                     "ORDER BY 1, 2, 3"))) {
                const qint64 base = r[3].ToInt64();
                const qint64 rate = qint64(qRound64(r[2].ToDouble() * 100));
                const __int128 n = __int128(base) * rate;
                const qint64 a = qint64((n < 0 ? -n : n) / 10000 + (2 * ((n < 0 ? -n : n) % 10000) >= 10000 ? 1 : 0));
                const qint64 vat = n < 0 ? -a : a;
                if (r[4].ToInt64() != -vat)
                    out << QStringLiteral("global credit memo %1/%2: VAT at %3 %: entries %4, lines' %5")
                               .arg(text(r[0]), text(r[1]), text(r[2]), amount(r[4].ToInt64()), amount(-vat));
            }
        }
        if (has(QStringLiteral("G_LEntry")))
            for (const auto &r :
                 rows(QStringLiteral(
                          "SELECT v.Comp_Id, v.Document_Id, v.vat, ifnull((SELECT sum(CAST(round(CASE WHEN "
                          "g.GLAccount_Id "
                          "LIKE '4532%' THEN CreditAmount - DebitAmount ELSE DebitAmount - CreditAmount END * 100) AS "
                          "INTEGER)) FROM G_LEntry g WHERE g.Comp_Id = v.Comp_Id AND g.Document_Id = v.Document_Id AND "
                          "(g.GLAccount_Id LIKE '4531%' OR g.GLAccount_Id LIKE '4532%')), 0) AS gl "
                          "FROM (SELECT Comp_Id, Document_Id, sum(CAST(round(VATAmount * 100) AS INTEGER)) AS vat "
                          "FROM G_VATEntry GROUP BY Comp_Id, Document_Id) v WHERE v.vat <> gl") +
                      globals + QStringLiteral(" ORDER BY 1, 2")))
                out << QStringLiteral("document %1/%2: VAT entries %3, VAT accounts %4")
                           .arg(text(r[0]), text(r[1]), amount(r[2].ToInt64()), amount(r[3].ToInt64()));
        if (!has(QStringLiteral("D_SaleInvoiceHeader")) || !has(QStringLiteral("D_SaleInvoiceLine"))) return;
        // Each invoice's entries that are not reversals, rate by rate, against its lines, by the document's rule:
        // a rate's VAT is computed in the document's currency on the rate's summed base (a line's base set by hand,
        // else its net value; lines kept without them count their local value at a factor of 1) and converted with
        // the invoice's factor, the local VAT of the rates (in ascending order) being the steps of the converted
        // running sum; a rate's local base is its lines' local values (a base set by hand converted).
        const bool keepsFactor = column(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("CurrencyFactor"));
        const bool keepsBase = column(QStringLiteral("D_SaleInvoiceLine"), QStringLiteral("VATBaseAmount"));
        const auto invoices = rows(
            QStringLiteral(
                "SELECT h.Comp_Id, h.Id, h.DocumentNo, CAST(round(h.TotalValue_LCY * 100) AS INTEGER), "
                "CAST(round(h.TotalVAT_LCY * 100) AS INTEGER), h.Annulled, %1 FROM D_SaleInvoiceHeader h ORDER BY 1, 3")
                .arg(keepsFactor ? QStringLiteral("CAST(round(h.CurrencyFactor * 1000000) AS "
                                                  "INTEGER)")
                                 : QStringLiteral("1000000")));
        for (const auto &h : invoices) {
            const QString where = QStringLiteral("%1/%2").arg(text(h[0]), text(h[2]));
            const qint64 headerVat = h[4].ToInt64() - h[3].ToInt64();
            const qint64 factor = h[6].ToInt64();
            QMap<qint64, qint64> docBase;        // rate (hundredths) -> the document currency's base (cents)
            QMap<qint64, long double> lcyBase;   // rate -> local base (cents, before rounding)
            for (const auto &l :
                 m_db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                           "CAST(round(TotalValue_LCY * 100) AS INTEGER), %1, %2 "
                                           "FROM D_SaleInvoiceLine WHERE Comp_Id = ?1 AND Master_Id = ?2")
                                .arg(keepsBase ? QStringLiteral("CAST(round(TotalValue * 100) AS INTEGER)")
                                               : QStringLiteral("NULL"),
                                     keepsBase ? QStringLiteral("CAST(round(VATBaseAmount * 100) AS "
                                                                "INTEGER)")
                                               : QStringLiteral("NULL")),
                            {h[0], h[1]})
                     .rows) {
                const qint64 rate = l[0].ToInt64(), lcy = l[1].ToInt64();
                if (l[2].IsNull() || l[3].IsNull()) {
                    docBase[rate] += lcy;
                    lcyBase[rate] += lcy;
                } else if (l[3].ToInt64() != l[2].ToInt64()) {
                    docBase[rate] += l[3].ToInt64();
                    lcyBase[rate] += (long double)l[3].ToInt64() * factor / 1000000.0L;
                } else {
                    docBase[rate] += l[2].ToInt64();
                    lcyBase[rate] += lcy;
                }
            }
            QMap<qint64, qint64> base, vat;   // rate -> the local base and VAT the entries should have
            qint64 running = 0;
            for (auto it = docBase.cbegin(); it != docBase.cend(); ++it) {
                const qint64 before = roundedDiv(__int128(running) * factor, 1000000);
                running += roundedDiv(__int128(it.value()) * it.key(), 10000);
                vat.insert(it.key(), roundedDiv(__int128(running) * factor, 1000000) - before);
                const long double b = lcyBase.value(it.key());
                base.insert(it.key(), qint64(b < 0 ? -std::floor(-b + 0.5L) : std::floor(b + 0.5L)));
            }
            QMap<qint64, qint64> eBase, eVat, rBase, rVat;
            for (const auto &e : m_db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                                           "sum(CAST(round(VATBase * 100) AS INTEGER)), "
                                                           "sum(CAST(round(VATAmount * 100) AS INTEGER)), Reversal "
                                                           "FROM G_VATEntry WHERE Comp_Id = ?1 AND Document_Id = ?2 "
                                                           "GROUP BY 1, 4"),
                                            {h[0], h[1]})
                                     .rows) {
                (e[3].ToInt() ? rBase : eBase).insert(e[0].ToInt64(), e[1].ToInt64());
                (e[3].ToInt() ? rVat : eVat).insert(e[0].ToInt64(), e[2].ToInt64());
            }
            if (eBase.isEmpty()) {
                if (headerVat != 0 || h[3].ToInt64() != 0) out << QStringLiteral("invoice %1: no VAT entry").arg(where);
                continue;
            }
            qint64 sum = 0;
            QList<qint64> rates = base.keys() + eBase.keys();
            std::sort(rates.begin(), rates.end());
            rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
            for (qint64 rate : rates) {
                const QString r = QString::number(double(rate) / 100.0, 'f', 2);
                if (eBase.value(rate) != base.value(rate))
                    out << QStringLiteral("invoice %1: VAT base at %2 %: entries %3, lines %4")
                               .arg(where, r, amount(eBase.value(rate)), amount(base.value(rate)));
                if (eVat.value(rate) != vat.value(rate))
                    out << QStringLiteral("invoice %1: VAT at %2 %: entries %3, the base's %4")
                               .arg(where, r, amount(eVat.value(rate)), amount(vat.value(rate)));
                sum += eVat.value(rate);
            }
            if (sum != headerVat)
                out << QStringLiteral("invoice %1: VAT entries %2, the invoice's VAT %3")
                           .arg(where, amount(sum), amount(headerVat));
            // An annulled invoice's reversals take back exactly what its entries gave; one not annulled has none.
            for (qint64 rate : rates)
                if ((h[5].ToInt() != 0 &&
                     (rBase.value(rate) != -eBase.value(rate) || rVat.value(rate) != -eVat.value(rate))) ||
                    (h[5].ToInt() == 0 && (rBase.value(rate) != 0 || rVat.value(rate) != 0)))
                    out << QStringLiteral("invoice %1: reversed VAT at %2 % is %3 of %4")
                               .arg(where, QString::number(double(rate) / 100.0, 'f', 2), amount(rVat.value(rate)),
                                    amount(eVat.value(rate)));
        }
        for (const auto &r : rows(QStringLiteral("SELECT Comp_Id, DocumentNo, count(*) FROM D_SaleInvoiceHeader "
                                                 "GROUP BY Comp_Id, DocumentNo HAVING count(*) > 1")))
            out << QStringLiteral("invoice number %1/%2 is held by %3 invoices")
                       .arg(text(r[0]), text(r[1]), text(r[2]));
    }

    void contragentEntries(QStringList &out)
    {
        if (!has(QStringLiteral("G_ContragentEntry"))) return;
        for (const auto &r : rows(QStringLiteral(
                 "SELECT c.Comp_Id, c.Id, ifnull(v.DocumentNo, c.Document_Id), CAST(round(c.Amount * 100) AS INTEGER) "
                 "AS a, (SELECT ifnull(sum(CAST(round(d.Amount * 100) AS INTEGER)), 0) FROM G_ContragentEntryDetail d "
                 "WHERE d.ContragentEntry_Id = c.Id) AS applied, CAST(round(v.Remaining * 100) AS INTEGER) AS rest, "
                 "c.Opened FROM G_ContragentEntry c JOIN dv_ContragentEntry v ON v.Id = c.Id ORDER BY c.Id"))) {
            const QString where = QStringLiteral("contragent entry %1/%2 (%3)").arg(text(r[0]), text(r[1]), text(r[2]));
            const qint64 a = r[3].ToInt64(), applied = r[4].ToInt64(), rest = r[5].ToInt64();
            if (rest != a + applied)
                out << QStringLiteral("%1: remaining %2, its amount with its applications %3")
                           .arg(where, amount(rest), amount(a + applied));
            if ((a >= 0 && (rest < 0 || rest > a)) || (a < 0 && (rest > 0 || rest < a)))
                out << QStringLiteral("%1: remaining %2 of an amount of %3").arg(where, amount(rest), amount(a));
            if (r[6].ToInt() == 0 && rest != 0)
                out << QStringLiteral("%1: closed with %2 remaining").arg(where, amount(rest));
            if (r[6].ToInt() != 0 && rest == 0 && a != 0)
                out << QStringLiteral("%1: open with nothing remaining").arg(where);
        }
        for (const auto &r : rows(QStringLiteral(
                 "SELECT d.Comp_Id, d.ContragentEntry_Id, d.AppliedCntrEntry_Id, CAST(round(d.Amount * 100) AS "
                 "INTEGER) "
                 "FROM G_ContragentEntryDetail d WHERE d.AppliedCntrEntry_Id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                 "G_ContragentEntryDetail o WHERE o.ContragentEntry_Id = d.AppliedCntrEntry_Id AND "
                 "o.AppliedCntrEntry_Id = d.ContragentEntry_Id AND round(o.Amount + d.Amount, 2) = 0) ORDER BY d.Id")))
            out << QStringLiteral("contragent entry %1/%2: %3 applied against entry %4 without its counterpart")
                       .arg(text(r[0]), text(r[1]), amount(r[3].ToInt64()), text(r[2]));
    }

    void appliedPayments(QStringList &out)
    {
        if (!has(QStringLiteral("G_LJnlLine_Archive")) || !has(QStringLiteral("G_ContragentEntry"))) return;
        // A payment still standing (not annulled) whose document has a contragent entry is applied to it.
        for (const auto &r : rows(QStringLiteral(
                 "SELECT p.Comp_Id, p.Id, p.DocumentNo, p.AppliesToDoc_Id FROM G_LJnlLine_Archive p "
                 "WHERE p.Annul = 0 AND ifnull(p.AppliesToDoc_Id, '') <> '' "
                 "AND EXISTS (SELECT 1 FROM G_ContragentEntry t WHERE t.Comp_Id = p.Comp_Id "
                 "AND t.Document_Id = p.AppliesToDoc_Id AND t.Annul = 0) "
                 "AND NOT EXISTS (SELECT 1 FROM G_ContragentEntry e JOIN G_ContragentEntryDetail d "
                 "ON d.ContragentEntry_Id = e.Id JOIN G_ContragentEntry t ON t.Id = d.AppliedCntrEntry_Id "
                 "WHERE e.Comp_Id = p.Comp_Id AND e.Document_Id = p.Id AND t.Document_Id = p.AppliesToDoc_Id) "
                 "ORDER BY 1, 2")))
            out << QStringLiteral("payment %1/%2 (%3) is not applied to document %4")
                       .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]));
    }

    // Whether a document's entries are reversed exactly once: per account (item, VAT rate) the reversing entries are
    // the opposite of the document's own entries, or there are none.
    void reversals(QStringList &out)
    {
        struct TKind {
            const char *table, *what, *key, *value;
            int scale;   // the value in hundredths (amounts) or thousandths (quantities)
        };
        const TKind kinds[] = {
            {"G_LEntry", "account", "GLAccount_Id", "DebitAmount - CreditAmount", 100},
            {"G_VATEntry", "VAT at", "printf('%.2f', VATPercent)", "VATAmount", 100},
            {"G_LItemEntry", "item", "Item_Id", "Quantity", 1000},
            {"G_LItemEntry", "stock of store/item", "ifnull(BusinessGroup_Id, '') || '/' || Item_Id", "Quantity", 1000},
            {"G_ValueEntry", "cost of item", "Item_Id", "CostAmount", 100},
        };
        auto shown = [](qint64 v, int scale) { return QString::number(double(v) / scale, 'f', scale == 1000 ? 3 : 2); };
        QMap<QString, bool> reversed;   // "company/document" -> whether it has reversing entries
        for (const TKind &k : kinds) {
            const QString table = QString::fromLatin1(k.table);
            if (!has(table)) continue;
            // Per document and key: its own entries, its reversing ones, and whether it has any reversing entry.
            const auto groups = rows(
                QStringLiteral("SELECT Comp_Id, Document_Id, max(DocumentNo), %1, "
                               "sum(CASE WHEN Reversal = 0 THEN CAST(round((%2) * %4) AS INTEGER) ELSE 0 END) AS o, "
                               "sum(CASE WHEN Reversal <> 0 THEN CAST(round((%2) * %4) AS INTEGER) ELSE 0 END) AS r, "
                               "max(Reversal <> 0) FROM %3 GROUP BY Comp_Id, Document_Id, %1 ORDER BY 1, 2, 4")
                    .arg(QString::fromLatin1(k.key), QString::fromLatin1(k.value), table)
                    .arg(k.scale));
            QSet<QString> withReversal;   // the documents of this table with reversing entries at some key
            for (const auto &r : groups) {
                const QString doc = QStringLiteral("%1/%2").arg(text(r[0]), text(r[1]));
                if (r[6].ToInt() != 0) {
                    reversed.insert(doc, true);
                    withReversal.insert(doc);
                } else if (!reversed.contains(doc)) {
                    reversed.insert(doc, false);
                }
                const qint64 own = r[4].ToInt64(), back = r[5].ToInt64();
                if (back != 0 && back != -own)
                    out << QStringLiteral("document %1 (%2): %3 %4 reversed %5 of %6")
                               .arg(doc, text(r[2]), QString::fromUtf8(k.what), text(r[3]), shown(back, k.scale),
                                    shown(own, k.scale));
            }
            // A document with reversing entries at one key has them at every key it has entries at.
            for (const auto &r : groups) {
                const QString doc = QStringLiteral("%1/%2").arg(text(r[0]), text(r[1]));
                if (r[6].ToInt() == 0 && r[4].ToInt64() != 0 && withReversal.contains(doc))
                    out << QStringLiteral("document %1 (%2): %3 %4 not reversed with the rest of the document")
                               .arg(doc, text(r[2]), QString::fromUtf8(k.what), text(r[3]));
            }
        }
        // The documents marked annulled and those standing, against whether their entries are reversed.
        struct TMark {
            const char *table, *annul, *what;
        };
        const TMark marks[] = {{"G_LJnlLine_Archive", "Annul", "payment"},
                               {"D_SaleInvoiceHeader", "Annulled", "invoice"},
                               {"D_PurchInvoiceHeader", "Annul", "purchase invoice"}};
        for (const TMark &m : marks) {
            if (!has(QString::fromLatin1(m.table))) continue;
            for (const auto &r : rows(QStringLiteral("SELECT Comp_Id, Id, DocumentNo, %1 FROM %2 ORDER BY 1, 2")
                                          .arg(QString::fromLatin1(m.annul), QString::fromLatin1(m.table)))) {
                const QString doc = QStringLiteral("%1/%2").arg(text(r[0]), text(r[1]));
                if (!reversed.contains(doc)) continue;
                if (r[3].ToInt() != 0 && !reversed.value(doc))
                    out << QStringLiteral("%1 %2 (%3) is annulled and its entries stand")
                               .arg(QString::fromUtf8(m.what), doc, text(r[2]));
                if (r[3].ToInt() == 0 && reversed.value(doc))
                    out << QStringLiteral("%1 %2 (%3) stands and its entries are reversed")
                               .arg(QString::fromUtf8(m.what), doc, text(r[2]));
            }
        }
        if (!has(QStringLiteral("G_ContragentEntry"))) return;
        // An annulled contragent entry is closed against its reversing one: a document's annulled entries sum to 0.
        for (const auto &r : rows(QStringLiteral(
                 "SELECT Comp_Id, Document_Id, sum(CAST(round(Amount * 100) AS INTEGER)) AS a FROM G_ContragentEntry "
                 "WHERE Annul <> 0 GROUP BY Comp_Id, Document_Id, upper(Contragent_Id) HAVING a <> 0 ORDER BY 1, 2")))
            out << QStringLiteral("contragent entries of document %1/%2: annulled ones sum to %3")
                       .arg(text(r[0]), text(r[1]), amount(r[2].ToInt64()));
    }

    QMap<QString, qint64> counters()
    {
        QMap<QString, qint64> c;
        if (!has(QStringLiteral("N_SeriesNo"))) return c;
        for (const auto &r : rows(QStringLiteral("SELECT Serie_Id || '/' || BusinessGroup_Id, LastNo FROM N_SeriesNo")))
            c.insert(VarToStr(r[0]), r[1].ToInt64());
        return c;
    }

    void seriesForward(QStringList &out)
    {
        // A posted payment's number is given once in the company: the lines of one journal of one business group
        // may share a document's number, the payments of two journals or business groups may not.
        if (has(QStringLiteral("G_LJnlLine_Archive")))
            for (const auto &r : rows(QStringLiteral(
                     "SELECT Comp_Id, DocumentNo, count(DISTINCT ifnull(BusinessGroup_Id, '') || '/' || "
                     "ifnull(JournalBatch_Id, '')) FROM G_LJnlLine_Archive WHERE ifnull(DocumentNo, '') <> '' "
                     "GROUP BY Comp_Id, DocumentNo HAVING count(DISTINCT ifnull(BusinessGroup_Id, '') || '/' || "
                     "ifnull(JournalBatch_Id, '')) > 1")))
                out << QStringLiteral("payment number %1/%2 is held by the payments of %3 journals")
                           .arg(text(r[0]), text(r[1]), text(r[2]));
        const QMap<QString, qint64> now = counters();
        for (auto it = m_series.cbegin(); it != m_series.cend(); ++it) {
            if (!now.contains(it.key()))
                out << QStringLiteral("numbering counter %1 went away (it stood at %2)").arg(it.key()).arg(it.value());
            else if (now.value(it.key()) < it.value())
                out << QStringLiteral("numbering counter %1 moved back from %2 to %3")
                           .arg(it.key())
                           .arg(it.value())
                           .arg(now.value(it.key()));
        }
        m_series = now;
    }

    // The stock of items by store: every entry in a store, the stock view's figures the entries' sums, no store below
    // 0 where its company does not allow it.
    void stockByStore(QStringList &out)
    {
        if (!has(QStringLiteral("G_LItemEntry"))) return;
        for (const auto &r : rows(QStringLiteral("SELECT Comp_Id, Id, Document_Id, Item_Id FROM G_LItemEntry "
                                                 "WHERE ifnull(BusinessGroup_Id, '') = '' ORDER BY Id")))
            out << QStringLiteral("item entry %1/%2 (document %3, item %4) has no store")
                       .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]));
        if (has(QStringLiteral("G_LItemEntry_0"))) {
            // Each level's rows against the entries' sums, both ways (a row missing on either side is a difference);
            // codes in capitals, as the ledgers compare them without regard to case.
            const QString entries = QStringLiteral(
                "SELECT 3 AS l, upper(Comp_Id) AS c, upper(ifnull(BusinessGroup_Id, '')) AS g, upper(Item_Id) AS i, "
                "sum(CAST(round(Quantity * 1000) AS INTEGER)) AS q FROM G_LItemEntry "
                "GROUP BY upper(Comp_Id), upper(ifnull(BusinessGroup_Id, '')), upper(Item_Id) "
                "UNION ALL SELECT 2, upper(Comp_Id), '', upper(Item_Id), sum(CAST(round(Quantity * 1000) AS INTEGER)) "
                "FROM G_LItemEntry GROUP BY upper(Comp_Id), upper(Item_Id)");
            const QString view = QStringLiteral(
                "SELECT SLevel AS l, upper(fComp_Id) AS c, upper(fBusinessGroup_Id) AS g, upper(fItem_Id) AS i, "
                "CAST(round(sQuantity * 1000) AS INTEGER) AS q FROM G_LItemEntry_0 WHERE SLevel IN (2, 3) "
                "AND fPostingdate = '17530101'");
            for (const auto &r :
                 rows(QStringLiteral("SELECT l, c, g, i, (SELECT sum(x.q) FROM (%1) x WHERE x.l = d.l AND x.c = d.c "
                                     "AND x.g = d.g AND x.i = d.i), (SELECT sum(v.q) FROM (%2) v WHERE v.l = d.l AND "
                                     "v.c = d.c AND v.g = d.g AND v.i = d.i) FROM (SELECT * FROM (SELECT * FROM (%1) "
                                     "EXCEPT SELECT * FROM (%2)) UNION SELECT * FROM (SELECT * FROM (%2) EXCEPT "
                                     "SELECT * FROM (%1))) d "
                                     "GROUP BY l, c, g, i ORDER BY 1, 2, 3, 4")
                          .arg(entries, view))) {
                auto quantity = [](const Variant &v) {
                    return v.IsNull() ? QStringLiteral("none") : QString::number(double(v.ToInt64()) / 1000.0, 'f', 3);
                };
                const QString where = r[0].ToInt() == 3 ? QStringLiteral("store %1/%2").arg(text(r[1]), text(r[2]))
                                                        : QStringLiteral("company %1").arg(text(r[1]));
                out << QStringLiteral("stock of item %1 in %2: the view gives %3, the entries %4")
                           .arg(text(r[3]), where, quantity(r[5]), quantity(r[4]));
            }
        }
        if (!has(QStringLiteral("C_CompanySetup"))) return;
        const QString services = has(QStringLiteral("N_Item"))
            ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM N_Item n WHERE n.Comp_Id = e.Comp_Id AND n.Id = e.Item_Id "
                             "AND n.ProductClass_Id = 'УСЛ')")
            : QString();
        for (const auto &r : rows(QStringLiteral("SELECT e.Comp_Id, ifnull(e.BusinessGroup_Id, ''), e.Item_Id, "
                                                 "sum(CAST(round(e.Quantity * 1000) AS INTEGER)) AS q FROM "
                                                 "G_LItemEntry e JOIN C_CompanySetup s ON s.Id = e.Comp_Id WHERE "
                                                 "s.AllowNegativeQTY = 0%1 GROUP BY e.Comp_Id, "
                                                 "upper(ifnull(e.BusinessGroup_Id, '')), upper(e.Item_Id) HAVING q < 0 "
                                                 "ORDER BY 1, 2, 3")
                                      .arg(services)))
            out << QStringLiteral("stock of item %3 in store %1/%2 is %4, below 0, and the company allows no negative "
                                  "stock")
                       .arg(text(r[0]), text(r[1]), text(r[2]),
                            QString::number(double(r[3].ToInt64()) / 1000.0, 'f', 3));
    }

    // A posted purchase invoice's VAT entries (not the reversing ones) add up to its VAT, or to nothing when the
    // invoice gives no tax credit (its VAT is then in the entries' bases).
    void assetBooks(QStringList &out)
    {
        if (!has(QStringLiteral("G_LFAEntry"))) return;
        // Each side of a document's standing entries: the asset entries' amounts against the ledger's debits.
        for (const auto &r : rows(QStringLiteral(
                 "SELECT f.Comp_Id, f.Document_Id, max(f.DocumentNo), max(f.GLIntegrated), min(f.GLIntegrated), "
                 "sum(abs(CAST(round(f.Amount * 100) AS INTEGER))), (SELECT sum(CAST(round(e.DebitAmount * 100) AS "
                 "INTEGER)) FROM G_LEntry e WHERE e.Comp_Id = f.Comp_Id AND e.Document_Id = f.Document_Id AND "
                 "e.Reversal = 0) FROM G_LFAEntry f WHERE f.Reversal = 0 GROUP BY f.Comp_Id, f.Document_Id "
                 "ORDER BY 1, 2"))) {
            const QString doc = QStringLiteral("%1/%2 (%3)").arg(text(r[0]), text(r[1]), text(r[2]));
            if (r[3].ToInt() == 1 && r[4].ToInt() == 1 && (r[6].IsNull() || r[6].ToInt64() < r[5].ToInt64()))
                out << QStringLiteral("asset document %1: in the ledger with %2, its asset entries carry %3")
                           .arg(doc, amount(r[6].IsNull() ? 0 : r[6].ToInt64()), amount(r[5].ToInt64()));
            if (r[3].ToInt() == 0 && !r[6].IsNull())
                out << QStringLiteral("asset document %1: kept out of the ledger, yet it has ledger entries").arg(doc);
        }
        if (has(QStringLiteral("N_DepreciationBook")))
            for (const auto &r : rows(QStringLiteral(
                     "SELECT f.Comp_Id, f.FA_Id, f.DepreciationBook_Id, sum(CAST(round(f.Amount * 100) AS INTEGER)) "
                     "AS v FROM G_LFAEntry f LEFT JOIN N_DepreciationBook b ON b.Comp_Id = f.Comp_Id AND b.Id = "
                     "f.DepreciationBook_Id WHERE ifnull(b.AllowDeprBelowZero, 0) = 0 GROUP BY f.Comp_Id, "
                     "upper(f.FA_Id), upper(f.DepreciationBook_Id) HAVING v < 0 ORDER BY 1, 2, 3")))
                out << QStringLiteral("asset %1/%2 in book %3: value %4 below 0")
                           .arg(text(r[0]), text(r[1]), text(r[2]), amount(r[3].ToInt64()));
        for (const auto &r : rows(QStringLiteral(
                 "SELECT Comp_Id, Document_Id, FA_Id, DepreciationBook_Id, "
                 "sum(CASE WHEN Reversal = 0 THEN CAST(round(Amount * 100) AS INTEGER) ELSE 0 END) AS a, "
                 "sum(CASE WHEN Reversal = 1 THEN CAST(round(Amount * 100) AS INTEGER) ELSE 0 END) AS r, "
                 "max(Reversal) AS m FROM G_LFAEntry GROUP BY Comp_Id, Document_Id, upper(FA_Id), "
                 "upper(DepreciationBook_Id) HAVING m = 1 AND a + r <> 0 ORDER BY 1, 2")))
            out << QStringLiteral("asset document %1/%2: %3 in book %4 reversed by %5 of %6")
                       .arg(text(r[0]), text(r[1]), text(r[2]), text(r[3]), amount(r[5].ToInt64()),
                            amount(r[4].ToInt64()));
        if (has(QStringLiteral("G_FAJnlLine_Archive")))
            for (const auto &r : rows(QStringLiteral(
                     "SELECT a.Comp_Id, a.DocumentNo, a.Annul, (SELECT count(*) FROM G_LFAEntry f WHERE f.Comp_Id = "
                     "a.Comp_Id AND f.Document_Id = a.Id AND f.Reversal = 1) AS r FROM G_FAJnlLine_Archive a "
                     "WHERE (a.Annul = 1) <> (r > 0) ORDER BY 1, 2")))
                out << QStringLiteral("posted asset line %1/%2: %3")
                           .arg(text(r[0]), text(r[1]),
                                r[2].ToInt() == 1 ? QStringLiteral("annulled, its entries stand")
                                                  : QStringLiteral("standing, its entries reversed"));
    }

    void purchaseVat(QStringList &out)
    {
        if (!has(QStringLiteral("D_PurchInvoiceHeader")) || !has(QStringLiteral("G_VATEntry")) ||
            !column(QStringLiteral("D_PurchInvoiceHeader"), QStringLiteral("VATValue_LCY")))
            return;
        for (const auto &r : rows(QStringLiteral(
                 "SELECT h.Comp_Id, h.DocumentNo, CAST(round(h.VATValue_LCY * 100) AS INTEGER) AS vat, "
                 "(SELECT sum(CAST(round(v.VATAmount * 100) AS INTEGER)) FROM G_VATEntry v WHERE "
                 "v.Comp_Id = h.Comp_Id AND v.Document_Id = h.Id AND v.Reversal = 0) AS e "
                 "FROM D_PurchInvoiceHeader h WHERE e IS NOT NULL AND e <> vat AND e <> 0 ORDER BY 1, 2")))
            out << QStringLiteral("purchase invoice %1/%2: VAT entries %3, the invoice's VAT %4")
                       .arg(text(r[0]), text(r[1]), amount(r[3].ToInt64()), amount(r[2].ToInt64()));
        // With tax credit each rate's base is its lines' local net value, a line's VAT base typed in place of its
        // net value counting for it: the rate's typed bases taken together into local currency at the invoice's
        // factor (1 without a currency).
        if (!has(QStringLiteral("D_PurchInvoiceLine"))) return;
        const bool keepsBase = column(QStringLiteral("D_PurchInvoiceLine"), QStringLiteral("VATBaseAmount"));
        const QString typed = keepsBase
            ? QStringLiteral("(l.VATBaseAmount IS NOT NULL AND CAST(round(l.VATBaseAmount * "
                             "100) AS INTEGER) <> CAST(round(l.TotalValue * 100) AS "
                             "INTEGER))")
            : QStringLiteral("0");
        for (
            const auto &r : rows(
                QStringLiteral(
                    "SELECT h.Comp_Id, h.DocumentNo, b.rate, b.base, ifnull((SELECT sum(CASE WHEN %1 THEN 0 ELSE "
                    "CAST(round(l.TotalValue_LCY * 100) AS INTEGER) END) + CAST(round(ifnull(sum(CASE WHEN %1 THEN "
                    "CAST(round(l.VATBaseAmount * 100) AS INTEGER) END), 0) * CASE WHEN ifnull(h.Currency_Id, '') = '' "
                    "THEN 1 ELSE h.CurrencyFactor END) AS INTEGER) FROM D_PurchInvoiceLine l WHERE l.Comp_Id = "
                    "h.Comp_Id AND l.Master_Id = h.Id AND CAST(round(l.VATPercent * 100) AS INTEGER) = b.rate), 0) AS "
                    "lines FROM D_PurchInvoiceHeader h JOIN (SELECT Comp_Id, Document_Id, CAST(round(VATPercent * 100) "
                    "AS INTEGER) AS rate, sum(CAST(round(VATBase * 100) AS INTEGER)) AS base FROM G_VATEntry WHERE "
                    "Reversal = 0 GROUP BY Comp_Id, Document_Id, rate) b ON b.Comp_Id = h.Comp_Id AND b.Document_Id = "
                    "h.Id WHERE (SELECT sum(v.VATAmount) FROM G_VATEntry v WHERE v.Comp_Id = h.Comp_Id AND "
                    "v.Document_Id = h.Id AND v.Reversal = 0) <> 0 AND b.base <> lines ORDER BY 1, 2, 3")
                    .arg(typed)))
            out << QStringLiteral("purchase invoice %1/%2: VAT base at %3 %: entries %4, lines %5")
                       .arg(text(r[0]), text(r[1]), QString::number(double(r[2].ToInt64()) / 100.0, 'f', 2),
                            amount(r[3].ToInt64()), amount(r[4].ToInt64()));
    }

    Database &m_db;
    QMap<QString, qint64> m_series;
    QStringList m_known;
};
