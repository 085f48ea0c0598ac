-- The texts of the purchase posting's refusals (PurchPosting.cpp).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('usp_CreatePurchaseProtocol', 'dbo.usp_CreatePurchaseProtocol', 'dbo.usp_CreatePurchaseProtocol'),
    ('err_PostPurch_NoFinishRight', 'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : %2. Документ %1 не е осчетоводен.',
     'The current user has no right to finish documents of this kind on form %2. Document %1 was not posted.'),
    ('err_PostPurch_AlreadyPosted', 'Документът е осчетоводен вече: фактура %1.', 'The document has been posted already: invoice %1.'),
    ('err_PostPurch_NoDocument', 'Фирмата няма документ за покупка "%1".', 'The company has no purchase document "%1".'),
    ('err_PostPurch_NotInvoice', 'Документ %1 не е фактура или дебитно известие за покупка: не е осчетоводен тук.',
     'Document %1 is neither a purchase invoice nor a debit memo: it is not posted here.'),
    ('err_PostPurch_Offer', 'Документ %1 е оферта за покупка: превърнете я във фактура и осчетоводете фактурата.',
     'Document %1 is a purchase offer: convert it to an invoice and post the invoice.'),
    ('err_PostPurch_InWarehouseCheck', 'Документ %1 е изпратен за проверка в склада и проверката не е приключила: не може да се осчетоводи.',
     'Document %1 was sent for a warehouse check that has not finished: it cannot be posted.'),
    ('err_PostPurch_NoNumber', 'Документът за покупка няма номер: запишете го отново.',
     'The purchase document has no number: save it again.'),
    ('err_PostPurch_NoVendor', 'Документ %1 няма доставчик: не е осчетоводен.', 'Document %1 has no vendor: it was not posted.'),
    ('err_PostPurch_NoVendorDocNo', 'Документ %1 няма номер на документа на доставчика ("Фактура на доставчика"): дневникът за покупки го вписва под този номер. Въведете номера и осчетоводете отново.',
     'Document %1 has no vendor''s document number ("Фактура на доставчика"): the purchase ledger lists it under that number. Enter the number and post again.'),
    ('err_PostPurch_DebitMemoNoInvoice', 'Дебитно известие %1 не посочва фактурата, която коригира ("Към фактура №"): въведете номера на фактурата на доставчика и осчетоводете отново.',
     'Debit memo %1 names no invoice it corrects ("Към фактура №"): enter the vendor''s invoice number and post again.'),
    ('err_PostPurch_NegativeLine', 'Ред %1 (%2) на документ %3 е с отрицателно количество или стойност: документът не е осчетоводен. Върнатите стоки се осчетоводяват с кредитно известие.',
     'Line %1 (%2) of document %3 has a quantity or value below 0: the document was not posted. Returned goods are posted with a credit memo.'),
    ('err_PostPurch_NoAccount', 'Ред %1 на документ %2 е счетоводна сметка без код: документът не е осчетоводен.',
     'Line %1 of document %2 is a ledger account without its code: the document was not posted.'),
    ('err_PostPurch_ChargeNotSpread', 'Ред %1 (%2) на документ %3 е допълнителен разход, който не е разпределен върху стоките: разпределете го ("Разпределение на доп. разходи") и осчетоводете отново. Документът не е осчетоводен.',
     'Line %1 (%2) of document %3 is an item charge not spread over the goods: spread it ("Разпределение на доп. разходи") and post again. The document was not posted.'),
    ('err_PostPurch_ChargeShares', 'Ред %1 (%2) на документ %3: разпределените суми (%4) не са равни на допълнителния разход (%5): документът не е осчетоводен.',
     'Line %1 (%2) of document %3: the shares (%4) do not add up to the item charge (%5): the document was not posted.'),
    ('err_PostPurch_ChargeNoEntry', 'Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху запис или ред без получена стока: документът не е осчетоводен.',
     'Line %1 (%2) of document %3: the item charge is spread over an entry or line that brought no goods in: the document was not posted.'),
    ('err_PostPurch_NoLines', 'Документ %1 няма редове: няма какво да се осчетоводи.', 'Document %1 has no lines: there is nothing to post.'),
    ('err_PostPurch_MixedLedger', 'Редовете на документ %1 са за различни колони на дневника за покупки (ред %2 и ред %3): осчетоводете ги с отделни документи.',
     'The lines of document %1 belong to different columns of the purchase ledger (line %2 and line %3): post them as separate documents.'),
    ('err_PostPurch_Totals', 'Сумите на документ %1 (%2 без ДДС, %3 ДДС, %4 с ДДС) не отговарят на редовете му (%5 без ДДС, %6 ДДС): запишете документа отново.',
     'The totals of document %1 (%2 without VAT, %3 VAT, %4 with VAT) do not match its lines (%5 without VAT, %6 VAT): save the document again.'),
    ('err_PostPurch_NumberTaken', 'Осчетоводена фактура за покупка с номер %1 вече има: документът не е осчетоводен.',
     'A posted purchase invoice numbered %1 exists already: the document was not posted.'),
    ('err_AnnulPurchCrMemo_NoMemo', 'Фирмата няма осчетоводено кредитно известие за покупка "%1".', 'The company has no posted purchase credit memo "%1".'),
    ('err_AnnulPurchCrMemo_NoAnnulRight', 'Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : 10021. Кредитно известие %1 не е анулирано.',
     'The current user has no right to annul documents of this kind on form 10021. Credit memo %1 was not annulled.'),
    ('err_AnnulPurchCrMemo_AlreadyAnnulled', 'Кредитно известие %1 е анулирано вече.', 'Credit memo %1 has been annulled already.'),
    ('err_AnnulPurchCrMemo_Paid', 'Кредитно известие %1 е уредено с плащане %2: анулирайте първо плащането.',
     'Credit memo %1 is settled by payment %2: annul the payment first.'),
    ('err_AnnulPurch_NoInvoice', 'Фирмата няма осчетоводена фактура за покупка "%1".', 'The company has no posted purchase invoice "%1".'),
    ('err_AnnulPurch_NoAnnulRight', 'Текущият потребител няма права за анулиране на документи от текущия тип за форма с код : 10021. Фактура %1 не е анулирана.',
     'The current user has no right to annul documents of this kind on form 10021. Invoice %1 was not annulled.'),
    ('err_AnnulPurch_Paid', 'Фактура %1 е платена с плащане %2: анулирайте първо плащането.',
     'Invoice %1 is paid by payment %2: annul the payment first.'),
    ('err_AnnulPurch_HasCrMemo', 'Фактура %1 е коригирана с кредитно известие %2, което е в сила: фактурата не може да се анулира.',
     'Invoice %1 is corrected by credit memo %2, which is in force: the invoice cannot be annulled.'),
    ('err_PostPurchCrMemo_NoFinishRight', 'Текущият потребител няма права за приключване на документи от текущия тип за форма с код : 10181. Документ %1 не е осчетоводен.',
     'The current user has no right to finish documents of this kind on form 10181. Document %1 was not posted.'),
    ('err_PostPurchCrMemo_NotMemo', 'Документ %1 не е кредитно известие за покупка: не е осчетоводен като известие.',
     'Document %1 is no purchase credit memo: it was not posted as one.'),
    ('err_PostPurchCrMemo_NegativeLine', 'Ред %1 (%2) на кредитно известие %3 е с отрицателно количество или стойност: известието не е осчетоводено.',
     'Line %1 (%2) of credit memo %3 has a quantity or value below 0: the memo was not posted.'),
    ('err_PostPurchCrMemo_NoInvoice', 'Кредитно известие %1 коригира фактура, която доставчикът няма осчетоводена: известието не е осчетоводено.',
     'Credit memo %1 corrects an invoice the vendor has not posted: the memo was not posted.'),
    ('err_PostPurchCrMemo_InvoiceAnnulled', 'Фактура %1 е анулирана: кредитно известие %2 не е осчетоводено.',
     'Invoice %1 is annulled: credit memo %2 was not posted.'),
    ('err_PostPurchCrMemo_MoreThanInvoice', 'Кредитно известие %1 (%2) е за повече, отколкото е останало от фактура %3 (%4): известието не е осчетоводено.',
     'Credit memo %1 (%2) is for more than invoice %3 has left (%4): the memo was not posted.'),
    ('err_PostPurchCrMemo_QtyAboveInvoice', 'Ред %1 на кредитно известие %2 връща %3 от артикул %4 (%5), а от фактура %6 са останали %7: известието не е осчетоводено.',
     'Line %1 of credit memo %2 takes back %3 of item %4 (%5), but invoice %6 has %7 of it left: the memo was not posted.'),
    ('err_PostPurchCrMemo_NothingToApply', 'Кредитно известие %1 не посочва фактура: няма към какво да се приложи.',
     'Credit memo %1 names no invoice: there is nothing to apply it to.'),
    ('err_PostPurchCrMemo_NumberTaken', 'Осчетоводено кредитно известие за покупка с номер %1 вече има: известието не е осчетоводено.',
     'A posted purchase credit memo numbered %1 exists already: the memo was not posted.'),
    ('err_ConvertPurchOffer_NotOffer', 'Документ %1 не е оферта за покупка: не може да се превърне.',
     'Document %1 is no purchase offer: it cannot be converted.'),
    ('err_ConvertPurchOffer_Kind', 'Оферта %1 се превръща в поръчка (1) или фактура (2), не в %2.',
     'Offer %1 converts to an order (1) or an invoice (2), not to %2.'),
    ('err_ConvertPurchOffer_NoSeries', 'Няма числова серия за %1 за покупка: оферта %2 не е превърната.',
     'There is no numbering series for purchase %1: offer %2 was not converted.');

