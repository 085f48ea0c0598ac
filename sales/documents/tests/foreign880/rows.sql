-- A screen under 880 that cannot show stock: the VAT protocols' card over its own query, whose columns are none of
-- the stock view's (SLevel, fComp_Id, fItem_Id). The sale panel's stock item must not open it. The catalogue's own
-- 880 (the stock by store), when a package brought it, is turned into that card: its row and query changed in place
-- and its field descriptions dropped, so that this folder's fields.json describes the card's query.
DELETE FROM S_FieldList WHERE SQL_ID = 880;

UPDATE S_FormList SET Caption = 'Протокол по чл. 163а', Caption_ENG = 'VAT protocol', CaptionMl = NULL,
                      FormClass = 'TfEdProtocol', CaptionFields = 'ProtocolNo', isReport = 0
WHERE Id = 880;
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport)
SELECT 880, 'Протокол по чл. 163а', 'VAT protocol', NULL, 'TfEdProtocol', 'ProtocolNo', 0
WHERE NOT EXISTS (SELECT 1 FROM S_FormList WHERE Id = 880);

UPDATE S_QueryList SET Form_Id = 880, Ds_Index = 0, Description = 'Протоколи по чл. 163а', BaseTable = 'D_VATProtocol',
                       KeyFields = 'Id',
                       SQLText = 'SELECT D_VATProtocol.*
FROM D_VATProtocol WITH(NOLOCK)
WHERE D_VATProtocol.Comp_Id = @Comp_Id AND D_VATProtocol.Posted = 0', OrderBy = 'D_VATProtocol.ProtocolDate'
WHERE Id = 880;
INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy)
SELECT 880, 880, 0, 'Протоколи по чл. 163а', 'D_VATProtocol', 'Id',
'SELECT D_VATProtocol.*
FROM D_VATProtocol WITH(NOLOCK)
WHERE D_VATProtocol.Comp_Id = @Comp_Id AND D_VATProtocol.Posted = 0', 'D_VATProtocol.ProtocolDate'
WHERE NOT EXISTS (SELECT 1 FROM S_QueryList WHERE Id = 880);
