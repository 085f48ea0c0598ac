-- The CRM contacts: their list (2900, also the chooser of the mail composer and of other screens), their card
-- (2901) and the characteristics (2960); the menu folder "CRM" of the area "Маркетинг", the rights of the demo
-- roles, the numbering series and setup of both companies, demo contacts with characteristics and the copy
-- template of a contact into a new contragent (2901 to 411).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2900, 'Контакти', 'Contacts', NULL, 'TfBrContacts', NULL, 0),
    (2901, 'Контакт', 'Contact', NULL, 'TfEdContacts', 'Id;FullName', 0),
    (2960, 'Характеристики на контакти', 'Contact characteristics', NULL, 'TfEdCRMCharacteristic', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2900, 2900, 0, 'Контакти', 'N_CRMContacts', 'Comp_Id;Id',
'SELECT dv_CRMContacts.Id, dv_CRMContacts.Comp_Id, dv_CRMContacts.Title, dv_CRMContacts.FullName,
       dv_CRMContacts.FirstName, dv_CRMContacts.MiddleName, dv_CRMContacts.LastName, dv_CRMContacts.Contragent_Id,
       dv_CRMContacts.Contragent_Code, dv_CRMContacts.Contragent_Name, dv_CRMContacts.Position,
       dv_CRMContacts.Department, dv_CRMContacts.N_WorkArea_Description, dv_CRMContacts.SalesPerson_Name,
       dv_CRMContacts.Phone_Office, dv_CRMContacts.Phone_Mobile, dv_CRMContacts.EMail AS EMAIL,
       dv_CRMContacts.City_Name, dv_CRMContacts.Address, dv_CRMContacts.DoNotCall, dv_CRMContacts.DoNotSendEmail,
       dv_CRMContacts.CreateDate
FROM dv_CRMContacts WITH(NOLOCK)
WHERE dv_CRMContacts.Comp_Id = @Comp_Id', 'Id'),
    (2901, 2901, 0, 'Контакт', 'N_CRMContacts', 'Comp_Id;Id',
'SELECT N_CRMContacts.*, dv_CRMContacts.FullName, dv_CRMContacts.Contragent_Code, dv_CRMContacts.Contragent_Name,
       dv_CRMContacts.Contragent_BULSTAT AS _Contragent_BulstatEGN, dv_CRMContacts.City_Name,
       dv_CRMContacts.CityOther_Name, dv_CRMContacts.SalesPerson_Name
FROM N_CRMContacts WITH(NOLOCK)
LEFT JOIN dv_CRMContacts WITH(NOLOCK) ON dv_CRMContacts.Comp_Id = N_CRMContacts.Comp_Id
                                     AND dv_CRMContacts.Id = N_CRMContacts.Id
WHERE N_CRMContacts.Comp_Id = @Comp_Id', 'N_CRMContacts.Id'),
    (2960, 2960, 0, 'Характеристики на контакти', 'N_CRMCharacteristic', 'Comp_Id;Id',
'SELECT N_CRMCharacteristic.Id, N_CRMCharacteristic.Comp_Id, N_CRMCharacteristic.Description,
       N_CRMCharacteristic.C_User_Id, N_CRMCharacteristic.C_datetime
FROM N_CRMCharacteristic WITH(NOLOCK)
WHERE N_CRMCharacteristic.Comp_Id = @Comp_Id', 'Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (320, 0, 11, 0, 'CRM', 'CRM', 0),
    (321, 320, 11, 2900, 'Контакти', 'Contacts', 0),
    (322, 320, 11, 2901, 'Контакт', 'Contact', 1),
    (329, 320, 11, 2960, 'Характеристики на контакти', 'Contact characteristics', 9);

-- The administrators and the sales people keep the contacts; the store role has no CRM screen.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2900, 2901, 2960)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'SALES', f.Id, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2900, 2901, 2960)) f;