-- The purchase invoice list's text for a posting the server answered below 0.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_PostingDocument', 'Грешка при осчетоводяване на документ!', 'The document could not be posted.');

-- The posted purchase invoice card's question before an annulment.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('que_AnnulPaymentsToo', 'Да се анулират ли и плащанията по документа?', 'Annul the payments of the document too?');

-- The purchase offer, debit memo and credit memo screens' texts.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_CouldNotConvertPurchOffer', 'Офертата за покупка не може да бъде превърната!', 'The purchase offer could not be converted.'),
    ('str_PurchCrMemoOptions', 'Осчетоводяване с приложение към фактурата,Осчетоводяване без приложение към фактурата',
     'Post applied to the invoice,Post not applied to the invoice'),
    ('str_FormTitle', 'Изберете', 'Choose'),
    ('msg_PurchCrMemoPosted', 'Кредитното известие за покупка е осчетоводено под № %s.', 'The purchase credit memo was posted as %s.'),
    ('err_IncompatibleSubDocType', 'Подвидът документ не съответства на фактурата, към която е известието!',
     'The document sub-type does not match the invoice the memo applies to.'),
    ('msg_PurchDebitMemoPosted', 'Дебитното известие за покупка е осчетоводено под № %s.', 'The purchase debit memo was posted as %s.');

-- The purchase document card after its posting: the posted document's number (the card closes, the document being
-- written is gone).
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('inf_PurchPostedAs', 'Документът е осчетоводен под номер %s.', 'The document has been posted under number %s.');
