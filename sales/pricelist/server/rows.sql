-- The price list (10100): the company's items searched by a field, with the company's stock (the level of every
-- store, G_LItemEntry_0 at SLevel 2) for "Само налични", the product group and class trees beside it and the item
-- panel. Opened from the menu it lists nothing until the first search (its filter "1 = 2" is the screen's own).
-- Its datasets 1 and 2 (queries 10197, 10198) are the group and class trees, read on the first slide-out of their
-- panel. The interest requests of its item panel are recorded by usp_PriceListRequestInterest (server/).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10100, 'Ценова листа', 'Price list', NULL, 'TfBrPriceList', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10100, 10100, 0, 'Ценова листа', 'N_Item', 'Comp_Id;Id',
'SELECT N_Item.Id, N_Item.Description, N_Item.Measure_Id, N_Item.UnitPrice, N_Item.ProductGroup_Id,
       N_Item.ProductClass_Id, N_Item.VATProdPostGroup_Id, N_Item.Producer_code, N_Item.ReusableGroup_Id,
       N_Item.Blocked, 0 AS IsVehicleModification, G_LItemEntry_0.sQuantity AS AvailQty
FROM N_Item WITH(NOLOCK)
LEFT JOIN G_LItemEntry_0 ON G_LItemEntry_0.SLevel = 2 AND G_LItemEntry_0.fComp_Id = N_Item.Comp_Id
     AND G_LItemEntry_0.fItem_Id = N_Item.Id
WHERE N_Item.Comp_Id = @Comp_Id', 'N_Item.Id'),
    (10197, 10100, 1, 'Продуктови групи', 'N_ProductGroup', 'Comp_Id;Id',
'SELECT N_ProductGroup.Id, N_ProductGroup.Comp_Id, N_ProductGroup.Description AS Caption, N_ProductGroup.Parent_Id
FROM N_ProductGroup WITH(NOLOCK)
WHERE N_ProductGroup.Comp_Id = @Comp_Id', 'N_ProductGroup.Id'),
    (10198, 10100, 2, 'Продуктови класове', 'N_ProductClass', 'Comp_Id;Id',
'SELECT N_ProductClass.Id, N_ProductClass.Comp_Id, N_ProductClass.Description AS Caption, N_ProductClass.Parent_Id
FROM N_ProductClass WITH(NOLOCK)
WHERE N_ProductClass.Comp_Id = @Comp_Id', 'N_ProductClass.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (90, 50, 5, 10100, 'Ценова листа', 'Price list', 1);

-- Everyone who sells or keeps stock reads it; the interest requests it records need only that.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10100, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10100, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10100, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 10100, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10100, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The screens the price list's commands open, by message key (a text that is no FormID opens the default).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_PriceListToSale', '10111', '10111'),
    ('c_PriceListToSaleOrder', '10171', '10171'),
    ('c_PriceListToSaleOffer', '10161', '10161'),
    ('c_PriceListToTran', '10411', '10411');

-- The OK button of the list opened to pick items, when it hands the rows over and stays open.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_Transfer', 'Пренеси', 'Transfer');
