-- The sales history (2060): the contragent's documents of one kind per dataset index (2 to 17), the lines of each
-- document with its number and date, read under the screen's filter on the contragent ("Contragent_Id", for the
-- service orders "InvToContragent_Id", which only the header carries; the headers being written also by their
-- DocumentType). Dataset 0 is the grid before a kind is clicked: it lists nothing. The demo keeps the sale and
-- purchase documents being written (D_PurchaseLine, whose unit price in local currency is its net unit cost) and the
-- posted sales and purchases; the queries of the tables it lacks (credit memos, shipments, receipts, service orders)
-- stay in the catalogue for the packages that bring them: until then a click on such a kind is logged and leaves the
-- grid empty, and its count is 0.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2060, 'История на продажбите', 'Sales history', NULL, 'TfBrSalesHistory', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2060, 2060, 0, 'История на продажбите (няма записи до избора на вид документи)', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.Id, D_SaleHeader.DocumentNo, D_SaleHeader.DocumentDate
FROM D_SaleHeader WITH(NOLOCK)
WHERE 1 = 0', 'Id'),
    (10180, 2060, 2, 'Оферти продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.Id, D_SaleHeader.DocumentNo, D_SaleHeader.DocumentDate, D_SaleLine.Line_No, D_SaleLine.Code, D_SaleLine.Description, D_SaleLine.Quantity, D_SaleLine.UnitPrice_LCY, D_SaleLine.LineDiscount, D_SaleLine.TotalValue_LCY
FROM D_SaleHeader WITH(NOLOCK)
JOIN D_SaleLine WITH(NOLOCK) ON D_SaleLine.Master_Id = D_SaleHeader.Id AND D_SaleLine.Comp_Id = D_SaleHeader.Comp_Id
WHERE D_SaleHeader.Comp_Id = @Comp_Id', 'D_SaleHeader.DocumentDate, D_SaleHeader.DocumentNo, D_SaleLine.Line_No'),
    (10181, 2060, 3, 'Оферти доставка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.Id, D_PurchHeader.DocumentNo, D_PurchHeader.DocumentDate, D_PurchaseLine.Line_No, D_PurchaseLine.Code, D_PurchaseLine.Description, D_PurchaseLine.Quantity, D_PurchaseLine.UnitCost_LCY AS UnitPrice_LCY, D_PurchaseLine.LineDiscount, D_PurchaseLine.TotalValue_LCY
FROM D_PurchHeader WITH(NOLOCK)
JOIN D_PurchaseLine WITH(NOLOCK) ON D_PurchaseLine.Master_Id = D_PurchHeader.Id AND D_PurchaseLine.Comp_Id = D_PurchHeader.Comp_Id
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No'),
    (10182, 2060, 4, 'Поръчки продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.Id, D_SaleHeader.DocumentNo, D_SaleHeader.DocumentDate, D_SaleLine.Line_No, D_SaleLine.Code, D_SaleLine.Description, D_SaleLine.Quantity, D_SaleLine.UnitPrice_LCY, D_SaleLine.LineDiscount, D_SaleLine.TotalValue_LCY
FROM D_SaleHeader WITH(NOLOCK)
JOIN D_SaleLine WITH(NOLOCK) ON D_SaleLine.Master_Id = D_SaleHeader.Id AND D_SaleLine.Comp_Id = D_SaleHeader.Comp_Id
WHERE D_SaleHeader.Comp_Id = @Comp_Id', 'D_SaleHeader.DocumentDate, D_SaleHeader.DocumentNo, D_SaleLine.Line_No'),
    (10183, 2060, 5, 'Поръчки доставка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.Id, D_PurchHeader.DocumentNo, D_PurchHeader.DocumentDate, D_PurchaseLine.Line_No, D_PurchaseLine.Code, D_PurchaseLine.Description, D_PurchaseLine.Quantity, D_PurchaseLine.UnitCost_LCY AS UnitPrice_LCY, D_PurchaseLine.LineDiscount, D_PurchaseLine.TotalValue_LCY
FROM D_PurchHeader WITH(NOLOCK)
JOIN D_PurchaseLine WITH(NOLOCK) ON D_PurchaseLine.Master_Id = D_PurchHeader.Id AND D_PurchaseLine.Comp_Id = D_PurchHeader.Comp_Id
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No'),
    (10184, 2060, 6, 'Продажби', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.Id, D_SaleHeader.DocumentNo, D_SaleHeader.DocumentDate, D_SaleLine.Line_No, D_SaleLine.Code, D_SaleLine.Description, D_SaleLine.Quantity, D_SaleLine.UnitPrice_LCY, D_SaleLine.LineDiscount, D_SaleLine.TotalValue_LCY
FROM D_SaleHeader WITH(NOLOCK)
JOIN D_SaleLine WITH(NOLOCK) ON D_SaleLine.Master_Id = D_SaleHeader.Id AND D_SaleLine.Comp_Id = D_SaleHeader.Comp_Id
WHERE D_SaleHeader.Comp_Id = @Comp_Id', 'D_SaleHeader.DocumentDate, D_SaleHeader.DocumentNo, D_SaleLine.Line_No'),
    (10185, 2060, 7, 'Доставки', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.Id, D_PurchHeader.DocumentNo, D_PurchHeader.DocumentDate, D_PurchaseLine.Line_No, D_PurchaseLine.Code, D_PurchaseLine.Description, D_PurchaseLine.Quantity, D_PurchaseLine.UnitCost_LCY AS UnitPrice_LCY, D_PurchaseLine.LineDiscount, D_PurchaseLine.TotalValue_LCY
FROM D_PurchHeader WITH(NOLOCK)
JOIN D_PurchaseLine WITH(NOLOCK) ON D_PurchaseLine.Master_Id = D_PurchHeader.Id AND D_PurchaseLine.Comp_Id = D_PurchHeader.Comp_Id
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No'),
    (10186, 2060, 8, 'КИ продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.Id, D_SaleHeader.DocumentNo, D_SaleHeader.DocumentDate, D_SaleLine.Line_No, D_SaleLine.Code, D_SaleLine.Description, D_SaleLine.Quantity, D_SaleLine.UnitPrice_LCY, D_SaleLine.LineDiscount, D_SaleLine.TotalValue_LCY
FROM D_SaleHeader WITH(NOLOCK)
JOIN D_SaleLine WITH(NOLOCK) ON D_SaleLine.Master_Id = D_SaleHeader.Id AND D_SaleLine.Comp_Id = D_SaleHeader.Comp_Id
WHERE D_SaleHeader.Comp_Id = @Comp_Id', 'D_SaleHeader.DocumentDate, D_SaleHeader.DocumentNo, D_SaleLine.Line_No'),
    (10187, 2060, 9, 'КИ доставка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.Id, D_PurchHeader.DocumentNo, D_PurchHeader.DocumentDate, D_PurchaseLine.Line_No, D_PurchaseLine.Code, D_PurchaseLine.Description, D_PurchaseLine.Quantity, D_PurchaseLine.UnitCost_LCY AS UnitPrice_LCY, D_PurchaseLine.LineDiscount, D_PurchaseLine.TotalValue_LCY
FROM D_PurchHeader WITH(NOLOCK)
JOIN D_PurchaseLine WITH(NOLOCK) ON D_PurchaseLine.Master_Id = D_PurchHeader.Id AND D_PurchaseLine.Comp_Id = D_PurchHeader.Comp_Id
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'D_PurchHeader.DocumentDate, D_PurchHeader.DocumentNo, D_PurchaseLine.Line_No'),
    (10188, 2060, 10, 'Осчетоводени продажби', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.Id, D_SaleInvoiceHeader.DocumentNo, D_SaleInvoiceHeader.DocumentDate, D_SaleInvoiceLine.Line_No, D_SaleInvoiceLine.Code, D_SaleInvoiceLine.Description, D_SaleInvoiceLine.Quantity, D_SaleInvoiceLine.UnitPrice_LCY, D_SaleInvoiceLine.LineDiscount, D_SaleInvoiceLine.TotalValue_LCY
FROM D_SaleInvoiceHeader WITH(NOLOCK)
JOIN D_SaleInvoiceLine WITH(NOLOCK) ON D_SaleInvoiceLine.Master_Id = D_SaleInvoiceHeader.Id AND D_SaleInvoiceLine.Comp_Id = D_SaleInvoiceHeader.Comp_Id
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', 'D_SaleInvoiceHeader.DocumentDate, D_SaleInvoiceHeader.DocumentNo, D_SaleInvoiceLine.Line_No'),
    (10189, 2060, 11, 'Осчетоводени доставки', 'D_PurchInvoiceLine', 'Id',
'SELECT D_PurchInvoiceLine.Id, D_PurchInvoiceHeader.DocumentNo, D_PurchInvoiceHeader.DocumentDate, D_PurchInvoiceLine.Line_No, D_PurchInvoiceLine.Code, D_PurchInvoiceLine.Description, D_PurchInvoiceLine.Quantity, D_PurchInvoiceLine.UnitPrice_LCY, D_PurchInvoiceLine.LineDiscount, D_PurchInvoiceLine.TotalValue_LCY
FROM D_PurchInvoiceHeader WITH(NOLOCK)
JOIN D_PurchInvoiceLine WITH(NOLOCK) ON D_PurchInvoiceLine.Master_Id = D_PurchInvoiceHeader.Id AND D_PurchInvoiceLine.Comp_Id = D_PurchInvoiceHeader.Comp_Id
WHERE D_PurchInvoiceHeader.Comp_Id = @Comp_Id', 'D_PurchInvoiceHeader.DocumentDate, D_PurchInvoiceHeader.DocumentNo, D_PurchInvoiceLine.Line_No'),
    (10190, 2060, 12, 'Осчетоводени КИ продажба', 'D_SaleCrMemoLine', 'Id',
'SELECT D_SaleCrMemoLine.Id, D_SaleCrMemoHeader.DocumentNo, D_SaleCrMemoHeader.DocumentDate, D_SaleCrMemoLine.Line_No, D_SaleCrMemoLine.Code, D_SaleCrMemoLine.Description, D_SaleCrMemoLine.Quantity, D_SaleCrMemoLine.UnitPrice_LCY, D_SaleCrMemoLine.LineDiscount, D_SaleCrMemoLine.TotalValue_LCY
FROM D_SaleCrMemoHeader WITH(NOLOCK)
JOIN D_SaleCrMemoLine WITH(NOLOCK) ON D_SaleCrMemoLine.Master_Id = D_SaleCrMemoHeader.Id AND D_SaleCrMemoLine.Comp_Id = D_SaleCrMemoHeader.Comp_Id
WHERE D_SaleCrMemoHeader.Comp_Id = @Comp_Id', 'D_SaleCrMemoHeader.DocumentDate, D_SaleCrMemoHeader.DocumentNo, D_SaleCrMemoLine.Line_No'),
    (10191, 2060, 13, 'Осчетоводени КИ доставка', 'D_PurchCrMemoLine', 'Id',
'SELECT D_PurchCrMemoLine.Id, D_PurchCrMemoHeader.DocumentNo, D_PurchCrMemoHeader.DocumentDate, D_PurchCrMemoLine.Line_No, D_PurchCrMemoLine.Code, D_PurchCrMemoLine.Description, D_PurchCrMemoLine.Quantity, D_PurchCrMemoLine.UnitPrice_LCY, D_PurchCrMemoLine.LineDiscount, D_PurchCrMemoLine.TotalValue_LCY
FROM D_PurchCrMemoHeader WITH(NOLOCK)
JOIN D_PurchCrMemoLine WITH(NOLOCK) ON D_PurchCrMemoLine.Master_Id = D_PurchCrMemoHeader.Id AND D_PurchCrMemoLine.Comp_Id = D_PurchCrMemoHeader.Comp_Id
WHERE D_PurchCrMemoHeader.Comp_Id = @Comp_Id', 'D_PurchCrMemoHeader.DocumentDate, D_PurchCrMemoHeader.DocumentNo, D_PurchCrMemoLine.Line_No'),
    (10192, 2060, 14, 'Изписване на стоки', 'D_ShipmentLine', 'Id',
'SELECT D_ShipmentLine.Id, D_ShipmentHeader.DocumentNo, D_ShipmentHeader.DocumentDate, D_ShipmentLine.Line_No, D_ShipmentLine.Code, D_ShipmentLine.Description, D_ShipmentLine.Quantity, D_ShipmentLine.UnitPrice_LCY, D_ShipmentLine.LineDiscount, D_ShipmentLine.TotalValue_LCY
FROM D_ShipmentHeader WITH(NOLOCK)
JOIN D_ShipmentLine WITH(NOLOCK) ON D_ShipmentLine.Master_Id = D_ShipmentHeader.Id AND D_ShipmentLine.Comp_Id = D_ShipmentHeader.Comp_Id
WHERE D_ShipmentHeader.Comp_Id = @Comp_Id', 'D_ShipmentHeader.DocumentDate, D_ShipmentHeader.DocumentNo, D_ShipmentLine.Line_No'),
    (10193, 2060, 15, 'Складови разписки', 'D_PurchReceiptLine', 'Id',
'SELECT D_PurchReceiptLine.Id, D_PurchReceiptHeader.DocumentNo, D_PurchReceiptHeader.DocumentDate, D_PurchReceiptLine.Line_No, D_PurchReceiptLine.Code, D_PurchReceiptLine.Description, D_PurchReceiptLine.Quantity, D_PurchReceiptLine.UnitPrice_LCY, D_PurchReceiptLine.LineDiscount, D_PurchReceiptLine.TotalValue_LCY
FROM D_PurchReceiptHeader WITH(NOLOCK)
JOIN D_PurchReceiptLine WITH(NOLOCK) ON D_PurchReceiptLine.Master_Id = D_PurchReceiptHeader.Id AND D_PurchReceiptLine.Comp_Id = D_PurchReceiptHeader.Comp_Id
WHERE D_PurchReceiptHeader.Comp_Id = @Comp_Id', 'D_PurchReceiptHeader.DocumentDate, D_PurchReceiptHeader.DocumentNo, D_PurchReceiptLine.Line_No'),
    (10194, 2060, 16, 'Сервизни поръчки', 'D_ServiceOrderLine', 'Id',
'SELECT D_ServiceOrderLine.Id, D_ServiceOrderHeader.DocumentNo, D_ServiceOrderHeader.DocumentDate, D_ServiceOrderLine.Line_No, D_ServiceOrderLine.Code, D_ServiceOrderLine.Description, D_ServiceOrderLine.Quantity, D_ServiceOrderLine.UnitPrice_LCY, D_ServiceOrderLine.LineDiscount, D_ServiceOrderLine.TotalValue_LCY
FROM D_ServiceOrderHeader WITH(NOLOCK)
JOIN D_ServiceOrderLine WITH(NOLOCK) ON D_ServiceOrderLine.Master_Id = D_ServiceOrderHeader.Id AND D_ServiceOrderLine.Comp_Id = D_ServiceOrderHeader.Comp_Id
WHERE D_ServiceOrderHeader.Comp_Id = @Comp_Id', 'D_ServiceOrderHeader.DocumentDate, D_ServiceOrderHeader.DocumentNo, D_ServiceOrderLine.Line_No'),
    (10195, 2060, 17, 'Осчетоводени сервизни поръчки', 'D_PostServiceOrderLine', 'Id',
'SELECT D_PostServiceOrderLine.Id, D_PostServiceOrderHeader.DocumentNo, D_PostServiceOrderHeader.DocumentDate, D_PostServiceOrderLine.Line_No, D_PostServiceOrderLine.Code, D_PostServiceOrderLine.Description, D_PostServiceOrderLine.Quantity, D_PostServiceOrderLine.UnitPrice_LCY, D_PostServiceOrderLine.LineDiscount, D_PostServiceOrderLine.TotalValue_LCY
FROM D_PostServiceOrderHeader WITH(NOLOCK)
JOIN D_PostServiceOrderLine WITH(NOLOCK) ON D_PostServiceOrderLine.Master_Id = D_PostServiceOrderHeader.Id AND D_PostServiceOrderLine.Comp_Id = D_PostServiceOrderHeader.Comp_Id
WHERE D_PostServiceOrderHeader.Comp_Id = @Comp_Id', 'D_PostServiceOrderHeader.DocumentDate, D_PostServiceOrderHeader.DocumentNo, D_PostServiceOrderLine.Line_No');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (2060, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleHeader.Id', 0, 'D_SaleHeader.Id', NULL, '0'),
    (2060, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleHeader.DocumentNo', 1, 'D_SaleHeader.DocumentNo', NULL, '1'),
    (2060, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleHeader.DocumentDate', 2, 'D_SaleHeader.DocumentDate', NULL, '1'),
    (10180, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleLine.Id', 0, 'D_SaleLine.Id', NULL, '0'),
    (10180, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleHeader.DocumentNo', 1, 'D_SaleHeader.DocumentNo', NULL, '1'),
    (10180, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleHeader.DocumentDate', 2, 'D_SaleHeader.DocumentDate', NULL, '1'),
    (10180, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Line_No', 3, 'D_SaleLine.Line_No', NULL, '1'),
    (10180, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Code', 4, 'D_SaleLine.Code', NULL, '1'),
    (10180, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Description', 5, 'D_SaleLine.Description', NULL, '1'),
    (10180, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleLine.Quantity', 6, 'D_SaleLine.Quantity', NULL, '1'),
    (10180, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleLine.UnitPrice_LCY', 7, 'D_SaleLine.UnitPrice_LCY', NULL, '1'),
    (10180, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.LineDiscount', 8, 'D_SaleLine.LineDiscount', NULL, '1'),
    (10180, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.TotalValue_LCY', 9, 'D_SaleLine.TotalValue_LCY', NULL, '1'),
    (10182, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleLine.Id', 0, 'D_SaleLine.Id', NULL, '0'),
    (10182, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleHeader.DocumentNo', 1, 'D_SaleHeader.DocumentNo', NULL, '1'),
    (10182, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleHeader.DocumentDate', 2, 'D_SaleHeader.DocumentDate', NULL, '1'),
    (10182, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Line_No', 3, 'D_SaleLine.Line_No', NULL, '1'),
    (10182, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Code', 4, 'D_SaleLine.Code', NULL, '1'),
    (10182, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Description', 5, 'D_SaleLine.Description', NULL, '1'),
    (10182, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleLine.Quantity', 6, 'D_SaleLine.Quantity', NULL, '1'),
    (10182, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleLine.UnitPrice_LCY', 7, 'D_SaleLine.UnitPrice_LCY', NULL, '1'),
    (10182, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.LineDiscount', 8, 'D_SaleLine.LineDiscount', NULL, '1'),
    (10182, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.TotalValue_LCY', 9, 'D_SaleLine.TotalValue_LCY', NULL, '1'),
    (10184, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleLine.Id', 0, 'D_SaleLine.Id', NULL, '0'),
    (10184, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleHeader.DocumentNo', 1, 'D_SaleHeader.DocumentNo', NULL, '1'),
    (10184, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleHeader.DocumentDate', 2, 'D_SaleHeader.DocumentDate', NULL, '1'),
    (10184, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Line_No', 3, 'D_SaleLine.Line_No', NULL, '1'),
    (10184, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Code', 4, 'D_SaleLine.Code', NULL, '1'),
    (10184, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Description', 5, 'D_SaleLine.Description', NULL, '1'),
    (10184, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleLine.Quantity', 6, 'D_SaleLine.Quantity', NULL, '1'),
    (10184, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleLine.UnitPrice_LCY', 7, 'D_SaleLine.UnitPrice_LCY', NULL, '1'),
    (10184, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.LineDiscount', 8, 'D_SaleLine.LineDiscount', NULL, '1'),
    (10184, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.TotalValue_LCY', 9, 'D_SaleLine.TotalValue_LCY', NULL, '1'),
    (10186, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleLine.Id', 0, 'D_SaleLine.Id', NULL, '0'),
    (10186, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleHeader.DocumentNo', 1, 'D_SaleHeader.DocumentNo', NULL, '1'),
    (10186, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleHeader.DocumentDate', 2, 'D_SaleHeader.DocumentDate', NULL, '1'),
    (10186, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Line_No', 3, 'D_SaleLine.Line_No', NULL, '1'),
    (10186, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Code', 4, 'D_SaleLine.Code', NULL, '1'),
    (10186, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleLine.Description', 5, 'D_SaleLine.Description', NULL, '1'),
    (10186, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleLine.Quantity', 6, 'D_SaleLine.Quantity', NULL, '1'),
    (10186, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleLine.UnitPrice_LCY', 7, 'D_SaleLine.UnitPrice_LCY', NULL, '1'),
    (10186, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.LineDiscount', 8, 'D_SaleLine.LineDiscount', NULL, '1'),
    (10186, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleLine.TotalValue_LCY', 9, 'D_SaleLine.TotalValue_LCY', NULL, '1'),
    (10188, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Id', 0, 'D_SaleInvoiceLine.Id', NULL, '0'),
    (10188, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DocumentNo', 1, 'D_SaleInvoiceHeader.DocumentNo', NULL, '1'),
    (10188, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.DocumentDate', 2, 'D_SaleInvoiceHeader.DocumentDate', NULL, '1'),
    (10188, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Line_No', 3, 'D_SaleInvoiceLine.Line_No', NULL, '1'),
    (10188, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Code', 4, 'D_SaleInvoiceLine.Code', NULL, '1'),
    (10188, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Description', 5, 'D_SaleInvoiceLine.Description', NULL, '1'),
    (10188, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleInvoiceLine.Quantity', 6, 'D_SaleInvoiceLine.Quantity', NULL, '1'),
    (10188, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleInvoiceLine.UnitPrice_LCY', 7, 'D_SaleInvoiceLine.UnitPrice_LCY', NULL, '1'),
    (10188, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.LineDiscount', 8, 'D_SaleInvoiceLine.LineDiscount', NULL, '1'),
    (10188, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.TotalValue_LCY', 9, 'D_SaleInvoiceLine.TotalValue_LCY', NULL, '1'),
    (10181, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchaseLine.Id', 0, 'D_PurchaseLine.Id', NULL, '0'),
    (10181, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchHeader.DocumentNo', 1, 'D_PurchHeader.DocumentNo', NULL, '1'),
    (10181, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchHeader.DocumentDate', 2, 'D_PurchHeader.DocumentDate', NULL, '1'),
    (10181, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Line_No', 3, 'D_PurchaseLine.Line_No', NULL, '1'),
    (10181, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Code', 4, 'D_PurchaseLine.Code', NULL, '1'),
    (10181, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Description', 5, 'D_PurchaseLine.Description', NULL, '1'),
    (10181, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchaseLine.Quantity', 6, 'D_PurchaseLine.Quantity', NULL, '1'),
    (10181, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchaseLine.UnitCost_LCY', 7, 'D_PurchaseLine.UnitCost_LCY', NULL, '1'),
    (10181, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.LineDiscount', 8, 'D_PurchaseLine.LineDiscount', NULL, '1'),
    (10181, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.TotalValue_LCY', 9, 'D_PurchaseLine.TotalValue_LCY', NULL, '1'),
    (10183, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchaseLine.Id', 0, 'D_PurchaseLine.Id', NULL, '0'),
    (10183, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchHeader.DocumentNo', 1, 'D_PurchHeader.DocumentNo', NULL, '1'),
    (10183, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchHeader.DocumentDate', 2, 'D_PurchHeader.DocumentDate', NULL, '1'),
    (10183, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Line_No', 3, 'D_PurchaseLine.Line_No', NULL, '1'),
    (10183, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Code', 4, 'D_PurchaseLine.Code', NULL, '1'),
    (10183, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Description', 5, 'D_PurchaseLine.Description', NULL, '1'),
    (10183, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchaseLine.Quantity', 6, 'D_PurchaseLine.Quantity', NULL, '1'),
    (10183, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchaseLine.UnitCost_LCY', 7, 'D_PurchaseLine.UnitCost_LCY', NULL, '1'),
    (10183, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.LineDiscount', 8, 'D_PurchaseLine.LineDiscount', NULL, '1'),
    (10183, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.TotalValue_LCY', 9, 'D_PurchaseLine.TotalValue_LCY', NULL, '1'),
    (10185, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchaseLine.Id', 0, 'D_PurchaseLine.Id', NULL, '0'),
    (10185, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchHeader.DocumentNo', 1, 'D_PurchHeader.DocumentNo', NULL, '1'),
    (10185, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchHeader.DocumentDate', 2, 'D_PurchHeader.DocumentDate', NULL, '1'),
    (10185, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Line_No', 3, 'D_PurchaseLine.Line_No', NULL, '1'),
    (10185, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Code', 4, 'D_PurchaseLine.Code', NULL, '1'),
    (10185, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Description', 5, 'D_PurchaseLine.Description', NULL, '1'),
    (10185, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchaseLine.Quantity', 6, 'D_PurchaseLine.Quantity', NULL, '1'),
    (10185, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchaseLine.UnitCost_LCY', 7, 'D_PurchaseLine.UnitCost_LCY', NULL, '1'),
    (10185, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.LineDiscount', 8, 'D_PurchaseLine.LineDiscount', NULL, '1'),
    (10185, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.TotalValue_LCY', 9, 'D_PurchaseLine.TotalValue_LCY', NULL, '1'),
    (10187, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchaseLine.Id', 0, 'D_PurchaseLine.Id', NULL, '0'),
    (10187, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchHeader.DocumentNo', 1, 'D_PurchHeader.DocumentNo', NULL, '1'),
    (10187, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchHeader.DocumentDate', 2, 'D_PurchHeader.DocumentDate', NULL, '1'),
    (10187, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Line_No', 3, 'D_PurchaseLine.Line_No', NULL, '1'),
    (10187, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Code', 4, 'D_PurchaseLine.Code', NULL, '1'),
    (10187, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchaseLine.Description', 5, 'D_PurchaseLine.Description', NULL, '1'),
    (10187, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchaseLine.Quantity', 6, 'D_PurchaseLine.Quantity', NULL, '1'),
    (10187, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchaseLine.UnitCost_LCY', 7, 'D_PurchaseLine.UnitCost_LCY', NULL, '1'),
    (10187, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.LineDiscount', 8, 'D_PurchaseLine.LineDiscount', NULL, '1'),
    (10187, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchaseLine.TotalValue_LCY', 9, 'D_PurchaseLine.TotalValue_LCY', NULL, '1'),
    (10189, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchInvoiceLine.Id', 0, 'D_PurchInvoiceLine.Id', NULL, '0'),
    (10189, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.DocumentNo', 1, 'D_PurchInvoiceHeader.DocumentNo', NULL, '1'),
    (10189, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchInvoiceHeader.DocumentDate', 2, 'D_PurchInvoiceHeader.DocumentDate', NULL, '1'),
    (10189, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceLine.Line_No', 3, 'D_PurchInvoiceLine.Line_No', NULL, '1'),
    (10189, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceLine.Code', 4, 'D_PurchInvoiceLine.Code', NULL, '1'),
    (10189, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceLine.Description', 5, 'D_PurchInvoiceLine.Description', NULL, '1'),
    (10189, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchInvoiceLine.Quantity', 6, 'D_PurchInvoiceLine.Quantity', NULL, '1'),
    (10189, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchInvoiceLine.UnitPrice_LCY', 7, 'D_PurchInvoiceLine.UnitPrice_LCY', NULL, '1'),
    (10189, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchInvoiceLine.LineDiscount', 8, 'D_PurchInvoiceLine.LineDiscount', NULL, '1'),
    (10189, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchInvoiceLine.TotalValue_LCY', 9, 'D_PurchInvoiceLine.TotalValue_LCY', NULL, '1'),
    (10190, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleCrMemoLine.Id', 0, 'D_SaleCrMemoLine.Id', NULL, '0'),
    (10190, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleCrMemoHeader.DocumentNo', 1, 'D_SaleCrMemoHeader.DocumentNo', NULL, '1'),
    (10190, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleCrMemoHeader.DocumentDate', 2, 'D_SaleCrMemoHeader.DocumentDate', NULL, '1'),
    (10190, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleCrMemoLine.Line_No', 3, 'D_SaleCrMemoLine.Line_No', NULL, '1'),
    (10190, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleCrMemoLine.Code', 4, 'D_SaleCrMemoLine.Code', NULL, '1'),
    (10190, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleCrMemoLine.Description', 5, 'D_SaleCrMemoLine.Description', NULL, '1'),
    (10190, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_SaleCrMemoLine.Quantity', 6, 'D_SaleCrMemoLine.Quantity', NULL, '1'),
    (10190, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_SaleCrMemoLine.UnitPrice_LCY', 7, 'D_SaleCrMemoLine.UnitPrice_LCY', NULL, '1'),
    (10190, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleCrMemoLine.LineDiscount', 8, 'D_SaleCrMemoLine.LineDiscount', NULL, '1'),
    (10190, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleCrMemoLine.TotalValue_LCY', 9, 'D_SaleCrMemoLine.TotalValue_LCY', NULL, '1'),
    (10191, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchCrMemoLine.Id', 0, 'D_PurchCrMemoLine.Id', NULL, '0'),
    (10191, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchCrMemoHeader.DocumentNo', 1, 'D_PurchCrMemoHeader.DocumentNo', NULL, '1'),
    (10191, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchCrMemoHeader.DocumentDate', 2, 'D_PurchCrMemoHeader.DocumentDate', NULL, '1'),
    (10191, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchCrMemoLine.Line_No', 3, 'D_PurchCrMemoLine.Line_No', NULL, '1'),
    (10191, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchCrMemoLine.Code', 4, 'D_PurchCrMemoLine.Code', NULL, '1'),
    (10191, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchCrMemoLine.Description', 5, 'D_PurchCrMemoLine.Description', NULL, '1'),
    (10191, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchCrMemoLine.Quantity', 6, 'D_PurchCrMemoLine.Quantity', NULL, '1'),
    (10191, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchCrMemoLine.UnitPrice_LCY', 7, 'D_PurchCrMemoLine.UnitPrice_LCY', NULL, '1'),
    (10191, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchCrMemoLine.LineDiscount', 8, 'D_PurchCrMemoLine.LineDiscount', NULL, '1'),
    (10191, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchCrMemoLine.TotalValue_LCY', 9, 'D_PurchCrMemoLine.TotalValue_LCY', NULL, '1'),
    (10192, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_ShipmentLine.Id', 0, 'D_ShipmentLine.Id', NULL, '0'),
    (10192, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ShipmentHeader.DocumentNo', 1, 'D_ShipmentHeader.DocumentNo', NULL, '1'),
    (10192, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_ShipmentHeader.DocumentDate', 2, 'D_ShipmentHeader.DocumentDate', NULL, '1'),
    (10192, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ShipmentLine.Line_No', 3, 'D_ShipmentLine.Line_No', NULL, '1'),
    (10192, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ShipmentLine.Code', 4, 'D_ShipmentLine.Code', NULL, '1'),
    (10192, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ShipmentLine.Description', 5, 'D_ShipmentLine.Description', NULL, '1'),
    (10192, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_ShipmentLine.Quantity', 6, 'D_ShipmentLine.Quantity', NULL, '1'),
    (10192, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_ShipmentLine.UnitPrice_LCY', 7, 'D_ShipmentLine.UnitPrice_LCY', NULL, '1'),
    (10192, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_ShipmentLine.LineDiscount', 8, 'D_ShipmentLine.LineDiscount', NULL, '1'),
    (10192, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_ShipmentLine.TotalValue_LCY', 9, 'D_ShipmentLine.TotalValue_LCY', NULL, '1'),
    (10193, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchReceiptLine.Id', 0, 'D_PurchReceiptLine.Id', NULL, '0'),
    (10193, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchReceiptHeader.DocumentNo', 1, 'D_PurchReceiptHeader.DocumentNo', NULL, '1'),
    (10193, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchReceiptHeader.DocumentDate', 2, 'D_PurchReceiptHeader.DocumentDate', NULL, '1'),
    (10193, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchReceiptLine.Line_No', 3, 'D_PurchReceiptLine.Line_No', NULL, '1'),
    (10193, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchReceiptLine.Code', 4, 'D_PurchReceiptLine.Code', NULL, '1'),
    (10193, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchReceiptLine.Description', 5, 'D_PurchReceiptLine.Description', NULL, '1'),
    (10193, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PurchReceiptLine.Quantity', 6, 'D_PurchReceiptLine.Quantity', NULL, '1'),
    (10193, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PurchReceiptLine.UnitPrice_LCY', 7, 'D_PurchReceiptLine.UnitPrice_LCY', NULL, '1'),
    (10193, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchReceiptLine.LineDiscount', 8, 'D_PurchReceiptLine.LineDiscount', NULL, '1'),
    (10193, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchReceiptLine.TotalValue_LCY', 9, 'D_PurchReceiptLine.TotalValue_LCY', NULL, '1'),
    (10194, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_ServiceOrderLine.Id', 0, 'D_ServiceOrderLine.Id', NULL, '0'),
    (10194, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ServiceOrderHeader.DocumentNo', 1, 'D_ServiceOrderHeader.DocumentNo', NULL, '1'),
    (10194, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_ServiceOrderHeader.DocumentDate', 2, 'D_ServiceOrderHeader.DocumentDate', NULL, '1'),
    (10194, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ServiceOrderLine.Line_No', 3, 'D_ServiceOrderLine.Line_No', NULL, '1'),
    (10194, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ServiceOrderLine.Code', 4, 'D_ServiceOrderLine.Code', NULL, '1'),
    (10194, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_ServiceOrderLine.Description', 5, 'D_ServiceOrderLine.Description', NULL, '1'),
    (10194, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_ServiceOrderLine.Quantity', 6, 'D_ServiceOrderLine.Quantity', NULL, '1'),
    (10194, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_ServiceOrderLine.UnitPrice_LCY', 7, 'D_ServiceOrderLine.UnitPrice_LCY', NULL, '1'),
    (10194, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_ServiceOrderLine.LineDiscount', 8, 'D_ServiceOrderLine.LineDiscount', NULL, '1'),
    (10194, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_ServiceOrderLine.TotalValue_LCY', 9, 'D_ServiceOrderLine.TotalValue_LCY', NULL, '1'),
    (10195, 'Id', 'Ред', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PostServiceOrderLine.Id', 0, 'D_PostServiceOrderLine.Id', NULL, '0'),
    (10195, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PostServiceOrderHeader.DocumentNo', 1, 'D_PostServiceOrderHeader.DocumentNo', NULL, '1'),
    (10195, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PostServiceOrderHeader.DocumentDate', 2, 'D_PostServiceOrderHeader.DocumentDate', NULL, '1'),
    (10195, 'Line_No', 'Ред №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PostServiceOrderLine.Line_No', 3, 'D_PostServiceOrderLine.Line_No', NULL, '1'),
    (10195, 'Code', 'Код', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PostServiceOrderLine.Code', 4, 'D_PostServiceOrderLine.Code', NULL, '1'),
    (10195, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PostServiceOrderLine.Description', 5, 'D_PostServiceOrderLine.Description', NULL, '1'),
    (10195, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'D_PostServiceOrderLine.Quantity', 6, 'D_PostServiceOrderLine.Quantity', NULL, '1'),
    (10195, 'UnitPrice_LCY', 'Ед. цена', '0', '0', '0', '1', '1', '1', '0', '#,##0.00##', 'D_PostServiceOrderLine.UnitPrice_LCY', 7, 'D_PostServiceOrderLine.UnitPrice_LCY', NULL, '1'),
    (10195, 'LineDiscount', 'Отстъпка %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PostServiceOrderLine.LineDiscount', 8, 'D_PostServiceOrderLine.LineDiscount', NULL, '1'),
    (10195, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PostServiceOrderLine.TotalValue_LCY', 9, 'D_PostServiceOrderLine.TotalValue_LCY', NULL, '1');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (70, 50, 5, 2060, 'История на продажбите', 'Sales history', 8);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2060, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2060, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 2060, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2060, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 2060, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The side panel of the sale documents: an item without reusable items.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_NoReusableItemsToThisItem', 'Артикулът няма заменими артикули.', 'The item has no reusable items.');
