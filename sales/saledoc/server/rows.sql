-- The sale documents posted on their own screens: their list (10440) with the lines of the current document, their
-- card (10441), their nodes in the sales folder, the rights of the demo roles, the print form of the list (a document
-- with its lines), the texts the card asks with, and the demo documents: one of each company to post.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10440, 'Списък на продажбите', 'Sales list', NULL, 'TfBrSaleDoc', NULL, 0),
    (10441, 'Продажба', 'Sale', NULL, 'TfEdSaleDoc', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10440, 10440, 0, 'Продажби', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND D_SaleHeader.DocForm_Id = 10441', 'DocumentDate, DocumentNo'),
    (10179, 10440, 1, 'Редове на продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10441, 10441, 0, 'Продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
           WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND D_SaleHeader.DocForm_Id = 10441', 'DocumentDate, DocumentNo'),
    (10199, 10441, 1, 'Редове на продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleLine.Comp_Id AND i.Id = D_SaleLine.Code
           AND D_SaleLine.Type = 1) AS N_Item_UnitCost
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (59, 50, 5, 10440, 'Списък на продажбите', 'Sales list', 4),
    (63, 50, 5, 10441, 'Продажба', 'Sale', 4);

-- The sellers write, post and print them; the administrators too; the store reads and prints.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10440, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10440, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10440, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10440, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10440, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10441, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10441, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10441, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10441, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10441, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);

-- The list's print form: the current document with its lines (the list's datasets), for both demo companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10440, 10440, 'Продажба', 10440, '1', NULL, 0, 0, 1, print_form_file('sale-document.json')),
    (10441, 10441, 'Продажба', 10440, '2', NULL, 0, 0, 1, print_form_file('sale-document.json'));

-- The questions of the card (the others it shows are the sale documents' own), in the words the screens fall back
-- to.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('queChangeContragent', 'При промяна на контрагент ще загубите данните въведени за цени и отстъпки!' || char(10, 13)
     || 'Желаете да смените цени и отстъпки?',
     'Changing the contragent loses the prices and discounts entered!' || char(10, 13)
     || 'Do you want the prices and discounts changed?'),
    ('queChangeBusinessGroup', 'Да се преизчислят ли цените на редовете?', 'Reprice the lines?');

-- ---- demo documents -------------------------------------------------------------------------------------------------

-- One document of each company waiting on 10440, dated in August (the sales report's cases count June's and find
-- July empty), of a customer and items the other demo documents leave alone (the sales history's and the item
-- figures' cases count those; the contragent cases delete customer 4). Company 1 (Агро Дунав ЕООД): 20 reinforcing bars at 9.60 and a helmet at 58.00
-- whose VAT was typed by hand as 10.00 (its VAT base 50.00): 250.00, VAT 48.40, 298.40 with VAT. Company 2
-- (Автоцентър Витоша ЕООД): 2 oil filters at 14.90, 29.80, VAT 5.96, 35.76 with VAT.
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue_LCY,
                          TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id, DocSubType_Id, DocForm_Id,
                          Receiver, PostingDate) VALUES
    ('SDOC-1-0001', '1', 2, '1', 'SAL', 'ДП00000001', '20240812', 0, '3', 'БАНКА', 0, 0, 'BGN', 250.00, 298.40,
     'Продажба с ДДС, въведено ръчно', 'DEMO', '20240812 10:00:00', '1', '101', 10441, 'Петър Иванов', '20240812'),
    ('SDOC-2-0001', '2', 2, '1', 'SAL2', 'ДП00000001', '20240812', 0, '7', 'БАНКА', 0, 0, 'BGN', 29.80, 35.76,
     NULL, 'DEMO', '20240812 10:00:00', '1', '101', 10441, NULL, '20240812');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, UnitCost_LCY, DimensionRequired, Dimension_Id) VALUES
    ('SDOCL-1-0001', '1', 'SDOC-1-0001', 1, 1, 'A-5001', 'Арматурно желязо Ф10, прът 6 м', 20, 9.60, 0, 20, 192.00,
     9.60, 0, NULL),
    ('SDOCL-1-0002', '1', 'SDOC-1-0001', 2, 1, 'A-4002', 'Каска защитна с регулиране, бяла', 1, 58.00, 0, 20, 58.00,
     58.00, 0, NULL),
    ('SDOCL-2-0001', '2', 'SDOC-2-0001', 1, 1, 'P-0101', 'Маслен филтър W 712/95', 2, 14.90, 0, 20, 29.80, 14.90, 0,
     NULL);

UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, TotalPrice = TotalValue_LCY, UnitCost_ACY = UnitCost_LCY,
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2)
WHERE Id LIKE 'SDOCL-%';
-- The helmet's VAT typed by hand: 10.00, its base 50.00.
UPDATE D_SaleLine SET VATBaseAmount = 50.00, VATValue = 10.00, VatValue_LCY = 10.00, TotalVAT = 68.00,
    TotalVAT_LCY = 68.00 WHERE Id = 'SDOCL-1-0002';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY,
    VatValue = round(TotalVAT_LCY - TotalValue_LCY, 2), VATValue_LCY = round(TotalVAT_LCY - TotalValue_LCY, 2)
WHERE Id LIKE 'SDOC-%';
