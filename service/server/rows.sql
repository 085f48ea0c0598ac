-- The workshop's demo rows, both companies: the makes and models the VIN templates name (base/utils/server/vin.sql)
-- and the dealer's own VOSTREL KESTRA, the vehicle extras, the series and setups, the sub-types of the workshop
-- invoice, the order types (one selling parts at cost), the labour norms by vehicle class and by make and model,
-- the complaint templates, vehicles of customers, open orders with part and labour lines, a line group,
-- diagnostics and a check list, an inner order and an offer. Company 2 (the car dealer) is the workshop proper:
-- its workshop is business group 2 ("Сервиз Младост").
INSERT INTO N_Make (Id, Comp_Id, MakeDescr, C_User_Id, C_Datetime) VALUES
    ('1', '1', 'Валмер', 'SYSADMIN', '20240110'),
    ('2', '1', 'Тамбор', 'SYSADMIN', '20240110'),
    ('3', '1', 'Вострел', 'SYSADMIN', '20240110'),
    ('VOSTREL', '1', 'VOSTREL', 'SYSADMIN', '20240110'),
    ('1', '2', 'Валмер', 'SYSADMIN', '20240110'),
    ('2', '2', 'Тамбор', 'SYSADMIN', '20240110'),
    ('3', '2', 'Вострел', 'SYSADMIN', '20240110');

INSERT INTO N_Model (Id, Comp_Id, Make_Id, ModelDescr, SubModelDescr, SerialNoPatern, C_User_Id, C_Datetime) VALUES
    ('11', '1', '1', 'Аркта', 'Аркта 1.6 хечбек', 'WVWZZZ1K', 'SYSADMIN', '20240110'),
    ('12', '1', '1', 'Пасео', 'Пасео 2.0 комби', 'WVWZZZ3C', 'SYSADMIN', '20240110'),
    ('21', '1', '2', 'Октан', 'Октан 1.4 седан', 'TMBJJ7NE', 'SYSADMIN', '20240110'),
    ('KST', '1', 'VOSTREL', 'KESTRA', 'KESTRA Комби', NULL, 'SYSADMIN', '20240110'),
    ('11', '2', '1', 'Аркта', 'Аркта 1.6 хечбек', 'WVWZZZ1K', 'SYSADMIN', '20240110'),
    ('12', '2', '1', 'Пасео', 'Пасео 2.0 комби', 'WVWZZZ3C', 'SYSADMIN', '20240110'),
    ('21', '2', '2', 'Октан', 'Октан 1.4 седан', 'TMBJJ7NE', 'SYSADMIN', '20240110');

INSERT INTO N_VehicleExtras (Id, Description) VALUES
    ('КЛИМА', 'Климатик'),
    ('НАВИ', 'Навигация'),
    ('ПАРК', 'Парктроник'),
    ('ТЕГЛ', 'Теглич'),
    ('ЗИМ', 'Зимни гуми'),
    ('ПОДГР', 'Подгряване на седалките');

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SI1', '1', 'Сервизни изделия', 'СИ', 8, 1, 1),
    ('SI2', '2', 'Сервизни изделия', 'АС', 8, 1, 1),
    ('SO1', '1', 'Сервизни поръчки', 'СП', 10, 1, 1),
    ('SO2', '2', 'Сервизни поръчки', 'СП', 10, 1, 1),
    ('SQ1', '1', 'Сервизни оферти', 'СО', 10, 1, 1),
    ('SQ2', '2', 'Сервизни оферти', 'СО', 10, 1, 1),
    ('IO1', '1', 'Вътрешни поръчки', 'ВП', 10, 1, 1),
    ('IO2', '2', 'Вътрешни поръчки', 'ВП', 10, 1, 1),
    ('SRI2', '2', 'Сервизни фактури', 'СФ', 10, 1, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('SI1', '1', 2),
    ('SI2', '2', 3),
    ('SO1', '1', 1),
    ('SO2', '2', 2),
    ('SQ2', '2', 1),
    ('IO2', '2', 1);

-- The workshop invoice's sub-types; 131 of company 2 keeps an internal repair out of the VAT ledger.
INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod, DoNotIncInVATLedger) VALUES
    ('130', '1', '130', 'Сервизна фактура', 'Фактура за сервизна поръчка', 0, 1, 'SAL', NULL, 0),
    ('130', '2', '130', 'Сервизна фактура', 'Фактура за сервизна поръчка', 0, 1, 'SRI2', NULL, 0),
    ('131', '2', '131', 'Вътрешен ремонт', 'Вътрешен ремонт без дневник по ДДС', 0, 1, 'SRI2', NULL, 1);

INSERT INTO C_VehicleSetup (Id, SrvItemSerie_Id, ModificationTemplate_Id) VALUES
    ('1', 'SI1', NULL),
    ('2', 'SI2', NULL);

-- Company 1 posts without a stock check, company 2 asks when a part's free stock falls short.
INSERT INTO C_ServiceSetup (Id, SrvOrderSerie_Id, SrvQuoteSerie_Id, InsurerService_Id, PostSrvOrderUnderAvailQty) VALUES
    ('1', 'SO1', 'SQ1', NULL, 0),
    ('2', 'SO2', 'SQ2', 'СУ000006', 1);

