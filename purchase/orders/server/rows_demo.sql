-- The demo purchase orders and buffers of both companies (local currency, VAT 20 %):
--   PO-1-0001  open: 40 x A-1001 at 7.35 and 10 x A-2001 at 42.10: 715.00 net, 858.00 in all.
--   PO-1-0002  confirmed: 30 x A-1003 at 10.00: 300.00 net, 360.00 in all.
--   PO-1-0003  confirmed, partly received by buffer PB-1-0001 (posted: receipt БП00000001): 50 x A-1002 at 8.00
--              (20 received) and 20 x A-2002 at 22.50 (all received, none invoiced); buffer PB-1-0002 waits to
--              receive the other 30 x A-1002 (240.00 net, 288.00 in all).
--   PO-2-0001  open: 10 x P-0101 at 9.80: 98.00 net, 117.60 in all.
--   PO-2-0002  confirmed: 6 x P-0103 at 25.50: 153.00 net, 183.60 in all.
--   PO-2-0003  confirmed, partly received by buffer PB-2-0001 (posted: 5 sets of P-0102 at 45.00); buffer PB-2-0002
--              waits to receive and invoice the other 7 (315.00 net, 378.00 in all).
--   PB-1-0003, PB-2-0003  wait to receive and invoice what the vendors did not refuse of the confirmed orders
--              PO-1-0002 (25 of the 30 bags: 250.00) and PO-2-0002 (5 of the 6 cans: 127.50), with a transport charge
--              line each (Type 3, code ТРАНСПОРТ: 30.00 and 20.00) spread over their goods by the item charge
--              assignment (280.00 / 336.00 and 147.50 / 177.00).
-- The buffers to invoice carry the vendor's invoice number, which the purchase VAT ledger lists.
INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, OrderDate,
                           DocSubType_Id, Contragent_Id, PayMethod_Id, PriceIncludingVAT, Currency_Id, CurrencyFactor,
                           VATBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY,
                           TotalVAT_LCY, DocStatus, AutoOrderStartDate, ExpectedReceiptDate, Comment, C_User_Id,
                           C_Datetime, C_Businessgroup_Id) VALUES
    ('PO-1-0001', '1', 1, '1', 'PORD', 'ПД00000001', '20240701', '20240701', '520', '2', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     715.00, 143.00, 858.00, 715.00, 143.00, 858.00, 0, NULL, '20240710', 'Зареждане за сезона', 'DEMO',
     '20240701 09:00:00', '1'),
    ('PO-1-0002', '1', 1, '1', 'PORD', 'ПД00000002', '20240702', '20240702', '520', '5', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     300.00, 60.00, 360.00, 300.00, 60.00, 360.00, 1, '20240702 10:15:00', '20240712', 'Потвърдена от доставчика',
     'DEMO', '20240702 10:15:00', '1'),
    ('PO-1-0003', '1', 1, '1', 'PORD', 'ПД00000003', '20240703', '20240703', '520', '2', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     850.00, 170.00, 1020.00, 850.00, 170.00, 1020.00, 1, '20240703 11:00:00', '20240708', 'Частично получена',
     'DEMO', '20240703 11:00:00', '1'),
    ('PO-2-0001', '2', 1, '1', 'PORD2', 'ПД00000001', '20240701', '20240701', '520', '7', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     98.00, 19.60, 117.60, 98.00, 19.60, 117.60, 0, NULL, '20240710', NULL, 'DEMO', '20240701 09:30:00', '1'),
    ('PO-2-0002', '2', 1, '1', 'PORD2', 'ПД00000002', '20240702', '20240702', '520', '7', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     153.00, 30.60, 183.60, 153.00, 30.60, 183.60, 1, '20240702 12:00:00', '20240711', NULL, 'DEMO',
     '20240702 12:00:00', '1'),
    ('PO-2-0003', '2', 1, '1', 'PORD2', 'ПД00000003', '20240703', '20240703', '520', '7', 'БАНКА', 0, 'BGN', 1, 'ВЪТР',
     540.00, 108.00, 648.00, 540.00, 108.00, 648.00, 1, '20240703 08:45:00', '20240709', 'Частично получена', 'DEMO',
     '20240703 08:45:00', '1');

INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, ItemType, Code, Description, Quantity,
                            DirectUnitCost_ACY, ReceivedQty, GenProdPostGroup_Id, VATProdPostGroup_Id) VALUES
    ('POL-1-0001-1', '1', 'PO-1-0001', 1, 1, 1, 0, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 40, 7.35, 0, NULL, 'ДДС20'),
    ('POL-1-0001-2', '1', 'PO-1-0001', 2, 1, 1, 0, 'A-2001', 'Боя интериорна бяла, 15 л', 10, 42.10, 0, NULL, 'ДДС20'),
    ('POL-1-0002-1', '1', 'PO-1-0002', 1, 1, 1, 0, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 30, 10.00, 0, NULL, 'ДДС20'),
    ('POL-1-0003-1', '1', 'PO-1-0003', 1, 1, 1, 0, 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 50, 8.00, 20, NULL, 'ДДС20'),
    ('POL-1-0003-2', '1', 'PO-1-0003', 2, 1, 1, 0, 'A-2002', 'Грунд дълбокопроникващ, 10 л', 20, 22.50, 20, NULL, 'ДДС20'),
    ('POL-2-0001-1', '2', 'PO-2-0001', 1, 1, 1, 0, 'P-0101', 'Маслен филтър W 712/95', 10, 9.80, 0, NULL, 'ДДС20'),
    ('POL-2-0002-1', '2', 'PO-2-0002', 1, 1, 1, 0, 'P-0103', 'Моторно масло 5W-30, 5 л', 6, 25.50, 0, NULL, 'ДДС20'),
    ('POL-2-0003-1', '2', 'PO-2-0003', 1, 1, 1, 0, 'P-0102', 'Спирачни накладки предни, комплект', 12, 45.00, 5, NULL, 'ДДС20');

-- The lines' figures as the purchase-line rules give them for prices without VAT and no discount.
UPDATE D_PurchaseLine SET QtyPerUnitOfMeasure = 1, Quantity_Base = Quantity, OriginalPrice = DirectUnitCost_ACY,
    UnitCost_ACY = DirectUnitCost_ACY, UnitCost_LCY = DirectUnitCost_ACY, PriceIncludingVAT = 0, Currency_Id = 'BGN',
    TotalPrice = round(Quantity * DirectUnitCost_ACY, 2), VATPercent = 20, VATLedger = 1,
    TotalValue = round(Quantity * DirectUnitCost_ACY, 2), VATBaseAmount = round(Quantity * DirectUnitCost_ACY, 2),
    VATValue = round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalVAT = round(Quantity * DirectUnitCost_ACY, 2) + round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalValue_LCY = round(Quantity * DirectUnitCost_ACY, 2), VATValue_LCY = round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalVAT_LCY = round(Quantity * DirectUnitCost_ACY, 2) + round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    VATBusPostGroup_Id = 'ВЪТР', BusinessGroup_Id = '1', ReceivedQty_Base = ReceivedQty,
    QtyToReceive = Quantity - ReceivedQty, QtyToReceive_Base = Quantity - ReceivedQty,
    QtyToInvoice = ReceivedQty, QtyToInvoice_Base = ReceivedQty, QtyRcdNotInvoiced = ReceivedQty,
    QtyRcdNotInvoiced_Base = ReceivedQty, ConfirmQuantity = Quantity, ConfirmPrice = DirectUnitCost_ACY,
    ConfirmDiscount = 0, QtyDiff = 0, PriceDiff = 0
WHERE Id LIKE 'POL-%';
UPDATE D_PurchaseLine SET ConfirmQuantity = NULL, ConfirmPrice = NULL, ConfirmDiscount = NULL, QtyDiff = 1,
    PriceDiff = 1
WHERE Master_Id IN ('PO-1-0001', 'PO-2-0001');
-- Each item line in its item's unit (receipts write their item entries in it).
UPDATE D_PurchaseLine SET Measure_Id = (SELECT i.Measure_Id FROM N_Item i WHERE i.Comp_Id = D_PurchaseLine.Comp_Id
                                        AND i.Id = D_PurchaseLine.Code)
