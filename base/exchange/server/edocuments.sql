-- The e-document providers: the bank-service provider's settings screen (3740) and the stored mappings that turn a
-- screen's datasets into an e-document: a template and the mapping schema that fills it (docs/edocuments.md). The
-- demo mapping makes an invoice of a sale document's header (dataset 0) and lines (dataset 1); its signature node
-- carries a namespace prefix and never reaches the result.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (3740, 'Настройки на електронни документи', 'E-document settings', NULL, 'TfeDocBankServiceSettings', NULL, 0);

CREATE TABLE S_XMLMappings (
    Id                  INTEGER NOT NULL PRIMARY KEY,
    Description         NVARCHAR(100) NOT NULL,
    XMLTemplate         TEXT,
    XMLSchema           TEXT
);

INSERT INTO S_XMLMappings (Id, Description, XMLTemplate, XMLSchema) VALUES
    (1, 'Фактура (банкова услуга)',
'<Invoice version="1">
  <Number>0</Number>
  <IssueDate>2000-01-01</IssueDate>
  <Currency>BGN</Currency>
  <Buyer>
    <Name>x</Name>
    <VATNumber>x</VATNumber>
  </Buyer>
  <Lines>
    <Line>
      <Item>x</Item>
      <Quantity>0</Quantity>
      <Price>0</Price>
    </Line>
  </Lines>
  <Notes>
    <Note>x</Note>
    <Note>x</Note>
  </Notes>
  <Total>0</Total>
  <ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:Value>x</ds:Value></ds:Signature>
</Invoice>',
'<Mapping>
  <Invoice_Number><dsIndex>0</dsIndex><Field>DocNo</Field></Invoice_Number>
  <Invoice_IssueDate><dsIndex>0</dsIndex><Field>DocDate</Field><FieldType>DateTime</FieldType><TypeFormat>yyyy-mm-dd</TypeFormat></Invoice_IssueDate>
  <ATTR_Invoice_version><DefVal>2</DefVal></ATTR_Invoice_version>
  <Invoice_Buyer_VATNumber><Skip>1</Skip><SkipIfEmpty>1</SkipIfEmpty><dsIndex>0</dsIndex><Field>VATNo</Field></Invoice_Buyer_VATNumber>
  <Invoice_Buyer_Name><dsIndex>0</dsIndex><Field>Contragent</Field></Invoice_Buyer_Name>
  <Invoice_Lines><Loop>1</Loop></Invoice_Lines>
  <Invoice_Lines_Line_Item><dsIndex>1</dsIndex><Field>Item</Field></Invoice_Lines_Line_Item>
  <Invoice_Lines_Line_Quantity><dsIndex>1</dsIndex><Field>Quantity</Field><FieldType>Decimal</FieldType><TypeFormat>0.000</TypeFormat></Invoice_Lines_Line_Quantity>
  <Invoice_Lines_Line_Price><dsIndex>1</dsIndex><Field>Price</Field><FieldType>Decimal</FieldType><TypeFormat>0.00</TypeFormat></Invoice_Lines_Line_Price>
  <Invoice_Notes><Index>1</Index></Invoice_Notes>
  <Invoice_Notes_Note><DefVal>Плащане в брой</DefVal></Invoice_Notes_Note>
  <Invoice_Notes_Note_2><Skip>1</Skip><SkipWithValue>1</SkipWithValue><SkipValue>0,Paid,1</SkipValue><DefVal>Неплатена</DefVal></Invoice_Notes_Note_2>
  <Invoice_Total><dsIndex>0</dsIndex><Field>Total</Field><FieldType>Decimal</FieldType><TypeFormat>0.00</TypeFormat></Invoice_Total>
</Mapping>');
