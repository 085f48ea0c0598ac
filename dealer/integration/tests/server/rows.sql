INSERT INTO D_MainServiceOrder (Id, Comp_Id, DocumentNo, DocumentDate, HandOverDate, CntrMobileNo, CntrEMail,
    CounterValue, AvailableFuel) VALUES
    ('MSO-1', '1', 'СП-000017', '20240315', '20240318 17:30:00', '+359 888 100 200', NULL, 48210, '1/2');
INSERT INTO D_ServiceOrderOfferHeader (Id, Comp_Id, DocumentNo, TotalVAT, DriverName, Contragent_id, SrvItem_Id,
    ServiceMaster_Id) VALUES
    ('OFF-1', '1', 'ОФ-0042', 540.60, 'Петър Петров', 'G1-0001', 'SI-1', 'MSO-1');
INSERT INTO D_ServiceOrderOfferLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Quantity, UnitPrice,
    TotalPrice) VALUES
    ('OFL-1', '1', 'OFF-1', 1, 2, 'TRUD-01', 'Смяна на масло', 1, 96.00, 96.00),
    ('OFL-2', '1', 'OFF-1', 2, 1, '7700-FLT', 'Маслен филтър', 2, 22.30, 44.60),
    ('OFL-3', '1', 'OFF-1', 3, 1, '7700-OIL', NULL, 5, 80.00, 400.00);
INSERT INTO D_FirstCarInspection (Id, Comp_Id, ServiceMaster_Id, OtheCustomerRequests, OtherInspections, InsuranceEndDate, Insurer, CascoEndDate, CascoInsurer, NextAnnualCheck, RimSecretBolt, HaveServiceBook, Valuables, KeepOldParts, BrakeFluidLevel, WiperFluidLevel, CooliantLevel, Insoles, Wippers, Hubcaps, BrakingLights, InteriorLights, ExhaustSystem, Brakes, Suspension, Oilleaks, WheelFL, WheelFR, WheelRL, WheelRR, WheelExtra, RimFL, RimFR, RimRL, RimRR, RimExtra, FireExtinguisher, MedicineChest, Triangle, SpareBulbs, WasherFluid, FeathersWasher, AirConditioning, BrakeDiscs, BrakePads, ProposedLocalOffer, ProposedNationalOffer, ComplexCleaning, Mobility, OfferCancelationReason, ContactViaMail, ContactViaGSM, ContactViaPost) VALUES
    ('FCI-1', '1', 'MSO-1', 'OtheCustomerRequests-v', 'OtherInspections-v', '20250131', 'Застраховател „Витоша“ & Co <ЕАД>', NULL, 'CascoInsurer-v', 'NextAnnualCheck-v', 'RimSecretBolt-v', 'HaveServiceBook-v', 'Valuables-v', 'KeepOldParts-v', 'BrakeFluidLevel-v', 'WiperFluidLevel-v', 'CooliantLevel-v', 'Insoles-v', 'Wippers-v', 'Hubcaps-v', 'BrakingLights-v', 'InteriorLights-v', 'ExhaustSystem-v', 'Brakes-v', 'Suspension-v', 'Oilleaks-v', 'WheelFL-v', 'WheelFR-v', 'WheelRL-v', 'WheelRR-v', 'WheelExtra-v', 'RimFL-v', 'RimFR-v', 'RimRL-v', 'RimRR-v', 'RimExtra-v', 'FireExtinguisher-v', 'MedicineChest-v', 'Triangle-v', 'SpareBulbs-v', 'WasherFluid-v', 'FeathersWasher-v', 'AirConditioning-v', 'BrakeDiscs-v', 'BrakePads-v', 'ProposedLocalOffer-v', 'ProposedNationalOffer-v', 'ComplexCleaning-v', 'Mobility-v', 'OfferCancelationReason-v', 'ContactViaMail-v', 'ContactViaGSM-v', 'ContactViaPost-v');
INSERT INTO D_CarInspectionMarkersVostrel (Id, Comp_Id, Master_Id, X, Y, T) VALUES
    ('MK-1', '1', 'MSO-1', 120, 45, 1),
    ('MK-2', '1', 'MSO-1', 300, 210, 3),
    ('MK-3', '1', 'MSO-9', 1, 1, 1);
UPDATE N_Users SET isReceptionist = 1, WEQWebSitePassword = 'weq-pass-7' WHERE Comp_Id = '1' AND Id = 'DEMO';