INSERT INTO N_ServiceOrderType (Id, Comp_Id, Description, SrvOrderSerie_Id, SrvOrderInvoiceSerie_Id,
                                SaleSubDocType_Id, GenBusPostGroup_Id, SaleWithUnitCost, C_User_Id, C_Datetime) VALUES
    ('РЕМ', '1', 'Ремонт', 'SO1', 'SAL', '130', NULL, 0, 'SYSADMIN', '20240110'),
    ('ВЪТР', '1', 'Вътрешен ремонт по себестойност', 'SO1', 'SAL', '130', NULL, 1, 'SYSADMIN', '20240110'),
    ('РЕМ', '2', 'Ремонт', 'SO2', 'SRI2', '130', NULL, 0, 'SYSADMIN', '20240110'),
    ('ГАР', '2', 'Гаранционен ремонт', 'SO2', 'SRI2', '130', NULL, 0, 'SYSADMIN', '20240110'),
    ('ВЪТР', '2', 'Вътрешен ремонт по себестойност', 'SO2', 'SRI2', '131', NULL, 1, 'SYSADMIN', '20240110');

INSERT INTO N_ServiceOperations (Id, Comp_Id, Service_Id, VehicleClass, DamageLevel, Norm) VALUES
    ('SOP-1', '2', 'СУ000003', 0, 0, 1.0),
    ('SOP-2', '2', 'СУ000003', 0, 1, 1.5),
    ('SOP-3', '2', 'СУ000003', 1, 0, 1.4),
    ('SOP-4', '2', 'СУ000004', 0, 0, 0.8),
    ('SOP-5', '1', 'У000001', 0, 0, 1.5);

-- Norm hours for a make and model (the labour lines prefer them to the norm by vehicle class).
INSERT INTO R_ServiceNormHour (Id, Comp_Id, Service_Id, Description, NormHours, Make_Id, Model_Id, C_User_Id,
                               C_datetime) VALUES
    ('NH-0101', '2', 'СУ000005', 'Смяна масло Аркта', 0.6, '1', '11', 'SYSADMIN', '20240110'),
    ('NH-0102', '2', 'СУ000005', 'Смяна масло Октан', 0.7, '2', '21', 'SYSADMIN', '20240110'),
    ('NH-0103', '2', 'СУ000003', 'Смяна накладки Пасео', 1.3, '1', '12', 'SYSADMIN', '20240110'),
    ('NH-0104', '1', 'У000001', 'Монтаж Аркта', 2, '1', '11', 'SYSADMIN', '20240110');

INSERT INTO N_ComplainTemplate (Id, Comp_Id, ComplainTemplate) VALUES
    ('1', '1', 'Шум при спиране'),
    ('2', '1', 'Свети контролна лампа на двигателя'),
    ('1', '2', 'Шум при спиране'),
    ('2', '2', 'Свети контролна лампа на двигателя'),
    ('3', '2', 'Вибрации при висока скорост'),
    ('4', '2', 'Периодично обслужване');

-- Vehicles. SI-1 is the one the WEQ upload's test sends (the dealer's KESTRA).
INSERT INTO N_SrvItem (Id, Comp_Id, Description, Series_Id, Make_Id, Model_Id, vModification_No, SerialNo,
                       RegistrationNo, _EngineNo, LastServiceDate, CounterValue, Colour, ProductionDate, Class,
                       Contragent_Id, ContactPerson, ContactPhone, WarrantyStartDate, WarrantyPeriod, WarrantyEndDate,
                       WarrantyKilometers, vExtras, IsMadeByService, WarningNote, C_User_Id, C_Datetime) VALUES
    ('SI-1', '1', 'VOSTREL KESTRA Комби', 'SI1', 'VOSTREL', 'KST', 'M-115', 'VF1KESTRA00012345', 'СВ 1234 КН',
     'K9K-7412', '20240315', 48210, 'Сив', '20210610', 0, '4', 'Георги Петров', '+359 888 100 200', '20210701', 36,
     '20240701', 100000, '''КЛИМА'',''НАВИ''', 0, NULL, 'SYSADMIN', '20240110'),
    ('СИ000002', '1', 'Валмер Аркта', 'SI1', '1', '11', NULL, 'WVWZZZ1KZ8W123456', 'CA 4521 BH', 'BSE-22011',
     NULL, 132500, 'Бял', '20080320', 0, '3', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, 'SYSADMIN',
     '20240110'),
    ('АС000001', '2', 'Валмер Аркта', 'SI2', '1', '11', NULL, 'WVWZZZ1KZ9W654321', 'CB 7788 KA', 'CAXA-1140',
     '20240212', 87400, 'Черен', '20090515', 0, '7', 'Иван Димитров', '+359 887 221 133', NULL, NULL, NULL, NULL,
     '''КЛИМА'',''ПАРК''', 1, 'Клиентът иска старите части.', 'SYSADMIN', '20240110'),
    ('АС000002', '2', 'Тамбор Октан', 'SI2', '2', '21', NULL, 'TMBJJ7NE1L0123456', 'CB 1020 PT', 'CZCA-8870',
     NULL, 41200, 'Син', '20200301', 0, 'G2-0003', NULL, NULL, '20200401', 24, '20220401', 60000, NULL, 0, NULL,
     'SYSADMIN', '20240110'),
    ('АС000003', '2', 'Валмер Пасео', 'SI2', '1', '12', NULL, 'WVWZZZ3CZ7E111222', 'PB 3344 AK', 'BKD-5521',
     NULL, 210300, 'Червен', '20070811', 1, '7', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, 'SYSADMIN',
     '20240110');

