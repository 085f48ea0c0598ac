INSERT INTO T_DocProbeHeader (Id, Comp_Id, DocNo, N_Contragent_Code, Currency_Id, TotalValue) VALUES
    ('DP-1', '1', '0000000001', 'K-0006', 'BGN', 120.5),
    ('DP-2', '1', '0000000002', '', 'EUR', 0),
    ('DP-3', '1', '0000000003', '', 'BGN', 0),
    ('DP-21', '2', '0000000021', '', 'BGN', 0);

INSERT INTO T_DocProbeLine (Id, Comp_Id, Master_Id, LineNo, Code, Description, Quantity, UnitPrice_LCY, PartNo) VALUES
    ('DPL-1', '1', 'DP-1', 1, 'A-1001', 'Цимент CEM II, чувал', 2, 10, NULL),
    ('DPL-2', '1', 'DP-1', 2, 'A-2001', 'Боя интериорна 15 л', 1, 40, NULL),
    ('DPL-3', '1', 'DP-1', 3, 'A-3001', 'Винт за дърво 4x40', 5, 1, NULL),
    ('DPL-4', '1', 'DP-2', 1, 'A-1002', 'Цимент CEM I, чувал', 1, 0, NULL),
    ('DPL-21', '2', 'DP-21', 1, NULL, NULL, 0, 0, NULL);
