-- The generated demo contragents of both companies, made by the identifier rules: legal entities with a nine-digit
-- Bulstat whose check digit is computed as the card checks it (weights 1..8 modulo 11, else 3..10, 10 counting as
-- 0) and the VAT number BG + Bulstat; natural persons with a valid personal number (a birth date of 1950-1999, a
-- sequence, the check digit of weights 2 4 8 5 10 9 7 3 6 modulo 11). Company 1 has 300, company 2 150. Then their
-- posting groups, personal-data settings and purposes, templates, delivery addresses, linked groups and entries.
CREATE TEMP TABLE demo_contragent_ids AS
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300),
co(comp, cnt) AS (VALUES ('1', 300), ('2', 150)),
base AS (
    SELECT comp, i, (i % 5 = 0) AS person,
           printf('%08d', (100000 + i * 7937 + CAST(comp AS INTEGER) * 3001) % 100000000 + 10000000) AS b8,
           printf('%02d%02d%02d%03d', 50 + (i * 7) % 50, 1 + i % 12, 1 + i % 28, (i * 13 + CAST(comp AS INTEGER)) % 1000) AS e9
    FROM co JOIN n ON n.i <= co.cnt
),
digits AS (
    SELECT *,
           (CAST(substr(b8,1,1) AS INTEGER) * 1 + CAST(substr(b8,2,1) AS INTEGER) * 2 + CAST(substr(b8,3,1) AS INTEGER) * 3 +
            CAST(substr(b8,4,1) AS INTEGER) * 4 + CAST(substr(b8,5,1) AS INTEGER) * 5 + CAST(substr(b8,6,1) AS INTEGER) * 6 +
            CAST(substr(b8,7,1) AS INTEGER) * 7 + CAST(substr(b8,8,1) AS INTEGER) * 8) % 11 AS s1,
           (CAST(substr(b8,1,1) AS INTEGER) * 3 + CAST(substr(b8,2,1) AS INTEGER) * 4 + CAST(substr(b8,3,1) AS INTEGER) * 5 +
            CAST(substr(b8,4,1) AS INTEGER) * 6 + CAST(substr(b8,5,1) AS INTEGER) * 7 + CAST(substr(b8,6,1) AS INTEGER) * 8 +
            CAST(substr(b8,7,1) AS INTEGER) * 9 + CAST(substr(b8,8,1) AS INTEGER) * 10) % 11 AS s2,
           (CAST(substr(e9,1,1) AS INTEGER) * 2 + CAST(substr(e9,2,1) AS INTEGER) * 4 + CAST(substr(e9,3,1) AS INTEGER) * 8 +
            CAST(substr(e9,4,1) AS INTEGER) * 5 + CAST(substr(e9,5,1) AS INTEGER) * 10 + CAST(substr(e9,6,1) AS INTEGER) * 9 +
            CAST(substr(e9,7,1) AS INTEGER) * 7 + CAST(substr(e9,8,1) AS INTEGER) * 3 + CAST(substr(e9,9,1) AS INTEGER) * 6) % 11 AS se
    FROM base
)
SELECT comp, i, person,
       CASE WHEN person THEN e9 || CASE WHEN se = 10 THEN 0 ELSE se END
            ELSE b8 || CASE WHEN s1 < 10 THEN s1 WHEN s2 = 10 THEN 0 ELSE s2 END END AS ident
FROM digits;

INSERT INTO N_Contragent (Id, Comp_Id, Code, Name, Address, BULSTAT, VATRegistrationNo, CustomerType, PhoneNo, E_Mail,
                          City_Name, Country_Id, Country_Name, CreditLimit_LCY, PostingGroup, CustomerDisc_Group,
                          PaymentMethodCode, PaymentTermsCode, Currency_Id, PersonalNo, GDPRCollectPeriodInMonth,
                          GDPRConfirmType, GDPRFromDate, GDPRUser_Id, C_User_Id, C_datetime)
