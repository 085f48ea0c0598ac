-- The purchase invoices with posting groups on their header: the list (10210, the invoice list, whose posted documents
-- print with 10450) and the card (10211), the queries of the list's headers (10210) and lines (737) and of the card's
-- header (10211) and lines (736), and the list's node in the purchases folder. The rights are in demo.sql.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10210, 'Фактури за покупка (счетоводни групи)', 'Purchase invoices (posting groups)', NULL, 'TfBrPurchase', NULL, 0),
    (10211, 'Фактура за покупка (счетоводни групи)', 'Purchase invoice (posting groups)', NULL, 'TfEdPurchaseDoc',
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10210, 10210, 0, 'Фактури за покупка (счетоводни групи)', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 2', 'DocumentDate, DocumentNo'),
    (737, 10210, 1, 'Редове на фактура за покупка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10211, 10211, 0, 'Фактура за покупка (счетоводни групи)', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name,
       D_PurchHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchHeader.Comp_Id
           AND s.Id = D_PurchHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Bulstat,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (736, 10211, 1, 'Редове на фактура за покупка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (128, 120, 1, 10210, 'Фактури за покупка (счетоводни групи)', 'Purchase invoices (posting groups)', 6);

-- The purchase credit memos with posting groups on their header: the list (10080, the credit memo list, whose posted
-- memos print with 10040) and the card (10081), the queries of the list's headers (10080) and lines (738) and of the
-- card's header (10081) and lines (739), and the list's node. The rights are in demo.sql.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10080, 'Кредитни известия за покупка (счетоводни групи)', 'Purchase credit memos (posting groups)', NULL,
     'TfBrPurchCrMemo', NULL, 0),
    (10081, 'Кредитно известие за покупка (счетоводни групи)', 'Purchase credit memo (posting groups)', NULL,
     'TfEdPurchCrMemoDoc', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10080, 10080, 0, 'Кредитни известия за покупка (счетоводни групи)', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 3', 'DocumentDate, DocumentNo'),
    (738, 10080, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10081, 10081, 0, 'Кредитно известие за покупка (счетоводни групи)', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT i.DocumentNo FROM D_PurchInvoiceHeader i WITH(NOLOCK) WHERE i.Comp_Id = D_PurchHeader.Comp_Id
           AND i.Id = D_PurchHeader.AppliesToDoc_Id) AS AppliesToDocNo,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name,
       D_PurchHeader.DocSubType_Id AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchHeader.Comp_Id
           AND s.Id = D_PurchHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Bulstat,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (739, 10081, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (129, 120, 1, 10080, 'Кредитни известия за покупка (счетоводни групи)', 'Purchase credit memos (posting groups)', 7);
