-- The order buffers: their list (10550) and card (10551), the selection of order lines (10552), the shipment
-- suggestion (10553); the catalogue rows of the posted shipments (10130) and returns (10580) for their rights. Their
-- queries, the rights of the demo roles, the texts the screens and srv_PostSaleOrder ask and refuse with, and the demo
-- buffers: one per operation in company 1 on the partly shipped order ПР00000183, and three in company 2. The folder
-- loads after the sale documents' tables and orders (documents/server).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10550, 'Буфери за изпълнение на поръчки', 'Sale order buffers', NULL, 'TfBrSaleOrderBufer', NULL, 0),
    (10551, 'Изпълнение на поръчка', 'Sale order buffer', NULL, 'TfEdSaleOrderBufer', 'DocumentNo;N_Contragent_Name', 0),
    (10552, 'Избор на редове от поръчки', 'Sale order line selection', NULL, 'TfBrSelectSaleOrder', NULL, 0),
    (10553, 'Предложение за експедиция', 'Shipment suggestion', NULL, 'TfEdSaleOrdShipSuggestion', NULL, 0),
    (10130, 'Експедиционни бележки', 'Shipments', NULL, NULL, 'DocumentNo', 0),
    (10580, 'Бележки за връщане', 'Returns', NULL, NULL, 'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10550, 10550, 0, 'Буфери за изпълнение на поръчки', 'D_SaleOrderBufHeader', 'Id',
'SELECT D_SaleOrderBufHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderBufHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderBufHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleOrderBufHeader WITH(NOLOCK)
WHERE D_SaleOrderBufHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10178, 10550, 1, 'Редове на изпълнение на поръчка', 'D_SaleOrderBufLine', 'Id',
'SELECT D_SaleOrderBufLine.*
FROM D_SaleOrderBufLine WITH(NOLOCK)
WHERE D_SaleOrderBufLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10551, 10551, 0, 'Изпълнение на поръчка', 'D_SaleOrderBufHeader', 'Id',
'SELECT D_SaleOrderBufHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderBufHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderBufHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderBufHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleOrderBufHeader.Comp_Id
           AND s.Id = D_SaleOrderBufHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleOrderBufHeader WITH(NOLOCK)
WHERE D_SaleOrderBufHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10177, 10551, 1, 'Редове на изпълнение на поръчка', 'D_SaleOrderBufLine', 'Id',
'SELECT D_SaleOrderBufLine.*
FROM D_SaleOrderBufLine WITH(NOLOCK)
WHERE D_SaleOrderBufLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10552, 10552, 0, 'Избор на редове от поръчки', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.Id, D_SaleLine.Comp_Id, D_SaleLine.Master_Id, D_SaleLine.Line_No, D_SaleLine.Type, D_SaleLine.Code,
       D_SaleLine.Description,
       COALESCE(D_SaleLine.Measure_Id, (SELECT i.Measure_Id FROM N_Item i WITH(NOLOCK)
           WHERE i.Comp_Id = D_SaleLine.Comp_Id AND i.Id = D_SaleLine.Code AND D_SaleLine.Type = 1)) AS Measure_Id,
       D_SaleLine.QtyPerUnitOfMeasure, D_SaleLine.UnitPrice,
       D_SaleLine.LineDiscount, D_SaleLine.VATPercent, D_SaleLine.BusinessGroup_Id, D_SaleLine.Quantity,
       D_SaleLine.ShippedQty, D_SaleLine.InvoicedQty, D_SaleLine.RejectedQty, D_SaleLine.QtyToShip,
       COALESCE(stock.Qty, 0) AS sQuantity,
       COALESCE(stock.Qty, 0) - COALESCE(ordered.Qty, 0) AS FreeQty,
       CAST(0 AS DECIMAL(18, 3)) AS CalculatedQTY, CAST(0 AS INT) AS Marked,
       (SELECT h.DocumentNo FROM D_SaleHeader h WITH(NOLOCK) WHERE h.Id = D_SaleLine.Master_Id) AS DocumentNo
FROM D_SaleLine WITH(NOLOCK)
LEFT JOIN (SELECT e.Item_Id, SUM(e.Quantity) AS Qty FROM G_LItemEntry e WITH(NOLOCK) WHERE e.Comp_Id = @Comp_Id
           GROUP BY e.Item_Id) stock ON stock.Item_Id = D_SaleLine.Code AND D_SaleLine.Type = 1
LEFT JOIN (SELECT o.Code, SUM(o.QtyToShip) AS Qty FROM D_SaleLine o WITH(NOLOCK) JOIN D_SaleHeader oh WITH(NOLOCK)
              ON oh.Id = o.Master_Id AND oh.DocumentType = 1
           WHERE o.Comp_Id = @Comp_Id AND o.Type = 1 GROUP BY o.Code) ordered ON ordered.Code = D_SaleLine.Code
WHERE D_SaleLine.Comp_Id = @Comp_Id
  AND EXISTS (SELECT 1 FROM D_SaleHeader h WITH(NOLOCK) WHERE h.Id = D_SaleLine.Master_Id AND h.DocumentType = 1)', 'DocumentNo, Line_No'),
    (10553, 10553, 0, 'Предложение за експедиция', 'D_SaleOrderSuggestion', 'Id',
'SELECT D_SaleOrderSuggestion.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderSuggestion.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleOrderSuggestion.Contragent_Id) AS N_Contragent_Name,
       (SELECT h.DocumentNo FROM D_SaleHeader h WITH(NOLOCK) WHERE h.Id = D_SaleOrderSuggestion.Order_Id) AS D_SaleHeader_DocumentNo,
       (SELECT h.DocumentDate FROM D_SaleHeader h WITH(NOLOCK) WHERE h.Id = D_SaleOrderSuggestion.Order_Id) AS D_SaleHeader_DocumentDate
FROM D_SaleOrderSuggestion WITH(NOLOCK)
WHERE D_SaleOrderSuggestion.Comp_Id = @Comp_Id', 'Id'),
    (10130, 10130, 0, 'Експедиционни бележки', 'D_ShipmentHeader', 'Id',
'SELECT D_ShipmentHeader.*
FROM D_ShipmentHeader WITH(NOLOCK)
WHERE D_ShipmentHeader.Comp_Id = @Comp_Id AND D_ShipmentHeader.DocKind = 0', 'DocumentDate, DocumentNo'),
    (10580, 10580, 0, 'Бележки за връщане', 'D_ShipmentHeader', 'Id',
'SELECT D_ShipmentHeader.*
FROM D_ShipmentHeader WITH(NOLOCK)
WHERE D_ShipmentHeader.Comp_Id = @Comp_Id AND D_ShipmentHeader.DocKind = 1', 'DocumentDate, DocumentNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (74, 50, 5, 10550, 'Буфери за изпълнение на поръчки', 'Sale order buffers', 2),
    (75, 50, 5, 10551, 'Изпълнение на поръчка', 'Sale order buffer', 2),
    (76, 50, 5, 10553, 'Предложение за експедиция', 'Shipment suggestion', 2);

-- The sellers write and post buffers and make the suggestion; the administrators the same; the store reads them and
-- posts shipments and returns.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Role, f.Id, 1, r.W, r.W, r.W, r.F, 1, r.W, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Role, 1 AS W, 1 AS F UNION ALL SELECT '1', 'SALES', 1, 1 UNION ALL
      SELECT '1', 'STORE', 0, 0 UNION ALL SELECT '2', 'ADMIN', 1, 1 UNION ALL SELECT '2', 'SALES', 1, 1) r,
     (SELECT 10550 AS Id UNION ALL SELECT 10551 UNION ALL SELECT 10552 UNION ALL SELECT 10553 UNION ALL
      SELECT 10130 UNION ALL SELECT 10580) f;

-- The job entry selection (2640): the company's posted, chargeable entries of jobs not yet invoiced, ticked in place
-- (Marked) and handed to the sale invoice that opened it over its customer's entries; no menu node of its own.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2640, 'Избор на записи по проекти', 'Job entry selection', NULL, 'TfBrSelectJobEntry', NULL, 0);
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2640, 2640, 0, 'Избор на записи по проекти', 'G_LJobEntry', 'Id',
'SELECT CAST(0 AS INT) AS Marked, G_LJobEntry.Id, G_LJobEntry.Comp_Id, G_LJobEntry.Job_Id, G_LJobEntry.DocumentNo,
       G_LJobEntry.PostingDate, G_LJobEntry.Contragent_Id, G_LJobEntry.Type, G_LJobEntry.Code, G_LJobEntry.Description,
       G_LJobEntry.Measure_Id, G_LJobEntry.PriceIncludingVAT, G_LJobEntry.Quantity, G_LJobEntry.UnitPrice,
       G_LJobEntry.UnitCost, G_LJobEntry.Discount, G_LJobEntry.VATPercent, G_LJobEntry.TotalValue,
       G_LJobEntry.VATProdPostGroup_Id, CAST(NULL AS NVARCHAR(20)) AS InventoryPostGroup_Id,
       G_LJobEntry.GenProdPostGroup_Id, CAST(0 AS INT) AS Line_No
FROM G_LJobEntry WITH(NOLOCK)
WHERE G_LJobEntry.Comp_Id = @Comp_Id AND G_LJobEntry.Posted = 1 AND G_LJobEntry.Chargeable = 1
  AND G_LJobEntry.Invoiced = 0', 'DocumentNo, PostingDate');
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2640, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2640, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 2640, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 2640, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The order handed to its buffer (the order card's operations): the header of the order and its lines, each line's
-- quantity the quantity the operation takes (CalculatedQTY) and its order line kept (OrderLine_Id).
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10171-10551-1', '1', 'Изпълнение на поръчка от поръчка', 10171, 10551, NULL, 0),
    ('CT-10171-10551-2', '2', 'Изпълнение на поръчка от поръчка', 10171, 10551, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Ds || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, m.Ds, m.Ds, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 0 AS Ds, 1 AS Line_No, 'Id' AS Src, 'Order_Id' AS Trg UNION ALL
      SELECT 0, 2, 'DocumentNo', 'ToOrderNo' UNION ALL
      SELECT 0, 3, 'DocumentDate', 'OrderDate' UNION ALL
      SELECT 0, 4, 'Contragent_Id', 'Contragent_Id' UNION ALL
      SELECT 0, 5, 'N_Contragent_Code', 'N_Contragent_Code' UNION ALL
      SELECT 0, 6, 'N_Contragent_Name', 'N_Contragent_Name' UNION ALL
      SELECT 0, 7, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 0, 8, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 0, 9, 'CurrencyFactor', 'CurrencyFactor' UNION ALL
      SELECT 0, 10, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 0, 11, 'PayMethod_Id', 'PayMethod_Id' UNION ALL
      SELECT 0, 12, 'PayTerm_Id', 'PayTerm_Id' UNION ALL
      SELECT 0, 13, 'ContragentOrderNo', 'ContragentOrderNo' UNION ALL
      SELECT 0, 14, 'Comment', 'Comment' UNION ALL
      SELECT 1, 1, 'Id', 'OrderLine_Id' UNION ALL
      SELECT 1, 2, 'Type', 'Type' UNION ALL
      SELECT 1, 3, 'Code', 'Code' UNION ALL
      SELECT 1, 4, 'Description', 'Description' UNION ALL
      SELECT 1, 5, 'Measure_Id', 'Measure_Id' UNION ALL
      SELECT 1, 6, 'QtyPerUnitOfMeasure', 'QtyPerUnitOfMeasure' UNION ALL
      SELECT 1, 7, 'CalculatedQTY', 'Quantity' UNION ALL
      SELECT 1, 8, 'UnitPrice', 'UnitPrice' UNION ALL
      SELECT 1, 9, 'LineDiscount', 'LineDiscount' UNION ALL
      SELECT 1, 10, 'VATPercent', 'VATPercent' UNION ALL
      SELECT 1, 11, 'BusinessGroup_Id', 'BusinessGroup_Id') m
WHERE h.SrcForm_Id = 10171 AND h.TrgForm_Id = 10551;

-- The texts of the buffers, the selection, the suggestion and the posting.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_Return', 'Връщане', 'Return'),
    ('str_Reject', 'Отказ', 'Rejection'),
    ('str_Invoice_Common', 'Фактуриране', 'Invoicing'),
    ('str_ShipAndInvoice', 'Експедиране и фактуриране', 'Shipment and invoicing'),
    ('str_ReturnAndReject', 'Връщане и отказ', 'Return and rejection'),
    ('str_SaleOrderPostDocumentOptions',
     'Експедиране,Връщане,Отказ,Фактуриране,Експедиране и фактуриране,Връщане и отказ',
     'Ship,Return,Reject,Invoice,Ship and invoice,Return and reject'),
    ('err_CanNotPostSaleFreeLines',
     'Буферът съдържа редове с артикули, които не са от поръчката: при тази операция те не могат да бъдат осчетоводени!',
     'The buffer holds item lines that are not of the order: this operation cannot post them!'),
    ('err_NoPostQuantity', 'Няма количество за осчетоводяване!', 'There is no quantity to post!'),
    ('que_WantToPostCreatedDocuments', 'Желаете ли да осчетоводите създадените документи?',
     'Do you want to post the documents created?'),
    ('proc_GetOrderDescription', 'fn_GetOrderLineDescription', 'fn_GetOrderLineDescription'),
    ('que_SaleOrderSuggestionGenerateAttention',
     'Текущото предложение ще бъде заменено с ново. Желаете ли да продължите?',
     'The current suggestion will be replaced by a new one. Continue?'),
    ('que_SaleOrderSuggestionAddFromStore',
     'Наличните количества в склада ще бъдат разпределени по редовете. Желаете ли да продължите?',
     'The quantities in stock will be shared over the rows. Continue?'),
    ('que_SaleOrderSuggestionMakeOrderBufer',
     'За всеки клиент ще бъде създаден буфер за експедиране и фактуриране. Желаете ли да продължите?',
     'A ship-and-invoice buffer will be made for each customer. Continue?'),
    ('c_GenerateSaleByOrder', 'Генериране на продажби по поръчки', 'Sales from orders'),
    ('que_WantToPrint', 'Желаете ли да отпечатате документа?', 'Do you want to print the document?'),
    ('err_NoOrderOfBuffer', 'Буферът не е към поръчка: няма редове за избор.', 'The buffer is of no order: there are no lines to choose.'),
    ('err_PostSaleOrder_NoFinishRight',
     'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : 10551. Буферът не е осчетоводен.',
     'The current user may not finish documents of screen 10551. The buffer is not posted.'),
    ('err_PostSaleOrder_BadOperation', 'Операцията "%1" не е операция на буфер за поръчка (0 до 5).',
     'Operation "%1" is no operation of an order buffer (0 to 5).'),
    ('err_PostSaleOrder_NoBuffer', 'Фирмата няма буфер за поръчка "%1": осчетоводен е вече или е изтрит.',
     'The company has no order buffer "%1": it is posted already or deleted.'),
    ('err_PostSaleOrder_InWarehouseCheck',
     'Буфер %1 е изпратен за проверка в склада и проверката не е приключила: не може да се осчетоводи.',
     'Buffer %1 is in the warehouse check: it cannot be posted.'),
    ('err_PostSaleOrder_NegativeQty', 'Ред %1 (%2) на буфер %3 е с количество под 0 (%4): буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3 has a quantity below 0 (%4): the buffer is not posted.'),
    ('err_PostSaleOrder_FreeLine',
     'Ред %1 (%2) на буфер %3 не е от поръчката: свободни редове с артикули се осчетоводяват само при отказ и при експедиране с фактуриране.',
     'Line %1 (%2) of buffer %3 is not of the order: free item lines post only with a rejection or a shipment with invoice.'),
    ('err_PostSaleOrder_NoOrderLine', 'Ред %1 (%2) на буфер %3 е по ред на поръчка, който фирмата няма ("%4").',
     'Line %1 (%2) of buffer %3 names an order line the company does not have ("%4").'),
    ('err_PostSaleOrder_TwoOrders',
     'Редовете на буфер %1 са от две поръчки (%2 и %3): един буфер изпълнява една поръчка.',
     'The lines of buffer %1 are of two orders (%2 and %3): a buffer carries out one order.'),
    ('err_PostSaleOrder_OverOrder',
     'Ред %1 (%2) на буфер %3: %4 по ред %5 на поръчка %6 (поръчано %7, експедирано %8, фактурирано %9, отказано %10). Буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3: %4 on line %5 of order %6 (ordered %7, shipped %8, invoiced %9, rejected %10). The buffer is not posted.'),
    ('err_PostSaleOrder_NotInvoicedLine',
     'Ред %1 (%2) на буфер %3 %4: той се осчетоводява само с фактура (фактуриране или експедиране с фактуриране). Буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3 %4: it posts only with an invoice (invoice or shipment with invoice). The buffer is not posted.'),
    ('err_PostSale_NotBufferInvoice', 'Документ %1 не е фактура на буфер за поръчка %2.',
     'Document %1 is not the invoice of order buffer %2.'),
    ('err_PostSaleOrder_NoSubDocument',
     'Буфер %1 няма подвид документ: фактурата му не може да се осчетоводи. Изберете "Подвид документ" в буфера и го запишете. Буферът не е осчетоводен.',
     'Buffer %1 has no sub-type: its invoice cannot be posted. Choose its sub-type and save it. The buffer is not posted.');

-- The demo order lines of items are in their item's unit (the buffers below copy it).
UPDATE D_SaleLine SET Measure_Id = (SELECT i.Measure_Id FROM N_Item i WHERE i.Comp_Id = D_SaleLine.Comp_Id
                                    AND i.Id = D_SaleLine.Code),
    QtyPerUnitOfMeasure = COALESCE(QtyPerUnitOfMeasure, 1)
WHERE Id LIKE 'SOL-%' AND Type = 1 AND ifnull(Measure_Id, '') = '';

-- Company 2's order is partly shipped already (a filter of it went out with the order's first delivery).
UPDATE D_SaleLine SET ShippedQty = 1, ShippedQty_base = 1, QtyToShip = 3, QtyToShip_base = 3 WHERE Id = 'SOL-2-0001';

-- The demo buffers: one per operation on company 1's order ПР00000183 (A-1001: 20 ordered, 5 shipped; A-1003: 10;
-- the transport), and in company 2 a shipment, an invoice of what went out and a shipment with invoice of its order
-- ПР00000001. Each can be posted on its own from the demo data.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, Active)
SELECT 'SBUF' || c.Id, c.Id, 'Буфери за изпълнение на поръчки', 'БФ', 10, 1 FROM N_Company c WHERE c.Id IN ('1', '2');
INSERT INTO D_SaleOrderBufHeader (Id, Comp_Id, Operation, Order_Id, ToOrderNo, OrderDate, BusinessGroup_Id, Series_Id,
                                  DocumentNo, DocumentDate, PostingDate, Contragent_Id, PayMethod_Id, DirectPay,
                                  PriceIncludingVAT, Currency_Id, CurrencyFactor, Comment, C_User_Id, C_Datetime,
                                  C_Businessgroup_Id) VALUES
    ('BUF-1-0', '1', 0, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000001', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Експедиране на част от поръчката', 'DEMO', '20240617 09:00:00', '1'),
    ('BUF-1-1', '1', 1, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000002', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Върнати два чувала', 'DEMO', '20240617 09:10:00', '1'),
    ('BUF-1-2', '1', 2, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000003', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Клиентът отказа едно лепило', 'DEMO', '20240617 09:20:00', '1'),
    ('BUF-1-3', '1', 3, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000004', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Фактура за експедираното', 'DEMO', '20240617 09:30:00', '1'),
    ('BUF-1-4', '1', 4, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000005', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Експедиране с фактура и транспорт', 'DEMO', '20240617 09:40:00', '1'),
    ('BUF-1-5', '1', 5, 'SO-1-0001', 'ПР00000183', '20240612', '1', 'SBUF1', 'БФ00000006', '20240617', '20240617', '1',
     'БАНКА', 0, 0, 'BGN', 1, 'Върнат и отказан чувал', 'DEMO', '20240617 09:50:00', '1'),
    ('BUF-2-0', '2', 0, 'SO-2-0001', 'ПР00000001', '20240615', '1', 'SBUF2', 'БФ00000001', '20240618', '20240618', '7',
     'БАНКА', 0, 0, 'BGN', 1, NULL, 'DEMO', '20240618 10:00:00', '1'),
    ('BUF-2-3', '2', 3, 'SO-2-0001', 'ПР00000001', '20240615', '1', 'SBUF2', 'БФ00000002', '20240618', '20240618', '7',
     'БАНКА', 0, 0, 'BGN', 1, NULL, 'DEMO', '20240618 10:10:00', '1'),
    ('BUF-2-4', '2', 4, 'SO-2-0001', 'ПР00000001', '20240615', '1', 'SBUF2', 'БФ00000003', '20240618', '20240618', '7',
     'БАНКА', 0, 0, 'BGN', 1, NULL, 'DEMO', '20240618 10:20:00', '1');
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES ('SBUF1', '1', 6), ('SBUF2', '1', 3);
-- Their invoices (operations 3 and 4) are sale documents of sub-type 101 "Продажба" of their company.
UPDATE D_SaleOrderBufHeader SET DocSubType_Id = '101' WHERE Id LIKE 'BUF-%';

-- The buffer lines copy their order lines (prices, VAT, groups) with the quantity to carry out.
INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, OrderLine_Id, Measure_Id,
                                Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice,
                                OriginalPrice, UnitPrice_LCY, LineDiscount, VATPercent, BusinessGroup_Id)
