-- A test package's own tables.
CREATE TABLE T_Widget (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Code                NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Kind_Id             INTEGER REFERENCES T_WidgetKind (Id),
    Price               DECIMAL(18, 4) NOT NULL DEFAULT 0,
    Unit                NVARCHAR(10)  NOT NULL DEFAULT 'бр.' COLLATE NOCASE,
    Made                DATETIME_TEXT,
    UNIQUE (Comp_Id, Code)
);

CREATE TABLE T_WidgetKind (
    Id                  INTEGER PRIMARY KEY,
    Name                NVARCHAR(60)  NOT NULL COLLATE NOCASE
);
