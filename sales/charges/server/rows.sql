-- The item charge assignment (10600): its catalogue row, the query of the shares of one charge line, its menu node,
-- the rights of the demo roles (the buyers, STORE, spread the charges of their purchases) and the texts it asks
-- with. The documents open it for their charge lines with the line's condition; the menu node opens it over all the
-- company's shares not yet posted.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10600, 'Разпределение на допълнителни разходи за артикул', 'Item charge assignment', NULL,
     'TfEdItemChargeAssigment', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10600, 10600, 0, 'Разпределение на допълнителни разходи', 'D_ItemChargeAssignment', 'Id',
'SELECT D_ItemChargeAssignment.*
FROM D_ItemChargeAssignment WITH(NOLOCK)
WHERE D_ItemChargeAssignment.Comp_Id = @Comp_Id', 'Item_Id');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (84, 50, 5, 10600, 'Разпределение на допълнителни разходи', 'Item charge assignment', 4);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10600, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 10600, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10600, 1, 1, 1, 1, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10600, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('2', 'SALES', 10600, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

-- str_ItemChargeAssigment: the ways of spreading a charge by their positions (0 by amount, 1 equally, 2 by weight, 3
-- by quantity).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_ItemChargeAssigment', 'По стойност,Равномерно,По тегло,По количество',
     'By amount,Equally,By weight,By quantity'),
    ('inf_SelectLinesForAssign', 'Изберете редове за разпределяне на доп. разход',
     'Choose the lines to spread the charge over'),
    ('err_ItemCharge_SharesSum', 'Ред %1 (%2) на документ %3: разпределените суми (%4) не са равни на допълнителния разход (%5).',
     'Line %1 (%2) of document %3: the shares spread (%4) are not the item charge (%5).'),
    ('err_ItemCharge_NoEntry', 'Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху запис или ред без складово движение.',
     'Line %1 (%2) of document %3: the item charge is spread over an entry or line without a stock movement.'),
    ('err_ItemCharge_NotSpread', 'Ред %1 (%2) на документ %3 е допълнителен разход, който не е разпределен върху стоките: разпределете го ("Разпределение на доп. разходи за артикул") и осчетоводете отново. Документът не е осчетоводен.',
     'Line %1 (%2) of document %3 is an item charge not spread over the goods: spread it and post again. The document is not posted.'),
    ('err_ItemCharge_WrongEntry', 'Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху складов запис %4, който не е продажба на клиента на документа. Документът не е осчетоводен.',
     'Line %1 (%2) of document %3: the item charge is spread over item entry %4, not a sale of the document''s customer. The document is not posted.'),
    ('err_ItemCharge_NotCorrectedInvoice', 'Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху складов запис %4, който не е продажба по коригираната фактура. Документът не е осчетоводен.',
     'Line %1 (%2) of document %3: the item charge is spread over item entry %4, not a sale of the corrected invoice. The document is not posted.');

-- The item entries offered to a charge (10610): one row per value entry of a movement (its quantity not 0; the value
-- entries a charge or a cost correction adds have none), not reversed, with its item entry's item, document and
-- kind. The quantity is the one moved (a sale's goes out below 0 and is shown as sold); the amounts are the entry's
-- sales amount and its cost (a purchase's). The entries know no document line (DocDetail_Id is empty). The charge
-- grid opens it over the entry kinds of its document, limited by G_ItemValueEntry.Document_Id to a corrected
-- invoice; "marked" is ticked in place and never stored. No menu node of its own.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (10610, 'Избор на складови записи за допълнителен разход', 'Item entries for an item charge', NULL,
     'TfBrItemEntryAssigment', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (10610, 10610, 0, 'Складови записи за допълнителен разход', 'G_ValueEntry', 'Id',
'SELECT CAST(0 AS INT) AS marked, G_ItemValueEntry.Id, G_ItemValueEntry.ItemEntry_Id, G_LItemEntry.Item_Id,
       G_LItemEntry.Description, G_LItemEntry.Document_Id, G_LItemEntry.DocumentNo, G_LItemEntry.PostingDate,
       CAST(NULL AS NVARCHAR(40)) AS DocDetail_Id, abs(G_ItemValueEntry.Quantity) AS Quantity,
       G_ItemValueEntry.SalesAmount AS SalesAmount_Actual, G_ItemValueEntry.CostAmount AS PurchAmount_Actual,
       G_LItemEntry.EntryType, G_LItemEntry.BusinessGroup_Id, G_LItemEntry.Contragent_Id, G_LItemEntry.Comp_Id
FROM G_ValueEntry G_ItemValueEntry WITH(NOLOCK)
JOIN G_LItemEntry WITH(NOLOCK) ON G_LItemEntry.Id = G_ItemValueEntry.ItemEntry_Id
WHERE G_LItemEntry.Comp_Id = @Comp_Id AND G_ItemValueEntry.Comp_Id = @Comp_Id AND G_ItemValueEntry.Quantity <> 0
  AND G_ItemValueEntry.Reversal = 0', 'G_LItemEntry.PostingDate, G_LItemEntry.DocumentNo, G_ItemValueEntry.Id');

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight,
                                FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 10610, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'SALES', 10610, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('1', 'STORE', 10610, 1, 1, 0, 0, 0, 1, 0, 0, 0, NULL),
    ('2', 'ADMIN', 10610, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL),
    ('2', 'SALES', 10610, 1, 1, 0, 0, 0, 1, 1, 0, 0, NULL);