-- Open orders. СП00000001 of company 2: two parts (the brake pads at 10 % off) and two services, the pads and
-- their fitting in one line group; СП00000002 of company 2 at cost (type ВЪТР); СП00000001 of company 1.
INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, OrderDate,
                                  OrderTime, DocSubType_Id, ServiceOrderType_Id, InvoiceSerie_Id, Contragent_Id,
                                  InvToContragent_Id, PayMethod_Id, DueDate, SrvItem_Id, VehicleClass, CounterValue,
                                  CustomerComplain, RecommendedRepair, Priority, WorkStatus, Currency_Id, TotalValue,
                                  VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, CheckData, User_Id,
                                  C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('SO-2-1', '2', '2', 'SO2', 'СП00000001', '20240315', '20240315', '09:30', '130', 'РЕМ', 'SRI2', '7', '7',
     'БАНКА', '20240315', 'АС000001', 0, 87400, 'Шум при спиране; Периодично обслужване',
     'Смяна на предните накладки', 1, 1, 'BGN', 246.83, 49.37, 296.20, 246.83, 49.37, 296.20,
     '<Document><Row><Col>MC41</Col><Col>MC40NQ==</Col><Col>MC4z</Col><Col>MC4y</Col></Row><Row><Col>MTIw</Col><Col>OTU=</Col><Col>ODA=</Col><Col>NjA=</Col></Row><Row><Col>MS4wMg==</Col><Col>MS4wMQ==</Col><Col>A===</Col><Col>A===</Col></Row></Document>',
     'DEMO', 'SYSADMIN', '20240315 09:30:00', '2'),
    ('SO-2-2', '2', '2', 'SO2', 'СП00000002', '20240318', '20240318', '11:00', '131', 'ВЪТР', 'SRI2', '7', '7',
     'БАНКА', '20240318', 'АС000003', 1, 210300, 'Вибрации при висока скорост', NULL, 0, 0, 'BGN', 120.00, 24.00,
     144.00, 120.00, 24.00, 144.00, NULL, 'DEMO', 'SYSADMIN', '20240318 11:00:00', '2'),
    ('SO-1-1', '1', '1', 'SO1', 'СП00000001', '20240320', '20240320', '10:00', '130', 'РЕМ', 'SAL', '3', '3',
     'В БРОЙ', '20240320', 'СИ000002', 0, 132500, 'Монтаж на багажник', NULL, 0, 0, 'BGN', 73.60, 14.72, 88.32,
     73.60, 14.72, 88.32, NULL, 'DEMO', 'SYSADMIN', '20240320 10:00:00', '1');

INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, Description, Measure_Id, TotalValueWithoutDisc,
                                            TotalVATWithoutDisc, Discount, TotalCost, TotalCostVAT) VALUES
    ('LD-2-1', '2', 'SO-2-1', 'Смяна на предни накладки', 'к-т', 196.93, 236.32, 0, 196.93, 236.32);

INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, OriginalPrice, UnitPrice_LCY,
                                LineDiscount, LineDiscountAmount, UnitCost_ACY, UnitCost_LCY, TotalPrice, TotalValue,
                                VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY,
                                VATProdPostGroup_Id, BusinessGroup_Id, LinesDscr_id, Norm, C_User_Id, C_Datetime) VALUES
    ('SOL-2-1-1', '2', 'SO-2-1', 1, 1, 'C-00010', 'Маслен филтър модел 2-1', 'бр.', 1, 1, 0, 'BGN', 31.90, 31.90,
     31.90, 0, 0, 31.90, 31.90, 31.90, 31.90, 31.90, 6.38, 38.28, 31.90, 6.38, 38.28, 'ДДС20', '2', NULL, 0,
     'SYSADMIN', '20240315'),
    ('SOL-2-1-2', '2', 'SO-2-1', 2, 1, 'C-00004', 'Спирачни накладки модел 1-5', 'к-т', 1, 1, 0, 'BGN', 129.92,
     129.92, 129.92, 10, 12.99, 116.928, 116.928, 129.92, 116.93, 116.93, 23.39, 140.32, 116.93, 23.39, 140.32,
     'ДДС20', '2', 'LD-2-1', 0, 'SYSADMIN', '20240315'),
    ('SOL-2-1-3', '2', 'SO-2-1', 3, 3, 'СУ000005', 'Смяна на двигателно масло', 'ч', 0.6, 0.6, 0, 'BGN', 30, 30, 30,
     0, 0, 30, 30, 18.00, 18.00, 18.00, 3.60, 21.60, 18.00, 3.60, 21.60, 'ДДС20', '2', NULL, 0.6, 'SYSADMIN',
     '20240315'),
    ('SOL-2-1-4', '2', 'SO-2-1', 4, 3, 'СУ000003', 'Смяна на накладки', 'ч', 1, 1, 0, 'BGN', 80, 80, 80, 0, 0, 80, 80,
     80.00, 80.00, 80.00, 16.00, 96.00, 80.00, 16.00, 96.00, 'ДДС20', '2', 'LD-2-1', 1, 'SYSADMIN', '20240315'),
    ('SOL-2-2-1', '2', 'SO-2-2', 1, 1, 'C-00005', 'Амортисьор модел 1-1', 'бр.', 1, 1, 0, 'BGN', 120, 174, 120, 0, 0,
     120, 120, 120.00, 120.00, 120.00, 24.00, 144.00, 120.00, 24.00, 144.00, 'ДДС20', '2', NULL, 0, 'SYSADMIN',
     '20240318'),
    ('SOL-1-1-1', '1', 'SO-1-1', 1, 1, 'A-3001', 'Винт за дърво 4x40, кутия 200 бр.', 'кут.', 2, 2, 0, 'BGN',
     6.80, 6.80, 6.80, 0, 0, 6.80, 6.80, 13.60, 13.60, 13.60, 2.72, 16.32, 13.60, 2.72, 16.32, 'ДДС20', '1', NULL, 0,
     'SYSADMIN', '20240320'),
    ('SOL-1-1-2', '1', 'SO-1-1', 2, 3, 'У000001', 'Монтаж на стелаж', 'бр', 1, 1, 0, 'BGN', 60, 45, 60, 0, 0, 60, 60,
     60.00, 60.00, 60.00, 12.00, 72.00, 60.00, 12.00, 72.00, 'ДДС20', '1', NULL, 1.5, 'SYSADMIN', '20240320');

