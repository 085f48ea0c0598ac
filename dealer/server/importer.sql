-- The importer's API (dealer/importer): the dealer's accounts at the importer are rows of the partner connections
-- (N_PartnerConnectionList, base/exchange/server/basket.sql) whose contragent is the importer that the edition's
-- setup names for vehicle requests (C_VostrelDMSSetup.VehRequestCntr_Id), one per business group. The passwords
-- are secret columns (S_SecretColumns) already: a session reads them only with the read right of a screen listed
-- there for them.

-- The importer is the contragent G2-VOSTREL of the demo dealer (company 2); its contragent row comes with the
-- edition's setup, which names it as VehRequestCntr_Id (the connections hold no reference the database checks).

-- The dealer's accounts: the showroom (business group 1) and the service (2), at this machine's port of the service.
INSERT INTO N_PartnerConnectionList (Id, Comp_Id, Contragent_Id, BusinessGroup_Id, URLAddress, UserName, Password, ValidUntil) VALUES
    (860001, '2', 'G2-VOSTREL', '1', 'http://127.0.0.1:8070/CorvanAPI.svc/CorvanAPI', 'avtovitosha-salon', 'Vs-2026-salon', NULL),
    (860002, '2', 'G2-VOSTREL', '2', 'http://127.0.0.1:8070/CorvanAPI.svc/CorvanAPI', 'avtovitosha-servis', 'Vs-2026-servis', NULL);

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_GetPartnerConnList', 'Не е намерена точно една връзка с партньора за фирмата и търговския обект!',
     'Exactly one connection to the importer was not found for the company and business group!');
