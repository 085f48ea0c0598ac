-- The posted sale invoices: their list (10120) with the lines of the current invoice, their card (10121), the
-- queries of both (10120-10123) and of the invoice's print form (10124, 10125), the nodes of both in the sales
-- folder and the rights of the demo roles. The invoices themselves are written by the server's posting of sale
-- documents (D_SaleInvoiceHeader, D_SaleInvoiceLine).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10120, 'Осчетоводени документи за продажба', 'Posted sale invoices', NULL, 'TfBrPostedSale', NULL, 0),
    (10121, 'Осчетоводен документ за продажба', 'Posted sale invoice', NULL, 'TfEdPostedSale',
     'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10120, 10120, 0, 'Осчетоводени документи за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (10122, 10120, 1, 'Редове на осчетоводен документ за продажба', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.*
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10121, 10121, 0, 'Осчетоводен документ за продажба', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (10123, 10121, 1, 'Редове на осчетоводен документ за продажба', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.*
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10124, 10124, -1, 'Фактура за печат', 'D_SaleInvoiceHeader', 'Id',
'SELECT D_SaleInvoiceHeader.Id, D_SaleInvoiceHeader.DocumentNo, D_SaleInvoiceHeader.DocumentDate,
       D_SaleInvoiceHeader.PostingDate, D_SaleInvoiceHeader.PayMethod_Id, D_SaleInvoiceHeader.Currency_Id,
       D_SaleInvoiceHeader.TotalValue_LCY, D_SaleInvoiceHeader.TotalVAT_LCY,
       D_SaleInvoiceHeader.TotalVAT_LCY - D_SaleInvoiceHeader.TotalValue_LCY AS VATAmount_LCY,
       D_SaleInvoiceHeader.Annulled, c.Code AS N_Contragent_Code, c.Name AS N_Contragent_Name,
       c.BULSTAT AS N_Contragent_BulStat, c.City_Name AS N_Contragent_City, c.Address AS N_Contragent_Address
FROM D_SaleInvoiceHeader WITH(NOLOCK)
LEFT JOIN N_Contragent c WITH(NOLOCK) ON c.Id = D_SaleInvoiceHeader.Contragent_Id
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', NULL),
    (10125, 10125, -1, 'Редове на фактура за печат', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.Master_Id, D_SaleInvoiceLine.Line_No, D_SaleInvoiceLine.Code,
       D_SaleInvoiceLine.Description, D_SaleInvoiceLine.Quantity, D_SaleInvoiceLine.UnitPrice_LCY,
       D_SaleInvoiceLine.LineDiscount, D_SaleInvoiceLine.VATPercent, D_SaleInvoiceLine.TotalValue_LCY
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No');

-- The list and its card (opened from the list; its node gives the card its rights).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (55, 50, 5, 10120, 'Осчетоводени документи за продажба', 'Posted sale invoices', 3),
    (56, 50, 5, 10121, 'Осчетоводен документ за продажба', 'Posted sale invoice', 4);

-- Posting a sale document with printing needs the print right of the posted list; annulment the annulment right.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10120, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10120, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10120, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10120, 1, 0, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10120, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 10121, 1, 1, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10121, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10121, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10121, 1, 1, 0, 0, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10121, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_AnnulDocument', 'Грешка при анулиране на документ!', 'Error annulling the document!'),
    ('err_DocumentIsAnnulled', 'Документът е анулиран!', 'The document is annulled!'),
    ('err_EmptyAnnulReason', 'Въведете основание за анулирането!', 'Enter the reason of the annulment!');
