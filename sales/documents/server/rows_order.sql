-- Sale orders (D_SaleHeader rows of DocumentType 1): what an order keeps beside a sale document, the order list
-- (10170) and card (10171) with their queries, menu nodes and rights, the texts of the card, the copy templates it
-- hands an order on with, and demo orders of both companies, open (DocStatus 0) and locked (DocStatus 1).

-- The header of an order: where it came from (Source 0: typed in the card), the user it belongs to, when it was
-- locked (AutoOrderStartDate), the customer's own order number, the order and wanted delivery dates, the delivery
-- address and the ledger subject type.
ALTER TABLE D_SaleHeader ADD COLUMN Source INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_SaleHeader ADD COLUMN User_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN AutoOrderStartDate DATETIME_TEXT;
ALTER TABLE D_SaleHeader ADD COLUMN ContragentOrderNo NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN OrderDate DATETIME_TEXT;
ALTER TABLE D_SaleHeader ADD COLUMN RequestedDeliveryDate DATETIME_TEXT;
ALTER TABLE D_SaleHeader ADD COLUMN DeliveryAddress_ID NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_SaleHeader ADD COLUMN LedgerSubjectType NVARCHAR(20) COLLATE NOCASE;

-- The lines of an order: what of the ordered quantity was shipped, invoiced, returned and rejected, what the next
-- shipment and invoice take (QtyToShip, QtyToInvoice), the quantity the next operation of the order takes
-- (CalculatedQTY), the customer's own item code (Description2), and the base-unit twins (QtyPerUnitOfMeasure times).
ALTER TABLE D_SaleLine ADD COLUMN ShippedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN InvoicedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN ReturnedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN RejectedQty DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN QtyToShip DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN QtyToInvoice DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN CalculatedQTY DECIMAL(18, 3) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN Description2 NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_SaleLine ADD COLUMN QtyToShip_base DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN QtyToInvoice_base DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN ShippedQty_base DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_SaleLine ADD COLUMN InvoicedQty_base DECIMAL(18, 5) NOT NULL DEFAULT 0;

-- The ledger subject types a sale document may name (its LedgerSubjectType).
CREATE TABLE IF NOT EXISTS N_LedgerSubjectTypes (
    Id                      NVARCHAR(20)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE
);
INSERT OR IGNORE INTO N_LedgerSubjectTypes (Id, Description) VALUES
    ('Клиент', 'Клиент'),
    ('Доставчик', 'Доставчик'),
    ('Служител', 'Служител');

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10170, 'Поръчки за продажба', 'Sale orders', NULL, 'TfBrBaseOrderDocument', NULL, 0),
    (10171, 'Поръчка за продажба', 'Sale order', NULL, 'TfEdSaleOrder', 'DocumentNo;N_Contragent_Name', 0);

-- The list and the card read orders only (DocumentType 1). A line's FreeQty is what of its item the business
-- group's store holds beyond what the other open orders still wait for (their lines' quantities not yet shipped
-- or rejected, in base units), never below 0.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10170, 10170, 0, 'Поръчки за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id AND D_SaleHeader.DocumentType = 1', 'DocumentDate, DocumentNo'),
    (10171, 10171, 0, 'Поръчки за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id AND D_SaleHeader.DocumentType = 1', 'DocumentDate, DocumentNo'),
    (10172, 10171, 1, 'Редове на поръчка за продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*,
       CASE WHEN D_SaleLine.Type <> 1 THEN 0 ELSE
         (SELECT CASE WHEN s.q > 0 THEN s.q ELSE 0 END FROM
           (SELECT COALESCE((SELECT SUM(e.Quantity) FROM G_LItemEntry e WITH(NOLOCK)
                             WHERE e.Comp_Id = D_SaleLine.Comp_Id AND e.Item_Id = D_SaleLine.Code
                               AND e.BusinessGroup_Id = D_SaleLine.BusinessGroup_Id), 0)
                 - COALESCE((SELECT SUM((o.Quantity - o.ShippedQty - o.RejectedQty) * o.QtyPerUnitOfMeasure)
                             FROM D_SaleLine o WITH(NOLOCK)
                             JOIN D_SaleHeader h WITH(NOLOCK) ON h.Id = o.Master_Id
                             WHERE o.Comp_Id = D_SaleLine.Comp_Id AND o.Code = D_SaleLine.Code AND o.Type = 1
                               AND h.DocumentType = 1 AND h.DocStatus = 0 AND o.Master_Id <> D_SaleLine.Master_Id
                               AND o.Quantity - o.ShippedQty - o.RejectedQty > 0), 0) AS q) s)
       END AS FreeQty
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No');

-- The orders' list and card in the sales folder.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (53, 50, 5, 10170, 'Поръчки за продажба', 'Sale orders', 2),
    (54, 50, 5, 10171, 'Поръчка за продажба', 'Sale order', 2);

-- The sellers take and carry orders on; reopening a locked order is the administrators' (EditPropsRight); the store
-- reads them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10170, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10170, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10170, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10170, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10170, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10171, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10171, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10171, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10171, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10171, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);

