-- A large item journal for the benchmark and its test: batch IJB-1-BIG ("ГОЛЯМА", company 1, item journal) with
-- 200,000 lines over the demo items of company 1. Not part of the demo database: run on request over a database
-- made with the demo data, in one transaction (docs/demo-data.md, "A large item journal").
INSERT INTO G_ItemJournalBatch (Id, Comp_Id, Batchname, Description, JournalType, IsDefault, Series_Id,
                                Post_Series_Id, C_User_Id, C_Datetime)
VALUES ('IJB-1-BIG', '1', 'ГОЛЯМА', 'Годишни движения (200 000 реда)', 0, 0, 'IJN', 'IJNP', 'SYSADMIN',
        '20240101 00:00:00');

WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000),
     items(k, Id, UnitCost) AS (
         SELECT ROW_NUMBER() OVER (ORDER BY Id) - 1, Id, UnitCost FROM N_Item WHERE Comp_Id = '1'),
     itemCount(c) AS (SELECT COUNT(*) FROM items)
INSERT INTO G_ItemJournalLine (Id, Comp_Id, Batch_Id, Line_No, PostingDate, DocumentNo, EntryType, Item_Id,
                               Description, Series_Id, Post_Series_Id, Quantity, QtyPerUnit, Quantity_Base,
                               InvoicedQuantity, UnitAmount, Amount, IndirectCost, UnitCost, BusinessGroup_Id,
                               C_User_Id, C_Datetime)
SELECT printf('IJL-BIG-%06d', n.i), '1', 'IJB-1-BIG', n.i,
       strftime('%Y%m%d', '2024-01-01', '+' || ((n.i - 1) % 366) || ' days'),
       printf('ЖА%08d', (n.i - 1) / 10 + 1), (n.i % 4), items.Id, 'Движение ' || n.i, 'IJN', 'IJNP',
       (n.i % 50) + 1, 1, (n.i % 50) + 1, (n.i % 50) + 1, items.UnitCost,
       round(((n.i % 50) + 1) * items.UnitCost, 2), 0, items.UnitCost, '1', 'SYSADMIN', '20240101 00:00:00'
FROM n, itemCount JOIN items ON items.k = n.i % itemCount.c;
