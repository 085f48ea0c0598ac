-- The sale document list (10110): its catalogue row, the queries of its headers (10110) and of the lines of the
-- current header (10113), its node in the sales folder and the rights of the demo roles. Its card is the sale
-- document card (10111). Advance invoices are listed by their own screens (11050, 11051), the documents of the sale
-- document screens (DocForm_Id set) by theirs (10440, 10441).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10110, 'Списък на документите за продажба', 'Sale document list', NULL, 'TfBrSale', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10110, 10110, 0, 'Документи за продажба', 'D_SaleHeader', 'Id',
'SELECT D_SaleHeader.*,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_Name,
       (SELECT c.BULSTAT FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_SaleHeader.Contragent_Id) AS N_Contragent_BulStat
FROM D_SaleHeader WITH(NOLOCK)
WHERE D_SaleHeader.Comp_Id = @Comp_Id
  AND D_SaleHeader.DocumentType = 2
  AND D_SaleHeader.DocForm_Id IS NULL
  AND NOT EXISTS (SELECT 1 FROM D_SaleLine l WITH(NOLOCK) WHERE l.Comp_Id = D_SaleHeader.Comp_Id
                  AND l.Master_Id = D_SaleHeader.Id AND l.Type = 2 AND l.Quantity > 0
                  AND l.Code = (SELECT s.AdvancePaymentAccount FROM C_SalesSetup s WITH(NOLOCK)
                                WHERE s.Id = D_SaleHeader.Comp_Id))', 'DocumentDate, DocumentNo'),
    (10113, 10110, 1, 'Редове на документ за продажба', 'D_SaleLine', 'Id',
'SELECT D_SaleLine.*
FROM D_SaleLine WITH(NOLOCK)
WHERE D_SaleLine.Comp_Id = @Comp_Id', 'Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (52, 50, 5, 10110, 'Списък на документите за продажба', 'Sale document list', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10110, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10110, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10110, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10110, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10110, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);
-- The card records customers' interest requests from its item information window.
INSERT OR IGNORE INTO S_FormTables (Form_Id, TableName) VALUES (10111, 'R_RequestedItems');
