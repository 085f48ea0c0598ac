-- The dealer edition's CRM screens: the dealer contact list (860330) and card (860331) with the owned vehicles,
-- the interests and the client's activities as datasets 1 to 3, the log of a contact's changes (860910, opened by
-- the card), the activity list and card of the edition (860180/860181, the CRM classes until the edition has its
-- own), the activities calendar (860170), the contragent list and card (860420/860421), the after-sale calls
-- (860175) and the user list and card (860424/860425): catalogue rows, queries, the menu folder "CRM (дилър)" of the
-- area "Маркетинг", rights of the demo roles, the secret columns of the user card, demo rows of company 2 and the
-- edition's message texts.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860330, 'Контакти (дилър)', 'Contacts (dealer)', NULL, 'TfBrContacts', NULL, 0),
    (860331, 'Контакт (дилър)', 'Contact (dealer)', NULL, 'TfEdContactsVostrel', 'Id;FullName', 0),
    (860910, 'История на промените на контакт', 'Contact change log', NULL, 'TfBaseBrowse', NULL, 0),
    (860180, 'Дейности (дилър)', 'Activities (dealer)', NULL, 'TfBrActivities', NULL, 0),
    (860181, 'Дейност (дилър)', 'Activity (dealer)', NULL, 'TfEdActivities', 'Subject', 0),
    (860170, 'Календар на дейностите (дилър)', 'Activities calendar (dealer)', NULL, 'TfEdActivitiesCalendarVostrel',
     NULL, 0),
    (860420, 'Контрагенти (дилър)', 'Contragents (dealer)', NULL, 'TfBrContragentListVostrel', NULL, 0),
    (860421, 'Контрагент (дилър)', 'Contragent (dealer)', NULL, 'TfEdContragent', 'Code;Name', 0),
    (860175, 'Обаждания за щастлив клиент', 'After-sale client calls', NULL, 'TfEdSaleClientContactVostrel', NULL,
     0),
    (860424, 'Потребители (дилър)', 'Users (dealer)', NULL, 'TfBrUsers', NULL, 0),
    (860425, 'Потребител (дилър)', 'User (dealer)', NULL, 'TfEdUsersVostrel', 'Id;N_Employee_Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860330, 860330, 0, 'Контакти (дилър)', 'N_CRMContacts', 'Comp_Id;Id',
'SELECT dv_CRMContacts.Id, dv_CRMContacts.Comp_Id, dv_CRMContacts.Title, dv_CRMContacts.FullName,
       dv_CRMContacts.FirstName, dv_CRMContacts.MiddleName, dv_CRMContacts.LastName,
       dv_CRMContacts.Contragent_Id, dv_CRMContacts.Contragent_Code, dv_CRMContacts.Contragent_Name,
       dv_CRMContacts._Contragent_BulstatEGN, dv_CRMContacts._IndividualOrEntityPerson,
       dv_CRMContacts.Phone_Mobile, dv_CRMContacts.Phone_Home, dv_CRMContacts.Phone_Office,
       dv_CRMContacts.EMail AS EMAIL, dv_CRMContacts.City_Name, dv_CRMContacts.Address,
       dv_CRMContacts.SalesPerson_Name, dv_CRMContacts._Dealer_Id, dv_CRMContacts._FromDealer,
       dv_CRMContacts.User_Id, dv_CRMContacts.CreateDate
FROM dv_CRMContacts_VKLD dv_CRMContacts WITH(NOLOCK)
WHERE dv_CRMContacts.Comp_Id = @Comp_Id', 'Id'),
    (860331, 860331, 0, 'Контакт (дилър)', 'N_CRMContacts', 'Comp_Id;Id',
'SELECT N_CRMContacts.Id, N_CRMContacts.Comp_Id, N_CRMContacts.Title, N_CRMContacts.FirstName,
       N_CRMContacts.MiddleName, N_CRMContacts.LastName, N_CRMContacts.Contragent_Id, N_CRMContacts.Position,
       N_CRMContacts.Department, N_CRMContacts.N_WorkArea_Description, N_CRMContacts.SalesPerson_Id,
       N_CRMContacts.Phone_Home, N_CRMContacts.Phone_Mobile, N_CRMContacts.Phone_Office, N_CRMContacts.Fax,
       N_CRMContacts.DoNotCall, N_CRMContacts.DoNotSendEmail, N_CRMContacts.City_Id, N_CRMContacts.Address,
       N_CRMContacts.ZIPCode, N_CRMContacts.CityOther_Id, N_CRMContacts.AddressOther, N_CRMContacts.ZIPCode_Other,
       N_CRMContacts.EMail, N_CRMContacts.EMail_Other, N_CRMContacts.WebSite, N_CRMContacts.LeadSource,
       N_CRMContacts.Campaign_ID, N_CRMContacts.Assistant, N_CRMContacts.AssistantPhone, N_CRMContacts.User_Id,
       N_CRMContacts.CreateDate, N_CRMContacts.Description, N_CRMContacts.Characteristics,
       N_CRMContacts._IndividualOrEntityPerson, N_CRMContacts.BulstatEGN AS _Contragent_BulstatEGN,
       N_CRMContacts._VATRegistrationNo, N_CRMContacts._Comment, N_CRMContacts.EshopUserName,
       N_CRMContacts._UnknownEmail, N_CRMContacts.DoNotSendOffers, N_CRMContacts._DocumentForMarketingMsg,
       N_CRMContacts.CustomerContactViaPhone, N_CRMContacts.CustomerContactViaFax,
       N_CRMContacts.CustomerContactViaEMail, N_CRMContacts.CustomerContactViaPost, N_CRMContacts.SocioProffCategory,
       N_CRMContacts.MaritalStatus, N_CRMContacts.AgeByGroup, N_CRMContacts.DateOfBirth, N_CRMContacts.ChildrenCount,
       N_CRMContacts.Profession, N_CRMContacts._Dealer_Id, N_CRMContacts._FromDealer, N_CRMContacts._CustomerOfVKLD,
       N_CRMContacts.C_User_Id, N_CRMContacts.C_datetime,
       dv_CRMContacts.FullName, dv_CRMContacts.Contragent_Code, dv_CRMContacts.Contragent_Name,
       dv_CRMContacts.City_Name, dv_CRMContacts.CityOther_Name, dv_CRMContacts.SalesPerson_Name
FROM N_CRMContacts WITH(NOLOCK)
LEFT JOIN dv_CRMContacts WITH(NOLOCK) ON dv_CRMContacts.Comp_Id = N_CRMContacts.Comp_Id
                                     AND dv_CRMContacts.Id = N_CRMContacts.Id
WHERE N_CRMContacts.Comp_Id = @Comp_Id', 'N_CRMContacts.Id'),
    (860332, 860331, 1, 'Притежавани автомобили', 'N_CRMContactVehiclesVostrel', 'Id',
'SELECT N_CRMContactVehiclesVostrel.*
FROM N_CRMContactVehiclesVostrel WITH(NOLOCK)
WHERE N_CRMContactVehiclesVostrel.Comp_Id = @Comp_Id', 'Line_No'),
    (860333, 860331, 2, 'Проявен интерес', 'N_CRMContactInterestVostrel', 'Id',
'SELECT N_CRMContactInterestVostrel.*
FROM N_CRMContactInterestVostrel WITH(NOLOCK)
WHERE N_CRMContactInterestVostrel.Comp_Id = @Comp_Id', 'Line_No'),
    (860334, 860331, 3, 'История', 'D_CRMActivities', 'Id',
'SELECT D_CRMActivities.Id, D_CRMActivities.Comp_Id, D_CRMActivities.Subject, D_CRMActivities.ActivityType,
       D_CRMActivities.Status, D_CRMActivities.User_Id, D_CRMActivities.StartDateTime, D_CRMActivities.EndDateTime,
       D_CRMActivities.Description
FROM D_CRMActivities WITH(NOLOCK)
WHERE D_CRMActivities.Comp_Id = @Comp_Id', 'StartDateTime DESC'),
    (860910, 860910, 0, 'История на промените на контакт', 'N_CRMContactsChangesVostrel', 'Id',
'SELECT N_CRMContactsChangesVostrel.Id, N_CRMContactsChangesVostrel.Comp_Id, N_CRMContactsChangesVostrel.CRMContact_Id,
       N_CRMContactsChangesVostrel.FieldName, N_CRMContactsChangesVostrel.OldValue,
       N_CRMContactsChangesVostrel.NewValue, N_CRMContactsChangesVostrel.User_Id,
       N_CRMContactsChangesVostrel.ChangeDate
FROM N_CRMContactsChangesVostrel WITH(NOLOCK)
WHERE N_CRMContactsChangesVostrel.Comp_Id = @Comp_Id', 'Id'),
    (860175, 860175, 0, 'Обаждания за щастлив клиент', 'D_SaleClientContactVostrel', 'Id',
'SELECT D_SaleClientContactVostrel.Id, D_SaleClientContactVostrel.Comp_Id, D_SaleClientContactVostrel.CRMContact_Id,
       TRIM(TRIM(COALESCE(N_CRMContacts.FirstName, '''') || '' '' || COALESCE(N_CRMContacts.MiddleName, ''''))
            || '' '' || COALESCE(N_CRMContacts.LastName, '''')) AS Contact_Name, N_CRMContacts.Phone_Mobile,
       D_SaleClientContactVostrel.Contragent_Id, N_Contragent.Name AS Contragent_Name,
       D_SaleClientContactVostrel.DocumentNo, D_SaleClientContactVostrel.SaleDate, D_SaleClientContactVostrel.VIN,
       D_SaleClientContactVostrel.Model, D_SaleClientContactVostrel.SalesUser_Id,
       D_SaleClientContactVostrel.CallUntil, D_SaleClientContactVostrel.Comment,
       D_SaleClientContactVostrel.ClientCallDate, D_SaleClientContactVostrel.Finished
FROM D_SaleClientContactVostrel WITH(NOLOCK)
LEFT JOIN N_CRMContacts WITH(NOLOCK) ON N_CRMContacts.Comp_Id = D_SaleClientContactVostrel.Comp_Id
                                    AND N_CRMContacts.Id = D_SaleClientContactVostrel.CRMContact_Id
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = D_SaleClientContactVostrel.Comp_Id
                                   AND N_Contragent.Id = D_SaleClientContactVostrel.Contragent_Id
WHERE D_SaleClientContactVostrel.Comp_Id = @Comp_Id', 'Finished, CallUntil');

-- The screens the edition has under its own ids read what the general ones read (the same queries, a dataset each).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT m.NewId, m.NewForm, q.Ds_Index, q.Description, q.BaseTable, q.KeyFields, q.SQLText, q.OrderBy
FROM S_QueryList q
JOIN (SELECT 2920 AS Old, 860180 AS NewId, 860180 AS NewForm UNION ALL
      SELECT 2921, 860181, 860181 UNION ALL
      SELECT 2925, 860170, 860170 UNION ALL
      SELECT 410, 860420, 860420 UNION ALL
      SELECT 411, 860421, 860421 UNION ALL
      SELECT 424, 860424, 860424 UNION ALL
      SELECT 425, 860425, 860425 UNION ALL
      SELECT 428, 860426, 860425 UNION ALL
      SELECT 429, 860427, 860425) m ON m.Old = q.Id;
-- The calendar's events take the scheduler's own colour (the activities have none; a colour 0 would paint them black
-- under their black captions).
UPDATE S_QueryList SET SQLText = replace(SQLText, '0 AS LabelColor', 'NULL AS LabelColor') WHERE Id = 860170;
-- The user card's dataset 0 reads the edition's columns too.
UPDATE S_QueryList SET SQLText = replace(SQLText, 'N_Users.C_BusinessGroup_Id,',
    'N_Users._Position, N_Users.SendActivitiesEmail, N_Users.isReceptionist, N_Users.SendTBCReport,
       N_Users.MyVosterlUserName, N_Users.MyVosterlPassword, N_Users.WEQWebSitePassword, N_Users.PelvadrumUser,
       N_Users.PelvadrumPass, N_Users.C_BusinessGroup_Id,')
WHERE Id = 860425;
-- The statements the after-sale list sends itself: the call's comment, call date and finish.
INSERT INTO S_FormTables (Form_Id, TableName) VALUES
    (860175, 'D_SaleClientContactVostrel');

-- Folder "CRM (дилър)" of the area "Маркетинг".
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (240, 0, 11, 0, 'CRM (дилър)', 'CRM (dealer)', 1),
    (241, 240, 11, 860330, 'Контакти (дилър)', 'Contacts (dealer)', 0),
    (242, 240, 11, 860180, 'Дейности (дилър)', 'Activities (dealer)', 1),
    (243, 240, 11, 860170, 'Календар на дейностите (дилър)', 'Activities calendar (dealer)', 2),
    (244, 240, 11, 860420, 'Контрагенти (дилър)', 'Contragents (dealer)', 3),
    (245, 240, 11, 860175, 'Обаждания за щастлив клиент', 'After-sale client calls', 4),
    (246, 240, 11, 860424, 'Потребители (дилър)', 'Users (dealer)', 5);

-- The administrators keep all of it; the sales people the contacts, activities, calls and contragents, and read the
-- change log (written by the contacts' saves only). The users are the administrators' alone, as the user card's.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, CASE WHEN f.Id = 860910 THEN 0 ELSE 1 END, CASE WHEN f.Id = 860910 THEN 0 ELSE 1 END,
       CASE WHEN f.Id = 860910 THEN 0 ELSE 1 END, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (860330, 860331, 860910, 860180, 860181, 860170, 860420, 860421, 860175,
                                             860424, 860425)) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'SALES', f.Id, 1, CASE WHEN f.Id = 860910 THEN 0 ELSE 1 END,
       CASE WHEN f.Id IN (860910, 860175) THEN 0 ELSE 1 END, CASE WHEN f.Id IN (860910, 860175) THEN 0 ELSE 1 END,
       0, 1, 1, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (860330, 860331, 860910, 860180, 860181, 860170, 860420, 860421,
                                             860175)) f;

-- The passwords of the portal and of the ordering network are read only through the dealer user card.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_Users', 'MyVosterlPassword', 860425),
    ('N_Users', 'PelvadrumPass', 860425),
    ('N_Users', 'WEQWebSitePassword', 860425);

-- Company 2's dealer contacts: the client data of the two CRM contacts, and a client the importer's dealer made
-- (_FromDealer 1, not changed here); their vehicles and interests; after-sale calls open and finished.
UPDATE N_CRMContacts SET _IndividualOrEntityPerson = 2, BulstatEGN = '131071587', _VATRegistrationNo = 'BG131071587',
    _Dealer_Id = 'BG0002', CustomerContactViaPhone = 1, CustomerContactViaEMail = 1, Profession = 'Мениджър',
    SocioProffCategory = 1, MaritalStatus = 2, AgeByGroup = 3
WHERE Comp_Id = '2' AND Id = 'КТ000001';
UPDATE N_CRMContacts SET _IndividualOrEntityPerson = 1, BulstatEGN = '7501020018', _Dealer_Id = 'BG0002',
    CustomerContactViaPhone = 1, DateOfBirth = '19750102', ChildrenCount = 2, Profession = 'Учител',
    SocioProffCategory = 2, MaritalStatus = 2, AgeByGroup = 3
WHERE Comp_Id = '2' AND Id = 'КТ000002';
INSERT INTO N_CRMContacts (Id, Comp_Id, Title, FirstName, LastName, Phone_Mobile, City_Id, Address, ZIPCode, EMail,
                           EMail_Other, LeadSource, User_Id, CreateDate, _IndividualOrEntityPerson, BulstatEGN,
                           _Dealer_Id, _FromDealer, _UnknownEmail, CustomerContactViaPost, C_User_Id, C_datetime) VALUES
    ('КТ000003', '2', 0, 'Стоян', 'Вълков', '+359887303030', 'СОФ', 'ул. Витошка 8', '1000', 'N/A', 'N/A',
     'Вносител', 'SYSADMIN', '20240222', 1, '6905121236', 'BG0001', 1, 1, 1, 'SYSADMIN', '20240222');
UPDATE N_SeriesNo SET LastNo = 3 WHERE Serie_Id = 'CRMK2' AND BusinessGroup_Id = '1';
-- The demo's history starts clean: the rows above are the demo's own, not changes.
DELETE FROM N_CRMContactsChangesVostrel;

INSERT INTO N_CRMContactVehiclesVostrel (Id, Comp_Id, Master_ID, Line_No, Make, Model, VIN, RegistrationNo,
                                          YearOfMake, PurchaseDate) VALUES
    ('VEH-2-0001', '2', 'КТ000001', 1, 'Vostrel', 'Arkon Combi', 'VSX5E7NH3KM012345', 'СВ1234КА', 2019, '20190611'),
    ('VEH-2-0002', '2', 'КТ000001', 2, 'Vostrel', 'Tarvo', 'VSX6A2NP1NM054321', 'СВ5678КВ', 2022, '20220314'),
    ('VEH-2-0003', '2', 'КТ000002', 1, 'Vostrel', 'Felis', 'VSX1B4NB8LM077777', 'СА9090ВС', 2020, '20200903');
INSERT INTO N_CRMContactInterestVostrel (Id, Comp_Id, Master_ID, Line_No, Model, Version, InterestDate, _CRMOffer_Id,
                                          Comment) VALUES
    ('INT-2-0001', '2', 'КТ000001', 1, 'Arkon', 'Arkon Combi 2.0 TDI Style', '20240126', '2', 'Фирмен автопарк'),
    ('INT-2-0002', '2', 'КТ000002', 1, 'Kamio', 'Kamio 1.5 TSI Selection', '20240216', '2', 'Тест драйв');

INSERT INTO D_SaleClientContactVostrel (Id, Comp_Id, CRMContact_Id, Contragent_Id, DocumentNo, SaleDate, VIN, Model,
                                        SalesUser_Id, CallUntil, Comment, ClientCallDate, Finished) VALUES
    (1, '2', 'КТ000001', '7', '0000000311', '20240305', 'VSX6A2NP1NM054321', 'Tarvo', 'DEMO', '20240320', NULL,
     NULL, 0),
    (2, '2', 'КТ000002', NULL, '0000000318', '20240311', 'VSX1B4NB8LM077777', 'Felis', 'DEMO', '20240325', NULL,
     NULL, 0),
    (3, '2', 'КТ000003', NULL, '0000000290', '20240212', 'VSX5E7NH3KM099999', 'Arkon', 'SYSADMIN', '20240226',
     'Клиентът е доволен от автомобила.', '20240220 11:15:00', 1);

-- The users' edition fields.
UPDATE N_Users SET _Position = 'Консултант продажби', SendActivitiesEmail = 1, SendTBCReport = 1,
    MyVosterlUserName = 'demo.dealer', MyVosterlPassword = 'mv-demo-2024', PelvadrumUser = 'DEMO-BG0002',
    PelvadrumPass = 'pv-demo-2024'
WHERE Comp_Id = '2' AND Id = 'DEMO';



-- A dealer contact made a contragent ("Създай Контрагент" of the card): the CRM contact's template, and the
-- contact's Bulstat or personal number and VAT number.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation)
SELECT replace(Id, 'CT-2901-', 'CT-860331-'), Comp_Id, Description, 860331, TrgForm_Id, SelectorForm_Id, BiDirRelation
FROM S_CopyDocTemplateHeader WHERE SrcForm_Id = 2901 AND TrgForm_Id = 411;
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT replace(l.Id, 'CT-2901-', 'CT-860331-'), l.Comp_Id, replace(l.Master_Id, 'CT-2901-', 'CT-860331-'), l.Line_No,
       l.SrcDsInd, l.TrgDsInd, l.SrcFldName, l.TrgFldName
FROM S_CopyDocTemplateLine l JOIN S_CopyDocTemplateHeader h ON h.Id = l.Master_Id
WHERE h.SrcForm_Id = 2901 AND h.TrgForm_Id = 411;
INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName)
SELECT h.Id || '-' || m.Line_No, h.Comp_Id, h.Id, m.Line_No, 0, 0, m.Src, m.Trg
FROM S_CopyDocTemplateHeader h,
     (SELECT 20 AS Line_No, '_Contragent_BulstatEGN' AS Src, 'BULSTAT' AS Trg UNION ALL
      SELECT 21, '_VATRegistrationNo', 'VATRegistrationNo') m
WHERE h.SrcForm_Id = 860331 AND h.TrgForm_Id = 411;

-- The texts of the dealer contact card and the after-sale calls.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CantEdit', 'Записът не може да бъде променен.', 'The record cannot be changed.'),
    ('inf_NotValidNameVostrel', 'Името може да съдържа само букви и тире.',
     'A name may hold letters and hyphens only.'),
    ('inf_NotValidCntrNameVostrel', 'Името на контрагента съдържа непозволен знак.',
     'The contragent''s name holds a character that is not allowed.'),
    ('inf_NotValidPhoneNo', 'Телефонът може да съдържа само цифри, "+" и ";". Непозволените знаци са премахнати.',
     'A phone number holds only digits, "+" and ";". The other characters were removed.'),
    ('errNotValidEmailVostrel', 'Невалиден e-mail адрес.', 'Not a valid e-mail address.'),
    ('err_DuplicateBulstatInClientsVostrel', 'Този Булстат/ЕГН вече е въведен при контакт на дилъра: %s',
     'This Bulstat or personal number is held by a contact of the dealer already: %s'),
    ('err_IndOrEntityNotFilledVostrel', 'Изберете дали клиентът е физическо или юридическо лице (%s).',
     'Choose whether the client is a person or a legal entity (%s).'),
    ('msg_ContactIsOnDifSalesMan_VKLD', 'Внимание - контакта се обслужва от потребител ',
     'Note: the contact is served by the user ');
