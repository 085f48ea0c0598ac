-- The dealer edition's CRM: the dealer's client data on the CRM contacts, the vehicles a client owns and those the
-- client showed interest in, the log of the changes of a contact (written by the contact's triggers, a row per
-- changed field on every save) and the after-sale calls to the clients.

-- The client kind (0 not chosen), the Bulstat or personal number (BulstatEGN, which the screens read as
-- _Contragent_BulstatEGN), the VAT number, contact preferences, socio-demographic data, the marketing consent, the
-- dealer's e-shop user, the dealer the contact belongs to and whether it came from the dealer (1: not changed here).
ALTER TABLE N_CRMContacts ADD COLUMN _IndividualOrEntityPerson INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN BulstatEGN NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN _VATRegistrationNo NVARCHAR(30) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN _Comment NVARCHAR(1000) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN EshopUserName NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN _UnknownEmail INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN DoNotSendOffers INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN _DocumentForMarketingMsg NVARCHAR(100) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN CustomerContactViaPhone INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN CustomerContactViaFax INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN CustomerContactViaEMail INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN CustomerContactViaPost INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN SocioProffCategory INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN MaritalStatus INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN AgeByGroup INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN DateOfBirth DATETIME_TEXT;
ALTER TABLE N_CRMContacts ADD COLUMN ChildrenCount INTEGER;
ALTER TABLE N_CRMContacts ADD COLUMN Profession NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN _Dealer_Id NVARCHAR(20) COLLATE NOCASE;
ALTER TABLE N_CRMContacts ADD COLUMN _FromDealer INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_CRMContacts ADD COLUMN _CustomerOfVKLD INTEGER NOT NULL DEFAULT 0;
CREATE INDEX N_CRMContacts_DealerBulstat ON N_CRMContacts (Comp_Id, _Dealer_Id, BulstatEGN);
CREATE INDEX N_CRMContacts_PhoneMobile ON N_CRMContacts (Comp_Id, Phone_Mobile);
CREATE INDEX N_CRMContacts_PhoneHome ON N_CRMContacts (Comp_Id, Phone_Home);
CREATE INDEX N_CRMContacts_EMail ON N_CRMContacts (Comp_Id, EMail);
CREATE INDEX N_CRMContacts_EMailOther ON N_CRMContacts (Comp_Id, EMail_Other);

-- The contacts as the dealer's screens read them: the CRM view's names and the number under its screens' name.
CREATE VIEW dv_CRMContacts_VKLD AS
SELECT v.*, v.BulstatEGN AS _Contragent_BulstatEGN
FROM dv_CRMContacts v;

-- The vehicles a client owns.
CREATE TABLE N_CRMContactVehiclesVostrel (
    Id              NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id         NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_ID       NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No         INTEGER NOT NULL DEFAULT 0,
    Make            NVARCHAR(40)  COLLATE NOCASE,
    Model           NVARCHAR(60)  COLLATE NOCASE,
    VIN             NVARCHAR(20)  COLLATE NOCASE,
    RegistrationNo  NVARCHAR(20)  COLLATE NOCASE,
    YearOfMake      INTEGER,
    PurchaseDate    DATETIME_TEXT,
    Comment         NVARCHAR(250) COLLATE NOCASE,
    FOREIGN KEY (Comp_Id, Master_ID) REFERENCES N_CRMContacts (Comp_Id, Id) ON DELETE CASCADE
);
CREATE INDEX N_CRMContactVehiclesVostrel_Master ON N_CRMContactVehiclesVostrel (Comp_Id, Master_ID);

