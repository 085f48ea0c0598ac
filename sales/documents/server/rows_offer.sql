-- Sale offers: the offer list (10160) and card (10161), the sub-document type choice (10770) the offer opens before
-- it becomes another document, their queries (10160 the list's headers, 10163 the lines of its current header;
-- 10161 the card's header, 10162 its lines), the nodes of the list and the card, the rights of the demo roles, the
-- copy templates of an offer into a sale order (10171) and a sale document (10111), the texts the offer says, and
-- demo offers of both demo companies. Offers are the D_SaleHeader rows of DocumentType 0.

-- Set once the offer has been made into another document (an order, a sale document, a service order).
ALTER TABLE D_SaleHeader ADD COLUMN OfferStatus INTEGER NOT NULL DEFAULT 0;

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10160, 'Оферти за продажба', 'Sale offers', NULL, 'TfBrSaleOffer', NULL, 0),
    (10161, 'Оферта за продажба', 'Sale offer', NULL, 'TfEdSaleOffer', 'DocumentNo;N_Contragent_Name', 0),
    (10770, 'Избор на подвид документ', 'Document sub-type choice', NULL, 'TfSelectSubDocumentType', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10160, 10160, 0, 'Оферти за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id AND D_SaleHeader.DocumentType = 0', 'DocumentDate, DocumentNo'),
    (10163, 10160, 1, 'Редове на оферта за продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10161, 10161, 0, 'Оферти за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id AND D_SaleHeader.DocumentType = 0', 'DocumentDate, DocumentNo'),
    (10162, 10161, 1, 'Редове на оферта за продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (57, 50, 5, 10160, 'Оферти за продажба', 'Sale offers', 0),
    (58, 50, 5, 10161, 'Оферта за продажба', 'Sale offer', 0);

-- The sellers write offers and make them into orders and sale documents; the store reads them. The sub-type choice
-- is open to whoever may write a sale document.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10160, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10160, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10160, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10160, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10160, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10161, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10161, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10161, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10161, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10161, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10770, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10770, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10770, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10770, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);

-- The number of the demo offers drawn so far (the next offer of company 1 is ОФ00000003).
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SOF', '1', 2),
    ('SOF2', '1', 1);

-- Demo offers: company 1 an open offer to Балкан Логистик and one already made into a sale document, company 2 an
-- open offer. Line values as the recalculation gives them (no discounts).
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor,
                          DocSubType_Id, TotalValue_LCY, TotalVAT_LCY, Comment, OfferStatus, C_User_Id, C_Datetime,
                          C_Businessgroup_Id) VALUES
    ('SOF-1-0001', '1', 0, '1', 'SOF', 'ОФ00000001', '20240612', 0, '1', 'БАНКА', 0, 0, 'BGN', 1, '110', 155.00,
     186.00, 'Оферта за ремонт на склад', 0, 'DEMO', '20240612 09:30:00', '1'),
    ('SOF-1-0002', '1', 0, '1', 'SOF', 'ОФ00000002', '20240614', 0, '3', 'БАНКА', 0, 0, 'BGN', 1, '110', 58.00,
     69.60, 'Приета и изпълнена', 1, 'DEMO', '20240614 15:10:00', '1'),
    ('SOF-2-0001', '2', 0, '1', 'SOF2', 'ОФ00000001', '20240618', 0, '7', 'БАНКА', 0, 0, 'BGN', 1, '110', 89.60,
     107.52, 'Сезонно обслужване', 0, 'DEMO', '20240618 10:00:00', '1');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, DimensionRequired) VALUES
    ('SOFL-1-0001', '1', 'SOF-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 10, 9.70, 0, 20, 97.00, 0),
    ('SOFL-1-0002', '1', 'SOF-1-0001', 2, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 1, 58.00, 0, 20, 58.00, 0),
    ('SOFL-1-0003', '1', 'SOF-1-0002', 1, 1, 'A-2001', 'Боя интериорна бяла, 15 л', 1, 58.00, 0, 20, 58.00, 0),
    ('SOFL-2-0001', '2', 'SOF-2-0001', 1, 1, 'P-0101', 'Маслен филтър W 712/95', 3, 14.90, 0, 20, 44.70, 0),
    ('SOFL-2-0002', '2', 'SOF-2-0001', 2, 1, 'P-0103', 'Моторно масло 5W-30, 5 л', 1, 44.90, 0, 20, 44.90, 0);

UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, LineDiscountAmount = 0, TotalPrice = TotalValue_LCY,
    UnitCost_ACY = round(1.0 * TotalValue_LCY / Quantity, 2), UnitCost_LCY = round(1.0 * TotalValue_LCY / Quantity, 2),
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2)
WHERE Id LIKE 'SOFL-%';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY, VatValue = TotalVAT_LCY - TotalValue_LCY,
    VATValue_LCY = TotalVAT_LCY - TotalValue_LCY WHERE Id LIKE 'SOF-%';

