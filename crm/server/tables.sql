-- The CRM setup, one row per company (Id the company's): the numbering series of contacts and campaigns, which a
-- contact or campaign saved without a code takes its number from. Here, before the parts, whose screens read it.
CREATE TABLE C_CRMSetup (
    Id                  NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    ContactsSeries_Id   NVARCHAR(10)  COLLATE NOCASE,
    CampaignsSeries_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);

-- The users of each business group with their active mark, as the activities calendar lists them.
CREATE VIEW R_BGUsers AS
SELECT b.Comp_Id, b.BusinessGroup_Id, b.User_Id, u.Is_Active
FROM R_UserBusinessGroups b
JOIN N_Users u ON u.Comp_Id = b.Comp_Id AND u.Id = b.User_Id;
