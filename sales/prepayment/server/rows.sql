-- The advance payment invoices not yet posted: their list (11050) with the lines of the current invoice, their card
-- (11051); the catalogue rows of the posted advances (11070, 11071: their print form and rights, no screen yet); the
-- contragent entry application (1180), opened from the contragent entries with the entry to apply; the suppliers'
-- screen (10102). Their queries, menu nodes, the rights of the demo roles, the texts they ask and refuse with, and
-- the demo advances: an advance invoice of each company to post. The folder is named to load after the sale
-- documents' tables (documents/server) and the accounting package's chart.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11050, 'Авансови плащания', 'Advance payments', NULL, 'TfBrSaleAdvancePayment', NULL, 0),
    (11051, 'Авансово плащане', 'Advance payment', NULL, 'TfEdSaleAdvancePayment', 'DocumentNo;N_Contragent_Name', 0),
    (11070, 'Осчетоводени авансови плащания', 'Posted advance payments', NULL, NULL, NULL, 0),
    (11071, 'Осчетоводено авансово плащане', 'Posted advance payment', NULL, NULL, 'DocumentNo', 0),
    (1180, 'Записи за свързване', 'Entries to apply', NULL, 'TfGenerateCntrApplEntry', NULL, 0),
    (10102, 'Доставчици', 'Suppliers', NULL, 'TfSales', NULL, 0);