SELECT 'G' || comp || '-' || printf('%04d', i), comp, printf('K-%04d', 1000 + i),
       CASE WHEN person THEN
            (SELECT value FROM json_each('["Иван","Мария","Петър","Елена","Георги","Десислава","Стефан","Надежда","Димитър","Радка"]') WHERE key = i % 10)
            || ' ' ||
            (SELECT value FROM json_each('["Стоянов","Николова","Петров","Иванова","Георгиев","Димитрова","Колев","Тодорова","Маринов","Ангелова","Василев"]') WHERE key = i % 11)
       ELSE
            (SELECT value FROM json_each('["Родопа","Пирин","Странджа","Балкан","Витоша","Марица","Искър","Янтра","Дунав","Черно море","Тунджа","Струма","Осъм"]') WHERE key = i % 13)
            || ' ' ||
            (SELECT value FROM json_each('["Трейд","Строй","Агро","Логистик","Фарм","Текстил","Мебел","Софт","Енерджи","Хранителни стоки","Авто"]') WHERE key = i % 11)
            || ' ' || printf('%03d', i) || ' ' ||
            (SELECT value FROM json_each('["ООД","ЕООД","АД","ЕАД","ЕТ"]') WHERE key = i % 5)
       END,
       printf('ул. %s %d', (SELECT value FROM json_each('["Раковски","Васил Левски","Христо Ботев","Шипка","Гурко","Априлов","Оборище"]') WHERE key = i % 7), 1 + i % 90),
       ident, CASE WHEN person THEN NULL ELSE 'BG' || ident END, person,
       printf('0%d %03d %03d', 2 + i % 8, (i * 37) % 1000, (i * 91) % 1000),
       CASE WHEN person THEN printf('client%d@mail.bg', i) ELSE printf('office%d.%s@firm.bg', i, comp) END,
       (SELECT value FROM json_each('["София","Пловдив","Варна","Бургас","Русе","Стара Загора","Плевен","Велико Търново"]') WHERE key = i % 8),
       'BG', 'България', CASE WHEN person THEN 0 ELSE ((i * 1009) % 60) * 1000 END,
       CASE WHEN person THEN 'ФЛ' ELSE 'ВЪТР' END,
       CASE WHEN person THEN 'ДРЕБНО' ELSE 'ЕДРО' END,
       CASE WHEN person THEN 'В БРОЙ' ELSE 'БАНКА' END, NULL, 'BGN',
       CASE WHEN person THEN ident ELSE NULL END,
       CASE WHEN person THEN 60 ELSE NULL END, CASE WHEN person THEN 1 ELSE NULL END,
       CASE WHEN person THEN '20240301 10:00:00' ELSE NULL END, CASE WHEN person THEN 'SYSADMIN' ELSE NULL END,
       'SYSADMIN', '20240301'
FROM demo_contragent_ids;

DROP TABLE demo_contragent_ids;

-- The generated contragents' VAT business posting groups, as the first ones': the Bulgarian ones ВЪТР, the others ЕС.
-- (company 2 keeps VAT setups of ВЪТР only, so its foreign ones stay without a group).
UPDATE N_Contragent SET VATBus_PostingGroup = CASE WHEN ifnull(Country_Id, 'BG') = 'BG' THEN 'ВЪТР' ELSE 'ЕС' END
WHERE ifnull(VATBus_PostingGroup, '') = '' AND (Comp_Id = '1' OR ifnull(Country_Id, 'BG') = 'BG');

-- The first demo contragents' posting groups and the natural person's consents.
UPDATE N_Contragent SET PostingGroup = 'ВЪТР' WHERE Id IN ('1', '2', '3', '5', '7');
UPDATE N_Contragent SET PostingGroup = 'ЧУЖД' WHERE Id = '6';
UPDATE N_Contragent SET PostingGroup = 'ФЛ', GDPRCollectPeriodInMonth = 60, GDPRConfirmType = 1,
                        GDPRFromDate = '20240115 09:30:00', GDPRUser_Id = 'DEMO'
WHERE Id = '4';

INSERT INTO G_ContragentPostingGroup (Id, Comp_Id, Description, CheckContragentBulstat, ReceivablesAccount,
                                      PayablesAccount) VALUES
    ('ВЪТР', '1', 'Контрагенти от страната', 1, '411', '401'),
    ('ЧУЖД', '1', 'Чуждестранни контрагенти', 0, '411', '401'),
    ('ФЛ', '1', 'Физически лица', 1, '411', '401'),
    ('ВЪТР', '2', 'Контрагенти от страната', 1, '411', '401'),
    ('ФЛ', '2', 'Физически лица', 1, '411', '401');

INSERT INTO N_GDPRSettings (Id, CollectName, CollectEGN, CollectAddress, CollectPhone, CollectEMail, CollectBankAccount,
                            CollectIP, CollectPeriodInMonth, ConfirmType, DefaultCntrName, ForgottenCntrName, C_User_Id,
                            C_datetime) VALUES
    ('1', 1, 1, 1, 1, 1, 0, 0, 60, 1, 'Клиент без съгласие', 'Забравен клиент', 'SYSADMIN', '20240105'),
    ('2', 1, 1, 1, 1, 0, 0, 0, 36, 0, NULL, 'Забравен клиент', 'SYSADMIN', '20240105');

INSERT INTO N_GDPRCollectionReason (Comp_Id, Id, Description, IsDefault) VALUES
    ('1', 1, 'Издаване на фактури и касови бележки', 1),
    ('1', 2, 'Доставка на стоки', 1),
    ('1', 3, 'Маркетинг и промоции', 0),
    ('1', 4, 'Гаранционно обслужване', 0),
    ('2', 1, 'Сервизно обслужване на автомобили', 1),
    ('2', 2, 'Маркетинг и промоции', 0);

