-- The workshop's parts of company 2 come from the showroom's stock (business group 1, the workshop store of the
-- service, group 2) through a transit group of their own (3); the second work order of the first reception had its
-- parts brought from that store and one can of oil given back; its customer paid an advance in cash.
INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, City, Address, IsStore) VALUES
    ('3', '2', 'Транзит сервиз', 'София', 'ул. „Андрей Сахаров“ 20', 1);
UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'СКЛАД', City_ID = 'СОФ' WHERE Comp_Id = '2' AND Id = '3';
UPDATE N_BusinessGroup SET SrvStoreBG_Id = '1' WHERE Comp_Id = '2' AND Id = '2';
UPDATE C_InventorySetup SET DefaultTransitBG = '3' WHERE Id = '2';

-- ПР00000001-02 of the first reception (its certificate made): the gearbox oil and the spark plugs brought from the
-- workshop store (ТР00000101: 5 cans and 4 plugs, shipped and received), one can given back (ТР00000102, shipped and
-- received); the oil change done by the mechanic (resource 4). Ready to post.
UPDATE D_MainServiceOrder SET SrvOrderCounter = 2 WHERE Comp_Id = '2' AND Id = 'MSO-2-1';

INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, OrderDate,
                                  OrderTime, DocSubType_Id, ServiceOrderType_Id, InvoiceSerie_Id, Contragent_Id,
                                  InvToContragent_Id, PayMethod_Id, DueDate, SrvItem_Id, VehicleClass, CounterValue,
                                  CustomerComplain, RecommendedRepair, Priority, WorkStatus, Currency_Id, User_Id,
                                  C_User_Id, C_Datetime, C_Businessgroup_Id, ServiceMaster_Id, DriverName,
                                  DriverMobileNo, DriverEMail, _DriverChecked, AvailableFuel, IsStayVehicle)
SELECT 'SO-2-3', Comp_Id, BusinessGroup_Id, Series_Id, 'ПР00000001-02', '20240315', '20240315', '10:30',
       DocSubType_Id, ServiceOrderType_Id, InvoiceSerie_Id, Contragent_Id, InvToContragent_Id, 'В БРОЙ', '20240316',
       SrvItem_Id, VehicleClass, CounterValue, 'Периодично обслужване', 'Смяна на трансмисионно масло и свещи', 0, 1,
       Currency_Id, 'DEMO', 'DEMO', '20240315 10:30:00', '2', ServiceMaster_Id, DriverName, DriverMobileNo,
       DriverEMail, 1, AvailableFuel, 0
FROM D_ServiceOrderHeader WHERE Comp_Id = '2' AND Id = 'SO-2-1';

INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice,
                                OriginalPrice, UnitPrice_LCY, LineDiscount, LineDiscountAmount, UnitCost_ACY,
                                UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT,
                                TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, VATProdPostGroup_Id, BusinessGroup_Id,
                                Norm, Resource_Id, _QtyAddToTransfer, _QtyAddToReturnTransfer, C_User_Id, C_Datetime)
WITH l(Id, Line_No, Type, Code, Quantity, Moved, Back, Resource_Id) AS (
    VALUES ('SOL-2-3-1', 1, 1, 'C-00008', 4, 5, 1, NULL),
           ('SOL-2-3-2', 2, 1, 'C-00006', 4, 4, 0, NULL))
SELECT l.Id, '2', 'SO-2-3', l.Line_No, l.Type, i.Id, i.Description, i.Measure_Id, l.Quantity, 1, l.Quantity, 0,
       'BGN', i.UnitPrice, i.UnitPrice, i.UnitPrice, 0, 0, i.UnitCost, i.UnitCost, round(l.Quantity * i.UnitPrice, 2),
       20, round(l.Quantity * i.UnitPrice, 2), round(l.Quantity * i.UnitPrice, 2),
       round(round(l.Quantity * i.UnitPrice, 2) * 0.2, 2),
       round(l.Quantity * i.UnitPrice, 2) + round(round(l.Quantity * i.UnitPrice, 2) * 0.2, 2),
       round(l.Quantity * i.UnitPrice, 2), round(round(l.Quantity * i.UnitPrice, 2) * 0.2, 2),
       round(l.Quantity * i.UnitPrice, 2) + round(round(l.Quantity * i.UnitPrice, 2) * 0.2, 2), 'ДДС20', '2', 0,
       l.Resource_Id, l.Moved, l.Back, 'DEMO', '20240315'
FROM l JOIN N_Item i ON i.Comp_Id = '2' AND i.Id = l.Code;

INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice,
                                OriginalPrice, UnitPrice_LCY, LineDiscount, LineDiscountAmount, UnitCost_ACY,
                                UnitCost_LCY, TotalPrice, VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT,
                                TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, VATProdPostGroup_Id, BusinessGroup_Id,
                                Norm, Resource_Id, C_User_Id, C_Datetime) VALUES
    ('SOL-2-3-3', '2', 'SO-2-3', 3, 3, 'СУ000005', 'Смяна на двигателно масло', 'ч', 0.6, 1, 0.6, 0, 'BGN', 30, 30,
     30, 0, 0, 30, 30, 18.00, 20, 18.00, 18.00, 3.60, 21.60, 18.00, 3.60, 21.60, 'ДДС20', '2', 0.6, '4', 'DEMO',
     '20240315');

