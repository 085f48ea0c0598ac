-- The company's purchases setup (709): its catalogue row, query, node in the purchases folder, rights (the
-- administrators change it, the others read it) and the demo companies' rows, whose series are the ones the purchase
-- document kinds number from.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (709, 'Настройки покупки', 'Purchases setup', NULL, 'TfPurchasesSetup', 'Id', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (709, 709, 0, 'Настройки покупки', 'C_PurchasesSetup', 'Id',
'SELECT C_PurchasesSetup.*
FROM C_PurchasesSetup WITH(NOLOCK)
WHERE C_PurchasesSetup.Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (127, 120, 1, 709, 'Настройки покупки', 'Purchases setup', 9);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 709, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('2', 'ADMIN', 709, 1, 1, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 709, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 709, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 709, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);

INSERT INTO C_PurchasesSetup (Id, Update_ItemDirectCost, UpdateAVGUnitCost, Offer_Series_Id, Order_Series_Id,
                              Invoice_Series_Id, CreditMemo_Series_Id, C_User_Id, C_Datetime) VALUES
    ('1', 'True', 'True', 'POF', 'PORD', 'PUR', 'PCM', 'SYSADMIN', '20240101 08:00:00'),
    ('2', 'True', 'True', 'POF2', 'PORD2', 'PUR2', 'PCM2', 'SYSADMIN', '20240101 08:00:00');
