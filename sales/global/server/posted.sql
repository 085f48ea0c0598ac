-- The posted global sale invoices: the sale invoices the server posted from global documents, in their own list
-- (10810) and card (10811) over the posted invoices' tables; the queries of both (10810-10813) and of the global
-- invoice's print form (10814, 10815), the form itself (the default form of the list, its text the file
-- printforms/global-sale-invoice.json, which the loader reads: print_form_file; it reads through the two print
-- queries filtered by the printed global document's id), the forms a global invoice of each sub-type prints when
-- it is posted with printing, the nodes and the rights.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10810, 'Осчетоводени глобални фактури за продажба', 'Posted global sale invoices', NULL, 'TfBrPostedSale', NULL,
     0),
    (10811, 'Осчетоводена глобална фактура за продажба', 'Posted global sale invoice', NULL, 'TfEdPostedSale',
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10810, 10810, 0, 'Осчетоводени глобални фактури за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id
  AND D_SaleInvoiceHeader.SourceDoc_Id IN (SELECT g.Id FROM D_GlobalSaleHeader g WITH(NOLOCK))', 'PostingDate, DocumentNo'),
    (10812, 10810, 1, 'Редове на осчетоводена глобална фактура', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.*
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10811, 10811, 0, 'Осчетоводена глобална фактура за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id
  AND D_SaleInvoiceHeader.SourceDoc_Id IN (SELECT g.Id FROM D_GlobalSaleHeader g WITH(NOLOCK))', 'PostingDate, DocumentNo'),
    (10813, 10811, 1, 'Редове на осчетоводена глобална фактура', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.*
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10814, 10814, -1, 'Глобална фактура за печат', 'D_GlobalSaleHeader', 'Id',
'SELECT D_GlobalSaleHeader.Id, D_GlobalSaleHeader.DocumentNo, D_GlobalSaleHeader.DocumentDate,
       D_GlobalSaleHeader.PayMethod_Id, D_GlobalSaleHeader.Currency_Id,
       D_GlobalSaleHeader.TotalValue_LCY, D_GlobalSaleHeader.TotalVat_LCY AS TotalVAT_LCY,
       D_GlobalSaleHeader.TotalVat_LCY - D_GlobalSaleHeader.TotalValue_LCY AS VATAmount_LCY,
       c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat,
       c.City_Name AS N_Contragent_City, c.Address AS N_Contragent_Address
FROM D_GlobalSaleHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_GlobalSaleHeader.Contragent_Id
WHERE D_GlobalSaleHeader.Comp_Id = @Comp_Id', NULL),
    (10815, 10815, -1, 'Редове на глобална фактура за печат', 'D_GlobalSaleLine', 'Id',
'SELECT D_GlobalSaleLine.Master_Id, D_GlobalSaleLine.Line_No, D_GlobalSaleLine.Code,
       D_GlobalSaleLine.Description, D_GlobalSaleLine.Quantity, D_GlobalSaleLine.UnitPrice AS UnitPrice_LCY,
       D_GlobalSaleLine.LineDiscount, D_GlobalSaleLine.VATPercent, D_GlobalSaleLine.TotalValue_LCY
FROM D_GlobalSaleLine WITH(NOLOCK)
WHERE D_GlobalSaleLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, ReadOnly, CopyField,
                         DisplayFormat, Origin, FieldIndex, DefaultColumn) VALUES
    (10810, 'Id', 'Идентификатор', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Id', 0, '0'),
    (10810, 'Comp_Id', 'Фирма', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Comp_Id', 1, '0'),
    (10810, 'BusinessGroup_Id', 'Бизнес група', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.BusinessGroup_Id', 2, '0'),
    (10810, 'Series_Id', 'Серия', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Series_Id', 3, '0'),
    (10810, 'DocumentNo', 'Номер', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DocumentNo', 4, '1'),
    (10810, 'DocumentDate', 'Дата', '7', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.DocumentDate', 5, '1'),
    (10810, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.PostingDate', 6, '1'),
    (10810, 'Contragent_Id', 'Контрагент', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Contragent_Id', 7, '0'),
    (10810, 'PayMethod_Id', 'Начин на плащане', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.PayMethod_Id', 8, '1'),
    (10810, 'DirectPay', 'Плащане в брой', '4', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.DirectPay', 9, '0'),
    (10810, 'PayTypeFisCheck', 'Вид плащане за касов бон', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.PayTypeFisCheck', 10, '0'),
    (10810, 'PriceIncludingVAT', 'Цени с ДДС', '4', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.PriceIncludingVAT', 11, '0'),
    (10810, 'Currency_Id', 'Валута', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Currency_Id', 12, '1'),
    (10810, 'TotalValue_LCY', 'Стойност без ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalValue_LCY', 13, '1'),
    (10810, 'TotalVAT_LCY', 'Стойност с ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalVAT_LCY', 14, '1'),
    (10810, 'DoNotIncInVATLedger', 'Извън дневника по ДДС', '4', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.DoNotIncInVATLedger', 15, '0'),
    (10810, 'AppliesToDocId', 'Към документ', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.AppliesToDocId', 16, '0'),
    (10810, 'AppliesToDoc_Type', 'Вид на документа, към който е', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.AppliesToDoc_Type', 17, '0'),
    (10810, 'SourceDoc_Id', 'Документ за продажба', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.SourceDoc_Id', 18, '0'),
    (10810, 'Annulled', 'Анулиран', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Annulled', 19, '1'),
    (10810, 'AnnulDescr', 'Основание за анулиране', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.AnnulDescr', 20, '0'),
    (10810, 'AnnulDate', 'Дата на анулиране', '7', '0', '1', '0', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.AnnulDate', 21, '0'),
    (10810, 'FiscalCheckPrinted', 'Отпечатан касов бон', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.FiscalCheckPrinted', 22, '1'),
    (10810, 'N_Print_Check', 'Брой касови бонове', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.N_Print_Check', 23, '0'),
    (10810, 'C_User_Id', 'Потребител', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.C_User_Id', 24, '0'),
    (10810, 'C_Datetime', 'Последна промяна', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.C_Datetime', 25, '0'),
    (10810, 'C_Businessgroup_Id', 'Бизнес група на промяната', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.C_Businessgroup_Id', 26, '0'),
    (10810, 'N_Contragent_Code', 'Код на контрагент', '0', '0', '0', '1', '1', '0', NULL, 'N_Contragent.Code', 27, '1'),
    (10810, 'N_Contragent_Name', 'Име на контрагент', '0', '0', '0', '1', '1', '0', NULL, 'N_Contragent.Name', 28, '1'),
    (10811, 'Id', 'Идентификатор', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Id', 0, '0'),
    (10811, 'Comp_Id', 'Фирма', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.Comp_Id', 1, '0'),
    (10811, 'BusinessGroup_Id', 'Бизнес група', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.BusinessGroup_Id', 2, '0'),
    (10811, 'Series_Id', 'Серия', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Series_Id', 3, '1'),
    (10811, 'DocumentNo', 'Номер', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DocumentNo', 4, '1'),
    (10811, 'DocumentDate', 'Дата', '7', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.DocumentDate', 5, '1'),
    (10811, 'PostingDate', 'Дата на осчетоводяване', '7', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.PostingDate', 6, '1'),
    (10811, 'Contragent_Id', 'Контрагент', '0', '0', '1', '1', '0', '0', NULL, 'D_SaleInvoiceHeader.Contragent_Id', 7, '0'),
    (10811, 'PayMethod_Id', 'Начин на плащане', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.PayMethod_Id', 8, '1'),
    (10811, 'DirectPay', 'Плащане в брой', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DirectPay', 9, '1'),
    (10811, 'PayTypeFisCheck', 'Вид плащане за касов бон', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.PayTypeFisCheck', 10, '0'),
    (10811, 'PriceIncludingVAT', 'Цени с ДДС', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.PriceIncludingVAT', 11, '1'),
    (10811, 'Currency_Id', 'Валута', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Currency_Id', 12, '1'),
    (10811, 'TotalValue_LCY', 'Стойност без ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalValue_LCY', 13, '1'),
    (10811, 'TotalVAT_LCY', 'Стойност с ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceHeader.TotalVAT_LCY', 14, '1'),
    (10811, 'DoNotIncInVATLedger', 'Извън дневника по ДДС', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.DoNotIncInVATLedger', 15, '1'),
    (10811, 'AppliesToDocId', 'Към документ', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.AppliesToDocId', 16, '0'),
    (10811, 'AppliesToDoc_Type', 'Вид на документа, към който е', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.AppliesToDoc_Type', 17, '0'),
    (10811, 'SourceDoc_Id', 'Документ за продажба', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.SourceDoc_Id', 18, '0'),
    (10811, 'Annulled', 'Анулиран', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.Annulled', 19, '1'),
    (10811, 'AnnulDescr', 'Основание за анулиране', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.AnnulDescr', 20, '1'),
    (10811, 'AnnulDate', 'Дата на анулиране', '7', '0', '1', '1', '1', '0', 'dd.mm.yyyy', 'D_SaleInvoiceHeader.AnnulDate', 21, '1'),
    (10811, 'FiscalCheckPrinted', 'Отпечатан касов бон', '4', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.FiscalCheckPrinted', 22, '1'),
    (10811, 'N_Print_Check', 'Брой касови бонове', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.N_Print_Check', 23, '0'),
    (10811, 'C_User_Id', 'Потребител', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.C_User_Id', 24, '1'),
    (10811, 'C_Datetime', 'Последна промяна', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceHeader.C_Datetime', 25, '1'),
    (10811, 'C_Businessgroup_Id', 'Бизнес група на промяната', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceHeader.C_Businessgroup_Id', 26, '0'),
    (10811, 'N_Contragent_Code', 'Код на контрагент', '0', '0', '0', '1', '1', '0', NULL, 'N_Contragent.Code', 27, '1'),
    (10811, 'N_Contragent_Name', 'Име на контрагент', '0', '0', '0', '1', '1', '0', NULL, 'N_Contragent.Name', 28, '1'),
    (10812, 'Id', 'Идентификатор', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Id', 0, '0'),
    (10812, 'Comp_Id', 'Фирма', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Comp_Id', 1, '0'),
    (10812, 'Master_Id', 'Фактура', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Master_Id', 2, '0'),
    (10812, 'Line_No', 'Ред', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Line_No', 3, '1'),
    (10812, 'Type', 'Вид', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Type', 4, '0'),
    (10812, 'Code', 'Код', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Code', 5, '1'),
    (10812, 'Description', 'Описание', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Description', 6, '1'),
    (10812, 'Measure_Id', 'Мярка', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Measure_Id', 7, '1'),
    (10812, 'Quantity', 'Количество', '0', '0', '1', '1', '1', '0', '#,##0.###', 'D_SaleInvoiceLine.Quantity', 8, '1'),
    (10812, 'UnitPrice_LCY', 'Единична цена', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.UnitPrice_LCY', 9, '1'),
    (10812, 'LineDiscount', 'Отстъпка %', '0', '0', '1', '1', '1', '0', '0.00', 'D_SaleInvoiceLine.LineDiscount', 10, '1'),
    (10812, 'VATPercent', 'ДДС %', '0', '0', '1', '1', '1', '0', '0.00', 'D_SaleInvoiceLine.VATPercent', 11, '1'),
    (10812, 'TotalValue_LCY', 'Стойност без ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.TotalValue_LCY', 12, '1'),
    (10812, 'UnitCost_LCY', 'Себестойност', '0', '0', '1', '0', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.UnitCost_LCY', 13, '0'),
    (10812, 'ReturnedQty', 'Върнато количество', '0', '0', '1', '0', '1', '0', '#,##0.###', 'D_SaleInvoiceLine.ReturnedQty', 14, '0'),
    (10812, 'VATProdPostGroup_Id', 'ДДС група', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.VATProdPostGroup_Id', 15, '0'),
    (10813, 'Id', 'Идентификатор', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Id', 0, '0'),
    (10813, 'Comp_Id', 'Фирма', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Comp_Id', 1, '0'),
    (10813, 'Master_Id', 'Фактура', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Master_Id', 2, '0'),
    (10813, 'Line_No', 'Ред', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Line_No', 3, '1'),
    (10813, 'Type', 'Вид', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.Type', 4, '0'),
    (10813, 'Code', 'Код', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Code', 5, '1'),
    (10813, 'Description', 'Описание', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Description', 6, '1'),
    (10813, 'Measure_Id', 'Мярка', '0', '0', '1', '1', '1', '0', NULL, 'D_SaleInvoiceLine.Measure_Id', 7, '1'),
    (10813, 'Quantity', 'Количество', '0', '0', '1', '1', '1', '0', '#,##0.###', 'D_SaleInvoiceLine.Quantity', 8, '1'),
    (10813, 'UnitPrice_LCY', 'Единична цена', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.UnitPrice_LCY', 9, '1'),
    (10813, 'LineDiscount', 'Отстъпка %', '0', '0', '1', '1', '1', '0', '0.00', 'D_SaleInvoiceLine.LineDiscount', 10, '1'),
    (10813, 'VATPercent', 'ДДС %', '0', '0', '1', '1', '1', '0', '0.00', 'D_SaleInvoiceLine.VATPercent', 11, '1'),
    (10813, 'TotalValue_LCY', 'Стойност без ДДС', '0', '0', '1', '1', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.TotalValue_LCY', 12, '1'),
    (10813, 'UnitCost_LCY', 'Себестойност', '0', '0', '1', '0', '1', '0', '#,##0.00', 'D_SaleInvoiceLine.UnitCost_LCY', 13, '0'),
    (10813, 'ReturnedQty', 'Върнато количество', '0', '0', '1', '0', '1', '0', '#,##0.###', 'D_SaleInvoiceLine.ReturnedQty', 14, '0'),
    (10813, 'VATProdPostGroup_Id', 'ДДС група', '0', '0', '1', '0', '1', '0', NULL, 'D_SaleInvoiceLine.VATProdPostGroup_Id', 15, '0');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (68, 50, 5, 10810, 'Осчетоводени глобални фактури за продажба', 'Posted global sale invoices', 9),
    (69, 50, 5, 10811, 'Осчетоводена глобална фактура за продажба', 'Posted global sale invoice', 10);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10810, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10810, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10810, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10810, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10810, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10811, 1, 1, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10811, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10811, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10811, 1, 1, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10811, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO S_PrintDocuments (Comp_Id, SaleOrPurchase, SubDoc_Id, PF_Id, Form_id, Copies, PF_Type, Doc_Type) VALUES
    ('1', 0, 'ГЛОБ', '10810', 10810, 1, 0, 2),
    ('1', 0, 'ГЛОБ-ЕКС', '10810', 10810, 1, 0, 2),
    ('2', 0, 'ГЛОБ', '10811', 10810, 1, 0, 2);

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10810, 10810, 'Глобална фактура', 10810, '1', NULL, 0, 0, 1, print_form_file('global-sale-invoice.json')),
    (10811, 10811, 'Глобална фактура', 10810, '2', NULL, 0, 0, 1, print_form_file('global-sale-invoice.json'));
