-- The GL reports' screens: the report list 1110, the line editor 1120 (its columns as dataset 1), the common
-- columns 1130 and the result 50330 (the rows of fn_AccountReportResult for the report, the period and the object,
-- in the report's columns); the menu nodes, the demo roles' rights, the message texts and a demo report of company 1
-- (an income statement of March 2024 over the demo GL entries).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (1110, 'Счетоводни справки', 'GL reports', NULL, 'TfEdAccountReports', NULL, 0),
    (1120, 'Редове на справка', 'Report lines', NULL, 'TfReportGenerator', NULL, 0),
    (1130, 'Общи колони на справка', 'Common report columns', NULL, 'TfEdReportColumns', NULL, 0),
    (50330, 'Резултат от справка', 'Report result', NULL, 'TfBrAccountReportResult', NULL, 1);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy, Comment) VALUES
    (1110, 1110, 0, 'Счетоводни справки', 'G_LReport', 'Comp_Id;Id',
'SELECT G_LReport.*
FROM G_LReport WITH(NOLOCK)
WHERE G_LReport.Comp_Id = @Comp_Id', 'G_LReport.Id', NULL),
    (1120, 1120, 0, 'Редове на справка', 'G_LReportLine', 'Id',
'SELECT G_LReportLine.*
FROM G_LReportLine WITH(NOLOCK)
WHERE G_LReportLine.Comp_Id = @Comp_Id', 'G_LReportLine.Line_No', NULL),
    (1121, 1120, 1, 'Колони на справка', 'G_LReportColumns', 'Id',
'SELECT G_LReportColumns.*
FROM G_LReportColumns WITH(NOLOCK)
WHERE G_LReportColumns.Comp_Id = @Comp_Id', 'G_LReportColumns.Line_No', NULL),
    (1130, 1130, 0, 'Общи колони на справка', 'G_LReportColumns', 'Id',
'SELECT G_LReportColumns.*
FROM G_LReportColumns WITH(NOLOCK)
WHERE G_LReportColumns.Comp_Id = @Comp_Id', 'G_LReportColumns.Line_No', NULL),
    (50330, 50330, 0, 'Резултат от справка', 'G_LReportLine', 'Line_No',
'SELECT r.*
FROM fn_AccountReportResult(@Comp_Id, @Report_id, @StartDate, @EndDate, @Object) r',
     'r.Line_No', 'Редовете на справката в колоните ѝ: за сметките на всеки ред началното салдо, дебитният или '
     || 'кредитният оборот за периода или крайното салдо, по колоните на справката (или на реда); с обект - само '
     || 'записите по документите на обекта.');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (185, 150, 3, 1110, 'Счетоводни справки', 'GL reports', 40),
    (186, 150, 3, 1130, 'Общи колони на справка', 'Common report columns', 41);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 1110, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 1120, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 1130, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 50330, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 1110, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 1120, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 1130, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 50330, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_ReportIsEmpty', 'Справката няма редове за избрания период.', 'The report has no rows for the period.'),
    ('err_ReportObjectUnknown', 'Обектът "%s" не е обект на фирмата.', 'The object "%s" is no business group of the company.');

INSERT INTO G_LReport (Id, Comp_Id, Description, C_User_Id, C_DateTime) VALUES
    ('ОПР', '1', 'Отчет за приходите и разходите', 'SYSADMIN', '20240401');

INSERT INTO G_LReportLine (Id, Comp_Id, Report_Id, Line_No, Description, Account_Filter, Bold, Italic, Underline,
                           C_User_Id, C_DateTime) VALUES
    (1, '1', 'ОПР', 1, 'Приходи от продажби', '702|703', 1, 0, 0, 'SYSADMIN', '20240401'),
    (2, '1', 'ОПР', 101, 'Разходи за материали & услуги <ДМА>', '601|602', 0, 1, 0, 'SYSADMIN', '20240401'),
    (3, '1', 'ОПР', 201, 'Вземания от клиенти', '411', 1, 1, 1, 'SYSADMIN', '20240401');

INSERT INTO G_LReportColumns (Id, Comp_Id, Report_Id, Master_Id, Line_No, Description, AmountType, C_User_Id,
                              C_DateTime) VALUES
    (1, '1', 'ОПР', NULL, 1, 'Дебит', 1, 'SYSADMIN', '20240401'),
    (2, '1', 'ОПР', NULL, 2, 'Кредит', 2, 'SYSADMIN', '20240401'),
    (3, '1', 'ОПР', 3, 101, 'Крайно салдо', 3, 'SYSADMIN', '20240401');
