-- A screen under 880 that cannot show stock: the VAT protocols' card over its own query, whose columns are none of
-- the stock view's (SLevel, fComp_Id, fItem_Id). The sale panel's stock item must not open it.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (880, 'Протокол по чл. 163а', 'VAT protocol', NULL, 'TfEdProtocol', 'ProtocolNo', 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (880, 880, 0, 'Протоколи по чл. 163а', 'D_VATProtocol', 'Id',
'SELECT D_VATProtocol.*
FROM D_VATProtocol WITH(NOLOCK)
WHERE D_VATProtocol.Comp_Id = @Comp_Id AND D_VATProtocol.Posted = 0', 'D_VATProtocol.ProtocolDate');
