-- The addresses of the customer firm's outside services, per company in its sales setup: the partner's parts
-- catalogue (_TecDocWebServiceAddress; empty: the catalogue is not asked) and the firm's own ERP web service
-- (_NavWSURL; empty: nothing is sent). The demo companies have neither: their screens then call no service.
ALTER TABLE C_SalesSetup ADD COLUMN _TecDocWebServiceAddress NVARCHAR(400) COLLATE NOCASE;
ALTER TABLE C_SalesSetup ADD COLUMN _NavWSURL NVARCHAR(400) COLLATE NOCASE;
