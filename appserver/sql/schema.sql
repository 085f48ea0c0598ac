-- Schema of the stand-in application server's database (SQLite).
--
-- Types are written as the client's server declares them (NVARCHAR, DATETIME_TEXT, INTEGER, DECIMAL); the server reads
-- DATE/DATETIME_TEXT columns back as dates and BIT columns as Booleans. Every text column is COLLATE NOCASE: the
-- server's NOCASE folds case in every script (Cyrillic included) and ignores trailing blanks, so "=", LIKE and
-- ORDER BY behave as on a case-insensitive SQL Server collation. Dates are stored as text 'yyyymmdd' or
-- 'yyyymmdd hh:nn:ss'. Ids are texts, as the client sends them.
-- Tables of one company carry Comp_Id; C_BusinessGroup_Id, C_User_Id and C_DateTime record the last change.

-- ---- Companies, business groups ("objects"), employees, users ----------------------------------------------------

CREATE TABLE N_Company (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Bulstat             NVARCHAR(13)  COLLATE NOCASE,
    TaxNo               NVARCHAR(15)  COLLATE NOCASE,
    City                NVARCHAR(50)  COLLATE NOCASE,
    Address             NVARCHAR(150) COLLATE NOCASE,
    Mol                 NVARCHAR(100) COLLATE NOCASE,
    Phone               NVARCHAR(30)  COLLATE NOCASE,
    Email               NVARCHAR(100) COLLATE NOCASE,
    UseWMS              INTEGER NOT NULL DEFAULT 0,
    Active              INTEGER NOT NULL DEFAULT 1,
    -- The company card's fields (City_Id names a row of N_City, whose name and country the card shows).
    Address2            NVARCHAR(150) COLLATE NOCASE,
    Phone2              NVARCHAR(30)  COLLATE NOCASE,
    e_mail              NVARCHAR(100) COLLATE NOCASE,
    web_site            NVARCHAR(100) COLLATE NOCASE,
    FaxNo               NVARCHAR(30)  COLLATE NOCASE,
    City_Id             NVARCHAR(10)  COLLATE NOCASE,
    Name_ENG            NVARCHAR(100) COLLATE NOCASE,
    Address_ENG         NVARCHAR(150) COLLATE NOCASE,
    Address2_ENG        NVARCHAR(150) COLLATE NOCASE,
    MOL_ENG             NVARCHAR(100) COLLATE NOCASE,
    Bank_Name           NVARCHAR(100) COLLATE NOCASE,
    Bank_Branch         NVARCHAR(100) COLLATE NOCASE,
    Bank_Code           NVARCHAR(11)  COLLATE NOCASE,
    Bank_Account        NVARCHAR(34)  COLLATE NOCASE,
    IBAN_Code           NVARCHAR(34)  COLLATE NOCASE,
    Bank_Name_ENG       NVARCHAR(100) COLLATE NOCASE,
    Bank_Branch_ENG     NVARCHAR(100) COLLATE NOCASE,
    GlobalLocationNo    NVARCHAR(13)  COLLATE NOCASE,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

CREATE TABLE N_BusinessGroup (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    City                NVARCHAR(50)  COLLATE NOCASE,
    Address             NVARCHAR(150) COLLATE NOCASE,
    IsStore             INTEGER NOT NULL DEFAULT 0,
    Active              INTEGER NOT NULL DEFAULT 1,
    -- The business-group card's fields. BusinessGroupType_Id and City_ID name rows of N_BusinessgroupType and N_City;
    -- CompanyPFLogo is the bitmap of the printed forms' logo; StartWorkTime and EndWorkTime the courier's hours.
    BusinessGroupType_Id NVARCHAR(32) COLLATE NOCASE,
    City_ID             NVARCHAR(32)  COLLATE NOCASE,
    MOL                 NVARCHAR(100) COLLATE NOCASE,
    Bulstat             NVARCHAR(13)  COLLATE NOCASE,
    TaxNo               NVARCHAR(15)  COLLATE NOCASE,
    ContactAdress       NVARCHAR(150) COLLATE NOCASE,
    Phone               NVARCHAR(30)  COLLATE NOCASE,
    Phone2              NVARCHAR(30)  COLLATE NOCASE,
    E_Mail              NVARCHAR(100) COLLATE NOCASE,
    FaxNo               NVARCHAR(30)  COLLATE NOCASE,
    GlobalLocationNo    NVARCHAR(13)  COLLATE NOCASE,
    BankName            NVARCHAR(100) COLLATE NOCASE,
    BankCode            NVARCHAR(11)  COLLATE NOCASE,
    BankAccount         NVARCHAR(34)  COLLATE NOCASE,
    CompanyPFLogo       BLOB,
    ShoweShopQuantity   INTEGER NOT NULL DEFAULT 0,
    SrvStoreBG_Id       NVARCHAR(10)  COLLATE NOCASE,
    PrintShipmentDoc    INTEGER NOT NULL DEFAULT 0,
    UseShelfs           INTEGER NOT NULL DEFAULT 0,
    DefaultShelf_Code   NVARCHAR(20)  COLLATE NOCASE,
    StartWorkTime       DATETIME_TEXT,
    EndWorkTime         DATETIME_TEXT,
    ContactPerson       NVARCHAR(100) COLLATE NOCASE,
    ContactPhone        NVARCHAR(30)  COLLATE NOCASE,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- An employee of a company: the person behind users and documents. VIESCapacityOf: 0 none, 1 manager,
-- 2 authorised person, 3 employee (the capacity the VIES declarations name).
CREATE TABLE N_Employee (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Job_Descr           NVARCHAR(100) COLLATE NOCASE,
    Phone               NVARCHAR(30)  COLLATE NOCASE,
    Mobile              NVARCHAR(30)  COLLATE NOCASE,
    e_mail              NVARCHAR(100) COLLATE NOCASE,
    Address             NVARCHAR(150) COLLATE NOCASE,
    City_Id             NVARCHAR(10)  COLLATE NOCASE,
    PIN                 NVARCHAR(10)  COLLATE NOCASE,
    VIESCapacityOf      INTEGER NOT NULL DEFAULT 0,
    LetterofAttorney_No NVARCHAR(30)  COLLATE NOCASE,
    LetterOfAtt_Date    DATETIME_TEXT,
    IDCardNo            NVARCHAR(20)  COLLATE NOCASE,
    IDCardDate          DATETIME_TEXT,
    IDCardUnit          NVARCHAR(100) COLLATE NOCASE,
    Blocked             INTEGER NOT NULL DEFAULT 0,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- LoginPass: the 32-digit lowercase hexadecimal MD5 digest of the password, as the client sends it; a new user
-- holds the digest of the empty text (the default: no client reads or writes the column) until a password is set
-- (ChangePassword).
-- AuthenticationType: 0 password, 1 fingerprint, 2 either. SessionCount: the sessions the user may hold at once
-- (0: any number). ContrCheckAction: what a sale over the contragent's limits does (0 nothing, 1 warns, 2 asks,
-- 3 refuses). CommentSecurityLevel: the level of the comments the user reads (0 to 3).
-- is_Cashier, ContrCheckAction, AboveCreditLimit, AboveExpireDebt, BelowUnitCost and TrShipRecRights are the user's
-- actions the client reads at login (the view s_UserActions).
CREATE TABLE N_Users (
    Id                       NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Employee_Id              NVARCHAR(10)  COLLATE NOCASE,
    Role_Id                  NVARCHAR(20)  COLLATE NOCASE,
    LoginPass                NVARCHAR(32)  DEFAULT 'd41d8cd98f00b204e9800998ecf8427e' COLLATE NOCASE,
    AuthenticationType       INTEGER NOT NULL DEFAULT 0,
    FingerPrint              NTEXT,
    Is_Active                INTEGER NOT NULL DEFAULT 1,
    SessionCount             INTEGER NOT NULL DEFAULT 3,
    ContrCheckAction         INTEGER NOT NULL DEFAULT 0,
    CommentSecurityLevel     INTEGER NOT NULL DEFAULT 0,
    FiscalBonMultiplePrint   INTEGER NOT NULL DEFAULT 0,
    SelectPrintForm          INTEGER NOT NULL DEFAULT 0,
    ShowChangeForm           INTEGER NOT NULL DEFAULT 0,
    CheckDocumentDate        INTEGER NOT NULL DEFAULT 1,
    FormsToStart             INTEGER NOT NULL DEFAULT 0,
    AllowOverMaxDiscount     INTEGER NOT NULL DEFAULT 0,
    FullSearch               INTEGER NOT NULL DEFAULT 0,
    AlertNotifications       INTEGER NOT NULL DEFAULT 1,
    CanChangeCheckedDocument INTEGER NOT NULL DEFAULT 0,
    ShowOnlyServerErrors     INTEGER NOT NULL DEFAULT 0,
    ConfirmPostingDoc        INTEGER NOT NULL DEFAULT 1,
    TrShipRecRights          INTEGER NOT NULL DEFAULT 0,
    AboveCreditLimit         INTEGER NOT NULL DEFAULT 0,
    AboveExpireDebt          INTEGER NOT NULL DEFAULT 0,
    BelowUnitCost            INTEGER NOT NULL DEFAULT 0,
    is_Cashier               INTEGER NOT NULL DEFAULT 0,
    Resource_Id              NVARCHAR(20)  COLLATE NOCASE,
    C_BusinessGroup_Id       NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id                NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime               DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- An e-mail account of a user (the user card's "Email профили"): Password is UU-encoded (the clients' StrEncode
-- 21845), as the mail sending decodes it.
CREATE TABLE N_EMailAccount (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Host                NVARCHAR(100) COLLATE NOCASE,
    Port                INTEGER NOT NULL DEFAULT 25,
    Account_Id          NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Password            NVARCHAR(200) COLLATE NOCASE,
    Description         NVARCHAR(100) COLLATE NOCASE,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    FOREIGN KEY (Comp_Id, User_Id) REFERENCES N_Users (Comp_Id, Id)
);

-- Sales persons (the contragents' SalesPerson_Id): kept by the company's staff records, shown read-only but for
-- Blocked. City_Name and Team_Caption are the texts of the city and of the sales team.
CREATE TABLE N_SalesPerson (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Job                 NVARCHAR(100) COLLATE NOCASE,
    Phone               NVARCHAR(30)  COLLATE NOCASE,
    City_Name           NVARCHAR(50)  COLLATE NOCASE,
    Commission          DECIMAL(9, 2) NOT NULL DEFAULT 0,
    Address             NVARCHAR(150) COLLATE NOCASE,
    Email               NVARCHAR(100) COLLATE NOCASE,
    Team_Caption        NVARCHAR(100) COLLATE NOCASE,
    ServiceBG_Id        NVARCHAR(10)  COLLATE NOCASE,
    Blocked             INTEGER NOT NULL DEFAULT 0,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Id)
);

-- A sales person's commission per product group from a date (ProductGroup_Id empty: every group).
CREATE TABLE N_SalesPersonCommission (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    SalesPerson_Id      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    ProductGroup_Id     NVARCHAR(20)  COLLATE NOCASE,
    StartDate           DATETIME_TEXT NOT NULL,
    Commission          DECIMAL(9, 2) NOT NULL DEFAULT 0,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    FOREIGN KEY (Comp_Id, SalesPerson_Id) REFERENCES N_SalesPerson (Comp_Id, Id)
);

-- The business groups a user may log in to.
CREATE TABLE R_UserBusinessGroups (
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, User_Id, BusinessGroup_Id),
    FOREIGN KEY (Comp_Id, User_Id) REFERENCES N_Users (Comp_Id, Id),
    FOREIGN KEY (Comp_Id, BusinessGroup_Id) REFERENCES N_BusinessGroup (Comp_Id, Id)
);

-- Name is the text of the login dialog's language list ("БЪЛГАРСКИ", "ENGLISH"); Suffix the caption column suffix.
CREATE TABLE N_Language (
    Id                  NVARCHAR(3)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(30)  NOT NULL COLLATE NOCASE,
    Suffix              NVARCHAR(4)   NOT NULL DEFAULT '' COLLATE NOCASE,
    SortOrder           INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE N_Currency (
    Id                  NVARCHAR(3)   NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    Symbol              NVARCHAR(5)   COLLATE NOCASE,
    Name_ENG            NVARCHAR(50)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

-- Exchange rates of a company: Rate is the amount of the company's local currency (C_CompanySetup.Currency_LCY) one
-- unit of Currency_Id is worth from StartingDate (a day, yyyymmdd) on, until the next row of the currency. The
-- local currency itself needs no row (its rate is 1). GetCurrencyRate and fn_GetCurrRate read them.
CREATE TABLE N_CurrencyRate (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Currency_Id         NVARCHAR(3)   NOT NULL COLLATE NOCASE REFERENCES N_Currency (Id),
    StartingDate        DATETIME_TEXT NOT NULL,
    Rate                DECIMAL(18, 6) NOT NULL CHECK (Rate > 0),
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    UNIQUE (Comp_Id, Currency_Id, StartingDate)
);

-- ---- Company setups ---------------------------------------------------------------------------------------------

CREATE TABLE C_CompanySetup (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY REFERENCES N_Company (Id),
    CheckBulstat        INTEGER NOT NULL DEFAULT 1,
    CheckTaxNo          INTEGER NOT NULL DEFAULT 1,
    PrecisionAmount     INTEGER NOT NULL DEFAULT 2,
    PrecisionPrice      INTEGER NOT NULL DEFAULT 4,
    Currency_LCY        NVARCHAR(3)   COLLATE NOCASE REFERENCES N_Currency (Id),
    FiscPrintDocNo      INTEGER NOT NULL DEFAULT 0,
    WebReportAddress    NVARCHAR(200) COLLATE NOCASE,
    ForeignBulstat      INTEGER NOT NULL DEFAULT 0,
    -- The company setup card's fields: the additional currency, the service template, the checks and the numbering
    -- series of the company's own records.
    Currency_ACY        NVARCHAR(3)   COLLATE NOCASE REFERENCES N_Currency (Id),
    SrvTemplate_Id      NVARCHAR(20)  COLLATE NOCASE,
    ForeignTaxNo        NVARCHAR(15)  COLLATE NOCASE,
    AllowNegativeQTY    INTEGER NOT NULL DEFAULT 0,
    CheckSalePostDate   INTEGER NOT NULL DEFAULT 0,
    RemoveAccountRecords INTEGER NOT NULL DEFAULT 0,
    AccTransWithPosting INTEGER NOT NULL DEFAULT 0,
    AnnulOnlyDirectPay  INTEGER NOT NULL DEFAULT 0,
    DirectPayLimit      DECIMAL(18, 2) NOT NULL DEFAULT 0,
    UseThousandSeparator INTEGER NOT NULL DEFAULT 0,
    AbsoluteSeries_Id   NVARCHAR(10)  COLLATE NOCASE,
    ContragentSeries_Id NVARCHAR(10)  COLLATE NOCASE,
    VATEntry_Series_Id  NVARCHAR(10)  COLLATE NOCASE,
    GLEntry_Series_Id   NVARCHAR(10)  COLLATE NOCASE,
    BankEntry_Series_Id NVARCHAR(10)  COLLATE NOCASE,
    Transaction_Series_Id NVARCHAR(10) COLLATE NOCASE,
    Service_Series_Id   NVARCHAR(10)  COLLATE NOCASE,
    CHECK (PrecisionAmount BETWEEN 0 AND 10 AND PrecisionPrice BETWEEN 0 AND 10)
);

CREATE TABLE C_SalesSetup (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY REFERENCES N_Company (Id),
    ChangeCalculation   INTEGER NOT NULL DEFAULT 0,
    AdvancePaymentAccount NVARCHAR(20) COLLATE NOCASE
);

-- Numbering series: the next number of a series is drawn per business group (usp_GetNextSerieNo).
-- NoLength is the length of the whole number text, prefix included.
CREATE TABLE N_Series (
    Id                  NVARCHAR(10)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Prefix              NVARCHAR(10)  NOT NULL DEFAULT '' COLLATE NOCASE,
    NoLength            INTEGER NOT NULL DEFAULT 10,
    StartNo             INTEGER NOT NULL DEFAULT 1,
    Active              INTEGER NOT NULL DEFAULT 1,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

CREATE TABLE N_SeriesNo (
    Serie_Id            NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Series (Id),
    BusinessGroup_Id    NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    LastNo              INTEGER NOT NULL,
    PRIMARY KEY (Serie_Id, BusinessGroup_Id)
);

-- ---- Texts --------------------------------------------------------------------------------------------------------

-- Message texts: Caption is Bulgarian, Caption_<suffix> the other languages. A line break is stored as '+#13#10+'.
CREATE TABLE S_Constants (
    Id                  NVARCHAR(60)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Caption             NTEXT COLLATE NOCASE,
    Caption_ENG         NTEXT COLLATE NOCASE,
    Caption_DEU         NTEXT COLLATE NOCASE,
    Caption_FRA         NTEXT COLLATE NOCASE,
    Caption_RON         NTEXT COLLATE NOCASE,
    Caption_GRE         NTEXT COLLATE NOCASE,
    Caption_SUR         NTEXT COLLATE NOCASE,
    Caption_MKD         NTEXT COLLATE NOCASE,
    Caption_TUR         NTEXT COLLATE NOCASE
);

-- Captions of the components of a form class.
CREATE TABLE S_Captions (
    Id                  INTEGER PRIMARY KEY,
    ClassName           NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    ComponentClassName  NVARCHAR(60)  COLLATE NOCASE,
    ComponentName       NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    Caption             NVARCHAR(200) COLLATE NOCASE,
    Caption_ENG         NVARCHAR(200) COLLATE NOCASE,
    Caption_DEU         NVARCHAR(200) COLLATE NOCASE,
    Caption_FRA         NVARCHAR(200) COLLATE NOCASE,
    Caption_RON         NVARCHAR(200) COLLATE NOCASE,
    Caption_GRE         NVARCHAR(200) COLLATE NOCASE,
    Caption_SUR         NVARCHAR(200) COLLATE NOCASE,
    Caption_MKD         NVARCHAR(200) COLLATE NOCASE,
    Caption_TUR         NVARCHAR(200) COLLATE NOCASE,
    UNIQUE (ClassName, ComponentName)
);

-- The mail account the clients' message window sends its reports through. MailFromPassword is stored in the
-- plain UU form the clients decode: every user who may read this table can read the password.
CREATE TABLE S_Quillaset (
    Id                  INTEGER PRIMARY KEY,
    MailHost            NVARCHAR(100),
    MailFrom            NVARCHAR(100),
    MailFromPassword    NVARCHAR(200),
    MailTo              NVARCHAR(200),
    SMTPPort            INTEGER
);

-- ---- User settings ------------------------------------------------------------------------------------------------

-- One row per user and company: the XML of the user's screen settings. The column order is the one of the
-- client's "insert into s_UserSettings values (...)".
CREATE TABLE s_UserSettings (
    Id                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Settings            NTEXT,
    C_Businessgroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Id, Comp_Id)
);

-- The user's actions as the client reads them at login, made from the user's columns: only the user card (and
-- whoever may write N_Users) changes them.
CREATE VIEW s_UserActions AS
SELECT Id, Comp_Id,
       '<Root><UserActions><is_Cashier>' || is_Cashier || '</is_Cashier><ContrCheckAction>' || ContrCheckAction ||
       '</ContrCheckAction><AboveCreditLimit>' || AboveCreditLimit || '</AboveCreditLimit><AboveExpireDebt>' ||
       AboveExpireDebt || '</AboveExpireDebt><BelowUnitCost>' || BelowUnitCost || '</BelowUnitCost><TrShipRecRights>' ||
       TrShipRecRights || '</TrShipRecRights></UserActions></Root>' AS UserActions
FROM N_Users;

-- ---- Screens, queries, fields, menu tree, rights ------------------------------------------------------------------

-- The screen catalogue: one row per FormID.
CREATE TABLE S_FormList (
    Id                  INTEGER PRIMARY KEY,
    Caption             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Caption_ENG         NVARCHAR(100) COLLATE NOCASE,
    CaptionMl           NVARCHAR(400) COLLATE NOCASE,
    FormClass           NVARCHAR(60)  COLLATE NOCASE,
    CaptionFields       NVARCHAR(200) COLLATE NOCASE,
    isReport            INTEGER NOT NULL DEFAULT 0,
    -- A web report's screen: the report's path after the company's WebReportAddress (it carries the "?" of the
    -- query string itself) and its parameters ("Name,<#(TOKEN)#>" and two separator characters before the next).
    LinkToWebReport     NVARCHAR(500) COLLATE NOCASE,
    WebReportParams     NVARCHAR(500) COLLATE NOCASE
);

-- The query of each dataset of a screen (SQL_ID = Id). SQLText is written in the client's SQL Server dialect; its
-- parameters are named (@Comp_Id); FormFilter is a compact filter string.
CREATE TABLE S_QueryList (
    Id                  INTEGER PRIMARY KEY,
    Form_Id             INTEGER NOT NULL,
    Ds_Index            INTEGER NOT NULL DEFAULT 0,
    Description         NVARCHAR(200) COLLATE NOCASE,
    BaseTable           NVARCHAR(60)  COLLATE NOCASE,
    KeyFields           NVARCHAR(100) COLLATE NOCASE,
    SQLText             NTEXT NOT NULL,
    FormFilter          NVARCHAR(400) COLLATE NOCASE,
    OrderBy             NVARCHAR(200) COLLATE NOCASE,
    LineColors          NTEXT,
    SingleColorApply    NVARCHAR(1)   NOT NULL DEFAULT '0',
    UNIQUE (Form_Id, Ds_Index)
);

-- The field descriptions of a query, in the order of the 20 description columns the client applies.
CREATE TABLE S_FieldList (
    Id                  INTEGER PRIMARY KEY,
    SQL_ID              INTEGER NOT NULL REFERENCES S_QueryList (Id),
    FieldName           NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    Caption             NVARCHAR(100) COLLATE NOCASE,
    FieldType           NVARCHAR(2)   NOT NULL DEFAULT '0',
    Required            NVARCHAR(1)   NOT NULL DEFAULT '0',
    Updatable           NVARCHAR(1)   NOT NULL DEFAULT '1',
    Visible             NVARCHAR(1)   NOT NULL DEFAULT '1',
    Filterable          NVARCHAR(1)   NOT NULL DEFAULT '1',
    ReadOnly            NVARCHAR(1)   NOT NULL DEFAULT '0',
    CopyField           NVARCHAR(1)   NOT NULL DEFAULT '1',
    CaptionML           NVARCHAR(400) COLLATE NOCASE,
    DisplayFormat       NVARCHAR(30)  COLLATE NOCASE,
    Origin              NVARCHAR(100) COLLATE NOCASE,
    FieldIndex          INTEGER NOT NULL DEFAULT 0,
    FieldFilter         NVARCHAR(100) COLLATE NOCASE,
    DefaultValue        NVARCHAR(100) COLLATE NOCASE,
    OptionCaption       NVARCHAR(400) COLLATE NOCASE,
    SelectorDesc        NVARCHAR(400) COLLATE NOCASE,
    OptionCaptionML     NVARCHAR(400) COLLATE NOCASE,
    FlowFieldDescr      NVARCHAR(400) COLLATE NOCASE,
    DefaultColumn       NVARCHAR(1)   NOT NULL DEFAULT '1',
    UNIQUE (SQL_ID, FieldName)
);

-- The navigation trees: TreeId names the tree (5 sales, 1 purchases, 2 stock, 3 accounting, 4 nomenclatures,
-- 6 administration, ...); FormID 0 is a folder.
CREATE TABLE S_TreeView (
    Id                  INTEGER PRIMARY KEY,
    Parent_Id           INTEGER NOT NULL DEFAULT 0,
    TreeId              INTEGER NOT NULL,
    FormID              INTEGER NOT NULL DEFAULT 0,
    Caption             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Caption_ENG         NVARCHAR(100) COLLATE NOCASE,
    SubIndex            INTEGER NOT NULL DEFAULT 0
);

-- The favourites tree of a user.
CREATE TABLE S_FavoritesTree (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    FormID              INTEGER NOT NULL,
    Caption             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Parent_Id           INTEGER NOT NULL DEFAULT 0,
    SubIndex            INTEGER NOT NULL DEFAULT 0
);

-- Rights. A user belongs to one or more rights groups of the company (N_UserRightsUser); a group holds one row per
-- object (ObjectType 0: a screen, Object_Id its FormID) with nine rights (0 not set, 1 granted, 2 refused; only 1
-- grants), a security filter (compact filter text) and the sub-detail rights (XML: Root, one dsIndex per detail
-- dataset with Insert, Update, Delete). Column rights are per group, screen, dataset and field. How the groups of
-- one user combine: docs/appserver.md, "Rights".
CREATE TABLE N_UserRights (
    ID                  NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    NAME                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    N_COMMENT           NVARCHAR(250) COLLATE NOCASE,
    C_BusinessGroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, ID)
);

CREATE TABLE N_UserRightsDetail (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    Master_Id           NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    ObjectType          INTEGER NOT NULL DEFAULT 0,
    Object_Id           INTEGER NOT NULL,
    ObjectDescription   NVARCHAR(200) COLLATE NOCASE,
    ReadRight           INTEGER NOT NULL DEFAULT 0,
    EditRight           INTEGER NOT NULL DEFAULT 0,
    InsertRight         INTEGER NOT NULL DEFAULT 0,
    DeleteRight         INTEGER NOT NULL DEFAULT 0,
    FinishRight         INTEGER NOT NULL DEFAULT 0,
    PrintRight          INTEGER NOT NULL DEFAULT 0,
    ExportRight         INTEGER NOT NULL DEFAULT 0,
    EditPropsRight      INTEGER NOT NULL DEFAULT 0,
    AnnulRight          INTEGER NOT NULL DEFAULT 0,
    SecurityFilter      NVARCHAR(400) COLLATE NOCASE,
    DataSubDetails      NTEXT,
    C_Businessgroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT,
    UNIQUE (Comp_Id, Master_Id, ObjectType, Object_Id),
    FOREIGN KEY (Comp_Id, Master_Id) REFERENCES N_UserRights (Comp_Id, ID)
);

CREATE TABLE N_UserRightsUser (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    User_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    UserRights_Id       NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    C_USER_ID           NVARCHAR(20)  COLLATE NOCASE,
    C_BUSINESSGROUP_ID  NVARCHAR(10)  COLLATE NOCASE,
    C_DATETIME          DATETIME_TEXT,
    UNIQUE (Comp_Id, User_Id, UserRights_Id),
    FOREIGN KEY (Comp_Id, User_Id) REFERENCES N_Users (Comp_Id, Id),
    FOREIGN KEY (Comp_Id, UserRights_Id) REFERENCES N_UserRights (Comp_Id, ID)
);

CREATE TABLE S_ColumnRights (
    ID                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY DEFAULT (lower(hex(randomblob(16)))),
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Role_Id             NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    SQL_Id              INTEGER,
    Form_Id             INTEGER NOT NULL,
    DS_Index            INTEGER NOT NULL DEFAULT 0,
    FieldName           NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    Caption             NVARCHAR(100) COLLATE NOCASE,
    ReadOnly            INTEGER NOT NULL DEFAULT 0,
    NotVisible          INTEGER NOT NULL DEFAULT 0,
    Required            INTEGER NOT NULL DEFAULT 0,
    DisplayFormat       NVARCHAR(60)  COLLATE NOCASE,
    C_Businessgroup_Id  NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id           NVARCHAR(20)  COLLATE NOCASE,
    C_Datetime          DATETIME_TEXT,
    FOREIGN KEY (Comp_Id, Role_Id) REFERENCES N_UserRights (Comp_Id, ID)
);
CREATE INDEX IX_ColumnRights_Form ON S_ColumnRights (Comp_Id, Form_Id, DS_Index);

-- The rights of a user on a screen (ObjectType 0) from all the user's groups: a right is granted when any group
-- grants it; the security filter is the OR of the filters of the groups that grant read (bracketed compact text),
-- none when one of them has none; the sub-detail rights allow an operation when any group granting read allows it
-- (none when one of them has none). SYSADMIN is not in it: the server gives SYSADMIN every right.
CREATE VIEW v_UserFormRights AS
SELECT g.Comp_Id, g.User_Id, d.Object_Id AS Form_Id,
       MAX(d.ReadRight = 1) AS ReadRight, MAX(d.EditRight = 1) AS EditRight, MAX(d.InsertRight = 1) AS InsertRight,
       MAX(d.DeleteRight = 1) AS DeleteRight, MAX(d.FinishRight = 1) AS FinishRight,
       MAX(d.PrintRight = 1) AS PrintRight, MAX(d.ExportRight = 1) AS ExportRight,
       MAX(d.EditPropsRight = 1) AS EditPropsRight, MAX(d.AnnulRight = 1) AS AnnulRight,
       CASE WHEN SUM(d.ReadRight = 1 AND ifnull(trim(d.SecurityFilter), '') = '') > 0 THEN NULL
            WHEN SUM(d.ReadRight = 1) = 1 THEN MAX(CASE WHEN d.ReadRight = 1 THEN trim(d.SecurityFilter) END)
            ELSE group_concat(CASE WHEN d.ReadRight = 1 THEN '(' || trim(d.SecurityFilter) || ')' END, '|') END
           AS SecurityFilter,
       corvan_subdetails_any(CASE WHEN d.ReadRight = 1 THEN ifnull(d.DataSubDetails, '') END) AS DataSubDetails
FROM N_UserRightsUser g
JOIN N_UserRightsDetail d ON d.Comp_Id = g.Comp_Id AND d.Master_Id = g.UserRights_Id AND d.ObjectType = 0
GROUP BY g.Comp_Id, g.User_Id, d.Object_Id;

-- The tables a screen's own statements write besides the base tables of its datasets (stamps on the source
-- documents, the rows a screen's command removes): the edit, insert or delete right of the screen lets its users
-- write them, as it does the base tables. A row that names a column grants the edit right of that column alone; a
-- column named so is updated only through such a row's screen, whatever the table's other grants (a posted table's
-- column included).
CREATE TABLE S_FormTables (
    Form_Id             INTEGER NOT NULL,
    TableName           NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    ColumnName          NVARCHAR(60)  NOT NULL DEFAULT '' COLLATE NOCASE,
    PRIMARY KEY (Form_Id, TableName, ColumnName)
);

-- Secret columns (passwords of outside services): a column listed reads as NULL to every session but in the server's
-- reads for a screen listed for it whose read right the session holds (the screen's own queries, and a plain read of
-- the table bound to the session's company and, for mail accounts and the user's record, to the session's user);
-- free SQL never reads them. Form_Id 0 lists a secret no screen uses yet. Administrators read them all.
CREATE TABLE S_SecretColumns (
    TableName           NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    ColumnName          NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    PRIMARY KEY (TableName, ColumnName, Form_Id)
);

-- Document defaults of a company's screen (fn_DefaultValueField): the names of the master's sub-type,
-- contragent, payment-method and payment-terms fields and the value each takes on a new document; an empty field
-- name or value leaves that field alone.
CREATE TABLE S_DocumentDefaults (
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    DocSubTypeFld       NVARCHAR(60)  COLLATE NOCASE,
    Contragentfld       NVARCHAR(60)  COLLATE NOCASE,
    PayMethodFld        NVARCHAR(60)  COLLATE NOCASE,
    PaymentTermsFld     NVARCHAR(60)  COLLATE NOCASE,
    DocSubTypeValue     NVARCHAR(40)  COLLATE NOCASE,
    ContragentValue     NVARCHAR(40)  COLLATE NOCASE,
    PayMethodValue      NVARCHAR(40)  COLLATE NOCASE,
    PaymentTermsValue   NVARCHAR(40)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Form_Id)
);

-- Screens opened after login (fn_GetFormsToStart); empty BusinessGroup_Id / User_Id mean any.
CREATE TABLE S_FormsToStart (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(10)  COLLATE NOCASE,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    Filter              NVARCHAR(400) COLLATE NOCASE,
    ShowModal           INTEGER NOT NULL DEFAULT 0
);

-- Options of the server itself (activity interval, client version, update source, ...), name = value.
CREATE TABLE S_ServerOptions (
    Name                NVARCHAR(60)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Value               NVARCHAR(400) COLLATE NOCASE
);

-- ---- Server records -----------------------------------------------------------------------------------------------

-- Every posting, annulment and receipt record the server's posting methods took: the method, the document (or the
-- provider of the posted journal lines), the other values as "name=value" text, the annulment reason and date.
CREATE TABLE S_PostingLog (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  COLLATE NOCASE,
    BusinessGroup_Id    NVARCHAR(10)  COLLATE NOCASE,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    Method              NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    Doc_Id              NVARCHAR(60)  COLLATE NOCASE,
    Params              NTEXT,
    AnnulDescr          NVARCHAR(400) COLLATE NOCASE,
    AnnulDate           DATETIME_TEXT,
    Session_Id          NVARCHAR(40)  COLLATE NOCASE,
    C_DateTime          DATETIME_TEXT
);

-- The mails the clients sent (SaveEMailHistory).
CREATE TABLE S_EMailHistory (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  COLLATE NOCASE,
    User_Id             NVARCHAR(20)  COLLATE NOCASE,
    MailTo              NVARCHAR(400) COLLATE NOCASE,
    MailFrom            NVARCHAR(200) COLLATE NOCASE,
    Subject             NVARCHAR(400) COLLATE NOCASE,
    Message             NTEXT,
    AttachedFiles       NTEXT,
    C_DateTime          DATETIME_TEXT
);
