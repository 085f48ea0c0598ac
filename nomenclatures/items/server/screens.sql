-- The item card (401, no class yet: no menu node) and the price lists of sales (440) and purchases (710), whose
-- class is still to come: their catalogue rows and the rights of the demo roles.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (401, 'Карта на артикул', 'Item card', NULL, 'TfEdArticle', 'Id;Description', 0),
    (440, 'Продажни цени', 'Sales prices', NULL, 'TfEdPrices', NULL, 0),
    (710, 'Доставни цени', 'Purchase prices', NULL, 'TfEdPrices', NULL, 0);

INSERT INTO S_RoleRights (Comp_Id, Role_Id, Form_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 440, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 710, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 440, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 710, 1, 1, 1, 0, 0, 1, 0, 0, 0, NULL);
-- The price list records customers' interest requests.
INSERT OR IGNORE INTO S_FormTables (Form_Id, TableName) VALUES (440, 'R_RequestedItems');
