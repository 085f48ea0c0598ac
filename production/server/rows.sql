-- Production's screens: the recipes (3240, card 3241, which the item card's recipe command opens), the open
-- production protocols (11420, card 11421), the posted ones (11422, card 11423) and the production setup (11424);
-- their queries, the production folder of the stock area's menu, the rights of the demo roles, the texts of the
-- posting's refusals, the copy template from a recipe's lines into a protocol's components, the setups with their
-- series and the demo rows of both companies: produced items with recipes, an open protocol in each company and a
-- posted one in company 1.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (3240, 'Рецепти', 'Recipes', NULL, 'TfBrRecipe', NULL, 0),
    (3241, 'Рецепта', 'Recipe', NULL, 'TfEdRecipe', 'Code;Description', 0),
    (11420, 'Протоколи за производство', 'Production protocols', NULL, 'TfBaseBrowseCardDocument', NULL, 0),
    (11421, 'Протокол за производство', 'Production protocol', NULL, 'TfEdProductionProtocol', 'DocumentNo', 0),
    (11422, 'Осчетоводени протоколи за производство', 'Posted production protocols', NULL, 'TfBrPostProductionProt',
     NULL, 0),
    (11423, 'Осчетоводен протокол за производство', 'Posted production protocol', NULL, 'TfEdPostProductionProt',
     'DocumentNo', 0),
    (11424, 'Настройки на производството', 'Production setup', NULL, 'TfEdProductionSetup', NULL, 0),
    (3790, 'Производствен план', 'Production plan', NULL, 'TfEdProductionPlan', NULL, 0),
    (3780, 'Папки планове', 'Plan folders', NULL, 'TfBaseEditGrid', NULL, 0),
    (12030, 'Трансфер по производствен план', 'Production plan transfer', NULL, 'TfEdProductionPlanTransfer',
     'DocumentNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (3240, 3240, 0, 'Рецепти', 'N_Recipe', 'Id',
'SELECT N_Recipe.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = N_Recipe.Comp_Id AND i.Id = N_Recipe.Item_Id)
           AS N_Item_Description
FROM N_Recipe WITH(NOLOCK)
WHERE N_Recipe.Comp_Id = @Comp_Id', 'N_Recipe.Code'),
    (3241, 3241, 0, 'Рецепта', 'N_Recipe', 'Id',
'SELECT N_Recipe.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = N_Recipe.Comp_Id AND i.Id = N_Recipe.Item_Id)
           AS N_Item_Description
FROM N_Recipe WITH(NOLOCK)
WHERE N_Recipe.Comp_Id = @Comp_Id', NULL),
    (3242, 3241, 1, 'Суровини на рецепта', 'N_RecipeDetail', 'Id',
'SELECT N_RecipeDetail.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = N_RecipeDetail.Comp_Id
           AND i.Id = N_RecipeDetail.Item_Id) AS N_Item_Description,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = N_RecipeDetail.Comp_Id
           AND i.Id = N_RecipeDetail.Item_Id) AS N_Item_UnitCost
FROM N_RecipeDetail WITH(NOLOCK)
WHERE N_RecipeDetail.Comp_Id = @Comp_Id', 'N_RecipeDetail.Line_No'),
    (3243, 3241, 2, 'Нормативна карта на рецепта', 'N_RecipeNormMapDetail', 'Id',
'SELECT N_RecipeNormMapDetail.*
FROM N_RecipeNormMapDetail WITH(NOLOCK)
WHERE N_RecipeNormMapDetail.Comp_id = @Comp_Id', 'N_RecipeNormMapDetail.Line_No'),
    (11420, 11420, 0, 'Протоколи за производство', 'D_ProductionProtHeader', 'Id',
'SELECT D_ProductionProtHeader.*
FROM D_ProductionProtHeader WITH(NOLOCK)
WHERE D_ProductionProtHeader.Comp_Id = @Comp_Id', 'D_ProductionProtHeader.DocumentDate DESC, D_ProductionProtHeader.DocumentNo DESC'),
    (3249, 11420, 1, 'Артикули на протоколи за производство', 'D_ProductionProtLine', 'Id',
'SELECT D_ProductionProtLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLine.Comp_Id
           AND i.Id = D_ProductionProtLine.Item_Id) AS N_Item_Description
FROM D_ProductionProtLine WITH(NOLOCK)
WHERE D_ProductionProtLine.Comp_Id = @Comp_Id', 'D_ProductionProtLine.Line_No'),
    (11421, 11421, 0, 'Протокол за производство', 'D_ProductionProtHeader', 'Id',
'SELECT D_ProductionProtHeader.*
FROM D_ProductionProtHeader WITH(NOLOCK)
WHERE D_ProductionProtHeader.Comp_Id = @Comp_Id', NULL),
    (3244, 11421, 1, 'Артикули за производство', 'D_ProductionProtLine', 'Id',
'SELECT D_ProductionProtLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLine.Comp_Id
           AND i.Id = D_ProductionProtLine.Item_Id) AS N_Item_Description,
       (SELECT i.VATProdPostGroup_Id FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLine.Comp_Id
           AND i.Id = D_ProductionProtLine.Item_Id) AS N_Item_VATProdPostGroup_Id,
       (SELECT r.Code FROM N_Recipe r WITH(NOLOCK) WHERE r.Comp_Id = D_ProductionProtLine.Comp_Id
           AND r.Id = D_ProductionProtLine.Recipe_Id) AS N_Recipe_Code,
       (SELECT r.Description FROM N_Recipe r WITH(NOLOCK) WHERE r.Comp_Id = D_ProductionProtLine.Comp_Id
           AND r.Id = D_ProductionProtLine.Recipe_Id) AS N_Recipe_Description
FROM D_ProductionProtLine WITH(NOLOCK)
WHERE D_ProductionProtLine.Comp_Id = @Comp_Id', 'D_ProductionProtLine.Line_No'),
    (3245, 11421, 2, 'Съставки', 'D_ProductionProtLineDetail', 'Id',
'SELECT D_ProductionProtLineDetail.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLineDetail.Comp_Id
           AND i.Id = D_ProductionProtLineDetail.Item_Id) AS N_Item_Description,
       (SELECT i.UnitCost FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLineDetail.Comp_Id
           AND i.Id = D_ProductionProtLineDetail.Item_Id) AS N_Item_UnitCost,
       (SELECT i.VATProdPostGroup_Id FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_ProductionProtLineDetail.Comp_Id
           AND i.Id = D_ProductionProtLineDetail.Item_Id) AS N_Item_VATProdPostGroup_Id
FROM D_ProductionProtLineDetail WITH(NOLOCK)
WHERE D_ProductionProtLineDetail.Comp_Id = @Comp_Id', 'D_ProductionProtLineDetail.Line_No'),
    (11422, 11422, 0, 'Осчетоводени протоколи за производство', 'D_PostProductionProtHeader', 'Id',
'SELECT D_PostProductionProtHeader.*
FROM D_PostProductionProtHeader WITH(NOLOCK)
WHERE D_PostProductionProtHeader.Comp_Id = @Comp_Id', 'D_PostProductionProtHeader.PostingDate DESC, D_PostProductionProtHeader.DocumentNo DESC'),
    (12031, 11422, 1, 'Артикули на осчетоводени протоколи', 'D_PostProductionProtLine', 'Id',
'SELECT D_PostProductionProtLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_PostProductionProtLine.Comp_Id
           AND i.Id = D_PostProductionProtLine.Item_Id) AS N_Item_Description
FROM D_PostProductionProtLine WITH(NOLOCK)
WHERE D_PostProductionProtLine.Comp_Id = @Comp_Id', 'D_PostProductionProtLine.Line_No'),
    (11423, 11423, 0, 'Осчетоводен протокол за производство', 'D_PostProductionProtHeader', 'Id',
'SELECT D_PostProductionProtHeader.*
FROM D_PostProductionProtHeader WITH(NOLOCK)
WHERE D_PostProductionProtHeader.Comp_Id = @Comp_Id', NULL),
    (3246, 11423, 1, 'Произведени артикули', 'D_PostProductionProtLine', 'Id',
'SELECT D_PostProductionProtLine.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_PostProductionProtLine.Comp_Id
           AND i.Id = D_PostProductionProtLine.Item_Id) AS N_Item_Description
FROM D_PostProductionProtLine WITH(NOLOCK)
WHERE D_PostProductionProtLine.Comp_Id = @Comp_Id', 'D_PostProductionProtLine.Line_No'),
    (3247, 11423, 2, 'Съставки', 'D_PostProductionProtLineDetail', 'Id',
'SELECT D_PostProductionProtLineDetail.*,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_PostProductionProtLineDetail.Comp_Id
           AND i.Id = D_PostProductionProtLineDetail.Item_Id) AS N_Item_Description
FROM D_PostProductionProtLineDetail WITH(NOLOCK)
WHERE D_PostProductionProtLineDetail.Comp_Id = @Comp_Id', 'D_PostProductionProtLineDetail.Line_No'),
    (11424, 11424, 0, 'Настройки на производството', 'C_ProductionSetup', 'Id',
'SELECT C_ProductionSetup.*
FROM C_ProductionSetup WITH(NOLOCK)
WHERE C_ProductionSetup.Id = @Comp_Id', NULL),
    (3790, 3790, 0, 'Производствен план', 'N_ProductionPlan', 'Id',
'SELECT N_ProductionPlan.*,
       (SELECT r.Code FROM N_Recipe r WITH(NOLOCK) WHERE r.Comp_Id = N_ProductionPlan.Comp_Id
           AND r.Id = N_ProductionPlan.Recipe_id) AS N_Recipe_Code,
       (SELECT r.Description FROM N_Recipe r WITH(NOLOCK) WHERE r.Comp_Id = N_ProductionPlan.Comp_Id
           AND r.Id = N_ProductionPlan.Recipe_id) AS N_Recipe_Description,
       (SELECT h.DocumentNo FROM D_ProductionProtHeader h WITH(NOLOCK) WHERE h.Comp_Id = N_ProductionPlan.Comp_Id
           AND h.Id = N_ProductionPlan.Protocol_Id) AS ProtocolNo
FROM N_ProductionPlan WITH(NOLOCK)
WHERE N_ProductionPlan.Comp_Id = @Comp_Id', 'N_ProductionPlan.ProductionDate, N_ProductionPlan.Id'),
    (3780, 3780, 0, 'Папки планове', 'N_ProductionPlanBatch', 'Id',
'SELECT N_ProductionPlanBatch.*
FROM N_ProductionPlanBatch WITH(NOLOCK)
WHERE N_ProductionPlanBatch.Comp_Id = @Comp_Id', 'N_ProductionPlanBatch.Id'),
    (12030, 12030, 0, 'Трансфер по производствен план', 'N_ProductionPlan', 'Id',
'SELECT N_ProductionPlan.*,
       (SELECT r.Item_Id FROM N_Recipe r WITH(NOLOCK) WHERE r.Comp_Id = N_ProductionPlan.Comp_Id
           AND r.Id = N_ProductionPlan.Recipe_id) AS Item_Id,
       (SELECT i.Description FROM N_Recipe r WITH(NOLOCK) JOIN N_Item i WITH(NOLOCK) ON i.Comp_Id = r.Comp_Id
           AND i.Id = r.Item_Id WHERE r.Comp_Id = N_ProductionPlan.Comp_Id
           AND r.Id = N_ProductionPlan.Recipe_id) AS Item_Description
FROM N_ProductionPlan WITH(NOLOCK)
WHERE N_ProductionPlan.Comp_Id = @Comp_Id', NULL),
    (12032, 12030, 1, 'Суровини на реда от плана', 'dv_ProductionPlanComponent', 'Id',
'SELECT dv_ProductionPlanComponent.*
FROM dv_ProductionPlanComponent WITH(NOLOCK)
WHERE dv_ProductionPlanComponent.Comp_Id = @Comp_Id', 'dv_ProductionPlanComponent.Id'),
    (12033, 12030, 2, 'Наличности на суровините в другите обекти', 'dv_ProductionPlanStock', 'Id',
'SELECT dv_ProductionPlanStock.*,
       round(dv_ProductionPlanStock.Stock - ifnull((SELECT SUM(l.Quantity_Base - l.QtyShipped)
           FROM D_TransferLine l WITH(NOLOCK) JOIN D_TransferHeader h WITH(NOLOCK) ON h.Id = l.Master_Id
           WHERE h.Comp_Id = dv_ProductionPlanStock.Comp_Id
           AND h.Businessgroup_Id = dv_ProductionPlanStock.BusinessGroup_id
           AND l.Item_Id = dv_ProductionPlanStock.MasterLine_id AND l.Quantity_Base > l.QtyShipped), 0), 3) AS FreeQty,
       0.0 AS QtyToTransfer
FROM dv_ProductionPlanStock WITH(NOLOCK)
WHERE dv_ProductionPlanStock.Comp_Id = @Comp_Id AND dv_ProductionPlanStock.BusinessGroup_id <> @Bg_Id',
     'dv_ProductionPlanStock.MasterLine_id, dv_ProductionPlanStock.BusinessGroup_id'),
    (12034, 12034, -1, 'Печат: осчетоводен протокол за производство', 'D_PostProductionProtHeader', 'Id',
'SELECT D_PostProductionProtHeader.*
FROM D_PostProductionProtHeader WITH(NOLOCK)
WHERE D_PostProductionProtHeader.Comp_Id = @Comp_Id', NULL),
    (12035, 12035, -1, 'Печат: произведени артикули', 'D_PostProductionProtLine', 'Id',
'SELECT D_PostProductionProtLine.Master_Id, D_PostProductionProtLine.Line_No, D_PostProductionProtLine.Item_Id,
       D_PostProductionProtLine.Quantity, D_PostProductionProtLine.TotalCost,
       (SELECT i.Description FROM N_Item i WITH(NOLOCK) WHERE i.Comp_Id = D_PostProductionProtLine.Comp_Id
           AND i.Id = D_PostProductionProtLine.Item_Id) AS N_Item_Description
FROM D_PostProductionProtLine WITH(NOLOCK)
WHERE D_PostProductionProtLine.Comp_Id = @Comp_Id', 'D_PostProductionProtLine.Line_No');

-- The print form of the posted protocols (their list and card print it; a posting with printing prints the posted
-- protocol by it), in both demo companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (11422, 11422, 'Протокол за производство', 11422, '1', NULL, 0, 0, 1,
     print_form_file('posted-production-protocol.json')),
    (11423, 11423, 'Протокол за производство', 11422, '2', NULL, 0, 0, 1,
     print_form_file('posted-production-protocol.json'));

-- The production folder of the stock area.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (310, 0, 2, 0, 'Производство', 'Production', 5),
    (311, 310, 2, 3240, 'Рецепти', 'Recipes', 1),
    (312, 310, 2, 11420, 'Протоколи за производство', 'Production protocols', 2),
    (313, 310, 2, 11422, 'Осчетоводени протоколи за производство', 'Posted production protocols', 3),
    (314, 310, 2, 11424, 'Настройки на производството', 'Production setup', 9),
    (315, 310, 2, 3790, 'Производствен план', 'Production plan', 4),
    (316, 310, 2, 3780, 'Папки планове', 'Plan folders', 5),
    (317, 310, 2, 3241, 'Рецепта', 'Recipe', 6),
    (318, 310, 2, 11421, 'Протокол за производство', 'Production protocol', 7),
    (319, 310, 2, 11423, 'Осчетоводен протокол за производство', 'Posted production protocol', 8);

-- The administrators do everything; the store keepers of company 1 keep recipes and write and post protocols.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 3240, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 3240, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 3240, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 3241, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 3241, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 3241, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 11420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 11420, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11420, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 11421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'STORE', 11421, 1, 1, 1, 1, 1, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11421, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 11422, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 11422, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11422, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 11423, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 11423, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11423, 1, 0, 0, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 3780, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 3780, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 3780, 1, 1, 1, 1, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 3790, 1, 1, 1, 1, 1, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 3790, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 3790, 1, 1, 1, 1, 1, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 11424, 1, 1, 1, 0, 0, 1, 1, 1, 0, NULL),
    ('2', 'ADMIN', 11424, 1, 1, 1, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'ADMIN', 12030, 1, 1, 1, 0, 0, 1, 1, 1, 0, NULL),
    ('1', 'STORE', 12030, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 12030, 1, 1, 1, 0, 0, 1, 1, 1, 0, NULL);

-- The plan transfer writes the lines of its generation (its statement: the whole table).
INSERT INTO S_FormTables (Form_Id, TableName) VALUES
    (12030, 'D_ProductionPlanTransfer');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NotEnoughFreeQty', 'Недостатъчно свободно количество!', 'Not enough free quantity!'),
    ('err_NoLineForTrandfer', 'Няма редове за трансфер!', 'There are no lines to transfer!'),
    ('err_CreateTransfer', 'Трансферът не беше създаден!', 'The transfer was not created!'),
    ('msg_TransferDocsWasCreated', 'Създадени трансфери:', 'Transfers created:'),
    ('err_GetSeriesNo', 'Не може да бъде взет номер от серията!', 'No number could be drawn from the series!'),
    ('err_NoContragentSet', 'Не е избран контрагент!', 'No contragent is chosen!');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostProduction_NoDocument', 'Фирмата няма протокол за производство "%1".',
     'The company has no production protocol "%1".'),
    ('err_PostProduction_Posted', 'Протокол за производство %1 е осчетоводен вече (%2).',
     'Production protocol %1 has been posted already (%2).'),
    ('err_PostProduction_NoLines', 'Протокол за производство %1 няма артикули за производство.',
     'Production protocol %1 has no items to produce.'),
    ('err_PostProduction_NoItem', 'Ред %1 на протокол %2 няма артикул.', 'Line %1 of protocol %2 has no item.'),
    ('err_PostProduction_UnknownItem', 'Ред %1 на протокол %2: фирмата няма артикул %3.',
     'Line %1 of protocol %2: the company has no item %3.'),
    ('err_PostProduction_NoQuantity', 'Ред %1 (%2) на протокол %3 няма количество.',
     'Line %1 (%2) of protocol %3 has no quantity.'),
    ('err_PostProduction_NoComponents', 'Ред %1 (%2) на протокол %3 няма съставки.',
     'Line %1 (%2) of protocol %3 has no components.'),
    ('err_PostProduction_NoComponentItem', 'Съставка %1 на ред %2 на протокол %3 няма артикул или фирмата го няма.',
     'Component %1 of line %2 of protocol %3 has no item or one the company does not have.'),
    ('err_PostProduction_NoComponentQuantity', 'Съставка %1 (%2) на ред %3 на протокол %4 няма количество.',
     'Component %1 (%2) of line %3 of protocol %4 has no quantity.'),
    ('err_PostProduction_NoSeries', 'Фирмата няма серия за номерата на осчетоводените протоколи за производство.',
     'The company has no numbering series for posted production protocols.'),
    ('que_RecalcRecipeQty', 'Количеството на съставните артикули ще бъде преизчислено !' || char(10) ||
     'Желаете ли да продължите ? ', 'The quantities of the components will be recalculated!' || char(10) ||
     'Do you want to continue?');

-- ---- setups, series and the copy template ------------------------------------------------------------------------

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('PRD', '1', 'Протоколи за производство', 'ПП', 10, 1, 1),
    ('PRDP', '1', 'Осчетоводени протоколи за производство', 'ОП', 10, 1, 1),
    ('PRSN', '1', 'Серийни номера от производство', 'СН', 10, 1, 1),
    ('PRPN', '1', 'Партидни номера от производство', 'ПН', 10, 1, 1),
    ('PRDR', '1', 'Протоколи от производствен план', 'ПР', 10, 1, 1),
    ('PRD2', '2', 'Протоколи за производство', 'ПП', 10, 1, 1),
    ('PRDP2', '2', 'Осчетоводени протоколи за производство', 'ОП', 10, 1, 1),
    ('PRSN2', '2', 'Серийни номера от производство', 'СН', 10, 1, 1),
    ('PRPN2', '2', 'Партидни номера от производство', 'ПН', 10, 1, 1),
    ('PRDR2', '2', 'Протоколи от производствен план', 'ПР', 10, 1, 1);

INSERT INTO C_ProductionSetup (Id, ProductionSerie_Id, PostProductionSerie_Id, SerialNoSerie_Id, PartNoSerie_Id,
                               RecipeProductionSerie_Id, GenBusPostingGroup_Id, C_User_Id, C_Datetime) VALUES
    ('1', 'PRD', 'PRDP', 'PRSN', 'PRPN', 'PRDR', 'ВЪТР', 'SYSADMIN', '20240601'),
    ('2', 'PRD2', 'PRDP2', 'PRSN2', 'PRPN2', 'PRDR2', 'ВЪТР', 'SYSADMIN', '20240601');

-- A recipe's lines into a protocol's components (3241's lines, 11421's third dataset), in both companies.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-3241-11421-1', '1', 'Съставки на протокол за производство от рецепта', 3241, 11421, NULL, 0),
    ('CT-3241-11421-2', '2', 'Съставки на протокол за производство от рецепта', 3241, 11421, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 1, 2, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS Line_No, 'Item_Id' AS Src, 'Item_Id' AS Trg UNION ALL
      SELECT 2, 'N_Item_Description', 'N_Item_Description' UNION ALL
      SELECT 3, 'Measure_Id', 'Measure_Id' UNION ALL
      SELECT 4, 'QtyPerUnitOfMeasure', 'QtyPerUnitOfMeasure' UNION ALL
      SELECT 5, 'BaseQuantity', 'BaseQuantity' UNION ALL
      SELECT 6, 'N_Item_UnitCost', 'N_Item_UnitCost') m
WHERE h.SrcForm_Id = 3241 AND h.TrgForm_Id = 11421;

-- ---- demo rows -----------------------------------------------------------------------------------------------------

-- The items the demo produces (no stock of their own before production).
INSERT INTO N_Item (Id, Comp_Id, Description, Fisc_print_name, Measure_Id, ItemCategory_Id, ItemDisc_Group,
                    ProductGroup_Id, ProductClass_Id, Inventory, UnitPrice, LastDirectCost, UnitCost, Profit_percent,
                    VATProdPostGroup_Id, Producer_code, VendorNo, Weight, Blocked, ReusableGroup_Id, C_User_Id,
                    C_datetime) VALUES
    ('P-1001', '1', 'Суха смес за зидария, собствено производство, 25 кг', 'Суха смес 25кг', 'бр.', 'СТРОИТ', 'ЕДРО',
     'СМЕСИ', 'ОСН', 0, 9.90, 0, 3.90, 30, 'ДДС20', NULL, NULL, 25, 0, NULL, 'SYSADMIN', '20240601'),
    ('P-1002', '1', 'Комплект крепежи 4x40 и 8x50', 'Комплект крепежи', 'к-т', 'КРЕПЕЖ', 'ДРЕБНО', 'КРЕПЕЖ', 'ОСН',
     0, 13.90, 0, 8.70, 40, 'ДДС20', NULL, NULL, 1.6, 0, NULL, 'SYSADMIN', '20240601'),
    ('P-2001', '2', 'Комплект за обслужване: филтър и масло', 'Комплект обслужване', 'к-т', 'ЧАСТИ', 'СЕРВИЗ',
     'ФИЛТРИ', 'ОСН', 0, 120.00, 0, 80.00, 45, 'ДДС20', NULL, NULL, 2.5, 0, NULL, 'SYSADMIN', '20240601');

-- Recipes: 10 bags of dry mix from 4 bags of cement and 2 of tile glue (a base unit takes 0.4 and 0.2); a kit of
-- screws and dowels; in company 2 a service kit of a fuel filter and two oils.
INSERT INTO N_Recipe (Id, Comp_Id, Code, Description, Item_Id, Measure_Id, IsDefault, Quantity, QtyPerUnitOfMeasure,
                      Quantity_Base, BusinessGroup_Id, C_User_Id, C_Datetime) VALUES
    ('RCP-1-0001', '1', 'РЦ-0001', 'Суха смес за зидария', 'P-1001', 'бр.', '1', 10, 1, 10, '1', 'SYSADMIN',
     '20240601'),
    ('RCP-1-0002', '1', 'РЦ-0002', 'Комплект крепежи', 'P-1002', 'к-т', '1', 1, 1, 1, '1', 'SYSADMIN', '20240601'),
    ('RCP-2-0001', '2', 'РЦ-0001', 'Комплект за обслужване', 'P-2001', 'к-т', '1', 1, 1, 1, '1', 'SYSADMIN',
     '20240601');

INSERT INTO N_RecipeDetail (Id, Comp_Id, Master_Id, Line_No, BusinessGroup_Id, Item_Id, Description, Measure_Id,
                            Quantity, QtyPerUnitOfMeasure, Quantity_Base) VALUES
    ('RCD-1-0001', '1', 'RCP-1-0001', 1, '1', 'A-1001', 'Цимент CEM II 42,5 R', 'бр.', 4, 1, 4),
    ('RCD-1-0002', '1', 'RCP-1-0001', 2, '1', 'A-1003', 'Лепило за плочки С1Т', 'бр.', 2, 1, 2),
    ('RCD-1-0003', '1', 'RCP-1-0002', 1, '1', 'A-3001', 'Винт за дърво 4x40', 'кут.', 1, 1, 1),
    ('RCD-1-0004', '1', 'RCP-1-0002', 2, '1', 'A-3002', 'Дюбел 8x50 с винт', 'кут.', 1, 1, 1),
    ('RCD-2-0001', '2', 'RCP-2-0001', 1, '1', 'C-00002', 'Горивен филтър', 'бр.', 1, 1, 1),
    ('RCD-2-0002', '2', 'RCP-2-0001', 2, '1', 'C-00008', 'Масло трансмисионно', 'бр.', 2, 1, 2);

INSERT INTO N_RecipeNormMapDetail (Id, Comp_id, Master_Id, Line_No, BusinessGroup_Id, ProcessType, ResourcesCount,
                                   NormBy8Hours, TotalNormBy8Hours, Payment, TotalPayment) VALUES
    ('RNM-1-0001', '1', 'RCP-1-0001', 1, '1', 'Смесване', 2, 40, 80, 50, 100),
    ('RNM-1-0002', '1', 'RCP-1-0001', 2, '1', 'Пакетиране', 1, 120, 120, 45, 45),
    ('RNM-2-0001', '2', 'RCP-2-0001', 1, '1', 'Комплектоване', 1, 60, 60, 40, 40);

-- Open protocols: company 1 makes 20 bags of dry mix (8 cement, 4 glue: 8 x 7.35 + 4 x 11.00 = 102.80) in store 1;
-- company 2 two service kits (2 filters, 4 oils).
INSERT INTO D_ProductionProtHeader (Id, Comp_Id, Series_Id, DocumentNo, DocumentDate, PostingDate, Description,
                                    PerfEmployee_Name, QAEmployee_Name, Businessgroup_Id, Comment, User_Id, C_User_Id,
                                    C_Datetime) VALUES
    ('PRD-1-0001', '1', 'PRD', 'ПП00000001', '20240620', '20240620', 'Суха смес за обект Витоша', 'Иван Петров',
     'Мария Георгиева', '1', NULL, 'SYSADMIN', 'SYSADMIN', '20240620 09:00:00'),
    ('PRD-2-0001', '2', 'PRD2', 'ПП00000001', '20240620', '20240620', 'Комплекти за обслужване', 'Петър Стоянов',
     NULL, '1', NULL, 'SYSADMIN', 'SYSADMIN', '20240620 09:00:00');

INSERT INTO D_ProductionProtLine (Id, Comp_Id, Master_Id, Line_No, Item_Id, Recipe_Id, Measure_Id, Quantity,
                                  QtyPerUnitOfMeasure, Quantity_Base, BusinessGroup_Id, UnitCost) VALUES
    ('PRL-1-0001', '1', 'PRD-1-0001', 1, 'P-1001', 'RCP-1-0001', 'бр.', 20, 1, 20, '1', 102.8),
    ('PRL-2-0001', '2', 'PRD-2-0001', 1, 'P-2001', 'RCP-2-0001', 'к-т', 2, 1, 2, '1', 0);

INSERT INTO D_ProductionProtLineDetail (Id, Comp_Id, Master_Id, MasterLine_Id, Line_No, BusinessGroup_Id, Item_Id,
                                        Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, BaseQuantity) VALUES
    ('PRC-1-0001', '1', 'PRD-1-0001', 'PRL-1-0001', 1, '1', 'A-1001', 'бр.', 8, 1, 8, 0.4),
    ('PRC-1-0002', '1', 'PRD-1-0001', 'PRL-1-0001', 2, '1', 'A-1003', 'бр.', 4, 1, 4, 0.2),
    ('PRC-2-0001', '2', 'PRD-2-0001', 'PRL-2-0001', 1, '1', 'C-00002', 'бр.', 2, 1, 2, 1),
    ('PRC-2-0002', '2', 'PRD-2-0001', 'PRL-2-0001', 2, '1', 'C-00008', 'бр.', 4, 1, 4, 2);

-- ---- production plans ----------------------------------------------------------------------------------------------

-- Plan folders (company 1: the default folder and one for a customer's order; company 2: one) and plan lines: 20 bags
-- of dry mix at 12.50 (250.00) and 5 kits of fasteners at 14.00 (70.00); in company 2 three service kits.
INSERT INTO N_ProductionPlanBatch (Id, Comp_Id, Name, IsDefault) VALUES
    ('ОСН', '1', 'Основни планове', 1),
    ('ПОРЪЧКИ', '1', 'Планове по поръчки', 0),
    ('ОСН', '2', 'Основни планове', 1);

INSERT INTO N_ProductionPlan (Id, Comp_Id, ProdPlanBatch_Id, Recipe_id, Quantity, UnitPrice_LCY, TotalPrice_LCY,
                              ProductionDate, DocumentNo, Contragent_id, C_User_Id, C_Datetime) VALUES
    ('PPL-1-0001', '1', 'ОСН', 'RCP-1-0001', 20, 12.5, 250, '20240701', NULL, NULL, 'SYSADMIN', '20240615'),
    ('PPL-1-0002', '1', 'ПОРЪЧКИ', 'RCP-1-0002', 5, 14, 70, '20240705', NULL, '2', 'SYSADMIN', '20240615'),
    ('PPL-2-0001', '2', 'ОСН', 'RCP-2-0001', 3, 110, 330, '20240701', NULL, NULL, 'SYSADMIN', '20240615');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NoEntryFoundForThisOperation', 'Няма избран запис за тази операция!', 'No record is chosen for this operation!'),
    ('err_NoRecipeFound', 'Няма избрана рецепта!', 'No recipe is chosen!'),
    ('err_NoQuantity', 'Няма въведено количество!', 'No quantity is given!'),
    ('err_GenProdProtocolFailed', 'Протоколът за производство не беше създаден!',
     'The production protocol was not created!'),
    ('err_GenProduction_NoPlanLine', 'Фирмата няма ред на производствен план "%1".',
     'The company has no production plan line "%1".'),
    ('err_GenProduction_Generated', 'По реда на плана вече е създаден протокол за производство.',
     'A production protocol has been generated from the plan line already.'),
    ('err_GenProduction_NoRecipeLines', 'Рецептата няма суровини.', 'The recipe has no components.'),
    ('err_GenProduction_NoSeries', 'Фирмата няма серия за номерата на протоколите за производство.',
     'The company has no numbering series for production protocols.');

-- A weight label for the mixing hall's scale: cement weighed out of an opened bag, with its part number (28 10003,
-- five digits of grams, four of part: 2810003012500042 is 1.250 of part 42).
INSERT INTO N_ItemCrossRef (Comp_Id, Item_Id, Cross_Ref_Type, Cross_Ref_TypeNo, Cross_Ref_No, BarCodeTemplate,
                            Description) VALUES
    ('1', 'A-1001', 1, '', '10003', 'WWWWWLLLL', 'Цимент на тегло, с партида');

-- The texts of the refusals and notes the package's routines and screens give.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CreateTransfer_NoInventory', 'Трансферите на склада не са инсталирани.', 'The store''s transfers are not installed.'),
    ('err_CreateTransfer_NoItem', 'Фирмата няма артикул "%1".', 'The company has no item "%1".'),
    ('err_CreateTransfer_NoStore', 'Фирмата няма обект "%1".', 'The company has no store "%1".'),
    ('err_CreateTransfer_Quantity', 'Количеството за трансфер на "%1" от обект %2 трябва да е над 0.', 'The quantity to transfer of "%1" from store %2 must be above 0.'),
    ('err_CreateTransfer_SameStore', 'Артикул "%1" не може да се прехвърли от обект "%2" в същия обект.', 'Item "%1" cannot be transferred from store "%2" into the same store.'),
    ('msg_TransferFromPlanComment', 'Суровини за производство', 'Materials for production'),
    ('err_ProcessingLine', 'Грешка при обработка на ред!', 'Error while processing a line!');
