-- The documents from a vendor (11710): the sale invoices a vendor's partner service lists for this company, opened
-- as a selector by the purchase screens. Nothing of it is stored: its query only gives the list's columns, and the
-- screen fills the rows from the service. The read right of the purchase users of both companies.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11710, 'Документи от доставчик', 'Documents from a vendor', NULL, 'TfSelectDocFromVendor', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11710, 11710, 0, 'Документи от доставчик', 'N_Company', 'Id',
'SELECT CAST(NULL AS NVARCHAR(40)) AS Id, CAST(NULL AS NVARCHAR(40)) AS DocumentNo,
       CAST(NULL AS DATETIME) AS DocumentDate, CAST(NULL AS DATETIME) AS DueDate,
       CAST(NULL AS NVARCHAR(100)) AS SubDocumentName, CAST(NULL AS NVARCHAR(20)) AS PayMethod_id,
       CAST(NULL AS DECIMAL(18, 2)) AS TotalValue_LCY, CAST(NULL AS DECIMAL(18, 2)) AS TotalVAT_LCY,
       CAST(NULL AS DECIMAL(18, 2)) AS Remaining, CAST(NULL AS NVARCHAR(10)) AS Currency_Id,
       CAST(NULL AS NVARCHAR(250)) AS Comment, CAST(NULL AS INTEGER) AS Downloaded
FROM N_Company WITH(NOLOCK)
WHERE 1 = 0', NULL);

-- The list's columns, in the order shown.
INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (11710, 'DocumentNo', 'Номер', '0', '0', '0', '1', '1', '1', '0', NULL, 0, '1'),
    (11710, 'DocumentDate', 'Дата', '0', '0', '0', '1', '1', '1', '0', NULL, 1, '1'),
    (11710, 'DueDate', 'Падеж', '0', '0', '0', '1', '1', '1', '0', NULL, 2, '1'),
    (11710, 'SubDocumentName', 'Вид документ', '0', '0', '0', '1', '1', '1', '0', NULL, 3, '1'),
    (11710, 'TotalValue_LCY', 'Стойност без ДДС', '0', '0', '0', '1', '1', '1', '0', NULL, 4, '1'),
    (11710, 'TotalVAT_LCY', 'Стойност с ДДС', '0', '0', '0', '1', '1', '1', '0', NULL, 5, '1'),
    (11710, 'Remaining', 'Остатък', '0', '0', '0', '1', '1', '1', '0', NULL, 6, '1'),
    (11710, 'Currency_Id', 'Валута', '0', '0', '0', '1', '1', '1', '0', NULL, 7, '1'),
    (11710, 'PayMethod_id', 'Начин на плащане', '0', '0', '0', '1', '1', '1', '0', NULL, 8, '1'),
    (11710, 'Downloaded', 'Изтеглен', '0', '0', '0', '1', '1', '1', '0', NULL, 9, '1'),
    (11710, 'Comment', 'Забележка', '0', '0', '0', '1', '1', '1', '0', NULL, 10, '1'),
    (11710, 'Id', 'Номер при доставчика', '0', '0', '0', '0', '1', '1', '0', NULL, 11, '0');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Master_Id, 11710, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'ADMIN' AS Master_Id UNION ALL SELECT '1', 'STORE' UNION ALL SELECT '1', 'SALES'
      UNION ALL SELECT '2', 'ADMIN' UNION ALL SELECT '2', 'SALES') r;

-- The amounts with their two decimals.
UPDATE S_FieldList SET DisplayFormat = '0.00'
WHERE SQL_ID = 11710 AND FieldName IN ('TotalValue_LCY', 'TotalVAT_LCY', 'Remaining');
