-- What the demo ledger entries carry beside their amounts, once every package's demo entries are in, worked out as
-- the posting kit works it out for the entries a posting writes (CompleteGLEntries, base/server/PostingKit.h; a
-- server test compares the two): the document kind, the balancing account, the source, the amounts in the
-- document's currency and the VAT groups of a document with VAT entries; and the transaction number and the
-- document's day the kit writes with each entry.
-- One transaction number per document, in the order of the documents' first entries, and the posting day as the
-- document's day.
UPDATE G_LEntry
SET TransactionNo = (SELECT count(DISTINCT o.Document_Id) FROM G_LEntry o
                     WHERE o.Comp_Id = G_LEntry.Comp_Id AND o.Reversal = 0
                       AND (SELECT min(x.Id) FROM G_LEntry x WHERE x.Comp_Id = o.Comp_Id
                                                               AND x.Document_Id = o.Document_Id)
                           <= (SELECT min(y.Id) FROM G_LEntry y WHERE y.Comp_Id = G_LEntry.Comp_Id
                                                                  AND y.Document_Id = G_LEntry.Document_Id)),
    DocumentDate = coalesce(DocumentDate, substr(PostingDate, 1, 8))
WHERE Reversal = 0 AND TransactionNo IS NULL;

UPDATE G_LEntry
SET DocumentType = coalesce((SELECT c.DocumentType FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id
                                AND c.Document_Id = G_LEntry.Document_Id ORDER BY c.Id LIMIT 1),
                            (SELECT CASE d.DocType WHEN '03' THEN 2 WHEN '02' THEN 3 ELSE 1 END FROM G_VATDocument d
                             WHERE d.Comp_Id = G_LEntry.Comp_Id AND d.Document_Id = G_LEntry.Document_Id LIMIT 1), 0),
    Bal_AccountNo = (SELECT o.GLAccount_Id FROM G_LEntry o
                     WHERE o.Comp_Id = G_LEntry.Comp_Id AND o.Document_Id = G_LEntry.Document_Id
                       AND o.Reversal = G_LEntry.Reversal AND o.TransactionNo IS G_LEntry.TransactionNo
                       AND (o.DebitAmount > o.CreditAmount) <> (G_LEntry.DebitAmount > G_LEntry.CreditAmount)
                     ORDER BY abs(o.DebitAmount - o.CreditAmount) DESC, o.Id LIMIT 1),
    SourceNo = coalesce((SELECT c.Contragent_Id FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id
                            AND c.Document_Id = G_LEntry.Document_Id ORDER BY c.Id LIMIT 1), SourceNo)
WHERE Reversal = 0;

UPDATE G_LEntry
SET Bal_AccountType = CASE WHEN Bal_AccountNo IS NULL THEN NULL ELSE 2 END,
    SourceType = CASE WHEN SourceNo IS NULL THEN SourceType ELSE 1 END,
    Add_CurrencyDebitAmount = round(DebitAmount * coalesce((SELECT abs(CAST(c.Amount_ACY AS REAL) / c.Amount)
        FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id AND c.Document_Id = G_LEntry.Document_Id
          AND c.Amount_ACY IS NOT NULL AND c.Amount <> 0 ORDER BY c.Id LIMIT 1), 1), 2),
    Add_CurrencyCreditAmount = round(CreditAmount * coalesce((SELECT abs(CAST(c.Amount_ACY AS REAL) / c.Amount)
        FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id AND c.Document_Id = G_LEntry.Document_Id
          AND c.Amount_ACY IS NOT NULL AND c.Amount <> 0 ORDER BY c.Id LIMIT 1), 1), 2),
    VATBus_PostingGroup = CASE WHEN NOT EXISTS (SELECT 1 FROM G_VATEntry v WHERE v.Comp_Id = G_LEntry.Comp_Id
                                                   AND v.Document_Id = G_LEntry.Document_Id AND v.Reversal = 0)
        THEN NULL
        ELSE coalesce((SELECT nullif(trim(n.VATBus_PostingGroup), '') FROM N_Contragent n WHERE n.Id = (
                          SELECT c.Contragent_Id FROM G_ContragentEntry c WHERE c.Comp_Id = G_LEntry.Comp_Id
                            AND c.Document_Id = G_LEntry.Document_Id ORDER BY c.Id LIMIT 1)),
                      (SELECT s.VATBus_PostingGroup FROM G_VATPostingSetup s LEFT JOIN C_GLSetup g ON g.Id = s.Comp_Id
                       WHERE s.Comp_Id = G_LEntry.Comp_Id AND s.VATPercent = (
                           SELECT v.VATPercent FROM G_VATEntry v WHERE v.Comp_Id = G_LEntry.Comp_Id
                             AND v.Document_Id = G_LEntry.Document_Id AND v.Reversal = 0
                           ORDER BY abs(v.VATBase) DESC, v.Id LIMIT 1)
                       ORDER BY s.VATBus_PostingGroup IS g.VATBus_PostingGroup DESC, s.VATBus_PostingGroup
                       LIMIT 1)) END
WHERE Reversal = 0;

UPDATE G_LEntry SET Additional_CurrencyAmount = Add_CurrencyDebitAmount - Add_CurrencyCreditAmount WHERE Reversal = 0;

UPDATE G_LEntry
SET VATProd_PostingGroup = (SELECT s.VATProd_PostingGroup FROM G_VATPostingSetup s
                            WHERE s.Comp_Id = G_LEntry.Comp_Id AND s.VATBus_PostingGroup = G_LEntry.VATBus_PostingGroup
                              AND s.VATPercent = (SELECT v.VATPercent FROM G_VATEntry v
                                                  WHERE v.Comp_Id = G_LEntry.Comp_Id
                                                    AND v.Document_Id = G_LEntry.Document_Id AND v.Reversal = 0
                                                  ORDER BY abs(v.VATBase) DESC, v.Id LIMIT 1)
                            ORDER BY s.VATProd_PostingGroup LIMIT 1)
WHERE Reversal = 0;
