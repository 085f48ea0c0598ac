-- The price groups (430): a grid over N_PriceGroup, opened by the sale price's and the contragent card's price-group
-- selectors and from the sales menu; its button opens the sale and delivery prices of the current group. A one-id
-- range of the sales package carved out of the nomenclatures' block.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (430, 'Ценови групи', 'Price groups', NULL, 'TfEdPriceGroupClient', NULL, 0);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (91, 50, 5, 430, 'Ценови групи', 'Price groups', 2);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (430, 430, 0, 'Ценови групи', 'N_PriceGroup', 'Comp_Id;Id',
'SELECT N_PriceGroup.Id, N_PriceGroup.Comp_Id, N_PriceGroup.Description
FROM N_PriceGroup WITH(NOLOCK)
WHERE N_PriceGroup.Comp_Id = @Comp_Id', 'Id');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 430, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 430, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 430, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 430, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