-- The texts of the order card.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('msg_SaleOrderDocStatus', 'Поръчката е заключена и не може да бъде изтрита!',
     'The order is locked and cannot be deleted!'),
    ('err_ECODLoadXMLDataFromFile', 'Файлът не съдържа данни за ECOD поръчка!', 'The file holds no ECOD order!'),
    ('err_ECODLoadXMLHeaderInfo', 'Във файла липсва заглавна част на поръчката (Order-Header)!',
     'The file has no order header (Order-Header)!'),
    ('err_ECODLoadXMLPartiesInfo', 'Във файла липсват участниците в поръчката (Order-Parties)!',
     'The file has no order parties (Order-Parties)!'),
    ('err_ECODLoadXMLLinesInfo', 'Във файла липсват редове на поръчката (Order-Lines)!',
     'The file has no order lines (Order-Lines)!'),
    ('err_NoContragentByEcode', 'Не е намерен контрагент по глобалния номер на местоположение от файла!',
     'No contragent has the global location number of the file!'),
    ('err_ECODBadQuantity', 'Редът с EAN %s има количество, което не е число: "%s".',
     'The line of EAN %s has a quantity that is no number: "%s".'),
    ('err_ECODBadDate', 'Датата "%s" във файла не е във вида гггг-мм-дд.', 'The date "%s" of the file is not yyyy-mm-dd.'),
    ('que_ConfirmReturnAndRejectOrder', 'Сигурни ли сте, че желаете да върнете и откажете поръчката?',
     'Do you want to return and reject the order?'),
    ('str_ShipOptions', 'Свободни количества,Налични количества,Количества по поръчка',
     'Free quantities,Quantities in stock,Ordered quantities');

-- The order handed on: to a sale document (its lines' quantity the quantity the operation takes). Header and lines
-- of dataset 0 and 1 of both screens.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10171-10111-1', '1', 'Документ за продажба от поръчка', 10171, 10111, NULL, 0),
    ('CT-10171-10111-2', '2', 'Документ за продажба от поръчка', 10171, 10111, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Ds || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, m.Ds, m.Ds, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 0 AS Ds, 1 AS Line_No, 'Contragent_Id' AS Src, 'Contragent_Id' AS Trg UNION ALL
      SELECT 0, 2, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 0, 3, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 0, 4, 'CurrencyFactor', 'CurrencyFactor' UNION ALL
      SELECT 0, 5, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 0, 6, 'PayMethod_Id', 'PayMethod_Id' UNION ALL
      SELECT 0, 7, 'PayTerm_Id', 'PayTerm_Id' UNION ALL
      SELECT 0, 8, 'Comment', 'Comment' UNION ALL
      SELECT 0, 9, 'N_Contragent_Code', 'N_Contragent_Code' UNION ALL
      SELECT 0, 10, 'N_Contragent_Name', 'N_Contragent_Name' UNION ALL
      SELECT 1, 1, 'Type', 'Type' UNION ALL
      SELECT 1, 2, 'Code', 'Code' UNION ALL
      SELECT 1, 3, 'Description', 'Description' UNION ALL
      SELECT 1, 4, 'Measure_Id', 'Measure_Id' UNION ALL
      SELECT 1, 5, 'QtyPerUnitOfMeasure', 'QtyPerUnitOfMeasure' UNION ALL
      SELECT 1, 6, 'CalculatedQTY', 'Quantity' UNION ALL
      SELECT 1, 7, 'UnitPrice', 'UnitPrice' UNION ALL
      SELECT 1, 8, 'LineDiscount', 'LineDiscount' UNION ALL
      SELECT 1, 9, 'VATPercent', 'VATPercent' UNION ALL
      SELECT 1, 10, 'BusinessGroup_Id', 'BusinessGroup_Id') m
WHERE h.SrcForm_Id = 10171 AND h.TrgForm_Id = 10111;

-- Demo orders: in company 1 an open order partly shipped and a locked one, in company 2 an open and a locked one.
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('SORD2', '1', 2);
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, DocSubType_Id,
                          TotalValue_LCY, TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id, Source,
                          User_Id, ContragentOrderNo, OrderDate, RequestedDeliveryDate, AutoOrderStartDate) VALUES
    ('SO-1-0001', '1', 1, '1', 'ORD', 'ПР00000183', '20240612', 0, '1', 'БАНКА', 0, 0, 'BGN', '120', 444.00, 532.80,
     'Доставка на части', 'DEMO', '20240612 09:30:00', '1', 0, 'DEMO', 'ТТ-0615', '20240612', '20240620', NULL),
    ('SO-1-0002', '1', 1, '1', 'ORD', 'ПР00000184', '20240614', 1, '3', 'БАНКА', 0, 0, 'BGN', '120', 149.00, 178.80,
     'Заключена за изпълнение', 'DEMO', '20240614 11:00:00', '1', 0, 'DEMO', NULL, '20240614', '20240621',
     '20240614 11:05:00'),
    ('SO-2-0001', '2', 1, '1', 'SORD2', 'ПР00000001', '20240615', 0, '7', 'БАНКА', 0, 0, 'BGN', '120', 104.60, 125.52,
     NULL, 'DEMO', '20240615 10:00:00', '1', 0, 'DEMO', NULL, '20240615', '20240622', NULL),
    ('SO-2-0002', '2', 1, '1', 'SORD2', 'ПР00000002', '20240616', 1, '7', 'БАНКА', 0, 0, 'BGN', '120', 45.00, 54.00,
     NULL, 'DEMO', '20240616 10:00:00', '1', 0, 'DEMO', NULL, '20240616', '20240623', '20240616 10:10:00');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, UnitCost_LCY, ShippedQty, InvoicedQty, RejectedQty, QtyToShip)
