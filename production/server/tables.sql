-- Production: recipes (what a produced item is made of and the labour norms it takes), production protocols (items
-- made, with the components each used up; the open protocol is edited until the server posts it, the posted one
-- keeps what the posting took), production plans in plan folders, the rows a plan's transfer generation hands to the
-- server, and the production setup of each company.

-- A recipe: Quantity (in Measure_Id, QtyPerUnitOfMeasure base units each) of Item_Id is made of its lines. One
-- recipe of an item may be its default (IsDefault 1), which a production line takes when the item is chosen.
CREATE TABLE N_Recipe (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Code                    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    IsDefault               NVARCHAR(1)   NOT NULL DEFAULT '0',
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 1,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 1,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, Code)
);

-- A component line of a recipe. BaseQuantity is the line's base quantity per one base unit of the produced item
-- (Quantity_Base / the recipe's Quantity_Base, 6 decimals): the triggers below keep it whenever a line or its recipe
-- changes, so that a production line of any quantity scales the components by it.
CREATE TABLE N_RecipeDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Recipe (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Description             NVARCHAR(100) COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    BaseQuantity            DECIMAL(18, 6) NOT NULL DEFAULT 0
);
CREATE INDEX IX_N_RecipeDetail_Master ON N_RecipeDetail (Comp_Id, Master_Id, Line_No);

CREATE TRIGGER TR_N_RecipeDetail_BaseQuantity_Insert AFTER INSERT ON N_RecipeDetail
BEGIN
    UPDATE N_RecipeDetail SET BaseQuantity = round(NEW.Quantity_Base * 1.0 / ifnull((SELECT nullif(r.Quantity_Base, 0)
        FROM N_Recipe r WHERE r.Id = NEW.Master_Id), 1), 6) WHERE Id = NEW.Id;
END;
CREATE TRIGGER TR_N_RecipeDetail_BaseQuantity_Update AFTER UPDATE OF Quantity_Base, Master_Id ON N_RecipeDetail
BEGIN
    UPDATE N_RecipeDetail SET BaseQuantity = round(NEW.Quantity_Base * 1.0 / ifnull((SELECT nullif(r.Quantity_Base, 0)
        FROM N_Recipe r WHERE r.Id = NEW.Master_Id), 1), 6) WHERE Id = NEW.Id;
END;
CREATE TRIGGER TR_N_Recipe_BaseQuantity AFTER UPDATE OF Quantity_Base ON N_Recipe
BEGIN
    UPDATE N_RecipeDetail SET BaseQuantity = round(Quantity_Base * 1.0 / ifnull(nullif(NEW.Quantity_Base, 0), 1), 6)
    WHERE Master_Id = NEW.Id;
END;

-- The norm map of a recipe: the labour a production takes, per process type (free text). TotalNormBy8Hours is
-- NormBy8Hours x ResourcesCount, TotalPayment Payment x ResourcesCount.
CREATE TABLE N_RecipeNormMapDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Recipe (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    ProcessType             NVARCHAR(60)  COLLATE NOCASE,
    ResourcesCount          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    NormBy8Hours            DECIMAL(18, 3) NOT NULL DEFAULT 0,
    TotalNormBy8Hours       DECIMAL(18, 3) NOT NULL DEFAULT 0,
    Payment                 DECIMAL(18, 2) NOT NULL DEFAULT 0,
    TotalPayment            DECIMAL(18, 2) NOT NULL DEFAULT 0
);
CREATE INDEX IX_N_RecipeNormMapDetail_Master ON N_RecipeNormMapDetail (Comp_id, Master_Id, Line_No);

-- The production setup of a company (Id = the company): the series of open and posted protocols, of the serial and
-- part numbers of produced lines and of the protocols a plan generates, and the general business posting group.
CREATE TABLE C_ProductionSetup (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    ProductionSerie_Id      NVARCHAR(10)  COLLATE NOCASE,
    PostProductionSerie_Id  NVARCHAR(10)  COLLATE NOCASE,
    SerialNoSerie_Id        NVARCHAR(10)  COLLATE NOCASE,
    PartNoSerie_Id          NVARCHAR(10)  COLLATE NOCASE,
    RecipeProductionSerie_Id NVARCHAR(10) COLLATE NOCASE,
    GenBusPostingGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

-- A production protocol: its produced-item lines and, for each, its component lines (MasterLine_Id: the produced
-- line; Master_Id: the protocol). A produced line's UnitCost is the value of all its components together (the sum of
-- each component's Quantity_Base x the item's unit cost), not a price per unit.
CREATE TABLE D_ProductionProtHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    Description             NVARCHAR(100) COLLATE NOCASE,
    PerfEmployee_Name       NVARCHAR(100) COLLATE NOCASE,
    QAEmployee_Name         NVARCHAR(100) COLLATE NOCASE,
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    ProductionPlan_Id       NVARCHAR(40)  COLLATE NOCASE,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);

CREATE TABLE D_ProductionProtLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_ProductionProtHeader (Id) ON DELETE CASCADE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Recipe_Id               NVARCHAR(40)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    UnitCost                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    SerialNoSerie_Id        NVARCHAR(10)  COLLATE NOCASE,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE,
    PartNoSerie_Id          NVARCHAR(10)  COLLATE NOCASE
);
CREATE INDEX IX_D_ProductionProtLine_Master ON D_ProductionProtLine (Comp_Id, Master_Id, Line_No);

CREATE TABLE D_ProductionProtLineDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_ProductionProtHeader (Id) ON DELETE CASCADE,
    MasterLine_Id           NVARCHAR(40)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    BaseQuantity            DECIMAL(18, 6) NOT NULL DEFAULT 0,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE
);
CREATE INDEX IX_D_ProductionProtLineDetail_Line ON D_ProductionProtLineDetail (Comp_Id, Master_Id, MasterLine_Id);

