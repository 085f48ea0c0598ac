-- The dealer edition's settings card (860124) and the vehicle-data criteria list (860900, no menu node: a
-- vehicle-data answer opens it): catalogue rows, queries, the card's menu node, rights, the setup rows of the demo companies, the edition's user columns of the demo users
-- and the edition's message texts.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (860124, 'Настройки на дилърската версия', 'Dealer edition settings', NULL, 'TfEdVostrelSettings', NULL, 0),
    (860900, 'Критерии на автомобил (QXT)', 'Vehicle criteria (QXT)', NULL, 'TfBrQXTCriteria', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (860124, 860124, 0, 'Настройки на дилърската версия', 'C_VostrelDMSSetup', 'Id',
'SELECT C_VostrelDMSSetup.*,
       (SELECT c.Code FROM N_Contragent c WHERE c.Id = C_VostrelDMSSetup.N_Contragent_Id) AS N_Contragent_Code,
       (SELECT c.Name FROM N_Contragent c WHERE c.Id = C_VostrelDMSSetup.N_Contragent_Id) AS N_Contragent_Name,
       (SELECT c.Code FROM N_Contragent c WHERE c.Id = C_VostrelDMSSetup.Supplier_Id) AS Supplier_Code,
       (SELECT c.Name FROM N_Contragent c WHERE c.Id = C_VostrelDMSSetup.Supplier_Id) AS Supplier_Name,
       C_VostrelDMSSetup.DocToSupplier_Id AS DocToSupplier_Code,
       (SELECT f.Caption FROM S_FormList f WHERE CAST(f.Id AS NVARCHAR(20)) = C_VostrelDMSSetup.DocToSupplier_Id)
           AS DocToSupplier_Name
FROM C_VostrelDMSSetup WITH(NOLOCK)
WHERE C_VostrelDMSSetup.Id = @Comp_Id', 'C_VostrelDMSSetup.Id'),
    (860900, 860900, 0, 'Критерии на автомобил (QXT)', 'D_QXTCriteriaVKLD', 'codeObjet;codeCritere',
'SELECT v.codeObjet, v.codeCritere, v.libelle, v.Critere
FROM D_QXTCriteriaVKLD v WITH(NOLOCK)', NULL);

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (220, 0, 6, 0, 'Дилърска версия', 'Dealer edition', 60),
    (221, 220, 6, 860124, 'Настройки на дилърската версия', 'Dealer edition settings', 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 860124, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 860124, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 860124, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 860124, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'ADMIN', 860900, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 860900, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'ADMIN', 860900, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 860900, 1, 0, 0, 0, 0, 1, 1, 0, 0, NULL);

-- The WEQ web-site password is read only by sessions whose role may read the edition's settings.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('N_Users', 'WEQWebSitePassword', 860124);

INSERT INTO C_VostrelDMSSetup (Id, GlobalLocationNo, N_Contragent_Id, Supplier_Id, DocToSupplier_Id, Quintor_CAR, Quintor_PVN, PromoPointsAccaunt, NormoPrice_VAT,
    MyVostrelLoginURL, ORZURL, Dealer_Id, A2AServerPort, A2AServerIp, CardReaderPath, N1Descr, NoN1Descr,
    MyVostrelEmail1, MyVostrelEmail2, PelvadrumURL, TermsAndCond, Text1, Text2, Text4, C_User_Id, C_DateTime) VALUES
    ('1', '3800000000017', 'G1-0001', 'G1-0007', '10111', 'QC-10045', 'QP-20045', '703', 96.00, 'https://my.vostrel.example/login',
     'https://orz.vostrel.example/', 'BG0001', '7001', '127.0.0.1', NULL, 'Автомобили категория N1',
     'Автомобили извън категория N1', 'dealer1@demo-trade.bg', NULL, 'https://pelvadrum.example/',
     'Офертата е валидна 14 дни.', 'Гаранция 2 години', 'Цените са с ДДС', NULL, 'SYSADMIN', '20240110'),
    ('2', '3800000000024', 'G2-0001', 'G2-0002', '10111', 'QC-10046', 'QP-20046', '703', 108.00, 'https://my.vostrel.example/login',
     'https://orz.vostrel.example/', 'BG0002', '7001', '127.0.0.1', '/var/lib/corvan/keycard/',
     'Автомобили категория N1', 'Автомобили извън категория N1', 'service@avtocentar-vitosha.bg',
     'sales@avtocentar-vitosha.bg', 'https://pelvadrum.example/', 'Офертата е валидна 14 дни.',
     'Гаранция 2 години', 'Цените са с ДДС', 'Безплатна диагностика', 'SYSADMIN', '20240110');

UPDATE N_Users SET isReceptionist = 1, WEQWebSitePassword = 'weq-demo-2024' WHERE Comp_Id = '2' AND Id = 'DEMO';

INSERT INTO D_PromoPointRecordsVKLD (Id, Comp_Id, Document_Id, DocumentKind, DocumentNo, DocumentDate, PromoCard,
    PromoOffer_Id, Points, ItemTotalValue, LaborTotalValue) VALUES
    (1, '2', 'SO-2024-0001', 1, '0000000101', '20240312', 'PC-7781', 'PO-SPRING', 120, 480.00, 240.00),
    (2, '2', 'SO-2024-0001', 1, '0000000101', '20240312', 'PC-7781', 'PO-OIL', NULL, 96.00, NULL);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_VINNotFound', 'Не е намерен автомобил с този VIN!', 'No vehicle with this VIN was found!'),
    ('err_GetingKeyCardXMLPath_VKLD', 'Грешка при извличане на настройки за карточетеца',
     'Error reading the key-card reader settings'),
    ('err_ReadingKeyKard_VKLD', 'Грешка при изчитане на картата', 'Error reading the card'),
    ('err_CardReadNotSuccessfull', 'Картата не беше прочетена. Опитайте отново.',
     'The card was not read. Please try again.'),
    ('err_GetWEQSettings_VOSTREL', 'Грешка при извличане на настройки за потребител',
     'Error reading the user settings'),
    ('err_WEQWebSendRestriction_VOSTREL', 'Само приемчиците имат право да изпращат оферти към клиенти',
     'Only receptionists may send offers to customers'),
    ('url_WEQWebSiteAPI_Vostrel', 'https://weq.vostrel.example/api/', 'https://weq.vostrel.example/api/'),
    ('err_Pelvadrum_GettingJsonString', 'Грешка при извличане на данни от адрес ',
     'Error reading data from the address '),
    ('err_Conf_ExpiredModelCode_VKLD', 'Моделът не е наличен в конфигуратора!',
     'The model is not available in the configurator!'),
    ('err_Conf_ExpiredModifCode_VKLD', 'Модификацията не е налична в конфигуратора!',
     'The modification is not available in the configurator!'),
    ('err_Conf_BadConfig_VKLD', 'Конфигурацията не е валидна!', 'The configuration is not valid!');

-- The labels of the workstation's settings on the settings card (the card's own are their names).
INSERT INTO S_Captions (ClassName, ComponentClassName, ComponentName, Caption, Caption_ENG) VALUES
    ('TfEdVostrelSettings', 'TLabel', 'lbCardReaderFolder', 'Папка на карточетеца', 'Key-card reader folder'),
    ('TfEdVostrelSettings', 'TLabel', 'lbA2AServerIp', 'A2A сървър (адрес)', 'A2A server address'),
    ('TfEdVostrelSettings', 'TLabel', 'lbA2AServerPort', 'A2A сървър (порт)', 'A2A server port'),
    ('TfEdVostrelSettings', 'TLabel', 'lbDealerID', 'Id на дилър в A2A', 'Dealer id at A2A'),
    ('TfEdVostrelSettings', 'TLabel', 'lbMirthexExePath', 'Каталог на части', 'Parts catalogue folder');
