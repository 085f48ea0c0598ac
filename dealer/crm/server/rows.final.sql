-- The field descriptions of the screens the edition has under its own ids are those of the general screens (their
-- own fields come from fields.json): copied once every package's descriptions are in.
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,
                         CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue,
                         OptionCaption, SelectorDesc, OptionCaptionML, FlowFieldDescr, DefaultColumn)
SELECT m.NewId, f.FieldName, f.Caption, f.FieldType, f.Required, f.Updatable, f.Visible, f.Filterable, f.ReadOnly,
       f.CopyField, f.CaptionML, f.DisplayFormat, f.Origin, f.FieldIndex,
       f.FieldFilter,
       f.DefaultValue, f.OptionCaption, f.SelectorDesc, f.OptionCaptionML, f.FlowFieldDescr, f.DefaultColumn
FROM S_FieldList f
JOIN (SELECT 2900 AS Old, 860330 AS NewId UNION ALL
      SELECT 2901, 860331 UNION ALL
      SELECT 2920, 860180 UNION ALL
      SELECT 2921, 860181 UNION ALL
      SELECT 2925, 860170 UNION ALL
      SELECT 410, 860420 UNION ALL
      SELECT 411, 860421 UNION ALL
      SELECT 424, 860424 UNION ALL
      SELECT 425, 860425 UNION ALL
      SELECT 428, 860426 UNION ALL
      SELECT 429, 860427) m ON m.Old = f.SQL_ID
WHERE NOT (m.NewId = 860331 AND f.FieldName = '_Contragent_BulstatEGN')
ON CONFLICT (SQL_ID, FieldName) DO UPDATE SET Caption = excluded.Caption, FieldType = excluded.FieldType,
    Required = excluded.Required, Updatable = excluded.Updatable, Visible = excluded.Visible,
    Filterable = excluded.Filterable, ReadOnly = excluded.ReadOnly, CopyField = excluded.CopyField,
    CaptionML = excluded.CaptionML, DisplayFormat = excluded.DisplayFormat, Origin = excluded.Origin,
    FieldFilter = excluded.FieldFilter, DefaultValue = excluded.DefaultValue, OptionCaption = excluded.OptionCaption,
    SelectorDesc = excluded.SelectorDesc, OptionCaptionML = excluded.OptionCaptionML,
    FlowFieldDescr = excluded.FlowFieldDescr, DefaultColumn = excluded.DefaultColumn;

-- The dealer contact card leaves out the contact's salesperson, department, do-not-call, do-not-mail and creating
-- user; the dealer user card's label of the server messages' option.
UPDATE S_FieldList SET Visible = '0', DefaultColumn = '0'
WHERE SQL_ID = 860331 AND FieldName IN ('SalesPerson_Id', 'SalesPerson_Name', 'Department', 'DoNotCall',
                                         'DoNotSendEmail', 'User_Id');
UPDATE S_FieldList SET Caption = 'Без инф. съобщения от сървъра' WHERE SQL_ID = 860425 AND FieldName = 'ShowOnlyServerErrors';