-- An advance invoice: a sale invoice with a line on the company's advance-payment account (C_SalesSetup) of a
-- quantity above 0 (a line below 0 there deducts an advance).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11050, 11050, 0, 'Авансови плащания', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND EXISTS (SELECT 1 FROM D_SaleLine l WITH(NOLOCK) WHERE l.Comp_Id = D_SaleHeader.Comp_Id
              AND l.Master_Id = D_SaleHeader.Id AND l.Type = 2 AND l.Quantity > 0
              AND l.Code = (SELECT s.AdvancePaymentAccount FROM C_SalesSetup s WITH(NOLOCK)
                            WHERE s.Id = D_SaleHeader.Comp_Id))', 'DocumentDate, DocumentNo'),
    (10175, 11050, 1, 'Редове на авансово плащане', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (11051, 11051, 0, 'Авансово плащане', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND EXISTS (SELECT 1 FROM D_SaleLine l WITH(NOLOCK) WHERE l.Comp_Id = D_SaleHeader.Comp_Id
              AND l.Master_Id = D_SaleHeader.Id AND l.Type = 2 AND l.Quantity > 0
              AND l.Code = (SELECT s.AdvancePaymentAccount FROM C_SalesSetup s WITH(NOLOCK)
                            WHERE s.Id = D_SaleHeader.Comp_Id))', 'DocumentDate, DocumentNo'),
    (10176, 11051, 1, 'Редове на авансово плащане', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleLine.Comp_Id AND i.Id = D_SaleLine.Code
           AND D_SaleLine.Type = 1) AS N_Item_UnitCost
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No'),
    (1180, 1180, 0, 'Записи за свързване', 'G_ContragentEntry', 'Id',
'SELECT CAST(0 AS INT) AS Marked, G_ContragentEntry.Id, G_ContragentEntry.Comp_Id, G_ContragentEntry.Contragent_Id,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = G_ContragentEntry.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = G_ContragentEntry.Contragent_Id) AS N_Contragent_Name,
       G_ContragentEntry.Document_Id, G_ContragentEntry.DocumentNo, G_ContragentEntry.DocumentType,
       G_ContragentEntry.ExternalDocNo, G_ContragentEntry.Description, G_ContragentEntry.Gen_PostingType,
       G_ContragentEntry.PostingDate, G_ContragentEntry.DueDate, G_ContragentEntry.Currency_Id,
       G_ContragentEntry.Amount,
       (SELECT v.Remaining FROM dv_ContragentEntry v WITH(NOLOCK) WHERE v.Id = G_ContragentEntry.Id) AS Remaining,
       (SELECT v.Remaining FROM dv_ContragentEntry v WITH(NOLOCK) WHERE v.Id = G_ContragentEntry.Id) AS Remaining_ACY,
       G_ContragentEntry.Opened
FROM G_ContragentEntry WITH(NOLOCK)
WHERE G_ContragentEntry.Comp_Id = @Comp_Id AND G_ContragentEntry.Annul = 0', 'DueDate, Id'),
    (10102, 10102, 0, 'Доставчици', 'N_Contragent', 'Id',
'SELECT N_Contragent.Id, N_Contragent.Code, N_Contragent.Name, N_Contragent.BULSTAT, N_Contragent.VATRegistrationNo,
       N_Contragent.City_Name, N_Contragent.PhoneNo, N_Contragent.Blocked
FROM N_Contragent WITH(NOLOCK)
WHERE N_Contragent.Comp_Id = @Comp_Id', 'Name');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (71, 50, 5, 11050, 'Авансови плащания', 'Advance payments', 3),
    (72, 50, 5, 11051, 'Авансово плащане', 'Advance payment', 3),
    (73, 50, 5, 10102, 'Доставчици', 'Suppliers', 12);

-- The sellers write and post advances and apply entries; the administrators annul posted advances; the store reads.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 11050, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 11050, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 11050, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 11050, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 11050, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11051, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 11051, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 11051, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 11051, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 11051, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11070, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 11070, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11070, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 11070, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11071, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 11071, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11071, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 11071, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 1180, 1, 1, 0, 0, 1, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 1180, 1, 1, 0, 0, 1, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 1180, 1, 1, 0, 0, 1, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 1180, 1, 1, 0, 0, 1, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 10102, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10102, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10102, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10102, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The form a posted advance invoice prints with (the posted invoice's header and lines, 10124 and 10125), the
-- default of the posted advances (11070) and so of posting an advance with printing, for both demo companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (11070, 11070, 'Фактура за аванс', 11070, '1', NULL, 0, 0, 1, print_form_file('advance-invoice.json')),
    (11071, 11071, 'Фактура за аванс', 11070, '2', NULL, 0, 0, 1, print_form_file('advance-invoice.json'));

-- The list names a document without a sub-document type (the other texts it asks with are the client's own).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_EmptySubDocumentForDocNo', 'Не е въведен подвид документ за документ No: %s!',
     'No document sub-type is given for document No %s!');

-- ---- demo advances ------------------------------------------------------------------------------------------------

-- The account of customers' advances, the sales setup's advance account of both companies.
INSERT OR IGNORE INTO G_LAccount (Id, Comp_Id, Name, Income_Balance, Debit_Credit, AccountType, BalanceType,
                                  Gen_PostingType, Blocked, RequireAccountDimension)
SELECT '412', a.Comp_Id, 'Разчети с клиенти по аванси', a.Income_Balance, 2, a.AccountType, a.BalanceType,
       a.Gen_PostingType, a.Blocked, 'True'
FROM G_LAccount a WHERE a.Id = '411';
UPDATE C_SalesSetup SET AdvancePaymentAccount = '412' WHERE Id IN ('1', '2');

-- A customer of each company (Стройинвест Варна АД, Автоцентър Витоша ЕООД) has an advance (an analytic dimension of
-- 412 that names it), taken by an advance invoice of 500.00 (600.00 with VAT, by bank) waiting on 11050. Once it is
-- posted, a sale invoice of the customer deducts from it by "Добавяне на авансови плащания".
INSERT INTO G_LAccountDimension (Id, Comp_Id, Account_Id, Description, ReferenceType, Reference_Id, Reference_Name,
                                 DocumentNo, DocumentDate) VALUES
    ('АВ-0001', '1', '412', 'Аванс по договор 14/2024', 0, '2', 'Стройинвест Варна АД', 'АВ00000001', '20240612'),
    ('АВ-0001', '2', '412', 'Аванс по договор 7/2024', 0, '7', 'Автоцентър Витоша ЕООД', 'АВ00000001', '20240612');

INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue_LCY,
                          TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id, DocSubType_Id) VALUES
    ('ADV-1-0001', '1', 2, '1', 'SAL', 'АВ00000001', '20240612', 0, '2', 'БАНКА', 0, 0, 'BGN', 500.00, 600.00,
     'Аванс по договор 14/2024', 'DEMO', '20240612 10:00:00', '1', '101'),
    ('ADV-2-0001', '2', 2, '1', 'SAL2', 'АВ00000001', '20240612', 0, '7', 'БАНКА', 0, 0, 'BGN', 500.00, 600.00,
     'Аванс по договор 7/2024', 'DEMO', '20240612 10:00:00', '1', '101');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, UnitCost_LCY, DimensionRequired, Dimension_Id,
                        AccountDimension_Id) VALUES
    ('ADL-1-0001', '1', 'ADV-1-0001', 1, 2, '412', 'Аванс по договор 14/2024', 1, 500.00, 0, 20, 500.00, 500.00, 0,
     NULL, 'АВ-0001'),
    ('ADL-2-0001', '2', 'ADV-2-0001', 1, 2, '412', 'Аванс по договор 7/2024', 1, 500.00, 0, 20, 500.00, 500.00, 0,
     NULL, 'АВ-0001');

-- In the document currency (the local one) as the recalculation gives them.
UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, TotalPrice = TotalValue_LCY,
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2)
WHERE Id LIKE 'ADL-%';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY, VatValue = TotalVAT_LCY - TotalValue_LCY,
    VATValue_LCY = TotalVAT_LCY - TotalValue_LCY WHERE Id LIKE 'ADV-%';

-- A sale invoice of each of the two customers that deducts part of the advance once the advance is posted: a line on
-- the advance account one unit below 0 (Type 2) naming the advance. Company 1: 100 bags of cement at 9.60 less
-- 200.00, 760.00 (912.00 with VAT); company 2: 5 cans of motor oil at 45.00 less 100.00, 125.00 (150.00 with VAT).
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue_LCY,
                          TotalVAT_LCY, Comment, C_User_Id, C_Datetime, C_Businessgroup_Id, DocSubType_Id) VALUES
    ('ADD-1-0001', '1', 2, '1', 'SAL', 'АВ00000002', '20240620', 0, '2', 'БАНКА', 0, 0, 'BGN', 760.00, 912.00,
     'Приспадане на аванс по договор 14/2024', 'DEMO', '20240620 09:30:00', '1', '101'),
    ('ADD-2-0001', '2', 2, '1', 'SAL2', 'АВ00000002', '20240620', 0, '7', 'БАНКА', 0, 0, 'BGN', 125.00, 150.00,
     'Приспадане на аванс по договор 7/2024', 'DEMO', '20240620 09:30:00', '1', '101');

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice_LCY, LineDiscount,
                        VATPercent, TotalValue_LCY, UnitCost_LCY, DimensionRequired, Dimension_Id,
                        AccountDimension_Id) VALUES
    ('ADDL-1-0001', '1', 'ADD-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 100, 9.60, 0, 20, 960.00,
     7.35, 0, NULL, NULL),
    ('ADDL-1-0002', '1', 'ADD-1-0001', 2, 2, '412', 'Приспаднат аванс по договор 14/2024', -1, 200.00, 0, 20, -200.00,
     200.00, 0, NULL, 'АВ-0001'),
    ('ADDL-2-0001', '2', 'ADD-2-0001', 1, 1, 'P-0103', 'Моторно масло 5W-30, 5 л', 5, 45.00, 0, 20, 225.00, 31.00, 0,
     NULL, NULL),
    ('ADDL-2-0002', '2', 'ADD-2-0001', 2, 2, '412', 'Приспаднат аванс по договор 7/2024', -1, 100.00, 0, 20, -100.00,
     100.00, 0, NULL, 'АВ-0001');

UPDATE D_SaleLine SET UnitPrice = UnitPrice_LCY, OriginalPrice = UnitPrice_LCY, PriceIncludingVAT = 0,
    Quantity_Base = Quantity, Currency_Id = 'BGN', BusinessGroup_Id = '1', TotalValue = TotalValue_LCY,
    VATBaseAmount = TotalValue_LCY, TotalPrice = TotalValue_LCY,
    VATValue = round(TotalValue_LCY * VATPercent / 100.0, 2), VatValue_LCY = round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2),
    TotalVAT_LCY = TotalValue_LCY + round(TotalValue_LCY * VATPercent / 100.0, 2)
WHERE Id LIKE 'ADDL-%';
UPDATE D_SaleHeader SET TotalValue = TotalValue_LCY, TotalVat = TotalVAT_LCY, VatValue = TotalVAT_LCY - TotalValue_LCY,
    VATValue_LCY = TotalVAT_LCY - TotalValue_LCY WHERE Id LIKE 'ADD-%';
