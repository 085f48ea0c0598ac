-- The rich-text editor (4610): its catalogue row and its query (one empty record whose RTF, HTML and TXT the editor
-- fills when the user confirms). It is opened as the selector of rich-text fields, with the field's text as its
-- default value; it has no menu node and checks no read right of its own (the server reads its record for the
-- roles below).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (4610, 'Редактор на текст', 'Text editor', NULL, 'TfRTFEditorSelector', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (4610, 4610, 0, 'Редактор на текст', 'S_RichTextDraft', 'Id',
'SELECT CAST(''1'' AS NVARCHAR(10)) AS Id, CAST('''' AS NVARCHAR(4000)) AS RTF, CAST('''' AS NVARCHAR(4000)) AS HTML,
       CAST('''' AS NVARCHAR(4000)) AS TXT', NULL);

-- The server reads the editor's record for the roles that may edit rich texts.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 4610, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL);
