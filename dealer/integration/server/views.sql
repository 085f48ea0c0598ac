-- The criteria list (860900) shows the criteria of one vehicle-data answer, handed to it as default values: it
-- reads no stored rows. Its query reads this view of the four fields, which holds none.
CREATE VIEW v_QXTCriteriaVKLD AS
SELECT CAST(NULL AS NVARCHAR(20)) AS codeObjet, CAST(NULL AS NVARCHAR(20)) AS codeCritere,
       CAST(NULL AS NVARCHAR(100)) AS libelle, CAST(NULL AS NVARCHAR(250)) AS Critere
WHERE 0;
