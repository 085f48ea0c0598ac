-- Texts of the document screens: posting, the edit lock and barcode entry (kept when another part brought them).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_PostData', 'Желаете ли да осчетоводите данните?', 'Do you want to post the data?'),
    ('que_DocWithZeroTotalValue', 'Документа е с нулева стойност !''+#13#10+''Желаете ли да продължите?',
     'The document has a zero value!''+#13#10+''Do you want to continue?'),
    ('err_DataSaveError', 'Грешка при записа на данните!', 'The data could not be saved!'),
    ('err_FinishDocType_NotAllowed',
     'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %s',
     'The current user has no right to finish documents of this type for the screen with code: %s'),
    ('err_PrintNotAllowed', 'Текущият потребител няма права за печат за форма с код : %s',
     'The current user has no right to print for the screen with code: %s'),
    ('msg_BrcodeItemNoFound', 'Не е намерен артикул с този баркод!', 'No item has this barcode!');