-- The vehicles a client showed interest in; _CRMOffer_Id is the company of the vehicle configuration offer the row
-- stands for (Id), by which the offer card is opened.
CREATE TABLE N_CRMContactInterestVostrel (
    Id              NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id         NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    Master_ID       NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No         INTEGER NOT NULL DEFAULT 0,
    Model           NVARCHAR(60)  COLLATE NOCASE,
    Version         NVARCHAR(100) COLLATE NOCASE,
    InterestDate    DATETIME_TEXT,
    _CRMOffer_Id    NVARCHAR(10)  COLLATE NOCASE,
    Comment         NVARCHAR(250) COLLATE NOCASE,
    FOREIGN KEY (Comp_Id, Master_ID) REFERENCES N_CRMContacts (Comp_Id, Id) ON DELETE CASCADE
);
CREATE INDEX N_CRMContactInterestVostrel_Master ON N_CRMContactInterestVostrel (Comp_Id, Master_ID);

-- The log of changes of the contacts: one row per field a save changed (a new contact: per field it filled), with
-- the value before and after, the user the save recorded and its time. Only the contacts' triggers write it.
CREATE TABLE N_CRMContactsChangesVostrel (
    Id              INTEGER PRIMARY KEY,
    Comp_Id         NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    CRMContact_Id   NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    FieldName       NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    OldValue        NVARCHAR(2000) COLLATE NOCASE,
    NewValue        NVARCHAR(2000) COLLATE NOCASE,
    User_Id         NVARCHAR(20)  COLLATE NOCASE,
    ChangeDate      DATETIME_TEXT
);
CREATE INDEX N_CRMContactsChangesVostrel_Contact ON N_CRMContactsChangesVostrel (Comp_Id, CRMContact_Id);

