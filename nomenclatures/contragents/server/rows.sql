-- The contragent list (410) and card (411), the contragents' entries (380) and their application (416), the
-- personal-data settings (414), the contragent templates (413), the delivery addresses (2730), the contragents'
-- posting groups (423), the company's payment methods (477) and the payment terms (478), which the card's choosers
-- open: their catalogue rows, queries, menu nodes and the rights of the demo roles, the messages of the card, the
-- first demo contragents and their entries (the generated demo rows are in rows_demo.sql).
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (410, 'Контрагенти', 'Contragents', NULL, 'TfBrContragentList', NULL, 0),
    (411, 'Контрагент', 'Contragent', NULL, 'TfEdContragent', 'Code;Name', 0),
    (380, 'Записи за контрагенти', 'Contragent entries', NULL, 'TfBrContragentRecord', NULL, 0),
    (416, 'Свързване на записи за контрагенти', 'Contragent entries application', NULL, 'TfBrCntrRecordMakeConn',
     NULL, 0),
    (414, 'Защита на лични данни', 'Personal data protection', NULL, 'TfGDPRSettings', NULL, 0),
    (413, 'Шаблон за контрагент', 'Contragent template', NULL, 'TfEdContragentTemplate', 'Id;Description', 0),
    (2730, 'Обекти на контрагенти', 'Delivery addresses', NULL, 'TfEdDeliveryAddress', 'Id;Description', 0),
    (423, 'Счетоводни групи на контрагенти', 'Contragent posting groups', NULL, 'TfBaseEditGridSmall', NULL, 0),
    (477, 'Методи на плащане', 'Payment methods', NULL, 'TfBaseBrowse', NULL, 0),
    (478, 'Условия на плащане', 'Payment terms', NULL, 'TfBaseBrowse', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (410, 410, 0, 'Контрагенти', 'N_Contragent', 'Id',
'SELECT c.Id, c.Code, c.Name, c.BULSTAT, c.VATRegistrationNo, c.City_Name, c.Address, c.PhoneNo, c.E_Mail,
       c.CreditLimit_LCY, c.Blocked, c.CustomerDisc_Group, c.LinkedContragentsGroup
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'Name'),
    (411, 411, 0, 'Контрагент', 'N_Contragent', 'Id',
'SELECT c.*,
       (SELECT g.Description FROM G_ContragentPostingGroup g
        WHERE g.Comp_Id = c.Comp_Id AND g.Id = c.PostingGroup) AS PostingGroup_Name,
       (SELECT MIN(o.Description) FROM N_CashBankOperation o
        WHERE o.Comp_Id = c.Comp_Id AND o.PaymentMethod_Id = c.PaymentMethodCode) AS PaymentMethod_Name
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'Code'),
    (417, 417, 0, 'Свързани контрагенти', 'N_Contragent', 'Id',
'SELECT N_Contragent.Id, N_Contragent.Code, N_Contragent.Name, N_Contragent.BULSTAT, N_Contragent.City_Name,
       N_Contragent.LinkedContragentsGroup
FROM N_Contragent WITH(NOLOCK)
WHERE N_Contragent.Comp_Id = @Comp_Id', 'Code'),
    (380, 380, 0, 'Записи за контрагенти', 'dv_ContragentEntry', 'Id',
'SELECT dv_ContragentEntry.Id, dv_ContragentEntry.Contragent_Id, dv_ContragentEntry.Contragent_Code,
       dv_ContragentEntry.Contragent_Name, dv_ContragentEntry.Document_Id, dv_ContragentEntry.DocumentNo,
       dv_ContragentEntry.DocumentType, dv_ContragentEntry.ExternalDocNo, dv_ContragentEntry.Description,
       dv_ContragentEntry.Gen_PostingType, dv_ContragentEntry.PostingDate, dv_ContragentEntry.DueDate,
       dv_ContragentEntry.Currency_Id, dv_ContragentEntry.Amount, dv_ContragentEntry.Remaining,
       dv_ContragentEntry.Opened, dv_ContragentEntry.Annul,
       CASE dv_ContragentEntry.DocumentType WHEN 1 THEN 2 WHEN 2 THEN 3 WHEN 3 THEN 4 WHEN 4 THEN 0 WHEN 5 THEN 1
            ELSE dv_ContragentEntry.DocumentType END AS AppliesToDoc_Type
FROM dv_ContragentEntry WITH(NOLOCK)
WHERE dv_ContragentEntry.Comp_Id = @Comp_Id', 'PostingDate, Id'),
    (416, 416, 0, 'Свързване на записи за контрагенти', 'dv_ContragentEntry', 'Id',
'SELECT dv_ContragentEntry.Id, dv_ContragentEntry.Contragent_Id, dv_ContragentEntry.Contragent_Code,
       dv_ContragentEntry.Contragent_Name, dv_ContragentEntry.Document_Id, dv_ContragentEntry.DocumentNo,
       dv_ContragentEntry.DocumentType, dv_ContragentEntry.ExternalDocNo, dv_ContragentEntry.Description,
       dv_ContragentEntry.Gen_PostingType, dv_ContragentEntry.PostingDate, dv_ContragentEntry.DueDate,
       dv_ContragentEntry.Currency_Id, dv_ContragentEntry.Amount, dv_ContragentEntry.Remaining,
       dv_ContragentEntry.Opened, dv_ContragentEntry.Annul
FROM dv_ContragentEntry WITH(NOLOCK)
WHERE dv_ContragentEntry.Comp_Id = @Comp_Id AND dv_ContragentEntry.Opened = 1 AND dv_ContragentEntry.Annul = 0',
     'PostingDate, Id'),
    (418, 418, -1, 'Записи за свързване', 'G_ContragentEntry', 'Id',
'SELECT G_ContragentEntry.Id
FROM G_ContragentEntry WITH(NOLOCK)
WHERE G_ContragentEntry.Comp_Id = @Comp_Id AND G_ContragentEntry.Annul = 0', 'PostingDate, Id'),
    (414, 414, 0, 'Защита на лични данни', 'N_GDPRSettings', 'Id',
'SELECT N_GDPRSettings.*
FROM N_GDPRSettings WITH(NOLOCK)
WHERE N_GDPRSettings.Id = @Comp_Id', 'Id'),
    (419, 414, 1, 'Цели за събиране на лични данни', 'N_GDPRCollectionReason', 'Comp_Id;Id',
'SELECT N_GDPRCollectionReason.Comp_Id, N_GDPRCollectionReason.Id, N_GDPRCollectionReason.Description,
       N_GDPRCollectionReason.IsDefault
FROM N_GDPRCollectionReason WITH(NOLOCK)
WHERE N_GDPRCollectionReason.Comp_Id = @Comp_Id', 'Id'),
    (413, 413, 0, 'Шаблони за контрагенти', 'N_ContragentTemplate', 'Id',
'SELECT N_ContragentTemplate.*
FROM N_ContragentTemplate WITH(NOLOCK)
WHERE N_ContragentTemplate.Comp_Id = @Comp_Id', 'Id'),
    (2730, 2730, 0, 'Обекти на контрагенти', 'N_DeliveryAddress', 'Id',
'SELECT N_DeliveryAddress.*,
       (SELECT c.Code FROM N_Contragent c WHERE c.Id = N_DeliveryAddress.Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WHERE c.Id = N_DeliveryAddress.Contragent_Id) AS N_Contragent_Name
FROM N_DeliveryAddress WITH(NOLOCK)
WHERE N_DeliveryAddress.Comp_Id = @Comp_Id', 'Id'),
    (423, 423, 0, 'Счетоводни групи на контрагенти', 'G_ContragentPostingGroup', 'Comp_Id;Id',
'SELECT G_ContragentPostingGroup.Id, G_ContragentPostingGroup.Comp_Id, G_ContragentPostingGroup.Description,
       G_ContragentPostingGroup.CheckContragentBulstat, G_ContragentPostingGroup.ReceivablesAccount,
       G_ContragentPostingGroup.PayablesAccount
FROM G_ContragentPostingGroup WITH(NOLOCK)
WHERE G_ContragentPostingGroup.Comp_Id = @Comp_Id', 'Id'),
-- The company's payment methods, one row a method whatever its business groups (N_CashBankOperation keeps them per
-- group): read only, a list to choose from.
    (477, 477, 0, 'Методи на плащане', 'N_CashBankOperation', 'Id',
'SELECT N_CashBankOperation.PaymentMethod_Id AS Id, MIN(N_CashBankOperation.Description) AS Description
FROM N_CashBankOperation WITH(NOLOCK)
WHERE N_CashBankOperation.Comp_Id = @Comp_Id
GROUP BY N_CashBankOperation.PaymentMethod_Id', 'Id'),
-- The payment terms (one list for every company), read only: the card's "Условия" and the template's terms.
    (478, 478, 0, 'Условия на плащане', 'N_PaymentTerms', 'Id',
'SELECT N_PaymentTerms.Id, N_PaymentTerms.Description, N_PaymentTerms.DueDateCalculation
FROM N_PaymentTerms WITH(NOLOCK)', 'DueDateCalculation');

-- Line colours of the contragent list: a blocked contragent on light red, a credit limit of 40 000 or more on light
-- blue, a contragent without credit in navy text.
UPDATE S_QueryList SET SingleColorApply = '0', LineColors =
'<ColorOptions><DsIndex>'
 || '<OptionsRow><FieldName>Blocked</FieldName><Operator>=</Operator><Value>1</Value><Type>Фон</Type><Type_Ind>0</Type_Ind><Color>12632319</Color></OptionsRow>'
 || '<OptionsRow><FieldName>CreditLimit_LCY</FieldName><Operator>&gt;=</Operator><Value>40000</Value><Type>Фон</Type><Type_Ind>0</Type_Ind><Color>16772829</Color></OptionsRow>'
 || '<OptionsRow><FieldName>CreditLimit_LCY</FieldName><Operator>=</Operator><Value>0</Value><Type>Текст</Type><Type_Ind>1</Type_Ind><Color>8388608</Color></OptionsRow>'
 || '</DsIndex></ColorOptions>'
WHERE Id = 410;

-- The contragents' folder of the nomenclatures area with the list's and the card's nodes (the rights of a screen
-- are read from the user's menu tree); the demo user keeps the list among his favourites. The posting groups (423)
-- and the payment methods and terms (477, 478) are screens of the base's own classes, with no node (the card's
-- choosers): the menu tree's rows of no node give them the rights of their rows below.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (45, 0, 4, 0, 'Контрагенти', 'Contragents', 1),
    (46, 45, 4, 410, 'Контрагенти', 'Contragents', 0),
    (4101, 45, 4, 411, 'Карта на контрагент', 'Contragent card', 1),
    (4171, 45, 4, 380, 'Записи за контрагенти', 'Contragent entries', 2),
    (4172, 45, 4, 416, 'Свързване на записи', 'Entries application', 3),
    (4173, 45, 4, 2730, 'Обекти на контрагенти', 'Delivery addresses', 4),
    (4174, 45, 4, 413, 'Шаблони за контрагенти', 'Contragent templates', 5),
    (4175, 45, 4, 414, 'Защита на лични данни', 'Personal data protection', 6);

INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, SubIndex) VALUES
    ('1', 'DEMO', 410, 'Контрагенти', 1);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 410, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 410, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 410, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 411, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 411, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 411, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 380, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 380, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 380, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 416, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 416, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 416, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 2730, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 2730, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 2730, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 413, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 413, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 413, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 414, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 414, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 423, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 423, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 423, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 423, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 423, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 477, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 477, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 477, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 477, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 477, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 478, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 478, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 478, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 478, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 478, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, Address, BULSTAT, VATRegistrationNo, CustomerType, PhoneNo, E_Mail,
                          City_Name, Country_Id, Country_Name, CreditLimit_LCY, BankName, BankAccount, CustomerDisc_Group,
                          PaymentMethodCode, Currency_Id, C_User_Id, C_datetime) VALUES
    (1, '1', 'K-0001', 'Тракия Трейд ООД', 'бул. Цар Борис III Обединител 12', '115632455', 'BG115632455', 0,
     '032 634 120', 'office@trakia-trade.bg', 'Пловдив', 'BG', 'България', 20000, 'ОББ', 'BG80BNBG96611020345678',
     'ЕДРО', 'БАНКА', 'BGN', 'SYSADMIN', '20240110'),
    (2, '1', 'K-0002', 'Стройинвест Варна АД', 'ул. Девня 24', '103558125', 'BG103558125', 0, '052 601 330',
     'sales@stroyinvest.bg', 'Варна', 'BG', 'България', 50000, 'ДСК', 'BG18STSA93000012345678', 'ЕДРО', 'БАНКА',
     'BGN', 'SYSADMIN', '20240111'),
    (3, '1', 'K-0003', 'Агро Дунав ЕООД', 'ул. Придунавски булевард 5', '117015933', 'BG117015933', 0,
     '082 820 114', 'agro@dunav.bg', 'Русе', 'BG', 'България', 15000, 'Пощенска банка', 'BG66BPBI79401012345678',
     'ДРЕБНО', 'В БРОЙ', 'BGN', 'SYSADMIN', '20240112'),
    (4, '1', 'K-0004', 'Георги Иванов Петров', 'ж.к. Младост 3, бл. 325', NULL, NULL, 1, NULL, 'g.petrov@abv.bg',
     'София', 'BG', 'България', 0, NULL, NULL, 'ДРЕБНО', 'В БРОЙ', 'BGN', 'DEMO', '20240115'),
    (5, '1', 'K-0005', 'Балкан Логистик ООД', 'ул. Околовръстен път 270', '131245785', 'BG131245785', 0,
     '02 945 10 20', 'office@balkanlog.bg', 'София', 'BG', 'България', 30000, 'УниКредит Булбанк',
     'BG05UNCR70001512345678', 'ЕДРО', 'БАНКА', 'BGN', 'SYSADMIN', '20240116'),
    (6, '1', 'K-0006', 'Донау Техник ГмбХ', 'Industriestraße 14, Wien', NULL, 'ATU61234567', 0, '+43 1 403 20 11',
     'sales@donau-technik.at', 'Виена', 'AT', 'Австрия', 40000, 'Erste Bank', 'AT611904300234573201', 'ЕДРО',
     'БАНКА', 'EUR', 'SYSADMIN', '20240118'),
    (7, '2', 'K-0001', 'Автоцентър Витоша ЕООД', 'бул. Черни връх 51', '175400123', 'BG175400123', 0,
     '02 962 40 40', 'office@avtovitosha.bg', 'София', 'BG', 'България', 0, 'ДСК', 'BG27STSA93000022345678',
     NULL, 'БАНКА', 'BGN', 'SYSADMIN', '20240110');

-- Their VAT business posting groups (G_VATPostingSetup): the Bulgarian ones ВЪТР, the Austrian one ЕС. The price
-- lookup takes a price kept with VAT out of it by the rate of the customer's group and the item's.
UPDATE N_Contragent SET VATBus_PostingGroup = CASE WHEN Country_Id = 'BG' THEN 'ВЪТР' ELSE 'ЕС' END
WHERE Comp_Id IN ('1', '2') AND Id IN ('1', '2', '3', '4', '5', '6', '7');

-- Their towns by the town list's codes (N_City); Vienna is not in the list and keeps only its name.
UPDATE N_Contragent SET City_Id = CASE City_Name WHEN 'София' THEN 'СОФ' WHEN 'Пловдив' THEN 'ПЛД' WHEN 'Варна' THEN 'ВАР'
                                                 WHEN 'Русе' THEN 'РУС' END
WHERE Comp_Id IN ('1', '2') AND Id IN ('1', '2', '3', '4', '5', '6', '7');

-- Open and settled entries of the demo contragents (sale invoices owed to the company, a purchase invoice it owes).
INSERT INTO G_ContragentEntry (Id, Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, Gen_PostingType, PostingDate,
                               DueDate, Amount, Opened) VALUES
    (1, '1', '1', '1', 'SI-2024-0001', 1, '20240205', '20240306', 8400.00, 0),
    (2, '1', '1', '1', 'SI-2024-0014', 1, '20240520', '20240619', 12600.00, 1),
    (3, '1', '1', '3', 'SI-2024-0009', 1, '20240402', '20240502', 2400.00, 1),
    (4, '1', '1', '2', 'SI-2024-0012', 1, '20240510', '20240609', 18500.00, 1),
    (5, '1', '1', '5', 'SI-2024-0015', 1, '20240527', '20240626', 4320.00, 1),
    (6, '1', '1', '6', 'PI-2024-0003', 0, '20240415', '20240515', -9600.00, 1);

-- The messages of the contragent screens. The two lock lists name the fields a legal entity (0) and a natural
-- person (1) has no use for.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_GDPRForgetData', 'Личните данни ще бъдат забравени безвъзвратно. Желаете ли да продължите?',
     'The personal data will be forgotten for good. Do you want to go on?'),
    ('err_GDPRForgetData', 'Грешка при забравяне на лични данни. Нищо не е променено.',
     'The personal data could not be forgotten. Nothing was changed.'),
    ('inf_BulstatNoFound', 'ДДС номерът не е намерен в регистъра на ЕС.',
     'The VAT number is not in the EU register.'),
    ('err_NotValidPenaltyPercent', 'Процентът наказателна лихва не може да бъде отрицателен.',
     'The penalty interest percentage cannot be negative.'),
    ('err_DoubledBulstats', 'Има контрагенти със същия идентификационен №:''+#13#10+''%s''+#13#10+''Желаете ли да продължите?',
     'Other contragents have the same identifier:''+#13#10+''%s''+#13#10+''Do you want to go on?'),
    ('que_VATForeignPrefix', 'ДДС номерът е на държава %s. Да бъде ли записан номерът "%s" в полето Булстат?',
     'The VAT number is of the country %s. Write the number "%s" into the Bulstat field?'),
    ('c_DisableCheckVatService', '0', '0'),
    ('c_CustomerType0LockFieldList', 'IdDocNo;PersonalNo;DateOfPublish;DateOfExpiry;PublishedBy',
     'IdDocNo;PersonalNo;DateOfPublish;DateOfExpiry;PublishedBy'),
    ('c_CustomerType1LockFieldList', 'VATRegistrationNo;Name2;Contact', 'VATRegistrationNo;Name2;Contact'),
    ('c_DefaultCntrName', 'Н/П', 'N/A'),
    ('c_ForgottenCntrEGN', 'N/A', 'N/A');

-- The copy templates of a payment from a contragent entry (380, "Генериране на плащане"): a sale entry into a new
-- line of the cash receipts (830), the contragent's code and name on the balancing side, and a purchase entry into a
-- new line of the payments of invoices (1040), the contragent's code and name on the account side, as a line taken
-- from the open documents has them (the contragent's key in Contragent_Id); the line pays the entry's document and
-- shows its kind (in the payment screens' codes, which the entries' query gives) and its number (a sale's own number,
-- a purchase's supplier number). The amount and the line's
-- posting type are the command's defaults; the batch gives the other side.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-380-830-1', '1', 'Плащане по запис за контрагент', 380, 830, NULL, 0),
    ('CT-380-1040-1', '1', 'Плащане по запис за контрагент', 380, 1040, NULL, 0),
    ('CT-380-830-2', '2', 'Плащане по запис за контрагент', 380, 830, NULL, 0),
    ('CT-380-1040-2', '2', 'Плащане по запис за контрагент', 380, 1040, NULL, 0);

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName) VALUES
    ('CT-380-830-1-1', '1', 'CT-380-830-1', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-380-830-1-2', '1', 'CT-380-830-1', 2, 0, 0, 'Contragent_Code', 'Bal_Account_Id'),
    ('CT-380-830-1-3', '1', 'CT-380-830-1', 3, 0, 0, 'Contragent_Name', 'Description_BalAccount'),
    ('CT-380-830-1-4', '1', 'CT-380-830-1', 4, 0, 0, 'Document_Id', 'AppliesToDoc_Id'),
    ('CT-380-830-1-5', '1', 'CT-380-830-1', 5, 0, 0, 'Remaining', 'Remaining'),
    ('CT-380-830-1-6', '1', 'CT-380-830-1', 6, 0, 0, 'AppliesToDoc_Type', 'AppliesToDoc_Type'),
    ('CT-380-830-1-7', '1', 'CT-380-830-1', 7, 0, 0, 'DocumentNo', 'ExternalDocumentNo'),
    ('CT-380-1040-1-1', '1', 'CT-380-1040-1', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-380-1040-1-2', '1', 'CT-380-1040-1', 2, 0, 0, 'Contragent_Code', 'Account_Id'),
    ('CT-380-1040-1-3', '1', 'CT-380-1040-1', 3, 0, 0, 'Contragent_Name', 'Description'),
    ('CT-380-1040-1-4', '1', 'CT-380-1040-1', 4, 0, 0, 'Document_Id', 'AppliesToDoc_Id'),
    ('CT-380-1040-1-5', '1', 'CT-380-1040-1', 5, 0, 0, 'Remaining', 'Remaining'),
    ('CT-380-1040-1-6', '1', 'CT-380-1040-1', 6, 0, 0, 'AppliesToDoc_Type', 'AppliesToDoc_Type'),
    ('CT-380-1040-1-7', '1', 'CT-380-1040-1', 7, 0, 0, 'ExternalDocNo', 'ExternalDocumentNo'),
    ('CT-380-830-2-1', '2', 'CT-380-830-2', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-380-830-2-2', '2', 'CT-380-830-2', 2, 0, 0, 'Contragent_Code', 'Bal_Account_Id'),
    ('CT-380-830-2-3', '2', 'CT-380-830-2', 3, 0, 0, 'Contragent_Name', 'Description_BalAccount'),
    ('CT-380-830-2-4', '2', 'CT-380-830-2', 4, 0, 0, 'Document_Id', 'AppliesToDoc_Id'),
    ('CT-380-830-2-5', '2', 'CT-380-830-2', 5, 0, 0, 'Remaining', 'Remaining'),
    ('CT-380-830-2-6', '2', 'CT-380-830-2', 6, 0, 0, 'AppliesToDoc_Type', 'AppliesToDoc_Type'),
    ('CT-380-830-2-7', '2', 'CT-380-830-2', 7, 0, 0, 'DocumentNo', 'ExternalDocumentNo'),
    ('CT-380-1040-2-1', '2', 'CT-380-1040-2', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-380-1040-2-2', '2', 'CT-380-1040-2', 2, 0, 0, 'Contragent_Code', 'Account_Id'),
    ('CT-380-1040-2-3', '2', 'CT-380-1040-2', 3, 0, 0, 'Contragent_Name', 'Description'),
    ('CT-380-1040-2-4', '2', 'CT-380-1040-2', 4, 0, 0, 'Document_Id', 'AppliesToDoc_Id'),
    ('CT-380-1040-2-5', '2', 'CT-380-1040-2', 5, 0, 0, 'Remaining', 'Remaining'),
    ('CT-380-1040-2-6', '2', 'CT-380-1040-2', 6, 0, 0, 'AppliesToDoc_Type', 'AppliesToDoc_Type'),
    ('CT-380-1040-2-7', '2', 'CT-380-1040-2', 7, 0, 0, 'ExternalDocNo', 'ExternalDocumentNo');
