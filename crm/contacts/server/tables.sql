-- The CRM contacts: persons, mostly working at a contragent, with their phones, addresses, e-mail addresses and the
-- characteristics checked for them; the company's characteristics. A contact's code is never empty: a contact saved
-- without one takes the next number of the CRM setup's series (crm/server), and without a setup the card asks for it.
CREATE TABLE N_CRMContacts (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE CHECK (TRIM(Id) <> ''),
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Title                   INTEGER,
    FirstName               NVARCHAR(50)  COLLATE NOCASE,
    MiddleName              NVARCHAR(50)  COLLATE NOCASE,
    LastName                NVARCHAR(50)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Position                NVARCHAR(60)  COLLATE NOCASE,
    Department              NVARCHAR(60)  COLLATE NOCASE,
    N_WorkArea_Description  NVARCHAR(100) COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    Phone_Home              NVARCHAR(50)  COLLATE NOCASE,
    Phone_Mobile            NVARCHAR(50)  COLLATE NOCASE,
    Phone_Office            NVARCHAR(50)  COLLATE NOCASE,
    Fax                     NVARCHAR(50)  COLLATE NOCASE,
    DoNotCall               INTEGER NOT NULL DEFAULT 0,
    DoNotSendEmail          INTEGER NOT NULL DEFAULT 0,
    City_Id                 NVARCHAR(32)  COLLATE NOCASE,
    Address                 NVARCHAR(150) COLLATE NOCASE,
    ZIPCode                 NVARCHAR(10)  COLLATE NOCASE,
    CityOther_Id            NVARCHAR(32)  COLLATE NOCASE,
    AddressOther            NVARCHAR(150) COLLATE NOCASE,
    ZIPCode_Other           NVARCHAR(10)  COLLATE NOCASE,
    EMail                   NVARCHAR(100) COLLATE NOCASE,
    EMail_Other             NVARCHAR(100) COLLATE NOCASE,
    WebSite                 NVARCHAR(100) COLLATE NOCASE,
    LeadSource              NVARCHAR(60)  COLLATE NOCASE,
    Campaign_ID             NVARCHAR(20)  COLLATE NOCASE,
    Assistant               NVARCHAR(100) COLLATE NOCASE,
    AssistantPhone          NVARCHAR(50)  COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    CreateDate              DATETIME_TEXT,
    Description             NVARCHAR(2000) COLLATE NOCASE,
    Characteristics         NVARCHAR(1000) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);
CREATE INDEX N_CRMContacts_Contragent ON N_CRMContacts (Comp_Id, Contragent_Id);

CREATE TABLE N_CRMCharacteristic (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);


-- A contact with the names others show: its full name, its contragent's code and name, its cities and its
-- salesperson. The contact list and the choosers of other screens (the mail composer's, the jobs') read it.
CREATE VIEW dv_CRMContacts AS
SELECT c.*,
       TRIM(TRIM(COALESCE(c.FirstName, '') || ' ' || COALESCE(c.MiddleName, '')) || ' ' || COALESCE(c.LastName, ''))
           AS FullName,
       n.Code AS Contragent_Code, n.Name AS Contragent_Name, n.BULSTAT AS Contragent_BULSTAT,
       ci.Name AS City_Name, co.Name AS CityOther_Name, sp.Name AS SalesPerson_Name
FROM N_CRMContacts c
LEFT JOIN N_Contragent n ON n.Comp_Id = c.Comp_Id AND n.Id = c.Contragent_Id
LEFT JOIN N_City ci ON ci.Id = c.City_Id
LEFT JOIN N_City co ON co.Id = c.CityOther_Id
LEFT JOIN N_SalesPerson sp ON sp.Comp_Id = c.Comp_Id AND sp.Id = c.SalesPerson_Id;
