-- The transfer list: the entries a transfer set's information file names by their Id, each with one or more
-- import definitions (S_DataPort) in the order of Line_No. A transfer set's file is imported into the screen of
-- the first definition of its entry that maps XML (DPSchema), with that definition.
CREATE TABLE IF NOT EXISTS S_TransferList (
    Id                  NVARCHAR(40)  NOT NULL COLLATE NOCASE,
    Comp_Id             NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    Line_No             INTEGER NOT NULL,
    DataPort_Id         INTEGER NOT NULL REFERENCES S_DataPort (Id),
    Description         NVARCHAR(200) COLLATE NOCASE,
    PRIMARY KEY (Id, Comp_Id, Line_No)
);

-- Query 216 (no screen of its own): the screen, the definition text and the XML mapping of each definition of the
-- entries of the session's company, filtered by the client on S_TransferList.Id.
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (216, 216, 0, 'Списък за пренос на данни', 'S_TransferList', 'Id;Comp_Id;Line_No',
'SELECT S_TransferList.Id, S_TransferList.Line_No, S_DataPort.Form_Id, S_DataPort.DataPort AS Dataport,
       S_DataPort.DPSchema
FROM S_TransferList WITH(NOLOCK)
INNER JOIN S_DataPort WITH(NOLOCK) ON S_DataPort.Id = S_TransferList.DataPort_Id
WHERE S_TransferList.Comp_Id = @Comp_Id
ORDER BY S_TransferList.Line_No', 'S_TransferList.Line_No');

-- Demo entries of company 1: contragents from XML files (the card's text definition comes first and is passed
-- over, having no XML mapping), sale documents from XML files, and an entry whose only definition reads text
-- files, which no transfer set can use.
INSERT INTO S_TransferList (Id, Comp_Id, Line_No, DataPort_Id, Description) VALUES
    ('CONTRAGENTS', '1', 1, 1, 'Контрагенти - текстов файл'),
    ('CONTRAGENTS', '1', 2, 3, 'Контрагенти - XML файл'),
    ('SALES', '1', 1, 6, 'Продажби - XML файл'),
    ('CONTRAGENTS_TXT', '1', 1, 1, 'Контрагенти - само текстов файл');