INSERT INTO D_ServiceOrderDiagnostic (Id, Comp_Id, Master_Id, Line_No, Description, Result, C_User_Id, C_Datetime)
VALUES
    ('SOD-2-1-1', '2', 'SO-2-1', 1, 'Компютърна диагностика', 'Без записани грешки', 'SYSADMIN', '20240315'),
    ('SOD-2-1-2', '2', 'SO-2-1', 2, 'Дебелина на предните накладки', '3 мм', 'SYSADMIN', '20240315');

INSERT INTO D_ServiceOrderLineSubDetail (Id, Comp_Id, Master_Id, MasterLine_Id, Line_No, Type, Code, Description,
                                         BusinessGroup_Id, Measure_Id, Quantity, Quantity_Base, UnitCost, CostAmount,
                                         VATProdPostGroup_Id, C_User_Id, C_Datetime) VALUES
    ('SSD-2-1-1', '2', 'SO-2-1', 'SOL-2-1-4', 1, 0, 'C-00006', 'Свещ запалителна модел 1-2', '2', 'бр.', 2, 2, 13.2,
     26.40, 'ДДС20', 'SYSADMIN', '20240315'),
    ('SSD-1-1-1', '1', 'SO-1-1', 'SOL-1-1-2', 1, 0, 'A-3002', 'Дюбел 8x50 с винт, кутия 100 бр.', '1', 'кут.', 1, 1,
     4.60, 4.60, 'ДДС20', 'SYSADMIN', '20240320');

-- An inner order of company 2's first order: two parts asked for, the first sent already.
INSERT INTO D_InnerOrderHeader (Id, Comp_Id, DocumentNo, DocumentDate, AppliesToDoc_Id, AppliesToDocNo, OrderDate,
                                Contragent_Id, SrvItem_Id, ServiceOrderType_Id, DocStatus, Priority, User_Id, C_User_Id,
                                C_Datetime, C_Businessgroup_Id) VALUES
    ('IO-2-1', '2', 'ВП00000001', '20240315', 'SO-2-1', 'СП00000001', '20240315', '7', 'АС000001', 'РЕМ', 0, 1,
     'DEMO', 'SYSADMIN', '20240315', '2');

INSERT INTO D_InnerOrderLine (Id, Comp_Id, Master_Id, Line_No, Code, Description, Quantity, Marked, AddToSrvOrder)
VALUES
    ('IOL-2-1-1', '2', 'IO-2-1', 1, 'C-00010', 'Маслен филтър модел 2-1', 1, 1, 1),
    ('IOL-2-1-2', '2', 'IO-2-1', 2, 'C-00008', 'Масло трансмисионно модел 1-4', 4, 0, 0);

-- An open offer of company 2 for its second vehicle.
INSERT INTO D_ServiceOrderOfferHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, OrderDate,
                                       DueDate, DocSubType_Id, ServiceOrderType_Id, Contragent_Id, InvToContragent_Id,
                                       SrvItem_Id, CounterValue, CustomerComplain, Priority, OfferStatus, Currency_Id,
                                       TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY,
                                       User_Id, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('SQ-2-1', '2', '2', 'SQ2', 'СО00000001', '20240322', '20240322', '20240405', '130', 'РЕМ', 'G2-0003', 'G2-0003',
     'АС000002', 41200, 'Периодично обслужване', 0, 0, 'BGN', 69.90, 13.98, 83.88, 69.90, 13.98, 83.88, 'DEMO',
     'SYSADMIN', '20240322', '2');

INSERT INTO D_ServiceOrderOfferLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                     Quantity_Base, PriceIncludingVAT, UnitPrice, OriginalPrice, UnitPrice_LCY,
                                     UnitCost_ACY, UnitCost_LCY, TotalPrice, TotalValue, VATBaseAmount, VATValue,
                                     TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY, VATProdPostGroup_Id,
                                     BusinessGroup_Id, Norm) VALUES
    ('SQL-2-1-1', '2', 'SQ-2-1', 1, 1, 'C-00010', 'Маслен филтър модел 2-1', 'бр.', 1, 1, 0, 31.90, 31.90, 31.90,
     31.90, 31.90, 31.90, 31.90, 31.90, 6.38, 38.28, 31.90, 6.38, 38.28, 'ДДС20', '2', 0),
    ('SQL-2-1-2', '2', 'SQ-2-1', 2, 3, 'СУ000005', 'Смяна на двигателно масло', 'ч', 0.7, 0.7, 0, 30, 30, 30, 30, 30,
     21.00, 21.00, 21.00, 4.20, 25.20, 21.00, 4.20, 25.20, 'ДДС20', '2', 0.7),
    ('SQL-2-1-3', '2', 'SQ-2-1', 3, 3, 'СУ000006', 'Компютърна диагностика', 'ч', 0.5, 0.5, 0, 34, 50, 34, 34, 34,
     17.00, 17.00, 17.00, 3.40, 20.40, 17.00, 3.40, 20.40, 'ДДС20', '2', 0.5);

