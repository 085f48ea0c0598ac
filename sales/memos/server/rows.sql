-- Sale credit memos (DocumentType 3) and debit memos (4) not yet posted: the credit memos' list (10150) and card
-- (10151), a second list and card of them (10780, 10781), the debit memos' list (10630) and card (10631), the
-- catalogue rows of the posted credit memos (10140, 10141: their print form and rights, no screen here). Their
-- queries, menu nodes, the rights of the demo roles, the texts they ask and refuse with, and the demo memos. The
-- folder loads after the sale documents' tables (documents/server); the posted invoices they correct are read at
-- run time.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10150, 'Кредитни известия за продажба', 'Sale credit memos', NULL, 'TfBrSaleCrMemo', NULL, 0),
    (10151, 'Кредитно известие за продажба', 'Sale credit memo', NULL, 'TfEdSaleCrMemo',
     'DocumentNo;N_Contragent_Name', 0),
    (10780, 'Кредитни известия (документи)', 'Credit memo documents', NULL, 'TfBrSaleCrMemo', NULL, 0),
    (10781, 'Кредитно известие (документ)', 'Credit memo document', NULL, 'TfEdSaleCrMemoDoc',
     'DocumentNo;N_Contragent_Name', 0),
    (10630, 'Дебитни известия за продажба', 'Sale debit memos', NULL, 'TfBrSaleDebitMemo', NULL, 0),
    (10631, 'Дебитно известие за продажба', 'Sale debit memo', NULL, 'TfEdSaleDebitMemo',
     'DocumentNo;N_Contragent_Name', 0),
    (10140, 'Осчетоводени кредитни известия', 'Posted sale credit memos', NULL, NULL, NULL, 0),
    (10141, 'Осчетоводено кредитно известие', 'Posted sale credit memo', NULL, NULL, 'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT f.Id, f.Id, 0, f.Caption, 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id)
           AS N_Contragent_VATRegistrationNo,
       (SELECT s.Id FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleHeader.Comp_Id
           AND s.Id = D_SaleHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT i.DocumentNo FROM D_SaleInvoiceHeader i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleHeader.Comp_Id
           AND i.Id = D_SaleHeader.AppliesToDoc_Id) AS ToInvoiceNo,
       (SELECT i.DocumentDate FROM D_SaleInvoiceHeader i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleHeader.Comp_Id
           AND i.Id = D_SaleHeader.AppliesToDoc_Id) AS InvoiceDate
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = ' || f.Kind, 'DocumentDate, DocumentNo'
FROM (SELECT 10150 AS Id, 'Кредитни известия за продажба' AS Caption, 3 AS Kind
      UNION ALL SELECT 10151, 'Кредитно известие за продажба', 3
      UNION ALL SELECT 10780, 'Кредитни известия (документи)', 3
      UNION ALL SELECT 10781, 'Кредитно известие (документ)', 3
      UNION ALL SELECT 10630, 'Дебитни известия за продажба', 4
      UNION ALL SELECT 10631, 'Дебитно известие за продажба', 4) f;

-- The lines of the current memo (the lists' panel and the cards' grid).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT f.Id, f.Form_Id, 1, 'Редове на известие', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_SaleLine.Comp_Id AND i.Id = D_SaleLine.Code
           AND D_SaleLine.Type = 1) AS N_Item_UnitCost
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No'
FROM (SELECT 10152 AS Id, 10150 AS Form_Id UNION ALL SELECT 10153, 10151 UNION ALL SELECT 10154, 10630
      UNION ALL SELECT 10155, 10631 UNION ALL SELECT 10156, 10780 UNION ALL SELECT 10157, 10781) f;

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (80, 50, 5, 10150, 'Кредитни известия за продажба', 'Sale credit memos', 4),
    (81, 50, 5, 10151, 'Кредитно известие за продажба', 'Sale credit memo', 4),
    (82, 50, 5, 10630, 'Дебитни известия за продажба', 'Sale debit memos', 4),
    (83, 50, 5, 10631, 'Дебитно известие за продажба', 'Sale debit memo', 4),
    (85, 50, 5, 10781, 'Кредитно известие (документ)', 'Credit memo document', 4);