-- The posted protocol: the open one's header, lines and components as the posting took them, with the cost the
-- server worked out (a component's TotalCost, its item's unit cost x its base quantity to the cent; a produced line's
-- TotalCost, the sum of its components').
CREATE TABLE D_PostProductionProtHeader (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Protocol_Id             NVARCHAR(40)  COLLATE NOCASE,
    ProtocolNo              NVARCHAR(20)  COLLATE NOCASE,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate            DATETIME_TEXT,
    PostingDate             DATETIME_TEXT,
    Description             NVARCHAR(100) COLLATE NOCASE,
    PerfEmployee_Name       NVARCHAR(100) COLLATE NOCASE,
    QAEmployee_Name         NVARCHAR(100) COLLATE NOCASE,
    Businessgroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Comment                 NVARCHAR(250) COLLATE NOCASE,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, DocumentNo)
);

CREATE TABLE D_PostProductionProtLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostProductionProtHeader (Id),
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Recipe_Id               NVARCHAR(40)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    SerialNo                NVARCHAR(40)  COLLATE NOCASE,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE
);

CREATE TABLE D_PostProductionProtLineDetail (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES D_PostProductionProtHeader (Id),
    MasterLine_Id           NVARCHAR(40)  COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL DEFAULT 0,
    BusinessGroup_Id        NVARCHAR(10)  COLLATE NOCASE,
    Item_Id                 NVARCHAR(20)  COLLATE NOCASE,
    Measure_Id              NVARCHAR(10)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    QtyPerUnitOfMeasure     DECIMAL(18, 6) NOT NULL DEFAULT 1,
    Quantity_Base           DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitCost                DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalCost               DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PartNo                  NVARCHAR(40)  COLLATE NOCASE
);

-- Production plans: plan lines in plan folders (a folder may be the default one). TotalPrice_LCY is Quantity x
-- UnitPrice_LCY. A plan line that generated a protocol names it.
CREATE TABLE N_ProductionPlanBatch (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                    NVARCHAR(100) COLLATE NOCASE,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Comp_Id, Id)
);

CREATE TABLE N_ProductionPlan (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    ProdPlanBatch_Id        NVARCHAR(20)  COLLATE NOCASE,
    Recipe_id               NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    UnitPrice_LCY           DECIMAL(18, 4) NOT NULL DEFAULT 0,
    TotalPrice_LCY          DECIMAL(18, 2) NOT NULL DEFAULT 0,
    ProductionDate          DATETIME_TEXT,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    Contragent_id           NVARCHAR(40)  COLLATE NOCASE,
    Protocol_Id             NVARCHAR(40)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);
CREATE INDEX IX_N_ProductionPlan_Batch ON N_ProductionPlan (Comp_Id, ProdPlanBatch_Id);

-- What a plan's transfer generation asks to move: one row per transfer line, under the generation's id; the
-- server's transfer procedure reads the rows of one generation.
CREATE TABLE D_ProductionPlanTransfer (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Gen_id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    BusinessGroup_id        NVARCHAR(10)  COLLATE NOCASE,
    Item_id                 NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 3) NOT NULL DEFAULT 0,
    C_BusinessGroup_id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_id               NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime              DATETIME_TEXT
);
CREATE INDEX IX_D_ProductionPlanTransfer_Gen ON D_ProductionPlanTransfer (Comp_id, Gen_id);

-- The components a plan line's recipe needs for the line's quantity, one row an item (the plan transfer's lines):
-- the line's quantity in base units x the component's quantity per base unit of the product, to 3 decimals.
CREATE VIEW dv_ProductionPlanComponent AS
SELECT p.Comp_Id AS Comp_Id, p.Id AS Master_Id, d.Item_Id AS Id, i.Description AS Description,
       i.Measure_Id AS Measure_Id,
       round(SUM(p.Quantity * CASE WHEN ifnull(r.QtyPerUnitOfMeasure, 0) = 0 THEN 1 ELSE r.QtyPerUnitOfMeasure END
                 * d.BaseQuantity), 3) AS Quantity
FROM N_ProductionPlan p
JOIN N_Recipe r ON r.Comp_Id = p.Comp_Id AND r.Id = p.Recipe_id
JOIN N_RecipeDetail d ON d.Comp_Id = p.Comp_Id AND d.Master_Id = r.Id
LEFT JOIN N_Item i ON i.Comp_Id = d.Comp_Id AND i.Id = d.Item_Id
GROUP BY p.Comp_Id, p.Id, d.Item_Id;

-- Where a plan line's components lie: per component and store holding it, the store's stock (the plan transfer's
-- query takes what the store's unshipped transfers hold already off it).
CREATE VIEW dv_ProductionPlanStock AS
SELECT c.Comp_Id AS Comp_Id, c.Master_Id AS Master_Id, c.Master_Id || '/' || c.Id || '/' || e.BusinessGroup_Id AS Id,
       c.Id AS MasterLine_id, e.BusinessGroup_Id AS BusinessGroup_id,
       (SELECT b.Name FROM N_BusinessGroup b WHERE b.Comp_Id = e.Comp_Id AND b.Id = e.BusinessGroup_Id)
           AS BusinessGroup_Name,
       round(SUM(e.Quantity), 3) AS Stock
FROM dv_ProductionPlanComponent c
JOIN G_LItemEntry e ON e.Comp_Id = c.Comp_Id AND e.Item_Id = c.Id
GROUP BY c.Comp_Id, c.Master_Id, c.Id, e.Comp_Id, e.Item_Id, e.BusinessGroup_Id
HAVING SUM(e.Quantity) > 0;
