-- The client settings dialog (2680): opened by the main window's settings command, so no menu node; every demo
-- role may open it. Its device and e-document lists, and the texts of its connection tests.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2680, 'Настройки', 'Settings', NULL, 'TfSettings', NULL, 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2680, 1, 1, 0, 0, 0, 0, 0, 1, 0, NULL),
    ('1', 'SALES', 2680, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 2680, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2680, 1, 1, 0, 0, 0, 0, 0, 1, 0, NULL),
    ('2', 'SALES', 2680, 1, 1, 0, 0, 0, 0, 0, 0, 0, NULL);

INSERT INTO S_FiscalPrinterSetup (ID, PrinterType) VALUES
    ('Датекс FP', 'TFPDatecs'),
    ('Датекс FP (8 реда)', 'TFPDatecs8'),
    ('Елтрейд', 'TFPEltrade'),
    ('Зека', 'TFPZeka');

INSERT INTO S_PaintsMixInterfaceSettings (ID, PaintsMixType) VALUES
    ('Без смесване на бои', 'None');

INSERT INTO S_eDocTypes (Id, ProviderClass) VALUES
    ('Банкова услуга за еФактури', 'TBSeDocument');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_ServerFound', 'Установена е връзка със сървъра', 'Connection to the server is established'),
    ('inf_ServerNotFound', 'Не е установена връзка със сървъра', 'Connection to the server is not established');
