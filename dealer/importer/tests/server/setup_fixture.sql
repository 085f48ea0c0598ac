-- The edition's setup as far as the importer's accounts read it, for the tests until the setup table comes with the
-- edition's settings (then only the row is made here): company 2 sends vehicle requests to the importer G2-VOSTREL.
-- Another vendor's connection in business group 1 is no importer account.
CREATE TABLE IF NOT EXISTS C_VostrelDMSSetup (
    Id                  NVARCHAR(10)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    VehRequestCntr_Id   NVARCHAR(40)  COLLATE NOCASE
);
INSERT OR IGNORE INTO C_VostrelDMSSetup (Id) VALUES ('2');
UPDATE C_VostrelDMSSetup SET VehRequestCntr_Id = 'G2-VOSTREL' WHERE Id = '2';

INSERT INTO N_PartnerConnectionList (Id, Comp_Id, Contragent_Id, BusinessGroup_Id, URLAddress, UserName, Password, ValidUntil) VALUES
    (869003, '2', 'G2-OTHER', '1', 'http://127.0.0.1:8070/other', 'other-vendor', 'p3', NULL);

-- The sellers of company 2 without the screens that send orders to a partner or download its documents: a role that
-- may not read the partner's password.
DELETE FROM N_UserRightsDetail WHERE Comp_Id = '2' AND Master_Id = 'SALES' AND Object_Id IN (10201, 10501, 10011);
