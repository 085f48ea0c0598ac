-- The stock by store (880): its catalogue row and query over the stock view (the stores' rows, SLevel 3), the store
-- area's node, the rights of the demo roles. The demo stock is what the demo's item entries hold in both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (880, 'Наличност по обекти', 'Stock by store', NULL, 'TfBrStockByStore', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (880, 880, 0, 'Наличност по обекти', 'G_LItemEntry_0', 'SLevel;fBusinessGroup_Id;fItem_Id',
'SELECT G_LItemEntry_0.SLevel, G_LItemEntry_0.fComp_Id, G_LItemEntry_0.fItem_Id,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_LItemEntry_0.fComp_Id AND i.Id = G_LItemEntry_0.fItem_Id) AS Item_Description,
       G_LItemEntry_0.fBusinessGroup_Id,
       (SELECT b.Name FROM N_BusinessGroup b WITH(NOLOCK)
         WHERE b.Comp_Id = G_LItemEntry_0.fComp_Id AND b.Id = G_LItemEntry_0.fBusinessGroup_Id) AS BG_Name,
       G_LItemEntry_0.sQuantity,
       (SELECT i.Measure_Id FROM N_Item i WITH(NOLOCK)
         WHERE i.Comp_Id = G_LItemEntry_0.fComp_Id AND i.Id = G_LItemEntry_0.fItem_Id) AS Measure_Id
FROM G_LItemEntry_0 WITH(NOLOCK)
WHERE G_LItemEntry_0.fComp_Id = @Comp_Id AND G_LItemEntry_0.SLevel = 3', 'G_LItemEntry_0.fItem_Id, G_LItemEntry_0.fBusinessGroup_Id');

-- The store area's stock folder.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (110, 0, 2, 0, 'Наличности', 'Stock', 2),
    (111, 110, 2, 880, 'Наличност по обекти', 'Stock by store', 0);

-- Everyone who sells or keeps the store reads the stock.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 880, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 880, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 880, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 880, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL);
