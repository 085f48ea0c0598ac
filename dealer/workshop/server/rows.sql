-- The dealer workshop's demo rows of company 2: the series of receptions, complaints and car inspections in the
-- edition's setup, three receptions (two open, one closed), the certificates of the first and the closed one, the
-- workshop's first order as a work order of the first reception, an offer turned into a work order, two complaints
-- (one informed) and a co-technician.

INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('MSO2', '2', 'Приемания на автомобили', 'ПР', 10, 1, 1),
    ('PMSO2', '2', 'Предварителни приемания', 'ПП', 10, 1, 1),
    ('CI2', '2', 'Свидетелства за преглед', 'СВ', 10, 1, 1),
    ('RCL2', '2', 'Рекламации', 'РК', 10, 1, 1);

INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) VALUES
    ('MSO2', '2', 3),
    ('CI2', '2', 2),
    ('RCL2', '2', 2);

-- A reception numbers at most five work orders.
UPDATE C_VostrelDMSSetup SET MainServiceOrderSerie_Id = 'MSO2', PreliminarySeries_id = 'PMSO2',
       CarInspectionSerie_Id = 'CI2', ReclamationSeries_Id = 'RCL2', MaxSrvOrdersPerReception = 5
WHERE Id = '2';

-- ПР00000001: open, its certificate made, its work order the workshop's first order (SO-2-1, counter 1);
-- ПР00000002: open, no certificate and no work order yet (a work order of it is not posted);
-- ПР00000003: closed, its certificate made, its offer turned into a work order.
INSERT INTO D_MainServiceOrder (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, DocStatus,
                                Preliminary, IsCarInspection, CarInspectionDoc_No, Contragent_Id, DriverName,
                                CntrMobileNo, CntrEMail, SrvItem_Id, CounterValue, AvailableFuel, CustomerComplain,
                                Comment, HandOverDate, HandOverTime, SrvOrderCounter, User_Id, C_User_Id, C_DateTime,
                                C_BusinessGroup_Id) VALUES
    ('MSO-2-1', '2', '2', 'MSO2', 'ПР00000001', '20240315', 0, 0, 1, 'СВ00000001', '7', 'Иван Димитров',
     '+359 887 221 133', 'ivan.dimitrov@example.bg', 'АС000001', 87400, '1/4',
     'Шум при спиране; Периодично обслужване', NULL, '20240316', '17:00', 1, 'DEMO', 'DEMO', '20240315 09:10:00',
     '2'),
    ('MSO-2-2', '2', '2', 'MSO2', 'ПР00000002', '20240318', 0, 0, 0, NULL, '7', 'Иван Димитров',
     '+359 887 221 133', NULL, 'АС000003', 210300, '1/2', 'Вибрации при висока скорост', 'Клиентът чака',
     '20240318', '18:00', 0, 'DEMO', 'DEMO', '20240318 10:45:00', '2'),
    ('MSO-2-3', '2', '2', 'MSO2', 'ПР00000003', '20240301', 2, 0, 1, 'СВ00000002', 'G2-0003', 'Мария Илиева',
     '+359 888 404 505', 'm.ilieva@example.bg', 'АС000002', 40850, 'пълен', 'Периодично обслужване', NULL,
     '20240301', '16:30', 1, 'DEMO', 'DEMO', '20240301 08:30:00', '2');

INSERT INTO D_CarInspectionVostrel (Id, Comp_Id, SrvOrder_Id, SrvOrderDocNo, DocumentNo, CounterValue, Series_Id,
                                    NextAnnualCheck, NextServiceDate, NextServiceMileage, NextClientRemind, Warning1,
                                    WearPercent1, Activity1, Percent1, Comment, User_ID, NoNextContact, WipersZE,
                                    WipersRS, LightsZE, BrakeShoeZE, BrakeShoeRS, Status, ReceiverComment,
                                    C_BusinessGroup_Id, C_User_Id, C_DateTime) VALUES
    ('CI-2-1', '2', 'MSO-2-1', 'ПР00000001', 'СВ00000001', '87400', 'CI2', '20240901', '20250315', '102400',
     '20250301', 'Предни накладки', '90', 'Гуми', '60', 'Накладките са сменени.', 'DEMO', '0', '1', '0', '1', '1',
     '1', '0', NULL, '2', 'DEMO', '20240315 12:00:00'),
    ('CI-2-3', '2', 'MSO-2-3', 'ПР00000003', 'СВ00000002', '40850', 'CI2', '20250401', '20250301', '55850',
     '20250215', NULL, NULL, 'Чистачки', '40', NULL, 'DEMO', '1', '1', '1', '1', '0', '0', '1',
     'Без забележки', '2', 'DEMO', '20240301 15:00:00');

