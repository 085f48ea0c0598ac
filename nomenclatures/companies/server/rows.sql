-- The organisation's screens: business groups (110), business-group types (112), the table copy (124), currency
-- rates (140), cities (150), the company list (431) with its card (432) and the copy-company wizard (433), the
-- currencies (434), the company setup (435), the numbering series (436), the bank accounts (437, card 438) and the
-- countries (439).
-- Catalogue rows, queries, menu nodes, the demo roles' rights, message texts and demo rows.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (110, 'Обекти', 'Business groups', NULL, 'TfEdBGroups', 'Name', 0),
    (112, 'Типове обекти', 'Business-group types', NULL, 'TfBaseEditGridSmall', NULL, 0),
    (124, 'Копиране на таблици', 'Copy tables', NULL, 'TfCopyTables', NULL, 0),
    (140, 'Валутни курсове', 'Currency rates', NULL, 'TfEdCurrencyRates', NULL, 0),
    (150, 'Градове', 'Cities', NULL, 'TfBaseEditGridSmall', NULL, 0),
    (431, 'Компании', 'Companies', NULL, 'TfBrCompany', NULL, 0),
    (432, 'Компания', 'Company', NULL, 'TfEdCompany', 'Id;Name', 0),
    (433, 'Нова компания', 'New company', NULL, 'TfCopyCompanyWizard', NULL, 0),
    (434, 'Валути', 'Currencies', NULL, 'TfBrCurrency', NULL, 0),
    (435, 'Настройки на компанията', 'Company setup', NULL, 'TfEdCompanySetup', 'Id', 0),
    (436, 'Числови серии', 'Numbering series', NULL, 'TfEdSeriesNo', NULL, 0),
    (437, 'Парични сметки', 'Bank accounts', NULL, 'TfBaseBrowseCard', NULL, 0),
    (438, 'Парична сметка', 'Bank account', NULL, 'TfEdBankAccount', 'Id;Name', 0),
    (439, 'Държави', 'Countries', NULL, 'TfBaseEditGridSmall', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (110, 110, 0, 'Обекти', 'N_BusinessGroup', 'Comp_Id;Id',
-- (the names of the company and of the serving group are read by subqueries: the query names one table, so its
-- fields need no table before them). The groups of the session's company; SYSADMIN, who manages several companies,
-- reads every company's, and the company list's "Oбекти" filters them to its row's company.
'SELECT N_BusinessGroup.Id, N_BusinessGroup.Comp_Id,
       (SELECT c.Name FROM N_Company c WHERE c.Id = N_BusinessGroup.Comp_Id) AS CompanyName, N_BusinessGroup.Name,
       N_BusinessGroup.BusinessGroupType_Id,
       (SELECT t.Name FROM N_BusinessgroupType t WHERE t.Id = N_BusinessGroup.BusinessGroupType_Id)
           AS BusinessGroupType_Name,
       N_BusinessGroup.City_ID, (SELECT c.Name FROM N_City c WHERE c.Id = N_BusinessGroup.City_ID) AS City_Name,
       N_BusinessGroup.City, N_BusinessGroup.Address,
       N_BusinessGroup.ContactAdress, N_BusinessGroup.MOL, N_BusinessGroup.Bulstat, N_BusinessGroup.TaxNo,
       N_BusinessGroup.Phone, N_BusinessGroup.Phone2, N_BusinessGroup.E_Mail, N_BusinessGroup.FaxNo,
       N_BusinessGroup.GlobalLocationNo, N_BusinessGroup.BankName, N_BusinessGroup.BankCode,
       N_BusinessGroup.BankAccount, N_BusinessGroup.CompanyPFLogo, N_BusinessGroup.ShoweShopQuantity,
       N_BusinessGroup.SrvStoreBG_Id,
       (SELECT s.Name FROM N_BusinessGroup s WHERE s.Comp_Id = N_BusinessGroup.Comp_Id
                                              AND s.Id = N_BusinessGroup.SrvStoreBG_Id) AS SrvStoreBG_Name,
       N_BusinessGroup.PrintShipmentDoc, N_BusinessGroup.UseShelfs, N_BusinessGroup.DefaultShelf_Code,
       N_BusinessGroup.StartWorkTime, N_BusinessGroup.EndWorkTime, N_BusinessGroup.ContactPerson,
       N_BusinessGroup.ContactPhone, N_BusinessGroup.IsStore, N_BusinessGroup.Active, N_BusinessGroup.C_User_Id,
       N_BusinessGroup.C_DateTime
FROM N_BusinessGroup WITH(NOLOCK)
WHERE (N_BusinessGroup.Comp_Id = @Comp_Id OR @isAdmin = 1)',
 'N_BusinessGroup.Comp_Id, N_BusinessGroup.Id'),
    (112, 112, 0, 'Типове обекти', 'N_BusinessgroupType', 'Id',
'SELECT N_BusinessgroupType.Id, N_BusinessgroupType.Name, N_BusinessgroupType.C_User_Id, N_BusinessgroupType.C_DateTime
FROM N_BusinessgroupType WITH(NOLOCK)', 'Id'),
    (140, 140, 0, 'Валутни курсове', 'N_CurrencyRate', 'Id',
'SELECT N_CurrencyRate.Id, N_CurrencyRate.Comp_Id, N_CurrencyRate.Currency_Id, N_Currency.Name AS N_Currency_Name,
       N_CurrencyRate.StartingDate, N_CurrencyRate.Rate, N_CurrencyRate.C_User_Id, N_CurrencyRate.C_DateTime
FROM N_CurrencyRate WITH(NOLOCK)
LEFT JOIN N_Currency WITH(NOLOCK) ON N_Currency.Id = N_CurrencyRate.Currency_Id
WHERE N_CurrencyRate.Comp_Id = @Comp_Id', 'Currency_Id, StartingDate'),
    (150, 150, 0, 'Градове', 'N_City', 'Id',
'SELECT N_City.Id, N_City.Name, N_City.PostCode, N_City.Country_Name, N_City.C_User_Id, N_City.C_DateTime
FROM N_City WITH(NOLOCK)', 'Name'),
    (431, 431, 0, 'Компании', 'N_Company', 'Id',
'SELECT N_Company.Id, N_Company.Name, N_Company.Bulstat, N_Company.TaxNo, N_Company.Mol, N_Company.City,
       N_Company.Address, N_Company.Phone, N_Company.Active
FROM N_Company WITH(NOLOCK)', 'Id'),
    (432, 432, 0, 'Компания', 'N_Company', 'Id',
'SELECT N_Company.Id, N_Company.Name, N_Company.Mol, N_Company.Bulstat, N_Company.TaxNo, N_Company.Address,
       N_Company.Address2, N_Company.Phone, N_Company.Phone2, N_Company.e_mail, N_Company.web_site, N_Company.FaxNo,
       N_Company.City_Id, N_City.Name AS N_City_Name, N_City.Country_Name AS N_Country_Name, N_Company.Name_ENG,
       N_Company.Address_ENG, N_Company.Address2_ENG, N_Company.MOL_ENG, N_Company.Bank_Name, N_Company.Bank_Branch,
       N_Company.Bank_Code, N_Company.Bank_Account, N_Company.IBAN_Code, N_Company.Bank_Name_ENG,
       N_Company.Bank_Branch_ENG, N_Company.GlobalLocationNo, N_Company.Active, N_Company.C_User_Id,
       N_Company.C_DateTime
FROM N_Company WITH(NOLOCK)
LEFT JOIN N_City WITH(NOLOCK) ON N_City.Id = N_Company.City_Id', 'N_Company.Id'),
    (433, 433, 0, 'Нова компания', 'N_Company', 'Id',
'SELECT N_Company.Id, N_Company.Name FROM N_Company WITH(NOLOCK)', 'Id'),
    (434, 434, 0, 'Валути', 'N_Currency', 'Id',
'SELECT N_Currency.Id, N_Currency.Name, N_Currency.Name_ENG, N_Currency.Symbol, N_Currency.C_User_Id,
       N_Currency.C_DateTime
FROM N_Currency WITH(NOLOCK)', 'Id'),
    (435, 435, 0, 'Настройки на компанията', 'C_CompanySetup', 'Id',
'SELECT C_CompanySetup.*
FROM C_CompanySetup WITH(NOLOCK)
WHERE C_CompanySetup.Id = @Comp_Id', 'Id'),
    (436, 436, 0, 'Числови серии', 'N_Series', 'Id',
'SELECT N_Series.Id, N_Series.Comp_Id, N_Series.Description, N_Series.Prefix, N_Series.NoLength, N_Series.StartNo,
       N_Series.Active, N_Series.C_User_Id, N_Series.C_DateTime
FROM N_Series WITH(NOLOCK)
WHERE N_Series.Comp_Id = @Comp_Id', 'Id'),
    (437, 437, 0, 'Парични сметки', 'N_BankAccount', 'Comp_Id;Id',
'SELECT N_BankAccount.Id, N_BankAccount.Comp_Id, N_BankAccount.Name, N_BankAccount.Currency_Id, N_BankAccount.IBAN,
       N_BankAccount.Min_Balance, N_BankAccount.Blocked
FROM N_BankAccount WITH(NOLOCK)
WHERE N_BankAccount.Comp_Id = @Comp_Id', 'Id'),
    (438, 438, 0, 'Парична сметка', 'N_BankAccount', 'Comp_Id;Id',
'SELECT N_BankAccount.Id, N_BankAccount.Comp_Id, N_BankAccount.Name, N_BankAccount.Name2, N_BankAccount.Currency_Id,
       N_BankAccount.Min_Balance, N_BankAccount.G_LBankAccountNo, CAST(0 AS DECIMAL(18, 2)) AS Balance,
       CAST(0 AS DECIMAL(18, 2)) AS BalanceCompany, CAST(0 AS DECIMAL(18, 2)) AS BalanceCompany_LCY,
       N_BankAccount.AutoPrintFisCheck, N_BankAccount.BalanceCheckLevel, N_BankAccount.IBAN, N_BankAccount.BankBranchNo,
       N_BankAccount.Blocked, N_BankAccount.PhoneNo, N_BankAccount.FaxNo, N_BankAccount.E_Mail, N_BankAccount.HomePage,
       N_BankAccount.Contact, N_BankAccount.Address, N_BankAccount.Address2, N_BankAccount.City_Id,
       N_BankAccount.Country_Id, N_BankAccount.C_User_Id, N_BankAccount.C_DateTime
FROM N_BankAccount WITH(NOLOCK)
WHERE N_BankAccount.Comp_Id = @Comp_Id', 'Id'),
    (439, 439, 0, 'Държави', 'N_Country', 'Id',
'SELECT N_Country.Id, N_Country.Name, N_Country.Name_ENG, N_Country.C_User_Id, N_Country.C_DateTime
FROM N_Country WITH(NOLOCK)', 'Name');

-- The menu: the organisation's folder in the nomenclatures' tree; the cards and the wizard under it too (a screen
-- opened by FormID takes its rights from its node). The screens of the base's own classes (the types 112, the cities
-- 150, the countries 439, the bank accounts' list 437) have no node (the wizard's choices, the contragent card's
-- country, the card's list): the menu tree's rows of no node give them the rights of their rows below.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4400, 0, 4, 0, 'Организация', 'Organisation', 8),
    (4401, 4400, 4, 431, 'Компании', 'Companies', 0),
    (4402, 4400, 4, 432, 'Компания', 'Company', 1),
    (4403, 4400, 4, 433, 'Нова компания', 'New company', 2),
    (4404, 4400, 4, 110, 'Обекти', 'Business groups', 3),
    (4407, 4400, 4, 435, 'Настройки на компанията', 'Company setup', 6),
    (4408, 4400, 4, 434, 'Валути', 'Currencies', 7),
    (4409, 4400, 4, 140, 'Валутни курсове', 'Currency rates', 8),
    (4410, 4400, 4, 436, 'Числови серии', 'Numbering series', 9),
    (4412, 4400, 4, 438, 'Парична сметка', 'Bank account', 11),
    (4413, 4400, 4, 124, 'Копиране на таблици', 'Copy tables', 12);

-- Rights of the demo roles: the administrators everything; sales and store read the currencies, their rates, the
-- cities, the countries, the types and the bank accounts; sales keep the business groups as before, the store sees
-- its own one.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (110, 112, 124, 140, 150, 431, 432, 433, 434, 435, 436, 437, 438, 439)) f;

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT r.Comp_Id, r.Role_Id, f.Id, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id, 'SALES' AS Role_Id UNION ALL SELECT '1', 'STORE' UNION ALL SELECT '2', 'SALES') r,
     (SELECT Id FROM S_FormList WHERE Id IN (112, 140, 150, 434, 437, 438, 439)) f;

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'SALES', 110, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 110, 1, 0, 0, 0, 0, 1, 0, 0, 0, 'Id,=,<#Param(BUSINESSGROUP_ID)#>,'),
    ('2', 'SALES', 110, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

-- The tables the copy of a company offers, by the query that names each.
INSERT INTO S_CopyTableSetup (ID, Description) VALUES
    (540, 'Отстъпкови групи на артикули'),
    (470, 'Отстъпкови групи на контрагенти'),
    (430, 'Ценови групи'),
    (330, 'Производители'),
    (610, 'Продуктови групи'),
    (2180, 'Продуктови класове'),
    (437, 'Парични сметки');

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_DeleteCurrentCompany', 'Не може да изтриете компанията, в която сте влезли!', 'You cannot delete the company you are logged in to!'),
    ('que_DeleteCompanyConfirm', 'Компанията и всички нейни данни ще бъдат изтрити!''+#13#10+''Желаете ли да продължите?', 'The company and all its data will be deleted!''+#13#10+''Do you want to go on?'),
    ('err_PasswordNotConfirmed', 'Паролата не е потвърдена правилно!', 'The password is not confirmed!'),
    ('err_CompanyCopyError', 'Грешка при създаване на компанията!', 'The company could not be created!'),
    ('msg_CopyCompanySuccessfull', 'Компанията е създадена успешно.', 'The company has been created.'),
    ('err_CopyTableCompany', 'Не може да копирате таблици в текущата компания!', 'You cannot copy tables into the current company!'),
    ('err_CompanyExists', 'Компания с код %1 вече съществува!', 'A company with the code %1 exists already!'),
    ('err_CompanyHasDocuments', 'Компанията има документи и не може да бъде изтрита (%1)!', 'The company has documents and cannot be deleted (%1)!');

-- ---- Demo rows ----------------------------------------------------------------------------------------------------

INSERT INTO N_City (Id, Name, PostCode, Country_Name, C_User_Id, C_DateTime) VALUES
    ('СОФ', 'София', '1000', 'България', 'SYSADMIN', '20240105'),
    ('ПЛД', 'Пловдив', '4000', 'България', 'SYSADMIN', '20240105'),
    ('ВАР', 'Варна', '9000', 'България', 'SYSADMIN', '20240105'),
    ('БУР', 'Бургас', '8000', 'България', 'SYSADMIN', '20240105'),
    ('РУС', 'Русе', '7000', 'България', 'SYSADMIN', '20240105');

INSERT INTO N_Country (Id, Name, Name_ENG, C_User_Id, C_DateTime) VALUES
    ('BG', 'България', 'Bulgaria', 'SYSADMIN', '20240105'),
    ('AT', 'Австрия', 'Austria', 'SYSADMIN', '20240105'),
    ('DE', 'Германия', 'Germany', 'SYSADMIN', '20240105'),
    ('GR', 'Гърция', 'Greece', 'SYSADMIN', '20240105'),
    ('IT', 'Италия', 'Italy', 'SYSADMIN', '20240105'),
    ('MK', 'Северна Македония', 'North Macedonia', 'SYSADMIN', '20240105'),
    ('RO', 'Румъния', 'Romania', 'SYSADMIN', '20240105'),
    ('RS', 'Сърбия', 'Serbia', 'SYSADMIN', '20240105'),
    ('TR', 'Турция', 'Turkey', 'SYSADMIN', '20240105');

INSERT INTO N_BusinessgroupType (Id, Name, C_User_Id, C_DateTime) VALUES
    ('ОФИС', 'Офис', 'SYSADMIN', '20240105'),
    ('СКЛАД', 'Склад', 'SYSADMIN', '20240105'),
    ('МАГАЗИН', 'Магазин', 'SYSADMIN', '20240105'),
    ('СЕРВИЗ', 'Сервиз', 'SYSADMIN', '20240105');

UPDATE N_Company SET City_Id = 'СОФ', e_mail = Email, Phone2 = '+359 2 974 1121', FaxNo = '+359 2 974 1129',
       web_site = 'www.demotrade.bg', Name_ENG = 'Demo Trade Ltd.', MOL_ENG = 'Georgi Iliev',
       Address_ENG = '115 Tsarigradsko shose Blvd., fl. 3', Bank_Name = 'Първа инвестиционна банка',
       Bank_Branch = 'София - Младост', Bank_Code = 'FINVBGSF', Bank_Account = 'BG18FINV91501017334961',
       IBAN_Code = 'BG18FINV91501017334961', Bank_Name_ENG = 'First Investment Bank', GlobalLocationNo = '3800123400004'
WHERE Id = '1';
UPDATE N_Company SET City_Id = 'СОФ', e_mail = Email, web_site = 'www.avtovitosha.bg',
       Name_ENG = 'Avtocentar Vitosha JSC', Bank_Name = 'УниКредит Булбанк', Bank_Code = 'UNCRBGSF',
       Bank_Account = 'BG80UNCR70001522347815', IBAN_Code = 'BG80UNCR70001522347815'
WHERE Id = '2';

UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'ОФИС', City_ID = 'СОФ', MOL = 'Георги Стоянов Илиев',
       Phone = '+359 2 974 1120', E_Mail = 'office@demotrade.bg', StartWorkTime = '18991230 09:00:00',
       EndWorkTime = '18991230 18:00:00', ContactPerson = 'Георги Илиев', ContactPhone = '+359 2 974 1120'
WHERE Comp_Id = '1' AND Id = '1';
UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'СКЛАД', City_ID = 'ПЛД', MOL = 'Мария Христова Димитрова',
       Phone = '+359 32 640 210', UseShelfs = 1, DefaultShelf_Code = 'A-01', PrintShipmentDoc = 1
WHERE Comp_Id = '1' AND Id = '2';
UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'МАГАЗИН', City_ID = 'ВАР', ShoweShopQuantity = 1,
       SrvStoreBG_Id = '2', Phone = '+359 52 601 330'
WHERE Comp_Id = '1' AND Id = '3';
UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'ОФИС', City_ID = 'СОФ' WHERE Comp_Id = '2' AND Id = '1';
UPDATE N_BusinessGroup SET BusinessGroupType_Id = 'СЕРВИЗ', City_ID = 'СОФ' WHERE Comp_Id = '2' AND Id = '2';

UPDATE C_CompanySetup SET Currency_ACY = 'EUR', AbsoluteSeries_Id = 'ABS', AllowNegativeQTY = 0,
       CheckSalePostDate = 1, DirectPayLimit = 10000, UseThousandSeparator = 1
WHERE Id = '1';
UPDATE C_CompanySetup SET Currency_ACY = 'EUR', AbsoluteSeries_Id = 'ABS2', AllowNegativeQTY = 1 WHERE Id = '2';

UPDATE N_Currency SET Name_ENG = 'Bulgarian lev' WHERE Id = 'BGN';
UPDATE N_Currency SET Name_ENG = 'Euro' WHERE Id = 'EUR';
UPDATE N_Currency SET Name_ENG = 'US dollar' WHERE Id = 'USD';

-- The lev is tied to the euro; the dollar moves during 2024.
INSERT INTO N_CurrencyRate (Id, Comp_Id, Currency_Id, StartingDate, Rate, C_User_Id, C_DateTime) VALUES
    ('CR-1-EUR-20240101', '1', 'EUR', '20240101', 1.95583, 'SYSADMIN', '20240102'),
    ('CR-1-USD-20240101', '1', 'USD', '20240101', 1.76840, 'SYSADMIN', '20240102'),
    ('CR-1-USD-20240401', '1', 'USD', '20240401', 1.81220, 'SYSADMIN', '20240401'),
    ('CR-1-USD-20240701', '1', 'USD', '20240701', 1.80110, 'SYSADMIN', '20240701'),
    ('CR-1-USD-20241001', '1', 'USD', '20241001', 1.75380, 'SYSADMIN', '20241001'),
    ('CR-2-EUR-20240101', '2', 'EUR', '20240101', 1.95583, 'SYSADMIN', '20240102'),
    ('CR-2-USD-20240101', '2', 'USD', '20240101', 1.76840, 'SYSADMIN', '20240102');

INSERT INTO N_BankAccount (Id, Comp_Id, Name, Name2, Currency_Id, Min_Balance, G_LBankAccountNo, AutoPrintFisCheck,
                           BalanceCheckLevel, IBAN, BankBranchNo, Blocked, PhoneNo, E_Mail, Contact, Address, City_Id,
                           C_User_Id, C_DateTime) VALUES
    ('КАСА-СОФ', '1', 'Каса София', NULL, 'BGN', 0, '501', 1, 1, NULL, NULL, 0, '+359 2 974 1120', NULL,
     'Георги Илиев', 'бул. „Цариградско шосе“ 115', 'СОФ', 'SYSADMIN', '20240105'),
    ('ФИБ-BGN', '1', 'Първа инвестиционна банка - BGN', 'FIB BGN', 'BGN', 500, '503', 0, 2, 'BG18FINV91501017334961',
     'FINVBGSF', 0, '+359 2 817 1100', 'office@fibank.bg', 'Петя Колева', 'ул. „Драган Цанков“ 37', 'СОФ',
     'SYSADMIN', '20240105'),
    ('ФИБ-EUR', '1', 'Първа инвестиционна банка - EUR', 'FIB EUR', 'EUR', 0, '504', 0, 1, 'BG52FINV91501417334962',
     'FINVBGSF', 0, '+359 2 817 1100', NULL, NULL, NULL, 'СОФ', 'SYSADMIN', '20240105'),
    ('КАСА', '2', 'Каса автосалон', NULL, 'BGN', 0, '501', 1, 1, NULL, NULL, 0, NULL, NULL, NULL, NULL, 'СОФ',
     'SYSADMIN', '20240105');

-- The cash and bank accounts the payment methods of each business group pay into (the funds transfers' receipts
-- choose among them): each group's cash method its own cash box, the bank and card methods the company's bank account.
INSERT INTO N_BankAccount (Id, Comp_Id, Name, Currency_Id, Min_Balance, G_LBankAccountNo, AutoPrintFisCheck,
                           BalanceCheckLevel, Blocked, Contact, Address, City_Id, C_User_Id, C_DateTime) VALUES
    ('КАСА-ПЛД', '1', 'Каса склад Пловдив', 'BGN', 0, '501', 1, 1, 0, 'Мария Димитрова', 'ул. „Кукленско шосе“ 17', 'ПЛД',
     'SYSADMIN', '20240105'),
    ('КАСА-ВН', '1', 'Каса магазин Варна', 'BGN', 0, '501', 1, 1, 0, 'Елена Маринова',
     'бул. „Владислав Варненчик“ 186', 'ВАР', 'SYSADMIN', '20240105');
UPDATE N_CashBankOperation SET BankAccount_Id = CASE
        WHEN PaymentMethod_Id <> 'В БРОЙ' THEN (CASE WHEN Comp_Id = '1' THEN 'ФИБ-BGN' END)
        WHEN Comp_Id = '2' THEN 'КАСА'
        WHEN BusinessGroup_Id = '2' THEN 'КАСА-ПЛД'
        WHEN BusinessGroup_Id = '3' THEN 'КАСА-ВН'
        ELSE 'КАСА-СОФ' END;