-- The sellers write and post memos; the administrators annul posted credit memos; the store reads.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Master_Id, f.Id, 1, r.W, r.W, r.W, r.W, 1, r.W, r.A, r.A, NULL
FROM (SELECT 10150 AS Id UNION ALL SELECT 10151 UNION ALL SELECT 10780 UNION ALL SELECT 10781
      UNION ALL SELECT 10630 UNION ALL SELECT 10631) f,
     (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Master_Id, 1 AS W, 1 AS A UNION ALL SELECT 'SALES', 1, 0 UNION ALL SELECT 'STORE', 0, 0) r
WHERE NOT (c.Comp_Id = '2' AND r.Master_Id = 'STORE');
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Master_Id, f.Id, 1, 0, 0, 0, 0, 1, 1, r.A, r.A, NULL
FROM (SELECT 10140 AS Id UNION ALL SELECT 10141) f, (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Master_Id, 1 AS A UNION ALL SELECT 'SALES', 0) r;

-- The texts the memos ask and refuse with (the routines' own Bulgarian text stands only for a database without the
-- row). str_SaleCrMemoOptions: the posting choice of a credit memo, applied to its invoice (0) or not (1).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_SaleCrMemoOptions', 'Осчетоводяване с приложение към фактурата,Осчетоводяване без приложение към фактурата',
     'Post and apply to the invoice,Post without applying to the invoice'),
    ('str_FormTitle', 'Изберете', 'Choose'),
    ('err_CantCreateCrMemoAnnulDoc', 'Не може да се осчетоводи кредитно известие към анулиран документ (%1).',
     'A credit memo to an annulled document (%1) cannot be posted.'),
    ('err_IncompatibleSubDocType', 'Подвидът документ не съответства на фактурата, към която е известието!',
     'The document sub-type does not match the invoice the memo corrects!'),
    ('inf_SelectItemCharge', 'Изберете ред от вид допълнителен разход за артикул.',
     'Choose a line of the item charge kind.'),
    ('err_PostSaleCrMemo_NoFinishRight', 'Текущият потребител няма права за приключване на кредитни известия. Документ %1 не е осчетоводен.',
     'The current user has no right to finish credit memos. Document %1 is not posted.'),
    ('err_PostSaleCrMemo_AlreadyPosted', 'Кредитното известие е осчетоводено вече с номер %1.',
     'The credit memo is posted already with number %1.'),
    ('err_PostSaleCrMemo_NoDocument', 'Фирмата няма кредитно известие "%1".', 'The company has no credit memo "%1".'),
    ('err_PostSaleCrMemo_NotCrMemo', 'Документ %1 не е кредитно известие: осчетоводява се като документ за продажба.',
     'Document %1 is no credit memo: it is posted as a sale document.'),
    ('err_PostSaleCrMemo_NoInvoice', 'Кредитно известие %1: фирмата няма осчетоводена фактура "%2", към която е известието. Документът не е осчетоводен.',
     'Credit memo %1: the company has no posted invoice "%2" for it to correct. The document is not posted.'),
    ('err_PostSaleCrMemo_OtherCustomer', 'Кредитно известие %1 е на друг клиент, а не на клиента на фактура %2.',
     'Credit memo %1 is of another customer than invoice %2.'),
    ('err_PostSaleCrMemo_NoLines', 'Кредитно известие %1 няма редове: няма какво да се осчетоводи.',
     'Credit memo %1 has no lines: there is nothing to post.'),
    ('err_PostSaleCrMemo_NegativeLine', 'Ред %1 (%2) на кредитно известие %3 е с отрицателно количество или стойност: известието взема обратно количества и стойности над 0.',
     'Line %1 (%2) of credit memo %3 has a negative quantity or value: a memo takes back quantities and values above 0.'),
    ('err_PostSaleCrMemo_QtyAboveInvoice', 'Ред %1 (%2) на кредитно известие %3 връща %4, а по фактура %5 остават %6: документът не е осчетоводен.',
     'Line %1 (%2) of credit memo %3 takes back %4, and invoice %5 has %6 left: the document is not posted.'),
    ('err_PostSaleCrMemo_ValueAboveInvoice', 'Ред %1 (%2) на кредитно известие %3 взема обратно %4 без ДДС, а от стойността на артикула по фактура %5 остават %6: документът не е осчетоводен.',
     'Line %1 (%2) of credit memo %3 takes back %4 without VAT, and invoice %5 has %6 of the item''s value left: the document is not posted.'),
    ('err_PostSaleCrMemo_Totals', 'Сумите на кредитно известие %1 (%2 без ДДС, %3 с ДДС) не отговарят на редовете му (%4 без ДДС, %5 с ДДС): запишете документа отново.',
     'The totals of credit memo %1 (%2 net, %3 with VAT) do not match its lines (%4 net, %5 with VAT): save the document again.'),
    ('err_PostSaleCrMemo_AboveInvoice', 'Кредитно известие %1 е за %2, а от фактура %3 остават %4 след известията към нея: документът не е осчетоводен.',
     'Credit memo %1 comes to %2, and invoice %3 has %4 left after its memos: the document is not posted.'),
    ('err_PostSaleCrMemo_NoSeries', 'Фирмата няма серия за номерата на осчетоводените кредитни известия.',
     'The company has no series for the numbers of posted credit memos.'),
    ('err_AnnulCrMemo_NoMemo', 'Фирмата няма осчетоводено кредитно известие "%1".',
     'The company has no posted credit memo "%1".'),
    ('err_AnnulCrMemo_NoAnnulRight', 'Текущият потребител няма права за анулиране на кредитни известия. Кредитно известие %1 не е анулирано.',
     'The current user has no right to annul credit memos. Credit memo %1 is not annulled.'),
    ('err_AnnulCrMemo_AlreadyAnnulled', 'Кредитно известие %1 е анулирано вече.', 'Credit memo %1 is annulled already.'),
    ('err_PostSale_DebitMemoNoInvoice', 'Дебитно известие %1: фирмата няма осчетоводена фактура "%2", към която е известието. Документът не е осчетоводен.',
     'Debit memo %1: the company has no posted invoice "%2" for it to correct. The document is not posted.'),
    ('err_PostSale_DebitMemoAnnulledInvoice', 'Дебитно известие %1 е към анулирана фактура %2: документът не е осчетоводен.',
     'Debit memo %1 corrects the annulled invoice %2: the document is not posted.'),
    ('err_PostSale_DebitMemoOtherCustomer', 'Дебитно известие %1 е на друг клиент, а не на клиента на фактура %2.',
     'Debit memo %1 is of another customer than invoice %2.');

