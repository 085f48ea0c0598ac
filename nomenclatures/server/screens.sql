-- The package's web browser (99): its catalogue row and the rights of the demo roles; no menu node (the self-test
-- opens every menu screen, so a node only for a screen whose class exists). The organisation's screens keep their
-- rows in companies/server.
INSERT INTO S_FormList (Id, Caption, Caption_ENG, CaptionMl, FormClass, CaptionFields, isReport) VALUES
    (99, 'Уеб браузър', 'Web browser', NULL, 'TfWebBrowser', NULL, 0);

INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id, ReadRight, EditRight, InsertRight, DeleteRight, FinishRight, PrintRight, ExportRight, EditPropsRight, AnnulRight, SecurityFilter) VALUES
    ('1', 'ADMIN', 99, 1, 1, 1, 1, 1, 1, 1, 1, 1, NULL),
    ('1', 'SALES', 99, 1, 0, 0, 0, 0, 0, 0, 0, 0, NULL);
