-- Item charges: a document's charge line (Type 4 on the sale side, 3 on the purchase side) spread over the item lines
-- or item entries that receive a share of it. SalePurch 1 sale, 0 purchase. Document_Id / DocumentLine_Id: the
-- document and its charge line; AppliesToDocLine_Id a receiving line of the document, or AppliesToItemEntry_Id (with
-- ValueEntry_Id and AppliesToDoc_Id) a receiving item entry; UnitCost the whole charge, QtyToAssign the row's share
-- of it and AmountToAssign its amount. The shares are posted with their document (D_PostItemChargeAssigment keeps
-- them, with the value entry each wrote).
CREATE TABLE D_ItemChargeAssignment (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SalePurch               INTEGER NOT NULL DEFAULT 1 CHECK (SalePurch IN (0, 1)),
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentLine_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDocType        INTEGER,
    AppliesToDocLine_Id     NVARCHAR(40)  COLLATE NOCASE,
    AppliesToItemEntry_Id   INTEGER,
    ValueEntry_Id           INTEGER,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    EntryType               INTEGER,
    ItemCharge_Id           NVARCHAR(20)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Amount                  DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Weight                  DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalWeight             DECIMAL(18, 4) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    QtyToAssign             DECIMAL(18, 5) NOT NULL DEFAULT 0,
    AmountToAssign          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE INDEX IX_D_ItemChargeAssignment_Line ON D_ItemChargeAssignment (Comp_Id, Document_Id, DocumentLine_Id);

-- The posted shares: a row of D_ItemChargeAssignment as its document posted it, with the posted document and the
-- value entry the share wrote on its receiving item entry.
CREATE TABLE D_PostItemChargeAssigment (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SalePurch               INTEGER NOT NULL DEFAULT 1 CHECK (SalePurch IN (0, 1)),
    Document_Id             NVARCHAR(40)  COLLATE NOCASE,
    DocumentLine_Id         NVARCHAR(40)  COLLATE NOCASE,
    PostedDocument_Id       NVARCHAR(40)  COLLATE NOCASE,
    AppliesToDoc_Id         NVARCHAR(40)  COLLATE NOCASE,
    AppliesToItemEntry_Id   INTEGER,
    ValueEntry_Id           INTEGER,
    ItemCharge_Id           NVARCHAR(20)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    UnitCost                DECIMAL(18, 2) NOT NULL DEFAULT 0,
    QtyToAssign             DECIMAL(18, 5) NOT NULL DEFAULT 0,
    AmountToAssign          DECIMAL(18, 2) NOT NULL DEFAULT 0
);

CREATE INDEX IX_D_PostItemChargeAssigment_Doc ON D_PostItemChargeAssigment (Comp_Id, PostedDocument_Id);
