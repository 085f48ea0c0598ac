-- The template probe of the template and copy tests: a document with a number, a name, a whole number, a decimal, a
-- date, a yes/no flag, an amount of money and a note the templates leave out, and its lines. A new record's Id is
-- made by the client (a unique id).
CREATE TABLE T_TemplateProbe (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    DocumentNo              NVARCHAR(20)  COLLATE NOCASE,
    Name                    NVARCHAR(100) COLLATE NOCASE,
    Qty                     INTEGER,
    Price                   DECIMAL(18, 4),
    DocDate                 DATETIME_TEXT,
    Paid                    BIT,
    Amount                  MONEY,
    Note                    NVARCHAR(100) COLLATE NOCASE
);

CREATE TABLE T_TemplateProbeLine (
    Id                      NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id               NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER,
    Item                    NVARCHAR(40)  COLLATE NOCASE,
    Quantity                DECIMAL(18, 4),
    Price                   DECIMAL(18, 4),
    Note                    NVARCHAR(100) COLLATE NOCASE
);

-- A stored template value the server refuses: the name "ОТКАЗ".
CREATE TRIGGER T_TemplateProbe_RefusedValue BEFORE INSERT ON S_OperationTemplateLine
WHEN NEW.strFldValue = 'ОТКАЗ'
BEGIN
    SELECT RAISE(ABORT, 'The value is refused');
END;
