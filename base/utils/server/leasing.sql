-- The label of the initial-payment row of a leasing repayment plan.
INSERT OR IGNORE INTO S_Constants (Id, Caption, Caption_ENG) VALUES
    ('str_InitialPayment', 'Първоначална вноска', 'Initial payment');