-- The norm hours of a service by make and model, as the labour lines read them (NormHour).
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (959, 10481, 99, 'Нормовремена по марка и модел', 'R_ServiceNormHour', 'Id',
'SELECT R_ServiceNormHour.Id, R_ServiceNormHour.Comp_Id, R_ServiceNormHour.Service_Id, R_ServiceNormHour.Make_Id,
       R_ServiceNormHour.Model_Id, R_ServiceNormHour.NormHours AS NormHour
FROM R_ServiceNormHour WITH(NOLOCK)
WHERE R_ServiceNormHour.Comp_Id = @Comp_Id', NULL);

-- ---- the service items: their list (2210) and card (2211) ------------------------------------------------------
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2210, 'Сервизни изделия', 'Service items', NULL, 'TfBrServiceItem', NULL, 0),
    (2211, 'Сервизно изделие', 'Service item', NULL, 'TfEdServiceItem', 'Id;Description', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2210, 2210, 0, 'Сервизни изделия', 'N_SrvItem', 'Id',
'SELECT N_SrvItem.Id, N_SrvItem.Comp_Id, N_SrvItem.Description, N_SrvItem.Make_Id, N_SrvItem.Model_Id,
       N_SrvItem.SerialNo, N_SrvItem.RegistrationNo, N_SrvItem.Contragent_Id, N_SrvItem.CounterValue,
       N_SrvItem.LastServiceDate, N_SrvItem.WarrantyEndDate, N_SrvItem.Blocked,
       N_Make.MakeDescr AS N_MakeAndModel_MakeDescr, N_Model.ModelDescr AS N_MakeAndModel_ModelDescr,
       N_Contragent.Code AS N_Contragent_Code, N_Contragent.Name AS N_Contragent_Name
FROM N_SrvItem WITH(NOLOCK)
LEFT JOIN N_Make WITH(NOLOCK) ON N_Make.Comp_Id = N_SrvItem.Comp_Id AND N_Make.Id = N_SrvItem.Make_Id
LEFT JOIN N_Model WITH(NOLOCK) ON N_Model.Comp_Id = N_SrvItem.Comp_Id AND N_Model.Id = N_SrvItem.Model_Id
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_SrvItem.Comp_Id AND N_Contragent.Id = N_SrvItem.Contragent_Id
WHERE N_SrvItem.Comp_Id = @Comp_Id', 'N_SrvItem.Id'),
    (2211, 2211, 0, 'Сервизно изделие', 'N_SrvItem', 'Id',
'SELECT N_SrvItem.*, N_Make.MakeDescr AS N_MakeAndModel_MakeDescr, N_Model.ModelDescr AS N_MakeAndModel_ModelDescr,
       N_Model.SubModelDescr AS N_MakeAndModel_SubModelDescr, N_Contragent.Code AS N_Contragent_Code,
       N_Contragent.Name AS N_Contragent_Name, N_Contragent.BULSTAT AS N_Contragent_Bulstat,
       v.Code AS N_Vendor_Code, v.Name AS N_Vendor_Name
FROM N_SrvItem WITH(NOLOCK)
LEFT JOIN N_Make WITH(NOLOCK) ON N_Make.Comp_Id = N_SrvItem.Comp_Id AND N_Make.Id = N_SrvItem.Make_Id
LEFT JOIN N_Model WITH(NOLOCK) ON N_Model.Comp_Id = N_SrvItem.Comp_Id AND N_Model.Id = N_SrvItem.Model_Id
LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Comp_Id = N_SrvItem.Comp_Id AND N_Contragent.Id = N_SrvItem.Contragent_Id
LEFT JOIN N_Contragent v WITH(NOLOCK) ON v.Comp_Id = N_SrvItem.Comp_Id AND v.Id = N_SrvItem.Vendor_Id
WHERE N_SrvItem.Comp_Id = @Comp_Id', 'N_SrvItem.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (360, 0, 5, 0, 'Сервиз', 'Workshop', 40),
    (361, 360, 5, 2210, 'Сервизни изделия', 'Service items', 1);

-- The administrators and the sellers keep the vehicles; company 1's store reads them.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 2210 AS Id UNION ALL SELECT 2211) f;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'STORE', 2210, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('1', 'STORE', 2211, 1, 0, 0, 0, 0, 1, 0, 0, 0, NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('proc_CheckVehicleSerialNo', 'fn_CheckVehicleSerialNo', 'fn_CheckVehicleSerialNo'),
    ('err_VINAlreadyExist', 'Вече има сервизно изделие с този VIN!', 'A service item with this VIN exists already!'),
    ('err_InvalidRegistrationNo', 'Регистрационният номер може да съдържа само латински букви, цифри и интервали!',
     'A registration number holds Latin letters, digits and blanks only!');

-- ---- the vehicle models (10484): a grid -----------------------------------------------------------------------
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10484, 'Модели автомобили', 'Vehicle models', NULL, 'TfBrVehicleModel', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10484, 10484, 0, 'Модели автомобили', 'N_Model', 'Comp_Id;Id',
'SELECT N_Model.Id, N_Model.Comp_Id, N_Model.Make_Id, N_Model.ModelDescr, N_Model.SubModelDescr,
       N_Model.SerialNoPatern, N_Model.IsBlocked, N_Make.MakeDescr AS N_Make_MakeDescr
FROM N_Model WITH(NOLOCK)
LEFT JOIN N_Make WITH(NOLOCK) ON N_Make.Comp_Id = N_Model.Comp_Id AND N_Make.Id = N_Model.Make_Id
WHERE N_Model.Comp_Id = @Comp_Id', 'N_Model.Make_Id, N_Model.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (363, 360, 5, 10484, 'Модели автомобили', 'Vehicle models', 3);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 10484, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;

-- ---- the vehicle makes (2550) and the complaint templates (2560): grids of the catalogue's plain grid class --------
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2550, 'Марки автомобили', 'Vehicle makes', NULL, 'TfBaseEditGrid', NULL, 0),
    (2560, 'Шаблони за оплаквания', 'Complaint templates', NULL, 'TfBaseEditGrid', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2550, 2550, 0, 'Марки автомобили', 'N_Make', 'Comp_Id;Id',
'SELECT N_Make.Id, N_Make.Comp_Id, N_Make.MakeDescr
FROM N_Make WITH(NOLOCK)
WHERE N_Make.Comp_Id = @Comp_Id', 'N_Make.Id'),
    (2560, 2560, 0, 'Шаблони за оплаквания', 'N_ComplainTemplate', 'Comp_Id;Id',
'SELECT N_ComplainTemplate.Id, N_ComplainTemplate.Comp_Id, N_ComplainTemplate.ComplainTemplate
FROM N_ComplainTemplate WITH(NOLOCK)
WHERE N_ComplainTemplate.Comp_Id = @Comp_Id', 'N_ComplainTemplate.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (368, 360, 5, 2550, 'Марки автомобили', 'Vehicle makes', 7),
    (369, 360, 5, 2560, 'Шаблони за оплаквания', 'Complaint templates', 8);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, 1, 1,
       CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 2550 AS Id UNION ALL SELECT 2560) f;

-- The texts the workshop's screens ask, refuse and report with.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_TranItemsToSubDetails', 'Артикулите не могат да бъдат прехвърлени в детайлите на редовете!',
     'The items could not be moved into the lines'' details!'),
    ('c_GenerateTrasferByStore', 'Генериране на трансфер от склад', 'Transfer from a store'),
    ('c_PleaseChooseObject', 'Моля, изберете обект източник и транзитен обект.',
     'Please choose the source object and the transit object.'),
    ('c_ObjectRecipient', 'Обект получател', 'Receiving object'),
    ('err_EmptyTransferLines', 'Няма редове, за които да се генерира трансфер.', 'No line needs a transfer.'),
    ('err_SmallCounterValue', 'Показанието на брояча е по-малко от последно въведеното за сервизното изделие!',
     'The counter reading is below the last one of the service item!'),
    ('err_NoImportSoftwereFound', 'Не е настроен софтуер за импорт на бои!', 'No paint-mix import is set up!'),
    ('err_CopySrvLinesDescriptins', 'Групите на редовете не могат да бъдат копирани!',
     'The line groups could not be copied!'),
    ('err_ServiceOrderNotFound', 'Сервизната поръчка не е намерена!', 'The service order was not found!'),
    ('err_NoDocumentNo', 'Документът няма номер!', 'The document has no number!'),
    ('err_NopaintsMIXFile', 'Не е намерен файл с рецепта на бои!', 'No paint-mix file was found!'),
    ('err_NoLineForImport', 'Няма редове за импортиране!', 'No line to import!'),
    ('err_NoPaintMIXItemFound', 'Не са намерени артикули за следните съставки:',
     'No items were found for these ingredients:'),
    ('err_SrvOrderNotSelected', 'Не е избрана сервизна поръчка!', 'No service order is chosen!'),
    ('que_AddInnerOrderItemToSrvOrder', 'Да се добавят ли маркираните редове в сервизната поръчка?',
     'Add the marked lines to the service order?'),
    ('err_ServiceOrderSubLine', 'Запишете промените по редовете преди да отворите детайлите им!',
     'Save the lines'' changes before opening their details!');

-- ---- the choice of a transfer's objects (10760), opened by the service order --------------------------------------
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10760, 'Избор на обекти', 'Transfer objects', NULL, 'TfSelectObjectsForTransfer', NULL, 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, 10760, 1, 1, 1, 0, 0, 0, 0, 0, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r;

-- The paint-mixing driver of the workshop among the client settings' choices.
INSERT INTO S_PaintsMixInterfaceSettings (ID, PaintsMixType) VALUES ('BASF v14', 'TPMixBASFv14');

-- The paint-mixing driver's settings (4300), which the client settings dialog opens.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (4300, 'Настройки на бои', 'Paint-mix settings', NULL, 'TfPaintMixSettings', NULL, 0);

-- The texts of the refusals and notes the package's routines and screens give.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_NoTransferSeries', 'Не е зададена серия на трансферите в настройката на склада.', 'No transfer series is set in the inventory setup.'),
    ('err_CorrectTransferNotSaved', 'Коригиращият трансфер на поръчка %1 не е записан: проверете получателя и номера му. Опитът ще бъде повторен при следващото записване на поръчката.', 'The correcting transfer of order %1 is not saved: check its receiver and number. The next save of the order tries again.'),
    ('err_TransferInsertNotAllowed', 'Текущият потребител няма права за създаване на трансфери (форма с код : 10411).', 'The current user may not create transfers (form 10411).'),
    ('err_TransferObjects', 'Изберете склад-изпращач и транзитен склад на фирмата, различни от сервиза.', 'Choose a sending store and a transit store of the company, other than the workshop.'),
    ('inf_NoItemFound', 'няма такъв артикул', 'no such item');

