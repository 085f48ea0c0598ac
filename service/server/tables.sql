-- The workshop's tables: the service items (the customers' vehicles) with their makes, models and extras, the
-- vehicle and workshop setups, the service order types and the labour norms by vehicle class, the complaint
-- templates, the service orders with their part and labour lines (one table, Type), diagnostics and line
-- sub-details, the posted service orders, the inner orders and the service offers.
--
-- Makes and models. Shared by the VIN templates (R_VINTemplet.Make_id, Model_Id) by their ids; a company keeps
-- its own rows. SerialNoPatern is the VIN pattern a new vehicle of the model starts from.
CREATE TABLE N_Make (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    MakeDescr               NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    AOCCreated              INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_Model (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Make_Id                 NVARCHAR(20)  COLLATE NOCASE,
    ModelDescr              NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    SubModelDescr           NVARCHAR(60)  COLLATE NOCASE,
    SerialNoPatern          NVARCHAR(40)  COLLATE NOCASE,
    IsBlocked               INTEGER NOT NULL DEFAULT 0,
    AOCCreated              INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The catalogue of vehicle extras a service item ticks (N_SrvItem.vExtras holds the ticked ids, quoted, joined by
-- ","). One list for every company.
CREATE TABLE N_VehicleExtras (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE
);

-- A service item: a vehicle the workshop serves. Id is its code (drawn from Series_Id, else from the company's
-- C_VehicleSetup.SrvItemSerie_Id, when left empty), SerialNo the VIN (one item of a company per VIN:
-- fn_CheckVehicleSerialNo), RegistrationNo Latin letters, digits and blanks only. Three warranty periods (general,
-- strength group v-Strength, corrosion v-Corrosion): start, months, end, kilometres, annulled and why. Class: 0 a
-- car, 1 a van, 2 a truck (the labour norms by vehicle class).
CREATE TABLE N_SrvItem (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    Make_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Model_Id                NVARCHAR(20)  COLLATE NOCASE,
    vModification_No        NVARCHAR(20)  COLLATE NOCASE,
    SerialNo                NVARCHAR(30)  COLLATE NOCASE,
    RegistrationNo          NVARCHAR(20)  COLLATE NOCASE,
    _EngineNo               NVARCHAR(30)  COLLATE NOCASE,
    LastServiceDate         DATETIME_TEXT,
    CounterValue            INTEGER NOT NULL DEFAULT 0,
    Colour                  NVARCHAR(40)  COLLATE NOCASE,
    ProductionDate          DATETIME_TEXT,
    SrvItemGroup_Id         NVARCHAR(20)  COLLATE NOCASE,
    Class                   INTEGER NOT NULL DEFAULT 0,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    ContactPerson           NVARCHAR(100) COLLATE NOCASE,
    ContactPhone            NVARCHAR(40)  COLLATE NOCASE,
    ContactEmail            NVARCHAR(100) COLLATE NOCASE,
    Vendor_Id               NVARCHAR(40)  COLLATE NOCASE,
    VendorItemNo            NVARCHAR(40)  COLLATE NOCASE,
    VendorItemName          NVARCHAR(100) COLLATE NOCASE,
    WarrantyStartDate       DATETIME_TEXT,
    WarrantyPeriod          INTEGER,
    WarrantyEndDate         DATETIME_TEXT,
    WarrantyKilometers      INTEGER,
    WarrantyAnnul           INTEGER NOT NULL DEFAULT 0,
    WarrantyAnnulDescription NVARCHAR(200) COLLATE NOCASE,
    vStrengthStartDate      DATETIME_TEXT,
    vStrengthPeriod         INTEGER,
    vStrengthEndDate        DATETIME_TEXT,
    vStrengthKilometers     INTEGER,
    vStrengthAnnul          INTEGER NOT NULL DEFAULT 0,
    vStrengthAnnulDescription NVARCHAR(200) COLLATE NOCASE,
    vCorrosionStartDate     DATETIME_TEXT,
    vCorrosionPeriod        INTEGER,
    vCorrosionEndDate       DATETIME_TEXT,
    vCorrosionKilometers    INTEGER,
    vCorrosionAnnul         INTEGER NOT NULL DEFAULT 0,
    vCorrosionAnnulDescription NVARCHAR(200) COLLATE NOCASE,
    vGuarantyDescription    NTEXT COLLATE NOCASE,
    vExtras                 NTEXT COLLATE NOCASE,
    Priority                INTEGER NOT NULL DEFAULT 0,
    ResponseTime            INTEGER,
    InstallationDate        DATETIME_TEXT,
    PreferredResource_Id    NVARCHAR(20)  COLLATE NOCASE,
    Comment                 NTEXT COLLATE NOCASE,
    IsMadeByService         INTEGER NOT NULL DEFAULT 0,
    WarningNote             NTEXT COLLATE NOCASE,
    DealerPosition_Id       NVARCHAR(20)  COLLATE NOCASE,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_N_SrvItem_VIN ON N_SrvItem (Comp_Id, SerialNo);
CREATE INDEX IX_N_SrvItem_RegNo ON N_SrvItem (Comp_Id, RegistrationNo);
CREATE INDEX IX_N_SrvItem_Contragent ON N_SrvItem (Comp_Id, Contragent_Id);

-- The vehicle setup of a company (Id = the company): the numbering series of new service items and the template
-- of a vehicle modification.
CREATE TABLE C_VehicleSetup (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    SrvItemSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    ModificationTemplate_Id NVARCHAR(20)  COLLATE NOCASE
);

-- The workshop setup of a company (Id = the company), shared with the customer edition's messages: the series of
-- service orders, offers and warranty pre-authorisations, the insurer's labour service, and what posting an order
-- does when a part line's free stock falls short (PostSrvOrderUnderAvailQty: 0 no check, 1 ask, 2 refuse). The
-- other columns are the messages' gateway, mail and partner-ERP accounts (docs/customer-messages.md).
CREATE TABLE C_ServiceSetup (
    Id                      NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    SrvOrderSerie_Id        NVARCHAR(10)  COLLATE NOCASE,
    SrvQuoteSerie_Id        NVARCHAR(10)  COLLATE NOCASE,
    _WarrPreAuthSeries_Id   NVARCHAR(10)  COLLATE NOCASE,
    InsurerService_Id       NVARCHAR(20)  COLLATE NOCASE,
    PostSrvOrderUnderAvailQty INTEGER NOT NULL DEFAULT 0 CHECK (PostSrvOrderUnderAvailQty IN (0, 1, 2)),
    _SMSURL                 NVARCHAR(400) COLLATE NOCASE,
    _Service_id             NVARCHAR(100) COLLATE NOCASE,
    _SMSUserName            NVARCHAR(100) COLLATE NOCASE,
    _User_id                NVARCHAR(100) COLLATE NOCASE,
    _SMSPass                NVARCHAR(100) COLLATE NOCASE,
    _Host                   NVARCHAR(200) COLLATE NOCASE,
    _EUserName              NVARCHAR(200) COLLATE NOCASE,
    _EPass                  NVARCHAR(100) COLLATE NOCASE,
    _UnsolicitedMailText    NTEXT COLLATE NOCASE,
    _Tremolux_IRMSUrl       NVARCHAR(400) COLLATE NOCASE,
    _Halvorin_IRMSUrl       NVARCHAR(400) COLLATE NOCASE,
    _TX_UserName            NVARCHAR(100) COLLATE NOCASE,
    _TX_Password            NVARCHAR(200) COLLATE NOCASE,
    _HV_UserName            NVARCHAR(100) COLLATE NOCASE,
    _HV_Password            NVARCHAR(200) COLLATE NOCASE
);

-- A kind of service order: its series of orders and invoices, the sale sub-document its invoice takes (and so the
-- VAT-ledger flag and payment method), its posting group, and whether its parts go out at unit cost.
CREATE TABLE N_ServiceOrderType (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    SrvOrderSerie_Id        NVARCHAR(10)  COLLATE NOCASE,
    SrvOrderInvoiceSerie_Id NVARCHAR(10)  COLLATE NOCASE,
    SaleSubDocType_Id       NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    SaleWithUnitCost        INTEGER NOT NULL DEFAULT 0,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The labour norm (hours) of a service by vehicle class and damage level (0 light, 1 medium, 2 heavy).
CREATE TABLE N_ServiceOperations (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Service_Id              NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    VehicleClass            INTEGER NOT NULL DEFAULT 0,
    DamageLevel             INTEGER NOT NULL DEFAULT 0,
    Norm                    DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UNIQUE (Comp_Id, Service_Id, VehicleClass, DamageLevel)
);

-- The complaint templates a reception loads into an order's CustomerComplain.
CREATE TABLE N_ComplainTemplate (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ComplainTemplate        NVARCHAR(400) NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

-- A service order: a sale-like document for one vehicle (SrvItem_Id) of one customer (Contragent_Id), invoiced to
-- InvToContragent_Id. WorkStatus: 0 open, 1 in work, 2 finished, 3 posted. CheckData is the vehicle check list as
-- XML. The lines carry Type as the sale lines do (1 an item, a part) and 3 a service (labour).
CREATE TABLE D_ServiceOrderHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT,
    OrderDate               DATETIME_TEXT,
    OrderTime               NVARCHAR(8)   COLLATE NOCASE,
    StartDate               DATETIME_TEXT,
    StartTime               NVARCHAR(8)   COLLATE NOCASE,
    FinishDate              DATETIME_TEXT,
    FinishTime              NVARCHAR(8)   COLLATE NOCASE,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    ServiceOrderType_Id     NVARCHAR(20)  COLLATE NOCASE,
    PostInvoiceSerie_Id     NVARCHAR(10)  COLLATE NOCASE,
    InvoiceSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    PostingSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    InvToContragent_Id      NVARCHAR(40)  COLLATE NOCASE,
    DeliveryAddress_Id      NVARCHAR(40)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    BankAccount_Id          NVARCHAR(40)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER,
    SrvItem_Id              NVARCHAR(40)  COLLATE NOCASE,
    VehicleClass            INTEGER NOT NULL DEFAULT 0,
    CounterValue            INTEGER NOT NULL DEFAULT 0,
    CustomerComplain        NTEXT COLLATE NOCASE,
    RecommendedRepair       NTEXT COLLATE NOCASE,
    Comment                 NTEXT COLLATE NOCASE,
    InnerComment            NTEXT COLLATE NOCASE,
    Location                NVARCHAR(100) COLLATE NOCASE,
    Symphtom_Id             NVARCHAR(20)  COLLATE NOCASE,
    Fault_Id                NVARCHAR(20)  COLLATE NOCASE,
    Resolution_Id           NVARCHAR(20)  COLLATE NOCASE,
    NotifyCustomer          INTEGER NOT NULL DEFAULT 0,
    Priority                INTEGER NOT NULL DEFAULT 0,
    DamageNo                NVARCHAR(40)  COLLATE NOCASE,
    ServiceOrderStatus      INTEGER NOT NULL DEFAULT 0,
    SparePartsStatus        INTEGER NOT NULL DEFAULT 0,
    WorkStatus              INTEGER NOT NULL DEFAULT 0,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    ServiceMaster_Id        NVARCHAR(40)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    CheckData               NTEXT COLLATE NOCASE,
    AbsoluteNo              INTEGER,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    _SynchError             NVARCHAR(400) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE INDEX IX_D_ServiceOrderHeader_Date ON D_ServiceOrderHeader (Comp_Id, DocumentDate, DocumentNo);
CREATE INDEX IX_D_ServiceOrderHeader_SrvItem ON D_ServiceOrderHeader (Comp_Id, SrvItem_Id);

-- The lines of a service order in one table, with the sale line's figures (docs/sale-calculations.md): Type 1 a
-- part (an item, the part lines), 3 a service and 2 an account (an advance deducted; both the labour lines). Norm
-- and DamageLevel are labour's, Resource_Id the mechanic. _LockLine 1 keeps a line from being changed. _CalculatedQty
-- is what the last transfer of needed parts asked for the line (base units; 0 where the stock covered it).
CREATE TABLE D_ServiceOrderLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_ServiceOrderHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    ExtendedDescription     NTEXT COLLATE NOCASE,
    ItemType                INTEGER,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0 CHECK (LineDiscount <= 100),
    OriginalDiscount        DECIMAL(12, 5) NOT NULL DEFAULT 0,
    MaxDiscount             DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    LinesDscr_id            NVARCHAR(40)  COLLATE NOCASE,
    Unit_Cost_WithVAT       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Norm                    DECIMAL(18, 4) NOT NULL DEFAULT 0,
    DamageLevel             INTEGER NOT NULL DEFAULT 0,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    _LockLine               INTEGER NOT NULL DEFAULT 0,
    _CalculatedQty          DECIMAL(18, 5) NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_ServiceOrderLine_Master ON D_ServiceOrderLine (Comp_Id, Master_Id, Line_No);
CREATE INDEX IX_D_ServiceOrderLine_Code ON D_ServiceOrderLine (Comp_Id, Code);

-- The diagnostics of an order (its "check and diagnostics" page), by line number.
CREATE TABLE D_ServiceOrderDiagnostic (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    Description             NVARCHAR(200) COLLATE NOCASE,
    Result                  NVARCHAR(200) COLLATE NOCASE,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_ServiceOrderDiagnostic_Master ON D_ServiceOrderDiagnostic (Comp_Id, Master_Id, Line_No);

-- The worksheet of an order line (MasterLine_Id), posted or not: the items the line uses, Type 0 a stock item
-- (the availability check), with reserved quantities and costs. Master_Id is the order.
CREATE TABLE D_ServiceOrderLineSubDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    MasterLine_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 0,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    ReservedQuantity        DECIMAL(18, 3) NOT NULL DEFAULT 0,
    ReservedQuantity_Base   DECIMAL(18, 5) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    CostAmount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    RowPrice                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_ServiceOrderLineSubDetail_Line ON D_ServiceOrderLineSubDetail (Comp_Id, Master_Id, MasterLine_Id);

-- A posted service order: the order's header and lines as they were posted, under the order's own Ids, with what
-- the posting made (the sale invoice, the shipment, the receipt), who posted it (PostUser_Id; User_Id is the
-- order's own user) and its annulment.
CREATE TABLE D_PostServiceOrderHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    OrderNo                 NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    PostingDate             DATETIME_TEXT NOT NULL,
    OrderDate               DATETIME_TEXT,
    OrderTime               NVARCHAR(8)   COLLATE NOCASE,
    StartDate               DATETIME_TEXT,
    StartTime               NVARCHAR(8)   COLLATE NOCASE,
    FinishDate              DATETIME_TEXT,
    FinishTime              NVARCHAR(8)   COLLATE NOCASE,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    ServiceOrderType_Id     NVARCHAR(20)  COLLATE NOCASE,
    PostKind                INTEGER NOT NULL DEFAULT 0,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    InvToContragent_Id      NVARCHAR(40)  COLLATE NOCASE,
    DeliveryAddress_Id      NVARCHAR(40)  COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    Receiver                NVARCHAR(100) COLLATE NOCASE,
    BankAccount_Id          NVARCHAR(40)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    SrvItem_Id              NVARCHAR(40)  COLLATE NOCASE,
    VehicleClass            INTEGER NOT NULL DEFAULT 0,
    CounterValue            INTEGER NOT NULL DEFAULT 0,
    CustomerComplain        NTEXT COLLATE NOCASE,
    RecommendedRepair       NTEXT COLLATE NOCASE,
    Comment                 NTEXT COLLATE NOCASE,
    InnerComment            NTEXT COLLATE NOCASE,
    Location                NVARCHAR(100) COLLATE NOCASE,
    Symphtom_Id             NVARCHAR(20)  COLLATE NOCASE,
    Fault_Id                NVARCHAR(20)  COLLATE NOCASE,
    Resolution_Id           NVARCHAR(20)  COLLATE NOCASE,
    Priority                INTEGER NOT NULL DEFAULT 0,
    DamageNo                NVARCHAR(40)  COLLATE NOCASE,
    ServiceOrderStatus      INTEGER NOT NULL DEFAULT 0,
    SparePartsStatus        INTEGER NOT NULL DEFAULT 0,
    WorkStatus              INTEGER NOT NULL DEFAULT 3,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DoNotIncInVATLedger     INTEGER NOT NULL DEFAULT 0,
    CheckData               NTEXT COLLATE NOCASE,
    Invoice_Id              NVARCHAR(40)  COLLATE NOCASE,
    Shipment_Id             NVARCHAR(40)  COLLATE NOCASE,
    Receipts                NVARCHAR(400) COLLATE NOCASE,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    AnnulDate               DATETIME_TEXT,
    AnnulUser_Id            NVARCHAR(20)  COLLATE NOCASE,
    AnnulDescription        NVARCHAR(255) COLLATE NOCASE,
    AbsoluteNo              INTEGER,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    PostUser_Id             NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE INDEX IX_D_PostServiceOrderHeader_SrvItem ON D_PostServiceOrderHeader (Comp_Id, SrvItem_Id);
CREATE INDEX IX_D_PostServiceOrderHeader_Date ON D_PostServiceOrderHeader (Comp_Id, PostingDate, DocumentNo);

CREATE TABLE D_PostServiceOrderLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostServiceOrderHeader (Id),
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    ExtendedDescription     NTEXT COLLATE NOCASE,
    ItemType                INTEGER,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0,
    OriginalDiscount        DECIMAL(12, 5) NOT NULL DEFAULT 0,
    MaxDiscount             DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    AllowInvoiceDisc        INTEGER NOT NULL DEFAULT 1,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    CostAmount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATCalculationType      INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    AccountDimension_Id     NVARCHAR(40)  COLLATE NOCASE,
    LinesDscr_id            NVARCHAR(40)  COLLATE NOCASE,
    Unit_Cost_WithVAT       DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Norm                    DECIMAL(18, 4) NOT NULL DEFAULT 0,
    DamageLevel             INTEGER NOT NULL DEFAULT 0,
    Resource_Id             NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_PostServiceOrderLine_Master ON D_PostServiceOrderLine (Comp_Id, Master_Id, Line_No);

-- An inner order: the parts a workshop asks for an order (AppliesToDoc_Id, a service order or an offer). A line
-- marked and sent goes into the order once (AddToSrvOrder 1). DocStatus 1 posted, Annul annulled.
CREATE TABLE D_InnerOrderHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT NOT NULL,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDocNo          NVARCHAR(20)  COLLATE NOCASE,
    OrderDate               DATETIME_TEXT,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    SrvItem_Id              NVARCHAR(40)  COLLATE NOCASE,
    ServiceOrderType_Id     NVARCHAR(20)  COLLATE NOCASE,
    DamageNo                NVARCHAR(40)  COLLATE NOCASE,
    DocStatus               INTEGER NOT NULL DEFAULT 0,
    Priority                INTEGER NOT NULL DEFAULT 0,
    Annul                   INTEGER NOT NULL DEFAULT 0,
    ProcessDate             DATETIME_TEXT,
    OrderDate2              DATETIME_TEXT,
    PurchaseDate            DATETIME_TEXT,
    Comment                 NTEXT COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE INDEX IX_D_InnerOrderHeader_Doc ON D_InnerOrderHeader (Comp_Id, AppliesToDoc_Id);

CREATE TABLE D_InnerOrderLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_InnerOrderHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL,
    Code                    NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Marked                  INTEGER NOT NULL DEFAULT 0,
    AddToSrvOrder           INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- A service offer: the quote of an order for one vehicle; its lines as the order's (Type 1 a part, 3 labour).
-- OfferStatus: 0 open, 1 accepted, 2 refused; ServiceMaster_Id the reception it came from.
CREATE TABLE D_ServiceOrderOfferHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    OrderDate               DATETIME_TEXT,
    OrderTime               NVARCHAR(8)   COLLATE NOCASE,
    StartDate               DATETIME_TEXT,
    StartTime               NVARCHAR(8)   COLLATE NOCASE,
    FinishDate              DATETIME_TEXT,
    FinishTime              NVARCHAR(8)   COLLATE NOCASE,
    DueDate                 DATETIME_TEXT,
    DocSubType_Id           NVARCHAR(20)  COLLATE NOCASE,
    ServiceOrderType_Id     NVARCHAR(20)  COLLATE NOCASE,
    DeliveryAddress_Id      NVARCHAR(40)  COLLATE NOCASE,
    CntrPostingGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    LedgerSubjectType       NVARCHAR(20)  COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    VehicleClass            INTEGER NOT NULL DEFAULT 0,
    Symphtom_Id             NVARCHAR(20)  COLLATE NOCASE,
    Fault_Id                NVARCHAR(20)  COLLATE NOCASE,
    Resolution_Id           NVARCHAR(20)  COLLATE NOCASE,
    ServiceOrderStatus      INTEGER NOT NULL DEFAULT 0,
    SparePartsStatus        INTEGER NOT NULL DEFAULT 0,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    InvToContragent_Id      NVARCHAR(40)  COLLATE NOCASE,
    DriverName              NVARCHAR(100) COLLATE NOCASE,
    SrvItem_Id              NVARCHAR(40)  COLLATE NOCASE,
    ServiceMaster_Id        NVARCHAR(40)  COLLATE NOCASE,
    CounterValue            INTEGER,
    Location                NVARCHAR(100) COLLATE NOCASE,
    CustomerComplain        NTEXT COLLATE NOCASE,
    RecommendedRepair       NTEXT COLLATE NOCASE,
    Comment                 NTEXT COLLATE NOCASE,
    InnerComment            NTEXT COLLATE NOCASE,
    NotifyCustomer          INTEGER NOT NULL DEFAULT 0,
    Priority                INTEGER NOT NULL DEFAULT 0,
    OfferStatus             INTEGER NOT NULL DEFAULT 0,
    DamageNo                NVARCHAR(40)  COLLATE NOCASE,
    PayMethod_Id            NVARCHAR(20)  COLLATE NOCASE,
    PayTerm_Id              NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    CurrencyFactor          DECIMAL(18, 6) NOT NULL DEFAULT 1,
    PriceIncludingVAT       INTEGER NOT NULL DEFAULT 0,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Posted                  INTEGER NOT NULL DEFAULT 0,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    C_Businessgroup_Id      NVARCHAR(10)  COLLATE NOCASE
);

CREATE TABLE D_ServiceOrderOfferLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    Type                    INTEGER NOT NULL DEFAULT 1,
    Code                    NVARCHAR(30)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 5) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 5) NOT NULL DEFAULT 0,
    PriceIncludingVAT       INTEGER,
    UnitPrice               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    OriginalPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    LineDiscount            DECIMAL(12, 5) NOT NULL DEFAULT 0 CHECK (LineDiscount <= 100),
    MaxDiscount             DECIMAL(12, 5) NOT NULL DEFAULT 0,
    LineDiscountAmount      DECIMAL(18, 4) NOT NULL DEFAULT 0,
    InvDiscAmount           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_ACY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost_LCY            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATPercent              DECIMAL(9, 2)  NOT NULL DEFAULT 20,
    TotalValue              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATBaseAmount           DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VATValue                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalValue_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    VatValue_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalVAT_LCY            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    LinesDscr_id            NVARCHAR(40)  COLLATE NOCASE,
    GenProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Norm                    DECIMAL(18, 4) NOT NULL DEFAULT 0,
    DamageLevel             INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_ServiceOrderOfferLine_Master ON D_ServiceOrderOfferLine (Comp_Id, Master_Id, Line_No);

-- The history of a document's vehicle, as the history of lines (11460) lists it: for each service order, posted
-- order and offer (Master_Id), the lines of the other posted orders of its vehicle, parts and labour, with the posted
-- order's number, day and odometer reading. An annulled order's lines are listed with its mark.
CREATE VIEW R_DetailsHistory AS
SELECT l.Id, d.Id AS Master_Id, d.Comp_Id, d.SrvItem_Id, p.Id AS PostServiceOrder_Id, p.DocumentNo, p.PostingDate,
       p.CounterValue, p.Annul, l.Line_No, l.Type, l.Code, l.Description, l.Measure_Id, l.Quantity, l.UnitPrice,
       l.LineDiscount, l.TotalValue, l.Currency_Id, l.Resource_Id
FROM (SELECT Id, Comp_Id, SrvItem_Id FROM D_ServiceOrderHeader
      UNION ALL SELECT Id, Comp_Id, SrvItem_Id FROM D_PostServiceOrderHeader
      UNION ALL SELECT Id, Comp_Id, SrvItem_Id FROM D_ServiceOrderOfferHeader) d
JOIN D_PostServiceOrderHeader p ON p.Comp_Id = d.Comp_Id AND p.SrvItem_Id = d.SrvItem_Id AND p.Id <> d.Id
JOIN D_PostServiceOrderLine l ON l.Comp_Id = p.Comp_Id AND l.Master_Id = p.Id;
