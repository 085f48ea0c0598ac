-- The item shipments to jobs (3200): the catalogue row, the query over the job journal lines of items that are in no
-- batch, its print query and print form, the menu node in the folder "Проекти", the rights of the demo roles and a
-- demo line waiting to be posted.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (3200, 'Изписване на стоки към проекти', 'Item shipments to jobs', NULL, 'TfEdItemJobShip', NULL, 0);

INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, SQLText, OrderBy) VALUES
    (3200, 3200, 0, 'Изписване на стоки към проекти', 'G_LJobJournalLine', 'Id',
'SELECT G_LJobJournalLine.*,
       (SELECT j.Description FROM N_Job j WITH(NOLOCK)
         WHERE j.Comp_Id = G_LJobJournalLine.Comp_Id AND j.Id = G_LJobJournalLine.Job_Id) AS N_Job_Description
FROM G_LJobJournalLine WITH(NOLOCK)
WHERE G_LJobJournalLine.Comp_Id = @Comp_Id AND G_LJobJournalLine.Type = 1 AND G_LJobJournalLine.Batch_Id IS NULL',
     'G_LJobJournalLine.Job_Id, G_LJobJournalLine.Line_No'),
    (2593, 2593, -1, 'Печат: изписани стоки към проекти', 'G_LJobEntry', 'Id',
'SELECT G_LJobEntry.Id, G_LJobEntry.SourceLine_Id, G_LJobEntry.Job_Id, G_LJobEntry.Code, G_LJobEntry.Description,
       G_LJobEntry.Measure_Id, G_LJobEntry.Quantity, G_LJobEntry.UnitCost, G_LJobEntry.TotalCost,
       G_LJobEntry.PostingDate,
       (SELECT j.Description FROM N_Job j WITH(NOLOCK)
         WHERE j.Comp_Id = G_LJobEntry.Comp_Id AND j.Id = G_LJobEntry.Job_Id) AS N_Job_Description
FROM G_LJobEntry WITH(NOLOCK)
WHERE G_LJobEntry.Comp_Id = @Comp_Id', 'G_LJobEntry.Job_Id, G_LJobEntry.Code');

-- The print form of the shipments (their post and print prints the job entries the posting made), in both demo
-- companies.
INSERT INTO S_AppPrintForms (Id, PrintForm_Id, PFDescr, Form_Id, Comp_Id, SubDoc_Id, PF_Type, isLabelForm, DefaultPF,
                             PrintForm) VALUES
    (3200, 3200, 'Изписване на стоки към проекти', 3200, '1', NULL, 0, 0, 1, print_form_file('item-job-shipments.json')),
    (3201, 3201, 'Изписване на стоки към проекти', 3200, '2', NULL, 0, 0, 1, print_form_file('item-job-shipments.json'));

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