VALUES
    ('SOL-1-0001', '1', 'SO-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 20, 9.60, 0, 20, 192.00,
     7.35, 5, 0, 0, 15),
    ('SOL-1-0002', '1', 'SO-1-0001', 2, 1, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 10, 14.90, 0, 20, 149.00, 11.00,
     0, 0, 0, 10),
    ('SOL-1-0003', '1', 'SO-1-0001', 3, 2, '703', 'Транспорт до обекта', 1, 103.00, 0, 20, 103.00, 103.00, 0, 0, 0, 1),
    ('SOL-1-0004', '1', 'SO-1-0002', 1, 1, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 10, 14.90, 0, 20, 149.00, 11.00,
     0, 0, 0, 10),
    ('SOL-2-0001', '2', 'SO-2-0001', 1, 1, 'P-0101', 'Маслен филтър W 712/95', 4, 14.90, 0, 20, 59.60, 9.80, 0, 0, 0,
     4),
    ('SOL-2-0002', '2', 'SO-2-0001', 2, 1, 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 45.00, 0, 20, 45.00, 31.00, 0, 0,
     0, 1),
    ('SOL-2-0003', '2', 'SO-2-0002', 1, 1, 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 45.00, 0, 20, 45.00, 31.00, 0, 0,
     0, 1);

UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, LineDiscountAmount = round(1.0 * Quantity * UnitPrice_LCY - TotalValue_LCY, 4),
    TotalPrice = TotalValue_LCY, UnitCost_ACY = round(1.0 * TotalValue_LCY / Quantity, 2),
    UnitCost_LCY = round(1.0 * TotalValue_LCY / Quantity, 2),
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    QtyToShip_base = QtyToShip, ShippedQty_base = ShippedQty, InvoicedQty_base = InvoicedQty
WHERE Id LIKE 'SOL-%';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY, VatValue = TotalVAT_LCY - TotalValue_LCY,
    VATValue_LCY = TotalVAT_LCY - TotalValue_LCY WHERE Id LIKE 'SO-%';

-- The global location numbers an ECOD order names its buyer and delivery point by: Тракия Трейд ООД (company 1,
-- contragent 1) and its first delivery address.
UPDATE N_Contragent SET GlobalLocationNo = '3800000000017' WHERE Comp_Id = '1' AND Id = '1';
UPDATE N_DeliveryAddress SET GlobalLocationNo = '3800000000024'
WHERE Id = (SELECT min(Id) FROM N_DeliveryAddress WHERE Comp_Id = '1' AND Contragent_Id = '1');
