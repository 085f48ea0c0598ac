-- The companies' warranty series in their sales setup (its column comes with the sales setup's script).
UPDATE C_SalesSetup SET Warranty_Series_Id = 'WAR' WHERE Id = '1' AND Warranty_Series_Id IS NULL;
UPDATE C_SalesSetup SET Warranty_Series_Id = 'WAR2' WHERE Id = '2' AND Warranty_Series_Id IS NULL;
