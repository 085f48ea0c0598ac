-- The print forms of the posted purchase documents, for both demo companies: the posted invoice (10020, also a posted
-- debit memo's), the posted credit memo (10040), a buffer's receipt (10050) and its return to the vendor (10520). The
-- forms are the files of printforms/ (print_form_file, docs/print-forms.md); each reads its document's header and
-- lines through its own print queries (Form_Id the query's own id, Ds_Index -1), filtered by the printed document's
-- id. A posting with printing takes the form its document's sub-type names in S_PrintDocuments (the purchase side,
-- SaleOrPurchase 1): the documents 501 and the debit memos 503 print 10020, the credit memos 502 print 10040, an
-- order's buffer (520) prints its receipt with 10050 and its return with 10520 (the return is the second document the
-- buffer's posting names).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (740, 740, -1, 'Фактура за покупка за печат', 'D_PurchInvoiceHeader', 'Id',
'SELECT h.Id, h.DocumentNo, h.DocumentDate, h.PostingDate, h.PayMethod_Id, h.Currency_Id, h.TotalValue_LCY,
       h.TotalVAT_LCY, h.TotalVAT_LCY - h.TotalValue_LCY AS VATAmount_LCY, c.Code AS N_Contragent_Code,
       c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City,
       c.Address AS N_Contragent_Address
FROM D_PurchInvoiceHeader h WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = h.Contragent_Id
WHERE h.Comp_Id = @Comp_Id', NULL),
    (741, 741, -1, 'Редове на фактура за покупка за печат', 'D_PurchInvoiceLine', 'Id',
'SELECT l.Master_Id, l.Line_No, l.Code, l.Description, l.Quantity, l.UnitPrice_LCY, l.LineDiscount,
       l.VATPercent, l.TotalValue_LCY
FROM D_PurchInvoiceLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', 'Line_No'),
    (742, 742, -1, 'Кредитно известие за покупка за печат', 'D_PurchCrMemoHeader', 'Id',
'SELECT h.Id, h.DocumentNo, h.DocumentDate, h.PostingDate, h.PayMethod_Id, h.Currency_Id, h.TotalValue_LCY,
       h.TotalVAT_LCY, h.TotalVAT_LCY - h.TotalValue_LCY AS VATAmount_LCY, c.Code AS N_Contragent_Code,
       c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City,
       c.Address AS N_Contragent_Address
FROM D_PurchCrMemoHeader h WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = h.Contragent_Id
WHERE h.Comp_Id = @Comp_Id', NULL),
    (743, 743, -1, 'Редове на кредитно известие за покупка за печат', 'D_PurchCrMemoLine', 'Id',
'SELECT l.Master_Id, l.Line_No, l.Code, l.Description, l.Quantity, l.UnitPrice_LCY, 0 AS LineDiscount,
       l.VATPercent, l.TotalValue_LCY
FROM D_PurchCrMemoLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', 'Line_No'),
    (744, 744, -1, 'Получаване по поръчка за печат', 'D_PurchReceiptHeader', 'Id',
'SELECT h.Id, h.DocumentNo, h.DocumentDate, h.PostingDate, NULL AS PayMethod_Id, h.Currency_Id, h.TotalValue_LCY,
       h.TotalValue_LCY AS TotalVAT_LCY, 0 AS VATAmount_LCY, c.Code AS N_Contragent_Code,
       c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City,
       c.Address AS N_Contragent_Address
FROM D_PurchReceiptHeader h WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = h.Contragent_Id
WHERE h.Comp_Id = @Comp_Id', NULL),
    (745, 745, -1, 'Редове на получаване по поръчка за печат', 'D_PurchReceiptLine', 'Id',
'SELECT l.Master_Id, l.Line_No, l.Code, l.Description, l.Quantity, l.UnitPrice_LCY, l.LineDiscount,
       NULL AS VATPercent, l.TotalValue_LCY
FROM D_PurchReceiptLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', 'Line_No'),
    (746, 746, -1, 'Връщане към доставчик за печат', 'D_PurchReturnHeader', 'Id',
'SELECT h.Id, h.DocumentNo, h.DocumentDate, h.PostingDate, NULL AS PayMethod_Id, NULL AS Currency_Id,
       h.TotalValue_LCY, h.TotalValue_LCY AS TotalVAT_LCY, 0 AS VATAmount_LCY, c.Code AS N_Contragent_Code,
       c.Name AS N_Contragent_Name, c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City,
       c.Address AS N_Contragent_Address
FROM D_PurchReturnHeader h WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = h.Contragent_Id
WHERE h.Comp_Id = @Comp_Id', NULL),
    (747, 747, -1, 'Редове на връщане към доставчик за печат', 'D_PurchReturnLine', 'Id',
'SELECT l.Master_Id, l.Line_No, l.Code, l.Description, l.Quantity, l.UnitPrice_LCY, 0 AS LineDiscount,
       NULL AS VATPercent, l.TotalValue_LCY
FROM D_PurchReturnLine l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (10020, 10020, 'Фактура за покупка', 10020, '1', NULL, 0, 0, 1, print_form_file('purchase-invoice.json')),
    (10022, 10020, 'Фактура за покупка', 10020, '2', NULL, 0, 0, 1, print_form_file('purchase-invoice.json')),
    (10040, 10040, 'Кредитно известие за покупка', 10040, '1', NULL, 0, 0, 1,
     print_form_file('purchase-credit-memo.json')),
    (10042, 10040, 'Кредитно известие за покупка', 10040, '2', NULL, 0, 0, 1,
     print_form_file('purchase-credit-memo.json')),
    (10050, 10050, 'Стокова разписка', 10050, '1', NULL, 0, 0, 1, print_form_file('purchase-receipt.json')),
    (10052, 10050, 'Стокова разписка', 10050, '2', NULL, 0, 0, 1, print_form_file('purchase-receipt.json')),
    (10520, 10520, 'Връщане към доставчик', 10520, '1', NULL, 0, 0, 1, print_form_file('purchase-return.json')),
    (10522, 10520, 'Връщане към доставчик', 10520, '2', NULL, 0, 0, 1, print_form_file('purchase-return.json'));

INSERT INTO S_PrintDocuments (Comp_Id, SaleOrPurchase, SubDoc_Id, PF_Id, Form_id, Copies, PF_Type, Doc_Type) VALUES
    ('1', 1, '501', '10020', 10020, 1, 0, 2),
    ('1', 1, '503', '10020', 10020, 1, 0, 2),
    ('1', 1, '502', '10040', 10040, 1, 0, 2),
    ('1', 1, '520', '10050', 10050, 1, 0, 2),
    ('1', 1, '520', '10520', 10520, 1, 0, 4),
    ('2', 1, '501', '10020', 10020, 1, 0, 2),
    ('2', 1, '503', '10020', 10020, 1, 0, 2),
    ('2', 1, '502', '10040', 10040, 1, 0, 2),
    ('2', 1, '520', '10050', 10050, 1, 0, 2),
    ('2', 1, '520', '10520', 10520, 1, 0, 4);
