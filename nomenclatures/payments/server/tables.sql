-- Payment methods (cash and bank operations) of a company's business group: whether a payment by the method is
-- settled at once (DirectPay 1: cash), the payment kind handed to the fiscal printers (PayTypeFisCheck: 0 cash,
-- 1 card, 3 bank transfer) and whether its receipt is printed after a question (AutoPrintFisCheck 2) or only when
-- the caller prints without asking (0, 1).
CREATE TABLE N_CashBankOperation (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Description             NVARCHAR(100) NOT NULL COLLATE NOCASE,
    DirectPay               INTEGER NOT NULL DEFAULT 0,
    PayTypeFisCheck         INTEGER NOT NULL DEFAULT 0,
    AutoPrintFisCheck       INTEGER NOT NULL DEFAULT 0,
    C_User_Id               NVARCHAR(20)  COLLATE NOCASE,
    C_datetime              DATETIME_TEXT,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id, PaymentMethod_Id)
);

-- The component methods of a combined payment method, in the order the payment window lists them.
CREATE TABLE N_MultyCashBankOperation (
    Comp_Id                 NVARCHAR(10)  NOT NULL COLLATE NOCASE REFERENCES N_Company (Id),
    BusinessGroup_Id        NVARCHAR(10)  NOT NULL COLLATE NOCASE,
    PaymentMethod_Id        NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Line_No                 INTEGER NOT NULL,
    SubPaymentMethod_Id     NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    PRIMARY KEY (Comp_Id, BusinessGroup_Id, PaymentMethod_Id, Line_No)
);
