-- The global sale invoices: their list (10710) with the lines of the current one, their card (10711), the picker of
-- posted sale invoices the card takes its lines from (10730), the queries of the three and the line queries of the
-- posted documents by kind (519 purchase invoices, 520 purchase credit memos, 521 sale invoices, 522 sale credit
-- memos; the purchase side and the sale credit memos have no posted tables yet, so their queries find no row),
-- the nodes in the sales folder, the rights of the demo roles, the sub-types, series and VAT setup of the demo
-- and the demo's global invoices of both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10710, 'Глобални фактури за продажба', 'Global sale invoices', NULL, 'TfBrGlobalSaleInvoice', NULL, 0),
    (10711, 'Глобална фактура за продажба', 'Global sale invoice', NULL, 'TfEdGlobalSaleInvoice',
     'DocumentNo;N_Contragent_Name', 0),
    (10730, 'Избор на осчетоводени фактури за продажба', 'Posted sale invoice choice', NULL,
     'TfBrPostDocumentSelect', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10710, 10710, 0, 'Глобални фактури за продажба', 'D_GlobalSaleHeader', 'Id',
'SELECT D_GlobalSaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_GlobalSaleHeader WITH(NOLOCK)
WHERE D_GlobalSaleHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10716, 10710, 1, 'Редове на глобална фактура за продажба', 'D_GlobalSaleLine', 'Id',
'SELECT D_GlobalSaleLine.*
FROM D_GlobalSaleLine WITH(NOLOCK)
WHERE D_GlobalSaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10711, 10711, 0, 'Глобална фактура за продажба', 'D_GlobalSaleHeader', 'Id',
'SELECT D_GlobalSaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_GlobalSaleHeader.Comp_Id
           AND s.Id = D_GlobalSaleHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT coalesce(s.Name, s.Description) FROM N_SubDocument s WITH(NOLOCK)
         WHERE s.Comp_Id = D_GlobalSaleHeader.Comp_Id AND s.Id = D_GlobalSaleHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Id = D_GlobalSaleHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo
FROM D_GlobalSaleHeader WITH(NOLOCK)
WHERE D_GlobalSaleHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10715, 10711, 1, 'Редове на глобална фактура за продажба', 'D_GlobalSaleLine', 'Id',
'SELECT D_GlobalSaleLine.*
FROM D_GlobalSaleLine WITH(NOLOCK)
WHERE D_GlobalSaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10730, 10730, 0, 'Осчетоводени фактури за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT 0 AS Marked, D_SaleInvoiceHeader.Id, D_SaleInvoiceHeader.DocumentNo, D_SaleInvoiceHeader.DocumentDate,
       D_SaleInvoiceHeader.PostingDate, D_SaleInvoiceHeader.Contragent_Id,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name,
       D_SaleInvoiceHeader.TotalValue_LCY, D_SaleInvoiceHeader.TotalVAT_LCY AS TotalVAT
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id AND D_SaleInvoiceHeader.Annulled = 0
  AND D_SaleInvoiceHeader.IsGlobalInvoice = 0 AND D_SaleInvoiceHeader.GlobalInvoiceNo IS NULL
  AND D_SaleInvoiceHeader.DoNotIncInVATLedger = 1 AND ifnull(D_SaleInvoiceHeader.AppliesToDoc_Type, 0) <> 4', 'PostingDate, DocumentNo'),
    (519, 519, -1, 'Редове на осчетоводени фактури за покупка', 'D_SaleInvoiceLine', 'Id',
'SELECT l.Type, l.Id, l.Description, l.Measure_Id, NULL AS PriceIncludingVat, l.Quantity, NULL AS DirectUnitCost,
       NULL AS UnitCost, l.UnitCost_LCY, NULL AS LineDiscount_Percent, l.Code, l.VATPercent, l.ReturnedQty,
       NULL AS Description2, l.VATProdPostGroup_Id, NULL AS QtyPerUnit, NULL AS Quantity_Base,
       NULL AS InventoryPostGroup_Id, NULL AS GenProdPostGroup_Id, l.Master_Id
FROM D_SaleInvoiceLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id AND 1 = 0', NULL),
    (520, 520, -1, 'Редове на осчетоводени кредитни известия за покупка', 'D_SaleInvoiceLine', 'Id',
'SELECT l.Type, l.Description, l.Measure_Id, NULL AS PriceIncludingVat, l.Quantity, NULL AS DirectUnitCost,
       NULL AS UnitCost, l.UnitCost_LCY, NULL AS LineDiscount_Percent, l.Code, l.VATPercent, NULL AS Description2,
       NULL AS QtyPerUnit, NULL AS Quantity_Base, NULL AS InventoryPostGroup_Id, NULL AS GenProdPostGroup_Id,
       l.VATProdPostGroup_Id, l.Id, l.Master_Id
FROM D_SaleInvoiceLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id AND 1 = 0', NULL),
    (521, 521, -1, 'Редове на осчетоводени фактури за продажба', 'D_SaleInvoiceLine', 'Id',
'SELECT l.Type, l.Description, l.Measure_Id,
       (SELECT h.PriceIncludingVAT FROM D_SaleInvoiceHeader h WITH(NOLOCK) WHERE h.Id = l.Master_Id) AS PriceIncludingVat,
       l.Quantity, l.UnitPrice_LCY AS UnitPrice, NULL AS UnitCost_ACY, l.UnitCost_LCY, l.LineDiscount, l.Code,
       l.VATPercent, NULL AS Description2, l.ReturnedQty, 1 AS QtyPerUnit, l.Quantity AS Quantity_Base,
       l.VATProdPostGroup_Id, NULL AS InventoryPostGroup_Id, NULL AS GenProdPostGroup_Id, NULL AS vServiceItem_Id,
       NULL AS PartNo, NULL AS SerialNo,
       (SELECT h.Currency_Id FROM D_SaleInvoiceHeader h WITH(NOLOCK) WHERE h.Id = l.Master_Id) AS Currency_Id,
       NULL AS DeprBook_Id, NULL AS ItemType, NULL AS AccountDimension_Id, NULL AS VAT0Type,
       NULL AS ApplToLeasingPlan_Id, NULL AS LeasingType, NULL AS ApplToItemEntry_Id, NULL AS VATCalculationType,
       NULL AS VATLedger, NULL AS MaxDiscount, NULL AS ExpiryDate, l.Id, l.Master_Id
FROM D_SaleInvoiceLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', NULL),
    (522, 522, -1, 'Редове на осчетоводени кредитни известия за продажба', 'D_SaleCrMemoLine', 'Id',
'SELECT l.Type, l.Description, NULL AS Measure_Id,
       (SELECT h.PriceIncludingVAT FROM D_SaleCrMemoHeader h WITH(NOLOCK) WHERE h.Id = l.Master_Id) AS PriceIncludingVat,
       l.Quantity, l.UnitPrice_LCY AS UnitPrice, l.UnitPrice_LCY AS UnitCost_ACY, l.UnitCost_LCY, l.LineDiscount, l.Code,
       l.VATPercent, NULL AS Description2, 1 AS QtyPerUnit, l.Quantity AS Quantity_Base, NULL AS InventoryPostGroup_Id,
       NULL AS GenProdPostGroup_Id, NULL AS VATProdPostGroup_Id, l.Id, l.Master_Id
FROM D_SaleCrMemoLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', NULL);

-- The list and, beside it in the sales folder, its card and the picker the card opens (the nodes give both their
-- rights; a node with nodes under it would be a folder).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (65, 50, 5, 10710, 'Глобални фактури за продажба', 'Global sale invoices', 6),
    (66, 50, 5, 10711, 'Глобална фактура за продажба', 'Global sale invoice', 7),
    (67, 50, 5, 10730, 'Избор на осчетоводени фактури за продажба', 'Posted sale invoice choice', 8);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10710, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10710, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10710, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10710, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10710, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10711, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10711, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10711, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10711, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10711, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10730, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10730, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10730, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10730, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10730, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('GLB', '1', 'Глобални фактури', 'ГФ', 10, 1, 1),
    ('GLBE', '1', 'Глобални фактури за износ', 'ГЕ', 10, 1, 1),
    ('GLB2', '2', 'Глобални фактури', 'ГФ', 10, 1, 1),
    ('GKI', '1', 'Глобални кредитни известия', 'ГК', 10, 1, 1),
    ('GKI2', '2', 'Глобални кредитни известия', 'ГК', 10, 1, 1),
    ('TRN', '1', 'Транзакции', 'T', 10, 1, 1),
    ('TRN2', '2', 'Транзакции', 'T', 10, 1, 1);

-- The transaction series of the companies: a global document takes its transaction number at its first save.
UPDATE C_CompanySetup SET Transaction_Series_Id = 'TRN' WHERE Id = '1';
UPDATE C_CompanySetup SET Transaction_Series_Id = 'TRN2' WHERE Id = '2';

INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod) VALUES
    ('ГЛОБ', '1', 'ГЛОБ', 'Глобална фактура', 'Глобална фактура', 0, 1, 'GLB', 'БАНКА'),
    ('ГЛОБ-ЕКС', '1', 'ГЛОБ-ЕКС', 'Глобална фактура за износ', 'Глобална фактура за износ', 0, 1, 'GLBE', NULL),
    ('ГЛОБ', '2', 'ГЛОБ', 'Глобална фактура', 'Глобална фактура', 0, 1, 'GLB2', 'БАНКА'),
    ('ГЛОБ-КИ', '1', 'ГЛОБ-КИ', 'Глобално кредитно известие', 'Глобално кредитно известие', 0, 3, 'GKI', 'БАНКА'),
    ('ГЛОБ-КИ', '2', 'ГЛОБ-КИ', 'Глобално кредитно известие', 'Глобално кредитно известие', 0, 3, 'GKI2', 'БАНКА');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_DeleteGlobalDetailRows', 'Не е позволено изтриване на редове от избран документ!',
     'Lines taken from a chosen document may not be deleted!'),
    ('err_NoSelectedRecord', 'Не е избран запис за извършване на операцията!''+#13#10+''Моля изберете запис!',
     'No record is chosen for the operation!''+#13#10+''Please choose a record!'),
    ('str_PostDocumentQty', 'Осчетоводено количество,Осчетоводено количество без върнатото',
     'Posted quantity,Posted quantity less returns'),
    ('str_QuantityChoice', 'Избор на количество', 'Quantity choice'),
    ('err_GlobalDocPosted', 'Глобалният документ %s е осчетоводен и не може да се променя!',
     'The global document %s is posted and cannot be changed!'),
    ('err_RecalcDocument', 'Грешка при преизчисляване на документа! %s', 'The document could not be recalculated! %s'),
    ('err_DuplicateLine', 'Документът има редове, взети и в друг глобален документ или повторени в него:',
     'The document has lines taken by another global document too, or taken twice:'),
    ('strReceiptsWithDiffBG', 'Следните касови бележки са издадени в друга бизнес група:'||char(13)||char(10)||'%s'||
     'Да продължи ли осчетоводяването?',
     'These receipts were issued in another business group:'||char(13)||char(10)||'%s'||'Go on posting?');

-- The global invoices of the demo: one of Тракия Трейд ООД in company 1 with the lines of two of its invoices posted
-- outside the VAT ledger (ФГ-0000000905, 906), one of Стройинвест Варна АД without lines yet (its invoice outside the
-- ledger, 2090000002, to be chosen), and one of Автоцентър Витоша ЕООД in company 2 with the line of its invoice
-- outside the ledger (ФГ-0000000951); the sources are sales/sources'.
INSERT INTO D_GlobalSaleHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, Series_Id, DocumentNo, DocumentDate,
                                Contragent_Id, PayMethod_Id, DirectPay, PayTypeFisCheck, PriceIncludingVAT, Currency_Id,
                                GenBusPostGroup_Id, VATBusPostGroup_Id, DoNotIncInVATLedger, TotalValue, VatValue,
                                TotalVat, TotalValue_LCY, VATValue_LCY, TotalVat_LCY, N_Print_Check, GlobDocIsPosted,
                                C_User_Id, C_Datetime) VALUES
    ('GSH-1-0001', '1', '1', 'ГЛОБ', 'GLB', NULL, '20240603', '1', 'БАНКА', 0, 0, 0, 'BGN', 'ВЪТР', 'ВЪТР', 0,
     182.00, 36.40, 218.40, 182.00, 36.40, 218.40, 0, 0, 'DEMO', '20240603 10:15:00'),
    ('GSH-1-0002', '1', '1', 'ГЛОБ', 'GLB', NULL, '20240604', '2', 'БАНКА', 0, 0, 0, 'BGN', 'ВЪТР', 'ВЪТР', 0,
     0, 0, 0, 0, 0, 0, 0, 0, 'DEMO', '20240604 09:00:00'),
    ('GSH-2-0001', '2', '1', 'ГЛОБ', 'GLB2', NULL, '20240606', '7', 'БАНКА', 0, 0, 0, 'BGN', NULL, NULL, 0,
     150.00, 30.00, 180.00, 150.00, 30.00, 180.00, 0, 0, 'DEMO', '20240606 10:00:00');

INSERT INTO D_GlobalSaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, PriceIncludingVAT,
                              Quantity, UnitPrice, OriginalPrice, UnitCost_LCY, LineDiscount, VATPercent,
                              VATProdPostGroup_Id, GenBusPostGroup_Id, VATBusPostGroup_Id, BusinessGroup_Id,
                              Currency_Id, SrcLine_Id, UnitCost_ACY, TotalPrice, TotalValue, VATBaseAmount, VATValue,
                              TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY) VALUES
    ('GSL-1-0001', '1', 'GSH-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 'бр.', 0, 5, 9.60, 9.60,
     9.60, 0, 20, 'ДДС20', 'ВЪТР', 'ВЪТР', '1', 'BGN', 'GSRC-L-1-0009', 9.60, 48.00, 48.00, 48.00, 9.60, 57.60,
     48.00, 9.60, 57.60),
    ('GSL-1-0002', '1', 'GSH-1-0001', 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 'бр.', 0, 2, 42.00, 42.00,
     42.00, 0, 20, 'ДДС20', 'ВЪТР', 'ВЪТР', '1', 'BGN', 'GSRC-L-1-0010', 42.00, 84.00, 84.00, 84.00, 16.80, 100.80,
     84.00, 16.80, 100.80),
    ('GSL-1-0003', '1', 'GSH-1-0001', 3, 2, 'ТРАНСПОРТ', 'Транспорт до обект', 'бр.', 0, 1, 50.00, 50.00,
     50.00, 0, 20, 'ДДС20', 'ВЪТР', 'ВЪТР', '1', 'BGN', 'GSRC-L-1-0011', 50.00, 50.00, 50.00, 50.00, 10.00, 60.00,
     50.00, 10.00, 60.00),
    ('GSL-2-0001', '2', 'GSH-2-0001', 1, 1, 'C-00012', 'Маслен филтър', 'бр.', 0, 2, 75.00, 75.00, 75.00, 0, 20,
     'ДДС20', NULL, NULL, '1', 'BGN', 'GSRC-L-2-0001', 75.00, 150.00, 150.00, 150.00, 30.00, 180.00, 150.00, 30.00,
     180.00);

-- The global sale credit memos: their list (10740) with the lines of the current one, their card (10741) and the
-- picker of posted sale credit memos outside the VAT ledger that no global credit memo took (10750, its lines by
-- query 522), the nodes in the sales folder, the rights of the demo roles and a global credit memo without lines in
-- each company.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10740, 'Глобални кредитни известия за продажба', 'Global sale credit memos', NULL, 'TfBrGlobalSaleCrMemo', NULL, 0),
    (10741, 'Глобално кредитно известие за продажба', 'Global sale credit memo', NULL, 'TfEdSaleGlobalCrMemo',
     'DocumentNo;N_Contragent_Name', 0),
    (10750, 'Избор на осчетоводени кредитни известия за продажба', 'Posted sale credit memo choice', NULL,
     'TfBrPostDocumentSelect', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10740, 10740, 0, 'Глобални кредитни известия за продажба', 'D_GlobalSaleCrMemoHeader', 'Id',
'SELECT D_GlobalSaleCrMemoHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_GlobalSaleCrMemoHeader WITH(NOLOCK)
WHERE D_GlobalSaleCrMemoHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10746, 10740, 1, 'Редове на глобално кредитно известие за продажба', 'D_GlobalSaleCrMemoLine', 'Id',
'SELECT D_GlobalSaleCrMemoLine.*
FROM D_GlobalSaleCrMemoLine WITH(NOLOCK)
WHERE D_GlobalSaleCrMemoLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10741, 10741, 0, 'Глобално кредитно известие за продажба', 'D_GlobalSaleCrMemoHeader', 'Id',
'SELECT D_GlobalSaleCrMemoHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_GlobalSaleCrMemoHeader.Comp_Id
           AND s.Id = D_GlobalSaleCrMemoHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT coalesce(s.Name, s.Description) FROM N_SubDocument s WITH(NOLOCK)
         WHERE s.Comp_Id = D_GlobalSaleCrMemoHeader.Comp_Id AND s.Id = D_GlobalSaleCrMemoHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Id = D_GlobalSaleCrMemoHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo,
       NULL AS GlobalInvoiceNo, NULL AS CntrPostingGroup_Id, NULL AS BankAccount_Id, NULL AS SalesPerson_Id,
       NULL AS ToContragentOrdeDate, NULL AS ToContragentOrdeNo, NULL AS InputStockNumber,
       NULL AS DateOfInputStockNumber, NULL AS DeliveryAddress_Id
FROM D_GlobalSaleCrMemoHeader WITH(NOLOCK)
WHERE D_GlobalSaleCrMemoHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (10745, 10741, 1, 'Редове на глобално кредитно известие за продажба', 'D_GlobalSaleCrMemoLine', 'Id',
'SELECT D_GlobalSaleCrMemoLine.*
FROM D_GlobalSaleCrMemoLine WITH(NOLOCK)
WHERE D_GlobalSaleCrMemoLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10750, 10750, 0, 'Осчетоводени кредитни известия за продажба', 'D_SaleCrMemoHeader', 'Id',
'SELECT 0 AS Marked, D_SaleCrMemoHeader.Id, D_SaleCrMemoHeader.DocumentNo, D_SaleCrMemoHeader.DocumentDate,
       D_SaleCrMemoHeader.PostingDate, D_SaleCrMemoHeader.Contragent_Id,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleCrMemoHeader.Contragent_Id) AS N_Contragent_Name,
       D_SaleCrMemoHeader.TotalValue_LCY, D_SaleCrMemoHeader.TotalVAT_LCY AS TotalVAT
FROM D_SaleCrMemoHeader WITH(NOLOCK)
WHERE D_SaleCrMemoHeader.Comp_Id = @Comp_Id AND D_SaleCrMemoHeader.Annulled = 0
  AND D_SaleCrMemoHeader.IsGlobalCrMemo = 0 AND D_SaleCrMemoHeader.GlobalCrMemoNo IS NULL
  AND D_SaleCrMemoHeader.DoNotIncInVATLedger = 1', 'PostingDate, DocumentNo');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (93, 50, 5, 10740, 'Глобални кредитни известия за продажба', 'Global sale credit memos', 9),
    (94, 50, 5, 10741, 'Глобално кредитно известие за продажба', 'Global sale credit memo', 10),
    (95, 50, 5, 10750, 'Избор на осчетоводени кредитни известия за продажба', 'Posted sale credit memo choice', 11);

-- The sellers write and post them; the administrators annul them too; the store of company 1 reads.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Master_Id, f.Id, 1, r.W, r.W * f.Card, r.W * f.Card, r.W * f.Card, 1, r.W, r.A, r.A, NULL
FROM (SELECT 10740 AS Id, 1 AS Card UNION ALL SELECT 10741, 1 UNION ALL SELECT 10750, 0) f,
     (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Master_Id, 1 AS W, 1 AS A UNION ALL SELECT 'SALES', 1, 0 UNION ALL SELECT 'STORE', 0, 0) r
WHERE NOT (c.Comp_Id = '2' AND r.Master_Id = 'STORE');

INSERT INTO D_GlobalSaleCrMemoHeader (Id, Comp_Id, BusinessGroup_Id, DocSubType_Id, DocumentDate, Contragent_Id,
                                      PayMethod_Id, PriceIncludingVAT, Currency_Id, GenBusPostGroup_Id,
                                      VATBusPostGroup_Id, C_User_Id, C_Datetime) VALUES
    ('GCM-1-0001', '1', '1', 'ГЛОБ-КИ', '20240614', '1', 'БАНКА', 0, 'BGN', 'ВЪТР', 'ВЪТР', 'DEMO',
     '20240614 10:00:00'),
    ('GCM-2-0001', '2', '1', 'ГЛОБ-КИ', '20240614', '7', 'БАНКА', 0, 'BGN', NULL, NULL, 'DEMO', '20240614 10:00:00');