-- The workshop's first order of company 2 belongs to the first reception; its driver was checked.
UPDATE D_ServiceOrderHeader SET ServiceMaster_Id = 'MSO-2-1', DriverName = 'Иван Димитров',
       DriverMobileNo = '+359 887 221 133', DriverEMail = 'ivan.dimitrov@example.bg', _DriverChecked = 1,
       AvailableFuel = '1/4', IsStayVehicle = 1
WHERE Comp_Id = '2' AND Id = 'SO-2-1';

-- The open offer of company 2 has no reception (turning it into a work order makes one); the closed reception's
-- offer was turned into a work order (OfferStatus 1).
INSERT INTO D_ServiceOrderOfferHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, OrderDate,
                                       DueDate, DocSubType_Id, ServiceOrderType_Id, Contragent_Id, InvToContragent_Id,
                                       DriverName, SrvItem_Id, ServiceMaster_Id, CounterValue, CustomerComplain,
                                       Priority, OfferStatus, Currency_Id, TotalValue, VATValue, TotalVAT,
                                       TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, User_Id, C_User_Id, C_Datetime,
                                       C_Businessgroup_Id) VALUES
    ('SQ-2-2', '2', '2', 'SQ2', 'СО00000002', '20240301', '20240301', '20240315', '130', 'РЕМ', 'G2-0003',
     'G2-0003', 'Мария Илиева', 'АС000002', 'MSO-2-3', 40850, 'Периодично обслужване', 0, 1, 'BGN', 18.00, 3.60,
     21.60, 18.00, 3.60, 21.60, 'DEMO', 'DEMO', '20240301 09:00:00', '2');

INSERT INTO D_ServiceOrderOfferLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, Quantity,
                                     Quantity_Base, PriceIncludingVAT, UnitPrice, OriginalPrice, UnitPrice_LCY,
                                     UnitCost_ACY, UnitCost_LCY, TotalPrice, TotalValue, VATBaseAmount,
                                     VATValue, TotalVAT, TotalValue_LCY, VatValue_LCY, TotalVAT_LCY,
                                     VATProdPostGroup_Id, BusinessGroup_Id, Norm, C_User_Id, C_Datetime) VALUES
    ('SQL-2-2-1', '2', 'SQ-2-2', 1, 3, 'СУ000005', 'Смяна на двигателно масло', 'ч', 0.6, 0.6, 0, 30, 30, 30, 30,
     30, 18.00, 18.00, 18.00, 3.60, 21.60, 18.00, 3.60, 21.60, 'ДДС20', '2', 0.6, 'DEMO', '20240301');

-- Complaints: the first about the first reception's vehicle, informed; the second open, not informed yet.
INSERT INTO D_ReclamationsVostrel (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, DocumentDate, ToDocType,
                                   Sale_Id, SaleDocNo, SalePostingDate, SalesUser, Contragent_Id, SrvItem_Id,
                                   CustomerComplain, ClientReclamationRequest, TakenActions, Solution,
                                   SolutionEndDate, Comment, CommentUser, CommentDate, UnjustifiedClaim,
                                   DateCntrWasInformed, User_Id, C_User_Id, C_DateTime, C_BusinessGroup_Id) VALUES
    ('RCL-2-1', '2', '2', 'RCL2', 'РК00000001', '20240320', 1, NULL, NULL, NULL, 'DEMO', '7',
     'АС000001', 'Скърцане при спиране след ремонта', 'Повторна проверка без заплащане',
     'Почистени и смазани водачите на апарата', 'Уважена', '20240322', 'Клиентът е доволен', 'DEMO',
     '20240322 16:00:00', 0, '20240322 16:30:00', 'DEMO', 'DEMO', '20240320 10:00:00', '2'),
    ('RCL-2-2', '2', '2', 'RCL2', 'РК00000002', '20240325', 1, NULL, NULL, NULL, 'DEMO', 'G2-0003', 'АС000002',
     'Липсва капачката на резервоара', 'Нова капачка', NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, 'DEMO', 'DEMO',
     '20240325 11:20:00', '2');

