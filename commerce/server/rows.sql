-- The e-shop setup of both companies: the series of e-shop orders and promotions (numbered per business group); the
-- orders of company 1 go by delivery place, its rules for two cities.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('ESHOP1', '1', 'eShop поръчки', 'ЕП', 8, 1, 1),
    ('PROM1', '1', 'eShop промоции', 'ПР', 8, 1, 1),
    ('ESHOP2', '2', 'eShop поръчки', 'ЕП', 8, 1, 1),
    ('PROM2', '2', 'eShop промоции', 'ПР', 8, 1, 1);
INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('ESHOP1', '1', 0), ('PROM1', '1', 2), ('PROM1', '2', 0), ('PROM1', '3', 0),
    ('ESHOP2', '1', 0), ('PROM2', '1', 0), ('PROM2', '2', 0);
INSERT INTO C_CommerceSetup (Id, eShopSeries_Id, PromotionSeries_Id, ServiceBG_Id, SubDocumentCode, EShopMaxQty,
                             SendOrderOption, AllOrdersTo, C_User_Id, C_datetime) VALUES
    ('1', 'ESHOP1', 'PROM1', '1', NULL, 100, 2, NULL, 'SYSADMIN', '20240110'),
    ('2', 'ESHOP2', 'PROM2', '1', NULL, 50, 0, NULL, 'SYSADMIN', '20240110');
INSERT INTO R_CommerceDeliveryRule (Id, Comp_Id, Master_Id, City_Id, SendTo, C_User_Id, C_datetime) VALUES
    ('DR-1-1', '1', '1', 'СОФ', 'Склад София', 'SYSADMIN', '20240110'),
    ('DR-1-2', '1', '1', 'ВАР', 'Склад Варна', 'SYSADMIN', '20240110');
