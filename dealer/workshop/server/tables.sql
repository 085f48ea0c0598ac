-- The dealer edition's workshop: its columns of the workshop's orders, offers and posted orders, the vehicle
-- reception (main service order), the car inspection certificates and the customer complaints.

-- The work order's columns (docs/dealer.md, "Workshop"): the warranty claim made from it, the contact person, the
-- co-technician's comment, the driver and whether the driver was checked, whether the vehicle stays in the
-- workshop, the fuel at reception and the customer's promotion card. ServiceMaster_Id (the reception) is the
-- workshop's own column.
ALTER TABLE D_ServiceOrderHeader ADD COLUMN WCDocNo NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN HaveWarrantyClaim INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN WCStatus INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN _Contact_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN _CoTechComment NVARCHAR(250) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN DriverName NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN DriverMobileNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN DriverEMail NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN _DriverChecked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN IsStayVehicle INTEGER NOT NULL DEFAULT 1;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN AvailableFuel NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderHeader ADD COLUMN PromoCard NVARCHAR(40) COLLATE NOCASE;

-- A part line's quantities moved to the order from the workshop store (_QtyAddToTransfer, grown only by a transfer
-- made) and of them given back (_QtyAddToReturnTransfer, never above the moved quantity), its promotion code.
-- _LockLine is the workshop's own column.
ALTER TABLE D_ServiceOrderLine ADD COLUMN _QtyAddToTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderLine ADD COLUMN _QtyAddToReturnTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0
    CHECK (_QtyAddToReturnTransfer <= _QtyAddToTransfer);
ALTER TABLE D_ServiceOrderLine ADD COLUMN PromoCode NVARCHAR(40) COLLATE NOCASE;

