-- The sums of the demo charts of accounts once every package's demo entries and postings are in, as
-- "Проверка сметки сумиране край" (sp_SetAccountSums) works them out: a posting account's debits and credits are
-- its entries', a total's those of the posting accounts its Totaling names (codes and from..to ranges joined by "|",
-- an empty end open).
UPDATE G_LAccount
SET DebitAmount = ifnull((SELECT round(total(e.DebitAmount), 2) FROM G_LEntry e
                          WHERE e.Comp_Id = G_LAccount.Comp_Id AND e.GLAccount_Id = G_LAccount.Id), 0),
    CreditAmount = ifnull((SELECT round(total(e.CreditAmount), 2) FROM G_LEntry e
                           WHERE e.Comp_Id = G_LAccount.Comp_Id AND e.GLAccount_Id = G_LAccount.Id), 0)
WHERE AccountType = 0;

CREATE TEMP TABLE demo_totaling AS
WITH RECURSIVE parts(Comp_Id, Id, part, rest) AS (
    SELECT Comp_Id, Id, NULL, ifnull(Totaling, '') || '|' FROM G_LAccount WHERE AccountType = 2
    UNION ALL
    SELECT Comp_Id, Id, trim(substr(rest, 1, instr(rest, '|') - 1)), substr(rest, instr(rest, '|') + 1)
    FROM parts WHERE rest <> ''
)
SELECT Comp_Id, Id,
       CASE WHEN instr(part, '..') > 0 THEN trim(substr(part, 1, instr(part, '..') - 1)) ELSE part END AS lo,
       CASE WHEN instr(part, '..') > 0 THEN trim(substr(part, instr(part, '..') + 2)) ELSE part END AS hi,
       instr(part, '..') > 0 AS isRange
FROM parts WHERE part IS NOT NULL AND part <> '';

UPDATE G_LAccount
SET DebitAmount = ifnull((SELECT round(total(p.DebitAmount), 2) FROM G_LAccount p
                          WHERE p.Comp_Id = G_LAccount.Comp_Id AND p.AccountType = 0 AND EXISTS (
                              SELECT 1 FROM demo_totaling t WHERE t.Comp_Id = G_LAccount.Comp_Id AND t.Id = G_LAccount.Id
                                AND ((t.isRange = 0 AND upper(p.Id) = upper(t.lo))
                                     OR (t.isRange = 1 AND (t.lo = '' OR upper(p.Id) >= upper(t.lo))
                                         AND (t.hi = '' OR upper(p.Id) <= upper(t.hi)))))), 0),
    CreditAmount = ifnull((SELECT round(total(p.CreditAmount), 2) FROM G_LAccount p
                           WHERE p.Comp_Id = G_LAccount.Comp_Id AND p.AccountType = 0 AND EXISTS (
                               SELECT 1 FROM demo_totaling t WHERE t.Comp_Id = G_LAccount.Comp_Id AND t.Id = G_LAccount.Id
                                 AND ((t.isRange = 0 AND upper(p.Id) = upper(t.lo))
                                      OR (t.isRange = 1 AND (t.lo = '' OR upper(p.Id) >= upper(t.lo))
                                          AND (t.hi = '' OR upper(p.Id) <= upper(t.hi)))))), 0)
WHERE AccountType = 2;

UPDATE G_LAccount SET DebitAmount = 0, CreditAmount = 0 WHERE AccountType NOT IN (0, 2);
UPDATE G_LAccount SET Balance = round(DebitAmount - CreditAmount, 2);

DROP TABLE demo_totaling;
