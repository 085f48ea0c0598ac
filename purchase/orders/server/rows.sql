-- Purchase orders and their buffers: the catalogue rows of the order list (10200, catalogue only) and card (10201),
-- the buffer list (10500) and card (10501), the line detail grids (3250 an order line's, 3260 a posted order line's,
-- 3590 a whole buffer's, 4490 a buffer line's), the print form of posted returns and rejections (10520, catalogue
-- only); their queries, menu nodes, rights, texts, the copy template an order hands itself to a buffer with, and the
-- demo orders (open, confirmed, partly received) and buffers of both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10200, 'Поръчки за доставка', 'Purchase orders', NULL, NULL, NULL, 0),
    (10201, 'Поръчка за доставка', 'Purchase order', NULL, 'TfEdPurchOrder', 'DocumentNo;N_Contragent_Name', 0),
    (10500, 'Буфери на поръчки за доставка', 'Purchase order buffers', NULL, 'TfBrPurchOrderBufer', NULL, 0),
    (10501, 'Буфер на поръчка за доставка', 'Purchase order buffer', NULL, 'TfEdPurchOrderBufer',
     'DocumentNo;N_Contragent_Name', 0),
    (10520, 'Осчетоводено връщане / отказ', 'Posted return or rejection', NULL, NULL, 'DocumentNo', 0),
    (3250, 'Детайли на ред от поръчка', 'Purchase order line details', NULL, 'TfEdPurchLineDetail', NULL, 0),
    (3260, 'Детайли на ред от осчетоводена поръчка', 'Posted purchase order line details', NULL,
     'TfEdPostPurchLineDetail', NULL, 0),
    (3590, 'Списък детайли на редове', 'Line details of a buffer', NULL, 'TfEdPurchBufDetailList', NULL, 0),
    (4490, 'Детайли на ред от буфер', 'Buffer line details', NULL, 'TfEdPurchBufLineDetail', NULL, 0),
    (3270, 'Поръчки за доставка на ред', 'Purchase order lines of a sale order line', NULL, 'TfBrPurchOrderDetail',
     NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10200, 10200, 0, 'Поръчки за доставка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id AND D_PurchHeader.DocumentType = 1', 'DocumentDate, DocumentNo'),
    (10201, 10201, 0, 'Поръчка за доставка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_PurchHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchHeader.Comp_Id
           AND s.Id = D_PurchHeader.DocSubType_Id) AS N_SubDocument_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id AND D_PurchHeader.DocumentType = 1', 'DocumentDate, DocumentNo'),
    (725, 10201, 1, 'Редове на поръчка за доставка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10500, 10500, 0, 'Буфери на поръчки за доставка', 'D_PurchOrderBufHeader', 'Id',
'SELECT D_PurchOrderBufHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchOrderBufHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchOrderBufHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchOrderBufHeader WITH(NOLOCK)
WHERE D_PurchOrderBufHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10501, 10501, 0, 'Буфер на поръчка за доставка', 'D_PurchOrderBufHeader', 'Id',
'SELECT D_PurchOrderBufHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchOrderBufHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchOrderBufHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchOrderBufHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_PurchOrderBufHeader.DocSubType_Id AS N_SubDocument_Code
FROM D_PurchOrderBufHeader WITH(NOLOCK)
WHERE D_PurchOrderBufHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (729, 10500, 1, 'Редове на буфер на поръчка', 'D_PurchOrderBufLine', 'Id',
'SELECT D_PurchOrderBufLine.*
FROM D_PurchOrderBufLine WITH(NOLOCK)
WHERE D_PurchOrderBufLine.Comp_Id = @Comp_Id', 'Line_No'),
    (726, 10501, 1, 'Редове на буфер на поръчка', 'D_PurchOrderBufLine', 'Id',
'SELECT D_PurchOrderBufLine.*
FROM D_PurchOrderBufLine WITH(NOLOCK)
WHERE D_PurchOrderBufLine.Comp_Id = @Comp_Id', 'Line_No'),
    (3250, 3250, 0, 'Детайли на ред от поръчка', 'D_PurchaseLineDetail', 'Id',
'SELECT D_PurchaseLineDetail.*
FROM D_PurchaseLineDetail WITH(NOLOCK)
WHERE D_PurchaseLineDetail.Comp_Id = @Comp_Id', 'Id'),
    (3260, 3260, 0, 'Детайли на ред от осчетоводена поръчка', 'D_PostPurchOrderLineDetail', 'Id',
'SELECT D_PostPurchOrderLineDetail.*
FROM D_PostPurchOrderLineDetail WITH(NOLOCK)
WHERE D_PostPurchOrderLineDetail.Comp_Id = @Comp_Id', 'Id'),
    (3590, 3590, 0, 'Детайли на редовете на буфер', 'D_PurchaseBufLineDetail', 'Id',
'SELECT D_PurchaseBufLineDetail.*,
       (SELECT l.Code FROM D_PurchOrderBufLine l WITH(NOLOCK) WHERE l.Comp_Id = D_PurchaseBufLineDetail.Comp_Id
           AND l.Id = D_PurchaseBufLineDetail.MasterLine_Id) AS Code,
       (SELECT l.Description FROM D_PurchOrderBufLine l WITH(NOLOCK) WHERE l.Comp_Id = D_PurchaseBufLineDetail.Comp_Id
           AND l.Id = D_PurchaseBufLineDetail.MasterLine_Id) AS Description
FROM D_PurchaseBufLineDetail WITH(NOLOCK)
WHERE D_PurchaseBufLineDetail.Comp_Id = @Comp_Id AND D_PurchaseBufLineDetail.Master_Id = @pBuffLine_Id', 'MasterLine_Id, Id'),
    (4490, 4490, 0, 'Детайли на ред от буфер', 'D_PurchaseBufLineDetail', 'Id',
'SELECT D_PurchaseBufLineDetail.*
FROM D_PurchaseBufLineDetail WITH(NOLOCK)
WHERE D_PurchaseBufLineDetail.Comp_Id = @Comp_Id', 'Id'),
    (3270, 3270, 0, 'Поръчки за доставка на ред', 'dv_PurchOrderDetail', 'Id',
'SELECT dv_PurchOrderDetail.*
FROM dv_PurchOrderDetail WITH(NOLOCK)
WHERE dv_PurchOrderDetail.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo, Line_No');

-- The orders and their buffers in the purchases folder.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (122, 120, 1, 10201, 'Поръчка за доставка', 'Purchase order', 1),
    (123, 120, 1, 10500, 'Буфери на поръчки', 'Purchase order buffers', 2),
    (124, 120, 1, 10501, 'Буфер на поръчка', 'Purchase order buffer', 3);

-- The store and the sellers order and receive; reopening a confirmed order is the administrators' (EditPropsRight).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Master_Id, f.Id, 1, r.W, r.W, r.W, r.W, 1, r.W, r.P, r.P, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id, 1 AS W, 1 AS P UNION ALL SELECT '1', 'STORE', 1, 0
      UNION ALL SELECT '1', 'SALES', 1, 0 UNION ALL SELECT '2', 'ADMIN', 1, 1 UNION ALL SELECT '2', 'SALES', 1, 0) r,
     (SELECT 10200 AS Id UNION ALL SELECT 10201 UNION ALL SELECT 10500 UNION ALL SELECT 10501 UNION ALL SELECT 10520
      UNION ALL SELECT 3250 UNION ALL SELECT 3260 UNION ALL SELECT 3590 UNION ALL SELECT 4490) f;
-- The purchase order lines of a sale order line are read, printed and exported only (a view of the orders).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Master_Id, 3270, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id UNION ALL SELECT '1', 'STORE' UNION ALL SELECT '1', 'SALES'
      UNION ALL SELECT '2', 'ADMIN' UNION ALL SELECT '2', 'SALES') r;

-- The series of the buffers.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('PBUF', '1', 'Буфери на поръчки за доставка', 'БП', 10, 1, 1),
    ('PBUF2', '2', 'Буфери на поръчки за доставка', 'БП', 10, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('PORD', '1', 3), ('PORD2', '1', 3), ('PBUF', '1', 3), ('PBUF2', '1', 3);

-- An order handed to a buffer: its header, and its lines with the quantity the operation takes (CalculatedQTY) as
-- the buffer line's quantity and the order line as the buffer line's OrderLine_Id.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10201-10501-1', '1', 'Буфер от поръчка за доставка', 10201, 10501, NULL, 0),
    ('CT-10201-10501-2', '2', 'Буфер от поръчка за доставка', 10201, 10501, NULL, 0);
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
      SELECT 0, 11, 'Id', 'AppliesToDoc_Id' UNION ALL
      SELECT 0, 12, 'DocumentNo', 'ToOrderNo' UNION ALL
      SELECT 0, 13, 'DocumentDate', 'OrderDate' UNION ALL
      SELECT 0, 14, 'VendorOrderNo', 'VendorOrderNo' UNION ALL
      SELECT 0, 15, 'GenBusPostGroup_Id', 'GenBusPostGroup_Id' UNION ALL
      SELECT 0, 16, 'VATBusPostGroup_Id', 'VATBusPostGroup_Id' UNION ALL
      SELECT 0, 17, 'N_Contragent_Bulstat', 'N_Contragent_Bulstat' UNION ALL
      SELECT 0, 18, 'SalesPerson_Id', 'SalesPerson_Id' UNION ALL
      SELECT 0, 19, 'ThirdSideOfDeal', 'ThirdSideOfDeal' UNION ALL
      SELECT 0, 20, 'DealKind', 'DealKind' UNION ALL
      SELECT 0, 21, 'StatProcedure', 'StatProcedure' UNION ALL
      SELECT 0, 22, 'TermsOfDelivery', 'TermsOfDelivery' UNION ALL
      SELECT 0, 23, 'TransportType', 'TransportType' UNION ALL
      SELECT 0, 24, 'TransportCountry', 'TransportCountry' UNION ALL
      SELECT 1, 1, 'Type', 'Type' UNION ALL
      SELECT 1, 2, 'Code', 'Code' UNION ALL
      SELECT 1, 3, 'Description', 'Description' UNION ALL
      SELECT 1, 4, 'Measure_Id', 'Measure_Id' UNION ALL
      SELECT 1, 5, 'QtyPerUnitOfMeasure', 'QtyPerUnitOfMeasure' UNION ALL
      SELECT 1, 6, 'CalculatedQTY', 'Quantity' UNION ALL
      SELECT 1, 7, 'DirectUnitCost_ACY', 'DirectUnitCost_ACY' UNION ALL
      SELECT 1, 8, 'LineDiscount', 'LineDiscount' UNION ALL
      SELECT 1, 9, 'VATPercent', 'VATPercent' UNION ALL
      SELECT 1, 10, 'VATLedger', 'VATLedger' UNION ALL
      SELECT 1, 11, 'Id', 'OrderLine_Id' UNION ALL
      SELECT 1, 12, 'GenProdPostGroup_Id', 'GenProdPostGroup_Id' UNION ALL
      SELECT 1, 13, 'VATProdPostGroup_Id', 'VATProdPostGroup_Id' UNION ALL
      SELECT 1, 14, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 1, 15, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 1, 16, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 1, 17, 'Line_No', 'Line_No') m
WHERE h.SrcForm_Id = 10201 AND h.TrgForm_Id = 10501;

-- The texts of the order and buffer screens and of the buffers' posting.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_ConfirmRecvOrder', 'Желаете ли да получите стоките по поръчката?', 'Receive the goods of the order?'),
    ('que_ConfirmReturnOrder', 'Желаете ли да върнете стоки по поръчката на доставчика?',
     'Return goods of the order to the vendor?'),
    ('que_ConfirmRejectOrder', 'Желаете ли да откажете количествата по поръчката?', 'Reject the quantities of the order?'),
    ('que_ConfirmInvoiceOrder', 'Желаете ли да фактурирате поръчката?', 'Invoice the order?'),
    ('que_ConfirmRecvAndInvOrder', 'Желаете ли да получите и фактурирате поръчката?', 'Receive and invoice the order?'),
    ('msg_ConfirmOrderFinish',
     'Импортът на потвърждението приключи. Редове с разлика в количеството: %s; с разлика в цената: %s; неразпознати артикули: %s; артикули извън поръчката: %s.',
     'The confirmation was imported. Lines with a quantity difference: %s; with a price difference: %s; unknown items: %s; items not on the order: %s.'),
    ('que_AcceptConfirmation', 'Да се приемат ли количествата, цените и отстъпките от потвърждението на доставчика?',
     'Accept the quantities, prices and discounts of the vendor''s confirmation?'),
    ('err_CntrNoPartnerConnSettings', 'Няма настройки за връзка с доставчика.', 'The vendor has no partner connection settings.'),
    ('msg_VendorCreatedDocs', 'Доставчикът създаде документи:', 'The vendor created documents:'),
    ('proc_GetContragentAdvancePayment', 'fn_GetContragentAdvancePayment', 'fn_GetContragentAdvancePayment'),
    ('str_Receive', 'Получаване', 'Receive'),
    ('str_Return', 'Връщане', 'Return'),
    ('str_Invoice', 'Фактуриране', 'Invoice'),
    ('str_ReceiceAndIncoice', 'Получаване и фактура', 'Receive and invoice'),
    ('str_PurchOrderPostDocumentOptions', 'Получаване,Връщане,Отказване,Фактуриране,Получаване и фактура',
     'Receive,Return,Reject,Invoice,Receive and invoice'),
    ('str_Oschetovodqvane', 'Осчетоводяване', 'Posting'),
    ('err_CanNotPostPurchFreeLines',
     'Буферът има редове без поръчка: такива редове се осчетоводяват само с отказване или с получаване и фактура.',
     'The buffer has lines without an order: such lines post only with a rejection or a receipt with its invoice.'),
    ('err_PostPurchOrd_NoFinishRight', 'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : 10501. Буфер %1 не е осчетоводен.',
     'The current user has no right to finish documents on form 10501. Buffer %1 was not posted.'),
    ('err_PostPurchOrd_NoBuffer', 'Фирмата няма буфер на поръчка "%1".', 'The company has no order buffer "%1".'),
    ('err_PostPurchOrd_Posted', 'Буфер %1 е осчетоводен вече.', 'Buffer %1 has been posted already.'),
    ('err_PostPurchOrd_Operation', 'Операция %1 не е позната: буферите се осчетоводяват с получаване (0), връщане (1), отказване (2), фактуриране (3) или получаване и фактура (4).',
     'Operation %1 is unknown: buffers post as a receipt (0), return (1), rejection (2), invoice (3) or receipt and invoice (4).'),
    ('err_PostPurchOrd_InCheck', 'Буфер %1 е изпратен за проверка в склада и проверката не е приключила: не може да се осчетоводи.',
     'Buffer %1 was sent for a warehouse check that has not finished: it cannot be posted.'),
    ('err_PostPurchOrd_NoNumber', 'Буферът няма номер: запишете го отново.', 'The buffer has no number: save it again.'),
    ('err_PostPurchOrd_NoVendor', 'Буфер %1 няма доставчик: не е осчетоводен.', 'Buffer %1 has no vendor: it was not posted.'),
    ('err_PostPurchOrd_NoVendorInvoiceNo', 'Буфер %1 няма номер на фактурата на доставчика ("Фактура на доставчика"): дневникът за покупки вписва фактурата под този номер. Въведете номера и осчетоводете отново.',
     'Buffer %1 has no vendor''s invoice number ("Фактура на доставчика"): the purchase ledger lists the invoice under that number. Enter the number and post again.'),
    ('err_PostPurchOrd_NoLines', 'Буфер %1 няма редове с количество: няма какво да се осчетоводи.',
     'Buffer %1 has no lines with a quantity: there is nothing to post.'),
    ('err_PostPurchOrd_NegativeLine', 'Ред %1 (%2) на буфер %3 е с количество под 0: буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3 has a quantity below 0: the buffer was not posted.'),
    ('err_PostPurchOrd_FreeLine', 'Ред %1 (%2) на буфер %3 не е от поръчка: такива редове се осчетоводяват само с отказване или с получаване и фактура.',
     'Line %1 (%2) of buffer %3 is on no order: such lines post only with a rejection or a receipt with its invoice.'),
    ('err_PostPurchOrd_NoOrderLine', 'Ред %1 (%2) на буфер %3 е от ред на поръчка, който фирмата няма: буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3 names an order line the company does not have: the buffer was not posted.'),
    ('err_PostPurchOrd_OverReceive', 'Ред %1 (%2) на буфер %3: поръчани %4, получени %5, отказани %6 — не може да се получат или откажат още %7.',
     'Line %1 (%2) of buffer %3: ordered %4, received %5, rejected %6 — %7 more cannot be received or rejected.'),
    ('err_PostPurchOrd_OverInvoice', 'Ред %1 (%2) на буфер %3: получени %4, фактурирани %5 — не може да се фактурират още %6.',
     'Line %1 (%2) of buffer %3: received %4, invoiced %5 — %6 more cannot be invoiced.'),
    ('err_PostPurchOrd_OverReturn', 'Ред %1 (%2) на буфер %3: получени %4, фактурирани %5 — не може да се върнат %6.',
     'Line %1 (%2) of buffer %3: received %4, invoiced %5 — %6 cannot be returned.'),
    ('err_PostPurchOrd_Totals', 'Сумите на буфер %1 (%2 без ДДС, %3 ДДС) не отговарят на редовете му (%4 без ДДС, %5 ДДС): запишете буфера отново.',
     'The totals of buffer %1 (%2 without VAT, %3 VAT) do not match its lines (%4 without VAT, %5 VAT): save the buffer again.'),
    ('err_PostPurchOrd_NumberTaken', 'Осчетоводен документ с номер %1 вече има: буферът не е осчетоводен.',
     'A posted document numbered %1 exists already: the buffer was not posted.'),
    ('err_PostPurchOrd_MixedLedger', 'Редовете на буфер %1 са за различни колони на дневника за покупки: фактурирайте ги с отделни буфери.',
     'The lines of buffer %1 belong to different columns of the purchase ledger: invoice them with separate buffers.');

-- The partner's password of the vendor's service, read by the order card that sends the order and by the buffer
-- that downloads the vendor's documents.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_PartnerConnectionList', 'Password', 10201),
    ('N_PartnerConnectionList', 'Password', 10501);

-- The vendor's confirmation of an order (read by the order card's "Импорт на потвърждение" into its lines, 4151):
-- a row per item: the vendor's item number, the confirmed quantity, unit price and discount in percent (may be left
-- out). From a text file with ";" between the columns and a heading line, or from the first sheet of a workbook
-- whose first row names the columns. Both companies.
INSERT OR IGNORE INTO S_DataPort (Id, Comp_Id, Form_Id, Description, DataPort, DPSchema) VALUES
    (4151, NULL, 4151, 'Потвърждение на поръчка - текстов файл (колони, разделени с ;)',
'[OPTIONS]TXTFILE_SEP=SEMICOLON##FIRST_ROW=2##DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|0|VendorItemNo##2=1|0|Quantity##3=1|0|UnitPrice##4=1|0|LineDiscount||0[##CDSMASTER]', NULL),
    (4152, NULL, 4151, 'Потвърждение на поръчка - работна книга (.xlsx, .xls)',
'[OPTIONS]DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|0|VendorItemNo##2=1|0|Quantity##3=1|0|UnitPrice##4=1|0|LineDiscount||0[##CDSMASTER]', NULL);

-- The open order lines of a vendor a downloaded vendor invoice is matched against (the buffer's "Изтегляне на
-- документ"): the lines of the company's open and confirmed orders, oldest order first; the caller filters by the
-- order's vendor and business group. SerialNo and PartNo are empty: order lines carry none.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (369, 10501, 9, 'Отворени редове на поръчки към доставчик', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.Type, D_PurchaseLine.Measure_Id, CAST(NULL AS NVARCHAR(40)) AS SerialNo,
       CAST(NULL AS NVARCHAR(40)) AS PartNo, D_PurchaseLine.Code, D_PurchaseLine.DirectUnitCost_ACY, D_PurchaseLine.Id,
       D_PurchaseLine.CalculatedQTY, D_PurchaseLine.LineDiscount, D_PurchaseLine.Quantity, D_PurchaseLine.ReturnedQty,
       D_PurchaseLine.ReceivedQty, D_PurchaseLine.RejectedQty, D_PurchHeader.DocumentNo
FROM D_PurchaseLine WITH(NOLOCK)
INNER JOIN D_PurchHeader WITH(NOLOCK) ON D_PurchHeader.Comp_Id = D_PurchaseLine.Comp_Id
       AND D_PurchHeader.Id = D_PurchaseLine.Master_Id
WHERE D_PurchaseLine.Comp_Id = @Comp_Id AND D_PurchHeader.DocumentType = 1 AND D_PurchHeader.DocStatus < 2',
     'D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No');

-- Its columns, described one by one (the query reads a few of the tables' columns).
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (369, 'Type', 'Вид', '0', '0', '0', '1', '1', '1', '0', NULL, 0, '1'),
    (369, 'Measure_Id', 'Мярка', '0', '0', '0', '1', '1', '1', '0', NULL, 1, '1'),
    (369, 'SerialNo', 'Сериен номер', '0', '0', '0', '0', '1', '1', '0', NULL, 2, '0'),
    (369, 'PartNo', 'Партиден номер', '0', '0', '0', '0', '1', '1', '0', NULL, 3, '0'),
    (369, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 4, '1'),
    (369, 'DirectUnitCost_ACY', 'Цена на доставчика', '0', '0', '0', '1', '1', '1', '0', NULL, 5, '1'),
    (369, 'Id', 'Ред на поръчка', '0', '0', '0', '0', '1', '1', '0', NULL, 6, '0'),
    (369, 'CalculatedQTY', 'К-во за буфер', '0', '0', '0', '1', '1', '1', '0', NULL, 7, '1'),
    (369, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', NULL, 8, '1'),
    (369, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', NULL, 9, '1'),
    (369, 'ReturnedQty', 'Върнато к-во', '0', '0', '0', '1', '1', '1', '0', NULL, 10, '1'),
    (369, 'ReceivedQty', 'Получено к-во', '0', '0', '0', '1', '1', '1', '0', NULL, 11, '1'),
    (369, 'RejectedQty', 'Отказано к-во', '0', '0', '0', '1', '1', '1', '0', NULL, 12, '1'),
    (369, 'DocumentNo', 'Поръчка', '0', '0', '0', '1', '1', '1', '0', NULL, 13, '1');

-- The texts of a vendor document's download into a buffer.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NoVendorConfirmation', 'Поръчката няма потвърждение от доставчика: редовете остават както са.',
     'The order has no confirmation from the vendor: its lines stay as they are.'),
    ('msg_PurchOrderBufPosted', 'Буфер %1 е осчетоводен.', 'Buffer %1 is posted.'),
    ('err_VendorOrderNoNotSaved', 'Номерът при доставчика не е записан в поръчката.',
     'The vendor''s number was not saved in the order.'),
    ('inf_VendorOrderNoCut', 'Номерът при доставчика е по-дълъг от 30 знака: в поръчката са записани първите 30.',
     'The vendor''s number is longer than 30 characters: the order keeps its first 30.'),
    ('err_NoCntrFound_K5Service', 'Изберете доставчик, преди да изтеглите документ от него.',
     'Choose the vendor before downloading a document from it.'),
    ('err_GetPartnerConnList', 'Не е намерена точно една връзка с партньора за фирмата и търговския обект!',
     'There is no partner connection with the vendor for the company and business group.'),
    ('err_PartnerConnectionExpired', 'Връзката с доставчика е изтекла.', 'The partner connection has expired.'),
    ('err_GettingItemInfoFromVendor', 'Грешка при извличане на данни за артикул от доставчик.',
     'The vendor''s item could not be resolved.'),
    ('err_MissingItemsFromAPI', 'Следните артикули не бяха намерени в базата данни:',
     'These items were not found in the database:'),
    ('usp_GetItemFromAPI', 'usp_GetItemFromAPI', 'usp_GetItemFromAPI'),
    ('err_GLSetupNoPostingGroupInfo', 'В настройката на главната книга няма ДДС групи за осчетоводяване (бизнес и продуктова): протоколът не е създаден.',
     'The general ledger setup has no VAT posting groups (business and product): no protocol was made.'),
    ('err_PostPurchOrd_ChargeNotSpread', 'Ред %1 (%2) на буфер %3 е допълнителен разход, който не е разпределен върху стоките: разпределете го ("Разпределение на доп. разходи") и осчетоводете отново. Буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3 is an item charge not spread over the goods: spread it ("Разпределение на доп. разходи") and post again. The buffer was not posted.'),
    ('err_PostPurchOrd_ChargeShares', 'Ред %1 (%2) на буфер %3: разпределените суми (%4) не са равни на допълнителния разход (%5): буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3: the shares (%4) do not add up to the item charge (%5): the buffer was not posted.'),
    ('err_PostPurchOrd_ChargeNoEntry', 'Ред %1 (%2) на буфер %3: допълнителният разход е разпределен върху запис или ред без получена стока: буферът не е осчетоводен.',
     'Line %1 (%2) of buffer %3: the item charge is spread over an entry or line that received no goods: the buffer was not posted.');
