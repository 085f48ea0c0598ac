-- The demo nomenclature beyond the hand-written items of items.sql: 900 generated items of company 1 (building
-- materials, codes G-00001 to G-00900) and 600 of company 2 (car parts, codes C-00001 to C-00600) in the groups and
-- classes of items.sql, with prices, costs and stock; item categories, producers, the item template company 1 gives
-- its new items, VIN templates, further units of measure, a few pictures (one of them bytes that are no picture the
-- card can show) and a reusable group of three.
INSERT INTO N_ItemCategory (Id, Comp_Id, Description, Def_Gen_Prod_PostingGroup, Def_Inventory_PostingGroup,
                            Def_VATProd_PostingGroup) VALUES
    ('СТРОИТ', '1', 'Строителни материали', 'СТОКИ', 'СКЛАД', 'ДДС20'),
    ('БОИ', '1', 'Бои и лакове', 'СТОКИ', 'СКЛАД', 'ДДС20'),
    ('КРЕПЕЖ', '1', 'Крепежи', 'СТОКИ', 'СКЛАД', 'ДДС20'),
    ('ПРЕДПАЗ', '1', 'Предпазни средства', 'СТОКИ', 'СКЛАД', 'ДДС20'),
    ('МЕТАЛ', '1', 'Метални изделия', 'СТОКИ', 'СКЛАД', 'ДДС20'),
    ('УСЛУГИ', '1', 'Услуги', 'УСЛУГИ', NULL, 'ДДС20'),
    ('ЧАСТИ', '2', 'Резервни части', 'ЧАСТИ', 'СКЛАД', 'ДДС20'),
    ('КОНСУМ', '2', 'Консумативи', 'КОНСУМ', 'СКЛАД', 'ДДС20');

INSERT INTO N_Producer (Id, Comp_Id, Name, Country) VALUES
    ('SPAX', '1', 'Спакс', 'Германия'), ('FISCHER', '1', 'Фишер', 'Германия'),
    ('ORGACHIM', '1', 'Оргахим', 'България'), ('BAUMIT', '1', 'Баумит', 'Австрия'),
    ('STOMANA', '1', 'Стомана', 'България'), ('3M', '1', '3М', 'САЩ'),
    ('BOSCH', '2', 'Бош', 'Германия'), ('MANN', '2', 'Ман', 'Германия'), ('CASTROL', '2', 'Кастрол', 'Великобритания'),
    ('VARTA', '2', 'Варта', 'Германия'), ('SACHS', '2', 'Закс', 'Германия');

INSERT INTO N_IntrastatItemGroup (Id, Comp_Id, Name) VALUES
    ('25232900', '1', 'Портланд цимент'), ('73181400', '1', 'Самонарезни винтове'),
    ('84212300', '2', 'Маслени и горивни филтри');

INSERT INTO N_ItemTemplate (Id, Comp_Id, Description, Measure_id, ItemDiscGroup_Id, ProductGroup_Id, ProductClass_Id,
                            Profit_percent, PriceProfitCalculateType, MinimalChargePercent, ItemCategory_Id,
                            VATBusPostGroup_Id, PriceIncludesVAT, AllowInvoiceDisc) VALUES
    ('СТАНД', '1', 'Стандартна стока', 'бр.', 'ДРЕБНО', 'СТРОИТ', 'ОСН', 30, 2, 10, 'СТРОИТ', 'ВЪТР', 0, 1),
    ('УСЛ', '1', 'Услуга', 'бр.', NULL, 'УСЛУГИ', 'УСЛ', 0, 0, 0, 'УСЛУГИ', 'ВЪТР', 0, 0),
    ('ЧАСТ', '2', 'Резервна част', 'бр.', 'СЕРВИЗ', 'АВТО', 'ОСН', 45, 2, 15, 'ЧАСТИ', 'ВЪТР', 0, 1);
UPDATE C_CompanySetup SET ItemTemplate_Id = 'СТАНД' WHERE Id = '1';

INSERT INTO N_Item (Id, Comp_Id, Description, Fisc_print_name, Measure_Id, ItemCategory_Id, ItemDisc_Group,
                    ProductGroup_Id, ProductClass_Id, Inventory, UnitPrice, LastDirectCost, UnitCost, Profit_percent,
                    PriceProfitCalculateType, VATProdPostGroup_Id, Producer_code, Weight, Blocked, C_User_Id, C_datetime)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900),
