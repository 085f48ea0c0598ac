-- Import definitions (S_DataPort): one row per definition and screen. DataPort is the definition text (sections
-- OPTIONS, CDSMASTER, CDSDETAIL, LINK_FIELDS_DESCR, DEFAULT_SELECTOR between "[NAME]" and "[##NAME]", items
-- separated by "##"), Description the name the user chooses it by, DPSchema the mapping of an XML file to rows
-- and fields (XML definitions only), Form_Id the screen it imports into. The client only reads them.
CREATE TABLE IF NOT EXISTS S_DataPort (
    Id                  INTEGER PRIMARY KEY,
    Comp_Id             NVARCHAR(10)  COLLATE NOCASE,
    Form_Id             INTEGER NOT NULL,
    Description         NVARCHAR(200) NOT NULL COLLATE NOCASE,
    DataPort            NVARCHAR(8000) NOT NULL COLLATE NOCASE,
    DPSchema            NVARCHAR(8000) COLLATE NOCASE
);

-- The contragent card (411): contragents by code (updated when the code exists, else added), from a text file with
-- ";" between the columns and a heading line, or from the first sheet of a workbook whose first row names the
-- columns, or from an XML file of <Contragent> elements. Columns: code, name, address, identifier, credit limit.
INSERT INTO S_DataPort (Id, Comp_Id, Form_Id, Description, DataPort, DPSchema) VALUES
    (1, '1', 411, 'Контрагенти - текстов файл (колони, разделени с ;)',
'[OPTIONS]TXTFILE_SEP=SEMICOLON##FIRST_ROW=2##IMPORT_ACTION=2##DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|1|Code##2=1|0|Name##3=1|0|Address##4=1|0|BULSTAT##5=1|0|CreditLimit_LCY[##CDSMASTER]', NULL),
    (2, '1', 411, 'Контрагенти - работна книга (.xlsx, .xls)',
'[OPTIONS]IMPORT_ACTION=2##DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|1|Code##2=1|0|Name##3=1|0|Address##4=1|0|BULSTAT##5=1|0|CreditLimit_LCY[##CDSMASTER]', NULL),
    (3, '1', 411, 'Контрагенти - XML файл',
'[OPTIONS]IMPORT_ACTION=2##DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|1|Code##2=1|0|Name##3=1|0|Address##4=1|0|BULSTAT##5=1|0|CreditLimit_LCY[##CDSMASTER]',
'<ImportMapping row="Contragents/Contragent">
  <Field name="Code" path="@code"/>
  <Field name="Name" path="Name"/>
  <Field name="Address" path="Address"/>
  <Field name="BulStat" path="BulStat"/>
  <Field name="CreditLimit" path="CreditLimit"/>
</ImportMapping>');

-- The sale document (10111): one document per reference in the first column (a new reference starts the next),
-- its date and its contragent (found by code), and a line per row: item code, description, quantity and unit price.
-- From a text file with ";" between the columns and a heading line, from the first sheet of a workbook, or from an
-- XML file of <Sale> elements with their <Line> elements.
INSERT INTO S_DataPort (Id, Comp_Id, Form_Id, Description, DataPort, DPSchema) VALUES
    (4, '1', 10111, 'Продажби - текстов файл (колони, разделени с ;)',
'[OPTIONS]TXTFILE_SEP=SEMICOLON##FIRST_ROW=2##NEW_DOCSEP=1##DATE_FORMAT=dd.mm.yyyy##DATE_SEPARATOR=.##DECIMAL_SEPARATOR=,[##OPTIONS]
[CDSMASTER]1=1|1|Comment##2=1|0|DocumentDate##3=2|0||||CNTR_CODE;CNTR_ID|0|N_Contragent|Code#=#8#3;Comp_Id#=#8#@1[##CDSMASTER]
[CDSDETAIL]4=1|0|Code##5=1|0|Description##6=1|0|Quantity##7=1|0|UnitPrice_LCY[##CDSDETAIL]
[LINK_FIELDS_DESCR]CNTR_CODE=Id##CNTR_ID=Contragent_Id[##LINK_FIELDS_DESCR]', NULL),
    (5, '1', 10111, 'Продажби - работна книга (.xlsx, .xls)',
'[OPTIONS]NEW_DOCSEP=1##DATE_FORMAT=dd.mm.yyyy##DATE_SEPARATOR=.##DECIMAL_SEPARATOR=,[##OPTIONS]
[CDSMASTER]1=1|1|Comment##2=1|0|DocumentDate##3=2|0||||CNTR_CODE;CNTR_ID|0|N_Contragent|Code#=#8#3;Comp_Id#=#8#@1[##CDSMASTER]
[CDSDETAIL]4=1|0|Code##5=1|0|Description##6=1|0|Quantity##7=1|0|UnitPrice_LCY[##CDSDETAIL]
[LINK_FIELDS_DESCR]CNTR_CODE=Id##CNTR_ID=Contragent_Id[##LINK_FIELDS_DESCR]', NULL),
    (6, '1', 10111, 'Продажби - XML файл',
'[OPTIONS]NEW_DOCSEP=1##DATE_FORMAT=dd.mm.yyyy##DATE_SEPARATOR=.##DECIMAL_SEPARATOR=.[##OPTIONS]
[CDSMASTER]1=1|1|Comment##2=1|0|DocumentDate##3=2|0||||CNTR_CODE;CNTR_ID|0|N_Contragent|Code#=#8#3;Comp_Id#=#8#@1[##CDSMASTER]
[CDSDETAIL]4=1|0|Code##5=1|0|Description##6=1|0|Quantity##7=1|0|UnitPrice_LCY[##CDSDETAIL]
[LINK_FIELDS_DESCR]CNTR_CODE=Id##CNTR_ID=Contragent_Id[##LINK_FIELDS_DESCR]',
'<ImportMapping row="Sales/Sale/Line">
  <Field name="Reference" path="../@ref"/>
  <Field name="Date" path="../@date"/>
  <Field name="Customer" path="../Customer"/>
  <Field name="Item" path="Item/@code"/>
  <Field name="Description" path="Item"/>
  <Field name="Quantity" path="Qty"/>
  <Field name="Price" path="Price"/>
</ImportMapping>');
