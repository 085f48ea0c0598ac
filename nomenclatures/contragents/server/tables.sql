-- Contragents: the customers and vendors of a company. A new contragent's Id is made by the client (a unique id).
CREATE TABLE N_Contragent (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Code                    NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Name                    NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Name2                   NVARCHAR(100) COLLATE NOCASE,
    Address                 NVARCHAR(150) COLLATE NOCASE,
    CreditLimit_LCY         DECIMAL(18, 2) NOT NULL DEFAULT 0,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    BULSTAT                 NVARCHAR(20)  COLLATE NOCASE,
    ContragentType          INTEGER NOT NULL DEFAULT 0,
    ContragentTemplate_Id   NVARCHAR(20)  COLLATE NOCASE,
    Contact                 NVARCHAR(100) COLLATE NOCASE,
    VATRegistrationNo       NVARCHAR(20)  COLLATE NOCASE,
    SaleAdvancePayment      DECIMAL(18, 2) NOT NULL DEFAULT 0,
    PurchAdvancePayment     DECIMAL(18, 2) NOT NULL DEFAULT 0,
    CustomerType            INTEGER NOT NULL DEFAULT 0,
    CntrGroup_Id            NVARCHAR(20)  COLLATE NOCASE,
    PhoneNo                 NVARCHAR(100) COLLATE NOCASE,
    Fax                     NVARCHAR(50)  COLLATE NOCASE,
    MobileNo                NVARCHAR(100) COLLATE NOCASE,
    E_Mail                  NVARCHAR(100) COLLATE NOCASE,
    web_site                NVARCHAR(100) COLLATE NOCASE,
    City_Id                 NVARCHAR(20)  COLLATE NOCASE,
    City_Name               NVARCHAR(60)  COLLATE NOCASE,
    Country_Id              NVARCHAR(10)  COLLATE NOCASE,
    Country_Name            NVARCHAR(60)  COLLATE NOCASE,
    ContactPerson           NVARCHAR(100) COLLATE NOCASE,
    Address2                NVARCHAR(150) COLLATE NOCASE,
    Gen_Bus_PostingGroup    NVARCHAR(20)  COLLATE NOCASE,
    VATBus_PostingGroup     NVARCHAR(20)  COLLATE NOCASE,
    PostingGroup            NVARCHAR(20)  COLLATE NOCASE,
    InvoiceDisc_Code        NVARCHAR(20)  COLLATE NOCASE,
    CustomerDisc_Group      NVARCHAR(20)  COLLATE NOCASE,
    CustomerPriceGroup      NVARCHAR(20)  COLLATE NOCASE,
    SalesPerson_Id          NVARCHAR(20)  COLLATE NOCASE,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    PricesIncludingVAT      INTEGER NOT NULL DEFAULT 0,
    TermsOfDelivery         NVARCHAR(100) COLLATE NOCASE,
    PaymentMethodCode       NVARCHAR(20)  COLLATE NOCASE,
    PaymentTermsCode        NVARCHAR(20)  COLLATE NOCASE,
    BankName                NVARCHAR(100) COLLATE NOCASE,
    BankCode                NVARCHAR(20)  COLLATE NOCASE,
    BankAccount             NVARCHAR(34)  COLLATE NOCASE,
    BankBranch              NVARCHAR(60)  COLLATE NOCASE,
    Holder                  NVARCHAR(100) COLLATE NOCASE,
    BankAccount_Id          NVARCHAR(20)  COLLATE NOCASE,
    PunitiveInterestPerDay  DECIMAL(9, 5) NOT NULL DEFAULT 0,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    GlobalLocationNo        NVARCHAR(20)  COLLATE NOCASE,
    N_WorkArea_Description  NVARCHAR(100) COLLATE NOCASE,
    IdDocNo                 NVARCHAR(20)  COLLATE NOCASE,
    PersonalNo              NVARCHAR(10)  COLLATE NOCASE,
    DateOfPublish           DATETIME_TEXT,
    DateOfExpiry            DATETIME_TEXT,
    PublishedBy             NVARCHAR(60)  COLLATE NOCASE,
    ServiceBG_Id            NVARCHAR(10)  COLLATE NOCASE,
    Comment                 NVARCHAR(400) COLLATE NOCASE,
    CodeByContragent        NVARCHAR(20)  COLLATE NOCASE,
    TransportType           NVARCHAR(20)  COLLATE NOCASE,
    TransportCountry        NVARCHAR(10)  COLLATE NOCASE,
    StatProcedure           NVARCHAR(10)  COLLATE NOCASE,
    DealKind                NVARCHAR(10)  COLLATE NOCASE,
    CheckContragentBulstat  INTEGER,
    LinkedContragentsGroup  NVARCHAR(20)  COLLATE NOCASE,
    GDPRCollectName         INTEGER NOT NULL DEFAULT 1,
    GDPRCollectEGN          INTEGER NOT NULL DEFAULT 1,
    GDPRCollectAddress      INTEGER NOT NULL DEFAULT 1,
    GDPRCollectPhone        INTEGER NOT NULL DEFAULT 1,
    GDPRCollectEMail        INTEGER NOT NULL DEFAULT 1,
    GDPRCollectBankAccount  INTEGER NOT NULL DEFAULT 1,
    GDPRCollectIP           INTEGER NOT NULL DEFAULT 1,
    GDPRCollectPeriodInMonth INTEGER,
    GDPRConfirmType         INTEGER,
    GDPRFromDate            DATETIME_TEXT,
    GDPRUser_Id             NVARCHAR(20)  COLLATE NOCASE,
    GDPRForgotten           INTEGER NOT NULL DEFAULT 0,
    GDPRForgottenOnDate     DATETIME_TEXT,
    GDPRForgotByUser_Id     NVARCHAR(20)  COLLATE NOCASE,
    C_BusinessGroup_Id      NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    UNIQUE (Comp_Id, Code)
);