-- Every save of a contact logs each field it changed (a new contact: each field it filled).
CREATE TRIGGER TR_N_CRMContacts_Changes_Insert AFTER INSERT ON N_CRMContacts
BEGIN
    INSERT INTO N_CRMContactsChangesVostrel (Comp_Id, CRMContact_Id, FieldName, OldValue, NewValue, User_Id, ChangeDate)
    SELECT NEW.Comp_Id, NEW.Id, f.Name, f.OldValue, f.NewValue, NEW.C_User_Id, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')
    FROM (
    SELECT 'Title' AS Name, NULL AS OldValue, NEW.Title AS NewValue WHERE NEW.Title IS NOT NULL AND NEW.Title <> ''
    UNION ALL
    SELECT 'FirstName' AS Name, NULL AS OldValue, NEW.FirstName AS NewValue WHERE NEW.FirstName IS NOT NULL AND NEW.FirstName <> ''
    UNION ALL
    SELECT 'MiddleName' AS Name, NULL AS OldValue, NEW.MiddleName AS NewValue WHERE NEW.MiddleName IS NOT NULL AND NEW.MiddleName <> ''
    UNION ALL
    SELECT 'LastName' AS Name, NULL AS OldValue, NEW.LastName AS NewValue WHERE NEW.LastName IS NOT NULL AND NEW.LastName <> ''
    UNION ALL
    SELECT 'Contragent_Id' AS Name, NULL AS OldValue, NEW.Contragent_Id AS NewValue WHERE NEW.Contragent_Id IS NOT NULL AND NEW.Contragent_Id <> ''
    UNION ALL
    SELECT 'Position' AS Name, NULL AS OldValue, NEW.Position AS NewValue WHERE NEW.Position IS NOT NULL AND NEW.Position <> ''
    UNION ALL
    SELECT 'Department' AS Name, NULL AS OldValue, NEW.Department AS NewValue WHERE NEW.Department IS NOT NULL AND NEW.Department <> ''
    UNION ALL
    SELECT 'N_WorkArea_Description' AS Name, NULL AS OldValue, NEW.N_WorkArea_Description AS NewValue WHERE NEW.N_WorkArea_Description IS NOT NULL AND NEW.N_WorkArea_Description <> ''
    UNION ALL
    SELECT 'SalesPerson_Id' AS Name, NULL AS OldValue, NEW.SalesPerson_Id AS NewValue WHERE NEW.SalesPerson_Id IS NOT NULL AND NEW.SalesPerson_Id <> ''
    UNION ALL
    SELECT 'Phone_Home' AS Name, NULL AS OldValue, NEW.Phone_Home AS NewValue WHERE NEW.Phone_Home IS NOT NULL AND NEW.Phone_Home <> ''
    UNION ALL
    SELECT 'Phone_Mobile' AS Name, NULL AS OldValue, NEW.Phone_Mobile AS NewValue WHERE NEW.Phone_Mobile IS NOT NULL AND NEW.Phone_Mobile <> ''
    UNION ALL
    SELECT 'Phone_Office' AS Name, NULL AS OldValue, NEW.Phone_Office AS NewValue WHERE NEW.Phone_Office IS NOT NULL AND NEW.Phone_Office <> ''
    UNION ALL
    SELECT 'Fax' AS Name, NULL AS OldValue, NEW.Fax AS NewValue WHERE NEW.Fax IS NOT NULL AND NEW.Fax <> ''
    UNION ALL
    SELECT 'DoNotCall' AS Name, NULL AS OldValue, NEW.DoNotCall AS NewValue WHERE NEW.DoNotCall IS NOT NULL AND NEW.DoNotCall <> ''
    UNION ALL
    SELECT 'DoNotSendEmail' AS Name, NULL AS OldValue, NEW.DoNotSendEmail AS NewValue WHERE NEW.DoNotSendEmail IS NOT NULL AND NEW.DoNotSendEmail <> ''
    UNION ALL
    SELECT 'City_Id' AS Name, NULL AS OldValue, NEW.City_Id AS NewValue WHERE NEW.City_Id IS NOT NULL AND NEW.City_Id <> ''
    UNION ALL
    SELECT 'Address' AS Name, NULL AS OldValue, NEW.Address AS NewValue WHERE NEW.Address IS NOT NULL AND NEW.Address <> ''
    UNION ALL
    SELECT 'ZIPCode' AS Name, NULL AS OldValue, NEW.ZIPCode AS NewValue WHERE NEW.ZIPCode IS NOT NULL AND NEW.ZIPCode <> ''
    UNION ALL
    SELECT 'CityOther_Id' AS Name, NULL AS OldValue, NEW.CityOther_Id AS NewValue WHERE NEW.CityOther_Id IS NOT NULL AND NEW.CityOther_Id <> ''
    UNION ALL
    SELECT 'AddressOther' AS Name, NULL AS OldValue, NEW.AddressOther AS NewValue WHERE NEW.AddressOther IS NOT NULL AND NEW.AddressOther <> ''
    UNION ALL
    SELECT 'ZIPCode_Other' AS Name, NULL AS OldValue, NEW.ZIPCode_Other AS NewValue WHERE NEW.ZIPCode_Other IS NOT NULL AND NEW.ZIPCode_Other <> ''
    UNION ALL
    SELECT 'EMail' AS Name, NULL AS OldValue, NEW.EMail AS NewValue WHERE NEW.EMail IS NOT NULL AND NEW.EMail <> ''
    UNION ALL
    SELECT 'EMail_Other' AS Name, NULL AS OldValue, NEW.EMail_Other AS NewValue WHERE NEW.EMail_Other IS NOT NULL AND NEW.EMail_Other <> ''
    UNION ALL
    SELECT 'WebSite' AS Name, NULL AS OldValue, NEW.WebSite AS NewValue WHERE NEW.WebSite IS NOT NULL AND NEW.WebSite <> ''
    UNION ALL
    SELECT 'LeadSource' AS Name, NULL AS OldValue, NEW.LeadSource AS NewValue WHERE NEW.LeadSource IS NOT NULL AND NEW.LeadSource <> ''
    UNION ALL
    SELECT 'Campaign_ID' AS Name, NULL AS OldValue, NEW.Campaign_ID AS NewValue WHERE NEW.Campaign_ID IS NOT NULL AND NEW.Campaign_ID <> ''
    UNION ALL
    SELECT 'Assistant' AS Name, NULL AS OldValue, NEW.Assistant AS NewValue WHERE NEW.Assistant IS NOT NULL AND NEW.Assistant <> ''
    UNION ALL
    SELECT 'AssistantPhone' AS Name, NULL AS OldValue, NEW.AssistantPhone AS NewValue WHERE NEW.AssistantPhone IS NOT NULL AND NEW.AssistantPhone <> ''
    UNION ALL
    SELECT 'User_Id' AS Name, NULL AS OldValue, NEW.User_Id AS NewValue WHERE NEW.User_Id IS NOT NULL AND NEW.User_Id <> ''
    UNION ALL
    SELECT 'Description' AS Name, NULL AS OldValue, NEW.Description AS NewValue WHERE NEW.Description IS NOT NULL AND NEW.Description <> ''
    UNION ALL
    SELECT 'Characteristics' AS Name, NULL AS OldValue, NEW.Characteristics AS NewValue WHERE NEW.Characteristics IS NOT NULL AND NEW.Characteristics <> ''
    UNION ALL
    SELECT '_IndividualOrEntityPerson' AS Name, NULL AS OldValue, NEW._IndividualOrEntityPerson AS NewValue WHERE NEW._IndividualOrEntityPerson IS NOT NULL AND NEW._IndividualOrEntityPerson <> ''
    UNION ALL
    SELECT '_Contragent_BulstatEGN' AS Name, NULL AS OldValue, NEW.BulstatEGN AS NewValue WHERE NEW.BulstatEGN IS NOT NULL AND NEW.BulstatEGN <> ''
    UNION ALL
    SELECT '_VATRegistrationNo' AS Name, NULL AS OldValue, NEW._VATRegistrationNo AS NewValue WHERE NEW._VATRegistrationNo IS NOT NULL AND NEW._VATRegistrationNo <> ''
    UNION ALL
    SELECT '_Comment' AS Name, NULL AS OldValue, NEW._Comment AS NewValue WHERE NEW._Comment IS NOT NULL AND NEW._Comment <> ''
    UNION ALL
    SELECT 'EshopUserName' AS Name, NULL AS OldValue, NEW.EshopUserName AS NewValue WHERE NEW.EshopUserName IS NOT NULL AND NEW.EshopUserName <> ''
    UNION ALL
    SELECT '_UnknownEmail' AS Name, NULL AS OldValue, NEW._UnknownEmail AS NewValue WHERE NEW._UnknownEmail IS NOT NULL AND NEW._UnknownEmail <> ''
    UNION ALL
    SELECT 'DoNotSendOffers' AS Name, NULL AS OldValue, NEW.DoNotSendOffers AS NewValue WHERE NEW.DoNotSendOffers IS NOT NULL AND NEW.DoNotSendOffers <> ''
    UNION ALL
    SELECT '_DocumentForMarketingMsg' AS Name, NULL AS OldValue, NEW._DocumentForMarketingMsg AS NewValue WHERE NEW._DocumentForMarketingMsg IS NOT NULL AND NEW._DocumentForMarketingMsg <> ''
    UNION ALL
    SELECT 'CustomerContactViaPhone' AS Name, NULL AS OldValue, NEW.CustomerContactViaPhone AS NewValue WHERE NEW.CustomerContactViaPhone IS NOT NULL AND NEW.CustomerContactViaPhone <> ''
    UNION ALL
    SELECT 'CustomerContactViaFax' AS Name, NULL AS OldValue, NEW.CustomerContactViaFax AS NewValue WHERE NEW.CustomerContactViaFax IS NOT NULL AND NEW.CustomerContactViaFax <> ''
    UNION ALL
    SELECT 'CustomerContactViaEMail' AS Name, NULL AS OldValue, NEW.CustomerContactViaEMail AS NewValue WHERE NEW.CustomerContactViaEMail IS NOT NULL AND NEW.CustomerContactViaEMail <> ''
    UNION ALL
    SELECT 'CustomerContactViaPost' AS Name, NULL AS OldValue, NEW.CustomerContactViaPost AS NewValue WHERE NEW.CustomerContactViaPost IS NOT NULL AND NEW.CustomerContactViaPost <> ''
    UNION ALL
    SELECT 'SocioProffCategory' AS Name, NULL AS OldValue, NEW.SocioProffCategory AS NewValue WHERE NEW.SocioProffCategory IS NOT NULL AND NEW.SocioProffCategory <> ''
    UNION ALL
    SELECT 'MaritalStatus' AS Name, NULL AS OldValue, NEW.MaritalStatus AS NewValue WHERE NEW.MaritalStatus IS NOT NULL AND NEW.MaritalStatus <> ''
    UNION ALL
    SELECT 'AgeByGroup' AS Name, NULL AS OldValue, NEW.AgeByGroup AS NewValue WHERE NEW.AgeByGroup IS NOT NULL AND NEW.AgeByGroup <> ''
    UNION ALL
    SELECT 'DateOfBirth' AS Name, NULL AS OldValue, NEW.DateOfBirth AS NewValue WHERE NEW.DateOfBirth IS NOT NULL AND NEW.DateOfBirth <> ''
    UNION ALL
    SELECT 'ChildrenCount' AS Name, NULL AS OldValue, NEW.ChildrenCount AS NewValue WHERE NEW.ChildrenCount IS NOT NULL AND NEW.ChildrenCount <> ''
    UNION ALL
    SELECT 'Profession' AS Name, NULL AS OldValue, NEW.Profession AS NewValue WHERE NEW.Profession IS NOT NULL AND NEW.Profession <> ''
    UNION ALL
    SELECT '_Dealer_Id' AS Name, NULL AS OldValue, NEW._Dealer_Id AS NewValue WHERE NEW._Dealer_Id IS NOT NULL AND NEW._Dealer_Id <> ''
    UNION ALL
    SELECT '_FromDealer' AS Name, NULL AS OldValue, NEW._FromDealer AS NewValue WHERE NEW._FromDealer IS NOT NULL AND NEW._FromDealer <> ''
    ) f;
