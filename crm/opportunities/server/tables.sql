-- The CRM opportunities: a possible sale to a contragent (RelatedToType 0) or a contact (1), with its sales stage,
-- amount and the probability (0 to 100 per cent) of closing it.
CREATE TABLE N_CRMOpportunity (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    OpportunityName     NVARCHAR(150) NOT NULL COLLATE NOCASE,
    Type                INTEGER NOT NULL DEFAULT 0,
    SalesPerson_Id      NVARCHAR(20)  COLLATE NOCASE,
    LeadSource          NVARCHAR(60)  COLLATE NOCASE,
    RelatedToType       INTEGER,
    RelatedToType_Id    NVARCHAR(40)  COLLATE NOCASE,
    RelatedToType_Name  NVARCHAR(150) COLLATE NOCASE,
    Campaign_Id         NVARCHAR(20)  COLLATE NOCASE,
    ExpectedCloseDate   DATETIME_TEXT,
    SalesStage          INTEGER NOT NULL DEFAULT 0,
    NextStep            NVARCHAR(150) COLLATE NOCASE,
    Amount              DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Currency_Id         NVARCHAR(10)  COLLATE NOCASE,
    Probability         DECIMAL(9, 2) NOT NULL DEFAULT 0 CHECK (Probability BETWEEN 0 AND 100),
    Description         NVARCHAR(2000) COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
CREATE INDEX N_CRMOpportunity_Related ON N_CRMOpportunity (Comp_Id, RelatedToType, RelatedToType_Id);