-- The workshop of company 2 (business group 2) takes its parts from the store of business group 1.
UPDATE N_BusinessGroup SET SrvStoreBG_Id = '1' WHERE Comp_Id = '2' AND Id = '2';

-- The posted demo orders (service/server/postings.json): posted by the server's posting while the database is made,
-- in a sub-type of their own whose invoices are numbered from a posted series of their own (2097000001...,
-- 3097000001...), the orders at cost from the same series by their PostingSerie_Id, so the common series' next
-- numbers stay as the cases read them. Each company: one paid in cash, one on account that the administrator
-- annuls, one of the type at unit cost (no invoice, the part out of the store at its cost). Their numbers keep clear
-- of the order series' next ones.
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('SRPW', '1', 'Осчетоводени сервизни поръчки', '', 10, 2097000001, 1),
    ('SRPW2', '2', 'Осчетоводени сервизни поръчки', '', 10, 3097000001, 1);

INSERT INTO N_SubDocument (Id, Comp_Id, Code, Name, Description, SaleOrPurchase, DocumentType, Series_Id,
                           PaymentMethod, DoNotIncInVATLedger, Post_Series_Id) VALUES
    ('132', '1', '132', 'Сервизна фактура на клиент', 'Фактура за приключена сервизна поръчка', 0, 1, 'SAL', NULL, 0,
     'SRPW'),
    ('132', '2', '132', 'Сервизна фактура на клиент', 'Фактура за приключена сервизна поръчка', 0, 1, 'SRI2', NULL, 0,
     'SRPW2');

INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, PostingDate,
                                  OrderDate, OrderTime, DocSubType_Id, ServiceOrderType_Id, PostingSerie_Id,
                                  Contragent_Id, InvToContragent_Id, PayMethod_Id, DueDate, SrvItem_Id, VehicleClass,
                                  CounterValue, CustomerComplain, RecommendedRepair, Priority, WorkStatus, Currency_Id,
                                  TotalValue, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY,
                                  CheckData, User_Id, C_User_Id, C_Datetime, C_Businessgroup_Id) VALUES
    ('SO-1-P1', '1', '1', 'SO1', 'СП00000101', '20240410', '20240410', '20240410', '09:00', '132', 'РЕМ', NULL, '3',
     '3', 'В БРОЙ', '20240410', 'СИ000002', 0, 131800, 'Монтаж на багажник', NULL, 0, 3, 'BGN', 66.80, 13.36, 80.16,
     66.80, 13.36, 80.16,
     '<Document><Row><Col>MC41</Col><Col>MC41</Col><Col>MC40</Col><Col>MC40</Col></Row><Row><Col>MTEw</Col><Col>OTA=</Col><Col>ODA=</Col><Col>NzA=</Col></Row><Row><Col>MS4wMA==</Col><Col>MS4wMA==</Col><Col>A===</Col><Col>A===</Col></Row></Document>',
     'DEMO', 'DEMO', '20240410 09:00:00', '1'),
    ('SO-1-P2', '1', '1', 'SO1', 'СП00000102', '20240411', '20240411', '20240411', '10:30', '132', 'РЕМ', NULL, '4',
     '4', 'БАНКА', '20240425', 'SI-1', 0, 47900, 'Монтаж на стелаж в багажника', NULL, 0, 3, 'BGN', 60.00, 12.00,
     72.00, 60.00, 12.00, 72.00, NULL, 'DEMO', 'DEMO', '20240411 10:30:00', '1'),
    ('SO-1-P3', '1', '1', 'SO1', 'СП00000103', '20240412', '20240412', '20240412', '14:00', '132', 'ВЪТР', 'SRPW',
     '3', '3', 'БАНКА', '20240412', 'СИ000002', 0, 131900, 'Резервен дюбел за стелажа', NULL, 0, 3, 'BGN', 4.60,
     0.92, 5.52, 4.60, 0.92, 5.52, NULL, 'DEMO', 'DEMO', '20240412 14:00:00', '1'),
    ('SO-2-P1', '2', '2', 'SO2', 'СП00000101', '20240408', '20240408', '20240408', '08:45', '132', 'РЕМ', NULL, '7',
     '7', 'В БРОЙ', '20240408', 'АС000001', 0, 86900, 'Периодично обслужване', 'Смяна на маслен филтър', 0, 3, 'BGN',
     111.90, 22.38, 134.28, 111.90, 22.38, 134.28,
     '<Document><Row><Col>MC44</Col><Col>MC44</Col><Col>MC42</Col><Col>MC42</Col></Row><Row><Col>MTMw</Col><Col>MTAw</Col><Col>OTA=</Col><Col>NjU=</Col></Row><Row><Col>MS4wMQ==</Col><Col>MS4wMA==</Col><Col>A===</Col><Col>A===</Col></Row></Document>',
     'DEMO', 'DEMO', '20240408 08:45:00', '2'),
    ('SO-2-P2', '2', '2', 'SO2', 'СП00000102', '20240409', '20240409', '20240409', '11:15', '132', 'РЕМ', NULL, '7',
     '7', 'БАНКА', '20240423', 'АС000003', 1, 209800, 'Шум при спиране', NULL, 0, 3, 'BGN', 80.00, 16.00, 96.00,
     80.00, 16.00, 96.00, NULL, 'DEMO', 'DEMO', '20240409 11:15:00', '2'),
    ('SO-2-P3', '2', '2', 'SO2', 'СП00000103', '20240410', '20240410', '20240410', '15:30', '131', 'ВЪТР', 'SRPW2',
     '7', '7', 'БАНКА', '20240410', 'АС000003', 1, 209850, 'Амортисьор за демонстрационния автомобил', NULL, 0, 3,
     'BGN', 120.00, 24.00, 144.00, 120.00, 24.00, 144.00, NULL, 'DEMO', 'DEMO', '20240410 15:30:00', '2');

INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                Quantity_Base, PriceIncludingVAT, Currency_Id, UnitPrice, OriginalPrice, UnitPrice_LCY,
                                LineDiscount, LineDiscountAmount, UnitCost_ACY, UnitCost_LCY, TotalPrice, TotalValue,
                                VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY,
                                VATProdPostGroup_Id, BusinessGroup_Id, LinesDscr_id, Norm, C_User_Id, C_Datetime) VALUES
    ('SOL-1-P1-1', '1', 'SO-1-P1', 1, 1, 'A-3001', 'Винт за дърво 4x40, кутия 200 бр.', 'кут.', 1, 1, 0, 'BGN', 6.80,
     6.80, 6.80, 0, 0, 6.80, 6.80, 6.80, 6.80, 6.80, 1.36, 8.16, 6.80, 1.36, 8.16, 'ДДС20', '1', NULL, 0, 'DEMO',
     '20240410'),
    ('SOL-1-P1-2', '1', 'SO-1-P1', 2, 3, 'У000001', 'Монтаж на стелаж', 'бр', 1, 1, 0, 'BGN', 60, 60, 60, 0, 0, 60,
     60, 60.00, 60.00, 60.00, 12.00, 72.00, 60.00, 12.00, 72.00, 'ДДС20', '1', NULL, 1.5, 'DEMO', '20240410'),
    ('SOL-1-P2-1', '1', 'SO-1-P2', 1, 3, 'У000001', 'Монтаж на стелаж', 'бр', 1, 1, 0, 'BGN', 60, 60, 60, 0, 0, 60,
     60, 60.00, 60.00, 60.00, 12.00, 72.00, 60.00, 12.00, 72.00, 'ДДС20', '1', NULL, 1.5, 'DEMO', '20240411'),
    ('SOL-1-P3-1', '1', 'SO-1-P3', 1, 1, 'A-3002', 'Дюбел 8x50 с винт, кутия 100 бр.', 'кут.', 1, 1, 0, 'BGN', 4.60,
     4.60, 4.60, 0, 0, 4.60, 4.60, 4.60, 4.60, 4.60, 0.92, 5.52, 4.60, 0.92, 5.52, 'ДДС20', '1', NULL, 0, 'DEMO',
     '20240412'),
    ('SOL-2-P1-1', '2', 'SO-2-P1', 1, 1, 'C-00010', 'Маслен филтър модел 2-1', 'бр.', 1, 1, 0, 'BGN', 31.90, 31.90,
     31.90, 0, 0, 31.90, 31.90, 31.90, 31.90, 31.90, 6.38, 38.28, 31.90, 6.38, 38.28, 'ДДС20', '2', NULL, 0, 'DEMO',
     '20240408'),
    ('SOL-2-P1-2', '2', 'SO-2-P1', 2, 3, 'СУ000003', 'Смяна на накладки', 'ч', 1, 1, 0, 'BGN', 80, 80, 80, 0, 0, 80,
     80, 80.00, 80.00, 80.00, 16.00, 96.00, 80.00, 16.00, 96.00, 'ДДС20', '2', NULL, 1, 'DEMO', '20240408'),
    ('SOL-2-P2-1', '2', 'SO-2-P2', 1, 3, 'СУ000003', 'Смяна на накладки', 'ч', 1, 1, 0, 'BGN', 80, 80, 80, 0, 0, 80,
     80, 80.00, 80.00, 80.00, 16.00, 96.00, 80.00, 16.00, 96.00, 'ДДС20', '2', NULL, 1, 'DEMO', '20240409'),
    ('SOL-2-P3-1', '2', 'SO-2-P3', 1, 1, 'C-00005', 'Амортисьор модел 1-1', 'бр.', 1, 1, 0, 'BGN', 120, 120, 120, 0,
     0, 120, 120, 120.00, 120.00, 120.00, 24.00, 144.00, 120.00, 24.00, 144.00, 'ДДС20', '2', NULL, 0, 'DEMO',
     '20240410');

INSERT INTO D_ServiceOrderDiagnostic (Id, Comp_Id, Master_Id, Line_No, Description, Result, C_User_Id, C_Datetime)
VALUES
    ('SOD-2-P1-1', '2', 'SO-2-P1', 1, 'Компютърна диагностика', 'Без записани грешки', 'DEMO', '20240408');
