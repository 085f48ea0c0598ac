-- The demo purchase card (700): its catalogue row, the queries of its header (700) and its lines (701), the
-- purchases folder of the menu with the card's node and the rights of the demo roles. The demo documents are in
-- documents.sql.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (700, 'Документ за покупка', 'Purchase document', NULL, 'TfEdPurchase', 'DocumentNo;N_Contragent_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (700, 700, 0, 'Документи за покупка', 'D_PurchHeader', 'Id',
'SELECT D_PurchHeader.*,
       (SELECT c.Code FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WITH(NOLOCK) WHERE c.Id = D_PurchHeader.Contragent_Id) AS N_Contragent_Name,
       D_PurchHeader.DocSubType_Id AS N_SubDocument_Code
FROM D_PurchHeader WITH(NOLOCK)
WHERE D_PurchHeader.Comp_Id = @Comp_Id', 'DocumentDate, DocumentNo'),
    (701, 700, 1, 'Редове на документ за покупка', 'D_PurchaseLine', 'Id',
'SELECT D_PurchaseLine.*
FROM D_PurchaseLine WITH(NOLOCK)
WHERE D_PurchaseLine.Comp_Id = @Comp_Id', 'Line_No');

-- The purchases area's folder with the card's node (the rights of a screen are read from the user's menu tree).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (120, 0, 1, 0, 'Покупки', 'Purchases', 1),
    (121, 120, 1, 700, 'Документи за покупка', 'Purchase documents', 0);

-- The store and the sellers buy.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 700, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 700, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 700, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 700, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 700, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL);