-- The workshop's positions: the electrician is the co-technician, the demo user works as him; the mechanics.
UPDATE N_Resource SET _Position = 1 WHERE Comp_Id = '2' AND Id = '47';
UPDATE N_Resource SET _Position = 2 WHERE Comp_Id = '2' AND Id IN ('4', '7');
UPDATE N_Users SET Resource_Id = '47' WHERE Comp_Id = '2' AND Id = 'DEMO' AND Resource_Id IS NULL;
-- The service's receptionist takes the cash of the work orders paid "В БРОЙ": the demo user of company 2 is its
-- cashier (a user who is not is refused the cash payment of a work order's posting).
UPDATE N_Users SET is_Cashier = 1 WHERE Comp_Id = '2' AND Id = 'DEMO';

-- Rights of the work order list and card: every right but the properties' to the sales role, all to the
-- administrators.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, r.Role, f.Id, 1, 1, 1, 1, 1, 1, 1, CASE WHEN r.Role = 'ADMIN' THEN 1 ELSE 0 END, 0, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT 'ADMIN' AS Role UNION ALL SELECT 'SALES') r,
     (SELECT 860050 AS Id UNION ALL SELECT 860051) f;

-- The texts of the work order, the offer and the complaint screens and of the workshop's posting.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_btnSendToWEQWeb_0', 'Изпрати към WEQ Web', 'Send to WEQ Web'),
    ('c_btnSendToWEQWeb_1', 'Отвори в WEQ Web', 'Open in WEQ Web'),
    ('err_DriverNotCheckedVKLD', 'Данните на шофьора не са проверени: изберете лицето за контакт!',
     'The driver''s data are not checked: choose the contact person!'),
    ('err_TransferBGNotFoundInSetup', 'Не са намерени сервизният склад и транзитният обект в настройките!',
     'The workshop store and the transit business group are not found in the setup!'),
    ('err_GetSODocNoVostrel', 'Грешка при получаване на номер на работната карта!',
     'Error getting the work order''s number!'),
    ('err_WasCreatedMaxSOCountVostrel', 'Към това приемане са създадени максималният брой работни карти!',
     'The reception has the most work orders allowed already!'),
    ('inf_CheckORZ', 'Проверете автомобила в ORZ преди осчетоводяването.',
     'Check the vehicle in ORZ before posting.'),
    ('err_NotHaveCarInspection', 'Приемането на работната карта няма свидетелство за преглед: картата не е осчетоводена.',
     'The work order''s reception has no car inspection certificate: the work order is not posted.'),
    ('err_HaveNotRcvdTransferItemsVostrel', 'Има заявени от склада артикули, които още не са получени:',
     'Items requested from the store are not received yet:'),
    ('que_RowWithNoResourceVostrel', 'Има редове с услуги без механик. Желаете ли да продължите?',
     'Some labour lines have no mechanic. Do you want to go on?'),
    ('que_VehStayInService', 'Към приемането има и други работни карти. Автомобилът остава ли в сервиза?',
     'The reception has other work orders. Does the vehicle stay in the workshop?'),
    ('msg_SrvNoItemsToTransferFound', 'Няма артикули за трансфер.', 'No items to transfer.'),
    ('que_GenerateSrvOrder', 'Да се създаде ли работна карта от офертата?',
     'Create a work order from the offer?'),
    ('err_NoSerie_Id', 'Не е зададена серия в настройките на дилърската версия!',
     'No series is set in the dealer edition''s setup!'),
    ('err_GenerateSrvOrderFromOffer', 'Грешка при създаване на работна карта от офертата!',
     'Error creating a work order from the offer!'),
    ('err_CntrWasInformedVostrel', 'Клиентът вече е информиран!', 'The customer was informed already!'),
    -- The name of the procedure that turns an offer into a work order (the offer screen reads it from here).
    ('usp_CopySrvOrderOfferToSrvOderVostrel', 'usp_CopySrvOrderOfferToSrvOderVostrel',
     'usp_CopySrvOrderOfferToSrvOderVostrel');

