-- The warehouse check of documents: the procedures the client runs to send documents for a check (their names are
-- texts of the message table, so a server may name its own), the procedure that finishes a check, and the messages
-- of the sending and of posting.
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('proc_AddDocumentForCheck', 'usp_AddDocumentForCheck', 'usp_AddDocumentForCheck'),
    ('proc_AddDocumentsForCheck', 'usp_AddDocumentsForCheck', 'usp_AddDocumentsForCheck'),
    ('proc_UnlockDocumentFormCheck', 'usp_UnlockDocumentFormCheck', 'usp_UnlockDocumentFormCheck'),
    ('err_PostDocumentInCheck',
     'Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се осчетоводи.',
     'Document %1 is in a warehouse check that has not finished: it cannot be posted.'),
    ('inf_DocumentWasSendForCheck', 'Документът е изпратен за проверка в склада.',
     'The document was sent for a warehouse check.'),
    ('inf_ThereIsNoSelectedDocuments', 'Няма избрани документи!', 'No documents are selected!'),
    ('err_AllDocumentsAreSendForCheck', 'Всички избрани документи вече са изпратени за проверка!',
     'All selected documents were sent for a check already!'),
    ('err_DocumentIsInCheckSender', 'Документът вече е изпратен за проверка от изпращащия склад!',
     'The document is in a check of the shipping warehouse already!'),
    ('err_DocumentIsInCheckReceiver', 'Документът е в проверка от получаващия склад!',
     'The document is in a check of the receiving warehouse!'),
    ('err_GetTransferType', 'Грешка при определяне вида на трансфера!', 'The kind of the transfer could not be read!'),
    ('err_DocumentCheckDiffBG', 'Документът не е от текущия обект!', 'The document belongs to another business group!'),
    ('err_NoTranLineForSendToCheck', 'Трансферът няма редове за проверка!', 'The transfer has no lines to check!'),
    ('err_MoreThanOneTranTypeSelection', 'Избрани са трансфери от различен вид!',
     'The selected transfers are of different kinds!'),
    ('err_MoreThanOneBGInSelection', 'Избрани са документи от различни обекти!',
     'The selected documents belong to different business groups!'),
    ('err_DocumentCheckIsNotFinished', 'Проверката на документа в склада не е приключила!',
     'The warehouse check of the document has not finished!');
