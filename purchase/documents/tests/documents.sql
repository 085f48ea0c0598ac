-- The vendor entries the side panel's tests work on, written through the server before each test (the purchase
-- documents themselves are the demo database's: documents/server/documents.sql).
-- The vendor K-0002's posted purchase invoices (Gen_PostingType 0, a payable as a negative amount): one paid in
-- part (600.00 of 1800.00 applied), one open; both fell due in June.
INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, DocumentType,
                               Description, Gen_PostingType, PostingDate, DueDate, Currency_Id, Amount, Opened) VALUES
    ('1', '1', '2', 'PI-2024-0021', '0000004512', 1, 'Фактура за покупка', 0, '20240503', '20240602', 'BGN', -1800.00,
     1),
    ('1', '1', '2', 'PI-2024-0027', '0000004598', 1, 'Фактура за покупка', 0, '20240521', '20240620', 'BGN', -640.00,
     1);
INSERT INTO G_ContragentEntryDetail (Comp_Id, ContragentEntry_Id, EntryType, PostingDate, Contragent_Id, Document_Id,
                                     Amount, User_Id, C_datetime)
SELECT e.Comp_Id, e.Id, 2, '20240605', e.Contragent_Id, 'PP-2024-0004', 600.00, 'SYSADMIN', '20240605'
FROM G_ContragentEntry e WHERE e.Comp_Id = '1' AND e.Document_Id = 'PI-2024-0021';
