-- The document chain (2050): one query per kind of link, by the dataset index the screen switches to under a
-- one-row filter on the document, named by its table or view as it stands (so the queries name no alias). Dataset 0
-- is the grid before a kind is clicked: it lists nothing. The demo keeps the sale side's posted invoices and the
-- entries of their posting; the queries of the tables it lacks (purchases, credit memos, shipments, bank entries,
-- payments, service orders) stay in the catalogue for the packages that bring them: until then a click on such a
-- kind is logged and leaves the grid empty. The attribute editor of posted documents (opened for a posted
-- screen's FormID) and the annulment dialog need no rows of their own.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2050, 'Навигация на документи', 'Document navigation', NULL, 'TfBrNavigateDoc', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2050, 2050, 0, 'Документ (няма записи до избора на вид записи)', 'N_Company', 'Id',
'SELECT N_Company.Id, N_Company.Name AS DocumentNo, N_Company.C_DateTime AS DocumentDate
FROM N_Company WITH(NOLOCK)
WHERE 1 = 0', 'Id'),
    (2051, 2050, 2, 'Записи за редове (доставки)', 'dv_ItemEntryAndReceiptHeader', 'Id',
'SELECT dv_ItemEntryAndReceiptHeader.*
FROM dv_ItemEntryAndReceiptHeader WITH(NOLOCK)
WHERE dv_ItemEntryAndReceiptHeader.Comp_Id = @Comp_Id', 'PostingDate'),
    (2052, 2050, 3, 'Осчетоводени фактури за доставка', 'D_PurchInvoiceHeader', 'Id',
'SELECT D_PurchInvoiceHeader.Id, D_PurchInvoiceHeader.DocumentNo, D_PurchInvoiceHeader.DocumentDate, D_PurchInvoiceHeader.PostingDate, D_PurchInvoiceHeader.Contragent_Id, D_PurchInvoiceHeader.VendorInvoiceNo, D_PurchInvoiceHeader.TotalValue_LCY, D_PurchInvoiceHeader.TotalVAT_LCY, D_PurchInvoiceHeader.Annul
FROM D_PurchInvoiceHeader WITH(NOLOCK)
WHERE D_PurchInvoiceHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2053, 2050, 4, 'Осчетоводени складови разписки', 'D_PurchReceiptHeader', 'Id',
'SELECT D_PurchReceiptHeader.*
FROM D_PurchReceiptHeader WITH(NOLOCK)
WHERE D_PurchReceiptHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2054, 2050, 5, 'Осчетоводени кредитни известия за доставка', 'D_PurchCrMemoHeader', 'Id',
'SELECT D_PurchCrMemoHeader.*
FROM D_PurchCrMemoHeader WITH(NOLOCK)
WHERE D_PurchCrMemoHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2055, 2050, 6, 'Осчетоводени фактури за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.Id, D_SaleInvoiceHeader.DocumentNo, D_SaleInvoiceHeader.DocumentDate, D_SaleInvoiceHeader.PostingDate, D_SaleInvoiceHeader.Contragent_Id, D_SaleInvoiceHeader.TotalValue_LCY, D_SaleInvoiceHeader.TotalVAT_LCY, D_SaleInvoiceHeader.Annulled
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2056, 2050, 7, 'Осчетоводени експедиционни бележки', 'D_ShipmentHeader', 'Id',
'SELECT D_ShipmentHeader.*
FROM D_ShipmentHeader WITH(NOLOCK)
WHERE D_ShipmentHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2057, 2050, 8, 'Осчетоводени кредитни известия за продажба', 'D_SaleCrMemoHeader', 'Id',
'SELECT D_SaleCrMemoHeader.*
FROM D_SaleCrMemoHeader WITH(NOLOCK)
WHERE D_SaleCrMemoHeader.Comp_Id = @Comp_Id', 'DocumentDate'),
    (2058, 2050, 9, 'Записи за редове', 'dv_ItemEntryAndShipmentHeader', 'Id',
'SELECT dv_ItemEntryAndShipmentHeader.Id, dv_ItemEntryAndShipmentHeader.Document_Id, dv_ItemEntryAndShipmentHeader.AppliesToDoc_Id, dv_ItemEntryAndShipmentHeader.DocumentNo, dv_ItemEntryAndShipmentHeader.PostingDate, dv_ItemEntryAndShipmentHeader.Item_Id, dv_ItemEntryAndShipmentHeader.Description, dv_ItemEntryAndShipmentHeader.Quantity
FROM dv_ItemEntryAndShipmentHeader WITH(NOLOCK)
WHERE dv_ItemEntryAndShipmentHeader.Comp_Id = @Comp_Id', 'PostingDate'),
    (2059, 2050, 10, 'Записи за стойност', 'dv_ItemValueEntry', 'Id',
'SELECT dv_ItemValueEntry.Id, dv_ItemValueEntry.Document_Id, dv_ItemValueEntry.DocumentNo, dv_ItemValueEntry.PostingDate, dv_ItemValueEntry.Item_Id, dv_ItemValueEntry.Quantity, dv_ItemValueEntry.CostAmount, dv_ItemValueEntry.SalesAmount
FROM dv_ItemValueEntry WITH(NOLOCK)
WHERE dv_ItemValueEntry.Comp_Id = @Comp_Id', 'PostingDate'),
    (2030, 2050, 11, 'Счетоводни записи', 'dv_Entry', 'Id',
'SELECT dv_Entry.Id, dv_Entry.Document_Id, dv_Entry.DocumentNo, dv_Entry.PostingDate, dv_Entry.GLAccount_Id, dv_Entry.Description, dv_Entry.DebitAmount, dv_Entry.CreditAmount
FROM dv_Entry WITH(NOLOCK)
WHERE dv_Entry.Comp_Id = @Comp_Id', 'PostingDate'),
    (2031, 2050, 12, 'ДДС записи', 'dv_VATEntry', 'Id',
'SELECT dv_VATEntry.Id, dv_VATEntry.Document_Id, dv_VATEntry.DocumentNo, dv_VATEntry.PostingDate, dv_VATEntry.VATBase, dv_VATEntry.VATAmount, dv_VATEntry.VATPercent
FROM dv_VATEntry WITH(NOLOCK)
WHERE dv_VATEntry.Comp_Id = @Comp_Id', 'PostingDate'),
    (2032, 2050, 13, 'Записи за контрагент', 'dv_ContragentEntry', 'Id',
'SELECT dv_ContragentEntry.Id, dv_ContragentEntry.Document_Id, dv_ContragentEntry.DocumentNo, dv_ContragentEntry.PostingDate, dv_ContragentEntry.Contragent_Id, dv_ContragentEntry.Amount
FROM dv_ContragentEntry WITH(NOLOCK)
WHERE dv_ContragentEntry.Comp_Id = @Comp_Id', 'PostingDate'),
    (2033, 2050, 14, 'Подробни записи за контрагент', 'dv_ContragentEntryDetail', 'Id',
'SELECT dv_ContragentEntryDetail.Id, dv_ContragentEntryDetail.Document_Id, dv_ContragentEntryDetail.DocumentNo, dv_ContragentEntryDetail.PostingDate, dv_ContragentEntryDetail.Contragent_Id, dv_ContragentEntryDetail.AppliedDocumentNo, dv_ContragentEntryDetail.Amount
FROM dv_ContragentEntryDetail WITH(NOLOCK)
WHERE dv_ContragentEntryDetail.Comp_Id = @Comp_Id', 'PostingDate'),
    (2034, 2050, 15, 'Записи за парично средство', 'G_LBankAccountEntry', 'Id',
'SELECT G_LBankAccountEntry.*
FROM G_LBankAccountEntry WITH(NOLOCK)
WHERE G_LBankAccountEntry.Comp_Id = @Comp_Id', 'PostingDate'),
    (2035, 2050, 16, 'Платежни документи', 'G_LJnlLine_Archive', 'Id',
'SELECT G_LJnlLine_Archive.Id, G_LJnlLine_Archive.DocumentNo, G_LJnlLine_Archive.DocumentDate, G_LJnlLine_Archive.PostingDate, G_LJnlLine_Archive.Contragent_Id, G_LJnlLine_Archive.Description, G_LJnlLine_Archive.Currency_Id, G_LJnlLine_Archive.Amount, G_LJnlLine_Archive.Amount_LCY, G_LJnlLine_Archive.Annul
FROM G_LJnlLine_Archive WITH(NOLOCK)
WHERE G_LJnlLine_Archive.Comp_Id = @Comp_Id', 'PostingDate'),
    (2036, 2050, 17, 'Осчетоводени сервизни поръчки', 'D_PostServiceOrderHeader', 'Id',
'SELECT D_PostServiceOrderHeader.*
FROM D_PostServiceOrderHeader WITH(NOLOCK)
WHERE D_PostServiceOrderHeader.Comp_Id = @Comp_Id', 'DocumentDate');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, DefaultColumn) VALUES
    (2050, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'N_Company.Id', 0, 'N_Company.Id', NULL, '1'),
    (2050, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'N_Company.Name', 1, 'N_Company.Name', NULL, '1'),
    (2050, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'N_Company.C_DateTime', 2, 'N_Company.C_DateTime', NULL, '1'),
    (2055, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Id', 0, 'D_SaleInvoiceHeader.Id', NULL, '1'),
    (2055, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DocumentNo', 1, 'D_SaleInvoiceHeader.DocumentNo', NULL, '1'),
    (2055, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.DocumentDate', 2, 'D_SaleInvoiceHeader.DocumentDate', NULL, '1'),
    (2055, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.PostingDate', 3, 'D_SaleInvoiceHeader.PostingDate', NULL, '1'),
    (2055, 'Contragent_Id', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Contragent_Id', 4, 'D_SaleInvoiceHeader.Contragent_Id', NULL, '1'),
    (2055, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalValue_LCY', 5, 'D_SaleInvoiceHeader.TotalValue_LCY', NULL, '1'),
    (2055, 'TotalVAT_LCY', 'ДДС', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalVAT_LCY', 6, 'D_SaleInvoiceHeader.TotalVAT_LCY', NULL, '1'),
    (2055, 'Annulled', 'Анулиран', '4', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Annulled', 7, 'D_SaleInvoiceHeader.Annulled', NULL, '1'),
    (2058, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.Id', 0, 'dv_ItemEntryAndShipmentHeader.Id', NULL, '1'),
    (2058, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.Document_Id', 1, 'dv_ItemEntryAndShipmentHeader.Document_Id', NULL, '1'),
    (2058, 'AppliesToDoc_Id', 'Към документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.AppliesToDoc_Id', 2, 'dv_ItemEntryAndShipmentHeader.AppliesToDoc_Id', NULL, '1'),
    (2058, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.DocumentNo', 3, 'dv_ItemEntryAndShipmentHeader.DocumentNo', NULL, '1'),
    (2058, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_ItemEntryAndShipmentHeader.PostingDate', 4, 'dv_ItemEntryAndShipmentHeader.PostingDate', NULL, '1'),
    (2058, 'Item_Id', 'Артикул', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.Item_Id', 5, 'dv_ItemEntryAndShipmentHeader.Item_Id', NULL, '1'),
    (2058, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ItemEntryAndShipmentHeader.Description', 6, 'dv_ItemEntryAndShipmentHeader.Description', NULL, '1'),
    (2058, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'dv_ItemEntryAndShipmentHeader.Quantity', 7, 'dv_ItemEntryAndShipmentHeader.Quantity', NULL, '1'),
    (2059, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ItemValueEntry.Id', 0, 'dv_ItemValueEntry.Id', NULL, '1'),
    (2059, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ItemValueEntry.Document_Id', 1, 'dv_ItemValueEntry.Document_Id', NULL, '1'),
    (2059, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ItemValueEntry.DocumentNo', 2, 'dv_ItemValueEntry.DocumentNo', NULL, '1'),
    (2059, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_ItemValueEntry.PostingDate', 3, 'dv_ItemValueEntry.PostingDate', NULL, '1'),
    (2059, 'Item_Id', 'Артикул', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ItemValueEntry.Item_Id', 4, 'dv_ItemValueEntry.Item_Id', NULL, '1'),
    (2059, 'Quantity', 'Количество', '0', '0', '0', '1', '1', '1', '0', '#,##0.000', 'dv_ItemValueEntry.Quantity', 5, 'dv_ItemValueEntry.Quantity', NULL, '1'),
    (2059, 'CostAmount', 'Себестойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_ItemValueEntry.CostAmount', 6, 'dv_ItemValueEntry.CostAmount', NULL, '1'),
    (2059, 'SalesAmount', 'Продажна стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_ItemValueEntry.SalesAmount', 7, 'dv_ItemValueEntry.SalesAmount', NULL, '1'),
    (2030, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_Entry.Id', 0, 'dv_Entry.Id', NULL, '1'),
    (2030, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_Entry.Document_Id', 1, 'dv_Entry.Document_Id', NULL, '1'),
    (2030, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_Entry.DocumentNo', 2, 'dv_Entry.DocumentNo', NULL, '1'),
    (2030, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_Entry.PostingDate', 3, 'dv_Entry.PostingDate', NULL, '1'),
    (2030, 'GLAccount_Id', 'Сметка', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_Entry.GLAccount_Id', 4, 'dv_Entry.GLAccount_Id', NULL, '1'),
    (2030, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_Entry.Description', 5, 'dv_Entry.Description', NULL, '1'),
    (2030, 'DebitAmount', 'Дебит', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_Entry.DebitAmount', 6, 'dv_Entry.DebitAmount', NULL, '1'),
    (2030, 'CreditAmount', 'Кредит', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_Entry.CreditAmount', 7, 'dv_Entry.CreditAmount', NULL, '1'),
    (2031, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_VATEntry.Id', 0, 'dv_VATEntry.Id', NULL, '1'),
    (2031, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_VATEntry.Document_Id', 1, 'dv_VATEntry.Document_Id', NULL, '1'),
    (2031, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_VATEntry.DocumentNo', 2, 'dv_VATEntry.DocumentNo', NULL, '1'),
    (2031, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_VATEntry.PostingDate', 3, 'dv_VATEntry.PostingDate', NULL, '1'),
    (2031, 'VATBase', 'Данъчна основа', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_VATEntry.VATBase', 4, 'dv_VATEntry.VATBase', NULL, '1'),
    (2031, 'VATAmount', 'ДДС', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_VATEntry.VATAmount', 5, 'dv_VATEntry.VATAmount', NULL, '1'),
    (2031, 'VATPercent', 'ДДС %', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_VATEntry.VATPercent', 6, 'dv_VATEntry.VATPercent', NULL, '1'),
    (2032, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ContragentEntry.Id', 0, 'dv_ContragentEntry.Id', NULL, '1'),
    (2032, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ContragentEntry.Document_Id', 1, 'dv_ContragentEntry.Document_Id', NULL, '1'),
    (2032, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ContragentEntry.DocumentNo', 2, 'dv_ContragentEntry.DocumentNo', NULL, '1'),
    (2032, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_ContragentEntry.PostingDate', 3, 'dv_ContragentEntry.PostingDate', NULL, '1'),
    (2032, 'Contragent_Id', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ContragentEntry.Contragent_Id', 4, 'dv_ContragentEntry.Contragent_Id', NULL, '1'),
    (2032, 'Amount', 'Сума', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_ContragentEntry.Amount', 5, 'dv_ContragentEntry.Amount', NULL, '1'),
    (2052, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.Id', 0, 'D_PurchInvoiceHeader.Id', NULL, '1'),
    (2052, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.DocumentNo', 1, 'D_PurchInvoiceHeader.DocumentNo', NULL, '1'),
    (2052, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchInvoiceHeader.DocumentDate', 2, 'D_PurchInvoiceHeader.DocumentDate', NULL, '1'),
    (2052, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_PurchInvoiceHeader.PostingDate', 3, 'D_PurchInvoiceHeader.PostingDate', NULL, '1'),
    (2052, 'Contragent_Id', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.Contragent_Id', 4, 'D_PurchInvoiceHeader.Contragent_Id', NULL, '1'),
    (2052, 'VendorInvoiceNo', 'Фактура на доставчика', '0', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.VendorInvoiceNo', 5, 'D_PurchInvoiceHeader.VendorInvoiceNo', NULL, '1'),
    (2052, 'TotalValue_LCY', 'Стойност', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchInvoiceHeader.TotalValue_LCY', 6, 'D_PurchInvoiceHeader.TotalValue_LCY', NULL, '1'),
    (2052, 'TotalVAT_LCY', 'ДДС', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_PurchInvoiceHeader.TotalVAT_LCY', 7, 'D_PurchInvoiceHeader.TotalVAT_LCY', NULL, '1'),
    (2052, 'Annul', 'Анулиран', '4', '0', '0', '1', '1', '1', '0', NULL, 'D_PurchInvoiceHeader.Annul', 8, 'D_PurchInvoiceHeader.Annul', NULL, '1'),
    (2033, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ContragentEntryDetail.Id', 0, 'dv_ContragentEntryDetail.Id', NULL, '1'),
    (2033, 'Document_Id', 'Документ', '0', '0', '0', '0', '1', '1', '0', NULL, 'dv_ContragentEntryDetail.Document_Id', 1, 'dv_ContragentEntryDetail.Document_Id', NULL, '1'),
    (2033, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ContragentEntryDetail.DocumentNo', 2, 'dv_ContragentEntryDetail.DocumentNo', NULL, '1'),
    (2033, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'dv_ContragentEntryDetail.PostingDate', 3, 'dv_ContragentEntryDetail.PostingDate', NULL, '1'),
    (2033, 'Contragent_Id', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ContragentEntryDetail.Contragent_Id', 4, 'dv_ContragentEntryDetail.Contragent_Id', NULL, '1'),
    (2033, 'AppliedDocumentNo', 'Към документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'dv_ContragentEntryDetail.AppliedDocumentNo', 5, 'dv_ContragentEntryDetail.AppliedDocumentNo', NULL, '1'),
    (2033, 'Amount', 'Сума', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'dv_ContragentEntryDetail.Amount', 6, 'dv_ContragentEntryDetail.Amount', NULL, '1'),
    (2035, 'Id', 'Номер', '0', '0', '0', '0', '1', '1', '0', NULL, 'G_LJnlLine_Archive.Id', 0, 'G_LJnlLine_Archive.Id', NULL, '1'),
    (2035, 'DocumentNo', 'Документ №', '0', '0', '0', '1', '1', '1', '0', NULL, 'G_LJnlLine_Archive.DocumentNo', 1, 'G_LJnlLine_Archive.DocumentNo', NULL, '1'),
    (2035, 'DocumentDate', 'Дата', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'G_LJnlLine_Archive.DocumentDate', 2, 'G_LJnlLine_Archive.DocumentDate', NULL, '1'),
    (2035, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'G_LJnlLine_Archive.PostingDate', 3, 'G_LJnlLine_Archive.PostingDate', NULL, '1'),
    (2035, 'Contragent_Id', 'Контрагент', '0', '0', '0', '1', '1', '1', '0', NULL, 'G_LJnlLine_Archive.Contragent_Id', 4, 'G_LJnlLine_Archive.Contragent_Id', NULL, '1'),
    (2035, 'Description', 'Описание', '0', '0', '0', '1', '1', '1', '0', NULL, 'G_LJnlLine_Archive.Description', 5, 'G_LJnlLine_Archive.Description', NULL, '1'),
    (2035, 'Currency_Id', 'Валута', '0', '0', '0', '1', '1', '1', '0', NULL, 'G_LJnlLine_Archive.Currency_Id', 6, 'G_LJnlLine_Archive.Currency_Id', NULL, '1'),
    (2035, 'Amount', 'Сума', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'G_LJnlLine_Archive.Amount', 7, 'G_LJnlLine_Archive.Amount', NULL, '1'),
    (2035, 'Amount_LCY', 'Сума (лв.)', '0', '0', '0', '1', '1', '1', '0', '#,##0.00', 'G_LJnlLine_Archive.Amount_LCY', 8, 'G_LJnlLine_Archive.Amount_LCY', NULL, '1'),
    (2035, 'Annul', 'Анулиран', '4', '0', '0', '1', '1', '1', '0', NULL, 'G_LJnlLine_Archive.Annul', 9, 'G_LJnlLine_Archive.Annul', NULL, '1');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (26, 50, 5, 2050, 'Навигация на документи', 'Document navigation', 7);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2050, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 2050, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 2050, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2050, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 2050, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_DocumentTypeNotDefined', 'Не е дефиниран типа документ', 'The document type is not defined'),
    ('err_EditPropsRightNotAllowed', 'Текущият потребител няма права за редакция на реквизити за форма с код : %s.',
     'The current user has no right to edit the attributes of the screen with the code: %s.'),
    ('err_ChangeDocContragent', 'Контрагентът на документа не може да бъде сменен.',
     'The contragent of the document cannot be changed.');