WHERE Id LIKE 'POL-%' AND Type = 1 AND Measure_Id IS NULL;
-- The cement of ПД00000001 (company 1) and the oil filters of ПД00000001 (company 2) were ordered for the sale orders
-- ПР00000183 and ПР00000001: the sale order's "Поръчки за доставка" of that item lists them.
UPDATE D_PurchaseLine SET DetailDocumentNo = 'ПР00000183' WHERE Id = 'POL-1-0001-1';
UPDATE D_PurchaseLine SET DetailDocumentNo = 'ПР00000001' WHERE Id = 'POL-2-0001-1';

-- The buffers: one posted (its receipt below) and one waiting in each company.
INSERT INTO D_PurchOrderBufHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate,
                                   PostingDate, OrderDate, DocSubType_Id, Contragent_Id, PayMethod_Id, Currency_Id,
                                   CurrencyFactor, VATBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY,
                                   VATValue_LCY, TotalVAT_LCY, AppliesToDoc_Id, ToOrderNo, Operation, OperationName,
                                   Posted, Receipt_Id, VendorInvoiceNo, C_User_Id, C_Datetime, C_Businessgroup_Id)
VALUES
    ('PB-1-0001', '1', 1, '1', 'PBUF', 'БП00000001', '20240705', '20240705', '20240703', '520', '2', 'БАНКА', 'BGN', 1,
     'ВЪТР', 610.00, 122.00, 732.00, 610.00, 122.00, 732.00, 'PO-1-0003', 'ПД00000003', 0, 'Получаване', 1,
     'PR-1-0001', NULL, 'DEMO', '20240705 14:00:00', '1'),
    ('PB-1-0002', '1', 1, '1', 'PBUF', 'БП00000002', '20240708', NULL, '20240703', '520', '2', 'БАНКА', 'BGN', 1,
     'ВЪТР', 240.00, 48.00, 288.00, 240.00, 48.00, 288.00, 'PO-1-0003', 'ПД00000003', 0, 'Получаване', 0, NULL,
     NULL, 'DEMO', '20240708 09:00:00', '1'),
    ('PB-2-0001', '2', 1, '1', 'PBUF2', 'БП00000001', '20240705', '20240705', '20240703', '520', '7', 'БАНКА', 'BGN', 1,
     'ВЪТР', 225.00, 45.00, 270.00, 225.00, 45.00, 270.00, 'PO-2-0003', 'ПД00000003', 0, 'Получаване', 1, 'PR-2-0001',
     NULL, 'DEMO', '20240705 15:00:00', '1'),
    ('PB-2-0002', '2', 1, '1', 'PBUF2', 'БП00000002', '20240708', NULL, '20240703', '520', '7', 'БАНКА', 'BGN', 1,
     'ВЪТР', 315.00, 63.00, 378.00, 315.00, 63.00, 378.00, 'PO-2-0003', 'ПД00000003', 4, 'Получаване и фактура', 0, NULL,
     '0000000936', 'DEMO', '20240708 10:00:00', '1'),
    ('PB-1-0003', '1', 1, '1', 'PBUF', 'БП00000003', '20240709', NULL, '20240702', '520', '5', 'БАНКА', 'BGN', 1,
     'ВЪТР', 280.00, 56.00, 336.00, 280.00, 56.00, 336.00, 'PO-1-0002', 'ПД00000002', 4, 'Получаване и фактура', 0, NULL,
     '0000002287', 'DEMO', '20240709 09:00:00', '1'),
    ('PB-2-0003', '2', 1, '1', 'PBUF2', 'БП00000003', '20240709', NULL, '20240702', '520', '7', 'БАНКА', 'BGN', 1,
     'ВЪТР', 147.50, 29.50, 177.00, 147.50, 29.50, 177.00, 'PO-2-0002', 'ПД00000002', 4, 'Получаване и фактура', 0,
     NULL, '0000000941', 'DEMO', '20240709 10:00:00', '1');

