-- The print tests' own rows, loaded after the packages': sixty more contragents of company 1 in six cities (a list
-- long enough for several printed pages, each city a group), and print forms and web reports of FormIDs the
-- catalogue does not know (9440 with document sub-types, 9450 with web reports only, 9460 with neither).
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)
INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, Address, BULSTAT, City_Name, Country_Id, Country_Name,
                          CreditLimit_LCY, Currency_Id, C_User_Id, C_datetime)
SELECT 'T' || i, '1', printf('T-%04d', i), printf('Клиент %02d ЕООД', i), printf('ул. Раковски %d', i),
       printf('2%08d', i * 7919),
       CASE i % 6 WHEN 0 THEN 'Бургас' WHEN 1 THEN 'Варна' WHEN 2 THEN 'Пловдив' WHEN 3 THEN 'Русе'
                  WHEN 4 THEN 'София' ELSE 'Стара Загора' END,
       'BG', 'България', ((i * 7919) % 50000) + (i % 100) / 100.0, 'BGN', 'SYSADMIN', '20240201'
FROM n;

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (9001, 94401, 'Без подтип', 9440, '1', NULL, 0, 0, 1, print_form_file('no-subtype.json')),
    (9002, 94402, 'Подтип 5', 9440, '1', '5', 0, 0, 1, print_form_file('subtype-5.json')),
    (9003, 94403, 'Подтип 7', 9440, '1', '7', 0, 0, 0, print_form_file('subtype-7.json')),
    (9004, 94404, 'Етикет', 9440, '1', NULL, 0, 1, 1, print_form_file('label.json')),
    (9005, 94405, 'Текстова', 9440, '1', NULL, 1, 0, 0, NULL),
    (9006, 94406, 'Друга фирма', 9440, '2', NULL, 0, 0, 1, NULL),
    (9008, 94801, 'Липсваща връзка', 9480, '1', NULL, 0, 0, 1, print_form_file('missing-connection.json')),
    (9009, 94901, 'Грешна заявка', 9490, '1', NULL, 0, 0, 1, print_form_file('bad-query.json'));

INSERT INTO S_WebReportForms (Id, Comp_Id, Form_Id, Code, Description) VALUES
    (9001, '1', 9440, 'card?id=<#Field(''Id'')#>', 'Уеб карта'),
    (9002, '1', 9450, 'turnover?code=<#Field(''Code'')#>&again=<#Field(''Code'')#>', 'Оборот'),
    (9003, '1', 9450, 'due?name=<#Field(''Name'')#>', 'Задължения');

INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (9007, 94701, 'Единствена', 9470, '1', NULL, 0, 0, 1, NULL);

-- A probe screen (9441, a card's odd FormID: it prints the forms of 9440) over the contragents, with a document
-- sub-type (5 for K-0001, 7 for K-0002, none for the others), totals and a currency.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (9441, 'Проба на печат', 'Print probe', NULL, 'TfPrintProbe', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (9441, 9441, 0, 'Проба на печат', 'N_Contragent', 'Id',
'SELECT c.Id, c.Code, c.Name, c.City_Name, c.CreditLimit_LCY AS TotalVAT, c.CreditLimit_LCY * 2 AS TotalVAT_LCY,
       c.Currency_Id, CASE c.Code WHEN ''K-0001'' THEN ''5'' WHEN ''K-0002'' THEN ''7'' ELSE NULL END AS DocSubType_Id
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'Code');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (9441, 45, 4, 9441, 'Проба на печат', 'Print probe', 9);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 9441, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL);

-- The label data of the tests' label form (94404): three contragents with a quantity each.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (9442, 9442, -1, 'Етикети с количество', 'N_Contragent', 'Id',
'SELECT /*NOIDFILTER*/ c.Code, c.Name, CASE c.Code WHEN ''K-0001'' THEN 2 WHEN ''K-0002'' THEN 1 ELSE 5 END AS Quantity
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id AND c.Code IN (''K-0001'', ''K-0002'', ''K-0003'')
ORDER BY c.Code', NULL);
