-- Services (labour sold with a norm time), their groups (a tree: Parent_Id names the group above), the norm hours of
-- a service, the resources that perform the work and the resource groups.
CREATE TABLE N_ServiceGroup (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Parent_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_Service (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ServiceTemplate_Id  NVARCHAR(20)  COLLATE NOCASE,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Description2        NVARCHAR(100) COLLATE NOCASE,
    Fisc_print_name     NVARCHAR(40)  COLLATE NOCASE,
    Measure_Id          NVARCHAR(10)  COLLATE NOCASE,
    Norm                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    ServiceGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    Blocked             INTEGER NOT NULL DEFAULT 0,
    UnitCost            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    PriceIncludesVAT    INTEGER NOT NULL DEFAULT 0,
    AllowInvoiceDisc    INTEGER NOT NULL DEFAULT 1,
    GenProdPostGroup_Id NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id  NVARCHAR(20)  COLLATE NOCASE,
    ExpandDescription   NVARCHAR(2000) COLLATE NOCASE,
    Series_Id           NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE R_ServiceNormHour (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Service_Id          NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(100) COLLATE NOCASE,
    NormHours           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    -- The make and model the norm is for (the workshop's labour lines read it by both).
    Make_Id             NVARCHAR(20)  COLLATE NOCASE,
    Model_Id            NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);

CREATE TABLE N_ResourceGroup (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- Type: 0 person, 1 machine (the pick list of the field description).
CREATE TABLE N_Resource (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Type                INTEGER NOT NULL DEFAULT 0,
    Measure_Id          NVARCHAR(10)  COLLATE NOCASE,
    ResourceGroup_Id    NVARCHAR(20)  COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(10)  COLLATE NOCASE,
    Blocked             INTEGER NOT NULL DEFAULT 0,
    JobTitle            NVARCHAR(60)  COLLATE NOCASE,
    Address             NVARCHAR(150) COLLATE NOCASE,
    City_Id             NVARCHAR(32)  COLLATE NOCASE,
    Barcode             NVARCHAR(40)  COLLATE NOCASE,
    Profit_Percent      DECIMAL(9, 4) NOT NULL DEFAULT 0,
    UnitCost            DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitPrice           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    PriceIncludesVAT    INTEGER NOT NULL DEFAULT 0,
    GenProdPostGroup_Id NVARCHAR(20)  COLLATE NOCASE,
    VATProdPostGroup_Id NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id  NVARCHAR(20)  COLLATE NOCASE,
    AllowInvoiceDisc    INTEGER NOT NULL DEFAULT 1,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- The prices of services and service groups are sale prices of kind 1 (items' prices are of kind 0): the service
-- price screen (2250) lists those, and the service and group screens open it with ItemType = 1.
ALTER TABLE N_SalesPrice ADD COLUMN ItemType INTEGER NOT NULL DEFAULT 0;
