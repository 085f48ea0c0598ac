-- The purchase invoices: the list (10010) and the card (10011), their catalogue rows, the queries of the list's
-- headers (10010) and lines (702) and of the card's header (700) and lines (701), the purchases folder of the menu with
-- the list's node and the rights of the demo roles on the purchase screens that post (the invoices, the debit memos,
-- the credit memos and the offers, whose rights the server's routines check, and their posting-group variants) and on
-- the posted invoices (10020, 10021), whose annulment needs the annul right. The demo documents are in documents.sql.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10010, 'Фактури за покупка', 'Purchase invoices', NULL, 'TfBrPurchase', NULL, 0),
    (10011, 'Фактура за покупка', 'Purchase invoice', NULL, 'TfEdPurchase', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10010, 10010, 0, 'Фактури за покупка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 2', 'DocumentDate, DocumentNo'),
    (702, 10010, 1, 'Редове на фактура за покупка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (700, 10011, 0, 'Документи за покупка', 'D_PurchHeader', 'Id',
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
    (701, 10011, 1, 'Редове на документ за покупка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No');

-- The purchases area's folder with the invoice list's node (the rights of a screen are read from the user's menu tree).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (120, 0, 1, 0, 'Покупки', 'Purchases', 1),
    (121, 120, 1, 10010, 'Фактури за покупка', 'Purchase invoices', 0);

-- The store and the sellers buy; the administrators alone annul.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10010, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10011, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10020, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10021, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10060, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10061, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10070, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10071, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10080, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10081, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10180, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10181, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10210, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 10211, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 10010, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10011, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10020, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10021, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10060, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10061, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10070, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10071, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10080, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10081, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10180, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10181, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10210, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10211, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    -- the buyers choose a document's vendor from the contragents' list (410): its read right, nothing more
    ('1', 'STORE', 410, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 10010, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10011, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10020, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10021, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10060, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10061, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10070, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10071, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10080, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10081, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10180, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10181, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10210, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10211, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10010, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10011, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10020, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10021, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10060, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10061, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10070, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10071, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10080, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10081, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10180, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10181, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10210, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 10211, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10010, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10011, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10020, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10021, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10060, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10061, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10070, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10071, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10080, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10081, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10180, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10181, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10210, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10211, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);

-- The posted purchase invoices and debit memos: the list (10020) and the card (10021), the queries of the list's
-- headers (10020) and lines (703) and of the card's header (10021) and lines (704), and the list's node.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10020, 'Осчетоводени фактури за покупка', 'Posted purchase invoices', NULL, 'TfBrPostedPurchInvoice', NULL, 0),
    (10021, 'Осчетоводена фактура за покупка', 'Posted purchase invoice', NULL, 'TfEdPostedPurchInvoice',
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10020, 10020, 0, 'Осчетоводени фактури за покупка', 'D_PurchInvoiceHeader', 'Id',
'SELECT D_PurchInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchInvoiceHeader WITH(NOLOCK)
WHERE D_PurchInvoiceHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (703, 10020, 1, 'Редове на осчетоводена фактура за покупка', 'D_PurchInvoiceLine', 'Id',
'SELECT D_PurchInvoiceLine.*
FROM D_PurchInvoiceLine WITH(NOLOCK)
WHERE D_PurchInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10021, 10021, 0, 'Осчетоводена фактура за покупка', 'D_PurchInvoiceHeader', 'Id',
'SELECT D_PurchInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_Bulstat,
       (SELECT c.VATRegistrationNo FROM N_Contragent c WITH(NOLOCK)
         WHERE c.Id = D_PurchInvoiceHeader.Contragent_Id) AS N_Contragent_VATRegistrationNo,
       (SELECT s.Code FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchInvoiceHeader.Comp_Id AND s.Id = D_PurchInvoiceHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_PurchInvoiceHeader.Comp_Id AND s.Id = D_PurchInvoiceHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT MIN(l.VATLedger) FROM D_PurchInvoiceLine l WITH(NOLOCK) WHERE l.Comp_Id = D_PurchInvoiceHeader.Comp_Id AND l.Master_Id = D_PurchInvoiceHeader.Id) AS VATLedger,
       -ROUND(COALESCE((SELECT SUM(e.Amount + COALESCE((SELECT SUM(d.Amount) FROM G_ContragentEntryDetail d WITH(NOLOCK) WHERE d.ContragentEntry_Id = e.Id), 0)) FROM G_ContragentEntry e WITH(NOLOCK) WHERE e.Comp_Id = D_PurchInvoiceHeader.Comp_Id AND e.Document_Id = D_PurchInvoiceHeader.Id AND e.Gen_PostingType = 0 AND e.Annul = 0), 0), 2) AS Remaining,
       -ROUND(COALESCE((SELECT SUM(e.Amount + COALESCE((SELECT SUM(d.Amount) FROM G_ContragentEntryDetail d WITH(NOLOCK) WHERE d.ContragentEntry_Id = e.Id), 0)) FROM G_ContragentEntry e WITH(NOLOCK) WHERE e.Comp_Id = D_PurchInvoiceHeader.Comp_Id AND e.Document_Id = D_PurchInvoiceHeader.Id AND e.Gen_PostingType = 0 AND e.Annul = 0), 0) / CASE WHEN D_PurchInvoiceHeader.CurrencyFactor > 0 THEN D_PurchInvoiceHeader.CurrencyFactor ELSE 1 END, 2) AS Remaining_ACY,
       CASE D_PurchInvoiceHeader.DocumentType WHEN 4 THEN 4 ELSE 2 END AS PaymentDocType,
       1 AS PaymentPostingType
FROM D_PurchInvoiceHeader WITH(NOLOCK)
WHERE D_PurchInvoiceHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (704, 10021, 1, 'Редове на осчетоводена фактура за покупка', 'D_PurchInvoiceLine', 'Id',
'SELECT D_PurchInvoiceLine.*
FROM D_PurchInvoiceLine WITH(NOLOCK)
WHERE D_PurchInvoiceLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (132, 120, 1, 10020, 'Осчетоводени фактури за покупка', 'Posted purchase invoices', 1);

-- The offers (10060, 10061), the debit memos (10070, 10071) and the credit memos (10180, 10181) of purchases: each
-- kind's list and card, the queries of the list's headers of the kind and lines and of the card's header and lines,
-- and the list's node in the purchases folder.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10060, 'Оферти за покупка', 'Purchase offers', NULL, 'TfBrPurchOffer', NULL, 0),
    (10061, 'Оферта за покупка', 'Purchase offer', NULL, 'TfEdPurchOffer', 'DocumentNo;N_Contragent_Name', 0),
    (10070, 'Дебитни известия за покупка', 'Purchase debit memos', NULL, 'TfBrPurchDebitMemo', NULL, 0),
    (10071, 'Дебитно известие за покупка', 'Purchase debit memo', NULL, 'TfEdPurchDebitMemo', 'DocumentNo;N_Contragent_Name', 0),
    (10180, 'Кредитни известия за покупка', 'Purchase credit memos', NULL, 'TfBrPurchCrMemo', NULL, 0),
    (10181, 'Кредитно известие за покупка', 'Purchase credit memo', NULL, 'TfEdPurchCrMemo', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10060, 10060, 0, 'Оферти за покупка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 0', 'DocumentDate, DocumentNo'),
    (705, 10060, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10061, 10061, 0, 'Оферта за покупка', 'D_PurchHeader', 'Id',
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
    (706, 10061, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10070, 10070, 0, 'Дебитни известия за покупка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 4', 'DocumentDate, DocumentNo'),
    (707, 10070, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10071, 10071, 0, 'Дебитно известие за покупка', 'D_PurchHeader', 'Id',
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
    (708, 10071, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (721, 10180, 0, 'Кредитни известия за покупка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id
  AND D_PurchHeader.DocumentType = 3', 'DocumentDate, DocumentNo'),
    (722, 10180, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No'),
    (723, 10181, 0, 'Кредитно известие за покупка', 'D_PurchHeader', 'Id',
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
    (724, 10181, 1, 'Редове', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (133, 120, 1, 10060, 'Оферти за покупка', 'Purchase offers', 2),
    (134, 120, 1, 10070, 'Дебитни известия за покупка', 'Purchase debit memos', 3),
    (135, 120, 1, 10180, 'Кредитни известия за покупка', 'Purchase credit memos', 4);

-- The posted shares of an item charge (10620), read only: the posted invoice's line menu opens them for its charge
-- line, the documents of either side naming the side (SalePurch) and the posted document (SrcDocument_ID, the
-- posted document the shares were written with).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10620, 'Осчетоводено разпределение на допълнителни разходи', 'Posted item charge assignments', NULL,
     'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10620, 10620, 0, 'Осчетоводено разпределение на допълнителни разходи', 'D_PostItemChargeAssigment', 'Id',
'SELECT D_PostItemChargeAssigment.*
FROM (SELECT p.Id, p.Comp_Id, p.SalePurch, p.Document_Id, p.DocumentLine_Id, p.PostedDocument_Id,
             p.PostedDocument_Id AS SrcDocument_ID, p.AppliesToDoc_Id, p.ItemCharge_Id, p.Item_Id,
             (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = p.Comp_Id AND i.Id = p.Item_Id)
                 AS N_Item_Description,
             p.Description, p.QtyToAssign, p.UnitCost, p.AmountToAssign, p.AppliesToItemEntry_Id, p.ValueEntry_Id
      FROM D_PostItemChargeAssigment p WITH(NOLOCK)
      WHERE p.Comp_Id = @Comp_Id) D_PostItemChargeAssigment', 'Item_Id, Id');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10620, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The follow-up documents of a posted purchase invoice (10021), each company's own: a credit memo (10181) correcting
-- it (its vendor with its ЕИК and VAT number, currency, groups and lines, the invoice named by AppliesToDoc_Id and
-- its number, the vendor's number and date),
-- and a payment (1040) of what is left of it (a line of the payments of invoices paying the invoice, the vendor on
-- the account side, as a line taken from the open documents has it: the document kind in the payment screens' codes,
-- the vendor's number, the amount what is left).
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10021-10181-1', '1', 'Кредитно известие по фактура за покупка', 10021, 10181, NULL, 0),
    ('CT-10021-10181-2', '2', 'Кредитно известие по фактура за покупка', 10021, 10181, NULL, 0),
    ('CT-10021-1040-1', '1', 'Плащане по фактура за покупка', 10021, 1040, NULL, 0),
    ('CT-10021-1040-2', '2', 'Плащане по фактура за покупка', 10021, 1040, NULL, 0);

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Ds || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, m.Ds, m.Ds, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 0 AS Ds, 1 AS Line_No, 'Contragent_Id' AS Src, 'Contragent_Id' AS Trg UNION ALL
      SELECT 0, 2, 'N_Contragent_Code', 'N_Contragent_Code' UNION ALL
      SELECT 0, 3, 'N_Contragent_Name', 'N_Contragent_Name' UNION ALL
      SELECT 0, 4, 'BusinessGroup_Id', 'BusinessGroup_Id' UNION ALL
      SELECT 0, 5, 'Currency_Id', 'Currency_Id' UNION ALL
      SELECT 0, 6, 'CurrencyFactor', 'CurrencyFactor' UNION ALL
      SELECT 0, 7, 'PriceIncludingVAT', 'PriceIncludingVAT' UNION ALL
      SELECT 0, 8, 'PayMethod_Id', 'PayMethod_Id' UNION ALL
      SELECT 0, 9, 'GenBusPostGroup_Id', 'GenBusPostGroup_Id' UNION ALL
      SELECT 0, 10, 'VATBusPostGroup_Id', 'VATBusPostGroup_Id' UNION ALL
      SELECT 0, 11, 'Id', 'AppliesToDoc_Id' UNION ALL
      SELECT 0, 12, 'VendorInvoiceNo', 'ToInvoiceNo' UNION ALL
      SELECT 0, 13, 'DocumentDate', 'InvoiceDate' UNION ALL
      SELECT 0, 14, 'N_Contragent_Bulstat', 'N_Contragent_Bulstat' UNION ALL
      SELECT 0, 15, 'N_Contragent_VATRegistrationNo', 'N_Contragent_VATRegistrationNo' UNION ALL
      SELECT 0, 16, 'DocumentNo', 'AppliesToDocNo' UNION ALL
      SELECT 1, 1, 'Type', 'Type' UNION ALL
      SELECT 1, 2, 'Code', 'Code' UNION ALL
      SELECT 1, 3, 'Description', 'Description' UNION ALL
      SELECT 1, 4, 'Measure_Id', 'Measure_Id' UNION ALL
      SELECT 1, 5, 'Quantity', 'Quantity' UNION ALL
      SELECT 1, 6, 'DirectUnitCost_ACY', 'DirectUnitCost_ACY' UNION ALL
      SELECT 1, 7, 'LineDiscount', 'LineDiscount' UNION ALL
      SELECT 1, 8, 'VATPercent', 'VATPercent' UNION ALL
      SELECT 1, 9, 'VATLedger', 'VATLedger' UNION ALL
      SELECT 1, 10, 'GenProdPostGroup_Id', 'GenProdPostGroup_Id' UNION ALL
      SELECT 1, 11, 'VATProdPostGroup_Id', 'VATProdPostGroup_Id') m
WHERE h.TrgForm_Id = 10181 AND h.SrcForm_Id = 10021;

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 0, 0, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS Line_No, 'Contragent_Id' AS Src, 'Contragent_Id' AS Trg UNION ALL
      SELECT 2, 'N_Contragent_Code', 'Account_Id' UNION ALL
      SELECT 3, 'N_Contragent_Name', 'Description' UNION ALL
      SELECT 4, 'Id', 'AppliesToDoc_Id' UNION ALL
      SELECT 5, 'PaymentDocType', 'AppliesToDoc_Type' UNION ALL
      SELECT 6, 'VendorInvoiceNo', 'ExternalDocumentNo' UNION ALL
      SELECT 7, 'Remaining', 'Remaining' UNION ALL
      SELECT 8, 'Remaining', 'Amount' UNION ALL
      SELECT 9, 'PaymentPostingType', 'Gen_PostingType') m
WHERE h.TrgForm_Id = 1040 AND h.SrcForm_Id = 10021;
