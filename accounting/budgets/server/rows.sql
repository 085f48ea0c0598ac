-- Budgets: the list of budget headers 11960 (the budget screen's selector, reached through its choice) and the
-- budget lines 11961 with its menu node, the demo roles' rights, the message texts and two demo budgets of company 1
-- for 2024 with their lines.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (11960, 'Бюджети', 'Budgets', NULL, 'TfBaseEditGridMed', NULL, 0),
    (11961, 'Бюджет', 'Budget lines', NULL, 'TfEdBudget', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (11960, 11960, 0, 'Бюджети', 'N_Budget', 'Comp_Id;Id',
'SELECT N_Budget.*
FROM N_Budget WITH(NOLOCK)
WHERE N_Budget.Comp_Id = @Comp_Id', 'N_Budget.Year, N_Budget.Name'),
    (11961, 11961, 0, 'Бюджет', 'N_BudgetDetails', 'Id',
'SELECT N_BudgetDetails.*
FROM N_BudgetDetails WITH(NOLOCK)
WHERE N_BudgetDetails.Comp_Id = @Comp_Id', 'N_BudgetDetails.Month, N_BudgetDetails.Account_Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (193, 150, 3, 11961, 'Бюджет', 'Budget lines', 51);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 11960, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 11961, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11960, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 11961, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_CopyAndNewBudget', 'Копиране на реда,Копиране на целия бюджет', 'Copy the line,Copy the whole budget'),
    ('str_CopyAndNewBudgetCaption', 'Копиране', 'Copy');

INSERT INTO N_Budget (Id, Comp_Id, Name, Year, C_User_Id, C_DateTime) VALUES
    ('БЮ-2024', '1', 'Оперативен бюджет', '2024', 'SYSADMIN', '20240105'),
    ('БЮ-2024-М', '1', 'Бюджет „Маркетинг“', '2024', 'SYSADMIN', '20240105'),
    ('БЮ-АЦ-2024', '2', 'Бюджет на автоцентъра', '2024', 'SYSADMIN', '20240105');

INSERT INTO N_BudgetDetails (Comp_Id, Master_Id, Account_Id, Month, Amount, Description, C_User_Id, C_DateTime) VALUES
    ('1', 'БЮ-2024', '702', 3, 60000, 'Приходи от продажби', 'SYSADMIN', '20240105'),
    ('1', 'БЮ-2024', '601', 3, 14000, 'Материали', 'SYSADMIN', '20240105'),
    ('1', 'БЮ-2024', '602', 3, 9500, 'Външни услуги', 'SYSADMIN', '20240105'),
    ('1', 'БЮ-2024-М', '623', 3, 2500, 'Реклама', 'SYSADMIN', '20240105'),
    ('2', 'БЮ-АЦ-2024', '702', 3, 85000, 'Приходи от продажби на автомобили', 'SYSADMIN', '20240105'),
    ('2', 'БЮ-АЦ-2024', '601', 3, 6000, 'Резервни части и материали', 'SYSADMIN', '20240105');
