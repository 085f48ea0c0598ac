-- Posted sale invoices of the demo for the global sale invoices to take lines from (sales/global). They are rows of
-- the posted invoices' tables, which sales/posting/server makes: this folder is named to load after it. Three
-- invoices of Тракия Трейд ООД (100.00, 250.50 and 49.50 with VAT; of the first one's cement all 10 came back, of
-- the second one's 4 of 10) and one of Стройинвест Варна АД; the ids start with GSRC so they never meet the
-- invoices the server posts. The field descriptions of the picker that lists them (10712, sales/global) are here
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
     300.00, 0, NULL, 'DEMO', '20240529 15:10:00', '1');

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
     20, 250.00, 7.35, 0, 'ДДС20');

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