END;

CREATE TRIGGER TR_N_CRMContacts_Changes_Update AFTER UPDATE ON N_CRMContacts
BEGIN
    INSERT INTO N_CRMContactsChangesVostrel (Comp_Id, CRMContact_Id, FieldName, OldValue, NewValue, User_Id, ChangeDate)
    SELECT NEW.Comp_Id, NEW.Id, f.Name, f.OldValue, f.NewValue, NEW.C_User_Id, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime')
    FROM (
    SELECT 'Title' AS Name, OLD.Title AS OldValue, NEW.Title AS NewValue WHERE OLD.Title IS NOT NEW.Title
    UNION ALL
    SELECT 'FirstName' AS Name, OLD.FirstName AS OldValue, NEW.FirstName AS NewValue WHERE OLD.FirstName IS NOT NEW.FirstName
    UNION ALL
    SELECT 'MiddleName' AS Name, OLD.MiddleName AS OldValue, NEW.MiddleName AS NewValue WHERE OLD.MiddleName IS NOT NEW.MiddleName
    UNION ALL
    SELECT 'LastName' AS Name, OLD.LastName AS OldValue, NEW.LastName AS NewValue WHERE OLD.LastName IS NOT NEW.LastName
    UNION ALL
    SELECT 'Contragent_Id' AS Name, OLD.Contragent_Id AS OldValue, NEW.Contragent_Id AS NewValue WHERE OLD.Contragent_Id IS NOT NEW.Contragent_Id
    UNION ALL
    SELECT 'Position' AS Name, OLD.Position AS OldValue, NEW.Position AS NewValue WHERE OLD.Position IS NOT NEW.Position
    UNION ALL
    SELECT 'Department' AS Name, OLD.Department AS OldValue, NEW.Department AS NewValue WHERE OLD.Department IS NOT NEW.Department
    UNION ALL
    SELECT 'N_WorkArea_Description' AS Name, OLD.N_WorkArea_Description AS OldValue, NEW.N_WorkArea_Description AS NewValue WHERE OLD.N_WorkArea_Description IS NOT NEW.N_WorkArea_Description
    UNION ALL
    SELECT 'SalesPerson_Id' AS Name, OLD.SalesPerson_Id AS OldValue, NEW.SalesPerson_Id AS NewValue WHERE OLD.SalesPerson_Id IS NOT NEW.SalesPerson_Id
    UNION ALL
    SELECT 'Phone_Home' AS Name, OLD.Phone_Home AS OldValue, NEW.Phone_Home AS NewValue WHERE OLD.Phone_Home IS NOT NEW.Phone_Home
    UNION ALL
    SELECT 'Phone_Mobile' AS Name, OLD.Phone_Mobile AS OldValue, NEW.Phone_Mobile AS NewValue WHERE OLD.Phone_Mobile IS NOT NEW.Phone_Mobile
    UNION ALL
    SELECT 'Phone_Office' AS Name, OLD.Phone_Office AS OldValue, NEW.Phone_Office AS NewValue WHERE OLD.Phone_Office IS NOT NEW.Phone_Office
    UNION ALL
    SELECT 'Fax' AS Name, OLD.Fax AS OldValue, NEW.Fax AS NewValue WHERE OLD.Fax IS NOT NEW.Fax
    UNION ALL
    SELECT 'DoNotCall' AS Name, OLD.DoNotCall AS OldValue, NEW.DoNotCall AS NewValue WHERE OLD.DoNotCall IS NOT NEW.DoNotCall
    UNION ALL
    SELECT 'DoNotSendEmail' AS Name, OLD.DoNotSendEmail AS OldValue, NEW.DoNotSendEmail AS NewValue WHERE OLD.DoNotSendEmail IS NOT NEW.DoNotSendEmail
    UNION ALL
    SELECT 'City_Id' AS Name, OLD.City_Id AS OldValue, NEW.City_Id AS NewValue WHERE OLD.City_Id IS NOT NEW.City_Id
    UNION ALL
    SELECT 'Address' AS Name, OLD.Address AS OldValue, NEW.Address AS NewValue WHERE OLD.Address IS NOT NEW.Address
    UNION ALL
    SELECT 'ZIPCode' AS Name, OLD.ZIPCode AS OldValue, NEW.ZIPCode AS NewValue WHERE OLD.ZIPCode IS NOT NEW.ZIPCode
    UNION ALL
    SELECT 'CityOther_Id' AS Name, OLD.CityOther_Id AS OldValue, NEW.CityOther_Id AS NewValue WHERE OLD.CityOther_Id IS NOT NEW.CityOther_Id
    UNION ALL
    SELECT 'AddressOther' AS Name, OLD.AddressOther AS OldValue, NEW.AddressOther AS NewValue WHERE OLD.AddressOther IS NOT NEW.AddressOther
    UNION ALL
    SELECT 'ZIPCode_Other' AS Name, OLD.ZIPCode_Other AS OldValue, NEW.ZIPCode_Other AS NewValue WHERE OLD.ZIPCode_Other IS NOT NEW.ZIPCode_Other
    UNION ALL
    SELECT 'EMail' AS Name, OLD.EMail AS OldValue, NEW.EMail AS NewValue WHERE OLD.EMail IS NOT NEW.EMail
    UNION ALL
    SELECT 'EMail_Other' AS Name, OLD.EMail_Other AS OldValue, NEW.EMail_Other AS NewValue WHERE OLD.EMail_Other IS NOT NEW.EMail_Other
    UNION ALL
    SELECT 'WebSite' AS Name, OLD.WebSite AS OldValue, NEW.WebSite AS NewValue WHERE OLD.WebSite IS NOT NEW.WebSite
    UNION ALL
    SELECT 'LeadSource' AS Name, OLD.LeadSource AS OldValue, NEW.LeadSource AS NewValue WHERE OLD.LeadSource IS NOT NEW.LeadSource
    UNION ALL
    SELECT 'Campaign_ID' AS Name, OLD.Campaign_ID AS OldValue, NEW.Campaign_ID AS NewValue WHERE OLD.Campaign_ID IS NOT NEW.Campaign_ID
    UNION ALL
    SELECT 'Assistant' AS Name, OLD.Assistant AS OldValue, NEW.Assistant AS NewValue WHERE OLD.Assistant IS NOT NEW.Assistant
    UNION ALL
    SELECT 'AssistantPhone' AS Name, OLD.AssistantPhone AS OldValue, NEW.AssistantPhone AS NewValue WHERE OLD.AssistantPhone IS NOT NEW.AssistantPhone
    UNION ALL
    SELECT 'User_Id' AS Name, OLD.User_Id AS OldValue, NEW.User_Id AS NewValue WHERE OLD.User_Id IS NOT NEW.User_Id
    UNION ALL
    SELECT 'Description' AS Name, OLD.Description AS OldValue, NEW.Description AS NewValue WHERE OLD.Description IS NOT NEW.Description
    UNION ALL
    SELECT 'Characteristics' AS Name, OLD.Characteristics AS OldValue, NEW.Characteristics AS NewValue WHERE OLD.Characteristics IS NOT NEW.Characteristics
    UNION ALL
    SELECT '_IndividualOrEntityPerson' AS Name, OLD._IndividualOrEntityPerson AS OldValue, NEW._IndividualOrEntityPerson AS NewValue WHERE OLD._IndividualOrEntityPerson IS NOT NEW._IndividualOrEntityPerson
    UNION ALL
    SELECT '_Contragent_BulstatEGN' AS Name, OLD.BulstatEGN AS OldValue, NEW.BulstatEGN AS NewValue WHERE OLD.BulstatEGN IS NOT NEW.BulstatEGN
    UNION ALL
    SELECT '_VATRegistrationNo' AS Name, OLD._VATRegistrationNo AS OldValue, NEW._VATRegistrationNo AS NewValue WHERE OLD._VATRegistrationNo IS NOT NEW._VATRegistrationNo
    UNION ALL
    SELECT '_Comment' AS Name, OLD._Comment AS OldValue, NEW._Comment AS NewValue WHERE OLD._Comment IS NOT NEW._Comment
    UNION ALL
    SELECT 'EshopUserName' AS Name, OLD.EshopUserName AS OldValue, NEW.EshopUserName AS NewValue WHERE OLD.EshopUserName IS NOT NEW.EshopUserName
    UNION ALL
    SELECT '_UnknownEmail' AS Name, OLD._UnknownEmail AS OldValue, NEW._UnknownEmail AS NewValue WHERE OLD._UnknownEmail IS NOT NEW._UnknownEmail
    UNION ALL
    SELECT 'DoNotSendOffers' AS Name, OLD.DoNotSendOffers AS OldValue, NEW.DoNotSendOffers AS NewValue WHERE OLD.DoNotSendOffers IS NOT NEW.DoNotSendOffers
    UNION ALL
    SELECT '_DocumentForMarketingMsg' AS Name, OLD._DocumentForMarketingMsg AS OldValue, NEW._DocumentForMarketingMsg AS NewValue WHERE OLD._DocumentForMarketingMsg IS NOT NEW._DocumentForMarketingMsg
    UNION ALL
    SELECT 'CustomerContactViaPhone' AS Name, OLD.CustomerContactViaPhone AS OldValue, NEW.CustomerContactViaPhone AS NewValue WHERE OLD.CustomerContactViaPhone IS NOT NEW.CustomerContactViaPhone
    UNION ALL
    SELECT 'CustomerContactViaFax' AS Name, OLD.CustomerContactViaFax AS OldValue, NEW.CustomerContactViaFax AS NewValue WHERE OLD.CustomerContactViaFax IS NOT NEW.CustomerContactViaFax
    UNION ALL
    SELECT 'CustomerContactViaEMail' AS Name, OLD.CustomerContactViaEMail AS OldValue, NEW.CustomerContactViaEMail AS NewValue WHERE OLD.CustomerContactViaEMail IS NOT NEW.CustomerContactViaEMail
    UNION ALL
    SELECT 'CustomerContactViaPost' AS Name, OLD.CustomerContactViaPost AS OldValue, NEW.CustomerContactViaPost AS NewValue WHERE OLD.CustomerContactViaPost IS NOT NEW.CustomerContactViaPost
    UNION ALL
    SELECT 'SocioProffCategory' AS Name, OLD.SocioProffCategory AS OldValue, NEW.SocioProffCategory AS NewValue WHERE OLD.SocioProffCategory IS NOT NEW.SocioProffCategory
    UNION ALL
    SELECT 'MaritalStatus' AS Name, OLD.MaritalStatus AS OldValue, NEW.MaritalStatus AS NewValue WHERE OLD.MaritalStatus IS NOT NEW.MaritalStatus
    UNION ALL
    SELECT 'AgeByGroup' AS Name, OLD.AgeByGroup AS OldValue, NEW.AgeByGroup AS NewValue WHERE OLD.AgeByGroup IS NOT NEW.AgeByGroup
    UNION ALL
    SELECT 'DateOfBirth' AS Name, OLD.DateOfBirth AS OldValue, NEW.DateOfBirth AS NewValue WHERE OLD.DateOfBirth IS NOT NEW.DateOfBirth
    UNION ALL
    SELECT 'ChildrenCount' AS Name, OLD.ChildrenCount AS OldValue, NEW.ChildrenCount AS NewValue WHERE OLD.ChildrenCount IS NOT NEW.ChildrenCount
    UNION ALL
    SELECT 'Profession' AS Name, OLD.Profession AS OldValue, NEW.Profession AS NewValue WHERE OLD.Profession IS NOT NEW.Profession
    UNION ALL
    SELECT '_Dealer_Id' AS Name, OLD._Dealer_Id AS OldValue, NEW._Dealer_Id AS NewValue WHERE OLD._Dealer_Id IS NOT NEW._Dealer_Id
    UNION ALL
    SELECT '_FromDealer' AS Name, OLD._FromDealer AS OldValue, NEW._FromDealer AS NewValue WHERE OLD._FromDealer IS NOT NEW._FromDealer
    ) f;
