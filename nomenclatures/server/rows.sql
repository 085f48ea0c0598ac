-- The contragent list (410, its catalogue row, menu node and rights of the demo roles are the server's own) and
-- card (411): their queries, the card's catalogue row and rights, and the demo contragents.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (411, 'Контрагент', 'Contragent', NULL, 'TfEdContragent', 'Code;Name', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (410, 410, 0, 'Контрагенти', 'N_Contragent', 'Id',
'SELECT c.Id, c.Code, c.Name, c.BULSTAT, c.VATRegistrationNo, c.City_Name, c.Address, c.PhoneNo, c.E_Mail,
       c.CreditLimit_LCY, c.Blocked
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'Name'),
    (411, 411, 0, 'Контрагент', 'N_Contragent', 'Id',
'SELECT c.*
FROM N_Contragent c WITH(NOLOCK)
WHERE c.Comp_Id = @Comp_Id', 'Code');

-- The card's menu node, beside the list's (the rights of a screen are read from the user's menu tree).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (4101, 45, 4, 411, 'Карта на контрагент', 'Contragent card', 1);

INSERT INTO S_RoleRights (Comp_Id, Role_Id, Form_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 411, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 411, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 411, 1, 1, 1, 0, 0, 1, 1, 0, 0, NULL);

INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, Address, BULSTAT, VATRegistrationNo, CustomerType, PhoneNo, E_Mail,
                          City_Name, Country_Id, Country_Name, CreditLimit_LCY, BankName, BankAccount, CustomerDisc_Group,
                          PaymentMethodCode, Currency_Id, C_User_Id, C_datetime) VALUES
    (1, '1', 'K-0001', 'Тракия Трейд ООД', 'бул. Цар Борис III Обединител 12', '115632450', 'BG115632450', 0,
     '032 634 120', 'office@trakia-trade.bg', 'Пловдив', 'BG', 'България', 20000, 'ОББ', 'BG80BNBG96611020345678',
     'ЕДРО', 'БАНКА', 'BGN', 'SYSADMIN', '20240110'),
    (2, '1', 'K-0002', 'Стройинвест Варна АД', 'ул. Девня 24', '103558127', 'BG103558127', 0, '052 601 330',
     'sales@stroyinvest.bg', 'Варна', 'BG', 'България', 50000, 'ДСК', 'BG18STSA93000012345678', 'ЕДРО', 'БАНКА',
     'BGN', 'SYSADMIN', '20240111'),
    (3, '1', 'K-0003', 'Агро Дунав ЕООД', 'ул. Придунавски булевард 5', '117015930', 'BG117015930', 0,
     '082 820 114', 'agro@dunav.bg', 'Русе', 'BG', 'България', 15000, 'Пощенска банка', 'BG66BPBI79401012345678',
     'ДРЕБНО', 'В БРОЙ', 'BGN', 'SYSADMIN', '20240112'),
    (4, '1', 'K-0004', 'Георги Иванов Петров', 'ж.к. Младост 3, бл. 325', NULL, NULL, 1, NULL, 'g.petrov@abv.bg',
     'София', 'BG', 'България', 0, NULL, NULL, 'ДРЕБНО', 'В БРОЙ', 'BGN', 'DEMO', '20240115'),
    (5, '1', 'K-0005', 'Балкан Логистик ООД', 'ул. Околовръстен път 270', '131245786', 'BG131245786', 0,
     '02 945 10 20', 'office@balkanlog.bg', 'София', 'BG', 'България', 30000, 'УниКредит Булбанк',
     'BG05UNCR70001512345678', 'ЕДРО', 'БАНКА', 'BGN', 'SYSADMIN', '20240116'),
    (6, '1', 'K-0006', 'Донау Техник ГмбХ', 'Industriestraße 14, Wien', NULL, 'ATU61234567', 0, '+43 1 403 20 11',
     'sales@donau-technik.at', 'Виена', 'AT', 'Австрия', 40000, 'Erste Bank', 'AT611904300234573201', 'ЕДРО',
     'БАНКА', 'EUR', 'SYSADMIN', '20240118'),
    (7, '2', 'K-0001', 'Автоцентър Витоша ЕООД', 'бул. Черни връх 51', '175400123', 'BG175400123', 0,
     '02 962 40 40', 'office@avtovitosha.bg', 'София', 'BG', 'България', 0, 'ДСК', 'BG27STSA93000022345678',
     NULL, 'БАНКА', 'BGN', 'SYSADMIN', '20240110');