-- An offer made into a sale order (10171) or a sale document (10111): the header's customer, payment, currency and
-- price basis, the lines' items, quantities, prices and discounts. The new document's sub-type is the one chosen
-- when it is made (a default value of the new screen), so the templates leave it out; each company has its own.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10161-10171-1', '1', 'Оферта към поръчка за продажба', 10161, 10171, NULL, 0),
    ('CT-10161-10111-1', '1', 'Оферта към документ за продажба', 10161, 10111, NULL, 0),
    ('CT-10161-10171-2', '2', 'Оферта към поръчка за продажба', 10161, 10171, NULL, 0),
    ('CT-10161-10111-2', '2', 'Оферта към документ за продажба', 10161, 10111, NULL, 0);

WITH fields (n, ds, fld) AS (VALUES
    (1, 0, 'Contragent_Id'), (2, 0, 'N_Contragent_Code'), (3, 0, 'N_Contragent_Name'), (4, 0, 'PayMethod_Id'),
    (5, 0, 'Currency_Id'), (6, 0, 'CurrencyFactor'), (7, 0, 'PriceIncludingVAT'), (8, 0, 'BusinessGroup_Id'),
    (9, 0, 'Comment'),
    (20, 1, 'Type'), (21, 1, 'Code'), (22, 1, 'Description'), (23, 1, 'Measure_Id'), (24, 1, 'Quantity'),
    (25, 1, 'QtyPerUnitOfMeasure'), (26, 1, 'Quantity_Base'), (27, 1, 'UnitPrice'), (28, 1, 'OriginalPrice'),
    (29, 1, 'UnitPrice_LCY'), (30, 1, 'LineDiscount'), (31, 1, 'OriginalDiscount'), (32, 1, 'MaxDiscount'),
    (33, 1, 'VATPercent'), (34, 1, 'PriceIncludingVAT'), (35, 1, 'Currency_Id'), (36, 1, 'BusinessGroup_Id'),
    (37, 1, 'VATProdPostGroup_Id'), (38, 1, 'GenProdPostGroup_Id')),
templates (id, comp) AS (VALUES ('CT-10161-10171-1', '1'), ('CT-10161-10111-1', '1'), ('CT-10161-10171-2', '2'),
                                ('CT-10161-10111-2', '2'))
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT templates.id || '-' || fields.n, templates.comp, templates.id, fields.n, fields.ds, fields.ds, fields.fld,
       fields.fld
FROM templates, fields;

-- The texts of the offer's commands (the sub-type choice's hint, the refusals of making another document).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_GenerateSaleOffer', 'Генериране на документ от оферта', 'A document made from an offer'),
    ('msg_SelectDocSubType', 'Изберете подвид на документа, който ще бъде създаден.',
     'Choose the sub-type of the document to be made.'),
    ('err_CantProcessOrderOffer', 'Грешка при създаване на поръчка от оферта !',
     'The order could not be made from the offer!'),
    ('err_CantProcessSaleOffer', 'Грешка при създаване на продажба от оферта !',
     'The sale could not be made from the offer!'),
    ('err_NotFountCopyTemplate', 'Не е намерен шаблон за копиране!', 'No copy template was found!');
