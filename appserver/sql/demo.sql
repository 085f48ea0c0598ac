-- Demo data of the stand-in application server: what a newcomer sees after the first start.
-- Two companies with business groups, employees and users, the languages, the company setups, the message and
-- caption texts the login and the main window need, the user settings, the screen catalogue with the queries of
-- the menu tree (form 103) and the user settings (form 487), the menu tree itself and the rights of the roles.
-- Passwords are stored as MD5 digests; the demo passwords are listed in docs/appserver.md.
-- How to add demo data: docs/demo-data.md.

-- ---- Companies ----------------------------------------------------------------------------------------------------

INSERT INTO N_Currency (Id, Name, Symbol) VALUES
    ('BGN', 'Български лев', 'лв.'),
    ('EUR', 'Евро', '€'),
    ('USD', 'Щатски долар', '$');

INSERT INTO N_Company (Id, Name, Bulstat, TaxNo, City, Address, Mol, Phone, Email, UseWMS, C_User_Id, C_DateTime) VALUES
    ('1', 'Демо Трейд ООД', '204587166', 'BG204587166', 'София', 'бул. „Цариградско шосе“ 115, ет. 3', 'Георги Стоянов Илиев', '+359 2 974 1120', 'office@demotrade.bg', 0, 'SYSADMIN', '20240108'),
    ('2', 'Автоцентър Витоша ЕАД', '131558940', 'BG131558940', 'София', 'бул. „България“ 81А', 'Десислава Николова Маринова', '+359 2 955 3040', 'info@avtovitosha.bg', 1, 'SYSADMIN', '20240108');

INSERT INTO C_CompanySetup (Id, CheckBulstat, CheckTaxNo, PrecisionAmount, PrecisionPrice, Currency_LCY, FiscPrintDocNo, WebReportAddress, ForeignBulstat) VALUES
    ('1', 1, 1, 2, 4, 'BGN', 1, 'http://localhost:8080/reports/', 0),
    ('2', 1, 1, 2, 2, 'BGN', 0, NULL, 0);

INSERT INTO C_SalesSetup (Id, ChangeCalculation) VALUES ('1', 1), ('2', 0);

INSERT INTO N_BusinessGroup (Id, Comp_Id, Name, City, Address, IsStore) VALUES
    ('1', '1', 'Централен офис София', 'София', 'бул. „Цариградско шосе“ 115', 0),
    ('2', '1', 'Склад Пловдив', 'Пловдив', 'ул. „Кукленско шосе“ 17', 1),
    ('3', '1', 'Магазин Варна', 'Варна', 'бул. „Владислав Варненчик“ 186', 1),
    ('1', '2', 'Автосалон София', 'София', 'бул. „България“ 81А', 0),
    ('2', '2', 'Сервиз Младост', 'София', 'ул. „Андрей Сахаров“ 20', 1);

INSERT INTO N_Employee (Id, Comp_Id, Name, Job_Descr, Phone, e_mail) VALUES
    ('1', '1', 'Системен администратор', 'Администратор', NULL, 'admin@demotrade.bg'),
    ('2', '1', 'Иван Петров Георгиев', 'Търговски представител', '+359 888 412 305', 'i.georgiev@demotrade.bg'),
    ('3', '1', 'Мария Христова Димитрова', 'Управител склад', '+359 887 220 914', 'm.dimitrova@demotrade.bg'),
    ('4', '1', 'Демо Потребител', 'Оператор продажби', NULL, 'demo@demotrade.bg'),
    ('1', '2', 'Системен администратор', 'Администратор', NULL, 'admin@avtovitosha.bg'),
    ('2', '2', 'Николай Стефанов Тодоров', 'Сервизен консултант', '+359 889 601 277', 'n.todorov@avtovitosha.bg'),
    ('3', '2', 'Демо Потребител', 'Продавач-консултант', NULL, 'demo@avtovitosha.bg');