SELECT b.Buf || '-' || b.Line_No, s.Comp_Id, b.Buf, b.Line_No, s.Type, s.Code, s.Description, s.Id, s.Measure_Id, b.Qty,
       s.QtyPerUnitOfMeasure, b.Qty * s.QtyPerUnitOfMeasure, 0, 'BGN', s.UnitPrice, s.UnitPrice, s.UnitPrice_LCY,
       s.LineDiscount, s.VATPercent, '1'
FROM (SELECT 'BUF-1-0' AS Buf, 1 AS Line_No, 'SOL-1-0001' AS Line, 5 AS Qty UNION ALL
      SELECT 'BUF-1-0', 2, 'SOL-1-0002', 4 UNION ALL
      SELECT 'BUF-1-1', 1, 'SOL-1-0001', 2 UNION ALL
      SELECT 'BUF-1-2', 1, 'SOL-1-0002', 1 UNION ALL
      SELECT 'BUF-1-3', 1, 'SOL-1-0001', 3 UNION ALL
      SELECT 'BUF-1-4', 1, 'SOL-1-0002', 2 UNION ALL
      SELECT 'BUF-1-4', 2, 'SOL-1-0003', 1 UNION ALL
      SELECT 'BUF-1-5', 1, 'SOL-1-0001', 1 UNION ALL
      SELECT 'BUF-2-0', 1, 'SOL-2-0001', 2 UNION ALL
      SELECT 'BUF-2-3', 1, 'SOL-2-0001', 1 UNION ALL
      SELECT 'BUF-2-4', 1, 'SOL-2-0002', 1) b
