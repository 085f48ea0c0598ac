-- Posted sale invoices of the demo for the global sale invoices to take lines from (sales/global), with their entries.
-- They are rows of the posted invoices' tables, which sales/posting/server makes: this folder is named to load after
-- it. Three
-- invoices of Тракия Трейд ООД (100.00, 250.50 and 49.50 with VAT; of the first one's cement all 10 came back, of
-- the second one's 4 of 10) and one of Стройинвест Варна АД; the ids start with GSRC so they never meet the
-- invoices the server posts. The field descriptions of the picker that lists them (10730, sales/global) are here
-- too, as they name the posted invoices' table.
INSERT INTO D_SaleInvoiceHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, PostingDate,
                                 Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT,
                                 Currency_Id, TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, SourceDoc_Id,
                                 C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('GSRC-1-0001', '1', '1', NULL, 'ФГ-0000000901', '20240520', '20240520', '1', 'БАНКА', 0, 0, 0, 'BGN', 83.33,
     100.00, 0, NULL, 'DEMO', '20240520 11:00:00', '1'),
    ('GSRC-1-0002', '1', '1', NULL, 'ФГ-0000000902', '20240524', '20240524', '1', 'БАНКА', 0, 0, 0, 'BGN', 208.75,
     250.50, 0, NULL, 'DEMO', '20240524 12:30:00', '1'),
    ('GSRC-1-0003', '1', '1', NULL, 'ФГ-0000000903', '20240528', '20240528', '1', 'БАНКА', 0, 0, 0, 'BGN', 41.25,
     49.50, 0, NULL, 'DEMO', '20240528 09:45:00', '1'),
    ('GSRC-1-0004', '1', '1', NULL, 'ФГ-0000000904', '20240529', '20240529', '2', 'БАНКА', 0, 0, 0, 'BGN', 250.00,
     300.00, 0, NULL, 'DEMO', '20240529 15:10:00', '1'),
    ('GSRC-1-0005', '1', '1', NULL, 'ФГ-0000000905', '20240530', '20240530', '1', 'БАНКА', 0, 0, 0, 'BGN', 48.00,
     57.60, 1, NULL, 'DEMO', '20240530 10:20:00', '1'),
    ('GSRC-1-0006', '1', '1', NULL, 'ФГ-0000000906', '20240531', '20240531', '1', 'БАНКА', 0, 0, 0, 'BGN', 134.00,
     160.80, 1, NULL, 'DEMO', '20240531 14:40:00', '1'),
    ('GSRC-2-0001', '2', '1', NULL, 'ФГ-0000000951', '20240530', '20240530', '7', 'БАНКА', 0, 0, 0, 'BGN', 150.00,
     180.00, 1, NULL, 'DEMO', '20240530 11:00:00', '1');

INSERT INTO D_SaleInvoiceLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                               UnitPrice_LCY, LineDiscount, VATPercent, TotalValue_LCY, UnitCost_LCY, ReturnedQty,
                               VATProdPostGroup_Id) VALUES
    ('GSRC-L-1-0001', '1', 'GSRC-1-0001', 1, 1, 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 'бр.', 10, 3.00, 0, 20,
     30.00, 2.50, 10, 'ДДС20'),
    ('GSRC-L-1-0002', '1', 'GSRC-1-0001', 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 'бр.', 5, 9.60, 0, 20,
     48.00, 7.35, 0, 'ДДС20'),
    ('GSRC-L-1-0003', '1', 'GSRC-1-0001', 3, 1, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 'бр.', 1, 5.33, 0, 20,
     5.33, 4.10, 0, 'ДДС20'),
    ('GSRC-L-1-0004', '1', 'GSRC-1-0002', 1, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 'бр.', 2, 42.00, 0, 20,
     84.00, 30.00, 0, 'ДДС20'),
    ('GSRC-L-1-0005', '1', 'GSRC-1-0002', 2, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 'бр.', 10, 9.60, 0,
     20, 96.00, 7.35, 4, 'ДДС20'),
    ('GSRC-L-1-0006', '1', 'GSRC-1-0002', 3, 1, 'A-2002', 'Грунд дълбокопроникващ, 10 л', 'бр.', 1, 28.75, 0, 20,
     28.75, 20.00, 0, 'ДДС20'),
    ('GSRC-L-1-0007', '1', 'GSRC-1-0003', 1, 1, 'A-2002', 'Грунд дълбокопроникващ, 10 л', 'бр.', 1, 41.25, 0, 20,
     41.25, 20.00, 0, 'ДДС20'),
    ('GSRC-L-1-0008', '1', 'GSRC-1-0004', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 'бр.', 25, 10.00, 0,
     20, 250.00, 7.35, 0, 'ДДС20'),
    ('GSRC-L-1-0009', '1', 'GSRC-1-0005', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 'бр.', 5, 9.60, 0, 20,
     48.00, 7.35, 1, 'ДДС20'),
    ('GSRC-L-1-0010', '1', 'GSRC-1-0006', 1, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 'бр.', 2, 42.00, 0, 20,
     84.00, 30.00, 0, 'ДДС20'),
    ('GSRC-L-1-0011', '1', 'GSRC-1-0006', 2, 2, 'ТРАНСПОРТ', 'Транспорт до обект', 'бр.', 1, 50.00, 0, 20,
     50.00, 0, 0, 'ДДС20'),
    ('GSRC-L-2-0001', '2', 'GSRC-2-0001', 1, 1, 'C-00012', 'Маслен филтър', 'бр.', 2, 75.00, 0, 20,
     150.00, 52.00, 1, 'ДДС20');