INSERT INTO N_CntrCollectionReason (Comp_Id, Contragent_Id, Reason_Id, User_Id, C_datetime)
SELECT Comp_Id, Id, 1, 'SYSADMIN', '20240301' FROM N_Contragent WHERE CustomerType = 1;
INSERT INTO N_CntrCollectionReason (Comp_Id, Contragent_Id, Reason_Id, User_Id, C_datetime)
SELECT Comp_Id, Id, 2, 'SYSADMIN', '20240301' FROM N_Contragent WHERE CustomerType = 1 AND Comp_Id = '1' AND Id LIKE 'G1-%5';

INSERT INTO N_ContragentTemplate (Id, Comp_Id, Description, InventoryPostGroup_Id, GenBusPostGroup_Id,
                                  VATBusPostGroup_Id, Currency_Id, Country_Id, CustomerPriceGroup_Id, CustomerDisc_Group,
                                  InvoiceDisc_Code, PaymentMethodCode, PaymentTermsCode, AllowLineDiscount,
                                  PricesIncludingVAT, ContragentType, CreditLimit, C_User_Id, C_datetime) VALUES
    ('ШК1-ЕДРО', '1', 'Клиент на едро', 'ВЪТР', 'ВЪТР', 'ВЪТР', 'BGN', 'BG', 'ЕДРО', 'ЕДРО', NULL, 'БАНКА', NULL, 1, 0,
     0, 20000, 'SYSADMIN', '20240105'),
    ('ШК1-ДРЕБНО', '1', 'Клиент на дребно', 'ФЛ', 'ВЪТР', 'ВЪТР', 'BGN', 'BG', 'ДРЕБНО', 'ДРЕБНО', NULL, 'В БРОЙ', NULL,
     1, 1, 0, 0, 'SYSADMIN', '20240105'),
    ('ШК1-ЕС', '1', 'Доставчик от ЕС', 'ЧУЖД', 'ЕС', 'ЕС', 'EUR', NULL, NULL, NULL, NULL, 'БАНКА', NULL, 0, 0, 1, 0,
     'SYSADMIN', '20240105'),
    ('ШК2-СЕРВИЗ', '2', 'Клиент на сервиза', 'ФЛ', 'ВЪТР', 'ВЪТР', 'BGN', 'BG', NULL, NULL, NULL, 'В БРОЙ', NULL, 1, 1,
     0, 0, 'SYSADMIN', '20240105'),
    ('ШК2-ФИРМА', '2', 'Фирмен клиент', 'ВЪТР', 'ВЪТР', 'ВЪТР', 'BGN', 'BG', NULL, NULL, NULL, 'БАНКА', NULL, 1, 0, 0,
     10000, 'SYSADMIN', '20240105');

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('DA1', '1', 'Обекти на контрагенти', 'ОБ', 8, 1, 1),
    ('DA2', '2', 'Обекти на контрагенти', 'ОС', 8, 1, 1);

UPDATE C_CompanySetup SET CntrTemplate_Id = 'ШК1-ЕДРО', DeliveryAddress_Series_Id = 'DA1', ForeignBulstat = '999999999'
WHERE Id = '1';
UPDATE C_CompanySetup SET CntrTemplate_Id = 'ШК2-СЕРВИЗ', DeliveryAddress_Series_Id = 'DA2', ForeignBulstat = '999999999'
WHERE Id = '2';

-- Delivery addresses: a site or two for the first legal entities of each company, the first one the default.
INSERT INTO N_DeliveryAddress (Id, Comp_Id, Contragent_Id, Description, Address, Contact, Phone, City_Id, Country_Id,
                               PostCode, DefaultAddr, Series_Id, C_User_Id, C_datetime)
SELECT CASE c.Comp_Id WHEN '1' THEN 'ОБ' ELSE 'ОС' END || printf('%06d', row_number() OVER (PARTITION BY c.Comp_Id ORDER BY c.Id, k.k)),
       c.Comp_Id, c.Id, CASE k.k WHEN 1 THEN 'Централен склад' ELSE 'Магазин' END,
       printf('%s, %s', c.City_Name, CASE k.k WHEN 1 THEN 'Промишлена зона' ELSE 'бул. България 10' END),
       'Управител', c.PhoneNo, c.City_Name, 'BG', printf('%d', 1000 + length(c.City_Name) * 100),
       CASE k.k WHEN 1 THEN 1 ELSE 0 END, CASE c.Comp_Id WHEN '1' THEN 'DA1' ELSE 'DA2' END, 'SYSADMIN', '20240305'
