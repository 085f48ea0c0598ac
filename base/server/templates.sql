-- Templates of the edit screens: operation templates (a named set of field values stored from a screen and loaded
-- back into a new record of the same screen) and copy templates (which field of which dataset of a source screen
-- goes into which field of which dataset of a target screen). Their list screens (2090 operation templates, 2110
-- copy templates) are opened as choosers by the edit screens and the copy dialog; the queries the screens read and
-- write directly are 276 (template headers), 277 (template values) and 291 (copy map rows of a template), each of
-- dataset index -1. Every row belongs to a company; ids are made by the client (unique ids).
CREATE TABLE S_OperationTemplateHeader (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE
);

-- One stored value: the dataset of the screen (0 the master, 1 and up the details), the record within it (from 0),
-- the field, and the value in the column of the field's kind.
CREATE TABLE S_OperationTemplateLine (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE
                        REFERENCES S_OperationTemplateHeader (Id) ON DELETE CASCADE,
    DsIndex             INTEGER NOT NULL DEFAULT 0,
    Line_No             INTEGER NOT NULL DEFAULT 0,
    FldName             NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    strFldValue         NVARCHAR(4000) COLLATE NOCASE,
    intFldValue         BIGINT,
    decFldValue         DECIMAL(28, 8),
    dtFldValue          DATETIME_TEXT
);
CREATE INDEX S_OperationTemplateLine_Master ON S_OperationTemplateLine (Master_Id, DsIndex, Line_No);

-- A copy template: documents of the source screen (chosen from the selector screen, else from the source screen
-- itself) copied into the target screen; a bidirectional one is offered on its source screen too.
CREATE TABLE S_CopyDocTemplateHeader (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(100) NOT NULL COLLATE NOCASE,
    SrcForm_Id          INTEGER NOT NULL,
    TrgForm_Id          INTEGER NOT NULL,
    SelectorForm_Id     INTEGER,
    BiDirRelation       INTEGER NOT NULL DEFAULT 0
);