UPDATE D_SaleInvoiceLine SET TotalValue = TotalValue_LCY, VATBaseAmount = TotalValue_LCY
WHERE Id IN ('GSRC-L-1-0009', 'GSRC-L-1-0010', 'GSRC-L-1-0011', 'GSRC-L-2-0001');
UPDATE D_SaleInvoiceHeader SET TotalValue = TotalValue_LCY, TotalVAT = TotalVAT_LCY
WHERE Id IN ('GSRC-1-0005', 'GSRC-1-0006', 'GSRC-2-0001');

-- The invoices are posted: the general ledger (receivable 411, revenue 702, VAT 4532), one VAT entry each (all
-- lines at 20 %), the customer's receivable, and (the first four) the document the sales VAT ledger lists. Those of
-- company 1 are paid by bank transfer (payments of the batch ПЛАЩ: bank 503 debit, 411 credit, each applied against
-- its invoice), so the customers' open amounts are those of the contragents' demo entries; company 2's is paid in part
-- below. The goods of the first three and of the invoices outside the ledger left the store before the demo's opening
-- stock was counted, so they have no item entries; ФГ-0000000904's 25 bags of cement left store 1 after it (the
-- opening count of A-1001 there held them: its opening entry is 25 more than the card's stock left after the sale),
-- with their item entry and its value entry at the line's cost: the demo credit memo of that invoice takes part of
-- them back, and its item charge is spread over them.
INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount)
SELECT h.Comp_Id, h.Id, h.DocumentNo, h.PostingDate, a.Account, a.Description,
       CASE a.Account WHEN '411' THEN h.TotalVAT_LCY ELSE 0 END,
       CASE a.Account WHEN '702' THEN h.TotalValue_LCY WHEN '4532' THEN round(h.TotalVAT_LCY - h.TotalValue_LCY, 2)
                      ELSE 0 END
FROM D_SaleInvoiceHeader h,
     (SELECT 1 AS k, '411' AS Account, 'Вземания от клиенти' AS Description
      UNION ALL SELECT 2, '702', 'Приходи от продажби'
      UNION ALL SELECT 3, '4532', 'ДДС за начисляване') a
WHERE h.Id IN ('GSRC-1-0001', 'GSRC-1-0002', 'GSRC-1-0003', 'GSRC-1-0004', 'GSRC-1-0005', 'GSRC-1-0006', 'GSRC-2-0001')
ORDER BY h.Id, a.k;

INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, VATPercent)
SELECT Comp_Id, Id, DocumentNo, PostingDate, TotalValue_LCY, round(TotalVAT_LCY - TotalValue_LCY, 2), 20
FROM D_SaleInvoiceHeader WHERE Id IN ('GSRC-1-0001', 'GSRC-1-0002', 'GSRC-1-0003', 'GSRC-1-0004', 'GSRC-1-0005', 'GSRC-1-0006', 'GSRC-2-0001') ORDER BY Id;

INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Opened)
SELECT Comp_Id, BusinessGroup_Id, Contragent_Id, Id, DocumentNo, 1, 'Фактура', 1, PostingDate,
       strftime('%Y%m%d', substr(PostingDate, 1, 4) || '-' || substr(PostingDate, 5, 2) || '-' || substr(PostingDate, 7, 2),
                '+30 days'),
       'BGN', TotalVAT_LCY, 1
FROM D_SaleInvoiceHeader WHERE Id IN ('GSRC-1-0001', 'GSRC-1-0002', 'GSRC-1-0003', 'GSRC-1-0004', 'GSRC-1-0005', 'GSRC-1-0006', 'GSRC-2-0001') ORDER BY Id;

INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, Contr_TaxNo, Contr_Name,
                           Subject, VATKind)
SELECT h.Comp_Id, h.Id, 1, '01', h.DocumentNo, h.DocumentDate,
       substr(coalesce(nullif(trim(c.VATRegistrationNo), ''), c.BULSTAT), 1, 15), c.Name, 'Стоки', '20'
FROM D_SaleInvoiceHeader h LEFT JOIN N_Contragent c ON c.Id = h.Contragent_Id
WHERE h.Id IN ('GSRC-1-0001', 'GSRC-1-0002', 'GSRC-1-0003', 'GSRC-1-0004') ORDER BY h.Id;

UPDATE G_LItemEntry SET Quantity = Quantity + 25
WHERE Comp_Id = '1' AND Document_Id = 'OPENING' AND Item_Id = 'A-1001' AND BusinessGroup_Id = '1';
INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, Item_Id, Description,
                          Quantity, BusinessGroup_Id, EntryType, Contragent_Id, Measure_Id)
SELECT h.Comp_Id, h.Id, h.Id, h.DocumentNo, h.PostingDate, l.Code, l.Description, -l.Quantity, h.BusinessGroup_Id, 1,
       h.Contragent_Id, l.Measure_Id
FROM D_SaleInvoiceLine l JOIN D_SaleInvoiceHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id
WHERE l.Id = 'GSRC-L-1-0008';
INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, CostAmount,
                          SalesAmount, BusinessGroup_Id, EntryType, CostPerUnit)
SELECT e.Comp_Id, e.Id, e.Document_Id, e.DocumentNo, e.PostingDate, e.Item_Id, e.Quantity,
       round(e.Quantity * l.UnitCost_LCY, 2), l.TotalValue_LCY, e.BusinessGroup_Id, 1, l.UnitCost_LCY
FROM G_LItemEntry e JOIN D_SaleInvoiceLine l ON l.Comp_Id = e.Comp_Id AND l.Master_Id = e.Document_Id
                                           AND l.Code = e.Item_Id
WHERE e.Comp_Id = '1' AND e.Document_Id = 'GSRC-1-0004' AND l.Id = 'GSRC-L-1-0008';

-- The bank payments of the four invoices.
INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, JournalType, Line_No, DocumentNo,
                                DocumentDate, PostingDate, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id,
                                Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo, Contragent_Id,
                                Description, PaymentMethod_Id, DirectPay, Amount, Amount_LCY, C_User_Id, C_Datetime)
SELECT p.Id, h.Comp_Id, h.BusinessGroup_Id, 'ПЛАЩ', 0, p.Line_No, p.No, p.Day, p.Day, 1, h.Contragent_Id, 3, 'БАНКА',
       1, h.Id, 2, h.DocumentNo, h.Contragent_Id, 'Плащане по фактура ' || h.DocumentNo, 'БАНКА', 0, -h.TotalVAT_LCY,
       -h.TotalVAT_LCY, 'DEMO', p.Day || ' 10:00:00'