fam(k, name, grp, cls, disc, meas, prod, price, cat) AS (VALUES
    (0, 'Винт самонарезен', 'КРЕПЕЖ', 'ОСН', 'ДРЕБНО', 'кут.', 'SPAX', 6.5, 'КРЕПЕЖ'),
    (1, 'Дюбел пластмасов', 'КРЕПЕЖ', 'ОСН', 'ДРЕБНО', 'кут.', 'FISCHER', 5.2, 'КРЕПЕЖ'),
    (2, 'Боя фасадна', 'БОИ', 'ОСН', 'ДРЕБНО', 'бр.', 'ORGACHIM', 45, 'БОИ'),
    (3, 'Грунд акрилен', 'БОИ', 'ДОП', 'ДРЕБНО', 'бр.', 'ORGACHIM', 28, 'БОИ'),
    (4, 'Лепило за изолация', 'СМЕСИ', 'ДОП', 'ЕДРО', 'бр.', 'BAUMIT', 14, 'СТРОИТ'),
    (5, 'Шпакловка гипсова', 'СМЕСИ', 'ДОП', 'ЕДРО', 'бр.', 'BAUMIT', 18, 'СТРОИТ'),
    (6, 'Профил метален', 'МЕТАЛ', 'ОСН', 'ЕДРО', 'бр.', 'STOMANA', 9, 'МЕТАЛ'),
    (7, 'Ръкавици нитрилни', 'ЗАЩИТА', 'ДОП', 'ДРЕБНО', 'чифт', '3M', 3, 'ПРЕДПАЗ'),
    (8, 'Очила защитни', 'ЗАЩИТА', 'ДОП', 'ПРОМО', 'бр.', '3M', 7, 'ПРЕДПАЗ'),
    (9, 'Мазилка минерална', 'СМЕСИ', 'ОСН', 'ЕДРО', 'бр.', 'BAUMIT', 16, 'СТРОИТ'))
SELECT 'G-' || printf('%05d', n.i), '1', fam.name || ' вариант ' || (n.i / 10 + 1) || ', серия ' || (n.i % 7 + 1),
       substr(fam.name, 1, 20) || ' ' || (n.i / 10 + 1), fam.meas, fam.cat, fam.disc, fam.grp, fam.cls,
       (n.i * 37) % 250, round(fam.price * (1 + (n.i % 7) / 10.0) * 1.3, 2), round(fam.price * (1 + (n.i % 7) / 10.0), 2),
       round(fam.price * (1 + (n.i % 7) / 10.0), 2), 30, 2, 'ДДС20', fam.prod, round(0.5 + (n.i % 20) / 2.0, 3),
       CASE WHEN n.i % 97 = 0 THEN 1 ELSE 0 END, 'SYSADMIN', '20240201'
FROM n JOIN fam ON fam.k = n.i % 10;

INSERT INTO N_Item (Id, Comp_Id, Description, Fisc_print_name, Measure_Id, ItemCategory_Id, ItemDisc_Group,
                    ProductGroup_Id, ProductClass_Id, Inventory, UnitPrice, LastDirectCost, UnitCost, Profit_percent,
                    PriceProfitCalculateType, VATProdPostGroup_Id, Producer_code, Weight, Blocked, C_User_Id, C_datetime)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600),
fam(k, name, grp, disc, meas, prod, price, cat) AS (VALUES
    (0, 'Маслен филтър', 'ФИЛТРИ', 'СЕРВИЗ', 'бр.', 'MANN', 22, 'ЧАСТИ'),
    (1, 'Въздушен филтър', 'ФИЛТРИ', 'СЕРВИЗ', 'бр.', 'MANN', 31, 'ЧАСТИ'),
    (2, 'Горивен филтър', 'ФИЛТРИ', 'СЕРВИЗ', 'бр.', 'BOSCH', 38, 'ЧАСТИ'),
    (3, 'Спирачен диск', 'СПИРАЧКИ', 'СЕРВИЗ', 'бр.', 'BOSCH', 85, 'ЧАСТИ'),
    (4, 'Спирачни накладки', 'СПИРАЧКИ', 'СЕРВИЗ', 'к-т', 'BOSCH', 64, 'ЧАСТИ'),
    (5, 'Амортисьор', 'АВТО', 'СЕРВИЗ', 'бр.', 'SACHS', 120, 'ЧАСТИ'),
    (6, 'Свещ запалителна', 'АВТО', 'КОНСУМ', 'бр.', 'BOSCH', 12, 'КОНСУМ'),
    (7, 'Акумулатор', 'АВТО', 'СЕРВИЗ', 'бр.', 'VARTA', 190, 'ЧАСТИ'),
    (8, 'Масло трансмисионно', 'МАСЛА', 'КОНСУМ', 'бр.', 'CASTROL', 34, 'КОНСУМ'),
    (9, 'Антифриз концентрат', 'МАСЛА', 'КОНСУМ', 'бр.', 'CASTROL', 19, 'КОНСУМ'))