INSERT INTO D_PurchOrderBufLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, OrderLine_Id, Code, Description,
                                 Quantity, DirectUnitCost_ACY) VALUES
    ('PBL-1-0001-1', '1', 'PB-1-0001', 1, 1, 1, 'POL-1-0003-1', 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 20, 8.00),
    ('PBL-1-0001-2', '1', 'PB-1-0001', 2, 1, 1, 'POL-1-0003-2', 'A-2002', 'Грунд дълбокопроникващ, 10 л', 20, 22.50),
    ('PBL-1-0002-1', '1', 'PB-1-0002', 1, 1, 1, 'POL-1-0003-1', 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 30, 8.00),
    ('PBL-2-0001-1', '2', 'PB-2-0001', 1, 1, 1, 'POL-2-0003-1', 'P-0102', 'Спирачни накладки предни, комплект', 5, 45.00),
    ('PBL-2-0002-1', '2', 'PB-2-0002', 1, 1, 1, 'POL-2-0003-1', 'P-0102', 'Спирачни накладки предни, комплект', 7, 45.00),
    ('PBL-1-0003-1', '1', 'PB-1-0003', 1, 1, 1, 'POL-1-0002-1', 'A-1003', 'Лепило за плочки С1Т, 25 кг', 25, 10.00),
    ('PBL-1-0003-2', '1', 'PB-1-0003', 2, 1, 3, NULL, 'ТРАНСПОРТ', 'Транспорт до склада', 1, 30.00),
    ('PBL-2-0003-1', '2', 'PB-2-0003', 1, 1, 1, 'POL-2-0002-1', 'P-0103', 'Моторно масло 5W-30, 5 л', 5, 25.50),
    ('PBL-2-0003-2', '2', 'PB-2-0003', 2, 1, 3, NULL, 'ТРАНСПОРТ', 'Транспорт до сервиза', 1, 20.00);

UPDATE D_PurchOrderBufLine SET QtyPerUnitOfMeasure = 1, Quantity_Base = Quantity, UnitCost_ACY = DirectUnitCost_ACY,
    UnitCost_LCY = DirectUnitCost_ACY, PriceIncludingVAT = 0, Currency_Id = 'BGN',
    TotalPrice = round(Quantity * DirectUnitCost_ACY, 2), VATPercent = 20, VATLedger = 1,
    TotalValue = round(Quantity * DirectUnitCost_ACY, 2), VATBaseAmount = round(Quantity * DirectUnitCost_ACY, 2),
    VATValue = round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalVAT = round(Quantity * DirectUnitCost_ACY, 2) + round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalValue_LCY = round(Quantity * DirectUnitCost_ACY, 2), VATValue_LCY = round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    TotalVAT_LCY = round(Quantity * DirectUnitCost_ACY, 2) + round(Quantity * DirectUnitCost_ACY * 0.2, 2),
    VATBusPostGroup_Id = 'ВЪТР', VATProdPostGroup_Id = 'ДДС20', BusinessGroup_Id = '1'
WHERE Id LIKE 'PBL-%';
UPDATE D_PurchOrderBufLine SET Measure_Id = (SELECT i.Measure_Id FROM N_Item i
                                             WHERE i.Comp_Id = D_PurchOrderBufLine.Comp_Id
                                             AND i.Id = D_PurchOrderBufLine.Code)
WHERE Id LIKE 'PBL-%' AND Type = 1 AND Measure_Id IS NULL;

-- The transport of each item-charge buffer spread by the item charge assignment over its one item line (the line's
-- receipt takes the whole charge into its cost when the buffer posts).
INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, AppliesToDoc_Id,
                                    AppliesToDocType, AppliesToDocLine_Id, Contragent_Id, EntryType, ItemCharge_Id,
                                    Item_Id, Description, Amount, Quantity, UnitCost, QtyToAssign, AmountToAssign) VALUES
    ('ICA-PB-1-0003', '1', 0, 'PB-1-0003', 'PBL-1-0003-2', 'PB-1-0003', 1, 'PBL-1-0003-1', '5', 0, 'ТРАНСПОРТ',
     'A-1003', 'Лепило за плочки С1Т, 25 кг', 250.00, 25, 30.00, 1, 30.00),
    ('ICA-PB-2-0003', '2', 0, 'PB-2-0003', 'PBL-2-0003-2', 'PB-2-0003', 1, 'PBL-2-0003-1', '7', 0, 'ТРАНСПОРТ',
     'P-0103', 'Моторно масло 5W-30, 5 л', 127.50, 5, 20.00, 1, 20.00);