FROM (SELECT 'GSRC-P-1-0001' AS Id, 'GSRC-1-0001' AS Invoice, 1 AS Line_No, 'БП0000901' AS No, '20240527' AS Day
      UNION ALL SELECT 'GSRC-P-1-0002', 'GSRC-1-0002', 2, 'БП0000902', '20240531'
      UNION ALL SELECT 'GSRC-P-1-0003', 'GSRC-1-0003', 3, 'БП0000903', '20240531'
      UNION ALL SELECT 'GSRC-P-1-0004', 'GSRC-1-0004', 4, 'БП0000904', '20240603'
      UNION ALL SELECT 'GSRC-P-1-0005', 'GSRC-1-0005', 5, 'БП0000905', '20240603'
      UNION ALL SELECT 'GSRC-P-1-0006', 'GSRC-1-0006', 6, 'БП0000906', '20240604') p
JOIN D_SaleInvoiceHeader h ON h.Id = p.Invoice
ORDER BY p.Id;

INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount)
SELECT p.Comp_Id, p.Id, p.DocumentNo, p.PostingDate, a.Account, p.Description,
       CASE a.Account WHEN '503' THEN -p.Amount_LCY ELSE 0 END, CASE a.Account WHEN '411' THEN -p.Amount_LCY ELSE 0 END
FROM G_LJnlLine_Archive p, (SELECT 1 AS k, '503' AS Account UNION ALL SELECT 2, '411') a
WHERE p.Id IN ('GSRC-P-1-0001', 'GSRC-P-1-0002', 'GSRC-P-1-0003', 'GSRC-P-1-0004', 'GSRC-P-1-0005', 'GSRC-P-1-0006')
ORDER BY p.Id, a.k;

INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               ExternalDocNo, Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount,
                               Opened)
SELECT Comp_Id, BusinessGroup_Id, Contragent_Id, Id, DocumentNo, 4, ExternalDocumentNo, Description, 1, PostingDate,
       PostingDate, 'BGN', Amount_LCY, 0
FROM G_LJnlLine_Archive WHERE Id IN ('GSRC-P-1-0001', 'GSRC-P-1-0002', 'GSRC-P-1-0003', 'GSRC-P-1-0004', 'GSRC-P-1-0005', 'GSRC-P-1-0006') ORDER BY Id;

-- Each payment applied against its invoice, and the invoice against it; both are settled.
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     AppliedCntrEntry_Id, Amount, User_Id, C_datetime)
SELECT e.Comp_Id, e.Id, 2, p.PostingDate, e.Contragent_Id, p.Id, o.Id, -e.Amount, 'DEMO', p.PostingDate
FROM G_LJnlLine_Archive p
JOIN G_ContragentEntry pe ON pe.Comp_Id = p.Comp_Id AND pe.Document_Id = p.Id
JOIN G_ContragentEntry ie ON ie.Comp_Id = p.Comp_Id AND ie.Document_Id = p.AppliesToDoc_Id
JOIN G_ContragentEntry e ON e.Id IN (pe.Id, ie.Id)
JOIN G_ContragentEntry o ON o.Id IN (pe.Id, ie.Id) AND o.Id <> e.Id
WHERE p.Id IN ('GSRC-P-1-0001', 'GSRC-P-1-0002', 'GSRC-P-1-0003', 'GSRC-P-1-0004', 'GSRC-P-1-0005', 'GSRC-P-1-0006')
ORDER BY p.Id, e.Id;
UPDATE G_ContragentEntry SET Opened = 0, ClosedAtDate = (SELECT p.PostingDate FROM G_LJnlLine_Archive p
                                                          WHERE p.Id LIKE 'GSRC-P-%'
                                                            AND G_ContragentEntry.Document_Id IN (p.Id, p.AppliesToDoc_Id)),
                             ClosedByEntry_Id = (SELECT d.AppliedCntrEntry_Id FROM G_ContragentEntryDetail d
                                                 WHERE d.ContragentEntry_Id = G_ContragentEntry.Id)
WHERE Comp_Id = '1' AND Document_Id LIKE 'GSRC-%';

