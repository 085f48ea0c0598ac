-- The sale document card (10111): its catalogue row, the queries of its header (10111) and its lines (10112), the
-- sales folder of the menu with the card's node, the rights of the demo roles, the numbering series of sale
-- documents, and demo documents with their lines for both demo companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10111, 'Документ за продажба', 'Sale document', NULL, 'TfEdSale', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10111, 10111, 0, 'Документи за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND D_SaleHeader.DocForm_Id IS NULL
  AND NOT EXISTS (SELECT 1 FROM D_SaleLine l WITH(NOLOCK) WHERE l.Comp_Id = D_SaleHeader.Comp_Id
                  AND l.Master_Id = D_SaleHeader.Id AND l.Type = 2 AND l.Quantity > 0
                  AND l.Code = (SELECT s.AdvancePaymentAccount FROM C_SalesSetup s WITH(NOLOCK)
                                WHERE s.Id = D_SaleHeader.Comp_Id))', 'DocumentDate, DocumentNo'),
    (10112, 10111, 1, 'Редове на документ за продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleLine.Comp_Id AND i.Id = D_SaleLine.Code
           AND D_SaleLine.Type = 1) AS N_Item_UnitCost
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No');

-- The sales area's folder with the card's node (the rights of a screen are read from the user's menu tree).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (50, 0, 5, 0, 'Продажби', 'Sales', 0),
    (51, 50, 5, 10111, 'Документи за продажба', 'Sale documents', 0);

-- The sellers post their sale documents; the store reads them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10111, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10111, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10111, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10111, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10111, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);

-- The numbering series of sale documents, one per company: a new document takes its company's (the card looks it
-- up by the prefix of its id) and its number is drawn from it when the document is first saved.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SAL', '1', 'Документи за продажба', 'ПД', 10, 1, 1),
    ('SAL2', '2', 'Документи за продажба', 'АП', 10, 1, 1),
    ('SOF', '1', 'Оферти за продажба', 'ОФ', 10, 1, 1),
    ('SOF2', '2', 'Оферти за продажба', 'ОФ', 10, 1, 1),
    ('SORD2', '2', 'Поръчки за продажба', 'ПР', 10, 1, 1),
    ('SCM', '1', 'Кредитни известия за продажба', 'КИ', 10, 1, 1),
    ('SCM2', '2', 'Кредитни известия за продажба', 'КИ', 10, 1, 1),
    ('SDM', '1', 'Дебитни известия за продажба', 'ДИ', 10, 1, 1),
    ('SDM2', '2', 'Дебитни известия за продажба', 'ДИ', 10, 1, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SAL', '1', 3),
    ('SAL2', '1', 1);

-- The sale sub-document types of both demo companies, one or more per kind (N_SubDocument.DocumentType: 0 offer,
-- 1 sale document, 2 credit memo, 3 debit memo, 4 order; docs/ledger-conventions.md), each with its series; 105
-- takes cash payment.
INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod) VALUES
    ('110', '1', '110', 'Оферта', 'Оферта за продажба', 0, 0, 'SOF', NULL),
    ('101', '1', '101', 'Продажба', 'Документ за продажба', 0, 1, 'SAL', NULL),
    ('105', '1', '105', 'Продажба в брой', 'Документ за продажба в брой', 0, 1, 'SAL', 'В БРОЙ'),
    ('102', '1', '102', 'Кредитно известие', 'Кредитно известие за продажба', 0, 2, 'SCM', NULL),
    ('103', '1', '103', 'Дебитно известие', 'Дебитно известие за продажба', 0, 3, 'SDM', NULL),
    ('120', '1', '120', 'Поръчка', 'Поръчка за продажба', 0, 4, 'ORD', NULL),
    ('110', '2', '110', 'Оферта', 'Оферта за продажба', 0, 0, 'SOF2', NULL),
    ('101', '2', '101', 'Продажба', 'Документ за продажба', 0, 1, 'SAL2', NULL),
    ('102', '2', '102', 'Кредитно известие', 'Кредитно известие за продажба', 0, 2, 'SCM2', NULL),
    ('103', '2', '103', 'Дебитно известие', 'Дебитно известие за продажба', 0, 3, 'SDM2', NULL),
    ('120', '2', '120', 'Поръчка', 'Поръчка за продажба', 0, 4, 'SORD2', NULL);

-- What a sale document of the sub-types 101 and 105 prints once posted: the company's invoice form (its copies).
-- The other kinds print nothing after posting until their print forms come.
INSERT INTO S_PrintDocuments (Comp_Id, SaleOrPurchase, SubDoc_Id, PF_Id, Form_id, Copies, PF_Type, Doc_Type) VALUES
    ('1', 0, '101', '10120', 10120, 1, 0, 2),
    ('1', 0, '105', '10120', 10120, 1, 0, 2),
    ('2', 0, '101', '10121', 10120, 1, 0, 2);