-- The texts of the work order's save: parts not given back yet, an order gone meanwhile.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_PartsNotGivenBackVostrel', 'Частите не са върнати в сервизния склад: трансферът им до работната карта още не е получен или няма какво да се върне: %1. Ще бъдат върнати при следващ запис.', 'The parts are not given back to the workshop store: their transfer to the work order is not received yet or there is nothing to give back: %1. They go back at a later save.'),
    ('err_ReturnTransferNotSavedVostrel', 'Обратният трансфер към сервизния склад не е записан: частите не са върнати.', 'The return transfer to the workshop store is not saved: the parts are not given back.'),
    ('err_WorkOrderPostedMeanwhileVostrel', 'Работна карта %1 е осчетоводена междувременно от друг потребител: промените не са записани.', 'Work order %1 was posted by another user meanwhile: the changes are not saved.'),
    ('err_NewWorkOrderNeedsOpenReceptionVostrel', 'Новата работна карта се създава към приемането на текущата работна карта, а няма такава или приемането ѝ не е отворено. Работна карта към друго приемане се създава от сервизна оферта.', 'A new work order is made for the reception of the current work order, and there is none or its reception is not open. A work order of another reception is made from a service offer.'),
    ('err_TransferNotMadeVostrel', 'Трансферът не е направен: работната карта не е записана.', 'No transfer is made: the work order is not saved.'),
    ('que_SaveBeforeTransferVostrel', 'Работната карта има незаписани промени. Да се запише ли, преди да се направи трансферът?', 'The work order has unsaved changes. Save it before the transfer is made?'),
    ('inf_NoAdvanceMarkedVostrel', 'Не е маркирано авансово плащане: маркирайте авансите, които да се приспаднат, и изберете отново.', 'No advance payment is marked: mark the advances to deduct and choose again.'),
    ('err_WorkOrderDeletedMeanwhileVostrel', 'Работна карта %1 е изтрита междувременно от друг потребител: промените не са записани.', 'Work order %1 was deleted by another user meanwhile: the changes are not saved.');

-- The texts of the refusals and notes the package's routines and screens give.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CopyOffer_IdInUse', 'Кодът "%1" на новата работна карта е зает.', 'The code "%1" of the new work order is taken.'),
    ('err_CopyOffer_NoLines', 'Оферта %1 няма редове: няма какво да се прехвърли.', 'Offer %1 has no lines: there is nothing to carry over.'),
    ('err_CopyOffer_NotFound', 'Офертата "%1" не е намерена.', 'The offer "%1" was not found.'),
    ('err_CopyOffer_NotTheOpenReception', 'Приемането "%1" не е отвореното приемане на клиента и автомобила на оферта %2.', 'The reception "%1" is not the open reception of the customer and vehicle of offer %2.'),
    ('err_PostSrvOrder_AwaitedParts', 'Работна карта %1 чака артикули от склада, които още не са получени: %2.', 'Work order %1 awaits items from the store that are not received yet: %2.'),
    ('err_PostSrvOrder_NoCarInspection', 'Приемането на работна карта %1 няма свидетелство за преглед: картата не е осчетоводена.', 'The reception of work order %1 has no inspection certificate: the order is not posted.');

-- Interchangeable brake pads of company 2 (the side panel's "Заменими артикули" of a work order's or offer's part
-- line): the pads of the first work order's second line and two of their kind.
UPDATE N_Item SET ReusableGroup_Id = 'RG-PADS2' WHERE Comp_Id = '2' AND Id IN ('C-00004', 'C-00014', 'C-00024');