-- A contragent the contragents' ledger names cannot be deleted: its entries would lose their contragent. The
-- refusal names why (the delete's answer carries it to the user).
CREATE TRIGGER TR_N_Contragent_InUse BEFORE DELETE ON N_Contragent
WHEN EXISTS (SELECT 1 FROM G_ContragentEntry e WHERE e.Contragent_Id = old.Id)
BEGIN
    SELECT RAISE(ABORT, 'Контрагентът има записи в дневника на контрагентите (осчетоводени документи) и не може да бъде изтрит.');
END;

-- The list reads a company's contragents by name.
CREATE INDEX IX_N_Contragent_Name ON N_Contragent (Comp_Id, Name);

-- The company setup's default contragent template and the series of new delivery-address codes.
ALTER TABLE C_CompanySetup ADD COLUMN CntrTemplate_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE C_CompanySetup ADD COLUMN DeliveryAddress_Series_Id NVARCHAR(10) COLLATE NOCASE;

-- The contragents' posting groups: CheckContragentBulstat 1 makes the card check the identifiers of the group's
-- contragents (unless a contragent says otherwise); the postings book the group's receivables (customers) and
-- payables (vendors) to its accounts.
CREATE TABLE G_ContragentPostingGroup (
    Id                      NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) COLLATE NOCASE,
    CheckContragentBulstat  INTEGER NOT NULL DEFAULT 1,
    ReceivablesAccount      NVARCHAR(20)  COLLATE NOCASE,
    PayablesAccount         NVARCHAR(20)  COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, Id)
);

