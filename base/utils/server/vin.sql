-- Templates of vehicle identification numbers (VIN): a LIKE pattern over the 17 characters of a VIN (a shorter
-- VIN is matched padded with blanks), the make and model it stands for, and how specific it is (InfoLevel,
-- higher is more specific: 1 the maker's code alone, 2 a model). The client asks for the most specific template
-- that matches. Model templates fix the model-year position to the characters a VIN uses there (no I, O, Q, U,
-- Z or 0) and cover exactly 17 characters. Shared by every company.
CREATE TABLE R_VINTemplet (
    VIN                     NVARCHAR(40)  NOT NULL COLLATE NOCASE PRIMARY KEY,
    Make_id                 NVARCHAR(20)  NOT NULL COLLATE NOCASE,
    Model_Id                NVARCHAR(20)  COLLATE NOCASE,
    InfoLevel               INTEGER NOT NULL DEFAULT 0
);

-- Makes 1 and 2 with two models and one model; make 3 is known by its maker's code only.
INSERT INTO R_VINTemplet (VIN, Make_id, Model_Id, InfoLevel) VALUES
    ('WVW%', '1', NULL, 1),
    ('WVWZZZ1K_[A-HJ-NPR-TV-Y1-9]_______', '1', '11', 2),
    ('WVWZZZ3C_[A-HJ-NPR-TV-Y1-9]_______', '1', '12', 2),
    ('TMB%', '2', NULL, 1),
    ('TMBJJ7NE_[A-HJ-NPR-TV-Y1-9]_______', '2', '21', 2),
    ('VF1%', '3', NULL, 1);
