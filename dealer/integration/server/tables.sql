-- The dealer edition's company setup (one row per company, keyed by the company's id), the edition's columns of
-- the user table, and the promotion points records of posted documents.

-- The edition's setup. VehRequestCntr_Id: the contragent vehicle requests go to (its N_PartnerConnectionList row
-- is the importer API account). The outside-interface columns Dealer_Id .. MirthexExePath are kept for the
-- company; the workstation's own values live in section DMS of the client ini. CardReaderPath is the key-card
-- reader's folder the key-card dialog falls back to.
CREATE TABLE C_VostrelDMSSetup (
    Id                        NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES N_Company (Id),
    GlobalLocationNo          NVARCHAR(20)  COLLATE NOCASE,
    N_Contragent_Id           NVARCHAR(40)  COLLATE NOCASE,
    Supplier_Id               NVARCHAR(40)  COLLATE NOCASE,
    DocToSupplier_Id          NVARCHAR(20)  COLLATE NOCASE,
    VehRequestCntr_Id         NVARCHAR(40)  COLLATE NOCASE,
    Quintor_CAR               NVARCHAR(30)  COLLATE NOCASE,
    Quintor_PVN               NVARCHAR(30)  COLLATE NOCASE,
    PromoPointsAccaunt        NVARCHAR(20)  COLLATE NOCASE,
    NormoPrice_VAT            DECIMAL(18, 2) NOT NULL DEFAULT 0,
    DealerLogo                BLOB,
    VehicleRequsetSeries_Id   NVARCHAR(10)  COLLATE NOCASE,
    WarrantyClaimSeries_Id    NVARCHAR(10)  COLLATE NOCASE,
    VehConfigSeries_Id        NVARCHAR(10)  COLLATE NOCASE,
    ReclamationSeries_Id      NVARCHAR(10)  COLLATE NOCASE,
    TestDriveSerie_Id         NVARCHAR(10)  COLLATE NOCASE,
    PreliminarySeries_id      NVARCHAR(10)  COLLATE NOCASE,
    CarInspectionSerie_Id     NVARCHAR(10)  COLLATE NOCASE,
    MainServiceOrderSerie_Id  NVARCHAR(10)  COLLATE NOCASE,
    MyVostrelLoginURL         NVARCHAR(250) COLLATE NOCASE,
    ORZURL                    NVARCHAR(250) COLLATE NOCASE,
    Dealer_Id                 NVARCHAR(20)  COLLATE NOCASE,
    A2AServerPort             NVARCHAR(10)  COLLATE NOCASE,
    A2AServerIp               NVARCHAR(100) COLLATE NOCASE,
    CardReaderPath            NVARCHAR(250) COLLATE NOCASE,
    MirthexExePath            NVARCHAR(250) COLLATE NOCASE,
    N1Descr                   NTEXT,
    NoN1Descr                 NTEXT,
    MyVostrelEmail1           NVARCHAR(100) COLLATE NOCASE,
    MyVostrelEmail2           NVARCHAR(100) COLLATE NOCASE,
    PelvadrumURL              NVARCHAR(250) COLLATE NOCASE,
    TermsAndCond              NTEXT,
    Text1                     NTEXT,
    Text2                     NTEXT,
    Text3                     NTEXT,
    Text4                     NTEXT,
    C_User_Id                 NVARCHAR(20)  COLLATE NOCASE,
    C_DateTime                DATETIME_TEXT
);

-- The edition's columns of the core user table: the user's password at the WEQ web site (a secret column) and
-- whether the user is a service receptionist, the only users who send service offers to the site.
ALTER TABLE N_Users ADD COLUMN WEQWebSitePassword NVARCHAR(50) COLLATE NOCASE;
ALTER TABLE N_Users ADD COLUMN isReceptionist INTEGER NOT NULL DEFAULT 0;

-- The promotion points a posted document earned on a customer's promotion card, one row per points entry the
-- importer is to book: DocumentKind 0 sale invoice, 1 service order. Written when the document is posted;
-- fn_GetPromoPointRecordsFromInvoice_VKLD reads them.
CREATE TABLE D_PromoPointRecordsVKLD (
    Id               INTEGER PRIMARY KEY,
    Comp_Id          NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Document_Id      NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    DocumentKind     INTEGER NOT NULL DEFAULT 0,
    DocumentNo       NVARCHAR(20)  COLLATE NOCASE,
    DocumentDate     DATETIME_TEXT,
    PromoCard        NVARCHAR(40)  COLLATE NOCASE,
    PromoOffer_Id    NVARCHAR(40)  COLLATE NOCASE,
    Points           DECIMAL(18, 2),
    ItemTotalValue   DECIMAL(18, 2),
    LaborTotalValue  DECIMAL(18, 2)
);
CREATE INDEX IX_PromoPointRecordsVKLD_Doc ON D_PromoPointRecordsVKLD (Comp_Id, Document_Id, DocumentKind);

-- The criteria list (860900) shows the criteria of one vehicle-data answer, handed to it as default values: it
-- reads no stored rows and saves nothing. Its query reads this table of the four fields, which stays empty; it
-- gives the list its columns' kinds and sizes.
CREATE TABLE D_QXTCriteriaVKLD (
    codeObjet    NVARCHAR(20)  COLLATE NOCASE,
    codeCritere  NVARCHAR(20)  COLLATE NOCASE,
    libelle      NVARCHAR(100) COLLATE NOCASE,
    Critere      NVARCHAR(250) COLLATE NOCASE
);
