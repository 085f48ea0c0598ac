-- The web screens: the web browser (99, its catalogue row is the package's), and two demo web reports (475, 476)
-- whose path and parameters the catalogue row holds; the menu folder "Уеб справки" with the three, rights of the demo
-- roles and the texts of the web reports' failures.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport, LinkToWebReport,
                        WebReportParams) VALUES
    (475, 'Оборот по контрагенти (уеб)', 'Turnover by contragent (web)', NULL, 'TfWebReportsBrowser', NULL, 1,
     'turnover.aspx?report=contragents', 'Company,<#(CURRENTCOMPANY)#>; User,<#(CURRENTUSER)#>; '),
    (476, 'Наличности по обекти (уеб)', 'Stock by business group (web)', NULL, 'TfWebReportsBrowser', NULL, 1,
     'stock.aspx?report=groups', 'Company,<#(CURRENTCOMPANY)#>; Group,<#(CURRENTBGROUP)#>; ');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4960, 0, 4, 0, 'Уеб справки', 'Web reports', 90),
    (4961, 4960, 4, 99, 'Уеб браузър', 'Web browser', 0),
    (4962, 4960, 4, 475, 'Оборот по контрагенти (уеб)', 'Turnover by contragent (web)', 1),
    (4963, 4960, 4, 476, 'Наличности по обекти (уеб)', 'Stock by business group (web)', 2);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 475, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 476, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 475, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'SALES', 99, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 475, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_WebReportParams', 'Параметрите на уеб справката не могат да бъдат прочетени.',
     'The parameters of the web report cannot be read.'),
    ('err_WebReportAddress', 'Адресът на уеб справките не може да бъде прочетен.',
     'The address of the web reports cannot be read.');
