-- The fixed assets' master data: the depreciation books (2430, card 2431), the posting groups (2440, card 2441) and
-- the company's setup (2480); their queries, menu nodes and the rights of the administrators.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2430, 'Амортизационни книги', 'Depreciation books', NULL, 'TfBaseBrowseCard', NULL, 0),
    (2431, 'Амортизационна книга', 'Depreciation book', NULL, 'TfEdFABook', 'Id;Description', 0),
    (2440, 'Групи за осчетоводяване на ДА', 'Fixed-asset posting groups', NULL, 'TfBaseBrowseCard', NULL, 0),
    (2441, 'Група за осчетоводяване на ДА', 'Fixed-asset posting group', NULL, 'TfEdFASetupGroup', 'Id;Description', 0),
    (2480, 'Настройки дълготрайни активи', 'Fixed-asset setup', NULL, 'TfFASetup', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2430, 2430, 0, 'Амортизационни книги', 'N_DepreciationBook', 'Comp_Id;Id',
'SELECT N_DepreciationBook.* FROM N_DepreciationBook WITH(NOLOCK) WHERE N_DepreciationBook.Comp_Id = @Comp_Id', 'Id'),
    (2431, 2431, 0, 'Амортизационна книга', 'N_DepreciationBook', 'Comp_Id;Id',
'SELECT N_DepreciationBook.* FROM N_DepreciationBook WITH(NOLOCK) WHERE N_DepreciationBook.Comp_Id = @Comp_Id', 'Id'),
    (2440, 2440, 0, 'Групи за осчетоводяване на ДА', 'G_FAPostingGroup', 'Comp_Id;Id',
'SELECT G_FAPostingGroup.* FROM G_FAPostingGroup WITH(NOLOCK) WHERE G_FAPostingGroup.Comp_Id = @Comp_Id', 'Id'),
    (2441, 2441, 0, 'Група за осчетоводяване на ДА', 'G_FAPostingGroup', 'Comp_Id;Id',
'SELECT G_FAPostingGroup.* FROM G_FAPostingGroup WITH(NOLOCK) WHERE G_FAPostingGroup.Comp_Id = @Comp_Id', 'Id'),
    (2480, 2480, 0, 'Настройки дълготрайни активи', 'C_FASetup', 'Id',
'SELECT C_FASetup.* FROM C_FASetup WITH(NOLOCK) WHERE C_FASetup.Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (343, 340, 3, 2430, 'Амортизационни книги', 'Depreciation books', 5),
    (344, 340, 3, 2440, 'Групи за осчетоводяване на ДА', 'Fixed-asset posting groups', 6),
    (345, 340, 3, 2480, 'Настройки дълготрайни активи', 'Fixed-asset setup', 7);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 2430 AS Id UNION ALL SELECT 2431 UNION ALL SELECT 2440 UNION ALL SELECT 2441 UNION ALL SELECT 2480) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT '1', 'SALES', f.Id, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL
FROM (SELECT 2430 AS Id UNION ALL SELECT 2440) f;
