-- The messages shown for the faults of the EU VAT-number check (base/services/VatCheckService.cpp).
INSERT INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('err_VATorConuntryIsInvalid', 'Невалиден ДДС номер или код на държава.',
     'The VAT number or the country code is invalid.'),
    ('err_ServiceUnavailable', 'Услугата за проверка на ДДС номера не е достъпна. Опитайте по-късно.',
     'The VAT-number check service is unavailable. Try again later.'),
    ('err_MS_Unavailable', 'Услугата на държавата членка не е достъпна. Опитайте по-късно.',
     'The member state''s service is unavailable. Try again later.'),
    ('err_MS_TimeOut', 'Услугата на държавата членка не отговори навреме. Опитайте по-късно.',
     'The member state''s service did not answer in time. Try again later.'),
    ('err_MS_ServerBusy', 'Услугата за проверка на ДДС номера е претоварена. Опитайте по-късно.',
     'The VAT-number check service is busy. Try again later.'),
    ('err_GLOBAL_MAX_CONCURRENT_REQ', 'Твърде много едновременни заявки към услугата. Опитайте по-късно.',
     'Too many requests to the service at once. Try again later.');
