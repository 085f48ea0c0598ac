-- The VAT routine's screens: the VAT ledgers screen 1150 (its settings record, dataset 0, and the purchase and
-- sales ledgers the files read, datasets 1 and 2), the ledger reviews 1140 (purchases) and 1142 (sales), the
-- monthly return 3180, the VIES declaration 11090 (a screen of the base package, over this package's tables), the
-- VAT protocols 887 and the posted ones 888; the VAT folder of the accounting menu, the rights, the messages, and
-- the demo month (March 2024, company 1): the posted documents' VAT entries, the ledgers' settings with the
-- column layout of both files, and a VAT protocol.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (1150, 'ДДС дневници', 'VAT ledgers', NULL, 'TfEdVATLedgers', NULL, 0),
    (1140, 'ДДС дневник покупки', 'Purchase VAT ledger', NULL, 'TfEdVatReport', NULL, 0),
    (1142, 'ДДС дневник продажби', 'Sales VAT ledger', NULL, 'TfEdVatReport', NULL, 0),
    (3180, 'Месечна справка-декларация по ЗДДС', 'Monthly VAT return', NULL, 'TfEdVATMountLedger', 'Id', 0),
    (11090, 'VIES декларация', 'VIES declaration', NULL, 'TfEdVIESDeclaration', NULL, 0),
    (887, 'Протокол по чл. 163а', 'VAT protocol', NULL, 'TfEdProtocol', 'ProtocolNo', 0),
    (888, 'Осчетоводен протокол', 'Posted VAT protocol', NULL, 'TfEdPostProtocol', 'ProtocolNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (1150, 1150, 0, 'ДДС дневници - настройки', 'G_VATLedgerSetup', 'Comp_Id',
'SELECT G_VATLedgerSetup.*, N_Company.TaxNo AS N_Company_TaxNo, N_Company.Bulstat AS N_Company_Bulstat,
       N_Company.Name AS N_Company_Name, N_Company.Phone AS N_Company_Phone
FROM G_VATLedgerSetup WITH(NOLOCK)
INNER JOIN N_Company WITH(NOLOCK) ON N_Company.Id = G_VATLedgerSetup.Comp_Id
WHERE G_VATLedgerSetup.Comp_Id = @Comp_Id', NULL),
    (884, 1150, 1, 'ДДС дневник покупки', 'G_VATPurchLedger', 'Id',
'SELECT G_VATPurchLedger.*
FROM G_VATPurchLedger WITH(NOLOCK)
WHERE G_VATPurchLedger.Comp_Id = @Comp_Id', 'G_VATPurchLedger.Line_No'),
    (885, 1150, 2, 'ДДС дневник продажби', 'G_VATSalesLedger', 'Id',
'SELECT G_VATSalesLedger.*
FROM G_VATSalesLedger WITH(NOLOCK)
WHERE G_VATSalesLedger.Comp_Id = @Comp_Id', 'G_VATSalesLedger.Line_No'),
    (1140, 1140, 0, 'ДДС дневник покупки', 'G_VATPurchLedger', 'Id',
'SELECT G_VATPurchLedger.*
FROM G_VATPurchLedger WITH(NOLOCK)
WHERE G_VATPurchLedger.Comp_Id = @Comp_Id', 'G_VATPurchLedger.Line_No'),
    (1142, 1142, 0, 'ДДС дневник продажби', 'G_VATSalesLedger', 'Id',
'SELECT G_VATSalesLedger.*
FROM G_VATSalesLedger WITH(NOLOCK)
WHERE G_VATSalesLedger.Comp_Id = @Comp_Id', 'G_VATSalesLedger.Line_No'),
    (3180, 3180, 0, 'Месечна справка-декларация', 'G_VATMonthLedger', 'Comp_Id;Id',
'SELECT G_VATMonthLedger.*
FROM G_VATMonthLedger WITH(NOLOCK)
WHERE G_VATMonthLedger.Comp_Id = @Comp_Id', 'G_VATMonthLedger.Id'),
    (11090, 11090, 0, 'VIES декларация', 'G_VATLedgerSetup', 'Comp_Id',
'SELECT G_VATLedgerSetup.Comp_Id, @pEndPeriod AS InvDate,
       (SELECT COUNT(DISTINCT d.Contr_TaxNo) FROM G_VATDocument d WITH(NOLOCK)
        WHERE d.Comp_Id = @Comp_Id AND d.Side = 1 AND d.VATKind = ''VOD'' AND d.DocumentDate >= @pStartPeriod
          AND d.DocumentDate <= @pEndPeriod) AS VIESRowCount,
       G_VATLedgerSetup.VIESPersonPIN AS N_Employee_PIN, G_VATLedgerSetup.VIESPersonName AS N_Employee_Name,
       G_VATLedgerSetup.VIESPersonCity AS N_City_Name, G_VATLedgerSetup.VIESPersonPostCode AS N_City_Post_Code,
       G_VATLedgerSetup.VIESPersonAddress AS N_Employee_Address, G_VATLedgerSetup.VIES_Label,
       N_Company.TaxNo, N_Company.Name, N_Company.Address,
       (SELECT ISNULL(SUM(e.VATBase), 0) FROM G_VATDocument d WITH(NOLOCK)
        INNER JOIN G_VATEntry e WITH(NOLOCK) ON e.Comp_Id = d.Comp_Id AND e.Document_Id = d.Document_Id
          AND e.VATPercent = 0
        WHERE d.Comp_Id = @Comp_Id AND d.Side = 1 AND d.VATKind = ''VOD'' AND d.DocumentDate >= @pStartPeriod
          AND d.DocumentDate <= @pEndPeriod) AS Total,
       (SELECT ISNULL(SUM(e.VATBase), 0) FROM G_VATDocument d WITH(NOLOCK)
        INNER JOIN G_VATEntry e WITH(NOLOCK) ON e.Comp_Id = d.Comp_Id AND e.Document_Id = d.Document_Id
          AND e.VATPercent = 0
        WHERE d.Comp_Id = @Comp_Id AND d.Side = 1 AND d.VATKind = ''VOD'' AND d.DocumentDate >= @pStartPeriod
          AND d.DocumentDate <= @pEndPeriod) AS TotalValue_LCY
FROM G_VATLedgerSetup WITH(NOLOCK)
INNER JOIN N_Company WITH(NOLOCK) ON N_Company.Id = G_VATLedgerSetup.Comp_Id
WHERE G_VATLedgerSetup.Comp_Id = @Comp_Id', NULL),
    (886, 11090, 1, 'VIES декларация - редове', 'G_VATDocument', 'Contr_VIN',
'SELECT ROW_NUMBER() OVER (ORDER BY d.Contr_TaxNo) AS RowNo, d.Contr_TaxNo AS Contr_VIN,
       SUM(e.VATBase) AS TotalValue_LCY, 0.0 AS TotalValue_AsMediator, 0.0 AS TotalValue_Services,
       substr(@pEndPeriod, 5, 2) || ''/'' || substr(@pEndPeriod, 1, 4) AS InvDate
FROM G_VATDocument d WITH(NOLOCK)
INNER JOIN G_VATEntry e WITH(NOLOCK) ON e.Comp_Id = d.Comp_Id AND e.Document_Id = d.Document_Id
  AND e.VATPercent = 0
WHERE d.Comp_Id = @Comp_Id AND d.Side = 1 AND d.VATKind = ''VOD'' AND d.DocumentDate >= @pStartPeriod
  AND d.DocumentDate <= @pEndPeriod
GROUP BY d.Contr_TaxNo', NULL),
    (887, 887, 0, 'Протоколи по чл. 163а', 'D_VATProtocol', 'Id',
'SELECT D_VATProtocol.*
FROM D_VATProtocol WITH(NOLOCK)
WHERE D_VATProtocol.Comp_Id = @Comp_Id AND D_VATProtocol.Posted = 0', 'D_VATProtocol.ProtocolDate'),
    (882, 887, 1, 'Протоколи по чл. 163а - редове', 'D_VATProtocolLine', 'Id',
'SELECT D_VATProtocolLine.*
FROM D_VATProtocolLine WITH(NOLOCK)
WHERE D_VATProtocolLine.Comp_Id = @Comp_Id', 'D_VATProtocolLine.Line_No'),
    (888, 888, 0, 'Осчетоводени протоколи', 'D_VATProtocol', 'Id',
'SELECT D_VATProtocol.*
FROM D_VATProtocol WITH(NOLOCK)
WHERE D_VATProtocol.Comp_Id = @Comp_Id AND D_VATProtocol.Posted = 1', 'D_VATProtocol.ProtocolDate'),
    (883, 888, 1, 'Осчетоводени протоколи - редове', 'D_VATProtocolLine', 'Id',
'SELECT D_VATProtocolLine.*
FROM D_VATProtocolLine WITH(NOLOCK)
WHERE D_VATProtocolLine.Comp_Id = @Comp_Id', 'D_VATProtocolLine.Line_No');

-- The VAT folder of the accounting menu.
INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (170, 150, 3, 0, 'ДДС', 'VAT', 12),
    (171, 170, 3, 1150, 'ДДС дневници', 'VAT ledgers', 0),
    (172, 170, 3, 1140, 'ДДС дневник покупки', 'Purchase VAT ledger', 1),
    (173, 170, 3, 1142, 'ДДС дневник продажби', 'Sales VAT ledger', 2),
    (174, 170, 3, 3180, 'Месечна справка-декларация', 'Monthly VAT return', 3),
    (175, 170, 3, 11090, 'VIES декларация', 'VIES declaration', 4),
    (176, 170, 3, 887, 'Протоколи по чл. 163а', 'VAT protocols', 5),
    (177, 170, 3, 888, 'Осчетоводени протоколи', 'Posted VAT protocols', 6);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                                PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', f.Id, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c,
     (SELECT Id FROM S_FormList WHERE Id IN (1140, 1142, 1150, 3180, 11090, 887, 888)) f;

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('c_LeftBG', 'Ляво', 'Left'),
    ('c_RightBG', 'Дясно', 'Right'),
    ('c_Field', 'Поле', 'Field'),
    ('c_Size', 'Размер', 'Size'),
    ('c_Positioning', 'Позициониране', 'Alignment'),
    ('err_GeneratePurchaseVAtLedger', 'Грешка при генериране на ДДС дневник покупки!', 'Error generating the purchase VAT ledger!'),
    ('err_GenerateSaleVAtLedger', 'Грешка при генериране на ДДС дневник продажби!', 'Error generating the sales VAT ledger!'),
    ('msg_GeneratePurchaseVAtLedger', 'Генерирането на ДДС дневник покупки приключи успешно!', 'The purchase VAT ledger was generated.'),
    ('msg_GenerateSaleVAtLedger', 'Генерирането на ДДС дневник продажби приключи успешно!', 'The sales VAT ledger was generated.'),
    ('err_GenerateMonthDeclaration', 'Грешка при генериране на месечна декларация!', 'Error generating the monthly return!'),
    ('msg_GenerateMonthDeclaration', 'Генерирането на месечната декларация приключи успешно!', 'The monthly return was generated.'),
    ('msg_GenerateAllVAtLedger', 'Генерирането на ДДС дневниците приключи успешно!', 'The VAT ledgers were generated.'),
    ('msg_NoMonthDeclaration', 'Не е генерирана месечна декларация за %s.', 'No monthly return was generated for %s.'),
    ('err_NoExistingDirForFile', 'Не е въведен коректен път за файл : %s', 'No valid path for the file: %s'),
    ('err_NotCorectFileName', 'Не коректно име на файл: %s !''+#13#10+''Коректното име на файла е: %s.',
     'Incorrect file name: %s!''+#13#10+''The correct file name is: %s.'),
    ('str_VatLedgetEtiket', 'Етикет', 'Label'),
    ('str_VatLedgetPurchase', 'Покупки', 'Purchases'),
    ('str_VatLedgetSales', 'Продажби', 'Sales'),
    ('str_VatLedgetVIES', 'VIES', 'VIES'),
    ('inf_VATLedgerEmpty', 'ДДС дневникът за периода няма редове: файлът %s не е записан.', 'The VAT ledger of the period has no lines: the file %s was not written.'),
    ('inf_VIESNoLines', 'VIES декларацията за периода няма редове: файлът не е записан.', 'The VIES declaration of the period has no lines: no file was written.'),
    ('str_VIESExportSuccessfull', 'Операцията приключи успешно', 'The operation finished successfully'),
    ('err_VIESExportError', 'Грешка при експортиране на данни ! : ', 'Error while exporting data! : '),
    ('err_GetVATPercent', 'Грешка при извличане на ДДС ставка !', 'Error reading the VAT rate!'),
    ('que_AnnulDocument', 'Желаете ли да анулирате документа?', 'Annul the document?');

-- The demo company's VAT-ledger settings: the VIES declarer, the files beside the working folder and the column
-- layout of both ledger files.
INSERT INTO G_VATLedgerSetup (Comp_Id, AuthorizedPerson, AuthorizedPersonEGN, VATRegistrDate, VIESPersonPIN,
                              VIESPersonName, VIESPersonCity, VIESPersonPostCode, VIESPersonAddress, VIES_Label,
                              LedgerSubjectType, LabelFile, SalesFile, PurchFile, VIESFile, ExportColSettings) VALUES
    ('1', 'Георги Стоянов Илиев', '7503124567', '20150601', '7503124567', 'Георги Стоянов Илиев', 'София', '1784',
     'бул. „Цариградско шосе“ 115, ет. 3', 0, 0, 'nap/deklar.txt', 'nap/prodagbi.txt', 'nap/pokupki.txt',
     'nap/vies.txt', '<VATLedgerExport><DsIndex><LedgerRow><FieldName>TaxPeriod</FieldName><FieldSize>6</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Line_No</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>DocType</FieldName><FieldSize>2</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>DocumentNo</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>DocDate</FieldName><FieldSize>10</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Contr_TaxNo</FieldName><FieldSize>15</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Contr_Name</FieldName><FieldSize>50</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Subject</FieldName><FieldSize>30</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>TotalBase</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>TotalVAT</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Base20</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>VAT20</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>BaseVOD</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>Base0</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow><LedgerRow><FieldName>BaseExempt</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>0</FieldType></LedgerRow></DsIndex><DsIndex><LedgerRow><FieldName>TaxPeriod</FieldName><FieldSize>6</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>Line_No</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>DocType</FieldName><FieldSize>2</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>DocumentNo</FieldName><FieldSize>20</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>DocDate</FieldName><FieldSize>10</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>Contr_TaxNo</FieldName><FieldSize>15</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>Contr_Name</FieldName><FieldSize>50</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>Subject</FieldName><FieldSize>30</FieldSize><FieldPosition>Ляво</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>BaseNoCredit</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>BaseFullCredit</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>VATFullCredit</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>BasePartCredit</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow><LedgerRow><FieldName>VATPartCredit</FieldName><FieldSize>15</FieldSize><FieldPosition>Дясно</FieldPosition><FieldType>1</FieldType></LedgerRow></DsIndex></VATLedgerExport>'),
    ('2', 'Десислава Николова Маринова', NULL, '20180301', NULL, 'Десислава Николова Маринова', 'София', '1000',
     'бул. „България“ 81А', 1, 0, 'nap/deklar.txt', 'nap/prodagbi.txt', 'nap/pokupki.txt', 'nap/vies.txt', NULL);

-- The demo month's posted documents as the VAT ledgers read them, with their VAT entries (and a leap day in
-- February and one document of April beside the month).
INSERT INTO G_VATDocument (Comp_Id, Document_Id, Side, DocType, DocumentNo, DocumentDate, Contr_TaxNo, Contr_Name,
                           Subject, VATKind) VALUES
    ('1', 'VAT-S-0000', 1, '01', '0000001199', '20240229', 'BG131558940', 'Автоцентър Витоша ЕАД', 'Стоки', '20'),
    ('1', 'VAT-S-0001', 1, '01', '0000001201', '20240305', 'BG131558940', 'Автоцентър Витоша ЕАД', 'Стоки', '20'),
    ('1', 'VAT-S-0002', 1, '01', '0000001202', '20240312', 'DE811128135', 'Autoteile Berger GmbH', 'Стоки', 'VOD'),
    ('1', 'VAT-S-0003', 1, '01', '0000001203', '20240320', 'RO14399840', 'Piese Auto Carpati SRL', 'Стоки', 'VOD'),
    ('1', 'VAT-S-0004', 1, '03', '0000001204', '20240328', 'BG131558940', 'Автоцентър Витоша ЕАД', 'Отстъпка', '20'),
    ('1', 'VAT-S-0005', 1, '01', '0000001205', '20240402', 'BG131558940', 'Автоцентър Витоша ЕАД', 'Стоки', '20'),
    ('1', 'VAT-P-0001', 0, '01', '0000004511', '20240304', 'BG175074752', 'Еко Доставки ООД', 'Стоки', 'FULL'),
    ('1', 'VAT-P-0002', 0, '01', '0000000877', '20240318', 'BG121601612', 'Офис Партнер АД', 'Консумативи', 'FULL'),
    ('1', 'VAT-P-0003', 0, '01', '0000000312', '20240325', 'BG200011223', 'Транс Логистик ЕООД', 'Транспорт',
     'NOCREDIT');

INSERT INTO G_VATEntry (Comp_Id, Document_Id, DocumentNo, PostingDate, VATBase, VATAmount, VATPercent) VALUES
    ('1', 'VAT-S-0000', '0000001199', '20240229', 800.00, 160.00, 20),
    ('1', 'VAT-S-0001', '0000001201', '20240305', 5000.00, 1000.00, 20),
    ('1', 'VAT-S-0002', '0000001202', '20240312', 12400.00, 0, 0),
    ('1', 'VAT-S-0003', '0000001203', '20240320', 5850.00, 0, 0),
    ('1', 'VAT-S-0004', '0000001204', '20240328', -250.00, -50.00, 20),
    ('1', 'VAT-S-0005', '0000001205', '20240402', 100.00, 20.00, 20),
    ('1', 'VAT-P-0001', '0000004511', '20240304', 3200.00, 640.00, 20),
    ('1', 'VAT-P-0002', '0000000877', '20240318', 450.00, 90.00, 20),
    ('1', 'VAT-P-0003', '0000000312', '20240325', 216.00, 0, 0);

-- A VAT protocol of the month, not posted yet.
INSERT INTO D_VATProtocol (Id, Comp_Id, Businessgroup_Id, ProtocolNo, ProtocolDate, D_PurchInvHeader_DocNo,
                           D_PurchInvHeader_DocDate, D_PurchInvHeader_VendorInvNo, N_Contragent_Name,
                           N_Contragent_Bulstat, Purch_TotalVAT, Sale_TotalVAT, Marge, TotalValue, VATPercent, VATValue,
                           TotalVAT, VATBus_PostingGroup, VATProd_PostingGroup, GLAccount_Id, User_Id, C_Datetime) VALUES
    ('VP-1-0001', '1', '1', '0000000041', '20240315', '0000004511', '20240304', '4511', 'Еко Доставки ООД',
     '175074752', 1000.00, 1200.00, 200.00, 166.67, 20, 33.33, 200.00, 'ВЪТР', 'ДДС20', '702', 'SYSADMIN',
     '20240315 10:00:00');

INSERT INTO D_VATProtocolLine (Comp_Id, Protocol_Id, Line_No, Description, Sale_TotalVAT) VALUES
    ('1', 'VP-1-0001', 1, 'Употребяван автомобил - резервни части', 700.00),
    ('1', 'VP-1-0001', 2, 'Употребявани гуми', 500.00);
