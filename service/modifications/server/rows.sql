-- The modification services (10483): a grid of the company's items of the item template its vehicle setup names for
-- modifications, the menu node under "Сервиз", the rights of the demo roles, and each company's template with its
-- services.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10483, 'Модификационни услуги', 'Modification services', NULL, 'TfEdModificationService', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10483, 10483, 0, 'Модификационни услуги', 'N_Item', 'Comp_Id;Id',
'SELECT N_Item.Id, N_Item.Comp_Id, N_Item.Description, N_Item.Measure_Id, N_Item.ItemTemplate_Id,
       N_Item.ItemCategory_Id, N_Item.GenProdPostGroup_Id, N_Item.InventoryPostGroup_Id, N_Item.VATProdPostGroup_Id,
       N_Item.UnitPrice
FROM N_Item WITH(NOLOCK)
WHERE N_Item.Comp_Id = @Comp_Id
  AND N_Item.ItemTemplate_Id = (SELECT C_VehicleSetup.ModificationTemplate_Id FROM C_VehicleSetup
                                WHERE C_VehicleSetup.Id = @Comp_Id)', 'N_Item.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (366, 360, 5, 10483, 'Модификационни услуги', 'Modification services', 5);

-- The administrators and the sellers keep them; company 1's store reads them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 10483, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 10483, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT INTO N_ItemTemplate (Id, Comp_Id, Description, Measure_id, ItemDiscGroup_Id, ProductGroup_Id, ProductClass_Id,
                            Profit_percent, PriceProfitCalculateType, MinimalChargePercent, ItemCategory_Id,
                            VATBusPostGroup_Id, PriceIncludesVAT, AllowInvoiceDisc) VALUES
    ('МОДИФ', '1', 'Модификационна услуга', 'бр.', NULL, 'УСЛУГИ', 'УСЛ', 0, 0, 0, 'УСЛУГИ', 'ВЪТР', 0, 0),
    ('МОДИФ', '2', 'Модификационна услуга', 'бр.', NULL, NULL, NULL, 0, 0, 0, NULL, 'ВЪТР', 0, 0);
UPDATE C_VehicleSetup SET ModificationTemplate_Id = 'МОДИФ';

INSERT INTO N_Item (Id, Comp_Id, Description, Measure_Id, ItemTemplate_Id, ItemCategory_Id, GenProdPostGroup_Id,
                    InventoryPostGroup_Id, VATProdPostGroup_Id, UnitPrice) VALUES
    ('МОД-001', '1', 'Монтаж на теглич', 'бр.', 'МОДИФ', 'УСЛУГИ', 'УСЛУГИ', NULL, 'ДДС20', 180),
    ('МОД-002', '1', 'Монтаж на газова уредба', 'бр.', 'МОДИФ', 'УСЛУГИ', 'УСЛУГИ', NULL, 'ДДС20', 950),
    ('МОД-001', '2', 'Монтаж на теглич', 'бр.', 'МОДИФ', 'КОНСУМ', 'КОНСУМ', 'СКЛАД', 'ДДС20', 200);