-- The same on the offer (its OfferStatus is the workshop's: 0 open, 1 turned into a work order).
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN WCDocNo NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN HaveWarrantyClaim INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN WCStatus INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN _Contact_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN _CoTechComment NVARCHAR(250) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN DriverMobileNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN DriverEMail NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN _DriverChecked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN IsStayVehicle INTEGER NOT NULL DEFAULT 1;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN AvailableFuel NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN PromoCard NVARCHAR(40) COLLATE NOCASE;
-- The offer's invoice page: the invoice's date, its posting series, receiver, bank account and the VAT-ledger mark.
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN PostingDate DATETIME_TEXT;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN PostingSerie_Id NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN Receiver NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN BankAccount_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferHeader ADD COLUMN DoNotIncInVATLedger INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferLine ADD COLUMN _QtyAddToTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferLine ADD COLUMN _QtyAddToReturnTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_ServiceOrderOfferLine ADD COLUMN PromoCode NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_ServiceOrderOfferLine ADD COLUMN _LockLine INTEGER NOT NULL DEFAULT 0;

-- And on the posted order, which the posting fills from the work order.
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN ServiceMaster_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN WCDocNo NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN HaveWarrantyClaim INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN WCStatus INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN _Contact_Id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN _CoTechComment NVARCHAR(250) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN DriverName NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN DriverMobileNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN DriverEMail NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN _DriverChecked INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN IsStayVehicle INTEGER NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN AvailableFuel NVARCHAR(10) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderHeader ADD COLUMN PromoCard NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderLine ADD COLUMN _QtyAddToTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderLine ADD COLUMN _QtyAddToReturnTransfer DECIMAL(18, 5) NOT NULL DEFAULT 0;
ALTER TABLE D_PostServiceOrderLine ADD COLUMN PromoCode NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE D_PostServiceOrderLine ADD COLUMN _LockLine INTEGER NOT NULL DEFAULT 0;
CREATE INDEX IX_D_PostServiceOrderHeader_Master ON D_PostServiceOrderHeader (Comp_Id, ServiceMaster_Id);

-- The vehicle's contact person (the work order's posting stores it) and a resource's position in the workshop
-- (1 co-technician, who writes the work order's co-technician comment; 2 mechanic).
ALTER TABLE N_SrvItem ADD COLUMN _Contact_id NVARCHAR(40) COLLATE NOCASE;
ALTER TABLE N_Resource ADD COLUMN _Position INTEGER NOT NULL DEFAULT 0;

-- The check of a work order's vehicle on the car maker's ORZ page: who made it (a user of the company) and on
-- which day; the work order's card shows the two as D_ServiceOrderORZ_UserId and D_ServiceOrderORZ_DateChecked.
CREATE TABLE D_ServiceOrderORZ (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ServiceOrder_Id         NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    UserId                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    DateChecked             DATETIME_TEXT NOT NULL,
    PRIMARY KEY (Comp_Id, ServiceOrder_Id)
);

-- The edition's setup: the most work orders one reception numbers (usp_GetSONextDocNoVostrel).
ALTER TABLE C_VostrelDMSSetup ADD COLUMN MaxSrvOrdersPerReception INTEGER NOT NULL DEFAULT 99
    CHECK (MaxSrvOrdersPerReception BETWEEN 1 AND 99);

-- The vehicle reception (main service order): the visit of a vehicle, numbered from the setup's
-- MainServiceOrderSerie_Id (a preliminary one from PreliminarySeries_id). DocStatus 0 open, 1 locked, 2 closed.
-- SrvOrderCounter is the last counter usp_GetSONextDocNoVostrel gave one of its work orders.
CREATE TABLE D_MainServiceOrder (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    Preliminary             INTEGER NOT NULL DEFAULT 0,
    IsCarInspection         INTEGER NOT NULL DEFAULT 0,
    CarInspectionDoc_No     NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    _Contact_id             NVARCHAR(40)  COLLATE NOCASE,
    DriverName              NVARCHAR(100) COLLATE NOCASE,
    CntrMobileNo            NVARCHAR(30)  COLLATE NOCASE,
    CntrEMail               NVARCHAR(100) COLLATE NOCASE,
    SrvItem_Id              NVARCHAR(40)  COLLATE NOCASE,
    CounterValue            INTEGER,
    AvailableFuel           NVARCHAR(10)  COLLATE NOCASE,
    CustomerComplain        NTEXT COLLATE NOCASE,
    RecommendedRepair       NTEXT COLLATE NOCASE,
    Comment                 NTEXT COLLATE NOCASE,
    ApproxValue             DECIMAL(18, 2),
    HandOverDate            DATETIME_TEXT,
    HandOverTime            NVARCHAR(8)   COLLATE NOCASE,
    OilLevel                NVARCHAR(20)  COLLATE NOCASE,
    KilometersBeforeService NVARCHAR(20)  COLLATE NOCASE,
    CompanyName             NVARCHAR(100) COLLATE NOCASE,
    OwnerName               NVARCHAR(100) COLLATE NOCASE,
    DeliveryDate            NVARCHAR(20)  COLLATE NOCASE,
    DateTechnicalService    NVARCHAR(20)  COLLATE NOCASE,
    PressureFrontLeft       NVARCHAR(10)  COLLATE NOCASE,
    PressureFrontRight      NVARCHAR(10)  COLLATE NOCASE,
    PressureRearLeft        NVARCHAR(10)  COLLATE NOCASE,
    PressureRearRight       NVARCHAR(10)  COLLATE NOCASE,
    SrvOrderCounter         INTEGER NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime              DATETIME_TEXT,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);
CREATE INDEX IX_D_MainServiceOrder_Vehicle ON D_MainServiceOrder (Comp_Id, Contragent_Id, SrvItem_Id, DocStatus);

-- The car inspection certificate of a reception (SrvOrder_Id; at most one a reception). The check boxes are stored
-- "1"/"0", each a row's stem and a column's suffix (ZE, SC, RS), as the WEQ upload sends them.
CREATE TABLE D_CarInspectionVostrel (
    Id NVARCHAR(40) NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id NVARCHAR(10) NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SrvOrder_Id NVARCHAR(40) COLLATE NOCASE,
    SrvOrderDocNo NVARCHAR(20) COLLATE NOCASE,
    DocumentNo NVARCHAR(20) COLLATE NOCASE,
    CounterValue NVARCHAR(100) COLLATE NOCASE,
    Series_Id NVARCHAR(10) COLLATE NOCASE,
    ZEBatteryDate DATETIME_TEXT,
    NextAnnualCheck NVARCHAR(100) COLLATE NOCASE,
    NextServiceDate DATETIME_TEXT,
    NextClientRemind NVARCHAR(100) COLLATE NOCASE,
    NextServiceMileage NVARCHAR(100) COLLATE NOCASE,
    Warning1 NVARCHAR(100) COLLATE NOCASE,
    WearPercent1 NVARCHAR(100) COLLATE NOCASE,
    Warning2 NVARCHAR(100) COLLATE NOCASE,
    WearPercent2 NVARCHAR(100) COLLATE NOCASE,
    Warning3 NVARCHAR(100) COLLATE NOCASE,
    WearPercent3 NVARCHAR(100) COLLATE NOCASE,
    Activity1 NVARCHAR(100) COLLATE NOCASE,
    Percent1 NVARCHAR(100) COLLATE NOCASE,
    Activity2 NVARCHAR(100) COLLATE NOCASE,
    Percent2 NVARCHAR(100) COLLATE NOCASE,
    Activity3 NVARCHAR(100) COLLATE NOCASE,
    Percent3 NVARCHAR(100) COLLATE NOCASE,
    Comment NVARCHAR(100) COLLATE NOCASE,
    User_ID NVARCHAR(100) COLLATE NOCASE,
    C_BusinessGroup_Id NVARCHAR(100) COLLATE NOCASE,
    C_User_Id NVARCHAR(100) COLLATE NOCASE,
    C_DateTime DATETIME_TEXT,
    NoNextContact NVARCHAR(100) COLLATE NOCASE,
    WipersZE NVARCHAR(100) COLLATE NOCASE,
    WipersSC NVARCHAR(100) COLLATE NOCASE,
    WipersRS NVARCHAR(100) COLLATE NOCASE,
    WindshieldZE NVARCHAR(100) COLLATE NOCASE,
    WindshieldSC NVARCHAR(100) COLLATE NOCASE,
    WindshieldRS NVARCHAR(100) COLLATE NOCASE,
    LightsZE NVARCHAR(100) COLLATE NOCASE,
    LightsRS NVARCHAR(100) COLLATE NOCASE,
    LampsZE NVARCHAR(100) COLLATE NOCASE,
    LampsRS NVARCHAR(100) COLLATE NOCASE,
    TLightsZE NVARCHAR(100) COLLATE NOCASE,
    TLightsRS NVARCHAR(100) COLLATE NOCASE,
    SLightsZE NVARCHAR(100) COLLATE NOCASE,
    SLightsRS NVARCHAR(100) COLLATE NOCASE,
    FEMLightsZE NVARCHAR(100) COLLATE NOCASE,
    FEMLightsRS NVARCHAR(100) COLLATE NOCASE,
    RearLightsZE NVARCHAR(100) COLLATE NOCASE,
    RearLightsRS NVARCHAR(100) COLLATE NOCASE,
    DBoardLightsZE NVARCHAR(100) COLLATE NOCASE,
    DBoardLightsRS NVARCHAR(100) COLLATE NOCASE,
    SBlindLightsZE NVARCHAR(100) COLLATE NOCASE,
    SBlindLightsRS NVARCHAR(100) COLLATE NOCASE,
    SHydralicSC NVARCHAR(100) COLLATE NOCASE,
    SHydralicRS NVARCHAR(100) COLLATE NOCASE,
    WasherFlZE NVARCHAR(100) COLLATE NOCASE,
    WasherFlSC NVARCHAR(100) COLLATE NOCASE,
    WasherFlRS NVARCHAR(100) COLLATE NOCASE,
    BrakeFlZE NVARCHAR(100) COLLATE NOCASE,
    BrakeFlSC NVARCHAR(100) COLLATE NOCASE,
    BrakeFlRS NVARCHAR(100) COLLATE NOCASE,
    CoolerFlZE NVARCHAR(100) COLLATE NOCASE,
    CoolerFlSC NVARCHAR(100) COLLATE NOCASE,
    CoolerFlRS NVARCHAR(100) COLLATE NOCASE,
    CluctchFlSC NVARCHAR(100) COLLATE NOCASE,
    CluctchFlRS NVARCHAR(100) COLLATE NOCASE,
    GearBoxOilRS NVARCHAR(100) COLLATE NOCASE,
    StopSealSC NVARCHAR(100) COLLATE NOCASE,
    StopSealRS NVARCHAR(100) COLLATE NOCASE,
    SealSWheelRS NVARCHAR(100) COLLATE NOCASE,
    SealCoolerFlRS NVARCHAR(100) COLLATE NOCASE,
    SealCoolerFlZE NVARCHAR(100) COLLATE NOCASE,
    BrakeShoeZE NVARCHAR(100) COLLATE NOCASE,
    BrakeShoeRS NVARCHAR(100) COLLATE NOCASE,
    BrakeDiscZE NVARCHAR(100) COLLATE NOCASE,
    BrakeDiscRS NVARCHAR(100) COLLATE NOCASE,
    HingesZE NVARCHAR(100) COLLATE NOCASE,
    HingesRS NVARCHAR(100) COLLATE NOCASE,
    BPipesZE NVARCHAR(100) COLLATE NOCASE,
    BPipesRS NVARCHAR(100) COLLATE NOCASE,
    WPipesRS NVARCHAR(100) COLLATE NOCASE,
    CoolPipesZE NVARCHAR(100) COLLATE NOCASE,
    CoolPipesRS NVARCHAR(100) COLLATE NOCASE,
    HydralicClutchRS NVARCHAR(100) COLLATE NOCASE,
    BatteryLevelZE NVARCHAR(100) COLLATE NOCASE,
    BatteryLevelRS NVARCHAR(100) COLLATE NOCASE,
    SuspensionZE NVARCHAR(100) COLLATE NOCASE,
    SuspensionRS NVARCHAR(100) COLLATE NOCASE,
    EcxaustRS NVARCHAR(100) COLLATE NOCASE,
    VacuumPumpZE NVARCHAR(100) COLLATE NOCASE,
    WaterPumpZE NVARCHAR(100) COLLATE NOCASE,
    HeatFanZE NVARCHAR(100) COLLATE NOCASE,
    DBoardErrZE NVARCHAR(100) COLLATE NOCASE,
    RapidContactsZE NVARCHAR(100) COLLATE NOCASE,
    WheelsZE NVARCHAR(100) COLLATE NOCASE,
    WheelsSC NVARCHAR(100) COLLATE NOCASE,
    WheelsRS NVARCHAR(100) COLLATE NOCASE,
    ElectronicsZE NVARCHAR(100) COLLATE NOCASE,
    ElectronicsSC NVARCHAR(100) COLLATE NOCASE,
    ElectronicsRS NVARCHAR(100) COLLATE NOCASE,
    PollenFilterZE NVARCHAR(100) COLLATE NOCASE,
    PollenFilterRS NVARCHAR(100) COLLATE NOCASE,
    ACondEffZE NVARCHAR(100) COLLATE NOCASE,
    ACondEffRS NVARCHAR(100) COLLATE NOCASE,
    ServiceInitZE NVARCHAR(100) COLLATE NOCASE,
    ServiceInitRS NVARCHAR(100) COLLATE NOCASE,
    SrvLabelSC NVARCHAR(100) COLLATE NOCASE,
    SrvLabelRS NVARCHAR(100) COLLATE NOCASE,
    HoodLockZE NVARCHAR(100) COLLATE NOCASE,
    HoodLockRS NVARCHAR(100) COLLATE NOCASE,
    RimsZE NVARCHAR(100) COLLATE NOCASE,
    RimsSC NVARCHAR(100) COLLATE NOCASE,
    RimsRS NVARCHAR(100) COLLATE NOCASE,
    BodyCorrosionZE NVARCHAR(100) COLLATE NOCASE,
    BodyCorrosionRS NVARCHAR(100) COLLATE NOCASE,
    FunctionTestZE NVARCHAR(100) COLLATE NOCASE,
    FunctionTestRS NVARCHAR(100) COLLATE NOCASE,
    BatChargeCableZE NVARCHAR(100) COLLATE NOCASE,
    EmergencyEquipZE NVARCHAR(100) COLLATE NOCASE,
    EmergencyEquipSC NVARCHAR(100) COLLATE NOCASE,
    EmergencyEquipRS NVARCHAR(100) COLLATE NOCASE,
    SpareBlobsZE NVARCHAR(100) COLLATE NOCASE,
    SpareBlobsSC NVARCHAR(100) COLLATE NOCASE,
    SpareBlobsRS NVARCHAR(100) COLLATE NOCASE,
    ForwardSrvOrder NVARCHAR(100) COLLATE NOCASE,
    Status NVARCHAR(100) COLLATE NOCASE,
    ReceiverComment NVARCHAR(100) COLLATE NOCASE
);
CREATE INDEX IX_D_CarInspectionVostrel_Reception ON D_CarInspectionVostrel (Comp_Id, SrvOrder_Id);

-- A customer complaint about a vehicle or a sale, numbered from the setup's ReclamationSeries_Id. ToDocType 1: a
-- posted work order (Sale_Id), 0 a sale invoice. UnjustifiedClaim 1: unjustified. DateCntrWasInformed: when the
-- customer was told the outcome (the server's clock; set once).
CREATE TABLE D_ReclamationsVostrel (
    Id                        NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                   NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id          NVARCHAR(10)  COLLATE NOCASE,
    Series_Id                 NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo                NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate              DATETIME_TEXT,
    ToDocType                 INTEGER NOT NULL DEFAULT 1,
    Sale_Id                   NVARCHAR(40)  COLLATE NOCASE,
    SaleDocNo                 NVARCHAR(20)  COLLATE NOCASE,
    SalePostingDate           DATETIME_TEXT,
    SalesUser                 NVARCHAR(20)  COLLATE NOCASE,
    ChiefUser                 NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id             NVARCHAR(40)  COLLATE NOCASE,
    Post_Code                 NVARCHAR(10)  COLLATE NOCASE,
    SrvItem_Id                NVARCHAR(40)  COLLATE NOCASE,
    vCityArrivalDate          DATETIME_TEXT,
    vTransferToContragentDate DATETIME_TEXT,
    CustomerComplain          NTEXT COLLATE NOCASE,
    ClientReclamationRequest  NTEXT COLLATE NOCASE,
    TakenActions              NTEXT COLLATE NOCASE,
    Solution                  NTEXT COLLATE NOCASE,
    SolutionEndDate           DATETIME_TEXT,
    Comment                   NTEXT COLLATE NOCASE,
    CommentUser               NVARCHAR(20)  COLLATE NOCASE,
    CommentDate               DATETIME_TEXT,
    VerySatisfate             NTEXT COLLATE NOCASE,
    PrettySatisfate           NTEXT COLLATE NOCASE,
    PrettyNotSatisfate        NTEXT COLLATE NOCASE,
    NotSatisfate              NTEXT COLLATE NOCASE,
    UnjustifiedClaim          INTEGER NOT NULL DEFAULT 0,
    UnjustifiedClaimComment   NTEXT COLLATE NOCASE,
    UnjustifiedClaimUser_id   NVARCHAR(20)  COLLATE NOCASE,
    DateCntrWasInformed       DATETIME_TEXT,
    User_Id                   NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime                DATETIME_TEXT,
    C_BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);
CREATE INDEX IX_D_ReclamationsVostrel_Sale ON D_ReclamationsVostrel (Comp_Id, ToDocType, Sale_Id);

-- A reception's open work orders (the posting asks whether the vehicle stays for the others).
CREATE VIEW dv_ServiceOrders_Vostrel AS
SELECT h.Comp_Id, h.ServiceMaster_Id, h.Id, h.DocumentNo, h.DocumentDate, h.SrvItem_Id, h.Contragent_Id,
       h.IsStayVehicle
FROM D_ServiceOrderHeader h
WHERE h.ServiceMaster_Id IS NOT NULL;
