-- The purchase documents the side panel's tests work on, written through the server before each test (the demo
-- database has the card but no purchase documents: their contragents' table comes with a package loaded after the
-- purchase package's data).
-- Demo purchase invoices being written (DocumentType 2) in the local currency. PD-1-0001: 100 x A-1001 at 7.35 and
-- 6 x A-2001 at 42.10, VAT 20 %: 987.60 net, 197.52 VAT, 1185.12 in all.
INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, DueDate, Contragent_Id,
                           VendorInvoiceNo, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor, TotalValue,
                           VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, CheckStatus, Comment,
                           C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('PD-1-0001', '1', 2, '1', 'ДП00000001', '20240612', '20240712', '2', '0000004711', 'БАНКА', 0, 'BGN', 1, 987.60,
     197.52, 1185.12, 987.60, 197.52, 1185.12, 0, 'Зареждане на склада', 'DEMO', '20240612 09:40:00', '1'),
    ('PD-2-0001', '2', 2, '1', 'ДП00000001', '20240614', '20240714', '7', '0000000918', 'БАНКА', 0, 'BGN', 1, 298.00,
     59.60, 357.60, 298.00, 59.60, 357.60, 0, NULL, 'DEMO', '20240614 15:10:00', '1');

INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, Description, Measure_Id,
                            Quantity, Quantity_Base, DirectUnitCost_ACY, OriginalPrice, UnitCost_ACY, UnitCost_LCY,
                            TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY,
                            VATValue_LCY, TotalVAT_LCY, PriceIncludingVAT, Currency_Id, BusinessGroup_Id) VALUES
    ('PL-1-0001', '1', 'PD-1-0001', 1, 2, 1, 0, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', NULL, 100, 100, 7.35,
     7.35, 7.35, 7.35, 735.00, 20, 735.00, 735.00, 147.00, 882.00, 735.00, 147.00, 882.00, 0, 'BGN', '1'),
    ('PL-1-0002', '1', 'PD-1-0001', 2, 2, 1, 0, 'A-2001', 'Боя интериорна бяла, 15 л', NULL, 6, 6, 42.10, 42.10, 42.10,
     42.10, 252.60, 20, 252.60, 252.60, 50.52, 303.12, 252.60, 50.52, 303.12, 0, 'BGN', '1'),
    ('PL-2-0001', '2', 'PD-2-0001', 1, 2, 1, 0, 'P-0101', 'Маслен филтър W 712/95', NULL, 20, 20, 9.80, 9.80, 9.80,
     9.80, 196.00, 20, 196.00, 196.00, 39.20, 235.20, 196.00, 39.20, 235.20, 0, 'BGN', '1'),
    ('PL-2-0002', '2', 'PD-2-0001', 2, 2, 1, 0, 'P-0103', 'Моторно масло 5W-30, 5 л', NULL, 4, 4, 25.50, 25.50, 25.50,
     25.50, 102.00, 20, 102.00, 102.00, 20.40, 122.40, 102.00, 20.40, 122.40, 0, 'BGN', '1');

-- The vendor K-0002's posted purchase invoices (Gen_PostingType 0, a payable as a negative amount): one paid in
-- part (600.00 of 1800.00 applied), one open; both fell due in June.
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Opened) VALUES
    ('1', '1', '2', 'PI-2024-0021', '0000004512', 1, 'Фактура за покупка', 0, '20240503', '20240602', 'BGN', -1800.00,
     1),
    ('1', '1', '2', 'PI-2024-0027', '0000004598', 1, 'Фактура за покупка', 0, '20240521', '20240620', 'BGN', -640.00,
     1);
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     Amount, User_Id, C_datetime)
SELECT e.Comp_Id, e.Id, 2, '20240605', e.Contragent_Id, 'PP-2024-0004', 600.00, 'SYSADMIN', '20240605'
FROM G_ContragentEntry e WHERE e.Comp_Id = '1' AND e.Document_Id = 'PI-2024-0021';
