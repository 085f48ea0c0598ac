-- The fixed assets: the list (2410), the card (2411) with the asset's books as its lines, and the asset's entries
-- (2420); their queries, the menu folder "Дълготрайни активи" and the rights of the demo roles (the sellers of
-- company 1 read them).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2410, 'Дълготрайни активи', 'Fixed assets', NULL, 'TfBrFixedAsset', NULL, 0),
    (2411, 'Дълготраен актив', 'Fixed asset', NULL, 'TfEdFixedAsset', 'Id;Description', 0),
    (2420, 'Записи ДА', 'Fixed-asset entries', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2410, 2410, 0, 'Дълготрайни активи', 'N_FixedAsset', 'Comp_Id;Id',
'SELECT N_FixedAsset.* FROM N_FixedAsset WITH(NOLOCK) WHERE N_FixedAsset.Comp_Id = @Comp_Id', 'Id'),
    (2411, 2411, 0, 'Дълготраен актив', 'N_FixedAsset', 'Comp_Id;Id',
'SELECT N_FixedAsset.* FROM N_FixedAsset WITH(NOLOCK) WHERE N_FixedAsset.Comp_Id = @Comp_Id', 'Id'),
    (2412, 2411, 1, 'Амортизационни книги на актив', 'N_FADeprBookLine', 'Id',
'SELECT N_FADeprBookLine.* FROM N_FADeprBookLine WITH(NOLOCK) WHERE N_FADeprBookLine.Comp_Id = @Comp_Id', 'DeprBook_Id'),
    (2420, 2420, 0, 'Записи ДА', 'G_LFAEntry', 'Id',
'SELECT G_LFAEntry.* FROM G_LFAEntry WITH(NOLOCK) WHERE G_LFAEntry.Comp_Id = @Comp_Id', 'G_LFAEntry.PostingDate, G_LFAEntry.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (340, 0, 3, 0, 'Дълготрайни активи', 'Fixed assets', 6),
    (341, 340, 3, 2410, 'Списък на дълготрайните активи', 'Fixed asset list', 0),
    (342, 340, 3, 2420, 'Записи ДА', 'Fixed-asset entries', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 2410 AS Id UNION ALL SELECT 2411 UNION ALL SELECT 2420) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT 2410 AS Id UNION ALL SELECT 2411 UNION ALL SELECT 2420) f;
