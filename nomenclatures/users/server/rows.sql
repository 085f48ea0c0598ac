-- The people of a company: the user list (424) and card (425, its rights groups and e-mail accounts as datasets 1
-- and 2, queries 428 and 429), the employee card (415), the sales person card (426) with the commissions (3280)
-- and the e-mail account card (427): catalogue rows, queries, menu nodes, the rights of the demo roles, messages
-- and demo rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (424, 'Потребители', 'Users', NULL, 'TfBrUsers', NULL, 0),
    (425, 'Потребител', 'User', NULL, 'TfEdUsers', 'Id;N_Employee_Name', 0),
    (415, 'Служител', 'Employee', NULL, 'TfEdEmployee', 'Name', 0),
    (426, 'Търговец', 'Sales person', NULL, 'TfEdSalesPerson', 'Id;Name', 0),
    (3280, 'Комисионни на търговци', 'Sales person commissions', NULL, 'TfSalesPersonCommission', NULL, 0),
    (427, 'Email профил', 'E-mail account', NULL, 'TfEdEmailAccount', 'Account_Id', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (424, 424, 0, 'Потребители', 'N_Users', 'Comp_Id;Id',
'SELECT N_Users.Id, N_Users.Comp_Id, N_Users.Employee_Id,
       (SELECT e.Name FROM N_Employee e WHERE e.Comp_Id = N_Users.Comp_Id AND e.Id = N_Users.Employee_Id)
           AS N_Employee_Name,
       N_Users.Is_Active, N_Users.AuthenticationType, N_Users.SessionCount, N_Users.C_User_Id, N_Users.C_DateTime
FROM N_Users WITH(NOLOCK)
WHERE N_Users.Comp_Id = @Comp_Id', 'Id'),
    (425, 425, 0, 'Потребител', 'N_Users', 'Comp_Id;Id',
'SELECT N_Users.Id, N_Users.Comp_Id, N_Users.Employee_Id,
       (SELECT e.Name FROM N_Employee e WHERE e.Comp_Id = N_Users.Comp_Id AND e.Id = N_Users.Employee_Id)
           AS N_Employee_Name,
       N_Users.AuthenticationType, N_Users.FingerPrint, N_Users.Is_Active, N_Users.SessionCount,
       N_Users.ContrCheckAction, N_Users.CommentSecurityLevel, N_Users.FiscalBonMultiplePrint,
       N_Users.SelectPrintForm, N_Users.ShowChangeForm, N_Users.CheckDocumentDate, N_Users.FormsToStart,
       N_Users.AllowOverMaxDiscount, N_Users.FullSearch, N_Users.AlertNotifications,
       N_Users.CanChangeCheckedDocument, N_Users.ShowOnlyServerErrors, N_Users.ConfirmPostingDoc,
       N_Users.TrShipRecRights, N_Users.AboveCreditLimit, N_Users.AboveExpireDebt, N_Users.BelowUnitCost,
       N_Users.is_Cashier, N_Users.Resource_Id,
       (SELECT r.Description FROM N_Resource r WHERE r.Comp_Id = N_Users.Comp_Id AND r.Id = N_Users.Resource_Id)
           AS N_Resource_Description,
       N_Users.C_BusinessGroup_Id, N_Users.C_User_Id, N_Users.C_DateTime
FROM N_Users WITH(NOLOCK)
WHERE N_Users.Comp_Id = @Comp_Id', 'Id'),
    (428, 425, 1, 'Групи права на потребителя', 'N_UserRightsUser', 'Id',
'SELECT N_UserRightsUser.Id, N_UserRightsUser.Comp_Id, N_UserRightsUser.User_Id, N_UserRightsUser.UserRights_Id,
       (SELECT r.NAME FROM N_UserRights r WHERE r.Comp_Id = N_UserRightsUser.Comp_Id
                                         AND r.ID = N_UserRightsUser.UserRights_Id) AS N_UserRights_Name,
       N_UserRightsUser.C_USER_ID, N_UserRightsUser.C_BUSINESSGROUP_ID,
       N_UserRightsUser.C_DATETIME
FROM N_UserRightsUser WITH(NOLOCK)
WHERE N_UserRightsUser.Comp_Id = @Comp_Id', 'UserRights_Id'),
    (429, 425, 2, 'Email профили на потребителя', 'N_EMailAccount', 'Id',
'SELECT N_EMailAccount.Id, N_EMailAccount.Comp_Id, N_EMailAccount.User_Id, N_EMailAccount.Host,
       N_EMailAccount.Account_Id, N_EMailAccount.Description
FROM N_EMailAccount WITH(NOLOCK)
WHERE N_EMailAccount.Comp_Id = @Comp_Id', 'Account_Id'),
    (415, 415, 0, 'Служители', 'N_Employee', 'Comp_Id;Id',
'SELECT N_Employee.Id, N_Employee.Comp_Id, N_Employee.Name, N_Employee.Job_Descr, N_Employee.Phone,
       N_Employee.Mobile, N_Employee.e_mail, N_Employee.Address, N_Employee.City_Id,
       (SELECT N_City.Name FROM N_City WITH(NOLOCK) WHERE N_City.Id = N_Employee.City_Id) AS N_City_Name, N_Employee.PIN,
       N_Employee.VIESCapacityOf, N_Employee.LetterofAttorney_No, N_Employee.LetterOfAtt_Date, N_Employee.IDCardNo,
       N_Employee.IDCardDate, N_Employee.IDCardUnit, N_Employee.Blocked, N_Employee.C_BusinessGroup_Id,
       N_Employee.C_User_Id, N_Employee.C_DateTime
FROM N_Employee WITH(NOLOCK)
WHERE N_Employee.Comp_Id = @Comp_Id', 'Name'),
    (426, 426, 0, 'Търговци', 'N_SalesPerson', 'Comp_Id;Id',
'SELECT N_SalesPerson.Id, N_SalesPerson.Comp_Id, N_SalesPerson.Name, N_SalesPerson.Job, N_SalesPerson.Phone,
       N_SalesPerson.City_Name, N_SalesPerson.Commission, N_SalesPerson.Address, N_SalesPerson.Email,
       N_SalesPerson.Team_Caption, N_SalesPerson.ServiceBG_Id, N_SalesPerson.Blocked, N_SalesPerson.C_BusinessGroup_Id,
       N_SalesPerson.C_User_Id, N_SalesPerson.C_DateTime
FROM N_SalesPerson WITH(NOLOCK)
WHERE N_SalesPerson.Comp_Id = @Comp_Id', 'Id'),
    (3280, 3280, 0, 'Комисионни на търговци', 'N_SalesPersonCommission', 'Id',
'SELECT N_SalesPersonCommission.Id, N_SalesPersonCommission.Comp_Id, N_SalesPersonCommission.SalesPerson_Id,
       (SELECT p.Name FROM N_SalesPerson p WHERE p.Comp_Id = N_SalesPersonCommission.Comp_Id
                                         AND p.Id = N_SalesPersonCommission.SalesPerson_Id) AS N_SalesPerson_Name,
       N_SalesPersonCommission.ProductGroup_Id,
       N_SalesPersonCommission.StartDate, N_SalesPersonCommission.Commission, N_SalesPersonCommission.C_User_Id,
       N_SalesPersonCommission.C_DateTime
FROM N_SalesPersonCommission WITH(NOLOCK)
WHERE N_SalesPersonCommission.Comp_Id = @Comp_Id', 'SalesPerson_Id, StartDate'),
    (427, 427, 0, 'Email профили', 'N_EMailAccount', 'Id',
'SELECT N_EMailAccount.Id, N_EMailAccount.Comp_Id, N_EMailAccount.User_Id, N_EMailAccount.Host,
       N_EMailAccount.Account_Id, N_EMailAccount.Password, N_EMailAccount.Description, N_EMailAccount.C_User_Id,
       N_EMailAccount.C_DateTime
FROM N_EMailAccount WITH(NOLOCK)
WHERE N_EMailAccount.Comp_Id = @Comp_Id AND N_EMailAccount.User_Id = @User_Id', 'Account_Id');

-- The organisation's folder of the nomenclatures area: the users, the employees, the sales persons and the e-mail
-- accounts (the user card and the commissions have their nodes for their rights).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (47, 0, 4, 0, 'Служители и потребители', 'Employees and users', 2),
    (4700, 47, 4, 424, 'Потребители', 'Users', 0),
    (4701, 47, 4, 425, 'Потребител', 'User', 1),
    (4702, 47, 4, 415, 'Служители', 'Employees', 2),
    (4703, 47, 4, 426, 'Търговци', 'Sales persons', 3),
    (4704, 47, 4, 3280, 'Комисионни на търговци', 'Sales person commissions', 4),
    (4705, 47, 4, 427, 'Email профили', 'E-mail accounts', 5);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 424, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 424, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 425, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 425, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 415, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 415, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 415, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 415, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 415, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 426, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 426, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 426, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 426, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 3280, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 3280, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 3280, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 3280, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 427, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 427, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 427, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 427, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 427, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL);

-- The employees' further data, the employees without a user, the sales persons of both companies with the
-- commissions of company 1, and e-mail accounts (passwords UU-encoded: DEMO's "poshta2024", IVAN's "ivan.mail").
UPDATE N_Employee SET Mobile = '+359 888 412 305', Address = 'ж.к. „Младост“ 1, бл. 12', City_Id = 'София',
    PIN = '8204126541', VIESCapacityOf = 3, LetterofAttorney_No = 'ПЪЛН-017', LetterOfAtt_Date = '20240115',
    IDCardNo = '645218790', IDCardDate = '20210310', IDCardUnit = 'МВР София'
WHERE Comp_Id = '1' AND Id = '2';
UPDATE N_Employee SET Address = 'ул. „Шипка“ 5', City_Id = 'Пловдив', PIN = '7908224410', VIESCapacityOf = 3,
    IDCardNo = '641177203', IDCardDate = '20190620', IDCardUnit = 'МВР Пловдив'
WHERE Comp_Id = '1' AND Id = '3';
UPDATE N_Employee SET VIESCapacityOf = 1 WHERE Id = '1';

INSERT INTO N_Employee (Id, Comp_Id, Name, Job_Descr, Phone, Mobile, e_mail, Address, City_Id, PIN, VIESCapacityOf,
                        Blocked, C_User_Id, C_DateTime) VALUES
    ('5', '1', 'Стоян Колев Атанасов', 'Търговски представител', NULL, '+359 878 301 552', 's.atanasov@demotrade.bg',
     'ул. „Дунав“ 14', 'Варна', '8811043327', 3, 0, 'SYSADMIN', '20240201'),
    ('6', '1', 'Петя Илиева Маринова', 'Счетоводител', '+359 2 974 1124', NULL, 'p.marinova@demotrade.bg',
     NULL, 'София', NULL, 0, 1, 'SYSADMIN', '20240301'),
    ('4', '2', 'Радослав Петков Йорданов', 'Автомонтьор', NULL, '+359 886 540 118', NULL, NULL, 'София', NULL, 0, 0,
     'SYSADMIN', '20240205');

INSERT INTO N_SalesPerson (Id, Comp_Id, Name, Job, Phone, City_Name, Commission, Address, Email, Team_Caption,
                           ServiceBG_Id, Blocked, C_User_Id, C_DateTime) VALUES
    ('ТП-01', '1', 'Иван Петров Георгиев', 'Търговски представител', '+359 888 412 305', 'София', 3.5,
     'ж.к. „Младост“ 1, бл. 12', 'i.georgiev@demotrade.bg', 'Столица', '1', 0, 'SYSADMIN', '20240110'),
    ('ТП-02', '1', 'Стоян Колев Атанасов', 'Търговски представител', '+359 878 301 552', 'Варна', 4,
     'ул. „Дунав“ 14', 's.atanasov@demotrade.bg', 'Черноморие', '3', 0, 'SYSADMIN', '20240201'),
    ('ТП-03', '1', 'Калина Стефанова Русева', 'Търговски представител', '+359 877 994 120', 'Пловдив', 3,
     NULL, NULL, 'Тракия', '2', 1, 'SYSADMIN', '20240115'),
    ('ПК-01', '2', 'Десислава Николова Маринова', 'Продавач-консултант', '+359 2 955 3040', 'София', 1.5,
     'бул. „България“ 81А', 'info@avtovitosha.bg', 'Автосалон', '1', 0, 'SYSADMIN', '20240110');

INSERT INTO N_SalesPersonCommission (Id, Comp_Id, SalesPerson_Id, ProductGroup_Id, StartDate, Commission, C_User_Id,
                                     C_DateTime) VALUES
    ('SPC-0001', '1', 'ТП-01', NULL, '20240101', 3.5, 'SYSADMIN', '20240110'),
    ('SPC-0002', '1', 'ТП-01', 'СТРОИТ', '20240301', 5, 'SYSADMIN', '20240301'),
    ('SPC-0003', '1', 'ТП-02', NULL, '20240201', 4, 'SYSADMIN', '20240201'),
    ('SPC-0101', '2', 'ПК-01', NULL, '20240101', 1.5, 'SYSADMIN', '20240110');

INSERT INTO N_EMailAccount (Id, Comp_Id, User_Id, Host, Account_Id, Password, Description, C_User_Id, C_DateTime)
VALUES
    ('EMA-0001', '1', 'DEMO', 'smtp.demotrade.bg', 'demo@demotrade.bg', '*<&]S:''1A,C`R-```', 'Служебна поща',
     'SYSADMIN', '20240108'),
    ('EMA-0002', '1', 'DEMO', 'smtp.abv.bg', 'demo.trade@abv.bg', NULL, 'Лична поща', 'SYSADMIN', '20240108'),
    ('EMA-0003', '1', 'IVAN', 'smtp.demotrade.bg', 'i.georgiev@demotrade.bg', '):79A;BYM86EL', 'Служебна поща', 'SYSADMIN',
     '20240109'),
    ('EMA-0101', '2', 'DEMO', 'smtp.avtovitosha.bg', 'demo@avtovitosha.bg', NULL, 'Служебна поща', 'SYSADMIN',
     '20240108');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_EditSysAdmin', 'Не може да редактирате системния администратор!', 'You may not edit the system administrator!'),
    ('que_BlockUser', 'Желаете ли да блокирате потребителя?', 'Do you want to block the user?'),
    ('err_PassUserNotSaved', 'Паролата не е зададена: потребителят не е записан. Поправете данните, запишете '
     || 'потребителя и задайте паролата отново.',
     'The password was not set: the user is not saved. Correct the data, save the user and set the password again.');

-- The workshop resource behind a user (the user card's "Ресурс").
UPDATE N_Users SET Resource_Id = '2' WHERE Comp_Id = '1' AND Id = 'IVAN';

-- A user saved as new gets his business groups from the server's routine usp_NewUserBusinessGroups (docs/users.md);
-- no screen writes R_UserBusinessGroups, a protected table, by its own statements.