-- The credit memos outside the VAT ledger, posted on an invoice outside it of each company (1 x A-1001 of
-- ФГ-0000000905 back, 9.60 net; 1 x C-00012 of ФГ-0000000951, 75.00): the general ledger (702 and 4532 debit, 411
-- credit), a VAT entry below zero and the customer's entry, left open; no ledger document. Their ids start with GCRM
-- so the payments' settlement above never reads them.
INSERT INTO D_SaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocumentNo, DocumentDate, PostingDate, Contragent_Id,
                                PayMethod_Id, Currency_Id, TotalValue, TotalVAT, TotalValue_LCY, TotalVAT_LCY,
                                DoNotIncInVATLedger, AppliesToDocID, ToInvoiceNo, ToInvoiceDate, Comment,
                                PostingUser_Id, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('GCRM-1-0001', '1', '1', 'ФК-0000000905', '20240605', '20240605', '1', 'БАНКА', 'BGN', 9.60, 11.52, 9.60,
     11.52, 1, 'GSRC-1-0005', 'ФГ-0000000905', '20240530', 'Върнат чувал', 'DEMO', 'DEMO', '20240605 09:30:00', '1'),
    ('GCRM-2-0001', '2', '1', 'ФК-0000000951', '20240605', '20240605', '7', 'БАНКА', 'BGN', 75.00, 90.00, 75.00,
     90.00, 1, 'GSRC-2-0001', 'ФГ-0000000951', '20240530', 'Върнат филтър', 'DEMO', 'DEMO', '20240605 09:45:00',
     '1');
INSERT INTO D_SaleCrMemoLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY,
                              LineDiscount, VATPercent, TotalValue, TotalValue_LCY, UnitCost_LCY) VALUES
    ('GCRM-L-1-0001', '1', 'GCRM-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 1, 9.60, 0, 20, 9.60,
     9.60, 7.35),
    ('GCRM-L-2-0001', '2', 'GCRM-2-0001', 1, 1, 'C-00012', 'Маслен филтър', 1, 75.00, 0, 20, 75.00, 75.00, 52.00);
INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount)
SELECT h.Comp_Id, h.Id, h.DocumentNo, h.PostingDate, a.Account, a.Description,
       CASE a.Account WHEN '702' THEN h.TotalValue_LCY WHEN '4532' THEN round(h.TotalVAT_LCY - h.TotalValue_LCY, 2)
                      ELSE 0 END,
       CASE a.Account WHEN '411' THEN h.TotalVAT_LCY ELSE 0 END
FROM D_SaleCrMemoHeader h,
     (SELECT 1 AS k, '702' AS Account, 'Кредитно известие' AS Description
      UNION ALL SELECT 2, '4532', 'ДДС по кредитно известие'
      UNION ALL SELECT 3, '411', 'Вземания от клиенти') a
WHERE h.Id IN ('GCRM-1-0001', 'GCRM-2-0001')
ORDER BY h.Id, a.k;
INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, VATPercent)
SELECT Comp_Id, Id, DocumentNo, PostingDate, -TotalValue_LCY, -round(TotalVAT_LCY - TotalValue_LCY, 2), 20
FROM D_SaleCrMemoHeader WHERE Id IN ('GCRM-1-0001', 'GCRM-2-0001') ORDER BY Id;
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Opened)
SELECT Comp_Id, BusinessGroup_Id, Contragent_Id, Id, DocumentNo, 2, 'Кредитно известие', 1, PostingDate, PostingDate,
       'BGN', -TotalVAT_LCY, 1
FROM D_SaleCrMemoHeader WHERE Id IN ('GCRM-1-0001', 'GCRM-2-0001') ORDER BY Id;

-- Company 2's customer pays by bank what is left after its credit memo (90.00), applied against the invoice (whose
-- 90.00 stays open against the memo): its balance is as it was before these documents.
INSERT INTO G_LJnlLine_Archive (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, JournalType, Line_No, DocumentNo,
                                DocumentDate, PostingDate, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id,
                                Gen_PostingType, AppliesToDoc_Id, AppliesToDoc_Type, ExternalDocumentNo, Contragent_Id,
                                Description, PaymentMethod_Id, DirectPay, Amount, Amount_LCY, C_User_Id, C_Datetime)
