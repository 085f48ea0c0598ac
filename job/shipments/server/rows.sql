-- The item shipments to jobs (3200): the catalogue row, the query over the job journal lines of items that are in no
-- batch, the menu node in the folder "Проекти", the rights of the demo roles and a demo line waiting to be posted.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (3200, 'Изписване на стоки към проекти', 'Item shipments to jobs', NULL, 'TfEdItemJobShip', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (3200, 3200, 0, 'Изписване на стоки към проекти', 'G_LJobJournalLine', 'Id',
'SELECT G_LJobJournalLine.*,
       (SELECT j.Description FROM N_Job j WITH(NOLOCK)
         WHERE j.Comp_Id = G_LJobJournalLine.Comp_Id AND j.Id = G_LJobJournalLine.Job_Id) AS N_Job_Description
FROM G_LJobJournalLine WITH(NOLOCK)
WHERE G_LJobJournalLine.Comp_Id = @Comp_Id AND G_LJobJournalLine.Type = 1 AND G_LJobJournalLine.Batch_Id IS NULL',
     'G_LJobJournalLine.Job_Id, G_LJobJournalLine.Line_No');

INSERT INTO S_TreeView (Id, Parent_Id, TreeId, FormID, Caption, Caption_ENG, SubIndex) VALUES
    (337, 330, 5, 3200, 'Изписване на стоки към проекти', 'Item shipments to jobs', 6);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
SELECT c.Comp_Id, 'ADMIN', 3200, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL
FROM (SELECT '1' AS Comp_Id UNION ALL SELECT '2') c;
INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight,
                          PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter)
VALUES ('1', 'SALES', 3200, 1, 1, 1, 1, 0, 1, 1, 0, 0, NULL);

-- Cement for the warehouse job of company 1, not posted yet.
INSERT INTO G_LJobJournalLine (Id, Comp_Id, Batch_Id, Line_No, Job_Id, Type, Code, Description, Resource_Id,
                               DocumentDate, PostingDate, Measure_Id, Quantity, QtyPerUnit, Quantity_Base, UnitPrice,
                               TotalPrice, VATPercent, TotalValue, VATValue, TotalVAT, Chargeable, EntryType,
                               GenBusPostGroup_Id, VATBusPostGroup_Id, BusinessGroup_Id, C_User_Id, C_datetime) VALUES
    ('SHIP-1-1', '1', NULL, 1, 'ПР000001', 1, 'A-1001', 'Цимент CEM II 42,5 R, чувал 25 кг', '1', '20240522',
     '20240522', 'бр.', 10, 1, 10, 9.9, 99, 20, 99, 19.8, 118.8, 0, 0, 'ВЪТР', 'ВЪТР', '1', 'SYSADMIN', '20240522');