-- The rights groups keep the ids of the roles; each user is in the group of its role (N_UserRightsUser below).
-- SYSADMIN has every right whatever its groups say.
INSERT INTO N_UserRights (ID, Comp_Id, NAME, N_COMMENT, C_USER_ID, C_DATETIME) VALUES
    ('ADMIN', '1', 'Администратори', 'Всички права', 'SYSADMIN', '20240108'),
    ('SALES', '1', 'Продажби', 'Продажби и контрагенти', 'SYSADMIN', '20240108'),
    ('STORE', '1', 'Склад', 'Складови операции', 'SYSADMIN', '20240108'),
    ('ADMIN', '2', 'Администратори', 'Всички права', 'SYSADMIN', '20240108'),
    ('SALES', '2', 'Продажби и сервиз', 'Автосалон и сервиз', 'SYSADMIN', '20240108');

-- Passwords: SYSADMIN "admin", DEMO "demo", IVAN "ivan2024", MARIA "maria2024" (MD5, lowercase hexadecimal).
INSERT INTO N_Users (Id, Comp_Id, Employee_Id, Role_Id, LoginPass, AuthenticationType, Is_Active, SelectPrintForm, CheckDocumentDate, AlertNotifications, ConfirmPostingDoc, C_User_Id, C_DateTime) VALUES
    ('SYSADMIN', '1', '1', 'ADMIN', '21232f297a57a5a743894a0e4a801fc3', 0, 1, 1, 1, 1, 1, 'SYSADMIN', '20240108'),
    ('DEMO',     '1', '4', 'SALES', 'fe01ce2a7fbac8fafaed7c982a04e229', 0, 1, 0, 1, 1, 1, 'SYSADMIN', '20240108'),
    ('IVAN',     '1', '2', 'SALES', 'e12719573c185b895c541027f5d0a26f', 0, 1, 0, 1, 1, 1, 'SYSADMIN', '20240109'),
    ('MARIA',    '1', '3', 'STORE', '307822d802e0d12eaae026169063d33d', 0, 1, 0, 1, 1, 0, 'SYSADMIN', '20240109'),
    ('SYSADMIN', '2', '1', 'ADMIN', '21232f297a57a5a743894a0e4a801fc3', 0, 1, 1, 1, 1, 1, 'SYSADMIN', '20240108'),
    ('DEMO',     '2', '3', 'SALES', 'fe01ce2a7fbac8fafaed7c982a04e229', 0, 1, 0, 1, 1, 1, 'SYSADMIN', '20240108'),
    ('NIKOLAY',  '2', '2', 'SALES', 'fe01ce2a7fbac8fafaed7c982a04e229', 0, 0, 0, 1, 1, 1, 'SYSADMIN', '20240110');

INSERT INTO N_UserRightsUser (Id, Comp_Id, User_Id, UserRights_Id, C_USER_ID, C_DATETIME) VALUES
    ('1-SYSADMIN-ADMIN', '1', 'SYSADMIN', 'ADMIN', 'SYSADMIN', '20240108'),
    ('1-DEMO-SALES', '1', 'DEMO', 'SALES', 'SYSADMIN', '20240108'),
    ('1-IVAN-SALES', '1', 'IVAN', 'SALES', 'SYSADMIN', '20240109'),
    ('1-MARIA-STORE', '1', 'MARIA', 'STORE', 'SYSADMIN', '20240109'),
    ('2-SYSADMIN-ADMIN', '2', 'SYSADMIN', 'ADMIN', 'SYSADMIN', '20240108'),
    ('2-DEMO-SALES', '2', 'DEMO', 'SALES', 'SYSADMIN', '20240108'),
    ('2-NIKOLAY-SALES', '2', 'NIKOLAY', 'SALES', 'SYSADMIN', '20240110');