-- The codes of new contacts and campaigns: a series each per company, numbered per business group.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('CRMK1', '1', 'CRM контакти', 'КТ', 8, 1, 1),
    ('CRMC1', '1', 'CRM кампании', 'КМ', 8, 1, 1),
    ('CRMK2', '2', 'CRM контакти', 'КТ', 8, 1, 1),
    ('CRMC2', '2', 'CRM кампании', 'КМ', 8, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('CRMK1', '1', 4),
    ('CRMK1', '2', 0),
    ('CRMK1', '3', 0),
    ('CRMC1', '1', 1),
    ('CRMK2', '1', 2),
    ('CRMK2', '2', 0),
    ('CRMC2', '1', 1);
INSERT INTO C_CRMSetup (Id, ContactsSeries_Id, CampaignsSeries_Id, C_User_Id, C_datetime) VALUES
    ('1', 'CRMK1', 'CRMC1', 'SYSADMIN', '20240110'),
    ('2', 'CRMK2', 'CRMC2', 'SYSADMIN', '20240110');

INSERT INTO N_CRMCharacteristic (Id, Comp_Id, Description, C_User_Id, C_datetime) VALUES
    ('КЛЮЧ', '1', 'Ключов клиент', 'SYSADMIN', '20240110'),
    ('БЮЛ', '1', 'Абонат на бюлетина', 'SYSADMIN', '20240110'),
    ('ИЗЛ', '1', 'Посетител на изложение', 'SYSADMIN', '20240110'),
    ('ФЛОТ', '2', 'Фирмен автопарк', 'SYSADMIN', '20240110'),
    ('ТД', '2', 'Желае тест драйв', 'SYSADMIN', '20240110'),
    ('ЛИЗ', '2', 'Интерес към лизинг', 'SYSADMIN', '20240110');

INSERT INTO N_CRMContacts (Id, Comp_Id, Title, FirstName, MiddleName, LastName, Contragent_Id, Position, Department,
                           N_WorkArea_Description, SalesPerson_Id, Phone_Mobile, Phone_Office, City_Id, Address,
                           ZIPCode, EMail, LeadSource, User_Id, CreateDate, Characteristics, C_User_Id,
                           C_datetime) VALUES
    ('КТ000001', '1', 0, 'Николай', 'Петров', 'Стоянов', '1', 'Управител', 'Управление', 'Търговия на едро',
     'ТП-01', '+359888123456', '032634121', 'ПЛД', 'бул. Цар Борис III Обединител 12', '4000',
     'n.stoyanov@trakia-trade.bg', 'Изложение', 'SYSADMIN', '20240115', '''КЛЮЧ'',''ИЗЛ''', 'SYSADMIN',
     '20240115'),
    ('КТ000002', '1', 1, 'Елена', NULL, 'Маринова', '2', 'Снабдител', 'Доставки', 'Строителство', 'ТП-02',
     '+359878555010', '052601331', 'ВАР', 'ул. Девня 24', '9000', 'e.marinova@stroyinvest.bg', 'Препоръка',
     'SYSADMIN', '20240118', '''БЮЛ''', 'SYSADMIN', '20240118'),
    ('КТ000003', '1', 0, 'Димитър', 'Иванов', 'Колев', '3', 'Агроном', NULL, 'Земеделие', 'ТП-01',
     '+359897700112', NULL, 'РУС', 'ул. Придунавски булевард 5', '7000', 'd.kolev@dunav.bg', 'Уебсайт', 'DEMO',
     '20240202', NULL, 'DEMO', '20240202'),
    ('КТ000004', '1', 1, 'Силвия', NULL, 'Тодорова', '5', 'Логистик', 'Транспорт', 'Логистика', 'ТП-02',
     '+359886404040', '029451021', 'СОФ', 'ул. Околовръстен път 270', '1000', 's.todorova@balkanlog.bg',
     'Изложение', 'DEMO', '20240305', '''КЛЮЧ'',''БЮЛ'',''ИЗЛ''', 'DEMO', '20240305'),
    ('КТ000001', '2', 0, 'Петър', 'Славов', 'Димов', '7', 'Управител автопарк', 'Транспорт', 'Автомобили',
     'ПК-01', '+359888909090', '029624041', 'СОФ', 'бул. Черни връх 51', '1000', 'p.dimov@avtovitosha.bg',
     'Автосалон', 'SYSADMIN', '20240120', '''ФЛОТ'',''ЛИЗ''', 'SYSADMIN', '20240120'),
    ('КТ000002', '2', 1, 'Ралица', NULL, 'Георгиева', NULL, NULL, NULL, NULL, 'ПК-01', '+359899121314', NULL,
     'СОФ', 'ж.к. Люлин 5, бл. 512', '1336', 'r.georgieva@abv.bg', 'Автосалон', 'DEMO', '20240214', '''ТД''',
     'DEMO', '20240214');

-- A contact made a contragent ("Създай Контрагент" of the card): its name, address, phones, e-mail and city.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-2901-411-1', '1', 'Контрагент от контакт', 2901, 411, NULL, 0),
    ('CT-2901-411-2', '2', 'Контрагент от контакт', 2901, 411, NULL, 0);
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 0, 0, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 1 AS Line_No, 'FullName' AS Src, 'Name' AS Trg UNION ALL
      SELECT 2, 'Address', 'Address' UNION ALL
      SELECT 3, 'Phone_Office', 'PhoneNo' UNION ALL
      SELECT 4, 'Phone_Mobile', 'MobileNo' UNION ALL
      SELECT 5, 'Fax', 'Fax' UNION ALL
      SELECT 6, 'EMail', 'E_Mail' UNION ALL
      SELECT 7, 'City_Name', 'City_Name' UNION ALL
      SELECT 8, 'WebSite', 'web_site' UNION ALL
      SELECT 9, 'FullName', 'ContactPerson') m
WHERE h.SrcForm_Id = 2901 AND h.TrgForm_Id = 411;

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CRMContactWithoutCode', 'В настройката на CRM няма серия за контакти. Въведете код на контакта.',
     'The CRM setup has no series for contacts. Type the contact''s code.'),
    ('err_CRMContactSeries', 'Не може да се вземе следващ номер от серията за контакти.',
     'The next number of the contacts'' series could not be taken.');