END;

-- The after-sale calls: one row per client to call after a sale; ClientCallDate is the server's time the call was
-- recorded, Finished 1 a closed call, which nothing changes any more (a second user's finish of the same call is
-- refused, not recorded twice).
CREATE TABLE D_SaleClientContactVostrel (
    Id              INTEGER PRIMARY KEY,
    Comp_Id         NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    CRMContact_Id   NVARCHAR(20)  COLLATE NOCASE,
    Contragent_Id   NVARCHAR(40)  COLLATE NOCASE,
    DocumentNo      NVARCHAR(20)  COLLATE NOCASE,
    SaleDate        DATETIME_TEXT,
    VIN             NVARCHAR(20)  COLLATE NOCASE,
    Model           NVARCHAR(60)  COLLATE NOCASE,
    SalesUser_Id    NVARCHAR(20)  COLLATE NOCASE,
    CallUntil       DATETIME_TEXT,
    Comment         NVARCHAR(2000) COLLATE NOCASE,
    ClientCallDate  DATETIME_TEXT,
    Finished        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX D_SaleClientContactVostrel_Open ON D_SaleClientContactVostrel (Comp_Id, Finished);
CREATE TRIGGER TR_D_SaleClientContactVostrel_Finished BEFORE UPDATE ON D_SaleClientContactVostrel
WHEN OLD.Finished = 1
BEGIN
    SELECT RAISE(ABORT, 'The call is finished already: it is not changed any more');
END;

-- The dealer edition's columns of the user table: the position, the activity e-mails, the receptionist's and the
-- contract reports' marks (isReceptionist: dealer/integration), the accounts on the car maker's portal and in its
-- ordering network (their passwords are secret columns of the dealer user card).
ALTER TABLE N_Users ADD COLUMN _Position NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_Users ADD COLUMN SendActivitiesEmail INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_Users ADD COLUMN SendTBCReport INTEGER NOT NULL DEFAULT 0;
ALTER TABLE N_Users ADD COLUMN MyVosterlUserName NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_Users ADD COLUMN MyVosterlPassword NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_Users ADD COLUMN PelvadrumUser NVARCHAR(60) COLLATE NOCASE;
ALTER TABLE N_Users ADD COLUMN PelvadrumPass NVARCHAR(60) COLLATE NOCASE;