UPDATE D_ServiceOrderHeader SET
    TotalValue = (SELECT sum(TotalValue) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2' AND l.Master_Id = 'SO-2-3'),
    VATValue = (SELECT sum(VATValue) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2' AND l.Master_Id = 'SO-2-3'),
    TotalVAT = (SELECT sum(TotalVAT) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2' AND l.Master_Id = 'SO-2-3'),
    TotalValue_LCY = (SELECT sum(TotalValue_LCY) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2'
                          AND l.Master_Id = 'SO-2-3'),
    VATValue_LCY = (SELECT sum(VatValue_LCY) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2'
                        AND l.Master_Id = 'SO-2-3'),
    TotalVAT_LCY = (SELECT sum(TotalVAT_LCY) FROM D_ServiceOrderLine l WHERE l.Comp_Id = '2'
                        AND l.Master_Id = 'SO-2-3')
WHERE Comp_Id = '2' AND Id = 'SO-2-3';

-- The two transfers of the order, numbered apart from the transfer series' next numbers; the postings
-- (postings.json) ship and receive them.
INSERT INTO D_TransferHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, Businessgroup_Id,
                              InTransitBGroup_Id, RecvBGroup_Id, ServiceOrder_Id, Comment, User_Id,
                              C_Businessgroup_Id, C_User_Id, C_Datetime) VALUES
    ('TRF-2-0101', '2', 'TRF2', 'ТР00000101', '20240315', '20240315', '1', '3', '2', 'SO-2-3',
     'Части за работна карта ПР00000001-02', 'DEMO', '2', 'DEMO', '20240315 10:40:00'),
    ('TRF-2-0102', '2', 'TRF2', 'ТР00000102', '20240316', '20240316', '2', '3', '1', 'SO-2-3',
     'Връщане от работна карта ПР00000001-02', 'DEMO', '2', 'DEMO', '20240316 09:00:00');

INSERT INTO D_TransferLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Description, Measure_Id, Quantity, QtyPerUnit,
                            Quantity_Base, UnitPrice, UnitCost, TotalValue, TotalCost, ShipFromBg, ShipToBg,
                            C_User_Id, C_Datetime)
SELECT x.id, '2', x.doc, x.n, i.Id, i.Description, i.Measure_Id, x.q, 1, x.q, i.UnitPrice, i.UnitCost,
       round(x.q * i.UnitPrice, 2), round(x.q * i.UnitCost, 2), x.src, x.dst, 'DEMO', x.at
FROM (SELECT 'TRL-2-0101-1' AS id, 'TRF-2-0101' AS doc, 1 AS n, 'C-00008' AS item, 5 AS q, '1' AS src, '2' AS dst,
             '20240315 10:40:00' AS at
      UNION ALL SELECT 'TRL-2-0101-2', 'TRF-2-0101', 2, 'C-00006', 4, '1', '2', '20240315 10:40:00'
      UNION ALL SELECT 'TRL-2-0102-1', 'TRF-2-0102', 1, 'C-00008', 1, '2', '1', '20240316 09:00:00') x
JOIN N_Item i ON i.Comp_Id = '2' AND i.Id = x.item;

UPDATE D_TransferHeader SET TotalCost = (SELECT ifnull(sum(TotalCost), 0) FROM D_TransferLine l
                                          WHERE l.Master_Id = D_TransferHeader.Id),
                            TotalValue = (SELECT ifnull(sum(TotalValue), 0) FROM D_TransferLine l
                                          WHERE l.Master_Id = D_TransferHeader.Id)
WHERE Id IN ('TRF-2-0101', 'TRF-2-0102');

-- The customer's advance for the work order, 150.00 with VAT paid in cash: an analytic dimension of 412 naming it
-- and a wholesale advance invoice (its own posted series), posted by the demo user (postings.json).
INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id, Reference_Name,
                                 DocumentNo, DocumentDate) VALUES
    ('АВ-0002', '2', '412', 'Аванс по работна карта ПР00000001-02', 0, '7', 'Автоцентър Витоша ЕООД', 'ЕД00000101',
     '20240315');

INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue_LCY,
                          TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id, DocSubType_Id) VALUES
    ('ADV-2-W001', '2', 2, '2', 'SWH2', 'ЕД00000101', '20240315', 0, '7', 'В БРОЙ', 1, 0, 'BGN', 125.00, 150.00,
     'Аванс по работна карта ПР00000001-02', 'DEMO', '20240315 10:45:00', '2', '107');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, Quantity_Base, UnitPrice,
                        OriginalPrice, UnitPrice_LCY, PriceIncludingVAT, LineDiscount, VATPercent, Currency_Id,
                        BusinessGroup_Id, TotalPrice, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY,
                        VatValue_LCY, TotalVAT_LCY, UnitCost_LCY, VATProdPostGroup_Id, DimensionRequired,
                        AccountDimension_Id) VALUES
    ('ADL-2-W001', '2', 'ADV-2-W001', 1, 2, '412', 'Аванс по работна карта ПР00000001-02', 1, 1, 125.00, 125.00,
     125.00, 0, 0, 20, 'BGN', '2', 125.00, 125.00, 125.00, 25.00, 150.00, 125.00, 25.00, 150.00, 125.00, 'ДДС20', 0,
     'АВ-0002');

-- ПР00000001-02's vehicle was checked on the car maker's ORZ page by the demo user when it came in, and its warranty
-- claim ГП-0001 was approved by the importer (WCStatus 2; 3 would be a refusal).
INSERT INTO D_ServiceOrderORZ (Comp_Id, ServiceOrder_Id, UserId, DateChecked) VALUES
    ('2', 'SO-2-3', 'DEMO', '20240315');
UPDATE D_ServiceOrderHeader SET HaveWarrantyClaim = 1, WCDocNo = 'ГП-0001', WCStatus = 2
WHERE Comp_Id = '2' AND Id = 'SO-2-3';
