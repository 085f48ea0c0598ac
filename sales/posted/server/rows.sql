-- The posted sale invoices: their list (10120) with the lines of the current invoice, their card (10121), the
-- queries of both (10120-10123, the card's contragent entries 10126) and of the invoice's print form (10124, 10125),
-- the nodes of both in the sales folder and the rights of the demo roles. The invoices themselves are written by the
-- server's posting of sale documents (D_SaleInvoiceHeader, D_SaleInvoiceLine).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10120, 'Осчетоводени документи за продажба', 'Posted sale invoices', NULL, 'TfBrPostedSale', NULL, 0),
    (10121, 'Осчетоводен документ за продажба', 'Posted sale invoice', NULL, 'TfEdPostSaleInvoice',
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
'SELECT D_SaleInvoiceHeader.Id AS Id,
       D_SaleInvoiceHeader.Comp_Id AS Comp_Id,
       D_SaleInvoiceHeader.BusinessGroup_Id AS BusinessGroup_Id,
       D_SaleInvoiceHeader.Series_Id AS Series_Id,
       D_SaleInvoiceHeader.DocumentNo AS DocumentNo,
       D_SaleInvoiceHeader.DocumentDate AS DocumentDate,
       D_SaleInvoiceHeader.PostingDate AS PostingDate,
       D_SaleInvoiceHeader.Contragent_Id AS Contragent_Id,
       D_SaleInvoiceHeader.PayMethod_Id AS PayMethod_Id,
       D_SaleInvoiceHeader.DirectPay AS DirectPay,
       D_SaleInvoiceHeader.PayTypeFisCheck AS PayTypeFisCheck,
       D_SaleInvoiceHeader.PriceIncludingVAT AS PriceIncludingVAT,
       D_SaleInvoiceHeader.Currency_Id AS Currency_Id,
       D_SaleInvoiceHeader.CurrencyFactor AS CURRENCYFACTOR,
       D_SaleInvoiceHeader.TotalValue_LCY AS TotalValue_LCY,
       D_SaleInvoiceHeader.TotalVAT_LCY - D_SaleInvoiceHeader.TotalValue_LCY AS VATValue_LCY,
       D_SaleInvoiceHeader.TotalVAT_LCY AS TotalVAT_LCY,
       COALESCE(D_SaleInvoiceHeader.TotalValue, ROUND(D_SaleInvoiceHeader.TotalValue_LCY / COALESCE(NULLIF(D_SaleInvoiceHeader.CurrencyFactor, 0), 1), 2)) AS TotalValue,
       COALESCE(D_SaleInvoiceHeader.TotalVAT, ROUND(D_SaleInvoiceHeader.TotalVAT_LCY / COALESCE(NULLIF(D_SaleInvoiceHeader.CurrencyFactor, 0), 1), 2)) AS TotalVAT,
       COALESCE(D_SaleInvoiceHeader.TotalVAT, ROUND(D_SaleInvoiceHeader.TotalVAT_LCY / COALESCE(NULLIF(D_SaleInvoiceHeader.CurrencyFactor, 0), 1), 2)) - COALESCE(D_SaleInvoiceHeader.TotalValue, ROUND(D_SaleInvoiceHeader.TotalValue_LCY / COALESCE(NULLIF(D_SaleInvoiceHeader.CurrencyFactor, 0), 1), 2)) AS VATValue,
       D_SaleInvoiceHeader.TotalValue_ACY AS TotalValue_ACY,
       D_SaleInvoiceHeader.TotalVAT_ACY AS TotalVAT_ACY,
       COALESCE((SELECT SUM(e.Amount + COALESCE((SELECT SUM(d.Amount) FROM G_ContragentEntryDetail d WITH(NOLOCK) WHERE d.ContragentEntry_Id = e.Id), 0)) FROM G_ContragentEntry e WITH(NOLOCK) WHERE e.Comp_Id = D_SaleInvoiceHeader.Comp_Id AND e.Document_Id = D_SaleInvoiceHeader.Id AND e.Annul = 0), D_SaleInvoiceHeader.Remaining) AS Remaining,
       D_SaleInvoiceHeader.Remaining_ACY AS Remaining_ACY,
       D_SaleInvoiceHeader.DoNotIncInVATLedger AS DoNotIncInVATLedger,
       D_SaleInvoiceHeader.AppliesToDocId AS AppliesToDocId,
       D_SaleInvoiceHeader.AppliesToDoc_Type AS AppliesToDoc_Type,
       D_SaleInvoiceHeader.SourceDoc_Id AS SourceDoc_Id,
       D_SaleInvoiceHeader.Annulled AS Annulled,
       D_SaleInvoiceHeader.Annulled AS Annul,
       D_SaleInvoiceHeader.AnnulDescr AS AnnulDescr,
       D_SaleInvoiceHeader.AnnulDescr AS AnnulDescription,
       D_SaleInvoiceHeader.AnnulDate AS AnnulDate,
       D_SaleInvoiceHeader.AnnulUser_Id AS AnnulUser_Id,
       D_SaleInvoiceHeader.FiscalCheckPrinted AS FiscalCheckPrinted,
       D_SaleInvoiceHeader.FiscalCheckPrintedDate AS FiscalCheckPrintedDate,
       D_SaleInvoiceHeader.N_Print_Check AS N_Print_Check,
       D_SaleInvoiceHeader.CopiesPrinted AS CopiesPrinted,
       D_SaleInvoiceHeader.IsGlobalInvoice AS IsGlobalInvoice,
       D_SaleInvoiceHeader.GlobalInvoiceNo AS GlobalInvoiceNo,
       D_SaleInvoiceHeader.DocSubType_Id AS DocSubType_Id,
       (SELECT s.Code FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleInvoiceHeader.Comp_Id AND s.Id = D_SaleInvoiceHeader.DocSubType_Id) AS N_SubDocument_Code,
       (SELECT s.Name FROM N_SubDocument s WITH(NOLOCK) WHERE s.Comp_Id = D_SaleInvoiceHeader.Comp_Id AND s.Id = D_SaleInvoiceHeader.DocSubType_Id) AS N_SubDocument_Name,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleInvoiceHeader.Contragent_Id) AS N_Contragent_Bulstat,
       D_SaleInvoiceHeader.PayTerm_Id AS PayTerm_Id,
       D_SaleInvoiceHeader.DueDate AS DueDate,
       D_SaleInvoiceHeader.BankAccount_Id AS BankAccount_Id,
       D_SaleInvoiceHeader.GenBusPostGroup_Id AS GenBusPostGroup_Id,
       D_SaleInvoiceHeader.VATBusPostGroup_Id AS VATBusPostGroup_Id,
       D_SaleInvoiceHeader.CntrPostingGroup_Id AS CntrPostingGroup_Id,
       D_SaleInvoiceHeader.PurchType163a AS PurchType163a,
       D_SaleInvoiceHeader.Absolute_No AS Absolute_No,
       D_SaleInvoiceHeader.SalesPerson_Id AS SalesPerson_Id,
       D_SaleInvoiceHeader.ShippingNo AS ShippingNo,
       D_SaleInvoiceHeader.Comment AS Comment,
       D_SaleInvoiceHeader.User_Id AS User_Id,
       D_SaleInvoiceHeader.PostingUser_Id AS PostingUser_Id,
       D_SaleInvoiceHeader.ContragentOrderNo AS ContragentOrderNo,
       D_SaleInvoiceHeader.SourceDocumentNo AS SourceDocumentNo,
       D_SaleInvoiceHeader.ReasonNotCalcVAT AS ReasonNotCalcVAT,
       D_SaleInvoiceHeader.LedgerSubjectType AS LedgerSubjectType,
       D_SaleInvoiceHeader.DeliveryAddress_Id AS DeliveryAddress_Id,
       D_SaleInvoiceHeader.InputStockNumber AS InputStockNumber,
       D_SaleInvoiceHeader.DateOfInputStockNumber AS DateOfInputStockNumber,
       D_SaleInvoiceHeader.ThirdSideOfDeal AS ThirdSideOfDeal,
       D_SaleInvoiceHeader.DealKind AS DealKind,
       D_SaleInvoiceHeader.StatProcedure AS StatProcedure,
       D_SaleInvoiceHeader.TermsOfDelivery AS TermsOfDelivery,
       D_SaleInvoiceHeader.TransportType AS TransportType,
       D_SaleInvoiceHeader.TransportCountry AS TransportCountry,
       D_SaleInvoiceHeader.Receiver AS Receiver,
       D_SaleInvoiceHeader.ToContragentOrdeDate AS ToContragentOrdeDate,
       D_SaleInvoiceHeader.ToContragentOrdeNo AS ToContragentOrdeNo,
       D_SaleInvoiceHeader.BillOfLading AS BillOfLading,
       D_SaleInvoiceHeader.BillOfLadingType AS BillOfLadingType,
       D_SaleInvoiceHeader.EcontBOLPrintURLAddress AS EcontBOLPrintURLAddress,
       D_SaleInvoiceHeader.CourierWasRequested AS CourierWasRequested,
       D_SaleInvoiceHeader.C_User_Id AS C_User_Id,
       D_SaleInvoiceHeader.C_Datetime AS C_Datetime,
       D_SaleInvoiceHeader.C_Businessgroup_Id AS C_Businessgroup_Id
FROM D_SaleInvoiceHeader WITH(NOLOCK)
WHERE D_SaleInvoiceHeader.Comp_Id = @Comp_Id', 'PostingDate, DocumentNo'),
    (10123, 10121, 1, 'Редове на осчетоводен документ за продажба', 'D_SaleInvoiceLine', 'Id',
'SELECT D_SaleInvoiceLine.*
FROM D_SaleInvoiceLine WITH(NOLOCK)
WHERE D_SaleInvoiceLine.Comp_Id = @Comp_Id', 'Line_No'),
    (10126, 10121, 2, 'Записи на контрагента по осчетоводен документ за продажба', 'DocData', 'Id',
'SELECT DocData.*
FROM (SELECT e.Id, e.Document_Id AS Master_Id, e.Comp_Id, e.PostingDate, e.DueDate, e.DocumentNo, e.Description,
             e.Currency_Id, e.Amount,
             e.Amount + COALESCE((SELECT SUM(d.Amount) FROM G_ContragentEntryDetail d WITH(NOLOCK)
                                  WHERE d.ContragentEntry_Id = e.Id), 0) AS RemainingAmount,
             e.Opened, e.Annul
      FROM G_ContragentEntry e WITH(NOLOCK)
      WHERE e.Comp_Id = @Comp_Id) DocData', 'PostingDate, Id'),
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
    ('1', 'ADMIN', 10121, 1, 1, 0, 1, 0, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10121, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10121, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10121, 1, 1, 0, 1, 0, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10121, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- Annulment with re-creation: the card deletes the re-created sale document again (its lines go with it) when the
-- server refuses to annul the old invoice (its delete right, with the annulment right, is the administrators').
INSERT OR IGNORE INTO S_FormTables (Form_Id, TableName) VALUES (10121, 'D_SaleHeader'), (10121, 'D_SaleLine');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_AnnulDocument', 'Желаете ли да анулирате документа?', 'Annul the document?'),
    ('que_AnnulAndNew', 'Документът ще бъде анулиран и преиздаден като нова фактура. Желаете ли да продължите?',
     'The document will be annulled and issued again as a new invoice. Continue?'),
    ('que_ToAnnulPaymentJurnal', 'Желаете ли да анулирате платежния журнал?', 'Annul the payment journal too?');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_AnnulDocument', 'Грешка при анулиране на документ!', 'Error annulling the document!'),
    ('err_DocumentIsAnnulled', 'Документът е анулиран!', 'The document is annulled!'),
    ('err_EmptyAnnulReason', 'Въведете основание за анулирането!', 'Enter the reason of the annulment!');