-- ---- demo memos ----------------------------------------------------------------------------------------------------

-- Company 1: a credit memo taking back 3 of the 25 bags of cement of invoice ФГ-0000000904 (customer 2) with the
-- transport of the returned goods as an item charge line, assigned whole to the cement line, to post from 10150; a debit memo charging 15.00 more for the delivery of the same invoice, to post from 10630.
-- Company 2: a credit memo and a debit memo of its customer 7 that name no invoice of the company yet: posting them
-- is refused until one is named.
INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                          Contragent_Id, PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, TotalValue,
                          VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, Comment, C_User_Id,
                          C_Datetime, C_Businessgroup_Id, DocSubType_Id, AppliesToDoc_Id) VALUES
    ('CM-1-0001', '1', 3, '1', 'SCM', 'КИ00000001', '20240612', 0, '2', 'БАНКА', 0, 0, 'BGN', 35.00, 7.00, 42.00,
     35.00, 7.00, 42.00, 'Върнати 3 чувала цимент', 'DEMO', '20240612 09:00:00', '1', '102', 'GSRC-1-0004'),
    ('DM-1-0001', '1', 4, '1', 'SDM', 'ДИ00000001', '20240612', 0, '2', 'БАНКА', 0, 0, 'BGN', 15.00, 3.00, 18.00,
     15.00, 3.00, 18.00, 'Доставка до обекта', 'DEMO', '20240612 09:10:00', '1', '103', 'GSRC-1-0004'),
    ('CM-2-0001', '2', 3, '1', 'SCM2', 'КИ00000001', '20240612', 0, '7', 'БАНКА', 0, 0, 'BGN', 20.00, 4.00, 24.00,
     20.00, 4.00, 24.00, 'Отстъпка след доставка', 'DEMO', '20240612 09:00:00', '1', '102', NULL),
    ('DM-2-0001', '2', 4, '1', 'SDM2', 'ДИ00000001', '20240612', 0, '7', 'БАНКА', 0, 0, 'BGN', 10.00, 2.00, 12.00,
     10.00, 2.00, 12.00, 'Доставка до обекта', 'DEMO', '20240612 09:10:00', '1', '103', NULL);

INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice, UnitPrice_LCY,
                        UnitCost_ACY, UnitCost_LCY, VATPercent, TotalPrice, TotalValue, VATBaseAmount, VATValue,
                        TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, BusinessGroup_Id) VALUES
    ('CML-1-0001', '1', 'CM-1-0001', 1, 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', 3, 10.00, 10.00, 10.00,
     10.00, 20, 30.00, 30.00, 30.00, 6.00, 36.00, 30.00, 6.00, 36.00, '1'),
    ('CML-1-0002', '1', 'CM-1-0001', 2, 4, 'ТРАНСПОРТ', 'Транспорт на върнатата стока', 1, 5.00, 5.00, 5.00, 5.00, 20,
     5.00, 5.00, 5.00, 1.00, 6.00, 5.00, 1.00, 6.00, '1'),
    ('DML-1-0001', '1', 'DM-1-0001', 1, 2, '702', 'Доставка до обекта', 1, 15.00, 15.00, 15.00, 15.00, 20, 15.00, 15.00,
     15.00, 3.00, 18.00, 15.00, 3.00, 18.00, '1'),
    ('CML-2-0001', '2', 'CM-2-0001', 1, 2, '702', 'Отстъпка след доставка', 1, 20.00, 20.00, 20.00, 20.00, 20, 20.00,
     20.00, 20.00, 4.00, 24.00, 20.00, 4.00, 24.00, '1'),
    ('DML-2-0001', '2', 'DM-2-0001', 1, 2, '702', 'Доставка до обекта', 1, 10.00, 10.00, 10.00, 10.00, 20, 10.00, 10.00,
     10.00, 2.00, 12.00, 10.00, 2.00, 12.00, '1');

-- The item charge line of the demo credit memo, spread over its cement line.
INSERT INTO D_ItemChargeAssignment (Id, Comp_Id, SalePurch, Document_Id, DocumentLine_Id, AppliesToDoc_Id,
                                    AppliesToDocType, AppliesToDocLine_Id, Contragent_Id, EntryType, ItemCharge_Id,
                                    Item_Id, Description, Amount, Quantity, UnitCost, QtyToAssign, AmountToAssign) VALUES
    ('ICA-1-0001', '1', 1, 'CM-1-0001', 'CML-1-0002', 'CM-1-0001', 3, 'CML-1-0001', '2', 1, 'ТРАНСПОРТ', 'A-1001',
     'Цимент CEM II 42,5 R, чувал 25 кг', 30.00, 3, 5.00, 1, 5.00);