SELECT 'GSRC-P-2-0001', h.Comp_Id, h.BusinessGroup_Id, 'ПЛАЩ', 0, 1, 'БП0000951', '20240607', '20240607', 1,
       h.Contragent_Id, 3, 'БАНКА', 1, h.Id, 2, h.DocumentNo, h.Contragent_Id, 'Плащане по фактура ' || h.DocumentNo,
       'БАНКА', 0, -90.00, -90.00, 'DEMO', '20240607 10:00:00'
FROM D_SaleInvoiceHeader h WHERE h.Id = 'GSRC-2-0001';
INSERT INTO G_LEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, GLAccount_Id, Description, DebitAmount,
                      CreditAmount)
SELECT p.Comp_Id, p.Id, p.DocumentNo, p.PostingDate, a.Account, p.Description,
       CASE a.Account WHEN '503' THEN -p.Amount_LCY ELSE 0 END, CASE a.Account WHEN '411' THEN -p.Amount_LCY ELSE 0 END
FROM G_LJnlLine_Archive p, (SELECT 1 AS k, '503' AS Account UNION ALL SELECT 2, '411') a
WHERE p.Id = 'GSRC-P-2-0001'
ORDER BY a.k;
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               ExternalDocNo, Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount,
                               Opened)
SELECT Comp_Id, BusinessGroup_Id, Contragent_Id, Id, DocumentNo, 4, ExternalDocumentNo, Description, 1, PostingDate,
       PostingDate, 'BGN', Amount_LCY, 1
FROM G_LJnlLine_Archive WHERE Id = 'GSRC-P-2-0001';
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     AppliedCntrEntry_Id, Amount, User_Id, C_datetime)
SELECT '2', e.Id, 2, '20240607', e.Contragent_Id, 'GSRC-P-2-0001', o.Id,
       CASE e.Document_Id WHEN 'GSRC-P-2-0001' THEN 90.00 ELSE -90.00 END, 'DEMO', '20240607'
FROM G_ContragentEntry e
JOIN G_ContragentEntry o ON o.Comp_Id = '2'
     AND o.Document_Id = CASE e.Document_Id WHEN 'GSRC-P-2-0001' THEN 'GSRC-2-0001' ELSE 'GSRC-P-2-0001' END
WHERE e.Comp_Id = '2' AND e.Document_Id IN ('GSRC-P-2-0001', 'GSRC-2-0001')
ORDER BY e.Id;
UPDATE G_ContragentEntry SET Opened = 0, ClosedAtDate = '20240607',
       ClosedByEntry_Id = (SELECT o.Id FROM G_ContragentEntry o WHERE o.Comp_Id = '2' AND o.Document_Id = 'GSRC-2-0001')
WHERE Comp_Id = '2' AND Document_Id = 'GSRC-P-2-0001';

-- The cash payment that settled the demo invoice SI-2024-0001 (8,400.00): its contragent entry applied against the
-- invoice's and the invoice's against it.
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               Gen_PostingType, PostingDate, DueDate, Amount, Opened) VALUES
    ('1', '1', '1', 'PAY-2024-0001', 'ПКО0000901', 4, 1, '20240301', '20240301', -8400.00, 0);
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     AppliedCntrEntry_Id, Amount, User_Id, C_datetime)
SELECT '1', e.Id, 2, '20240301', '1', 'PAY-2024-0001', o.Id, -e.Amount, 'SYSADMIN', '20240301'
FROM G_ContragentEntry e
JOIN G_ContragentEntry o ON o.Comp_Id = '1' AND o.Contragent_Id = '1'
     AND o.Document_Id = CASE e.Document_Id WHEN 'SI-2024-0001' THEN 'PAY-2024-0001' ELSE 'SI-2024-0001' END
WHERE e.Comp_Id = '1' AND e.Contragent_Id = '1' AND e.Document_Id IN ('SI-2024-0001', 'PAY-2024-0001');
