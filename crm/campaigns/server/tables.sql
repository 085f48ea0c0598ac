-- The CRM campaigns with their lines (the target lists and steps a campaign works through), the CRM teams of sales
-- people. A campaign's code comes from the CRM setup's campaign series when it is saved without one.
CREATE TABLE N_CRMCampaign (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE CHECK (TRIM(Id) <> ''),
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                NVARCHAR(150) NOT NULL COLLATE NOCASE,
    SalesPerson_Id      NVARCHAR(20)  COLLATE NOCASE,
    Status              INTEGER NOT NULL DEFAULT 0,
    Type                INTEGER NOT NULL DEFAULT 0,
    StartDate           DATETIME_TEXT,
    EndDate             DATETIME_TEXT,
    CreateDate          DATETIME_TEXT,
    Objective           NVARCHAR(2000) COLLATE NOCASE,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    Budget              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ExpectedRevenue     DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ActualCost          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ExpectedCost        DECIMAL(18, 2) NOT NULL DEFAULT 0,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE R_CRMCampaignLine (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id           NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No             INTEGER NOT NULL DEFAULT 0,
    TargetList_Id       NVARCHAR(40)  COLLATE NOCASE,
    Description         NVARCHAR(150) COLLATE NOCASE,
    PlannedDate         DATETIME_TEXT,
    Cost                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    FOREIGN KEY (Comp_Id, Master_Id) REFERENCES N_CRMCampaign (Comp_Id, Id) ON DELETE CASCADE
);
CREATE INDEX R_CRMCampaignLine_Master ON R_CRMCampaignLine (Master_Id);

CREATE TABLE N_CRMTeam (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Caption             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    SalesPerson_Id      NVARCHAR(20)  COLLATE NOCASE,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
