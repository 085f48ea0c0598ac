-- Database synchronisation: the nodes (SQLType 1 over a query of the catalogue, 0 over free SQL), the schemas (the
-- node tree as XML), the target databases with their value mappings, and the run records that join a target with
-- a schema. Screens: query nodes 2570, SQL nodes 2571, the schema editor 2572, the targets 2573, the run 2574.
CREATE TABLE S_SynchNodes (
    Id                  INTEGER PRIMARY KEY,
    Name                NVARCHAR(50)  NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(200) COLLATE NOCASE,
    InsertFields        NVARCHAR(2000) COLLATE NOCASE,
    UpdateFields        NVARCHAR(2000) COLLATE NOCASE,
    MainFilter          NVARCHAR(4000),
    SQLType             INTEGER,
    SQL_ID              INTEGER,
    UseCustomInsertSQL  INTEGER NOT NULL DEFAULT 0,
    CustomInsertSQL     NVARCHAR(4000),
    UseCustomUpdateSQL  INTEGER NOT NULL DEFAULT 0,
    CustomUpdateSQL     NVARCHAR(4000)
);

CREATE TABLE S_SynchSchema (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(200) COLLATE NOCASE,
    SchemeTree          NVARCHAR(20000)
);

-- UserPass holds the UU encoding of the password typed; ServerAuth 1: the operating system's login.
CREATE TABLE S_TargetDB (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Name                NVARCHAR(100) NOT NULL COLLATE NOCASE,
    Description         NVARCHAR(200) COLLATE NOCASE,
    DBServer            NVARCHAR(100) COLLATE NOCASE,
    DBName              NVARCHAR(100) COLLATE NOCASE,
    ServerAuth          INTEGER NOT NULL DEFAULT 0,
    UserName            NVARCHAR(60)  COLLATE NOCASE,
    UserPass            NVARCHAR(200),
    LastSinchronized    DATETIME_TEXT
);

CREATE TABLE S_TargetDBMappings (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Master_Id           NVARCHAR(40)  NOT NULL COLLATE NOCASE REFERENCES S_TargetDB (Id) ON DELETE CASCADE,
    FieldName           NVARCHAR(100) NOT NULL COLLATE NOCASE,
    SourceValue         NVARCHAR(200) COLLATE NOCASE,
    TargetValue         NVARCHAR(200) COLLATE NOCASE
);

CREATE TABLE S_SynchRun (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    DB_Id               NVARCHAR(40)  COLLATE NOCASE,
    Schema_Id           NVARCHAR(40)  COLLATE NOCASE,
    DBctl_Name          NVARCHAR(200) COLLATE NOCASE
);

INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (2570, 'Възли по заявки', 'Query nodes', NULL, 'TfEdQueryNodes', NULL, 0),
    (2571, 'SQL възли', 'SQL nodes', NULL, 'TfEdSQLNodes', NULL, 0),
    (2572, 'Схеми за синхронизация', 'Synchronisation schemas', NULL, 'TfEdSynchSchema', 'Name', 0),
    (2573, 'Целеви бази от данни', 'Target databases', NULL, 'TfEdDBSynchOptions', 'Name', 0),
    (2574, 'Синхронизация', 'Synchronisation', NULL, 'TfSynchWizard', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (2570, 2570, 0, 'Възли по заявки', 'S_SynchNodes', 'Id',
'SELECT S_SynchNodes.* FROM S_SynchNodes WITH(NOLOCK) WHERE S_SynchNodes.SQLType = 1', 'Name'),
    (2571, 2571, 0, 'SQL възли', 'S_SynchNodes', 'Id',
'SELECT S_SynchNodes.* FROM S_SynchNodes WITH(NOLOCK) WHERE S_SynchNodes.SQLType = 0', 'Name'),
    (2572, 2572, 0, 'Схеми за синхронизация', 'S_SynchSchema', 'Id',
'SELECT S_SynchSchema.* FROM S_SynchSchema WITH(NOLOCK)', 'Name'),
    (2573, 2573, 0, 'Целеви бази от данни', 'S_TargetDB', 'Id',
'SELECT S_TargetDB.* FROM S_TargetDB WITH(NOLOCK)', 'Name'),
    (2575, 2573, 1, 'Стойности', 'S_TargetDBMappings', 'Id',
'SELECT S_TargetDBMappings.* FROM S_TargetDBMappings WITH(NOLOCK)', 'FieldName'),
    (2574, 2574, 0, 'Синхронизация', 'S_SynchRun', 'Id',
'SELECT S_SynchRun.Id, S_SynchRun.DB_Id, S_SynchRun.Schema_Id, S_SynchRun.DBctl_Name, S_TargetDB.Name AS DB_Name,
       S_TargetDB.Description AS DB_Description, S_TargetDB.DBServer AS DB_Server, S_SynchSchema.Name AS CH_Name,
       S_SynchSchema.Description AS CH_Description, S_SynchSchema.SchemeTree AS CH_Tree
FROM S_SynchRun WITH(NOLOCK)
LEFT JOIN S_TargetDB WITH(NOLOCK) ON S_TargetDB.Id = S_SynchRun.DB_Id
LEFT JOIN S_SynchSchema WITH(NOLOCK) ON S_SynchSchema.Id = S_SynchRun.Schema_Id', 'S_SynchRun.Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (14, 0, 6, 2570, 'Възли по заявки', 'Query nodes', 40),
    (15, 0, 6, 2571, 'SQL възли', 'SQL nodes', 41),
    (16, 0, 6, 2572, 'Схеми за синхронизация', 'Synchronisation schemas', 42),
    (23, 0, 6, 2573, 'Целеви бази от данни', 'Target databases', 43),
    (24, 0, 6, 2574, 'Синхронизация', 'Synchronisation', 44);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (2570, 2571, 2572, 2573, 2574)) f;

INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_LoadingFields', 'Грешка при зареждане на полетата на възела!', 'The node''s fields could not be loaded!'),
    ('err_ExtractingNodeFields', 'Грешка при извличане на полетата на възела!',
     'The node''s fields could not be extracted!'),
    ('err_QueryBuildError', 'Грешка при построяване на заявката на възела!', 'The node''s query could not be built!');

-- A demo schema: items with their prices below them (the prices before their item), and the contragents.
INSERT INTO S_SynchNodes (Id, Name, Description, InsertFields, UpdateFields, MainFilter, SQLType, SQL_ID) VALUES
    (1, 'Артикули', 'Номенклатура на артикулите', 'Id,Description', 'Description',
     '<GridData><Row><Col><RowNo>1</RowNo><ColNo>0</ColNo><Value>Blocked</Value></Col><Col><RowNo>1</RowNo><ColNo>1</ColNo><Value>=</Value></Col><Col><RowNo>1</RowNo><ColNo>2</ColNo><Value>0</Value></Col><Col><RowNo>1</RowNo><ColNo>3</ColNo><Value>AND</Value></Col></Row><Row><Col><RowNo>2</RowNo><ColNo>0</ColNo><Value>Measure_Id</Value></Col><Col><RowNo>2</RowNo><ColNo>1</ColNo><Value></Value></Col><Col><RowNo>2</RowNo><ColNo>2</ColNo><Value>бр</Value></Col><Col><RowNo>2</RowNo><ColNo>3</ColNo><Value></Value></Col></Row></GridData>',
     1, 400),
    (2, 'Продажни цени', NULL, 'Item_Id,UnitPrice', 'UnitPrice', NULL, 1, 440),
    (3, 'Контрагенти', 'Клиенти и доставчици', 'Code,Name', 'Name', 'не е XML', 1, 410),
    (4, 'Свободна заявка', NULL, NULL, NULL, NULL, 0, NULL);

INSERT INTO S_SynchSchema (Id, Name, Description, SchemeTree) VALUES
    ('SCH-1', 'Номенклатури към склада', 'Артикули, цени и контрагенти',
     '<Schema><Node><Id>1</Id><Name>Артикули</Name><Description>Номенклатура на артикулите</Description><InsertFields>Id,Description</InsertFields><UpdateFields>Description</UpdateFields><MainFilter>&lt;GridData&gt;&lt;Row&gt;&lt;Col&gt;&lt;RowNo&gt;1&lt;/RowNo&gt;&lt;ColNo&gt;0&lt;/ColNo&gt;&lt;Value&gt;Blocked&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;1&lt;/RowNo&gt;&lt;ColNo&gt;1&lt;/ColNo&gt;&lt;Value&gt;=&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;1&lt;/RowNo&gt;&lt;ColNo&gt;2&lt;/ColNo&gt;&lt;Value&gt;0&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;1&lt;/RowNo&gt;&lt;ColNo&gt;3&lt;/ColNo&gt;&lt;Value&gt;AND&lt;/Value&gt;&lt;/Col&gt;&lt;/Row&gt;&lt;Row&gt;&lt;Col&gt;&lt;RowNo&gt;2&lt;/RowNo&gt;&lt;ColNo&gt;0&lt;/ColNo&gt;&lt;Value&gt;Measure_Id&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;2&lt;/RowNo&gt;&lt;ColNo&gt;1&lt;/ColNo&gt;&lt;Value&gt;&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;2&lt;/RowNo&gt;&lt;ColNo&gt;2&lt;/ColNo&gt;&lt;Value&gt;бр&lt;/Value&gt;&lt;/Col&gt;&lt;Col&gt;&lt;RowNo&gt;2&lt;/RowNo&gt;&lt;ColNo&gt;3&lt;/ColNo&gt;&lt;Value&gt;&lt;/Value&gt;&lt;/Col&gt;&lt;/Row&gt;&lt;/GridData&gt;</MainFilter><ExtraFilter></ExtraFilter><ExportBeforeParent>0</ExportBeforeParent><Node><Id>2</Id><Name>Продажни цени</Name><Description>n/a</Description><InsertFields>Item_Id,UnitPrice</InsertFields><UpdateFields>UnitPrice</UpdateFields><MainFilter>n/a</MainFilter><ExtraFilter></ExtraFilter><ExportBeforeParent>1</ExportBeforeParent></Node></Node><Node><Id>3</Id><Name>Контрагенти</Name><Description>Клиенти и доставчици</Description><InsertFields>Code,Name</InsertFields><UpdateFields>Name</UpdateFields><MainFilter>не е XML</MainFilter><ExtraFilter></ExtraFilter><ExportBeforeParent>0</ExportBeforeParent></Node></Schema>');

INSERT INTO S_TargetDB (Id, Name, Description, DBServer, DBName, ServerAuth, UserName, UserPass, LastSinchronized) VALUES
    ('TDB-1', 'Склад Пловдив', 'Базата на склада в Пловдив', 'plovdiv-db', 'CorvanPlovdiv', 0, 'sync', NULL, NULL),
    ('TDB-2', 'Архив', 'Архивна база', 'archive-db', 'CorvanArchive', 1, NULL, NULL, NULL);

-- The target databases' login is read only through the targets' card, the screen that keeps it.
INSERT INTO S_SecretColumns (TableName, ColumnName, Form_Id) VALUES
    ('S_TargetDB', 'UserName', 2573),
    ('S_TargetDB', 'UserPass', 2573);

INSERT INTO S_TargetDBMappings (Id, Master_Id, FieldName, SourceValue, TargetValue) VALUES
    ('TM-1', 'TDB-1', 'Measure_Id', 'бр', 'PCS'),
    ('TM-2', 'TDB-1', 'Measure_Id', 'кг', 'KG'),
    ('TM-3', 'TDB-2', 'Currency_Id', 'BGN', 'EUR');

INSERT INTO S_SynchRun (Id, DB_Id, Schema_Id, DBctl_Name) VALUES
    ('RUN-1', 'TDB-1', 'SCH-1', 'plovdiv.dbctl'),
    ('RUN-2', NULL, 'SCH-1', NULL);
