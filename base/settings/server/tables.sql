-- The lists the client settings dialog offers on its devices and e-documents pages: the fiscal printer types
-- (the name shown and the driver class), the paint-mixing systems and the e-document providers. Shared by all
-- companies.
CREATE TABLE IF NOT EXISTS S_FiscalPrinterSetup (
    ID TEXT COLLATE NOCASE PRIMARY KEY,
    PrinterType TEXT COLLATE NOCASE NOT NULL
);

CREATE TABLE IF NOT EXISTS S_PaintsMixInterfaceSettings (
    ID TEXT COLLATE NOCASE PRIMARY KEY,
    PaintsMixType TEXT COLLATE NOCASE NOT NULL
);

CREATE TABLE IF NOT EXISTS S_eDocTypes (
    Id TEXT COLLATE NOCASE PRIMARY KEY,
    ProviderClass TEXT COLLATE NOCASE
);
