-- The demo payment methods in every business group of both companies: cash (asks before its receipt is printed),
-- bank transfer, card, and the combined method that splits a payment between cash and card.
INSERT INTO N_CashBankOperation (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Description, DirectPay, PayTypeFisCheck,
                                 AutoPrintFisCheck, C_User_Id, C_datetime)
SELECT g.Comp_Id, g.Id, m.Id, m.Description, m.DirectPay, m.PayTypeFisCheck, m.AutoPrintFisCheck, 'SYSADMIN', '20240101'
FROM N_BusinessGroup g
CROSS JOIN (SELECT 'В БРОЙ' AS Id, 'Плащане в брой' AS Description, 1 AS DirectPay, 0 AS PayTypeFisCheck,
                   2 AS AutoPrintFisCheck
            UNION ALL SELECT 'БАНКА', 'Банков превод', 0, 3, 0
            UNION ALL SELECT 'КАРТА', 'Плащане с карта', 0, 1, 0
            UNION ALL SELECT 'КОМБИНИРАНО', 'В брой и с карта', 0, 0, 0) m;

INSERT INTO N_MultyCashBankOperation (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Line_No, SubPaymentMethod_Id)
SELECT g.Comp_Id, g.Id, 'КОМБИНИРАНО', s.Line_No, s.Id
FROM N_BusinessGroup g
CROSS JOIN (SELECT 1 AS Line_No, 'В БРОЙ' AS Id UNION ALL SELECT 2, 'КАРТА') s;
