// The ledger checker of the posting tests: reads a database (the routine tests' in-memory one, or the file of a
// test server opened beside it) and names every way its books do not balance:
//   - a document whose general-ledger debits differ from its credits;
//   - a posted sale invoice whose VAT entries are not its VAT per rate (the base of each rate the sum of its lines
//     at that rate, the VAT of each rate the base times the rate, one rate taking the cents the rounding of the
//     header leaves, the whole the header's VAT), an invoice with VAT and no VAT entry, and a document whose VAT
//     entries differ from its VAT accounts' entries (4531 debit, 4532 credit);
//   - a contragent entry whose remaining amount (dv_ContragentEntry) is not its amount with its applications, that
//     crossed zero (an amount owed turned into one paid, or the other way), that is closed with an amount left or
//     open with nothing left,
//     or whose application has no counterpart of the opposite amount on the entry it was applied against;
//   - a posted payment line that applies to a document whose contragent entry it is not applied to;
//   - a numbering counter that moved back or went away since the checker last looked, and two posted invoices of a
//     company with one number.
// The faults the books have when the checker is made (rows of the demo data) are not counted: Faults() names what
// came after, Known() what was there. Balances() takes the balances a posting moves (general-ledger accounts, VAT by rate, contragents, stock and
// cost of items) so a test can ask Restored(before) after an annulment.
//
//   TLedgerCheck ledger(db);            // remembers the counters
//   ... post ...
//   EXPECT_EQ(ledger.Faults(), QStringList());
#pragma once

#include "appserver/db/Database.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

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
        seriesForward(out);
        return out;
    }

public:
    // The balances a posting moves, by name ("GL 1/411", "VAT 1/20.00 base", "CE 1/3", "STOCK 1/A-1003", ...), in
    // cents (quantities in thousandths); zero balances are left out.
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
        // VAT entries against the VAT accounts' entries of the same document.
        if (has(QStringLiteral("G_LEntry")))
            for (const auto &r : rows(QStringLiteral(
                     "SELECT v.Comp_Id, v.Document_Id, v.vat, ifnull((SELECT sum(CAST(round(CASE WHEN g.GLAccount_Id "
                     "LIKE '4532%' THEN CreditAmount - DebitAmount ELSE DebitAmount - CreditAmount END * 100) AS "
                     "INTEGER)) FROM G_LEntry g WHERE g.Comp_Id = v.Comp_Id AND g.Document_Id = v.Document_Id AND "
                     "(g.GLAccount_Id LIKE '4531%' OR g.GLAccount_Id LIKE '4532%')), 0) AS gl "
                     "FROM (SELECT Comp_Id, Document_Id, sum(CAST(round(VATAmount * 100) AS INTEGER)) AS vat "
                     "FROM G_VATEntry GROUP BY Comp_Id, Document_Id) v WHERE v.vat <> gl ORDER BY 1, 2")))
                out << QStringLiteral("document %1/%2: VAT entries %3, VAT accounts %4")
                           .arg(text(r[0]), text(r[1]), amount(r[2].ToInt64()), amount(r[3].ToInt64()));
        if (!has(QStringLiteral("D_SaleInvoiceHeader")) || !has(QStringLiteral("D_SaleInvoiceLine"))) return;
        // Each invoice's entries that are not reversals, rate by rate, against its lines.
        const auto invoices = rows(QStringLiteral(
            "SELECT h.Comp_Id, h.Id, h.DocumentNo, CAST(round(h.TotalValue_LCY * 100) AS INTEGER), "
            "CAST(round(h.TotalVAT_LCY * 100) AS INTEGER), h.Annulled FROM D_SaleInvoiceHeader h ORDER BY 1, 3"));
        for (const auto &h : invoices) {
            const QString where = QStringLiteral("%1/%2").arg(text(h[0]), text(h[2]));
            const qint64 headerVat = h[4].ToInt64() - h[3].ToInt64();
            QMap<qint64, qint64> base;   // rate (hundredths) -> base (cents), from the lines
            for (const auto &l : m_db.Query(QStringLiteral("SELECT CAST(round(VATPercent * 100) AS INTEGER), "
                                                           "sum(CAST(round(TotalValue_LCY * 100) AS INTEGER)) "
                                                           "FROM D_SaleInvoiceLine WHERE Comp_Id = ?1 AND "
                                                           "Master_Id = ?2 GROUP BY 1"),
                                            {h[0], h[1]})
                                     .rows)
                base.insert(l[0].ToInt64(), l[1].ToInt64());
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
            int off = 0;
            QList<qint64> rates = base.keys() + eBase.keys();
            std::sort(rates.begin(), rates.end());
            rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
            for (qint64 rate : rates) {
                const QString r = QString::number(double(rate) / 100.0, 'f', 2);
                if (eBase.value(rate) != base.value(rate))
                    out << QStringLiteral("invoice %1: VAT base at %2 %: entries %3, lines %4")
                               .arg(where, r, amount(eBase.value(rate)), amount(base.value(rate)));
                const __int128 n = __int128(base.value(rate)) * rate;
                const qint64 a = qint64((n < 0 ? -n : n) / 10000 + (2 * ((n < 0 ? -n : n) % 10000) >= 10000 ? 1 : 0));
                const qint64 expected = n < 0 ? -a : a;
                const qint64 diff = eVat.value(rate) - expected;
                if (diff != 0 && (++off > 1 || qAbs(diff) > rates.size()))
                    out << QStringLiteral("invoice %1: VAT at %2 %: entries %3, the base's %4")
                               .arg(where, r, amount(eVat.value(rate)), amount(expected));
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

    Database &m_db;
    QMap<QString, qint64> m_series;
    QStringList m_known;
};
