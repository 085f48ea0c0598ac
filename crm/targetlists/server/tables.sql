-- The CRM target lists: named lists of contacts (TargetType 0, Target_Id a contact's code) and contragents (any
-- other TargetType, Target_Id a contragent's code) that mail and campaigns go to. The mail composer finds a list
-- by its caption and refuses a caption two lists share.
CREATE TABLE N_CRMTargetList (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Caption             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(2000) COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);

CREATE TABLE R_CRMTargetListDetail (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_CRMTargetList (Id) ON DELETE CASCADE,
    TargetType          INTEGER NOT NULL DEFAULT 0,
    Target_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_datetime          DATETIME_TEXT
);
CREATE INDEX R_CRMTargetListDetail_Master ON R_CRMTargetListDetail (Master_Id);