-- A company's personal-data settings (Id = the company): the kinds of personal data it collects, the default
-- storage period and kind of consent for a natural person, and the names shown for withheld and forgotten names.
CREATE TABLE N_GDPRSettings (
    Id                      NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    CollectName             INTEGER NOT NULL DEFAULT 1,
    CollectEGN              INTEGER NOT NULL DEFAULT 1,
    CollectAddress          INTEGER NOT NULL DEFAULT 1,
    CollectPhone            INTEGER NOT NULL DEFAULT 1,
    CollectEMail            INTEGER NOT NULL DEFAULT 1,
    CollectBankAccount      INTEGER NOT NULL DEFAULT 1,
    CollectIP               INTEGER NOT NULL DEFAULT 0,
    CollectPeriodInMonth    INTEGER NOT NULL DEFAULT 60,
    ConfirmType             INTEGER NOT NULL DEFAULT 0,
    DefaultCntrName         NVARCHAR(100) COLLATE NOCASE,
    ForgottenCntrName       NVARCHAR(100) COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

-- The purposes a company collects personal data for (the settings' lines); IsDefault 1 ticks one for a new natural
-- person.
CREATE TABLE N_GDPRCollectionReason (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_GDPRSettings (Id),
    Id                      INTEGER NOT NULL,
    Description             NVARCHAR(200) NOT NULL COLLATE NOCASE,
    IsDefault               INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (Comp_Id, Id)
);

-- The purposes recorded for a contragent (they go with it).
CREATE TABLE N_CntrCollectionReason (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Contragent_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Contragent (Id) ON DELETE CASCADE,
    Reason_Id               INTEGER NOT NULL,
    User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, Contragent_Id, Reason_Id)
);

-- A contragent's delivery addresses (sites); a new one's code is drawn from the series in Series_Id.
CREATE TABLE N_DeliveryAddress (
    Id                      NVARCHAR(20)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Contragent_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES N_Contragent (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Address                 NVARCHAR(150) COLLATE NOCASE,
    Contact                 NVARCHAR(100) COLLATE NOCASE,
    Email                   NVARCHAR(100) COLLATE NOCASE,
    Phone                   NVARCHAR(50)  COLLATE NOCASE,
    Fax                     NVARCHAR(50)  COLLATE NOCASE,
    ServiceBG_Id            NVARCHAR(10)  COLLATE NOCASE,
    GlobalLocationNo        NVARCHAR(20)  COLLATE NOCASE,
    City_Id                 NVARCHAR(60)  COLLATE NOCASE,
    Country_Id              NVARCHAR(10)  COLLATE NOCASE,
    PostCode                NVARCHAR(10)  COLLATE NOCASE,
    DefaultAddr             INTEGER NOT NULL DEFAULT 0,
    Blocked                 INTEGER NOT NULL DEFAULT 0,
    Series_Id               NVARCHAR(10)  COLLATE NOCASE,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);

CREATE INDEX IX_N_DeliveryAddress_Contragent ON N_DeliveryAddress (Comp_Id, Contragent_Id);

-- Contragent templates: named defaults for new contragents.
CREATE TABLE N_ContragentTemplate (
    Id                      NVARCHAR(20)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    InventoryPostGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    GenBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    VATBusPostGroup_Id      NVARCHAR(20)  COLLATE NOCASE,
    Currency_Id             NVARCHAR(10)  COLLATE NOCASE,
    Country_Id              NVARCHAR(10)  COLLATE NOCASE,
    CustomerPriceGroup_Id   NVARCHAR(20)  COLLATE NOCASE,
    CustomerDisc_Group      NVARCHAR(20)  COLLATE NOCASE,
    InvoiceDisc_Code        NVARCHAR(20)  COLLATE NOCASE,
    PaymentMethodCode       NVARCHAR(20)  COLLATE NOCASE,
    PaymentTermsCode        NVARCHAR(20)  COLLATE NOCASE,
    AllowLineDiscount       INTEGER NOT NULL DEFAULT 1,
    PricesIncludingVAT      INTEGER NOT NULL DEFAULT 0,
    ContragentType          INTEGER NOT NULL DEFAULT 0,
    CreditLimit             DECIMAL(18, 2) NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT
);
