-- The wholesale sub-types of both demo companies: sale documents (107) and credit memos (108) numbered from a draft
-- series of their own and posted into a posted series of their own (N_SubDocument.Post_Series_Id), so the posted
-- demo documents below leave the numbers of the common series as they are. The drafts SD-n-W001 are posted while
-- the demo database is made (postings.json); the credit memos on them are written once their invoices are posted
-- (crmemos.posted.sql) and posted by the memos' postings.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SWH', '1', 'Продажби на едро', 'ЕД', 10, 1, 1),
    ('SWH2', '2', 'Продажби на едро', 'ЕД', 10, 1, 1),
    ('SINVW', '1', 'Осчетоводени продажби на едро', '', 10, 2090000001, 1),
    ('SINVW2', '2', 'Осчетоводени продажби на едро', '', 10, 3090000001, 1),
    ('SGCW', '1', 'Осчетоводени глобални кредитни известия на едро', '', 10, 2095000001, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SWH', '1', 1),
    ('SWH2', '1', 1);

INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod, Post_Series_Id) VALUES
    ('107', '1', '107', 'Продажба на едро', 'Документ за продажба на едро', 0, 1, 'SWH', NULL, 'SINVW'),
    ('108', '1', '108', 'Кредитно известие на едро', 'Кредитно известие за продажба на едро', 0, 2, 'SWH', NULL,
     'SINVW'),
    ('107', '2', '107', 'Продажба на едро', 'Документ за продажба на едро', 0, 1, 'SWH2', NULL, 'SINVW2'),
    ('108', '2', '108', 'Кредитно известие на едро', 'Кредитно известие за продажба на едро', 0, 2, 'SWH2', NULL,
     'SINVW2');

-- The wholesale invoices the demo posts: company 1's of two generated items of the central store to Стройинвест Варна
-- АД, company 2's to its customer, and one of company 1 outside the VAT ledger (the customers are among the first
-- demo contragents, which every test server keeps).
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, DocSubType_Id,
                          TotalValue_LCY, TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('SD-1-W001', '1', 2, '1', 'SWH', 'ЕД00000001', '20240612', 0, '2', 'БАНКА', 0, 0, 'BGN', '107', 0, 0,
     'Доставка на обект', 'DEMO', '20240612 10:30:00', '1'),
    ('SD-2-W001', '2', 2, '1', 'SWH2', 'ЕД00000001', '20240613', 0, '7', 'БАНКА', 0, 0, 'BGN', '107', 0, 0,
     NULL, 'DEMO', '20240613 11:15:00', '1'),
    ('SD-1-W002', '1', 2, '1', 'SWH', 'ЕД00000004', '20240620', 0, '2', 'БАНКА', 0, 0, 'BGN', '107', 0, 0,
     'Без дневник по ДДС: за глобална фактура', 'DEMO', '20240620 15:00:00', '1');

-- SD-1-W002 stays out of the VAT ledger (a source of a global invoice).
UPDATE D_SaleHeader SET DoNotIncInVATLedger = 1 WHERE Comp_Id = '1' AND Id = 'SD-1-W002';

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice, UnitPrice_LCY,
                        LineDiscount, VATPercent, TotalValue_LCY, DimensionRequired)
WITH l(Id, Comp, Master_Id, Line_No, Item, Quantity) AS (
    VALUES ('SL-1-W001', '1', 'SD-1-W001', 1, 'G-00012', 10),
           ('SL-1-W002', '1', 'SD-1-W001', 2, 'G-00015', 20),
           ('SL-1-W003', '1', 'SD-1-W002', 1, 'G-00018', 3),
           ('SL-2-W001', '2', 'SD-2-W001', 1, 'C-00012', 4),
           ('SL-2-W002', '2', 'SD-2-W001', 2, 'C-00014', 6))
SELECT l.Id, i.Comp_Id, l.Master_Id, l.Line_No, 1, i.Id, i.Description, l.Quantity, i.UnitPrice, i.UnitPrice, 0, 20,
       round(l.Quantity * i.UnitPrice, 2), 0
FROM l JOIN N_Item i ON i.Comp_Id = l.Comp AND i.Id = l.Item;
