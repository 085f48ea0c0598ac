-- The customer edition's messages to customers: the gateway, mail and partner-ERP accounts of the company
-- (C_ServiceSetup), the customers' CRM history of sent messages, the reminder list of the bulk SMS screen and the
-- vehicle terms it is generated from, and the loyalty settings of contragents and users.
--
-- C_ServiceSetup (the workshop's setup, service/server/tables.sql) holds, per company, the messages' accounts:
-- _SMSURL is the gateway's request address (the query is appended to it), _Service_id its API key, _SMSUserName
-- the numbering series of the message ids; _User_id and _SMSPass belong to the older signed gateway. _Host,
-- _EUserName, _EPass are the SMTP account of the bulk mails, _UnsolicitedMailText the closing text of a group
-- mail. The two partner-ERP accounts: address, user and the UU-encoded password each. Keys and passwords are
-- secret columns (S_SecretColumns below).

-- One row per message sent (Kind 0 an SMS, 1 an e-mail), written by usp_AddSMSToCntrCRM_Tarvessa.
CREATE TABLE C_CntrCRM_Tarvessa (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Contragent_Id       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Phone               NVARCHAR(40)  COLLATE NOCASE,
    Body                NTEXT COLLATE NOCASE,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(20)  COLLATE NOCASE,
    Request             NTEXT COLLATE NOCASE,
    Message_Id          NVARCHAR(40)  COLLATE NOCASE,
    Kind                INTEGER NOT NULL DEFAULT 0,
    C_datetime          DATETIME_TEXT
);

-- The customers' vehicles with the ends of their annual inspection (ГТП) and their liability insurance (ГО).
CREATE TABLE C_CntrVehicleTerms_Tarvessa (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Contragent_Id       NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    RegNo               NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    InspectionDate      DATETIME_TEXT,
    InsuranceDate       DATETIME_TEXT
);

-- The list of the bulk SMS screen, per company and user, rebuilt by usp_GenerateCntrToSendSMS_Tarvessa.
CREATE TABLE C_CntrSMSList_Tarvessa (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    marked              INTEGER NOT NULL DEFAULT 0,
    ContactPerson       NVARCHAR(200) COLLATE NOCASE,
    ContactPhone        NVARCHAR(40)  COLLATE NOCASE,
    ContactEmail        NVARCHAR(100) COLLATE NOCASE,
    PhoneCurr           INTEGER NOT NULL DEFAULT 0,
    EmailCurr           INTEGER NOT NULL DEFAULT 0,
    SMSText             NVARCHAR(1000) COLLATE NOCASE,
    Contragent_id       NVARCHAR(40)  COLLATE NOCASE
);

-- Loyalty and posting settings: a customer who wants his invoices by e-mail; a user who may post a service order
-- without a sale (1 keeps the standard posting options).
ALTER TABLE N_Contragent ADD COLUMN _SendInvoiceEMail INTEGER;
ALTER TABLE N_Users ADD COLUMN _PostServiceOrderWOSale INTEGER;

-- The screens: the SMS dialog, the bulk SMS and e-mail reminders, the group message.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (180100, 'Изпращане на СМС', 'Send an SMS', NULL, 'TfSendSMSCustom', NULL, 0),
    (180101, 'Изпращане на SMS и e-Mail напомняния', 'SMS and e-mail reminders', NULL, 'TfBrSendSMSCustom', NULL, 0),
    (180102, 'Съобщение до група клиенти', 'Message to a customer group', NULL, 'TfBrSendCntrGroupSMSCustom', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (180101, 180101, 0, 'Клиенти за напомняне', 'C_CntrSMSList_Tarvessa', 'Id',
'SELECT l.Id, l.marked, l.ContactPerson, l.ContactPhone, l.ContactEmail, l.PhoneCurr, l.EmailCurr, l.SMSText,
       l.Contragent_id, l.Comp_Id, l.User_Id
FROM C_CntrSMSList_Tarvessa l WITH(NOLOCK)
WHERE l.Comp_Id = @Comp_Id AND l.User_Id = @User_Id', 'l.ContactPerson, l.Id'),
    (180102, 180102, 0, 'Клиенти от група', NULL, 'Contragent_id',
'SELECT c.Id AS Contragent_id, c.Name, c.CntrGroup_Id, c.PhoneNo AS ContactPhone, c.E_Mail AS ContactEmail,
       CASE WHEN c.PhoneNo LIKE ''3598________'' OR c.PhoneNo LIKE ''3599________'' THEN 1 ELSE 0 END AS PhoneCurr,
       CASE WHEN COALESCE(c.E_Mail, '''') <> '''' THEN 1 ELSE 0 END AS EmailCurr
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id AND c.Blocked = 0', 'c.Name');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (250, 0, 5, 0, 'Съобщения до клиенти', 'Messages to customers', 9),
    (251, 250, 5, 180101, 'SMS и e-Mail напомняния', 'SMS and e-mail reminders', 0),
    (252, 250, 5, 180102, 'Съобщение до група клиенти', 'Message to a customer group', 1),
    (253, 250, 5, 180100, 'Изпращане на СМС', 'Send an SMS', 2);

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (180101, 'Id', 'Ред', '0', '0', '0', '0', '0', '1', '0', 'l.Id', 0, '0'),
    (180101, 'marked', 'Маркиран', '4', '0', '1', '1', '0', '0', '0', 'l.marked', 1, '1'),
    (180101, 'ContactPerson', 'Клиент', '0', '0', '0', '1', '1', '1', '0', 'l.ContactPerson', 2, '1'),
    (180101, 'ContactPhone', 'Телефон', '0', '0', '1', '1', '1', '0', '0', 'l.ContactPhone', 3, '1'),
    (180101, 'ContactEmail', 'E-mail', '0', '0', '1', '1', '1', '0', '0', 'l.ContactEmail', 4, '1'),
    (180101, 'PhoneCurr', 'Валиден телефон', '4', '0', '1', '1', '0', '1', '0', 'l.PhoneCurr', 5, '1'),
    (180101, 'EmailCurr', 'Има e-mail', '4', '0', '1', '1', '0', '1', '0', 'l.EmailCurr', 6, '1'),
    (180101, 'SMSText', 'Текст', '0', '0', '1', '1', '1', '0', '0', 'l.SMSText', 7, '1'),
    (180101, 'Contragent_id', 'Код на клиент', '0', '0', '0', '0', '1', '1', '0', 'l.Contragent_id', 8, '0'),
    (180101, 'Comp_Id', 'Фирма', '0', '0', '0', '0', '0', '1', '0', 'l.Comp_Id', 9, '0'),
    (180101, 'User_Id', 'Потребител', '0', '0', '0', '0', '0', '1', '0', 'l.User_Id', 10, '0'),
    (180102, 'Contragent_id', 'Код на клиент', '0', '0', '0', '0', '1', '1', '0', 'c.Id', 0, '0'),
    (180102, 'Name', 'Клиент', '0', '0', '0', '1', '1', '1', '0', 'c.Name', 1, '1'),
    (180102, 'CntrGroup_Id', 'Група', '0', '0', '0', '1', '1', '1', '0', 'c.CntrGroup_Id', 2, '1'),
    (180102, 'ContactPhone', 'Телефон', '0', '0', '0', '1', '1', '0', '0', 'c.PhoneNo', 3, '1'),
    (180102, 'ContactEmail', 'E-mail', '0', '0', '0', '1', '1', '0', '0', 'c.E_Mail', 4, '1'),
    (180102, 'PhoneCurr', 'Валиден телефон', '4', '0', '0', '1', '0', '1', '0', NULL, 5, '1'),
    (180102, 'EmailCurr', 'Има e-mail', '4', '0', '0', '1', '0', '1', '0', NULL, 6, '1');

-- Rights: the administrators and the sales role of company 1, the administrators of company 2. The group list's
-- numbers and addresses may be corrected for one sending (they are not written back to the customers).
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 180100, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 180101, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 180102, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 180100, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 180101, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 180102, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 180100, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 180101, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 180102, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The gateway key and the mail password are read only by roles that may open a screen sending through them; the
-- partner-ERP passwords (Form_Id 0: no screen yet) only by administrators until the service screens of the edition
-- add their own rows.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('C_ServiceSetup', '_Service_id', 180100),
    ('C_ServiceSetup', '_Service_id', 180101),
    ('C_ServiceSetup', '_Service_id', 180102),
    ('C_ServiceSetup', '_SMSPass', 180100),
    ('C_ServiceSetup', '_SMSPass', 180101),
    ('C_ServiceSetup', '_SMSPass', 180102),
    ('C_ServiceSetup', '_EPass', 180101),
    ('C_ServiceSetup', '_EPass', 180102),
    ('C_ServiceSetup', '_TX_Password', 0),
    ('C_ServiceSetup', '_HV_Password', 0);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('msg_SMSSendSuccess', 'SMS-ът беше изпратен успешно!', 'The SMS was sent.'),
    ('err_GetSMSSerialNo_Tarvessa', 'Не може да бъде получен номер на SMS!', 'No SMS number could be drawn!'),
    ('msg_IncorrectEmail_Tarvessa', 'Клиентът желае фактури по e-mail, но няма валиден e-mail адрес!',
     'The customer wants invoices by e-mail but has no usable address!'),
    ('str_ServiceOrderPostOptions', 'Приключи с продажба,Приключи без продажба,Приключи с фактура',
     'Post with a sale,Post without a sale,Post with an invoice'),
    ('str_ServiceOrderPostOptionsWOSale_Tarvessa', 'Приключи с продажба,Приключи с фактура',
     'Post with a sale,Post with an invoice');

-- Demo: the gateway and the mail account of company 1 (this machine's ports: nothing answers there unless a test
-- starts a stand-in), its SMS numbering series, three customers with vehicles and mobile numbers.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SMS', '1', 'Номера на SMS', '', 10, 1, 1);

UPDATE C_ServiceSetup SET _SMSURL = 'https://127.0.0.1:8443/sms/send?', _Service_id = 'demo-key-1', _SMSUserName = 'SMS',
    _Host = '127.0.0.1', _EUserName = 'service@demo.bg', _EPass = 'demo-mail',
    _UnsolicitedMailText = 'Ако не желаете да получавате съобщения, отговорете на този имейл.'
WHERE Id = '1';

UPDATE N_Contragent SET PhoneNo = '359888123456', _SendInvoiceEMail = 1 WHERE Comp_Id = '1' AND Id = '4';
UPDATE N_Contragent SET _SendInvoiceEMail = 0 WHERE Comp_Id = '1' AND Id = '1';
UPDATE N_Contragent SET PhoneNo = '359899765432' WHERE Comp_Id = '1' AND Id = '3';

INSERT INTO C_CntrVehicleTerms_Tarvessa (Id, Comp_Id, Contragent_Id, RegNo, InspectionDate, InsuranceDate) VALUES
    (1, '1', '4', 'CA1234AB', strftime('%Y%m%d', 'now', '+9 days'), strftime('%Y%m%d', 'now', '+40 days')),
    (2, '1', '3', 'P5678BH', strftime('%Y%m%d', 'now', '+12 days'), strftime('%Y%m%d', 'now', '+10 days')),
    (3, '1', '2', 'B9012CT', strftime('%Y%m%d', 'now', '+60 days'), strftime('%Y%m%d', 'now', '+8 days'));