JOIN D_SaleLine s ON s.Id = b.Line;
UPDATE D_SaleOrderBufLine SET
    TotalPrice = round(Quantity * UnitPrice_LCY, 2), TotalValue = round(Quantity * UnitPrice_LCY, 2),
    VATBaseAmount = round(Quantity * UnitPrice_LCY, 2), TotalValue_LCY = round(Quantity * UnitPrice_LCY, 2),
    UnitCost_ACY = UnitPrice_LCY, UnitCost_LCY = UnitPrice_LCY,
    VATValue = round(round(Quantity * UnitPrice_LCY, 2) * VATPercent / 100.0, 2),
    VatValue_LCY = round(round(Quantity * UnitPrice_LCY, 2) * VATPercent / 100.0, 2),
    TotalVAT = round(Quantity * UnitPrice_LCY, 2) + round(round(Quantity * UnitPrice_LCY, 2) * VATPercent / 100.0, 2),
    TotalVAT_LCY = round(Quantity * UnitPrice_LCY, 2) + round(round(Quantity * UnitPrice_LCY, 2) * VATPercent / 100.0, 2)
WHERE Id LIKE 'BUF-%';
UPDATE D_SaleOrderBufHeader SET
    TotalValue = (SELECT SUM(l.TotalValue) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id),
    TotalValue_LCY = (SELECT SUM(l.TotalValue) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id),
    VatValue = (SELECT SUM(l.VATValue) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id),
    VATValue_LCY = (SELECT SUM(l.VATValue) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id),
    TotalVat = (SELECT SUM(l.TotalVAT) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id),
    TotalVAT_LCY = (SELECT SUM(l.TotalVAT) FROM D_SaleOrderBufLine l WHERE l.Master_Id = D_SaleOrderBufHeader.Id)
WHERE Id LIKE 'BUF-%';