-- Demo documents, sale documents (DocumentType 2) all. Totals: TotalValue_LCY the lines' net values, TotalVAT_LCY
-- with their VAT.
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue_LCY,
                          TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('SD-1-0001', '1', 2, '1', 'SAL', 'ПД00000001', '20240603', 0, '1', 'БАНКА', 0, 0, 'BGN', 212.00, 254.40,
     'Доставка до склада на клиента', 'DEMO', '20240603 10:12:00', '1'),
    ('SD-1-0002', '1', 2, '1', 'SAL', 'ПД00000002', '20240604', 0, '3', 'В БРОЙ', 1, 0, 'BGN', 144.72, 173.66, NULL,
     'DEMO', '20240604 14:30:00', '1'),
    ('SD-1-0003', '1', 2, '1', 'SAL', 'ПД00000003', '20240605', 0, '5', 'БАНКА', 0, 0, 'BGN', 58.00, 69.60,
     'Без отстъпка', 'IVAN', '20240605 09:05:00', '1'),
    ('SD-2-0001', '2', 2, '1', 'SAL2', 'АП00000001', '20240610', 0, '7', 'БАНКА', 0, 0, 'BGN', 104.60, 125.52, NULL,
     'DEMO', '20240610 11:00:00', '1');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, UnitCost_LCY, DimensionRequired, Dimension_Id) VALUES
    ('SL-1-0001', '1', 'SD-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 9.60, 0, 20, 96.00, 7.35, 0,
     NULL),
    ('SL-1-0002', '1', 'SD-1-0001', 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 2, 58.00, 0, 20, 116.00, 42.10, 0, NULL),
    ('SL-1-0003', '1', 'SD-1-0002', 1, 1, 'A-1003', 'Лепило за плочки С1Т, 25 кг', 8, 14.90, 5, 20, 113.24, 11.00, 0,
     NULL),
    ('SL-1-0004', '1', 'SD-1-0002', 2, 1, 'A-4001', 'Ръкавици работни топени, чифт', 12, 2.80, 6.31, 20, 31.48, 1.60,
     0, NULL),
    ('SL-1-0005', '1', 'SD-1-0003', 1, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 1, 58.00, 0, 20, 58.00, 42.10, 0, NULL),
    ('SL-2-0001', '2', 'SD-2-0001', 1, 1, 'P-0101', 'Маслен филтър W 712/95', 4, 14.90, 0, 20, 59.60, 9.80, 0, NULL),
    ('SL-2-0002', '2', 'SD-2-0001', 2, 1, 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 45.00, 0, 20, 45.00, 31.00, 0, NULL);

-- The demo lines in the document currency (the local one): price, net value, net unit value and VAT base as the
-- recalculation gives them; the headers' net totals, VAT and totals with VAT in both currencies.
UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, LineDiscountAmount = round(1.0 * Quantity * UnitPrice_LCY - TotalValue_LCY, 4),
    TotalPrice = TotalValue_LCY, UnitCost_ACY = round(1.0 * TotalValue_LCY / Quantity, 2),
    UnitCost_LCY = round(1.0 * TotalValue_LCY / Quantity, 2),
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2)
WHERE Id LIKE 'SL-%';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY, VatValue = TotalVAT_LCY - TotalValue_LCY,
    VATValue_LCY = TotalVAT_LCY - TotalValue_LCY WHERE Id LIKE 'SD-%';
-- The demo invoices' sub-document types (an invoice without one is not posted from its screen): the cash sale's
-- "Продажба в брой", the others' "Продажба".
UPDATE D_SaleHeader SET DocSubType_Id = CASE WHEN DirectPay = 1 THEN '105' ELSE '101' END
WHERE Id LIKE 'SD-%' AND DocSubType_Id IS NULL;

-- The texts the sale invoice screen asks and refuses with before it posts, and of its shared commands.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_EmptySubDocument', 'Не е въведен подвид документ!', 'No document sub-type is given!'),
    ('que_SetCurrentDate', 'Датата на документа е различна от текущата. Желаете ли документът да бъде с текущата дата?',
     'The document date is not today''s. Do you want the document dated today?'),
    ('msg_MissingVATNotCalcReason', 'Документът е без ДДС и не е посочено основание за неначисляване на ДДС. Желаете ли да продължите?',
     'The document has no VAT and no reason for charging none is given. Do you want to go on?'),
    ('err_NoPackageDeclare', 'Няма въведени пакети от артикули за фирмата!', 'The company has no item packages!'),
    ('c_SaleStatisticDialog_HintCaption', 'Статистика на документа', 'Statistics of the document');

-- The reasons for charging no VAT (3160): the list the sale cards' "..." beside the reason chooses from, its node and
-- the rights; a few articles of the VAT act in both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (3160, 'Основания за неначисляване на ДДС', 'Reasons for not charging VAT', NULL, 'TfBaseEditGrid', NULL, 0);
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (3160, 3160, 0, 'Основания за неначисляване на ДДС', 'N_ReasonsNotCalcVAT', 'Comp_Id;Id',
'SELECT N_ReasonsNotCalcVAT.Id, N_ReasonsNotCalcVAT.Comp_Id, N_ReasonsNotCalcVAT.Description
FROM N_ReasonsNotCalcVAT WITH(NOLOCK)
WHERE N_ReasonsNotCalcVAT.Comp_Id = @Comp_Id', 'Id');
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (96, 50, 5, 3160, 'Основания за неначисляване на ДДС', 'Reasons for not charging VAT', 12);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 3160, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 3160, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 3160, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 3160, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 3160, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);
INSERT INTO N_ReasonsNotCalcVAT (Id, Comp_Id, Description)
SELECT r.Id, c.Id, r.Description
FROM (SELECT '21' AS Id, 'чл. 21, ал. 2 от ЗДДС' AS Description UNION ALL
      SELECT '28', 'чл. 28 от ЗДДС' UNION ALL
      SELECT '53', 'чл. 53, ал. 1 от ЗДДС' UNION ALL
      SELECT '69', 'чл. 69, ал. 2 от ЗДДС' UNION ALL
      SELECT '113', 'чл. 113, ал. 9 от ЗДДС') r
CROSS JOIN N_Company c WHERE c.Id IN ('1', '2');
