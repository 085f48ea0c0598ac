-- The company's sales setup (10101): one record per company of C_SalesSetup with the numbering series of the sale
-- documents, the receipt text of payment documents, the advance payments' account, the change dialog and the
-- penalty documents' settings (code, descriptions, reason without VAT, payment method, sub-document).
ALTER TABLE C_SalesSetup ADD COLUMN Offer_Series_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN Order_Series_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN Invoice_Series_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PostInvoiceSeries_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN CreditMemoS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PostCreditMemoS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PosShipmentS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PostReturnShipS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PostRejectOrderS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PostOrderS_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN Warranty_Series_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN AccPenaltyCode NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN AccPenaltyDescrBG NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN AccPenaltyDescrENG NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PenaltyReasonNotCalcVAT NVARCHAR(200) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PenaltyPayMethod_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN PenaltySubDocCode NVARCHAR(20) COLLATE NOCASE;

UPDATE C_SalesSetup SET AccPenaltyCode = '7290', AccPenaltyDescrBG = 'Неустойка за забавено плащане',
       AccPenaltyDescrENG = 'Penalty for late payment', PenaltyReasonNotCalcVAT = 'чл. 86, ал. 3 от ЗДДС'
WHERE Id IN ('1', '2');

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10101, 'Настройки продажби', 'Sales setup', NULL, 'TfSalesSetup', 'Id', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10101, 10101, 0, 'Настройки продажби', 'C_SalesSetup', 'Id',
'SELECT C_SalesSetup.Id, C_SalesSetup.FiscalNoteText, C_SalesSetup.ChangeCalculation, C_SalesSetup.AdvancePaymentAccount,
       C_SalesSetup.Offer_Series_Id, C_SalesSetup.Order_Series_Id, C_SalesSetup.Invoice_Series_Id,
       C_SalesSetup.PostInvoiceSeries_Id, C_SalesSetup.CreditMemoS_Id, C_SalesSetup.PostCreditMemoS_Id,
       C_SalesSetup.PosShipmentS_Id, C_SalesSetup.PostReturnShipS_Id, C_SalesSetup.PostRejectOrderS_Id,
       C_SalesSetup.PostOrderS_Id, C_SalesSetup.Warranty_Series_Id, C_SalesSetup.AccPenaltyCode,
       C_SalesSetup.AccPenaltyDescrBG, C_SalesSetup.AccPenaltyDescrENG, C_SalesSetup.PenaltyReasonNotCalcVAT,
       C_SalesSetup.PenaltyPayMethod_Id, C_SalesSetup.PenaltySubDocCode
FROM C_SalesSetup WITH(NOLOCK)
WHERE C_SalesSetup.Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (92, 50, 5, 10101, 'Настройки продажби', 'Sales setup', 3);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10101, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('2', 'ADMIN', 10101, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'SALES', 10101, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);