-- The receipts the posted buffers wrote, with their item entries (purchases, EntryType 0, from the vendor) and the
-- value entries at the orders' cost.
INSERT INTO D_PurchReceiptHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentNo, DocumentDate, PostingDate,
                                  OrderDate, Contragent_Id, AppliedToDoc_Id, OrderNo, Buffer_Id, Currency_Id,
                                  CurrencyFactor, TotalValue, TotalValue_LCY, PostingUser_Id, User_Id, C_Datetime) VALUES
    ('PR-1-0001', '1', '1', '520', 'БП00000001', '20240705', '20240705', '20240703', '2', 'PO-1-0003', 'ПД00000003',
     'PB-1-0001', 'BGN', 1, 610.00, 610.00, 'DEMO', 'DEMO', '20240705 14:00:00'),
    ('PR-2-0001', '2', '1', '520', 'БП00000001', '20240705', '20240705', '20240703', '7', 'PO-2-0003', 'ПД00000003',
     'PB-2-0001', 'BGN', 1, 225.00, 225.00, 'DEMO', 'DEMO', '20240705 15:00:00');

INSERT INTO D_PurchReceiptLine (Id, Comp_Id, Master_Id, Line_No, Type, OrderLine_Id, Code, Description, Quantity,
                                Quantity_Base, UnitPrice_LCY, TotalValue_LCY) VALUES
    ('PRL-1-0001-1', '1', 'PR-1-0001', 1, 1, 'POL-1-0003-1', 'A-1002', 'Цимент CEM I 52,5 N, чувал 25 кг', 20, 20, 8.00, 160.00),
    ('PRL-1-0001-2', '1', 'PR-1-0001', 2, 1, 'POL-1-0003-2', 'A-2002', 'Грунд дълбокопроникващ, 10 л', 20, 20, 22.50, 450.00),
    ('PRL-2-0001-1', '2', 'PR-2-0001', 1, 1, 'POL-2-0003-1', 'P-0102', 'Спирачни накладки предни, комплект', 5, 5, 45.00, 225.00);
UPDATE D_PurchReceiptLine SET Measure_Id = (SELECT i.Measure_Id FROM N_Item i
                                            WHERE i.Comp_Id = D_PurchReceiptLine.Comp_Id
                                            AND i.Id = D_PurchReceiptLine.Code)
WHERE Id LIKE 'PRL-%' AND Type = 1 AND Measure_Id IS NULL;

INSERT INTO G_LItemEntry (Comp_Id, Document_Id, AppliesToDoc_Id, DocumentNo, PostingDate, Item_Id, Description, Quantity,
                          BusinessGroup_Id, EntryType, Contragent_Id, Measure_Id, Opened)
SELECT l.Comp_Id, l.Master_Id, h.AppliedToDoc_Id, h.DocumentNo, h.PostingDate, l.Code, l.Description, l.Quantity_Base,
       h.BusinessGroup_Id, 0, h.Contragent_Id, (SELECT i.Measure_Id FROM N_Item i WHERE i.Comp_Id = l.Comp_Id
                                                AND i.Id = l.Code), 1
FROM D_PurchReceiptLine l JOIN D_PurchReceiptHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id
WHERE l.Id LIKE 'PRL-%' ORDER BY l.Id;
UPDATE D_PurchReceiptLine SET ItemEntry_Id = (SELECT e.Id FROM G_LItemEntry e WHERE e.Comp_Id = D_PurchReceiptLine.Comp_Id
    AND e.Document_Id = D_PurchReceiptLine.Master_Id AND e.Item_Id = D_PurchReceiptLine.Code)
WHERE Id LIKE 'PRL-%';
INSERT INTO G_ValueEntry (Comp_Id, ItemEntry_Id, Document_Id, DocumentNo, PostingDate, Item_Id, Quantity, CostAmount,
                          BusinessGroup_Id, EntryType, CostPerUnit)
SELECT l.Comp_Id, l.ItemEntry_Id, l.Master_Id, h.DocumentNo, h.PostingDate, l.Code, l.Quantity_Base, l.TotalValue_LCY,
       h.BusinessGroup_Id, 0, l.UnitPrice_LCY
FROM D_PurchReceiptLine l JOIN D_PurchReceiptHeader h ON h.Comp_Id = l.Comp_Id AND h.Id = l.Master_Id
WHERE l.Id LIKE 'PRL-%' ORDER BY l.Id;