INSERT INTO R_UserBusinessGroups (Comp_Id, User_Id, BusinessGroup_Id) VALUES
    ('1', 'SYSADMIN', '1'), ('1', 'SYSADMIN', '2'), ('1', 'SYSADMIN', '3'),
    ('1', 'DEMO', '1'), ('1', 'DEMO', '2'), ('1', 'DEMO', '3'),
    ('1', 'IVAN', '1'), ('1', 'IVAN', '3'),
    ('1', 'MARIA', '2'),
    ('2', 'SYSADMIN', '1'), ('2', 'SYSADMIN', '2'),
    ('2', 'DEMO', '1'), ('2', 'DEMO', '2'),
    ('2', 'NIKOLAY', '2');

INSERT INTO N_Language (Id, Name, Suffix, SortOrder) VALUES
    ('BUL', 'БЪЛГАРСКИ', '', 1),
    ('ENG', 'ENGLISH', '_ENG', 2);

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('ABS', '1', 'Абсолютни номера', '', 10, 1, 1),
    ('INV', '1', 'Фактури за продажба', '', 10, 1000000001, 1),
    ('ORD', '1', 'Поръчки за продажба', 'ПР', 10, 1, 1),
    ('ABS2', '2', 'Абсолютни номера', '', 10, 1, 1),
    ('INV2', '2', 'Фактури за продажба', '', 10, 2000000001, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('INV', '1', 1000000057),
    ('INV', '3', 1000000012),
    ('ORD', '1', 184);

INSERT INTO S_ServerOptions (Name, Value) VALUES
    ('AbsoluteNoSerie_Id', 'ABS'),
    ('AbsoluteNoSerie_Id.2', 'ABS2'),
    ('WakeUpTime', '60'),
    ('CheckEShopOrders', '0'),
    ('ClientVersion', ''),
    ('ServerName', 'Corvan Demo Server');

-- ---- User settings ------------------------------------------------------------------------------------------------

INSERT INTO s_UserSettings (Id, Comp_Id, Settings, C_Businessgroup_Id, C_User_Id, C_DateTime) VALUES
    ('SYSADMIN', '1', '<Settings><IniOptions><Filter>0</Filter><SortOrder>0</SortOrder><Grids>1</Grids><FormSize>1</FormSize><ApplyColorSettings>1</ApplyColorSettings><MaximizedWindows>1</MaximizedWindows><AutoLock>-1</AutoLock><OpenWidth>200</OpenWidth></IniOptions></Settings>', '1', 'SYSADMIN', '20240108 09:15:00'),
    ('DEMO', '1', '<Settings><IniOptions><Filter>1</Filter><SortOrder>1</SortOrder><Grids>1</Grids><FormSize>1</FormSize><ApplyColorSettings>1</ApplyColorSettings><MaximizedWindows>1</MaximizedWindows><AutoLock>-1</AutoLock><OpenWidth>200</OpenWidth></IniOptions></Settings>', '1', 'DEMO', '20240112 16:40:00'),
    ('IVAN', '1', '', '1', 'IVAN', '20240109'),
    ('MARIA', '1', '', '2', 'MARIA', '20240109'),
    ('SYSADMIN', '2', '', '1', 'SYSADMIN', '20240108'),
    ('DEMO', '2', '', '1', 'DEMO', '20240108'),
    ('NIKOLAY', '2', '', '2', 'NIKOLAY', '20240110');

-- IVAN is a cashier whose sales to a contragent over its limits are refused and who sells to debtors.
UPDATE N_Users SET is_Cashier = 1, ContrCheckAction = 3, AboveExpireDebt = 1 WHERE Id = 'IVAN' AND Comp_Id = '1';

-- ---- Message texts ------------------------------------------------------------------------------------------------

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_FieldNotDefined', 'Не е дефинирано поле %s%s в документа!', 'The document has no field %s%s!'),
    ('err_NotCashier', 'Нямате права за работа с каса!', 'You have no right to take cash payments!'),
    ('err_OperationAborted', 'Операцията е прекратена!', 'The operation is aborted!'),
    ('err_ContragentData', 'Грешка при извличане данни за контрагент!', 'The contragent''s data could not be read!'),
    ('que_InvalidClientID', 'Документът е със сгрешен идентификационен номер на контрагент!''+#13#10+''Желаете ли да продължите?', 'The contragent''s identification number on the document is invalid!''+#13#10+''Do you want to go on?'),
    ('inf_AboveCreditLimit', 'Контрагентът е с превишен кредитен лимит!', 'The contragent is above its credit limit!'),
    ('inf_AboveExpireDebt', 'Контрагентът е с просрочено задължение!', 'The contragent has an overdue debt!'),
    ('que_Continue', 'Желаете ли да продължите?', 'Do you want to go on?'),
    ('err_BelowUnitPrice', 'Грешка при проверка на себестойност на артикул!', 'The unit costs of the items could not be checked!'),
    ('inf_SaleBelowUnitCost', 'Опитвате се да продадете артикул на цена под неговата себестойност!', 'You are selling an item below its unit cost!'),
    ('msg_NotComplAccountDim', 'Следните редове нямат попълнени аналитични измерения на сметката:', 'These lines lack the analytic dimensions of their account:'),
    ('err_Login_Invalid', 'Невалидно потребителско име или парола', 'Invalid user name or password'),
    ('err_NoCorectLoginData', 'Грешка при извличане на данни!''+#13#10+''Моля, проверете коректността на въведените данни!', 'Error retrieving data!''+#13#10+''Please check the data you entered!'),
    ('err_UserIsNotActive', 'Потребителя не е активен!', 'The user is not active!'),
    ('err_SessionCountExceed', 'Превишен е броя на потребителските сесии !', 'The number of user sessions is exceeded!'),
    ('inf_CallSystemAdministrator', 'Моля, обърнете се към системния администратор за отстраняване на проблема!', 'Please contact the system administrator to solve the problem!'),
    ('err_NoBGroup', 'Не е  избран обект!', 'No business group is selected!'),
    ('inf_ServerNotFound', 'Не е установена връзка със сървъра', 'No connection to the server'),
    ('inf_ServerFound', 'Връзката със сървъра е успешна', 'The server answers'),
    ('err_NoConnToServer', 'Не е установена връзка към сървъра', 'There is no connection to the server'),
    ('que_UpdateCorvanClient', 'Има нова версия на клиента. Желаете ли да я инсталирате сега?', 'A new client version is available. Do you want to install it now?'),
    ('inf_UpdateCorvanClient', 'Има нова версия на клиента. Програмата ще бъде обновена.', 'A new client version is available. The program will be updated.'),
    ('Err_CantLoginWithFingerPrint', 'Потребителят не може да влиза с пръстов отпечатък', 'The user can not use fingerprint for login'),
    ('err_GettingPassword', 'Грешка при извличане на паролата', 'Error retrieving password'),
    ('err_GetUserData', 'Грешка при извличане на данни за потребителя!', 'Error retrieving the user''s data!'),
    ('err_GetUserSettings', 'Грешка при извличане на настройки за потребителя!', 'Error retrieving the user''s settings!'),
    ('err_NoUniqueRecord', 'Не е намерен запис в базата или е намерен повече от един!', 'No record or more than one record was found!'),
    ('str_Reconnect_AfterFiveSec', 'Нов опит за връзка след 5 секунди...', 'Next attempt to connect in 5 seconds...'),
    ('str_Reconnect_Status', 'Възстановяване на връзката със сървъра', 'Restoring the connection to the server'),
    ('str_Reconnect_LoginError', 'Грешка при повторно влизане в системата', 'Error logging in again'),
    ('str_Reconnect_Success', 'Връзката със сървъра е възстановена.', 'The connection to the server is restored.'),
    ('str_Reconnect_Failure', 'Връзката със сървъра не може да бъде възстановена.', 'The connection to the server cannot be restored.'),
    ('str_Reconnect_Close', 'Затвори', 'Close'),
    ('inf_ServerMessage', '[%s] Съобщение от сървъра: ', '[%s] Message from the server: '),
    ('inf_MessageFromServer', 'Съобщение за грешка от сървъра ', 'Error message from the server '),
    ('err_NoRegisteredForm', 'Не е регистриран екран с номер', 'No screen is registered with the number'),
    ('err_ReadNotAllowed', 'Нямате право за преглед на екран %s!', 'You have no right to view screen %s!'),
    ('err_EditNotAllowed', 'Нямате право за редакция на екран %s!', 'You have no right to edit screen %s!'),
    ('err_InsertNotAllowed', 'Нямате право за добавяне на записи в екран %s!', 'You have no right to add records in screen %s!'),
    ('err_DeleteNotAllowed', 'Нямате право за изтриване на записи в екран %s!', 'You have no right to delete records in screen %s!'),
    ('err_InvoiceInsertNotAllowed', 'Нямате право за добавяне на нов запис!', 'You have no right to add a new record!'),
    ('err_AnnullNotAllowed', 'Нямате право за анулиране на документи в екран %s!', 'You have no right to annul documents in screen %s!'),
    ('err_noDetailInsertRight', 'Нямате право за добавяне на редове!', 'You have no right to add lines!'),
    ('err_noDetailEditRight', 'Нямате право за редакция на редове!', 'You have no right to edit lines!'),
    ('err_noDetailDeleteRight', 'Нямате право за изтриване на редове!', 'You have no right to delete lines!'),
    ('err_NoSQL_Found', 'Не е намерена заявка за екрана!', 'No query was found for the screen!'),
    ('err_UnablaibleToGetAbsNoSerie', 'Не може да бъде определена серията за абсолютни номера!', 'The series of absolute numbers cannot be determined!'),
    ('err_UnablaibleToGetSerie', 'Не може да бъде получен следващ номер от серията!', 'The next number of the series cannot be drawn!'),
    ('que_DocumentIsOpenForm', 'Документът е отворен за редакция от потребител %s. Желаете ли да продължите?', 'The document is being edited by user %s. Do you want to continue?'),
    ('que_ConfirmDelete', 'Желаете ли да изтриете записа?', 'Do you want to delete the record?'),
    ('que_SaveDocumentChanges', 'Желаете ли да запишете промените?', 'Do you want to save the changes?'),
    ('que_CorvanExit', 'Желаете ли да излезете от програмата?', 'Do you want to exit the program?'),
    ('err_UnableToSaveUserSettings', 'Грешка при запис на потребителските настройки!', 'Error saving the user settings!'),
    ('inf_DataWasTransferedToPrevForm', 'Данните бяха прехвърлени', 'The data was transferred'),
    ('c_ChangeCaption', 'Ново име', 'New name'),
    ('c_strCorvanProductInfo', 'Corvan – система за управление на търговски и автомобилни фирми', 'Corvan – business management for trading and car-dealer companies'),
    ('inf_OperationSuccess', 'Операцията завърши успешно.', 'The operation completed successfully.'),
    ('inf_OperationError', 'Операцията не завърши успешно.', 'The operation did not complete.'),
    ('str_eShopOrdersCount', 'Нови поръчки от електронния магазин: %d', 'New e-shop orders: %d');

-- The mail account of the message window's reports (password "DemoMail#2026" in the UU form).
INSERT INTO S_Quillaset (Id, MailHost, MailFrom, MailFromPassword, MailTo, SMTPPort) VALUES
    (1, 'mail.demotrade.bg', 'corvan@demotrade.bg', '-1&5M;TUA:6PC,C`R-@``', 'support@demotrade.bg', 587);

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_MailSendSuccessfull', 'Изпращането беше успешно!', 'The mail was sent.'),
    ('inf_MailWasNotSend', 'Изпращането не беше успешно!', 'The mail was not sent.'),
    ('c_fmtMailHeader', 'Компания : %s ''+#13#10+''Обект : %s ''+#13#10+''Потребител : %s ''+#13#10+''Компютър : %s''+#13#10+''Windows потребител : %s''+#13#10+''',
     'Company : %s ''+#13#10+''Business group : %s ''+#13#10+''User : %s ''+#13#10+''Computer : %s''+#13#10+''System user : %s''+#13#10+'''),
    ('errFingerPrintDiveceNotFound', 'Няма инсталирано устройство за четене на пръстови отпечатъци.', 'There is no installed device for reading fingerprints.'),
    ('FingerPrintDeviceNotAccessible', 'Устройството за четене на пръстови отпечатъци не е достъпно', 'The device for reading fingerprints is not accessible'),
    ('FingerPrintRecordNotFound', 'Няма запис на пръстов отпечатък за този потребител.', 'There is no fingerprint record for that user.');

-- ---- Captions -----------------------------------------------------------------------------------------------------

INSERT INTO S_Captions (ClassName, ComponentClassName, ComponentName, Caption, Caption_ENG) VALUES
    ('TfLogin', 'TButton', 'btnOk', 'Ok', 'Ok'),
    ('TfLogin', 'TButton', 'btnCancel', 'Отказ', 'Cancel'),
    ('TfLogin', 'TButton', 'btnConnection', 'Връзка', 'Connection'),
    ('TfLogin', 'TLabel', 'Label1', 'Фирма', 'Company'),
    ('TfLogin', 'TLabel', 'Label2', 'Обект', 'Business group'),
    ('TfLogin', 'TLabel', 'Label3', 'Потребител', 'User'),
    ('TfLogin', 'TLabel', 'Label4', 'Парола', 'Password'),
    ('TfLogin', 'TLabel', 'lbLanguage', 'Език', 'Language'),
    ('TfMain', 'TAction', 'acLogin', 'Смяна на потребител', 'Change user'),
    ('TfMain', 'TAction', 'acChangesLog', 'Какво ново', 'What''s new'),
    ('TfMain', 'TAction', 'acOpenTreeItem', 'Отвори', 'Open'),
    ('TfMain', 'TAction', 'acNewOpenTreeItem', 'Отвори в нов прозорец', 'Open in a new window'),
    ('TfMain', 'TAction', 'acAddItemToFavorites', 'Добави в бързи връзки', 'Add to quick links'),
    ('TfMain', 'TAction', 'acDeleteFromFavorites', 'Изтриване', 'Delete'),
    ('TfMain', 'TAction', 'acRenameFavoritesItem', 'Преименувай', 'Rename'),
    ('TfMain', 'TAction', 'acSaveFavorites', 'Запази промените', 'Save the changes'),
    ('TfMain', 'TAdvOfficePage', 'tsSales', 'Продажби', 'Sales'),
    ('TfMain', 'TAdvOfficePage', 'tsDelivery', 'Доставки', 'Purchases'),
    ('TfMain', 'TAdvOfficePage', 'tsStore', 'Склад', 'Stock'),
    ('TfMain', 'TAdvOfficePage', 'tsAccounting', 'Финанси и счетоводство', 'Finance and accounting'),
    ('TfMain', 'TAdvOfficePage', 'tsNomenclatures', 'Номенклатури', 'Nomenclatures'),
    ('TfMain', 'TAdvOfficePage', 'tsAdministration', 'Администриране', 'Administration'),
    ('TfMain', 'TAdvOfficePage', 'tsFavorites', 'Бързи връзки', 'Quick links'),
    ('TfEdAnnulDocument', 'TAdvGlowButton', 'btnCancel', 'Отказ', 'Cancel');

-- The screens (catalogue rows, queries, field descriptions, menu nodes, rights) come with their packages' server
-- folders: base/server for the framework's own, nomenclatures/*/server, ... (docs/demo-data.md).
