-- The accounting journal a depreciation from the fixed-asset card opens (2780): the accounting journal's screen over
-- the accounting journal's own queries (2040; its account totals 828 and 829 as 822 and 823), with their field
-- descriptions and the roles' rights, once every package's rows and field descriptions are in.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport)
SELECT 2780, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport FROM S_FormList WHERE Id = 2040;

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT CASE Id WHEN 2040 THEN 2780 WHEN 828 THEN 822 ELSE 823 END, 2780, Ds_Index, Description, BaseTable, KeyFields,
       SQLText, OrderBy
FROM S_QueryList WHERE Form_Id = 2040 AND Id IN (2040, 828, 829);

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue,
                         OptionCaption, SelectorDesc, OptionCaptionML, FlowFieldDescr, DefaultColumn)
SELECT CASE SQL_ID WHEN 2040 THEN 2780 WHEN 828 THEN 822 ELSE 823 END, FieldName, Caption, FieldType, Required,
       Updatable, Visible, Filterable, ReadOnly, CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, FieldFilter,
       DefaultValue, OptionCaption, SelectorDesc, OptionCaptionML, FlowFieldDescr, DefaultColumn
FROM S_FieldList WHERE SQL_ID IN (2040, 828, 829);

INSERT INTO N_UserRightsDetail (Master_Id, Comp_Id, ObjectType, Object_Id, ObjectDescription, ReadRight, EditRight,
                                InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight,
                                AnnulRight, SecurityFilter, DataSubDetails, C_Businessgroup_Id, C_User_Id, C_DateTime)
SELECT Master_Id, Comp_Id, ObjectType, 2780, ObjectDescription, ReadRight, EditRight, InsertRight, DeleteRight,
       FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter, DataSubDetails,
       C_Businessgroup_Id, C_User_Id, C_DateTime
FROM N_UserRightsDetail WHERE Object_Id = 2040;
