-- The penalty sale documents (usp_CreatePenaltyBySale): the numbering series of each company's penalty documents,
-- named by the server option PenaltySeries_Id.<company>, the routine's message keys, and open sale entries of the
-- second demo company to pay and to charge penalties for (the first company's are the contragents' demo rows).
INSERT INTO N_Series (Id, Comp_Id, Description, Prefix, NoLength, StartNo, Active) VALUES
    ('НЕУ', '1', 'Неустойки', 'НЕ', 10, 1, 1),
    ('НЕУ2', '2', 'Неустойки', 'НЕ', 10, 1, 1);

INSERT INTO S_ServerOptions (Name, Value) VALUES
    ('PenaltySeries_Id.1', 'НЕУ'),
    ('PenaltySeries_Id.2', 'НЕУ2');

INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PenaltySumNull', 'Няма начислени неустойки за маркираните документи.',
     'No penalty is charged for the marked documents.'),
    ('err_Penalty_NoSeries', 'Фирмата няма серия за документите за неустойки.',
     'The company has no series for penalty documents.'),
    ('err_Penalty_BadDate', 'Датата за неустойките не е дата.', 'The penalty date is no date.'),
    ('err_Penalty_NoContragent', 'Фирмата няма такъв контрагент.', 'The company has no such contragent.'),
    ('msg_NotHaveDocToPenalty', 'Няма просрочени маркирани документи за неустойки.',
     'No marked overdue document to charge a penalty for.'),
    ('que_WantToPenalty', 'Ще бъдат създадени документи за неустойки на обща стойност %s. Желаете ли да продължите?',
     'Penalty documents of %s in all will be made. Do you want to go on?'),
    ('strPenaltyOptions', 'Създаване и осчетоводяване,Само създаване', 'Make and post,Make only'),
    ('str_Oschetovodqvane', 'Осчетоводяване', 'Posting'),
    ('msg_CreatedDocument', 'Създадени документи :', 'Created documents:'),
    ('msg_OperNotCompleted', 'Операцията приключи с грешки !', 'The operation ended with errors!');

INSERT INTO G_ContragentEntry (Comp_Id, Businessgroup_Id, Contragent_Id, Document_Id, DocumentNo, Gen_PostingType,
                               PostingDate, DueDate, Amount, Opened) VALUES
    ('2', '1', '7', 'AI-2024-0031', 'AI-2024-0031', 1, '20240506', '20240520', 3480.00, 1),
    ('2', '1', '7', 'AI-2024-0044', 'AI-2024-0044', 1, '20240603', '20240617', 1260.00, 1);