SELECT 'C-' || printf('%05d', n.i), '2', fam.name || ' модел ' || (n.i / 10 + 1) || '-' || (n.i % 5 + 1),
       substr(fam.name, 1, 20) || ' ' || (n.i / 10 + 1), fam.meas, fam.cat, fam.disc, fam.grp, 'ОСН',
       (n.i * 13) % 40, round(fam.price * (1 + (n.i % 5) / 10.0) * 1.45, 2), round(fam.price * (1 + (n.i % 5) / 10.0), 2),
       round(fam.price * (1 + (n.i % 5) / 10.0), 2), 45, 2, 'ДДС20', fam.prod, round(0.2 + (n.i % 30) / 3.0, 3), 0,
       'SYSADMIN', '20240201'
FROM n JOIN fam ON fam.k = n.i % 10;

-- A reusable group of three in company 1 beside the cements' RG-CEM of items.sql.
UPDATE N_Item SET ReusableGroup_Id = 'RG-VINT' WHERE Comp_Id = '1' AND Id IN ('A-3001', 'G-00010', 'G-00020');
UPDATE N_Item SET LastDirectCurrency_ID = 'EUR' WHERE Comp_Id = '1' AND Id = 'A-5001';
UPDATE N_Item SET IntrastatCode = '25232900' WHERE Comp_Id = '1' AND Id IN ('A-1001', 'A-1002');

INSERT INTO R_ItemUnitOfMeasure (Id, Comp_Id, Item_Id, Measure_Id, QtyPerUnit, Weight) VALUES
    ('UOM-0001', '1', 'A-1001', 'палет', 40, 1000),
    ('UOM-0002', '1', 'A-3001', 'кашон', 20, 18),
    ('UOM-0003', '1', 'A-5001', 'тон', 270, 1000),
    ('UOM-0101', '2', 'P-0103', 'кашон', 4, 18.4);

INSERT INTO N_VINTemplate (Id, Comp_Id, Make_Id, Model_Id, Year, Engine, VIN, BrandKey, InfoLevel) VALUES
    ('VIN-0001', '2', 'VW', 'GOLF', '2019', '1.6 TDI', 'WVWZZZAUZKW______', 'WVW', 8),
    ('VIN-0002', '2', 'VW', 'PASSAT', NULL, NULL, 'WVWZZZ3CZ________', 'WVW', 5),
    ('VIN-0003', '2', 'SKODA', NULL, NULL, NULL, 'TMB______________', 'TMB', 1),
    ('VIN-0004', '2', 'OPEL', 'ASTRA', '2017', NULL, 'W0LPD6ED_________', 'W0L', 6);

-- Pictures: the first cement has two (a PNG shown first and a BMP), the white paint and the oil filter one each;
-- the screws' is a metafile the card keeps but cannot show.
INSERT INTO N_Item_Pictures (Id, Comp_Id, Item_Id, Picture, IsDefault, C_User_Id, C_datetime) VALUES
    ('PIC-0001', '1', 'A-1001', X'89504e470d0a1a0a0000000d4948445200000018000000100802000000834628c20000001a49444154789c633861a34115c4306ad0a841a3068d1a44190200c0bdc210997a0cbc0000000049454e44ae426082', 1, 'SYSADMIN', '20240110'),
    ('PIC-0002', '1', 'A-1001', X'424df600000000000000360000002800000008000000080000000100180000000000c0000000130b0000130b000000000000000000003ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e3ca01e', 0, 'SYSADMIN', '20240110'),
    ('PIC-0003', '1', 'A-2001', X'89504e470d0a1a0a0000000d4948445200000010000000100802000000909168360000001649444154789c63d0a83841126218d530aa61f86a0000c34a681005a20e7b0000000049454e44ae426082', 1, 'SYSADMIN', '20240110'),
    ('PIC-0004', '1', 'A-3001', X'D7CDC69A0000000000000000E8030000000000000100', 1, 'SYSADMIN', '20240111'),
    ('PIC-0101', '2', 'P-0101', X'89504e470d0a1a0a0000000d4948445200000010000000100802000000909168360000001649444154789c63d0a83841126218d530aa61f86a0000c34a681005a20e7b0000000049454e44ae426082', 1, 'SYSADMIN', '20240110');
