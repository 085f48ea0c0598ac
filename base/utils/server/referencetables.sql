-- The declared references between tables (PK_Table is referenced by FK_Table), for ordering the tables of a
-- database when it is copied or transferred as a whole: a table comes after the tables it references.
CREATE TABLE IF NOT EXISTS S_ReferenceTable (
    PK_Table TEXT COLLATE NOCASE NOT NULL,
    FK_Table TEXT COLLATE NOCASE NOT NULL,
    PRIMARY KEY (PK_Table, FK_Table)
);

INSERT OR IGNORE INTO S_ReferenceTable (PK_Table, FK_Table) VALUES
    ('N_Company', 'N_BusinessGroup'),
    ('N_Company', 'N_Users'),
    ('N_Users', 'N_UserRightsUser'),
    ('N_UserRights', 'N_UserRightsUser'),
    ('N_UserRights', 'N_UserRightsDetail'),
    ('N_UserRights', 'S_ColumnRights'),
    ('N_Users', 'R_UserBusinessGroups'),
    ('N_BusinessGroup', 'R_UserBusinessGroups'),
    ('N_Series', 'N_SeriesNo'),
    ('N_ProductGroup', 'N_Item'),
    ('N_Contragent', 'D_SaleHeader'),
    ('N_BusinessGroup', 'D_SaleHeader'),
    ('D_SaleHeader', 'D_SaleLine'),
    ('N_Item', 'D_SaleLine');