FROM N_Contragent c JOIN (SELECT 1 AS k UNION ALL SELECT 2) k ON k.k = 1 OR c.Code < 'K-1011'
WHERE c.CustomerType = 0 AND (c.Id IN ('1', '2', '3', '5', '7') OR (c.Id LIKE 'G%' AND c.Code < 'K-1021'));

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo)
SELECT Series_Id, '1', count(*) FROM N_DeliveryAddress GROUP BY Series_Id;

-- Linked groups: a holding of three companies and two related pairs in company 1, one pair in company 2.
UPDATE N_Contragent SET LinkedContragentsGroup = 'LG-0001' WHERE Comp_Id = '1' AND Id IN ('1', 'G1-0001', 'G1-0002');
UPDATE N_Contragent SET LinkedContragentsGroup = 'LG-0002' WHERE Comp_Id = '1' AND Id IN ('G1-0011', 'G1-0012');
UPDATE N_Contragent SET LinkedContragentsGroup = 'LG-0003' WHERE Comp_Id = '1' AND Id IN ('G1-0021', 'G1-0022');
UPDATE N_Contragent SET LinkedContragentsGroup = 'LG-0001' WHERE Comp_Id = '2' AND Id IN ('G2-0001', 'G2-0002');

-- Entries of a few generated contragents: invoices, a payment on account applied in part, a credit memo.
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               ExternalDocNo, Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount,
                               Opened)
SELECT c.Comp_Id, '1', c.Id, printf('DE-%s-%s-%d', c.Comp_Id, c.Code, k.k), printf('%010d', 2000000 + k.k * 1000 + CAST(substr(c.Code, 3) AS INTEGER)),
       CASE k.k WHEN 3 THEN 4 WHEN 4 THEN 2 ELSE 1 END, NULL,
       CASE k.k WHEN 3 THEN 'Плащане' WHEN 4 THEN 'Кредитно известие' ELSE 'Фактура' END, 1,
       printf('202404%02d', k.k * 5), printf('202405%02d', k.k * 5), 'BGN',
       CASE k.k WHEN 1 THEN 200.00 + CAST(substr(c.Code, 3) AS INTEGER) WHEN 2 THEN 850.50 WHEN 3 THEN -1000.00
                ELSE -120.00 END, 1
FROM N_Contragent c JOIN (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) k
WHERE c.Id IN ('G1-0001', 'G1-0002', 'G1-0003', 'G1-0004', 'G2-0001', 'G2-0003')
ORDER BY c.Id, k.k;

-- Two of them charge a penalty of 0.05 % a day on what is overdue (their invoices fell due in May 2024).
UPDATE N_Contragent SET PunitiveInterestPerDay = 0.05 WHERE Comp_Id = '1' AND Id IN ('G1-0001', 'G1-0002');

UPDATE G_ContragentEntry SET DocumentType = 1, DocumentNo = Document_Id, Description = 'Фактура'
WHERE Comp_Id = '1' AND Id BETWEEN 1 AND 5;
UPDATE G_ContragentEntry SET Gen_PostingType = 0, DocumentType = 1, DocumentNo = Document_Id,
                             Description = 'Фактура за доставка', ExternalDocNo = 'AT-2024-118'
WHERE Comp_Id = '1' AND Id = 6;

-- The payment of G1-0001 applied against its first invoice: 1000.00 of 1201.00, so 201.00 of it is left.
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     AppliedCntrEntry_Id, Amount, User_Id, C_datetime)
SELECT i.Comp_Id, i.Id, 2, '20240416', i.Contragent_Id, i.Document_Id, p.Id, -1000.00, 'SYSADMIN', '20240416'
FROM G_ContragentEntry i JOIN G_ContragentEntry p ON p.Contragent_Id = i.Contragent_Id AND p.DocumentType = 4
WHERE i.Contragent_Id = 'G1-0001' AND i.DocumentType = 1 AND i.Amount > 1000;
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     AppliedCntrEntry_Id, Amount, User_Id, C_datetime)
SELECT p.Comp_Id, p.Id, 2, '20240416', p.Contragent_Id, p.Document_Id, i.Id, 1000.00, 'SYSADMIN', '20240416'
FROM G_ContragentEntry i JOIN G_ContragentEntry p ON p.Contragent_Id = i.Contragent_Id AND p.DocumentType = 4
WHERE i.Contragent_Id = 'G1-0001' AND i.DocumentType = 1 AND i.Amount > 1000;
UPDATE G_ContragentEntry SET Opened = 0, ClosedByEntry_Id = (SELECT i.Id FROM G_ContragentEntry i
                                                             WHERE i.Contragent_Id = 'G1-0001' AND i.Amount > 1000),
                             ClosedAtDate = '20240416'
WHERE Contragent_Id = 'G1-0001' AND DocumentType = 4;
