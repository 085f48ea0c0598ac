-- The demo's posted purchase invoices, as the buyers wrote them before posting; purchase/documents/server/
-- postings.json posts them through the server's own posting (MARIA for company 1, DEMO for company 2), so that the
-- posted invoices' list and card, their entries and the vendors' open items have something to show. Numbered apart
-- from the series' next numbers (ДП00000101), goods of their own, dated before the demo month:
--   PD-1-W001  K-0003: 6 x G-00452 at 63.00 and 10 x G-00433 at 44.80, VAT 20 %: 826.00 net, 165.20 VAT, 991.20.
--   PD-2-W001  the second company's K-0001: 5 x C-00452 at 45.60 and 8 x C-00391 at 34.10: 500.80, 100.16, 600.96.
INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocSubType_Id, DocumentNo,
                           DocumentDate, DueDate, Contragent_Id, VendorInvoiceNo, PayMethod_Id, PriceIncludingVAT,
                           Currency_Id, CurrencyFactor, VATBusPostGroup_Id, TotalValue, VatValue, TotalVat,
                           TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, CheckStatus, Comment, C_User_Id, C_Datetime,
                           C_Businessgroup_Id) VALUES
    ('PD-1-W001', '1', 2, '1', 'PUR', '501', 'ДП00000101', '20240515', '20240614', '3', '0000003310', 'БАНКА',
     0, 'BGN', 1, 'ВЪТР', 826.00, 165.20, 991.20, 826.00, 165.20, 991.20, 0, 'Фасадна боя и грунд', 'MARIA',
     '20240515 10:15:00', '1'),
    ('PD-2-W001', '2', 2, '1', 'PUR2', '501', 'ДП00000101', '20240517', '20240616', '7', '0000000455', 'БАНКА',
     0, 'BGN', 1, 'ВЪТР', 500.80, 100.16, 600.96, 500.80, 100.16, 600.96, 0, 'Филтри', 'DEMO', '20240517 11:20:00',
     '1');

INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, Description,
                            Measure_Id, Quantity, Quantity_Base, QtyPerUnitOfMeasure, DirectUnitCost_ACY,
                            OriginalPrice, LineDiscount, IndirectCostPercent, LineDiscountAmount, UnitCost_ACY,
                            UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT,
                            TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, PriceIncludingVAT, Currency_Id,
                            VATBusPostGroup_Id, VATProdPostGroup_Id, BusinessGroup_Id) VALUES
    ('PL-1-W001-1', '1', 'PD-1-W001', 1, 2, 1, 0, 'G-00452', 'Боя фасадна вариант 46, серия 5', 'бр.', 6, 6, 1, 63.00,
     63.00, 0, 0, 0.00, 63.00, 63.00, 378.00, 20, 378.00, 378.00, 75.60, 453.60, 378.00, 75.60, 453.60, 0, 'BGN',
     'ВЪТР', 'ДДС20', '1'),
    ('PL-1-W001-2', '1', 'PD-1-W001', 2, 2, 1, 0, 'G-00433', 'Грунд акрилен вариант 44, серия 7', 'бр.', 10, 10, 1,
     44.80, 44.80, 0, 0, 0.00, 44.80, 44.80, 448.00, 20, 448.00, 448.00, 89.60, 537.60, 448.00, 89.60, 537.60, 0,
     'BGN', 'ВЪТР', 'ДДС20', '1'),
    ('PL-2-W001-1', '2', 'PD-2-W001', 1, 2, 1, 0, 'C-00452', 'Горивен филтър модел 46-3', 'бр.', 5, 5, 1, 45.60, 45.60,
     0, 0, 0.00, 45.60, 45.60, 228.00, 20, 228.00, 228.00, 45.60, 273.60, 228.00, 45.60, 273.60, 0, 'BGN', 'ВЪТР',
     'ДДС20', '1'),
    ('PL-2-W001-2', '2', 'PD-2-W001', 2, 2, 1, 0, 'C-00391', 'Въздушен филтър модел 40-2', 'бр.', 8, 8, 1, 34.10,
     34.10, 0, 0, 0.00, 34.10, 34.10, 272.80, 20, 272.80, 272.80, 54.56, 327.36, 272.80, 54.56, 327.36, 0, 'BGN',
     'ВЪТР', 'ДДС20', '1');