-- The copy map of a template: a field of a source dataset into a field of a target dataset.
CREATE TABLE S_CopyDocTemplateLine (
    Id                  NVARCHAR(40)  NOT NULL PRIMARY KEY COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Master_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE
                        REFERENCES S_CopyDocTemplateHeader (Id) ON DELETE CASCADE,
    Line_No             INTEGER NOT NULL DEFAULT 0,
    SrcDsInd            INTEGER NOT NULL DEFAULT 0,
    TrgDsInd            INTEGER NOT NULL DEFAULT 0,
    SrcFldName          NVARCHAR(60)  NOT NULL COLLATE NOCASE,
    TrgFldName          NVARCHAR(60)  NOT NULL COLLATE NOCASE
);
CREATE INDEX S_CopyDocTemplateLine_Master ON S_CopyDocTemplateLine (Master_Id, SrcDsInd, TrgDsInd, Line_No);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2090, 'Шаблони на операции', 'Operation templates', NULL, 'TfBrTemplateList', NULL, 0),
    (2110, 'Шаблони за копиране', 'Copy templates', NULL, 'TfBrTemplateList', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (276, 276, -1, 'Шаблони на операции', 'S_OperationTemplateHeader', 'Id',
'SELECT S_OperationTemplateHeader.Id, S_OperationTemplateHeader.Comp_Id, S_OperationTemplateHeader.Form_Id,
       S_OperationTemplateHeader.Description
FROM S_OperationTemplateHeader WITH(NOLOCK)
WHERE S_OperationTemplateHeader.Comp_Id = @Comp_Id', NULL),
    (277, 277, -1, 'Стойности на шаблон на операция', 'S_OperationTemplateLine', 'Id',
'SELECT S_OperationTemplateLine.Id, S_OperationTemplateLine.Comp_Id, S_OperationTemplateLine.Master_Id,
       S_OperationTemplateLine.DsIndex, S_OperationTemplateLine.Line_No, S_OperationTemplateLine.FldName,
       S_OperationTemplateLine.strFldValue, S_OperationTemplateLine.intFldValue,
       S_OperationTemplateLine.decFldValue, S_OperationTemplateLine.dtFldValue
FROM S_OperationTemplateLine WITH(NOLOCK)
WHERE S_OperationTemplateLine.Comp_Id = @Comp_Id
ORDER BY S_OperationTemplateLine.DsIndex, S_OperationTemplateLine.Line_No', NULL),
    (291, 291, -1, 'Полета на шаблон за копиране', 'S_CopyDocTemplateLine', 'Id',
'SELECT S_CopyDocTemplateLine.Id, S_CopyDocTemplateLine.Comp_Id, S_CopyDocTemplateLine.Master_Id,
       S_CopyDocTemplateLine.Line_No, S_CopyDocTemplateLine.SrcDsInd, S_CopyDocTemplateLine.TrgDsInd,
       S_CopyDocTemplateLine.SrcFldName, S_CopyDocTemplateLine.TrgFldName
FROM S_CopyDocTemplateLine WITH(NOLOCK)
WHERE S_CopyDocTemplateLine.Comp_Id = @Comp_Id
ORDER BY S_CopyDocTemplateLine.SrcDsInd, S_CopyDocTemplateLine.TrgDsInd, S_CopyDocTemplateLine.Line_No', NULL),
    (2090, 2090, 0, 'Шаблони на операции', 'S_OperationTemplateHeader', 'Id',
'SELECT S_OperationTemplateHeader.Id, S_OperationTemplateHeader.Description, S_OperationTemplateHeader.Form_Id,
       S_OperationTemplateHeader.Comp_Id
FROM S_OperationTemplateHeader WITH(NOLOCK)
WHERE S_OperationTemplateHeader.Comp_Id = @Comp_Id', 'Description'),
    (2110, 2110, 0, 'Шаблони за копиране', 'S_CopyDocTemplateHeader', 'Id',
'SELECT S_CopyDocTemplateHeader.Id, S_CopyDocTemplateHeader.Description, S_CopyDocTemplateHeader.SrcForm_Id,
       S_CopyDocTemplateHeader.TrgForm_Id, S_CopyDocTemplateHeader.SelectorForm_Id,
       S_CopyDocTemplateHeader.BiDirRelation, S_CopyDocTemplateHeader.Comp_Id
FROM S_CopyDocTemplateHeader WITH(NOLOCK)
WHERE S_CopyDocTemplateHeader.Comp_Id = @Comp_Id', 'Description');

INSERT INTO S_FieldList (SQL_ID, FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, Origin, FieldIndex, DefaultColumn) VALUES
    (2090, 'Id', 'Код', '0', '1', '1', '0', '0', '1', '0', 'S_OperationTemplateHeader.Id', 0, '0'),
    (2090, 'Description', 'Име на шаблона', '0', '1', '1', '1', '1', '0', '1', 'S_OperationTemplateHeader.Description', 1, '1'),
    (2090, 'Form_Id', 'Екран', '0', '1', '1', '1', '1', '1', '0', 'S_OperationTemplateHeader.Form_Id', 2, '1'),
    (2090, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '1', '0', 'S_OperationTemplateHeader.Comp_Id', 3, '0'),
    (2110, 'Id', 'Код', '0', '1', '1', '0', '0', '1', '0', 'S_CopyDocTemplateHeader.Id', 0, '0'),
    (2110, 'Description', 'Шаблон за копиране', '0', '1', '1', '1', '1', '0', '1', 'S_CopyDocTemplateHeader.Description', 1, '1'),
    (2110, 'SrcForm_Id', 'От екран', '0', '1', '1', '1', '1', '1', '1', 'S_CopyDocTemplateHeader.SrcForm_Id', 2, '1'),
    (2110, 'TrgForm_Id', 'В екран', '0', '1', '1', '1', '1', '1', '1', 'S_CopyDocTemplateHeader.TrgForm_Id', 3, '1'),
    (2110, 'SelectorForm_Id', 'Избор от екран', '0', '0', '1', '1', '1', '1', '1', 'S_CopyDocTemplateHeader.SelectorForm_Id', 4, '1'),
    (2110, 'BiDirRelation', 'В двете посоки', '4', '0', '1', '1', '1', '1', '1', 'S_CopyDocTemplateHeader.BiDirRelation', 5, '1'),
    (2110, 'Comp_Id', 'Фирма', '0', '1', '1', '0', '0', '1', '0', 'S_CopyDocTemplateHeader.Comp_Id', 6, '0');

-- The lists' folder in the administration area (a screen opened by FormID takes its rights from its menu node).
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (20, 0, 6, 0, 'Шаблони', 'Templates', 20),
    (21, 20, 6, 2090, 'Шаблони на операции', 'Operation templates', 0),
    (22, 20, 6, 2110, 'Шаблони за копиране', 'Copy templates', 1);

-- Every role stores, loads and deletes operation templates and reads copy templates; the queries of dataset
-- index -1 (276, 277, 291) carry the rights of the screens' own reads and writes.
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 2090, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 2110, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'ADMIN', 276, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 277, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'ADMIN', 291, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 2090, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 2110, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 276, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 277, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'SALES', 291, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 2090, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 2110, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 276, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 277, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('1', 'STORE', 291, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 2090, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 2110, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'ADMIN', 276, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 277, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'ADMIN', 291, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 2090, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 2110, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 276, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 277, 1, 1, 1, 1, 0, 0, 0, 0, 0, NULL),
    ('2', 'SALES', 291, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);

-- Demo: a copy template of the contragent card that takes the address and the terms of another contragent into
-- a new one (chosen from the contragent list), for both companies.
INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-411-1', '1', 'Контрагент по образец', 411, 411, 410, 0),
    ('CT-411-2', '2', 'Контрагент по образец', 411, 411, 410, 0);

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName) VALUES
    ('CT-411-1-1', '1', 'CT-411-1', 1, 0, 0, 'Address', 'Address'),
    ('CT-411-1-2', '1', 'CT-411-1', 2, 0, 0, 'City_Name', 'City_Name'),
    ('CT-411-1-3', '1', 'CT-411-1', 3, 0, 0, 'Country_Name', 'Country_Name'),
    ('CT-411-1-4', '1', 'CT-411-1', 4, 0, 0, 'PaymentTermsCode', 'PaymentTermsCode'),
    ('CT-411-1-5', '1', 'CT-411-1', 5, 0, 0, 'Name', 'Name2'),
    ('CT-411-2-1', '2', 'CT-411-2', 1, 0, 0, 'Address', 'Address'),
    ('CT-411-2-2', '2', 'CT-411-2', 2, 0, 0, 'City_Name', 'City_Name'),
    ('CT-411-2-3', '2', 'CT-411-2', 3, 0, 0, 'Country_Name', 'Country_Name'),
    ('CT-411-2-4', '2', 'CT-411-2', 4, 0, 0, 'PaymentTermsCode', 'PaymentTermsCode'),
    ('CT-411-2-5', '2', 'CT-411-2', 5, 0, 0, 'Name', 'Name2');

-- Demo: an operation template of the sale document (a cash sale of gloves and tile adhesive), and a copy template
-- that makes a new sale document from another one of the card (header and lines), for each company.
INSERT INTO S_OperationTemplateHeader (Id, Comp_Id, Form_Id, Description) VALUES
    ('OT-10111-1', '1', 10111, 'Продажба в брой: ръкавици и лепило');

INSERT INTO S_OperationTemplateLine (Id, Comp_Id, Master_Id, DsIndex, Line_No, FldName, strFldValue, intFldValue, decFldValue, dtFldValue) VALUES
    ('OT-10111-1-01', '1', 'OT-10111-1', 0, 0, 'PayMethod_Id', 'В БРОЙ', NULL, NULL, NULL),
    ('OT-10111-1-02', '1', 'OT-10111-1', 0, 0, 'DirectPay', NULL, 1, NULL, NULL),
    ('OT-10111-1-03', '1', 'OT-10111-1', 0, 0, 'Currency_Id', 'BGN', NULL, NULL, NULL),
    ('OT-10111-1-04', '1', 'OT-10111-1', 0, 0, 'Comment', 'Продажба по шаблон', NULL, NULL, NULL),
    ('OT-10111-1-05', '1', 'OT-10111-1', 1, 0, 'Type', NULL, 1, NULL, NULL),
    ('OT-10111-1-06', '1', 'OT-10111-1', 1, 0, 'Code', 'A-4001', NULL, NULL, NULL),
    ('OT-10111-1-07', '1', 'OT-10111-1', 1, 0, 'Description', 'Ръкавици работни топени, чифт', NULL, NULL, NULL),
    ('OT-10111-1-08', '1', 'OT-10111-1', 1, 0, 'Quantity', NULL, NULL, 10, NULL),
    ('OT-10111-1-09', '1', 'OT-10111-1', 1, 0, 'UnitPrice_LCY', NULL, NULL, 2.8, NULL),
    ('OT-10111-1-10', '1', 'OT-10111-1', 1, 0, 'VATPercent', NULL, NULL, 20, NULL),
    ('OT-10111-1-11', '1', 'OT-10111-1', 1, 1, 'Type', NULL, 1, NULL, NULL),
    ('OT-10111-1-12', '1', 'OT-10111-1', 1, 1, 'Code', 'A-1003', NULL, NULL, NULL),
    ('OT-10111-1-13', '1', 'OT-10111-1', 1, 1, 'Description', 'Лепило за плочки С1Т, 25 кг', NULL, NULL, NULL),
    ('OT-10111-1-14', '1', 'OT-10111-1', 1, 1, 'Quantity', NULL, NULL, 2, NULL),
    ('OT-10111-1-15', '1', 'OT-10111-1', 1, 1, 'UnitPrice_LCY', NULL, NULL, 14.9, NULL),
    ('OT-10111-1-16', '1', 'OT-10111-1', 1, 1, 'VATPercent', NULL, NULL, 20, NULL);

INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, SelectorForm_Id, BiDirRelation) VALUES
    ('CT-10111-1', '1', 'Продажба по друга продажба', 10111, 10111, NULL, 0),
    ('CT-10111-2', '2', 'Продажба по друга продажба', 10111, 10111, NULL, 0);

INSERT INTO S_CopyDocTemplateLine (Id, Comp_Id, Master_Id, Line_No, SrcDsInd, TrgDsInd, SrcFldName, TrgFldName) VALUES
    ('CT-10111-1-01', '1', 'CT-10111-1', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-10111-1-02', '1', 'CT-10111-1', 2, 0, 0, 'N_Contragent_Code', 'N_Contragent_Code'),
    ('CT-10111-1-03', '1', 'CT-10111-1', 3, 0, 0, 'N_Contragent_Name', 'N_Contragent_Name'),
    ('CT-10111-1-04', '1', 'CT-10111-1', 4, 0, 0, 'PayMethod_Id', 'PayMethod_Id'),
    ('CT-10111-1-05', '1', 'CT-10111-1', 5, 0, 0, 'Currency_Id', 'Currency_Id'),
    ('CT-10111-1-06', '1', 'CT-10111-1', 6, 1, 1, 'Type', 'Type'),
    ('CT-10111-1-07', '1', 'CT-10111-1', 7, 1, 1, 'Code', 'Code'),
    ('CT-10111-1-08', '1', 'CT-10111-1', 8, 1, 1, 'Description', 'Description'),
    ('CT-10111-1-09', '1', 'CT-10111-1', 9, 1, 1, 'Quantity', 'Quantity'),
    ('CT-10111-1-10', '1', 'CT-10111-1', 10, 1, 1, 'UnitPrice_LCY', 'UnitPrice_LCY'),
    ('CT-10111-1-11', '1', 'CT-10111-1', 11, 1, 1, 'LineDiscount', 'LineDiscount'),
    ('CT-10111-1-12', '1', 'CT-10111-1', 12, 1, 1, 'VATPercent', 'VATPercent'),
    ('CT-10111-2-01', '2', 'CT-10111-2', 1, 0, 0, 'Contragent_Id', 'Contragent_Id'),
    ('CT-10111-2-02', '2', 'CT-10111-2', 2, 0, 0, 'N_Contragent_Code', 'N_Contragent_Code'),
    ('CT-10111-2-03', '2', 'CT-10111-2', 3, 0, 0, 'N_Contragent_Name', 'N_Contragent_Name'),
    ('CT-10111-2-04', '2', 'CT-10111-2', 4, 0, 0, 'PayMethod_Id', 'PayMethod_Id'),
    ('CT-10111-2-05', '2', 'CT-10111-2', 5, 0, 0, 'Currency_Id', 'Currency_Id'),
    ('CT-10111-2-06', '2', 'CT-10111-2', 6, 1, 1, 'Type', 'Type'),
    ('CT-10111-2-07', '2', 'CT-10111-2', 7, 1, 1, 'Code', 'Code'),
    ('CT-10111-2-08', '2', 'CT-10111-2', 8, 1, 1, 'Description', 'Description'),
    ('CT-10111-2-09', '2', 'CT-10111-2', 9, 1, 1, 'Quantity', 'Quantity'),
    ('CT-10111-2-10', '2', 'CT-10111-2', 10, 1, 1, 'UnitPrice_LCY', 'UnitPrice_LCY'),
    ('CT-10111-2-11', '2', 'CT-10111-2', 11, 1, 1, 'LineDiscount', 'LineDiscount'),
    ('CT-10111-2-12', '2', 'CT-10111-2', 12, 1, 1, 'VATPercent', 'VATPercent');
